#include "cloudfixture.h"

#include "zcloudstoragedesc.h"
#include "zlogcapture.h"

#include <QSignalSpy>

// The storage manager's registry: plug-ins, descriptors, accounts and storages.
class TestZcsManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void singleton();
    void duplicateProviderKeepsFirst();
    void descriptorsAskedOnce();
    void unknownProvider();
    void refusingOrSilentPlugin_data();
    void refusingOrSilentPlugin();
    void storageByDisplayNameMadeOnce();
    void storageByRenamedDisplayName();
    void storageUnavailableIsAskedAgain();
    void storageByProviderAndUid();
    void addCloudStorage_data();
    void addCloudStorage();
    void addStorageWithoutRecord();
    void removeCloudStorage();
    void checkAvailable_data();
    void checkAvailable();
    void statusSlots();

private:
    CloudFixture* f = nullptr;
};

void TestZcsManager::init()
{
    // QtTest calls init() before each data row as well, so the absolute message and upload counts
    // below start from a new fixture.
    f = new CloudFixture;
}

void TestZcsManager::cleanup()
{
    delete f;
    f = nullptr;
}

void TestZcsManager::singleton()
{
    ZcsManager* one = ZcsManager::getInstance();
    QVERIFY(one);
    QCOMPARE(ZcsManager::getInstance(), one);
    QVERIFY(!one->parent());
    QCOMPARE(one->etag, QString());
}

void TestZcsManager::duplicateProviderKeepsFirst()
{
    ZLogCapture log;
    f->manager->registerCloudStorage(QStringLiteral("uid-1"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("uid-2"), QStringLiteral("Box"));
    QCOMPARE(f->manager->providers.value(QStringLiteral("Box")), QStringLiteral("uid-1"));
    QCOMPARE(f->manager->providers.size(), 1);
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("registerCloudStorage: \"Box\"")));
}

void TestZcsManager::descriptorsAskedOnce()
{
    // Registered out of alphabetical order, which lets the checks below show that the list comes
    // back sorted by provider name.
    const QStringList names = {QStringLiteral("Dropbox"), QStringLiteral("BaiduPCS"), QStringLiteral("Box")};
    for (const QString& name : names) {
        f->addProvider(QStringLiteral("p-") + name, name);
        f->manager->registerCloudStorage(QStringLiteral("p-") + name, name);
    }
    const QList<ZCloudStorageDesc*> first = f->manager->getCloudStorageDescList();
    QCOMPARE(first.size(), 3);
    QCOMPARE(first.at(0)->name, QStringLiteral("BaiduPCS"));
    QCOMPARE(first.at(1)->name, QStringLiteral("Box"));
    QCOMPARE(first.at(2)->name, QStringLiteral("Dropbox"));
    QCOMPARE(first.at(1)->icon, QStringLiteral(":/Box.png"));
    QVERIFY(first.at(1)->flag);

    // The same pointers come back in the list and by name: the manager holds on to the descriptors
    // and makes no second set.
    QCOMPARE(f->manager->getCloudStorageDescList(), first);
    QCOMPARE(f->manager->getCloudStorageDesc(QStringLiteral("Box")), first.at(1));
    for (const QString& name : names)
        QCOMPARE(f->host.messageCount(QStringLiteral("p-") + name, QStringLiteral("desc")), 1);
}

void TestZcsManager::unknownProvider()
{
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    QVERIFY(!f->manager->newCloudStorageByProvider(QStringLiteral("Nope")));
    // An unregistered name has no plug-in to ask, so not even the registered one receives a
    // message.
    QVERIFY(f->host.messages().isEmpty());
    QVERIFY(!f->manager->getCloudStorageDesc(QStringLiteral("Nope")));
    QVERIFY(f->manager->descs.isEmpty());
}

void TestZcsManager::refusingOrSilentPlugin_data()
{
    QTest::addColumn<bool>("refusing");
    QTest::newRow("refusing") << true;
    QTest::newRow("stores nothing") << false;
}

void TestZcsManager::refusingOrSilentPlugin()
{
    QFETCH(bool, refusing);
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    if (refusing)
        f->host.setRefusing(QStringLiteral("p-box"), true);
    else
        f->host.setSilent(QStringLiteral("p-box"), true);
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));

    // A failure is not remembered: both calls reach the plug-in, giving two "desc" messages, and
    // descs stays empty.
    QVERIFY(!f->manager->getCloudStorageDesc(QStringLiteral("Box")));
    QVERIFY(!f->manager->getCloudStorageDesc(QStringLiteral("Box")));
    QVERIFY(f->manager->descs.isEmpty());
    QCOMPARE(f->host.messageCount(QStringLiteral("p-box"), QStringLiteral("desc")), 2);
    QVERIFY(!f->manager->newCloudStorageByProvider(QStringLiteral("Box")));
    // The list leaves out a provider without a descriptor, so callers do not meet a null pointer
    // in its place.
    QVERIFY(f->manager->getCloudStorageDescList().isEmpty());
}

void TestZcsManager::storageByDisplayNameMadeOnce()
{
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    ZCloudStorageUser* record = f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), QStringLiteral("42"));

    ZCloudStorage* storage = f->manager->getCloudStorage(QStringLiteral("work"));
    QVERIFY(storage);
    // The second lookup returns the storage made by the first, so "newinstance" is sent once.
    QCOMPARE(f->manager->getCloudStorage(QStringLiteral("work")), storage);
    QCOMPARE(f->host.messageCount(QStringLiteral("p-box"), QStringLiteral("newinstance")), 1);
    // The link runs both ways: the storage reads its tokens from the filed record, and the record
    // leads back to the storage.
    QCOMPARE(storage->user, record);
    QCOMPARE(record->storage, storage);
    QCOMPARE(storage->getUserToken(), QStringLiteral("tok-work"));
    QCOMPARE(f->manager->storages, QList<ZCloudStorage*>({storage}));
    auto* dir = qobject_cast<ZDirCloudStorage*>(storage);
    QCOMPARE(dir->minTimeOut(), 10);
    QCOMPARE(dir->maxTimeOut(), 60);
    QVERIFY(!f->manager->getCloudStorage(QStringLiteral("nobody")));
}

void TestZcsManager::storageByRenamedDisplayName()
{
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    ZCloudStorageUser* record = f->addAccount(QStringLiteral("old"), QStringLiteral("Box"), QStringLiteral("42"));
    // One record now sits under the keys "old" and "alias" while its display name says "new", so
    // no key matches the lookup below and it has to go by the name in the record.
    f->manager->accounts.insert(QStringLiteral("alias"), record);
    record->displayName = QStringLiteral("new");

    ZCloudStorage* storage = f->manager->getCloudStorage(QStringLiteral("new"));
    QVERIFY(storage);
    // The lookup also repairs the map: both outdated keys are gone and the record is filed once,
    // under its current name.
    QCOMPARE(f->manager->accounts.keys(), QStringList({QStringLiteral("new")}));
    QCOMPARE(f->manager->accounts.value(QStringLiteral("new")), record);
}

void TestZcsManager::storageUnavailableIsAskedAgain()
{
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->host.setRefusing(QStringLiteral("p-box"), true);
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    ZCloudStorageUser* record = f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), QStringLiteral("42"));

    QVERIFY(!f->manager->getCloudStorage(QStringLiteral("work")));
    QVERIFY(!f->manager->getCloudStorage(QStringLiteral("work")));
    // Each failed lookup sends its own "newinstance", and nothing half-made is left in the record
    // or the list.
    QCOMPARE(f->host.messageCount(QStringLiteral("p-box"), QStringLiteral("newinstance")), 2);
    QVERIFY(!record->storage);
    QVERIFY(f->manager->storages.isEmpty());

    f->host.setRefusing(QStringLiteral("p-box"), false);
    QVERIFY(f->manager->getCloudStorage(QStringLiteral("work")));
}

void TestZcsManager::storageByProviderAndUid()
{
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->addProvider(QStringLiteral("p-dbx"), QStringLiteral("Dropbox"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-dbx"), QStringLiteral("Dropbox"));
    f->host.setRefusing(QStringLiteral("p-box"), true);
    // Both accounts carry the uid "7", so the uid alone cannot decide. Box's plug-in refuses, and
    // the Box lookup must then yield null and not slip over to the Dropbox account.
    f->addAccount(QStringLiteral("a-box"), QStringLiteral("Box"), QStringLiteral("7"));
    ZCloudStorageUser* dropbox = f->addAccount(QStringLiteral("b-dropbox"), QStringLiteral("Dropbox"), QStringLiteral("7"));

    QVERIFY(!f->manager->getCloudStorage(QStringLiteral("Box"), QStringLiteral("7")));
    ZCloudStorage* storage = f->manager->getCloudStorage(QStringLiteral("Dropbox"), QStringLiteral("7"));
    QVERIFY(storage);
    QCOMPARE(storage->user, dropbox);
    QCOMPARE(f->manager->getCloudStorage(QStringLiteral("Dropbox"), QStringLiteral("7")), storage);
    QVERIFY(!f->manager->getCloudStorage(QStringLiteral("Dropbox"), QStringLiteral("8")));
}

void TestZcsManager::addCloudStorage_data()
{
    // listed puts the storage into the manager and binds it to its record beforehand, known files
    // an account beforehand; uploads and accounts are the totals expected after both calls.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<int>("accounts");

    // Each row adds the storage twice.
    QTest::newRow("new account") << false << false << false << 1 << 1;
    // Without force, in the row above, the second call finds the storage listed and does nothing,
    // hence one upload; with force each call uploads, hence two.
    QTest::newRow("new account forced") << false << false << true << 2 << 1;
    QTest::newRow("listed, not forced") << true << true << false << 0 << 1;
    QTest::newRow("listed, forced") << true << true << true << 2 << 1;
    // The first call lists the storage and uploads, the second is skipped, and the account total
    // stays at 1 because the existing record is reused.
    QTest::newRow("known account, new storage") << false << true << false << 1 << 1;
}

void TestZcsManager::addCloudStorage()
{
    QFETCH(bool, listed);
    QFETCH(bool, known);
    QFETCH(bool, force);
    QFETCH(int, uploads);
    QFETCH(int, accounts);

    ZCloudStorageUser* record = nullptr;
    if (known)
        record = f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), QStringLiteral("42"));
    ZDirCloudStorage* storage = f->makeStorage(QStringLiteral("Box"));
    if (listed) {
        // Bound and listed before; the provider then refreshes its tokens.
        f->manager->storages << storage;
        storage->user = record;
        record->storage = storage;
    }
    // When the storage was bound above, these setters write straight into the filed record.
    // Otherwise the first of them makes a separate record for the storage, and for a known account
    // two records for "work" then exist side by side.
    storage->setUserUid(QStringLiteral("42"));
    storage->setDisplayName(QStringLiteral("work"));
    storage->setUserToken(QStringLiteral("fresh-token"));
    storage->setUserSecret(QStringLiteral("fresh-secret"));
    storage->setUserRefreshToken(QStringLiteral("fresh-refresh"));

    QSignalSpy status(f->manager, &ZcsManager::networkStatus);
    for (int i = 0; i < 2; ++i)
        f->manager->addCloudStorage(storage, force);

    QCOMPARE(f->uploads(), uploads);
    QCOMPARE(f->manager->storages.count(storage), 1);
    QCOMPARE(f->manager->storages.size(), 1);
    QCOMPARE(f->manager->accounts.size(), accounts);
    ZCloudStorageUser* filed = f->manager->accounts.value(QStringLiteral("work"));
    // Whichever record the storage started with, it has to end up bound to the one in the accounts
    // map.
    QCOMPARE(storage->user, filed);
    QCOMPARE(filed->storage, static_cast<ZCloudStorage*>(storage));
    // The earlier record stays in place, so pointers to it held elsewhere still lead to the
    // account; it takes over the fresh tokens, as the checks below show.
    if (known)
        QCOMPARE(filed, record);
    if (listed && !force) {
        QCOMPARE(status.count(), 0);
    } else {
        QCOMPARE(filed->token, QStringLiteral("fresh-token"));
        QCOMPARE(filed->secret, QStringLiteral("fresh-secret"));
        QCOMPARE(filed->refreshToken, QStringLiteral("fresh-refresh"));
        QVERIFY(status.count() >= 1);
        // Only the last signal is fixed: empty text and level 0, the same pair that
        // checkAvailable() reports when no storage fails.
        QCOMPARE(status.last(), QVariantList({QString(), 0}));
        QCOMPARE(f->manager->statusText, QString());
    }
}

void TestZcsManager::addStorageWithoutRecord()
{
    // No setter is called on this storage, so there is no account data to file it by.
    ZDirCloudStorage* storage = f->makeStorage(QStringLiteral("Box"));
    f->manager->addCloudStorage(storage, false);
    f->manager->addCloudStorage(nullptr, true);
    QVERIFY(f->manager->storages.isEmpty());
    QVERIFY(f->manager->accounts.isEmpty());
    QCOMPARE(f->uploads(), 1);
}

void TestZcsManager::removeCloudStorage()
{
    ZDirCloudStorage* storage = f->makeStorage(QStringLiteral("Box"));
    storage->setDisplayName(QStringLiteral("work"));
    storage->setUserUid(QStringLiteral("1"));
    f->manager->addCloudStorage(storage, false);
    ZCloudStorageUser* record = storage->user;
    QCOMPARE(f->uploads(), 1);

    // Another storage of the same provider that was not added: removal goes by the object, so
    // nothing is uploaded.
    f->manager->removeCloudStorage(f->makeStorage(QStringLiteral("Box")));
    QCOMPARE(f->uploads(), 1);
    f->manager->removeCloudStorage(storage);
    QVERIFY(f->manager->storages.isEmpty());
    QVERIFY(f->manager->accounts.isEmpty());
    QCOMPARE(f->uploads(), 2);
    // Neither the storage nor its record is freed.
    QCOMPARE(storage->user, record);
    QCOMPARE(storage->getDisplayName(), QStringLiteral("work"));
}

void TestZcsManager::checkAvailable_data()
{
    QTest::addColumn<QStringList>("providers");
    QTest::addColumn<QList<bool>>("offline");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");

    // Even without storages one signal is expected, with empty text and level 0.
    QTest::newRow("none") << QStringList() << QList<bool>() << QString() << 0;
    QTest::newRow("all well") << QStringList({"Box", "Dropbox"}) << QList<bool>({false, false}) << QString() << 0;
    // Plain names: the view that shows them escapes and colours them.
    QTest::newRow("two failing") << QStringList({"Box", "BaiduPCS", "Dropbox"}) << QList<bool>({true, false, true})
                                 << QStringLiteral("Box,Dropbox") << 1;
    QTest::newRow("same provider twice") << QStringList({"Box", "Box"}) << QList<bool>({true, true})
                                         << QStringLiteral("Box,Box") << 1;
}

void TestZcsManager::checkAvailable()
{
    QFETCH(QStringList, providers);
    // Runs parallel to providers: offline.at(i) belongs to providers.at(i), so both lists need the
    // same length.
    QFETCH(QList<bool>, offline);
    QFETCH(QString, text);
    QFETCH(int, level);

    QList<ZDirCloudStorage*> storages;
    for (int i = 0; i < providers.size(); ++i) {
        ZDirCloudStorage* storage = f->makeStorage(providers.at(i));
        storage->setOffline(offline.at(i));
        f->manager->storages << storage;
        storages << storage;
    }
    QSignalSpy status(f->manager, &ZcsManager::networkStatus);
    f->manager->checkAvailable();
    // One signal for the whole round, not one per storage; with Box and Dropbox failing out of
    // three it carries "Box,Dropbox" and 1.
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0), QVariantList({text, level}));
    QCOMPARE(f->manager->statusText, text);
    for (int i = 0; i < storages.size(); ++i) {
        // Each storage is probed once and asked nothing else; the result then sets its disabled
        // flag, so a reachable one stays enabled.
        QCOMPARE(storages.at(i)->calls(), QStringList(QStringLiteral("checkAvailable")));
        QCOMPARE(storages.at(i)->isDisabled(), offline.at(i));
    }
}

void TestZcsManager::statusSlots()
{
    QSignalSpy cloud(f->manager, &ZcsManager::cloudStatus);
    QSignalSpy network(f->manager, &ZcsManager::networkStatus);
    // Called by name through the meta-object, which works only while showCloudStatus stays a slot
    // or Q_INVOKABLE with a matching signature.
    QVERIFY(QMetaObject::invokeMethod(f->manager, "showCloudStatus", Q_ARG(QString, QStringLiteral("Syncing...")),
                                      Q_ARG(int, 1)));
    f->manager->showNetworkStatus(QStringLiteral("x"), -1);
    QCOMPARE(cloud.at(0), QVariantList({QStringLiteral("Syncing..."), 1}));
    // Text and level pass through unchanged, including the negative level.
    QCOMPARE(network.at(0), QVariantList({QStringLiteral("x"), -1}));
    // What is shown is the current status, read by views that show it.
    QCOMPARE(f->manager->statusText, QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestZcsManager)
#include "tst_zcsmanager.moc"
