/*
 * Drives the cloud snapshots of one store from a tool bar and a context menu that share the same
 * actions. setNoteStore() has to come first: until a store is set, companion() answers null and
 * the action slots return without doing anything. Otherwise a slot hands its work to that
 * companion, and after adding or removing a snapshot the list is read again once gRefreshDelay has
 * passed. The two switching slots queue their work, because the store's editors are released
 * before the version changes. When the library loads, a maker is also registered with
 * ZStoreDialogs, through which other views get the dialog.
 */
#include "zsnapshotdialog.h"

#include "zdialogprovider.h"
#include "zitemroles.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsnapshotlistmodel.h"
#include "zstoredialogs.h"
#include "zstoreeditors.h"
#include "ztipswidget.h"

#include <QAction>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Milliseconds between asking the cloud to add or remove a snapshot and reading the list again.
// One value serves all dialogs of the process.
int gRefreshDelay = 800;

// The category tree offers the snapshots of a store once this is loaded.
const bool gRegistered = [] {
    // Runs while globals are initialised. The order against other source files does not matter, as
    // ZStoreDialogs keeps its makers in a function-local static built on first use.
    ZStoreDialogs::setSnapshotMaker([](ZNoteStore* store, QWidget* parent) -> QDialog* {
        auto* dialog = new ZSnapshotDialog(parent);
        dialog->setNoteStore(store);
        return dialog;
    });
    return true;
}();

} // namespace

// Counts for refreshes started from now on; a timer already running keeps its old delay.
void ZSnapshotDialog::setRefreshDelay(int msecs)
{
    gRefreshDelay = msecs;
}

ZSnapshotDialog::ZSnapshotDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("snapshotDialog"));
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    // The text arrives already translated, so that tr() stands around each literal and the
    // translation tools can find it.
    const auto make = [this](const QString& icon, const QString& text, const char* name) {
        auto* action = new QAction(QIcon::fromTheme(icon), text, this);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    snapshotAct = make(QStringLiteral("new"), tr("Snapshot"), "actSnapshot");
    delAct = make(QStringLiteral("del"), tr("Delete"), "actDeleteSnapshot");
    downloadAct = make(QStringLiteral("download"), tr("Download Snapshot"), "actDownloadSnapshot");
    switchAct = make(QStringLiteral("new"), tr("Switch Snapshot"), "actSwitchSnapshot");
    backAct = make(QStringLiteral("new"), tr("Back to Last"), "actBackToLast");

    auto* toolBar = new QToolBar(this);
    toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(snapshotAct);
    toolBar->addSeparator();
    toolBar->addAction(switchAct);
    toolBar->addAction(backAct);
    toolBar->addAction(downloadAct);
    // An empty label that takes the spare width pushes Delete to the far end, at least 120 pixels
    // from the other actions.
    auto* spacer = new QLabel(toolBar);
    spacer->setMinimumWidth(120);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addAction(delAct);
    mainLayout->addWidget(toolBar);

    auto* group = new QGroupBox(this);
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* groupLayout = new QHBoxLayout(group);
    snapshotView = new QListView(group);
    snapshotView->setObjectName(QStringLiteral("snapshotView"));
    snapshotModel = new ZSnapshotListModel(5);
    // The model's constructor takes no parent and setModel() takes no ownership, so the dialog has
    // to be made its owner here.
    snapshotModel->setParent(this);
    snapshotView->setModel(snapshotModel);
    // Without this policy the view would not emit customContextMenuRequested, and listMenu would
    // never open from it.
    snapshotView->setContextMenuPolicy(Qt::CustomContextMenu);
    snapshotView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groupLayout->addWidget(snapshotView);
    mainLayout->addWidget(group);

    listMenu = new QMenu(this);
    listMenu->addAction(snapshotAct);
    listMenu->addSeparator();
    listMenu->addAction(switchAct);
    listMenu->addAction(backAct);
    listMenu->addAction(downloadAct);
    listMenu->addSeparator();
    listMenu->addAction(delAct);

    auto* bottom = new QFrame(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->setAlignment(Qt::AlignCenter);
    auto* close = new QToolButton(bottom);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setText(tr("Close"));
    close->setIcon(QIcon::fromTheme(QStringLiteral("close")));
    close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(close);
    mainLayout->addWidget(bottom);

    connect(close, &QToolButton::clicked, this, &ZSnapshotDialog::onClose);
    connect(snapshotAct, &QAction::triggered, this, &ZSnapshotDialog::onNewAct);
    connect(switchAct, &QAction::triggered, this, &ZSnapshotDialog::onSwitchAct);
    connect(backAct, &QAction::triggered, this, &ZSnapshotDialog::onBack2CurrentAct);
    connect(delAct, &QAction::triggered, this, &ZSnapshotDialog::onDelAct);
    connect(downloadAct, &QAction::triggered, this, &ZSnapshotDialog::onDownloadAct);
    connect(snapshotView, &QListView::customContextMenuRequested, this, &ZSnapshotDialog::showSettingContextMenu);

    setMinimumSize(300, 400);
    // Wide enough for the whole tool bar.
    resize(qMax(560, toolBar->sizeHint().width() + 20), 420);
}

ZSnapshotDialog::~ZSnapshotDialog() = default;

void ZSnapshotDialog::setNoteStore(ZNoteStore* noteStore)
{
    store = noteStore;
    // Bound to the dialog, so the call is dropped if the dialog goes before the timer fires.
    QTimer::singleShot(1, this, &ZSnapshotDialog::initList);
}

// Does not refresh the list: a companion given after the first fill shows its snapshots at the
// next initList(). Null, or a companion destroyed later, brings back the store's own.
void ZSnapshotDialog::setCompanion(ZNoteStoreCStorage* companion)
{
    m_companion = companion;
}

ZNoteStoreCStorage* ZSnapshotDialog::companion() const
{
    // Tested first, so that a companion given by setCompanion() is not used once the store is
    // gone.
    if (!store)
        return nullptr;
    if (m_companion)
        return m_companion.data();
    return store->cloudStorage();
}

// The raw name the cloud knows, not the date on display. Empty when no row is current, which the
// callers take as nothing chosen.
QString ZSnapshotDialog::selectedSnapshot() const
{
    const QModelIndex index = snapshotView->currentIndex();
    return index.isValid() ? index.data(ZItemRole).toString() : QString();
}

void ZSnapshotDialog::initList()
{
    ZNoteStoreCStorage* cloud = companion();
    // Without a companion the rows already shown stay as they are.
    if (!cloud)
        return;
    // The model reset clears the current row, so selectedSnapshot() is empty after each refresh
    // until a row is picked again.
    snapshotModel->setList(cloud->listSnapshot());
    snapshotView->reset();
}

void ZSnapshotDialog::onNewAct()
{
    ZNoteStoreCStorage* cloud = companion();
    if (!cloud)
        return;
    // No row is added by hand; the new snapshot appears when the delayed listing contains it.
    cloud->addSnapshot();
    QTimer::singleShot(gRefreshDelay, this, &ZSnapshotDialog::initList);
}

void ZSnapshotDialog::onSwitchAct()
{
    ZNoteStoreCStorage* cloud = companion();
    // Read now and carried by value into the queued step: a list refresh in between would clear
    // the current row.
    const QString name = selectedSnapshot();
    if (!cloud || name.isEmpty())
        return;
    // The store's editors close and the cloud is waited for once the click
    // that asked for it has been delivered, not inside it.
    QPointer<ZNoteStoreCStorage> guard(cloud);
    QMetaObject::invokeMethod(this, [this, guard, name]() {
        if (!guard || !store)
            return;
        // A refusal to release the editors ends the switch before the cloud is asked. The guard is
        // tested again because the companion may go while the editors close.
        if (!ZStoreEditors::release(store.data(), this) || !guard)
            return;
        ZTipsWidget::showTips(tr("Switching Snapshot,please wait."), 5);
        // Only a result of 0 leads to the report. The guard is read after the call, as &&
        // evaluates left to right, so a companion destroyed during the switch is not touched.
        if (guard->switch2Snapshot(name) == 0 && guard)
            tellKeptChanges(guard);
    }, Qt::QueuedConnection);
}

// Works like onSwitchAct() but needs no chosen row, since the target is the current cloud version.
void ZSnapshotDialog::onBack2CurrentAct()
{
    ZNoteStoreCStorage* cloud = companion();
    if (!cloud)
        return;
    QPointer<ZNoteStoreCStorage> guard(cloud);
    QMetaObject::invokeMethod(this, [this, guard]() {
        if (!guard || !store)
            return;
        if (!ZStoreEditors::release(store.data(), this) || !guard)
            return;
        ZTipsWidget::showTips(tr("Switching Snapshot,please wait."), 5);
        guard->back2Current();
        // Reports whenever the companion still exists; no result is tested here, unlike in
        // onSwitchAct().
        if (guard)
            tellKeptChanges(guard);
    }, Qt::QueuedConnection);
}

// The notes whose changes here, not yet sent, stay over the version now in
// place: an editor closed for the switch does not take them away unseen.
void ZSnapshotDialog::tellKeptChanges(ZNoteStoreCStorage* cloud)
{
    const QStringList titles = cloud->keptOverVersion();
    if (titles.isEmpty())
        return;
    const int shown = 3;
    QString names = titles.mid(0, shown).join(QStringLiteral(", "));
    // With five titles the first three are joined and %n becomes 2, giving "A, B, C and 2 more".
    // With three or fewer all are named and this step is skipped.
    if (titles.size() > shown)
        names = tr("%1 and %n more", nullptr, titles.size() - shown).arg(names);
    ZTipsWidget::showTips(tr("Your unsent changes were kept over this version: %1").arg(names), 8);
}

void ZSnapshotDialog::onDelAct()
{
    ZNoteStoreCStorage* cloud = companion();
    const QString name = selectedSnapshot();
    if (!cloud || name.isEmpty())
        return;
    // The row stays visible until the delayed listing comes back without this name.
    cloud->removeSnapshot(name);
    QTimer::singleShot(gRefreshDelay, this, &ZSnapshotDialog::initList);
}

void ZSnapshotDialog::onDownloadAct()
{
    ZNoteStoreCStorage* cloud = companion();
    const QString name = selectedSnapshot();
    if (!cloud || name.isEmpty())
        return;
    const QString folder =
        ZDialogProvider::instance()->getExistingDirectory(this, tr("Save Snapshot to..."), QString());
    // An empty path means that no folder was chosen, so nothing is started.
    if (folder.isEmpty())
        return;
    ZTipsWidget::showTips(tr("Download Snapshot From Cloud,please wait until done sync"), 5);
    cloud->downloadSnapshot(name, folder);
}

void ZSnapshotDialog::showSettingContextMenu(const QPoint& pos)
{
    // Needs a current row even for the Snapshot entry, which remains reachable from the tool bar.
    if (!snapshotView->currentIndex().isValid())
        return;
    // The position comes in viewport coordinates, so it is mapped from the viewport and not from
    // the view's frame.
    ZDialogProvider::instance()->execMenu(listMenu, snapshotView->viewport()->mapToGlobal(pos));
}

void ZSnapshotDialog::onClose()
{
    // Nothing is left to apply: the slots have handed their work over by now.
    accept();
}
