#ifndef ZDATEVIEW_H
#define ZDATEVIEW_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QList>

class QAction;
class QKeyEvent;
class QLayout;
class QMenu;
class QMouseEvent;
class QSortFilterProxyModel;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ZDateItem;
class ZDateTreeModel;
class ZHtmlLabelDelegate;
class ZNavToolBar;
class ZNote;
class ZNoteGui;
class ZNoteTag;
class ZTreeView;

// The "Date" tab of the left panel: the years, months and days on which the
// notes of each open store were created, with their counts. A click lists
// that period's notes; Select Notes puts them into the object pool. The
// tree is rebuilt as a whole: on Refresh (F5), when shown with Auto Refresh
// on, every minute while Auto Refresh runs, once at start-up and whenever a
// store opens or closes after that.
class TOLVARNOTEGUI_EXPORT ZDateView : public QFrame
{
    Q_OBJECT
public:
    explicit ZDateView(QWidget* parent = nullptr);
    ~ZDateView() override;

    void setMainGui(ZNoteGui* gui) { m_mainGui = gui; }
    ZNoteGui* mainGui() const { return m_mainGui; }

    ZTreeView* treeView() const { return m_tree; }
    ZDateTreeModel* treeModel() const { return m_model; }
    QSortFilterProxyModel* proxyModel() const { return m_proxy; }
    QTimer* refreshTimer() const { return m_timer; }
    QAction* action(const QString& text) const;
    QList<QToolButton*> toolButtons() const;
    // The menu of a context menu request; the caller owns it.
    QMenu* buildContextMenu();
    // The node of the current row, or null.
    ZDateItem* currentItem() const;
    // The notes of the node's period in its store, newest first, trashed
    // notes left out; a store node gives all the store's dated notes.
    static QList<ZNote*> notesOf(ZDateItem* item);

    static void clearLayout(QLayout* layout, bool deleteWidgets);

signals:
    // The notes of the period the user opened, for the note list.
    void noteListBrowse(QList<ZNote*> notes);
    void toolBtnClicked(int n);
    void listPressed(ZNoteTag* tag, int flag);
    void listDoubleClicked(ZNoteTag* tag);
    void customContextMenuReq(const QPoint& pos, ZNoteTag* tag);

public slots:
    // Fills the tree once the window is up.
    void onLazyLoadView();
    // A store opened or closed: a tree built already is built again.
    void onStoresChanged();
    void onRefreshAction();
    void onSelectNotesAction();
    void onTagShowNum();
    void onAutoRefreshAction();
    void onActionAutoTagGroup();
    void onActionSortByNoteNum();
    void onSettingChanged(const QString& key, const QString& value);
    void loadTreeViewExpandState();
    void onTreeMouseReleased();
    void onTreeKeyPressed(QKeyEvent* event);
    void onListContextMenuReq(const QPoint& pos);
    void onTagListDoubleClicked(QMouseEvent* event);
    void onSortIndexChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initGui();
    QAction* addAction(const QString& icon, const QString& text, void (ZDateView::*slot)(), bool checkable);
    void writeSetting(const QString& key, bool value);
    // The uids of the expanded rows, and opening them again after a rebuild.
    QStringList expandedUids() const;
    void expandUids(const QStringList& uids);

    ZNoteGui* m_mainGui = nullptr;
    QVBoxLayout* m_innerLayout = nullptr;
    ZNavToolBar* m_toolBar = nullptr;
    ZTreeView* m_tree = nullptr;
    ZDateTreeModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    ZHtmlLabelDelegate* m_delegate = nullptr;
    QTimer* m_timer = nullptr;
    bool m_built = false;
    QList<QAction*> m_actions;
    QAction* m_actRefresh = nullptr;
    QAction* m_actSelectNotes = nullptr;
    QAction* m_actShowNoteNum = nullptr;
    QAction* m_actAutoRefresh = nullptr;
    QAction* m_actSortByNoteNum = nullptr;
};

#endif
