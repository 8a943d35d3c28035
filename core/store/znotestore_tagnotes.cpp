// Tag-note links: the metadata rows that tag notes, the tags' note counts,
// the tags of a note and the notes of a tag.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotestoretransaction.h"
#include "znotetag.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Note uids linked to any of tagIds, newest link first. The uids are bound
// through generated placeholders.
QStringList taggedNoteIds(QSqlDatabase& db, const QStringList& tagIds)
{
    QStringList result;
    // An empty list would produce an empty IN clause; no tags simply means no notes.
    if (tagIds.isEmpty())
        return result;
    QStringList marks;
    // Two tags give :t0 and :t1, and the clause becomes in ( :t0,:t1 ). The second loop must bind
    // by the same indexes.
    for (int i = 0; i < tagIds.size(); ++i)
        marks << QStringLiteral(":t%1").arg(i);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT distinct endUid FROM metadata  WHERE startuid  in ( %1 ) order by createtime DESC")
                      .arg(marks.join(QLatin1Char(','))));
    for (int i = 0; i < tagIds.size(); ++i)
        query.bindValue(marks.at(i), tagIds.at(i));
    return ZNoteStore::firstColumn(query);
}

} // namespace

// Adds the link row and the new count in one transaction, then sends the signal, then runs the
// tag's script. A note that already has the tag returns true early, without signal or script, so
// repeated calls add no second row.
bool ZNoteStore::tagNote(ZNote* note, ZNoteTag* tag)
{
    if (!note || !tag)
        return false;
    const QString tagId = tag->getUid();
    const QString noteId = note->getUid();

    QSqlQuery& lookup =
        cachedQuery(QStringLiteral("SELECT endUid FROM metadata WHERE startUid =:tagId AND endUid =:noteId"));
    lookup.bindValue(QStringLiteral(":tagId"), tagId);
    lookup.bindValue(QStringLiteral(":noteId"), noteId);
    const bool tagged = lookup.exec() && lookup.next();
    // The cached statement stays alive after the call; finish() resets it so that it does not hold
    // its read open during the write below.
    lookup.finish();
    if (tagged)
        return true;

    // Holds the link row and the stored count together, so neither is kept without the other.
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    QSqlQuery& query = cachedQuery(QStringLiteral("INSERT into metadata (startuid,endUid) values(:tagId,:noteId)"));
    query.bindValue(QStringLiteral(":tagId"), tagId);
    query.bindValue(QStringLiteral(":noteId"), noteId);
    bool ok = query.exec();
    if (!ok)
        ZLOG_WARN() << "tag note error:" << tagId << noteId << query.lastError().text();
    query.finish();
    ok = ok && storeTagNoteNum(tag);
    if (!transaction.finish(ok)) {
        // The tag object may already carry the new count when the write is rolled back. With 4
        // notes it could show 5, so it is set again from the rows, to 4.
        tag->setNoteNum(int(getTaggedNoteCount(tagId)));
        return false;
    }

    // Sent after finish() accepted the write, so no listener hears of a link that failed here.
    emit taggedAdded(tagId, noteId);
    const QString script = tag->getScript();
    // The note becomes the script's this and the tag its one argument. If an outer write level is
    // still open, the script is held until that ends. Its result is not looked at: a failing
    // script leaves the note tagged.
    if (!script.isEmpty())
        applyScript(script, note, 1, tag);
    return ok;
}

// Mirrors tagNote without the lookup and the script. Deleting no row is also a success, so a note
// that never had the tag still leads to the signal and to true.
bool ZNoteStore::detagNote(ZNote* note, ZNoteTag* tag)
{
    if (!note || !tag)
        return false;
    const QString tagId = tag->getUid();
    const QString noteId = note->getUid();

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM metadata WHERE startUid =:tagId AND endUid =:noteId"));
    query.bindValue(QStringLiteral(":tagId"), tagId);
    query.bindValue(QStringLiteral(":noteId"), noteId);
    bool ok = query.exec();
    query.finish();
    ok = ok && storeTagNoteNum(tag);
    if (!transaction.finish(ok)) {
        tag->setNoteNum(int(getTaggedNoteCount(tagId)));
        return false;
    }

    emit taggedDeleted(tagId, noteId);
    return true;
}

void ZNoteStore::updateTagNoteNum(ZNoteTag* tag)
{
    storeTagNoteNum(tag);
}

// Decides when the count is written: at once, or for a bulk run at the end. A null tag counts as
// success, so it does not fail the caller's transaction.
bool ZNoteStore::storeTagNoteNum(ZNoteTag* tag)
{
    if (!tag)
        return true;
    // As with categories: the outermost write level writes the counts a bulk
    // run deferred, or sets the objects back from their rows on rollback.
    if (m_writer.isWriting())
        m_pendingTagCounts.insert(tag->getUid(), tag);
    // Tagging 500 notes in a bulk run leaves one entry per tag in the pending map, and so one
    // count instead of 500. Until then the tag object shows its old number.
    if (isBulk())
        return true;
    return writeTagNoteNum(tag);
}

// Counts the link rows afresh instead of adding or subtracting one, so a wrong stored number is
// corrected by the next write.
bool ZNoteStore::writeTagNoteNum(ZNoteTag* tag)
{
    if (!tag)
        return true;
    QSqlQuery& counter = cachedQuery(QStringLiteral("select count(*) FROM metadata WHERE startUid =:tagId"));
    counter.bindValue(QStringLiteral(":tagId"), tag->getUid());
    const bool counted = counter.exec() && counter.next();
    const int count = counted ? counter.value(0).toInt() : 0;
    counter.finish();
    // Leaves before the update, as the 0 in count would otherwise be stored as if it had been
    // counted.
    if (!counted)
        return false;

    // A row that holds the count already is left alone: no journal row for
    // a count a commit writes again.
    QSqlQuery& query =
        cachedQuery(QStringLiteral("UPDATE tag SET noteNum=:noteNum  WHERE uid = :uid AND noteNum IS NOT :held"));
    // IS NOT treats null as a value, so a row whose noteNum is still null is updated, which a
    // plain != would skip. A row left alone is no error, and the object below still gets the
    // count.
    query.bindValue(QStringLiteral(":noteNum"), count);
    query.bindValue(QStringLiteral(":held"), count);
    query.bindValue(QStringLiteral(":uid"), tag->getUid());
    if (!query.exec()) {
        ZLOG_WARN() << "tag note count update error:" << tag->getUid() << query.lastError().text();
        return false;
    }
    tag->setNoteNum(count);
    return true;
}

// Counts link rows without looking at the notes, so trashed ones are included, unlike in
// fetchNoteOfTagList. A failed query gives 0, the same as a tag without notes.
uint ZNoteStore::getTaggedNoteCount(const QString& tagId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select count(*) FROM metadata WHERE startUid =:tagId"));
    query.bindValue(QStringLiteral(":tagId"), tagId);
    if (query.exec() && query.next())
        return query.value(0).toUInt();
    return 0;
}

QList<ZNoteTag*> ZNoteStore::getNoteTagList(ZNote* note)
{
    QList<ZNoteTag*> result;
    if (!note)
        return result;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT startUid FROM metadata WHERE endUid =:noteId order by createtime DESC"));
    query.bindValue(QStringLiteral(":noteId"), note->getUid());
    // The uids are read completely and the query is finished before loadTag runs, so no cursor
    // stays open while tags load.
    const QStringList ids = firstColumn(query);
    query.finish();
    for (const QString& id : qAsConst(ids)) {
        ZNoteTag* tag = loadTag(id);
        // Drops links whose tag cannot be loaded and keeps a tag with duplicate link rows from
        // appearing twice.
        if (tag && !result.contains(tag))
            result.append(tag);
    }
    return result;
}

// Mode 1 takes the tag and its descendants, mode 2 the tag's notes that no descendant also holds,
// any other value the tag's own notes. If the tag has n1 and n2 and its child has n2 and n3, mode
// 1 gives n1, n2 and n3, mode 2 gives n1, and the rest give n1 and n2.
QList<ZNote*> ZNoteStore::fetchNoteOfTagList(ZNoteTag* tag, int queryMode)
{
    QList<ZNote*> result;
    if (!tag)
        return result;
    const QString tagId = tag->getUid();

    QStringList candidates;
    if (queryMode == 1) {
        candidates = taggedNoteIds(m_db, QStringList(tagId) + fetchDescendantTagList(tagId));
    } else {
        candidates = taggedNoteIds(m_db, QStringList(tagId));
        if (queryMode == 2) {
            // Without descendants this list is empty and all candidates are kept.
            const QStringList below = taggedNoteIds(m_db, fetchDescendantTagList(tagId));
            const QSet<QString> excluded(below.cbegin(), below.cend());
            QStringList kept;
            for (const QString& id : qAsConst(candidates)) {
                if (!excluded.contains(id))
                    kept << id;
            }
            // Filtering a list rather than subtracting sets keeps the newest link first.
            candidates = kept;
        }
    }

    // Compares objects rather than uids, so a note object is returned at most once.
    QSet<ZNote*> seen;
    for (const QString& id : qAsConst(candidates)) {
        ZNote* note = loadNote(id);
        if (!note || seen.contains(note))
            continue;
        seen.insert(note);
        // A trashed note is left out; its object stays in the note map,
        // where other views may still reach it.
        if (note->getNoteflag() & 1)
            continue;
        result.append(note);
    }
    return result;
}
