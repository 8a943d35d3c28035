// The store's writer: write transactions, the note archive writes that go
// with them, the store folder's lock and the recovery of writes a crash
// interrupted.
//
// Every operation that writes more than one statement runs inside a write
// level (ZNoteStoreTransaction). Levels nest through SQLite savepoints: the
// outermost one commits, an inner one that fails rolls back only its own
// statements. Archive files written inside a level are named in the write
// journal on disk (not in memory, so a bulk run of any length holds nothing
// per note), so that a rollback removes the archives it created and puts
// back the ones it replaced.
//
// An archive is written to a temporary file beside its final name
// ("<name>.XXXXXX") and renamed over it, so no reader and no crash ever sees a
// torn archive. Outside bulk mode the file and its folder are synced before
// the rename is relied on; in bulk mode the file system is synced once, just
// before the outermost commit, so the database never names an archive that is
// not on disk.
#include "znotestorewriter.h"

#include "znotestore.h"

#include "zlog.h"
#include "zstoppoint.h"
#include "znote.h"
#include "zregularfile.h"
#include "zstorelock.h"
#include "zzipengine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether store writes are synced (see setDiskSyncs).
bool s_diskSyncs = true;

// "<path>.XXXXXX" with six random letters or digits.
QString siblingName(const QString& path)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return name;
}

bool syncPath(const QString& path, bool directory)
{
    if (!s_diskSyncs)
        return true;
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Whether the file is an archive that reads back whole.
bool archiveReadsWhole(const QString& path)
{
    QFile file;
    return ZRegularFile::open(file, path) && ZNoteStore::archiveImageReadsWhole(file.readAll());
}

// A name "<path>.XXXXXX" that no file has yet, other than avoid.
QString freeSiblingName(const QString& path, const QString& avoid = QString())
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = siblingName(path);
        if (name != avoid && !QFileInfo::exists(name))
            return name;
    }
    ZLOG_ERROR() << "archive write: no free temporary name beside" << path;
    return QString();
}

// Writes bytes to the new file name (which must not exist yet).
bool writeNewFile(const QString& name, const QByteArray& bytes, bool sync)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        ZLOG_ERROR() << "archive write open failed:" << name << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qint64 done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (ok && sync && s_diskSyncs)
        ok = ::fsync(fd) == 0;
    if (!ok)
        ZLOG_ERROR() << "archive write failed:" << name << QString::fromLocal8Bit(std::strerror(errno));
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(QFile::encodeName(name).constData());
    return ok;
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}


// The folder of a store file, as getStoreRootPath works it out, without
// making it: a store whose folder is missing does not open.
QString folderOf(QString storeFile)
{
    if (storeFile.endsWith(QLatin1Char('/')))
        storeFile.chop(1);
    if (storeFile.endsWith(QLatin1String(".zns"), Qt::CaseInsensitive))
        storeFile = storeFile.left(storeFile.lastIndexOf(QLatin1Char('/')));
    return storeFile;
}

// Names in the folder of the form an archive write gives its temporary and
// kept files ("<name>.znf.XXXXXX"). Runs on a worker thread.
QStringList listWriteLeftovers(const QString& folder)
{
    const QRegularExpression leftover(QStringLiteral("^.+\\.znf\\.[A-Za-z0-9]{6}$"));
    QStringList names;
    QDirIterator it(folder, {QStringLiteral("*.znf.*")}, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (leftover.match(it.fileName()).hasMatch())
            names.append(it.fileName());
    }
    return names;
}

} // namespace

ZNoteStoreWriter::ZNoteStoreWriter(ZNoteStore& store, QSqlDatabase& db)
    : m_store(store)
    , m_db(db)
    , m_cachedQueries(db)
{
}

// Savepoint statements run several times per operation: kept prepared.
bool ZNoteStoreWriter::execWriteStatement(const QString& sql)
{
    QSqlQuery& query = cachedQuery(sql);
    if (query.exec())
        return true;
    ZLOG_ERROR() << "store transaction:" << sql << query.lastError().text();
    return false;
}

bool ZNoteStoreWriter::endBulk(bool commit)
{
    if (m_writeLevels.isEmpty() || !m_writeLevels.last().bulk) {
        ZLOG_WARN() << "endBulk without beginBulk";
        return false;
    }
    return popWriteLevel(commit);
}

bool ZNoteStoreWriter::isBulk() const
{
    for (const WriteLevel& level : m_writeLevels) {
        if (level.bulk)
            return true;
    }
    return false;
}

bool ZNoteStoreWriter::pushWriteLevel(bool bulk)
{
    if (!m_db.isOpen()) {
        ZLOG_WARN() << "store transaction on a closed store";
        return false;
    }
    if (m_readOnly) {
        ZLOG_WARN() << "store is open read-only, nothing is written:" << m_store.getStoreFileFullName();
        return false;
    }
    if (m_hooks.beforeLevel)
        m_hooks.beforeLevel();
    const bool firstBulk = bulk && !isBulk();
    WriteLevel level;
    level.bulk = bulk;
    level.archiveMark = m_writeJournal.size();
    level.savepoint = QStringLiteral("zstore_%1").arg(m_writeLevels.size() + 1);
    if (!execWriteStatement(QStringLiteral("SAVEPOINT ") + level.savepoint))
        return false;
    m_writeLevels.append(level);
    if (firstBulk)
        setBulkCache(true);
    return true;
}

bool ZNoteStoreWriter::popWriteLevel(bool commit)
{
    if (m_writeLevels.isEmpty())
        return false;
    const WriteLevel level = m_writeLevels.takeLast();
    const bool outermost = m_writeLevels.isEmpty();
    // The counts the store writes last read many pages: still through the
    // small cache.
    const auto endBulkCache = qScopeGuard([this, &level] {
        if (level.bulk && !isBulk())
            setBulkCache(false);
    });
    if (m_hooks.levelTaken)
        commit = m_hooks.levelTaken(outermost, commit);
    if (commit && outermost && m_archivesUnsynced) {
        // One sync of the store's file system puts every archive of the run
        // on disk before any row naming them is committed.
        if (!syncFileSystem()) {
            ZLOG_ERROR() << "store sync failed, rolling back:" << m_store.getStoreRootPath();
            commit = false;
        }
    }
    if (commit && execWriteStatement(QStringLiteral("RELEASE ") + level.savepoint)) {
        if (outermost) {
            removeKeptArchives(level.archiveMark);
            m_archivesUnsynced = false;
            m_writeJournal.clear();
            if (m_hooks.outermostEnded)
                m_hooks.outermostEnded(true);
        }
        return true;
    }

    if (commit)
        ZLOG_ERROR() << "store commit failed, rolling back:" << m_store.getStoreRootPath();
    const bool rolledBack = execWriteStatement(QStringLiteral("ROLLBACK TO ") + level.savepoint)
                            && execWriteStatement(QStringLiteral("RELEASE ") + level.savepoint);
    if (!rolledBack && outermost) {
        // A failed commit can leave SQLite's transaction open or end it.
        QSqlQuery query(m_db);
        query.exec(QStringLiteral("ROLLBACK"));
    }
    revertArchives(level.archiveMark);
    if (outermost) {
        m_archivesUnsynced = false;
        m_archivesKept = false;
        m_writeJournal.clear();
        if (m_hooks.outermostEnded)
            m_hooks.outermostEnded(false);
    }
    return false;
}

void ZNoteStoreWriter::setBulkCache(bool bulk)
{
    // A bulk run writes each page once and seldom reads it again: a small
    // page cache spills the written pages to the write-ahead log as it goes,
    // so the run's memory does not grow with its length. Outside bulk runs
    // the store's own cache size holds.
    execWriteStatement(bulk ? QStringLiteral("PRAGMA cache_size = -%1").arg(BulkCacheKiB)
                            : QStringLiteral("PRAGMA cache_size = 8096;"));
}

void ZNoteStoreWriter::revertArchives(qint64 mark)
{
    // Latest first: an archive written twice in the level gets back what it
    // was before the first write.
    const QList<ZStoreWriteJournal::Entry> writes = m_writeJournal.entries(mark);
    const QString folder = notesFolder() + QLatin1Char('/');
    for (int i = writes.size() - 1; i >= 0; --i) {
        const ZStoreWriteJournal::Entry& write = writes.at(i);
        const QString path = folder + write.archive;
        if (write.kept.isEmpty()) {
            QFile::remove(path);
            continue;
        }
        // A write that failed before it kept the old archive left it in place.
        const QString kept = folder + write.kept;
        if (QFileInfo::exists(kept) && !renamePath(kept, path))
            ZLOG_ERROR() << "archive restore failed:" << path << kept;
    }
    m_writeJournal.truncate(mark);
}

void ZNoteStoreWriter::removeKeptArchives(qint64 mark)
{
    if (!m_archivesKept)
        return;
    m_archivesKept = false;
    const QString folder = notesFolder() + QLatin1Char('/');
    m_writeJournal.forEachEntry(mark, [&folder](const ZStoreWriteJournal::Entry& write) {
        if (!write.kept.isEmpty())
            QFile::remove(folder + write.kept);
    });
}

QString ZNoteStoreWriter::notesFolder()
{
    return m_store.getStoreRootPath() + QStringLiteral("/notes");
}

void ZNoteStoreWriter::setDiskSyncs(bool on)
{
    s_diskSyncs = on;
}

bool ZNoteStoreWriter::diskSyncs()
{
    return s_diskSyncs;
}

bool ZNoteStoreWriter::syncFileSystem()
{
    if (!s_diskSyncs)
        return true;
    const QString folder = notesFolder();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool ZNoteStoreWriter::putArchive(const QString& path, const QByteArray& bytes)
{
    if (m_writeLevels.isEmpty()) {
        ZLOG_ERROR() << "archive write outside a store transaction:" << path;
        return false;
    }
    const bool bulk = isBulk();
    const QFileInfo info(path);
    const QString folder = notesFolder();
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath())) {
        ZLOG_ERROR() << "archive write outside the notes folder:" << path;
        return false;
    }
    if (!QDir(folder).exists())
        QDir().mkpath(folder);

    // The write is noted before anything of it reaches the folder, so that
    // a crash at any later point is put right at the next opening.
    const QString temporary = freeSiblingName(path);
    if (temporary.isEmpty())
        return false;
    QString kept;
    if (info.exists()) {
        kept = freeSiblingName(path, temporary);
        if (kept.isEmpty())
            return false;
        m_archivesKept = true;
    }
    ZStoreWriteJournal::Entry entry;
    entry.archive = info.fileName();
    entry.temporary = QFileInfo(temporary).fileName();
    entry.kept = kept.isEmpty() ? QString() : QFileInfo(kept).fileName();
    if (!m_writeJournal.note(entry))
        return false;
    ZStopPoint::reach(QByteArray("archive-noted " + info.fileName().toUtf8()).constData());

    if (!writeNewFile(temporary, bytes, !bulk))
        return false;
    // The archive being replaced keeps a second name until the transaction
    // has committed, so a rollback can put it back.
    if (!kept.isEmpty()
        && ::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0) {
        ZLOG_ERROR() << "archive keep failed:" << path << QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    ZStopPoint::reach(QByteArray("archive-write " + info.fileName().toUtf8()).constData());
    if (!renamePath(temporary, path)) {
        ZLOG_ERROR() << "archive rename failed:" << path << QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        if (!kept.isEmpty())
            QFile::remove(kept);
        return false;
    }
    if (bulk) {
        m_archivesUnsynced = true;
    } else if (!syncPath(folder, true)) {
        ZLOG_ERROR() << "archive folder sync failed:" << folder;
        return false;
    }
    return true;
}

bool ZNoteStoreWriter::lockForWriting(const QString& storeFile)
{
    m_openError.clear();
    m_busyHolder.clear();
    // SQLite writes where a link leads: the database and the files SQLite
    // keeps beside it are opened only as files of the store's own folder.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QString name = storeFile + suffix;
        if (!storeFile.isEmpty() && QFileInfo(name).isSymLink()) {
            m_openError = QStringLiteral("%1 is a link; a store's database is written only as a file of the store's "
                                         "own folder. Put the file it leads to there in its place to open the store")
                              .arg(QDir::toNativeSeparators(name));
            ZLOG_ERROR() << "store not opened, a link stands in the place of its database:" << name;
            return false;
        }
    }
    const QString root = folderOf(storeFile);
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        // Nothing to lock: the database cannot be opened there either.
        releaseLock();
        m_readOnly = false;
        return true;
    }
    if (!m_lockedRoot.isEmpty() && m_lockedRoot == root) {
        m_readOnly = false;
        return true;
    }
    releaseLock();
    QString holder;
    QString problem;
    if (ZStoreLock::acquire(root, &holder, &problem)) {
        m_lockedRoot = root;
        m_readOnly = false;
        m_leftoversScanned = false;
        m_writeJournal.setPath(root + QStringLiteral("/archive-writes.journal"));
        return true;
    }
    if (!problem.isEmpty()) {
        m_openError = problem;
        ZLOG_ERROR() << "store not opened, its lock file is unusable:" << root << problem;
        return false;
    }
    m_busyHolder = holder;
    m_openError = QStringLiteral("The note store \"%1\" is open for writing in another program: %2.").arg(root, holder);
    if (m_busyPolicy == ReadOnlyWhenBusy) {
        ZLOG_WARN() << "store in use elsewhere, opened read-only:" << root << holder;
        m_readOnly = true;
        return true;
    }
    ZLOG_ERROR() << "store in use elsewhere, not opened:" << root << holder;
    return false;
}

void ZNoteStoreWriter::releaseLock()
{
    if (!m_lockedRoot.isEmpty())
        ZStoreLock::release(m_lockedRoot);
    m_lockedRoot.clear();
    m_writeJournal.setPath(QString());
}

bool ZNoteStoreWriter::recoverArchiveWrites(QStringList* changedUids)
{
    QStringList& changed = *changedUids;
    if (m_readOnly || m_lockedRoot.isEmpty() || !m_writeLevels.isEmpty())
        return false;
    const QList<ZStoreWriteJournal::Entry> entries = m_writeJournal.entries();
    if (entries.isEmpty()) {
        m_writeJournal.clear();
        return false;
    }
    // A store still being created has no note table: nothing of it to judge.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM note")))
        return false;
    probe.finish();

    ZLOG_WARN() << "putting right archive writes an earlier run left unfinished:" << m_store.getStoreFileFullName() << entries.size();
    QStringList order;
    QHash<QString, QList<ZStoreWriteJournal::Entry>> byArchive;
    for (const ZStoreWriteJournal::Entry& entry : entries) {
        if (!byArchive.contains(entry.archive))
            order.append(entry.archive);
        byArchive[entry.archive].append(entry);
    }

    const QString folder = notesFolder() + QLatin1Char('/');
    QSqlQuery row(m_db);
    row.prepare(QStringLiteral("SELECT hash, contenttype FROM note WHERE uid = :id"));
    for (const QString& name : qAsConst(order)) {
        const QString path = folder + name;
        const QString uid = name.left(name.size() - 4);
        QStringList kept;
        // Whether a write made the archive where there was none before.
        bool created = false;
        for (const ZStoreWriteJournal::Entry& write : byArchive.value(name)) {
            // A temporary file never became the archive.
            QFile::remove(folder + write.temporary);
            if (write.kept.isEmpty())
                created = true;
            else if (QFile::exists(folder + write.kept))
                kept.append(folder + write.kept);
        }

        row.bindValue(QStringLiteral(":id"), uid);
        if (!row.exec()) {
            ZLOG_ERROR() << "write recovery cannot read the note row:" << uid << row.lastError().text();
            return false;
        }
        const bool hasRow = row.next();
        const QString hash = hasRow ? row.value(0).toString() : QString();
        const bool archiveNote = hasRow && (row.value(1).toUInt() & ZNOTE_TYPE_ZNF);
        row.finish();

        auto putBack = [&](const QString& from) {
            QFile::remove(path);
            if (!QFile::rename(from, path)) {
                ZLOG_ERROR() << "archive cannot be put back:" << from << path;
                return false;
            }
            kept.removeAll(from);
            return true;
        };

        // The write's own archive is in place: the one there is none of
        // those it replaced. A write over an archive gives that archive its
        // second name before the rename: when no such name is left and no
        // write made the archive, every write was cut before that name
        // (its temporary file not made, or not whole), and the archive in
        // place is the one from before.
        auto writtenInPlace = [&]() {
            if (!QFile::exists(path) || (kept.isEmpty() && !created))
                return false;
            const QString inPlace = archiveMd5(path);
            for (const QString& candidate : qAsConst(kept)) {
                if (archiveMd5(candidate) == inPlace)
                    return false;
            }
            return true;
        };

        if (hasRow && !archiveNote) {
            // The row does not describe the archive (the body is in the row).
        } else if (hasRow && !hash.isEmpty() && archiveMd5(path) == hash) {
            // The write was committed: the archive in place is the row's.
        } else if (hasRow) {
            QString old;
            for (const QString& candidate : qAsConst(kept)) {
                if (!hash.isEmpty() && archiveMd5(candidate) == hash) {
                    old = candidate;
                    break;
                }
            }
            if (!old.isEmpty()) {
                // The rows were rolled back: so is the archive.
                if (putBack(old))
                    ZLOG_INFO() << "archive write rolled back:" << path;
            } else if (m_store.awaitsArchive(uid) && !writtenInPlace()) {
                // The row came from the cloud ahead of its archive, which
                // comes down again: the row keeps naming it.
                if (!QFile::exists(path) && !kept.isEmpty())
                    putBack(kept.first());
                ZLOG_WARN() << "archive write cut short, the row awaits its archive:" << uid;
            } else {
                // An edit written in place over a note whose archive was
                // still to come keeps the note; that archive goes beside it
                // when it comes, as for an edit committed.
                if (m_store.awaitsArchive(uid))
                    m_store.keepWhenItArrives(uid, hash);
                // Nothing on disk is what the row names: the row takes the
                // archive that is in place (the one before the write when
                // the write left none).
                if (!QFile::exists(path) && !kept.isEmpty())
                    putBack(kept.first());
                const QString digest = archiveMd5(path);
                if (!digest.isNull()) {
                    QSqlQuery update(m_db);
                    update.prepare(QStringLiteral("update note set hash=:hash where uid=:uid"));
                    update.bindValue(QStringLiteral(":hash"), digest);
                    update.bindValue(QStringLiteral(":uid"), uid);
                    if (update.exec())
                        ZLOG_WARN() << "note row takes the archive in place:" << uid;
                    else
                        ZLOG_ERROR() << "note row cannot take the archive in place:" << uid
                                     << update.lastError().text();
                }
            }
            changed.append(uid);
        } else {
            // No row: the note was never committed. The archive it had
            // before, if any, comes back; a new one goes, as the insert's
            // rollback would have taken it, unless it is damaged: only then
            // it is set aside, for what can still be salvaged from it.
            if (!kept.isEmpty()) {
                putBack(kept.first());
            } else if (QFile::exists(path) && archiveReadsWhole(path)) {
                if (QFile::remove(path))
                    ZLOG_WARN() << "archive of an insert never committed removed:" << path;
                else
                    ZLOG_ERROR() << "archive of an insert never committed cannot be removed:" << path;
            } else if (QFile::exists(path)) {
                const QString aside = ZZipEngine::damagedName(path);
                if (QFile::rename(path, aside))
                    ZLOG_WARN() << "damaged archive without a note row set aside:" << path << "->" << aside;
                else
                    ZLOG_ERROR() << "damaged archive without a note row cannot be set aside:" << path;
            }
            changed.append(uid);
        }
        for (const QString& leftover : qAsConst(kept))
            QFile::remove(leftover);
    }
    m_writeJournal.clear();
    return true;
}

void ZNoteStoreWriter::removeWriteLeftovers()
{
    // Files of a write still in progress are not leftovers, nor are those
    // of another process that holds the store. The folder is listed once
    // per opening: later leftovers can only come from this process, whose
    // writes the journal names.
    if (!m_writeLevels.isEmpty() || m_readOnly || m_lockedRoot.isEmpty() || m_leftoversScanned)
        return;
    m_leftoversScanned = true;

    // The folder holds a file per note, so it is listed on a worker of the
    // application's thread pool. Nothing is removed there: the listing may
    // well see the temporary and kept files of a write this thread makes
    // meanwhile. The names come back to this thread, where all of this
    // store's writes run, and go once no write level is open (outside one,
    // none of its writes has a file of that form), and only while the store
    // still holds the folder's lock.
    const QString root = m_lockedRoot;
    const QString folder = notesFolder();
    QFutureInterface<QStringList> listing;
    listing.reportStarted();
    auto* watcher = new QFutureWatcher<QStringList>(this);
    auto* retry = new QTimer(watcher);
    retry->setSingleShot(true);
    retry->setInterval(200);
    auto removeListed = [this, watcher, retry, root, folder] {
        if (m_readOnly || m_lockedRoot != root) {
            watcher->deleteLater();
            return;
        }
        if (!m_writeLevels.isEmpty()) {
            retry->start();
            return;
        }
        QDir notes(folder);
        for (const QString& name : watcher->result()) {
            if (!QFileInfo::exists(notes.filePath(name)))
                continue;
            if (notes.remove(name))
                ZLOG_INFO() << "removed unfinished archive write:" << name;
            else
                ZLOG_WARN() << "cannot remove unfinished archive write:" << name;
        }
        watcher->deleteLater();
    };
    connect(retry, &QTimer::timeout, this, removeListed);
    connect(watcher, &QFutureWatcherBase::finished, this, removeListed);
    watcher->setFuture(listing.future());
    QThreadPool::globalInstance()->start([listing, folder]() mutable {
        listing.reportResult(listWriteLeftovers(folder));
        listing.reportFinished();
    });
}

QString ZNoteStoreWriter::archiveMd5(const QString& path)
{
    // Only a regular file: a pipe in an archive's place would never answer.
    QFile file;
    if (!ZRegularFile::open(file, path))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QSqlQuery& ZNoteStoreWriter::cachedQuery(const QString& sql)
{
    return m_cachedQueries.query(sql);
}

void ZNoteStoreWriter::clearCachedQueries()
{
    m_cachedQueries.clear();
}
