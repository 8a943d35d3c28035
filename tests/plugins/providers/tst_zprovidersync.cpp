/*
 * Takes the installed provider plug-ins through the whole program path, from extension folder to
 * synchronised store, with local fakes in place of the providers and the product web service. The
 * test functions build on each other and run in the order they are declared: the first starts the
 * plug-ins, which register with the one ZcsManager, the second turns the profile's accounts into
 * storages, and the third syncs two copies of a store through each storage. The fakes, the GUI and
 * the accounts live in the fixture from initTestCase() to cleanupTestCase(). kAccounts, m_accounts
 * and kProviderPlugins are matched by index, so their order must agree.
 */
#include "baidufake.h"
#include "boxfake.h"
#include "dropboxfake.h"
#include "providerplugins.h"
#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcsmanager.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zfakenotegui.h"
#include "zfakewebservice.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include "zsecretstore.h"

#include <QtTest>

namespace {

// The same pair goes to the fake web service and into the settings file, so the program's sign-in
// matches what the service expects.
const char* const kUser = "ann";
const char* const kPassword = "pw ann";

// One account of the profile per provider.
struct Account
{
    const char* provider;
    // Also the key for getCloudStorage() and the value a store binding refers to, so the names
    // must differ from each other.
    const char* name;
};
const Account kAccounts[] = {
    {"Box", "Box of Ann"},
    {"Dropbox", "Dropbox of Ann"},
    {"BaiduPCS", "Baidu of Ann"},
};

// An extension folder as the build installs it, copied into an application
// folder of the test.
bool installExtension(const ProviderPlugin& plugin, const QString& extensions)
{
    const QString target = extensions + QLatin1Char('/') + QLatin1String(plugin.folder);
    // QFile::copy() does not overwrite and returns false if the target exists, so this works only
    // on a fresh folder. The first step that fails ends the chain.
    return QDir().mkpath(target)
           && QFile::copy(plugin.folderPath() + QStringLiteral("/extension.json"), target + QStringLiteral("/extension.json"))
           && QFile::copy(plugin.libraryPath(), target + QLatin1Char('/') + QLatin1String(plugin.library));
}

// The user signed in, as Settings.ini keeps it.
void signIn()
{
    // The path depends on the application folder, which must be set before. The values are written
    // to disk at the latest when this local is destroyed, so the file is complete on return.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/app.lastUser"), QLatin1String(kUser));
    settings.setValue(QStringLiteral("Settings/app.lastUserPasswd"), QLatin1String(kPassword));
}

// Makes one account entry of the profile. A credential the caller has no value for is passed as an
// empty string, so each entry has the same keys; the uid is derived from the provider, as in
// "uid-Box".
QVariantMap account(const char* provider, const char* name, const QString& token, const QString& refreshToken,
                    const QString& secret)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("providerType"), QStringLiteral("REST"));
    entry.insert(QStringLiteral("provider"), QLatin1String(provider));
    entry.insert(QStringLiteral("name"), QString::fromUtf8(name));
    entry.insert(QStringLiteral("token"), token);
    entry.insert(QStringLiteral("refreshToken"), refreshToken);
    entry.insert(QStringLiteral("secret"), secret);
    entry.insert(QStringLiteral("uid"), QStringLiteral("uid-") + QLatin1String(provider));
    return entry;
}

} // namespace

// The program's way to cloud storage through the installed provider
// plug-ins: the extension host loads and starts them, they register with the
// storage manager through the GUI, the profile from the product web service
// names one account per provider, and the manager makes each account's
// storage through its plug-in. Two copies of a store bound to an account in
// the profile then converge on that provider's local fake.
class TestZProviderSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void extensionsStartAndRegister();
    void profileAccountsBecomeStorages();
    void storesConverge_data();
    void storesConverge();

private:
    void serveProfile(const QVariantList& storeList);
    bool inCloud(const QString& provider, const QString& path) const;

    QTemporaryDir m_app;
    BoxFake* m_box = nullptr;
    DropboxFake* m_dropbox = nullptr;
    BaiduFake* m_baidu = nullptr;
    ZFakeWebService* m_service = nullptr;
    ZFakeNoteGui* m_gui = nullptr;
    // Filled once and sent with each profile served, so an account keeps its token through all
    // tests.
    QVariantList m_accounts;
};

void TestZProviderSync::initTestCase()
{
    // Comes first because the settings path used by signIn() is derived from it. The secrets file
    // lies in the same temporary folder and goes away with it.
    ZAppSettings::setAppDirPath(m_app.path());
    ZSecretStore::setFilePath(m_app.path() + QStringLiteral("/secrets/secrets.json"));
    const QString extensions = m_app.path() + QStringLiteral("/Extensions");
    for (const ProviderPlugin& plugin : kProviderPlugins)
        QVERIFY2(installExtension(plugin, extensions), plugin.folder);

    m_box = new BoxFake;
    m_dropbox = new DropboxFake;
    m_baidu = new BaiduFake;
    m_box->pointSettingsHere();
    m_dropbox->pointSettingsHere();
    m_baidu->pointSettingsHere();

    m_service = new ZFakeWebService(QLatin1String(kUser), QLatin1String(kPassword));
    QVERIFY(m_service->start());
    signIn();

    const QPair<QString, QString> boxTokens = m_box->issueTokens();
    // Box tokens are issued by the running fake, so that fake must exist by now. Dropbox gets a
    // token and a secret, Baidu the fixed pair its fake provides.
    m_accounts << account(kAccounts[0].provider, kAccounts[0].name, boxTokens.first, boxTokens.second, QString())
               << account(kAccounts[1].provider, kAccounts[1].name, QStringLiteral("at"), QString(), QStringLiteral("as"))
               << account(kAccounts[2].provider, kAccounts[2].name, BaiduFake::accessToken(),
                          BaiduFake::refreshToken(), QString());
    // Serves the accounts without any store binding; storesConverge() adds a binding for its own
    // store later.
    serveProfile(QVariantList());

    // The main window's part: provider registrations reach the manager.
    m_gui = new ZFakeNoteGui(ZcsManager::getInstance());
}

void TestZProviderSync::cleanupTestCase()
{
    // Undoes initTestCase() in reverse order. A failed check there returns early and leaves later
    // members null, which delete accepts.
    delete m_gui;
    delete m_service;
    delete m_baidu;
    delete m_dropbox;
    delete m_box;
}

// Replaces the whole profile, so a binding from an earlier row is gone once the next one is
// served.
void TestZProviderSync::serveProfile(const QVariantList& storeList)
{
    QVariantMap profile;
    profile.insert(QStringLiteral("CloundStorage"), m_accounts);
    profile.insert(QStringLiteral("storeList"), storeList);
    m_service->setProfile(profile);
}

// Turns a path inside the program's cloud folder into the form each fake uses.
// "/Work/revisions/3.4.zip" is looked up as "/TolvarNote/Work/revisions/3.4.zip" at Box, unchanged
// at Dropbox, and below BaiduFake::folder() for any other name.
bool TestZProviderSync::inCloud(const QString& provider, const QString& path) const
{
    if (provider == QLatin1String("Box"))
        return !m_box->idOf(QStringLiteral("/TolvarNote") + path).isEmpty();
    if (provider == QLatin1String("Dropbox"))
        return m_dropbox->nodes.contains(path);
    return m_baidu->nodes.contains(BaiduFake::folder() + path);
}

void TestZProviderSync::extensionsStartAndRegister()
{
    ZExtensionManager* extensions = ZExtensionManager::getInstance();
    // Loading and starting are separate steps; registrations are expected only from the second,
    // and the GUI that records them was made in initTestCase().
    QCOMPARE(extensions->loadAllExtensions(), 3);
    extensions->startupAllExtensions();

    ZcsManager* manager = ZcsManager::getInstance();
    QStringList registrations;
    for (const ProviderPlugin& plugin : kProviderPlugins) {
        ZExtension* ext = extensions->getExtensionById(QLatin1String(plugin.id));
        QVERIFY2(ext, plugin.id);
        QCOMPARE(ext->getStatus(), int(ZExtension::Running));
        QCOMPARE(manager->providers.value(QLatin1String(plugin.provider)), QLatin1String(plugin.id));
        registrations << QStringLiteral("registCloudStorage %1 %2").arg(plugin.id, plugin.provider);
    }
    QStringList calls = m_gui->calls();
    // Both lists are sorted, so the test asks that each plug-in registers exactly once but not in
    // which order they start.
    calls.sort();
    registrations.sort();
    QCOMPARE(calls, registrations);

    // The account dialogs' descriptors, one per provider, from the plug-ins.
    QStringList names;
    for (ZCloudStorageDesc* desc : manager->getCloudStorageDescList()) {
        names << desc->name;
        QVERIFY(desc->flag);
        QVERIFY(!QImage(desc->icon).isNull());
    }
    names.sort();
    QCOMPARE(names, QStringList({"BaiduPCS", "Box", "Dropbox"}));
}

void TestZProviderSync::profileAccountsBecomeStorages()
{
    ZcsManager* manager = ZcsManager::getInstance();
    // Reads the profile served in initTestCase(), so the manager now knows the three accounts by
    // name.
    QVERIFY(manager->loadProfileSetting());
    QCOMPARE(manager->accounts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // One index picks the plug-in, the account and its token. With the tables in different
        // orders, a correct storage would be compared with the wrong class.
        const ProviderPlugin& plugin = kProviderPlugins[i];
        ZCloudStorage* storage = manager->getCloudStorage(QString::fromUtf8(kAccounts[i].name));
        QVERIFY2(storage, kAccounts[i].name);
        QCOMPARE(storage->metaObject()->className(), plugin.storageClass);
        QCOMPARE(storage->getProvider(), QLatin1String(plugin.provider));
        QCOMPARE(storage->getDisplayName(), QString::fromUtf8(kAccounts[i].name));
        QCOMPARE(storage->getUserToken(), m_accounts.at(i).toMap().value(QStringLiteral("token")).toString());
        QVERIFY(manager->storages.contains(storage));
        // The account keeps its one storage.
        QCOMPARE(manager->getCloudStorage(QString::fromUtf8(kAccounts[i].name)), storage);
    }
}

void TestZProviderSync::storesConverge_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < 3; ++i)
        QTest::newRow(kAccounts[i].provider) << i;
}

void TestZProviderSync::storesConverge()
{
    QFETCH(int, index);
    const QString provider = QLatin1String(kAccounts[index].provider);
    const QString name = QString::fromUtf8(kAccounts[index].name);

    QTemporaryDir dir;
    ZSyncScenario scenario(dir.filePath(QStringLiteral("copies")));
    QVERIFY(scenario.ok());

    // The profile binds the store to the provider's account; the session
    // reads it as it does at sign-in and on its five-minute round, and every
    // open store takes its cloud setting from it.
    QVariantMap binding;
    // The id is read from copy a only, yet the binding has to serve both copies: the checks below
    // expect the same storage in b.
    binding.insert(QStringLiteral("uid"), scenario.a()->getSetting(QStringLiteral("root_id")));
    binding.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
    binding.insert(QStringLiteral("default"), name);
    binding.insert(QStringLiteral("storagelist"), QStringList(name));
    serveProfile(QVariantList({binding}));

    ZNoteSession* session = ZNoteSession::getInstance();
    session->storeList << scenario.a() << scenario.b();
    // A failed check returns from the middle of the test. Declared after the scenario, this guard
    // runs before the scenario is destroyed, so the session, which outlives the test, is not left
    // with pointers to its stores.
    auto leave = qScopeGuard([&]() {
        session->storeList.removeAll(scenario.a());
        session->storeList.removeAll(scenario.b());
    });
    // Whatever its name suggests, this call is what brings the binding in: the folder and storages
    // checked below are expected to be set once it returns.
    session->saveAllStatDatas();

    ZCloudStorage* storage = ZcsManager::getInstance()->getCloudStorage(name);
    QVERIFY(storage);
    QCOMPARE(storage->getProvider(), provider);
    QCOMPARE(scenario.a()->cloudStorage()->folder, QStringLiteral("/Work"));
    QCOMPARE(scenario.a()->cloudStorage()->storages, QList<ZCloudStorage*>({storage}));
    QCOMPARE(scenario.b()->cloudStorage()->storages, QList<ZCloudStorage*>({storage}));

    // An account has a single storage object, so both arguments are the same one.
    QVERIFY(scenario.bind(storage, storage));
    scenario.editBothSidesAndConverge();
    // A failed check inside the scenario returns only from its own function, so the failure has to
    // be asked for here to stop this test as well.
    if (QTest::currentTestFailed())
        return;
    // Looks into the fake itself, so the row passes only if the files reached this provider's
    // cloud and the two copies did not merely agree with each other.
    QVERIFY(inCloud(provider, QStringLiteral("/Work/revisions/3.4.zip")));
    QVERIFY(inCloud(provider, QStringLiteral("/Work/revisions/summary.json")));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The types are registered before the tests run. The application folder is set later, in
    // initTestCase(), because the temporary folder belongs to the test object.
    ZCloudStorage::registerMetaTypes();
    TestZProviderSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zprovidersync.moc"
