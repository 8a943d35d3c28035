// Write transactions of the store and the note archive writes that go with
// them.
//
// Every operation that writes more than one statement runs inside a write
// level (ZNoteStoreTransaction). Levels nest through SQLite savepoints: the
// outermost one commits, an inner one that fails rolls back only its own
// statements. Archive files written inside a level are recorded, so that a
// rollback removes the archives it created and puts back the ones it
// replaced.
//
// An archive is written to a temporary file beside its final name
// ("<name>.XXXXXX") and renamed over it, so no reader and no crash ever sees a
// torn archive. Outside bulk mode the file and its folder are synced before
// the rename is relied on; in bulk mode the file system is synced once, just
// before the outermost commit, so the database never names an archive that is
// not on disk.
#include "znotestore.h"

#include "znote.h"
#include "znotetag.h"

#include "zlog.h"
#include "znotecategory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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
    if (ok && sync)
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


} // namespace

// Savepoint statements run several times per operation: kept prepared.
bool ZNoteStore::execWriteStatement(const QString& sql)
{
    QSqlQuery& query = cachedQuery(sql);
    if (query.exec())
        return true;
    ZLOG_ERROR() << "store transaction:" << sql << query.lastError().text();
    return false;
}

bool ZNoteStore::beginWrite()
{
    return pushWriteLevel(false);
}

bool ZNoteStore::endWrite(bool commit)
{
    return popWriteLevel(commit);
}

bool ZNoteStore::beginBulk()
{
    return pushWriteLevel(true);
}

bool ZNoteStore::endBulk(bool commit)
{
    if (m_writeLevels.isEmpty() || !m_writeLevels.last().bulk) {
        ZLOG_WARN() << "endBulk without beginBulk";
        return false;
    }
    return popWriteLevel(commit);
}

bool ZNoteStore::isBulk() const
{
    for (const WriteLevel& level : m_writeLevels) {
        if (level.bulk)
            return true;
    }
    return false;
}

int ZNoteStore::writeDepth() const
{
    return m_writeLevels.size();
}

bool ZNoteStore::pushWriteLevel(bool bulk)
{
    if (!m_db.isOpen()) {
        ZLOG_WARN() << "store transaction on a closed store";
        return false;
    }
    if (m_readOnly) {
        ZLOG_WARN() << "store is open read-only, nothing is written:" << m_storeFile;
        return false;
    }
    // Child lists read ahead would not see what is written now.
    endChildPrefetch();
    WriteLevel level;
    level.bulk = bulk;
    level.archiveMark = m_archiveChanges.size();
    level.savepoint = QStringLiteral("zstore_%1").arg(m_writeLevels.size() + 1);
    if (!execWriteStatement(QStringLiteral("SAVEPOINT ") + level.savepoint))
        return false;
    m_writeLevels.append(level);
    return true;
}

bool ZNoteStore::popWriteLevel(bool commit)
{
    if (m_writeLevels.isEmpty())
        return false;
    const WriteLevel level = m_writeLevels.takeLast();
    const bool outermost = m_writeLevels.isEmpty();
    if (outermost)
        m_bulkTagSeq = 0;

    if (commit && outermost && !m_pendingCounts.isEmpty()) {
        for (ZNoteCategory* category : qAsConst(m_pendingCounts)) {
            if (category && !writeCategoryNoteNum(category)) {
                commit = false;
                break;
            }
        }
    }
    if (commit && outermost) {
        for (ZNoteTag* tag : qAsConst(m_pendingTagCounts)) {
            if (tag && !writeTagNoteNum(tag)) {
                commit = false;
                break;
            }
        }
    }
    if (commit && outermost && m_archivesUnsynced) {
        // One sync of the store's file system puts every archive of the run
        // on disk before any row naming them is committed.
        if (!syncFileSystem()) {
            ZLOG_ERROR() << "store sync failed, rolling back:" << getStoreRootPath();
            commit = false;
        }
    }
    if (commit && execWriteStatement(QStringLiteral("RELEASE ") + level.savepoint)) {
        if (outermost) {
            for (const ArchiveChange& change : qAsConst(m_archiveChanges)) {
                if (!change.kept.isEmpty())
                    QFile::remove(change.kept);
            }
            m_archiveChanges.clear();
            m_archivesUnsynced = false;
            m_pendingCounts.clear();
            m_pendingTagCounts.clear();
            m_writeJournal.clear();
            for (const QPointer<ZNote>& note : qAsConst(m_pendingBodyReleases)) {
                if (note)
                    note->releaseWrittenBody();
            }
            m_pendingBodyReleases.clear();
        }
        return true;
    }

    if (commit)
        ZLOG_ERROR() << "store commit failed, rolling back:" << getStoreRootPath();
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
        m_writeJournal.clear();
        m_pendingBodyReleases.clear();
        // The objects follow their rows again.
        for (ZNoteCategory* category : qAsConst(m_pendingCounts)) {
            if (category)
                category->setNoteNum(fetchNoteListNum(category));
        }
        m_pendingCounts.clear();
        for (ZNoteTag* tag : qAsConst(m_pendingTagCounts)) {
            if (tag)
                tag->setNoteNum(int(getTaggedNoteCount(tag->getUid())));
        }
        m_pendingTagCounts.clear();
    }
    return false;
}

void ZNoteStore::revertArchives(int mark)
{
    while (m_archiveChanges.size() > mark) {
        const ArchiveChange change = m_archiveChanges.takeLast();
        if (change.kept.isEmpty()) {
            QFile::remove(change.path);
        } else if (!renamePath(change.kept, change.path)) {
            ZLOG_ERROR() << "archive restore failed:" << change.path << change.kept;
        }
    }
}

QString ZNoteStore::notesFolder()
{
    return getStoreRootPath() + QStringLiteral("/notes");
}

bool ZNoteStore::syncFileSystem()
{
    const QString folder = notesFolder();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool ZNoteStore::putArchive(const QString& path, const QByteArray& bytes)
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
    ArchiveChange change;
    change.path = path;
    const QString temporary = freeSiblingName(path);
    if (temporary.isEmpty())
        return false;
    if (info.exists()) {
        change.kept = freeSiblingName(path, temporary);
        if (change.kept.isEmpty())
            return false;
    }
    ZStoreWriteJournal::Entry entry;
    entry.archive = info.fileName();
    entry.temporary = QFileInfo(temporary).fileName();
    entry.kept = change.kept.isEmpty() ? QString() : QFileInfo(change.kept).fileName();
    if (!m_writeJournal.note(entry))
        return false;

    if (!writeNewFile(temporary, bytes, !bulk))
        return false;
    // The archive being replaced keeps a second name until the transaction
    // has committed, so a rollback can put it back.
    if (!change.kept.isEmpty()
        && ::link(QFile::encodeName(path).constData(), QFile::encodeName(change.kept).constData()) != 0) {
        ZLOG_ERROR() << "archive keep failed:" << path << QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    if (!renamePath(temporary, path)) {
        ZLOG_ERROR() << "archive rename failed:" << path << QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        if (!change.kept.isEmpty())
            QFile::remove(change.kept);
        return false;
    }
    m_archiveChanges.append(change);
    if (bulk) {
        m_archivesUnsynced = true;
    } else if (!syncPath(folder, true)) {
        ZLOG_ERROR() << "archive folder sync failed:" << folder;
        return false;
    }
    return true;
}
