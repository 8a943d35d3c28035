/*
 * Writes category, note and relation rows straight into the databases of two open stores, loads
 * them, and compares the resulting objects, counts and signals with those rows. The first two
 * stores are shared through members, so what one test writes stays visible to the next, and some
 * tests undo their edits for that reason. A second connection to the same file stages changes
 * behind a store's back and reads back what the store wrote. The last two tests build private
 * stores instead, because they reload, close and destroy them.
 */
#include "storefixture.h"
#include "storewatch.h"
#include "znotecategory.h"
#include "znotesession.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

#include <tuple>

using StoreFixture::Db;

namespace {

// Keeps the order of the input, so comparing two results checks the sequence of the children as
// well as their membership.
QStringList uidsOf(const QList<ZNoteCategory*>& categories)
{
    QStringList result;
    for (ZNoteCategory* category : categories)
        result << category->getUid();
    return result;
}

} // namespace

// The category tree of open stores: rows into objects, children by seq with
// the trash last, lazy deeper levels, virtual categories gathering link
// copies from every open store, note counts, relations and the default
// category. Two stores are opened through the session for the whole test.
class TestZCategoryTree : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs the slots in declaration order. The tests comparing the complete child list of
    // the first root come before relationWithoutFlag, which adds another child row W below that
    // root; moving them after it could change the expected lists.
    void treeShape();
    void trashRebuiltWithTime();
    void superCategoryHoldsBothRoots();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row defined there.
    void flagTable_data();
    void flagTable();
    void virtualOverTwoStores();
    void relations();
    void relationWithoutFlag();
    void loadCategoryCases();
    void defaultCategory();
    void noteCountUpdate();
    void categoryByType_data();
    void categoryByType();
    void reloadKeepsReplacedObjects();
    void childListsReadInOneGo();

private:
    ZNoteStore* openStore(const QString& name);

    QTemporaryDir m_dir;
    // Both stores are created and closed through the session; the class holds plain pointers and
    // does not delete them itself.
    ZNoteStore* m_s1 = nullptr;
    ZNoteStore* m_s2 = nullptr;
    QString m_root1;
    QString m_root2;
    // The favourite's uid differs from the fixed uids used elsewhere in that it is read from the
    // store's settings. The tests use it to place that category among the root's children.
    QString m_favorite1;
    // Set up before the first store is opened and asked for leaks after both stores are closed, so
    // it spans the whole life of their connections.
    StoreWatch::ConnectionWatch* m_watch = nullptr;
};

// A new store created through the session, the wizard's way.
ZNoteStore* TestZCategoryTree::openStore(const QString& name)
{
    // Each store gets a folder of its own, named after it, since the file name index.zns is the
    // same for all of them.
    const QString file = m_dir.path() + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore* store = ZNoteSession::getInstance()->createStore(file);
    // The steps run from left to right and stop at the first failure: creation, then schema, then
    // initDb. The caller sees any failure as a null pointer.
    if (!store || !store->initDBSchema() || !store->initDb(file))
        return nullptr;
    return store;
}

void TestZCategoryTree::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_watch = new StoreWatch::ConnectionWatch;

    m_s1 = openStore(QStringLiteral("First"));
    m_s2 = openStore(QStringLiteral("Second"));
    // A failed check returns from this function, and Qt Test then runs none of the test slots, so
    // they can use both pointers without testing them.
    QVERIFY(m_s1 && m_s2);
    // The rows below name the root's uid as their parent, so it has to be known before any of them
    // is written.
    m_root1 = m_s1->getRootCategory()->getUid();
    m_root2 = m_s2->getRootCategory()->getUid();
    m_favorite1 = m_s1->getSetting(QStringLiteral("favorite_id"));

    {
        // The braces end this helper's life before loadDb is called further down.
        Db db(m_s1->getStoreFileFullName());
        // The three-string arg call fills %1 to %3 in one pass; the two single calls after it each
        // take the lowest marker left, so seq goes to %4 and flag to %5. Swapping those two calls
        // would swap the columns without an error.
        const QString cat = QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('%1','%2','%3',%4,%5)");
        auto add = [&](const QString& uid, const QString& parent, int seq, int flag) {
            return db.exec(cat.arg(uid, parent, QStringLiteral("name ") + uid).arg(seq).arg(flag));
        };
        // Below the root, by seq: B 5, C 3, A 2, the favourite 1, L 0.
        QVERIFY(add("A", m_root1, 2, 0));
        QVERIFY(add("B", m_root1, 5, 0));
        QVERIFY(add("C", m_root1, 3, 0));
        QVERIFY(add("L", m_root1, 0, 8));
        // L is locked (flag 8), so this row exists only to prove that a locked category hides a
        // child it really has.
        QVERIFY(add("L1", "L", 1, 0));
        QVERIFY(add("A1", "A", 1, 0));
        QVERIFY(add("A2", "A", 2, 0));
        QVERIFY(add("A1a", "A1", 1, 0));
        QVERIFY(add("V", m_root1, -1, 1));
        // Flag 9 is 1 | 8, virtual and locked at once.
        QVERIFY(add("LV", m_root1, -2, 9));
        // X carries one of everything for the flag table.
        QVERIFY(add("Xc", "X", 1, 0));
        // The parent uid matches no category here, so Xm can become a child of X only through the
        // relation below.
        QVERIFY(add("Xm", "elsewhere", 1, 0));
        const QString note = QStringLiteral("INSERT INTO note(uid,title,categoryId,noteflag) VALUES('%1','t','%2',%3)");
        // A noteflag of 1 puts the note in the trash. Each of A, the root, X and B gets one live
        // and one trashed note, so a count that ignored the flag would give 2 where 1 is expected.
        QVERIFY(db.exec(note.arg("n1", "A").arg(0)));
        QVERIFY(db.exec(note.arg("n2", "A").arg(1)));
        QVERIFY(db.exec(note.arg("n3", m_root1).arg(0)));
        QVERIFY(db.exec(note.arg("n4", m_root1).arg(1)));
        QVERIFY(db.exec(note.arg("nx1", "X").arg(0)));
        QVERIFY(db.exec(note.arg("nx2", "X").arg(1)));
        QVERIFY(db.exec(note.arg("nx3", "B").arg(0)));
        QVERIFY(db.exec(note.arg("nx4", "B").arg(1)));
        const QString rel = QStringLiteral("INSERT INTO relation(startUid,endUid,flag,seq) VALUES('%1','%2',%3,%4)");
        QVERIFY(db.exec(rel.arg("X", "Xm").arg(1).arg(1)));
        // These two notes live in B, not in X. They count for X only when it is treated as
        // virtual, and then only nx3, as nx4 is in the trash.
        QVERIFY(db.exec(rel.arg("X", "nx3").arg(1).arg(2)));
        QVERIFY(db.exec(rel.arg("X", "nx4").arg(1).arg(3)));
        // V: A of this store, members of the second store below.
        QVERIFY(db.exec(rel.arg("V", "A").arg(1).arg(1)));
        QVERIFY(db.exec(rel.arg("LV", "C").arg(1).arg(1)));
    }
    {
        Db db(m_s2->getStoreFileFullName());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('Q','%1','name Q',3,0)").arg(m_root2)));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('Q2','%1','name Q2',2,0)").arg(m_root2)));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO note(uid,title,categoryId) VALUES('qn','t','Q')")));
        // V has its category row in the first store only; this store holds just relation rows that
        // start at its uid.
        const QString rel = QStringLiteral("INSERT INTO relation(startUid,endUid,flag,seq) VALUES('V','%1',%2,%3)");
        QVERIFY(db.exec(rel.arg("Q").arg(1).arg(1)));
        QVERIFY(db.exec(rel.arg("qn").arg(1).arg(2)));
        // Relation flag 0 on a category member: Q2 must not appear among V's links, although Q
        // from the same table does.
        QVERIFY(db.exec(rel.arg("Q2").arg(0).arg(3)));
    }
    // The rows of both stores are in place before either is loaded, because V in the first store
    // also gathers Q from the second.
    QVERIFY(m_s1->loadDb());
    QVERIFY(m_s2->loadDb());
}

void TestZCategoryTree::cleanupTestCase()
{
    // The stores must be closed before the leaks are read, as a store still open may rightly hold
    // a connection.
    QVERIFY(ZNoteSession::getInstance()->closeStore(m_s1));
    QVERIFY(ZNoteSession::getInstance()->closeStore(m_s2));
    const QStringList leaks = m_watch->leaks();
    // Deleted before the check, because a failing QVERIFY2 returns at once and would skip the
    // delete.
    delete m_watch;
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

void TestZCategoryTree::treeShape()
{
    ZNoteCategory* root = m_s1->getRootCategory();
    const QList<ZNoteCategory*> children = root->getChildList();
    QStringList expected{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"), m_favorite1,
                         QStringLiteral("L"), QStringLiteral("V"), QStringLiteral("LV")};
    // Only the first seven uids are compared by value. The trash has a uid made from the time, so
    // it is checked through the size, which must be one more, and through its pointer.
    QCOMPARE(uidsOf(children).mid(0, expected.size()), expected);
    QCOMPARE(children.size(), expected.size() + 1);

    ZNoteCategory* trash = children.last();
    QCOMPARE(trash, m_s1->getTrashCategory());
    QCOMPARE(trash->getFlag(), int(ZCATEGORY_TRASH));
    QCOMPARE(trash->getParentCategory(), root);
    QCOMPARE(trash->getStore(), m_s1);
    QCOMPARE(trash->getIconDirect(), QStringLiteral(":/trash.png"));
    // The trash counts across the whole store, whichever category a note belongs to, even nx2,
    // whose category X has no row.
    QCOMPARE(trash->getNoteNum(), 4);  // n2, n4, nx2, nx4
    for (ZNoteCategory* child : children)
        QCOMPARE(child->getParentCategory(), root);

    // Two levels at load; the third only when asked for.
    ZNoteCategory* a = m_s1->loadCategory(QStringLiteral("A"));
    // A2 has seq 2 and A1 has seq 1, so the higher number comes first.
    QCOMPARE(uidsOf(a->getChildList()), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));
    ZNoteCategory* a1 = m_s1->loadCategory(QStringLiteral("A1"));
    // A1a lies below root, A and A1. The load fills the children of the root and of A, but leaves
    // A1 empty until the explicit fetch, which returns the new number of children.
    QCOMPARE(a1->getChildNum(), 0u);
    QCOMPARE(a1->fetchSubCategorys(), 1u);
    QCOMPARE(a1->getChild(0)->getUid(), QStringLiteral("A1a"));
    QCOMPARE(a1->getChild(0)->getParentCategory(), a1);

    // Counts: the root's own notes are counted at load; the trash is a leaf.
    QCOMPARE(root->getNoteNum(), 1);
    QCOMPARE(m_s1->fetchSubCategorys(trash), 0u);
    QCOMPARE(m_s1->loadCategory(QStringLiteral("L"))->getChildNum(), 0u);
    // Fields read from the row.
    QCOMPARE(a->getName(), QStringLiteral("name A"));
    QCOMPARE(a->getParentUid(), m_root1);
    QCOMPARE(a->getStore(), m_s1);
}

void TestZCategoryTree::trashRebuiltWithTime()
{
    ZNoteCategory* root = m_s1->getRootCategory();
    ZNoteCategory* before = m_s1->getTrashCategory();
    // The two clock readings enclose the fetch, so the time in the new uid must fall between them.
    // A trash object left over from the load would normally carry an earlier time and fail.
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    const uint count = m_s1->fetchSubCategorys(root);
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    ZNoteCategory* trash = m_s1->getTrashCategory();
    QVERIFY(trash != before);
    // The returned number includes the trash, which the fetch puts back at the end of the list.
    QCOMPARE(count, uint(root->getChildNum()));
    QCOMPARE(root->getChildList().last(), trash);
    QCOMPARE(root->getChildList().count(before), 0);

    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^trash(\\d+)$")).match(trash->getUid());
    QVERIFY2(match.hasMatch(), qPrintable(trash->getUid()));
    const qint64 time = match.captured(1).toLongLong();
    QVERIFY(time >= from && time <= to);
    // The trash is no listed category.
    QVERIFY(!m_s1->loadCategory(trash->getUid()));
}

void TestZCategoryTree::superCategoryHoldsBothRoots()
{
    ZNoteCategory* super = ZNoteStore::getSuperCategory();
    const QList<ZNoteCategory*> roots = super->getChildList();
    QCOMPARE(roots.count(m_s1->getRootCategory()), 1);
    QCOMPARE(roots.count(m_s2->getRootCategory()), 1);
    QCOMPARE(m_s1->getRootCategory()->getParentCategory(), super);
    QCOMPARE(m_s2->getRootCategory()->getParentCategory(), super);
    QVERIFY(super->getUid().isEmpty());
    QCOMPARE(super->getFlag(), 0);

    // Adding a root again, or an object with the same uid, changes nothing.
    ZNoteStore::addRootCategory(m_s1->getRootCategory());
    // The twin shares only the uid with the second root, so being refused shows that roots are
    // told apart by uid and not by address. It lives on the stack, and an accepted twin would
    // leave a dangling pointer in the shared super category.
    ZNoteCategory twin;
    twin.setUid(m_root2);
    ZNoteStore::addRootCategory(&twin);
    QCOMPARE(super->getChildList(), roots);
    QCOMPARE(twin.getParentCategory(), nullptr);

    // The second store's forest: its table categories and its trash.
    QCOMPARE(uidsOf(m_s2->getRootCategory()->getChildList()).mid(0, 3),
             (QStringList{QStringLiteral("Q"), QStringLiteral("Q2"), m_s2->getSetting(QStringLiteral("favorite_id"))}));
    QCOMPARE(m_s2->getRootCategory()->getChildList().last(), m_s2->getTrashCategory());
}

// Children and note count of a category with uid X by its flag. X has one
// table child, one note of its own (and one in the trash), and as virtual
// members a category, a note and a trashed note.
void TestZCategoryTree::flagTable_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<uint>("children");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstChild");

    // The flags combine as bits. A plain or root X lists Xc from the table; bit 1 switches to the
    // relation members, so Xm comes instead. Bit 8 brings the note count to 0, but hides the
    // children only when neither the root nor the virtual bit is set.
    QTest::newRow("ordinary") << 0 << 1u << 1 << "Xc";
    // One child, not two: the root flag alone brings no trash with it, unlike a fetch on the
    // store's own root.
    QTest::newRow("root") << 2 << 1u << 1 << "Xc";
    QTest::newRow("locked root") << (2 | 8) << 1u << 0 << "Xc";
    QTest::newRow("virtual") << 1 << 1u << 1 << "Xm";
    QTest::newRow("locked virtual") << (1 | 8) << 1u << 0 << "Xm";
    QTest::newRow("locked") << 8 << 0u << 0 << "";
    // A link copy shows no children although Xc has a row, but its notes are still counted by its
    // uid.
    QTest::newRow("link copy") << 4 << 0u << 1 << "";
    QTest::newRow("trash") << 16 << 0u << 1 << "";
}

void TestZCategoryTree::flagTable()
{
    QFETCH(int, flag);
    QFETCH(uint, children);
    QFETCH(int, count);
    QFETCH(QString, firstChild);

    ZNoteCategory x;
    x.setUid(QStringLiteral("X"));
    x.setStore(m_s1);
    x.setFlag(flag);
    // This child must be gone after the fetch, which shows that the list is replaced and not
    // extended. The rows expecting 0 children prove that it is cleared even when nothing is put in
    // its place.
    ZNoteCategory stale;
    x.addChild(&stale);

    QCOMPARE(m_s1->fetchSubCategorys(&x), children);
    QCOMPARE(x.getChildNum(), children);
    QVERIFY(!x.getChildList().contains(&stale));
    if (children) {
        ZNoteCategory* child = x.getChild(0);
        QCOMPARE(child->getUid(), firstChild);
        QCOMPARE(child->getParentCategory(), &x);
        // Members of a virtual category arrive as copies flagged as links, while table children
        // keep the flag 0 of their own row.
        QCOMPARE(child->getFlag(), (flag & 1) ? int(ZCATEGORY_LINK) : 0);
    }
    QCOMPARE(m_s1->fetchNoteListNum(&x), count);
}

void TestZCategoryTree::virtualOverTwoStores()
{
    ZNoteCategory* v = m_s1->loadCategory(QStringLiteral("V"));
    QVERIFY(v);
    // Built at load, one link copy per open store that has a category member.
    QCOMPARE(uidsOf(v->getChildList()), (QStringList{QStringLiteral("A"), QStringLiteral("Q")}));

    // A QPointer turns null when its object is deleted, so these can tell later whether the
    // replaced copies are still alive.
    QList<QPointer<ZNoteCategory>> old;
    for (ZNoteCategory* link : v->getChildList())
        old << link;

    QCOMPARE(v->fetchSubCategorys(), 2u);
    const QList<ZNoteCategory*> links = v->getChildList();
    QCOMPARE(uidsOf(links), (QStringList{QStringLiteral("A"), QStringLiteral("Q")}));
    QCOMPARE(links.at(0)->getStore(), m_s1);
    QCOMPARE(links.at(1)->getStore(), m_s2);
    QCOMPARE(links.at(1)->getName(), QStringLiteral("name Q"));
    for (ZNoteCategory* link : links) {
        QCOMPARE(link->getFlag(), int(ZCATEGORY_LINK));
        QCOMPARE(link->getParentCategory(), v);
        // Every fetch makes new copies. Comparing addresses is sound here because the old copies
        // are still alive, so no new one can take the address of an old one.
        QVERIFY(!old.contains(link));
        // A link copy is a leaf and is never listed.
        QCOMPARE(link->getStore()->fetchSubCategorys(link), 0u);
        // Looking up the same uid gives the original category, never the copy. Code that holds a
        // link therefore has to go through the store to reach the listed object.
        QVERIFY(link->getStore()->loadCategory(link->getUid()) != link);
    }
    // The originals keep their own parent.
    QCOMPARE(m_s1->loadCategory(QStringLiteral("A"))->getParentCategory(), m_s1->getRootCategory());
    // Replaced link copies stay valid while the stores are open.
    for (const QPointer<ZNoteCategory>& link : old)
        QVERIFY(!link.isNull());

    // Member notes are counted in the store that holds them.
    QCOMPARE(m_s1->fetchNoteListNum(v), 0);
    QCOMPARE(m_s2->fetchNoteListNum(v), 1);
    // Each store answers for its own members only.
    QCOMPARE(uidsOf(m_s2->fetchVirtualSubCategorys(v)), QStringList{QStringLiteral("Q")});
    ZNoteCategory* plain = m_s1->loadCategory(QStringLiteral("A"));
    QVERIFY(m_s2->fetchVirtualSubCategorys(plain).isEmpty());

    // A locked virtual category still shows its members.
    ZNoteCategory* lv = m_s1->loadCategory(QStringLiteral("LV"));
    // Contrast with L, whose lock hides its child: in LV the virtual bit outweighs the lock for
    // children.
    QCOMPARE(uidsOf(lv->getChildList()), QStringList{QStringLiteral("C")});
}

void TestZCategoryTree::relations()
{
    QSignalSpy added(m_s1, &ZNoteStore::relationAdded);
    QSignalSpy deleted(m_s1, &ZNoteStore::relationDeleted);
    Db db(m_s1->getStoreFileFullName());

    // R, one and two match no category or note, so relations are accepted without checking either
    // end. Adding the same pair twice makes a second row with its own seq.
    QVERIFY(m_s1->insertRelation(QStringLiteral("R"), QStringLiteral("one"), 1));
    QVERIFY(m_s1->insertRelation(QStringLiteral("R"), QStringLiteral("two"), 1));
    QVERIFY(m_s1->insertRelation(QStringLiteral("R"), QStringLiteral("one"), 1));
    QCOMPARE(added.count(), 3);
    QCOMPARE(added.at(1), (QList<QVariant>{QStringLiteral("R"), QStringLiteral("two")}));
    QCOMPARE(db.rows(QStringLiteral("SELECT endUid, flag, seq FROM relation WHERE startUid='R' ORDER BY seq")),
             (QStringList{QStringLiteral("one|1|1"), QStringLiteral("two|1|2"), QStringLiteral("one|1|3")}));
    QCOMPARE(m_s1->queryRelation(QStringLiteral("R")),
             (QList<QString>{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one")}));
    QVERIFY(m_s1->queryRelation(QStringLiteral("nobody")).isEmpty());

    // One delete removes every row of the pair and announces it once.
    QVERIFY(m_s1->deleteRelation(QStringLiteral("R"), QStringLiteral("one")));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(m_s1->queryRelation(QStringLiteral("R")), QList<QString>{QStringLiteral("two")});
    // A pair without rows is still a success and still announced.
    QVERIFY(m_s1->deleteRelation(QStringLiteral("R"), QStringLiteral("none")));
    QCOMPARE(deleted.count(), 2);
    QCOMPARE(deleted.last(), (QList<QVariant>{QStringLiteral("R"), QStringLiteral("none")}));
    // The next number follows the highest one left.
    QVERIFY(m_s1->insertRelation(QStringLiteral("R"), QStringLiteral("three")));
    QCOMPARE(db.value(QStringLiteral("SELECT seq FROM relation WHERE startUid='R' AND endUid='three'")).toInt(), 3);
    QVERIFY(m_s1->deleteRelation(QStringLiteral("R"), QStringLiteral("two")));
    QVERIFY(m_s1->deleteRelation(QStringLiteral("R"), QStringLiteral("three")));
}

// Members added without a flag: a category member shows no link copy, a
// note member is counted.
void TestZCategoryTree::relationWithoutFlag()
{
    Db db(m_s1->getStoreFileFullName());
    QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('W','%1','W',-5,1)").arg(m_root1)));
    // The row was written after the load, so this lookup has to read it from the table.
    ZNoteCategory* w = m_s1->loadCategory(QStringLiteral("W"));
    QVERIFY(w);
    QVERIFY(m_s1->insertRelation(QStringLiteral("W"), QStringLiteral("B")));
    QVERIFY(m_s1->insertRelation(QStringLiteral("W"), QStringLiteral("n1")));
    QCOMPARE(db.value(QStringLiteral("SELECT flag FROM relation WHERE startUid='W' AND endUid='B'")).toInt(), 0);
    // The relation to B has flag 0, so no link copy is made, the same rule that keeps Q2 out of V.
    QCOMPARE(w->fetchSubCategorys(), 0u);
    // n1 is a live note of A and counts for W through the relation alone, whatever the relation's
    // flag. The number is only returned here, not stored in the object.
    QCOMPARE(m_s1->fetchNoteListNum(w), 1);
    // The relation operations leave counting to their callers.
    QCOMPARE(w->getNoteNum(), 0);
    // This call counts again and stores the result in both the object and its row.
    m_s1->updateCategoryNoteNum(w);
    QCOMPARE(w->getNoteNum(), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='W'")).toInt(), 1);
}

void TestZCategoryTree::loadCategoryCases()
{
    Db db(m_s1->getStoreFileFullName());
    // A row written by another path after the load: a new listed object.
    QVERIFY(m_s1->loadCategory(QStringLiteral("late")) == nullptr);
    QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,icon,desc,flag,style,passwd,noteNum,script,seq) "
                                   "VALUES('late','B','Late','ic.png','d',0,'{\"k\":\"v\"}','pw',7,'s()',1)")));
    ZNoteCategory* late = m_s1->loadCategory(QStringLiteral("late"));
    QVERIFY(late);
    QCOMPARE(m_s1->loadCategory(QStringLiteral("late")), late);
    QCOMPARE(late->getParentUid(), QStringLiteral("B"));
    QCOMPARE(late->getName(), QStringLiteral("Late"));
    QCOMPARE(late->getIconDirect(), QStringLiteral("ic.png"));
    QCOMPARE(late->getDesc(), QStringLiteral("d"));
    QCOMPARE(late->getStyle(QStringLiteral("k")), QStringLiteral("v"));
    QCOMPARE(late->getPasswd(), QStringLiteral("pw"));
    // No note belongs to this category, so the 7 can only come from the row: loading one category
    // takes the stored number and does not count.
    QCOMPARE(late->getNoteNum(), 7);
    QCOMPARE(late->getScript(), QStringLiteral("s()"));
    QCOMPARE(late->getStore(), m_s1);
    QVERIFY(m_s1->fetchCategoryByType(0).contains(late));

    // Without forcing, the listed object answers even when the row changed.
    QVERIFY(db.exec(QStringLiteral("UPDATE category SET name='Renamed' WHERE uid='A'")));
    ZNoteCategory* a = m_s1->loadCategory(QStringLiteral("A"));
    QCOMPARE(a->getName(), QStringLiteral("name A"));
    ZNoteCategory* parent = a->getParentCategory();
    const uint children = a->getChildNum();
    // A forced reload writes the row's fields into the existing object, so pointers to it stay
    // valid and its place in the tree, parent and children, is untouched.
    QCOMPARE(m_s1->loadCategory(QStringLiteral("A"), true), a);
    QCOMPARE(a->getName(), QStringLiteral("Renamed"));
    QCOMPARE(a->getParentCategory(), parent);
    QCOMPARE(a->getChildNum(), children);
    QVERIFY(db.exec(QStringLiteral("UPDATE category SET name='name A' WHERE uid='A'")));
    // Restoring the row alone would leave the object named "Renamed", so the reload brings both
    // back to the state the other tests share.
    m_s1->loadCategory(QStringLiteral("A"), true);

    // The root has no row: a forced reload returns it unchanged.
    ZNoteCategory* root = m_s1->getRootCategory();
    const QString name = root->getName();
    QCOMPARE(m_s1->loadCategory(m_root1, true), root);
    QCOMPARE(root->getName(), name);
    QCOMPARE(root->getFlag(), int(ZCATEGORY_ROOT));
    QVERIFY(!m_s1->loadCategory(QStringLiteral("a")));  // case counts
}

void TestZCategoryTree::defaultCategory()
{
    // The default row names a category that does not exist.
    QCOMPARE(m_s1->getDefaultCategory(), m_s1->getRootCategory());
    m_s1->setDefaultCategory(QStringLiteral("C"));
    QCOMPARE(m_s1->getSetting(QStringLiteral("default_category_id")), QStringLiteral("C"));
    QCOMPARE(m_s1->getDefaultCategory(), m_s1->loadCategory(QStringLiteral("C")));
    // A uid without a category leads back to the root, so callers get a usable category even after
    // the chosen one has vanished.
    m_s1->setDefaultCategory(QStringLiteral("gone"));
    QCOMPARE(m_s1->getDefaultCategory(), m_s1->getRootCategory());
}

void TestZCategoryTree::noteCountUpdate()
{
    Db db(m_s1->getStoreFileFullName());
    ZNoteCategory* a = m_s1->loadCategory(QStringLiteral("A"));
    QVERIFY(a);
    QCOMPARE(m_s1->fetchNoteListNum(a), 1);
    // This changes only the object. The fresh count is 1, which differs from 5, so the update
    // corrects the object and writes the row.
    a->setNoteNum(5);
    m_s1->updateCategoryNoteNum(a);
    QCOMPARE(a->getNoteNum(), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='A'")).toInt(), 1);

    // An unchanged count writes nothing.
    QVERIFY(db.exec(QStringLiteral("UPDATE category SET noteNum=99 WHERE uid='A'")));
    // The count is compared with the number in the object, not with the row. Both are 1, so
    // nothing is written and the 99 stays: a row changed by another path is not repaired by this
    // call.
    m_s1->updateCategoryNoteNum(a);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='A'")).toInt(), 99);
    QVERIFY(db.exec(QStringLiteral("UPDATE category SET noteNum=1 WHERE uid='A'")));

    m_s1->updateCategoryNoteNum(nullptr);
    QCOMPARE(m_s1->fetchNoteListNum(nullptr), 0);
    // An object with neither uid nor store set counts as 0, just like a null pointer.
    ZNoteCategory empty;
    QCOMPARE(m_s1->fetchNoteListNum(&empty), 0);
}

void TestZCategoryTree::categoryByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("included");
    QTest::addColumn<QStringList>("excluded");

    // A type other than 0 matches by bit: LV with flag 9 is found under both 1 and 8. Type 0 has
    // no bit to match and leaves out the flagged categories. Xc is listed although its parent X
    // has no row.
    QTest::newRow("ordinary") << 0 << QStringList{"A", "B", "C", "A1", "Xc"} << QStringList{"L", "V", "LV", "root"};
    QTest::newRow("virtual") << 1 << QStringList{"V", "LV", "favorite"} << QStringList{"A", "L", "root"};
    QTest::newRow("root") << 2 << QStringList{"root"} << QStringList{"A", "V"};
    QTest::newRow("locked") << 8 << QStringList{"L", "LV"} << QStringList{"A", "V"};
}

void TestZCategoryTree::categoryByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, included);
    QFETCH(QStringList, excluded);

    // "root" and "favorite" in the table stand for uids known only once the store exists; other
    // names pass through unchanged.
    auto resolve = [&](QString uid) {
        if (uid == QLatin1String("root"))
            return m_root1;
        if (uid == QLatin1String("favorite"))
            return m_favorite1;
        return uid;
    };
    const QStringList uids = uidsOf(m_s1->fetchCategoryByType(type));
    // Only membership is checked, since earlier tests have added rows such as late and W, and an
    // exact list would depend on them.
    for (const QString& uid : included)
        QVERIFY2(uids.contains(resolve(uid)), qPrintable(uid));
    for (const QString& uid : excluded)
        QVERIFY2(!uids.contains(resolve(uid)), qPrintable(uid));
    QVERIFY(!uids.contains(m_s1->getTrashCategory()->getUid()));
}

// A reload replaces the listed objects and the trash; views may still hold
// the old ones, so they live until the store is destroyed.
void TestZCategoryTree::reloadKeepsReplacedObjects()
{
    const QString file = m_dir.path() + QStringLiteral("/Alone/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    // Created without the session, so this test owns the store and can delete it to see what dies
    // with it.
    ZNoteStore* store = new ZNoteStore;
    QVERIFY(StoreFixture::createStore(*store, file));
    {
        Db db(file);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('K','%1','K',3,0)")
                            .arg(store->getRootCategory()->getUid())));
    }
    QVERIFY(store->loadDb());
    // The guarded pointers watch the objects without keeping them alive, so they show exactly when
    // the store frees them.
    QPointer<ZNoteCategory> k = store->loadCategory(QStringLiteral("K"));
    QPointer<ZNoteCategory> trash = store->getTrashCategory();
    QVERIFY(k && trash);

    store->initCategoryList();
    // The lookup now gives a different object for the same uid, while the old one can still be
    // read. Anything that must see later changes has to look the category up again after a reload.
    QVERIFY(store->loadCategory(QStringLiteral("K")) != k.data());
    QVERIFY(store->getTrashCategory() != trash.data());
    QVERIFY(!k.isNull());
    QVERIFY(!trash.isNull());
    QCOMPARE(k->getName(), QStringLiteral("K"));

    QPointer<ZNoteCategory> afterReload = store->loadCategory(QStringLiteral("K"));
    // Closing the database does not free the objects, neither those listed now nor those replaced
    // earlier; only the destructor does.
    QVERIFY(store->closeDb());
    QVERIFY(!afterReload.isNull());
    QCOMPARE(afterReload->getName(), QStringLiteral("K"));

    delete store;
    QVERIFY(k.isNull());
    QVERIFY(trash.isNull());
    QVERIFY(afterReload.isNull());
}

// The child lists read in one query give every category the children, in
// the same order (seq descending, ties newest first), that its own query
// gives; the next write ends them, so a new child is not missed.
void TestZCategoryTree::childListsReadInOneGo()
{
    const QString file = m_dir.path() + QStringLiteral("/Prefetch/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore* store = new ZNoteStore;
    QVERIFY(StoreFixture::createStore(*store, file));
    const QString root = store->getRootCategory()->getUid();
    {
        Db db(file);
        // %1 appears twice, so the uid also serves as the name. The two-string arg call fills both
        // places and the parent, and the next one fills seq.
        const QString cat = QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('%1','%2','%1',%3,0)");
        // P: three children of equal seq and one above them; P1 and T deeper.
        for (const auto& row : {std::make_tuple("P", root, 4), std::make_tuple("T", root, 9),
                                std::make_tuple("P1", QStringLiteral("P"), 1), std::make_tuple("P2", QStringLiteral("P"), 1),
                                std::make_tuple("P3", QStringLiteral("P"), 1), std::make_tuple("P0", QStringLiteral("P"), 7),
                                std::make_tuple("P1a", QStringLiteral("P1"), 0), std::make_tuple("Ta", QStringLiteral("T"), 0)})
            QVERIFY(db.exec(cat.arg(QLatin1String(std::get<0>(row)), std::get<1>(row)).arg(std::get<2>(row))));
    }
    QVERIFY(store->loadDb());
    const QStringList uids{QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("P0"), QStringLiteral("P1"),
                           QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P1a"), QStringLiteral("Ta")};
    auto childLists = [&] {
        QStringList lists;
        for (const QString& uid : uids) {
            ZNoteCategory* category = store->loadCategory(uid);
            // Fetches again on every call, so each run tests the source of the lists and not what
            // an earlier run left in the object. A leaf yields its uid and a bare colon, such as
            // "P2:".
            store->fetchSubCategorys(category);
            lists << uid + QLatin1Char(':') + uidsOf(category->getChildList()).join(QLatin1Char(','));
        }
        return lists;
    };
    // Taken before the prefetch begins, as the reference made by one query per category.
    const QStringList oneByOne = childLists();
    // P0 leads with seq 7; the three with seq 1 follow in reverse order of insertion.
    QCOMPARE(oneByOne.at(0), QStringLiteral("P:P0,P3,P2,P1"));

    store->beginChildPrefetch();
    QCOMPARE(childLists(), oneByOne);
    auto* late = new ZNoteCategory;
    late->setName(QStringLiteral("late"));
    // Ta had no children when the lists were read. Were they still used after this write, the
    // fetch below would find Ta empty and miss the new child.
    QVERIFY(store->insertCategory(late, store->loadCategory(QStringLiteral("Ta"))));
    ZNoteCategory* ta = store->loadCategory(QStringLiteral("Ta"));
    store->fetchSubCategorys(ta);
    QCOMPARE(uidsOf(ta->getChildList()), QStringList{late->getUid()});
    // Still called although the insert has already ended the use of the lists, so every begin
    // keeps its matching end.
    store->endChildPrefetch();

    QVERIFY(store->closeDb());
    delete store;
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZCategoryTree)
#include "tst_zcategorytree.moc"
