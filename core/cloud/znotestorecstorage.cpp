#include "znotestorecstorage.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zlog.h"
#include "znoteguibroker.h"
#include "zstoresnapshot.h"
#include "zuid.h"
#include "znotestore.h"
#include "ztimer.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>

ZNoteStoreCStorage::ZNoteStoreCStorage(ZNoteStore* store, QObject* parent)
    : QObject(parent), store(store)
{
    folder = QStringLiteral("/") + (store ? store->getStoreName() : QString());
    ZCloudStorage::registerMetaTypes();
    snapshot = new ZStoreSnapshot(this);
    // Archives a download ended before it had them (the program was ended)
    // are asked for by the next round.
    if (store && store->isDatabaseOpen())
        keepPendingDownloads(store->stillAwaitedArchives());
}

ZNoteStoreCStorage::~ZNoteStoreCStorage()
{
    // Runners still waiting or running end without their owner: they are
    // cancelled and freed by the event loop, never here inside their run.
    for (ZCloudThread* thread : qAsConst(threads)) {
        disconnect(thread, nullptr, this, nullptr);
        thread->cancel();
        thread->deleteLater();
    }
    for (ZcsTransation* transation : qAsConst(transations)) {
        disconnect(transation, nullptr, this, nullptr);
        transation->cancel();
        transation->deleteLater();
    }
    threads.clear();
    transations.clear();
    storages.clear();
    if (snapshot)
        snapshot->deleteLater();
}

QString ZNoteStoreCStorage::getStoreRootPath() const
{
    return store ? store->getStoreRootPath() : QString();
}

QString ZNoteStoreCStorage::rootId() const
{
    return store ? store->getSetting(QStringLiteral("root_id")) : QString();
}

QStringList ZNoteStoreCStorage::storageNames() const
{
    if (storages.isEmpty())
        return m_storageNames;
    QStringList names;
    for (ZCloudStorage* storage : storages)
        names << storage->getDisplayName();
    return names;
}

int ZNoteStoreCStorage::loadSetting()
{
    storages.clear();
    m_storageNames.clear();
    if (!store)
        return 0;
    ZcsManager* manager = ZcsManager::getInstance();
    const QVariant setting = manager->storeSettingOf(rootId(), store->getStoreName());
    if (!setting.isValid()) {
        // A folder of the store's name that another store's binding holds
        // is that store's: this one stays unbound, and the user is told.
        if (manager->isFolderOfOtherStore(folder, rootId()))
            manager->reportFolderTaken(store, nullptr);
        return 0;
    }
    const QVariantMap map = setting.toMap();
    folder = map.value(QStringLiteral("folder")).toString();
    const QString defaultName = map.value(QStringLiteral("default")).toString();
    const QStringList names = map.value(QStringLiteral("storagelist")).toStringList();
    for (const QString& name : names) {
        ZCloudStorage* storage = manager->getCloudStorage(name);
        if (!storage)
            continue;
        storage->setTimeOutSetting(10, 60);
        if (name == defaultName) {
            const int at = storages.indexOf(storage);
            if (at > 0)
                storages.swapItemsAt(0, at);
            else if (at < 0)
                storages.prepend(storage);
        } else if (!storages.contains(storage)) {
            storages.append(storage);
        }
    }
    return 0;
}

QMap<QString, QVariant> ZNoteStoreCStorage::updateStorageSetting()
{
    QMap<QString, QVariant> map;
    map.insert(QStringLiteral("uid"), store ? store->getSetting(QStringLiteral("root_id")) : QString());
    map.insert(QStringLiteral("folder"), folder);
    if (!storages.isEmpty()) {
        map.insert(QStringLiteral("default"), storages.first()->getDisplayName());
        map.insert(QStringLiteral("storagelist"), storageNames());
    }
    return map;
}

bool ZNoteStoreCStorage::addCloudStorage(ZCloudStorage* storage)
{
    if (!storage || storages.contains(storage))
        return false;
    // The same account of the same provider, bound already: nothing is bound
    // and nothing goes to it; the caller keeps what it made. Accounts never
    // authorised have empty credentials, so the provider tells them apart.
    for (ZCloudStorage* bound : qAsConst(storages)) {
        if (bound->getProvider() == storage->getProvider() && bound->getUserToken() == storage->getUserToken()
            && bound->getUserSecret() == storage->getUserSecret()) {
            ZLOG_WARN() << "already add:" << storage->getDisplayName();
            return false;
        }
    }
    ZcsManager* manager = ZcsManager::getInstance();
    // A store not bound yet joins its folder only when no other store's
    // binding holds it.
    if (!manager->storeSettingOf(rootId(), store ? store->getStoreName() : QString()).isValid()
        && manager->isFolderOfOtherStore(folder, rootId())) {
        manager->reportFolderTaken(store, storage);
        return false;
    }
    manager->addCloudStorage(storage, false);
    storages.append(storage);
    manager->updateStoreSetting(store ? store->getStoreName() : QString(), updateStorageSetting());
    return true;
}

bool ZNoteStoreCStorage::bindUnderFolder(const QString& cloudFolder, const QList<ZCloudStorage*>& bound)
{
    ZcsManager* manager = ZcsManager::getInstance();
    if (!store || bound.isEmpty() || !storages.isEmpty() || manager->isFolderOfOtherStore(cloudFolder, rootId()))
        return false;
    folder = cloudFolder;
    for (ZCloudStorage* storage : bound) {
        if (storage && !storages.contains(storage)) {
            manager->addCloudStorage(storage, false);
            storages.append(storage);
        }
    }
    manager->updateStoreSetting(store->getStoreName(), updateStorageSetting());
    return true;
}

bool ZNoteStoreCStorage::removeCloudStorage(ZCloudStorage* storage)
{
    if (!storages.removeOne(storage))
        return false;
    ZcsManager::getInstance()->updateStoreSetting(store ? store->getStoreName() : QString(),
                                                  updateStorageSetting());
    return true;
}

bool ZNoteStoreCStorage::makeDefaultCloudStorage(ZCloudStorage* storage)
{
    if (!storages.removeOne(storage))
        return false;
    storages.prepend(storage);
    ZcsManager::getInstance()->updateStoreSetting(store ? store->getStoreName() : QString(),
                                                  updateStorageSetting());
    return true;
}

bool ZNoteStoreCStorage::isBound() const
{
    if (hasStorage())
        return true;
    return store && !ZcsManager::getInstance()
                         ->storeSettingOf(rootId(), store->getStoreName())
                         .toMap()
                         .value(QStringLiteral("storagelist"))
                         .toStringList()
                         .isEmpty();
}

void ZNoteStoreCStorage::reportNoStorage()
{
    ZcsManager* manager = ZcsManager::getInstance();
    if (isBound()) {
        // Bound, and none of its storages could be had (an account never
        // authorised is not kept): the store is not in step.
        ZLOG_WARN() << "no storage of the store could be had:" << (store ? store->getStoreName() : QString());
        manager->reportSyncRound(this, true);
        return;
    }
    // Nothing to do here: the stores bound to storages tell the status.
    manager->reportUnboundStore(this, false);
}

int ZNoteStoreCStorage::checkAvailable()
{
    int count = 0;
    for (ZCloudStorage* storage : qAsConst(storages)) {
        if (storage->checkAvailable().toBool())
            ++count;
    }
    return count;
}

void ZNoteStoreCStorage::downloadFiles(QList<QString> uids)
{
    if (!hasStorage())
        return;
    for (const QString& uid : qAsConst(uids)) {
        if (!m_pendingSet.contains(uid)) {
            m_pendingSet.insert(uid);
            m_pendingDownloads.append(uid);
        }
    }
    // Bound storages not resolved yet: the uids wait for them.
    if (storages.isEmpty())
        return;
    QStringList wanted;
    for (const QString& uid : qAsConst(m_pendingDownloads)) {
        if (ZUid::isFileName(uid))
            wanted << uid;
    }
    m_pendingDownloads.clear();
    m_pendingSet.clear();
    if (wanted.isEmpty())
        return;
    ZLOG_DEBUG() << "taskList " << wanted.size();
    startArchiveDownload(storages.first(), folder, wanted, QStringList(), nullptr, QString());
}

void ZNoteStoreCStorage::fetchNamedArchives(const QStringList& uids)
{
    for (const QString& uid : uids)
        m_namedFetches.insert(uid);
    downloadFiles(uids);
}

void ZNoteStoreCStorage::keepPendingDownloads(const QStringList& uids)
{
    for (const QString& uid : uids) {
        if (!m_pendingSet.contains(uid)) {
            m_pendingSet.insert(uid);
            m_pendingDownloads.append(uid);
        }
    }
}

int ZNoteStoreCStorage::cancelAllTask()
{
    // The round that would follow this one to ask the cloud about the
    // archives it had no turn for does not start, nor one a sync asked for
    // while this one ran; the next sync asks them.
    m_cancelled = true;
    m_roundDue = false;
    m_syncAgain = false;
    // Nor a Force Upload that waits for the round.
    m_forceDue = false;
    for (ZCloudThread* thread : qAsConst(threads))
        thread->cancel();
    for (ZcsTransation* transation : qAsConst(transations)) {
        // A version already going up goes up whole: cut short, it would
        // be half published, its number taken and its journal gone with it.
        bool version = false;
        transation->title.toUInt(&version);
        if (!version || !transation->running)
            transation->cancel();
    }
    return 0;
}

int ZNoteStoreCStorage::removeSnapshot(const QString& name)
{
    if (snapshot)
        ZTimer::singleShotP(1, snapshot, "removeSnapshot", name);
    return 0;
}

int ZNoteStoreCStorage::initStoreCloudPath(QVariant data)
{
    ZCloudStorage* storage = data.canConvert<ZCloudStorage*>() ? data.value<ZCloudStorage*>() : nullptr;
    if (!storage)
        return -1;
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), 1);
    for (const char* sub : {"", "/notes", "/revisions", "/snapshots", "/attachments"})
        storage->requestCreateFolder(folder + QLatin1String(sub));
    return uploadFull(storage);
}

int ZNoteStoreCStorage::beforeSyncStore(QVariant)
{
    ZNoteGuiBroker::getInstance()->preChangeStore(store);
    return 0;
}

int ZNoteStoreCStorage::thumbnailNoteStore(QVariant)
{
    ZNoteGuiBroker::getInstance()->thumbnailNoteStore(store);
    return 0;
}

int ZNoteStoreCStorage::loadStoreAndThumbnail(QVariant)
{
    if (store)
        ZNoteGuiBroker::getInstance()->loadNoteStore(store->getStoreFileFullName());
    return 0;
}
