#ifndef ZCATALOGVIEW_H
#define ZCATALOGVIEW_H

#include "tolvarnotegui_global.h"
#include "znote.h"

#include <QFrame>
#include <QModelIndex>
#include <QStringList>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QAbstractItemModel;
class QTimer;
class QToolButton;
class QTreeView;
class QWheelEvent;
class QVBoxLayout;
class ZHtmlLabelDelegate;
class ZMenuView;
class ZNavToolBar;
class ZNote;
class ZNoteCatalogTreeModel;
class ZNoteCategory;
class ZNoteGui;
class ZNoteStore;
class ZNoteTemplate;
class ZScrollBtn;
class ZNoteTempleListModel;
class ZThingMenuViewModel;
class ZTreeView;



// The "Category" tab of the left panel: a tool bar over the tree of the
// categories of all open stores, with the category operations behind its
// actions, keys and context menu.
//   zcatalogview_build.cpp      construction, actions, buttons, settings
//   zcatalogview_menus.cpp      context menu, keys, double click, view style
//   zcatalogview_selection.cpp  current category, press, refresh, passwords
//   zcatalogview_operations.cpp adding, renaming, deleting, linking, locking
//   zcatalogview_notes.cpp      notes of a category: new, select, trash
//   zcatalogview_store.cpp      store-wide entries: new, load, unload, backup
//   zcatalogview_expansion.cpp  expanded rows and current row between runs
//   zcatalogview_scroll.cpp     the button floating over the tree's right edge
class TOLVARNOTEGUI_EXPORT ZCatalogView : public QFrame
{
    Q_OBJECT

public:
    explicit ZCatalogView(QWidget* parent = nullptr);
    ~ZCatalogView() override;

    void setMainGui(ZNoteGui* mainGui);
    ZNoteGui* mainGui() const { return m_mainGui; }

    ZNoteCategory* getCurrCategory();
    QModelIndex findItemById(const QString& id);
    bool selectCatalog(ZNoteCategory* category);
    // Makes the category's row the current one, its parents expanded,
    // without browsing it; false when the tree has no such row.
    bool markCatalog(ZNoteCategory* category);
    void doSelectNotesRecursive(ZNoteCategory* category);

    // The menu the context menu shows for the current row; the caller owns it.
    QMenu* buildContextMenu();
    ZTreeView* treeView() const { return m_tree; }
    ZNoteCatalogTreeModel* treeModel() const { return m_model; }
    QAction* action(const QString& text) const;
    QList<QAction*> allActions() const { return m_actions; }
    QToolButton* newButton() const { return m_newButton; }
    QToolButton* managerButton() const { return m_managerButton; }
    QToolButton* viewButton() const { return m_viewButton; }
    ZScrollBtn* scrollButton() const { return m_scrollButton; }
    int scrollButtonHeight() const { return m_scrollButtonHeight; }
    int scrollButtonPos() const { return m_scrollButtonPos; }
    // Whether the category may be opened: no password, or one given rightly
    // in this session (asked for through the dialog seam).
    bool unlockCategory(ZNoteCategory* category);
    // Why the store refuses to delete the category (it still holds notes or
    // sub-categories, or is the trash, the favourites or a store root).
    QString deleteRefusalText(ZNoteCategory* category);

signals:
    void catalogSelected(ZNoteCategory* category);
    // The user is making this note here (New Note, a template); sent just
    // before the store adds it, so that the note list opens it for typing.
    void noteMaking(ZNote* note);

public slots:
    void onCategorylistPressed(const QModelIndex& index);
    void onCategorylistExpanded(const QModelIndex& index);
    void onTreeChildDroped(const QModelIndex& index);
    void onTempleMenuTriggered(const QModelIndex& index);
    void showTreeContextMenu(const QPoint& pos);
    void onTreeKeyPressed(QKeyEvent* event);
    void onTreeMouseReleased();
    void onTreeDoubleClicked(QMouseEvent* event);
    void onWinCloseEvent();
    void loadTreeViewExpandState();
    void collapseAll();
    void onNewToolAction();
    void onOperateToolAction();
    void onPropertyToolAction();
    void onAddSiblingAction();
    void onAddChildAction();
    void onAddVirtualAction();
    void onAddSuperAction();
    void onAddStoreAction();
    void onAddStorePostAction(const QString& path);
    void onLoadStoreAction();
    void onLoadStore(const QString& path);
    void onStoreLoaded(ZNoteStore* store);
    // The store made its categories anew (a patch, a full version, a
    // snapshot): the rows are read again, every row keeping its expansion,
    // the current row and the scroll position.
    void onStoreCategoriesReloaded(ZNoteStore* store);
    void onUnLoadStoreAction();
    void onBackupStoreAction();
    void onConfigStoreAction();
    void onStoreSnapshotAction();
    void onAddToFavoriteAction();
    void onSelectChildNotesAction();
    void onSelectNotesRecursiveAction();
    void onSetAsDefaultAction();
    void onRefreshAction();
    void onPropertyAction();
    void onSetIconAction();
    void onSetTitleAction();
    void onCatalogNodeRefresh();
    void onDeleteAction();
    void onDestoryAllNoteAction();
    void onNormalViewAction();
    void onShowNoteNumAction();
    void onSetDefaultStyleAction();
    void onLockNodeAction();
    void onLockTreeAction();
    void onNewExtNoteAction();
    void onNewTextNoteAction();
    void newNoteAction(ZNoteType_t type, ZNoteTemplate* temple = nullptr);
    void onSettingChanged(const QString& key, const QString& value);
    void onVirtualCatalogMenuTriggered(const QModelIndex& index);
    void applyTreeViewExpandState_sub(QStringList& list, QTreeView* tree, QAbstractItemModel* model,
                                      QModelIndex start);

    void onScrollBarInit();
    void onScrollBarShow();
    void onScrollBarHide();
    void onScrollBarMoveEvent(QMouseEvent* event);
    void onScrollBarWheel(QWheelEvent* event);
    void onScrollBarRelocate(const QSize& size);
    void onScrollBarMove(const QPoint& delta);

protected:
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initGui();
    void createActions();
    void createToolBar();
    void createTree();
    void registerMenus();
    void readSettings();
    QAction* addAction(const QString& objectName, const QString& icon, const QString& text,
                       const QString& shortcut, void (ZCatalogView::*slot)());
    QModelIndex currentIndex() const;
    bool isTreeVisible() const;
    void editFirstChild(const QModelIndex& parent);
    // Makes a row just added current, chosen as a click chooses it, and
    // opens its name for typing.
    void chooseAndEdit(const QModelIndex& index);
    void resetTree();
    // Reads the rows again from the stores; the rows the user opened, the
    // current row and the scroll position stay as they were.
    void reloadKeepingState();
    void followStore(ZNoteStore* store);
    void onEditorClosed();
    // The uids (role 133) of the rows the tree shows expanded; rows behind a
    // password only when withLocked.
    QStringList expandedIds(bool withLocked) const;
    // Expands every row whose uid is listed, below rows that are expanded.
    void expandIds(QStringList ids);
    // The uids of a row and its parents, top row first, and back again; the
    // path follows the categories themselves, so that it holds also for a
    // row whose store has just made its categories anew.
    QStringList uidPath(const QModelIndex& index) const;
    QModelIndex indexOfPath(const QStringList& path) const;
    void refreshStoreActions();
    void createScrollButton();
    int scrollTrack() const;
    int scrollMax() const;

    ZNoteGui* m_mainGui = nullptr;
    QVBoxLayout* m_layout = nullptr;
    ZNavToolBar* m_toolBar = nullptr;
    ZTreeView* m_tree = nullptr;
    ZNoteCatalogTreeModel* m_model = nullptr;
    ZHtmlLabelDelegate* m_delegate = nullptr;
    QStringList m_unlockedIds;
    // The store made its categories anew while a row's name was typed.
    bool m_reloadAfterEdit = false;
    QToolButton* m_newButton = nullptr;
    QToolButton* m_managerButton = nullptr;
    QToolButton* m_viewButton = nullptr;
    QList<QAction*> m_actions;

    QAction* m_actAddSibling = nullptr;
    QAction* m_actAddChild = nullptr;
    QAction* m_actAddVirtual = nullptr;
    QAction* m_actAddSuper = nullptr;
    QAction* m_actAddStore = nullptr;
    QAction* m_actLoadStore = nullptr;
    QAction* m_actUnLoadStore = nullptr;
    QAction* m_actBackupStore = nullptr;
    QAction* m_actConfigStore = nullptr;
    QAction* m_actStoreSnapshot = nullptr;
    QAction* m_actDestoryAllNote = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actAddToFavorite = nullptr;
    QAction* m_actSelectChildNotes = nullptr;
    QAction* m_actSelectNotesRecursive = nullptr;
    QAction* m_actSetAsDefault = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actProperty = nullptr;
    QAction* m_actSetIcon = nullptr;
    QAction* m_actSetTitle = nullptr;
    QAction* m_actNewNote = nullptr;
    QAction* m_actNewTextNote = nullptr;
    QAction* m_actNormalView = nullptr;
    QAction* m_actShowNoteNum = nullptr;
    QAction* m_actSetDefaultStyle = nullptr;
    QAction* m_actLockNode = nullptr;
    QAction* m_actLockTree = nullptr;

    ZScrollBtn* m_scrollButton = nullptr;
    QTimer* m_scrollHideTimer = nullptr;
    QTimer* m_scrollInitTimer = nullptr;
    bool m_scrollNeeded = true;
    int m_scrollButtonHeight = 0;
    int m_scrollButtonPos = 0;
    bool m_scrollHideArmed = false;
    // Never shown yet: long past.
    qint64 m_scrollShownAt = 0;

    ZMenuView* m_shortcutMenu = nullptr;
    ZThingMenuViewModel* m_shortcutMenuModel = nullptr;
    ZMenuView* m_templateMenu = nullptr;
    ZNoteTempleListModel* m_templateModel = nullptr;
};

#endif
