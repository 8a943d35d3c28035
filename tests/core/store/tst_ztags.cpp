/*
 * Checks the tag rows of a store, its in-memory tag list, the parent and child links in taggroup
 * and the tag tree built from them. Tags are created as loose objects and enter the store through
 * insertTag or saveTag; the tests then compare the returned pointers, the signals and the rows
 * read by SQL. Links are made from uids, so some tests use uids that have no tag behind them. The
 * order of creation matters throughout, as several listings return the newest entry first.
 */
#include "storefixture.h"
#include "znotecategory.h"
#include "znotetag.h"
#include "zpinyin.h"
#include "ztagitem.h"

#include <QSignalSpy>

using StoreFixture::Db;

// Tags and tag groups on a real store: rows, the tag list, the links of the
// taggroup table and the store's branch of the tag tree.
class TestZTags : public StoreFixture::LoadedStoreTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void insertOrderAndSeq();
    void savePaths_data();
    void savePaths();
    void loadTagFromListAndTable();
    void deleteRemovesLinksBothWays();
    void deleteUnknownUid();
    void reinsertKeepsOneListEntry_data();
    void reinsertKeepsOneListEntry();
    void subTagLinks();
    void descendants_data();
    void descendants();
    void topTagsAndTree();
    void moveSubTagChangesNothing();

private:
    ZNoteTag* newTag(const QString& name);
};

void TestZTags::initTestCase()
{
    setUpApp();
}

void TestZTags::init()
{
    openStore(QStringLiteral("tags-check"));
}

void TestZTags::cleanup()
{
    closeStore();
}

// Builds the object without storing it. The tests insert or save it themselves, because that step
// is often what they check.
ZNoteTag* TestZTags::newTag(const QString& name)
{
    ZNoteTag* tag = new ZNoteTag;
    tag->setName(name);
    tag->setStore(m_store);
    return tag;
}

void TestZTags::insertOrderAndSeq()
{
    QSignalSpy added(m_store, &ZNoteStore::tagAdded);
    ZNoteTag* first = newTag(QStringLiteral("first"));
    ZNoteTag* second = newTag(QString::fromUtf8("读书"));
    QVERIFY(m_store->insertTag(first));
    QVERIFY(m_store->insertTag(second));
    QCOMPARE(added.count(), 2);
    // Second emission, second argument: the signal hands over the tag object itself.
    QCOMPARE(added.at(1).at(1).value<ZNoteTag*>(), second);

    QCOMPARE(m_db->value(QStringLiteral("select seq from tag where uid='%1'").arg(first->getUid())).toInt(), 1);
    QCOMPARE(m_db->value(QStringLiteral("select seq from tag where uid='%1'").arg(second->getUid())).toInt(), 2);
    // The abbreviation takes the first pinyin letter of each Chinese character: du shu gives "ds".
    QCOMPARE(m_db->value(QStringLiteral("select nameabbr from tag where uid='%1'").arg(second->getUid())).toString(),
             QStringLiteral("ds"));
    // The two listings run in opposite directions: top tags come newest first, the tag list in
    // order of insertion.
    QCOMPARE(m_store->fetchTopTags(), (QList<ZNoteTag*>{second, first}));
    QCOMPARE(m_store->fetchTagList(), (QList<ZNoteTag*>{first, second}));

    // A tag that already has a uid gets a new one; its seq member stays.
    ZNoteTag* again = newTag(QStringLiteral("again"));
    again->setUid(first->getUid());
    again->setSeq(42);
    QVERIFY(m_store->insertTag(again));
    QVERIFY(again->getUid() != first->getUid());
    QVERIFY(again->getUid().size() == 34);
    // Object and row differ after the insert: the object keeps 42, while the row gets the next
    // number, 3.
    QCOMPARE(again->getSeq(), 42);
    QCOMPARE(m_db->value(QStringLiteral("select seq from tag where uid='%1'").arg(again->getUid())).toInt(), 3);
}

void TestZTags::savePaths_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("inserts");

    QTest::newRow("empty uid inserts") << QString() << true;
    QTest::newRow("uid without row inserts") << QStringLiteral("not-a-row") << true;
    // "existing" is a marker that the test replaces with the uid of a tag it has just stored.
    QTest::newRow("existing row updates") << QStringLiteral("existing") << false;
}

void TestZTags::savePaths()
{
    QFETCH(QString, uid);
    QFETCH(bool, inserts);

    QString existingUid;
    if (uid == QLatin1String("existing")) {
        ZNoteTag* stored = newTag(QStringLiteral("stored"));
        QVERIFY(m_store->insertTag(stored));
        // Sets values that the object saved below was never given, so an update that wrote count
        // or position from the object would show up.
        QVERIFY(m_db->exec(QStringLiteral("update tag set noteNum=7, seq=9 where uid='%1'").arg(stored->getUid())));
        existingUid = stored->getUid();
        uid = existingUid;
    }

    ZNoteTag* tag = newTag(QString::fromUtf8("工作 tag"));
    // This is a second object carrying the uid of the stored row, so the choice between insert and
    // update rests on the uid and not on the object being known.
    tag->setUid(uid);
    tag->setDesc(QStringLiteral("a desc"));
    tag->setIcon(QStringLiteral(":/own.png"));
    tag->setStyle(QStringLiteral("color"), QStringLiteral("red"));

    QSignalSpy added(m_store, &ZNoteStore::tagAdded);
    QSignalSpy changed(m_store, &ZNoteStore::tagChanged);
    QVERIFY(m_store->saveTag(tag));
    // A save reports either an added or a changed tag, not both, so listeners can tell the two
    // paths apart.
    QCOMPARE(added.count(), inserts ? 1 : 0);
    QCOMPARE(changed.count(), inserts ? 0 : 1);

    if (inserts) {
        // The insert path replaces the uid it was given, even a non-empty one, so a caller must
        // read the uid again after saving.
        QVERIFY(tag->getUid() != uid);
        QCOMPARE(tag->getUid().size(), 34);
        // The insert does not write icon or script.
        QCOMPARE(m_db->rows(QStringLiteral("select name,desc,icon,nameabbr from tag where uid='%1'").arg(tag->getUid())),
                 QStringList(QString::fromUtf8("工作 tag|a desc|<null>|gz tag")));
    } else {
        QCOMPARE(tag->getUid(), existingUid);
        // Columns come back joined by a bar. The 7 and 9 written earlier must survive the update,
        // whereas the icon is stored here, unlike on insert. The Latin part of the name is kept in
        // the abbreviation: gong zuo gives "gz", followed by " tag".
        QCOMPARE(m_db->rows(QStringLiteral("select name,desc,icon,nameabbr,noteNum,seq from tag where uid='%1'")
                                .arg(existingUid)),
                 QStringList(QString::fromUtf8("工作 tag|a desc|:/own.png|gz tag|7|9")));
        const QString style = m_db->value(QStringLiteral("select style from tag where uid='%1'").arg(existingUid)).toString();
        QVERIFY2(style.contains(QLatin1String("red")), qPrintable(style));
    }
}

void TestZTags::loadTagFromListAndTable()
{
    ZNoteTag* tag = newTag(QStringLiteral("listed"));
    QVERIFY(m_store->insertTag(tag));
    // The same pointer comes back, not a second object for the same row.
    QCOMPARE(m_store->loadTag(tag->getUid()), tag);

    // A row that arrived by another path is read once and listed.
    QVERIFY(m_db->exec(QStringLiteral("insert into tag (uid,name,seq,noteNum,script,icon) "
                                      "values('late','Late',5,3,'(function(t){})',':/late.png')")));
    ZNoteTag* late = m_store->loadTag(QStringLiteral("late"));
    QVERIFY(late);
    QCOMPARE(late->getName(), QStringLiteral("Late"));
    QCOMPARE(late->getSeq(), 5);
    QCOMPARE(late->getNoteNum(), 3);
    QCOMPARE(late->getScript(), QStringLiteral("(function(t){})"));
    QCOMPARE(late->getIconDirect(), QStringLiteral(":/late.png"));
    QCOMPARE(late->getStore(), m_store);
    QCOMPARE(m_store->loadTag(QStringLiteral("late")), late);
    QVERIFY(m_store->fetchTagList().contains(late));
    QVERIFY(!m_store->loadTag(QStringLiteral("nothing")));
    // The lookup is case-sensitive: "late" is in both list and table, yet "LATE" finds nothing.
    QVERIFY(!m_store->loadTag(QStringLiteral("LATE")));
}

void TestZTags::deleteRemovesLinksBothWays()
{
    ZNoteTag* grand = newTag(QStringLiteral("grand"));
    ZNoteTag* parent = newTag(QStringLiteral("parent"));
    ZNoteTag* child = newTag(QStringLiteral("child"));
    ZNoteTag* shared = newTag(QStringLiteral("shared"));
    for (ZNoteTag* tag : {grand, parent, child, shared})
        QVERIFY(m_store->insertTag(tag));
    // Four links in all, three of them touching "parent". "shared" has two parents and "child" has
    // one, which decides where they end up once "parent" is deleted.
    QVERIFY(m_store->addSubTag(grand->getUid(), parent->getUid()));
    QVERIFY(m_store->addSubTag(parent->getUid(), child->getUid()));
    QVERIFY(m_store->addSubTag(parent->getUid(), shared->getUid()));
    QVERIFY(m_store->addSubTag(grand->getUid(), shared->getUid()));
    QVERIFY(m_db->exec(QStringLiteral("insert into metadata (startUid,endUid) values('%1','note-1')").arg(parent->getUid())));
    // The other three tags each have a parent at this point.
    QCOMPARE(m_store->fetchTopTags(), QList<ZNoteTag*>{grand});

    QSignalSpy deleted(m_store, &ZNoteStore::tagDeleted);
    // Copied first, so that the checks after the deletion need not read from the tag object.
    const QString uid = parent->getUid();
    QVERIFY(m_store->deleteTag(uid));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(1).toString(), uid);

    QCOMPARE(m_db->value(QStringLiteral("select count(*) from tag where uid='%1'").arg(uid)).toInt(), 0);
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from taggroup where startUid='%1' or endUid='%1'").arg(uid)).toInt(), 0);
    // What is left is the link from "grand" to "shared".
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from taggroup")).toInt(), 1);
    // Note links stay; the child with no other parent becomes top-level.
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from metadata where startUid='%1'").arg(uid)).toInt(), 1);
    // Compares addresses only, so the deleted tag is not read.
    QVERIFY(!m_store->fetchTagList().contains(parent));
    // "child" was inserted after "grand" and so comes first. "shared" is not top-level, since
    // "grand" is still its parent.
    QCOMPARE(m_store->fetchTopTags(), (QList<ZNoteTag*>{child, grand}));
    QCOMPARE(m_store->fetchSubTags(grand->getUid()), QList<ZNoteTag*>{shared});
}

void TestZTags::deleteUnknownUid()
{
    QSignalSpy deleted(m_store, &ZNoteStore::tagDeleted);
    // Deleting a uid without a row counts as success but sends no signal, so the return value does
    // not tell whether a tag was removed.
    QVERIFY(m_store->deleteTag(QStringLiteral("no-such-tag")));
    QCOMPARE(deleted.count(), 0);
}

// A listed tag inserted again (directly, or by a save of a uid without row)
// stays one entry of the tag list, so that deleting it takes it out.
void TestZTags::reinsertKeepsOneListEntry_data()
{
    QTest::addColumn<bool>("throughSave");
    QTest::newRow("save of a uid without row") << true;
    QTest::newRow("insert again") << false;
}

void TestZTags::reinsertKeepsOneListEntry()
{
    QFETCH(bool, throughSave);

    ZNoteTag* tag = newTag(QStringLiteral("twice"));
    QVERIFY(m_store->insertTag(tag));
    if (throughSave) {
        // A uid without a row sends saveTag down its insert path with an object that is already in
        // the list.
        tag->setUid(QStringLiteral("not-a-row"));
        QVERIFY(m_store->saveTag(tag));
    } else {
        QVERIFY(m_store->insertTag(tag));
    }
    QCOMPARE(m_store->fetchTagList().count(tag), 1);

    // Read after the second insert, because inserting assigns a new uid.
    const QString uid = tag->getUid();
    QVERIFY(m_store->deleteTag(uid));
    QVERIFY(!m_store->fetchTagList().contains(tag));
    QVERIFY(!m_store->loadTag(uid));
}

void TestZTags::subTagLinks()
{
    ZNoteTag* parent = newTag(QStringLiteral("parent"));
    ZNoteTag* child = newTag(QStringLiteral("child"));
    QVERIFY(m_store->insertTag(parent));
    QVERIFY(m_store->insertTag(child));

    QVERIFY(m_store->addSubTag(parent->getUid(), child->getUid()));
    // Linking the same pair twice is accepted: it makes a second row with the next seq, and the
    // child is then listed twice.
    QVERIFY(m_store->addSubTag(parent->getUid(), child->getUid()));
    QCOMPARE(m_db->rows(QStringLiteral("select seq,flag from taggroup order by uid")), (QStringList{"1|0", "2|0"}));
    QCOMPARE(m_store->fetchSubTags(parent->getUid()), (QList<ZNoteTag*>{child, child}));

    QSignalSpy relation(m_store, &ZNoteStore::relationDeleted);
    QVERIFY(m_store->deleteSubTag(parent->getUid(), child->getUid()));
    QCOMPARE(m_db->value(QStringLiteral("select count(*) from taggroup")).toInt(), 0);
    // One call removes both rows of the pair and sends one signal for them.
    QCOMPARE(relation.count(), 1);
    QCOMPARE(relation.at(0), (QVariantList{parent->getUid(), child->getUid()}));

    // A pair without rows still reports success and the signal.
    QVERIFY(m_store->deleteSubTag(parent->getUid(), child->getUid()));
    QCOMPARE(relation.count(), 2);

    // Child uids without a tag row are skipped by the listing.
    QVERIFY(m_store->addSubTag(parent->getUid(), QStringLiteral("ghost")));
    QVERIFY(m_store->fetchSubTags(parent->getUid()).isEmpty());
    // The descendant list holds uids taken from the links without looking up the tags, so "ghost"
    // appears here although fetchSubTags leaves it out.
    QCOMPARE(m_store->fetchDescendantTagList(parent->getUid()), QStringList{"ghost"});
}

// Links are given in creation order as "parent>child"; children are read
// newest link first.
void TestZTags::descendants_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("expected");

    // The children of a tag are listed together before the walk goes down into each in turn. A
    // gives B and C, B gives D and E, then E gives G, and only then C gives F. A plain
    // level-by-level walk would put F before G.
    QTest::newRow("levels after children")
        << QStringList{"A>C", "A>B", "B>E", "B>D", "E>G", "C>F"} << "A"
        << QStringList{"B", "C", "D", "E", "G", "F"};
    QTest::newRow("leaf") << QStringList{"A>B"} << "B" << QStringList();
    // D is reached through B and through C and is listed for both; repeats are not merged.
    QTest::newRow("two paths listed per path")
        << QStringList{"A>C", "A>B", "B>D", "C>D"} << "A" << QStringList{"B", "C", "D", "D"};
    // The start tag is not listed as its own descendant, and the walk ends there.
    QTest::newRow("cycle back to start") << QStringList{"A>B", "B>A"} << "A" << QStringList{"B"};
    QTest::newRow("self link") << QStringList{"A>A"} << "A" << QStringList();
    // C leads back to B, which is already above it on the path. That branch is dropped, while D,
    // the other child of C, is still listed.
    QTest::newRow("cycle below start")
        << QStringList{"A>B", "B>C", "C>B", "C>D"} << "A" << QStringList{"B", "C", "D"};
}

void TestZTags::descendants()
{
    QFETCH(QStringList, links);
    QFETCH(QString, start);
    QFETCH(QStringList, expected);

    for (const QString& link : links) {
        const QStringList pair = link.split(QLatin1Char('>'));
        // The letters serve directly as uids; no tag rows are needed, as links and descendants
        // work on uids alone.
        QVERIFY(m_store->addSubTag(pair.at(0), pair.at(1)));
    }
    QCOMPARE(m_store->fetchDescendantTagList(start), expected);
}

void TestZTags::topTagsAndTree()
{
    QVERIFY(m_store->fetchTopTags().isEmpty());
    ZNoteTag* a = newTag(QStringLiteral("a"));
    ZNoteTag* b = newTag(QStringLiteral("b"));
    ZNoteTag* c = newTag(QStringLiteral("c"));
    for (ZNoteTag* tag : {a, b, c})
        QVERIFY(m_store->insertTag(tag));
    QCOMPARE(m_store->fetchTopTags(), (QList<ZNoteTag*>{c, b, a}));
    QVERIFY(m_store->addSubTag(a->getUid(), c->getUid()));
    // "c" now has a parent and leaves the top level.
    QCOMPARE(m_store->fetchTopTags(), (QList<ZNoteTag*>{b, a}));

    ZTagItem* super = ZNoteStore::getSuperTag();
    // The second round builds the tree again: the branch of the store must be replaced, not added
    // a second time beside the first.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(m_store->initTagTree());
        ZTagItem* rootItem = m_store->getRootTagItem();
        QVERIFY(rootItem);
        QCOMPARE(rootItem->getTag(), m_store->getRootTag());
        QCOMPARE(super->getChild(0), rootItem);
        int itemsOfStore = 0;
        // Counts by root tag rather than by item pointer, so a leftover item from the previous
        // round would be found even if it were a different object.
        for (ZTagItem* item : super->getChildList())
            itemsOfStore += item->getTag() == m_store->getRootTag() ? 1 : 0;
        QCOMPARE(itemsOfStore, 1);
        QCOMPARE(rootItem->getChildNum(), 2u);
        // The items follow the order of fetchTopTags, newest first.
        QCOMPARE(rootItem->getChild(0)->getTag(), b);
        QCOMPARE(rootItem->getChild(1)->getTag(), a);
        QCOMPARE(ZNoteStore::getSuperCategory()->getChild(0), m_store->getRootCategory());
    }
}

// Both move calls report success and leave taggroup as it was, so true does not mean that the
// order has changed.
void TestZTags::moveSubTagChangesNothing()
{
    ZNoteTag* p = newTag(QStringLiteral("p"));
    ZNoteTag* x = newTag(QStringLiteral("x"));
    ZNoteTag* y = newTag(QStringLiteral("y"));
    for (ZNoteTag* tag : {p, x, y})
        QVERIFY(m_store->insertTag(tag));
    QVERIFY(m_store->addSubTag(p->getUid(), x->getUid()));
    QVERIFY(m_store->addSubTag(p->getUid(), y->getUid()));
    // Takes all columns, so a change of seq alone would be noticed as well as an added or removed
    // row.
    const QStringList before = m_db->rows(QStringLiteral("select * from taggroup order by uid"));
    QVERIFY(m_store->moveSubTagBefore(x, y, p));
    QVERIFY(m_store->moveSubTagAfter(y, x, p));
    QCOMPARE(m_db->rows(QStringLiteral("select * from taggroup order by uid")), before);
}

// The macro defines main, so this test has to be built as a program of its own, apart from other
// test classes that use it.
QTEST_GUILESS_MAIN(TestZTags)
#include "tst_ztags.moc"
