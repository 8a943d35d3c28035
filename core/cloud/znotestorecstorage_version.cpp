#include "znotestorecstorage.h"

#include "archive.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zextdata.h"
#include "zfilewriter.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "zregularfile.h"
#include "zstoppoint.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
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

// A notes listing this long may be one a provider cut short.
constexpr int kWholeListing = 1000;

// Attachment files listed as still to come down, at most.
constexpr int kMaxPendingAttachments = 10000;
// Archives sent again in one round at most.
constexpr int kResentPerRound = 32;
// Archives absent from a listing that may be cut short asked of the cloud
// in one round at most.
constexpr int kAskedPerRound = 32;

// A downloaded note archive that reads back whole.
bool isWholeArchive(const QString& path)
{
    if (QFileInfo(path).size() <= 0)
        return false;
    kavlo::Archive archive(path, kavlo::Archive::ZIP);
    return archive.verify();
}

} // namespace

QString ZNoteStoreCStorage::outgoingFolder(const QString& root, const QString& title)
{
    return root + QStringLiteral("/cache/out-") + title;
}

QString ZNoteStoreCStorage::fullVersionDuePath() const
{
    return getStoreRootPath() + QStringLiteral("/cache/fullversion.due");
}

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
    if (!ok || !ZFileWriter::writeFile(path, text)) {
        ZLOG_ERROR() << "verhistory write failed.";
        return false;
    }
    return true;
}

// A folder of its own below cache/ for one batch of downloads: nothing
// reaches the store's folders before it is adopted.
QString ZNoteStoreCStorage::newIntakeFolder()
{
    const QString path = getStoreRootPath() + QStringLiteral("/cache/incoming-%1").arg(++m_intakes);
    // A link standing at its name goes, never what it leads to.
    ZRegularFile::removeOwnFolder(path);
    QDir().mkpath(path + QStringLiteral("/notes"));
    QDir().mkpath(path + QStringLiteral("/attachments"));
    return path;
}

QList<ZCloudTask*> ZNoteStoreCStorage::intakeTasks(ZCloudStorage* storage, const QString& base,
                                                   const QStringList& uids, const QStringList& attachments,
                                                   const QString& intake) const
{
    QList<ZCloudTask*> tasks;
    auto download = [&](const QString& cloudPath, const QString& localFolder, bool checkWhole) {
        ZCloudTask* task = new ZCloudTask;
        task->type = ZCloudTask::Download;
        task->cloudPath = cloudPath;
        task->localPath = localFolder;
        task->storage = storage;
        task->checkWhole = checkWhole;
        tasks << task;
    };
    // A note archive is judged whole by reading it (isWholeArchive); an
    // attachment, of any content, by what the cloud lists for it.
    for (const QString& uid : uids)
        download(base + QStringLiteral("/notes/") + uid + QStringLiteral(".znf"), intake + QStringLiteral("/notes/"),
                 false);
    for (const QString& name : attachments)
        download(folder + QStringLiteral("/attachments/") + name, intake + QStringLiteral("/attachments/"), true);
    return tasks;
}

// What came down into the intake folder goes in: each whole note archive
// through the store's adoption, each attachment into attachments/. The uids
// whose archives are still wanted.
QStringList ZNoteStoreCStorage::adoptDownloaded(const QString& intake, const QStringList& uids,
                                                const QStringList& attachments, const QStringList& failedDownloads,
                                                const QHash<QString, QStringList>& wantedBy)
{
    const QString root = getStoreRootPath();
    QDir().mkpath(root + QStringLiteral("/attachments"));
    QStringList missing;
    for (const QString& uid : uids) {
        if (!store)
            break;
        // The integrity check's question about this archive is answered by
        // this download, whatever it brought: a later download of the uid
        // is an ordinary one.
        const bool named = m_namedFetches.remove(uid);
        const QString got = intake + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
        // Asked for by the integrity check and not had: the row never takes
        // the archive here, since another copy may hold the row's (it sends
        // it again when it finds the cloud's missing or damaged); a text
        // here that is neither goes beside the note meanwhile.
        auto keepTextHere = [&]() {
            if (!named)
                return;
            const QString cloudDigest = QFile::exists(got) ? ZNoteStoreWriter::archiveMd5(got) : QString();
            QString copy;
            if (store->keepArchiveHere(uid, cloudDigest, &copy))
                m_keptHere << copy;
        };
        if (isWholeArchive(got)) {
            const ZNoteStore::AdoptResult result = store->adoptNoteArchive(uid, got);
            if (result == ZNoteStore::ArchiveAdopted)
                continue;
            if (result == ZNoteStore::ArchiveKeptAsCopy) {
                ++m_conflictCopies;
                continue;
            }
            if (result == ZNoteStore::ArchiveNotNamed) {
                // Another copy's upload that no published version names
                // yet, or a stale or rolled-back one: the version that
                // names it, or the copy that holds the row's, brings it.
                keepTextHere();
                missing << uid;
                continue;
            }
        }
        // Only a note that keeps its body in an archive can miss one.
        ZNote* note = store->loadNote(uid);
        if (note && (note->getContentType() & 1)) {
            ZLOG_WARN() << "note download incomplete:" << uid;
            keepTextHere();
            missing << uid;
        } else {
            store->endAwaiting(QStringList(uid));
        }
    }
    QStringList placedFiles;
    for (const QString& name : attachments) {
        const QString got = intake + QStringLiteral("/attachments/") + name;
        // An attachment may be empty: what came is judged by its download.
        bool placed = QFileInfo(got).isFile() && !failedDownloads.contains(QDir::cleanPath(got));
        if (placed)
            placed = placeArrivedAttachment(got, name, wantedBy.value(name));
        if (placed)
            placedFiles << name;
        if (!placed) {
            // Asked for again by the next round.
            ZLOG_WARN() << "attachment download failed:" << name;
            keepPendingAttachments(QStringList(name), wantedBy);
            m_failed = true;
        }
    }
    if (!placedFiles.isEmpty()) {
        QMap<QString, QStringList> pending = pendingAttachments();
        const int before = pending.size();
        for (const QString& name : qAsConst(placedFiles))
            pending.remove(name);
        if (pending.size() != before)
            setPendingAttachments(pending);
    }
    QDir(intake).removeRecursively();
    if (store)
        store->keepAwaitedArchives();
    if (!missing.isEmpty())
        m_failed = true;
    return missing;
}

QString ZNoteStoreCStorage::pendingAttachmentsFile() const
{
    const QString root = getStoreRootPath();
    return root.isEmpty() ? QString() : root + QStringLiteral("/logs/pendingattachments.txt");
}

// The file holds one name a line, followed by a tab and the uids of the
// records that asked for it, separated by commas; what it says is bounded
// and only names of files directly in attachments/ count. Names whose line
// could not be written are added from memory.
QMap<QString, QStringList> ZNoteStoreCStorage::pendingAttachments() const
{
    QMap<QString, QStringList> pending;
    QFile file;
    const QString path = pendingAttachmentsFile();
    if (!path.isEmpty() && ZRegularFile::open(file, path)) {
        while (!file.atEnd() && pending.size() < kMaxPendingAttachments) {
            QByteArray line = file.readLine(16384);
            if (line.endsWith('\n'))
                line.chop(1);
            const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
            const QString name = parts.first();
            if (!ZUid::isFileName(name))
                continue;
            QStringList& uids = pending[name];
            for (const QString& uid : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (ZUid::isFileName(uid) && !uids.contains(uid))
                    uids << uid;
            }
        }
    }
    for (auto it = m_pendingAttachments.cbegin(); it != m_pendingAttachments.cend(); ++it) {
        QStringList& uids = pending[it.key()];
        for (const QString& uid : it.value()) {
            if (!uids.contains(uid))
                uids << uid;
        }
    }
    return pending;
}

void ZNoteStoreCStorage::setPendingAttachments(const QMap<QString, QStringList>& pending)
{
    const QString path = pendingAttachmentsFile();
    if (path.isEmpty()) {
        m_pendingAttachments = pending;
        return;
    }
    if (pending.isEmpty()) {
        if (!QFile::exists(path) || QFile::remove(path)) {
            m_pendingAttachments.clear();
            return;
        }
        ZLOG_WARN() << "cannot remove:" << path;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray lines;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        lines += it.key().toUtf8() + '\t' + it.value().join(QLatin1Char(',')).toUtf8() + '\n';
    // Only as the store's own file: never through a link out of it.
    if (ZRegularFile::mayWriteOwn(path) && ZFileWriter::writeFile(path, lines)) {
        m_pendingAttachments.clear();
    } else {
        // Asked for again in this run at least.
        ZLOG_WARN() << "attachments still to come not kept:" << path;
        m_pendingAttachments = pending;
    }
}

void ZNoteStoreCStorage::keepPendingAttachments(const QStringList& names, const QHash<QString, QStringList>& wantedBy)
{
    QMap<QString, QStringList> pending = pendingAttachments();
    const QMap<QString, QStringList> before = pending;
    for (const QString& name : names) {
        if (!ZUid::isFileName(name))
            continue;
        QStringList& uids = pending[name];
        for (const QString& uid : wantedBy.value(name)) {
            if (!uids.contains(uid))
                uids << uid;
        }
    }
    if (pending != before)
        setPendingAttachments(pending);
}

QStringList ZNoteStoreCStorage::attachmentRecordNames() const
{
    QStringList names;
    if (!store)
        return names;
    for (ZExtData* record : store->queryExtDataBySrc(QString(), 6)) {
        QString dest = record->getDest();
        if (dest.endsWith(QLatin1Char('/')))
            dest.chop(1);
        names << dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1);
        record->deleteLater();
    }
    return names;
}

QStringList ZNoteStoreCStorage::takePendingAttachments(QHash<QString, QStringList>* wantedBy)
{
    QStringList names;
    const QMap<QString, QStringList> pending = pendingAttachments();
    if (pending.isEmpty() || !store)
        return names;
    // One whose record went meanwhile (the attachment was removed) is no
    // longer wanted, nor one here that no record which asked for it still
    // waits for. The others stay listed until they are here.
    const QStringList recorded = attachmentRecordNames();
    const QSet<QString> named(recorded.cbegin(), recorded.cend());
    const QString attachments = getStoreRootPath() + QStringLiteral("/attachments/");
    QMap<QString, QStringList> kept;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QString& name = it.key();
        if (!named.contains(name))
            continue;
        const QStringList naming = it.value().isEmpty() ? QStringList() : recordsNamingAttachment(name);
        QStringList waiting;
        for (const QString& uid : it.value()) {
            if (naming.contains(uid))
                waiting << uid;
        }
        const bool here = QFile::exists(attachments + name);
        if (here && waiting.isEmpty())
            continue;
        kept.insert(name, waiting);
        // One not here is asked of the cloud first, as every file a record
        // names and this copy lacks is (missingAttachments).
        if (here)
            names << name;
        if (wantedBy && !waiting.isEmpty())
            (*wantedBy)[name] << waiting;
    }
    if (kept != pending)
        setPendingAttachments(kept);
    return names;
}

QStringList ZNoteStoreCStorage::missingAttachments(ZCloudStorage* storage, const QStringList& wanted)
{
    QStringList names;
    if (!store || !storage)
        return names;
    const QString attachments = getStoreRootPath() + QStringLiteral("/attachments/");
    QSet<QString> seen(wanted.cbegin(), wanted.cend());
    int asked = 0;
    for (const QString& name : attachmentRecordNames()) {
        if (!ZUid::isFileName(name) || seen.contains(name) || QFileInfo::exists(attachments + name))
            continue;
        seen.insert(name);
        if (++asked > kMaxPendingAttachments)
            break;
        const int held = attachmentInCloud(storage, name, nullptr);
        // Each answer of the cloud lets events through: the store may be
        // unloaded, or the storage removed, meanwhile.
        if (!store || !store->isDatabaseOpen() || !storages.contains(storage)) {
            m_failed = true;
            return QStringList();
        }
        if (held < 0) {
            ZLOG_WARN() << "cloud not answering about an attachment:" << name;
            m_failed = true;
        } else if (held == 0) {
            ZLOG_WARN() << "attachment file neither here nor in the cloud:" << name;
            m_absentAttachments << name;
        } else {
            ZLOG_INFO() << "attachment file missing here, fetched:" << name;
            names << name;
        }
    }
    return names;
}

QStringList ZNoteStoreCStorage::downloadNotes(ZCloudStorage* storage, const QStringList& uids,
                                              const QStringList& attachments,
                                              const QHash<QString, QStringList>& wantedBy)
{
    // A note whose row went with the patches has no archive to fetch: the
    // cloud need not keep it.
    QStringList named;
    for (const QString& uid : uids) {
        ZNote* note = store ? store->loadNote(uid) : nullptr;
        if (note && (note->getContentType() & 1))
            named << uid;
        else if (store)
            store->endAwaiting(QStringList(uid));
    }
    // Canceled while the cloud answered: they come with the next round.
    if (m_cancelled) {
        keepPendingAttachments(attachments, wantedBy);
        return named;
    }
    const QString intake = newIntakeFolder();
    ZCloudThread* thread = new ZCloudThread;
    thread->tasks = intakeTasks(storage, folder, named, attachments, intake);
    // The runner ends within runThreadNow; its failures are read as it does.
    QStringList failed;
    const QMetaObject::Connection ended =
        connect(thread, &ZCloudThread::finished, this, [&failed, thread]() { failed = thread->failedDownloads; });
    runThreadNow(thread);
    disconnect(ended);
    return adoptDownloaded(intake, named, attachments, failed, wantedBy);
}

ZCloudThread* ZNoteStoreCStorage::startArchiveDownload(ZCloudStorage* storage, const QString& base,
                                                       const QStringList& uids, const QStringList& attachments,
                                                       const char* followUp, const QString& followUpArg)
{
    const QString intake = newIntakeFolder();
    ZCloudThread* thread = new ZCloudThread;
    thread->tasks = intakeTasks(storage, base, uids, attachments, intake);
    if (followUp) {
        thread->target = this;
        thread->method = QString::fromLatin1(followUp);
        thread->arg = followUpArg;
    }
    // Connected before the companion's own end of a runner, so that what it
    // reports counts the archives that did not go in; the follow-up runs
    // after the adoption.
    connect(thread, &ZCloudThread::finished, this, [this, thread, intake, uids, attachments]() {
        if (thread->cancelled) {
            QDir(intake).removeRecursively();
            // Asked for again by the next round, as a failed download is.
            keepPendingAttachments(attachments);
            return;
        }
        keepPendingDownloads(adoptDownloaded(intake, uids, attachments, thread->failedDownloads));
    });
    startThread(thread);
    return thread;
}

int ZNoteStoreCStorage::resendLostArchives(ZCloudStorage* storage)
{
    if (!store || !storage)
        return 0;
    // Each answer of the cloud lets events through: the user may unload the
    // store (its database closes) or remove the account meanwhile.
    const auto gone = [this, storage] { return !store || !store->isDatabaseOpen() || !storages.contains(storage); };
    const uint listingErrors = storage->errorCount();
    const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/notes")).toList();
    QHash<QString, qint64> sizes;
    bool sized = false; // the listing tells the files' sizes
    for (int i = 0; i < listing.size(); ++i) {
        ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i > 0 && !info->isDir() && !info->isDeleted()) {
            const QString path = info->path();
            sizes.insert(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), info->bytes());
            sized = sized || info->bytes() > 0;
        }
        info->deleteLater();
    }
    if (gone())
        return -1;
    // A listing holds at least the folder itself: an empty one was refused
    // (a server error, a folder too large to list). One the provider could
    // not finish may lack any archive. Neither vouches for what it lacks.
    const bool refused = listing.isEmpty();
    const bool unfinished = !refused && storage->errorCount() != listingErrors;
    if (refused)
        ZLOG_WARN() << "notes listing refused, archives asked of the cloud one by one";
    else if (unfinished)
        ZLOG_WARN() << "notes listing not finished, archives it lacks asked of the cloud one by one";
    // A provider may cut a long listing short: an archive absent from one
    // that long is asked of the cloud itself before it is taken as lost.
    const bool whole = !refused && !unfinished && sizes.size() < kWholeListing;
    // Notes changed here go with the check-in.
    const QStringList dirtyList = dirtyNoteList();
    const QSet<QString> dirty(dirtyList.begin(), dirtyList.end());
    const QHash<QString, QString> hashes = store->archiveNoteHashes();
    // What the cloud was found to hold is remembered for this storage and
    // folder only, and only while the row still names that archive.
    const QString where = QString::number(quintptr(storage)) + QLatin1Char(':') + folder;
    if (m_heldWhere != where) {
        m_heldInCloud.clear();
        m_heldWhere = where;
    }
    for (auto it = m_heldInCloud.begin(); it != m_heldInCloud.end();) {
        const int colon = it->indexOf(QLatin1Char(':'));
        if (hashes.value(it->left(colon)) != it->mid(colon + 1))
            it = m_heldInCloud.erase(it);
        else
            ++it;
    }
    QList<ZCloudTask*> tasks;
    QSet<QString> suspects;
    // Whatever ends the loop, this round's sightings are the next round's.
    auto keepSuspects = qScopeGuard([this, &suspects] { m_sizeSuspects = suspects; });
    int asked = 0;
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it) {
        // Or cancel the sync: nothing more is asked, and nothing is sent.
        if (m_cancelled)
            break;
        const QString& uid = it.key();
        if (it.value().isEmpty() || dirty.contains(uid) || store->awaitsArchive(uid))
            continue;
        const QString path = store->noteArchivePath(uid);
        const QFileInfo local(path);
        if (path.isEmpty() || !local.isFile())
            continue;
        const QString name = uid + QStringLiteral(".znf");
        const QString held = uid + QLatin1Char(':') + it.value();
        const auto listed = sizes.constFind(name);
        bool inCloud = listed != sizes.constEnd();
        qint64 cloudSize = inCloud ? listed.value() : -1;
        const bool ask = !inCloud && !whole;
        if (ask) {
            if (m_heldInCloud.contains(held))
                continue;
            if (asked >= kAskedPerRound) {
                // Asked in the next round, which follows at once.
                m_askMore = true;
                continue;
            }
        } else if (inCloud ? (!sized || cloudSize == local.size()) : !whole) {
            // A provider whose listing gives no sizes (every file at 0
            // bytes) tells only which archives it holds, not that one is cut.
            continue;
        }
        // Only the archive the row names goes up as the row's: one here
        // that is older or damaged stays here.
        if (ZNoteStoreWriter::archiveMd5(path) != it.value())
            continue;
        if (ask) {
            // The cloud is asked about this very archive, a bounded number
            // per round; one it holds at the row's size is not asked again.
            ++asked;
            const uint errorsBefore = storage->errorCount();
            const QVariantList answer = storage->requestMetadata(folder + QStringLiteral("/notes/") + name).toList();
            qint64 answeredSize = -1;
            bool answeredDir = false;
            for (int i = 0; i < answer.size(); ++i) {
                ZcsFileInfo* info = answer.at(i).value<ZcsFileInfo*>();
                if (!info)
                    continue;
                if (i == 0) {
                    answeredDir = info->isDir() || info->isDeleted();
                    answeredSize = info->bytes();
                }
                info->deleteLater();
            }
            if (gone()) {
                // Nothing more is asked or sent for a store unloaded, or an
                // account it no longer uses.
                ZLOG_INFO() << "archives not sent again: store unloaded or storage removed meanwhile";
                qDeleteAll(tasks);
                return -1;
            }
            // A request that failed says nothing of what the cloud holds:
            // the archive is asked again in a later round, nothing noted,
            // and the round does not end as done.
            if (storage->errorCount() != errorsBefore || answeredDir) {
                ZLOG_WARN() << "cloud not answering about a note archive:" << uid;
                m_failed = true;
                continue;
            }
            // Judged by size as a listing entry would be; an answer of its
            // own tells the size also where the listing did not.
            inCloud = !answer.isEmpty();
            if (inCloud && ((!sized && answeredSize <= 0) || answeredSize == local.size())) {
                m_heldInCloud.insert(held);
                continue;
            }
            cloudSize = inCloud ? answeredSize : -1;
        }
        // An archive of another size may be another copy's newer one, sent
        // ahead of the version that names it: only one still the same at
        // the next round in step with the same version is taken as damaged.
        // So is one the cloud answered it does not hold: another copy may be
        // sending it just now.
        if (inCloud || ask) {
            const QString seen = QStringLiteral("%1:%2:%3").arg(uid).arg(cloudSize).arg(lastVer);
            suspects.insert(seen);
            if (!m_sizeSuspects.contains(seen)) {
                // The cloud may lack the row's archive: not a round done.
                m_failed = true;
                continue;
            }
        }
        ZLOG_WARN() << "note archive missing or damaged in the cloud, sent again:" << uid;
        ZCloudTask* task = new ZCloudTask;
        task->type = ZCloudTask::Upload;
        task->localPath = path;
        task->cloudPath = folder + QStringLiteral("/notes");
        tasks << task;
        // Bounded per round; the rest go with the next ones, and until
        // then the round is not done.
        if (tasks.size() >= kResentPerRound) {
            m_failed = true;
            break;
        }
    }
    if (m_cancelled) {
        qDeleteAll(tasks);
        return -1;
    }
    if (tasks.isEmpty())
        return 0;
    const int sent = tasks.size();
    ZcsTransation* transation = new ZcsTransation(this);
    transation->title = QStringLiteral("archives");
    transation->tasks = tasks;
    startTransation(transation);
    return sent;
}

int ZNoteStoreCStorage::checkoutCloud()
{
    if (storages.isEmpty())
        return -1;
    ZCloudStorage* storage = storages.first();
    const int fetched = fetchVerHistoryFromCloud(storage, folder);
    // Canceled while the cloud answered: nothing is taken in.
    if (m_cancelled)
        return -1;
    const uint current = storeVersion(store);

    if (fetched < 0) {
        // A store may start the cloud folder (a new store, or one moved to
        // a storage its first upload never reached) only when it is really
        // empty: a summary that came down unreadable, or a folder holding
        // versions without one, is not.
        bool occupied = QFile::exists(getStoreRootPath() + QStringLiteral("/cache/summary.json"));
        const uint listingErrors = storage->errorCount();
        const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/revisions")).toList();
        // A listing holds at least the folder itself: an empty one failed,
        // and one the provider could not finish may lack any version;
        // neither says what the cloud holds.
        if (listing.isEmpty() || storage->errorCount() != listingErrors) {
            for (const QVariant& item : listing) {
                if (ZcsFileInfo* info = item.value<ZcsFileInfo*>())
                    info->deleteLater();
            }
            ZLOG_WARN() << "get version error:" << fetched << "revisions listing failed";
            return -1;
        }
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
        // The folder holds no full version: the check-in publishes one.
        if (!verHistory.isEmpty())
            ZLOG_INFO() << "cloud folder empty, the store goes up whole:" << int(current);
        verHistory.clear();
    }

    const uint newestFull = verHistory.isEmpty() ? current : verHistory.last();
    // This copy's version number no longer names the cloud's content.
    const bool versionTaken = m_fullDownloadDue || QFile::exists(fullVersionDuePath());
    // Or the store shows a snapshot: the cloud's version comes back as Back
    // to Last brings it, whatever the snapshot's number, and the changes
    // here are judged against the versions they were made on. Or changes
    // made here wait aside, kept while a full version replaced the database
    // and not put back over it (the disk was full, or the program ended):
    // the version comes again and they go back over it, as its road does.
    const bool owed = owesKeptJournals();
    if ((versionTaken || showsSnapshot() || owed) && fetched == 0 && newestFull > 0 && !verHistory.isEmpty()) {
        m_fullDownloadDue = false;
        ZLOG_INFO() << (versionTaken ? "store version taken by another copy,"
                                     : owed ? "changes here wait aside," : "store shows a snapshot,")
                    << "full version" << int(newestFull) << "comes down";
        // The window lets go of the store's notes before the database goes,
        // however quickly the full version comes.
        beforeSyncStore(QVariant());
        int result = 0;
        QMetaObject::invokeMethod(this, "downloadFull", Qt::DirectConnection, Q_RETURN_ARG(int, result));
        // Not in place: the number still names another copy's content, and
        // the next round asks for the full version again.
        if (versionTaken && result < 0)
            m_fullDownloadDue = true;
        else if (versionTaken)
            QFile::remove(fullVersionDuePath());
        return result < 0 ? -1 : 0;
    }
    if (owed) {
        // No full version to put them back over: no round is done while
        // they wait.
        ZLOG_ERROR() << "changes kept here wait aside, no full version to take:" << int(newestFull);
        return -1;
    }
    if (current >= lastVer) {
        ZLOG_INFO() << (store ? store->getStoreName() : QString()) << ":last version=>" << int(lastVer);
        // Archives an earlier round could not bring down whole come now.
        const QStringList pending = m_pendingDownloads;
        m_pendingDownloads.clear();
        m_pendingSet.clear();
        QHash<QString, QStringList> wantedBy;
        QStringList files = takePendingAttachments(&wantedBy);
        files += missingAttachments(storage, files);
        if (!pending.isEmpty() || !files.isEmpty())
            keepPendingDownloads(downloadNotes(storage, pending, files, wantedBy));
        return 0;
    }

    if (lastVer - current <= kFullVersionGap || newestFull <= current) {
        // Where the chain ends is judged here; every other failure of the
        // application stands.
        bool chainEnded = false;
        ZNoteStoreDiff* diff = applyPatch(storage, folder, current, lastVer, true, &chainEnded);
        const uint reached = storeVersion(store);
        if (diff->isFailed()) {
            // Nothing went in: the round is tried again as it is.
            diff->deleteLater();
            m_failed = true;
            return -1;
        }
        if (reached < lastVer && newestFull > reached) {
            // The patches that would bridge the gap are gone (a full upload
            // pruned them) or broken: the newest full version brings the
            // store up instead.
            ZLOG_INFO() << "patches end at" << int(reached) << "full version" << int(newestFull);
            diff->deleteLater();
            // Where the patches end is no failure of the round: the full
            // version tells whether the store reaches the cloud's version.
        } else {
            ZStopPoint::reach("patches-replayed");
            QStringList notes = diff->noteList;
            for (const QString& uid : qAsConst(m_pendingDownloads)) {
                if (!notes.contains(uid))
                    notes << uid;
            }
            m_pendingDownloads.clear();
            m_pendingSet.clear();
            QStringList files;
            QHash<QString, QStringList> wantedBy;
            for (const QString& uid : qAsConst(diff->attachList)) {
                ZExtData* record = store->loadExtData(uid);
                if (!record)
                    continue;
                QString dest = record->getDest();
                record->deleteLater();
                if (dest.endsWith(QLatin1Char('/')))
                    dest.chop(1);
                const QString name = dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1);
                if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
                    continue;
                wantedBy[name] << uid;
                if (!files.contains(name))
                    files << name;
            }
            diff->deleteLater();
            for (const QString& name : takePendingAttachments(&wantedBy)) {
                if (!files.contains(name))
                    files << name;
            }
            files += missingAttachments(storage, files);
            // Listed before they come: a copy ended meanwhile asks for them
            // at its next start.
            keepPendingAttachments(files, wantedBy);
            ZStopPoint::reach("attachments-awaited");
            int started = notes.size() + files.size();
            if (started > 0)
                keepPendingDownloads(downloadNotes(storage, notes, files, wantedBy));
            if (reached < lastVer) {
                // The chain ends early and no full version bridges the rest:
                // the store keeps the version it really reached.
                ZLOG_WARN() << "store stays behind the cloud:" << int(reached) << int(lastVer);
                m_failed = true;
                return -1;
            }
            return started > 0 ? started : 1;
        }
    }

    beforeSyncStore(QVariant());
    int result = 0;
    QMetaObject::invokeMethod(this, "downloadFull", Qt::DirectConnection, Q_RETURN_ARG(int, result));
    if (result < 0)
        m_failed = true;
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
        m_failed = true;
        return -1;
    }

    // No cloud lock: when another copy published since the check-out, this
    // round leaves the journal alone and the next one takes that version
    // first. The round is not finished: its changes are still to go.
    if (!storages.isEmpty()) {
        uint cloudLast = 0;
        QList<uint> cloudHistory;
        const bool read = readSummary(storages.first(), folder, &cloudLast, &cloudHistory);
        if (roundCancelled())
            return 0;
        if ((read && cloudLast > lastVer) || (!read && m_summaryRead)) {
            ZLOG_INFO() << "cloud changed during sync, check-in deferred:" << int(cloudLast);
            m_failed = true;
            return 0;
        }
    }

    // A note edited here on an archive older than its row: the version the
    // row names comes down and is kept before this copy's edit goes out
    // over it.
    if (store->hasSupersededArchives()) {
        ZLOG_INFO() << "check-in waits for archives an edit here replaced unseen";
        m_failed = true;
        return 0;
    }

    const bool needFull = verHistory.isEmpty() || (lastVer > verHistory.last() && lastVer - verHistory.last() > kFullVersionGap);
    // A full version is packed from what the store has committed: not while
    // a write of its own is still open.
    if (needFull && store->writeDepth() > 0) {
        ZLOG_INFO() << "check-in waits, a write of the store is open";
        m_failed = true;
        return 0;
    }
    const uint from = current == 0 ? 1 : current;
    const uint known = lastVer;
    const QList<uint> history = verHistory;
    askLaggingArchives();
    const QStringList notes = dirtyNoteList();
    if (!archivesSendable(notes))
        return -1;
    const QString root = getStoreRootPath();
    // The version is recorded for its give-back before anything numbers
    // it: a copy ended at any later step takes it back at its next round.
    const QString title = QString::number(lastVer + 1);
    const QString out = outgoingFolder(root, title);
    const QString entry = QStringLiteral("%1.%2").arg(from).arg(lastVer + 1);
    ZRegularFile::removeOwnFolder(out);
    if (!recordUnpublished(from, lastVer + 1, entry + QStringLiteral(".zip"), notes)) {
        m_failed = true;
        return -1;
    }
    ZStopPoint::reach("checkin-recorded");
    const QString patch = store->dumpHistory(int(lastVer));
    ZStopPoint::reach("checkin-dumped");
    QString journal; // this version's journal, kept until it is published
    if (!patch.isEmpty()) {
        if (!QFile::exists(patch)) {
            // The dump was abandoned: the journal is as it was.
            ZLOG_WARN() << "zip file error: " << patch + QStringLiteral(".zip");
            dropUnpublished(title);
            m_failed = true;
            return -1;
        }
        const QString name = QFileInfo(patch).fileName();
        journal = out + QLatin1Char('/') + name + QStringLiteral(".zip");
        if (!ZZipEngine::appendFileToArchive(journal, patch, name)) {
            ZLOG_WARN() << "zip file error: " << journal;
            // Nothing is numbered: the journal goes back where it was.
            if (store->restoreHistory(patch, QString::number(from))) {
                QFile::remove(patch);
                dropUnpublished(title);
            } else {
                // Its rows stay with the version, unpacked, for the next
                // round to take back.
                QFile::remove(journal);
                // Not moved, it stays where the dump put it, which the
                // give-back reads too.
                const QString kept = out + QLatin1Char('/') + name;
                if (!ZRegularFile::moveToFreeName(patch, kept))
                    ZLOG_ERROR() << "journal not kept:" << patch << kept;
                leaveForReturn(title);
            }
            m_failed = true;
            return -1;
        }
        ZStopPoint::reach("checkin-packed");
        // A full version gives its journal back should it not be published.
        if (!needFull)
            QFile::remove(patch);
        ++lastVer;
        if (needFull)
            verHistory.append(lastVer);
    } else {
        if (!needFull) {
            dropUnpublished(title);
            // A runner still at work (archives coming down or going up
            // again) tells the round's outcome when it ends.
            if (!m_failed && !m_askMore && threads.isEmpty() && transations.isEmpty())
                manager->reportSyncRound(this, false);
            return 0;
        }
        // No journal goes with this version.
        if (!keepUnpublished(out, from, lastVer + 1, QString(), notes)) {
            dropUnpublished(title);
            m_failed = true;
            return -1;
        }
        ++lastVer;
        verHistory.append(lastVer);
    }
    ZLOG_DEBUG() << "needFullVer " << (needFull ? "true" : "false");

    if (needFull) {
        // The packed database names the version it is published as.
        int result = -1;
        if (store->setSetting(QStringLiteral("store_ver"), QString::number(lastVer))) {
            ZStopPoint::reach("full-numbered");
            QMetaObject::invokeMethod(this, "uploadFull", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                      Q_ARG(QList<ZCloudTask*>, QList<ZCloudTask*>()));
        } else {
            ZLOG_ERROR() << "store version not written:" << lastVer;
        }
        if (result >= 0) {
            // Every note archive goes up with the full version; should its
            // upload fail, the dirty notes come back with the version it
            // numbered.
            clearDirtyNotes();
            if (!patch.isEmpty())
                QFile::remove(patch);
            return result;
        }
        // Not published: nothing went up, and the store takes its version
        // back, journal and all, for the next round to publish.
        lastVer = known;
        verHistory = history;
        m_failed = true;
        if (!patch.isEmpty() && !store->restoreHistory(patch, QString::number(from))) {
            // The journal stays with the version it numbered, which the next
            // round takes back before anything else.
            leaveForReturn(title);
            return -1;
        }
        if (patch.isEmpty() && !store->setSetting(QStringLiteral("store_ver"), QString::number(from))) {
            // The next round puts it back before anything else.
            ZLOG_ERROR() << "store version not put back:" << from;
            leaveForReturn(title);
            return -1;
        }
        QFile::remove(patch);
        dropUnpublished(title);
        return -1;
    }

    const QString summary = out + QStringLiteral("/summary.json");
    const bool summaryWritten = writeSummary(summary);
    ZStopPoint::reach("checkin-summary");
    if (!summaryWritten) {
        // Without its summary the version is not published: nothing of it
        // goes up, and its record and pending log stay for the next round,
        // which gives it back before anything else.
        lastVer = known;
        m_failed = true;
        m_failReason = tr("Sync failed: \"%1\" could not be written (is the disk full?); the changes made here go "
                          "out at the next sync. Make room on the disk, then sync again.")
                           .arg(QDir::toNativeSeparators(summary));
        return -1;
    }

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
    upload(journal, folder + QStringLiteral("/revisions"));
    for (const QString& uid : dirtyNoteList()) {
        const QString file = store->noteArchivePath(uid);
        if (!file.isEmpty() && QFile::exists(file))
            upload(file, folder + QStringLiteral("/notes"));
    }
    upload(summary, folder + QStringLiteral("/revisions"));
    clearDirtyNotes();
    ZLOG_DEBUG() << "taskList " << tasks.size();

    ZcsTransation* transation = new ZcsTransation(this);
    transation->title = title;
    transation->tasks = tasks;
    startTransation(transation);
    ZStopPoint::reach("checkin-logged");
    watchPublish(transation);
    return 0;
}

// What a version this copy numbered needs to go back into the journal when
// its publication fails: the version it starts from, the archive of its
// journal rows (none when the journal was empty) and the notes it carries.
bool ZNoteStoreCStorage::keepUnpublished(const QString& out, uint from, uint to, const QString& journal,
                                         const QStringList& notes)
{
    // The folder is the store's own: a link standing at its name goes.
    ZRegularFile::makeWayForOwnFolder(out);
    QVariantMap record;
    record.insert(QStringLiteral("from"), from);
    record.insert(QStringLiteral("to"), to);
    record.insert(QStringLiteral("journal"), journal.isEmpty() ? QString() : QFileInfo(journal).fileName());
    record.insert(QStringLiteral("notes"), notes);
    if (ZFileWriter::writeOwnFile(out + QStringLiteral("/pending.json"), ZJsonParser::serialize(record)))
        return true;
    ZLOG_ERROR() << "cannot keep the unpublished version:" << out;
    return false;
}

// Written before anything numbers version to: its record and a pending log
// that names it, so that whatever ends this process before the version is
// published, the next round gives it back. False, with neither left, when
// they cannot be written.
bool ZNoteStoreCStorage::recordUnpublished(uint from, uint to, const QString& journal, const QStringList& notes)
{
    const QString title = QString::number(to);
    const QString out = outgoingFolder(getStoreRootPath(), title);
    if (keepUnpublished(out, from, to, journal, notes)) {
        ZcsTransation mark(this);
        mark.title = title;
        mark.dumpToLog();
        if (QFile::exists(mark.logFilePath()))
            return true;
        ZLOG_ERROR() << "cannot log the unpublished version:" << mark.logFilePath();
    }
    QFile::remove(out + QStringLiteral("/pending.json"));
    return false;
}

// A version recorded and then not numbered after all: its log goes first,
// so that no log is ever left naming a version without its record.
void ZNoteStoreCStorage::dropUnpublished(const QString& title)
{
    const QString root = getStoreRootPath();
    QFile::remove(root + QStringLiteral("/cache/") + title + QStringLiteral(".log"));
    ZRegularFile::removeOwnFolder(outgoingFolder(root, title));
}

// A version whose journal could not go back at once: its folder stays, and a
// pending log names it for returnUnpublishedVersions().
void ZNoteStoreCStorage::leaveForReturn(const QString& title)
{
    const QString out = outgoingFolder(getStoreRootPath(), title);
    if (!QFile::exists(out + QStringLiteral("/pending.json"))) {
        ZLOG_ERROR() << "journal not returned, and not kept for the next round:" << out;
        return;
    }
    ZcsTransation mark(this);
    mark.title = title;
    mark.dumpToLog();
    if (QFile::exists(mark.logFilePath()))
        ZLOG_ERROR() << "journal not returned, kept for the next round in:" << out;
    else
        ZLOG_ERROR() << "journal not returned, and not kept for the next round:" << out;
}

bool ZNoteStoreCStorage::returnUnpublishedVersions()
{
    const QString root = getStoreRootPath();
    if (root.isEmpty() || !store)
        return true;
    QSet<QString> running;
    for (ZcsTransation* transation : qAsConst(transations))
        running.insert(transation->title);
    QList<uint> versions;
    for (const QString& title : pendingLogTitles(root, nullptr)) {
        bool number = false;
        const uint version = title.toUInt(&number);
        if (number && !running.contains(title)
            && QFile::exists(outgoingFolder(root, title) + QStringLiteral("/pending.json")))
            versions << version;
    }
    // Newest first: each one's rows go in front of those returned before.
    std::sort(versions.begin(), versions.end(), std::greater<uint>());
    bool ok = true;
    for (uint version : qAsConst(versions)) {
        const QString title = QString::number(version);
        const QString out = outgoingFolder(root, title);
        QFile file(out + QStringLiteral("/pending.json"));
        bool parsed = file.open(QIODevice::ReadOnly);
        const QVariantMap record = parsed ? ZJsonParser::parse(QString::fromUtf8(file.readAll()), parsed).toMap()
                                          : QVariantMap();
        file.close();
        const uint from = record.value(QStringLiteral("from")).toUInt();
        const QString journal = record.value(QStringLiteral("journal")).toString();
        if (!parsed || from == 0 || from >= version || record.value(QStringLiteral("to")).toUInt() != version
            || (!journal.isEmpty() && journal != QStringLiteral("%1.%2.zip").arg(from).arg(version))) {
            ZLOG_ERROR() << "unpublished version unreadable:" << out;
            ok = false;
            continue;
        }
        // Its notes go with whatever version takes its place: listed again
        // first, so that no step below can lose them.
        for (const QVariant& uid : record.value(QStringLiteral("notes")).toList()) {
            if (ZUid::isFileName(uid.toString()))
                addDirtyNote(uid.toString());
        }
        ZStopPoint::reach("giveback-listed");
        // Its patch may be up with no summary naming it: it goes, so that
        // the version taking its place publishes the name once.
        if (!journal.isEmpty() && !storages.isEmpty())
            dropOwnRevision(storages.first(), out + QLatin1Char('/') + journal, version);
        // The store holds the version's number exactly while its journal
        // rows are with the version, not in the journal: the dump and the
        // return each change both in one commit. At the number it started
        // from, the store never numbered the version (the process ended
        // before the dump's commit) or has its rows back already.
        const uint now = storeVersion(store);
        const QString entry = QStringLiteral("%1.%2").arg(from).arg(version);
        if (!journal.isEmpty() && now != from) {
            const QString database = out + QLatin1Char('/') + entry;
            // A journal that could not be packed was kept unpacked; one the
            // process did not get to pack is still where the dump put it.
            const QString archive = out + QLatin1Char('/') + journal;
            const QString dumped = root + QStringLiteral("/cache/") + entry;
            QString source = database;
            bool readable = true;
            if (QFile::exists(archive))
                readable = extractArchiveEntry(archive, entry, database);
            else if (!QFile::exists(database))
                source = dumped;
            if (now != version)
                ZLOG_WARN() << "store version moved past an unpublished version:" << int(version);
            if (!readable || !store->restoreHistory(source, now == version ? QString::number(from) : QString())) {
                ZLOG_ERROR() << "unpublished version not returned to the journal:" << out;
                ok = false;
                continue;
            }
        } else if (journal.isEmpty() && now == version) {
            if (!store->setSetting(QStringLiteral("store_ver"), QString::number(from))) {
                ZLOG_ERROR() << "store version not put back:" << from;
                ok = false;
                continue;
            }
        } else if (now != from && now != version) {
            ZLOG_WARN() << "store version moved past an unpublished version:" << int(version);
        }
        ZStopPoint::reach("giveback-returned");
        QFile::remove(root + QStringLiteral("/cache/") + title + QStringLiteral(".log"));
        ZStopPoint::reach("giveback-unlogged");
        QFile::remove(root + QStringLiteral("/cache/") + entry);
        ZRegularFile::removeOwnFolder(out);
        ZLOG_INFO() << "unpublished version goes out again after the check-out:" << int(version);
    }
    return ok;
}

bool ZNoteStoreCStorage::mayRepublish(const QString& title)
{
    bool number = false;
    const uint version = title.toUInt(&number);
    if (!number || storages.isEmpty())
        return true;
    uint cloudLast = 0;
    QList<uint> cloudHistory;
    // Asked of the storage the summary was read from: the list may empty
    // while a request waits.
    ZCloudStorage* storage = storages.first();
    if (!readSummary(storage, folder, &cloudLast, &cloudHistory)) {
        // Without the cloud's version a full upload could take it back,
        // unless the cloud really holds no summary yet.
        bool noSummary = false;
        const uint listingErrors = storage->errorCount();
        const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/revisions")).toList();
        for (int i = 0; i < listing.size(); ++i) {
            ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
            if (!info)
                continue;
            if (i == 0)
                noSummary = true;
            else if (!info->isDeleted() && info->path().endsWith(QLatin1String("/summary.json")))
                noSummary = false;
            info->deleteLater();
        }
        // A listing the provider could not finish may lack the summary.
        if (noSummary && storage->errorCount() == listingErrors)
            return true;
        ZLOG_WARN() << "pending full upload waits, cloud version unknown:" << title;
        m_failed = true;
        return false;
    }
    if (cloudLast < version)
        return true;
    // Another copy published this number or a later one: the upload would
    // take the cloud back. Its version goes, and the store comes up to the
    // cloud's newest full version with its own journal kept.
    ZLOG_WARN() << "pending full upload outdated, dropped:" << title << int(cloudLast);
    // Noted on disk before the log goes: ended before the full version is
    // in, the next start still knows its number names another copy's.
    if (!ZFileWriter::writeOwnFile(fullVersionDuePath(), title.toUtf8()))
        ZLOG_ERROR() << "full version due not noted:" << fullVersionDuePath();
    QFile::remove(getStoreRootPath() + QStringLiteral("/cache/") + title + QStringLiteral(".log"));
    ZStopPoint::reach("republish-dropped");
    m_fullDownloadDue = true;
    return false;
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
            ZRegularFile::removeOwnFolder(out);
        else
            m_publishFailed = true;
        if (m_publishing > 0)
            return;
        startDueForce();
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
    m_roundDue = false;
    ZcsManager* manager = ZcsManager::getInstance();
    if (storages.isEmpty()) {
        dropDueForce();
        reportNoStorage();
        return -1;
    }
    if (isSyncing()) {
        // One re-run after the running synchronisation stands for every
        // request that arrives meanwhile.
        ZLOG_DEBUG() << "sync queued behind the running one";
        m_syncAgain = true;
        return 0;
    }
    // No round while the store does not hold its own database.
    if (!ownDatabaseInPlace()) {
        ZLOG_WARN() << "no sync: the store's own database is not back in place";
        const QString reason = m_failReason;
        dropDueForce();
        manager->reportSyncRound(this, true);
        manager->showCloudStatus(reason, ZcsManager::StatusFailed);
        m_failReason.clear();
        return -1;
    }
    m_syncing = true;
    m_cancelled = false;
    beginRoundErrors();
    if (checkAvailable() == 0) {
        m_syncing = false;
        dropDueForce();
        // Nothing went up or came down: not a round that is done.
        manager->reportSyncRound(this, true);
        manager->showCloudStatus(tr("Sync failed: no cloud storage of the store answers. Check the network "
                                    "connection, then sync again."),
                                 ZcsManager::StatusFailed);
        return -2;
    }

    // Versions this copy numbered and could not publish go back into the
    // journal: after the check-out they go out under the next free number,
    // whatever other copies published meanwhile.
    if (!returnUnpublishedVersions()) {
        ZLOG_WARN() << "no sync this round: unpublished versions not returned";
        m_failed = true;
        m_syncing = false;
        dropDueForce();
        finishIfIdle(false);
        return 0;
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

    manager->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    const int out = checkoutCloud();
    ZLOG_DEBUG() << "checkout time:" << clock.restart();
    if (roundCancelled()) {
        // Nothing is checked in.
    } else if (out < 0) {
        ZLOG_WARN() << "check-out failed, no check-in this round";
        m_failed = true;
    } else {
        // In step with the cloud: what other copies cannot get from it,
        // this copy holds, goes up again.
        bool cut = false;
        if (!storages.isEmpty() && storeVersion(store) >= lastVer)
            cut = resendLostArchives(storages.first()) < 0;
        if (roundCancelled()) {
            // Nothing is checked in.
        } else if (cut || !store || !store->isDatabaseOpen()) {
            // Unloaded (its database closed), or without the storage it
            // checked out from, while the cloud answered: nothing is checked
            // in for it this round.
            m_failed = true;
        } else if (checkinCloud() < 0) {
            m_failed = true;
        }
    }
    ZLOG_DEBUG() << "checkin time:" << clock.elapsed();
    endSyncing();
    return 0;
}

bool ZNoteStoreCStorage::roundCancelled()
{
    if (!m_cancelled)
        return false;
    ZLOG_INFO() << "sync canceled, the round stops:" << folder;
    m_failed = true;
    // What went wrong besides is told first.
    if (m_failReason.isEmpty())
        m_failReason = tr("Canceled");
    return true;
}

void ZNoteStoreCStorage::dropDueForce()
{
    if (!m_forceDue)
        return;
    ZLOG_WARN() << "the round a Force Upload waited for did not run, it is not made:" << folder;
    m_forceDue = false;
    // What it waited for is told now: it did not go up.
    m_failed = true;
    finishIfIdle(false);
}

void ZNoteStoreCStorage::endSyncing()
{
    m_syncing = false;
    finishIfIdle(true);
    if (m_publishing == 0)
        startDueForce();
    if (m_syncAgain && m_publishing == 0) {
        m_syncAgain = false;
        QTimer::singleShot(1, this, SLOT(syncAll()));
    }
}
