// Construction of the main window: title, broker registration, icon theme,
// the top tool bar, the window actions, the status boxes, the left dock and
// the centre tab widget.
#include "znotemaingui.h"

#include "zscriptrunner.h"
#include "zscriptstopper.h"

#include "zappsettings.h"
#include "zdockpanel.h"
#include "zlabelstatus.h"
#include "zlabelwithmenu.h"
#include "zmenulistmodel.h"
#include "zmenumanager.h"
#include "zmenutablistmodel.h"
#include "zmenuview.h"
#include "zmoveabletitle.h"
#include "znewnoteplace.h"
#include "znewnotetyping.h"
#include "znotehelp.h"
#include "znoteguibroker.h"
#include "ztabwidget.h"

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSignalMapper>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Width first, then height, in device-independent pixels. The 220 minimum of m_leftFrame and the
// fixed fields of the status bar have to fit into these 800.
const QSize kMinimumWindowSize(800, 520);

// Gives a null icon both for an empty name and for a name the current theme lacks, so an action or
// button simply shows no picture. The lookup runs against the theme in force at the call, which is
// why applyIconTheme comes before initGui in the constructor.
QIcon themeIcon(const QString& name)
{
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name, QIcon());
}

} // namespace

// window must not be null: it is used at once and kept as the parent of the actions. layout may be
// something other than a QBoxLayout; the cast then leaves m_hostLayout null, and initGui tests for
// that before placing the centre tab.
ZNoteMainGui::ZNoteMainGui(QMainWindow* window, QObject* layout)
    : QWidget(nullptr)
    , m_hostWindow(window)
    , m_hostLayout(qobject_cast<QBoxLayout*>(layout))
{
    window->setWindowTitle(QStringLiteral("TolvarNote"));
    window->setWindowIcon(QIcon(QStringLiteral(":/tolvarnote.png")));

    // Set before the widgets are built, so code that reaches this object through the broker during
    // initGui finds members that are still being filled.
    ZNoteGuiBroker::getInstance()->target = this;

    // The platform theme nearly always has the common names, so ours is set
    // whatever it offers.
    applyIconTheme();

    // Needs the icon theme in place and m_hostWindow set, since makeWindowAction hangs its actions
    // on that window.
    initGui(window);

    m_scriptStopper = new ZScriptStopper(window, this);
    connect(m_scriptStopper, &ZScriptStopper::scriptStopped, this,
            [this]() {
                showMainStatus(ZScriptRunner::stoppedText());
                m_hostWindow->statusBar()->showMessage(ZScriptRunner::stoppedText(), 15000);
            });
    // Short, so the status bar shows it whole beside its fixed fields.
    const auto tellNotKept = [this](int characters) {
        // With 12 characters the text reads "12 typed characters were not kept." The same string
        // goes to the main status and, for 30 seconds, to the status bar.
        const QString text = tr("%1 typed characters were not kept.").arg(characters);
        showMainStatus(text);
        m_hostWindow->statusBar()->showMessage(text, 30000);
    };
    // Typing a run held for a new note is told with what else reached no
    // note, once the note's editor took the rest.
    connect(m_scriptStopper, &ZScriptStopper::typingNotKept, this, [tellNotKept](int characters) {
        // A true result means the count was taken over and is told later through the typingNotKept
        // connection below. Telling it here as well would report the same characters twice, so the
        // direct message is left to the false case.
        if (!ZNewNoteTyping::instance()->addNotKept(characters))
            tellNotKept(characters);
    });
    // The sender is a shared instance, so this is passed as the context object: the connection
    // ends when this widget is destroyed, and the lambda's captured pointer is not used after
    // that.
    connect(ZNewNoteTyping::instance(), &ZNewNoteTyping::typingNotKept, this, tellNotKept);
    // A new-note command that made no note says why without a box, which
    // would catch the keys typed for the note; out of sight the tray says it.
    connect(ZNewNotePlace::instance(), &ZNewNotePlace::refused, this, [this](const QString& why) {
        showMainStatus(why);
        m_hostWindow->statusBar()->showMessage(why, 30000);
        // The status texts above are set in either case; the balloon is added when the tray icon
        // is showing and the window is hidden to the tray, not visible, or minimised. The pointer
        // is tested first, so a run without a tray icon stops at the first condition.
        if (m_trayIcon && m_trayIcon->isVisible()
            && (m_hiddenToTray || !m_hostWindow->isVisible() || m_hostWindow->isMinimized()))
            m_trayIcon->showMessage(tr("New Note"), why, QSystemTrayIcon::Warning, 10000);
    });
}

// Reads Settings/app.icon_theme from the application's ini file at each call, so a changed setting
// is picked up by the next applyIconTheme. The contains test separates a missing key, which gives
// "silk", from a key stored blank, which is returned as it is.
QString ZNoteMainGui::configuredIconTheme()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QString key = QStringLiteral("app.icon_theme");
    return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("silk");
}

// Can be called again to switch themes: the contains test keeps the folder from being added a
// second time, while the theme name is read and set afresh on each call.
void ZNoteMainGui::applyIconTheme()
{
    const QString ours = ZAppSettings::folderPath(ZAppSettings::Icons);
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(ours)) {
        // In front of the platform's paths, so a theme of the same name in our folder is found
        // first.
        paths.prepend(ours);
        QIcon::setThemeSearchPaths(paths);
    }
    QIcon::setThemeName(configuredIconTheme());
}

// The language must match a picture's name exactly; it is not shortened. For "de_DE" the test is
// for :/title_de_DE.png, and if that resource is absent the result uses :/title_en.png, even if a
// title_de.png exists. The "en" picture itself is not tested for.
QString ZNoteMainGui::titleHtml(const QString& language)
{
    const QString lang = QFile::exists(QStringLiteral(":/title_%1.png").arg(language))
        ? language
        : QStringLiteral("en");
    return QStringLiteral("<img src=':/tolvarnote.png'/><img src=':/title_%1.png'/>").arg(lang);
}

// Builds from the outside in: tool bars, actions and status boxes first, then the left panel, then
// the centre. The centre part adds to Menu_View, so it has to follow addToolBar, where the menu
// manager is given its bar by setupMenu.
void ZNoteMainGui::initGui(QMainWindow* window)
{
    // Below this the three panes no longer fit: the note list would vanish
    // between the left panel and the right one.
    window->setMinimumSize(kMinimumWindowSize);
    addToolBar(window);

    m_leftDock = new ZDockPanel(this);
    m_leftDock->setObjectName(QStringLiteral("leftDockWidget"));
    m_leftDock->setAllowedAreas(Qt::LeftDockWidgetArea);

    // One menu with two ways in: the button in the dock's tool area and the context menu of the
    // left tabs. The float switch stands first, and entries added later fall below the separator.
    m_leftPanelMenu = new QMenu(this);
    m_panelGroupButton = new QToolButton();
    m_panelGroupButton->setIcon(themeIcon(QStringLiteral("panelgroup")));
    m_panelGroupButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button has no action of its own, so a plain click has to open the menu.
    m_panelGroupButton->setPopupMode(QToolButton::InstantPopup);
    m_panelGroupButton->setMenu(m_leftPanelMenu);

    m_floatSwitchAction = new QAction(themeIcon(QStringLiteral("shuffle")), tr("Switch To Float"), this);
    m_floatSwitchAction->setToolTip(tr("Switch To Float"));
    m_floatSwitchAction->setData(QStringLiteral("abc"));
    // The same slot as m_actFloatLeftPanel with its F9 key, so menu and key take the same path.
    connect(m_floatSwitchAction, &QAction::triggered, this, &ZNoteMainGui::onDockFloatLeftPanel);
    m_leftPanelMenu->addAction(m_floatSwitchAction);
    m_leftDock->addToolWidget(m_panelGroupButton);
    m_leftPanelMenu->addSeparator();

    m_leftFloat = new ZDockPanel(this);
    m_leftFloat->setObjectName(QStringLiteral("leftFloatWidget"));
    // With no allowed area the panel cannot be dropped into the window's dock areas and stays a
    // floating one.
    m_leftFloat->setAllowedAreas(Qt::NoDockWidgetArea);
    m_leftFloat->setAutoClose(true);
    // Must agree with where m_leftFrame sits: it is put into m_leftDock below, while m_leftFloat
    // starts without content.
    m_leftDocked = true;

    // The frame, not the tab widget, is what the panel receives, so the tabs and their layout
    // travel as one widget. Its minimum of 220 leaves at most 580 of the 800 pixel minimum window
    // for the centre and whatever stands to the right.
    m_leftFrame = new QFrame(this);
    m_leftFrame->setObjectName(QStringLiteral("leftFloatFrame"));
    auto* leftLayout = new QVBoxLayout(m_leftFrame);
    leftLayout->setSpacing(0);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftTab = new ZTabWidget(this);
    leftLayout->addWidget(m_leftTab);
    m_leftFrame->setMinimumWidth(220);
    m_leftFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_leftDock->setPanelWidget(m_leftFrame);
    window->addDockWidget(Qt::LeftDockWidgetArea, m_leftDock);
    m_leftTab->setTabContextMenu(m_leftPanelMenu, false);

    m_leftSwitchMapper = new QSignalMapper(this);
    // The mapper speaks up for objects that were given a string with setMapping, and the slot
    // receives that string rather than the sender.
    connect(m_leftSwitchMapper, &QSignalMapper::mappedString, this, &ZNoteMainGui::onLeftSwitchDock);
    connect(m_leftTab, &QTabWidget::currentChanged, this, &ZNoteMainGui::onLeftTabChanged);
    connect(m_leftDock, &ZDockPanel::dockResizeEvent, this, &ZNoteMainGui::onLeftDockResizeEvent);
    connect(m_leftFloat, &ZDockPanel::dockResizeEvent, this, &ZNoteMainGui::onLeftFloatResizeEvent);

    // The centre: its parent is the host's central layout.
    m_centerTab = new ZTabWidget(nullptr);
    m_centerTab->setObjectName(QStringLiteral("centerTab"));
    // Adding it to the layout also gives the tab widget its parent. With a null m_hostLayout the
    // tab widget is still built and wired below, so the later code can use it, but it is not
    // placed in the window.
    if (m_hostLayout)
        m_hostLayout->addWidget(m_centerTab, 0);

    auto* centerMenu = new QMenu(this);
    m_actGotoNoteList = new QAction(tr("Goto Note ListView"), this);
    m_actGotoNoteList->setObjectName(QStringLiteral("actGotoNoteListView"));
    m_actGotoNoteList->setShortcut(QKeySequence(QStringLiteral("F5")));
    // The main window's own key: not from a dialog or a detached note, and a
    // tree with focus keeps F5 for its own refresh.
    m_actGotoNoteList->setShortcutContext(Qt::WindowShortcut);
    connect(m_actGotoNoteList, &QAction::triggered, this, &ZNoteMainGui::onToNoteListView);
    centerMenu->addAction(m_actGotoNoteList);
    m_tabSwitchMenu = new ZMenuView(tr("Switch to Tab"), window);
    m_tabSwitchModel = new ZMenuTabListModel();
    m_tabSwitchModel->setParent(this);
    // qOverload picks the signal that carries a model index instead of QMenu's
    // triggered(QAction*), so the slot learns which row of the list was chosen.
    connect(m_tabSwitchMenu, qOverload<const QModelIndex&>(&ZMenuView::triggered), this,
            &ZNoteMainGui::onCenterTabListMenuTriggered);
    centerMenu->addMenu(m_tabSwitchMenu);
    m_centerTab->setTabContextMenu(centerMenu, true);

    QAction* closeTab = m_centerTab->closeTabAction();
    closeTab->setObjectName(QStringLiteral("actCloseCurrTab"));
    closeTab->setShortcut(QKeySequence::Close);
    closeTab->setShortcutContext(Qt::WindowShortcut);
    // closeTab comes from the tab widget and m_actGotoNoteList is made by hand, so neither went
    // through makeWindowAction. Both are added to the window here for their window-wide keys to
    // work outside the tab's context menu.
    window->addAction(closeTab);
    ZMenuManager::getInstance()->addChildMenu(Menu_View, closeTab);
    ZMenuManager::getInstance()->addChildMenu(Menu_View, m_actGotoNoteList);
    window->addAction(m_actGotoNoteList);

    // Connected while the tab widget is still empty, so the first tab added already reaches
    // onCenterTabChanged, as QTabWidget reports it as a change of the current index.
    connect(m_centerTab, &QTabWidget::currentChanged, this, &ZNoteMainGui::onCenterTabChanged);
    connect(m_centerTab, &QTabWidget::tabCloseRequested, this, &ZNoteMainGui::onCenterTabCloseRequested);
    connect(m_centerTab, &ZTabWidget::tabClosed, this, &ZNoteMainGui::onCenterTabClosed);
    connect(m_centerTab, &ZTabWidget::maxMinTabReq, this, &ZNoteMainGui::onCenterMaxMinTabReq);

    m_focusMode = false;
}

// Makes an action owned by the host window and wires it to a slot of this object. slot must come
// from the SLOT macro; such a connection is checked at run time, so a misspelt name still compiles
// and leaves an action that does nothing but log a warning. An empty icon name gives an action
// without a picture.
QAction* ZNoteMainGui::makeWindowAction(const QString& text, const char* name, const QString& icon,
                                        const char* slot)
{
    auto* action = new QAction(themeIcon(icon), text, m_hostWindow);
    action->setObjectName(QLatin1String(name));
    // The form without an argument drops the checked flag, which lets it match slots that take no
    // parameters.
    connect(action, SIGNAL(triggered()), this, slot);
    // Shortcuts only work for actions added to a widget of the active window.
    m_hostWindow->addAction(action);
    return action;
}

// Fills the title row from left to right in the order of the calls, so moving a call moves its
// widget. The actions come before the tray menu and the shortcuts at the end, since both use the
// member pointers set here.
void ZNoteMainGui::addToolBar(QMainWindow* window)
{
    ZMenuManager* menus = ZMenuManager::getInstance();

    m_topToolBar = new QToolBar(window);
    m_topToolBar->setObjectName(QStringLiteral("topToolBar"));
    // Without this policy a right click would open QMainWindow's own menu, where tool bars and
    // docks can be switched off. Now it emits the signal connected on the next line.
    m_topToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_topToolBar, &QWidget::customContextMenuRequested, this, &ZNoteMainGui::onTopbarMenuReqed);
    window->addToolBar(Qt::TopToolBarArea, m_topToolBar);
    m_topToolBar->setMovable(false);

    m_topIconLabel = new ZLabelWithMenu(window);
    m_topIconLabel->setObjectName(QStringLiteral("topIconLbl"));
    // A stored language wins; otherwise the system locale is used, such as "de_DE", and titleHtml
    // falls back to English if there is no picture for it.
    QString language = ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
    if (language.isEmpty())
        language = QLocale::system().name();
    m_topIconLabel->setText(titleHtml(language));
    m_topToolBar->addWidget(m_topIconLabel);

    auto* spacer = new ZMoveableTitle(nullptr);
    spacer->setObjectName(QStringLiteral("topSpacerLbl"));
    spacer->setMinimumWidth(60);
    spacer->setMaximumWidth(120);
    spacer->setSystemMove(true);
    m_topToolBar->addWidget(spacer);
    connect(spacer, &ZMoveableTitle::moveReq, this, &ZNoteMainGui::onMainIconMove);
    connect(spacer, &ZMoveableTitle::doubleClickReq, this, &ZNoteMainGui::onMainMaxMinAction);

    // Called with the icon and the spacer already in the bar, and ahead of the setTopMenu and
    // addChildMenu calls below.
    menus->setupMenu(m_topToolBar);

    m_extensionMenu = new ZMenuView(tr("Extensions"), window);
    m_extensionModel = new ZMenuListModel();
    // Parented to the menu, so the model goes when the menu that shows it goes.
    m_extensionModel->setParent(m_extensionMenu);
    m_extensionModel->setList(m_extensionCommands);
    m_extensionMenu->setModel(m_extensionModel, false);
    connect(m_extensionMenu, qOverload<const QModelIndex&>(&ZMenuView::triggered), this,
            &ZNoteMainGui::ontExtensionMenuTriggered);
    menus->setTopMenu(Menu_Extensions, m_extensionMenu);

    m_actShowHideMain = makeWindowAction(tr("Hide Main Window"), "actShowHideMain",
                                         QStringLiteral("fullscreen"), SLOT(onShowHideMainGui()));
    menus->addChildMenu(Menu_File, m_actShowHideMain);
    m_actMainExit = makeWindowAction(tr("Exit TolvarNote"), "actMainExit", QStringLiteral("close"),
                                     SLOT(onMainExitAction()));
    menus->addChildMenu(Menu_File, m_actMainExit);
    // Kept in no member: the window owns the action, and it can be found again by its object name.
    QAction* scriptEditor = makeWindowAction(tr("Script Editor"), "scriptEditorAction",
                                             QStringLiteral("scripts"), SLOT(onOpenScriptEditor()));
    menus->addChildMenu(Menu_Tools, scriptEditor);
    m_actFocusCenterView = makeWindowAction(tr("Focus Center View"), "actFocusCenterView", QString(),
                                            SLOT(onFocusCenterView()));
    menus->addChildMenu(Menu_View, m_actFocusCenterView);
    m_actNormalView = makeWindowAction(tr("Normal View"), "actNormalView", QString(), SLOT(onNormalView()));
    menus->addChildMenu(Menu_View, m_actNormalView);
    m_actFloatLeftPanel = makeWindowAction(tr("Switch Left Panel"), "actFloatLeftPanel", QString(),
                                           SLOT(onDockFloatLeftPanel()));
    menus->addChildMenu(Menu_View, m_actFloatLeftPanel);
    m_actShowHideRightPanel = makeWindowAction(tr("Switch Right Panel"), "actShowHideRightPanel", QString(),
                                               SLOT(onShowHideRightPanel()));
    menus->addChildMenu(Menu_View, m_actShowHideRightPanel);
    m_actShowHideStatusBar = makeWindowAction(tr("Switch StatusBar"), "actShowHideStatusBar", QString(),
                                              SLOT(onShowHideStatusBar()));
    menus->addChildMenu(Menu_View, m_actShowHideStatusBar);
    m_actShowHidePoolDock = makeWindowAction(tr("Switch Pool Panel"), "actShowHidePoolDock", QString(),
                                             SLOT(onShowHidePoolDock()));
    menus->addChildMenu(Menu_View, m_actShowHidePoolDock);
    m_actShowHideMenuBar = makeWindowAction(tr("Switch MenuBar"), "actShowHideMenuBar", QString(),
                                            SLOT(onShowHideMenuBar()));
    menus->addChildMenu(Menu_View, m_actShowHideMenuBar);
    m_actOpenSettingView = makeWindowAction(tr("Preference"), "actOpenSettingView",
                                            QStringLiteral("preferences"), SLOT(onOpenSettingViewAction()));
    menus->addChildMenu(Menu_Tools, m_actOpenSettingView);
    // Not added to a menu of the menu manager here; it is reached by Ctrl+N and through the tray
    // menu built below.
    m_actNewNote = makeWindowAction(tr("New Note"), "actNewNote", QStringLiteral("richnotes"),
                                    SLOT(onNewNoteWin()));

    new ZNoteHelp(window);

    auto* spacer2 = new ZMoveableTitle(nullptr);
    spacer2->setObjectName(QStringLiteral("topSpacerLbl2"));
    spacer2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer2->setSystemMove(true);
    connect(spacer2, &ZMoveableTitle::moveReq, this, &ZNoteMainGui::onMainIconMove);
    connect(spacer2, &ZMoveableTitle::doubleClickReq, this, &ZNoteMainGui::onMainMaxMinAction);

    // The window buttons sit in a bar of their own at the end of the title
    // row: a bar of one item never folds it into a "»" menu, so when the
    // window narrows the menus of the title bar fold away and minimise,
    // maximise and close stay in reach.
    auto* buttonBar = new QToolBar(window);
    buttonBar->setObjectName(QStringLiteral("topButtonBar"));
    buttonBar->setMovable(false);
    buttonBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside buttonBar, while the slot is shared with the top tool bar
    // at the start of the row. Mapping to the window puts the two on a common footing: with the
    // bar starting at x = 600, a click at (10, 5) is passed on as (610, 5).
    connect(buttonBar, &QWidget::customContextMenuRequested, this,
            [this, buttonBar](const QPoint& pos) { onTopbarMenuReqed(buttonBar->mapTo(m_hostWindow, pos)); });
    // No break lies between the two bars, so this one follows the first in the same row. The
    // addToolBarBreak further down ends the row, and bars added later start below it.
    window->addToolBar(Qt::TopToolBarArea, buttonBar);

    auto* rightFrame = new QFrame(nullptr);
    rightFrame->setObjectName(QStringLiteral("topRightFrame"));
    // The row's last bar takes the space left over: the frame fills it with
    // the empty title that moves the window, the buttons at the right edge.
    rightFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rightLayout = new QHBoxLayout(rightFrame);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // Stretch 1 against the 0 of the buttons added by makeButton: spare width goes to the title
    // area and the buttons keep their size.
    rightLayout->addWidget(spacer2, 1);
    buttonBar->addWidget(rightFrame);
    // Captures by reference, which holds because it is called only inside this function. The order
    // of the calls is the order on screen, and addWidget moves the button from window to
    // rightFrame as its parent.
    auto makeButton = [&](const QString& icon, const QString& tip, const char* name) {
        auto* button = new QToolButton(window);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        // No keyboard, as the title row's menu buttons: the keyboard an
        // editor lets go of never lands here, where Space would act on the
        // window.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(themeIcon(icon));
        button->setToolTip(tip);
        rightLayout->addWidget(button);
        return button;
    };
    QToolButton* minButton = makeButton(QStringLiteral("minwin"), tr("Minimize"), "topMinButton");
    connect(minButton, &QToolButton::clicked, this, &ZNoteMainGui::onMinMainGui);
    m_maxMinButton = makeButton(QStringLiteral("fullscreen"), tr("Maximize"), "topMaxMinButton");
    connect(m_maxMinButton, &QToolButton::clicked, this, &ZNoteMainGui::onMainMaxMinAction);
    QToolButton* closeButton = makeButton(QStringLiteral("close"), tr("Close"), "topCloseButton");
    connect(closeButton, &QToolButton::clicked, this, &ZNoteMainGui::onCloseRequested);

    window->addToolBarBreak(Qt::TopToolBarArea);

    addStatusBoxes(window);

    // Holds the same QAction objects as the menus, not copies, so a change to an action's text or
    // enabled state shows in both. The icon label at the left of the title row opens this menu
    // too.
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_actNewNote);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_actShowHideMain);
    m_trayMenu->addAction(m_actMainExit);
    m_topIconLabel->setMenu(m_trayMenu);

    // These keys work while any window of the application is active, a detached note included. A
    // key must not be used by a second action active at the same time: Qt then reports it as
    // ambiguous and triggers neither.
    const auto appShortcut = [](QAction* action, const char* key) {
        action->setShortcut(QKeySequence(QLatin1String(key)));
        action->setShortcutContext(Qt::ApplicationShortcut);
    };
    // Ctrl+Q goes to the show and hide action, not to leaving the program, which is the next
    // line's key.
    appShortcut(m_actShowHideMain, "Ctrl+Q");
    appShortcut(m_actMainExit, "ALT+F4");
    appShortcut(m_actFocusCenterView, "F11");
    appShortcut(m_actNormalView, "F12");
    appShortcut(m_actFloatLeftPanel, "F9");
    appShortcut(m_actShowHideRightPanel, "F10");
    appShortcut(m_actShowHideStatusBar, "F8");
    appShortcut(m_actShowHidePoolDock, "F7");
    appShortcut(m_actShowHideMenuBar, "F6");
    m_actNewNote->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    // Narrower than the keys above: Ctrl+N acts while the main window is the active one and stays
    // free for other windows.
    m_actNewNote->setShortcutContext(Qt::WindowShortcut);
}

// Places boxes 2, 3 and 4 from left to right as permanent widgets, which a temporary showMessage
// text does not cover. They need at least 280 + 120 + 180 = 580 pixels, so at the minimum window
// width of 800 a message has at most 220, less margins and spacing.
void ZNoteMainGui::addStatusBoxes(QMainWindow* window)
{
    QStatusBar* bar = window->statusBar();

    m_statusBox1 = new ZLabelStatus(nullptr);
    m_statusBox1->setObjectName(QStringLiteral("statusBox1"));
    m_statusBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_statusBox1->setText(QString());
    // Box 1 only collects main status texts; it is never placed.
    m_statusBox1->setParent(this);

    m_statusBox2 = new ZLabelStatus(nullptr);
    m_statusBox2->setObjectName(QStringLiteral("statusBox2"));
    m_statusBox2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_statusBox2->setMinimumWidth(280);
    m_statusBox2->setText(QString());
    bar->addPermanentWidget(m_statusBox2, 0);
    connect(m_statusBox2, &ZLabelStatus::showDetail, this, &ZNoteMainGui::onShowEditDetail);

    m_statusBox3 = new ZLabelStatus(nullptr);
    m_statusBox3->setObjectName(QStringLiteral("statusBox3"));
    m_statusBox3->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    m_statusBox3->setMinimumWidth(120);
    // Text set here is read as HTML, so plain text holding "<" or "&" has to be escaped first.
    m_statusBox3->setTextFormat(Qt::RichText);
    m_statusBox3->setText(QString());
    bar->addPermanentWidget(m_statusBox3, 0);
    connect(m_statusBox3, &ZLabelStatus::showDetail, this, &ZNoteMainGui::onShowNetworkDetail);

    m_statusBox4 = new ZLabelStatus(nullptr);
    m_statusBox4->setObjectName(QStringLiteral("statusBox4"));
    m_statusBox4->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    // A fixed width, unlike box 3, which has a minimum and follows its text: a longer text here
    // does not push the other boxes aside.
    m_statusBox4->setFixedWidth(180);
    m_statusBox4->setText(QString());
    bar->addPermanentWidget(m_statusBox4, 0);
    connect(m_statusBox4, &ZLabelStatus::showDetail, this, &ZNoteMainGui::onShowSyncDetail);
}
