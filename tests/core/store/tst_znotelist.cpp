/*
 * Checks which notes a store lists for a category, the trash or a free clause and in what order,
 * how long its note objects live, and how its pool of bodies gives up entries. Each test gets a
 * new store with the same few notes from init, so it may change rows, flags and the pool freely.
 * Listings are compared by title, while object identity is compared by pointer, since the store
 * keeps one object per note. Released notes go only with their deferred-delete events, which the
 * tests send by hand.
 */
#include "notefixture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotesession.h"

#include <QPointer>

// Note objects from rows, the listings of categories, the trash and free
// conditions, and the pool of note bodies.
class TestZNoteList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around each data row as well, so every row of listings_data
    // starts with a store of its own.
    void init();
    void cleanup();

    void listings_data();
    void listings();
    void ordinaryListingCountsNotes();
    void pinnedNotesMoveToFront_data();
    void pinnedNotesMoveToFront();
    void oneObjectPerNote();
    void rowFieldsReachTheObject();
    void staleTrashedObjectIsReplaced();
    void trashedVirtualMemberIsReleased();
    void noteCount();

    void poolKeepsHundredBodies();
    void poolReadRefreshesEntry();
    void poolReplaceReleasesOldBody();
    void editedBodySurvivesEviction();

private:
    // Also accepts the special names <null>, <trash> and <no uid> that the listing table uses.
    ZNoteCategory* category(const QString& name);

    QTemporaryDir m_dir;
    // Numbers the store folders within m_dir, so a new store never opens the files of an earlier
    // one.
    int m_count = 0;
    NoteFixture* m_fx = nullptr;
};

void TestZNoteList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    // The session has to exist before init builds the first store.
    QVERIFY(ZNoteSession::getInstance());
}

// Category "Work" (ordinary), "Locked", "Star" (virtual), and notes:
//   Work: A (5), C (3), B (0, pinned), E (4, trashed)
//   Locked: L (2)
//   trash: T1 (pinned, modified 2020-01-01), T2 (5, modified 2020-01-03), E
//   Star: E, the category Work, A, B, A again, C (relation seq descending)
void TestZNoteList::init()
{
    // The count goes up before use, so the folders are Store1, Store2 and so on.
    m_fx = new NoteFixture(m_dir.path() + QStringLiteral("/Store%1").arg(++m_count),
                           QStringLiteral("notelist-check"));
    QVERIFY(m_fx->ok);
    NoteFixture& fx = *m_fx;
    QVERIFY(fx.addCategory(QStringLiteral("Work"), 0));
    QVERIFY(fx.addCategory(QStringLiteral("Locked"), ZCATEGORY_LOCKED));
    QVERIFY(fx.addCategory(QStringLiteral("Star"), ZCATEGORY_VIRTUAL));
    QVERIFY(fx.addNote(QStringLiteral("A"), QStringLiteral("Work"), 5));
    QVERIFY(fx.addNote(QStringLiteral("C"), QStringLiteral("Work"), 3));
    QVERIFY(fx.addNote(QStringLiteral("B"), QStringLiteral("Work"), 0));
    // The 1 marks the note as trashed. Its row still names Work, so Work's listing has to leave it
    // out by the flag and not by the category.
    QVERIFY(fx.addNote(QStringLiteral("E"), QStringLiteral("Work"), 4, 1, 0, QString(),
                       QStringLiteral("2020-01-02 00:00:00")));
    QVERIFY(fx.addNote(QStringLiteral("L"), QStringLiteral("Locked"), 2));
    QVERIFY(fx.addNote(QStringLiteral("T1"), QStringLiteral("Work"), 0, 1, 0, QString(),
                       QStringLiteral("2020-01-01 00:00:00")));
    QVERIFY(fx.addNote(QStringLiteral("T2"), QStringLiteral("Work"), 5, 1, 0, QString(),
                       QStringLiteral("2020-01-03 00:00:00")));
    // The last argument is the relation's seq. Adding A twice, and a category as a member, gives
    // the virtual listing a duplicate and a non-note to skip.
    QVERIFY(fx.addRelation(QStringLiteral("Star"), QStringLiteral("E"), 6));
    QVERIFY(fx.addRelation(QStringLiteral("Star"), QStringLiteral("Work"), 5));
    QVERIFY(fx.addRelation(QStringLiteral("Star"), QStringLiteral("A"), 4));
    QVERIFY(fx.addRelation(QStringLiteral("Star"), QStringLiteral("B"), 3));
    QVERIFY(fx.addRelation(QStringLiteral("Star"), QStringLiteral("A"), 2));
    QVERIFY(fx.addRelation(QStringLiteral("Star"), QStringLiteral("C"), 1));
}

void TestZNoteList::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

// Turns a name from the tables into a category. The special ones are built here without a row, and
// other names are loaded from the store by the fixture's uid.
ZNoteCategory* TestZNoteList::category(const QString& name)
{
    if (name == QLatin1String("<null>"))
        return nullptr;
    if (name == QLatin1String("<trash>")) {
        auto* trash = new ZNoteCategory;
        // The store becomes the parent and deletes the object with itself, so callers don't have
        // to release it.
        trash->setParent(m_fx->store);
        trash->setStore(m_fx->store);
        trash->setUid(QStringLiteral("trash1577836800000"));
        trash->setFlag(ZCATEGORY_TRASH);
        return trash;
    }
    if (name == QLatin1String("<no uid>")) {
        auto* blank = new ZNoteCategory;
        blank->setParent(m_fx->store);
        // The store is set but the uid is left empty, which the listing has to treat like a null
        // category.
        blank->setStore(m_fx->store);
        return blank;
    }
    return m_fx->store->loadCategory(m_fx->uid(name));
}

// kind: "category" lists source as a category, "where" as a clause.
// ordered: whether the expected order is fixed (else compared as a set).
void TestZNoteList::listings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ordered");
    QTest::addColumn<QStringList>("expected");

    // B has position 0, which pins it, so it comes before A at 5 and C at 3.
    QTest::newRow("ordinary: pinned first, trashed left out")
        << "category" << "Work" << true << QStringList{"B", "A", "C"};
    // L is listed here although its category is locked; only listing the locked category itself
    // gives nothing.
    QTest::newRow("null category: every note outside the trash")
        << "category" << "<null>" << false << QStringList{"A", "B", "C", "L"};
    QTest::newRow("category without uid: same as null")
        << "category" << "<no uid>" << false << QStringList{"A", "B", "C", "L"};
    QTest::newRow("locked category lists nothing")
        << "category" << "Locked" << true << QStringList();
    // The dates run from 2020-01-03 for T2 through 01-02 for E to 01-01 for T1. T1 has position 0
    // but stays last, so pinning has no effect in the trash.
    QTest::newRow("trash: newest modification first, pinned not moved")
        << "category" << "<trash>" << true << QStringList{"T2", "E", "T1"};
    // By seq the members are E, Work, A, B, A, C. Without the trashed note, the category and the
    // second A that leaves A, B, C, and pinned B then moves to the front.
    QTest::newRow("virtual: duplicate once, category and trashed member skipped, pinned first")
        << "category" << "Star" << true << QStringList{"B", "A", "C"};
    // B stays between C and A despite its position 0, so pinned notes are not moved when a clause
    // sets the order.
    QTest::newRow("where: clause order kept, trashed excluded")
        << "where" << "WHERE title != 'L' order by title DESC" << true << QStringList{"C", "B", "A"};
    // The exclusion of trashed notes applies on top of the clause, and no row can meet both
    // conditions.
    QTest::newRow("where: a clause selecting trashed notes lists none")
        << "where" << "WHERE noteflag = 1" << true << QStringList();
    QTest::newRow("where: empty clause lists every note outside the trash")
        << "where" << "" << false << QStringList{"A", "B", "C", "L"};
}

void TestZNoteList::listings()
{
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(bool, ordered);
    QFETCH(QStringList, expected);

    QList<ZNote*> notes;
    if (kind == QLatin1String("category"))
        notes = m_fx->store->fetchNoteList(category(source));
    else
        notes = m_fx->store->fetchNoteListByWhere(source);
    QStringList names = m_fx->names(notes);
    // Where the order isn't promised both lists are sorted, which compares them as sets but still
    // notices a note listed twice.
    if (!ordered) {
        names.sort();
        expected.sort();
    }
    QCOMPARE(names, expected);
    for (ZNote* note : qAsConst(notes))
        QCOMPARE(note->getStore(), m_fx->store);
}

void TestZNoteList::ordinaryListingCountsNotes()
{
    ZNoteCategory* work = category(QStringLiteral("Work"));
    QVERIFY(work);
    // A wrong count is planted, so the 3 checked below can only come from the listing: A, B and C
    // without the trashed notes.
    work->setNoteNum(99);
    QCOMPARE(m_fx->store->fetchNoteList(work).size(), 3);
    QCOMPARE(work->getNoteNum(), 3);
    // Only the object's count changes; the stored count is left alone.
    QCOMPARE(m_fx->db->value(QStringLiteral("SELECT noteNum FROM category WHERE uid = '%1'")
                                 .arg(m_fx->uid(QStringLiteral("Work"))))
                 .toInt(),
             0);
}

// positions of the input notes in order -> resulting order of their names
void TestZNoteList::pinnedNotesMoveToFront_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("expected");
    // n1 and n3 have position 0. Each pinned note goes to the very front in its turn, so n3 ends
    // up before n1, and n0 and n2 keep their order behind them.
    QTest::newRow("two pinned come first in reverse input order")
        << QList<int>{5, 0, 3, 0} << QStringList{"n3", "n1", "n0", "n2"};
    QTest::newRow("none pinned keeps the order") << QList<int>{9, 4, 1} << QStringList{"n0", "n1", "n2"};
    QTest::newRow("all pinned reverses") << QList<int>{0, 0, 0} << QStringList{"n2", "n1", "n0"};
    QTest::newRow("empty") << QList<int>() << QStringList();
}

void TestZNoteList::pinnedNotesMoveToFront()
{
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, expected);
    QList<ZNote*> list;
    for (int i = 0; i < positions.size(); ++i) {
        auto* note = new ZNote;
        // The parent takes care of the notes if a check fails and the function returns early;
        // otherwise qDeleteAll deletes them at the end.
        note->setParent(this);
        note->setName(QStringLiteral("n%1").arg(i));
        note->setSeq(positions.at(i));
        list << note;
    }
    // The call reorders the list it is given and also returns the result, so both are checked.
    const QList<ZNote*> copy = m_fx->store->makeTopNoteList(list);
    QCOMPARE(m_fx->names(list), expected);
    QCOMPARE(m_fx->names(copy), expected);
    qDeleteAll(list);
}

void TestZNoteList::oneObjectPerNote()
{
    ZNoteStore* store = m_fx->store;
    ZNote* a = store->loadNote(m_fx->uid(QStringLiteral("A")));
    QVERIFY(a);
    // A second load answers from the note map: the changed row is not read.
    QVERIFY(m_fx->db->exec(QStringLiteral("UPDATE note SET title = 'renamed' WHERE uid = '%1'")
                               .arg(m_fx->uid(QStringLiteral("A")))));
    QCOMPARE(store->loadNote(m_fx->uid(QStringLiteral("A"))), a);
    QCOMPARE(a->getName(), QStringLiteral("A"));
    // Listings hand out the same object.
    QVERIFY(store->fetchNoteList(category(QStringLiteral("Work"))).contains(a));
    QVERIFY(store->fetchNoteList(category(QStringLiteral("Star"))).contains(a));

    // An unknown uid and an empty one both give null, not a blank note.
    QCOMPARE(store->loadNote(ZUid::create()), nullptr);
    QCOMPARE(store->loadNote(QString()), nullptr);
}

void TestZNoteList::rowFieldsReachTheObject()
{
    NoteFixture& fx = *m_fx;
    QVERIFY(fx.addNote(QStringLiteral("Row"), QStringLiteral("Work"), 7, 0, 2, QStringLiteral("row body")));
    // Type 1 is an archive note and type 2 above keeps its body in the row. Both rows have text in
    // the content column, but only the second type may hand it to the object.
    QVERIFY(fx.addNote(QStringLiteral("Zip"), QStringLiteral("Work"), 8, 0, 1, QStringLiteral("ignored")));
    ZNote* row = fx.store->loadNote(fx.uid(QStringLiteral("Row")));
    QVERIFY(row);
    QCOMPARE(row->getUid(), fx.uid(QStringLiteral("Row")));
    QCOMPARE(row->getName(), QStringLiteral("Row"));
    QCOMPARE(row->getDigest(), QStringLiteral("digest of Row"));
    QCOMPARE(row->getStyle(QStringLiteral("znote_fontstyle")), QStringLiteral("x"));
    QCOMPARE(row->getContentType(), 2u);
    QCOMPARE(row->getCategoryId(), fx.uid(QStringLiteral("Work")));
    QCOMPARE(row->getCreatetime(), QStringLiteral("2019-05-06 07:08:09"));
    QCOMPARE(row->getModifytime(), QStringLiteral("2020-01-01 10:00:00"));
    QCOMPARE(row->getMd5sum(), QStringLiteral("hash-Row"));
    QCOMPARE(row->getSeq(), 7);
    QCOMPARE(row->getNoteflag(), 0);
    QCOMPARE(row->getContentDirect(), QStringLiteral("row body"));

    // The content column of an archive note is not read.
    ZNote* zip = fx.store->loadNote(fx.uid(QStringLiteral("Zip")));
    QVERIFY(zip);
    QCOMPARE(zip->getContentDirect(), QString());
}

void TestZNoteList::staleTrashedObjectIsReplaced()
{
    ZNoteStore* store = m_fx->store;
    ZNoteCategory* work = category(QStringLiteral("Work"));
    QPointer<ZNote> old = store->loadNote(m_fx->uid(QStringLiteral("A")));
    QVERIFY(old);
    // Object and row now disagree. The next listing leaves A out and releases its object, and the
    // one after that builds a new object from the row, which still says 0.
    old->setNoteflag(1); // the row still says 0

    QCOMPARE(m_fx->names(store->fetchNoteList(work)), (QStringList{"B", "C"}));
    QVERIFY(old); // released only once the event loop turns
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);

    const QList<ZNote*> again = store->fetchNoteList(work);
    QCOMPARE(m_fx->names(again), (QStringList{"B", "A", "C"}));
    // Index 1 is A, since pinned B comes first. Its flag is 0 again because it was read from the
    // row.
    QCOMPARE(again.at(1)->getNoteflag(), 0);
}

void TestZNoteList::trashedVirtualMemberIsReleased()
{
    ZNoteStore* store = m_fx->store;
    QPointer<ZNote> trashed = store->loadNote(m_fx->uid(QStringLiteral("E")));
    QVERIFY(trashed);
    // The result isn't needed. The call is made because listing Star passes over the trashed E and
    // releases its object.
    store->fetchNoteList(category(QStringLiteral("Star")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!trashed);
    // The trash listing loads it afresh and keeps it.
    ZNote* fresh = store->loadNote(m_fx->uid(QStringLiteral("E")));
    QVERIFY(fresh);
    // The listing must contain the very pointer loaded above, so it neither releases the object
    // nor makes a second one.
    QVERIFY(store->fetchNoteList(category(QStringLiteral("<trash>"))).contains(fresh));
}

void TestZNoteList::noteCount()
{
    // The seven are A, B, C, E, L, T1 and T2.
    QCOMPARE(m_fx->store->getNoteCount(), 7u); // trashed notes included
    QCOMPARE(m_fx->store->property("noteCount").toUInt(), 7u);
    // The rows are deleted without the store's help, so a count it had remembered would still say
    // 7.
    QVERIFY(m_fx->db->exec(QStringLiteral("DELETE FROM note")));
    QCOMPARE(m_fx->store->getNoteCount(), 0u);
}

namespace {
// Makes a body without a parent for handing to the pool, which deletes a body when another
// replaces it under the same uid.
ZNoteContent* body(const QString& text)
{
    auto* content = new ZNoteContent;
    content->setContent(text);
    return content;
}
} // namespace

void TestZNoteList::poolKeepsHundredBodies()
{
    ZNoteStore* store = m_fx->store;
    // Runs from 0 to 100, which is 101 bodies for 100 places. The oldest, u0, has to go, and u1 is
    // then the oldest one left.
    for (int i = 0; i <= 100; ++i)
        QVERIFY(store->putContent2CachePool(QStringLiteral("u%1").arg(i), body(QString::number(i))));
    QCOMPARE(store->contentPool().size(), 100);
    QCOMPARE(store->getContentFromCachePool(QStringLiteral("u0")), nullptr);
    QVERIFY(store->getContentFromCachePool(QStringLiteral("u1")));
    QCOMPARE(store->getContentFromCachePool(QStringLiteral("u100"))->getContent(), QStringLiteral("100"));
    store->removeContentFromCachePool(QStringLiteral("u50"));
    QCOMPARE(store->contentPool().size(), 99);
    QCOMPARE(store->getContentFromCachePool(QStringLiteral("u50")), nullptr);
}

void TestZNoteList::poolReadRefreshesEntry()
{
    ZNoteStore* store = m_fx->store;
    for (int i = 0; i < 100; ++i)
        store->putContent2CachePool(QStringLiteral("u%1").arg(i), body(QString::number(i)));
    // The pool is exactly full. This read makes u0 the most recently used entry, so the next put
    // drops u1 instead.
    QVERIFY(store->getContentFromCachePool(QStringLiteral("u0")));
    store->putContent2CachePool(QStringLiteral("u100"), body(QStringLiteral("100")));
    QVERIFY(store->contentPool().contains(QStringLiteral("u0")));
    QVERIFY(!store->contentPool().contains(QStringLiteral("u1")));
}

void TestZNoteList::poolReplaceReleasesOldBody()
{
    ZNoteStore* store = m_fx->store;
    QPointer<ZNoteContent> first = body(QStringLiteral("old"));
    store->putContent2CachePool(QStringLiteral("u"), first);
    store->putContent2CachePool(QStringLiteral("v"), body(QStringLiteral("other")));
    store->putContent2CachePool(QStringLiteral("u"), body(QStringLiteral("new")));
    // No deferred-delete events were sent, so the replaced body must have been deleted at once.
    QVERIFY(!first);
    QCOMPARE(store->contentPool().size(), 2);
    QCOMPARE(store->getContentFromCachePool(QStringLiteral("u"))->getContent(), QStringLiteral("new"));
}

void TestZNoteList::editedBodySurvivesEviction()
{
    NoteFixture& fx = *m_fx;
    ZNoteStore* store = fx.store;
    QVERIFY(fx.addNote(QStringLiteral("Zip"), QStringLiteral("Work"), 8, 0, ZNOTE_TYPE_ZNF));
    ZNote* zip = store->loadNote(fx.uid(QStringLiteral("Zip")));
    QVERIFY(zip);
    zip->setContent(QStringLiteral("<p>unsaved</p>"));
    QVERIFY(store->contentPool().isEdited(zip->getUid()));

    // Many more bodies than the pool has places for. The edited one is the oldest but is passed
    // over, so 99 of the others remain beside it.
    for (int i = 0; i < 150; ++i)
        store->putContent2CachePool(QStringLiteral("u%1").arg(i), body(QString::number(i)));
    QCOMPARE(store->contentPool().size(), 100);
    QCOMPARE(zip->getContent(), QStringLiteral("<p>unsaved</p>"));

    // With only edited bodies waiting the pool grows past its capacity.
    for (int i = 0; i < 120; ++i) {
        const QString uid = QStringLiteral("e%1").arg(i);
        store->putContent2CachePool(uid, body(uid));
        // The mark has to come after the put, because putting a body clears the mark, as the last
        // check of this test shows.
        store->markContentEdited(uid);
    }
    // 120 bodies marked in the loop plus the edited one of Zip. The unedited ones have all been
    // dropped to make room.
    QCOMPARE(store->contentPool().size(), 121);
    QVERIFY(store->contentPool().contains(QStringLiteral("e0")));
    QVERIFY(store->contentPool().contains(zip->getUid()));

    // A body put afresh for an edited uid (read back from its archive) is
    // no longer protected.
    store->putContent2CachePool(QStringLiteral("e0"), body(QStringLiteral("reloaded")));
    QVERIFY(!store->contentPool().isEdited(QStringLiteral("e0")));
}

QTEST_GUILESS_MAIN(TestZNoteList)
#include "tst_znotelist.moc"
