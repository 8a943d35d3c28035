#include "znotestorecstorage.h"

#include "archive.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zextdata.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "ztimer.h"
#include "zzipengine.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

const uint kFullVersionGap = 10;

uint storeVersion(ZNoteStore* store)
{
    return store ? store->getSetting(QStringLiteral("store_ver")).toUInt() : 0;
}

// Where a check-in keeps the summary it publishes until its upload is done:
// a folder of its own, so that a fetch never overwrites it.
QString outgoingFolder(const QString& root, const QString& title)
{
    return root + QStringLiteral("/cache/out-") + title;
}

// A downloaded note archive that reads back whole.
bool isWholeArchive(const QString& path)
{
    if (QFileInfo(path).size() <= 0)
        return false;
    kavlo::Archive archive(path, kavlo::Archive::ZIP);
    return archive.verify();
}

} // namespace

bool ZNoteStoreCStorage::readSummary(ZCloudStorage* storage, const QString& cloudFolder, uint* last,
                                     QList<uint>* history)
{
    const QString cache = getStoreRootPath() + QStringLiteral("/cache");
    const QString path = cache + QStringLiteral("/summary.json");
    QDir().mkpath(cache);
    QFile::remove(path);
    if (storage)
        storage->requestDownload(cloudFolder + QStringLiteral("/revisions/summary.json"), cache + QLatin1Char('/'), -1);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_DEBUG() << "read failed.";
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        ZLOG_WARN() << "empty file:" << path;
        return false;
    }
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(QString::fromUtf8(bytes), ok);
    if (!ok || parsed.type() != QVariant::Map) {
        ZLOG_WARN() << "parse -1; error:" << path;
        return false;
    }
    const QVariantMap object = parsed.toMap();
    uint newest = 0;
    if (object.contains(QStringLiteral("lastVer"))) {
        const qlonglong value = object.value(QStringLiteral("lastVer")).toLongLong(&ok);
        if (!ok || value < 0 || value > qlonglong(0xffffffffU)) {
            ZLOG_WARN() << "parse -1; error:" << path;
            return false;
        }
        newest = uint(value);
    }
    QList<uint> versions;
    for (const QVariant& item : object.value(QStringLiteral("verHistory")).toList()) {
        const uint version = item.toString().toUInt();
        if (version == 0 || versions.contains(version))
            continue;
        auto at = std::upper_bound(versions.begin(), versions.end(), version);
        versions.insert(at, version);
    }
    *last = newest;
    *history = versions;
    return true;
}

int ZNoteStoreCStorage::fetchVerHistoryFromCloud(ZCloudStorage* storage, QString cloudFolder)
{
    lastVer = 0;
    m_summaryRead = false;
    uint last = 0;
    QList<uint> history;
    if (!readSummary(storage, cloudFolder, &last, &history))
        return -1;
    lastVer = last;
    verHistory = history;
    m_summaryRead = true;
    return 0;
}

bool ZNoteStoreCStorage::writeSummary(const QString& path)
{
    QStringList history;
    for (uint version : qAsConst(verHistory))
        history << QString::number(version);
    QVariantMap object;
    object.insert(QStringLiteral("lastVer"), lastVer);
    object.insert(QStringLiteral("datatime"), QDateTime::currentMSecsSinceEpoch());
    object.insert(QStringLiteral("noteSum"), store ? store->getNoteCount() : 0U);
    object.insert(QStringLiteral("verHistory"), history);
    bool ok = false;
    const QByteArray text = ZJsonParser::serialize(object, ok);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!ok || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        ZLOG_ERROR() << "verhistory write failed.";
        return false;
    }
    return true;
}

QStringList ZNoteStoreCStorage::downloadNotes(ZCloudStorage* storage, const QStringList& uids,
                                              const QStringList& attachments)
{
    // Everything lands in a folder of its own first; only whole archives
    // replace the store's copies.
    const QString root = getStoreRootPath();
    const QString incoming = root + QStringLiteral("/cache/incoming");
    QDir(incoming).removeRecursively();
    QDir().mkpath(incoming);
    QDir().mkpath(root + QStringLiteral("/notes"));
    QDir().mkpath(root + QStringLiteral("/attachments"));

    QList<QPair<QString, qint64>> files;
    for (const QString& uid : uids)
        files << qMakePair(folder + QStringLiteral("/notes/") + uid + QStringLiteral(".znf"), qint64(0));
    for (const QString& name : attachments)
        files << qMakePair(folder + QStringLiteral("/attachments/") + name, qint64(0));
    downloadNow(storage, files, incoming + QLatin1Char('/'));

    QStringList missing;
    for (const QString& uid : uids) {
        const QString file = uid + QStringLiteral(".znf");
        const QString got = incoming + QLatin1Char('/') + file;
        const QString target = root + QStringLiteral("/notes/") + file;
        if (isWholeArchive(got)) {
            QFile::remove(target);
            if (QFile::rename(got, target))
                continue;
        }
        // Only a note that keeps its body in an archive can miss one.
        ZNote* note = store ? store->loadNote(uid) : nullptr;
        if (note && (note->getContentType() & 1)) {
            ZLOG_WARN() << "note download incomplete:" << uid;
            missing << uid;
        }
    }
    for (const QString& name : attachments) {
        const QString got = incoming + QLatin1Char('/') + name;
        const QString target = root + QStringLiteral("/attachments/") + name;
        if (QFileInfo(got).size() > 0) {
            QFile::remove(target);
            QFile::rename(got, target);
        } else {
            ZLOG_WARN() << "attachment download failed:" << name;
            m_failed = true;
        }
    }
    QDir(incoming).removeRecursively();
    if (!missing.isEmpty())
        m_failed = true;
    return missing;
}

int ZNoteStoreCStorage::checkoutCloud()
{
    if (storages.isEmpty())
        return -1;
    ZCloudStorage* storage = storages.first();
    const int fetched = fetchVerHistoryFromCloud(storage, folder);
    const uint current = storeVersion(store);

    if (fetched < 0) {
        if (current > 1) {
            ZLOG_WARN() << "get version error:" << fetched << "storeV" << int(current);
            return -1;
        }
        // A new store may start the cloud folder only when it is really
        // empty: a summary that came down unreadable, or a folder holding
        // versions without one, is not.
        bool occupied = QFile::exists(getStoreRootPath() + QStringLiteral("/cache/summary.json"));
        const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/revisions")).toList();
        for (int i = 0; i < listing.size(); ++i) {
            ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
            if (!info)
                continue;
            if (i > 0 && !info->isDeleted())
                occupied = true;
            info->deleteLater();
        }
        if (occupied) {
            ZLOG_WARN() << "get version error:" << fetched << "storeV" << int(current);
            return -1;
        }
    }

    const uint newestFull = verHistory.isEmpty() ? current : verHistory.last();
    if (current >= lastVer) {
        ZLOG_INFO() << (store ? store->getStoreName() : QString()) << ":last version=>" << int(lastVer);
        // Archives an earlier round could not bring down whole come now.
        const QStringList pending = m_pendingDownloads;
        m_pendingDownloads.clear();
        m_pendingSet.clear();
        if (!pending.isEmpty())
            keepPendingDownloads(downloadNotes(storage, pending, QStringList()));
        return 0;
    }

    if (lastVer - current <= kFullVersionGap || newestFull <= current) {
        ZNoteStoreDiff* diff = applyPatch(storage, folder, current, lastVer);
        const uint reached = storeVersion(store);
        if (reached < lastVer && newestFull > reached) {
            // The patches that would bridge the gap are gone (a full upload
            // pruned them) or broken: the newest full version brings the
            // store up instead.
            ZLOG_INFO() << "patches end at" << int(reached) << "full version" << int(newestFull);
            diff->deleteLater();
        } else {
            QStringList notes = diff->noteList;
            for (const QString& uid : qAsConst(m_pendingDownloads)) {
                if (!notes.contains(uid))
                    notes << uid;
            }
            m_pendingDownloads.clear();
            m_pendingSet.clear();
            QStringList files;
            for (const QString& uid : qAsConst(diff->attachList)) {
                ZExtData* record = store->loadExtData(uid);
                if (!record)
                    continue;
                QString dest = record->getDest();
                record->deleteLater();
                if (dest.endsWith(QLatin1Char('/')))
                    dest.chop(1);
                const QString name = dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1);
                if (!name.isEmpty() && name != QLatin1String("..") && name != QLatin1String(".")
                    && !files.contains(name))
                    files << name;
            }
            diff->deleteLater();
            if (notes.isEmpty() && files.isEmpty())
                return 1;
            const QStringList missing = downloadNotes(storage, notes, files);
            keepPendingDownloads(missing);
            return notes.size() + files.size();
        }
    }

    ZTimer::singleShotP(1, this, "beforeSyncStore", QVariant());
    int result = 0;
    QMetaObject::invokeMethod(this, "downloadFull", Qt::DirectConnection, Q_RETURN_ARG(int, result));
    return 0;
}

int ZNoteStoreCStorage::checkinCloud()
{
    if (!store)
        return -1;
    ZcsManager* manager = ZcsManager::getInstance();
    const uint current = storeVersion(store);
    if (lastVer == 0 || current >= lastVer) {
        lastVer = current;
    } else {
        // Publishing now would number a version on top of changes this
        // store has not got yet.
        ZLOG_WARN() << "store behind cloud, no check-in:" << int(current) << int(lastVer);
        return -1;
    }

    // No cloud lock: when another copy published since the check-out, this
    // round leaves the journal alone and the next one takes that version first.
    if (!storages.isEmpty()) {
        uint cloudLast = 0;
        QList<uint> cloudHistory;
        const bool read = readSummary(storages.first(), folder, &cloudLast, &cloudHistory);
        if ((read && cloudLast > lastVer) || (!read && m_summaryRead)) {
            ZLOG_INFO() << "cloud changed during sync, check-in deferred:" << int(cloudLast);
            return 0;
        }
    }

    const bool needFull = verHistory.isEmpty() || (lastVer > verHistory.last() && lastVer - verHistory.last() > kFullVersionGap);
    QString patch = store->dumpHistory(int(lastVer));
    if (!patch.isEmpty()) {
        if (!QFile::exists(patch)) {
            ZLOG_WARN() << "zip file error: " << patch + QStringLiteral(".zip");
            return -1;
        }
        const QString archive = patch + QStringLiteral(".zip");
        QFile::remove(archive);
        if (!ZZipEngine::appendFileToArchive(archive, patch, QFileInfo(patch).fileName())) {
            ZLOG_WARN() << "zip file error: " << archive;
            return -1;
        }
        QFile::remove(patch);
        patch = archive;
        ++lastVer;
        if (needFull)
            verHistory.append(lastVer);
    } else {
        if (!needFull) {
            manager->showCloudStatus(tr("Synced"), 2);
            return 0;
        }
        ++lastVer;
        verHistory.append(lastVer);
    }
    ZLOG_DEBUG() << "needFullVer " << (needFull ? "true" : "false");

    if (needFull) {
        // The packed database names the version it is published as.
        store->setSetting(QStringLiteral("store_ver"), QString::number(lastVer));
        int result = 0;
        QMetaObject::invokeMethod(this, "uploadFull", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(QList<ZCloudTask*>, QList<ZCloudTask*>()));
        return result;
    }

    const QString title = QString::number(lastVer);
    const QString root = getStoreRootPath();
    const QString summary = outgoingFolder(root, title) + QStringLiteral("/summary.json");
    const bool summaryWritten = writeSummary(summary);

    // The files a summary names go up before it, so no copy ever reads a
    // summary ahead of them.
    QList<ZCloudTask*> tasks;
    auto upload = [&](const QString& local, const QString& cloud) {
        ZCloudTask* task = new ZCloudTask;
        task->type = ZCloudTask::Upload;
        task->localPath = local;
        task->cloudPath = cloud;
        tasks.append(task);
    };
    upload(patch, folder + QStringLiteral("/revisions"));
    for (const QString& uid : dirtyNoteList()) {
        const QString file = root + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
        if (QFile::exists(file))
            upload(file, folder + QStringLiteral("/notes"));
    }
    if (summaryWritten)
        upload(summary, folder + QStringLiteral("/revisions"));
    clearDirtyNotes();
    ZLOG_DEBUG() << "taskList " << tasks.size();

    ZcsTransation* transation = new ZcsTransation(this);
    transation->title = title;
    transation->tasks = tasks;
    startTransation(transation);
    watchPublish(transation);
    return 0;
}

void ZNoteStoreCStorage::watchPublish(ZcsTransation* transation)
{
    ++m_publishing;
    const QString out = outgoingFolder(getStoreRootPath(), transation->title);
    // A context of its own: the end of a runner cuts its connections to this.
    QObject* watch = new QObject(this);
    connect(transation, &ZcsTransation::finished, watch, [this, transation, out, watch]() {
        watch->deleteLater();
        --m_publishing;
        if (transation->done)
            QDir(out).removeRecursively();
        else
            m_publishFailed = true;
        if (m_publishing > 0)
            return;
        const bool again = m_syncAgain && !m_publishFailed;
        m_syncAgain = false;
        m_publishFailed = false;
        if (again)
            QTimer::singleShot(1, this, SLOT(syncAll()));
    });
}

int ZNoteStoreCStorage::syncAll()
{
    QElapsedTimer clock;
    clock.start();
    ZcsManager* manager = ZcsManager::getInstance();
    if (storages.isEmpty()) {
        manager->showCloudStatus(tr("No Available Cloud Storage"), 2);
        return -1;
    }
    if (isSyncing()) {
        // One re-run after the running synchronisation stands for every
        // request that arrives meanwhile.
        ZLOG_DEBUG() << "sync queued behind the running one";
        m_syncAgain = true;
        return 0;
    }
    m_syncing = true;
    if (checkAvailable() == 0) {
        m_syncing = false;
        manager->showCloudStatus(tr("No Available Cloud Storage"), 2);
        return -2;
    }

    // Versions whose upload failed earlier go out first; the round runs
    // again once they are up.
    const QList<ZcsTransation*> before = transations;
    if (runPendingLogs() > 0) {
        for (ZcsTransation* transation : qAsConst(transations)) {
            if (!before.contains(transation))
                watchPublish(transation);
        }
        m_syncAgain = true;
        m_syncing = false;
        return 0;
    }

    manager->showCloudStatus(tr("Syncing..."), 1);
    const int out = checkoutCloud();
    ZLOG_DEBUG() << "checkout time:" << clock.restart();
    if (out < 0) {
        ZLOG_WARN() << "check-out failed, no check-in this round";
        m_failed = true;
    }
    else
        checkinCloud();
    ZLOG_DEBUG() << "checkin time:" << clock.elapsed();
    m_syncing = false;

    finishIfIdle(true);
    if (m_syncAgain && m_publishing == 0) {
        m_syncAgain = false;
        QTimer::singleShot(1, this, SLOT(syncAll()));
    }
    return 0;
}
