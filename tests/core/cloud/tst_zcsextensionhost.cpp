/*
 * Runs the chain from a plug-in library on disk to a working storage in a single test. The library
 * and a JSON descriptor are placed in a temporary application folder, the extension host loads
 * them, and starting the plug-in makes it register its provider with the storage manager. From
 * then on the manager asks the plug-in by message for a descriptor and a storage, and the test
 * uses that storage for real folder work. Loading and starting are separate steps, and requests
 * made between them must come back empty.
 */
#include "zappsettings.h"
#include "zcloudstoragedesc.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zextensionmanager.h"
#include "zfakenotegui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The storage manager reaches a real provider plug-in through the extension
// host: registration through the GUI broker, descriptors and storages.
class TestZcsExtensionHost : public QObject
{
    Q_OBJECT
private slots:
    void providerPluginEndToEnd();
};

void TestZcsExtensionHost::providerPluginEndToEnd()
{
    const QString pluginId = QStringLiteral("7e4315-a840-a368-8532-3eb8e414815a");
    QTemporaryDir app;
    ZAppSettings::setAppDirPath(app.path());
    const QString folder = app.path() + QStringLiteral("/Extensions/testprovider");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QStringLiteral(TEST_PROVIDER_DIR "/libtestprovider.so"), folder + QStringLiteral("/libtestprovider.so")));
    QFile descriptor(folder + QStringLiteral("/extension.json"));
    QVERIFY(descriptor.open(QIODevice::WriteOnly));
    descriptor.write(QStringLiteral("{ \"uid\" : \"%1\", \"name\" : \"TestDir\", \"version\" : \"1.0\", "
                                    "\"launchType\" : \"dynamiclib\", \"launchFile\" : \"libtestprovider.so\" }")
                         .arg(pluginId)
                         .toUtf8());
    // Closing flushes the buffered text, so the loader below finds a complete descriptor.
    descriptor.close();

    ZcsManager manager;
    // Built around the manager and before startup: the plug-in's registration call is recorded
    // here and also reaches manager.providers.
    ZFakeNoteGui gui(&manager);
    ZExtensionManager* extensions = ZExtensionManager::getInstance();
    QCOMPARE(extensions->loadAllExtensions(), 1);

    // Loaded but not started: the host does not deliver.
    manager.registerCloudStorage(pluginId, QStringLiteral("TestDir"));
    QVERIFY(!manager.getCloudStorageDesc(QStringLiteral("TestDir")));
    QVERIFY(!manager.newCloudStorageByProvider(QStringLiteral("TestDir")));
    // Removes the entry made by hand, so the one checked after startup can only come from the
    // plug-in itself.
    manager.providers.clear();

    extensions->startupAllExtensions();
    QCOMPARE(gui.calls(), QStringList(QStringLiteral("registCloudStorage ") + pluginId + QStringLiteral(" TestDir")));
    QCOMPARE(manager.providers.value(QStringLiteral("TestDir")), pluginId);

    const QList<ZCloudStorageDesc*> descs = manager.getCloudStorageDescList();
    QCOMPARE(descs.size(), 1);
    QCOMPARE(descs.at(0)->name, QStringLiteral("TestDir"));
    QVERIFY(descs.at(0)->flag);

    ZCloudStorageUser* record = new ZCloudStorageUser;
    record->provider = QStringLiteral("TestDir");
    record->displayName = QStringLiteral("work");
    record->token = QStringLiteral("t");
    manager.accounts.insert(QStringLiteral("work"), record);
    auto* storage = qobject_cast<ZDirCloudStorage*>(manager.getCloudStorage(QStringLiteral("work")));
    QVERIFY(storage);
    QCOMPARE(storage->user, record);
    QCOMPARE(storage->getUserToken(), QStringLiteral("t"));
    QCOMPARE(storage->maxTimeOut(), 60);
    QVERIFY(storage->checkAvailable().toBool());
    storage->requestCreateFolder(QStringLiteral("/Work"));
    const QVariantList listing = storage->requestMetadata(QStringLiteral("/")).toList();
    QCOMPARE(listing.size(), 2);
    QCOMPARE(listing.at(1).value<ZcsFileInfo*>()->path(), QStringLiteral("/Work"));
    // The listing hands over bare pointers to objects without parents, so the receiver frees them.
    for (const QVariant& item : listing)
        delete item.value<ZcsFileInfo*>();
    // The plug-in roots its storage at cloud/ below its extension folder, so the cloud path
    // "/Work" becomes the directory testprovider/cloud/Work.
    QVERIFY(QFileInfo(folder + QStringLiteral("/cloud/Work")).isDir());

    extensions->shutdownAllExtensions();
    delete storage;
    delete descs.at(0);
}

QTEST_GUILESS_MAIN(TestZcsExtensionHost)
#include "tst_zcsextensionhost.moc"
