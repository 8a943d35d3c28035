#include "zstorefolderclash.h"

#include "zcloudstorage.h"
#include "zcsmanager.h"
#include "zdialogprovider.h"
#include "zlog.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zscriptrunner.h"
#include "ztimer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedPointer>
#include <QTimer>

namespace {

// How often a question that waits for another one looks again.
constexpr int kModalRecheckMs = 250;

bool isOpen(ZNoteStore* store)
{
    return store && ZNoteSession::getInstance()->storeList.contains(store);
}

} // namespace

ZStoreFolderClash::ZStoreFolderClash(QWidget* window, QObject* parent) : QObject(parent), m_window(window)
{
    // Queued: the question never runs inside the reading of the profile or
    // a binding that found the folder taken.
    connect(ZcsManager::getInstance(), &ZcsManager::storeFolderTaken, this, &ZStoreFolderClash::ask,
            Qt::QueuedConnection);
    // A download that failed half way (a full disk) is told, with where the
    // user's own store is.
    connect(ZcsManager::getInstance(), &ZcsManager::storeDownloadFailed, this, &ZStoreFolderClash::tell,
            Qt::QueuedConnection);
}

QWidget* ZStoreFolderClash::window() const
{
    // In front of the window it was asked from: a window of ours kept on top
    // of the others (the Preference window's Add Cloud Storage) would hide
    // it from under the main window. Never over a passing window (a progress
    // or storage dialog), which may go while the question is up.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (top->isVisible() && (top->windowFlags() & Qt::WindowStaysOnTopHint)
            && (type == Qt::Dialog || type == Qt::Window))
            return top;
    }
    return m_window.data();
}

void ZStoreFolderClash::ask(ZNoteStore* store, ZCloudStorage* storage)
{
    // A store closed since it was found, or asked about now, is not asked
    // about.
    if (!isOpen(store) || !store->cloudStorage() || (m_asking && m_askedStore == store))
        return;
    // Found by a reading of the profile (at sign-in, say), not by the
    // user's own Add to Store: while another question is on the screen
    // this one waits for it to be answered, so that it never comes up over
    // or under it and takes the click meant for it. While a script runs it
    // waits for the run's end: the store a taken cloud store replaces is
    // closed only then. One question at a time: another store's waits for
    // the one on the screen.
    if (m_asking || (!storage && (QApplication::activeModalWidget() || ZScriptRunner::instance()->isRunning()))) {
        QPointer<ZNoteStore> later(store);
        QPointer<ZCloudStorage> through(storage);
        QTimer::singleShot(kModalRecheckMs, this, [this, later, through, given = storage != nullptr] {
            if (later && (!given || through))
                ask(later, through);
        });
        return;
    }
    ZcsManager* cloud = ZcsManager::getInstance();
    const QString name = store->getStoreName();
    const QString other = cloud->freeStoreFolder(name);
    const QString root = QDir::toNativeSeparators(store->getStoreRootPath());
    const QString aside = QDir::toNativeSeparators(ZcsManager::asideFolder(store->getStoreRootPath()));
    const QString text =
        tr("The cloud folder /%1 holds another note store of the same name, not the one in %2. This store was "
           "not bound to it, and neither store was changed.\n\n"
           "Take the Cloud's Store: this store is set aside whole in %4, and the cloud's store is "
           "downloaded into %2.\n"
           "Bind Under %3: this store is synced in a cloud folder of its own, %3.")
            .arg(name, root, other, aside);
    QScopedPointer<QMessageBox> box(ZDialogProvider::messageBox(window(), tr("Cloud Storage"), text,
                                                                QMessageBox::Yes | QMessageBox::Save | QMessageBox::Cancel,
                                                                QMessageBox::Cancel));
    box->button(QMessageBox::Yes)->setText(tr("Take the Cloud's Store"));
    box->button(QMessageBox::Save)->setText(tr("Bind Under %1").arg(other));
    box->button(QMessageBox::Cancel)->setText(tr("Not Now"));
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::Save, QMessageBox::Cancel})
        box->button(button)->setIcon(QIcon());
    box->setEscapeButton(QMessageBox::Cancel);
    QPointer<ZNoteStore> asked(store);
    QPointer<ZCloudStorage> chosen(storage);
    m_asking = true;
    m_askedStore = store;
    const int answer = ZDialogProvider::instance()->execDialog(box.data());
    m_asking = false;
    // The modal loop may have let the store or the storage go.
    if (!asked || !isOpen(asked))
        return;
    if (answer == QMessageBox::Yes) {
        takeCloudStore(asked);
    } else if (answer == QMessageBox::Save) {
        if (storage && !chosen)
            return;
        bindUnderOtherName(asked, chosen, other);
    } else {
        ZLOG_INFO() << "store left unbound, its cloud folder holds another store:" << name;
    }
}

void ZStoreFolderClash::takeCloudStore(ZNoteStore* store)
{
    const QString name = store->getStoreName();
    const QString parent = QFileInfo(store->getStoreRootPath()).absolutePath();
    // The cloud's store open already (from another folder) is not taken a
    // second time: this one stays open as it is.
    const QString cloudRoot =
        ZcsManager::getInstance()->getStoreSetting(name).toMap().value(QStringLiteral("uid")).toString();
    if (ZNoteStore* open = cloudRoot.isEmpty() ? nullptr : ZNoteSession::getInstance()->findOpenStore(cloudRoot)) {
        if (open->getSetting(QStringLiteral("root_id")) == cloudRoot) {
            tell(tr("The cloud's store %1 was not downloaded: it is open already from %2. The note store in %3 "
                    "stays open and unchanged.")
                     .arg(name, QDir::toNativeSeparators(open->getStoreRootPath()),
                          QDir::toNativeSeparators(store->getStoreRootPath())));
            return;
        }
    }
    // The cloud's store stands where this one stood: in the window's
    // stores, in the settings and as the default store.
    ZNoteSession* session = ZNoteSession::getInstance();
    const QString file = store->getStoreFileFullName();
    session->keepPlaceOf(store);
    // Its unsaved edits are written or asked about as at any close.
    QPointer<ZNoteStore> closing(store);
    ZNoteGuiBroker::getInstance()->closeNoteStore(store);
    if (closing && isOpen(closing)) {
        session->dropKeptPlace(file);
        return;
    }
    // The store set aside opens again beside the cloud's store; a failure
    // past the set-aside is told by the manager.
    const int started = ZcsManager::getInstance()->downloadStoreFromCloud(name, parent, true);
    if (started != 1)
        session->dropKeptPlace(file);
    if (started == 0 || started == -1)
        tell(tr("The cloud's store %1 was not downloaded: the note store in %2 could not be set aside. "
                "It is closed and unchanged; open it again with File > Load NoteStore.")
                 .arg(name, QDir::toNativeSeparators(parent + QLatin1Char('/') + name)));
}

void ZStoreFolderClash::bindUnderOtherName(ZNoteStore* store, ZCloudStorage* storage, const QString& folder)
{
    ZcsManager* cloud = ZcsManager::getInstance();
    QList<ZCloudStorage*> storages;
    if (storage) {
        storages << storage;
    } else {
        // The storages of the store whose folder it is.
        const QVariantMap taken = cloud->getStoreSetting(store->getStoreName()).toMap();
        for (const QString& account : taken.value(QStringLiteral("storagelist")).toStringList()) {
            if (ZCloudStorage* named = cloud->getCloudStorage(account))
                storages << named;
        }
    }
    ZNoteStoreCStorage* companion = store->cloudStorage();
    if (!companion || !companion->bindUnderFolder(folder, storages)) {
        tell(tr("The note store %1 was not bound under %2: no cloud storage to bind it to, or it is bound "
                "already.")
                 .arg(store->getStoreName(), folder));
        return;
    }
    ZLOG_INFO() << "store bound under another cloud folder:" << store->getStoreName() << folder;
    for (ZCloudStorage* bound : qAsConst(companion->storages))
        ZTimer::singleShotP(1, companion, "initStoreCloudPath", QVariant::fromValue(bound));
}

void ZStoreFolderClash::tell(const QString& text)
{
    ZLOG_WARN() << text;
    ZDialogProvider::instance()->warning(window(), tr("Cloud Storage"), text, QMessageBox::Ok, QMessageBox::Ok);
}
