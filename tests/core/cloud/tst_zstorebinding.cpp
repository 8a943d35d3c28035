#include "../store/storefixture.h"
#include "zcloudstorage.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zdircloudstorage.h"
#include "zfakehttpserver.h"
#include "zfakepluginhost.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

// Several users' stores of one name, "Work", against one cloud account:
// copy A binds its store to the cloud; every other copy starts with a store
// of its own (its own root id, categories and notes, and the journal of
// their making). A store joins the cloud folder of its name only when it is
// that folder's store; another is told of and left as it is, until its user
// takes the cloud's store or binds it under another name.
class TestZStoreBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void otherStoreNeverJoins_data();
    void otherStoreNeverJoins();
    void otherStoreBindsUnderAnotherName();

private:
    ZcsManager* manager() { return ZcsManager::getInstance(); }
    // A store "Work" of its own in <m_dir>/<copy>/Work: two categories with
    // a note each, written through the store.
    ZNoteStore* newCopy(const QString& copy, const QString& text);
    void closeCopy(ZNoteStore* store);
    // Every category of the store hangs below its root: its parent is the
    // root id or another of its categories. The categories that do not.
    static QStringList strayCategories(ZNoteStore* store);
    static QStringList bodies(ZSyncScenario& tools, ZNoteStore* store);
    // The open store of the session whose file it is.
    static ZNoteStore* openStore(const QString& file);
    // Every file of the cloud with its digest.
    QStringList cloudFiles() const;
    bool roundEndsSynced(ZSyncScenario& tools, ZNoteStore* store);

    QTemporaryDir* m_dir = nullptr;
    ZFakeHttpServer m_server;
    ZFakePluginHost m_host;
    ZDirCloudStorage* m_cloud = nullptr;
    QList<ZNoteStore*> m_copies;
};

void TestZStoreBinding::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.route("POST", QStringLiteral("/znote/put.php"), ZFakeHttpResponse::ok("ok", "text/plain"));
}

void TestZStoreBinding::init()
{
    m_dir = new QTemporaryDir;
    StoreFixture::initApp(*m_dir);
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), m_server.url().toString());
    ZAppSettings::setQuickValue(QStringLiteral("app.lastUser"), QStringLiteral("ann"));
    ZAppSettings::setQuickValue(QStringLiteral("app.lastUserPasswd"), QStringLiteral("pw"));
    manager()->setPluginHost(&m_host);
    manager()->setRequestTimeout(2000);
    manager()->storeList.clear();
    m_cloud = new ZDirCloudStorage(m_dir->filePath(QStringLiteral("cloud")), QStringLiteral("Cloud"));
    m_cloud->setDisplayName(QStringLiteral("Cloud"));
    m_cloud->setUserUid(QStringLiteral("1"));
    m_cloud->setUserToken(QStringLiteral("tok"));
    m_cloud->user->storage = m_cloud;
    manager()->accounts.insert(QStringLiteral("Cloud"), m_cloud->user);
    manager()->storages << m_cloud;
}

void TestZStoreBinding::cleanup()
{
    for (ZNoteStore* store : qAsConst(m_copies))
        closeCopy(store);
    m_copies.clear();
    ZNoteSession* session = ZNoteSession::getInstance();
    for (ZNoteStore* store : QList<ZNoteStore*>(session->storeList)) {
        session->closeStore(store);
        delete store;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    manager()->accounts.clear();
    manager()->storages.clear();
    manager()->storeList.clear();
    delete m_cloud;
    m_cloud = nullptr;
    delete m_dir;
}

ZNoteStore* TestZStoreBinding::newCopy(const QString& copy, const QString& text)
{
    const QString file = m_dir->filePath(copy + QStringLiteral("/Work/index.zns"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ZNoteStore* store = new ZNoteStore;
    if (!StoreFixture::createStore(*store, file) || !store->loadDb()) {
        delete store;
        return nullptr;
    }
    m_copies << store;
    for (const char* name : {"Travel", "Recipes"}) {
        ZNoteCategory* category = ZSyncScenario::addCategory(store, QLatin1String(name));
        if (!category
            || !ZSyncScenario::addNote(store, QLatin1String(name) + QStringLiteral(" note"),
                                       QStringLiteral("<p>%1 of %2</p>").arg(QLatin1String(name), text), category))
            return nullptr;
    }
    return store;
}

void TestZStoreBinding::closeCopy(ZNoteStore* store)
{
    store->closeDb();
    delete store;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList TestZStoreBinding::strayCategories(ZNoteStore* store)
{
    StoreFixture::Db db(store->getStoreFileFullName(), QStringLiteral("stray"));
    return db.rows(QStringLiteral("SELECT name FROM category WHERE parentUid NOT IN "
                                  "(SELECT value FROM setting WHERE key='root_id') "
                                  "AND parentUid NOT IN (SELECT uid FROM category) ORDER BY name"));
}

QStringList TestZStoreBinding::bodies(ZSyncScenario& tools, ZNoteStore* store)
{
    return tools.notesOf(store);
}

ZNoteStore* TestZStoreBinding::openStore(const QString& file)
{
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
        if (store && store->getStoreFileFullName() == file)
            return store;
    }
    return nullptr;
}

QStringList TestZStoreBinding::cloudFiles() const
{
    QStringList files;
    QDirIterator it(m_cloud->rootDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files << path.mid(m_cloud->rootDir().size()) + QLatin1Char(' ')
                     + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
    }
    files.sort();
    return files;
}

bool TestZStoreBinding::roundEndsSynced(ZSyncScenario& tools, ZNoteStore* store)
{
    QSignalSpy status(manager(), &ZcsManager::cloudStatus);
    if (!tools.sync(store))
        return false;
    return !status.isEmpty() && status.last().at(0).toString() == QLatin1String("Synced");
}

void TestZStoreBinding::otherStoreNeverJoins_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("two copies") << 2;
    QTest::newRow("three copies") << 3;
}

void TestZStoreBinding::otherStoreNeverJoins()
{
    QFETCH(int, copies);
    // A: its store bound to the cloud as the user binds it, then an edit.
    ZSyncScenario tools(m_dir->filePath(QStringLiteral("scenario")));
    QVERIFY(tools.ok());
    ZNoteStore* a = newCopy(QStringLiteral("A"), QStringLiteral("A"));
    QVERIFY(a);
    QVERIFY(a->cloudStorage()->addCloudStorage(m_cloud));
    QCOMPARE(a->cloudStorage()->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(m_cloud)), 0);
    QVERIFY(tools.settle(a));
    const QString edited = a->fetchNoteList().first()->getUid();
    QVERIFY(ZSyncScenario::editNote(a, edited, QStringLiteral("<p>edited on A</p>")));
    QVERIFY(roundEndsSynced(tools, a));
    const QString rootA = a->getSetting(QStringLiteral("root_id"));
    QCOMPARE(manager()->storeList.size(), 1);
    const QStringList aNotes = bodies(tools, a);
    const QStringList cloudBefore = cloudFiles();

    // The others: first start and sign in. Their stores are not bound; the
    // user is told, once per store; nothing of theirs reaches the cloud.
    QSignalSpy taken(manager(), &ZcsManager::storeFolderTaken);
    QList<ZNoteStore*> others;
    for (int i = 1; i < copies; ++i) {
        const QString name = QStringLiteral("copy%1").arg(i);
        ZNoteStore* other = newCopy(name, name);
        QVERIFY(other);
        QVERIFY(other->getSetting(QStringLiteral("root_id")) != rootA);
        other->loadCloudStorageSetting();
        other->loadCloudStorageSetting();
        QVERIFY(other->cloudStorage()->storages.isEmpty());
        QVERIFY(!other->cloudStorage()->isBound());
        QCOMPARE(taken.size(), i);
        QCOMPARE(taken.last().at(0).value<ZNoteStore*>(), other);
        // Binding it by hand is refused the same way.
        QVERIFY(!other->cloudStorage()->addCloudStorage(m_cloud));
        QCOMPARE(taken.size(), i + 1);
        taken.removeLast();
        QVERIFY(other->cloudStorage()->storages.isEmpty());
        QVERIFY(other->cloudStorage()->syncAll() < 0);
        QVERIFY(tools.settle(other));
        others << other;
    }
    QCOMPARE(cloudFiles(), cloudBefore);
    QCOMPARE(manager()->storeList.size(), 1);
    QCOMPARE(manager()->storeList.first().toMap().value(QStringLiteral("uid")).toString(), rootA);

    // A's next round finds its own store.
    QVERIFY(roundEndsSynced(tools, a));
    QCOMPARE(a->getSetting(QStringLiteral("root_id")), rootA);
    QCOMPARE(strayCategories(a), QStringList());
    QCOMPARE(bodies(tools, a), aNotes);

    // Each other user takes the cloud's store: theirs is set aside whole,
    // the cloud's comes down into its folder with nothing of theirs in it.
    QList<ZNoteStore*> joined;
    for (ZNoteStore* other : qAsConst(others)) {
        const QString parent = QFileInfo(other->getStoreRootPath()).absolutePath();
        const QStringList ownNotes = bodies(tools, other);
        const QString ownRoot = other->getSetting(QStringLiteral("root_id"));
        m_copies.removeAll(other);
        closeCopy(other);
        QCOMPARE(manager()->downloadStoreFromCloud(QStringLiteral("Work"), parent), 1);
        const QString file = parent + QStringLiteral("/Work/index.zns");
        QTRY_VERIFY_WITH_TIMEOUT(openStore(file), 20000);
        ZNoteStore* copy = openStore(file);
        QTRY_COMPARE_WITH_TIMEOUT(copy->getSetting(QStringLiteral("root_id")), rootA, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(bodies(tools, copy), aNotes, 20000);
        QVERIFY(tools.settle(copy));
        // As the window opens the store the download made.
        copy->loadDb();
        QCOMPARE(strayCategories(copy), QStringList());
        QCOMPARE(copy->getRootCategory()->getUid(), rootA);
        QVERIFY(roundEndsSynced(tools, copy));

        // The store set aside is the user's as it was.
        ZNoteStore aside;
        QVERIFY(aside.initDb(parent + QStringLiteral("/Work-local/index.zns")));
        QCOMPARE(aside.getSetting(QStringLiteral("root_id")), ownRoot);
        QCOMPARE(bodies(tools, &aside), ownNotes);
        aside.closeDb();
        joined << copy;
    }

    // Every copy edits a note in turn; rounds bring every copy the newest text.
    QList<ZNoteStore*> all = QList<ZNoteStore*>{a} + joined;
    for (int i = 0; i < all.size(); ++i) {
        QVERIFY(roundEndsSynced(tools, all.at(i)));
        QVERIFY(ZSyncScenario::editNote(all.at(i), edited, QStringLiteral("<p>edited on copy %1</p>").arg(i)));
        QVERIFY(roundEndsSynced(tools, all.at(i)));
    }
    for (ZNoteStore* copy : qAsConst(all))
        QVERIFY(roundEndsSynced(tools, copy));
    const QStringList newest = bodies(tools, a);
    QVERIFY2(newest.join(QLatin1Char('\n')).contains(QStringLiteral("edited on copy %1").arg(all.size() - 1)),
             qPrintable(newest.join(QLatin1Char('\n'))));
    for (ZNoteStore* copy : qAsConst(all)) {
        QCOMPARE(copy->getSetting(QStringLiteral("root_id")), rootA);
        QCOMPARE(strayCategories(copy), QStringList());
        QCOMPARE(bodies(tools, copy), newest);
    }
}

void TestZStoreBinding::otherStoreBindsUnderAnotherName()
{
    ZSyncScenario tools(m_dir->filePath(QStringLiteral("scenario")));
    QVERIFY(tools.ok());
    ZNoteStore* a = newCopy(QStringLiteral("A"), QStringLiteral("A"));
    QVERIFY(a);
    QVERIFY(a->cloudStorage()->addCloudStorage(m_cloud));
    QCOMPARE(a->cloudStorage()->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(m_cloud)), 0);
    QVERIFY(tools.settle(a));
    const QStringList aNotes = bodies(tools, a);

    ZNoteStore* b = newCopy(QStringLiteral("B"), QStringLiteral("B"));
    QVERIFY(b);
    const QStringList bNotes = bodies(tools, b);
    b->loadCloudStorageSetting();
    QVERIFY(b->cloudStorage()->storages.isEmpty());
    const QString folder = manager()->freeStoreFolder(QStringLiteral("Work"));
    QCOMPARE(folder, QStringLiteral("/Work-2"));
    // Its own name's folder is A's: never bound there.
    QVERIFY(!b->cloudStorage()->bindUnderFolder(QStringLiteral("/Work"), {m_cloud}));
    QVERIFY(b->cloudStorage()->bindUnderFolder(folder, {m_cloud}));
    QCOMPARE(b->cloudStorage()->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(m_cloud)), 0);
    QVERIFY(tools.settle(b));
    QVERIFY(QFile::exists(m_cloud->rootDir() + QStringLiteral("/Work-2/revisions/summary.json")));
    QCOMPARE(manager()->storeList.size(), 2);

    // The binding holds at the next reading of the profile.
    b->loadCloudStorageSetting();
    QCOMPARE(b->cloudStorage()->folder, folder);
    QCOMPARE(b->cloudStorage()->storages, QList<ZCloudStorage*>{m_cloud});
    a->loadCloudStorageSetting();
    QCOMPARE(a->cloudStorage()->folder, QStringLiteral("/Work"));

    QVERIFY(ZSyncScenario::editNote(b, b->fetchNoteList().first()->getUid(), QStringLiteral("<p>B again</p>")));
    QVERIFY(roundEndsSynced(tools, b));
    QVERIFY(roundEndsSynced(tools, a));
    QCOMPARE(bodies(tools, a), aNotes);
    QCOMPARE(strayCategories(a), QStringList());
    QCOMPARE(strayCategories(b), QStringList());
    QVERIFY(bodies(tools, b) != bNotes);
    QVERIFY(bodies(tools, b).join(QLatin1Char(' ')).contains(QStringLiteral("B again")));
}

QTEST_MAIN(TestZStoreBinding)
#include "tst_zstorebinding.moc"
