/*
 * Exercises the one ZNoteSession of the process with real store files in a temporary folder. A
 * store reaches the session either as a finished file, made and closed by a separate ZNoteStore
 * and then opened with loadStore, or through createStore, which leaves the tables to later calls.
 * The test functions share the session with its store list and current selection, so each closes
 * what it opened, and list sizes are compared with the size found at the start. A connection watch
 * is set up before each test function or data row and asked for leaks after it.
 */
#include "storefixture.h"
#include "storewatch.h"
#include "zappsettings.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotetag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScriptEngine>
#include <QSettings>
#include <QSignalSpy>

using StoreFixture::Db;

// The session as the store relies on it: opening stores by path, name and
// root id, creating stores, the open-store list, the current selection, and
// a whole round of two stores: created, opened together, browsed as one
// forest, backed up, swapped to another database file and closed.
class TestZNoteSession : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase first and cleanupTestCase last, and init and cleanup around each
    // test function, or around each row where a function with the suffix _data supplies rows. The
    // test functions run in the order declared here.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void scriptEngine();
    // The test function ahead of it opens no store, so a session that starts with an empty list
    // still has one here and the default-store branch is checked.
    void loadStoreKeys();
    void loadStoreFailures_data();
    void loadStoreFailures();
    void createStoreCases();
    void currentSelection_data();
    void currentSelection();
    void closeStoreCases();
    void twoStoresRound();

private:
    QString makeStoreFile(const QString& name);

    QTemporaryDir m_dir;
    // Not owned: it comes from getInstance() and is not deleted here.
    ZNoteSession* m_session = nullptr;
    // Owned, and set only between init() and cleanup().
    StoreWatch::ConnectionWatch* m_watch = nullptr;
};

void TestZNoteSession::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_session = ZNoteSession::getInstance();
    QVERIFY(m_session);
    QCOMPARE(ZNoteSession::getInstance(), m_session);
}

void TestZNoteSession::cleanupTestCase()
{
    // closeStore takes the store out of storeList, so the loop walks a copy.
    const QList<ZNoteStore*> stores = m_session->storeList;
    for (ZNoteStore* store : stores)
        m_session->closeStore(store);
}

void TestZNoteSession::init()
{
    m_watch = new StoreWatch::ConnectionWatch;
}

void TestZNoteSession::cleanup()
{
    // The leaks are read and the watch is deleted before the check, because a failing QVERIFY2
    // returns from the function at once.
    const QStringList leaks = m_watch->leaks();
    delete m_watch;
    m_watch = nullptr;
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

// A store database made outside the session and left closed.
QString TestZNoteSession::makeStoreFile(const QString& name)
{
    const QString file = m_dir.path() + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore maker;
    // A null string tells that the store could not be made. loadStoreKeys checks for it; the other
    // callers pass it on to loadStore and check the store they get back.
    if (!StoreFixture::createStore(maker, file))
        return QString();
    maker.closeDb();
    return file;
}

void TestZNoteSession::scriptEngine()
{
    QScriptEngine* engine = m_session->getScriptEngine();
    QVERIFY(engine);
    QCOMPARE(m_session->getScriptEngine(), engine);
    // The store types cross into scripts as objects and back.
    ZNoteCategory category;
    category.setName(QStringLiteral("seen from a script"));
    const QScriptValue value = engine->toScriptValue(&category);
    QVERIFY(value.isQObject());
    QCOMPARE(value.property(QStringLiteral("name")).toString(), QStringLiteral("seen from a script"));
    // The same address comes back: the script value wraps the object and does not copy it.
    QCOMPARE(engine->fromScriptValue<ZNoteCategory*>(value), &category);
    // Asking for another class gives null, not a pointer of the wrong type.
    QCOMPARE(engine->fromScriptValue<ZNoteStore*>(value), nullptr);
}

void TestZNoteSession::loadStoreKeys()
{
    const QString file = makeStoreFile(QStringLiteral("Keys"));
    QVERIFY(!file.isEmpty());
    // Taken away so that the check after loading shows loadStore making a missing notes folder
    // again.
    QVERIFY(QDir(m_dir.path() + QStringLiteral("/Keys/notes")).removeRecursively());

    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    QSignalSpy changed(m_session, &ZNoteSession::storeChanged);
    const int before = m_session->storeList.size();
    ZNoteStore* store = m_session->loadStore(file);
    QVERIFY(store);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(m_session->storeList.size(), before + 1);
    QCOMPARE(m_session->storeList.last(), store);
    QVERIFY(QDir(m_dir.path() + QStringLiteral("/Keys/notes")).exists());
    QVERIFY(QDir(m_dir.path() + QStringLiteral("/Keys/thumbnails")).exists());
    if (before == 0) {
        // The first store becomes the default and is remembered.
        QCOMPARE(m_session->defaultStore, store);
        QCOMPARE(changed.count(), 1);
        // QSettings objects on the same file within one process see each other's values, so this
        // finds what was set even if it has not reached the disk yet.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Settings/app.defaultStoreFile")).toString(), file);
    }

    // Known path and store name: the same store, announced again.
    QCOMPARE(m_session->loadStore(file), store);
    QCOMPARE(m_session->loadStore(QStringLiteral("Keys")), store);
    // One signal from the first load, one from the lookup by path and one from the lookup by name.
    QCOMPARE(loaded.count(), 3);
    // Root id: the same store, without a signal.
    const QString rootId = store->getSetting(QStringLiteral("root_id"));
    QCOMPARE(rootId.size(), 34);
    QCOMPARE(m_session->loadStore(rootId), store);
    QCOMPARE(loaded.count(), 3);
    QCOMPARE(m_session->storeList.count(store), 1);
    QVERIFY(m_session->closeStore(store));
}

void TestZNoteSession::loadStoreFailures_data()
{
    // The key is taken relative to the temporary folder, except for the root id. An empty warning
    // means that the log must not contain "loadStore error".
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty key") << "" << "";
    QTest::newRow("missing file") << "missing/index.zns" << "";
    // 6+4+4+4+12 digits and four dashes make 34 characters, the length of a real root id, so the
    // key has the right length but belongs to no store.
    QTest::newRow("root id of no open store") << "0123ab-0000-0000-0000-000000000000" << "";
    QTest::newRow("file that does not open") << "afolder" << "loadStore error";
}

void TestZNoteSession::loadStoreFailures()
{
    QFETCH(QString, key);
    QFETCH(QString, warning);

    // A folder stands where the last row expects a file: the path exists, so the load gets as far
    // as opening it. mkpath also succeeds when the folder is already there, so every row can run
    // this.
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/afolder/inner")));
    const QString path = key.isEmpty() ? key : m_dir.path() + QLatin1Char('/') + key;
    StoreWatch::LogCapture log;
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    const int before = m_session->storeList.size();
    // The root id goes in unchanged. The empty key was kept empty above, since joining it to the
    // folder would have named the temporary folder itself.
    QCOMPARE(m_session->loadStore(key.startsWith(QLatin1String("0123ab")) ? key : path), nullptr);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(m_session->storeList.size(), before);
    if (warning.isEmpty())
        QVERIFY2(!log.contains(QStringLiteral("loadStore error")), qPrintable(log.lines.join('\n')));
    else
        QVERIFY2(log.has(ZLogging::WarnLevel, warning), qPrintable(log.lines.join('\n')));
}

void TestZNoteSession::createStoreCases()
{
    const QString file = m_dir.path() + QStringLiteral("/Created/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    ZNoteStore* store = m_session->createStore(file);
    QVERIFY(store);
    QVERIFY(QFile::exists(file));
    QVERIFY(QDir(m_dir.path() + QStringLiteral("/Created/notes")).exists());
    QCOMPARE(m_session->storeList.count(store), 1);
    QCOMPARE(m_session->loadStore(QStringLiteral("Created")), store);
    // The same path again: the open store, nothing opened twice.
    QCOMPARE(m_session->createStore(file), store);
    QCOMPARE(m_session->storeList.count(store), 1);
    QCOMPARE(loaded.count(), 1);  // only the lookup by name above

    // createStore gave an open database file without asking for tables. initDBSchema makes them
    // and initDb on the same path comes after it; then the root category has its 34-character uid.
    QVERIFY(store->initDBSchema());
    QVERIFY(store->initDb(file));
    QCOMPARE(store->getRootCategory()->getUid().size(), 34);
    QVERIFY(m_session->closeStore(store));
}

void TestZNoteSession::currentSelection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("category") << "category";
    QTest::newRow("tag") << "tag";
    QTest::newRow("note") << "note";
}

void TestZNoteSession::currentSelection()
{
    QFETCH(QString, kind);

    ZNoteStore* store = m_session->loadStore(makeStoreFile(QStringLiteral("Current-") + kind));
    QVERIFY(store);
    QVERIFY(store->loadDb());
    // Whatever store was current before this row, possibly none. It is only compared, never
    // dereferenced.
    ZNoteStore* other = m_session->getCurrStore();

    ZNoteCategory category;
    ZNoteTag tag;
    ZNote* note = new ZNote;
    // Gives all three objects a store or none, then hands the one chosen by kind, or null, to the
    // session. The store has to be set first, because the session takes its current store from the
    // selected object.
    auto select = [&](bool withStore, bool null) {
        category.setStore(withStore ? store : nullptr);
        tag.setStore(withStore ? store : nullptr);
        note->setStore(withStore ? store : nullptr);
        if (kind == QLatin1String("category"))
            m_session->setCurrCategory(null ? nullptr : &category);
        else if (kind == QLatin1String("tag"))
            m_session->setCurrTag(null ? nullptr : &tag);
        else
            m_session->setCurrNote(null ? nullptr : note);
    };
    auto sessionCurrent = [&]() -> QObject* {
        if (kind == QLatin1String("category"))
            return m_session->getCurrCategory();
        if (kind == QLatin1String("tag"))
            return m_session->getCurrTag();
        return m_session->getCurrNote();
    };
    auto storeCurrent = [&]() -> QObject* {
        if (kind == QLatin1String("category"))
            return store->getCurrCategory();
        if (kind == QLatin1String("tag"))
            return store->getCurrTag();
        return store->getCurrNote();
    };
    // The casts give the three branches a common type; pointers to the different classes do not
    // convert to each other in a conditional expression.
    QObject* expected = kind == QLatin1String("category") ? static_cast<QObject*>(&category)
                      : kind == QLatin1String("tag")      ? static_cast<QObject*>(&tag)
                                                          : static_cast<QObject*>(note);

    // Without a store only the session's member changes.
    select(false, false);
    QCOMPARE(sessionCurrent(), expected);
    QCOMPARE(m_session->getCurrStore(), other);
    QCOMPARE(storeCurrent(), nullptr);

    select(true, false);
    QCOMPARE(sessionCurrent(), expected);
    QCOMPARE(m_session->getCurrStore(), store);
    QCOMPARE(storeCurrent(), expected);

    // Null clears the member and keeps the current store.
    select(true, true);
    QCOMPARE(sessionCurrent(), nullptr);
    QCOMPARE(m_session->getCurrStore(), store);

    // The store may still point to the local objects after the null call above. The session keeps
    // closed stores, so these pointers are cleared before the note is deleted and the category and
    // the tag go out of scope.
    store->setCurrCategory(nullptr);
    store->setCurrTag(nullptr);
    store->setCurrNote(nullptr);
    note->setStore(nullptr);
    delete note;
    QVERIFY(m_session->closeStore(store));
}

void TestZNoteSession::closeStoreCases()
{
    StoreWatch::LogCapture log;
    // Never handed to the session, so closeStore has to refuse it and log the reason.
    ZNoteStore loose;
    QVERIFY(!m_session->closeStore(&loose));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no such store")));

    ZNoteStore* store = m_session->loadStore(makeStoreFile(QStringLiteral("Closing")));
    QVERIFY(store);
    QVERIFY(store->loadDb());
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(store->getRootCategory()), 1);
    QSignalSpy closed(m_session, &ZNoteSession::storeClosed);
    QVERIFY(m_session->closeStore(store));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_session->storeList.contains(store));
    QVERIFY(!m_session->storeMap.values().contains(store));
    // The pointer is still good after closeStore, which closes the store but leaves the object
    // alive.
    QVERIFY(!store->isLoaded());
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(store->getRootCategory()), 0);
    // The database connection is registered under the full path of the store file.
    QVERIFY(!QSqlDatabase::connectionNames().contains(store->getStoreFileFullName()));
    QVERIFY(!m_session->closeStore(store));
}

// Two stores through their whole round, with no connection left behind.
void TestZNoteSession::twoStoresRound()
{
    QStringList files;
    QList<ZNoteStore*> stores;
    for (const QString& name : {QStringLiteral("RoundOne"), QStringLiteral("RoundTwo")}) {
        const QString file = m_dir.path() + QLatin1Char('/') + name + QStringLiteral("/index.zns");
        QDir().mkpath(QFileInfo(file).path());
        ZNoteStore* store = m_session->createStore(file);
        QVERIFY(store);
        QVERIFY(store->initDBSchema());
        QVERIFY(store->initDb(file));
        QVERIFY(store->setSetting(QStringLiteral("root_name"), name));
        files << file;
        stores << store;
    }
    ZNoteStore* one = stores.at(0);
    ZNoteStore* two = stores.at(1);
    // Kept as a string, because the swap further down replaces the database that the root category
    // is read from.
    const QString twoRoot = two->getRootCategory()->getUid();
    {
        Db db(files.at(0));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('shelf','%1','Shelf',1,1)")
                            .arg(one->getRootCategory()->getUid())));
    }
    {
        Db db(files.at(1));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('box','%1','Box',5,0)").arg(twoRoot)));
    }
    // The relation is stored in the second database and ties its Box to the Shelf of the first
    // store.
    QVERIFY(two->insertRelation(QStringLiteral("shelf"), QStringLiteral("box"), 1));

    // Opened together.
    QVERIFY(one->loadDb());
    QVERIFY(two->loadDb());

    // One forest under the super category.
    const QList<ZNoteCategory*> roots = ZNoteStore::getSuperCategory()->getChildList();
    QCOMPARE(roots.count(one->getRootCategory()), 1);
    QCOMPARE(roots.count(two->getRootCategory()), 1);
    QStringList names;
    for (ZNoteCategory* root : roots)
        names << root->getName();
    QVERIFY(names.contains(QStringLiteral("RoundOne")));
    QVERIFY(names.contains(QStringLiteral("RoundTwo")));
    ZNoteCategory* shelf = one->loadCategory(QStringLiteral("shelf"));
    QVERIFY(shelf);
    QCOMPARE(shelf->getParentCategory(), one->getRootCategory());
    // No category row names the shelf as its parent, so this one child comes from the relation.
    // Box therefore shows twice, here and below the root of its own store.
    QCOMPARE(shelf->getChildNum(), 1u);
    QCOMPARE(shelf->getChild(0)->getName(), QStringLiteral("Box"));
    QCOMPARE(shelf->getChild(0)->getStore(), two);
    QCOMPARE(two->getRootCategory()->getChild(0)->getUid(), QStringLiteral("box"));
    QCOMPARE(two->getRootCategory()->getChildList().last(), two->getTrashCategory());

    // Backed up.
    const QString backup = m_dir.path() + QStringLiteral("/round-backup");
    // Both stores go to the same chosen folder; each copy gets a subfolder named after the store's
    // own folder.
    QVERIFY(one->backupDb(backup));
    QVERIFY(two->backupDb(backup));
    QVERIFY(QFile::exists(backup + QStringLiteral("/RoundOne/index.zns")));
    QVERIFY(QFile::exists(backup + QStringLiteral("/RoundTwo/index.zns")));

    // Swapped: the second store takes a copy of its own backup with a change.
    const QString incoming = m_dir.path() + QStringLiteral("/incoming.zns");
    // changeDBFile takes away the file it is given, so it gets a copy and the backup stays.
    QVERIFY(QFile::copy(backup + QStringLiteral("/RoundTwo/index.zns"), incoming));
    {
        Db db(incoming, QStringLiteral("incoming"));
        QVERIFY(db.exec(QStringLiteral("UPDATE setting SET value='RoundTwo swapped' WHERE key='root_name'")));
    }
    QCOMPARE(two->changeDBFile(incoming), 0);
    QCOMPARE(two->getRootCategory()->getName(), QStringLiteral("RoundTwo swapped"));
    // The copy carries the same root_id, so the swap changes the name but not the uid.
    QCOMPARE(two->getRootCategory()->getUid(), twoRoot);
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(two->getRootCategory()), 1);
    QVERIFY(QFile::exists(files.at(1) + QStringLiteral(".bak")));
    // Fetched again after the swap: the relation was there before the backup, so the swapped file
    // brings it along.
    QCOMPARE(shelf->fetchSubCategorys(), 1u);
    QCOMPARE(shelf->getChild(0)->getName(), QStringLiteral("Box"));

    // Closed.
    QVERIFY(m_session->closeStore(one));
    QVERIFY(m_session->closeStore(two));
    for (const QString& file : files)
        QVERIFY(!QSqlDatabase::connectionNames().contains(file));
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(one->getRootCategory()), 0);
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(two->getRootCategory()), 0);
    // Closed stores are kept by the session; their objects stay usable.
    QCOMPARE(shelf->getName(), QStringLiteral("Shelf"));
}

// Runs the tests with a QCoreApplication and no GUI. The moc file has to be included below,
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestZNoteSession)
#include "tst_znotesession.moc"
