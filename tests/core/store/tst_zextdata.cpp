/*
 * Runs ZNoteStore against a real database file and checks the outcome from two sides: through the
 * store's own results and signals, and through plain SQL on a second connection, m_db. Before each
 * test, and each row of a data-driven one, init makes a new folder and store, so extdata begins
 * empty and counts can be exact. Some tests write through the store and read with m_db, others
 * insert rows with m_db and read them through the store. Records made by record() or returned by
 * the store belong to the test, which deletes them.
 */
#include "storefixture.h"

#include "zextdata.h"
#include "znotestorecstorage.h"

#include <QDir>
#include <QSignalSpy>

using StoreFixture::Db;

namespace {

// Returns a new object without a uid or store; the caller owns it.
ZExtData* record(const QString& name, const QString& src, const QString& dest, uint type)
{
    ZExtData* extData = new ZExtData;
    extData->setName(name);
    extData->setSrc(src);
    extData->setDest(dest);
    extData->setType(type);
    return extData;
}

QStringList namesOf(const QList<ZExtData*>& list)
{
    QStringList names;
    for (ZExtData* extData : list)
        names << extData->getName();
    return names;
}

} // namespace

// Extension data records of notes, user data, and the attachment slots.
class TestZExtData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void insertGivesNewUid();
    void saveInsertsOrUpdates();
    void deleteEmitsAlways();
    void loadMakesNewObjects();
    void queryBySrc_data();
    void queryBySrc();
    void queryByDest_data();
    void queryByDest();
    void userData();
    void attachmentSlots();

private:
    // Declared first, so it is destroyed last: the folder is removed only after the store and the
    // connection are gone.
    QTemporaryDir m_dir;
    QString m_file;
    QScopedPointer<ZNoteStore> m_store;
    QScopedPointer<Db> m_db;
    // Counts the calls of init; it numbers the store folders.
    int m_round = 0;
};

void TestZExtData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
}

void TestZExtData::init()
{
    // The first round uses store1, the next store2. QtTest calls init before every test function
    // and every data row, and the folders share m_dir, so a repeated number would meet an old
    // database.
    const QString folder = m_dir.path() + QStringLiteral("/store%1").arg(++m_round);
    QVERIFY(QDir().mkpath(folder));
    m_file = folder + QStringLiteral("/index.zns");
    m_store.reset(new ZNoteStore);
    QVERIFY(StoreFixture::createStore(*m_store, m_file));
    m_db.reset(new Db(m_file));
}

void TestZExtData::cleanup()
{
    // The reverse of init: the test's own connection closes before the store goes.
    m_db.reset();
    m_store.reset();
}

void TestZExtData::insertGivesNewUid()
{
    QSignalSpy added(m_store.data(), &ZNoteStore::extDataAdded);
    QScopedPointer<ZExtData> extData(record(QStringLiteral("a.txt"), QStringLiteral("note-1"),
                                            QStringLiteral("note://h/attachments/a.txt"), 6));
    // The insert does not keep a uid set beforehand; it writes a new one back into the object.
    extData->setUid(QStringLiteral("old-uid"));
    // setStyle unpacks this JSON; the style column checked below holds just the inner value, not
    // the JSON text.
    extData->setStyle(QStringLiteral("{\"note_title_style\":\"<b>%1</b>\"}"));
    QVERIFY(m_store->insertExtData(extData.data()));

    const QString uid = extData->getUid();
    QVERIFY(uid != QLatin1String("old-uid"));
    QCOMPARE(uid.size(), 34);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).at(1).toString(), uid);
    // rows() joins the columns of a row with a bar; comparing the whole list also proves that
    // there is just one row.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT uid,name,src,dest,type,style FROM extdata")),
             QStringList{uid + QStringLiteral("|a.txt|note-1|note://h/attachments/a.txt|6|<b>%1</b>")});
    // Inserting does not attach the object to the store, whereas records that the store loads do
    // have getStore() set.
    QVERIFY(extData->getStore() == nullptr);
    // The insert is journalled like any other change.
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM history WHERE tablename='extdata' AND type=1")).toInt(),
             1);
}

// saveExtData decides by the row, not by whether a uid is set: it updates when a row with that uid
// exists and inserts otherwise. The two spies tell the cases apart, since an insert emits
// extDataAdded and an update extDataChanged.
void TestZExtData::saveInsertsOrUpdates()
{
    QSignalSpy added(m_store.data(), &ZNoteStore::extDataAdded);
    QSignalSpy changed(m_store.data(), &ZNoteStore::extDataChanged);
    QScopedPointer<ZExtData> extData(record(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("d"), 1));

    // A uid without a row: inserted under a new uid.
    extData->setUid(QStringLiteral("no-such-row"));
    QVERIFY(m_store->saveExtData(extData.data()));
    const QString uid = extData->getUid();
    QVERIFY(uid != QLatin1String("no-such-row"));
    QCOMPARE(added.size(), 1);
    QCOMPARE(changed.size(), 0);

    // Its own uid now: updated in place.
    extData->setName(QStringLiteral("It's renamed"));
    extData->setType(5);
    QVERIFY(m_store->saveExtData(extData.data()));
    QCOMPARE(extData->getUid(), uid);
    QCOMPARE(added.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(1).toString(), uid);
    // The apostrophe must not end the SQL text, and the single entry shows that no second row was
    // added.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT uid,name,type FROM extdata")),
             QStringList{uid + QStringLiteral("|It's renamed|5")});

    // No uid at all: inserted.
    QScopedPointer<ZExtData> fresh(record(QStringLiteral("f"), QStringLiteral("s"), QStringLiteral("d"), 1));
    QVERIFY(m_store->saveExtData(fresh.data()));
    QCOMPARE(fresh->getUid().size(), 34);
    QCOMPARE(added.size(), 2);
}

// Deleting succeeds and signals even for a uid without a row, so a listener can't take
// extDataDeleted as proof that a record existed.
void TestZExtData::deleteEmitsAlways()
{
    QSignalSpy deleted(m_store.data(), &ZNoteStore::extDataDeleted);
    QScopedPointer<ZExtData> extData(record(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("d"), 6));
    QVERIFY(m_store->insertExtData(extData.data()));
    QVERIFY(m_store->deleteExtData(extData->getUid()));
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM extdata")).toInt(), 0);
    QVERIFY(m_store->deleteExtData(QStringLiteral("never-there")));
    QCOMPARE(deleted.size(), 2);
    QCOMPARE(deleted.at(1).at(1).toString(), QStringLiteral("never-there"));
}

void TestZExtData::loadMakesNewObjects()
{
    // Written by SQL so that loading is tested apart from insertExtData. The style column holds
    // JSON here, and loading yields the inner value.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type,style) VALUES "
                                      "('e1','n','s','d',4,'{\"note_title_style\":\"<i>%1</i>\"}')")));
    QScopedPointer<ZExtData> first(m_store->loadExtData(QStringLiteral("e1")));
    QScopedPointer<ZExtData> second(m_store->loadExtData(QStringLiteral("e1")));
    QVERIFY(first && second);
    QVERIFY(first.data() != second.data());
    QCOMPARE(first->getUid(), QStringLiteral("e1"));
    QCOMPARE(first->getName(), QStringLiteral("n"));
    QCOMPARE(first->getSrc(), QStringLiteral("s"));
    QCOMPARE(first->getDest(), QStringLiteral("d"));
    QCOMPARE(first->getType(), 4u);
    QCOMPARE(first->getStyleDirect(), QStringLiteral("<i>%1</i>"));
    QVERIFY(first->getStore() == m_store.data());
    QVERIFY(!m_store->loadExtData(QStringLiteral("e2")));
}

// A type of 0 and a null or empty src each switch off their own filter. The names are expected by
// falling createtime: link is from the day after c, and c is two hours newer than a, which gives
// link, c, a.
void TestZExtData::queryBySrc_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("attachments of a note, newest first") << "note-1" << 6 << QStringList{"c", "a"};
    QTest::newRow("everything of a note") << "note-1" << 0 << QStringList{"link", "c", "a"};
    QTest::newRow("one type, any owner") << QString() << 6 << QStringList{"other", "c", "a"};
    QTest::newRow("empty text, any owner") << "" << 6 << QStringList{"other", "c", "a"};
    QTest::newRow("every record") << QString() << 0 << QStringList{"other", "link", "c", "a"};
    QTest::newRow("unknown owner") << "note-9" << 0 << QStringList();
}

void TestZExtData::queryBySrc()
{
    QFETCH(QString, src);
    QFETCH(int, type);
    QFETCH(QStringList, names);
    // Inserted oldest first, so a query that merely followed insertion order would return the
    // names the wrong way round.
    const QStringList rows = {
        "('e-a','a','note-1','d1',6,'2024-01-01 10:00:00')", "('e-c','c','note-1','d2',6,'2024-01-01 12:00:00')",
        "('e-l','link','note-1','d3',1,'2024-01-02 08:00:00')",
        "('e-o','other','note-2','d4',6,'2024-01-03 00:00:00')"};
    for (const QString& row : rows)
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type,createtime) VALUES ") + row));

    const QList<ZExtData*> result = m_store->queryExtDataBySrc(src, type);
    QCOMPARE(namesOf(result), names);
    for (ZExtData* extData : result)
        QVERIFY(extData->getStore() == m_store.data());
    qDeleteAll(result);
}

// Unlike src, an empty dest matches nothing. Type 0 again means no filter: e1, e2 and e3 share the
// target, and type 1 drops e3, which has type 4.
void TestZExtData::queryByDest_data()
{
    QTest::addColumn<QString>("dest");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("uids");
    QTest::newRow("shared target") << "note://h/notes/n9" << 0 << QStringList{"e1", "e2", "e3"};
    QTest::newRow("shared target, one type") << "note://h/notes/n9" << 1 << QStringList{"e1", "e2"};
    QTest::newRow("empty target is no wildcard") << "" << 0 << QStringList();
    QTest::newRow("unknown target") << "note://h/notes/n8" << 0 << QStringList();
}

void TestZExtData::queryByDest()
{
    QFETCH(QString, dest);
    QFETCH(int, type);
    QFETCH(QStringList, uids);
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type) VALUES "
                                      "('e1','one','note-1','note://h/notes/n9',1),"
                                      "('e2','two','note-2','note://h/notes/n9',1),"
                                      "('e3','three','note-3','note://h/notes/n9',4),"
                                      "('e4','four','note-3','note://h/notes/n7',1)")));
    const QList<ZExtData*> result = m_store->queryExtDataByDest(dest, type);
    QStringList found;
    for (ZExtData* extData : result) {
        found << extData->getUid();
        // Each record is read in full, with its own values.
        QCOMPARE(extData->getDest(), dest);
        // The rows pair the digit of the uid with that of src, so e2 must bring note-2. e4 breaks
        // the pattern with note-3, but it has another target and is not in the result.
        QCOMPARE(extData->getSrc(), QStringLiteral("note-") + extData->getUid().right(1));
    }
    found.sort();
    QCOMPARE(found, uids);
    qDeleteAll(result);
}

void TestZExtData::userData()
{
    const QStringList settings = m_db->rows(QStringLiteral("SELECT * FROM setting ORDER BY key"));
    QCOMPARE(m_store->getUserData(QStringLiteral("k")), QString());
    QVERIFY(m_store->setUserData(QStringLiteral("k"), QStringLiteral("first")));
    // Same key again: the value is replaced, not added. Quotes and %1 must come back literally,
    // neither ending the SQL text nor being taken for a placeholder.
    QVERIFY(m_store->setUserData(QStringLiteral("k"), QStringLiteral("It's 'second' %1")));
    QCOMPARE(m_store->getUserData(QStringLiteral("k")), QStringLiteral("It's 'second' %1"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM userdata WHERE key='k'")).toInt(), 1);
    QVERIFY(m_store->setUserData(QStringLiteral("other"), QStringLiteral("x")));

    m_store->delUserData(QStringLiteral("k"));
    QCOMPARE(m_store->getUserData(QStringLiteral("k")), QString());
    QCOMPARE(m_store->getUserData(QStringLiteral("other")), QStringLiteral("x"));
    // User data stay local: neither settings nor journal.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT * FROM setting ORDER BY key")), settings);
    // Zero can be expected because init made a new store and this test changes nothing but user
    // data.
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM history")).toInt(), 0);

    // Reached by name, as scripts do.
    QString value;
    QVERIFY(QMetaObject::invokeMethod(m_store.data(), "getUserData", Q_RETURN_ARG(QString, value),
                                      Q_ARG(QString, QStringLiteral("other"))));
    QCOMPARE(value, QStringLiteral("x"));
}

void TestZExtData::attachmentSlots()
{
    // A new store has no cloud storage until loadCloudStorageSetting runs; both slots return 0
    // before and after that.
    QVERIFY(!m_store->cloudStorage());
    QCOMPARE(m_store->addAttachFile(QStringLiteral("/x/attachments/a.txt")), 0);
    QCOMPARE(m_store->removeAttachFile(QStringLiteral("note://h/attachments/a.txt")), 0);

    m_store->loadCloudStorageSetting();
    QVERIFY(m_store->cloudStorage());
    // Starts at -1, and is set back to it before the second call, so that each 0 must come from
    // the slot itself.
    int result = -1;
    QVERIFY(QMetaObject::invokeMethod(m_store.data(), "addAttachFile", Q_RETURN_ARG(int, result),
                                      Q_ARG(QString, QStringLiteral("/x/attachments/a.txt"))));
    QCOMPARE(result, 0);
    result = -1;
    QVERIFY(QMetaObject::invokeMethod(m_store.data(), "removeAttachFile", Q_RETURN_ARG(int, result),
                                      Q_ARG(QString, QStringLiteral("note://h/attachments/a.txt"))));
    QCOMPARE(result, 0);
}

QTEST_GUILESS_MAIN(TestZExtData)
#include "tst_zextdata.moc"
