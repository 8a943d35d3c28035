#ifndef CLOUDFIXTURE_H
#define CLOUDFIXTURE_H

#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zdircloudstorage.h"
#include "zfakehttpserver.h"
#include "zfakepluginhost.h"

#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include "zsecretstore.h"

#include <QtTest>

// A fresh storage manager per test, its plug-ins answered by a fake host
// whose providers make directory storages, and the product web service
// played by a fake server on 127.0.0.1 that accepts every profile upload.
class CloudFixture
{
public:
    CloudFixture()
    {
        QVERIFY(server.start());
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
        ZAppSettings::setAppDirPath(dir.path());
        // Remembered passwords go to a secret store of the test's own.
        ZSecretStore::setFilePath(dir.path() + QStringLiteral("/secrets/secrets.json"));
        setCredentials(QStringLiteral("ann"), QStringLiteral("pw"));
        server.route("POST", QStringLiteral("/znote/put.php"), ZFakeHttpResponse::ok("ok", "text/plain"));
        manager = new ZcsManager;
        manager->setPluginHost(&host);
        manager->setRequestTimeout(2000);
    }
    ~CloudFixture()
    {
        // The manager owns its storages and never frees them; the test does.
        QSet<ZCloudStorageUser*> records;
        for (ZCloudStorageUser* record : qAsConst(manager->accounts))
            records.insert(record);
        for (ZCloudStorage* storage : qAsConst(made)) {
            if (storage->user && records.contains(storage->user))
                storage->user = nullptr;
            delete storage;
        }
        qDeleteAll(records);
        qDeleteAll(manager->descs);
        delete manager;
        ZSecretStore::setFilePath(QString());
    }

    // The signed-in user as an older Settings.ini kept it (the password is
    // moved to the secret store when it is read) and as the quick reads keep it.
    static void setCredentials(const QString& user, const QString& password)
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.lastUser"), user);
        settings.setValue(QStringLiteral("Settings/app.lastUserPasswd"), password);
        settings.sync();
        ZAppSettings::setQuickValue(QStringLiteral("app.lastUser"), user);
        ZAppSettings::setQuickValue(QStringLiteral("app.lastUserPasswd"), password);
    }
    // Adds a provider plug-in whose storages are directory storages.
    void addProvider(const QString& uid, const QString& provider)
    {
        host.addPlugin(uid, provider, [this, provider]() { return makeStorage(provider); },
                       QStringLiteral(":/") + provider + QStringLiteral(".png"));
    }
    ZDirCloudStorage* makeStorage(const QString& provider)
    {
        ZDirCloudStorage* storage = new ZDirCloudStorage(dir.filePath(provider), provider);
        made << storage;
        return storage;
    }
    // An account record filed with the manager, without a storage.
    ZCloudStorageUser* addAccount(const QString& name, const QString& provider, const QString& uid)
    {
        ZCloudStorageUser* record = new ZCloudStorageUser;
        record->providerType = QStringLiteral("REST");
        record->provider = provider;
        record->uid = uid;
        record->displayName = name;
        record->token = QStringLiteral("tok-") + name;
        manager->accounts.insert(name, record);
        return record;
    }
    int uploads() const { return server.requestsTo(QStringLiteral("/znote/put.php")).size(); }

    QTemporaryDir dir;
    ZFakeHttpServer server;
    ZFakePluginHost host;
    ZcsManager* manager = nullptr;
    QList<ZCloudStorage*> made;
};

#endif
