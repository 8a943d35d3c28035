// Usage statistics of categories, tags and notes, the current selection,
// notes per day and the recent-object caches.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecounter.h"
#include "znotetag.h"
#include "zstat.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

// A usage list grows to 15 records in memory, but saving keeps the first ten of a list, so the
// last five are gone after a reload.
const int kUsageLimit = 15;
const int kRecentLimit = 10;
const int kSavedPerList = 10;

// The record is allocated here and belongs to the list it is put in; loadAllStat deletes it.
ZStat* makeStat(int type, int seq, const QString& uid, int counter, ZNoteStore* store)
{
    ZStat* stat = new ZStat;
    stat->setType(type);
    stat->setSeq(seq);
    stat->setUid(uid);
    stat->setCounter(counter);
    stat->setStore(store);
    return stat;
}

// Gives -1 when the uid is absent, which updateThingStat takes as the sign of a newcomer.
int indexOfUid(const QList<ZStat*>& list, const QString& uid)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->getUid() == uid)
            return i;
    }
    return -1;
}

// The objects a recent cache still holds, in the cache's key order.
template <typename T>
QList<T*> cachedObjects(const QCache<QString, T>& cache)
{
    // QCache counts object() as an access, so building this list also changes which entry is
    // evicted next.
    QList<T*> result;
    const QList<QString> keys = cache.keys();
    for (const QString& key : keys) {
        if (T* object = cache.object(key))
            result.append(object);
    }
    return result;
}

} // namespace

void ZNoteStore::setCurrCategory(ZNoteCategory* category)
{
    // Set before the tests below, so the trash or the root becomes the current category without
    // being counted, and null clears the selection.
    m_currCategory = category;
    if (!category)
        return;
    const QString uid = category->getUid();
    // The trash, the root and the favourite category are not counted.
    if (uid.startsWith(QLatin1String("trash")) || uid == getSetting(QStringLiteral("root_id"))
        || uid == getSetting(QStringLiteral("favorite_id")))
        return;
    updateThingStat(category, ZSTAT_CATEGORY);
}

void ZNoteStore::setCurrTag(ZNoteTag* tag)
{
    m_currTag = tag;
    if (tag)
        updateThingStat(tag, ZSTAT_TAG);
}

void ZNoteStore::setCurrNote(ZNote* note)
{
    m_currNote = note;
    if (note)
        updateThingStat(note, ZSTAT_NOTE);
}

// Each kind of object uses two neighbouring lists: m_statLists[type] counts uses, and
// m_statLists[type + 1] keeps the order of recent use. A new kind would need both indexes free
// among the six lists.
void ZNoteStore::updateThingStat(ZThing* thing, ZStatType_t type)
{
    if (!thing || (type != ZSTAT_CATEGORY && type != ZSTAT_TAG && type != ZSTAT_NOTE))
        return;
    // Has to come before any counting: loading creates the six lists indexed below and empties
    // them, so a later load would discard the new count.
    if (!m_statLoaded)
        loadAllStat();
    m_statChanged = true;
    const QString uid = thing->getUid();

    // Usage list: counted, roughly ordered by swapping forward.
    QList<ZStat*>& usage = m_statLists[type];
    const int j = indexOfUid(usage, uid);
    if (j >= 0) {
        const int c = usage.at(j)->getCounter() + 1;
        usage.at(j)->setCounter(c);
        int t = j;
        // Passes equal counters too. With counters 6, 4, 3, 3 the last record rises to 4, t stops
        // at 1, and the swap gives 6, 4, 3, 4. The displaced record can thus land behind a smaller
        // one, which is why the order is only rough.
        while (t > 0 && usage.at(t - 1)->getCounter() <= c)
            --t;
        if (t < j) {
            // A swap moves two records and leaves those between in place, so two sequence numbers
            // are enough.
            usage.swapItemsAt(t, j);
            usage.at(t)->setSeq(t);
            usage.at(j)->setSeq(j);
        }
    } else if (usage.size() < kUsageLimit) {
        usage.append(makeStat(type, usage.size(), uid, 1, this));
    } else {
        // A full list lets a newcomer replace one of its last four records
        // in four cases out of ten.
        const int k = QTime::currentTime().msec() % 10 + 1;
        // k runs from 1 to 10. At 123 milliseconds it is 4, and in a list of 15 the record at
        // index 11 is taken over. The record keeps its place and restarts at 1, while the old uid
        // loses its count.
        if (k <= 4) {
            ZStat* stat = usage.at(usage.size() - k);
            stat->setUid(uid);
            stat->setCounter(1);
        }
    }

    // Recently used list: most recent first.
    QList<ZStat*>& recent = m_statLists[type + 1];
    // Index 0 needs no move, -1 marks a newcomer.
    const int i = indexOfUid(recent, uid);
    if (i > 0) {
        recent.move(i, 0);
    } else if (i < 0 && recent.size() >= kRecentLimit) {
        // The tenth record is reused for the newcomer, so nothing is allocated or deleted.
        ZStat* stat = recent.takeAt(kRecentLimit - 1);
        stat->setUid(uid);
        recent.prepend(stat);
    } else if (i < 0) {
        recent.prepend(makeStat(type + 1, 0, uid, 0, this));
    }
    // Moving a record to the front shifts those before it, so the whole list is renumbered.
    for (int n = 0; n < recent.size(); ++n)
        recent.at(n)->setSeq(n);
}

// Replaces the lists by the table's content. Counts not yet saved are lost, and ZStat pointers
// taken from the lists earlier become invalid.
bool ZNoteStore::loadAllStat()
{
    while (m_statLists.size() < 6)
        m_statLists.append(QList<ZStat*>());
    for (QList<ZStat*>& list : m_statLists) {
        qDeleteAll(list);
        list.clear();
    }

    QSqlQuery query(m_db);
    // Rows of all types arrive mixed; sorting by seq is enough to put each list in its saved
    // order.
    if (query.exec(QStringLiteral("SELECT * FROM statdata order by seq"))) {
        while (query.next()) {
            const int type = query.value(QStringLiteral("type")).toInt();
            if (type < 0 || type > 5)
                continue;
            m_statLists[type].append(makeStat(type, query.value(QStringLiteral("seq")).toInt(),
                                              query.value(QStringLiteral("uid")).toString(),
                                              query.value(QStringLiteral("counter")).toInt(), this));
        }
    }
    // Set even if the query failed, so a store without the table starts with empty lists and is
    // not queried again on each count.
    m_statLoaded = true;
    return true;
}

// Points into m_statLists, so the caller sees later changes. It does not load anything: while
// m_statLists is still empty, every type gives null.
QList<ZStat*>* ZNoteStore::getStatList(int type)
{
    if (type < 0 || type >= m_statLists.size())
        return nullptr;
    return &m_statLists[type];
}

// Returns false when there was nothing to write: the records had not been loaded, which the call
// then does, or nothing has been counted since the last save.
bool ZNoteStore::saveStatData()
{
    if (!m_statLoaded) {
        loadAllStat();
        return false;
    }
    if (!m_statChanged)
        return false;

    // Four parallel columns for execBatch: the entries at one index form one row. The insert names
    // no columns, so the binding order must stay type, seq, uid, counter as in the table.
    QVariantList types, seqs, uids, counters;
    for (int type = 0; type < m_statLists.size(); ++type) {
        const QList<ZStat*>& list = m_statLists.at(type);
        for (int n = 0; n < list.size() && n < kSavedPerList; ++n) {
            types << list.at(n)->getType();
            // The position in the list is saved, not the number held by the record.
            seqs << n;
            uids << list.at(n)->getUid();
            counters << list.at(n)->getCounter();
        }
    }

    // The table is replaced as a whole or not at all.
    const bool inTransaction = m_db.transaction();
    QSqlQuery remove(m_db);
    bool ok = remove.exec(QStringLiteral("delete from statdata"));
    // With no records at all the table is just left empty.
    if (ok && !types.isEmpty()) {
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral(" INSERT INTO statdata values (?, ?, ?, ?)"));
        insert.addBindValue(types);
        insert.addBindValue(seqs);
        insert.addBindValue(uids);
        insert.addBindValue(counters);
        ok = insert.execBatch();
        if (!ok)
            ZLOG_DEBUG() << insert.lastError();
    } else if (!ok) {
        ZLOG_DEBUG() << remove.lastError();
    }
    // Ends the transaction only if it was begun here; one already open is left to whoever opened
    // it.
    if (inTransaction) {
        if (ok)
            m_db.commit();
        else
            m_db.rollback();
    }
    m_statChanged = false;
    return true;
}

// The counters are created here and not kept by the store, so the caller must delete them. A day
// without notes has no entry. A creation time that strftime cannot read gives a null date, whose
// group counts 0.
QList<ZNoteCounter*> ZNoteStore::fetchNoteCounter()
{
    QList<ZNoteCounter*> result;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT  note_date ,count(note_date) AS note_counter FROM "
                                   "(SELECT strftime('%Y-%m-%d', createtime) AS note_date   FROM note ) "
                                   "GROUP BY note_date ORDER BY note_date DESC")))
        return result;
    while (query.next()) {
        ZNoteCounter* counter = new ZNoteCounter;
        counter->setName(query.value(QStringLiteral("note_date")).toString());
        counter->setCounter(query.value(QStringLiteral("note_counter")).toInt());
        result.append(counter);
    }
    return result;
}

QList<ZNote*> ZNoteStore::getRecentNote()
{
    return cachedObjects(m_recentNotes);
}

QList<ZNoteCategory*> ZNoteStore::getRecentCategory()
{
    return cachedObjects(m_recentCategories);
}
