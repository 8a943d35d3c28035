#ifndef ZCSMANAGER_H
#define ZCSMANAGER_H

#include "tolvarnotecore_global.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class QNetworkAccessManager;
class ZCloudStorage;
struct ZCloudStorageDesc;
struct ZCloudStorageUser;
class ZcsPluginHost;
class ZNoteStore;

// The process-wide registry of cloud storage: which plug-in serves which
// provider, the providers' descriptors, the user's accounts by display name
// and the storage objects made for them. It also keeps the user's profile
// (accounts and store bindings) with the product web service and carries
// the network and synchronisation status signals.
class TOLVARNOTECORE_EXPORT ZcsManager : public QObject
{
    Q_OBJECT
public:
    // Levels of cloudStatus: busy, done (shown as "Synced" whatever the
    // text) and failed (a round that did not bring the store in step).
    enum CloudStatusLevel { StatusBusy = 1, StatusDone = 2, StatusFailed = 3 };

    static ZcsManager* getInstance();
    explicit ZcsManager(QObject* parent = nullptr);

    // Provider plug-ins and storages.
    void registerCloudStorage(const QString& pluginUid, const QString& provider);
    ZCloudStorageDesc* getCloudStorageDesc(const QString& provider);
    QList<ZCloudStorageDesc*> getCloudStorageDescList();
    ZCloudStorage* newCloudStorageByProvider(const QString& provider);
    ZCloudStorage* getCloudStorage(const QString& displayName);
    ZCloudStorage* getCloudStorage(const QString& provider, const QString& uid);
    QList<ZCloudStorageUser*> getCloudStorageSettingList() const;
    void addCloudStorage(ZCloudStorage* storage, bool force);
    void removeCloudStorage(ZCloudStorage* storage);
    // Removes an account, whether or not a storage could be made for it
    // (its plug-in may be missing): its storage leaves the list, no store
    // stays bound to it and the profile is saved. Neither is freed.
    void removeAccount(ZCloudStorageUser* record);
    // Gives a storage's account a new name. An account of the table takes
    // its stores along: every store's binding in the profile (open or not)
    // names it by the new name; open stores hold the storage itself. False,
    // with nothing changed, for an empty name or one another account has.
    // Nothing is saved: whoever renames saves the profile when done.
    bool renameCloudStorage(ZCloudStorage* storage, const QString& name);
    // Whether an account other than the storage's own is known by name.
    bool isAccountName(const QString& name, const ZCloudStorage* except = nullptr) const;

    // Profile and store settings.
    bool saveProfileToCloud(const QByteArray& text);
    bool loadProfileFromCloud();
    QVariant getStoreSetting(const QString& storeName);
    // A store's binding: the entry whose "uid" is the store's root id; an
    // entry that names no store (no "uid") belongs to the store of the name
    // its folder carries. Invalid when the store has none.
    QVariant storeSettingOf(const QString& rootId, const QString& storeName) const;
    // Whether the binding of another store (another root id) holds the
    // cloud folder: a store of the same name never joins it.
    bool isFolderOfOtherStore(const QString& folder, const QString& rootId) const;
    // A cloud folder name for the store that no binding holds: the store's
    // name with "-2", "-3", ... after it.
    QString freeStoreFolder(const QString& storeName) const;
    // Tells the window that the store was not bound to the cloud folder of
    // its name, which another store's binding holds (storage: the one the
    // user chose to bind, or none). Found when binding settings are read,
    // it is told once per store and folder, once a window listens.
    void reportFolderTaken(ZNoteStore* store, ZCloudStorage* storage);
    // Replaces the store's own binding (as storeSettingOf finds it for the
    // setting's "uid"); another store's binding stays.
    void updateStoreSetting(const QString& storeName, QVariant setting);
    // Where another store in <storeFolder> is set aside when the cloud's
    // store is downloaded there: the folder with "-local" after it, or
    // "-local-2", "-local-3", ... when that is there already.
    static QString asideFolder(const QString& storeFolder);
    // Makes <parentFolder>/<cloud folder> the cloud's store, opens it in
    // the window and fills it from the cloud in the background. A store
    // already there that is the cloud's (its root id) is taken along with
    // its unsent changes; another store there is set aside whole beside it
    // (its folder renamed with "-local"), and opened again beside the
    // cloud's store when reopenAside (the user had it open). 1 when the
    // download was started, 0 for no such store, -1 when another store
    // there is open, cannot be read or set aside (nothing changed), -2 when
    // the store's folder could not be made. Failures from the set-aside on
    // are told through storeDownloadFailed, with where the store set aside
    // is.
    int downloadStoreFromCloud(const QString& storeName, const QString& parentFolder, bool reopenAside = false);

    // For tests: a download fails at the step for which fault gives true
    // on its path, as on a full disk: setting another store aside (the
    // folder it would go to), making the store's folder, creating its
    // database file.
    using DiskFault = std::function<bool(const QString& path)>;
    static void setDownloadFault(const DiskFault& fault);

    // The plug-in messenger; the extension host unless replaced.
    void setPluginHost(ZcsPluginHost* host) { m_pluginHost = host; }
    ZcsPluginHost* pluginHost() const { return m_pluginHost; }
    // A profile request that shows no progress for this long fails.
    void setRequestTimeout(int msecs) { m_requestTimeout = msecs; }
    int requestTimeout() const { return m_requestTimeout; }

    QNetworkAccessManager* networkAccessManager;
    QMap<QString, QString> providers;              // provider name -> plug-in uid
    QMap<QString, ZCloudStorageDesc*> descs;       // provider name -> descriptor
    QMap<QString, ZCloudStorageUser*> accounts;    // display name -> account record
    QList<ZCloudStorage*> storages;
    QString profileText;
    QString etag;
    QVariantList storeList;
    // The current network status, plain text (the provider names of the
    // storages that failed the availability check, or what went wrong with
    // the account); empty while all is well.
    QString statusText;
    // Whether the last profile download found the profile unchanged (304,
    // or the ETag already held): the accounts in memory are current.
    bool profileUnchanged = false;

signals:
    void networkStatus(QString desc, int flag);
    void cloudStatus(QString desc, int flag);
    // See reportFolderTaken.
    void storeFolderTaken(ZNoteStore* store, ZCloudStorage* storage);
    // A download of the cloud's store failed once it had changed something
    // (text: what failed, and where the user's own store is).
    void storeDownloadFailed(const QString& text);

public slots:
    bool loadProfileSetting();
    bool saveProfileSetting();
    int doDownloadStore(QVariant params);
    void checkAvailable();
    void showCloudStatus(const QString& text, int level);
    // Makes text (plain) the current network status and announces it.
    void showNetworkStatus(const QString& text, int level);

public:
    // The end of a synchronisation round of one store (source: its cloud
    // companion; none for work that is not a round, such as a snapshot or
    // note history download). The status says "Synced" only while no
    // store's last round failed; a failed round shows "Sync failed" until a
    // later round of that store ends well. Work without a source shows its
    // own failure and never clears a store's. A source that goes away takes
    // its failure with it.
    void reportSyncRound(QObject* source, bool failed);
    bool hasFailedRound() const { return !m_failedRounds.isEmpty(); }
    // A store bound to no storage takes no part in the status: a failure of
    // its earlier rounds no longer stands. When its round was running
    // (cut short as its last account went), the status tells the round
    // over the other stores. "No Available Cloud Storage" is said only
    // while no open store is bound to a storage.
    void reportUnboundStore(QObject* source, bool roundEnded);
    // Whether an open store is bound to a storage (one that could not be
    // had counts: its rounds fail).
    bool anyStoreBound() const;

private:
    // What the folder a store is downloaded into holds.
    enum class FolderStore { None, Own, Busy, Other };
    FolderStore folderStore(const QString& storeFolder, const QString& uid) const;
    // The folder the store was set aside in; empty when it could not be.
    QString setStoreFolderAside(const QString& storeFolder);
    // Logs and tells a download that failed at step (what failed) once it
    // had changed something; aside: where the store set aside is, if any.
    void failDownload(const QString& storeName, const QString& storeFolder, const QString& aside,
                      const QString& step);
    // Opens the store set aside beside the cloud's store, or tells where it is.
    void reopenSetAside(const QString& aside);
    int sendToPlugin(const QString& provider, const QString& message, void* userdata);
    ZCloudStorage* bindNewStorage(ZCloudStorageUser* record);
    // The names accounts are found by: the account table's keys and the
    // records' display names, as getCloudStorage finds them.
    QSet<QString> accountNames() const;
    // Takes out of every store's binding in storeList the names that are no
    // account. An open store left bound to nothing has nothing to
    // synchronise: a round of it that failed no longer stands.
    void dropUnknownBindings();
    // The open stores stop using a storage whose account went.
    void unbindOpenStores(ZCloudStorage* storage);
    // Every store's binding names the account by its new name.
    void renameBindings(const QStringList& oldNames, const QString& name);
    void releaseOwnRecord(ZCloudStorage* storage, ZCloudStorageUser* replacement);
    void reportNetworkStatus(const QString& text, int level);
    // A round of the source that failed no longer stands; nothing is shown.
    void withdrawSyncRound(QObject* source);
    static QString currentUserName();
    static QString currentPassword();

    ZcsPluginHost* m_pluginHost;
    int m_requestTimeout = 60000;
    QHash<QObject*, QMetaObject::Connection> m_failedRounds;
    // "<root id> <folder>" of the stores told that their folder is taken.
    QSet<QString> m_foldersTakenTold;
};

#endif
