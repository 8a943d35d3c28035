/*
 * Puts the category panel together and wires it up. The constructor runs one fixed sequence that
 * makes the actions, the widgets that show them, the tree with its model and the pop-up menus, and
 * then applies the stored settings. From then on control arrives through signals: tree input,
 * drops, store events and setting changes each lead to a slot of the view. The actions are the
 * shared state, kept both in named members and in one list that lookups and the shortcut setup
 * walk.
 */
#include "zcatalogview.h"

#include "zappsettings.h"
#include "zhtmllabeldelegate.h"
#include "zmenumanager.h"
#include "zmenuview.h"
#include "zsettingbroker.h"
#include "znavtoolbar.h"
#include "znotecatalogtreemodel.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetemplelistmodel.h"
#include "zthemeicon.h"
#include "zthingmenuviewmodel.h"
#include "ztreeview.h"
#include "zutils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ZCatalogView::ZCatalogView(QWidget* parent)
    : QFrame(parent)
{
    initGui();
}

// Nothing is deleted by hand: layout, tool bar, tree, model, delegate and menus were given this
// view as their parent, so Qt destroys them with it.
ZCatalogView::~ZCatalogView() = default;

// The pointer is null until this is called, so nothing that runs during construction may use it.
// The view keeps it without owning it.
void ZCatalogView::setMainGui(ZNoteGui* mainGui) { m_mainGui = mainGui; }

// Makes one action, connects it and records it. The name hides QWidget::addAction inside this
// class, so a call meant for Qt's function must be written QWidget::addAction.
QAction* ZCatalogView::addAction(const QString& objectName, const QString& icon, const QString& text,
                                 const QString& shortcut, void (ZCatalogView::*slot)())
{
    QAction* act = ZUtils::newAction(text, icon, this);
    act->setObjectName(objectName);
    // Without a shortcut the action keeps an empty key sequence, which is how the loop in initGui
    // knows to leave its context alone.
    if (!shortcut.isEmpty())
        act->setShortcut(QKeySequence(shortcut));
    // The slots take no argument, so the checked flag that triggered carries is dropped here. A
    // slot behind a checkable action has to ask the action for its state.
    connect(act, &QAction::triggered, this, slot);
    // action(), allActions() and the shortcut loop in initGui see just what is in this list; an
    // action made some other way would be missed by all three.
    m_actions.append(act);
    return act;
}

// Matches either the object name or the shown text, and the first hit in creation order wins.
// Texts go through tr() and change with the language, so object names are the steadier key;
// Destory All Note, New Note and New Text Note have none and are found by text. The result is null
// when nothing matches.
QAction* ZCatalogView::action(const QString& text) const
{
    for (QAction* act : m_actions) {
        if (act->objectName() == text || act->text() == text)
            return act;
    }
    return nullptr;
}

// The order matters. createToolBar and registerMenus copy the action pointers, so createActions
// must have filled them; createToolBar and createTree add to m_layout, so it must exist;
// readSettings writes to m_model, which createTree makes.
void ZCatalogView::initGui()
{
    setObjectName(QStringLiteral("catalogView"));
    createActions();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    createToolBar();
    createTree();
    createScrollButton();

    m_shortcutMenuModel = new ZThingMenuViewModel(this);
    m_shortcutMenu = new ZMenuView(tr("Add ShortCut To"), this);
    m_shortcutMenu->setModel(m_shortcutMenuModel, false);
    // QOverload picks the triggered signal that carries a model index, which tells the slot which
    // row was chosen.
    connect(m_shortcutMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZCatalogView::onVirtualCatalogMenuTriggered);
    m_templateModel = new ZNoteTempleListModel(this);
    m_templateMenu = new ZMenuView(tr("New Note From Templates"), this);
    m_templateMenu->setModel(m_templateModel, false);
    m_templateMenu->setObjectName(QStringLiteral("menuNoteTemple"));
    connect(m_templateMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZCatalogView::onTempleMenuTriggered);

    registerMenus();

    // Every action with a shortcut works only while the tree has focus,
    // except Add Child, which works anywhere in the window.
    for (QAction* act : qAsConst(m_actions)) {
        // Add Child keeps the context it was created with. Without the narrower context, keys such
        // as Ctrl+A, Ctrl+S or Ctrl+F would act on categories while another widget of the window
        // has the focus.
        if (!act->shortcut().isEmpty() && act != m_actAddChild)
            act->setShortcutContext(Qt::WidgetShortcut);
    }
    readSettings();
    refreshStoreActions();
}

// The arguments are object name, icon name, text, shortcut and slot; an empty QString leaves that
// part out. Shortcuts must differ from each other, because Qt triggers neither of two that clash
// in the same context. A new shortcut also needs its key in the setOwnKeys list in createTree.
void ZCatalogView::createActions()
{
    m_actAddSibling = addAction(QStringLiteral("actAddSibling"), QStringLiteral("addsibing"), tr("Add Sibling"),
                                QStringLiteral("ALT+S"), &ZCatalogView::onAddSiblingAction);
    m_actAddChild = addAction(QStringLiteral("actAddChild"), QStringLiteral("addchild"), tr("Add Child"),
                              QStringLiteral("ALT+C"), &ZCatalogView::onAddChildAction);
    m_actAddVirtual = addAction(QStringLiteral("actAddVirtualCategory"), QStringLiteral("virtualnode"),
                                tr("Add Virtual Node"), QStringLiteral("ALT+V"), &ZCatalogView::onAddVirtualAction);
    m_actAddSuper = addAction(QStringLiteral("actAddSuperCategory"), QStringLiteral("supernode"),
                              tr("Add Super Node"), QStringLiteral("ALT+T"), &ZCatalogView::onAddSuperAction);
    m_actAddStore = addAction(QStringLiteral("actAddStore"), QStringLiteral("addstore"), tr("New NoteStore"),
                              QStringLiteral("Ctrl+A"), &ZCatalogView::onAddStoreAction);
    m_actLoadStore = addAction(QStringLiteral("actLoadStore"), QStringLiteral("loadstore"), tr("Load NoteStore"),
                               QStringLiteral("Ctrl+L"), &ZCatalogView::onLoadStoreAction);
    m_actUnLoadStore = addAction(QStringLiteral("actUnLoadStore"), QStringLiteral("unloadstore"),
                                 tr("UnLoad NoteStore"), QStringLiteral("Ctrl+U"), &ZCatalogView::onUnLoadStoreAction);
    m_actBackupStore = addAction(QStringLiteral("actBackupStore"), QStringLiteral("backup"), tr("Backup NoteStore"),
                                 QStringLiteral("Ctrl+B"), &ZCatalogView::onBackupStoreAction);
    m_actConfigStore = addAction(QStringLiteral("actConfigStore"), QStringLiteral("property"),
                                 tr("NoteStore Property"), QString(), &ZCatalogView::onConfigStoreAction);
    m_actStoreSnapshot = addAction(QStringLiteral("actStoreSnapshot"), QStringLiteral("snapshot"),
                                   tr("NoteStore Snapshot"), QString(), &ZCatalogView::onStoreSnapshotAction);
    m_actDestoryAllNote = addAction(QString(), QString(), tr("Destory All Note"), QString(),
                                    &ZCatalogView::onDestoryAllNoteAction);
    m_actDelete = addAction(QStringLiteral("actDelete"), QStringLiteral("editor-delete"), tr("Delete"), QString(),
                            &ZCatalogView::onDeleteAction);
    m_actAddToFavorite = addAction(QStringLiteral("actAddToFavorite"), QStringLiteral("favorite"), tr("Add Favorite"),
                                   QStringLiteral("Ctrl+F"), &ZCatalogView::onAddToFavoriteAction);
    m_actSelectChildNotes = addAction(QStringLiteral("actSelectChildNotes"), QStringLiteral("select"),
                                      tr("Select Notes"), QStringLiteral("Ctrl+S"),
                                      &ZCatalogView::onSelectChildNotesAction);
    m_actSelectNotesRecursive = addAction(QStringLiteral("actSelectNotesRecursive"), QString(),
                                          tr("Select Notes Recursive"), QStringLiteral("Ctrl+Shift+S"),
                                          &ZCatalogView::onSelectNotesRecursiveAction);
    m_actSetAsDefault = addAction(QStringLiteral("actSetAsDefault"), QString(), tr("Set As Default"), QString(),
                                  &ZCatalogView::onSetAsDefaultAction);
    m_actRefresh = addAction(QStringLiteral("actRefresh"), QStringLiteral("refresh"), tr("Refresh"), QString(),
                             &ZCatalogView::onRefreshAction);
    m_actProperty = addAction(QStringLiteral("actProperty"), QStringLiteral("property"), tr("Property"),
                              QStringLiteral("Ctrl+P"), &ZCatalogView::onPropertyAction);
    m_actSetIcon = addAction(QStringLiteral("actSetIcon"), QStringLiteral("seticon"), tr("Set Icon"),
                             QStringLiteral("Ctrl+I"), &ZCatalogView::onSetIconAction);
    m_actSetTitle = addAction(QStringLiteral("actSetTitle"), QStringLiteral("settitle"), tr("Set Title"),
                              QStringLiteral("Ctrl+T"), &ZCatalogView::onSetTitleAction);
    m_actNewNote = addAction(QString(), QStringLiteral("richnotes"), tr("New Note"), QString(),
                             &ZCatalogView::onNewExtNoteAction);
    m_actNewTextNote = addAction(QString(), QStringLiteral("textnotes"), tr("New Text Note"), QString(),
                                 &ZCatalogView::onNewTextNoteAction);
    m_actNormalView = addAction(QStringLiteral("actNormalView"), QString(), tr("Default View"), QString(),
                                &ZCatalogView::onNormalViewAction);
    m_actShowNoteNum = addAction(QStringLiteral("actShowNoteNum"), QString(), tr("Show Note Num"), QString(),
                                 &ZCatalogView::onShowNoteNumAction);
    m_actSetDefaultStyle = addAction(QStringLiteral("actSetDefaultStyle"), QString(), tr("Set As Default Style"),
                                     QString(), &ZCatalogView::onSetDefaultStyleAction);
    m_actLockNode = addAction(QStringLiteral("actLockNode"), QStringLiteral("lock"), tr("Lock Node"), QString(),
                              &ZCatalogView::onLockNodeAction);
    m_actLockTree = addAction(QStringLiteral("actLockTree"), QStringLiteral("lock"), tr("Lock Tree"), QString(),
                              &ZCatalogView::onLockTreeAction);
    // The check mark set by readSettings shows the stored choice, so the action has to be
    // checkable before that runs.
    m_actShowNoteNum->setCheckable(true);
    m_actLockTree->setCheckable(true);
    m_actLockTree->setChecked(true);
}

void ZCatalogView::createToolBar()
{
    m_toolBar = new ZNavToolBar(this);
    m_newButton = m_toolBar->addMenuButton(QStringLiteral("addchild"), tr("New"),
                                           {m_actAddChild, m_actAddSibling, m_actAddVirtual, m_actAddStore});
    m_managerButton = m_toolBar->addMenuButton(QStringLiteral("favorite"), tr("Manager"),
                                               {m_actAddToFavorite, m_actSelectChildNotes, m_actSelectNotesRecursive,
                                                m_actRefresh, nullptr, m_actSetAsDefault, m_actSetIcon, m_actSetTitle,
                                                m_actProperty});
    m_viewButton = m_toolBar->addMenuButton(QStringLiteral("preferences"), QString(),
                                            {m_actShowNoteNum, m_actSetDefaultStyle, m_actLockTree});
    // The button was made with an empty text, so the tool tip is what names it.
    m_viewButton->setToolTip(tr("View Style"));
    m_toolBar->addStretch();
    connect(m_newButton, &QToolButton::clicked, this, &ZCatalogView::onNewToolAction);
    connect(m_managerButton, &QToolButton::clicked, this, &ZCatalogView::onOperateToolAction);
    connect(m_viewButton, &QToolButton::clicked, this, &ZCatalogView::onPropertyToolAction);
    // A vertical layout stacks widgets in the order they are added: the bar goes in before the
    // tree and so sits above it.
    m_layout->addWidget(m_toolBar);
}

void ZCatalogView::createTree()
{
    m_tree = new ZTreeView(this);
    m_tree->setObjectName(QStringLiteral("catalogTree"));
    m_model = new ZNoteCatalogTreeModel(this);
    // Done before the tree is given the model, so no change signalled while the root is set up
    // reaches the view.
    m_model->initRoot();
    // setItemDelegate does not take ownership, and neither does setModel; the parent given here
    // and to the model is what frees them.
    m_delegate = new ZHtmlLabelDelegate(this);
    m_tree->setItemDelegate(m_delegate);
    // However the name editor closes: a click on another row ends it
    // without a word from the delegate.
    connect(m_tree, &ZTreeView::editorClosed, this, &ZCatalogView::onEditorClosed);
    // setModel also gives the tree a new selection model, so anything that connects to the
    // selection model must do so after this line.
    m_tree->setModel(m_model);
    // The floating scroll button stands in for the scroll bars.
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->hide();
    // For every column the header will have: a rebuild takes the column
    // away and brings it back, which would lose a mode set on column 0.
    m_tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_tree->header()->setStretchLastSection(false);
    // Lets the tree measure one row and use that height for the rest, which keeps large trees
    // quick. It holds only while every row is equally high; a delegate that draws taller rows
    // would need this off.
    m_tree->setUniformRowHeights(true);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    // After a drag that ends as a move, QAbstractItemView removes the dragged rows itself. With
    // copy as the default it leaves them alone, and what a drop changes is up to the model.
    m_tree->setDefaultDropAction(Qt::CopyAction);
    // Without this policy Qt would not emit customContextMenuRequested, and showTreeContextMenu,
    // connected below, would not run.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No click or key opens the name editor by itself; it opens when code calls edit() on a row,
    // which works whatever the triggers are.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The keys of the key table win over window shortcuts while the tree has focus.
    m_tree->setOwnKeys({Qt::Key_Delete, Qt::Key_F2, Qt::Key_F5, int(Qt::CTRL | Qt::Key_P), int(Qt::CTRL | Qt::Key_I),
                        int(Qt::CTRL | Qt::Key_T), int(Qt::ALT | Qt::Key_T), int(Qt::CTRL | Qt::Key_A),
                        int(Qt::CTRL | Qt::Key_L), int(Qt::CTRL | Qt::Key_U), int(Qt::CTRL | Qt::Key_B),
                        int(Qt::CTRL | Qt::Key_K), int(Qt::CTRL | Qt::Key_C), int(Qt::ALT | Qt::Key_C),
                        int(Qt::CTRL | Qt::SHIFT | Qt::Key_S), int(Qt::CTRL | Qt::Key_S), int(Qt::ALT | Qt::Key_S),
                        int(Qt::ALT | Qt::Key_V), int(Qt::CTRL | Qt::Key_F)});
    m_layout->addWidget(m_tree);

    connect(m_tree, &ZTreeView::mouseSingleClicked, this, &ZCatalogView::onTreeMouseReleased);
    connect(m_tree, &QTreeView::expanded, this, &ZCatalogView::onCategorylistExpanded);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &ZCatalogView::showTreeContextMenu);
    connect(m_tree, &ZTreeView::keyPressed, this, &ZCatalogView::onTreeKeyPressed);
    connect(m_tree, &ZTreeView::mouseDoubleClicked, this, &ZCatalogView::onTreeDoubleClicked);
    connect(m_model, &ZNoteCatalogTreeModel::childDroped, this, &ZCatalogView::onTreeChildDroped);
    // A note dropped from the grid left the browsed list: it is shown anew
    // once the drag has ended.
    connect(m_model, &ZNoteCatalogTreeModel::noteMoved, this, [this] {
        // The zero timer fires on a later turn of the event loop, and not at all if the view is
        // destroyed first. The category is looked up then, so a selection changed meanwhile
        // counts, and with no current category nothing is emitted.
        QTimer::singleShot(0, this, [this] {
            if (ZNoteCategory* browsed = getCurrCategory())
                emit catalogSelected(browsed);
        });
    });
    // The tree page's Show Note Num and Lock Tree take effect at once.
    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this, &ZCatalogView::onSettingChanged);
    // A sync or a version switch makes a store's categories anew under the
    // tree: it reads them again, keeping what the user had opened.
    ZNoteSession* session = ZNoteSession::getInstance();
    // This covers stores loaded from now on; the loop below covers those already open when the
    // view is built. Dropping either would leave some stores unwatched.
    connect(session, &ZNoteSession::storeLoaded, this, &ZCatalogView::followStore);
    for (ZNoteStore* store : qAsConst(session->storeList))
        followStore(store);
}

// Can be called again for the same store: the unique connection refuses a duplicate, so one reload
// does not rebuild the rows twice. Qt checks this only for member function slots, so a lambda
// would not do here. A null store is ignored.
void ZCatalogView::followStore(ZNoteStore* store)
{
    if (store)
        connect(store, &ZNoteStore::categoriesReloaded, this, &ZCatalogView::onStoreCategoriesReloaded,
                Qt::UniqueConnection);
}

void ZCatalogView::registerMenus()
{
    ZMenuManager* menus = ZMenuManager::getInstance();
    // With no menu manager the view still works; its actions are just not offered there.
    if (!menus)
        return;
    for (QAction* act : {m_actAddStore, m_actLoadStore, m_actUnLoadStore, m_actBackupStore, m_actConfigStore,
                         m_actStoreSnapshot})
        menus->addChildMenu(Menu_File, act);
    for (QAction* act : {m_actAddSibling, m_actAddChild, m_actAddVirtual, m_actAddToFavorite, m_actSelectChildNotes,
                         m_actSelectNotesRecursive, m_actSetAsDefault, m_actSetIcon, m_actSetTitle, m_actProperty})
        menus->addChildMenu(Menu_Edit, act);
    // Some actions go into two menus, such as Add Child under Menu_Edit and Menu_Create. Both get
    // the same QAction, so its text, check mark and enabled state cannot drift apart.
    for (QAction* act : {m_actAddStore, m_actAddSibling, m_actAddChild, m_actAddVirtual})
        menus->addChildMenu(Menu_Create, act);
    for (QAction* act : {m_actSelectChildNotes, m_actSelectNotesRecursive})
        menus->addChildMenu(Menu_Organize, act);
}

// Sets the starting state; later changes come through onSettingChanged. A missing file or key
// counts as false, so a first run starts with the tree unlocked and the note numbers hidden.
void ZCatalogView::readSettings()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    // The dot is part of the key name and opens no subgroup: the full key is
    // Settings/treeview.lockTree.
    const bool lockTree = settings.value(QStringLiteral("treeview.lockTree"), false).toBool();
    const bool showNum = settings.value(QStringLiteral("treeview.showNoteNum"), false).toBool();
    settings.endGroup();
    // The icon shows the state in force, lock when dragging is locked and unlock otherwise. If the
    // theme lacks it, the empty fallback leaves the action without an icon.
    m_actLockTree->setIcon(QIcon::fromTheme(lockTree ? QStringLiteral("lock") : QStringLiteral("unlock"), QIcon()));
    m_model->setLockDnd(lockTree);
    // setChecked does not emit triggered, so onShowNoteNumAction does not run from here. That is
    // why the model is told separately on the next line.
    m_actShowNoteNum->setChecked(showNum);
    m_model->setShowNoteNum(showNum);
}
