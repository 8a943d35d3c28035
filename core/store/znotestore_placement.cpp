// Where a note sits: its category (the categoryId column), its position in
// it (categoryseq, highest listed first, 0 pinned), its membership in virtual
// categories (relation rows), and the reordering by drag and drop.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestoretransaction.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// Places notes by writing rows of the note and relation tables, and keeps the loaded note and
// category objects in step with them. A new position is the category's maximum plus one, or a slot
// opened beside another note by shifting the notes above it upwards. Choosing a category runs
// through chooseNoteCategory, moveNote2Category, removeNoteOfCategory and addNote2Category, whose
// transactions nest, so an outer level must still put the objects back after an inner one
// succeeded. Drag and drop takes the separate path of moveNoteFunc.
const char kTopNoteSeq[] = "SELECT max(categoryseq) FROM note    WHERE categoryId=:categoryId";
const char kStoredNoteSeq[] = "SELECT categoryseq FROM note WHERE uid = :uid ";

// The highest position of a category (trashed notes included) plus one;
// query is kTopNoteSeq prepared.
int topNoteSeq(QSqlQuery& query, const QString& categoryId)
{
    query.bindValue(QStringLiteral(":categoryId"), categoryId);
    // An empty category still yields one row holding NULL, which toInt reads as 0, so its first
    // note gets 1. The 2 is left only when the query fails.
    int seq = 2;
    if (query.exec() && query.next())
        seq = query.value(0).toInt() + 1;
    // The statement is cached and used again, so its read is ended here rather than left open on
    // the database.
    query.finish();
    return seq;
}

// The stored position of a note; 1 when it has no row. query is
// kStoredNoteSeq prepared.
int storedNoteSeq(QSqlQuery& query, const QString& uid)
{
    query.bindValue(QStringLiteral(":uid"), uid);
    int seq = 1;
    if (query.exec() && query.next())
        seq = query.value(0).toInt();
    query.finish();
    return seq;
}

// Gives the notes above the insertion point the positions top, top - 1, ...
// in their present order and answers the next free value below them; ok
// turns false when a row could not be renumbered.
int renumberAbove(const QSqlDatabase& db, const QString& categoryId, int destSeq, bool before, int top,
                  bool* ok = nullptr)
{
    // The uids are collected before a row is written, because the updates change the very column
    // the select filters and sorts by, and reuse the same query object.
    QStringList uids;
    QSqlQuery query(db);
    query.prepare(before ? QStringLiteral("SELECT uid FROM note WHERE categoryId = :categoryId and "
                                         "categoryseq>:destSeq order by categoryseq DESC")
                         : QStringLiteral("SELECT uid FROM note WHERE categoryId = :categoryId and "
                                         "categoryseq>=:destSeq order by categoryseq DESC"));
    query.bindValue(QStringLiteral(":categoryId"), categoryId);
    query.bindValue(QStringLiteral(":destSeq"), destSeq);
    if (query.exec()) {
        while (query.next())
            uids.append(query.value(QStringLiteral("uid")).toString());
    }
    query.finish();

    // With positions 5, 4, 3, 2, 1, destSeq 3 and top 6, before turns 5 and 4 into 6 and 5 and
    // leaves 4 free. Without before, 3 becomes 4 as well and 3 is left free.
    int counter = top;
    for (const QString& uid : qAsConst(uids)) {
        query.prepare(QStringLiteral("UPDATE note SET categoryseq=:categoryseq  WHERE uid = :uid "));
        query.bindValue(QStringLiteral(":categoryseq"), counter);
        query.bindValue(QStringLiteral(":uid"), uid);
        // A failure does not stop the loop; undoing the rows already shifted is left to the
        // caller's transaction.
        if (!query.exec() && ok)
            *ok = false;
        --counter;
    }
    return counter;
}

} // namespace

// Answers the position for a note about to be placed in category and, when destNote lies there,
// already shifts the rows above the gap. It opens no transaction, so a caller that needs the shift
// undone must hold one. The returned number does not tell of a failed shift: the caller clears
// m_placementFailed first and reads it afterwards.
int ZNoteStore::getInsertNoteSeq(ZNoteCategory* category, ZNote* destNote, bool before)
{
    if (!category) {
        ZLOG_WARN() << "null parent,virtaul category forbid insert";
        return 1;
    }
    const int top = topNoteSeq(cachedQuery(QLatin1String(kTopNoteSeq)), category->getUid());
    if (!destNote)
        return top;
    // A neighbour in another category gives no position here, so the top is answered and no row is
    // shifted.
    if (destNote->getCategoryId() != category->getUid()) {
        ZLOG_DEBUG() << "destNote->getCategoryId() != dest->getUid";
        return top;
    }
    // Read from the row, not from destNote: renumberAbove changes rows only, so a loaded note can
    // still carry its position from before an earlier shift.
    const int destSeq = storedNoteSeq(cachedQuery(QLatin1String(kStoredNoteSeq)), destNote->getUid());
    bool ok = true;
    renumberAbove(m_db, destNote->getCategoryId(), destSeq, before, top, &ok);
    if (!ok)
        m_placementFailed = true;
    // Positions may have gaps: with 9 and 3, inserting before 3 turns 9 into 10 and answers 4,
    // which lies between them.
    return before ? destSeq + 1 : destSeq;
}

// Moves note beside destNote, into destNote's category if that is another one. The note object
// changes only after the transaction has finished, so a failed move leaves it as it was.
bool ZNoteStore::moveNoteFunc(ZNote* note, ZNote* destNote, bool before)
{
    QMutexLocker locker(&m_mutex);

    ZNoteCategory* source = note ? loadCategory(note->getCategoryId(), false) : nullptr;
    ZNoteCategory* target = destNote ? loadCategory(destNote->getCategoryId(), false) : nullptr;
    if (!source || !target) {
        ZLOG_WARN() << "null parent,virtaul category forbid move";
        return false;
    }

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    const QString targetId = destNote->getCategoryId();
    const int destSeq = storedNoteSeq(cachedQuery(QLatin1String(kStoredNoteSeq)), destNote->getUid());
    const int top = topNoteSeq(cachedQuery(QLatin1String(kTopNoteSeq)), targetId);
    bool ok = true;
    // The moved note is shifted too when it stands above the gap, and the update below overrides
    // that. Dragging the note at 5 before the one at 3 first makes it 6 and turns 4 into 5, then
    // gives the dragged note the free 4.
    const int seq = renumberAbove(m_db, targetId, destSeq, before, top, &ok);

    QSqlQuery query(m_db);
    if (target == source) {
        query.prepare(QStringLiteral("UPDATE note SET categoryseq=:seq  WHERE uid = :uid "));
        query.bindValue(QStringLiteral(":seq"), seq);
    } else {
        query.prepare(QStringLiteral("UPDATE note SET categoryId=:categoryId ,categoryseq=:categoryseq  "
                                     "WHERE uid = :uid "));
        query.bindValue(QStringLiteral(":categoryId"), targetId);
        query.bindValue(QStringLiteral(":categoryseq"), seq);
    }
    query.bindValue(QStringLiteral(":uid"), note->getUid());
    ok = query.exec() && ok;
    query.finish();

    // Both categories' counts right, then the object in step with its row.
    ok = ok && storeCategoryNoteNum(source);
    if (target != source)
        ok = ok && storeCategoryNoteNum(target);
    if (!transaction.finish(ok)) {
        // Storing the counts may already have put new numbers into the category objects, so after
        // a failure both are counted afresh.
        source->setNoteNum(fetchNoteListNum(source));
        target->setNoteNum(fetchNoteListNum(target));
        return false;
    }
    note->setCategoryId(targetId);
    note->setSeq(seq);

    // Slots connected directly run while locker still holds m_mutex.
    emit categoryChanged(this, target);
    return true;
}

bool ZNoteStore::moveNoteBefore(ZNote* srcNote, ZNote* destNote)
{
    return moveNoteFunc(srcNote, destNote, true);
}

bool ZNoteStore::moveNoteAfter(ZNote* srcNote, ZNote* destNote)
{
    return moveNoteFunc(srcNote, destNote, false);
}

// A virtual category gains a relation row, and destNote and before play no part. Otherwise the
// note's own row is rewritten, which also takes it out of the category it named until then.
bool ZNoteStore::addNote2Category(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before)
{
    if (!note || !category)
        return false;

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    bool result = false;
    // Stays -1 for a note that is already a member, so that the object's position is left alone
    // below.
    int seq = -1;
    QSqlQuery query(m_db);
    if (category->getFlag() & ZCATEGORY_VIRTUAL) {
        query.prepare(QStringLiteral(
            "SELECT max(seq) FROM relation   WHERE startUid=:categoryId and endUid=:noteId"));
        query.bindValue(QStringLiteral(":categoryId"), category->getUid());
        query.bindValue(QStringLiteral(":noteId"), note->getUid());
        // An aggregate answers one row even when nothing matches, so only a value that is not NULL
        // shows membership.
        if (query.exec() && query.next() && !query.value(0).isNull()) {
            result = true; // already a member
        } else {
            seq = 1;
            query.prepare(QStringLiteral("SELECT max(seq) FROM relation    WHERE startUid=:categoryId"));
            query.bindValue(QStringLiteral(":categoryId"), category->getUid());
            // The value is fetched by the column name SQLite takes from the expression, so that
            // text must match the select. A highest seq of 7 gives 8; no rows give 1.
            if (query.exec() && query.next())
                seq = query.value(QStringLiteral("max(seq)")).toInt() + 1;
            query.prepare(QStringLiteral("INSERT into relation (startuid,endUid,flag,seq) "
                                         "values(:startuid,:endUid,:flag,:seq)"));
            query.bindValue(QStringLiteral(":startuid"), category->getUid());
            query.bindValue(QStringLiteral(":endUid"), note->getUid());
            query.bindValue(QStringLiteral(":flag"), 0);
            query.bindValue(QStringLiteral(":seq"), seq);
            result = query.exec();
        }
    } else {
        // A failure left by an earlier call of getInsertNoteSeq must not count against this one.
        m_placementFailed = false;
        seq = getInsertNoteSeq(category, destNote, before);
        QSqlQuery& place = cachedQuery(QStringLiteral(
            "UPDATE note SET  categoryId=:categoryId,categoryseq=:categoryseq WHERE uid = :id"));
        place.bindValue(QStringLiteral(":categoryId"), category->getUid());
        place.bindValue(QStringLiteral(":categoryseq"), seq);
        place.bindValue(QStringLiteral(":id"), note->getUid());
        result = place.exec() && !m_placementFailed;
        place.finish();
        m_placementFailed = false;
    }
    query.finish();
    if (!result) {
        ZLOG_WARN() << "note placement error:" << note->getUid() << category->getUid();
        return transaction.finish(false);
    }
    // The object takes its new place before the script runs, so the script meets the note as
    // already filed; these values undo that if the transaction fails.
    const QString oldCategoryId = note->getCategoryId();
    const int oldSeq = note->getSeq();
    if (!(category->getFlag() & ZCATEGORY_VIRTUAL))
        note->setCategoryId(category->getUid());
    if (seq >= 0)
        note->setSeq(seq);

    const QString script = category->getScript();
    if (!script.isEmpty())
        applyScript(script, note, 1, static_cast<QObject*>(category));

    if (!transaction.finish(storeCategoryNoteNum(category))) {
        category->setNoteNum(fetchNoteListNum(category));
        note->setCategoryId(oldCategoryId);
        note->setSeq(oldSeq);
        return false;
    }
    return true;
}

// For a category without flags the row's categoryId is blanked whatever it names, so category must
// be the one the note is in. With a flag set the relation row is deleted, and finding none to
// delete still counts as success.
bool ZNoteStore::removeNoteOfCategory(ZNote* note, ZNoteCategory* category)
{
    if (!note || !category)
        return false;

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    bool result = false;
    QSqlQuery query(m_db);
    if (category->getFlag() != 0) {
        query.prepare(QStringLiteral(
            "DELETE FROM relation   WHERE startUid=:categoryId and endUid=:noteId"));
        query.bindValue(QStringLiteral(":categoryId"), category->getUid());
        query.bindValue(QStringLiteral(":noteId"), note->getUid());
        result = query.exec();
    } else {
        query.prepare(QStringLiteral("UPDATE note SET  categoryId='',categoryseq=0 WHERE uid = :id"));
        query.bindValue(QStringLiteral(":id"), note->getUid());
        result = query.exec();
    }
    query.finish();

    if (!transaction.finish(result && storeCategoryNoteNum(category))) {
        category->setNoteNum(fetchNoteListNum(category));
        return false;
    }
    if (category->getFlag() == 0)
        note->setCategoryId(QString());
    return true;
}

bool ZNoteStore::moveNote2Category(ZNote* note, ZNoteCategory* fromCategory, ZNoteCategory* destCategory)
{
    if (!note || !destCategory)
        return false;
    // Without a category to leave, the note's own must be gone (deleted
    // while the note lay in the trash): it is only placed then.
    if (!fromCategory && (note->getStore() != this || loadCategory(note->getCategoryId(), false)))
        return false;
    const QString oldCategoryId = note->getCategoryId();
    const int oldSeq = note->getSeq();
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    // Leaving comes first, since it can blank the row's categoryId and would wipe out a placement
    // made before it. Between plain categories, with a highest position of 4 in the destination,
    // the row goes to an empty category at 0, then to the destination at 5.
    const bool ok = (!fromCategory || removeNoteOfCategory(note, fromCategory))
                    && addNote2Category(note, destCategory, nullptr, true);
    if (!transaction.finish(ok)) {
        // The removal may have succeeded and emptied the object's category before the adding
        // failed.
        note->setCategoryId(oldCategoryId);
        note->setSeq(oldSeq);
        if (fromCategory)
            fromCategory->setNoteNum(fetchNoteListNum(fromCategory));
        destCategory->setNoteNum(fetchNoteListNum(destCategory));
        return false;
    }
    return true;
}

// Moves the note and, when its flag is exactly 1, restores it within the same transaction, so that
// neither change stands without the other.
bool ZNoteStore::chooseNoteCategory(ZNote* note, ZNoteCategory* destCategory)
{
    if (!note || !destCategory)
        return false;
    // Null when the note's category is gone: the note is only placed then.
    ZNoteCategory* present = loadCategory(note->getCategoryId(), false);
    const QString oldCategoryId = note->getCategoryId();
    const int oldSeq = note->getSeq();
    const int oldFlag = note->getNoteflag();
    const bool trashed = oldFlag == 1;
    bool moved = false;
    {
        ZNoteStoreTransaction transaction(this);
        // The move precedes restoreNote, so the row already names destCategory by then and not an
        // old category that may be gone.
        moved = transaction.isActive() && moveNote2Category(note, present, destCategory)
                && (!trashed || restoreNote(note->getUid()));
        moved = transaction.finish(moved);
    }
    if (!moved) {
        note->setCategoryId(oldCategoryId);
        note->setSeq(oldSeq);
        note->setNoteflag(oldFlag);
        for (ZNoteCategory* category : {present, destCategory}) {
            if (category)
                category->setNoteNum(fetchNoteListNum(category));
        }
        return false;
    }
    note->setCategoryId(destCategory->getUid());
    if (trashed)
        note->setNoteflag(oldFlag & ~1);
    return true;
}

// Position 0 overwrites the old one, and several notes may share it. The note stays in its
// category, so no count is stored. A null note counts as success.
bool ZNoteStore::moveNote2Top(ZNote* srcNote)
{
    if (!srcNote)
        return true;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE note SET categoryseq=0  WHERE uid = :uid "));
    query.bindValue(QStringLiteral(":uid"), srcNote->getUid());
    if (!query.exec()) {
        ZLOG_WARN() << "note not put on top:" << srcNote->getUid() << query.lastError().text();
        return false;
    }
    srcNote->setSeq(0);
    return true;
}

// Pinning overwrote the earlier position, so the note comes back at the head of its category, not
// at its old place. If the category holds only pinned notes, the maximum is 0 and it gets 1.
bool ZNoteStore::moveNoteTop2Normal(ZNote* srcNote)
{
    if (!srcNote)
        return true;
    const int seq = topNoteSeq(cachedQuery(QLatin1String(kTopNoteSeq)), srcNote->getCategoryId());
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE note SET categoryseq=:categoryseq  WHERE uid = :uid "));
    query.bindValue(QStringLiteral(":categoryseq"), seq);
    query.bindValue(QStringLiteral(":uid"), srcNote->getUid());
    if (!query.exec()) {
        ZLOG_WARN() << "note not taken off the top:" << srcNote->getUid() << query.lastError().text();
        return false;
    }
    srcNote->setSeq(seq);
    return true;
}

// Records the position in memory only: the stored categoryseq and the note object stay as they
// are.
void ZNoteStore::updateNotePosition(ZNote* note, int position)
{
    m_notePositions.insert(note, position);
}
