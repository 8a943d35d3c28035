// Read side of the notes: one object per note uid in the note map, the
// listings of categories, the trash and free conditions, and the pool of
// note bodies read from archives.
#include "znotestore.h"

#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Listings read the columns a note object is made of, so a note not loaded
// yet needs no second query. A body kept in the row comes along only for the
// notes that keep it there; an archive-backed note's row text is never copied.
#define NOTE_ROW_COLUMNS                                                              \
    "uid, title, digest, style, contenttype, categoryId, createtime, modifytime, "    \
    "hash, categoryseq, noteflag, "                                                   \
    "CASE WHEN contenttype & 9 = 0 THEN content END AS content"

const char* const kListAll = "SELECT " NOTE_ROW_COLUMNS " FROM note WHERE  noteflag != 1 ";
const char* const kListVirtual =
    "SELECT endUid FROM relation WHERE startUid =:categoryId order by seq  DESC";
const char* const kListTrash =
    "SELECT " NOTE_ROW_COLUMNS " FROM note WHERE noteflag = 1 order by modifytime  DESC";
const char* const kListCategory = "SELECT " NOTE_ROW_COLUMNS
                                  " FROM note WHERE categoryId =:categoryId and noteflag != 1 order by categoryseq  DESC";
const char* const kLoadOne = "SELECT " NOTE_ROW_COLUMNS " FROM note WHERE uid = :id";
const char* const kListCreatedWithPrefix =
    "SELECT " NOTE_ROW_COLUMNS " FROM note WHERE createtime LIKE ? ESCAPE '\\' ORDER BY createtime DESC";

#undef NOTE_ROW_COLUMNS

} // namespace

ZNote* ZNoteStore::loadNote(const QString& id)
{
    const auto known = m_noteMap.constFind(id);
    if (known != m_noteMap.constEnd() && known.value())
        return known.value();

    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QString::fromLatin1(kLoadOne));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return nullptr;
    return noteFromRow(query, id);
}

// Makes the note object of the current row of a listing query (the columns
// of the listings above, in their order) and enters it into the note map.
ZNote* ZNoteStore::noteFromRow(const QSqlQuery& query, const QString& id)
{
    enum Column { Uid, Title, Digest, Style, ContentType, CategoryId, CreateTime, ModifyTime,
                  Hash, CategorySeq, NoteFlag, Content };
    ZNote* note = new ZNote;
    note->setUid(id);
    note->setStore(this);
    note->setName(query.value(Title).toString());
    note->setDigest(query.value(Digest).toString());
    note->setStyleValues(query.value(Style).toString());
    note->setContentType(query.value(ContentType).toUInt());
    note->setCategoryId(query.value(CategoryId).toString());
    note->setCreatetime(query.value(CreateTime).toString());
    note->setModifytime(query.value(ModifyTime).toString());
    note->setMd5sum(query.value(Hash).toString());
    note->setSeq(query.value(CategorySeq).toInt());
    note->setNoteflag(query.value(NoteFlag).toInt());
    if (!(note->getContentType() & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE)))
        note->setContent(query.value(Content).toString());
    // What a save through it compares with.
    note->markStored();

    m_noteMap.insert(id, note);
    return note;
}

uint ZNoteStore::getNoteCount()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT count(1) FROM note")) && query.next())
        return query.value(QStringLiteral("count(1)")).toUInt();
    return 0;
}

bool ZNoteStore::hasNoteRow(const QString& uid)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT 1 FROM note WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    return query.exec() && query.next();
}

QList<ZNote*> ZNoteStore::fetchNoteList()
{
    return fetchNoteList(nullptr);
}

// Turns the uids of an executed query into note objects: each note once,
// and (unless trashed notes are asked for) an object whose trash flag is set
// leaves the note map and is released once the event loop turns, since views
// may still hold it.
QList<ZNote*> ZNoteStore::collectNotes(QSqlQuery& query, const QString& column, bool keepTrashed)
{
    QList<ZNote*> result;
    QSet<ZNote*> seen;
    const QSqlRecord record = query.record();
    const bool wholeRows = record.indexOf(QStringLiteral("title")) >= 0;
    const int uidColumn = record.indexOf(column);
    while (query.next()) {
        const QString uid = query.value(uidColumn).toString();
        ZNote* note = m_noteMap.value(uid);
        if (!note)
            note = wholeRows ? noteFromRow(query, uid) : loadNote(uid);
        if (!note || seen.contains(note))
            continue;
        if (!keepTrashed && (note->getNoteflag() & 1)) {
            m_noteMap.remove(uid);
            // The body pool is keyed by uid and serves the fresh object of
            // this note as well; the released object must not take it along.
            note->setStore(nullptr);
            note->deleteLater();
            continue;
        }
        seen.insert(note);
        result.append(note);
    }
    return result;
}

QList<ZNote*> ZNoteStore::fetchNoteList(ZNoteCategory* category)
{
    // A closed store lists nothing (a view may still hold its categories).
    if (!m_db.isOpen())
        return QList<ZNote*>();
    // Listings are read once, front to back: no row cache.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);

    if (!category || category->getUid().isEmpty()) {
        if (!query.exec(QString::fromLatin1(kListAll)))
            return QList<ZNote*>();
        return collectNotes(query, QStringLiteral("uid"), false);
    }

    const int flag = category->getFlag();
    if (flag & ZCATEGORY_LOCKED)
        return QList<ZNote*>();

    if (flag & ZCATEGORY_VIRTUAL) {
        query.prepare(QString::fromLatin1(kListVirtual));
        query.bindValue(QStringLiteral(":categoryId"), category->getUid());
        if (!query.exec())
            return QList<ZNote*>();
        QList<ZNote*> list = collectNotes(query, QStringLiteral("endUid"), false);
        return makeTopNoteList(list);
    }

    if (flag & ZCATEGORY_TRASH) {
        if (!query.exec(QString::fromLatin1(kListTrash)))
            return QList<ZNote*>();
        return collectNotes(query, QStringLiteral("uid"), true);
    }

    QList<ZNote*> list;
    query.prepare(QString::fromLatin1(kListCategory));
    query.bindValue(QStringLiteral(":categoryId"), category->getUid());
    if (query.exec()) {
        list = collectNotes(query, QStringLiteral("uid"), false);
        makeTopNoteList(list);
    }
    category->setNoteNum(list.size());
    return list;
}

QList<ZNote*> ZNoteStore::fetchNoteListByWhere(const QString& whereClause)
{
    // The clause is the caller's SQL tail (condition and order). Only the
    // first statement of the text is ever compiled.
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT uid FROM note  ") + whereClause))
        return QList<ZNote*>();
    return collectNotes(query, QStringLiteral("uid"), false);
}

QList<ZNote*> ZNoteStore::fetchNotesCreatedWithPrefix(const QString& prefix)
{
    QString pattern = prefix;
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    pattern.replace(QLatin1Char('%'), QLatin1String("\\%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("\\_"));
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QString::fromLatin1(kListCreatedWithPrefix));
    query.addBindValue(pattern + QLatin1Char('%'));
    if (!query.exec())
        return QList<ZNote*>();
    return collectNotes(query, QStringLiteral("uid"), false);
}

void ZNoteStore::initNoteList()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT uid FROM note")))
        return;
    while (query.next())
        loadNote(query.value(QStringLiteral("uid")).toString());
}

QList<ZNote*> ZNoteStore::makeTopNoteList(QList<ZNote*>& list)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->getSeq() == 0)
            list.move(i, 0);
    }
    return list;
}

ZNoteContent* ZNoteStore::getContentFromCachePool(const QString& uid)
{
    return m_contentPool.get(uid);
}

bool ZNoteStore::putContent2CachePool(const QString& uid, ZNoteContent* content)
{
    m_contentPool.put(uid, content);
    return true;
}

void ZNoteStore::removeContentFromCachePool(const QString& uid)
{
    m_contentPool.remove(uid);
}

void ZNoteStore::markContentEdited(const QString& uid)
{
    m_contentPool.setEdited(uid, true);
}

void ZNoteStore::setBodyUnreadable(const QString& uid, bool unreadable)
{
    if (unreadable)
        m_unreadableBodies.insert(uid);
    else
        m_unreadableBodies.remove(uid);
}
