// Store settings of the profile and the download of a store that exists
// only in the cloud.
#include "zcsmanager.h"

#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcloudstorageuser.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "ztimer.h"

#include <QDir>
#include <QTimer>

namespace {

const char kStorageList[] = "storagelist";
const char kDefault[] = "default";
// A profile comes from outside: what its names put into the log is bounded.
const int kMaxLoggedNames = 8;
const int kMaxLoggedName = 200;

QString folderOf(const QVariant& setting)
{
    return setting.toMap().value(QStringLiteral("folder")).toString();
}

// A store's cloud folder is "/" and one plain name: no separator, no NUL and
// not "." or "..", so that it can only name a folder inside its parent.
bool isPlainStoreFolder(const QString& folder)
{
    if (folder.size() < 2 || !folder.startsWith(QLatin1Char('/')))
        return false;
    const QString name = folder.mid(1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

} // namespace

QSet<QString> ZcsManager::accountNames() const
{
    QSet<QString> names;
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it) {
        if (!it.value())
            continue;
        names.insert(it.key());
        names.insert(it.value()->displayName);
    }
    return names;
}

void ZcsManager::dropUnknownBindings()
{
    const QSet<QString> known = accountNames();
    for (QVariant& setting : storeList) {
        QVariantMap map = setting.toMap();
        const QStringList names = map.value(QLatin1String(kStorageList)).toStringList();
        QStringList kept;
        QStringList dropped;
        for (const QString& name : names)
            (known.contains(name) ? kept : dropped) << name;
        const bool defaultKnown =
            !map.contains(QLatin1String(kDefault)) || known.contains(map.value(QLatin1String(kDefault)).toString());
        if (kept.size() == names.size() && defaultKnown)
            continue;
        ZLOG_WARN() << "store" << folderOf(setting).left(kMaxLoggedName)
                    << "no longer bound to storages without an account:" << dropped.size()
                    << dropped.mid(0, kMaxLoggedNames) << "kept:" << kept.size();
        // As a store's companion writes its binding: default first, and
        // neither key without a storage.
        if (kept.isEmpty()) {
            map.remove(QLatin1String(kDefault));
            map.remove(QLatin1String(kStorageList));
            for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
                if (store && store->cloudStorage() && QLatin1Char('/') + store->getStoreName() == folderOf(setting))
                    withdrawSyncRound(store->cloudStorage());
            }
        } else {
            if (!defaultKnown)
                map.insert(QLatin1String(kDefault), kept.first());
            map.insert(QLatin1String(kStorageList), kept);
        }
        setting = map;
    }
}

void ZcsManager::renameBindings(const QStringList& oldNames, const QString& name)
{
    for (QVariant& setting : storeList) {
        QVariantMap map = setting.toMap();
        const QStringList names = map.value(QLatin1String(kStorageList)).toStringList();
        QStringList renamed;
        for (const QString& bound : names) {
            const QString now = oldNames.contains(bound) ? name : bound;
            if (!renamed.contains(now))
                renamed << now;
        }
        const bool listRenamed = renamed != names;
        const bool defaultRenamed =
            map.contains(QLatin1String(kDefault)) && oldNames.contains(map.value(QLatin1String(kDefault)).toString());
        if (!listRenamed && !defaultRenamed)
            continue;
        if (listRenamed)
            map.insert(QLatin1String(kStorageList), renamed);
        if (defaultRenamed)
            map.insert(QLatin1String(kDefault), name);
        setting = map;
    }
}

bool ZcsManager::anyStoreBound() const
{
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
        ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
        if (companion && companion->isBound())
            return true;
    }
    return false;
}

void ZcsManager::unbindOpenStores(ZCloudStorage* storage)
{
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
        ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
        if (companion && companion->storages.removeAll(storage) > 0)
            ZLOG_INFO() << "store" << store->getStoreName() << "no longer uses" << storage->getDisplayName();
    }
}

QVariant ZcsManager::getStoreSetting(const QString& storeName)
{
    const QString folder = QStringLiteral("/") + storeName;
    for (const QVariant& setting : qAsConst(storeList)) {
        if (folderOf(setting) == folder)
            return setting;
    }
    return QVariant();
}

void ZcsManager::updateStoreSetting(const QString& storeName, QVariant setting)
{
    const QVariant old = getStoreSetting(storeName);
    if (old.isValid())
        storeList.removeAll(old);
    storeList.append(setting);
    saveProfileSetting();
}

int ZcsManager::downloadStoreFromCloud(const QString& storeName, const QString& parentFolder)
{
    const QVariant setting = getStoreSetting(storeName);
    if (!setting.isValid()) {
        ZLOG_ERROR() << "no such Store:" << storeName;
        return 0;
    }
    const QString folder = folderOf(setting);
    if (!isPlainStoreFolder(folder)) {
        ZLOG_WARN() << "invalid store folder:" << folder;
        return 0;
    }

    const QString base = parentFolder.isEmpty() ? ZAppSettings::folderPath(ZAppSettings::UserData) : parentFolder;
    const QString storeFolder = base + folder;
    QDir dir;
    if (!dir.exists(storeFolder))
        dir.mkpath(storeFolder);
    for (const char* sub : {"/notes", "/revisions", "/thumbnails"}) {
        const QString path = storeFolder + QLatin1String(sub);
        if (!dir.exists(path))
            dir.mkpath(path);
    }

    const QString storeFile = storeFolder + QStringLiteral("/index.zns");
    ZLOG_DEBUG() << "storeFile:" << storeFile;
    QVariantMap params;
    params.insert(QStringLiteral("storeName"), storeName);
    params.insert(QStringLiteral("storeFile"), storeFile);
    ZTimer::singleShotP(1, this, "doDownloadStore", params);
    return 1;
}

int ZcsManager::doDownloadStore(QVariant params)
{
    const QVariantMap map = params.toMap();
    if (map.isEmpty()) {
        ZLOG_DEBUG() << "invokePara isEmpty";
        return -1;
    }
    const QString storeFile = map.value(QStringLiteral("storeFile")).toString();
    ZNoteStore* store = ZNoteSession::getInstance()->createStore(storeFile);
    if (!store) {
        ZLOG_ERROR() << "create store:" << storeFile;
        return -1;
    }
    if (!store->initDBSchema(QString())) {
        ZLOG_ERROR() << "store tables not made:" << storeFile;
        return -1;
    }
    store->initDb(storeFile);
    QTimer::singleShot(0, store, SLOT(loadCloudStorageSetting()));
    QTimer::singleShot(1300, store, SLOT(downloadAll()));
    return 0;
}
