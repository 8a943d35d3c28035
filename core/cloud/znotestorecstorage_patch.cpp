#include "znotestorecstorage.h"

#include "archive.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsfileinfo.h"
#include "zlog.h"
#include "zpathguard.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "zuid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// A decimal version number: digits only, within 32 bits.
uint versionPiece(const QString& piece)
{
    if (piece.isEmpty() || piece.size() > 10)
        return 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    const qulonglong value = piece.toULongLong();
    return value > 0xffffffffULL ? 0 : uint(value);
}

struct PatchRecord
{
    QString path;   // full cloud path
    QString name;   // its last segment
    qint64 size = 0;
    uint from = 0;
    uint to = 0;
};

// The patch archives listed in <cloudFolder>/revisions, in listing order.
// Every record of the listing is released.
bool listPatches(ZCloudStorage* storage, const QString& cloudFolder, QList<PatchRecord>* out)
{
    if (!storage)
        return false;
    const QVariant reply = storage->requestMetadata(cloudFolder + QStringLiteral("/revisions"));
    const QVariantList records = reply.toList();
    for (int i = 0; i < records.size(); ++i) {
        ZcsFileInfo* info = records.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i > 0 && !info->isDeleted() && !info->isDir()) {
            PatchRecord record;
            record.path = info->path();
            record.name = record.path.mid(record.path.lastIndexOf(QLatin1Char('/')) + 1);
            record.size = info->bytes();
            if (ZNoteStoreCStorage::parsePatchName(record.name, &record.from, &record.to))
                out->append(record);
        }
        info->deleteLater();
    }
    // Even an empty folder lists itself: nothing at all is a failed request.
    return !records.isEmpty();
}

} // namespace

bool ZNoteStoreCStorage::extractArchiveEntry(const QString& archivePath, const QString& entry, const QString& target)
{
    if (!ZPathGuard::isEntryName(entry))
        return false;
    kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
    if (!archive.open())
        return false;
    // The entry streams into a file of its own (the archive opens and
    // closes it), which takes the target's place only when it came whole.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile out(part);
    const bool written = archive.extract(entry, &out);
    archive.close();
    QFile::remove(target);
    if (!written || !QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

bool ZNoteStoreCStorage::parsePatchName(const QString& name, uint* from, uint* to)
{
    const QStringList pieces = name.split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return false;
    const uint first = versionPiece(pieces.at(0));
    const uint second = versionPiece(pieces.at(1));
    if (first == 0 || second == 0)
        return false;
    if (from)
        *from = first;
    if (to)
        *to = second;
    return true;
}

ZNoteStoreDiff* ZNoteStoreCStorage::applyPatch(ZCloudStorage* storage, QString cloudFolder, uint from, uint to,
                                               bool withOwnChanges, bool* chainEnded, bool rehome)
{
    if (chainEnded)
        *chainEnded = false;
    ZNoteStoreDiff* result = new ZNoteStoreDiff;
    if (!storage || !store || from >= to)
        return result;

    QList<PatchRecord> listed;
    if (!listPatches(storage, cloudFolder, &listed)) {
        ZLOG_WARN() << "revisions listing failed:" << cloudFolder;
        m_failed = true;
    }

    // Only steps inside the range can take part in the chain; they are
    // ordered by the version they publish, then by where they start.
    // Only patch archives are fetched: a listed name lands in cache/ as
    // it is, and nothing but an archive may come down there.
    QList<PatchRecord> chain;
    for (const PatchRecord& record : qAsConst(listed)) {
        if (record.from >= from && record.to <= to && record.from < to && record.to > from
            && record.name.endsWith(QLatin1String(".zip")) && ZUid::isFileName(record.name))
            chain.append(record);
    }
    std::stable_sort(chain.begin(), chain.end(), [](const PatchRecord& a, const PatchRecord& b) {
        return a.to != b.to ? a.to < b.to : a.from < b.from;
    });
    if (chain.isEmpty())
        return result;

    const QString cache = getStoreRootPath() + QStringLiteral("/cache");
    QDir().mkpath(cache);
    QList<QPair<QString, qint64>> files;
    for (const PatchRecord& record : qAsConst(chain)) {
        ZLOG_DEBUG() << "patch file: " << record.name;
        // A stale file of that name must not pass for this download.
        QFile::remove(cache + QLatin1Char('/') + record.name);
        files << qMakePair(record.path, record.size);
    }
    // The rows change in place: the database file stays, and so do the
    // editors open on its notes (the store tells its views when the rows
    // are in).
    downloadNow(storage, files, cache + QLatin1Char('/'));

    // The steps are applied as an unbroken chain: the first one that does
    // not start at or below the version reached, or cannot be read, ends
    // the application, so the store keeps the version it really has. Every
    // step is unpacked before the first goes in; what ended the chain is
    // told where the application reaches it.
    struct Step
    {
        QString name;
        QString database;
    };
    QList<Step> steps;
    std::function<void()> chainEnd;
    uint reached = from;
    for (const PatchRecord& record : qAsConst(chain)) {
        if (record.from > reached) {
            chainEnd = [reached, record]() { ZLOG_WARN() << "patch chain broken at:" << int(reached) << record.name; };
            break;
        }
        const QString archive = cache + QLatin1Char('/') + record.name;
        if (!QFile::exists(archive)) {
            chainEnd = [record]() { ZLOG_DEBUG() << "patch file error: " << record.name; };
            break;
        }
        QString entry = record.name;
        entry.remove(QStringLiteral(".zip"));
        // The patch database gets a name of its own making, whatever the
        // listed name holds beyond its two numbers.
        const QString database = cache + QStringLiteral("/%1.%2").arg(record.from).arg(record.to);
        if (!extractArchiveEntry(archive, entry, database)) {
            chainEnd = [record]() {
                ZLOG_DEBUG() << "apply patch file: " << record.name;
                ZLOG_DEBUG() << "extractAll zip error: " << record.name;
            };
            break;
        }
        steps << Step{record.name, database};
        reached = qMax(reached, record.to);
    }

    // Told to the caller, a chain that stops short below a newer full
    // version goes in not at all: the caller takes that version whole, with
    // this copy's changes put back over it, never over half a chain and
    // the changes settled against it.
    const uint newestFull = verHistory.isEmpty() ? 0 : verHistory.last();
    if (chainEnded && reached < to && newestFull > reached) {
        if (chainEnd)
            chainEnd();
        ZLOG_INFO() << "patch chain ends at" << int(reached) << "below full version" << int(newestFull)
                    << ", none applied";
        *chainEnded = true;
        return result;
    }

    // Notes this copy changed too: what keeps them comes down before any
    // patch goes in, or none goes in this round.
    QList<ZNoteStore::NoteConflict> conflicts;
    QString conflictIntake;
    if (withOwnChanges && !steps.isEmpty()) {
        QStringList databases;
        for (const Step& step : qAsConst(steps))
            databases << step.database;
        conflicts = store->findNoteConflicts(databases);
        if (!prepareConflicts(storage, cloudFolder, conflicts, &conflictIntake)) {
            ZLOG_WARN() << "notes changed on two copies cannot be settled yet, no patch applied";
            m_failed = true;
            result->failed = true;
            return result;
        }
    }

    bool applied = true;
    // Categories an earlier patch of this round placed: their places are
    // not this copy's.
    QSet<QString> placedByPatches;
    for (const Step& step : qAsConst(steps)) {
        ZLOG_DEBUG() << "apply patch file: " << step.name;
        ZNoteStoreDiff* diff = store->patchHistory(step.database, rehome);
        const bool failed = diff->isFailed();
        // Over this copy's own rows, a move of this copy's that another
        // copy undid to break a loop is told as one this copy broke.
        for (auto it = diff->movedOutOfLoop.cbegin(); withOwnChanges && !failed && it != diff->movedOutOfLoop.cend();
             ++it) {
            if (placedByPatches.contains(it.key()) || m_unlooped.contains(it.value()))
                continue;
            m_unlooped << it.value();
            m_unloopedTo = diff->movedOutTo;
        }
        for (const QString& uid : qAsConst(diff->movedCategories))
            placedByPatches.insert(uid);
        for (const QString& uid : qAsConst(diff->noteList)) {
            m_roundNotes.insert(uid);
            if (!result->noteList.contains(uid))
                result->noteList.append(uid);
        }
        for (const QString& uid : qAsConst(diff->attachList)) {
            if (!result->attachList.contains(uid))
                result->attachList.append(uid);
        }
        countRehomed(diff);
        diff->deleteLater();
        if (failed) {
            ZLOG_WARN() << "patch not applied:" << step.name;
            m_failed = true;
            applied = false;
            break;
        }
    }
    if (applied && chainEnd) {
        chainEnd();
        if (chainEnded)
            *chainEnded = true;
        else
            m_failed = true;
    }
    settleConflicts(conflicts, conflictIntake, result);
    return result;
}

bool ZNoteStoreCStorage::prepareConflicts(ZCloudStorage* storage, const QString& cloudFolder,
                                          const QList<ZNoteStore::NoteConflict>& conflicts, QString* intake)
{
    QStringList uids;
    for (const ZNoteStore::NoteConflict& conflict : conflicts) {
        if (conflict.copiesArchive())
            uids << conflict.uid;
    }
    if (uids.isEmpty())
        return true;
    *intake = newIntakeFolder();
    ZCloudThread* thread = new ZCloudThread;
    thread->tasks = intakeTasks(storage, cloudFolder, uids, QStringList(), *intake);
    runThreadNow(thread);
    for (const QString& uid : qAsConst(uids)) {
        const QString path = *intake + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
        if (!ZNoteStore::isWholeNoteArchive(path)) {
            ZLOG_WARN() << "other version of a note changed on two copies did not come down:" << uid;
            QDir(*intake).removeRecursively();
            intake->clear();
            return false;
        }
    }
    return true;
}

void ZNoteStoreCStorage::settleConflicts(const QList<ZNoteStore::NoteConflict>& conflicts, const QString& intake,
                                         ZNoteStoreDiff* diff)
{
    for (const ZNoteStore::NoteConflict& conflict : conflicts) {
        const QString archive =
            intake.isEmpty() ? QString() : intake + QStringLiteral("/notes/") + conflict.uid + QStringLiteral(".znf");
        settleOneConflict(conflict, archive);
        if (!conflict.takesCloudBody()) {
            // This copy's archive stays: the cloud's is not the note's now.
            diff->noteList.removeAll(conflict.uid);
            store->endAwaiting(QStringList(conflict.uid));
        }
    }
    if (!intake.isEmpty())
        QDir(intake).removeRecursively();
}

QString ZNoteStoreCStorage::settleOneConflict(const ZNoteStore::NoteConflict& conflict, const QString& archive)
{
    QString copy;
    if (!store->settleNoteConflict(conflict, archive, &copy)) {
        // Neither version may go: both archives are kept aside.
        keepConflictFile(store->noteArchivePath(conflict.uid), conflict.uid);
        keepConflictFile(archive, conflict.uid);
        m_failed = true;
        return QString();
    }
    if (!copy.isEmpty())
        ++m_conflictCopies;
    if (conflict.localRow.isEmpty()) {
        // Removed here: the archive the cloud keeps for it is named by no
        // row once this copy's removal is published.
        m_roundNotes.insert(conflict.uid);
        m_staleInCloud.insert(conflict.uid);
    }
    return copy;
}

void ZNoteStoreCStorage::removeUnnamedArchives()
{
    if (!store || (m_roundNotes.isEmpty() && m_staleInCloud.isEmpty()))
        return;
    const QSet<QString> touched = m_roundNotes;
    const QSet<QString> stale = m_staleInCloud;
    m_roundNotes.clear();
    m_staleInCloud.clear();
    QStringList gone;
    for (const QString& uid : touched) {
        if (store->removeUnnamedArchive(uid) && stale.contains(uid))
            gone << uid;
    }
    if (gone.isEmpty() || storages.isEmpty())
        return;
    std::sort(gone.begin(), gone.end());
    ZCloudThread* thread = new ZCloudThread;
    for (ZCloudStorage* storage : qAsConst(storages)) {
        for (const QString& uid : qAsConst(gone)) {
            ZCloudTask* task = new ZCloudTask;
            task->type = ZCloudTask::Delete;
            task->cloudPath = folder + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
            task->storage = storage;
            thread->tasks.append(task);
        }
    }
    // Connected before the companion's own end of a runner: an archive left
    // behind in the cloud does no harm, and the round stays done.
    connect(thread, &ZCloudThread::finished, this, [thread, gone]() {
        if (thread->failed && !thread->cancelled)
            ZLOG_WARN() << "archives no row names left in the cloud:" << gone;
        thread->failed = false;
    });
    startAsideThread(thread);
}

void ZNoteStoreCStorage::keepConflictFile(const QString& path, const QString& uid)
{
    if (path.isEmpty() || !QFile::exists(path))
        return;
    const QString kept = getStoreRootPath() + QStringLiteral("/logs");
    QDir().mkpath(kept);
    QString target;
    for (int n = 0; target.isEmpty() || QFile::exists(target); ++n)
        target = kept + QStringLiteral("/conflict-%1-%2.znf").arg(uid).arg(QDateTime::currentMSecsSinceEpoch() + n);
    if (QFile::copy(path, target))
        ZLOG_WARN() << "version of a note changed on two copies kept in:" << target;
    else
        ZLOG_ERROR() << "version of a note changed on two copies could not be kept:" << path;
}

QStringList ZNoteStoreCStorage::listOldPatchRevs()
{
    QStringList paths;
    if (storages.isEmpty())
        return paths;
    const uint last = lastVer;
    QList<PatchRecord> listed;
    listPatches(storages.first(), folder, &listed);
    for (const PatchRecord& record : qAsConst(listed)) {
        if (record.to <= last)
            paths << record.path;
    }
    return paths;
}

void ZNoteStoreCStorage::cleanLocalPatchRevs()
{
    const QString revisions = getStoreRootPath() + QStringLiteral("/revisions");
    const QFileInfoList files = QDir(revisions).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : files) {
        uint to = 0;
        if (parsePatchName(info.fileName(), nullptr, &to) && to <= lastVer)
            QFile::remove(info.absoluteFilePath());
    }
}

void ZNoteStoreCStorage::downloadNow(ZCloudStorage* storage, const QList<QPair<QString, qint64>>& files,
                                     const QString& localFolder)
{
    ZCloudThread* thread = new ZCloudThread;
    for (const auto& file : files) {
        ZCloudTask* task = new ZCloudTask;
        task->type = ZCloudTask::Download;
        task->fileSize = int(qBound<qint64>(0, file.second, INT_MAX));
        task->cloudPath = file.first;
        task->localPath = localFolder;
        task->storage = storage;
        thread->tasks.append(task);
    }
    runThreadNow(thread);
}

void ZNoteStoreCStorage::runThreadNow(ZCloudThread* thread)
{
    threads.append(thread);
    connect(thread, &ZCloudThread::finished, this, &ZNoteStoreCStorage::onThreadFinished);
    thread->run();
}
