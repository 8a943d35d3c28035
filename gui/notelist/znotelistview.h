#ifndef ZNOTELISTVIEW_H
#define ZNOTELISTVIEW_H

#include "tolvarnotegui_global.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znotelistactions.h"

#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QMouseEvent;
class QStackedLayout;
class QTimer;
class QToolButton;
class QWheelEvent;
class TolvarTableView;
class ZNoteCellDelegate;
class ZNoteGui;
class ZNoteListFilterProxyModel;
class ZNoteStore;
class ZMenuView;
class ZNoteSearchBox;
class ZNoteTableModel;
class ZNoteTemplate;
class ZScrollBtn;
class ZShortcutMenuModel;

// The note list: the fixed first tab of the centre area. A grid of note
// cells below a tool bar (shortcut menus and the view buttons), a thin
// scroll thumb over its right edge in place of the hidden scroll bars, and a
// second page that shows a maximised editor frame.
//
// The note actions, their menus and the grid's context menu are a
// ZNoteListActions the view owns; the view keeps their slot names and hands
// them on.
//
// Definitions: construction, model data and store reactions in
// znotelistview.cpp; display modes, columns, row heights, sorting,
// maximising and setting reactions in znotelistview_layout.cpp; the scroll
// thumb in znotelistview_thumb.cpp; pressing cells and the note actions'
// slots in znotelistview_actions.cpp; keys, cell moves, search scopes and
// the shortcut menus in znotelistview_keys.cpp.
class TOLVARNOTEGUI_EXPORT ZNoteListView : public QFrame
{
    Q_OBJECT
public:
    explicit ZNoteListView(QWidget* parent = nullptr);
    ~ZNoteListView() override;

    // The window services the view calls: the main window once set (tests
    // hand in a recording implementation); actions that need it do nothing
    // until it is set. What only the main window does (status texts, showing
    // a category again) is asked for by the signals below.
    void setMainGui(ZNoteGui* gui) { m_gui = gui; }
    ZNoteGui* mainGui() const { return m_gui; }
    void setNoteGui(ZNoteGui* gui) { m_gui = gui; }
    ZNoteGui* noteGui() const { return m_gui; }

    // Shows a note list; lock forbids dragging its notes.
    void setModelData(QList<ZNote*>& list, bool lock);
    // Shows the same notes again as their store now holds them (its rows
    // were read anew): an editor open stays as it is on its note, in the
    // note's cell or maximised, with the keyboard when it had it; the
    // search filter and the scroll stay.
    void showAgain(QList<ZNote*>& list, bool lock);
    // The notes of the store the list shows (a tag's, a date's, the pool's,
    // a category of another store's) go on as the store holds them now, by
    // uid, shown again as showAgain shows them: a note whose row went, or
    // that went to the trash since it was listed, leaves the list.
    void followStoreRows(ZNoteStore* store);
    // Before another list is shown or a note leaves the list (with a note,
    // only when the grid's editor shows it): the grid's editors write their
    // edits; edits that cannot be written are kept unless the user discards
    // them. False when they are kept: the road stops.
    bool letGoEditors(ZNote* note = nullptr);
    // The note of the table's current cell; null when none.
    ZNote* getCurrNote() const;
    // A note the user is making elsewhere (the window's New Note, the
    // category tree, a template): once the store lists it, the grid opens it
    // in its editor like its own new notes, the open editor written first.
    // Called before or right after the store adds the note.
    void openWhenAdded(ZNote* note) { m_userNote = note; }
    // The category whose notes the list shows, null for a list of no
    // category (a tag's, a day's, the pool's): told by whoever shows the
    // list; until told, the list is taken for the window's current
    // category's. A note the store adds by itself (a conflicting copy, one a
    // script or a round adds) switches no list and opens no editor; it
    // joins the list shown only when that is its category's list.
    void setListCategory(ZNoteCategory* category)
    {
        m_listCategory = category;
        m_listCategoryTold = true;
    }
    // The note actions and their menus.
    ZNoteListActions* noteActions() const { return m_actions; }
    // The "New Note" action of the note list, for menus elsewhere.
    QList<QAction*> getNoteActionList() const { return m_actions->getNoteActionList(); }
    // The grid's context menu for the current category and note, built
    // afresh (parent the view; the caller deletes it); null when the
    // category offers nothing.
    QMenu* createNoteContextMenu() { return m_actions->createNoteContextMenu(); }
    // The one-entry menu of an empty cell: "Destory All Note" in the trash,
    // else "New Note" (parent the view; the caller deletes it).
    QMenu* createEmptyCellMenu(bool trash) { return m_actions->createEmptyCellMenu(trash); }
    // An empty list, with the hint of an empty list.
    void showEmptyList();
    // The value the search box hands its keyword query with.
    int searchScope() const;
    ZNoteSearchBox* searchBox() const { return m_searchBox; }
    // The notes the list shows, in their order.
    QList<ZNote*> modelData() const;
    bool isMaxNoteEditor() const { return m_maximised; }
    int pasteText(const QString& text);

    // The width the columns were last laid out for, shared by every list.
    static int lastWidth();

    TolvarTableView* tableView() const { return m_table; }
    ZNoteTableModel* noteModel() const { return m_model; }
    ZNoteListFilterProxyModel* proxyModel() const { return m_proxy; }
    ZNoteCellDelegate* cellDelegate() const { return m_delegate; }
    ZMenuView* catalogMenu() const { return m_actions->catalogMenu(); }
    ZMenuView* tagMenu() const { return m_actions->tagMenu(); }
    ZMenuView* shortcutMenu() const { return m_actions->shortcutMenu(); }
    ZMenuView* templeMenu() const { return m_actions->templeMenu(); }
    // The statistics menu of a list type 0 to 5; null for any other.
    ZMenuView* statMenu(int type) const;
    QToolButton* mostUsedButton() const { return m_mostUsedButton; }
    QToolButton* recentUsedButton() const { return m_recentUsedButton; }
    ZNoteCellEditor* textFrame() const { return m_textFrame; }
    ZNoteCellEditor* htmlFrame() const { return m_htmlFrame; }
    ZScrollBtn* scrollThumb() const { return m_thumb; }
    QWidget* toolBarWidget() const { return m_toolBar; }
    QFrame* listFrame() const { return m_listFrame; }
    QToolButton* styleButton() const { return m_styleButton; }
    QToolButton* columnButton() const { return m_columnButton; }
    QToolButton* sortButton() const { return m_sortButton; }
    QToolButton* settingButton() const { return m_settingButton; }
    bool isManualColumns() const { return m_manualColumns; }
    int manualColumnCount() const { return m_manualColumnNum; }
    int sortRole() const { return m_sortRole; }
    int sortDescending() const { return m_descending; }
    int thumbOffset() const { return m_thumbOffset; }
    int thumbLength() const { return m_thumbLength; }
    bool isThumbEnabled() const { return m_thumbEnabled; }

signals:
    void editorMined();
    void noteSelected(const QString& typeName, const QString& uid);
    void noteSelectedEx(ZNote* note);
    // The status text of either shared editor frame.
    void editStatusChanged(const QString& text);
    // The list should show the current category again (after a change that
    // took notes out of it).
    void categoryReloadRequested();
    // The category tree should show the current category's node again.
    void catalogNodeRefreshRequested();

public slots:
    // Lays out the columns for width (0: again for the last width).
    void freshNoteTableWidth(int width = 0);
    void updateRowBtn();
    void updateSortBtn();

    void onStoreLoaded(ZNoteStore* store);
    void onStoreClosed(ZNoteStore* store);
    void onNoteAdded(ZNoteStore* store, ZNote* note);
    void onNoteDeleted(ZNoteStore* store, const QString& uid);
    void autoEnterEditor();

    void onMaxNoteEditor(ZNote* note);
    void onMinNoteEditor(ZNote* note);
    void onCloseEditor();
    void onNormalView();
    void onSettingChanged(const QString& key, const QString& value);

    void onActionTextList();
    void onActionThumbnail();
    void onActionColAuto();
    void onActionOneCol();
    void onActionTwoCol();
    void onActionThreeCol();
    void onActionFourCol();
    void onActionSortUserSeq();
    void onActionSortCreattime();
    void onActionSortTitle();
    void onActionSortReadTimes();
    void onActionSortSize();
    void onActionSortDesc();
    void onActionSortAsc();
    void onActionSettingFishEye();
    void onActionSettingFixHeight();
    void onActionSettingShowTooltip();
    void onActionLockTableDnd();
    void onSearchText(const QString& text);

    // The note actions' slots, carried out by the note actions object.
    void newNoteAction(ZNoteType_t type, ZNoteTemplate* temple = nullptr);
    void onNewNoteAction();
    void onNewExtNoteAction();
    void onNewTextNoteAction();
    void onNewNoteReq(const QPoint& pos);
    void onOpenNoteAction();
    void onOpenNoteWinAction();
    void onMakeNoteTopAction();
    void onMakeNoteTopNormalAction();
    void onDeleteNoteAction();
    void onRestoreNoteAction();
    void onDestoryNoteAction();
    void onDestoryAllNoteAction();
    void onNoteHistoryAction();
    void onLockNodeAction();
    void onSelectNoteAction();
    void onSelectAllNoteAction();
    void onAddToFavoriteAction();
    void onRemoveFavoriteAction();
    void onVirtualCatalogMenuTriggered(const QModelIndex& index);
    void onCatalogMenuTriggered(const QModelIndex& index);
    void onTagMenuTriggered(const QModelIndex& index);
    void onTempleMenuTriggered(const QModelIndex& index);
    void showNoteContextMenu(const QPoint& pos);
    void onNoteListPressed(const QModelIndex& index);
    void onNoteListMouseReleased(QMouseEvent* event);

    void onNoteTableKeyPressed(QKeyEvent* event);
    void onNextRowAction();
    void onPreRowAction();
    void onNextNoteAction();
    void onPreNoteAction();
    void onSearchAllAction();
    void onSearchCurrentAction();
    void onSearchNoteOnlyAction();
    void onSearchTitleAction();
    void onSearchCommentOnlyAction();
    void onSearchAttachOnlyAction();
    void ontShortCutsMenuTriggered(const QModelIndex& index);

    void onScrollBarInit();
    void onScrollBarShow();
    void onScrollBarHide();
    void onScrollBarMoveEvent(QMouseEvent* event);
    void onScrollBarRelocate(const QSize& size);
    void onScrollBarWheel(QWheelEvent* event);
    void onScrollBarMove(const QPoint& delta);

private:
    QAction* makeViewAction(const QString& text, const QString& icon, const char* name,
                            const char* slot, bool checkable);
    void initActions();
    void initSearchScopes();
    void initShortcutMenus();
    void initToolBar();
    void initTable();
    // The shared in-cell frame of the type, made on first use.
    ZNoteCellEditor* makeFrame(ZNoteEditorType_t type);
    void applyStartSettings();
    QToolButton* makeMenuButton(const QString& text, const QString& tip, QMenu* menu,
                                Qt::ToolButtonStyle style);

    void setDisplayMode(bool thumbnail);
    void setLockTable(bool lock);
    void setColumns(bool manual, int count, QAction* chosen);
    void setSortKey(int role, QAction* checked);
    void setSortOrder(int descending);
    // Every row at one height: the rows' default size; the focused row is
    // sized by the delegate.
    void setAllRowHeights(int height);
    void resetTable();
    void showEmptyHint();

    // The work the store's signals ask for runs once, in the next pass of
    // the event loop.
    void scheduleStoreRefresh();
    void applyStoreRefresh();
    QList<ZNote*> listedNotesOf(ZNoteCategory* category);
    void refill(const QList<ZNote*>& list);
    // Whether the grid's editor is open in a cell the grid shows.
    bool editorInSight() const;
    // After a refill: the grid's editor kept open, in sight before it,
    // is in sight again.
    void keepEditorInSight(bool wasInSight);
    // Moves the current cell to target when it is a cell of the grid.
    void moveToCell(const QModelIndex& target);
    // The search scope's filter on the grid: the box's text and "*".
    void setScopeFilter(int role);
    void checkScope(QAction* only);
    QString searchBoxText() const;
    void setSearchScope(int scope);
    void focusSearchBox();
    // Every pooled note linked from the current note, then the pool emptied.
    void linkPoolToNote(ZNote* note);

    int track() const;
    int scrollMax() const;
    void placeThumb();

    ZNoteGui* m_gui = nullptr;

    QStackedLayout* m_stack = nullptr;
    QFrame* m_listFrame = nullptr;
    QWidget* m_toolBar = nullptr;
    TolvarTableView* m_table = nullptr;
    ZNoteTableModel* m_model = nullptr;
    ZNoteListFilterProxyModel* m_proxy = nullptr;
    ZNoteCellDelegate* m_delegate = nullptr;
    QPointer<ZNoteCellEditor> m_textFrame;
    QPointer<ZNoteCellEditor> m_htmlFrame;
    QPointer<ZNoteCellEditor> m_maxFrame;
    ZScrollBtn* m_thumb = nullptr;

    QToolButton* m_mostUsedButton = nullptr;
    QToolButton* m_recentUsedButton = nullptr;
    QToolButton* m_styleButton = nullptr;
    QToolButton* m_columnButton = nullptr;
    QToolButton* m_sortButton = nullptr;
    QToolButton* m_settingButton = nullptr;

    QAction* m_actTextList = nullptr;
    QAction* m_actThumbnail = nullptr;
    QAction* m_actColAuto = nullptr;
    QAction* m_actOneCol = nullptr;
    QAction* m_actTwoCol = nullptr;
    QAction* m_actThreeCol = nullptr;
    QAction* m_actFourCol = nullptr;
    QAction* m_actSortUserSeq = nullptr;
    QAction* m_actSortCreattime = nullptr;
    QAction* m_actSortTitle = nullptr;
    QAction* m_actSortReadTimes = nullptr;
    QAction* m_actSortSize = nullptr;
    QAction* m_actSortDesc = nullptr;
    QAction* m_actSortAsc = nullptr;
    QAction* m_actSettingFishEye = nullptr;
    QAction* m_actSettingFixHeight = nullptr;
    QAction* m_actSettingShowTooltip = nullptr;
    QAction* m_actLockTableDnd = nullptr;

    ZNoteListActions* m_actions = nullptr;

    // Search scopes.
    QAction* m_actSearchCurrent = nullptr;
    QAction* m_actSearchAll = nullptr;
    QAction* m_actSearchNoteOnly = nullptr;
    QAction* m_actSearchTitleOnly = nullptr;
    QAction* m_actSearchCommentOnly = nullptr;
    QAction* m_actSearchAttachOnly = nullptr;
    QMenu* m_scopeMenu = nullptr;
    ZNoteSearchBox* m_searchBox = nullptr;

    // The six statistics menus.
    QList<ZMenuView*> m_statMenus;
    QList<ZShortcutMenuModel*> m_statModels;

    int m_sortRole = 137;
    int m_descending = 1;
    bool m_manualColumns = false;
    int m_manualColumnNum = 1;
    int m_columnWidth = 300;
    bool m_maximised = false;

    int m_thumbOffset = 0;
    int m_thumbLength = 0;
    bool m_thumbEnabled = true;
    bool m_hidePending = false;
    qint64 m_thumbShownAt = 0;
    // One pending hide at a time: scheduling again restarts it.
    QTimer* m_hideTimer = nullptr;

    QString m_pendingNoteUid;
    // Set while the opening of the pending note waits for a script's end.
    QMetaObject::Connection m_enterAfterScript;
    // The note the user made outside the grid, waiting to be opened.
    QPointer<ZNote> m_userNote;
    // Store signals waiting for the next refresh pass.
    QPointer<ZNoteCategory> m_refreshCategory;
    QString m_refreshNoteUid;
    // The category whose list is shown, to be read again (behind, nothing
    // opened) for notes the store added by itself.
    QPointer<ZNoteCategory> m_followCategory;
    QPointer<ZNoteCategory> m_listCategory;
    bool m_listCategoryTold = false;
    QSet<QString> m_deletedUids;
    bool m_refreshScheduled = false;
};

#endif
