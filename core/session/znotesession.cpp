#include "znotesession.h"

#include "zappsettings.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotetag.h"
#include "ztagitem.h"
#include "zzipenginehandler.h"

#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QSettings>
#include <QTimer>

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

// The store file opened as the default at the next start.
void saveDefaultStoreFile(const QString& file)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("app.defaultStoreFile"), file);
    settings.endGroup();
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

    // Registered with Qt for the rest of the process; never deleted.
    m_zipHandler = new ZZipEngineHandler;

    m_statTimer = new QTimer(this);
    m_statTimer->setInterval(300000);
    connect(m_statTimer, SIGNAL(timeout()), this, SLOT(saveAllStatDatas()));
    m_statTimer->start();
}

void ZNoteSession::publishStore(const QString& name, ZNoteStore* store)
{
    QScriptValue global = m_scriptEngine->globalObject().property(QStringLiteral("tolvarnotestore"));
    if (!global.isValid() || !global.isObject())
        return;
    global.setProperty(name, m_scriptEngine->newQObject(store), QScriptValue::KeepExistingFlags);
}

void ZNoteSession::registerStore(ZNoteStore* store, const QString& key)
{
    if (!defaultStore || storeList.isEmpty())
        setDefaultStore(store);
    storeList.append(store);
    storeMap.insert(key, store);
    storeMap.insert(store->getStoreName(), store);
}

ZNoteStore* ZNoteSession::loadStore(const QString& key)
{
    if (key.isEmpty())
        return nullptr;

    auto hit = storeMap.constFind(key);
    if (hit != storeMap.constEnd()) {
        emit storeLoaded(hit.value());
        return hit.value();
    }

    if (looksLikeRootId(key)) {
        for (ZNoteStore* store : qAsConst(storeList)) {
            if (store->getSetting(QStringLiteral("root_id")) == key)
                return store;
        }
    }

    if (!QFile::exists(key))
        return nullptr;

    ZNoteStore* store = new ZNoteStore;
    if (!store->initDb(key)) {
        ZLOG_WARN() << "loadStore error";
        delete store;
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
    const QString root = store->getStoreRootPath();
    QDir().mkpath(root + QStringLiteral("/notes/"));
    QDir().mkpath(root + QStringLiteral("/thumbnails/"));
    return store;
}

bool ZNoteSession::closeStore(ZNoteStore* store)
{
    if (!store || !storeList.contains(store)) {
        ZLOG_WARN() << "no such store";
        return false;
    }
    storeList.removeAll(store);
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
        if (!storeList.isEmpty())
            setDefaultStore(storeList.first());
        else
            saveDefaultStoreFile(QString());
    }

    ZNoteCategory* super = ZNoteStore::getSuperCategory();
    for (int i = 0; i < int(super->getChildNum());) {
        ZNoteCategory* child = super->getChild(uint(i));
        if (child && child->getStore() == store)
            super->removeChild(child);
        else
            ++i;
    }

    emit storeClosed(store);
    return true;
}

void ZNoteSession::setDefaultStore(ZNoteStore* store)
{
    if (!store)
        return;
    ZNoteStore* previous = defaultStore;
    defaultStore = store;

    saveDefaultStoreFile(store->getStoreFileFullName());

    publishStore(QStringLiteral("default"), store);
    emit storeChanged(previous, store);
}

void ZNoteSession::saveStatDatas(ZNoteStore* store)
{
    if (store)
        store->saveStatData();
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
        store->saveStatData();
}
