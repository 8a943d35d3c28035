// Store operations that write one note: adding a note with its archive,
// importing and copying, saving body and metadata, and replacing the archive.
//
// Each operation is one store transaction (ZNoteStoreTransaction): its rows
// and its archive commit together or not at all. An archive is put in place
// through putArchive (a temporary file renamed over it, synced outside bulk
// mode) before the transaction commits, and the archive it replaced is kept
// until then, so a failed commit puts it back. A process killed between the
// rename and the commit leaves the new archive with the old row; the row's
// hash then differs and the integrity check brings it in line.
#include "znotestore.h"

#include "zlog.h"
#include "zpagedigest.h"
#include "zregularfile.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotefields.h"
#include "znotestorecstorage.h"
#include "znotestoretransaction.h"
#include "zuid.h"
#include "zzipengine.h"
#include "archive.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const char* const kBodyEntry = "index.htm";

ZNoteStore::ImageTamper g_imageTamper = nullptr;

QString textMd5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The body entry of an archive image that reads back whole; false when the
// image is damaged, holds no body or one larger than an entry read into
// memory may be (tooLarge then set). The stated size is looked at before
// anything is inflated.
bool imageBody(const QByteArray& image, QByteArray* body, bool* tooLarge = nullptr)
{
    if (tooLarge)
        *tooLarge = false;
    if (image.isEmpty())
        return false;
    QByteArray copy = image;
    QBuffer buffer(&copy);
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    if (archive.entrySize(QLatin1String(kBodyEntry)) > kavlo::Archive::maxEntrySize()) {
        archive.close();
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    const bool ok = archive.verify() && archive.extract(QLatin1String(kBodyEntry), body);
    if (!ok && tooLarge)
        *tooLarge = archive.entryTooLarge();
    archive.close();
    return ok;
}

// Copies a damaged archive to <path>.damaged-<UTC time> beside it.
bool keepDamagedCopy(const QString& path)
{
    const QString target = ZZipEngine::damagedName(path);
    if (!QFile::copy(path, target)) {
        ZLOG_ERROR() << "damaged zip archive cannot be kept aside:" << path;
        return false;
    }
    ZLOG_WARN() << "damaged zip archive copied aside:" << path << "->" << target;
    return true;
}

// The archive at path as it would be with bytes as its entry (a new archive
// when there is no file); null when the archive cannot be read or rebuilt.
QByteArray archiveWithEntry(const QString& path, const QString& entry, const QByteArray& bytes)
{
    QByteArray image;
    // A link is an archive there too, even one that leads nowhere or round
    // in a loop: one that cannot be read is never taken for none.
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        QFile file;
        if (!ZRegularFile::open(file, path))
            return QByteArray();
        image = file.readAll();
        if (image.size() != file.size())
            return QByteArray();
    }
    if (!image.isEmpty() && !ZNoteStore::archiveImageReadsWhole(image)) {
        // The user's edit goes into a new archive with every entry of the
        // damaged one that still reads whole; the damaged file is kept
        // beside it for recovery.
        if (!keepDamagedCopy(path))
            return QByteArray();
        image = ZZipEngine::salvagedImageWith(image, bytes, entry);
        if (image.isNull())
            return QByteArray();
    } else {
        QBuffer buffer(&image);
        kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
        if (!image.isEmpty() && archive.entryList().contains(entry))
            archive.remove(entry);
        if (!archive.add(entry, bytes) || !archive.close()) {
            archive.discard();
            archive.close();
            ZLOG_WARN() << "error zip:" << path << " " << entry;
            return QByteArray();
        }
    }
    if (g_imageTamper)
        g_imageTamper(image);
    // The new image must read back whole with the written body in it.
    QByteArray check = image;
    QBuffer checkBuffer(&check);
    kavlo::Archive written(&checkBuffer, kavlo::Archive::ZIP);
    QByteArray readBack;
    const bool ok = written.verify() && written.extract(entry, &readBack) && readBack == bytes;
    written.close();
    if (!ok) {
        ZLOG_WARN() << "error zip: entry does not read back" << path << entry;
        return QByteArray();
    }
    return image;
}

QByteArray archiveWithBody(const QString& path, const QByteArray& bytes)
{
    return archiveWithEntry(path, QLatin1String(kBodyEntry), bytes);
}

QString bytesMd5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The whole file; null when it cannot be read.
QByteArray readFile(const QString& path)
{
    // Only a regular file: a pipe in an archive's place would never answer.
    QFile file;
    if (!ZRegularFile::open(file, path))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return QByteArray();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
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

// The fields a save writes, as the row holds them now.
ZNoteFields rowFields(const QSqlRecord& row)
{
    return ZNoteFields{row.value(QStringLiteral("title")).toString(), row.value(QStringLiteral("style")).toString(),
                       row.value(QStringLiteral("digest")).toString(), row.value(QStringLiteral("content")).toString()};
}

// What the row holds after a save through note: a field changed through
// the object (it differs from what the object last read or wrote) takes the
// object's value, every other field keeps the row's, whatever the object
// cached of it. An object that never had a row writes all of its own. Body
// and digest go together; the callers settle them.
ZNoteFields savedFields(ZNote* note, const ZNoteFields& row)
{
    const ZNoteFields mine = note->fields();
    if (!note->hasStoredFields())
        return mine;
    const ZNoteFields base = note->storedFields();
    ZNoteFields saved = row;
    saved.title = ZNoteFields::merged(base.title, mine.title, row.title);
    saved.style = ZNoteFields::mergedStyle(base.style, mine.style, row.style);
    saved.digest = ZNoteFields::merged(base.digest, mine.digest, row.digest);
    return saved;
}

// The note's row as stored now; false when it has none (or it cannot be
// read).
bool readNoteRow(const QSqlDatabase& db, const QString& id, QSqlRecord* row)
{
    if (id.isEmpty())
        return false;
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT * FROM note WHERE uid = :id"));
    select.bindValue(QStringLiteral(":id"), id);
    if (!select.exec() || !select.next())
        return false;
    *row = select.record();
    return true;
}

// One column an update sets.
struct ColumnValue
{
    QString column;
    QString value;
};

// Updates the note's row with those of columns whose value differs from
// the row as read, with a new modification time (and ver raised when the
// archive's body was written). Columns left out stay as the row holds
// them, so the journal shows only what this save changed. True without a
// statement when nothing differs and no body was written.
bool updateNoteRow(const QSqlDatabase& db, const QString& id, const QSqlRecord& row,
                   const QList<ColumnValue>& columns, bool bodyWritten)
{
    QStringList sets{QStringLiteral("modifytime=DATETIME('NOW')")};
    if (bodyWritten)
        sets << QStringLiteral("ver=ver+1");
    QVariantList values;
    for (const ColumnValue& column : columns) {
        if (row.value(column.column).toString() == column.value)
            continue;
        sets << column.column + QStringLiteral("=?");
        values << column.value;
    }
    if (values.isEmpty() && !bodyWritten)
        return true;
    QSqlQuery update(db);
    bool ok = update.prepare(QStringLiteral("update note set %1 WHERE uid = ?").arg(sets.join(QLatin1Char(','))));
    for (const QVariant& value : qAsConst(values))
        update.addBindValue(value);
    update.addBindValue(id);
    ok = ok && update.exec();
    if (!ok)
        ZLOG_ERROR() << "update note error:" << id << update.lastError().text();
    update.finish();
    return ok;
}

// Whether the row differs from what an update of those columns would set.
bool rowDiffers(const QSqlRecord& row, const QList<ColumnValue>& columns)
{
    for (const ColumnValue& column : columns) {
        if (row.value(column.column).toString() != column.value)
            return true;
    }
    return false;
}

} // namespace

QString ZNoteStore::bodyDigest(const QString& body, uint contentType)
{
    if (contentType & ZNOTE_TYPE_TEXT)
        return body;
    return ZPageDigest::of(body, 500);
}

bool ZNoteStore::archiveImageReadsWhole(const QByteArray& image)
{
    if (image.isEmpty())
        return false;
    QByteArray copy = image;
    QBuffer buffer(&copy);
    kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
    const bool whole = archive.verify();
    archive.close();
    return whole;
}

bool ZNoteStore::noteImageBody(const QByteArray& image, QByteArray* body, bool* tooLarge)
{
    QByteArray bytes;
    if (!imageBody(image, &bytes, tooLarge))
        return false;
    if (body)
        *body = bytes;
    return true;
}

bool ZNoteStore::isWholeNoteArchive(const QString& path)
{
    const QByteArray image = readFile(path);
    return !image.isNull() && noteImageBody(image, nullptr);
}

bool ZNoteStore::isNoteArchiveTooLarge(const QString& path)
{
    const QByteArray image = readFile(path);
    bool tooLarge = false;
    return !image.isNull() && !noteImageBody(image, nullptr, &tooLarge) && tooLarge;
}

void ZNoteStore::setArchiveImageTamper(ImageTamper tamper)
{
    g_imageTamper = tamper;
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

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;

    // A new note gets its archive in the same transaction as its row. A body
    // set before the uid existed is its first page. The row's hash is the
    // digest of the archive as it is now (of the body for a column note),
    // so the integrity check finds row and archive in agreement.
    QString hash;
    if (isNew) {
        const QString body = isArchiveNote(note) && !note->getContentDirect().isEmpty()
                                 ? note->getContentDirect()
                                 : ZNote::emptyNotePage();
        const QByteArray image = archiveWithBody(archive, body.toUtf8());
        if (image.isNull() || !putArchive(archive, image)) {
            ZLOG_ERROR() << "note archive write error:" << archive;
            return false;
        }
        hash = bytesMd5(image);
    } else if (isArchiveNote(note)) {
        hash = ZNoteStoreWriter::archiveMd5(archive);
    }
    if (isColumnNote(note))
        hash = textMd5(note->getContentDirect());

    QSqlQuery& query = cachedQuery(QStringLiteral("insert into note (uid,contenttype,content,title,categoryId,digest,style,hash) "
                                                  "values(:id,:contenttype, :content,:title,:categoryId,:digest,:style,:hash )"));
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
    query.bindValue(QStringLiteral(":hash"), hash.isEmpty() ? QVariant(QVariant::String) : QVariant(hash));
    if (!query.exec()) {
        ZLOG_WARN() << "insert note error:" << uid << query.lastError().text();
        return false;
    }
    query.finish();

    if (category && !addNote2Category(note, category, destNote, before))
        return false;
    if (!transaction.commit())
        return false;
    note->markStored();
    if (isArchiveNote(note) && !hash.isEmpty())
        note->setMd5sum(hash);
    // The first page now lives in the archive, read back through the body
    // cache when asked for; the object keeps no copy once that is durable.
    if (isNew && isArchiveNote(note) && !note->getContentDirect().isEmpty()) {
        if (!m_writer.isWriting())
            note->releaseWrittenBody();
        else
            m_pendingBodyReleases.append(note);
    }
    if (m_cloudStorage)
        m_cloudStorage->addDirtyNote(uid);
    return true;
}

bool ZNoteStore::addMappedNote(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before,
                               const char* failure)
{
    // A script the insertion runs (its category's) may trash the note: the
    // trash let go of it, so it is not listed again.
    bool trashed = false;
    const QMetaObject::Connection watch =
        connect(this, &ZNoteStore::noteDeleted, this, [&trashed, note](ZNoteStore*, const QString& uid) {
            trashed = trashed || (note && uid == note->getUid());
        });
    const bool ok = addNoteFunc(note, category, destNote, before);
    disconnect(watch);
    if (!ok) {
        ZLOG_WARN() << failure << (note ? note->getUid() : QString());
        return false;
    }
    if (!trashed)
        m_noteMap.insert(note->getUid(), note);
    return true;
}

ZNoteCategory* ZNoteStore::homeOfRowlessNote(ZNote* note)
{
    const QString id = note->getCategoryId();
    if (id.isEmpty() || !ZUid::isAssigned(note->getUid()))
        return nullptr;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT flag FROM category WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return nullptr;
    if (query.value(0).toInt() & (ZCATEGORY_VIRTUAL | ZCATEGORY_TRASH))
        return nullptr;
    return loadCategory(id, false);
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

void ZNoteStore::releaseImportedNote(ZNote* note)
{
    if (!note)
        return;
    const QString uid = note->getUid();
    if (m_noteMap.value(uid) == note)
        m_noteMap.remove(uid);
    m_pendingBodyReleases.removeAll(note);
    delete note;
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

    // A column note's body goes into the copy's row right away.
    if (isColumnNote(copy))
        copy->setContent(note->getContent(true));

    ZNoteStoreTransaction transaction(this);
    bool copied = false;
    if (transaction.isActive() && sourceExists) {
        const QByteArray image = readFile(source);
        copied = !image.isNull() && putArchive(target, image);
    }
    const bool ok = transaction.isActive() && (!sourceExists || copied)
                    && addNoteFunc(copy, category, destNote, before) && transaction.commit();
    if (!ok) {
        transaction.rollback();
        ZLOG_WARN() << "copyNote error:" << uid;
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
    const bool hasRow = readNoteRow(m_db, id, &row);
    if (!hasRow) {
        // The insert writes no body; one edited under an already assigned
        // uid still has to reach the archive, in the same transaction. A
        // note whose row went while an editor had it open (removed on
        // another copy, or here) comes back in its category, out of the
        // trash, with the archive that editor kept from removal. An archive
        // note whose archive went with its row has nothing to come back
        // with but an edit of its body: without one (a new title or colour
        // through a view that still held it) it is not stored again as a
        // row that names no archive.
        const QString gone = note->getUid();
        if (note->hasStoredFields() && isArchiveNote(note) && ZUid::isAssigned(gone)
            && !(saveContent && m_contentPool.isEdited(gone)) && !QFileInfo::exists(noteArchivePath(gone))) {
            ZLOG_WARN() << "note removed with its archive, not stored again without its text:" << gone;
            return false;
        }
        ZNoteStoreTransaction transaction(this);
        ZNoteCategory* home = homeOfRowlessNote(note);
        const int flag = note->getNoteflag();
        note->setNoteflag(flag & ~1);
        if (!transaction.isActive() || !addMappedNote(note, home, nullptr, true, "insertNote error:")) {
            note->setNoteflag(flag);
            return false;
        }
        const QString uid = note->getUid();
        bool ok = true;
        if (saveContent && isArchiveNote(note) && m_contentPool.isEdited(uid))
            ok = saveNote(uid, note, true);
        if (!transaction.finish(ok)) {
            if (m_noteMap.value(uid) == note)
                m_noteMap.remove(uid);
            note->setNoteflag(flag);
            return false;
        }
        emit noteAdded(this, note);
        return true;
    }

    const QString uid = note->getUid();
    const ZNoteFields stored = rowFields(row);
    const QString storedHash = row.value(QStringLiteral("hash")).toString();
    ZNoteFields saved = savedFields(note, stored);
    const bool known = note->hasStoredFields();
    QString hash;
    bool bodyWritten = false;

    if (isArchiveNote(note)) {
        const QString archive = noteArchivePath(uid);
        if (archive.isEmpty()) {
            ZLOG_WARN() << "note uid is not a file name:" << uid;
            return false;
        }
        // The row keeps the archive it names; without an archive file it
        // names none.
        hash = QFile::exists(archive) ? storedHash : QString();

        // Only a body edited since it was loaded or last saved is written;
        // the page shown for a missing archive is never in the pool as edited.
        QByteArray image;
        ZNoteContent* pooled = m_contentPool.get(uid);
        if (saveContent && pooled && m_contentPool.isEdited(uid) && isBodyUnreadable(uid)) {
            // What the editor holds is the page shown for a body that could
            // not be read; the archive stays for recovery.
            ZLOG_ERROR() << "note body could not be read, the page shown for it is not saved:" << archive;
            return false;
        }
        if (saveContent && pooled && m_contentPool.isEdited(uid)) {
            const QByteArray bytes = pooled->getContent().toUtf8();
            const QByteArray storedBody = readBodyEntry(archive);
            if (!storedBody.isNull() && storedBody == bytes) {
                m_contentPool.setEdited(uid, false);
            } else {
                image = archiveWithBody(archive, bytes);
                if (image.isNull()) {
                    ZLOG_ERROR() << "note body write error:" << archive;
                    return false;
                }
                hash = bytesMd5(image);
                bodyWritten = true;
            }
        }
        // The digest goes with the body: this save's, or, when another
        // writer changed the body since the object read it, that writer's.
        if (bodyWritten || !known)
            saved.digest = note->getDigest();
        else if (storedHash != note->getMd5sum())
            saved.digest = stored.digest;

        const QList<ColumnValue> columns{{QStringLiteral("title"), saved.title},
                                         {QStringLiteral("digest"), saved.digest},
                                         {QStringLiteral("style"), saved.style},
                                         {QStringLiteral("hash"), hash}};
        // Nothing to write: no journal row, no new modification time.
        if (!bodyWritten && !rowDiffers(row, columns)) {
            noteTakesRow(note, saved, row, hash);
            return true;
        }

        const QString unseen = bodyWritten ? unseenArchive(uid, storedHash) : QString();
        // The archive stays as it was unless the row is committed with it.
        ZNoteStoreTransaction transaction(this);
        if (!transaction.isActive())
            return false;
        if (bodyWritten && !putArchive(archive, image)) {
            ZLOG_ERROR() << "note body write error:" << archive;
            return false;
        }
        bool ok = updateNoteRow(m_db, id, row, columns, bodyWritten);
        ok = transaction.finish(ok);
        if (ok && bodyWritten) {
            archiveReplacedUnseen(uid, unseen);
            m_contentPool.setEdited(uid, false);
            if (m_cloudStorage)
                m_cloudStorage->addDirtyNote(uid);
        }
        if (ok)
            noteTakesRow(note, saved, row, hash);
        note->setModifytime(nowText());
        if (ok && bodyWritten)
            emit noteBodyWritten(this, uid);
        return ok;
    }

    // A note kept in its row: its body is one more field. Changed through
    // this object, it is written (a version stored meanwhile is the
    // editor's to keep aside first); else the row keeps the one it holds.
    const QString body = note->getContent(false);
    const bool bodyMine = !known || body != note->storedFields().content;
    saved.content = bodyMine ? body : stored.content;
    if (bodyMine)
        saved.digest = note->getDigest();
    else if (stored.content != note->storedFields().content)
        saved.digest = stored.digest;
    hash = textMd5(saved.content);
    const bool bodyChanged = stored.content != saved.content;
    // The object's own copy of the body follows the row's.
    const bool bodyFollows = note->getContentDirect() != saved.content;

    const QList<ColumnValue> columns{{QStringLiteral("content"), saved.content},
                                     {QStringLiteral("title"), saved.title},
                                     {QStringLiteral("digest"), saved.digest},
                                     {QStringLiteral("style"), saved.style},
                                     {QStringLiteral("hash"), hash}};
    if (!rowDiffers(row, columns)) {
        noteTakesRow(note, saved, row, hash);
        if (bodyFollows)
            emit noteBodyWritten(this, uid);
        return true;
    }
    const bool ok = updateNoteRow(m_db, id, row, columns, false);
    if (ok)
        noteTakesRow(note, saved, row, hash);
    note->setModifytime(nowText());
    if (ok && (bodyChanged || bodyFollows))
        emit noteBodyWritten(this, uid);
    return ok;
}

void ZNoteStore::noteTakesRow(ZNote* note, const ZNoteFields& saved, const QSqlRecord& row, const QString& hash)
{
    // The object holds what its row holds now: the fields as saved, where
    // the note is and whether in the trash.
    note->takeStored(saved, true);
    note->setMd5sum(hash);
    note->setNoteflag(row.value(QStringLiteral("noteflag")).toInt());
    note->setCategoryId(row.value(QStringLiteral("categoryId")).toString());
    // So does the store's own object of the note, when a view saved through
    // an older one; a change made through it and not saved yet stays.
    ZNote* current = m_noteMap.value(note->getUid());
    if (current && current != note) {
        current->takeStored(saved, false);
        current->setMd5sum(hash);
    }
}

QString ZNoteStore::storedNoteBody(ZNote* note)
{
    if (!note)
        return QString();
    if (isColumnNote(note)) {
        QSqlQuery select(m_db);
        select.prepare(QStringLiteral("SELECT content FROM note WHERE uid = :id"));
        select.bindValue(QStringLiteral(":id"), note->getUid());
        if (select.exec() && select.next())
            return select.value(0).toString();
    }
    return note->getContent(true);
}

bool ZNoteStore::addNoteArchiveEntry(const QString& uid, const QString& entryName, const QByteArray& bytes)
{
    const QString archive = noteArchivePath(uid);
    if (archive.isEmpty()) {
        ZLOG_WARN() << "note uid is not a file name:" << uid;
        return false;
    }
    if (entryName.isEmpty() || entryName.contains(QLatin1Char('/')) || entryName.contains(QLatin1Char('\\'))
        || entryName == QLatin1String("..")) {
        ZLOG_WARN() << "not a note archive entry name:" << entryName;
        return false;
    }
    const QByteArray image = archiveWithEntry(archive, entryName, bytes);
    if (image.isNull()) {
        ZLOG_ERROR() << "note archive entry write error:" << archive << entryName;
        return false;
    }

    // The archive and the hash of its row change together, so neither a
    // failure nor a crash leaves a row naming another archive.
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    QSqlQuery select(m_db);
    select.prepare(QStringLiteral("SELECT contenttype FROM note WHERE uid = :id"));
    select.bindValue(QStringLiteral(":id"), uid);
    if (!select.exec()) {
        ZLOG_ERROR() << "note archive entry: row cannot be read:" << uid << select.lastError().text();
        return false;
    }
    const bool hasRow = select.next();
    const uint contentType = hasRow ? select.value(0).toUInt() : 0;
    const bool archiveRow = hasRow && (contentType & ZNOTE_TYPE_ZNF);
    select.finish();
    QString unseen;
    if (archiveRow) {
        QSqlQuery named(m_db);
        named.prepare(QStringLiteral("SELECT hash FROM note WHERE uid = :id"));
        named.bindValue(QStringLiteral(":id"), uid);
        if (named.exec() && named.next())
            unseen = unseenArchive(uid, named.value(0).toString());
    }
    if (!putArchive(archive, image)) {
        ZLOG_ERROR() << "note archive entry write error:" << archive << entryName;
        return false;
    }
    const QString hash = bytesMd5(image);
    // A new body (a note filled from a template) brings its preview text,
    // as a save of the body does.
    const bool body = entryName == QLatin1String(kBodyEntry);
    const QString digest = body ? bodyDigest(QString::fromUtf8(bytes), contentType) : QString();
    bool ok = true;
    if (archiveRow) {
        QSqlQuery update(m_db);
        update.prepare(body ? QStringLiteral("update note set modifytime=DATETIME('NOW'),hash=:hash,digest=:digest,"
                                             "ver=ver+1 WHERE uid = :id")
                            : QStringLiteral("update note set modifytime=DATETIME('NOW'),hash=:hash,ver=ver+1 WHERE uid = :id"));
        update.bindValue(QStringLiteral(":hash"), hash);
        if (body)
            update.bindValue(QStringLiteral(":digest"), digest);
        update.bindValue(QStringLiteral(":id"), uid);
        ok = update.exec();
        if (!ok)
            ZLOG_ERROR() << "update note error:" << uid << update.lastError().text();
        update.finish();
    }
    if (!transaction.finish(ok))
        return false;
    if (archiveRow) {
        archiveReplacedUnseen(uid, unseen);
        if (ZNote* note = m_noteMap.value(uid)) {
            note->setMd5sum(hash);
            note->setModifytime(nowText());
            if (body) {
                // The object's preview is the row's again: what a later save
                // compares with moves too.
                ZNoteFields stored = note->hasStoredFields() ? note->storedFields() : note->fields();
                stored.digest = digest;
                note->setDigest(digest);
                note->takeStored(stored, false);
            }
        }
        if (m_cloudStorage)
            m_cloudStorage->addDirtyNote(uid);
    }
    return true;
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
        QSqlRecord row;
        if (!readNoteRow(m_db, uid, &row)) {
            ZLOG_WARN() << "older version not put back, the note has no row:" << uid;
            return false;
        }
        QFile entry(archive + QLatin1Char('/') + QLatin1String(kBodyEntry));
        if (entry.open(QIODevice::ReadOnly))
            note->setContent(QString::fromUtf8(entry.readAll()));
        const QString body = note->getContent(false);
        // The body is the one put back; of the other fields only those
        // changed through the object go over the row's.
        ZNoteFields saved = savedFields(note, rowFields(row));
        saved.content = body;
        saved.digest = note->getDigest();
        const QString hash = textMd5(body);
        const bool ok = updateNoteRow(m_db, uid, row,
                                      {{QStringLiteral("content"), saved.content},
                                       {QStringLiteral("title"), saved.title},
                                       {QStringLiteral("digest"), saved.digest},
                                       {QStringLiteral("style"), saved.style},
                                       {QStringLiteral("hash"), hash}},
                                      false);
        if (ok)
            noteTakesRow(note, saved, row, hash);
        note->setModifytime(nowText());
        return ok;
    }

    // Only a whole archive with a body replaces the note: a damaged older
    // version is refused before anything changes.
    const QByteArray image = readFile(fileName);
    QByteArray bytes;
    if (image.isNull()) {
        ZLOG_WARN() << "copy failed:" << archive;
        return false;
    }
    if (!noteImageBody(image, &bytes)) {
        ZLOG_WARN() << "older version is not a whole note archive, the note is left as it is:" << fileName;
        return false;
    }

    QSqlRecord row;
    if (!readNoteRow(m_db, uid, &row)) {
        ZLOG_WARN() << "older version not put back, the note has no row:" << uid;
        return false;
    }

    // The new archive replaces the old one only together with the row; a
    // failed copy or update keeps the old archive.
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive() || !putArchive(archive, image)) {
        ZLOG_WARN() << "copy failed:" << archive;
        return false;
    }

    const QString text = QString::fromUtf8(bytes);
    const QString hash = bytesMd5(image);
    // The body and its digest are the version put back; of the other
    // fields only those changed through the object go over the row's.
    ZNoteFields saved = savedFields(note, rowFields(row));
    saved.digest = bodyDigest(text, note->getContentType());
    const bool ok = updateNoteRow(m_db, uid, row,
                                  {{QStringLiteral("title"), saved.title},
                                   {QStringLiteral("digest"), saved.digest},
                                   {QStringLiteral("style"), saved.style},
                                   {QStringLiteral("hash"), hash}},
                                  true);
    if (!transaction.finish(ok))
        return false;
    noteTakesRow(note, saved, row, hash);

    setBodyUnreadable(uid, false);
    note->setContent(text);
    // The pooled body is now exactly what the archive holds.
    m_contentPool.setEdited(uid, false);
    if (m_cloudStorage)
        m_cloudStorage->addDirtyNote(uid);
    note->setModifytime(nowText());
    emit noteBodyWritten(this, uid);
    return true;
}
