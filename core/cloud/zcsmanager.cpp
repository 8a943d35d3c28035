/*
 * Ties accounts, storages and provider plug-ins together and turns their results into status
 * signals. A provider name leads to a plug-in uid, and the plug-in answers a message by writing an
 * object through a pointer. A storage made this way is bound to an account record, each pointing
 * at the other, and is reused from that record at later lookups. Adding or removing an account
 * changes the table first and saves the profile last. Failed rounds are kept per source, so one
 * store's success does not hide another's failure.
 */
#include "zcsmanager.h"

#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcsextensionhost.h"
#include "zlog.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

ZcsManager* ZcsManager::getInstance()
{
    static ZcsManager* instance = nullptr;
    if (!instance)
        instance = new ZcsManager;
    return instance;
}

ZcsManager::ZcsManager(QObject* parent)
    : QObject(parent), networkAccessManager(new QNetworkAccessManager),
      m_pluginHost(ZcsExtensionHost::getInstance())
{
    ZCloudStorage::registerMetaTypes();
}

void ZcsManager::registerCloudStorage(const QString& pluginUid, const QString& provider)
{
    ZLOG_DEBUG() << "registerCloudStorage:" << provider;
    // The first plug-in to register a provider keeps it; a later registration under the same name
    // changes nothing.
    if (!providers.contains(provider))
        providers.insert(provider, pluginUid);
}

// Callers pass the address of a local pointer that starts as null, carried in the QVariant as
// void*. They read it right after the call, so the answer has to be written before this returns. A
// result of 0 does not prove that an object was written.
int ZcsManager::sendToPlugin(const QString& provider, const QString& message, void* userdata)
{
    if (!m_pluginHost)
        return -1;
    QMap<QString, QVariant> args;
    args.insert(QStringLiteral("userdata"), QVariant::fromValue(userdata));
    return m_pluginHost->sendMessageById(providers.value(provider), message, args);
}

ZCloudStorageDesc* ZcsManager::getCloudStorageDesc(const QString& provider)
{
    auto hit = descs.constFind(provider);
    if (hit != descs.constEnd())
        return hit.value();

    ZCloudStorageDesc* desc = nullptr;
    if (sendToPlugin(provider, QStringLiteral("desc"), &desc) != 0)
        return nullptr;
    // Only a descriptor that was really obtained is cached, so a provider that gave none is asked
    // again at the next call.
    if (desc)
        descs.insert(provider, desc);
    return desc;
}

QList<ZCloudStorageDesc*> ZcsManager::getCloudStorageDescList()
{
    // With three providers and two cached descriptors, 2 < 3 starts the loop; the cached two are
    // answered from descs and only the third costs a message.
    if (descs.size() < providers.size()) {
        const QStringList names = providers.keys();
        for (const QString& name : names)
            getCloudStorageDesc(name);
    }
    return descs.values();
}

ZCloudStorage* ZcsManager::newCloudStorageByProvider(const QString& provider)
{
    if (!providers.contains(provider))
        return nullptr;
    ZCloudStorage* storage = nullptr;
    if (sendToPlugin(provider, QStringLiteral("newinstance"), &storage) != 0)
        return nullptr;
    return storage;
}

// Frees the record a storage made for itself before it is bound to an
// account's record; a record filed in the account table stays.
void ZcsManager::releaseOwnRecord(ZCloudStorage* storage, ZCloudStorageUser* replacement)
{
    ZCloudStorageUser* own = storage->user;
    if (!own || own == replacement)
        return;
    // A filed record can still be reached through the table, so only the links between it and the
    // storage are cut; deleting it would leave a dangling pointer in accounts.
    for (ZCloudStorageUser* filed : qAsConst(accounts)) {
        if (filed == own) {
            own->storage = nullptr;
            storage->user = nullptr;
            return;
        }
    }
    storage->user = nullptr;
    delete own;
}

// Makes a storage for an account that has none and binds the two.
ZCloudStorage* ZcsManager::bindNewStorage(ZCloudStorageUser* record)
{
    ZCloudStorage* storage = newCloudStorageByProvider(record->provider);
    if (!storage)
        return nullptr;
    // Has to run before storage->user is overwritten, since the record to free is found through
    // that pointer.
    releaseOwnRecord(storage, record);
    storage->user = record;
    record->storage = storage;
    storage->setTimeOutSetting(10, 60);
    if (!storages.contains(storage))
        storages.append(storage);
    return storage;
}

// Looks under the table key first, then by the records' displayName, which can differ from the
// key. A record filed as "a" but displayed as "b" is missed by the key "b", found by its field,
// taken out under every old key and filed again as "b", so the next lookup hits directly.
ZCloudStorage* ZcsManager::getCloudStorage(const QString& displayName)
{
    ZCloudStorageUser* record = accounts.value(displayName);
    if (!record) {
        for (ZCloudStorageUser* candidate : qAsConst(accounts)) {
            if (candidate && candidate->displayName == displayName) {
                record = candidate;
                break;
            }
        }
        if (!record)
            return nullptr;
        for (auto it = accounts.begin(); it != accounts.end();) {
            if (it.value() == record)
                it = accounts.erase(it);
            else
                ++it;
        }
        accounts.insert(displayName, record);
    }
    if (record->storage)
        return record->storage;
    return bindNewStorage(record);
}

ZCloudStorage* ZcsManager::getCloudStorage(const QString& provider, const QString& uid)
{
    for (ZCloudStorageUser* record : qAsConst(accounts)) {
        if (!record || record->uid != uid || record->provider != provider)
            continue;
        if (record->storage)
            return record->storage;
        // When no storage can be made for this record, the search goes on to any other record with
        // the same provider and uid.
        if (ZCloudStorage* storage = bindNewStorage(record))
            return storage;
    }
    return nullptr;
}

QList<ZCloudStorageUser*> ZcsManager::getCloudStorageSettingList() const
{
    return accounts.values();
}

// A storage whose provider and uid match an account takes over that account's record; otherwise
// its own record is filed as a new account. With force, a storage already listed goes through this
// again, which brings the account's tokens up to date.
void ZcsManager::addCloudStorage(ZCloudStorage* storage, bool force)
{
    if (!storage)
        return;
    if (storages.contains(storage) && !force)
        return;

    ZCloudStorageUser* known = nullptr;
    const QString uid = storage->getUserUid();
    const QString provider = storage->getProvider();
    for (ZCloudStorageUser* record : qAsConst(accounts)) {
        if (record && record->uid == uid && record->provider == provider) {
            known = record;
            break;
        }
    }

    if (known) {
        // Read before the rebinding below: afterwards storage->user is this same record, and the
        // one the storage came with may be deleted.
        known->token = storage->getUserToken();
        known->secret = storage->getUserSecret();
        known->refreshToken = storage->getUserRefreshToken();
        if (storage->user != known) {
            // The storage's own record gives way to the account's; the
            // storage it bound before no longer holds it.
            if (known->storage && known->storage != storage && known->storage->user == known)
                known->storage->user = nullptr;
            releaseOwnRecord(storage, known);
            storage->user = known;
        }
        known->storage = storage;
        if (!storages.contains(storage))
            storages.append(storage);
    } else if (storage->user) {
        if (!storages.contains(storage))
            storages.append(storage);
        accounts.insert(storage->user->displayName, storage->user);
    }

    if (saveProfileSetting()) {
        statusText.clear();
        emit networkStatus(statusText, 0);
    }
}

void ZcsManager::removeCloudStorage(ZCloudStorage* storage)
{
    if (!storage || !storages.contains(storage))
        return;
    storages.removeAll(storage);
    // Its account, under whatever name it was filed.
    const QString name = storage->getDisplayName();
    // The account must be out of the table before dropUnknownBindings runs, because that tells a
    // stale binding by its name no longer being an account's.
    for (auto it = accounts.begin(); it != accounts.end();) {
        if (it.key() == name || (storage->user && it.value() == storage->user))
            it = accounts.erase(it);
        else
            ++it;
    }
    // No store stays bound to the account: those open stop using it now, and
    // the profile that goes up holds neither the account nor its bindings.
    dropUnknownBindings();
    unbindOpenStores(storage);
    if (!saveProfileSetting())
        ZLOG_WARN() << "removed storage not saved in the profile:" << storage->getDisplayName();
}

void ZcsManager::removeAccount(ZCloudStorageUser* record)
{
    if (!record)
        return;
    // Record and storage must point at each other here: removeCloudStorage erases the account in
    // storage->user, which could otherwise be a different one, and it does nothing for a storage
    // that is not listed.
    if (record->storage && record->storage->user == record && storages.contains(record->storage)) {
        removeCloudStorage(record->storage);
        return;
    }
    // No storage listed for it (none could be made): the account alone goes.
    bool filed = false;
    for (auto it = accounts.begin(); it != accounts.end();) {
        if (it.value() == record) {
            it = accounts.erase(it);
            filed = true;
        } else {
            ++it;
        }
    }
    if (!filed)
        return;
    dropUnknownBindings();
    if (record->storage)
        unbindOpenStores(record->storage);
    if (!saveProfileSetting())
        ZLOG_WARN() << "removed account not saved in the profile:" << record->displayName;
}

// Checks both the key and the displayName because getCloudStorage finds accounts by either. The
// storage's own record is skipped under each of its keys, so a name it already holds is no clash.
bool ZcsManager::isAccountName(const QString& name, const ZCloudStorage* except) const
{
    const ZCloudStorageUser* own = except ? except->user : nullptr;
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it) {
        if (!it.value() || (own && it.value() == own))
            continue;
        if (it.key() == name || it.value()->displayName == name)
            return true;
    }
    return false;
}

bool ZcsManager::renameCloudStorage(ZCloudStorage* storage, const QString& name)
{
    if (!storage)
        return false;
    const QString old = storage->getDisplayName();
    if (name == old)
        return true;
    // An empty name, or another account's, would bind stores to nothing or
    // to the wrong account.
    if (name.trimmed().isEmpty() || isAccountName(name, storage))
        return false;
    QStringList oldNames;
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it) {
        if (storage->user && it.value() == storage->user)
            oldNames << it.key();
    }
    storage->setDisplayName(name);
    // A storage of no account yet (being authorised) has no stores.
    if (oldNames.isEmpty())
        return true;
    // Bindings may use the displayed name as well as the key. An account filed as "a", displayed
    // as "b" and renamed to "c" gives the old names "a" and "b", and bindings under both become
    // "c". The displayed name is left out when another account answers to it.
    if (!old.isEmpty() && !oldNames.contains(old) && !isAccountName(old, storage))
        oldNames << old;
    // The old keys go before the insert, since the new name may be one of them and would otherwise
    // be removed again.
    for (const QString& key : qAsConst(oldNames))
        accounts.remove(key);
    accounts.insert(name, storage->user);
    renameBindings(oldNames, name);
    return true;
}

void ZcsManager::checkAvailable()
{
    QStringList failed;
    // A copy is walked, so the loop holds even if a check changes the list.
    const QList<ZCloudStorage*> all = storages;
    for (ZCloudStorage* storage : all) {
        if (!storage->checkAvailable().toBool())
            failed << storage->getProvider();
    }
    // If the storages of p and r fail out of p, q and r, the text is "p,r" at level 1. No failure,
    // or no storage at all, gives an empty text at level 0.
    if (failed.isEmpty()) {
        reportNetworkStatus(QString(), 0);
        return;
    }
    // Plain text, as every network status: whoever shows it makes it rich
    // text, and escapes it once there.
    reportNetworkStatus(failed.join(QLatin1Char(',')), 1);
}

void ZcsManager::reportNetworkStatus(const QString& text, int level)
{
    // Stored before the signal, so a slot that reads statusText sees the new text.
    statusText = text;
    emit networkStatus(statusText, level);
}

void ZcsManager::showCloudStatus(const QString& text, int level)
{
    emit cloudStatus(text, level);
}

// The status follows from which sources are still in m_failedRounds. If A fails and B then ends
// well, A is still held and "Sync failed" stays; once A ends well the table is empty and "Synced"
// is shown.
void ZcsManager::reportSyncRound(QObject* source, bool failed)
{
    if (source && failed && !m_failedRounds.contains(source)) {
        // The entry's value is the connection that removes it when the source is destroyed. The
        // contains() test above keeps repeated failures from connecting a second time.
        m_failedRounds.insert(source, connect(source, &QObject::destroyed, this,
                                              [this, source]() { m_failedRounds.remove(source); }));
    } else if (source && !failed) {
        disconnect(m_failedRounds.take(source));
    }
    // Work of no store that failed says so, and leaves every store's
    // standing as it was.
    if (m_failedRounds.isEmpty() && !failed)
        showCloudStatus(tr("Synced"), StatusDone);
    else
        showCloudStatus(tr("Sync failed"), StatusFailed);
}

void ZcsManager::withdrawSyncRound(QObject* source)
{
    // For a source without a failed round, null included, take() gives an empty connection and
    // disconnect() does nothing.
    disconnect(m_failedRounds.take(source));
}

void ZcsManager::reportUnboundStore(QObject* source, bool roundEnded)
{
    // Withdrawn first, so the status shown below rests on the other stores' failures alone. If
    // stores are bound and no round was running, nothing is emitted.
    withdrawSyncRound(source);
    if (!anyStoreBound()) {
        // The text is looked up in another class's translation context, which tr() would not
        // search here.
        showCloudStatus(QCoreApplication::translate("ZNoteStoreCStorage", "No Available Cloud Storage"),
                        StatusDone);
        return;
    }
    // Stores bound to storages speak for themselves; a round that was
    // running here ends with their standing.
    if (roundEnded)
        reportSyncRound(nullptr, false);
}

void ZcsManager::showNetworkStatus(const QString& text, int level)
{
    // Kept as the current status: a view that reads it shows this text.
    reportNetworkStatus(text, level);
}
