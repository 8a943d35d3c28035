// Store settings of the profile and the download of a store that exists
// only in the cloud.
#include "zcsmanager.h"

#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcloudstorageuser.h"
#include "zlog.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "ztimer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPointer>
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
    // A backslash is refused as well because it separates folders on Windows, where a name holding
    // one would reach a level further down.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

// One fault for the whole process, held in a function-local static and so shared by all managers.
// While it is unset, faulted() is false for every path.
ZcsManager::DiskFault& downloadFault()
{
    static ZcsManager::DiskFault fault;
    return fault;
}

bool faulted(const QString& path)
{
    return downloadFault() && downloadFault()(path);
}

QString uidOf(const QVariant& setting)
{
    return setting.toMap().value(QStringLiteral("uid")).toString();
}

} // namespace

// Makes chosen paths behave like failed disk steps: setStoreFolderAside, downloadStoreFromCloud
// and doDownloadStore ask faulted() before they rename, make folders or create the database. An
// empty fault ends this.
void ZcsManager::setDownloadFault(const DiskFault& fault)
{
    downloadFault() = fault;
}

// A binding may name an account by its key in accounts or by its display name, so both count as
// known.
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

// Cuts the bindings in storeList down to accounts that exist. With the one account A, a list [A,
// B] with default B becomes [A] with default A, while a list [B] loses both keys. The profile is
// not saved here.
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
            // This runs while storeList still holds the old entry: setting is overwritten only
            // below, and storeSettingOf has to return the old value for the comparison to match.
            for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
                if (store && store->cloudStorage()
                    && storeSettingOf(store->cloudStorage()->rootId(), store->getStoreName()) == setting)
                    withdrawSyncRound(store->cloudStorage());
            }
        } else {
            // A known default stays even when the list does not contain it; an unknown one gives
            // way to the first name kept.
            if (!defaultKnown)
                map.insert(QLatin1String(kDefault), kept.first());
            map.insert(QLatin1String(kStorageList), kept);
        }
        setting = map;
    }
}

// Puts name in place of the oldNames, in both the list and the default. Old names that meet in one
// list merge: with oldNames [A, B] and name C, [A, B, D] becomes [C, D]. Nothing is saved here.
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
        // Also true for a list that merely held a duplicate, which is then written back without
        // it.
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

// Asks the companions of the open stores, not the settings in storeList, so a store bound in the
// profile but not open does not count.
bool ZcsManager::anyStoreBound() const
{
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
        ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
        if (companion && companion->isBound())
            return true;
    }
    return false;
}

// Takes the pointer out of the open stores' companions. The storage must still be alive here, as
// its display name is logged. The settings in storeList keep their bindings.
void ZcsManager::unbindOpenStores(ZCloudStorage* storage)
{
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
        ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
        if (companion && companion->storages.removeAll(storage) > 0)
            ZLOG_INFO() << "store" << store->getStoreName() << "no longer uses" << storage->getDisplayName();
    }
}

// Looks by folder name alone and takes the first match, whatever uid the entry carries. An invalid
// QVariant means that there is no entry.
QVariant ZcsManager::getStoreSetting(const QString& storeName)
{
    const QString folder = QStringLiteral("/") + storeName;
    for (const QVariant& setting : qAsConst(storeList)) {
        if (folderOf(setting) == folder)
            return setting;
    }
    return QVariant();
}

// Finds a store's entry by root id first, then by folder, but by folder only among entries without
// a uid. For root id r1 and store Notes, an entry /Notes with uid r2 is passed over, as it belongs
// to another store of the same name.
QVariant ZcsManager::storeSettingOf(const QString& rootId, const QString& storeName) const
{
    if (!rootId.isEmpty()) {
        for (const QVariant& setting : qAsConst(storeList)) {
            if (uidOf(setting) == rootId)
                return setting;
        }
    }
    const QString folder = QStringLiteral("/") + storeName;
    for (const QVariant& setting : qAsConst(storeList)) {
        if (uidOf(setting).isEmpty() && folderOf(setting) == folder)
            return setting;
    }
    return QVariant();
}

// Entries without a uid do not count, since storeSettingOf gives them to the store of that folder
// name. With an empty rootId, an entry in that folder that has a uid counts as another store's.
bool ZcsManager::isFolderOfOtherStore(const QString& folder, const QString& rootId) const
{
    for (const QVariant& setting : qAsConst(storeList)) {
        const QString uid = uidOf(setting);
        if (!uid.isEmpty() && uid != rootId && folderOf(setting) == folder)
            return true;
    }
    return false;
}

// For a store Notes this tries /Notes-2, then /Notes-3 and so on; the loop ends because storeList
// is finite. Only the profile's folders are compared, not the disk.
QString ZcsManager::freeStoreFolder(const QString& storeName) const
{
    for (int n = 2;; ++n) {
        const QString folder = QStringLiteral("/%1-%2").arg(storeName).arg(n);
        bool taken = false;
        for (const QVariant& setting : qAsConst(storeList))
            taken = taken || folderOf(setting) == folder;
        if (!taken)
            return folder;
    }
}

// Without a storage the notice is given once per root id and folder, as remembered in
// m_foldersTakenTold; with a storage it is given on every call that finds a listener.
void ZcsManager::reportFolderTaken(ZNoteStore* store, ZCloudStorage* storage)
{
    if (!store)
        return;
    const QString folder = QStringLiteral("/") + store->getStoreName();
    ZLOG_WARN() << "store" << store->getStoreName().left(kMaxLoggedName)
                << "not bound: its cloud folder holds another store";
    // Told once a window listens: a reading before it is up is told at the
    // next one.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ZcsManager::storeFolderTaken)))
        return;
    if (!storage) {
        const QString key = store->getSetting(QStringLiteral("root_id")) + QLatin1Char(' ') + folder;
        if (m_foldersTakenTold.contains(key))
            return;
        // Recorded only after the check for a listener, so a report nobody could hear does not use
        // up the one notice.
        m_foldersTakenTold.insert(key);
    }
    emit storeFolderTaken(store, storage);
}

// Replaces the entry that storeSettingOf finds for this uid and name, or adds one, then uploads
// the whole profile at once. The new entry goes to the end of the list, so the order is not kept.
void ZcsManager::updateStoreSetting(const QString& storeName, QVariant setting)
{
    const QVariant old = storeSettingOf(uidOf(setting), storeName);
    if (old.isValid())
        storeList.removeAll(old);
    storeList.append(setting);
    saveProfileSetting();
}

// Tells whose store lies in a folder: None without an index.zns, Own when the download may go into
// it, Busy when it must stay where it is, Other when it can be set aside. For uid r1, a closed
// store with root id r2 is Other, while the same store open is Busy.
ZcsManager::FolderStore ZcsManager::folderStore(const QString& storeFolder, const QString& uid) const
{
    const QString storeFile = storeFolder + QStringLiteral("/index.zns");
    if (!QFile::exists(storeFile))
        return FolderStore::None;
    // Canonical paths resolve links and dots, so an open store is recognised under another
    // spelling and its file is not opened a second time below.
    const QString canonical = QFileInfo(storeFile).canonicalFilePath();
    for (ZNoteStore* open : qAsConst(ZNoteSession::getInstance()->storeList)) {
        if (open && QFileInfo(open->getStoreFileFullName()).canonicalFilePath() == canonical)
            return uid.isEmpty() || open->getSetting(QStringLiteral("root_id")) == uid ? FolderStore::Own
                                                                                        : FolderStore::Busy;
    }
    ZNoteStore held;
    const bool read = held.initDb(storeFile);
    const QString rootId = read ? held.getSetting(QStringLiteral("root_id")) : QString();
    held.closeDb();
    // A store that cannot be read (another program may hold it) is left
    // where it is.
    if (!read)
        return FolderStore::Busy;
    // A binding that names no store is the store's of its folder name.
    return uid.isEmpty() || rootId == uid ? FolderStore::Own : FolderStore::Other;
}

// Gives the first free name: for Notes that is Notes-local, then Notes-local-2, Notes-local-3. A
// plain file of that name counts as taken too.
QString ZcsManager::asideFolder(const QString& storeFolder)
{
    QString aside = storeFolder + QStringLiteral("-local");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = storeFolder + QStringLiteral("-local-%1").arg(n);
    return aside;
}

// Renames the whole folder and returns its new path. An empty string means that nothing was moved,
// and the caller must stop before it writes into the folder.
QString ZcsManager::setStoreFolderAside(const QString& storeFolder)
{
    const QString aside = asideFolder(storeFolder);
    if (faulted(aside) || !QDir().rename(storeFolder, aside)) {
        ZLOG_ERROR() << "store not downloaded, the store in its folder cannot be set aside:" << storeFolder;
        return QString();
    }
    ZLOG_WARN() << "another store was in the folder of the store downloaded, set aside:" << aside;
    return aside;
}

void ZcsManager::failDownload(const QString& storeName, const QString& storeFolder, const QString& aside,
                              const QString& step)
{
    ZLOG_ERROR() << "store not downloaded:" << storeName.left(kMaxLoggedName) << step << storeFolder
                 << "store set aside:" << aside;
    // No store came into the folder: the place kept for the store it
    // replaced goes.
    ZNoteSession::getInstance()->dropKeptPlace(storeFolder + QStringLiteral("/index.zns"));
    QString text = tr("The cloud's store %1 was not downloaded into %2: %3.")
                       .arg(storeName.left(kMaxLoggedName), QDir::toNativeSeparators(storeFolder), step);
    if (!aside.isEmpty())
        text += QLatin1Char(' ') + tr("Your own note store is whole in %1.").arg(QDir::toNativeSeparators(aside));
    emit storeDownloadFailed(text);
}

// The store set aside now lives under a new path and is loaded from there. A failure goes out
// through storeDownloadFailed, so that signal can come even when the download itself goes well.
void ZcsManager::reopenSetAside(const QString& aside)
{
    const QString storeFile = aside + QStringLiteral("/index.zns");
    if (ZNoteGuiBroker::getInstance()->loadNoteStore(storeFile))
        return;
    ZLOG_WARN() << "store set aside not opened again:" << storeFile;
    emit storeDownloadFailed(tr("Your own note store, set aside in %1, could not be opened again. Open it with "
                                "File > Load NoteStore: %2.")
                                 .arg(QDir::toNativeSeparators(aside), QDir::toNativeSeparators(storeFile)));
}

// Checks the setting, clears the way in the folder and queues the work. 1 means queued, not
// downloaded; 0 means no entry or a refused folder name; -1 means that the store in the folder is
// busy or cannot be moved; -2 means that the folders could not be made. Later failures arrive
// through storeDownloadFailed.
int ZcsManager::downloadStoreFromCloud(const QString& storeName, const QString& parentFolder, bool reopenAside)
{
    const QVariant setting = getStoreSetting(storeName);
    if (!setting.isValid()) {
        ZLOG_ERROR() << "no such Store:" << storeName;
        return 0;
    }
    const QString folder = folderOf(setting);
    // The folder is appended to base below, so a profile entry such as "/../x" would lead out of
    // it.
    if (!isPlainStoreFolder(folder)) {
        ZLOG_WARN() << "invalid store folder:" << folder;
        return 0;
    }

    const QString base = parentFolder.isEmpty() ? ZAppSettings::folderPath(ZAppSettings::UserData) : parentFolder;
    const QString storeFolder = base + folder;
    const QString uid = uidOf(setting);
    // A store already in the folder is taken along only when it is the
    // cloud's store; another store there is set aside whole, never merged.
    bool ownStore = false;
    QString aside;
    switch (folderStore(storeFolder, uid)) {
    case FolderStore::None:
        break;
    case FolderStore::Own:
        ownStore = true;
        break;
    case FolderStore::Busy:
        ZLOG_WARN() << "store not downloaded, another store in its folder is open or cannot be read:"
                    << storeFolder;
        return -1;
    case FolderStore::Other:
        aside = setStoreFolderAside(storeFolder);
        if (aside.isEmpty())
            return -1;
        break;
    }
    QDir dir;
    bool made = !faulted(storeFolder);
    // The empty string stands for the store folder itself. After the first failure made stays
    // false, and the remaining paths are not tried.
    for (const char* sub : {"", "/notes", "/revisions", "/thumbnails"}) {
        const QString path = storeFolder + QLatin1String(sub);
        made = made && (dir.exists(path) || dir.mkpath(path));
    }
    if (!made) {
        failDownload(storeName, storeFolder, aside, tr("its folder could not be made (the disk may be full)"));
        if (reopenAside && !aside.isEmpty())
            reopenSetAside(aside);
        return -2;
    }

    const QString storeFile = storeFolder + QStringLiteral("/index.zns");
    ZLOG_DEBUG() << "storeFile:" << storeFile;
    QVariantMap params;
    params.insert(QStringLiteral("storeName"), storeName);
    params.insert(QStringLiteral("storeFile"), storeFile);
    params.insert(QStringLiteral("uid"), uid);
    params.insert(QStringLiteral("existing"), ownStore);
    params.insert(QStringLiteral("aside"), aside);
    params.insert(QStringLiteral("reopenAside"), reopenAside && !aside.isEmpty());
    // doDownloadStore is named by a string here, so renaming it means changing this line too; the
    // keys in params must match those it reads.
    ZTimer::singleShotP(1, this, "doDownloadStore", params);
    return 1;
}

// Makes or opens the local store, has it shown, then queues the fetch of its content. 0 means that
// the fetch is queued, not that it worked.
int ZcsManager::doDownloadStore(QVariant params)
{
    const QVariantMap map = params.toMap();
    if (map.isEmpty()) {
        ZLOG_DEBUG() << "invokePara isEmpty";
        return -1;
    }
    const QString storeName = map.value(QStringLiteral("storeName")).toString();
    const QString storeFile = map.value(QStringLiteral("storeFile")).toString();
    const QString storeFolder = QFileInfo(storeFile).absolutePath();
    const QString aside = map.value(QStringLiteral("aside")).toString();
    const bool reopenAside = map.value(QStringLiteral("reopenAside")).toBool();
    ZNoteSession* session = ZNoteSession::getInstance();
    // Noted before createStore: if a later step fails, a store that was already open must not be
    // closed.
    bool openBefore = false;
    for (ZNoteStore* open : qAsConst(session->storeList))
        openBefore = openBefore || (open && open->getStoreFileFullName() == storeFile);

    ZNoteStore* store = faulted(storeFile) ? nullptr : session->createStore(storeFile);
    QString failed;
    if (!store) {
        failed = tr("its database could not be made (the disk may be full)");
    } else if (!map.value(QStringLiteral("existing")).toBool()) {
        // The new store is the cloud's store (its root id) and starts with
        // nothing of its own to send: the full download takes it whole.
        if (!store->initDBSchema(QString()) || !store->initDb(storeFile))
            failed = tr("its tables could not be written (the disk may be full)");
        else if (!store->adoptRootId(map.value(QStringLiteral("uid")).toString()))
            failed = tr("the cloud's root id could not be written (the disk may be full)");
    }
    if (!failed.isEmpty()) {
        // A store half made is no store to show or sync.
        if (store && !openBefore)
            session->closeStore(store);
        failDownload(storeName, storeFolder, aside, failed);
        if (reopenAside)
            reopenSetAside(aside);
        return -1;
    }
    // Opened as the user opens a store: it shows in the trees, in place of
    // a store it replaced, and opens again at the next start. Without a
    // window it only reads its binding.
    if (!ZNoteGuiBroker::getInstance()->loadNoteStore(storeFile))
        QTimer::singleShot(0, store, SLOT(loadCloudStorageSetting()));
    if (reopenAside)
        reopenSetAside(aside);
    // The cloud's versions are read first: when they cannot be had (their
    // list not written on a full disk, the cloud not reached) nothing comes.
    QPointer<ZNoteStore> downloading(store);
    // The delay lets a binding read queued above with 0 ms run before downloadAll. With this as
    // context, the lambda is dropped if the manager is destroyed first.
    QTimer::singleShot(1300, this, [this, downloading, storeName, storeFolder, aside] {
        // A store closed meanwhile is left as it is.
        if (!downloading || !ZNoteSession::getInstance()->storeList.contains(downloading.data()))
            return;
        if (downloading->downloadAll() < 0)
            failDownload(storeName, storeFolder, aside,
                         tr("the cloud's versions could not be fetched (the disk may be full, or the cloud cannot "
                            "be reached)"));
    });
    return 0;
}
