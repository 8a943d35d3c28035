/*
 * Feeds uses of notes, categories and tags into an open store and checks the statistics lists that
 * result, in memory and after saving. One use goes into two lists: a usage list ordered by counter
 * and a recent list with the newest first. The tests reach them through setCurrNote() and its
 * siblings or directly through updateThingStat(), and read them back with uids() and counters().
 * Things are matched by uid, so bare notes carrying just a uid can stand for categories and tags
 * as well.
 */
#include "savefixture.h"
#include "znotecategory.h"
#include "znotecounter.h"
#include "znotetag.h"
#include "zstat.h"
#include "zuid.h"

using SaveFixture::OpenStore;
using StoreFixture::Db;

// Usage statistics: counting, the swap rule, list limits, saving and
// loading with the store, and the per-day note counters.
class TestZStats : public SaveFixture::OpenStoreTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sameNoteThreeTimes();
    void counterSwap();
    void fullUsageList();
    void recentList_data();
    void recentList();
    void uncountedCategories_data();
    void uncountedCategories();
    void tagsCounted();
    void saveLoadRoundTrip();
    void saveIsAllOrNothing();
    void noteCounters();

private:
    // A plain thing of this store with the given uid.
    ZNote* thing(const QString& uid);
    // Both helpers return values in list order, so comparisons check position as well as content.
    // They dereference getStatList() unchecked, so the type must be a valid one.
    QStringList uids(int type);
    QList<int> counters(int type);

    // Owns what thing() creates, so the tests can pass the result along without deleting it.
    QList<ZNote*> m_things;
};

void TestZStats::initTestCase()
{
    setUpApp();
}

void TestZStats::init()
{
    openStore();
}

void TestZStats::cleanup()
{
    // The store goes first because it may still point to one of the things as its current note.
    closeStore();
    qDeleteAll(m_things);
    m_things.clear();
}

ZNote* TestZStats::thing(const QString& uid)
{
    ZNote* note = new ZNote;
    note->setUid(uid);
    m_things << note;
    return note;
}

QStringList TestZStats::uids(int type)
{
    QStringList result;
    for (ZStat* stat : *m_open->store.getStatList(type))
        result << stat->getUid();
    return result;
}

QList<int> TestZStats::counters(int type)
{
    QList<int> result;
    for (ZStat* stat : *m_open->store.getStatList(type))
        result << stat->getCounter();
    return result;
}

void TestZStats::sameNoteThreeTimes()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = thing(QStringLiteral("n1"));
    // Setting the note that is already current still counts as a use, which is why the counter
    // reaches 3.
    for (int i = 0; i < 3; ++i)
        store.setCurrNote(note);
    QCOMPARE(store.getCurrNote(), note);
    QCOMPARE(uids(ZSTAT_NOTE), QStringList() << QStringLiteral("n1"));
    QCOMPARE(counters(ZSTAT_NOTE), QList<int>() << 3);
    QCOMPARE(uids(ZSTAT_RECENT_NOTE), QStringList() << QStringLiteral("n1"));
    // Recent entries record order only: their counter stays at 0 however often the thing is used.
    QCOMPARE(counters(ZSTAT_RECENT_NOTE), QList<int>() << 0);
    QCOMPARE(store.getStatList(ZSTAT_NOTE)->first()->getType(), int(ZSTAT_NOTE));
    QCOMPARE(store.getStatList(ZSTAT_RECENT_NOTE)->first()->getType(), int(ZSTAT_RECENT_NOTE));
    // A type outside the range gives null instead of an empty list, at both ends.
    QVERIFY(!store.getStatList(6));
    QVERIFY(!store.getStatList(-1));
}

void TestZStats::counterSwap()
{
    // A, B, C, D with 5, 3, 2, 2: using D gives A, D, C, B with 5, 3, 2, 3.
    ZNoteStore& store = m_open->store;
    const QList<QPair<QString, int>> records = {{"A", 5}, {"B", 3}, {"C", 2}, {"D", 2}};
    // Loads before the records are appended, because loading replaces the content of the lists.
    store.loadAllStat();
    for (const auto& record : records) {
        ZStat* stat = new ZStat;
        stat->setType(ZSTAT_NOTE);
        stat->setSeq(store.getStatList(ZSTAT_NOTE)->size());
        stat->setUid(record.first);
        stat->setCounter(record.second);
        store.getStatList(ZSTAT_NOTE)->append(stat);
    }

    // D goes from 2 to 3 and trades places with B, the first entry whose counter it has caught up
    // with. It is a swap and not an insertion: C stays at index 2, so the list may end up out of
    // strict order, with C's 2 ahead of B's 3.
    store.updateThingStat(thing(QStringLiteral("D")), ZSTAT_NOTE);

    QCOMPARE(uids(ZSTAT_NOTE), QStringList({"A", "D", "C", "B"}));
    QCOMPARE(counters(ZSTAT_NOTE), QList<int>({5, 3, 2, 3}));
    // The stored sequence numbers must follow the swap, so each entry's seq equals its index
    // again.
    const QList<ZStat*>& list = *store.getStatList(ZSTAT_NOTE);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i)->getSeq(), i);
}

void TestZStats::fullUsageList()
{
    ZNoteStore& store = m_open->store;
    // Fifteen different uids with one use each fill the list to its limit.
    for (int i = 0; i < 15; ++i)
        store.updateThingStat(thing(QStringLiteral("c%1").arg(i)), ZSTAT_CATEGORY);
    const QStringList before = uids(ZSTAT_CATEGORY);
    QCOMPARE(before.size(), 15);

    store.updateThingStat(thing(QStringLiteral("newcomer")), ZSTAT_CATEGORY);

    // Either one of the last four was replaced, or nothing changed.
    const QStringList after = uids(ZSTAT_CATEGORY);
    QCOMPARE(after.size(), 15);
    const int at = after.indexOf(QStringLiteral("newcomer"));
    if (at < 0) {
        QCOMPARE(after, before);
    } else {
        // Indexes 11 to 14 are the last four of fifteen. The newcomer takes over one of these
        // slots with a counter of 1, and no other entry moves.
        QVERIFY(at >= 11);
        QCOMPARE(store.getStatList(ZSTAT_CATEGORY)->at(at)->getCounter(), 1);
        QCOMPARE(store.getStatList(ZSTAT_CATEGORY)->at(at)->getSeq(), at);
        QStringList expected = before;
        expected[at] = QStringLiteral("newcomer");
        QCOMPARE(after, expected);
    }
    // The recent list always takes it, at the front.
    QCOMPARE(uids(ZSTAT_RECENT_CATEGORY).first(), QStringLiteral("newcomer"));
}

void TestZStats::recentList_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<QStringList>("expected");

    // Used r0 ... r9 in turn: the list is r9 ... r0.
    QTest::newRow("new thing pushes out the tenth")
        << "new" << QStringList({"new", "r9", "r8", "r7", "r6", "r5", "r4", "r3", "r2", "r1"});
    // After r0 to r9 the entry r5 sits at index 4. Using it again moves it to the front and shifts
    // only r9 to r6 back by one; r0 stays, as nothing new came in.
    QTest::newRow("index 4 moves to the front")
        << "r5" << QStringList({"r5", "r9", "r8", "r7", "r6", "r4", "r3", "r2", "r1", "r0"});
    QTest::newRow("front stays")
        << "r9" << QStringList({"r9", "r8", "r7", "r6", "r5", "r4", "r3", "r2", "r1", "r0"});
}

void TestZStats::recentList()
{
    QFETCH(QString, used);
    QFETCH(QStringList, expected);

    ZNoteStore& store = m_open->store;
    for (int i = 0; i < 10; ++i)
        store.updateThingStat(thing(QStringLiteral("r%1").arg(i)), ZSTAT_TAG);
    // For "r5" and "r9" this creates a second object with a uid already used, so the entry has to
    // be found by uid and not by pointer.
    store.updateThingStat(thing(used), ZSTAT_TAG);

    QCOMPARE(uids(ZSTAT_RECENT_TAG), expected);
    const QList<ZStat*>& list = *store.getStatList(ZSTAT_RECENT_TAG);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(list.at(i)->getSeq(), i);
}

void TestZStats::uncountedCategories_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("trash") << "trash";
    QTest::newRow("root") << "root";
    QTest::newRow("favourite") << "favorite";
}

void TestZStats::uncountedCategories()
{
    QFETCH(QString, which);
    ZNoteStore& store = m_open->store;
    QString uid;
    // The uid is made up on the spot and is the only thing set on the category, so its text alone
    // marks it as trash. The other two are compared with ids kept in the store's settings.
    if (which == QLatin1String("trash"))
        uid = QStringLiteral("trash%1").arg(QDateTime::currentMSecsSinceEpoch());
    else if (which == QLatin1String("root"))
        uid = store.getSetting(QStringLiteral("root_id"));
    else
        uid = store.getSetting(QStringLiteral("favorite_id"));
    // Without this check a missing setting would let the test pass or fail on an empty uid instead
    // of the intended category.
    QVERIFY(!uid.isEmpty());

    ZNoteCategory category;
    category.setUid(uid);
    store.setCurrCategory(&category);
    // The category does become the current one; only the counting is left out.
    QCOMPARE(store.getCurrCategory(), &category);
    QVERIFY(uids(ZSTAT_CATEGORY).isEmpty());
    QVERIFY(uids(ZSTAT_RECENT_CATEGORY).isEmpty());
    QVERIFY(!store.saveStatData()); // nothing changed

    // An ordinary category as a counter-check: it shows that the lists stayed empty because of the
    // uid and not because counting was off.
    ZNoteCategory plain;
    plain.setUid(ZUid::create());
    store.setCurrCategory(&plain);
    QCOMPARE(uids(ZSTAT_CATEGORY), QStringList() << plain.getUid());
    // The store keeps the pointer it is given, so it is reset before the local category goes out
    // of scope.
    store.setCurrCategory(nullptr);
}

void TestZStats::tagsCounted()
{
    ZNoteStore& store = m_open->store;
    ZNoteTag tag;
    tag.setUid(ZUid::create());
    store.setCurrTag(&tag);
    store.setCurrTag(&tag);
    QCOMPARE(store.getCurrTag(), &tag);
    QCOMPARE(counters(ZSTAT_TAG), QList<int>() << 2);
    QCOMPARE(uids(ZSTAT_RECENT_TAG), QStringList() << tag.getUid());
    // Reset for the same reason as above: the tag is a local object.
    store.setCurrTag(nullptr);
}

void TestZStats::saveLoadRoundTrip()
{
    ZNoteStore& store = m_open->store;
    // Gives n00 20 uses, n01 19, and so on down to 6 for n14. With no ties the usage order is
    // fixed, and the recent list ends as n14 down to n05.
    for (int i = 0; i < 15; ++i) {
        ZNote* note = thing(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int k = 0; k < 20 - i; ++k)
            store.updateThingStat(note, ZSTAT_NOTE);
    }
    store.updateThingStat(thing(QStringLiteral("cat")), ZSTAT_CATEGORY);
    const QStringList notes = uids(ZSTAT_NOTE);
    const QList<int> noteCounts = counters(ZSTAT_NOTE);
    const QStringList recent = uids(ZSTAT_RECENT_NOTE);

    QVERIFY(store.saveStatData());
    // False means that there was nothing new to write: the first save cleared the pending change.
    QVERIFY(!store.saveStatData()); // written once

    Db db(m_open->file());
    // Ten rows per list at most: 10 + 10 notes, 1 + 1 categories.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM statdata")).toInt(), 22);

    // A store opened afresh reads them back.
    const QString file = m_open->file();
    // Closed before a second store opens the same file, so that what is read back comes from the
    // file.
    m_open->store.closeDb();
    ZNoteStore reopened;
    QVERIFY(reopened.initDb(file));
    QVERIFY(reopened.loadDb());
    QStringList loaded;
    QList<int> loadedCounts;
    for (ZStat* stat : *reopened.getStatList(ZSTAT_NOTE)) {
        loaded << stat->getUid();
        loadedCounts << stat->getCounter();
        QCOMPARE(stat->getStore(), &reopened);
    }
    // Memory held fifteen notes but only the first ten were saved, so the five least used are gone
    // after loading; the counters read 20 down to 11.
    QCOMPARE(loaded, notes.mid(0, 10));
    QCOMPARE(loadedCounts, noteCounts.mid(0, 10));
    QStringList loadedRecent;
    for (ZStat* stat : *reopened.getStatList(ZSTAT_RECENT_NOTE))
        loadedRecent << stat->getUid();
    QCOMPARE(loadedRecent, recent);
    QCOMPARE(reopened.getStatList(ZSTAT_CATEGORY)->size(), 1);

    // Loading again replaces the lists instead of adding to them.
    QVERIFY(reopened.loadAllStat());
    QCOMPARE(reopened.getStatList(ZSTAT_NOTE)->size(), 10);
    reopened.closeDb();
}

void TestZStats::saveIsAllOrNothing()
{
    ZNoteStore& store = m_open->store;
    // One use makes two rows, one in the usage list and one in the recent list.
    store.updateThingStat(thing(QStringLiteral("old")), ZSTAT_NOTE);
    QVERIFY(store.saveStatData());

    Db db(m_open->file());
    const QStringList before = db.rows(QStringLiteral("SELECT type, seq, uid, counter FROM statdata ORDER BY type, seq"));
    QCOMPARE(before.size(), 2);
    // The second row of the batch fails: the table keeps its old rows.
    QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON statdata WHEN new.uid = 'second' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Used in different lists, so that "first" could already be written when the trigger refuses
    // "second". A save without a transaction would leave that part behind.
    store.updateThingStat(thing(QStringLiteral("first")), ZSTAT_CATEGORY);
    store.updateThingStat(thing(QStringLiteral("second")), ZSTAT_TAG);
    // Still true although the write was refused: the result does not tell whether the rows reached
    // the table.
    QVERIFY(store.saveStatData());
    QCOMPARE(db.rows(QStringLiteral("SELECT type, seq, uid, counter FROM statdata ORDER BY type, seq")), before);
    QVERIFY(db.exec(QStringLiteral("DROP TRIGGER refuse_second")));
}

void TestZStats::noteCounters()
{
    ZNoteStore& store = m_open->store;
    QVERIFY(store.fetchNoteCounter().isEmpty());

    Db db(m_open->file());
    const QStringList times = {"2024-03-01 10:00:00", "2024-03-01 23:59:59", "2024-02-28 08:00:00",
                               "2024-03-02 00:00:00"};
    // The rows lie on both sides of midnight: 23:59:59 belongs to the day that also has 10:00:00,
    // giving 2, while 00:00:00 starts the next day with 1.
    for (int i = 0; i < times.size(); ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO note (uid, title, createtime, noteflag) VALUES ('%1', 't', '%2', %3)")
                            .arg(ZUid::create(), times.at(i))
                            .arg(i == 1 ? 1 : 0))); // trashed notes count too

    // Days come newest first, whatever the order of insertion. The caller owns the returned
    // counters.
    const QList<ZNoteCounter*> counters = store.fetchNoteCounter();
    QStringList days;
    for (ZNoteCounter* counter : counters)
        days << QStringLiteral("%1=%2").arg(counter->getName()).arg(counter->getCounter());
    // Deleted before the comparison, because a failing QCOMPARE returns from the function and
    // would skip it.
    qDeleteAll(counters);
    QCOMPARE(days, QStringList({"2024-03-02=1", "2024-03-01=2", "2024-02-28=1"}));

    // Rows in the note table do not make a note recent. Nothing was used through the store in this
    // test, so both lists are empty.
    QVERIFY(store.getRecentNote().isEmpty());
    QVERIFY(store.getRecentCategory().isEmpty());
}

QTEST_GUILESS_MAIN(TestZStats)
#include "tst_zstats.moc"
