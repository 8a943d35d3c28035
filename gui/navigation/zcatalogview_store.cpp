#include "zcatalogview.h"

#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotegui.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zstoredialogs.h"
#include "ztabmetadata.h"
#include "zthumbnaildialog.h"
#include "ztreeview.h"
#include "zunloadedstores.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopedPointer>
#include <QStatusBar>

// Store-wide entries of the category tree: new, load, unload, backup,
// property and snapshots of the store of the current category. The stores
// themselves are opened and closed by the main window; the tree follows.

namespace {

// The name a user knows the store by: its root row's name, else its folder.
QString storeLabel(ZNoteStore* store)
{
    ZNoteCategory* root = store->getRootCategory();
    const QString name = root ? root->getName().trimmed() : QString();
    return name.isEmpty() ? store->getStoreName() : name;
}

} // namespace

void ZCatalogView::refreshStoreActions()
{
    m_actAddStore->setEnabled(ZStoreDialogs::hasWizard());
    m_actConfigStore->setEnabled(ZStoreDialogs::hasPropertyPage());
    m_actStoreSnapshot->setEnabled(ZStoreDialogs::hasSnapshot());
}

void ZCatalogView::onAddStoreAction()
{
    QScopedPointer<QDialog> wizard(ZStoreDialogs::createWizard());
    if (!wizard)
        return;
    connect(wizard.data(), SIGNAL(finishInitStore(QString)), this, SLOT(onAddStorePostAction(QString)));
    wizard->setWindowTitle(tr("New NoteStore"));
    ZDialogTheme::apply(wizard.data(), false);
    ZDialogProvider::instance()->execDialog(wizard.data());
    wizard.take()->deleteLater();
}

void ZCatalogView::onAddStorePostAction(const QString& path)
{
    if (path.isEmpty())
        return;
    if (!QFile::exists(path)) {
        ZLOG_WARN() << "file not exist:" << path;
        return;
    }
    if (!m_mainGui)
        return;
    if (m_mainGui->loadNoteStore(path))
        onRefreshAction();
    else
        ZLOG_WARN() << "file not loaded:" << path;
    resetTree();
    if (ZNoteSession::getInstance()->storeList.size() < 2)
        m_tree->expandAll();
}

void ZCatalogView::onLoadStoreAction()
{
    // An unloaded store is one click away: the chooser opens where it lies.
    const QString path = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Load NoteStore..."), ZUnloadedStores::lastFolder(),
        tr("TolvarNote Store File(*.zns);;All Files (*)"));
    if (!path.isEmpty())
        onLoadStore(path);
}

void ZCatalogView::onLoadStore(const QString& path)
{
    if (!QFile::exists(path)) {
        ZLOG_WARN() << "file not exist:" << QStringLiteral("\"%1\"").arg(path);
        return;
    }
    if (!m_mainGui) {
        ZLOG_WARN() << "loadstore error:" << path;
        return;
    }
    // The tree follows through onStoreLoaded when the window announces it.
    m_mainGui->loadNoteStore(path);
}

void ZCatalogView::onUnLoadStoreAction()
{
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store)
        return;
    if (!m_mainGui) {
        ZLOG_DEBUG() << "loadstore error:";
        return;
    }
    const QString file = store->getStoreFileFullName();
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const QMessageBox::StandardButton answer = ZDialogProvider::instance()->warning(
        this, tr("UnLoad NoteStore"),
        tr("Unload the note store \"%1\"?\n\n"
           "Its notes are not deleted: its files stay on disk in %2, "
           "and Load NoteStore (Ctrl+L) opens it again.")
            .arg(storeLabel(store), folder),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_mainGui->closeNoteStore(store);
    if (ZNoteSession::getInstance()->storeList.contains(store))
        return;
    ZUnloadedStores::remember(file);
    resetTree();
}

namespace {

// A status line cuts a long message off at the bar's end (a deep folder in
// the middle of it); the pointer over the bar shows it whole while it stands.
void showWholeOnHover(QStatusBar* bar, const QString& text)
{
    bar->setToolTip(text);
    auto* watch = new QObject(bar);
    QObject::connect(bar, &QStatusBar::messageChanged, watch, [bar, watch, text](const QString& shown) {
        if (shown == text)
            return;
        if (bar->toolTip() == text)
            bar->setToolTip(QString());
        watch->deleteLater();
    });
}

} // namespace

void ZCatalogView::onBackupStoreAction()
{
    const QString folder =
        ZDialogProvider::instance()->getExistingDirectory(this, tr("Backup Store to..."), QString());
    if (folder.isEmpty())
        return;
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store)
        return;
    ZNoteStore::BackupReport report;
    const bool done = store->backupDb(folder, &report);
    if (!done) {
        // The folder as chosen; a refusal names where the copy would really go.
        QString text = tr("The note store \"%1\" could not be backed up to %2.")
                           .arg(storeLabel(store), QDir::toNativeSeparators(folder));
        if (!report.refusal.isEmpty())
            text += QStringLiteral("\n\n") + report.refusal + QStringLiteral("\n\n") + tr("Nothing was written.");
        ZDialogProvider::instance()->warning(this, tr("Backup NoteStore"), text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The folder the copy went to is the one named.
    const QString target = QDir::toNativeSeparators(report.target);
    if (report.leftOutCount > 0) {
        // Every entry left out is counted; the first few are named here, the
        // rest in the log.
        const int shown = 10;
        QStringList lines = report.leftOut.mid(0, shown);
        if (report.leftOutCount > lines.size())
            lines << tr("... and %n more (named in the log)", nullptr, report.leftOutCount - lines.size());
        ZDialogProvider::instance()->warning(
            this, tr("Backup NoteStore"),
            tr("The note store \"%1\" was backed up to %2, but %n entries of its folder were left out "
               "(only regular files and folders are copied):",
               nullptr, report.leftOutCount)
                    .arg(storeLabel(store), target)
                + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    if (QStatusBar* bar = m_mainGui ? m_mainGui->getStatusBar() : nullptr) {
        const QString text = report.leftOutCount > 0
                                 ? tr("The note store \"%1\" was backed up to %2; %n entries were left out.", nullptr,
                                      report.leftOutCount)
                                       .arg(storeLabel(store), target)
                                 : tr("The note store \"%1\" was backed up to %2.").arg(storeLabel(store), target);
        bar->showMessage(text, 10000);
        showWholeOnHover(bar, text);
    }
}

void ZCatalogView::onConfigStoreAction()
{
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store)
        return;
    QWidget* page = ZStoreDialogs::createPropertyPage(store);
    if (!page)
        return;
    auto* meta = new ZTabMetaData;
    meta->setType(ZTabMeta_ToolPage);
    meta->setName(tr("NoteStore Property"));
    meta->setWidget(page);
    meta->setIcon(QIcon::fromTheme(QStringLiteral("property"), QIcon()));
    meta->setMetaData(QVariant::fromValue(store));
    ZDialogTheme::apply(page, false);
    ZNoteGui* gui = m_mainGui ? m_mainGui : ZNoteGuiBroker::getInstance();
    gui->addTab2Center(meta);
}

void ZCatalogView::onStoreSnapshotAction()
{
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store || !ZStoreDialogs::hasSnapshot())
        return;
    // The dialog switches the store under the window's editors: it runs
    // once the click on the menu that asked for it has been delivered, not
    // inside it, so that no widget it lets go is still in that delivery.
    QPointer<ZNoteStore> chosen(store);
    QMetaObject::invokeMethod(this, [this, chosen]() {
        if (!chosen)
            return;
        QScopedPointer<QDialog> dialog(ZStoreDialogs::createSnapshotDialog(chosen.data(), this));
        if (!dialog)
            return;
        ZDialogTheme::apply(dialog.data(), false);
        ZDialogProvider::instance()->execDialog(dialog.data());
    }, Qt::QueuedConnection);
}

void ZCatalogView::onStoreLoaded(ZNoteStore* store)
{
    if (!store)
        return;
    ZUnloadedStores::forget(store->getStoreFileFullName());
    refreshStoreActions();
    onRefreshAction();
    // A store opened after start-up (loaded, or come down from the cloud in
    // place of another) shows its categories rather than one folded row
    // that looks empty.
    if (ZNoteCategory* root = store->getRootCategory()) {
        const QModelIndex row = findItemById(root->getUid());
        if (row.isValid())
            m_tree->expand(row);
    }
    // The missing previews are made without holding up whoever loaded the
    // store (start-up, a second launch handing a file over, a full version
    // put in place while the user types): the dialog works from the event
    // loop, leaves the keyboard where it is and closes itself when it is
    // done.
    if (store->getNoteCount() > 0)
        ZThumbnailDialog::showUnasked(store, window());
}
