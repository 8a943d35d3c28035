// Snapshots of a store as its cloud companion offers them: making one with
// status texts, listing, switching the local store to one, downloading one
// into a local folder, and fetching the versions of one note from every
// snapshot.
#include "znotestorecstorage.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zlog.h"
#include "zstoresnapshot.h"
#include "zuid.h"

#include <QDir>
#include <QFile>

int ZNoteStoreCStorage::addSnapshot()
{
    if (!snapshot)
        return 0;
    ZcsManager* manager = ZcsManager::getInstance();
    manager->showCloudStatus(tr("Syncing..."), 1);
    snapshot->addSnapshot();
    // Every copy has had its reply by now.
    const bool failed = snapshot->failedRequests() > 0;
    if (failed)
        ZLOG_WARN() << "snapshot incomplete, failed requests:" << snapshot->failedRequests();
    manager->reportSyncRound(nullptr, failed);
    return 0;
}

QStringList ZNoteStoreCStorage::listSnapshot()
{
    return snapshot ? snapshot->listSnapshot() : QStringList();
}

int ZNoteStoreCStorage::switch2Snapshot(const QString& name)
{
    if (storages.isEmpty())
        return -1;
    if (!ZStoreSnapshot::isSnapshotName(name)) {
        ZLOG_WARN() << "invalid snapshot name:" << name;
        return -1;
    }
    const QString snap = folder + QStringLiteral("/snapshots/") + name;
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), 1);
    fetchVerHistoryFromCloud(storages.first(), snap);
    return installFullVersion(snap, FullVersionSource::Snapshot, "thumbnailNoteStore", QString());
}

int ZNoteStoreCStorage::downloadSnapshot(const QString& name, const QString& dir)
{
    if (storages.isEmpty())
        return -1;
    if (!ZStoreSnapshot::isSnapshotName(name)) {
        ZLOG_WARN() << "invalid snapshot name:" << name;
        return -1;
    }
    ZCloudStorage* storage = storages.first();
    const QString snap = folder + QStringLiteral("/snapshots/") + name;
    for (const char* sub : {"", "/revisions/", "/notes/"})
        QDir().mkpath(dir + QLatin1String(sub));
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), 1);

    QList<ZCloudTask*> tasks;
    bool listed = true;
    for (const char* sub : {"/revisions/", "/notes/"}) {
        const uint before = storage->errorCount();
        const QVariant reply = storage->requestMetadata(snap + QLatin1String(sub));
        // Even an empty folder lists itself: nothing at all is no folder.
        if (!storage->succeeded(reply, before) || reply.toList().isEmpty()) {
            ZLOG_WARN() << "snapshot not listed:" << snap + QLatin1String(sub);
            listed = false;
        }
        const QVariantList listing = reply.toList();
        for (int i = 0; i < listing.size(); ++i) {
            ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
            if (!info)
                continue;
            info->deleteLater();
            const QString path = info->path();
            // The listed name becomes a local file name in the chosen folder.
            const QString entry = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            if (i == 0 || info->isDeleted())
                continue;
            if (!ZUid::isFileName(entry)) {
                ZLOG_WARN() << "snapshot entry skipped:" << path;
                continue;
            }
            ZCloudTask* task = new ZCloudTask;
            task->type = ZCloudTask::Download;
            task->cloudPath = path;
            task->localPath = dir + QLatin1String(sub);
            task->storage = storage;
            tasks << task;
        }
    }
    // A download into a folder of the user's: no round of the store. What
    // could not be listed is missing from it.
    if (!listed)
        m_asideFailed = true;
    if (tasks.isEmpty()) {
        finishIfIdle(false, true);
        return 0;
    }
    ZCloudThread* thread = new ZCloudThread;
    thread->target = this;
    thread->tasks = tasks;
    startAsideThread(thread);
    return 0;
}

int ZNoteStoreCStorage::downloadNoteHistory(const QString& uid, QStringList versions)
{
    if (storages.isEmpty())
        return -1;
    if (!ZUid::isFileName(uid)) {
        ZLOG_WARN() << "invalid note uid:" << uid;
        return -1;
    }
    ZcsManager* manager = ZcsManager::getInstance();
    manager->showCloudStatus(tr("Download..."), 1);
    ZCloudStorage* storage = storages.first();
    const QString cache = getStoreRootPath() + QStringLiteral("/cache/");
    QDir().mkpath(cache);
    const QString downloaded = cache + uid + QStringLiteral(".znf");
    for (const QString& ver : qAsConst(versions)) {
        const QString cloud = folder + QStringLiteral("/snapshots/") + ver + QStringLiteral("/notes/") + uid
                              + QStringLiteral(".znf");
        if (!ZStoreSnapshot::isSnapshotName(ver)) {
            ZLOG_WARN() << "download NoteHistory error:" << cloud;
            continue;
        }
        // A file of an earlier attempt is never taken for this version's.
        QFile::remove(downloaded);
        const uint before = storage->errorCount();
        const bool fetched = storage->succeeded(storage->requestDownload(cloud, cache, 0), before);
        if (fetched && QFile::exists(downloaded)) {
            const QString target = cache + ver + QLatin1Char('-') + uid + QStringLiteral(".znf");
            QFile::remove(target);
            QFile::rename(downloaded, target);
        } else {
            QFile::remove(downloaded);
            ZLOG_WARN() << "download NoteHistory error:" << cloud;
        }
    }
    manager->reportSyncRound(nullptr, false);
    return 0;
}
