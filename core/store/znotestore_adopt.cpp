// Note archives that reach the store from the cloud: the rows that name
// them come first (a patch, a full version), the archives after; each one is
// adopted through the store's write journal together with its row's hash.
#include "znotestore.h"

#include "zcontentpool.h"
#include "zfilewriter.h"
#include "zlog.h"
#include "znote.h"
#include "znotecontent.h"
#include "znotestoretransaction.h"
#include "zregularfile.h"
#include "zuid.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

void ZNoteStore::awaitArchives(const QStringList& uids)
{
    for (const QString& uid : uids) {
        if (ZUid::isFileName(uid))
            m_awaitedArchives.insert(uid);
    }
}

QString ZNoteStore::awaitedArchivesFile()
{
    return getStoreRootPath() + QStringLiteral("/logs/awaited-archives");
}

bool ZNoteStore::keepAwaitedArchives()
{
    if (m_writer.isReadOnly())
        return true;
    if (!m_db.isOpen())
        return false;
    const QString path = awaitedArchivesFile();
    if (m_awaitedArchives.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            ZLOG_WARN() << "list of awaited archives not removed:" << path;
            return false;
        }
        return true;
    }
    QStringList uids(m_awaitedArchives.begin(), m_awaitedArchives.end());
    uids.sort();
    // Only as the store's own file: never through a link out of it (the
    // list is then kept for this run only, as before).
    if (!ZRegularFile::mayWriteOwn(path)) {
        ZLOG_WARN() << "list of awaited archives not written:" << path;
        return true;
    }
    // Written whole or not at all: a disk with no room leaves the list it had.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!ZFileWriter::writeFile(path, uids.join(QLatin1Char('\n')).toLatin1())) {
        ZLOG_WARN() << "list of awaited archives not written:" << path;
        return false;
    }
    return true;
}

bool ZNoteStore::awaitArchivesOf(const QString& databaseFile)
{
    static int connections = 0;
    const QString name = QStringLiteral("awaited-of-%1").arg(++connections);
    QStringList uids;
    bool listed = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databaseFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            listed = query.exec(QStringLiteral("SELECT uid FROM note WHERE contenttype & 1"));
            while (listed && query.next())
                uids << query.value(0).toString();
            listed = listed && query.lastError().type() == QSqlError::NoError;
            if (!listed)
                ZLOG_WARN() << "notes of a database not listed:" << databaseFile << query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!listed)
        return false;
    awaitArchives(uids);
    return keepAwaitedArchives();
}

void ZNoteStore::restoreAwaitedArchives()
{
    // Looked for beside the database file, as the store's root path is
    // found; the root path itself is not settled here.
    QString root = m_storeFile;
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root.endsWith(QLatin1String(".zns"), Qt::CaseInsensitive))
        root = root.left(root.lastIndexOf(QLatin1Char('/')));
    const QString path = root + QStringLiteral("/logs/awaited-archives");
    QFile file;
    if (root.isEmpty() || !ZRegularFile::open(file, path))
        return;
    // Bounded: a uid a line, as many as the store has notes at most.
    const QList<QByteArray> lines = file.read(64 * 1024 * 1024).split('\n');
    file.close();
    for (const QByteArray& line : lines) {
        const QString uid = QString::fromLatin1(line.trimmed());
        if (ZUid::isFileName(uid))
            m_awaitedArchives.insert(uid);
    }
}

QStringList ZNoteStore::stillAwaitedArchives()
{
    // Those in place by now are no longer awaited.
    QStringList uids;
    if (m_awaitedArchives.isEmpty())
        return uids;
    const QHash<QString, QString> hashes = archiveNoteHashes();
    for (const QString& uid : QSet<QString>(m_awaitedArchives)) {
        const QString named = hashes.value(uid);
        if (named.isEmpty() || ZNoteStoreWriter::archiveMd5(noteArchivePath(uid)) == named)
            m_awaitedArchives.remove(uid);
        else
            uids << uid;
    }
    uids.sort();
    keepAwaitedArchives();
    return uids;
}

void ZNoteStore::endAwaiting(const QStringList& uids)
{
    for (const QString& uid : uids)
        m_awaitedArchives.remove(uid);
}

QStringList ZNoteStore::archiveNotes(bool* ok)
{
    QStringList uids;
    QSqlQuery query(m_db);
    const bool listed = query.exec(QStringLiteral("SELECT uid FROM note WHERE contenttype & 1"));
    if (ok)
        *ok = listed;
    if (!listed) {
        ZLOG_WARN() << "archive notes not listed:" << query.lastError().text();
        return uids;
    }
    while (query.next())
        uids << query.value(0).toString();
    return uids;
}

void ZNoteStore::awaitAllArchives()
{
    awaitArchives(archiveNotes());
    keepAwaitedArchives();
}

void ZNoteStore::awaitOnly(const QStringList& uids)
{
    const QSet<QString> wanted(uids.begin(), uids.end());
    m_awaitedArchives.intersect(wanted);
    keepAwaitedArchives();
}

ZNoteStore::AdoptResult ZNoteStore::adoptNoteArchive(const QString& uid, const QString& downloaded)
{
    const QString archive = noteArchivePath(uid);
    if (archive.isEmpty()) {
        ZLOG_WARN() << "note uid is not a file name:" << uid;
        return ArchiveAdoptFailed;
    }
    QFile file(downloaded);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_WARN() << "downloaded archive unreadable:" << downloaded;
        return ArchiveAdoptFailed;
    }
    const QByteArray image = file.readAll();
    file.close();
    if (image.isEmpty()) {
        ZLOG_WARN() << "downloaded archive empty:" << downloaded;
        return ArchiveAdoptFailed;
    }
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());

    bool archiveNote = false;
    QString named;
    {
        QSqlQuery row(m_db);
        row.prepare(QStringLiteral("SELECT hash, contenttype FROM note WHERE uid = :uid"));
        row.bindValue(QStringLiteral(":uid"), uid);
        if (!row.exec()) {
            ZLOG_WARN() << "note row unreadable:" << uid << row.lastError().text();
            return ArchiveAdoptFailed;
        }
        if (row.next()) {
            named = row.value(0).toString();
            archiveNote = (row.value(1).toInt() & 1) != 0;
        }
    }
    if (archiveNote && !named.isEmpty() && named != digest) {
        if (m_supersededArchives.value(uid) == digest) {
            // The version an edit here replaced before it came down: the
            // edit keeps the note, that version goes beside it.
            if (!keepSupersededArchive(uid, image))
                return ArchiveAdoptFailed;
            m_awaitedArchives.remove(uid);
            return ArchiveKeptAsCopy;
        }
        // The archive in place may already be the one the row names; the
        // version an edit here replaced unseen is then still to come.
        if (ZNoteStoreWriter::archiveMd5(archive) == named && !m_supersededArchives.contains(uid)) {
            m_awaitedArchives.remove(uid);
            return ArchiveAdopted;
        }
        ZLOG_WARN() << "downloaded archive is not the one its row names:" << uid;
        return ArchiveNotNamed;
    }

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return ArchiveAdoptFailed;
    if (!putArchive(archive, image)) {
        ZLOG_ERROR() << "downloaded archive not put in place:" << archive;
        transaction.rollback();
        return ArchiveAdoptFailed;
    }
    bool ok = true;
    if (archiveNote && named != digest) {
        // The row had no hash yet: this copy's bookkeeping, not a change to
        // publish, so the journal row the update makes goes again.
        QSqlQuery mark(m_db);
        ok = mark.exec(QStringLiteral("SELECT ifnull(max(id), 0) FROM history")) && mark.next();
        const qint64 lastJournalRow = ok ? mark.value(0).toLongLong() : 0;
        mark.finish();
        QSqlQuery update(m_db);
        update.prepare(QStringLiteral("update note set hash=:hash where uid=:uid "));
        update.bindValue(QStringLiteral(":hash"), digest);
        update.bindValue(QStringLiteral(":uid"), uid);
        ok = ok && update.exec();
        update.finish();
        QSqlQuery unjournal(m_db);
        unjournal.prepare(QStringLiteral("DELETE FROM history WHERE id > :id"));
        unjournal.bindValue(QStringLiteral(":id"), lastJournalRow);
        ok = ok && unjournal.exec();
    }
    if (!transaction.finish(ok)) {
        ZLOG_ERROR() << "downloaded archive not adopted:" << archive;
        return ArchiveAdoptFailed;
    }
    m_awaitedArchives.remove(uid);
    m_supersededArchives.remove(uid);
    if (ZNote* note = m_noteMap.value(uid)) {
        if (archiveNote)
            note->setMd5sum(digest);
    }
    // A body read from the archive before is no longer what it holds;
    // one edited meanwhile stays to be saved.
    if (m_contentPool.contains(uid) && !m_contentPool.isEdited(uid))
        m_contentPool.remove(uid);
    // Editors showing the note compare the text that came with what they
    // loaded.
    emit noteBodyWritten(this, uid);
    return ArchiveAdopted;
}

bool ZNoteStore::holdsNamedArchive(const QString& uid)
{
    if (m_supersededArchives.contains(uid))
        return false;
    QSqlQuery row(m_db);
    row.prepare(QStringLiteral("SELECT hash FROM note WHERE uid = :uid"));
    row.bindValue(QStringLiteral(":uid"), uid);
    if (!row.exec() || !row.next())
        return false;
    const QString named = row.value(0).toString();
    return !named.isEmpty() && ZNoteStoreWriter::archiveMd5(noteArchivePath(uid)) == named;
}

bool ZNoteStore::removeUnnamedArchive(const QString& uid)
{
    const QString path = noteArchivePath(uid);
    if (path.isEmpty())
        return false;
    QSqlQuery row(m_db);
    row.prepare(QStringLiteral("SELECT count(*) FROM note WHERE uid = :uid"));
    row.bindValue(QStringLiteral(":uid"), uid);
    if (!row.exec() || !row.next()) {
        ZLOG_WARN() << "note row unreadable, archive kept:" << uid << row.lastError().text();
        return false;
    }
    if (row.value(0).toInt() > 0)
        return false;
    if (m_contentPool.isEdited(uid)) {
        ZLOG_WARN() << "archive without a row kept, an editor holds its body:" << uid;
        return false;
    }
    if (m_heldArchives.contains(uid)) {
        // Its editor may still save: the note then comes back with it.
        ZLOG_WARN() << "archive without a row kept while an editor has its note open:" << uid;
        m_removalsAwaitingEditors.insert(uid);
        return false;
    }
    m_removalsAwaitingEditors.remove(uid);
    if (!QFile::exists(path))
        return true;
    if (!QFile::remove(path)) {
        ZLOG_WARN() << "archive without a row not removed:" << path;
        return false;
    }
    ZLOG_INFO() << "archive no row names removed:" << uid;
    removeContentFromCachePool(uid);
    return true;
}

void ZNoteStore::holdNoteArchive(const QString& uid)
{
    if (!uid.isEmpty())
        ++m_heldArchives[uid];
}

void ZNoteStore::releaseNoteArchive(const QString& uid)
{
    auto held = m_heldArchives.find(uid);
    if (held == m_heldArchives.end())
        return;
    if (--held.value() > 0)
        return;
    m_heldArchives.erase(held);
    // The removal that waited for the editor goes ahead, unless the editor
    // saved the note back meanwhile (a row names the archive again).
    if (m_removalsAwaitingEditors.remove(uid) && m_db.isOpen())
        removeUnnamedArchive(uid);
}

void ZNoteStore::removeArchivesAwaitingEditors()
{
    const QSet<QString> awaiting = std::exchange(m_removalsAwaitingEditors, QSet<QString>());
    if (!m_db.isOpen())
        return;
    for (const QString& uid : awaiting) {
        // The editors still holding it go on counting; their release finds
        // nothing left waiting.
        const int holders = m_heldArchives.take(uid);
        removeUnnamedArchive(uid);
        if (holders > 0)
            m_heldArchives.insert(uid, holders);
    }
}
