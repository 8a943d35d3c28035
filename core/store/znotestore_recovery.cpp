// The store after a crash: its lock file, and the archive writes a crash
// interrupted, put right through the write journal when the store is opened
// for writing again.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotecontent.h"
#include "zstorelock.h"
#include "zzipengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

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

} // namespace

bool ZNoteStore::lockForWriting()
{
    m_openError.clear();
    m_busyHolder.clear();
    const QString root = folderOf(m_storeFile);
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
    if (ZStoreLock::acquire(root, &holder)) {
        m_lockedRoot = root;
        m_readOnly = false;
        m_leftoversScanned = false;
        m_writeJournal.setPath(root + QStringLiteral("/archive-writes.journal"));
        return true;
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

void ZNoteStore::releaseLock()
{
    if (!m_lockedRoot.isEmpty())
        ZStoreLock::release(m_lockedRoot);
    m_lockedRoot.clear();
    m_writeJournal.setPath(QString());
}

QStringList ZNoteStore::recoverArchiveWrites()
{
    QStringList changed;
    if (m_readOnly || m_lockedRoot.isEmpty() || !m_writeLevels.isEmpty())
        return changed;
    const QList<ZStoreWriteJournal::Entry> entries = m_writeJournal.entries();
    if (entries.isEmpty()) {
        m_writeJournal.clear();
        return changed;
    }
    // A store still being created has no note table: nothing of it to judge.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM note")))
        return changed;
    probe.finish();

    ZLOG_WARN() << "putting right archive writes an earlier run left unfinished:" << m_storeFile << entries.size();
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
        for (const ZStoreWriteJournal::Entry& write : byArchive.value(name)) {
            // A temporary file never became the archive.
            QFile::remove(folder + write.temporary);
            if (!write.kept.isEmpty() && QFile::exists(folder + write.kept))
                kept.append(folder + write.kept);
        }

        row.bindValue(QStringLiteral(":id"), uid);
        if (!row.exec()) {
            ZLOG_ERROR() << "write recovery cannot read the note row:" << uid << row.lastError().text();
            return changed;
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
            } else {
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
            // before, if any, comes back; a new one is set aside.
            if (!kept.isEmpty()) {
                putBack(kept.first());
            } else if (QFile::exists(path)) {
                const QString aside = ZZipEngine::damagedName(path);
                if (QFile::rename(path, aside))
                    ZLOG_WARN() << "archive without a note row set aside:" << path << "->" << aside;
                else
                    ZLOG_ERROR() << "archive without a note row cannot be set aside:" << path;
            }
            changed.append(uid);
        }
        for (const QString& leftover : qAsConst(kept))
            QFile::remove(leftover);
    }
    m_writeJournal.clear();

    // Objects already loaded follow their archives again.
    for (const QString& uid : qAsConst(changed)) {
        if (!m_contentPool.isEdited(uid))
            removeContentFromCachePool(uid);
        if (ZNote* note = m_noteMap.value(uid))
            note->setMd5sum(archiveMd5(noteArchivePath(uid)));
    }
    // A writer died: whatever else it left in the folder goes too.
    m_leftoversScanned = false;
    removeWriteLeftovers();
    return changed;
}
