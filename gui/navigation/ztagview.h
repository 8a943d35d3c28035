#ifndef ZTAGVIEW_H
#define ZTAGVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QModelIndex>
#include <QPointer>

class QAction;
class QHBoxLayout;
class QKeyEvent;
class QLayout;
class QMenu;
class QMouseEvent;
class QSortFilterProxyModel;
class QToolButton;
class QVBoxLayout;
class ZHtmlLabelDelegate;
class ZNavToolBar;
class ZNoteGui;
class ZNoteStore;
class ZNoteTag;
class ZTagItem;
class ZTagTreeModel;
class ZTreeView;

// The "Tag" tab of the left panel: three menu buttons over the tree of the
// tags of all open stores. A click lists a tag's notes; the buttons, the
// context menu and the keys create, rename, re-icon and restyle tags, link a
// tag under a further parent, unlink or delete it, open its property page
// and put its notes into the object pool.
//   ztagview.cpp          construction, actions, settings, rebuild
//   ztagview_keys.cpp     keys, clicks, context menu, preferences
//   ztagview_edit.cpp     new, rename, delete, icon, link and style copies
class TOLVARNOTEGUI_EXPORT ZTagView : public QFrame
{
    Q_OBJECT
public:
    explicit ZTagView(QWidget* parent = nullptr);
    ~ZTagView() override;

    void setMainGui(ZNoteGui* gui) { m_mainGui = gui; }
    ZNoteGui* mainGui() const { return m_mainGui; }
    // The tag of the current row; null with no current row or on a store row.
    ZNoteTag* getCurrTag() const;
    // The node of the current row (store rows included), or null.
    ZTagItem* currentItem() const;
    // The current row as the model sees it.
    QModelIndex currentSourceIndex() const;
    bool isStoreRow(ZTagItem* item) const;

    // The menu of the context menu request, for the current row; the caller owns it.
    QMenu* buildContextMenu();
    QAction* action(const QString& text) const;
    QList<QAction*> allActions() const { return m_actions; }
    ZTreeView* treeView() const { return m_tree; }
    ZTagTreeModel* treeModel() const { return m_model; }
    QSortFilterProxyModel* proxyModel() const { return m_proxy; }
    QList<QToolButton*> toolButtons() const;
    bool isAdding() const { return m_adding; }
    static ZTagItem* copiedTag();
    static ZTagItem* copiedStyle();

    static void clearLayout(QLayout* layout, bool deleteWidgets);

signals:
    void listPressed(ZNoteTag* tag, int flag);
    void toolBtnClicked(int n);
    void listDoubleClicked(ZNoteTag* tag);
    void customContextMenuReq(const QPoint& pos, ZNoteTag* tag);

public slots:
    void onRefreshAction();
    void onTagChanged(ZNoteStore* store, ZNoteTag* tag);
    void loadTreeViewExpandState();
    void onSettingChanged(const QString& key, const QString& value);
    void onToolBtnClicked(int n);
    void onSortIndexChanged(int index);
    void onBrowseJustTagAction();

    void onTreeKeyPressed(QKeyEvent* event);
    void onTreeMouseReleased();
    void onTagListDoubleClicked(QMouseEvent* event);
    void onListContextMenuReq(const QPoint& pos);
    void onTreeChildDroped(const QModelIndex& index);

    void onTagAddAction();
    void onAddSubTagAction();
    void onBrowseAncestorAction();
    void onBrowseDescendantAction();
    void onTagSelectChildsAction();
    void onTagDeleteAction();
    void onCopyTagAction();
    void onPasteTagAction();
    void onCopyStyleAction();
    void onPasteStyleAction();
    void onTagIconAction();
    void onTagEditAction();
    void onPropertyAction();
    void onActionAutoTagGroup();
    void onActionSortByNoteNum();
    void onTagShowNum();
    void onEnableDrop();

private:
    QAction* addAction(const QString& icon, const QString& text, void (ZTagView::*slot)(), bool checkable = false);
    void createActions();
    void createToolBar(QVBoxLayout* frameLayout);
    void createTree(QVBoxLayout* frameLayout);
    // The current row as the tree (proxy) sees it.
    QModelIndex currentViewIndex() const;
    void editRow(const QModelIndex& viewIndex);
    // Rebuilds once for many tag notices arriving together (sync, import).
    void scheduleRebuild();
    static void setCopiedTag(ZTagItem* item);
    static void setCopiedStyle(ZTagItem* item);

    QPointer<QWidget> m_frame;
    ZNoteGui* m_mainGui = nullptr;
    ZTreeView* m_tree = nullptr;
    ZTagTreeModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    ZHtmlLabelDelegate* m_delegate = nullptr;
    ZNavToolBar* m_toolBar = nullptr;
    QVBoxLayout* m_frameLayout = nullptr;
    QList<QAction*> m_actions;
    bool m_adding = false;
    bool m_rebuildPending = false;

    QAction* m_actNewTag = nullptr;
    QAction* m_actNewSubTag = nullptr;
    QAction* m_actIncludeAncestor = nullptr;
    QAction* m_actExcludeDescendant = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actSelectNotes = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actCopyTag = nullptr;
    QAction* m_actPasteTag = nullptr;
    QAction* m_actCopyStyle = nullptr;
    QAction* m_actPasteStyle = nullptr;
    QAction* m_actSetIcon = nullptr;
    QAction* m_actSetName = nullptr;
    QAction* m_actProperty = nullptr;
    QAction* m_actAutoTagGroup = nullptr;
    QAction* m_actSortByNoteNum = nullptr;
    QAction* m_actShowNoteNum = nullptr;
    QAction* m_actEnableDrop = nullptr;
};

#endif
