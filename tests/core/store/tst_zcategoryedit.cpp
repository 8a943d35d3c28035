/*
 * Exercises category editing of a ZNoteStore on a real SQLite file and compares up to three views
 * of each change: the rows, read through the test's own connection, the loaded category objects,
 * and the store's signals. init() makes a fresh store before a test function or data row runs, and
 * cleanup() destroys it, so nothing carries over between cases. A typical case writes rows with
 * addRow(), links the loaded objects into a tree with fetchSubCategorys(), performs one operation,
 * then checks numbers with seqs() and displayed order with childNames(). The password cases mostly
 * call static functions and need no rows.
 */
#include "returnbound.h"
#include "storefixture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "zpasswordhashbound.h"
#include "zpinyin.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

using StoreFixture::Db;

// Category editing on a real store: insert, save, delete protection, moves
// within and across parents, the favourite category and password hashes.
class TestZCategoryEdit : public StoreFixture::LoadedStoreTest
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase() once, and init() and cleanup() round each test function and each
    // of its data rows. They are not counted as cases of their own.
    void initTestCase();
    void init();
    void cleanup();

    void insertIntoParent();
    void insertUnderRootKeepsTrashLast();
    void insertRunsParentScript();
    // A slot ending in _data fills the table for the slot of the same name without the ending. It
    // runs before init(), so it cannot use m_store, m_db or the uid of the root.
    void savePaths_data();
    void savePaths();
    void moveWithinParent_data();
    void moveWithinParent();
    void moveAcrossParents();
    void moveRefused_data();
    void moveRefused();
    void loopInRowsEndsTheWalk_data();
    void loopInRowsEndsTheWalk();
    void failedWritesReported();
    void deleteProtection_data();
    void deleteProtection();
    void deleteVirtualDropsMembers();
    void deleteReplacedObjectReleasedOnce();
    void reinsertKeepsOneListEntry_data();
    void reinsertKeepsOneListEntry();
    void favoriteCategory();
    void passwordCheck_data();
    void passwordCheck();
    void passwordHashFormat();
    void passwordOverIterationBound_data();
    void passwordOverIterationBound();
    void passwordStoredHashed_data();
    void passwordStoredHashed();

private:
    // A category row written directly; returns the loaded object.
    ZNoteCategory* addRow(const QString& uid, const QString& parentUid, int seq, int flag = 0);
    // Read from the loaded root on each call, because the store is a new one for each case.
    QString rootId() const { return m_store->getRootCategory()->getUid(); }
    QStringList childNames(ZNoteCategory* parent);
    QString seqs(const QStringList& uids);
};

void TestZCategoryEdit::initTestCase()
{
    // The application folder is set before the session is asked for and before init() creates the
    // first store inside that folder.
    setUpApp();
    QVERIFY(ZNoteSession::getInstance());
}

void TestZCategoryEdit::init()
{
    // The name belongs to the test's own connection. It has to differ from the store's connection
    // name, since adding a Qt connection under an existing name replaces that connection.
    openStore(QStringLiteral("categoryedit-check"));
}

void TestZCategoryEdit::cleanup()
{
    closeStore();
}

// Writes the row behind the store's back, so the case decides parent and number itself. The parent
// is stored as a plain uid and need not exist yet: the loop test inserts K1 under K2 before K2 has
// a row. The returned object has no parent object until fetchSubCategorys() is called for its
// parent.
ZNoteCategory* TestZCategoryEdit::addRow(const QString& uid, const QString& parentUid, int seq, int flag)
{
    QSqlQuery query(m_db->db());
    query.prepare(QStringLiteral("insert into category (uid,parentUid,name,seq,flag) values(?,?,?,?,?)"));
    query.addBindValue(uid);
    query.addBindValue(parentUid);
    // The uid serves as the name too, which lets childNames() and seqs() be compared with the same
    // letters.
    query.addBindValue(uid);
    query.addBindValue(seq);
    query.addBindValue(flag);
    if (!query.exec())
        qWarning() << "row insert failed" << uid;
    // A refused insert only warns above, so callers that depend on the object check the pointer.
    // With false, an object that is already loaded is handed back as it is.
    return m_store->loadCategory(uid, false);
}

// Reads the loaded child list, not the rows, so it shows whether the store kept its objects in
// step with the table. The trash appears as "<trash>" whatever its name is.
QStringList TestZCategoryEdit::childNames(ZNoteCategory* parent)
{
    QStringList names;
    for (ZNoteCategory* child : parent->getChildList())
        names << ((child->getFlag() & ZCATEGORY_TRASH) ? QStringLiteral("<trash>") : child->getName());
    return names;
}

// Joins each uid with its number from the row, such as "A6 B4", in the order of the given uids and
// not in display order. A uid without a row appears without a number.
QString TestZCategoryEdit::seqs(const QStringList& uids)
{
    QStringList parts;
    for (const QString& uid : uids)
        parts << uid + m_db->value(QStringLiteral("select seq from category where uid='%1'").arg(uid)).toString();
    return parts.join(QLatin1Char(' '));
}

void TestZCategoryEdit::insertIntoParent()
{
    ZNoteCategory* parent = addRow(QStringLiteral("P"), rootId(), 50);
    QVERIFY(parent);
    // Links P under the root as a loaded child; addRow() alone leaves the object without a parent
    // object.
    m_store->fetchSubCategorys(m_store->getRootCategory());

    // Created after the setup, so the counts cover only the inserts below.
    QSignalSpy added(m_store, &ZNoteStore::categoryAdded);
    ZNoteCategory* first = new ZNoteCategory;
    first->setName(QString::fromUtf8("工作 notes"));
    // The spaces round the path are deliberate: the row must hold them unchanged, which shows that
    // the insert does not trim the icon.
    first->setIcon(QStringLiteral(" :/own.png "));
    first->setStore(m_store);
    QVERIFY(m_store->insertCategory(first, parent));
    QCOMPARE(added.count(), 1);
    // The uid was empty before the insert, which fills it in; only its length can be checked, as
    // the value differs from run to run.
    QCOMPARE(first->getUid().size(), 34);
    QCOMPARE(first->getParentUid(), QStringLiteral("P"));
    // Number 1 at the insert, raised to 2 when placed under the parent.
    QCOMPARE(m_db->rows(QStringLiteral("select parentUid,name,icon,seq,flag,nameabbr from category where uid='%1'")
                            .arg(first->getUid())),
             QStringList(QString::fromUtf8("P|工作 notes| :/own.png |2|0|gz notes")));
    QCOMPARE(parent->getChildList(), QList<ZNoteCategory*>{first});
    QCOMPARE(first->getParentCategory(), parent);
    // The store keeps the very object that was passed in, not a second one built from the row. The
    // test therefore does not delete it.
    QCOMPARE(m_store->loadCategory(first->getUid(), false), first);

    // Without a parent object the parent uid finds it; a caller that sets
    // no store gets the category of this store all the same.
    ZNoteCategory* second = new ZNoteCategory;
    second->setName(QStringLiteral("second"));
    second->setParentUid(QStringLiteral("P"));
    QVERIFY(m_store->insertCategory(second));
    QCOMPARE(second->getStore(), m_store);
    QCOMPARE(added.count(), 2);
    // The newer child comes first because higher numbers are shown first: second has 4 and first
    // stays at 2. The numbers may have gaps; only their order decides what is shown.
    QCOMPARE(parent->getChildList(), (QList<ZNoteCategory*>{second, first}));
    QCOMPARE(seqs({first->getUid(), second->getUid()}), QStringLiteral("%1 %2").arg(first->getUid() + "2", second->getUid() + "4"));
}

void TestZCategoryEdit::insertUnderRootKeepsTrashLast()
{
    ZNoteCategory* root = m_store->getRootCategory();
    ZNoteCategory* category = new ZNoteCategory;
    category->setName(QStringLiteral("Top"));
    category->setStore(m_store);
    QVERIFY(m_store->insertCategory(category, root));
    // A new category goes to the top of its parent, yet the trash has to stay at the bottom.
    // Counting the trash guards against a rebuild of the root's list that adds it twice.
    const QStringList names = childNames(root);
    QCOMPARE(names.first(), QStringLiteral("Top"));
    QCOMPARE(names.last(), QStringLiteral("<trash>"));
    QCOMPARE(names.count(QStringLiteral("<trash>")), 1);
}

// Three inserts under one parent differ only in the state of its script: saved but not approved,
// approved, and replaced in the row by a text that was not approved. Only the second may change
// the new child.
void TestZCategoryEdit::insertRunsParentScript()
{
    ZNoteCategory* parent = addRow(QStringLiteral("P"), rootId(), 50);
    // The function runs with the inserted category as this and the parent as its argument, so the
    // description left on the child proves both that it ran and what it was given.
    parent->setScript(QStringLiteral("(function(p){ this.setDesc('placed under ' + p.getName()); })"));
    QVERIFY(m_store->saveCategory(parent->getUid(), parent));
    // Saving approves nothing: the user applies the script.
    ZNoteCategory* unapproved = new ZNoteCategory;
    unapproved->setName(QStringLiteral("unapproved"));
    unapproved->setStore(m_store);
    QVERIFY(m_store->insertCategory(unapproved, parent));
    QCOMPARE(unapproved->getDesc(), QString());
    // Approval is given for the script text. That is why the different text written to the same
    // row further down is not covered by it.
    QVERIFY(m_store->approveScript(parent->getScript()));

    ZNoteCategory* child = new ZNoteCategory;
    child->setName(QStringLiteral("child"));
    child->setStore(m_store);
    QVERIFY(m_store->insertCategory(child, parent));
    QCOMPARE(child->getDesc(), QStringLiteral("placed under P"));

    // A script that reached the row from elsewhere is not run.
    QSqlQuery query(m_db->db());
    query.prepare(QStringLiteral("update category set script=? where uid='P'"));
    query.addBindValue(QStringLiteral("(function(p){ this.setDesc('foreign'); })"));
    QVERIFY(query.exec());
    // The row was changed through the test's connection, so the store has to be told to read it
    // again. Passing false would hand back the loaded object with the approved script still in it.
    QVERIFY(m_store->loadCategory(QStringLiteral("P"), true));
    ZNoteCategory* other = new ZNoteCategory;
    other->setName(QStringLiteral("other"));
    other->setStore(m_store);
    QVERIFY(m_store->insertCategory(other, parent));
    QCOMPARE(other->getDesc(), QString());
}

// The id handed to saveCategory() chooses the path. It is passed separately from the object, and
// the empty case leaves the object's own uid at "C" to show that the argument decides.
void TestZCategoryEdit::savePaths_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("inserts");

    QTest::newRow("empty id inserts") << QString() << true;
    QTest::newRow("id without row inserts") << QStringLiteral("no-row") << true;
    QTest::newRow("existing row updates") << QStringLiteral("C") << false;
}

void TestZCategoryEdit::savePaths()
{
    QFETCH(QString, id);
    QFETCH(bool, inserts);

    ZNoteCategory* category = addRow(QStringLiteral("C"), rootId(), 7);
    QVERIFY(category);
    // Keeps object and argument in agreement except for the empty id, where the object still
    // claims to be C.
    category->setUid(id.isEmpty() ? QStringLiteral("C") : id);
    category->setName(QStringLiteral("Renamed"));
    category->setIcon(QStringLiteral(":/mine.png"));
    category->setDesc(QStringLiteral("d"));
    category->setStyle(QStringLiteral("color"), QStringLiteral("blue"));

    // Two spies, because a save must report itself as exactly one kind of change: an insert emits
    // categoryAdded and no categoryChanged, an update the reverse.
    QSignalSpy added(m_store, &ZNoteStore::categoryAdded);
    QSignalSpy changed(m_store, &ZNoteStore::categoryChanged);
    QVERIFY(m_store->saveCategory(id, category));
    QCOMPARE(added.count(), inserts ? 1 : 0);
    QCOMPARE(changed.count(), inserts ? 0 : 1);
    if (inserts) {
        // After an insert the object has left uid C, one new row holds the new name, and row C
        // keeps its old name. A save that also touched row C would fail the last check.
        QVERIFY(category->getUid() != QLatin1String("C"));
        QCOMPARE(m_db->value(QStringLiteral("select count(*) from category where name='Renamed'")).toInt(), 1);
        QCOMPARE(m_db->value(QStringLiteral("select name from category where uid='C'")).toString(), QStringLiteral("C"));
    } else {
        // Parent and number 7 must survive an update of the other fields, and the abbreviation
        // follows the new name.
        QCOMPARE(m_db->rows(QStringLiteral("select parentUid,name,icon,desc,seq,nameabbr from category where uid='C'")),
                 QStringList(QStringLiteral("%1|Renamed|:/mine.png|d|7|Renamed").arg(rootId())));
        QVERIFY(m_db->value(QStringLiteral("select style from category where uid='C'")).toString().contains("blue"));
    }
}

// Children A..E of P numbered 5..1; each case moves one before or after
// another and lists the numbers of A..E and the order shown.
void TestZCategoryEdit::moveWithinParent_data()
{
    // Higher numbers are shown first. Moving before a category takes its number plus one and
    // raises those that stood above it; moving after takes its number and raises it and those
    // above.
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QStringList>("shown");

    // B has 4, so E gets 5 and A goes from 5 to 6. C and D lie below B and keep 3 and 2.
    QTest::newRow("E before B") << "E" << "B" << true << "A6 B4 C3 D2 E5" << QStringList{"A", "E", "B", "C", "D"};
    QTest::newRow("E after B") << "E" << "B" << false << "A6 B5 C3 D2 E4" << QStringList{"A", "B", "E", "C", "D"};
    // C has 3, so A gets 3 while C goes to 4 and B from 4 to 5. D and E are not touched.
    QTest::newRow("A after C") << "A" << "C" << false << "A3 B5 C4 D2 E1" << QStringList{"B", "C", "A", "D", "E"};
    QTest::newRow("A before E") << "A" << "E" << true << "A2 B5 C4 D3 E1" << QStringList{"B", "C", "D", "A", "E"};
    // Nothing stands above A, so only E is written: 5 + 1 = 6. Number 1 stays unused, which is
    // allowed.
    QTest::newRow("E before A") << "E" << "A" << true << "A5 B4 C3 D2 E6" << QStringList{"E", "A", "B", "C", "D"};
}

void TestZCategoryEdit::moveWithinParent()
{
    QFETCH(QString, src);
    QFETCH(QString, dest);
    QFETCH(bool, before);
    QFETCH(QString, numbers);
    QFETCH(QStringList, shown);

    ZNoteCategory* parent = addRow(QStringLiteral("P"), rootId(), 50);
    const QStringList names{"A", "B", "C", "D", "E"};
    for (int i = 0; i < names.size(); ++i)
        addRow(names.at(i), QStringLiteral("P"), 5 - i);
    // The root's children are linked first, then those of P, so that the moves work on a loaded
    // tree and the child list can be compared afterwards.
    m_store->fetchSubCategorys(m_store->getRootCategory());
    m_store->fetchSubCategorys(parent);
    // Confirms the starting order A to E for the numbers 5 to 1; without it a wrong result could
    // come from the setup.
    QCOMPARE(childNames(parent), names);

    // These are the same objects that P lists as children, so childNames() sees what the move did
    // to them.
    ZNoteCategory* s = m_store->loadCategory(src, false);
    ZNoteCategory* d = m_store->loadCategory(dest, false);
    QVERIFY(before ? m_store->moveCategoryBefore(s, d) : m_store->moveCategoryAfter(s, d));
    // The numbers come from the table and the names from the loaded list; a move that updated just
    // one of them would fail here.
    QCOMPARE(seqs(names), numbers);
    QCOMPARE(childNames(parent), shown);
}

void TestZCategoryEdit::moveAcrossParents()
{
    ZNoteCategory* p = addRow(QStringLiteral("P"), rootId(), 50);
    ZNoteCategory* q = addRow(QStringLiteral("Q"), rootId(), 40);
    // Numbered from the position in the list: A 3, B 2, C 1.
    const QStringList names {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (const QString& name : names)
        addRow(name, QStringLiteral("P"), 3 - names.indexOf(name));
    addRow(QStringLiteral("X"), QStringLiteral("Q"), 1);
    m_store->fetchSubCategorys(m_store->getRootCategory());
    m_store->fetchSubCategorys(p);
    m_store->fetchSubCategorys(q);
    ZNoteCategory* x = m_store->loadCategory(QStringLiteral("X"), false);
    QCOMPARE(x->getParentCategory(), q);

    // X leaves Q and takes B's number 2 plus one, 3, so A is raised from 3 to 4 while B and C
    // stay. Its own former number 1 plays no part.
    QVERIFY(m_store->moveCategoryBefore(x, m_store->loadCategory(QStringLiteral("B"), false)));
    QCOMPARE(m_db->value(QStringLiteral("select parentUid from category where uid='X'")).toString(), QStringLiteral("P"));
    QCOMPARE(seqs({"A", "X", "B", "C"}), QStringLiteral("A4 X3 B2 C1"));
    QCOMPARE(childNames(p), (QStringList{"A", "X", "B", "C"}));
    // The old parent has to let go of the object at once, or X would be shown under both parents.
    QVERIFY(childNames(q).isEmpty());
    QCOMPARE(x->getParentCategory(), p);
    // A later save of the moved object keeps it where it was moved.
    QVERIFY(m_store->saveCategory(x->getUid(), x));
    QCOMPARE(m_db->value(QStringLiteral("select parentUid from category where uid='X'")).toString(), QStringLiteral("P"));

    // Into a top-level parent: the root's children are rebuilt, trash last.
    QVERIFY(m_store->moveCategoryAfter(x, q));
    // By the same numbering X takes Q's 40 and P and Q move up above it. The favourite has number
    // 1 and so follows X, and the trash closes the list.
    QCOMPARE(childNames(m_store->getRootCategory()), (QStringList{"P", "Q", "X", "My Favorite", "<trash>"}));
    QCOMPARE(childNames(p), (QStringList{"A", "B", "C"}));
}

// A move places the source under the parent of the destination, which is why "P next to A" means P
// under itself when A is a child of P. G is a child of A, so A next to G is the same mistake one
// level down. The root has no parent and can be neither moved nor used as a neighbour.
void TestZCategoryEdit::moveRefused_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dest");

    QTest::newRow("the root") << "<root>" << "P";
    QTest::newRow("before the root") << "P" << "<root>";
    QTest::newRow("under itself") << "P" << "A";
    QTest::newRow("under a descendant") << "P" << "G";
    QTest::newRow("child under its own child") << "A" << "G";
}

void TestZCategoryEdit::moveRefused()
{
    QFETCH(QString, src);
    QFETCH(QString, dest);

    ZNoteCategory* p = addRow(QStringLiteral("P"), rootId(), 50);
    ZNoteCategory* a = addRow(QStringLiteral("A"), QStringLiteral("P"), 2);
    addRow(QStringLiteral("B"), QStringLiteral("P"), 1);
    addRow(QStringLiteral("G"), QStringLiteral("A"), 1);
    m_store->fetchSubCategorys(m_store->getRootCategory());
    m_store->fetchSubCategorys(p);
    m_store->fetchSubCategorys(a);

    // The tables use "<root>" as a placeholder, because the root's uid is not known until init()
    // has made the store.
    auto object = [this](const QString& name) {
        return name == QLatin1String("<root>") ? m_store->getRootCategory() : m_store->loadCategory(name, false);
    };
    // The number is part of the comparison, so a refused move may not leave siblings renumbered
    // either.
    const QString table = QStringLiteral("select uid,parentUid,seq from category order by uid");
    const QStringList rows = m_db->rows(table);
    QVERIFY(!m_store->moveCategoryBefore(object(src), object(dest)));
    QVERIFY(!m_store->moveCategoryAfter(object(src), object(dest)));
    QCOMPARE(m_db->rows(table), rows);
}

void TestZCategoryEdit::loopInRowsEndsTheWalk_data()
{
    QTest::addColumn<bool>("treeLoaded"); // the loop's objects hold each other as parents too
    QTest::newRow("loop in the rows") << false;
    QTest::newRow("loop in the rows and the loaded tree") << true;
}

// Rows whose parents lead round (a damaged store, or copies that moved
// categories into each other): the check that a move does not put a
// category below itself walks up from the destination and must end, on the
// rows and on the loaded objects alike.
void TestZCategoryEdit::loopInRowsEndsTheWalk()
{
    QFETCH(bool, treeLoaded);
    ZNoteCategory* p = addRow(QStringLiteral("P"), rootId(), 50);
    ZNoteCategory* k1 = addRow(QStringLiteral("K1"), QStringLiteral("K2"), 2);
    // K1 names K2 as its parent and K2 names K1. D hangs below K1 and gives the move a destination
    // whose chain of parents never reaches the root.
    ZNoteCategory* k2 = addRow(QStringLiteral("K2"), QStringLiteral("K1"), 1);
    ZNoteCategory* d = addRow(QStringLiteral("D"), QStringLiteral("K1"), 3);
    QVERIFY(p && k1 && k2 && d);
    m_store->fetchSubCategorys(m_store->getRootCategory());
    m_store->fetchSubCategorys(k1);
    // Fetching the children of K2 gives K1 its parent object and closes the loop among the
    // objects. Without it only the rows lead round.
    if (treeLoaded)
        m_store->fetchSubCategorys(k2);
    // Proves that the two data rows really differ: the object chain from D ends at K1 in one and
    // goes round in the other.
    QCOMPARE(d->getParentCategory(), k1);
    QCOMPARE(k1->getParentCategory(), treeLoaded ? k2 : nullptr);

    bool moved = false;
    {
        // The bound covers the move alone. Its block ends before the result is checked, which is
        // why moved is declared outside.
        ReturnBound bound(60000, "a category move into a loop of categories");
        moved = m_store->moveCategoryBefore(p, d);
    }
    // P is not part of the loop, so the move is legal and has to succeed, not merely return. P
    // ends up under K1, the parent of D.
    QVERIFY(moved);
    QCOMPARE(m_db->value(QStringLiteral("select parentUid from category where uid='P'")).toString(), QStringLiteral("K1"));
}

// A write the database refuses shows in the result.
void TestZCategoryEdit::failedWritesReported()
{
    ZNoteCategory* p = addRow(QStringLiteral("P"), rootId(), 50);
    addRow(QStringLiteral("A"), QStringLiteral("P"), 2);
    addRow(QStringLiteral("B"), QStringLiteral("P"), 1);
    m_store->fetchSubCategorys(m_store->getRootCategory());
    m_store->fetchSubCategorys(p);
    // A trigger lives in the database file, so one created on the test's connection also applies
    // to the store's. This one aborts updates of row A and leaves other rows writable.
    QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER refuse_a BEFORE UPDATE ON category WHEN old.uid = 'A' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    ZNoteCategory* a = m_store->loadCategory(QStringLiteral("A"), false);
    ZNoteCategory* b = m_store->loadCategory(QStringLiteral("B"), false);
    // After A renumbers A, which is refused; before A writes only B.
    QVERIFY(!m_store->moveCategoryAfter(b, a));
    // B takes A's number 2 plus one, and nothing stands above A to be raised. Row A is not
    // updated, so the trigger does not fire.
    QVERIFY(m_store->moveCategoryBefore(b, a));

    const QString favorite = m_store->getSetting(QStringLiteral("favorite_id"));
    // With the row present initFavoriteCategory() would have nothing to write. Deleting it forces
    // the insert that the next trigger refuses.
    QVERIFY(m_db->exec(QStringLiteral("delete from category where uid='%1'").arg(favorite)));
    QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON category "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(!m_store->initFavoriteCategory());
    QVERIFY(m_db->exec(QStringLiteral("DROP TRIGGER refuse_insert")));
    // The same call succeeds once the trigger is gone, so the false result came from the refused
    // insert, and a failed attempt does not block a later one.
    QVERIFY(m_store->initFavoriteCategory());
}

void TestZCategoryEdit::deleteProtection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("empty category") << "empty" << true;
    QTest::newRow("notes all in the trash") << "trashed notes" << true;
    QTest::newRow("the favourite") << "favourite" << false;
    QTest::newRow("the trash") << "trash" << false;
    QTest::newRow("the root") << "root" << false;
    QTest::newRow("a link copy") << "link" << false;
    QTest::newRow("a note not in the trash") << "note" << false;
    QTest::newRow("a loaded child") << "loaded child" << false;
    QTest::newRow("a child row not loaded") << "unloaded child" << false;
}

void TestZCategoryEdit::deleteProtection()
{
    QFETCH(QString, kind);
    QFETCH(bool, deleted);

    ZNoteCategory* root = m_store->getRootCategory();
    ZNoteCategory* p = addRow(QStringLiteral("P"), rootId(), 50);
    ZNoteCategory* c = addRow(QStringLiteral("C"), QStringLiteral("P"), 1);
    m_store->fetchSubCategorys(root);
    m_store->fetchSubCategorys(p);

    // The "empty" case keeps this default; the other kinds either pick another target or give C
    // something that may prevent its deletion.
    ZNoteCategory* target = c;
    if (kind == QLatin1String("favourite")) {
        target = m_store->loadCategory(m_store->getSetting(QStringLiteral("favorite_id")), false);
    } else if (kind == QLatin1String("trash")) {
        // Relies on the trash being the last child of the root, and the flag check confirms it.
        target = root->getChildList().last();
        QVERIFY(target->getFlag() & ZCATEGORY_TRASH);
    } else if (kind == QLatin1String("root")) {
        target = root;
    } else if (kind == QLatin1String("link")) {
        // A copy of C with the link flag has C's uid but is not in the store's tree. It belongs to
        // the test, which deletes it at the end. Deletion by uid is not tried for it, because that
        // uid names the real and deletable C.
        target = new ZNoteCategory;
        *target = *c;
        target->setFlag(ZCATEGORY_LINK);
    } else if (kind == QLatin1String("note") || kind == QLatin1String("trashed notes")) {
        const int flag = kind == QLatin1String("note") ? 0 : 1;
        // Written as a row only, so the protection has to ask the table. Flag 1 marks the note as
        // being in the trash and does not block deletion; 0 does.
        QVERIFY(m_db->exec(QStringLiteral("insert into note (uid,title,categoryId,noteflag) values('n1','t','C',%1)").arg(flag)));
    } else if (kind == QLatin1String("loaded child")) {
        addRow(QStringLiteral("G"), QStringLiteral("C"), 1);
        m_store->fetchSubCategorys(c);
        QCOMPARE(c->getChildNum(), 1u);
    } else if (kind == QLatin1String("unloaded child")) {
        QVERIFY(m_db->exec(QStringLiteral("insert into category (uid,parentUid,name,seq,flag) values('G','C','G',1,0)")));
        // The child exists only as a row and the object reports no children. Relying on the loaded
        // count alone would delete C and leave G without a parent.
        QCOMPARE(c->getChildNum(), 0u);
    }
    QVERIFY(target);
    // Taken before the deletion, since the object may be gone by the time the uid is needed.
    const QString uid = target->getUid();
    const QStringList rowsBefore = m_db->rows(QStringLiteral("select uid from category order by uid"));
    ZNoteCategory* parentObject = target->getParentCategory();
    // Remembered because not every target is in a child list: the root has no parent, and the link
    // copy is not listed itself.
    const bool wasChild = parentObject && parentObject->getChildList().contains(target);

    // A QPointer turns null when its object is destroyed, which lets the test tell a released
    // category from a kept one without touching it.
    QPointer<ZNoteCategory> guard(target);
    QSignalSpy signal(m_store, &ZNoteStore::categoryDeleted);
    QCOMPARE(m_store->deleteCategory(target), deleted);
    QCOMPARE(signal.count(), deleted ? 1 : 0);
    if (deleted) {
        QCOMPARE(signal.at(0).at(1).toString(), uid);
        QCOMPARE(m_db->value(QStringLiteral("select count(*) from category where uid='%1'").arg(uid)).toInt(), 0);
        QVERIFY(!p->getChildList().contains(target));
        // The view's own removal afterwards is harmless.
        p->removeChild(target);
        // The store releases the object through deleteLater(), and no event loop runs here, so the
        // pending deletion has to be delivered by hand. Until then the pointer is still valid,
        // which the removal just above depends on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QVERIFY(!m_store->loadCategory(uid, false));
    } else {
        // A refusal has to leave the rows, the object and its place in the parent's list as they
        // were.
        QCOMPARE(m_db->rows(QStringLiteral("select uid from category order by uid")), rowsBefore);
        QVERIFY(!guard.isNull());
        if (wasChild)
            QVERIFY(parentObject->getChildList().contains(target));
        if (kind == QLatin1String("link"))
            delete target;
    }

    // By uid: same protection; an unknown uid reports success.
    if (!deleted && kind != QLatin1String("link") && kind != QLatin1String("trash") && kind != QLatin1String("root"))
        QVERIFY(!m_store->deleteCategory(uid));
    QVERIFY(m_store->deleteCategory(QStringLiteral("no-such-category")));
}

// Deleting a virtual category removes the relations that start at it, not the members they point
// to. Relations are kept by uid, so "note-x" and "W" need no rows of their own.
void TestZCategoryEdit::deleteVirtualDropsMembers()
{
    ZNoteCategory* v = addRow(QStringLiteral("V"), rootId(), 50, ZCATEGORY_VIRTUAL);
    addRow(QStringLiteral("M"), rootId(), 40);
    QVERIFY(m_store->insertRelation(QStringLiteral("V"), QStringLiteral("M"), 1));
    QVERIFY(m_store->insertRelation(QStringLiteral("V"), QStringLiteral("note-x"), 1));
    QVERIFY(m_store->insertRelation(QStringLiteral("W"), QStringLiteral("M"), 1));
    m_store->fetchSubCategorys(m_store->getRootCategory());
    QVERIFY(m_store->deleteCategory(QStringLiteral("V")));
    Q_UNUSED(v);
    // W|M survives although it points to the same member, which shows that relations are chosen by
    // their start and not by their end.
    QCOMPARE(m_db->rows(QStringLiteral("select startUid,endUid from relation")), QStringList{"W|M"});
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from category where uid='M'")).toInt(), 1);
}

void TestZCategoryEdit::deleteReplacedObjectReleasedOnce()
{
    ZNoteCategory* old = addRow(QStringLiteral("Old"), rootId(), 5);
    QVERIFY(old);
    QPointer<ZNoteCategory> watch(old);

    // A reload replaces the objects; a view still holds the old one.
    m_store->closeDb();
    QVERIFY(m_store->initDb(m_file));
    QVERIFY(m_store->loadDb());
    // The old object is still alive, so a different address means the reload built a new one.
    QVERIFY(m_store->loadCategory(QStringLiteral("Old")) != old);

    // The store must delete the row and release this object even though its own list now holds
    // another one for the same uid.
    QVERIFY(m_store->deleteCategory(old));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from category where uid='Old'")).toInt(), 0);
    // cleanup() destroys the store, which must not release the object again.
}

// A loaded category inserted again (directly, or by a save whose id has no
// row) stays one entry of the category list, so that deleting it leaves no
// pointer to the released object behind.
void TestZCategoryEdit::reinsertKeepsOneListEntry_data()
{
    QTest::addColumn<bool>("throughSave");
    QTest::newRow("save with an id without row") << true;
    QTest::newRow("insert again") << false;
}

void TestZCategoryEdit::reinsertKeepsOneListEntry()
{
    QFETCH(bool, throughSave);

    ZNoteCategory* category = addRow(QStringLiteral("C"), rootId(), 7);
    QVERIFY(category);
    if (throughSave) {
        // An id without a row sends the save down its insert path, with an object that the store
        // already has in its list.
        category->setUid(QStringLiteral("no-row"));
        QVERIFY(m_store->saveCategory(QStringLiteral("no-row"), category));
    } else {
        QVERIFY(m_store->insertCategory(category));
    }
    const QString uid = category->getUid();
    QVERIFY(uid != QLatin1String("C"));
    // The insert must recognise the object as already listed. A second entry would survive a
    // deletion that removes just one.
    QCOMPARE(m_store->fetchCategoryByType(0).count(category), 1);
    QCOMPARE(m_store->loadCategory(uid), category);

    QPointer<ZNoteCategory> watch(category);
    QVERIFY(m_store->deleteCategory(category));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
    int named = 0;
    // Compares uids, not pointers, and so reads each remaining entry; a leftover pointer to the
    // released category would be used here.
    for (ZNoteCategory* left : m_store->fetchCategoryByType(0))
        named += left->getUid() == uid ? 1 : 0;
    QCOMPARE(named, 0);
    QVERIFY(!m_store->loadCategory(uid));
    // The row the object was first loaded from is still there.
    QVERIFY(m_store->loadCategory(QStringLiteral("C")));
}

// The setting favorite_id decides what initFavoriteCategory() does: nothing if its row exists,
// write the row again if it is missing, or make a new uid if the setting is empty.
void TestZCategoryEdit::favoriteCategory()
{
    const QString favorite = m_store->getSetting(QStringLiteral("favorite_id"));
    QVERIFY(!favorite.isEmpty());
    const QString rowSql = QStringLiteral("select parentUid,name,desc,seq,flag,passwd,style,icon,noteNum from category where uid='%1'");
    const QStringList original = m_db->rows(rowSql.arg(favorite));
    // Description and password are NULL while the style is an empty string; rows() shows the two
    // differently, so rewritten rows are held to the same distinction.
    QCOMPARE(original, QStringList(QStringLiteral("%1|My Favorite|<null>|1|1|<null>||:/favorite.png|0").arg(rootId())));

    // Present: nothing changes.
    QVERIFY(m_store->initFavoriteCategory());
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from category where flag=1")).toInt(), 1);

    // Row deleted: written again under the same uid.
    QVERIFY(m_db->exec(QStringLiteral("delete from category where uid='%1'").arg(favorite)));
    QVERIFY(m_store->initFavoriteCategory());
    // The setting still held the uid, so existing references to the favourite keep pointing to a
    // row.
    QCOMPARE(m_db->rows(rowSql.arg(favorite)), original);

    // No favourite id: a new one is made, recorded and kept.
    QVERIFY(m_store->setSetting(QStringLiteral("favorite_id"), QString()));
    QVERIFY(m_store->initFavoriteCategory());
    const QString made = m_store->getSetting(QStringLiteral("favorite_id"));
    QCOMPARE(made.size(), 34);
    // Read from the table as well as through getSetting(), so that an id held only in memory would
    // not pass.
    QCOMPARE(m_db->value(QStringLiteral("select value from setting where key='favorite_id'")).toString(), made);
    QCOMPARE(m_db->rows(rowSql.arg(made)), original);
    QVERIFY(m_store->initFavoriteCategory());
    QCOMPARE(m_store->getSetting(QStringLiteral("favorite_id")), made);
    // The earlier favourite's row is still there with flag 1, so it is left out of the count. Two
    // calls must have made one new row, not two.
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from category where flag=1 and uid != '%1'").arg(favorite)).toInt(), 1);
    // The new favourite is protected.
    QVERIFY(!m_store->deleteCategory(made));
}

void TestZCategoryEdit::passwordCheck_data()
{
    // A stored value has four parts separated by "$": the word pbkdf2, the number of rounds, the
    // salt and the digest, the last two in Base64. A value without that prefix is compared as
    // clear text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");

    // PBKDF2-HMAC-SHA256 of "password" with salt "salt": published vectors.
    const QString one = QStringLiteral("pbkdf2$1$") + QString::fromLatin1(QByteArray("salt").toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b").toBase64());
    const QString two = QStringLiteral("pbkdf2$2$") + QString::fromLatin1(QByteArray("salt").toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(QByteArray::fromHex("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43").toBase64());
    const QString made = ZNoteStore::hashPassword(QString::fromUtf8("pässwörd"));
    QString tampered = made;
    // A 32-byte digest takes 44 Base64 characters, the last of them "=". The one before it also
    // carries two unused bits, so the third from the end is changed: all six of its bits belong to
    // the digest. Choosing between A and B guarantees a real change.
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    QTest::newRow("known vector, 1 round") << one << "password" << true;
    QTest::newRow("known vector, 2 rounds") << two << "password" << true;
    QTest::newRow("known vector, wrong") << two << "Password" << false;
    QTest::newRow("own hash") << made << QString::fromUtf8("pässwörd") << true;
    QTest::newRow("own hash, wrong") << made << "passwörd" << false;
    QTest::newRow("own hash, empty") << made << "" << false;
    QTest::newRow("tampered hash") << tampered << QString::fromUtf8("pässwörd") << false;
    QTest::newRow("legacy clear value") << "old secret" << "old secret" << true;
    QTest::newRow("legacy clear value, wrong") << "old secret" << "old secreT" << false;
    QTest::newRow("legacy clear value, longer") << "old secret" << "old secret2" << false;
    QTest::newRow("legacy clear value, shorter") << "old secret" << "old secre" << false;
    // Takes a valid value and changes only the round count, so nothing but that count can cause
    // the refusal.
    QTest::newRow("zero rounds") << QString(two).replace("pbkdf2$2$", "pbkdf2$0$") << "password" << false;
    QTest::newRow("rounds not a number") << QString(two).replace("pbkdf2$2$", "pbkdf2$x$") << "password" << false;
    // Splits into only three parts, the third empty, so there is no digest to compare with.
    QTest::newRow("missing parts") << "pbkdf2$1000$" << "" << false;
    // A damaged value whose salt and digest are empty: an empty digest must
    // not equal an empty derivation, whatever is typed.
    QTest::newRow("salt and digest empty, nothing typed") << "pbkdf2$1$$" << "" << false;
    QTest::newRow("salt and digest empty, a word typed") << "pbkdf2$100000$$" << "password" << false;
    QTest::newRow("digest empty") << "pbkdf2$1$" + QString::fromLatin1(QByteArray("salt").toBase64()) + "$" << ""
                                  << false;
    // The first four parts alone would match the password; the extra fifth must be enough to
    // refuse the value.
    QTest::newRow("too many parts") << two + "$x" << "password" << false;
}

void TestZCategoryEdit::passwordCheck()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QCOMPARE(ZNoteStore::checkPassword(stored, password), accepted);
}

void TestZCategoryEdit::passwordOverIterationBound_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<bool>("oneRound");
    QTest::addColumn<bool>("twoRounds");
    // The bound is inclusive: two rounds pass with a bound of 2 and fail with a bound of 1, though
    // the password is right in both cases.
    QTest::newRow("both within") << 2 << true << true;
    QTest::newRow("two rounds above") << 1 << true << false;
}

// A stored hash that asks for more iterations than the bound is refused
// without being computed, even when the password would match it: a damaged
// or planted row cannot hold the window for hours.
void TestZCategoryEdit::passwordOverIterationBound()
{
    QFETCH(int, bound);
    QFETCH(bool, oneRound);
    QFETCH(bool, twoRounds);
    // PBKDF2-HMAC-SHA256 of "password" with salt "salt", published vectors.
    const QString salt = QString::fromLatin1(QByteArray("salt").toBase64());
    const QString one = QStringLiteral("pbkdf2$1$") + salt + QLatin1Char('$')
        + QString::fromLatin1(QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b").toBase64());
    const QString two = QStringLiteral("pbkdf2$2$") + salt + QLatin1Char('$')
        + QString::fromLatin1(QByteArray::fromHex("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43").toBase64());
    // A failing QCOMPARE returns from the function at once, so the bound is reset in a destructor.
    // Left at 1 or 2 it would make later cases refuse the store's own hashes, which use at least
    // 100000 rounds. Setting 0 lifts the lowered bound.
    struct Bound {
        explicit Bound(int iterations) { zSetMaxPasswordHashIterations(iterations); }
        ~Bound() { zSetMaxPasswordHashIterations(0); }
    } lowered(bound);
    QCOMPARE(ZNoteStore::checkPassword(one, QStringLiteral("password")), oneRound);
    QCOMPARE(ZNoteStore::checkPassword(two, QStringLiteral("password")), twoRounds);
}

void TestZCategoryEdit::passwordHashFormat()
{
    const QString a = ZNoteStore::hashPassword(QStringLiteral("secret"));
    const QString b = ZNoteStore::hashPassword(QStringLiteral("secret"));
    // In Base64 a 16-byte salt takes 24 characters and the 32 bytes of a SHA-256 digest take 44.
    const QRegularExpression format(QStringLiteral("^pbkdf2\\$(\\d+)\\$([A-Za-z0-9+/=]{24})\\$([A-Za-z0-9+/=]{44})$"));
    const QRegularExpressionMatch match = format.match(a);
    QVERIFY2(match.hasMatch(), qPrintable(a));
    QVERIFY(match.captured(1).toInt() >= 100000);
    QVERIFY(!a.contains(QLatin1String("secret")));
    QVERIFY(a != b); // salted
    // Two different values accept the same password because each check uses the salt and rounds
    // written in the value itself.
    QVERIFY(ZNoteStore::checkPassword(a, QStringLiteral("secret")));
    QVERIFY(ZNoteStore::checkPassword(b, QStringLiteral("secret")));
}

void TestZCategoryEdit::passwordStoredHashed_data()
{
    // rowValue is put into the row before loading, typed is set on the object before saving, and
    // expected is the password that must be accepted afterwards. An empty expected means that no
    // password may be stored.
    QTest::addColumn<QString>("rowValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed password") << QString() << "secret" << "secret";
    QTest::newRow("legacy clear row upgraded") << "old" << QString() << "old";
    QTest::newRow("no password") << QString() << QString() << QString();
}

void TestZCategoryEdit::passwordStoredHashed()
{
    QFETCH(QString, rowValue);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    addRow(QStringLiteral("L"), rootId(), 5, ZCATEGORY_LOCKED);
    if (!rowValue.isEmpty())
        QVERIFY(m_db->exec(QStringLiteral("update category set passwd='%1' where uid='L'").arg(rowValue)));
    // addRow() loaded the object before the password was written to its row, so the row has to be
    // read again.
    ZNoteCategory* category = m_store->loadCategory(QStringLiteral("L"), true);
    QVERIFY(category);
    if (!rowValue.isEmpty())
        QVERIFY(ZNoteStore::checkPassword(category->getPasswd(), rowValue));
    if (!typed.isEmpty())
        category->setPasswd(typed);

    QVERIFY(m_store->saveCategory(category->getUid(), category));
    // Kept as a QVariant because NULL and an empty string have to be told apart: a category
    // without a password must store NULL, not the hash of an empty text.
    const QVariant column = m_db->value(QStringLiteral("select passwd from category where uid='L'"));
    if (expected.isEmpty()) {
        QVERIFY(column.isNull());
        return;
    }
    const QString stored = column.toString();
    QVERIFY2(stored.startsWith(QLatin1String("pbkdf2$")), qPrintable(stored));
    // The object must give up the typed text and hold the same hash as the row; otherwise the next
    // save would have clear text to hash again.
    QCOMPARE(category->getPasswd(), stored);
    QVERIFY(ZNoteStore::checkPassword(stored, expected));
    QVERIFY(!ZNoteStore::checkPassword(stored, expected + QLatin1Char('x')));

    // Saving again keeps the hash as it is.
    QVERIFY(m_store->saveCategory(category->getUid(), category));
    // Each hash gets a new salt, so hashing again would change the string. Equality therefore
    // shows that the second save recognised the value as already hashed.
    QCOMPARE(m_db->value(QStringLiteral("select passwd from category where uid='L'")).toString(), stored);
}

// Runs with a QCoreApplication and needs no display. The class is declared in a .cpp file, so its
// moc output has to be included below.
QTEST_GUILESS_MAIN(TestZCategoryEdit)
#include "tst_zcategoryedit.moc"
