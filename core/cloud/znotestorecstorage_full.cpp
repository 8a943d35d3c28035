// Full versions of a store: the upload of the whole store database with
// every note archive, the forced upload, the full download that replaces the
// local database by the cloud's newest full version, and the download of
// given note archives.
#include "znotestorecstorage.h"

#include <limits>

#include "archive.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zfilewriter.h"
#include "zjournaltextparser.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "znote.h"
#include "zregularfile.h"
#include "zstoppoint.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>

namespace {

const char kUnsentPrefix[] = "unsent-";
const char kUnsentSuffix[] = ".patch";
const char kSnapshotBase[] = "before-snapshot.journal";
const char kOnSnapshot[] = "showing-snapshot";
// Replayed before every other kept journal: the name sorts first.
const char kSwallowed[] = "unsent-0-snapshot.patch";

// A note row of the journal that changes nothing but what a copy works out
// for itself when it shows the note: its preview text and the time of that
// write.
bool onlyPreviewChanged(const QString& left, const QString& right)
{
    ZJournalTextParser::Values before;
    ZJournalTextParser::Values after;
    if (!ZJournalTextParser(left).parseAssignmentForm(before) || !ZJournalTextParser(right).parseAssignmentForm(after)
        || before.columns.size() != after.columns.size())
        return false;
    for (int i = 0; i < after.columns.size(); ++i) {
        const QString& column = after.columns.at(i);
        if (column.compare(QLatin1String("digest"), Qt::CaseInsensitive) == 0
            || column.compare(QLatin1String("modifytime"), Qt::CaseInsensitive) == 0)
            continue;
        const int at = before.indexOf(column);
        if (at < 0 || before.values.at(at) != after.values.at(i))
            return false;
    }
    return true;
}

// Takes the rows onlyPreviewChanged finds out of a kept journal file.
void dropPreviewRows(const QString& file)
{
    static int connections = 0;
    const QString name = QStringLiteral("preview-rows-%1").arg(++connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            QVariantList ids;
            if (query.exec(QStringLiteral("SELECT id, [left], [right] FROM history WHERE tablename='note' AND type=2"))) {
                while (query.next()) {
                    if (onlyPreviewChanged(query.value(1).toString(), query.value(2).toString()))
                        ids << query.value(0);
                }
            }
            query.finish();
            for (const QVariant& id : qAsConst(ids)) {
                query.prepare(QStringLiteral("DELETE FROM history WHERE id=?"));
                query.addBindValue(id);
                if (!query.exec())
                    ZLOG_WARN() << "preview row kept:" << query.lastError().text();
            }
            if (!ids.isEmpty())
                ZLOG_INFO() << "rows of the snapshot's previews not replayed:" << ids.size();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The tables and uids a kept journal file has rows of, as "table/uid".
bool journalKeys(const QString& file, QSet<QString>* keys)
{
    static int connections = 0;
    const QString name = QStringLiteral("journal-keys-%1").arg(++connections);
    bool read = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            read = query.exec(QStringLiteral("SELECT DISTINCT tablename, uuid FROM history"));
            while (read && query.next())
                keys->insert(query.value(0).toString() + QLatin1Char('/') + query.value(1).toString());
            read = read && query.lastError().type() == QSqlError::NoError;
            if (!read)
                ZLOG_WARN() << "kept journal unreadable:" << query.lastError().text() << file;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return read;
}

// A copy at target of the journal kept when the store left the cloud's
// version, holding only the rows whose table and uid no row of the kept
// journals (others) names: changes made here before the switch to items
// the snapshot did not hold, which the snapshot's journal could not take
// over. The rows of link tables are numbered by each copy and stay out.
// No file when there are none; false when it could not be written.
bool keepRowsOfMissingItems(const QString& base, const QStringList& others, const QString& target)
{
    QFile::remove(target);
    QSet<QString> named;
    for (const QString& other : others) {
        if (!journalKeys(other, &named))
            return false;
    }
    if (!QFile::copy(base, target))
        return false;
    static int connections = 0;
    const QString name = QStringLiteral("missing-items-%1").arg(++connections);
    bool written = false;
    int left = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(target);
        if (db.open() && db.transaction()) {
            QSqlQuery query(db);
            QVariantList ids;
            written = query.exec(QStringLiteral("SELECT id, tablename, uuid FROM history"));
            while (written && query.next()) {
                const QString table = query.value(1).toString();
                const bool link = table == QLatin1String("relation") || table == QLatin1String("taggroup")
                                  || table == QLatin1String("metadata");
                if (link || named.contains(table + QLatin1Char('/') + query.value(2).toString()))
                    ids << query.value(0);
                else
                    ++left;
            }
            written = written && query.lastError().type() == QSqlError::NoError;
            query.finish();
            for (int i = 0; written && i < ids.size(); ++i) {
                query.prepare(QStringLiteral("DELETE FROM history WHERE id=?"));
                query.addBindValue(ids.at(i));
                written = query.exec();
            }
            if (!written)
                ZLOG_WARN() << "rows of items missing from the snapshot:" << query.lastError().text();
            written = written ? db.commit() : (db.rollback(), false);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!written || left == 0)
        QFile::remove(target);
    if (written && left > 0)
        ZLOG_INFO() << "changes to items the snapshot did not hold, kept for the way back:" << left;
    return written;
}

// Empties the journal of a database file no connection of the store holds,
// and puts it in the store's journal mode, the write-ahead log: the store
// reopened on it after the swap then writes nothing to switch it (the disk
// may have no room left by then). False when the file cannot be written; a
// database without a journal table has nothing to clear.
bool clearPackedJournal(const QString& file)
{
    static int connections = 0;
    const QString name = QStringLiteral("packed-journal-%1").arg(++connections);
    bool cleared = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            const bool hasJournal =
                query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='history'"))
                && query.next() && query.value(0).toInt() > 0;
            const bool read = query.lastError().type() == QSqlError::NoError;
            query.finish();
            cleared = read && (!hasJournal || query.exec(QStringLiteral("DELETE FROM history")));
            if (!cleared)
                ZLOG_WARN() << "packed journal:" << query.lastError().text();
            query.finish();
            if (cleared) {
                cleared = query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && query.next()
                          && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
                if (!cleared)
                    ZLOG_WARN() << "full version not put in write-ahead log mode:" << query.lastError().text();
                query.finish();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return cleared;
}

ZCloudTask* makeTask(int type, const QString& localPath, const QString& cloudPath, ZCloudStorage* storage)
{
    ZCloudTask* task = new ZCloudTask;
    task->type = type;
    task->localPath = localPath;
    task->cloudPath = cloudPath;
    task->storage = storage;
    return task;
}

// The summary of a full version: the four keys in the map's (ascending)
// order; false when it could not be written whole.
bool writeVersionSummary(const QString& path, uint lastVer, uint noteSum, const QList<uint>& verHistory)
{
    QVariantList history;
    for (uint ver : verHistory)
        history << QString::number(ver);
    QVariantMap summary;
    summary.insert(QStringLiteral("datatime"), QDateTime::currentMSecsSinceEpoch());
    summary.insert(QStringLiteral("lastVer"), lastVer);
    summary.insert(QStringLiteral("noteSum"), noteSum);
    summary.insert(QStringLiteral("verHistory"), history);
    if (ZFileWriter::writeOwnFile(path, ZJsonParser::serialize(summary)))
        return true;
    ZLOG_ERROR() << "verhistory write failed.";
    return false;
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The version a revision file leads to: "<n>.zip" a full version, "<from>.
// <to>.zip" a patch. False for any other name.
bool revisionLeadsTo(const QString& name, uint* to)
{
    if (!name.endsWith(QLatin1String(".zip")))
        return false;
    const QString base = name.chopped(4);
    bool number = false;
    *to = base.toUInt(&number);
    return number || ZNoteStoreCStorage::parsePatchName(base, nullptr, to);
}

} // namespace

bool ZNoteStoreCStorage::archivesSendable(const QStringList& uids)
{
    for (const QString& uid : uids) {
        const QString path = store ? store->noteArchivePath(uid) : QString();
        const QFileInfo info(path);
        if (path.isEmpty() || info.isFile() || (!info.exists() && !info.isSymLink()))
            continue;
        // Only a note whose body is in its archive has one to send.
        ZNote* note = store->loadNote(uid);
        if (!note || !(note->getContentType() & 1))
            continue;
        ZLOG_ERROR() << "note archive is no file, the version is not published:" << path;
        m_failed = true;
        m_failReason = tr("Sync failed: the note \"%1\" cannot be sent: in the place of its file %2 stands %3. "
                          "Nothing was sent. Bring the note's file back there (or delete the note), then sync "
                          "again.")
                           .arg(note->getName(), QDir::toNativeSeparators(path),
                                info.isSymLink() ? tr("a link that leads to no file") : tr("something that is no file"));
        return false;
    }
    return true;
}

// Archive of version ver, every note archive and the summary, in that order;
// each task for storage (none: every storage of the transaction). None when
// the database could not be packed; published turns true only when the
// archive and the summary both go up.
QList<ZCloudTask*> ZNoteStoreCStorage::fullUploadTasks(uint ver, ZCloudStorage* storage, const QString& summaryFolder,
                                                       bool* published, const QList<uint>& history)
{
    if (published)
        *published = false;
    QList<ZCloudTask*> tasks;
    // Every note archive goes with a full version.
    if (!archivesSendable(store->archiveNoteHashes().keys()))
        return tasks;
    const QString root = getStoreRootPath();
    const QString revisions = folder + QStringLiteral("/revisions");
    QDir().mkpath(root + QStringLiteral("/cache"));
    QDir().mkpath(root + QStringLiteral("/revisions"));

    // The database is packed from a copy SQLite makes: its own files are
    // never read while it is open.
    const QString database = store->getStoreFileFullName();
    const QString archive = root + QStringLiteral("/revisions/%1.zip").arg(ver);
    const QString copy = root + QStringLiteral("/cache/") + fileNameOf(database) + QStringLiteral(".full");
    // The archive is the store's own: a link at its name is never written
    // through.
    if (!ZRegularFile::makeWayForOwn(archive) || !store->copyDatabase(copy)
        || !ZZipEngine::appendFileToArchive(archive, copy, fileNameOf(database))) {
        // Without the database the version cannot be published: nothing of
        // it goes up, and the round fails.
        ZLOG_WARN() << "zip file error: " << database;
        QFile::remove(copy);
        QFile::remove(archive);
        m_failed = true;
        return tasks;
    }
    QFile::remove(copy);
    ZStopPoint::reach("full-packed");
    tasks << makeTask(ZCloudTask::Upload, archive, revisions, storage);

    const QString notes = root + QStringLiteral("/notes/");
    for (const QString& file : QDir(notes).entryList(QDir::Files)) {
        if (file.endsWith(QLatin1String(".znf")))
            tasks << makeTask(ZCloudTask::Upload, notes + file, folder + QStringLiteral("/notes"), storage);
    }

    // The summary goes last: a copy that reads it finds the version it
    // names and the notes that version holds already there. It stays apart
    // from the summary a fetch brings down: an upload that runs again after
    // a failure still sends its own.
    ZRegularFile::makeWayForOwnFolder(summaryFolder);
    const QString summary = summaryFolder + QStringLiteral("/summary.json");
    // Without its summary the version is not published, and the round fails.
    if (writeVersionSummary(summary, ver, store->getNoteCount(), history)) {
        ZStopPoint::reach("full-summary");
        tasks << makeTask(ZCloudTask::Upload, summary, revisions, storage);
        if (published)
            *published = true;
    } else {
        m_failed = true;
    }
    return tasks;
}

int ZNoteStoreCStorage::uploadFull(QList<ZCloudTask*> preTaskList)
{
    if (storages.isEmpty()) {
        qDeleteAll(preTaskList);
        return -1;
    }
    uint ver = verHistory.isEmpty() ? 0 : verHistory.last();
    if (lastVer > ver)
        ver = lastVer;
    const QList<uint> history = verHistory;
    if (verHistory.isEmpty() || verHistory.last() < ver)
        verHistory.append(ver);

    const QString title = QStringLiteral("%1").arg(lastVer);
    bool published = false;
    const QList<ZCloudTask*> version = fullUploadTasks(ver, nullptr, outgoingFolder(getStoreRootPath(), title),
                                                       &published, verHistory);
    if (version.isEmpty()) {
        // Nothing of the version goes up, so nothing it would replace goes,
        // in the cloud or here; the failure is told once no runner is left.
        qDeleteAll(preTaskList);
        verHistory = history;
        m_failed = true;
        finishIfIdle(false);
        return -1;
    }
    QList<ZCloudTask*> tasks = preTaskList;
    tasks << version;
    // The patches the version replaces go only after its summary is up.
    if (lastVer > 10 && published) {
        for (const QString& path : listOldPatchRevs())
            tasks << makeTask(ZCloudTask::Delete, QString(), path, nullptr);
        cleanLocalPatchRevs();
    }

    ZcsTransation* transation = new ZcsTransation(this);
    transation->title = title;
    transation->tasks = tasks;
    startTransation(transation);
    ZStopPoint::reach("full-logged");
    // A synchronisation asked for while it runs waits until it is up.
    watchPublish(transation);
    if (!published) {
        // No summary names the version: what goes up is no version, and the
        // caller takes back the number it gave it.
        verHistory = history;
        return -1;
    }
    return tasks.size();
}

int ZNoteStoreCStorage::uploadFull(ZCloudStorage* storage)
{
    if (!storage)
        return -1;
    // What the storage holds of the store decides whether this copy's
    // version may go there at all.
    uint held = 0;
    QList<uint> heldHistory;
    if (readCloudVersions(storage, &held, &heldHistory) < 0) {
        tellCloudVersionUnknown();
        return -1;
    }
    const uint local = store->getSetting(QStringLiteral("store_ver")).toUInt();
    // A number of this copy's that another copy took names that copy's
    // content in the storage, not this one's.
    const bool taken = m_fullDownloadDue || QFile::exists(fullVersionDuePath());
    if (held > local || (taken && held > 0)) {
        // Versions another copy published that this one has not taken are
        // not replaced: a round takes them, this copy's own changes kept,
        // and publishes those after them.
        ZLOG_INFO() << "storage holds newer versions, a round takes them:" << int(held) << int(local);
        QTimer::singleShot(1, this, SLOT(syncAll()));
        return 0;
    }
    if (verHistory.isEmpty() && !storages.isEmpty())
        fetchVerHistoryFromCloud(storages.first(), folder);
    uint ver = qMax(verHistory.isEmpty() ? 0u : verHistory.last(), lastVer);
    if (ver < 2)
        ver = local;
    // Never a number the storage holds for another content.
    ver = qMax(ver, qMax(held, local));
    const QList<uint> history = verHistory;
    verHistory.append(ver);

    // The storage holds no other full version: its summary names this one.
    const QList<ZCloudTask*> tasks = fullUploadTasks(
        ver, storage, outgoingFolder(getStoreRootPath(), QString::number(ver)), nullptr, QList<uint>{ver});
    if (tasks.isEmpty()) {
        // Nothing of the version went up: no summary may name it. The
        // failure is told once no runner is left.
        ZLOG_WARN() << "full version not published to the new storage:" << int(ver);
        verHistory = history;
        m_failed = true;
        finishIfIdle(false);
        return -1;
    }
    ZCloudThread* thread = new ZCloudThread;
    thread->target = this;
    thread->tasks = tasks;
    startThread(thread);
    return 0;
}

int ZNoteStoreCStorage::uploadFullForce()
{
    // The version is made from what the store holds once the round running
    // now (or publishing still) has ended, over what it took and published.
    if (isSyncing() || m_forceRedo) {
        ZLOG_INFO() << "forced upload follows the running round";
        m_forceDue = true;
        ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
        return 0;
    }
    m_forceDue = false;
    // Asked after any Cancel Sync (which drops one that waits).
    m_cancelled = false;
    // Given while a round ran: what other copies published since that
    // round read the cloud is taken first.
    const bool followsRound = m_forceFollows;
    m_forceFollows = false;
    if (!followsRound)
        m_forceRetries = 0;
    // The version is packed from what the store has committed: not while a
    // write of its own is still open.
    if (store->writeDepth() > 0) {
        ZLOG_WARN() << "forced upload waits, a write of the store is open";
        ZcsManager::getInstance()->showCloudStatus(tr("Sync failed"), ZcsManager::StatusFailed);
        return -1;
    }
    if (!ownDatabaseInPlace()) {
        ZcsManager::getInstance()->showCloudStatus(m_failReason, ZcsManager::StatusFailed);
        m_failReason.clear();
        return -1;
    }
    // Numbered above every version the cloud holds: read first, and when it
    // cannot be read nothing goes up.
    uint cloudLast = 0;
    QList<uint> cloudHistory;
    const int read = storages.isEmpty() ? 0 : readCloudVersions(storages.first(), &cloudLast, &cloudHistory);
    if (read < 0) {
        tellCloudVersionUnknown();
        return -1;
    }
    if (read > 0)
        verHistory = cloudHistory;
    const QString before = store->getSetting(QStringLiteral("store_ver"));
    const uint known = lastVer;
    const uint local = before.toUInt();
    if (followsRound && read > 0 && qMax(cloudLast, cloudHistory.value(cloudHistory.size() - 1)) > local) {
        ZLOG_INFO() << "another copy published since the round, taken before the forced version:" << int(cloudLast);
        forceAfterRound();
        return 0;
    }
    uint newest = qMax(qMax(lastVer, local), cloudLast);
    if (!cloudHistory.isEmpty())
        newest = qMax(newest, cloudHistory.last());
    // Revision files above every version a summary names: left over by a
    // copy that stopped before its summary, or going up now. The version
    // takes no name of theirs; those still as they were when its summary
    // is to go up are leftovers, no publication it would hide.
    QHash<QString, qint64> leftovers;
    if (read > 0 && foreignRevisions(storages.first(), newest, std::numeric_limits<uint>::max(), QString(), {},
                                     &leftovers) < 0) {
        tellCloudVersionUnknown();
        return -1;
    }
    uint above = newest;
    for (auto it = leftovers.constBegin(); it != leftovers.constEnd(); ++it) {
        uint to = 0;
        if (revisionLeadsTo(it.key(), &to))
            above = qMax(above, to);
    }
    if (!numberable(above, QList<uint>())) {
        tellCloudVersionUnknown();
        return -1;
    }
    const uint numbered = above + 1;
    const QString title = QString::number(numbered);
    // Recorded before the store takes the number: ended at any later step
    // before its upload is logged, the store gets its number back at the
    // next round.
    const bool recorded = local > 0 && local < numbered;
    if (recorded && !recordUnpublished(local, numbered, QString(), QStringList())) {
        ZcsManager::getInstance()->showCloudStatus(tr("Sync failed"), ZcsManager::StatusFailed);
        return -1;
    }
    ZStopPoint::reach("force-recorded");
    lastVer = numbered;
    if (!store->setSetting(QStringLiteral("store_ver"), title)) {
        ZLOG_ERROR() << "store version not written:" << lastVer;
        lastVer = known;
        if (recorded)
            dropUnpublished(title);
        ZcsManager::getInstance()->showCloudStatus(tr("Sync failed"), ZcsManager::StatusFailed);
        return -1;
    }
    ZStopPoint::reach("force-numbered");
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    // The journal rows the version is packed with: once it is up, they are
    // in the cloud and nothing of them is sent again.
    const qint64 packedRows = store->lastJournalRow();
    const QByteArray packedDigest = packedRows > 0 ? store->journalDigest(packedRows) : QByteArray();
    // So are the archives of the notes changed here: once up, they are no
    // change of this copy's any more (another copy's later edit of one is
    // no conflict), unless saved again meanwhile.
    QHash<QString, QString> packedNotes;
    for (const QString& uid : dirtyNoteList())
        packedNotes.insert(uid, ZNoteStoreWriter::archiveMd5(store->noteArchivePath(uid)));
    if (uploadFull(QList<ZCloudTask*>()) < 0) {
        // Not published: the store keeps the version it had.
        lastVer = known;
        if (!store->setSetting(QStringLiteral("store_ver"), before))
            numberNotPutBack(title);
        else if (recorded)
            dropUnpublished(title);
        return 0;
    }
    // Logged, the upload goes out again until it is up (or the cloud has
    // moved past it): its record of a give-back goes.
    if (recorded)
        QFile::remove(outgoingFolder(getStoreRootPath(), title) + QStringLiteral("/pending.json"));
    ZcsTransation* transation = transations.isEmpty() ? nullptr : transations.last();
    if (transation && transation->title == title) {
        // Until its summary is up, another copy's version published since
        // the cloud was read takes the number back from it.
        m_forced.insert(title, ForcedVersion{newest, before, leftovers});
        // A context of its own: the end of a runner cuts its connections to this.
        QObject* watch = new QObject(this);
        connect(transation, &ZcsTransation::finished, watch,
                [this, transation, watch, packedRows, packedDigest, packedNotes, title]() {
                    watch->deleteLater();
                    const bool forced = m_forced.remove(title) > 0;
                    if (!forced && m_forceRedo) {
                        // Taken back: a round takes what the other copies
                        // published, this copy's changes kept and sent on
                        // top, and the version is made again after it.
                        m_forceRedo = false;
                        forceAfterRound();
                        return;
                    }
                    if (!transation->done || !store || !store->isDatabaseOpen())
                        return;
                    m_forceRetries = 0;
                    // This copy's content is the cloud's newest version now.
                    m_fullDownloadDue = false;
                    QFile::remove(fullVersionDuePath());
                    dropDirtyNotes(packedNotes);
                    // Only the very rows packed: another database put in
                    // place meanwhile has rows of its own.
                    if (packedRows > 0
                        && (packedDigest.isEmpty() || store->journalDigest(packedRows) != packedDigest
                            || !store->clearJournalThrough(packedRows)))
                        ZLOG_WARN() << "journal of the forced version kept, it goes out again:" << title;
                });
    }
    return 0;
}

bool ZNoteStoreCStorage::versionStillOwn(ZCloudStorage* storage, const QString& title, bool summaryUp)
{
    const auto forced = m_forced.constFind(title);
    if (forced == m_forced.constEnd() || !storage)
        return true;
    const ForcedVersion version = forced.value();
    const uint numbered = title.toUInt();
    uint last = 0;
    QList<uint> history;
    const int read = readCloudVersions(storage, &last, &history);
    bool own = read >= 0;
    if (own && summaryUp)
        // Its summary names it, or one built on it does.
        own = read > 0 && history.contains(numbered);
    else if (own && read > 0)
        own = last <= version.base;
    // Another copy's patch or version numbered since, named by a summary or
    // still going up: the forced version would hide it. What lay there
    // unchanged since the version was numbered is no publication.
    const QString name = title + QStringLiteral(".zip");
    QHash<QString, qint64> foreign;
    if (own)
        own = foreignRevisions(storage, version.base, summaryUp ? numbered : std::numeric_limits<uint>::max(), name,
                               version.leftovers, &foreign)
              == 0;
    // One of its files would have gone over another copy's.
    own = own && !m_overtaken.contains(title);
    // What the user is told when the forced version cannot go up.
    m_forceBlockers.clear();
    if (read > 0 && last > version.base)
        m_forceBlockers << tr("version %1, named by revisions/summary.json").arg(last);
    QStringList names = foreign.keys();
    std::sort(names.begin(), names.end());
    for (const QString& file : qAsConst(names))
        m_forceBlockers << QStringLiteral("revisions/") + file;
    if (own || !store || !m_forced.contains(title))
        return own;
    // Not this copy's, or not known to be: nothing more of it goes up, and
    // the store takes back its number (its journal and changed notes were
    // never let go).
    ZLOG_WARN() << "another copy published while the forced version went up, or the cloud could not be read; it is "
                   "taken back:"
                << title << int(last);
    m_forced.remove(title);
    verHistory.removeAll(numbered);
    lastVer = 0;
    dropTakenBackFiles(storage, title);
    if (store->getSetting(QStringLiteral("store_ver")) == title
        && !store->setSetting(QStringLiteral("store_ver"), version.before)) {
        // The Force Upload fails.
        numberNotPutBack(title);
        return false;
    }
    m_forceRedo = true;
    return false;
}

void ZNoteStoreCStorage::numberNotPutBack(const QString& title)
{
    ZLOG_ERROR() << "store version not put back, the cloud's full version comes at the next round:" << title;
    m_fullDownloadDue = true;
    if (!ZFileWriter::writeOwnFile(fullVersionDuePath(), title.toUtf8()))
        ZLOG_ERROR() << "full version due not noted:" << fullVersionDuePath();
    m_failed = true;
}

void ZNoteStoreCStorage::dropTakenBackFiles(ZCloudStorage* storage, const QString& title)
{
    ZRegularFile::removeOwnFolder(outgoingFolder(getStoreRootPath(), title));
    dropOwnRevision(storage, getStoreRootPath() + QStringLiteral("/revisions/") + title + QStringLiteral(".zip"), 0);
}

void ZNoteStoreCStorage::dropOwnRevision(ZCloudStorage* storage, const QString& localFile, uint unnamedFrom)
{
    if (!storage)
        return;
    if (unnamedFrom > 0) {
        uint last = 0;
        QList<uint> history;
        const int read = readCloudVersions(storage, &last, &history);
        if (read < 0 || qMax(last, history.value(history.size() - 1)) >= unnamedFrom)
            return;
    }
    // Only while it is the one sent from here: no other copy's file of the
    // name goes.
    const QString name = fileNameOf(localFile);
    const qint64 size = QFileInfo(localFile).size();
    const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/revisions")).toList();
    bool own = false;
    for (int i = 0; i < listing.size(); ++i) {
        ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i > 0 && !info->isDeleted() && fileNameOf(info->path()) == name && size > 0 && info->bytes() == size)
            own = true;
        info->deleteLater();
    }
    if (!own)
        return;
    if (!storage->requestDelete(folder + QStringLiteral("/revisions/") + name).toBool()) {
        ZLOG_WARN() << "revision of this copy's that no summary names left in the cloud:" << name;
        return;
    }
    // Gone: a version made again under its name takes it as a new file.
    m_sentArchives.remove(sentArchiveKey(storage, name));
}

int ZNoteStoreCStorage::foreignRevisions(ZCloudStorage* storage, uint from, uint upTo, const QString& own,
                                         const QHash<QString, qint64>& leftovers, QHash<QString, qint64>* found)
{
    const uint errors = storage->errorCount();
    const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/revisions")).toList();
    int count = 0;
    for (int i = 0; i < listing.size(); ++i) {
        ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        const QString name = fileNameOf(info->path());
        uint to = 0;
        if (i > 0 && !info->isDeleted() && name != own && revisionLeadsTo(name, &to)) {
            const auto left = leftovers.constFind(name);
            const bool unchanged = left != leftovers.constEnd() && left.value() == info->bytes();
            if (to > from && to <= upTo && !unchanged) {
                ++count;
                if (found)
                    found->insert(name, info->bytes());
            }
        }
        info->deleteLater();
    }
    if (listing.isEmpty() || storage->errorCount() != errors) {
        ZLOG_WARN() << "revisions listing failed:" << folder;
        return -1;
    }
    return count;
}

void ZNoteStoreCStorage::startDueForce()
{
    if (!m_forceDue || isSyncing() || m_forceRedo)
        return;
    QTimer::singleShot(1, this, [this]() {
        if (!m_forceDue)
            return;
        m_forceFollows = true;
        if (uploadFullForce() < 0) {
            // It told why it failed, which stands for the round it waited
            // for as well.
            m_failed = false;
            m_failReason.clear();
            m_roundEnded = false;
            return;
        }
        // The round it waited for is told once nothing runs.
        finishIfIdle(true);
    });
}

void ZNoteStoreCStorage::forceAfterRound()
{
    // Cancel Sync came while the forced version went up: it is not made
    // again by itself.
    if (roundCancelled()) {
        m_forceRetries = 0;
        finishIfIdle(true);
        return;
    }
    // Bounded: while other copies keep publishing, the store does not go
    // up whole, and the user is told; its changes go out with the next sync.
    if (++m_forceRetries > kForceRetries) {
        ZLOG_WARN() << "forced version not made, other copies kept publishing meanwhile";
        m_forceRetries = 0;
        m_failed = true;
        m_failReason = tr("Sync failed: other copies kept publishing while this copy's store was to go up whole, so "
                          "it did not go up (found in the cloud: %1). Sync, then give Force Upload again.")
                           .arg(m_forceBlockers.isEmpty() ? tr("nothing it could read")
                                                          : m_forceBlockers.join(QStringLiteral(", ")));
        finishIfIdle(true);
        return;
    }
    m_forceDue = true;
    m_roundDue = true;
    QTimer::singleShot(1, this, [this]() {
        if (m_roundDue)
            syncAll();
    });
}

qint64 ZNoteStoreCStorage::newerCloudVersion()
{
    if (storages.isEmpty())
        return 0;
    uint cloudLast = 0;
    QList<uint> cloudHistory;
    if (readCloudVersions(storages.first(), &cloudLast, &cloudHistory) < 0) {
        tellCloudVersionUnknown();
        return -1;
    }
    const uint local = store ? store->getSetting(QStringLiteral("store_ver")).toUInt() : 0;
    // A number of this copy's that another copy took names that copy's
    // content in the cloud.
    const bool taken = m_fullDownloadDue || QFile::exists(fullVersionDuePath());
    if (cloudLast > local || (taken && cloudLast > 0))
        return cloudLast;
    return 0;
}

int ZNoteStoreCStorage::readCloudVersions(ZCloudStorage* storage, uint* last, QList<uint>* history)
{
    *last = 0;
    history->clear();
    if (!storage)
        return -1;
    if (readSummary(storage, folder, last, history))
        return numberable(*last, *history) ? 1 : -1;
    // No summary read: either there is none, or it did not come down whole.
    const uint errors = storage->errorCount();
    const QVariantList listing = storage->requestMetadata(folder + QStringLiteral("/revisions")).toList();
    bool summaryThere = false;
    uint newest = 0;
    for (int i = 0; i < listing.size(); ++i) {
        ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        const QString name = fileNameOf(info->path());
        if (i > 0 && !info->isDeleted()) {
            if (name == QLatin1String("summary.json"))
                summaryThere = true;
            // Versions without a summary still hold their numbers.
            uint from = 0;
            uint to = 0;
            const QString base = name.endsWith(QLatin1String(".zip")) ? name.chopped(4) : QString();
            bool number = false;
            const uint full = base.toUInt(&number);
            if (number)
                newest = qMax(newest, full);
            else if (!base.isEmpty() && parsePatchName(base, &from, &to))
                newest = qMax(newest, to);
        }
        info->deleteLater();
    }
    if (summaryThere || storage->errorCount() != errors) {
        ZLOG_WARN() << "cloud version unknown:" << folder;
        return -1;
    }
    *last = newest;
    return numberable(newest, QList<uint>()) ? 0 : -1;
}

bool ZNoteStoreCStorage::numberable(uint last, const QList<uint>& history)
{
    // No version can be numbered above the largest number: a cloud claiming
    // it holds nothing this copy can go above.
    const uint largest = std::numeric_limits<uint>::max();
    if (last < largest && (history.isEmpty() || history.last() < largest))
        return true;
    ZLOG_WARN() << "cloud version at the largest number, none can follow it";
    return false;
}

void ZNoteStoreCStorage::tellCloudVersionUnknown()
{
    ZcsManager* manager = ZcsManager::getInstance();
    manager->reportSyncRound(this, true);
    manager->showCloudStatus(tr("Sync failed: the cloud's version of the store could not be read, so nothing was "
                                "uploaded. Check the network connection, then try again."),
                             ZcsManager::StatusFailed);
}

int ZNoteStoreCStorage::downloadFull()
{
    if (storages.isEmpty())
        return -1;
    fetchVerHistoryFromCloud(storages.first(), folder);
    if (lastVer == 0 && verHistory.isEmpty()) {
        // Asked on its own (the menu, the way back from a snapshot), the
        // road ends told, not left "Syncing...".
        if (!m_syncing) {
            m_failed = true;
            finishIfIdle(false);
        }
        return -1;
    }
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    return installFullVersion(folder, FullVersionSource::Cloud, "loadStoreAndThumbnail", QStringLiteral(" "));
}

int ZNoteStoreCStorage::downloadFullForce()
{
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    return downloadFull();
}

int ZNoteStoreCStorage::back2Current()
{
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    lastVer = 0;
    downloadFull();
    return 0;
}

// After the full version of <base> failed: nothing was changed locally. The
// round that asked for it tells the failure at its end.
int ZNoteStoreCStorage::abandonFullVersion()
{
    m_failed = true;
    return -1;
}

// Asked outside a synchronisation (the menu, a snapshot, the way back to the
// current version), the full version is a round of its own: until its last
// runner has ended, runners tell no outcome and a synchronisation asked for
// meanwhile waits for it.
int ZNoteStoreCStorage::installFullVersion(const QString& base, FullVersionSource source, const char* followUp,
                                           const QString& followUpArg)
{
    if (m_syncing)
        return replaceByFullVersion(base, source, followUp, followUpArg);
    m_syncing = true;
    ZCloudThread* archives = nullptr;
    const int result = replaceByFullVersion(base, source, followUp, followUpArg, &archives);
    if (!archives) {
        endSyncing();
        return result;
    }
    // Connected after the runner's own ends, and kept when they let go of
    // the runner: its archives are in by then.
    QPointer<ZNoteStoreCStorage> self(this);
    connect(archives, &ZCloudThread::finished, archives, [self]() {
        if (self)
            self->endSyncing();
    });
    return result;
}

// Shared by the full download and the switch to a snapshot: the newest full
// version of <base> (the last entry of verHistory) replaces the store
// database, the patches after it up to lastVer are applied, this copy's
// unsent changes are replayed on top, and the note archives (and, from the
// cloud's own folder, the missing attachments) are fetched on a runner whose
// follow-up is followUp (given back in archives). Any failure before the
// swap leaves the database as it was and returns -1.
int ZNoteStoreCStorage::replaceByFullVersion(const QString& base, FullVersionSource source, const char* followUp,
                                             const QString& followUpArg, ZCloudThread** archives)
{
    const bool snapshotVersion = source == FullVersionSource::Snapshot;
    m_keptOver.clear();
    // The version history came down in a nested wait, during which the
    // store's last account may have gone.
    if (storages.isEmpty()) {
        ZLOG_WARN() << "full version not taken, the store has no storage any more";
        return abandonFullVersion();
    }
    // Never over a database the store does not hold.
    if (!ownDatabaseInPlace())
        return abandonFullVersion();
    ZCloudStorage* storage = storages.first();
    const uint ver = verHistory.isEmpty() ? 0 : verHistory.last();
    if (ver == 0)
        return abandonFullVersion();

    const QString root = getStoreRootPath();
    const QString cache = root + QStringLiteral("/cache");
    QDir().mkpath(cache);
    const QString dbName = fileNameOf(store->getStoreFileFullName()).trimmed();
    const QString archivePath = cache + QStringLiteral("/%1.zip").arg(ver);
    const QString unpacked = cache + QLatin1Char('/') + dbName;
    // Files of an earlier attempt are never taken for this one's.
    QFile::remove(archivePath);
    QFile::remove(unpacked);

    ZCloudTask fetch;
    fetch.type = ZCloudTask::Download;
    fetch.localPath = cache + QLatin1Char('/');
    fetch.cloudPath = base + QStringLiteral("/revisions/%1.zip").arg(ver);
    fetch.storage = storage;
    if (fetch.execute() != 0 || !QFile::exists(archivePath)) {
        ZLOG_ERROR() << "file note found : " << archivePath;
        QFile::remove(archivePath);
        return abandonFullVersion();
    }
    // The archive comes from the cloud: of it only the database entry is
    // taken, whatever else it holds.
    bool extracted = false;
    bool present = false;
    {
        kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
        extracted = archive.open();
        present = extracted && archive.entryList().contains(dbName);
        archive.close();
    }
    if (present)
        extracted = extractArchiveEntry(archivePath, dbName, unpacked);
    QFile::remove(archivePath);
    if (!extracted) {
        ZLOG_ERROR() << "extractAll error ";
        QFile::remove(unpacked);
        return abandonFullVersion();
    }
    if (!present || !QFile::exists(unpacked)) {
        ZLOG_ERROR() << "file note found : " << unpacked;
        return abandonFullVersion();
    }
    // The journal packed with a full version is the packing copy's, which
    // publishes it itself: none of it is this copy's to replay or send.
    if (!clearPackedJournal(unpacked)) {
        ZLOG_ERROR() << "journal of the full version not cleared:" << unpacked;
        QFile::remove(unpacked);
        return abandonFullVersion();
    }

    // The changes this copy has not sent live only in the database that is
    // about to go: where they cannot be kept, the database stays.
    QString pending;
    if (!keepUnsentJournal(&pending)) {
        QFile::remove(unpacked);
        return abandonFullVersion();
    }
    setAsideDamagedJournals();
    const QString baseJournal = snapshotBaseJournal();
    const QString onSnapshot = showingSnapshotMark();
    // The marks speak only while the store shows a snapshot: the mark is
    // made before a switch replaces the database and goes once the way back
    // has settled the changes here, the journal beside it in between.
    const bool wasShowing = showsSnapshot();
    // Back from a snapshot, the previews made of its notes are no change of
    // the user's.
    if (!snapshotVersion && !pending.isEmpty() && wasShowing)
        dropPreviewRows(pending);
    // Back from a snapshot, changes made before the switch to items the
    // snapshot did not hold go in too: the snapshot's journal lacks them.
    const QString swallowed = root + QStringLiteral("/logs/") + QLatin1String(kSwallowed);
    // Only a regular file is a kept journal (SQLite would wait on a pipe).
    if (!snapshotVersion && wasShowing && QFileInfo(baseJournal).isFile()) {
        QStringList kept = unsentJournalFiles();
        kept.removeAll(swallowed);
        if (!keepRowsOfMissingItems(baseJournal, kept, swallowed)) {
            ZLOG_ERROR() << "changes made before the switch to the snapshot not kept:" << swallowed;
            if (!pending.isEmpty())
                QFile::remove(pending);
            QFile::remove(unpacked);
            return abandonFullVersion();
        }
        ZStopPoint::reach("missing-rows-kept");
    }
    // Leaving the cloud's version for a snapshot, the changes here keep the
    // versions they were made on for the way back; an earlier switch's
    // journal already has them. One left without its mark is of a way back
    // that ended: none of its rows is a change here any more.
    const bool leavesCloud = snapshotVersion && !wasShowing;
    if (leavesCloud) {
        QFile mark(onSnapshot);
        const bool marked = ZRegularFile::makeWayForOwn(onSnapshot) && mark.open(QIODevice::WriteOnly);
        mark.close();
        QFile::remove(baseJournal);
        if (!marked || (!pending.isEmpty() && !QFile::copy(pending, baseJournal))) {
            ZLOG_ERROR() << "journal not kept for the way back from the snapshot:" << baseJournal;
            QFile::remove(baseJournal);
            QFile::remove(onSnapshot);
            QFile::remove(pending);
            QFile::remove(unpacked);
            return abandonFullVersion();
        }
        ZStopPoint::reach("snapshot-marked");
    }
    // Every archive the new rows name is listed as awaited before the rows
    // are in place: ended at any later step, the next start asks for each
    // one this copy lacks or holds older than its row names, and no round
    // is done before it is here. Not listed, the database stays.
    const bool awaited = store->awaitArchivesOf(unpacked);
    if (awaited)
        ZStopPoint::reach("full-awaited");
    ZLOG_DEBUG() << "changeDBFile : " << archivePath;
    // From the swap until the rows that go over the version are in, what
    // the store holds is not what it keeps: whoever waits for its notes is
    // told once they are in (or the swap went back).
    const bool settlingBefore = m_settlingSwap;
    m_settlingSwap = true;
    QPointer<ZNoteStoreCStorage> self(this);
    const auto settled = qScopeGuard([self, settlingBefore]() {
        if (!self)
            return;
        self->m_settlingSwap = settlingBefore;
        if (!settlingBefore && self->store)
            emit self->swapSettled(self->store);
    });
    const int swapped = awaited ? store->changeDBFile(unpacked) : -1;
    if (swapped != 0) {
        if (!awaited) {
            ZLOG_ERROR() << "archives of the full version not listed, the database is not replaced:" << unpacked;
            m_failReason = tr("Sync failed: the list of notes to fetch could not be written to \"%1\" (is the "
                              "disk full?), so the store was left as it was. Make room on the disk, then try again.")
                               .arg(QDir::toNativeSeparators(store->awaitedArchivesFile()));
        } else if (swapped == ZNoteStore::DatabaseInUse) {
            m_failReason = storeInUseText();
        } else if (swapped == ZNoteStore::DiskFull) {
            m_failReason = diskFullText();
        } else if (swapped == ZNoteStore::OwnDatabaseDue) {
            m_failReason = ownDatabaseDueText();
        }
        // While the database here stays, its rows name the archives here:
        // what was listed for the new one is no longer awaited.
        if (store->isDatabaseOpen())
            store->stillAwaitedArchives();
        // The store went back to its own database, journal and all. Until
        // it is back in place, the changes kept aside stay (once it is, its
        // journal holds them, and they go).
        if (!pending.isEmpty() && swapped != ZNoteStore::OwnDatabaseDue)
            QFile::remove(pending);
        if (leavesCloud) {
            QFile::remove(baseJournal);
            QFile::remove(onSnapshot);
        }
        if (!snapshotVersion && wasShowing)
            QFile::remove(swallowed);
        QFile::remove(unpacked);
        return abandonFullVersion();
    }

    ZStopPoint::reach("full-swapped");
    // Every archive the new rows name comes down after them.
    store->awaitAllArchives();
    // A snapshot's rows are shown as they were: rows journalled on it go
    // back whole, with the changes made there, over the cloud's version.
    ZNoteStoreDiff* diff = applyPatch(storage, base, ver, lastVer, false, nullptr, !snapshotVersion);
    // Notes this copy changed that the cloud's version changed too: this
    // copy's change keeps the note, the cloud's is kept beside it. A
    // snapshot is no other copy's change: the changes here go over it.
    // Back from one, each change is judged against the version it was made
    // on, not the snapshot's.
    QList<ZNoteStore::NoteConflict> conflicts;
    if (!snapshotVersion) {
        const QString judged = wasShowing && QFileInfo(baseJournal).isFile() ? baseJournal : QString();
        conflicts = store->findUnsentConflicts(unsentJournalFiles(), judged);
    }
    QString intake;
    const bool prepared = prepareConflicts(storage, base, conflicts, &intake);
    // Archives with local changes not yet uploaded are not overwritten.
    // Over another copy's version each change sets only what it changed;
    // to or from a snapshot the rows journalled here hold the whole rows.
    QSet<QString> keep = replayUnsentJournal(!snapshotVersion && !wasShowing);
    for (const QString& uid : dirtyNoteList())
        keep.insert(uid);
    // Conflicting copies made here: their archives are written here, the
    // cloud has none of them yet.
    QSet<QString> madeHere;
    for (const ZNoteStore::NoteConflict& conflict : conflicts) {
        const QString cloudHash = conflict.cloudRow.value(QStringLiteral("hash")).toString();
        const bool needsArchive = conflict.copiesArchive();
        if (needsArchive && !prepared) {
            if (conflict.localRow.isEmpty()) {
                ZLOG_ERROR() << "version of a note deleted here not kept, its archive did not come down:"
                             << conflict.uid;
                m_failed = true;
            } else {
                // It comes down with the others and goes beside the note.
                store->keepWhenItArrives(conflict.uid, cloudHash);
                keep.remove(conflict.uid);
            }
            continue;
        }
        const QString archive = needsArchive ? intake + QStringLiteral("/notes/") + conflict.uid + QStringLiteral(".znf")
                                             : QString();
        const QString copy = settleOneConflict(conflict, archive);
        if (!copy.isEmpty())
            madeHere.insert(copy);
        if (conflict.takesCloudBody())
            keep.remove(conflict.uid);
    }
    if (!intake.isEmpty())
        QDir(intake).removeRecursively();
    if (!snapshotVersion) {
        // The version may hold categories that reach no root (packed by a
        // copy that had them): they go home here, as after a patch.
        ZNoteStoreDiff* placed = store->rehomeUnreachable();
        countRehomed(placed);
        if (placed->isFailed())
            m_failed = true;
        placed->deleteLater();
    }
    ZStopPoint::reach("full-settled");
    if (!snapshotVersion) {
        // The journal goes before the mark: a way back ended between the
        // two is taken again by the next round, with no journal to misjudge.
        QFile::remove(baseJournal);
        QFile::remove(onSnapshot);
    }
    noteKeptOverVersion(keep);

    // Every archive the new rows name comes down, trashed notes' too: no
    // row is left naming an archive this copy does not have, and an older
    // archive here is never taken for the one its row names.
    bool listed = false;
    QStringList uids;
    for (const QString& uid : store->archiveNotes(&listed)) {
        if (ZUid::isFileName(uid) && !keep.contains(uid) && !madeHere.contains(uid))
            uids << uid;
    }
    if (listed) {
        // The others (kept here) are the integrity check's again.
        store->awaitOnly(uids);
    } else {
        // Every row still waits for its archive: none is judged by an older one.
        ZLOG_ERROR() << "notes of the full version not listed, their archives not fetched";
        m_failed = true;
    }
    QStringList names;
    if (!snapshotVersion) {
        const QString attachments = root + QStringLiteral("/attachments/");
        QDir().mkpath(attachments);
        for (const QString& name : attachmentRecordNames()) {
            if (ZUid::isFileName(name) && !QFile::exists(attachments + name) && !names.contains(name))
                names << name;
        }
        ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    }
    diff->deleteLater();

    if (!uids.isEmpty() || !names.isEmpty()) {
        // Listed before they come: a copy ended meanwhile asks for them at
        // its next start.
        keepPendingAttachments(names);
        ZCloudThread* thread = startArchiveDownload(storage, base, uids, names, followUp, followUpArg);
        if (archives)
            *archives = thread;
        ZStopPoint::reach("full-archives-asked");
    }
    return 0;
}

// Writes the store's journal, the changes this copy has not published yet,
// into a pending patch outside cache/ before the database is replaced; kept
// is its path, empty when there are none. False, with the reason kept for
// the user, when they could not be written whole: nothing may replace the
// database then.
bool ZNoteStoreCStorage::keepUnsentJournal(QString* kept)
{
    kept->clear();
    // One kept by a road that ended before it replaced the database is
    // written again now.
    owesKeptJournals();
    const QString logs = getStoreRootPath() + QStringLiteral("/logs");
    QDir().mkpath(logs);
    QString path;
    for (int n = 0; path.isEmpty() || QFile::exists(path); ++n)
        path = logs + QLatin1Char('/') + QLatin1String(kUnsentPrefix)
               + QString::number(QDateTime::currentMSecsSinceEpoch() + n) + QLatin1String(kUnsentSuffix);
    // Written under a name no round reads, and named when whole: a kill
    // part way leaves no journal that stops every later round.
    const QString partial = logs + QStringLiteral("/unsent-journal.part");
    QFile::remove(partial);
    const int rows = store->exportHistory(partial);
    if (rows == 0)
        return true;
    if (rows < 0 || !ZRegularFile::moveToFreeName(partial, path)) {
        ZLOG_ERROR() << "unsent changes not kept, the database is not replaced:" << partial;
        QFile::remove(partial);
        m_failReason = tr("Sync failed: the changes not yet sent from this computer could not be written to "
                          "\"%1\" (is the disk full?), so the store was left as it was. Make room on the disk, "
                          "then try again.")
                           .arg(QDir::toNativeSeparators(partial));
        return false;
    }
    ZLOG_INFO() << "unsent changes kept:" << rows << path;
    *kept = path;
    return true;
}

QString ZNoteStoreCStorage::snapshotBaseJournal() const
{
    return getStoreRootPath() + QStringLiteral("/logs/") + QLatin1String(kSnapshotBase);
}

QString ZNoteStoreCStorage::showingSnapshotMark() const
{
    return getStoreRootPath() + QStringLiteral("/logs/") + QLatin1String(kOnSnapshot);
}

bool ZNoteStoreCStorage::showsSnapshot() const
{
    return QFile::exists(showingSnapshotMark());
}

void ZNoteStoreCStorage::noteKeptOverVersion(const QSet<QString>& uids)
{
    for (const QString& uid : uids) {
        ZNote* note = ZUid::isFileName(uid) ? store->loadNote(uid) : nullptr;
        if (note && !m_keptOver.contains(note->getName()))
            m_keptOver << note->getName();
    }
    m_keptOver.sort(Qt::CaseInsensitive);
    if (!m_keptOver.isEmpty())
        ZLOG_INFO() << "changes here kept over the version put in place:" << m_keptOver.size();
}

// Replays every pending patch, oldest first, journalled: the next check-in
// publishes them. The uids of the notes they change.
QStringList ZNoteStoreCStorage::unsentJournalFiles() const
{
    const QDir logs(getStoreRootPath() + QStringLiteral("/logs"));
    QStringList paths;
    for (const QString& name : logs.entryList(QStringList() << QLatin1String(kUnsentPrefix) + QLatin1Char('*')
                                                                + QLatin1String(kUnsentSuffix),
                                              QDir::Files, QDir::Name))
        paths << logs.filePath(name);
    return paths;
}

bool ZNoteStoreCStorage::putsBackLater(const QString& uid) const
{
    if (uid.isEmpty())
        return false;
    const QString key = QStringLiteral("note/") + uid;
    for (const QString& path : unsentJournalFiles()) {
        QSet<QString> keys;
        if (journalKeys(path, &keys) && keys.contains(key))
            return true;
    }
    return false;
}

bool ZNoteStoreCStorage::owesKeptJournals()
{
    bool owed = false;
    for (const QString& path : unsentJournalFiles()) {
        if (!store->journalHolds(path)) {
            owed = true;
            continue;
        }
        // Its rows are in the journal, and go out with it.
        ZLOG_INFO() << "kept journal of a road that replaced nothing, its rows are in the journal:" << path;
        if (!QFile::remove(path)) {
            ZLOG_WARN() << "kept journal not removed:" << path;
            owed = true;
        }
    }
    return owed;
}

void ZNoteStoreCStorage::setAsideDamagedJournals()
{
    for (const QString& path : unsentJournalFiles()) {
        QSet<QString> keys;
        if (journalKeys(path, &keys))
            continue;
        // Nothing can be had of it; the user is told where it is, and the
        // other journals go in without it.
        QString aside;
        for (int n = 0; aside.isEmpty() || ZRegularFile::isTaken(aside); ++n)
            aside = path + (n == 0 ? QStringLiteral(".damaged") : QStringLiteral(".damaged-%1").arg(n));
        if (!ZRegularFile::moveOwn(path, aside)) {
            ZLOG_ERROR() << "damaged journal of unsent changes not set aside:" << path;
            continue;
        }
        ZLOG_ERROR() << "damaged journal of unsent changes set aside:" << aside;
        m_failed = true;
        m_failReason = tr("Sync failed: changes kept on this computer could not be read; the file is set aside as "
                          "\"%1\". Every other change is synced.")
                           .arg(QDir::toNativeSeparators(aside));
    }
}

QSet<QString> ZNoteStoreCStorage::replayUnsentJournal(bool onlyChanged)
{
    QSet<QString> notes;
    for (const QString& path : unsentJournalFiles()) {
        ZNoteStoreDiff* diff = store->replayHistory(path, onlyChanged);
        for (const QString& uid : qAsConst(diff->noteList))
            notes.insert(uid);
        countRehomed(diff);
        if (diff->isFailed()) {
            // Kept for the next round, which takes the version again and
            // puts them back over it; until then no round is done.
            ZLOG_WARN() << "unsent changes not replayed, kept in:" << path;
            keepDatabaseCopy(store->getStoreFileFullName() + QStringLiteral(".bak"));
            m_failed = true;
            if (m_failReason.isEmpty())
                m_failReason = tr("Sync failed: the changes not yet sent from this computer could not be put back "
                                  "into the store (is the disk full?). They are kept, and the next sync puts them "
                                  "back and sends them. Make room on the disk, then sync again.");
        } else {
            QFile::remove(path);
        }
        diff->deleteLater();
    }
    return notes;
}

void ZNoteStoreCStorage::keepDatabaseCopy(const QString& file)
{
    QString copy;
    for (int n = 0; copy.isEmpty() || QFile::exists(copy); ++n)
        copy = file + QStringLiteral(".kept-%1").arg(QDateTime::currentMSecsSinceEpoch() + n);
    // The open database is copied through SQLite, never read as a file.
    const bool open = file == store->getStoreFileFullName();
    if (open ? store->copyDatabase(copy) : QFile::copy(file, copy))
        ZLOG_WARN() << "old database kept:" << copy;
    else
        ZLOG_ERROR() << "old database could not be kept:" << file;
}
