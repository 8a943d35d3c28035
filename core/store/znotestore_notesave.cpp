// Store operations that write one note: adding a note with its archive,
// importing and copying, saving body and metadata, and replacing the archive.
//
// Order of writes: an archive is always complete before a row refers to it.
// Archive writes are atomic (the archive library writes a temporary file and
// renames it), so a process killed in the middle of a save leaves the old or
// the new archive; at worst the row still carries the old hash, which the
// integrity check brings in line.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotestorecstorage.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const char* const kBodyEntry = "index.htm";

QString textMd5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Writes bytes as the body entry of the archive, creating the archive when
// it does not exist yet (a damaged one is moved aside for a new one).
bool writeBodyEntry(const QString& archive, const QByteArray& bytes)
{
    return ZZipEngine::updateContentToArchive(archive, bytes, QLatin1String(kBodyEntry));
}

// The body entry as stored in the archive; null when there is none.
QByteArray readBodyEntry(const QString& archive)
{
    QFile file(archive + QLatin1Char('/') + QLatin1String(kBodyEntry));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isArchiveNote(ZNote* note)
{
    return note->getContentType() & ZNOTE_TYPE_ZNF;
}

bool isColumnNote(ZNote* note)
{
    return !(note->getContentType() & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE));
}

// Update of a column note's row, body included.
QString columnNoteUpdate()
{
    return QStringLiteral("update note set  modifytime=DATETIME('NOW'),content=:content,title=:title,"
                          "digest=:digest,style=:style,hash=:hash WHERE uid = :id");
}

// The columns every note update writes besides the body.
void bindNoteColumns(QSqlQuery& update, ZNote* note, const QString& hash, const QString& id)
{
    update.bindValue(QStringLiteral(":title"), note->getName());
    update.bindValue(QStringLiteral(":digest"), note->getDigest());
    update.bindValue(QStringLiteral(":style"), note->getStyleValues());
    update.bindValue(QStringLiteral(":hash"), hash);
    update.bindValue(QStringLiteral(":id"), id);
}

// Whether the row already holds the note's title, digest, style and hash.
bool rowMatches(const QSqlRecord& row, ZNote* note, const QString& hash)
{
    return row.value(QStringLiteral("title")).toString() == note->getName()
           && row.value(QStringLiteral("digest")).toString() == note->getDigest()
           && row.value(QStringLiteral("style")).toString() == note->getStyleValues()
           && row.value(QStringLiteral("hash")).toString() == hash;
}

} // namespace

QString ZNoteStore::archiveMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString ZNoteStore::noteArchivePath(const QString& uid)
{
    if (!ZUid::isFileName(uid))
        return QString();
    return getStoreRootPath() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
}

bool ZNoteStore::addNoteFunc(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before)
{
    if (!note)
        return false;

    QString uid = note->getUid();
    bool isNew = false;
    if (!ZUid::isAssigned(uid)) {
        uid = ZUid::create();
        note->setUid(uid);
        isNew = true;
    }
    const QString archive = noteArchivePath(uid);
    if (archive.isEmpty()) {
        ZLOG_WARN() << "note uid is not a file name:" << uid;
        return false;
    }

    // A new note gets its archive before its row, so no row ever names a
    // note without one. A body set before the uid existed is its first page.
    bool archiveMade = false;
    if (isNew) {
        const QString body = isArchiveNote(note) && !note->getContentDirect().isEmpty()
                                 ? note->getContentDirect()
                                 : ZNote::emptyNotePage();
        const bool existed = QFile::exists(archive);
        if (!writeBodyEntry(archive, body.toUtf8())) {
            ZLOG_ERROR() << "note archive write error:" << archive;
            return false;
        }
        archiveMade = !existed;
    }

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("insert into note (uid,contenttype,content,title,categoryId,digest,style) "
                                 "values(:id,:contenttype, :content,:title,:categoryId,:digest,:style )"));
    query.bindValue(QStringLiteral(":id"), uid);
    query.bindValue(QStringLiteral(":contenttype"), note->getContentType());
    // Empty text, not NULL, where a note has no body or digest.
    const QString content = isColumnNote(note) ? note->getContentDirect() : QString();
    query.bindValue(QStringLiteral(":content"), content.isNull() ? QString(QLatin1String("")) : content);
    query.bindValue(QStringLiteral(":title"), note->getName());
    query.bindValue(QStringLiteral(":categoryId"),
                    category ? category->getUid() : m_rootCategory->getUid());
    const QString digest = note->getDigest();
    query.bindValue(QStringLiteral(":digest"), digest.isNull() ? QString(QLatin1String("")) : digest);
    query.bindValue(QStringLiteral(":style"), note->getStyleValues());
    if (!query.exec()) {
        ZLOG_WARN() << "insert note error:" << uid << query.lastError().text();
        if (archiveMade)
            QFile::remove(archive);
        return false;
    }

    if (category)
        addNote2Category(note, category, destNote, before);
    if (m_cloudStorage)
        m_cloudStorage->addDirtyNote(uid);
    return true;
}

bool ZNoteStore::addMappedNote(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before,
                               const char* failure)
{
    const bool ok = addNoteFunc(note, category, destNote, before);
    if (!ok) {
        ZLOG_WARN() << failure << (note ? note->getUid() : QString());
        return false;
    }
    m_noteMap.insert(note->getUid(), note);
    return true;
}

bool ZNoteStore::insertNote(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before)
{
    if (!addMappedNote(note, category, destNote, before, "insertNote error:"))
        return false;
    emit noteAdded(this, note);
    return true;
}

bool ZNoteStore::importNote(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before)
{
    return addMappedNote(note, category, destNote, before, "importNote error:");
}

bool ZNoteStore::copyNote(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before)
{
    if (!note)
        return false;

    ZNote* copy = new ZNote;
    *copy = *note;
    if (category)
        copy->setCategoryId(category->getUid());
    const QString uid = ZUid::create();
    copy->setUid(uid);

    const QString sourceUid = note->getUid();
    const QString source = noteArchivePath(sourceUid);
    const QString target = noteArchivePath(uid);
    const bool sourceExists = !source.isEmpty() && QFile::exists(source);
    const bool copied = sourceExists && QFile::copy(source, target);

    // A column note's body goes into the copy's row right away.
    if (isColumnNote(copy))
        copy->setContent(note->getContent(true));

    const bool ok = addNoteFunc(copy, category, destNote, before);
    if (!ok) {
        ZLOG_WARN() << "copyNote error:" << uid;
        if (copied)
            QFile::remove(target);
        copy->deleteLater();
        return false;
    }

    if (!isColumnNote(copy)) {
        // The source's page, unless the source has none but the one shown
        // for a missing archive. The copy's body counts as unsaved only when
        // it differs from what its archive holds.
        const bool sourceEdited = m_contentPool.isEdited(sourceUid);
        if (sourceExists || m_contentPool.contains(sourceUid)) {
            copy->setContent(note->getContent(true));
            m_contentPool.setEdited(uid, sourceEdited || !copied);
        }
    }
    m_noteMap.insert(uid, copy);
    return true;
}

bool ZNoteStore::saveNote(const QString& id, ZNote* note, bool saveContent)
{
    if (!note)
        return false;

    QSqlRecord row;
    bool hasRow = false;
    if (!id.isEmpty()) {
        QSqlQuery select(m_db);
        select.prepare(QStringLiteral("SELECT * FROM note WHERE uid = :id"));
        select.bindValue(QStringLiteral(":id"), id);
        if (select.exec() && select.next()) {
            row = select.record();
            hasRow = true;
        }
    }
    if (!hasRow) {
        if (!insertNote(note, nullptr, nullptr, true))
            return false;
        // The insert writes no body; one edited under an already assigned
        // uid still has to reach the archive.
        const QString uid = note->getUid();
        if (saveContent && isArchiveNote(note) && m_contentPool.isEdited(uid))
            return saveNote(uid, note, true);
        return true;
    }

    const QString uid = note->getUid();
    QString hash;
    QString body;
    bool bodyWritten = false;

    if (isArchiveNote(note)) {
        const QString archive = noteArchivePath(uid);
        if (archive.isEmpty()) {
            ZLOG_WARN() << "note uid is not a file name:" << uid;
            return false;
        }
        hash = QFile::exists(archive) ? note->getMd5sum() : QString();

        // Only a body edited since it was loaded or last saved is written;
        // the page shown for a missing archive is never in the pool as edited.
        ZNoteContent* pooled = m_contentPool.get(uid);
        if (saveContent && pooled && m_contentPool.isEdited(uid)) {
            const QByteArray bytes = pooled->getContent().toUtf8();
            const QByteArray stored = readBodyEntry(archive);
            if (!stored.isNull() && stored == bytes) {
                m_contentPool.setEdited(uid, false);
            } else {
                if (!writeBodyEntry(archive, bytes)) {
                    ZLOG_ERROR() << "note body write error:" << archive;
                    return false;
                }
                const QString digest = archiveMd5(archive);
                if (!digest.isEmpty()) {
                    hash = digest;
                    note->setMd5sum(hash);
                }
                bodyWritten = true;
                if (m_cloudStorage)
                    m_cloudStorage->addDirtyNote(uid);
            }
        }

        // Nothing to write: no journal row, no new modification time.
        if (!bodyWritten && rowMatches(row, note, hash))
            return true;

        QSqlQuery update(m_db);
        update.prepare(bodyWritten
                           ? QStringLiteral("update note set modifytime=DATETIME('NOW'),title=:title,digest=:digest,"
                                            "style=:style,hash=:hash,ver=ver+1 WHERE uid = :id")
                           : QStringLiteral("update note set modifytime=DATETIME('NOW'),title=:title,digest=:digest,"
                                            "style=:style,hash=:hash WHERE uid = :id"));
        bindNoteColumns(update, note, hash, id);
        const bool ok = update.exec();
        if (!ok)
            ZLOG_ERROR() << "update note error:" << id << update.lastError().text();
        else if (bodyWritten)
            m_contentPool.setEdited(uid, false);
        note->setModifytime(nowText());
        return ok;
    }

    body = note->getContent(false);
    hash = textMd5(body);
    if (row.value(QStringLiteral("content")).toString() == body && rowMatches(row, note, hash))
        return true;

    QSqlQuery update(m_db);
    update.prepare(columnNoteUpdate());
    update.bindValue(QStringLiteral(":content"), body);
    bindNoteColumns(update, note, hash, id);
    const bool ok = update.exec();
    if (!ok)
        ZLOG_ERROR() << "update note error:" << id << update.lastError().text();
    note->setModifytime(nowText());
    return ok;
}

bool ZNoteStore::replaceNoteWith(ZNote* note, const QString& fileName)
{
    if (!note)
        return false;
    const QString uid = note->getUid();
    const QString archive = noteArchivePath(uid);
    if (archive.isEmpty()) {
        ZLOG_WARN() << "note uid is not a file name:" << uid;
        return false;
    }

    if (!isArchiveNote(note)) {
        // A column note takes its body from the entry of its own archive.
        QFile entry(archive + QLatin1Char('/') + QLatin1String(kBodyEntry));
        if (entry.open(QIODevice::ReadOnly))
            note->setContent(QString::fromUtf8(entry.readAll()));
        const QString body = note->getContent(false);
        QSqlQuery update(m_db);
        update.prepare(columnNoteUpdate());
        update.bindValue(QStringLiteral(":content"), body);
        bindNoteColumns(update, note, textMd5(body), uid);
        const bool ok = update.exec();
        note->setModifytime(nowText());
        return ok;
    }

    // The new archive is written beside the old one and renamed over it, so
    // a failed copy keeps the old archive.
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly)) {
        ZLOG_WARN() << "copy failed:" << archive;
        return false;
    }
    QSaveFile target(archive);
    if (!target.open(QIODevice::WriteOnly)) {
        ZLOG_WARN() << "copy failed:" << archive;
        return false;
    }
    bool copied = true;
    char buffer[65536];
    while (copied && !source.atEnd()) {
        const qint64 n = source.read(buffer, sizeof(buffer));
        if (n < 0 || target.write(buffer, n) != n)
            copied = false;
    }
    source.close();
    // A write that fails while the buffer is flushed would otherwise go
    // unnoticed by commit.
    if (copied && !target.flush())
        copied = false;
    if (!copied)
        target.cancelWriting(); // the temporary file goes, the archive stays
    if (!copied || !target.commit()) {
        ZLOG_WARN() << "copy failed:" << archive;
        return false;
    }

    QFile entry(archive + QLatin1Char('/') + QLatin1String(kBodyEntry));
    if (entry.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(entry.readAll());
        entry.close();
        note->setContent(text);
        // The pooled body is now exactly what the archive holds.
        m_contentPool.setEdited(uid, false);
        note->setDigest(text.left(500));
    }

    const QString hash = archiveMd5(archive);
    if (!hash.isEmpty())
        note->setMd5sum(hash);
    if (m_cloudStorage)
        m_cloudStorage->addDirtyNote(uid);

    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("update note set modifytime=DATETIME('NOW'),title=:title,digest=:digest,"
                                  "style=:style,hash=:hash,ver=ver+1 WHERE uid = :id"));
    bindNoteColumns(update, note, hash, uid);
    const bool ok = update.exec();
    if (!ok)
        ZLOG_ERROR() << "update note error:" << uid << update.lastError().text();
    note->setModifytime(nowText());
    return ok;
}
