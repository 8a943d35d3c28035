#ifndef ZSNAPSHOTDIALOG_H
#define ZSNAPSHOTDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QListView;
class QMenu;
class QToolButton;
class QVBoxLayout;
class ZNoteStore;
class ZNoteStoreCStorage;
class ZSnapshotListModel;

// The cloud snapshots of one store: take a new one, switch the store to one,
// go back to the current cloud version, delete or download one. The store's
// cloud companion does the work; the dialog lists, asks and hands over.
class TOLVARNOTEGUI_EXPORT ZSnapshotDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZSnapshotDialog(QWidget* parent = nullptr);
    ~ZSnapshotDialog() override;

    // Keeps the store; the list is filled once the dialog's loop runs.
    void setNoteStore(ZNoteStore* store);
    ZNoteStore* noteStore() const { return store.data(); }
    // The companion the actions go to: the store's own unless another one
    // was given here.
    void setCompanion(ZNoteStoreCStorage* companion);
    ZNoteStoreCStorage* companion() const;

    // Delay of the list refresh after a new snapshot or a deletion.
    static void setRefreshDelay(int msecs);

    QListView* view() const { return snapshotView; }
    ZSnapshotListModel* model() const { return snapshotModel; }
    QMenu* contextMenu() const { return listMenu; }
    QAction* newAction() const { return snapshotAct; }
    QAction* deleteAction() const { return delAct; }
    QAction* downloadAction() const { return downloadAct; }
    QAction* switchAction() const { return switchAct; }
    QAction* backAction() const { return backAct; }

public slots:
    void initList();
    void onNewAct();
    void onSwitchAct();
    void onBack2CurrentAct();
    void onDelAct();
    void onDownloadAct();
    void showSettingContextMenu(const QPoint& pos);
    void onClose();

private:
    QString selectedSnapshot() const;
    void tellKeptChanges(ZNoteStoreCStorage* cloud);

    QVBoxLayout* mainLayout = nullptr;
    QPointer<ZNoteStore> store;
    QAction* snapshotAct = nullptr;
    QAction* delAct = nullptr;
    QAction* downloadAct = nullptr;
    QAction* switchAct = nullptr;
    QAction* backAct = nullptr;
    QMenu* listMenu = nullptr;
    QListView* snapshotView = nullptr;
    ZSnapshotListModel* snapshotModel = nullptr;
    QPointer<ZNoteStoreCStorage> m_companion;
};

#endif
