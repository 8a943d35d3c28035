/*
 * Files, moves, removes and pins notes in a small store and checks the positions that result. Each
 * test gets a new store with the ordinary categories Work and Home and the virtual category Star,
 * adds notes at chosen positions, calls the store and then compares the database rows with the
 * loaded objects. Within a category a higher position is listed first, except that 0 marks a
 * pinned note, which comes before the others. An ordinary category is recorded in the note's own
 * row, a virtual one in the relation table.
 */
#include "notefixture.h"
#include "storewatch.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"

#include <QPointer>
#include <QScriptEngine>
#include <QSignalSpy>

namespace {
// Seen by a script as "trasher": puts the note it is given in the trash.
class Trasher : public QObject
{
    Q_OBJECT
public:
    ZNoteStore* store = nullptr;
    // Q_INVOKABLE lets the script engine call this method. An argument that is not a ZNote is
    // ignored and leaves trashed false, so the test can tell afterwards whether the script really
    // handed over its note.
    Q_INVOKABLE void trash(QObject* note)
    {
        if (auto* n = qobject_cast<ZNote*>(note))
            trashed = store->deleteNote(n);
    }
    bool trashed = false;
};
} // namespace

// Filing notes into categories, reordering them, pinning and unpinning.
class TestZPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void insertPosition_data();
    void insertPosition();
    void moveWithinCategory_data();
    void moveWithinCategory();
    void moveOntoOtherCategory();
    void moveWithoutCategoryFails();
    void virtualFiling();
    void ordinaryFilingRunsScript();
    void scriptTrashesNewNote();
    void removal();
    void pinAndUnpin();

private:
    // Notes n0, n1, ... in category "Work" at the given positions.
    void fill(const QList<int>& positions, const QString& category = QStringLiteral("Work"));
    // Reads the positions from the database, not from the loaded notes, in the order n0, n1 and so
    // on. Entry i of the result thus belongs to note ni, wherever it is listed.
    QList<int> positions(int count);
    ZNote* note(const QString& name) { return m_fx->store->loadNote(m_fx->uid(name)); }
    ZNoteCategory* category(const QString& name) { return m_fx->store->loadCategory(m_fx->uid(name)); }
    // The note count as saved in the category's row. Tests compare it separately from
    // getNoteNum(), which is the count the loaded object holds.
    int storedCount(const QString& name)
    {
        return m_fx->db->value(QStringLiteral("SELECT noteNum FROM category WHERE uid = '%1'")
                                   .arg(m_fx->uid(name)))
            .toInt();
    }

    QTemporaryDir m_dir;
    // Numbers the store folders. Qt Test calls init before each data row as well as before each
    // function, so every row starts with a store of its own and positions cannot carry over.
    int m_count = 0;
    NoteFixture* m_fx = nullptr;
};

void TestZPlacement::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    QVERIFY(ZNoteSession::getInstance());
    // QSignalSpy can record arguments only of types known to the meta-object system. The tests
    // read the category back from the recorded categoryChanged signals.
    qRegisterMetaType<ZNoteStore*>();
    qRegisterMetaType<ZNoteCategory*>();
}

void TestZPlacement::init()
{
    m_fx = new NoteFixture(m_dir.path() + QStringLiteral("/Store%1").arg(++m_count),
                           QStringLiteral("placement-check"));
    QVERIFY(m_fx->ok);
    QVERIFY(m_fx->addCategory(QStringLiteral("Work"), 0));
    QVERIFY(m_fx->addCategory(QStringLiteral("Home"), 0));
    QVERIFY(m_fx->addCategory(QStringLiteral("Star"), ZCATEGORY_VIRTUAL));
}

void TestZPlacement::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

// Note i gets the name "n" plus i and the position at index i. A failed QVERIFY returns only from
// this helper. The calling test is then marked as failed but keeps running.
void TestZPlacement::fill(const QList<int>& list, const QString& categoryName)
{
    for (int i = 0; i < list.size(); ++i)
        QVERIFY(m_fx->addNote(QStringLiteral("n%1").arg(i), categoryName, list.at(i)));
}

QList<int> TestZPlacement::positions(int count)
{
    QList<int> result;
    for (int i = 0; i < count; ++i)
        result << m_fx->db->value(QStringLiteral("SELECT categoryseq FROM note WHERE uid = '%1'")
                                      .arg(m_fx->uid(QStringLiteral("n%1").arg(i))))
                      .toInt();
    return result;
}

// positions of n0.., destination note index (-1: none, -2: a note of
// another category), before -> result, positions afterwards
void TestZPlacement::insertPosition_data()
{
    // Two names are close here: before_ holds the positions at the start, while before says on
    // which side of the destination the note is wanted.
    QTest::addColumn<QList<int>>("before_");
    QTest::addColumn<int>("dest");
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("empty category") << QList<int>() << -1 << true << 1 << QList<int>();
    // The top is one above the highest position in use, so 9 gives 10. In an empty category the
    // same rule gives 1.
    QTest::newRow("no destination: top") << QList<int>{1, 5, 9} << -1 << true << 10 << QList<int>{1, 5, 9};
    QTest::newRow("before the note at 2") << QList<int>{1, 2, 3} << 1 << true << 3 << QList<int>{1, 2, 4};
    QTest::newRow("after the note at 2") << QList<int>{1, 2, 3} << 1 << false << 2 << QList<int>{1, 3, 4};
    // The wanted position is 5 + 1 = 6, directly above the destination, and the note at 9 moves up
    // to 10. The gap between 6 and 10 stays open.
    QTest::newRow("before the note at 5 of 1, 5, 9") << QList<int>{1, 5, 9} << 1 << true << 6
                                                      << QList<int>{1, 5, 10};
    QTest::newRow("destination in another category: top, nothing renumbered")
        << QList<int>{1, 2, 3} << -2 << true << 4 << QList<int>{1, 2, 3};
}

void TestZPlacement::insertPosition()
{
    QFETCH(QList<int>, before_);
    QFETCH(int, dest);
    QFETCH(bool, before);
    QFETCH(int, result);
    QFETCH(QList<int>, after);
    fill(before_);
    // This note has position 2, the same as n1 in most of the rows. A destination in another
    // category must not be matched by its number alone.
    QVERIFY(m_fx->addNote(QStringLiteral("elsewhere"), QStringLiteral("Home"), 2));
    ZNote* destNote = dest >= 0 ? note(QStringLiteral("n%1").arg(dest))
                                : dest == -2 ? note(QStringLiteral("elsewhere")) : nullptr;
    // The call files no note. It returns the position to use and, where a destination in the same
    // category is given, has already moved the notes above it to make room.
    QCOMPARE(m_fx->store->getInsertNoteSeq(category(QStringLiteral("Work")), destNote, before), result);
    QCOMPARE(positions(before_.size()), after);
}

// positions of n0.., moved index, destination index, before -> positions
// afterwards and the listing order
void TestZPlacement::moveWithinCategory_data()
{
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("dest");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("order");

    // "Before" means listed earlier, so a higher number. Counting down from 10, one above the
    // highest, n2 gets 10 and n0 gets 9, which places it above n1 at 5.
    QTest::newRow("up before the note at 5") << QList<int>{1, 5, 9} << 0 << 1 << true
                                              << QList<int>{9, 5, 10} << QStringList{"n2", "n0", "n1"};
    // The moved note is itself among those above the destination. The numbers fit a count down
    // from 10 in which it uses up 10, n1 gets 9, and the moved note ends at 8, still above n0 at
    // 1.
    QTest::newRow("down from the top before the lowest") << QList<int>{1, 5, 9} << 2 << 0 << true
                                                          << QList<int>{1, 9, 8} << QStringList{"n1", "n2", "n0"};
    QTest::newRow("after the note at 5") << QList<int>{1, 5, 9} << 2 << 1 << false
                                          << QList<int>{1, 9, 8} << QStringList{"n1", "n2", "n0"};
}

// Checks one move in four places: the stored positions, the moved note's object, the signal and
// the listing order. The move must announce the category exactly once, however many notes were
// renumbered.
void TestZPlacement::moveWithinCategory()
{
    QFETCH(QList<int>, start);
    QFETCH(int, moved);
    QFETCH(int, dest);
    QFETCH(bool, before);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, order);
    fill(start);
    ZNote* src = note(QStringLiteral("n%1").arg(moved));
    ZNote* destNote = note(QStringLiteral("n%1").arg(dest));
    QSignalSpy changed(m_fx->store, &ZNoteStore::categoryChanged);
    QVERIFY(before ? m_fx->store->moveNoteBefore(src, destNote) : m_fx->store->moveNoteAfter(src, destNote));
    QCOMPARE(positions(start.size()), after);
    QCOMPARE(src->getSeq(), after.at(moved));
    QCOMPARE(changed.count(), 1);
    // This compares pointers, so the store has to hand out the same category object here as it
    // passed in the signal.
    QCOMPARE(changed.at(0).at(1).value<ZNoteCategory*>(), category(QStringLiteral("Work")));
    QCOMPARE(m_fx->names(m_fx->store->fetchNoteList(category(QStringLiteral("Work")))), order);
}

void TestZPlacement::moveOntoOtherCategory()
{
    fill({1, 2});
    QVERIFY(m_fx->addNote(QStringLiteral("h0"), QStringLiteral("Home"), 3));
    QVERIFY(m_fx->addNote(QStringLiteral("h1"), QStringLiteral("Home"), 6));
    ZNote* src = note(QStringLiteral("n1"));
    ZNoteCategory* home = category(QStringLiteral("Home"));
    QSignalSpy changed(m_fx->store, &ZNoteStore::categoryChanged);

    QVERIFY(m_fx->store->moveNoteAfter(src, note(QStringLiteral("h0"))));
    // After h0 (3): the notes from 3 up are renumbered from the top (7):
    // h1 -> 7, h0 -> 6, and the moved note gets 5.
    QCOMPARE(m_fx->db->rows(QStringLiteral("SELECT categoryId, categoryseq FROM note WHERE uid = '%1'")
                                .arg(src->getUid())),
             QStringList{m_fx->uid(QStringLiteral("Home")) + QStringLiteral("|5")});
    QCOMPARE(src->getCategoryId(), home->getUid());
    QCOMPARE(src->getSeq(), 5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).value<ZNoteCategory*>(), home);
    // The counts of both categories change, in the loaded objects and in the saved rows: Work goes
    // from 2 to 1 and Home from 2 to 3.
    QCOMPARE(category(QStringLiteral("Work"))->getNoteNum(), 1);
    QCOMPARE(home->getNoteNum(), 3);
    QCOMPARE(storedCount(QStringLiteral("Work")), 1);
    QCOMPARE(storedCount(QStringLiteral("Home")), 3);
    QCOMPARE(m_fx->names(m_fx->store->fetchNoteList(home)), (QStringList{"h1", "h0", "n1"}));
}

// A move needs a note that has a category and a destination note. When either is missing, the call
// returns false, no signal is sent and the positions stay as they were.
void TestZPlacement::moveWithoutCategoryFails()
{
    fill({1});
    QVERIFY(m_fx->addNote(QStringLiteral("loose"), QString(), 4));
    StoreWatch::LogCapture log;
    QSignalSpy changed(m_fx->store, &ZNoteStore::categoryChanged);
    QVERIFY(!m_fx->store->moveNoteBefore(note(QStringLiteral("loose")), note(QStringLiteral("n0"))));
    QVERIFY(!m_fx->store->moveNoteBefore(note(QStringLiteral("n0")), nullptr));
    QVERIFY(log.contains(QStringLiteral("null parent,virtaul category forbid move")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(positions(1), QList<int>{1});
}

// Filing into a virtual category adds a relation row and leaves the note's own row alone. Only the
// loaded object's position changes, to its place in the virtual category: n0 shows 1 while its row
// still holds 3.
void TestZPlacement::virtualFiling()
{
    fill({3, 4});
    ZNoteCategory* star = category(QStringLiteral("Star"));
    ZNote* first = note(QStringLiteral("n0"));
    ZNote* second = note(QStringLiteral("n1"));
    QVERIFY(m_fx->store->addNote2Category(first, star));
    QCOMPARE(first->getSeq(), 1);
    // Filing a member again succeeds without adding a row, so the next note gets position 2 and
    // not 3.
    QVERIFY(m_fx->store->addNote2Category(first, star)); // already a member
    QVERIFY(m_fx->store->addNote2Category(second, star));
    QCOMPARE(second->getSeq(), 2);
    const QString starId = m_fx->uid(QStringLiteral("Star"));
    QCOMPARE(m_fx->db->rows(QStringLiteral("SELECT endUid, flag, seq FROM relation WHERE startUid = '%1' "
                                           "ORDER BY seq")
                                .arg(starId)),
             (QStringList{first->getUid() + QStringLiteral("|0|1"), second->getUid() + QStringLiteral("|0|2")}));
    // The note stays in its own category.
    QCOMPARE(first->getCategoryId(), m_fx->uid(QStringLiteral("Work")));
    QCOMPARE(positions(2), (QList<int>{3, 4}));
    QCOMPARE(storedCount(QStringLiteral("Star")), 2);
    QCOMPARE(m_fx->names(m_fx->store->fetchNoteList(star)), (QStringList{"n1", "n0"}));
}

// A category's script that trashes the note being filed into it: the store
// lets go of the note as the trash does, and does not list it again.
void TestZPlacement::scriptTrashesNewNote()
{
    const QString script = QStringLiteral("(function(c){ trasher.trash(this); })");
    QVERIFY(m_fx->addCategory(QStringLiteral("Scripted"), 0, script));
    QVERIFY(m_fx->store->approveScript(script));
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    QVERIFY(engine);
    Trasher trasher;
    trasher.store = m_fx->store;
    engine->globalObject().setProperty(QStringLiteral("trasher"), engine->newQObject(&trasher));
    // Created on the heap and not deleted here, because the store takes charge of the note and
    // releases it once the script has trashed it.
    auto* doomed = new ZNote;
    doomed->setStore(m_fx->store);
    doomed->setContentType(ZNOTE_TYPE_ZNF);
    doomed->setName(QStringLiteral("doomed"));
    const bool inserted = m_fx->store->insertNote(doomed, category(QStringLiteral("Scripted")));
    // The engine belongs to the session and outlives this function, while trasher is a local
    // object. The property is cleared before the checks below, since a failed check would leave
    // the function at once.
    engine->globalObject().setProperty(QStringLiteral("trasher"), QScriptValue());
    QVERIFY(inserted);
    QVERIFY(trasher.trashed);
    // The uid is copied and the guarded pointer set up while the object still exists. Its deletion
    // is only scheduled, and no event loop has run since.
    const QString uid = doomed->getUid();
    const QPointer<ZNote> released(doomed);
    QCOMPARE(m_fx->db->value(QStringLiteral("SELECT noteflag FROM note WHERE uid = '%1'").arg(uid)).toInt(), 1);
    // There is no running event loop in this test, so the scheduled deletion is carried out by
    // asking for this event type explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!released);
    // Asked again, the store reads the trashed note afresh.
    ZNote* again = m_fx->store->loadNote(uid);
    QVERIFY(again);
    QCOMPARE(again->getUid(), uid);
    QCOMPARE(again->getName(), QStringLiteral("doomed"));
    QCOMPARE(storedCount(QStringLiteral("Scripted")), 0);
}

void TestZPlacement::ordinaryFilingRunsScript()
{
    // A category's script is a function that is called with the note as "this" and the category as
    // its argument. Here it turns the name n0 into "n0 in Scripted", which shows that it ran with
    // both.
    const QString script = QStringLiteral("(function(c){ this.name = this.name + ' in ' + c.name; })");
    QVERIFY(m_fx->addCategory(QStringLiteral("Scripted"), 0, script));
    QVERIFY(m_fx->store->approveScript(script));
    fill({2, 7});
    QVERIFY(m_fx->addNote(QStringLiteral("s0"), QStringLiteral("Scripted"), 4));
    ZNote* moved = note(QStringLiteral("n0"));
    ZNoteCategory* work = category(QStringLiteral("Work"));
    ZNoteCategory* scripted = category(QStringLiteral("Scripted"));

    // The note goes to the top of its new category: s0 is at 4, so it gets 5. Its old position, 2,
    // plays no part.
    QVERIFY(m_fx->store->moveNote2Category(moved, work, scripted));
    QCOMPARE(m_fx->db->rows(QStringLiteral("SELECT categoryId, categoryseq FROM note WHERE uid = '%1'")
                                .arg(moved->getUid())),
             QStringList{scripted->getUid() + QStringLiteral("|5")});
    QCOMPARE(moved->getCategoryId(), scripted->getUid());
    QCOMPARE(moved->getSeq(), 5);
    QCOMPARE(moved->getName(), QStringLiteral("n0 in Scripted"));
    QCOMPARE(storedCount(QStringLiteral("Work")), 1);
    QCOMPARE(storedCount(QStringLiteral("Scripted")), 2);

    // Into an empty category: position 1.
    QVERIFY(m_fx->store->moveNote2Category(note(QStringLiteral("n1")), work, category(QStringLiteral("Home"))));
    QCOMPARE(note(QStringLiteral("n1"))->getSeq(), 1);
    QCOMPARE(storedCount(QStringLiteral("Work")), 0);
}

// Removes one note from a virtual category and another from an ordinary one. The first loses only
// its relation row and stays in Work. The second is left without a category, though its object
// keeps its position.
void TestZPlacement::removal()
{
    fill({2, 7});
    ZNote* n0 = note(QStringLiteral("n0"));
    ZNote* n1 = note(QStringLiteral("n1"));
    ZNoteCategory* star = category(QStringLiteral("Star"));
    QVERIFY(m_fx->store->addNote2Category(n0, star));
    QVERIFY(m_fx->store->addNote2Category(n1, star));

    QVERIFY(m_fx->store->removeNoteOfCategory(n0, star));
    QCOMPARE(m_fx->db->rows(QStringLiteral("SELECT endUid FROM relation WHERE startUid = '%1'")
                                .arg(star->getUid())),
             QStringList{n1->getUid()});
    QCOMPARE(n0->getCategoryId(), m_fx->uid(QStringLiteral("Work")));
    QCOMPARE(storedCount(QStringLiteral("Star")), 1);

    QVERIFY(m_fx->store->removeNoteOfCategory(n1, category(QStringLiteral("Work"))));
    QCOMPARE(m_fx->db->rows(QStringLiteral("SELECT categoryId, categoryseq FROM note WHERE uid = '%1'")
                                .arg(n1->getUid())),
             QStringList{QStringLiteral("|0")});
    QCOMPARE(n1->getCategoryId(), QString());
    // The object's position is left as it was (its virtual filing's 2).
    QCOMPARE(n1->getSeq(), 2);
    QCOMPARE(storedCount(QStringLiteral("Work")), 1);
}

// Pinning sets the position to 0, which lists the note first although 0 is the lowest number.
void TestZPlacement::pinAndUnpin()
{
    fill({2, 7});
    ZNote* n0 = note(QStringLiteral("n0"));
    QVERIFY(m_fx->store->moveNote2Top(n0));
    QCOMPARE(n0->getSeq(), 0);
    QCOMPARE(positions(2), (QList<int>{0, 7}));
    QCOMPARE(m_fx->names(m_fx->store->fetchNoteList(category(QStringLiteral("Work")))),
             (QStringList{"n0", "n1"}));

    QVERIFY(m_fx->store->moveNoteTop2Normal(n0));
    // The old position is not restored. The note returns to the top of the ordinary ones, 7 + 1 =
    // 8, although it was at 2 before it was pinned.
    QCOMPARE(n0->getSeq(), 8);
    QCOMPARE(positions(2), (QList<int>{8, 7}));
}

QTEST_GUILESS_MAIN(TestZPlacement)
#include "tst_zplacement.moc"
