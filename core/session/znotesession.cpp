#include "znotesession.h"

#include "zaccountcredentials.h"

#include "zappsettings.h"
#include "zcsmanager.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotelocation.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zstoredatabaseprobe.h"
#include "zstoppoint.h"
#include "ztagitem.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QScriptEngine>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

template <typename T>
QScriptValue toScriptValue(QScriptEngine* engine, T* const& in)
{
    return engine->newQObject(in);
}

template <typename T>
void fromScriptValue(const QScriptValue& value, T*& out)
{
    out = qobject_cast<T*>(value.toQObject());
}

template <typename T>
void registerScriptType(QScriptEngine* engine)
{
    qScriptRegisterMetaType<T*>(engine, toScriptValue<T>, fromScriptValue<T>);
}

bool looksLikeRootId(const QString& key)
{
    return key.size() == 34 && key.indexOf(QLatin1Char('-')) == 6;
}

const char kDefaultStoreKey[] = "app.defaultStoreFile";
const char kStoreArray[] = "NoteStores";
const char kStoreFileKey[] = "storefile";
// More stores than anyone opens at once; a longer list is a damaged or
// hostile file.
const int kMaxStoreFiles = 100;

// A value of group "Settings" of Settings.ini, read afresh.
QString settingsText(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + key).toString();
}

// The store file opened as the default at the next start.
void saveDefaultStoreFile(const QString& file)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QLatin1String(kDefaultStoreKey), file);
    settings.endGroup();
    ZAppSettings::setQuickValue(QLatin1String(kDefaultStoreKey), file);
}

// The store files listed in Settings.ini, empty entries included, as many as
// are ever read.
QStringList readStoreFiles(QSettings& settings)
{
    QStringList files;
    const int count = ZAppSettings::beginReadArray(settings, QLatin1String(kStoreArray), kMaxStoreFiles);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        files << settings.value(QLatin1String(kStoreFileKey)).toString();
    }
    settings.endArray();
    return files;
}

// The list of stores opened at start-up becomes files.
void writeStoreFiles(QSettings& settings, const QStringList& files)
{
    settings.remove(QLatin1String(kStoreArray));
    settings.beginWriteArray(QLatin1String(kStoreArray), files.size());
    for (int i = 0; i < files.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QLatin1String(kStoreFileKey), files.at(i));
    }
    settings.endArray();
}

// Takes a closed store's file off the list of stores opened at start-up.
void dropStoreFile(const QString& file)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QStringList kept;
    for (const QString& entry : readStoreFiles(settings)) {
        if (!entry.isEmpty() && entry != file)
            kept << entry;
    }
    writeStoreFiles(settings, kept);
}

// Whether two paths name one store file.
bool sameStoreFile(const QString& one, const QString& other)
{
    return !one.isEmpty() && QDir::cleanPath(QFileInfo(one).absoluteFilePath())
                                 == QDir::cleanPath(QFileInfo(other).absoluteFilePath());
}

// Whether key names an old single-file store, which is moved into its
// folder when opened.
bool needsMigration(const QString& key)
{
    return !key.endsWith(QLatin1String("index.zns")) && key.endsWith(QLatin1String(".zns"));
}

// Where an old single-file store "X.zns" stands after its move: "X/index.zns".
QString movedStorePlace(const QString& key)
{
    return key.left(key.size() - 4) + QStringLiteral("/index.zns");
}

// The place an old single-file store was moved to by an earlier start that
// ended before the settings named it: "X.zns" is gone, its backup
// "X.zns.bak" and "X/index.zns" (or the database a swap set aside beside
// it) are there. Empty when key names no such store.
QString placeOfMovedStore(const QString& key)
{
    if (!needsMigration(key))
        return QString();
    const QFileInfo old(key);
    const QFileInfo backup(key + QStringLiteral(".bak"));
    if (old.exists() || old.isSymLink() || !backup.isFile() || backup.isSymLink())
        return QString();
    const QString target = movedStorePlace(key);
    const QFileInfo moved(target);
    if ((moved.isFile() && !moved.isSymLink()) || ZNoteStore::isSetAsideBySwap(target))
        return target;
    return QString();
}

// The settings name a moved store by its new place: in the list of stores
// opened at start-up and as the default store. A start that ends before
// this is written finds the store moved and writes it then.
void recordMovedStore(const QString& from, const QString& to)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QStringList files = readStoreFiles(settings);
    if (std::any_of(files.cbegin(), files.cend(), [&](const QString& entry) { return sameStoreFile(entry, from); })) {
        QStringList kept;
        for (const QString& entry : files) {
            const QString file = sameStoreFile(entry, from) ? to : entry;
            if (!file.isEmpty() && !kept.contains(file))
                kept << file;
        }
        writeStoreFiles(settings, kept);
    }
    const QString defaultKey = QStringLiteral("Settings/") + QLatin1String(kDefaultStoreKey);
    if (sameStoreFile(settings.value(defaultKey).toString(), from)) {
        settings.setValue(defaultKey, to);
        ZAppSettings::setQuickValue(QLatin1String(kDefaultStoreKey), to);
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        ZLOG_WARN() << "moved store not written to the settings:" << from << to << ZAppSettings::settingsFilePath();
    else
        ZLOG_INFO() << "store moved into its folder:" << from << to;
}

// An old single-file store "X.zns" moves to "X/index.zns", keeping the old
// file as "X.zns.bak". Answers the path to open, or an empty text when the
// store could not be moved (nothing is renamed then).
QString migrateSingleFileStore(const QString& key)
{
    if (!needsMigration(key))
        return key;

    const QString target = movedStorePlace(key);
    const bool targetExisted = QFile::exists(target);
    if (!QFile::copy(key, target) && !targetExisted) {
        ZLOG_WARN() << "store migration failed:" << key << target;
        return QString();
    }
    const QString backup = key + QStringLiteral(".bak");
    if (QFile::exists(backup))
        QFile::remove(backup);
    if (!QFile::rename(key, backup))
        ZLOG_WARN() << "store migration kept:" << key;
    return target;
}

} // namespace

ZNoteSession* ZNoteSession::getInstance()
{
    static ZNoteSession* instance = nullptr;
    if (!instance)
        instance = new ZNoteSession;
    return instance;
}

ZNoteSession::ZNoteSession() : QObject(nullptr)
{
    initSession();
}

ZNoteSession::~ZNoteSession()
{
    delete m_scriptEngine;
    m_scriptEngine = nullptr;
    for (ZNoteStore* store : qAsConst(storeList))
        store->closeDb();
    storeMap.clear();
    storeList.clear();
}

void ZNoteSession::initSession()
{
    loginFlag = 0;
    defaultStore = nullptr;

    m_scriptEngine = new QScriptEngine;
    registerScriptType<ZNote>(m_scriptEngine);
    registerScriptType<ZNoteCategory>(m_scriptEngine);
    registerScriptType<ZNoteTag>(m_scriptEngine);
    registerScriptType<ZNoteStore>(m_scriptEngine);

    // Registered with Qt for the rest of the process; it unregisters when
    // the process ends.
    static ZZipEngineHandler zipHandler;
    m_zipHandler = &zipHandler;
    // Note locations of the archive operations are read against the open
    // stores, for the rest of the process too.
    static ZNoteLocation noteLocation;
    ZZipEngine::setNoteLocationResolver(&noteLocation);

    m_statTimer = new QTimer(this);
    m_statTimer->setInterval(300000);
    connect(m_statTimer, SIGNAL(timeout()), this, SLOT(saveAllStatDatas()));
    m_statTimer->start();
}

QScriptValue ZNoteSession::storeGlobal()
{
    QScriptValue global = m_scriptEngine->globalObject().property(QStringLiteral("tolvarnotestore"));
    if (global.isValid() && global.isObject())
        return global;
    // The first store published (a first run, or the first store opened
    // after the last one closed) makes the global.
    global = m_scriptEngine->newArray(0);
    m_scriptEngine->globalObject().setProperty(QStringLiteral("tolvarnotestore"), global);
    return global;
}

void ZNoteSession::publishStore(const QString& name, ZNoteStore* store)
{
    if (!m_scriptEngine || !store)
        return;
    storeGlobal().setProperty(name, m_scriptEngine->newQObject(store), QScriptValue::KeepExistingFlags);
}

void ZNoteSession::forgetPublishedStore(const QString& name)
{
    QScriptValue global = m_scriptEngine->globalObject().property(QStringLiteral("tolvarnotestore"));
    if (global.isValid() && global.isObject())
        global.setProperty(name, QScriptValue());
}

void ZNoteSession::registerStore(ZNoteStore* store, const QString& key)
{
    // The store in the place kept for its file stands where the store
    // before it stood.
    const bool placed = m_keptPlace.closed && sameStoreFile(m_keptPlace.file, store->getStoreFileFullName());
    const KeptPlace kept = placed ? m_keptPlace : KeptPlace();
    if (placed)
        m_keptPlace = KeptPlace();
    if (!defaultStore || storeList.isEmpty() || kept.wasDefault)
        setDefaultStore(store);
    if (placed)
        storeList.insert(qBound(0, kept.index, storeList.size()), store);
    else
        storeList.append(store);
    storeMap.insert(key, store);
    storeMap.insert(store->getStoreName(), store);
}

void ZNoteSession::loadConfig()
{
    const QString defaultFile = settingsText(QLatin1String(kDefaultStoreKey));
    ZNoteStore* loadedDefault = loadStore(defaultFile);
    // Opened from another file than named (an old single-file store moved
    // into its folder), the default store is listed under that file now.
    const QString defaultOpened = loadedDefault ? loadedDefault->getStoreFileFullName() : defaultFile;
    defaultStore = loadedDefault;
    // A default store another program holds stays the default of the next
    // start: a store opened now takes its place for this run only.
    m_keepDefaultSetting = !loadedDefault && !m_inUseHolder.isEmpty();

    if (defaultStore) {
        publishStore(defaultStore->getSetting(QStringLiteral("root_name")).trimmed(), defaultStore);
        publishStore(QStringLiteral("default"), defaultStore);
    }

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QStringList files = readStoreFiles(settings);
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        if (file.compare(defaultFile, Qt::CaseInsensitive) != 0
            && file.compare(defaultOpened, Qt::CaseInsensitive) != 0 && !loadStore(file))
            ZLOG_WARN() << "load failed:" << file;
        ZLOG_DEBUG() << "load :" << file;
    }
    m_keepDefaultSetting = false;
}

ZNoteStore* ZNoteSession::findOpenStore(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    if (ZNoteStore* store = openStoreWithRootId(key))
        return store;
    for (ZNoteStore* store : storeList) {
        if (store->getStoreName() == key)
            return store;
    }
    return nullptr;
}

ZNoteStore* ZNoteSession::loadStore(const QString& requested)
{
    m_inUseHolder.clear();
    QString key = requested;
    if (key.isEmpty())
        return nullptr;

    auto hit = storeMap.constFind(key);
    if (hit != storeMap.constEnd()) {
        emit storeLoaded(hit.value());
        return hit.value();
    }

    if (looksLikeRootId(key)) {
        if (ZNoteStore* store = openStoreWithRootId(key))
            return store;
    }

    // An old single-file store moved into its folder by a start that ended
    // before the settings named its new place opens there, and the settings
    // name it now.
    const QString movedBefore = placeOfMovedStore(key);
    if (!movedBefore.isEmpty()) {
        recordMovedStore(key, movedBefore);
        key = movedBefore;
        hit = storeMap.constFind(key);
        if (hit != storeMap.constEnd()) {
            emit storeLoaded(hit.value());
            return hit.value();
        }
    }

    // A database swap cut short leaves the store's database set aside; the
    // store's opening puts it back.
    const bool setAside = ZNoteStore::isSetAsideBySwap(key);
    if (!QFile::exists(key) && !setAside)
        return nullptr;
    // Only a regular file is a store: reading a pipe or a device (a path
    // from a hand-edited settings file) would never end.
    if (!QFileInfo(key).isFile() && !setAside) {
        ZLOG_WARN() << "loadStore error, not a store file:" << key;
        return nullptr;
    }

    // Only an old store's database is moved into its folder: any other
    // file stays where and as it is, and the user is told.
    if (needsMigration(key) && !ZStoreDatabaseProbe::hasStoreTables(key)) {
        ZLOG_WARN() << "loadStore error, not a store database:" << key;
        emit storeNotOpened(key, tr("it is not a note store (an SQLite database with the tables of a note "
                                    "store). Nothing was moved or renamed."));
        return nullptr;
    }
    const QString unmoved = key;
    key = migrateSingleFileStore(key);
    if (key.isEmpty())
        return nullptr;
    if (key != unmoved) {
        // Moved: the old file is gone from where the settings name it.
        ZStopPoint::reach("store-moved");
        recordMovedStore(unmoved, key);
        hit = storeMap.constFind(key);
        if (hit != storeMap.constEnd()) {
            emit storeLoaded(hit.value());
            return hit.value();
        }
    }
    if (!QFileInfo(key).isFile() && !setAside) {
        ZLOG_WARN() << "loadStore error, not a store file:" << key;
        return nullptr;
    }

    ZNoteStore* store = new ZNoteStore;
    if (!store->initDb(key)) {
        ZLOG_WARN() << "loadStore error:" << key;
        const QString holder = store->busyHolder();
        const QString why = store->openError();
        delete store;
        if (!holder.isEmpty()) {
            m_inUseHolder = holder;
            emit storeInUse(key, holder);
        } else if (!why.isEmpty()) {
            emit storeNotOpened(key, why);
        }
        return nullptr;
    }
    // Notes, note: URLs and the cloud find a store by its root id: a copy of
    // an open store would hide the one or the other.
    if (ZNoteStore* twin = openStoreWithRootId(store->getSetting(QStringLiteral("root_id")))) {
        ZLOG_WARN() << "store refused, its root id is open already:" << key << twin->getStoreFileFullName();
        delete store;
        emit storeRefused(key, twin);
        return nullptr;
    }

    registerStore(store, key);
    publishStore(store->getStoreName(), store);
    const QString root = store->getStoreRootPath();
    QDir().mkpath(root + QStringLiteral("/notes/"));
    QDir().mkpath(root + QStringLiteral("/thumbnails/"));
    emit storeLoaded(store);
    return store;
}

ZNoteStore* ZNoteSession::createStore(const QString& path)
{
    for (ZNoteStore* store : qAsConst(storeList)) {
        if (store->getStoreFileFullName() == path)
            return store;
    }

    ZNoteStore* store = new ZNoteStore;
    if (!store->initDb(path)) {
        ZLOG_WARN() << "createStore error";
        delete store;
        return nullptr;
    }

    registerStore(store, path);
    // Scripts reach a store made here (a new store, one taken from the
    // cloud) as they reach one opened from its file.
    publishStore(store->getStoreName(), store);
    const QString root = store->getStoreRootPath();
    QDir().mkpath(root + QStringLiteral("/notes/"));
    QDir().mkpath(root + QStringLiteral("/thumbnails/"));
    return store;
}

void ZNoteSession::keepPlaceOf(ZNoteStore* store)
{
    m_keptPlace = KeptPlace();
    if (store && storeList.contains(store))
        m_keptPlace.file = store->getStoreFileFullName();
}

void ZNoteSession::dropKeptPlace(const QString& file)
{
    if (!sameStoreFile(m_keptPlace.file, file))
        return;
    const KeptPlace kept = m_keptPlace;
    m_keptPlace = KeptPlace();
    if (!kept.closed)
        return;
    dropStoreFile(kept.file);
    if (kept.wasDefault)
        saveDefaultStoreFile(defaultStore ? defaultStore->getStoreFileFullName() : QString());
}

bool ZNoteSession::closeStore(ZNoteStore* store)
{
    if (!store || !storeList.contains(store)) {
        ZLOG_WARN() << "no such store";
        return false;
    }
    // A store whose place is kept leaves its file named in the settings, for
    // the store that comes into its place.
    const bool keepingPlace = !m_keptPlace.closed && sameStoreFile(m_keptPlace.file, store->getStoreFileFullName());
    if (keepingPlace) {
        m_keptPlace.closed = true;
        m_keptPlace.index = storeList.indexOf(store);
        m_keptPlace.wasDefault = defaultStore == store;
    }
    storeList.removeAll(store);
    forgetSelectionOf(store);
    // Every key of this store (its opening path and its name) goes; a key that
    // now names another store of the same folder name stays.
    for (auto it = storeMap.begin(); it != storeMap.end();) {
        if (it.value() == store)
            it = storeMap.erase(it);
        else
            ++it;
    }
    store->closeDb();

    if (defaultStore == store) {
        if (!storeList.isEmpty()) {
            const QScopedValueRollback<bool> keepSetting(m_keepDefaultSetting, m_keepDefaultSetting || keepingPlace);
            setDefaultStore(storeList.first());
        } else {
            // No store is left to fall back to: whoever asks for the default
            // store gets none rather than a closed database.
            if (!keepingPlace)
                saveDefaultStoreFile(QString());
            defaultStore = nullptr;
            forgetPublishedStore(QStringLiteral("default"));
            emit storeChanged(store, nullptr);
        }
    }

    ZNoteCategory* super = ZNoteStore::getSuperCategory();
    for (int i = 0; i < int(super->getChildNum());) {
        ZNoteCategory* child = super->getChild(uint(i));
        if (child && child->getStore() == store)
            super->removeChild(child);
        else
            ++i;
    }

    if (!keepingPlace)
        dropStoreFile(store->getStoreFileFullName());
    emit storeClosed(store);
    return true;
}

ZNoteStore* ZNoteSession::openStoreWithRootId(const QString& rootId) const
{
    if (rootId.isEmpty())
        return nullptr;
    for (ZNoteStore* store : storeList) {
        if (store->getSetting(QStringLiteral("root_id")) == rootId)
            return store;
    }
    return nullptr;
}

// The current store, note, category, tag and tag item of a closing store go
// with it.
void ZNoteSession::forgetSelectionOf(ZNoteStore* store)
{
    if (m_currStore == store)
        m_currStore = nullptr;
    if (m_currNote && m_currNote->getStore() == store)
        m_currNote = nullptr;
    if (m_currCategory && m_currCategory->getStore() == store)
        m_currCategory = nullptr;
    if (m_currTag && m_currTag->getStore() == store)
        m_currTag = nullptr;
    if (m_currTagItem && m_currTagItem->getTag() && m_currTagItem->getTag()->getStore() == store)
        m_currTagItem = nullptr;
}

void ZNoteSession::setDefaultStore(ZNoteStore* store)
{
    if (!store)
        return;
    ZNoteStore* previous = defaultStore;
    defaultStore = store;

    if (!m_keepDefaultSetting)
        saveDefaultStoreFile(store->getStoreFileFullName());

    publishStore(QStringLiteral("default"), store);
    emit storeChanged(previous, store);
}

QString ZNoteSession::shownStoreName(ZNoteStore* store) const
{
    const auto rootName = [](ZNoteStore* of) {
        ZNoteCategory* root = of ? of->getRootCategory() : nullptr;
        return root ? root->getName() : QString();
    };
    const QString name = rootName(store);
    const int place = storeList.indexOf(store);
    for (int i = 0; i < place; ++i) {
        if (rootName(storeList.at(i)).trimmed() == name.trimmed())
            return tr("%1 (%2)").arg(name, store->getStoreName());
    }
    return name;
}

void ZNoteSession::saveStatDatas(ZNoteStore* store)
{
    if (store && !store->saveStatData())
        ZLOG_WARN() << "usage statistics not saved:" << store->getStoreFileFullName();
}

ZNoteCategory* ZNoteSession::getCurrCategory() const
{
    return m_currCategory.data();
}

ZNoteTag* ZNoteSession::getCurrTag() const
{
    return m_currTag.data();
}

ZNote* ZNoteSession::getCurrNote() const
{
    return m_currNote.data();
}

ZTagItem* ZNoteSession::getCurrTagItem() const
{
    return m_currTagItem.data();
}

void ZNoteSession::setCurrNote(ZNote* note)
{
    m_currNote = note;
    if (note && note->getStore()) {
        m_currStore = note->getStore();
        m_currStore->setCurrNote(note);
    }
}

void ZNoteSession::setCurrTag(ZNoteTag* tag)
{
    m_currTag = tag;
    if (tag && tag->getStore()) {
        m_currStore = tag->getStore();
        m_currStore->setCurrTag(tag);
    }
}

void ZNoteSession::setCurrCategory(ZNoteCategory* category)
{
    m_currCategory = category;
    if (category && category->getStore()) {
        m_currStore = category->getStore();
        m_currStore->setCurrCategory(category);
    }
}

void ZNoteSession::setCurrTagItem(ZTagItem* item)
{
    m_currTagItem = item;
}

void ZNoteSession::notifyTagSelected(ZNoteTag* tag)
{
    emit tagSelected(tag);
}

void ZNoteSession::saveAllStatDatas()
{
    for (ZNoteStore* store : qAsConst(storeList))
        saveStatDatas(store);
    if (!ZcsManager::getInstance()->loadProfileSetting())
        return;
    for (ZNoteStore* store : qAsConst(storeList))
        store->loadCloudStorageSetting();
}

QString ZNoteSession::getCurrUserName() const
{
    if (!m_currUserName.isEmpty())
        return m_currUserName;
    return ZAccountCredentials::storedUser();
}

QString ZNoteSession::getCurrPassword() const
{
    if (!m_currPassword.isEmpty())
        return m_currPassword;
    return ZAccountCredentials::storedPassword();
}

void ZNoteSession::setCurrUser(const QString& name, const QString& encodedPassword)
{
    m_currUserName = name;
    m_currPassword = encodedPassword;
}

void ZNoteSession::forgetCurrPassword()
{
    m_currPassword.clear();
}
