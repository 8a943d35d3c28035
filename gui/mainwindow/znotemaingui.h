#ifndef ZNOTEMAINGUI_H
#define ZNOTEMAINGUI_H

#include "tolvarnotegui_global.h"
#include "zeditorplaces.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"
#include "znotestore.h"
#include "znotetag.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QResizeEvent>
#include <QSystemTrayIcon>
#include <QVariant>
#include <QWidget>

#include <functional>

class ZStoreFolderClash;
class QAction;
class QColor;
class QBoxLayout;
class QCloseEvent;
class QFrame;
class QMainWindow;
class QMenu;
class QResizeEvent;
class QScriptEngine;
class QSessionManager;
class QSignalMapper;
class QToolBar;
class QToolButton;
class ZAccountManager;
class ZCatalogView;
class ZCommandParam;
class ZDateView;
class ZDockFloatPanel;
class ZDockPanel;
class ZExtensionManager;
class ZGlobalShortcut;
class ZScriptStopper;
class ZLabelStatus;
class ZLabelWithMenu;
class ZMenuListModel;
class ZMenuTabListModel;
class ZMenuView;
class ZNoteCellEditor;
class ZNoteListView;
class ZObjectPool;
class ZSettingView;
class ZSwapAttemptWatch;
class ZTabMetaData;
class ZTabWidget;
class ZTagView;

// The main window. The launcher builds its own top-level QMainWindow and
// hands it over: everything visible goes into that host window (tool bar,
// docks, status bar) and into its central box layout; this widget itself is
// never shown. It is the one implementation of ZNoteGui and registers itself
// with ZNoteGuiBroker when constructed.
class TOLVARNOTEGUI_EXPORT ZNoteMainGui : public QWidget, public ZNoteGui
{
    Q_OBJECT
public:
    ZNoteMainGui(QMainWindow* window, QObject* layout);
    ~ZNoteMainGui() override;

    // Creates the views, the right panel and the object pool, then schedules
    // the staged start-up. The launcher calls it once, after the constructor.
    void initDataView();
    void initNoteView();
    void intDockGroup();
    void initGui(QMainWindow* window);
    void addToolBar(QMainWindow* window);
    void initSettingPanel();
    void intToolbarGroup();

    // The icon theme name configured in the settings file of the
    // application folder ("silk" unless app.icon_theme says otherwise).
    static QString configuredIconTheme();
    // Adds <application folder>/icons to the icon theme search paths and
    // sets the configured theme.
    static void applyIconTheme();
    // The top-bar title for a language: the title picture of that language
    // when the resources have one, else the English one.
    static QString titleHtml(const QString& language);
    // Installs the application proxy for a proxy type of the settings:
    // "HTTP" or "Socket", compared exactly; false (nothing installed) for
    // any other type.
    // The network status box's rich text on a ground: the user name alone
    // while the cloud manager reports nothing, else the name and the
    // state's text in a green (state 0) or red that reads on the ground;
    // "Synced" stands for state 2. Every text is escaped.
    static QString networkStatusText(const QString& user, const QString& managerText, const QString& text,
                                     int state, const QColor& ground);
    // The state's text the network box shows (nothing while the manager
    // reports nothing).
    static QString networkStatusState(const QString& managerText, const QString& text, int state);
    // Where the settings window, of that size with its frame, opens:
    // centred over the main window's frame (over the available area when
    // there is none), then moved so that the whole of it is on the area;
    // one larger than the area keeps to its top left corner.
    static QPoint settingViewPosition(const QRect& available, const QRect& over, const QSize& frameSize);
    ZSettingView* settingView() const { return m_settingView; }
    static bool applyNetworkProxy(const QString& type, const QString& host, quint16 port,
                                  const QString& user, const QString& password);

    // Opens the stores of the session's configuration and announces each
    // whose database loaded. Answers true.
    bool loadDefaultNoteStore();
    // Publishes the window ("tolvarnotegui") and the extension manager
    // ("tolvarnoteextensions") to the script engine, makes the window the
    // manager's main window, then loads and starts the extensions.
    void initScriptEngine(QScriptEngine* engine);

    QMainWindow* hostWindow() const { return m_hostWindow; }
    bool hasTrayIcon() const { return m_trayIcon != nullptr; }
    // Whether the desktop shows a system tray; tests set the answer.
    static bool trayAvailable();
    static void setTrayCheck(std::function<bool()> check);
    // Before the desktop session ends: every editor writes what it holds;
    // edits that cannot be written are asked about when the session lets
    // the program ask (false when the user keeps editing), and keep the
    // session from ending when it does not. When it may end, the window's
    // place and the tree's expansion are kept as the exit keeps them.
    bool mayEndSession(bool mayAsk);
    // Tests see each re-measure of the note grid and its delay in ms (0: at
    // once) as it is asked for.
    static void setRemeasureWatch(std::function<void(int)> watch);
    ZTabWidget* leftTabWidget() const { return m_leftTab; }
    ZTabWidget* centerTabWidget() const { return m_centerTab; }
    ZDockPanel* leftDock() const { return m_leftDock; }
    ZDockFloatPanel* rightPanel() const { return m_rightPanel; }
    ZObjectPool* objectPool() const { return m_objectPool; }
    ZCatalogView* catalogView() const { return m_catalogView; }
    ZTagView* tagView() const { return m_tagView; }
    ZDateView* dateView() const { return m_dateView; }
    ZNoteListView* noteListView() const { return m_noteListView; }
    ZGlobalShortcut* newNoteHotKey() const { return m_newNoteHotKey; }
    ZGlobalShortcut* showHideHotKey() const { return m_showHideHotKey; }
    QMenu* leftPanelMenu() const { return m_leftPanelMenu; }
    QMenu* trayMenu() const { return m_trayMenu; }
    ZMenuView* extensionsMenu() const { return m_extensionMenu; }
    QList<ZTabMetaData*> leftTabs() const { return m_leftTabs; }
    QList<ZTabMetaData*> centerTabs() const { return m_centerTabs; }
    QList<ZTabMetaData*> rightWidgets() const { return m_rightWidgets; }
    QMap<QString, ZSettingPanel*> settingPanels() const { return m_settingPanels; }
    QMap<QString, QIcon> settingPanelIcons() const { return m_settingPanelIcons; }
    QList<QString> contextMenuKinds() const { return m_contextMenus.keys(); }

    // ZNoteGui, all reachable by name.
    Q_INVOKABLE void addMainMenu(QMenu* menu) override;
    Q_INVOKABLE void registExtensionMenu(ZCommandParam* params) override;
    Q_INVOKABLE void registEditorMenu(ZCommandParam* params) override;
    Q_INVOKABLE void registZThingSelectedListener(const QString& extensionId, const QString& typeName) override;
    Q_INVOKABLE void registZThingContextMenu(const QString& typeName, ZCommandParam* command) override;
    Q_INVOKABLE void registCloudStorage(const QString& extensionId, const QString& providerName) override;
    Q_INVOKABLE int addCustomToolButton(ZCommandParam* command) override;
    Q_INVOKABLE void addToolAction(QAction* action) override;
    Q_INVOKABLE int addTab2Left(ZTabMetaData* meta) override;
    Q_INVOKABLE int addTab2Center(ZTabMetaData* meta) override;
    Q_INVOKABLE int addTab2Right(ZTabMetaData* meta) override;
    Q_INVOKABLE int addWidget2Right(ZTabMetaData* meta) override;
    Q_INVOKABLE int removeWidget2Right(const QString& id) override;
    Q_INVOKABLE QStatusBar* getStatusBar() override;
    Q_INVOKABLE void addStatusWidget(QWidget* widget) override;
    Q_INVOKABLE int runScript(const QString& scriptStr) override;
    Q_INVOKABLE int runScriptFile(const QString& scriptFileStr) override;
    Q_INVOKABLE int openCenterTab(ZThing* thing, const QString& para) override;
    Q_INVOKABLE int switchCenterTab(ZThing* thing) override;
    Q_INVOKABLE int openRightPanel(const QString& title) override;
    Q_INVOKABLE int pasteText(const QString& text) override;
    Q_INVOKABLE int addSettingPanel(const QString& nodeName, const QIcon& iconFile, ZSettingPanel* widget) override;
    Q_INVOKABLE ZNoteStore* loadNoteStore(const QString& fileName) override;
    Q_INVOKABLE void closeNoteStore(ZNoteStore* store) override;
    Q_INVOKABLE void preChangeStore(ZNoteStore* store) override;
    Q_INVOKABLE void thumbnailNoteStore(ZNoteStore* store) override;
    Q_INVOKABLE ZNoteCategory* getCurrCategory() override;
    Q_INVOKABLE ZNote* getCurrNote() override;
    Q_INVOKABLE ZNoteTag* getCurrTag() override;
    Q_INVOKABLE void add2PoolList(ZThing* thing) override;
    Q_INVOKABLE void add2PoolList(QList<ZNote*> list) override;
    Q_INVOKABLE void clearPoolList() override;
    Q_INVOKABLE QList<ZThing*> getPoolList() override;
    Q_INVOKABLE void changeGuiStyle(const QString& styleName) override;
    Q_INVOKABLE int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override;

    // Further services reachable by name.
    Q_INVOKABLE QToolBar* getCustomToolBar();
    Q_INVOKABLE QToolButton* getCustomToolButton(const QString& btnType);
    Q_INVOKABLE int switchCenterTab();
    Q_INVOKABLE int closeCenterTab(ZThing* thing);
    Q_INVOKABLE void setPoolList(QList<ZNote*> list);

signals:
    // Declared as the widget's resize handler's signal; the widget is never
    // shown, so it is only emitted if someone resizes it.
    void resizeEvent(QResizeEvent* event);
    void zthingSelected(const QString& typeName, const QString& uid);
    void storeLoaded(ZNoteStore* store);
    void storeClosed(ZNoteStore* store);
    void editorMined();
    void noteListChanged();

public slots:
    // Staged start-up.
    void doLazyLoadGui();

    // Window states, the tray icon and exit.
    void onMainAppMsg(const QString& msg);
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void onTrayIconMsgClicked();
    void onMainIconMove(const QPoint& offset);
    void onWinCloseEvent(QCloseEvent* event);
    void onMainExitAction();
    void onMainMaxMinAction();
    void onTopbarMenuReqed(const QPoint& pos);
    void onShowHideMainGui();
    void onHideMainGui();
    void onMinMainGui();
    void onBring2Top();
    // The window's close, from its own close button or the window manager:
    // hides to the tray where there is one, else saves and exits.
    void onCloseRequested();
    // The desktop session is about to end: what every editor holds is
    // written first (see mayEndSession); the session ends only when nothing
    // typed is left behind.
    void onCommitDataRequest(QSessionManager& manager);
    // The two system-wide hot keys of group "ActionHotKey"; made once.
    void initHotKey();
    // Releases the hot keys and the tray icon; run by the destructor.
    void cleanBeforeExit();

    // Themes and setting reactions.
    void onResetStyleSheet();
    void onSetStyleSheet(const QString& theme, const QString& color, const QString& image, float opacity);
    void onSettingChanged(const QString& key, const QString& value);

    // The status boxes and the settings window.
    void showMainStatus(const QString& text);
    void showEditStatus(const QString& text);
    void showNetworkStatus(const QString& text, int state);
    void showSyncStatus(const QString& text, int state);
    void onShowMainDetail();
    void onShowEditDetail();
    void onShowNetworkDetail();
    void onShowSyncDetail();
    void onOpenSettingViewAction(const QString& name);
    void onOpenSettingViewAction();

    // Panels and view modes.
    void doLazyRightPanel();
    void onResizeEvent(QResizeEvent* event);
    void onLeftDockResizeEvent(QResizeEvent* event);
    void onLeftFloatResizeEvent(QResizeEvent* event);
    void onDockResizeEvent(QResizeEvent* event);
    void onLeftTabChanged(int index);
    void onLeftSwitchDock(const QString& name);
    void onCenterMaxMinTabReq();
    void onFocusCenterView();
    void onNormalView();
    void onRefreshLeftPanel();
    void onDockFloatLeftPanel();
    void onShowHideRightPanel();
    void onRightPanelFloatChanged();
    void onShowHideStatusBar();
    void onShowHidePoolDock();
    void onShowHideMenuBar();

    // Extension menus, selection listeners and messages.
    void onLazyDefaultExtension();
    void ontExtensionMenuTriggered(const QModelIndex& index);
    void onCustomToolBtnClicked(int index);
    void notifyZThingSelected(const QString& typeName, const QString& uid);
    void ontCatalogMenuTriggered(const QModelIndex& index);
    void ontNoteMenuTriggered(const QModelIndex& index);
    void ontTagMenuTriggered(const QModelIndex& index);

    // Scripts.
    void onOpenScriptEditor();

    // Stores.
    void doLoadExampleStore();
    // Tells the user when Settings.ini cannot be written.
    void checkSettingsWritable();
    void checkSettingsThenLoadExample();
    void checkSettingsThenStores();
    void openConfigWizard();
    void onOpenNoteFile(const QString& path);
    // Tells the user why a store did not open: twin, open already, has the
    // same root id (the one is a copy of the other).
    void onStoreRefused(const QString& file, ZNoteStore* twin);
    // Tells the user that a store did not open because another program
    // (holder) has it open; during the start-up's store loading the message
    // waits for the start-up's messages.
    void onStoreInUse(const QString& file, const QString& holder);
    // Tells the user that a store file did not open and why (it is no
    // store, its lock file is unusable); waits for the start-up's messages
    // as onStoreInUse does.
    void onStoreNotOpened(const QString& file, const QString& reason);

    // Browsing and the centre tabs.
    void onCatalogSelected(ZNoteCategory* category);
    void onTagBrowse(ZNoteTag* tag, int flag);
    void onTagBrowse(ZNoteTag* tag);
    void onTagSelected(ZNoteTag* tag);
    void onNoteListBrowse(QList<ZNote*> notes);
    void onCenterTabListMenuTriggered(const QModelIndex& index);
    void onCenterTabChanged(int index);
    void onCenterTabCloseRequested(int index);
    void onCenterTabClosed(QWidget* page);
    void onCenterTabbarChanged(const QVariant& data, uint flag, const QString& text);
    void freshNoteViewWidth();
    void forceRefreshNoteView();
    // The tree and the note list are read again from the stores because
    // the program changed what they show (an import, an action of the
    // object pool, a script, a command given in a note's tab or window):
    // the lists follow behind. The page in front stays in front with the
    // keyboard, the grid's editor stays open on its note with what it
    // holds, a list of no category (a tag's, a day's, the pool's) stays as
    // it is, and the note in front stays the selected thing. The user's
    // own refresh of the tree (its Refresh, F5) shows the list.
    void onCatalogRefresh();
    // The same, by the name a command of a tab or a note window asks for.
    void onListsFollow();
    void onCatalogNodeRefresh();
    void oncategoryChanged(ZNoteStore* store, ZNoteCategory* category);
    void onCatalogDeleteed(ZNoteStore* store, const QString& uid);
    void onToNoteListView();
    void onNewNoteWin();
    // A note of that type made as onNewNoteWin makes one.
    void newNoteWin(ZNoteType_t type);
    // Alt+N: a plain-text note made in the grid, brought up in front; with
    // the window in the tray, in a window of its own.
    void onNewTextNoteKey();
    void onOpenNote(ZNote* note);

    // Kept for scripts; they change nothing.
    void onTestBtn1();
    void onTestBtn2();
    void onTestBtn3();

private:
    // The note in its window; with the main window in the tray and
    // `takeKeyboard` false, the window comes up without the keyboard.
    void openNoteWindow(ZNote* note, bool takeKeyboard);
    QAction* makeWindowAction(const QString& text, const char* name, const QString& icon, const char* slot);
    void saveWindowState();
    void addStatusBoxes(QMainWindow* window);
    void refreshTabSwitchList();
    // Sizes the settings window to its screen and centres it over this one.
    void placeSettingView();
    // Gives the left panel room for every one of its tab titles.
    void fitLeftPanelToTabs();
    // Drops a centre tab's descriptor from the list; it and its page are
    // deleted once control is back in the event loop.
    void forgetCenterTab(ZTabMetaData* meta);
    // Runs slot of receiver after delay ms, unless exit began meanwhile.
    void startStage(int delay, QObject* receiver, const char* slot);
    void connectStoreSignals(ZNoteStore* store);
    // A shown store's database closed by other means than unloading it (a
    // script): its rows leave the views as on unloading.
    void onStoreDbClosing(ZNoteStore* store);
    void onStoreDbClosed(ZNoteStore* store);
    void onStoreDbSwapped(ZNoteStore* store);
    // After a swap of the store's database: the list shows the store's
    // rows, and the notes open before the swap open where they were.
    void reopenEditorsOf(ZNoteStore* store);
    // Once the step swapping the store's database is over, swapped or not.
    void watchSwapAttempt(ZNoteStore* store);
    // A store made its categories anew (a sync round, a version switch):
    // the list reads the browsed category again, as the tree does.
    void onStoreCategoriesReloaded(ZNoteStore* store);
    // Once control is back in the event loop (after the tree has read the
    // store again), the list shows what the tree's current category holds,
    // without taking the centre from the tab in front.
    void scheduleListReshow();
    void reshowCurrentCategory();
    // Once control is back in the event loop (the round's steps done), the
    // views that hold the store's notes (the pool, the search box's
    // results, a list of no category) take the store's notes of now.
    void scheduleRowsFollow(ZNoteStore* store);
    void followStoreRows();
    void disconnectStoreSignals(ZNoteStore* store);
    // Keeps the store's file in the "NoteStores" array of Settings.ini.
    static void recordStoreFile(const QString& file);
    // Tells the stores the start-up found in use elsewhere; false when
    // there were none.
    bool tellStoresInUse();
    // Says in the status bar and a warning that a store was not opened; the
    // warning waits for the start-up's messages while it loads its stores.
    void tellStoreNotOpened(const QString& text);
    // Each editor showing a note of the store (of any store when null)
    // writes what it holds.
    void saveEditorsOf(ZNoteStore* store);
    // What closing a store's editors does with edits that cannot be written.
    enum EditsLeft { AskUser, KeepUnsaved };
    // Saves every editor of the store's notes, then closes its centre tabs
    // (notes, categories, tags, the store itself) and detached windows.
    // AskUser: false, and nothing closed, when the user keeps editing;
    // KeepUnsaved: an editor left with unwritten edits stays open.
    bool closeEditorsOf(ZNoteStore* store, EditsLeft left);
    // Status box 2 shows the summary of the browsed category (its store,
    // name, notes and sub-categories), kept current as it changes.
    void showCategorySummary();
    // Hands a list to the note list view and puts it in front (while the
    // lists follow, it is filled again where it is, behind the page in
    // front, its editor left open). False, and the list shown stays, when
    // the grid's editor keeps edits it could not write (the user chose to
    // keep editing).
    bool showNoteList(QList<ZNote*>& notes, bool lock);
    // After a category change that did not happen: the tree marks the
    // category the list still shows.
    void keepBrowsedCategory();
    // Records the centre width and lays the grid out a little later.
    void scheduleNoteViewWidth();
    // Lays the note grid out for the centre's width after ms (0: at once).
    void remeasureAfter(int ms);
    // Tells the listeners once of each category the stores changed since
    // the last pass.
    void announceChangedCategories();
    // Clears the category summary of the status box.
    void forgetCategorySummary();
    // Sends the command at that row of a kind's context command list.
    void sendContextCommand(const QString& kind, int row);

    // Tray and extensions.
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_trayMenu = nullptr;
    bool m_hiddenToTray = false;
    ZExtensionManager* m_extensionManager = nullptr;

    // Host window and the top bar.
    QMainWindow* m_hostWindow = nullptr;
    ZStoreFolderClash* m_folderClash = nullptr;
    QBoxLayout* m_hostLayout = nullptr;
    QToolBar* m_topToolBar = nullptr;
    ZLabelWithMenu* m_topIconLabel = nullptr;
    bool m_firstBrowse = true;
    QList<QPointer<ZNoteCategory>> m_changedCategories;
    bool m_categoryNoticePending = false;
    QPointer<ZNoteCategory> m_summaryCategory;
    // The list shows a list of no category (a tag's notes, a day's, the
    // pool's): the category tree coming back in front shows its category.
    bool m_browsedOtherList = false;
    bool m_listReshowPending = false;
    QList<QPointer<ZNoteStore>> m_rowsFollowing;
    bool m_rowsFollowPending = false;
    // While the lists follow (onCatalogRefresh): a list refilled stays
    // behind the page in front with its editor open, and its category is
    // not announced as selected.
    bool m_listsFollowing = false;
    // Where the notes of a store whose database is being swapped were open.
    ZEditorPlaces m_editorPlaces;
    ZSwapAttemptWatch* m_swapAttempts = nullptr;
    int m_summaryNotes = 0;
    QString m_categorySummary;
    bool m_focusMode = false;
    int m_centerWidth = 0;
    ZAccountManager* m_accountManager = nullptr;
    ZMenuView* m_extensionMenu = nullptr;
    ZMenuListModel* m_extensionModel = nullptr;
    QList<ZCommandParam*> m_extensionCommands;
    QMap<QString, QStringList> m_selectionListeners;
    QList<ZCommandParam*> m_customToolButtons;
    QMap<QString, QList<ZCommandParam*>*> m_contextMenus;

    // The left panel.
    ZDockPanel* m_leftDock = nullptr;
    QFrame* m_leftFrame = nullptr;
    ZDockPanel* m_leftFloat = nullptr;
    bool m_leftDocked = true;
    ZTabWidget* m_leftTab = nullptr;
    QSignalMapper* m_leftSwitchMapper = nullptr;
    QMenu* m_leftPanelMenu = nullptr;
    QToolButton* m_panelGroupButton = nullptr;
    QAction* m_floatSwitchAction = nullptr;
    QList<ZTabMetaData*> m_leftTabs;
    ZCatalogView* m_catalogView = nullptr;
    ZTagView* m_tagView = nullptr;
    ZDateView* m_dateView = nullptr;

    // The centre.
    ZTabWidget* m_centerTab = nullptr;
    ZMenuView* m_tabSwitchMenu = nullptr;
    ZMenuTabListModel* m_tabSwitchModel = nullptr;
    QList<ZTabMetaData*> m_centerTabs;
    ZNoteListView* m_noteListView = nullptr;

    // The right panel and the pool.
    ZDockFloatPanel* m_rightPanel = nullptr;
    QList<ZTabMetaData*> m_rightWidgets;
    ZObjectPool* m_objectPool = nullptr;

    // Settings.
    ZSettingView* m_settingView = nullptr;
    QMap<QString, ZSettingPanel*> m_settingPanels;
    QMap<QString, QIcon> m_settingPanelIcons;

    // Status boxes 1 to 4 and the window actions.
    ZLabelStatus* m_statusBox1 = nullptr;
    ZLabelStatus* m_statusBox2 = nullptr;
    ZLabelStatus* m_statusBox3 = nullptr;
    ZLabelStatus* m_statusBox4 = nullptr;
    QAction* m_actShowHideMain = nullptr;
    QAction* m_actMainExit = nullptr;
    QAction* m_actFocusCenterView = nullptr;
    QAction* m_actNormalView = nullptr;
    QAction* m_actFloatLeftPanel = nullptr;
    QAction* m_actShowHideRightPanel = nullptr;
    QAction* m_actShowHideStatusBar = nullptr;
    QAction* m_actShowHidePoolDock = nullptr;
    QAction* m_actShowHideMenuBar = nullptr;
    QAction* m_actOpenSettingView = nullptr;
    QAction* m_actNewNote = nullptr;
    QAction* m_actNewTextNoteKey = nullptr;
    QAction* m_actGotoNoteList = nullptr;
    QToolButton* m_maxMinButton = nullptr;
    ZGlobalShortcut* m_newNoteHotKey = nullptr;
    ZGlobalShortcut* m_showHideHotKey = nullptr;
    bool m_exiting = false;
    // Holds the user's input back while a script runs and offers to stop it.
    ZScriptStopper* m_scriptStopper = nullptr;
    // Stores whose close waits for the running script's end; a load of one
    // of them asked after its close takes the close back.
    QList<QPointer<ZNoteStore>> m_closesAfterScript;
    bool m_lazyLoaded = false;
    // The start-up is opening the stores of Settings.ini; what it could not
    // open because another program holds it, told later.
    bool m_loadingStartupStores = false;
    QStringList m_storesInUse;
};

#endif
