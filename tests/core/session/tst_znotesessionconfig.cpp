#include "../store/storewatch.h"
#include "diskfullseam.h"
#include "sessionfixture.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zfakehttpserver.h"
#include "zforeignstorelock.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotetag.h"
#include "ztagitem.h"
#include "zsecretstore.h"
#include "zstoppoint.h"

#include <QDateTime>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScriptEngine>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using StoreFixture::Db;
using namespace SessionFixture;

namespace {
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The session's registry of open stores: the keys a store is found by, the
// move of old single-file stores into their folders, the stores opened at
// start-up from Settings.ini and the file kept in step as stores close.
class TestZNoteSessionConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void loadStoreKeys_data();
    void loadStoreKeys();
    void migration_data();
    void migration();
    void migrationOnlyOfStores_data();
    void migrationOnlyOfStores();
    void movedStoreKeepsItsPlace_data();
    void movedStoreKeepsItsPlace();
    void lockFileLeftOver_data();
    void lockFileLeftOver();
    void lockFileHuge_data();
    void lockFileHuge();
    void lockFileNotRegular_data();
    void lockFileNotRegular();
    void lockFileNamingNoProcessKeptLocked_data();
    void lockFileNamingNoProcessKeptLocked();
    void lockFileOnFullDisk_data();
    void lockFileOnFullDisk();
    void loadConfig_data();
    void loadConfig();
    void closeStoreKeepsConfig();
    void scriptsSeeEachNewDefault();
    void closeStoreForgetsSelection();
    void closeCurrentStore();
    void selectionForgetsWhatWent_data();
    void selectionForgetsWhatWent();
    void nullSettersClearOnlyTheirItem_data();
    void nullSettersClearOnlyTheirItem();
    void copyOfOpenStoreRefused();
    void defaultStoreInUse_data();
    void defaultStoreInUse();
    void hostileStoreFiles_data();
    void hostileStoreFiles();
    void longStoreList();
    void statistics();
    void account_data();
    void account();

private:
    QString dir() const { return m_dir.path(); }
    QString unique(const QString& name) { return name + QString::number(++m_count); }

    QTemporaryDir m_dir;
    ZNoteSession* m_session = nullptr;
    int m_count = 0;
};

void TestZNoteSessionConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_session = ZNoteSession::getInstance();
}

void TestZNoteSessionConfig::cleanup()
{
    closeAll(m_session);
    // Each case starts without the script global.
    m_session->getScriptEngine()->globalObject().setProperty(QStringLiteral("tolvarnotestore"), QScriptValue());
    QFile::remove(ZAppSettings::settingsFilePath());
}

void TestZNoteSessionConfig::loadStoreKeys_data()
{
    QTest::addColumn<bool>("opened");   // the store is open before the call
    QTest::addColumn<QString>("key");   // "path", "name", "root id" or a literal key
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("loadedSignals");

    QTest::newRow("empty") << true << "" << false << 0;
    QTest::newRow("path, first time") << false << "path" << true << 1;
    QTest::newRow("path again") << true << "path" << true << 1;
    QTest::newRow("store name") << true << "name" << true << 1;
    QTest::newRow("root id") << true << "root id" << true << 0;
    QTest::newRow("unknown root id") << true << "0badc0-1111-2222-3333-444444444444" << false << 0;
    QTest::newRow("missing file") << true << "missing" << false << 0;
}

void TestZNoteSessionConfig::loadStoreKeys()
{
    QFETCH(bool, opened);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(int, loadedSignals);

    const QString name = unique(QStringLiteral("Keys"));
    const QString file = makeStore(dir(), name);
    QVERIFY(!file.isEmpty());
    ZNoteStore* store = nullptr;
    if (opened) {
        store = m_session->loadStore(file);
        QVERIFY(store);
    }
    if (key == QLatin1String("path"))
        key = file;
    else if (key == QLatin1String("name"))
        key = name;
    else if (key == QLatin1String("root id"))
        key = store->getSetting(QStringLiteral("root_id"));
    else if (key == QLatin1String("missing"))
        key = dir() + QStringLiteral("/missing/index.zns");

    StoreWatch::LogCapture log;
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    const int before = m_session->storeList.size();
    ZNoteStore* result = m_session->loadStore(key);
    QCOMPARE(result != nullptr, found);
    if (found && store)
        QCOMPARE(result, store);
    QCOMPARE(loaded.count(), loadedSignals);
    if (loadedSignals)
        QCOMPARE(loaded.first().first().value<ZNoteStore*>(), result);
    QCOMPARE(m_session->storeList.size(), before + (found && !store ? 1 : 0));
    if (found)
        QCOMPARE(m_session->storeList.count(result), 1);
    QVERIFY2(log.lines.filter(QStringLiteral("WARN")).isEmpty(), qPrintable(log.lines.join('\n')));
}

void TestZNoteSessionConfig::migration_data()
{
    QTest::addColumn<bool>("folder");      // the old store's folder X exists
    QTest::addColumn<bool>("target");      // X/index.zns exists already
    QTest::addColumn<bool>("staleBackup"); // X.zns.bak exists already
    QTest::addColumn<QString>("opened");   // root_name of the store opened; empty: none

    QTest::newRow("moved into its folder") << true << false << false << "old";
    QTest::newRow("existing target kept") << true << true << false << "kept";
    QTest::newRow("stale backup replaced") << true << false << true << "old";
    QTest::newRow("copy fails") << false << false << true << "";
    QTest::newRow("only the backup of a move left") << false << false << true << "-";
}

void TestZNoteSessionConfig::migration()
{
    QFETCH(bool, folder);
    QFETCH(bool, target);
    QFETCH(bool, staleBackup);
    QFETCH(QString, opened);

    // An old-style store: the database X.zns beside the folder X of its notes.
    const QString name = unique(QStringLiteral("Old"));
    const QString made = makeStore(dir() + QStringLiteral("/makers"), name, QStringLiteral("old"));
    QVERIFY(!made.isEmpty());
    const QString oldFile = dir() + QLatin1Char('/') + name + QStringLiteral(".zns");
    const QString folderPath = dir() + QLatin1Char('/') + name;
    const QString targetFile = folderPath + QStringLiteral("/index.zns");
    const QString backup = oldFile + QStringLiteral(".bak");
    QVERIFY(QFile::copy(made, oldFile));
    const QByteArray oldBytes = fileBytes(oldFile);
    if (folder)
        QVERIFY(QDir().mkpath(folderPath + QStringLiteral("/notes")));
    if (target)
        QVERIFY(!makeStore(dir(), name, QStringLiteral("kept")).isEmpty());
    const QByteArray targetBytes = fileBytes(targetFile);
    if (staleBackup) {
        QFile stale(backup);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }
    const bool onlyBackup = opened == QLatin1String("-");
    if (onlyBackup)
        QVERIFY(QFile::remove(oldFile));

    StoreWatch::LogCapture log;
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    QSignalSpy notOpened(m_session, &ZNoteSession::storeNotOpened);
    ZNoteStore* store = m_session->loadStore(oldFile);
    if (onlyBackup) {
        // The backup a move kept is no database a swap set aside: nothing
        // opens, nothing is put back or made, and no box says the missing
        // file is no store.
        QCOMPARE(store, nullptr);
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(notOpened.count(), 0);
        QVERIFY(!QFileInfo::exists(oldFile));
        QCOMPARE(fileBytes(backup), QByteArray("stale"));
        QVERIFY(!QFileInfo::exists(folderPath));
        return;
    }
    if (opened.isEmpty()) {
        // Nothing moved, nothing renamed, nothing opened.
        QCOMPARE(store, nullptr);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(QFile::exists(oldFile));
        QCOMPARE(fileBytes(backup), QByteArray("stale"));
        QVERIFY(!QFileInfo::exists(folderPath));
        QVERIFY2(log.has(ZLogging::WarnLevel, oldFile), qPrintable(log.lines.join('\n')));
        return;
    }

    QVERIFY(store);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(store->getStoreFileFullName(), targetFile);
    QCOMPARE(store->getStoreRootPath(), folderPath);
    QCOMPARE(store->getSetting(QStringLiteral("root_name")), opened);
    QCOMPARE(m_session->storeMap.value(targetFile), store);
    QVERIFY(!m_session->storeMap.contains(oldFile));
    QVERIFY(!QFile::exists(oldFile));
    QCOMPARE(fileBytes(backup), oldBytes);
    if (target)
        QCOMPARE(fileBytes(targetFile).size(), targetBytes.size());
    // Opening the moved store again by its new path finds it.
    QCOMPARE(m_session->loadStore(targetFile), store);
}

void TestZNoteSessionConfig::loadConfig_data()
{
    // Stores by letter: A and B open, M and N are missing files.
    QTest::addColumn<QString>("defaultStore");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("expectedOpen");     // letters in opening order
    QTest::addColumn<QString>("expectedDefault");
    QTest::addColumn<QStringList>("warnings");     // letters logged "load failed:"

    QTest::newRow("default first") << "B" << QStringList{"A", "B"} << "BA" << "B" << QStringList{};
    QTest::newRow("default listed in other case") << "B" << QStringList{"b", "A"} << "BA" << "B" << QStringList{};
    QTest::newRow("default fails") << "M" << QStringList{"N", "A", "B"} << "AB" << "A" << QStringList{"N"};
    QTest::newRow("nothing listed") << "" << QStringList{} << "" << "" << QStringList{};
}

void TestZNoteSessionConfig::loadConfig()
{
    QFETCH(QString, defaultStore);
    QFETCH(QStringList, listed);
    QFETCH(QString, expectedOpen);
    QFETCH(QString, expectedDefault);
    QFETCH(QStringList, warnings);

    const QString nameA = unique(QStringLiteral("CfgA"));
    const QString nameB = unique(QStringLiteral("CfgB"));
    QMap<QString, QString> files;
    files[QStringLiteral("A")] = makeStore(dir(), nameA, QStringLiteral("Alpha"));
    files[QStringLiteral("B")] = makeStore(dir(), nameB, QStringLiteral("  Beta  "));
    files[QStringLiteral("b")] = files.value(QStringLiteral("B")).toUpper();
    files[QStringLiteral("M")] = dir() + QStringLiteral("/missing-m/index.zns");
    files[QStringLiteral("N")] = dir() + QStringLiteral("/missing-n/index.zns");
    QStringList listedFiles;
    for (const QString& letter : listed)
        listedFiles << files.value(letter);
    writeConfig(files.value(defaultStore), listedFiles);

    StoreWatch::LogCapture log;
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    m_session->loadConfig();

    QStringList opened;
    for (ZNoteStore* store : m_session->storeList)
        opened << files.key(store->getStoreFileFullName());
    QCOMPARE(opened.join(QString()), expectedOpen);
    QCOMPARE(loaded.count(), expectedOpen.size());
    if (expectedDefault.isEmpty()) {
        QVERIFY(defaultStoreFile().isEmpty());
    } else {
        QCOMPARE(m_session->defaultStore->getStoreFileFullName(), files.value(expectedDefault));
        QCOMPARE(defaultStoreFile(), files.value(expectedDefault));
    }
    // The list itself is the main window's to write.
    QCOMPARE(storeFiles(), listedFiles);

    for (const QString& letter : listed)
        QVERIFY2(log.has(ZLogging::DebugLevel, QStringLiteral("load : \"%1\"").arg(files.value(letter))),
                 qPrintable(log.lines.join('\n')));
    QCOMPARE(log.lines.filter(QStringLiteral("load failed:")).size(), warnings.size());
    for (const QString& letter : warnings)
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("load failed: \"%1\"").arg(files.value(letter))));

    // Scripts see the default store, also one that stood in for a default
    // store that failed; without any store there is no global.
    QScriptEngine* engine = m_session->getScriptEngine();
    const QScriptValue global = engine->globalObject().property(QStringLiteral("tolvarnotestore"));
    if (expectedDefault.isEmpty()) {
        QVERIFY(!global.isValid());
        return;
    }
    if (defaultStore != QLatin1String("B")) {
        QVERIFY(global.isArray());
        QCOMPARE(engine->fromScriptValue<ZNoteStore*>(global.property(QStringLiteral("default"))),
                 m_session->defaultStore);
        QCOMPARE(engine->evaluate(QStringLiteral("tolvarnotestore[\"default\"].getStoreName()")).toString(), nameA);
        return;
    }
    QVERIFY(global.isArray());
    ZNoteStore* storeB = m_session->defaultStore;
    QCOMPARE(engine->fromScriptValue<ZNoteStore*>(global.property(QStringLiteral("default"))), storeB);
    QCOMPARE(engine->fromScriptValue<ZNoteStore*>(global.property(QStringLiteral("Beta"))), storeB);
    ZNoteStore* storeA = m_session->loadStore(nameA);
    QCOMPARE(engine->fromScriptValue<ZNoteStore*>(global.property(nameA)), storeA);
    QCOMPARE(engine->evaluate(QStringLiteral("tolvarnotestore[\"default\"].getStoreName()")).toString(), nameB);
}

void TestZNoteSessionConfig::closeStoreKeepsConfig()
{
    const QString fileA = makeStore(dir(), unique(QStringLiteral("CloseA")));
    const QString fileB = makeStore(dir(), unique(QStringLiteral("CloseB")));
    const QString gone = dir() + QStringLiteral("/gone/index.zns");
    writeConfig(fileA, {fileA, QString(), gone, fileB});
    m_session->loadConfig();
    QCOMPARE(m_session->storeList.size(), 2);
    ZNoteStore* storeA = m_session->defaultStore;
    ZNoteStore* storeB = m_session->storeList.last();
    QCOMPARE(storeA->getStoreFileFullName(), fileA);

    // The default store closes while another is open: that one is the default.
    QSignalSpy changed(m_session, &ZNoteSession::storeChanged);
    QSignalSpy closed(m_session, &ZNoteSession::storeClosed);
    QVERIFY(m_session->closeStore(storeA));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<ZNoteStore*>(), storeA);
    QCOMPARE(changed.first().at(1).value<ZNoteStore*>(), storeB);
    QCOMPARE(m_session->defaultStore, storeB);
    QCOMPARE(defaultStoreFile(), fileB);
    // Its entry and the empty one go; the store that failed to open stays.
    QCOMPARE(storeFiles(), (QStringList{gone, fileB}));

    // The last store closes: no default file and no default store, so that
    // nothing falls back to a closed database; scripts see none either.
    QVERIFY(m_session->closeStore(storeB));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).value<ZNoteStore*>(), storeB);
    QCOMPARE(changed.last().at(1).value<ZNoteStore*>(), nullptr);
    QCOMPARE(m_session->defaultStore, nullptr);
    QVERIFY(!m_session->getScriptEngine()
                 ->evaluate(QStringLiteral("tolvarnotestore[\"default\"]"))
                 .isQObject());
    QVERIFY(QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
                .contains(QStringLiteral("Settings/app.defaultStoreFile")));
    QCOMPARE(defaultStoreFile(), QString());
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.defaultStoreFile")).toString(), QString());
    QCOMPARE(storeFiles(), QStringList{gone});

    // Closing it again changes nothing.
    StoreWatch::LogCapture log;
    QVERIFY(!m_session->closeStore(storeB));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no such store")));
    QCOMPARE(storeFiles(), QStringList{gone});

    // Opened again, a closed store's file is the default once more.
    QVERIFY(m_session->loadStore(fileA));
    QCOMPARE(defaultStoreFile(), fileA);
}

// A store that becomes the default with no default store open before (a
// first run, or after the only store closed) reaches scripts at once.
void TestZNoteSessionConfig::scriptsSeeEachNewDefault()
{
    QScriptEngine* engine = m_session->getScriptEngine();
    const auto defaultName = [engine]() {
        return engine->evaluate(QStringLiteral("typeof tolvarnotestore == 'undefined' ? 'none' : "
                                               "tolvarnotestore['default'] ? tolvarnotestore['default'].getStoreName() "
                                               ": 'no default'"))
            .toString();
    };
    // A first run: nothing listed, nothing open.
    writeConfig(QString(), {});
    m_session->loadConfig();
    QCOMPARE(defaultName(), QStringLiteral("none"));

    const QString nameA = unique(QStringLiteral("FirstA"));
    const QString nameB = unique(QStringLiteral("NextB"));
    ZNoteStore* storeA = m_session->loadStore(makeStore(dir(), nameA));
    QVERIFY(storeA);
    QCOMPARE(defaultName(), nameA);
    QCOMPARE(engine->evaluate(QStringLiteral("tolvarnotestore['%1'].getStoreName()").arg(nameA)).toString(), nameA);

    // The only store unloaded: no default; the next store opened is it.
    QVERIFY(m_session->closeStore(storeA));
    QCOMPARE(defaultName(), QStringLiteral("no default"));
    QVERIFY(m_session->loadStore(makeStore(dir(), nameB)));
    QCOMPARE(defaultName(), nameB);
    QVERIFY(!engine->hasUncaughtException());
}

void TestZNoteSessionConfig::closeStoreForgetsSelection()
{
    ZNoteStore* closing = m_session->loadStore(makeStore(dir(), unique(QStringLiteral("Sel"))));
    ZNoteStore* staying = m_session->loadStore(makeStore(dir(), unique(QStringLiteral("Stay"))));
    QVERIFY(closing && staying);
    QVERIFY(closing->loadDb());
    QVERIFY(staying->loadDb());

    ZNote* note = new ZNote;
    note->setStore(closing);
    ZNoteTag* closingTag = new ZNoteTag;
    closingTag->setStore(closing);
    ZNoteTag* stayingTag = new ZNoteTag;
    stayingTag->setStore(staying);
    ZTagItem item;
    item.setTag(closingTag);

    m_session->setCurrCategory(closing->getRootCategory());
    m_session->setCurrNote(note);
    m_session->setCurrTagItem(&item);
    m_session->setCurrTag(stayingTag);
    QCOMPARE(m_session->getCurrStore(), staying);

    QVERIFY(m_session->closeStore(closing));
    QCOMPARE(m_session->getCurrNote(), nullptr);
    QCOMPARE(m_session->getCurrCategory(), nullptr);
    QCOMPARE(m_session->getCurrTagItem(), nullptr);
    QCOMPARE(m_session->getCurrTag(), stayingTag);
    QCOMPARE(m_session->getCurrStore(), staying);

    m_session->setCurrTag(nullptr);
    staying->setCurrTag(nullptr);
    closing->setCurrNote(nullptr);
    item.setTag(nullptr);
    delete note;
    delete closingTag;
    delete stayingTag;
}

// The current store goes when it closes: nothing resolves against a closed
// store. Opening (or creating) another store does not make it current.
void TestZNoteSessionConfig::closeCurrentStore()
{
    ZNoteStore* current = m_session->loadStore(makeStore(dir(), unique(QStringLiteral("Cur"))));
    QVERIFY(current && current->loadDb());
    m_session->setCurrCategory(current->getRootCategory());
    QCOMPARE(m_session->getCurrStore(), current);

    const QString created = dir() + QLatin1Char('/') + unique(QStringLiteral("Created")) + "/index.zns";
    QDir().mkpath(QFileInfo(created).path());
    ZNoteStore* fresh = m_session->createStore(created);
    QVERIFY(fresh);
    QCOMPARE(m_session->getCurrStore(), current);

    QVERIFY(m_session->closeStore(current));
    QCOMPARE(m_session->getCurrStore(), nullptr);
    QCOMPARE(m_session->getCurrCategory(), nullptr);

    // The created store becomes current once something of it is chosen.
    QVERIFY(fresh->initDBSchema());
    QVERIFY(fresh->initDb(created));
    QVERIFY(fresh->loadDb());
    m_session->setCurrCategory(fresh->getRootCategory());
    QCOMPARE(m_session->getCurrStore(), fresh);
    QVERIFY(m_session->closeStore(fresh));
    QCOMPARE(m_session->getCurrStore(), nullptr);
}

// A current note, category, tag or tag item that goes by any road is no
// longer current, and closing its store (or another) afterwards reads
// nothing of it.
void TestZNoteSessionConfig::selectionForgetsWhatWent_data()
{
    QTest::addColumn<QString>("road");
    // A new note of the grid whose edit was discarded.
    QTest::newRow("note object deleted") << "note object";
    QTest::newRow("note deleted by its store") << "note";
    QTest::newRow("category deleted") << "category";
    QTest::newRow("tag item deleted") << "tag item";
}

void TestZNoteSessionConfig::selectionForgetsWhatWent()
{
    QFETCH(QString, road);
    ZNoteStore* store = m_session->loadStore(makeStore(dir(), unique(QStringLiteral("Went"))));
    ZNoteStore* other = m_session->loadStore(makeStore(dir(), unique(QStringLiteral("Other"))));
    QVERIFY(store && store->loadDb());
    QVERIFY(other && other->loadDb());

    auto* note = new ZNote;
    note->setStore(store);
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setName(QStringLiteral("went"));
    if (road != QLatin1String("note object"))
        QVERIFY(store->insertNote(note, store->getRootCategory()));
    auto* category = new ZNoteCategory;
    category->setName(QStringLiteral("went"));
    QVERIFY(store->insertCategory(category, store->getRootCategory()));
    auto* tag = new ZNoteTag;
    tag->setName(QStringLiteral("went"));
    tag->setStore(store);
    QVERIFY(store->insertTag(tag));
    auto* item = new ZTagItem;
    item->setTag(tag);
    m_session->setCurrNote(note);
    m_session->setCurrCategory(category);
    m_session->setCurrTag(tag);
    m_session->setCurrTagItem(item);

    const bool noteWent = road.startsWith(QLatin1String("note"));
    const QPointer<QObject> went = noteWent ? static_cast<QObject*>(note)
        : road == QLatin1String("category") ? static_cast<QObject*>(category)
                                            : static_cast<QObject*>(item);
    if (road == QLatin1String("note object")) {
        delete note;
    } else if (road == QLatin1String("note")) {
        QVERIFY(store->deleteNote(note));
    } else if (road == QLatin1String("category")) {
        QVERIFY(store->deleteCategory(category));
    } else {
        delete item;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!went);
    QCOMPARE(m_session->getCurrNote() == nullptr, noteWent);
    QCOMPARE(m_session->getCurrCategory() == nullptr, road == QLatin1String("category"));
    QCOMPARE(m_session->getCurrTag(), tag);
    QCOMPARE(m_session->getCurrTagItem() == nullptr, road == QLatin1String("tag item"));

    // Closing a store reads what is left of the selection.
    QVERIFY(m_session->closeStore(other));
    QVERIFY(m_session->closeStore(store));
    QCOMPARE(m_session->getCurrNote(), nullptr);
    QCOMPARE(m_session->getCurrTag(), nullptr);
    QCOMPARE(m_session->getCurrTagItem(), nullptr);
    if (road != QLatin1String("tag item"))
        delete item;
}

void TestZNoteSessionConfig::nullSettersClearOnlyTheirItem_data()
{
    QTest::addColumn<QString>("cleared");
    QTest::newRow("note") << "note";
    QTest::newRow("category") << "category";
    QTest::newRow("tag") << "tag";
    QTest::newRow("tag item") << "tag item";
}

void TestZNoteSessionConfig::nullSettersClearOnlyTheirItem()
{
    QFETCH(QString, cleared);
    ZNoteStore* store = m_session->loadStore(makeStore(dir(), unique(QStringLiteral("Null"))));
    QVERIFY(store && store->loadDb());
    ZNote note;
    note.setStore(store);
    ZNoteTag tag;
    tag.setStore(store);
    ZTagItem item;
    m_session->setCurrCategory(store->getRootCategory());
    m_session->setCurrNote(&note);
    m_session->setCurrTag(&tag);
    m_session->setCurrTagItem(&item);

    if (cleared == QLatin1String("note"))
        m_session->setCurrNote(nullptr);
    else if (cleared == QLatin1String("category"))
        m_session->setCurrCategory(nullptr);
    else if (cleared == QLatin1String("tag"))
        m_session->setCurrTag(nullptr);
    else
        m_session->setCurrTagItem(nullptr);

    QCOMPARE(m_session->getCurrStore(), store);
    QCOMPARE(m_session->getCurrNote(), cleared == QLatin1String("note") ? nullptr : &note);
    QCOMPARE(m_session->getCurrCategory(),
             cleared == QLatin1String("category") ? nullptr : store->getRootCategory());
    QCOMPARE(m_session->getCurrTag(), cleared == QLatin1String("tag") ? nullptr : &tag);
    QCOMPARE(m_session->getCurrTagItem(), cleared == QLatin1String("tag item") ? nullptr : &item);

    m_session->setCurrNote(nullptr);
    m_session->setCurrTag(nullptr);
    m_session->setCurrTagItem(nullptr);
    store->setCurrNote(nullptr);
    store->setCurrTag(nullptr);
}

// A file named like an old single-file store that is none (any bytes, an
// SQLite database of something else) is not moved: the user is told, the
// file, its folder and the settings stay as they were.
void TestZNoteSessionConfig::migrationOnlyOfStores_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << "bytes";
    QTest::newRow("text") << "text";
    QTest::newRow("other database") << "database";
    QTest::newRow("empty") << "empty";
}

void TestZNoteSessionConfig::migrationOnlyOfStores()
{
    QFETCH(QString, kind);
    const QString name = unique(QStringLiteral("NotAStore"));
    const QString file = dir() + QLatin1Char('/') + name + QStringLiteral(".zns");
    const QString folderPath = dir() + QLatin1Char('/') + name;
    QVERIFY(QDir().mkpath(folderPath));
    if (kind == QLatin1String("database")) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-db"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE note (uid TEXT, body TEXT)")));
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE recipe (name TEXT)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-db"));
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("bytes")) {
            QByteArray bytes(4096, '\0');
            for (int i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 131 + 7) & 0xff);
            out.write(bytes);
        } else if (kind == QLatin1String("text")) {
            out.write("SQLite format 2 is not what this holds\n");
        }
    }
    const QByteArray before = fileBytes(file);
    const QStringList folderBefore = QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    StoreWatch::LogCapture log;
    QSignalSpy notOpened(m_session, &ZNoteSession::storeNotOpened);
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    QCOMPARE(m_session->loadStore(file), nullptr);

    QCOMPARE(loaded.count(), 0);
    QCOMPARE(notOpened.count(), 1);
    QCOMPARE(notOpened.first().at(0).toString(), file);
    QVERIFY2(notOpened.first().at(1).toString().contains(QStringLiteral("not a note store")),
             qPrintable(notOpened.first().at(1).toString()));
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), folderBefore);
    QVERIFY(QDir(folderPath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(m_session->storeList.isEmpty());
    QVERIFY2(log.has(ZLogging::WarnLevel, file), qPrintable(log.lines.join('\n')));
}

void TestZNoteSessionConfig::movedStoreKeepsItsPlace_data()
{
    QTest::addColumn<bool>("asDefault");     // the old store is the default store
    QTest::addColumn<bool>("newPathListed"); // the list names its new place too
    QTest::addColumn<bool>("killed");        // the first start ends between the move and the settings write

    QTest::newRow("listed") << false << false << false;
    QTest::newRow("default") << true << false << false;
    QTest::newRow("listed beside its new place") << false << true << false;
    QTest::newRow("killed before the settings name it") << false << false << true;
    QTest::newRow("default, killed before the settings name it") << true << false << true;
}

// Settings.ini lists an old single-file store X.zns with its folder X beside
// it. The first start moves it into X/index.zns and the settings name it
// there at once; a start killed between the move and that write leaves a
// state the next start completes. Every start after it opens the store from
// its new place, with no box and no warning, and the settings stay as they
// are.
void TestZNoteSessionConfig::movedStoreKeepsItsPlace()
{
    QFETCH(bool, asDefault);
    QFETCH(bool, newPathListed);
    QFETCH(bool, killed);

    const QString name = unique(QStringLiteral("Moved"));
    const QString made = makeStore(dir() + QStringLiteral("/makers"), name, QStringLiteral("old"));
    QVERIFY(!made.isEmpty());
    const QString oldFile = dir() + QLatin1Char('/') + name + QStringLiteral(".zns");
    const QString newFile = dir() + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QVERIFY(QFile::copy(made, oldFile));
    QVERIFY(QDir().mkpath(dir() + QLatin1Char('/') + name + QStringLiteral("/notes")));
    const QByteArray oldBytes = fileBytes(oldFile);
    const QString other = makeStore(dir(), unique(QStringLiteral("Beside")), QStringLiteral("beside"));
    QStringList listed{other, oldFile};
    if (newPathListed)
        listed << newFile;
    writeConfig(asDefault ? oldFile : other, listed);

    if (killed) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TOLVARNOTE_STOP_AT"), QStringLiteral("store-moved"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-config"), dir()});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), ZStopPoint::ExitCode);
        // Ended after the move and before the settings were written.
        QVERIFY(!QFileInfo::exists(oldFile));
        QCOMPARE(fileBytes(oldFile + QStringLiteral(".bak")), oldBytes);
        QVERIFY(QFileInfo(newFile).isFile());
        QVERIFY(storeFiles().contains(oldFile));
    }

    const QStringList expectedList = QStringList{other, newFile};
    const QString expectedDefault = asDefault ? newFile : other;
    for (int start = 0; start < 3; ++start) {
        const QString when = QStringLiteral("start %1").arg(start + 1);
        if (start > 0) {
            // The program ends: its stores close, its settings stay as they are.
            const QByteArray settings = fileBytes(ZAppSettings::settingsFilePath());
            closeAll(m_session);
            QFile file(ZAppSettings::settingsFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(settings), qint64(settings.size()));
        }
        StoreWatch::LogCapture log;
        QSignalSpy notOpened(m_session, &ZNoteSession::storeNotOpened);
        m_session->loadConfig();

        QCOMPARE(notOpened.count(), 0);
        QVERIFY2(log.lines.filter(QStringLiteral("WARN")).isEmpty(), qPrintable(log.lines.join('\n')));
        QStringList opened;
        for (ZNoteStore* store : m_session->storeList)
            opened << store->getStoreFileFullName();
        QVERIFY2(opened.size() == 2, qPrintable(when + ": " + opened.join(' ') + "\n" + log.lines.join('\n')));
        QVERIFY2(opened.contains(newFile) && opened.contains(other), qPrintable(when + ": " + opened.join(' ')));
        ZNoteStore* moved = m_session->loadStore(newFile);
        QVERIFY(moved);
        QCOMPARE(moved->getSetting(QStringLiteral("root_name")), QStringLiteral("old"));
        QCOMPARE(m_session->defaultStore->getStoreFileFullName(), expectedDefault);
        QCOMPARE(storeFiles(), expectedList);
        QCOMPARE(defaultStoreFile(), expectedDefault);
        QVERIFY(!QFileInfo::exists(oldFile));
        QCOMPARE(fileBytes(oldFile + QStringLiteral(".bak")), oldBytes);
    }
}

// A lock file naming no process (a crash while it was written, a hand
// edit) that nobody keeps locked is left over: the store opens and the
// lock is its own again. One made only just now may be another program's
// that has not locked it yet: it is not taken over.
void TestZNoteSessionConfig::lockFileLeftOver_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("justMade");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a lock\n\xff") << false;
    QTest::newRow("cut short") << QByteArray("12") << false;
    QTest::newRow("empty, just made") << QByteArray() << true;
}

void TestZNoteSessionConfig::lockFileLeftOver()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, justMade);
    const QString file = makeStore(dir(), unique(QStringLiteral("LeftLock")));
    const QString lock = QFileInfo(file).path() + QStringLiteral("/store.lock");
    {
        QFile out(lock);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(contents), qint64(contents.size()));
        out.flush();
        if (!justMade)
            QVERIFY(out.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    QSignalSpy inUse(m_session, &ZNoteSession::storeInUse);
    ZNoteStore* store = m_session->loadStore(file);
    if (justMade) {
        QCOMPARE(store, nullptr);
        QCOMPARE(inUse.count(), 1);
        QCOMPARE(fileBytes(lock), contents);
        return;
    }
    QVERIFY(store);
    QVERIFY(!store->isReadOnly());
    QCOMPARE(inUse.count(), 0);
    QVERIFY(fileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
}

void TestZNoteSessionConfig::lockFileHuge_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("left over") << false;
    QTest::newRow("kept locked") << true;
}

// A lock file of gigabytes (sparse) is never read: left over, it is taken
// over at once; kept locked by another, its store is refused and the user
// told what to remove.
void TestZNoteSessionConfig::lockFileHuge()
{
    QFETCH(bool, held);
    const QString file = makeStore(dir(), unique(QStringLiteral("HugeLock")));
    const QString lock = QFileInfo(file).path() + QStringLiteral("/store.lock");
    const qint64 huge = qint64(3) << 30;
    {
        QFile out(lock);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(out.resize(huge));
    }
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    if (held)
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QSignalSpy notOpened(m_session, &ZNoteSession::storeNotOpened);
    ZNoteStore* store = m_session->loadStore(file);
    ::close(fd);
    if (held) {
        QCOMPARE(store, nullptr);
        QCOMPARE(notOpened.count(), 1);
        const QString told = notOpened.first().at(1).toString();
        QVERIFY2(told.contains(QStringLiteral("store.lock")) && told.contains(QStringLiteral("larger")),
                 qPrintable(told));
        QCOMPARE(QFileInfo(lock).size(), huge);
    } else {
        QVERIFY(store);
        QVERIFY(!store->isReadOnly());
        QCOMPARE(notOpened.count(), 0);
        QVERIFY(fileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
    }
}

// A lock file that is no regular file refuses its store at once (reading
// a pipe would wait for ever), and the user is told what to remove.
void TestZNoteSessionConfig::lockFileNotRegular_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a device") << "device link";
    QTest::newRow("dangling link") << "dangling link";
}

void TestZNoteSessionConfig::lockFileNotRegular()
{
    QFETCH(QString, kind);
    const QString file = makeStore(dir(), unique(QStringLiteral("OddLock")));
    const QString lock = QFileInfo(file).path() + QStringLiteral("/store.lock");
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(lock));
    else if (kind == QLatin1String("device link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lock));
    else
        QVERIFY(QFile::link(QFileInfo(file).path() + QStringLiteral("/none"), lock));

    QSignalSpy notOpened(m_session, &ZNoteSession::storeNotOpened);
    QSignalSpy inUse(m_session, &ZNoteSession::storeInUse);
    QCOMPARE(m_session->loadStore(file), nullptr);
    QCOMPARE(inUse.count(), 0);
    QCOMPARE(notOpened.count(), 1);
    const QString told = notOpened.first().at(1).toString();
    QVERIFY2(told.contains(QStringLiteral("store.lock")) && told.contains(QStringLiteral("regular file")),
             qPrintable(told));
    // Left as it was.
    const QFileInfo after(lock);
    QVERIFY(after.isSymLink() || after.exists());
}

// A lock file that names no process yet (its maker has just made it and not
// written it, or was cut short) while another program keeps it locked is
// that program's live lock: never taken over, the store is in use. Whole-
// file locks and record locks (all a network file system may give) alike.
void TestZNoteSessionConfig::lockFileNamingNoProcessKeptLocked_data()
{
    const QString recordLock = QStringLiteral("import fcntl, sys, time\n"
                                              "f = open(sys.argv[1], 'r+')\n"
                                              "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                                              "print('locked', flush=True)\n"
                                              "time.sleep(600)\n");
    const QStringList wholeFile{QStringLiteral("-F"), QStringLiteral("%1"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("echo locked; exec sleep 600")};
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("empty, whole-file lock") << QByteArray() << "flock" << wholeFile;
    QTest::newRow("empty, record lock") << QByteArray() << "python3"
                                        << QStringList{QStringLiteral("-c"), recordLock, QStringLiteral("%1")};
    QTest::newRow("cut short, record lock") << QByteArray("12") << "python3"
                                            << QStringList{QStringLiteral("-c"), recordLock, QStringLiteral("%1")};
}

void TestZNoteSessionConfig::lockFileNamingNoProcessKeptLocked()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString tool = QStandardPaths::findExecutable(program);
    if (tool.isEmpty())
        QSKIP(qPrintable(program + QStringLiteral(" is not installed (./dev.sh installs it)")));
    const QString file = makeStore(dir(), unique(QStringLiteral("HeldLock")));
    const QString lock = QFileInfo(file).path() + QStringLiteral("/store.lock");
    {
        QFile out(lock);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(contents), qint64(contents.size()));
    }
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%1"), lock);
    QProcess holder;
    holder.start(tool, arguments);
    QVERIFY(holder.waitForStarted());
    auto stop = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    QByteArray said;
    while (!said.contains("locked") && holder.waitForReadyRead(60000))
        said += holder.readAllStandardOutput();
    QVERIFY2(said.contains("locked"), holder.readAllStandardError().constData());

    QSignalSpy inUse(m_session, &ZNoteSession::storeInUse);
    QCOMPARE(m_session->loadStore(file), nullptr);
    QCOMPARE(inUse.count(), 1);
    QVERIFY(m_session->storeList.isEmpty());
    QCOMPARE(fileBytes(lock), contents);
}

// The disk of the store is full: its lock file cannot be written, nor one
// left by a program that ended without removing it (killed) be replaced.
// The store is not opened, and the user is told the disk is full, never that
// another program has it open; with room again it opens.
void TestZNoteSessionConfig::lockFileOnFullDisk_data()
{
    QTest::addColumn<bool>("leftOver");
    QTest::newRow("no lock file") << false;
    QTest::newRow("a lock file of a program that is gone") << true;
}

void TestZNoteSessionConfig::lockFileOnFullDisk()
{
    QFETCH(bool, leftOver);
    const QString file = makeStore(dir(), unique(QStringLiteral("FullDisk")));
    const QString lock = QFileInfo(file).path() + QStringLiteral("/store.lock");
    QVERIFY(!QFileInfo::exists(lock));
    QByteArray left;
    if (leftOver) {
        // A lock file as this Qt writes it, naming a process that ended.
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QTemporaryDir scratch;
        QLockFile model(scratch.filePath(QStringLiteral("model.lock")));
        QVERIFY(model.tryLock(0));
        QList<QByteArray> lines = fileBytes(scratch.filePath(QStringLiteral("model.lock"))).split('\n');
        QVERIFY(lines.size() > 2);
        lines[0] = QByteArray::number(pid);
        left = lines.join('\n');
        QFile out(lock);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(left), qint64(left.size()));
    }
    QSignalSpy notOpened(m_session, &ZNoteSession::storeNotOpened);
    QSignalSpy inUse(m_session, &ZNoteSession::storeInUse);
    DiskFullSeam::armAt(QFileInfo(file).path(), QStringLiteral("store.lock*"), 0);
    ZNoteStore* store = m_session->loadStore(file);
    const long refused = DiskFullSeam::refused();
    DiskFullSeam::disarm();
    QCOMPARE(store, nullptr);
    QVERIFY(refused > 0);
    QCOMPARE(inUse.count(), 0);
    QCOMPARE(notOpened.count(), 1);
    QCOMPARE(notOpened.first().at(0).toString(), file);
    const QString told = notOpened.first().at(1).toString();
    QVERIFY2(told.contains(QStringLiteral("disk it is on is full")) && told.contains(lock), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("another program")), qPrintable(told));
    QVERIFY(m_session->storeList.isEmpty());
    QCOMPARE(fileBytes(lock), left);

    store = m_session->loadStore(file);
    QVERIFY(store);
    QVERIFY(!store->isReadOnly());
    QVERIFY(fileBytes(lock).startsWith(QByteArray::number(QCoreApplication::applicationPid())));
}

// A store copied by hand keeps the root id of its original: while one is
// open, the other is refused and named, never opened over it.
// The default store is open in another program: the session says so, with
// what holds it, opens what else is listed and keeps the default setting
// naming the store in use.
void TestZNoteSessionConfig::defaultStoreInUse_data()
{
    QTest::addColumn<bool>("otherListed");
    QTest::newRow("alone") << false;
    QTest::newRow("another store listed") << true;
}

void TestZNoteSessionConfig::defaultStoreInUse()
{
    QFETCH(bool, otherListed);
    const QString busy = makeStore(dir(), unique(QStringLiteral("Busy")));
    const QString other = makeStore(dir(), unique(QStringLiteral("Other")));
    ZForeignStoreLock holder(QFileInfo(busy).path());
    QVERIFY(holder.isHeld());
    writeConfig(busy, otherListed ? QStringList{busy, other} : QStringList{busy});

    QSignalSpy inUse(m_session, &ZNoteSession::storeInUse);
    m_session->loadConfig();

    QCOMPARE(inUse.count(), 1);
    QCOMPARE(inUse.first().at(0).toString(), busy);
    const QString told = inUse.first().at(1).toString();
    QVERIFY2(told.contains(QStringLiteral("process %1 ").arg(holder.processId())), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("sleep")), qPrintable(told));
    if (otherListed) {
        QCOMPARE(m_session->storeList.size(), 1);
        QCOMPARE(m_session->defaultStore->getStoreFileFullName(), other);
    } else {
        QVERIFY(m_session->storeList.isEmpty());
    }
    QCOMPARE(defaultStoreFile(), busy);
    QCOMPARE(storeFiles(), otherListed ? QStringList({busy, other}) : QStringList{busy});
    // Its lock is the other program's still.
    QVERIFY(QFile::exists(holder.lockFile()));
}

// Store paths from a hand-edited settings file that are no regular file:
// never read (a pipe would block the start for good), one warning each.
void TestZNoteSessionConfig::hostileStoreFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe as an old single-file store") << "fifo.zns";
    QTest::newRow("pipe as a store's database") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
}

void TestZNoteSessionConfig::hostileStoreFiles()
{
    QFETCH(QString, kind);
    const QString folder = dir() + QLatin1Char('/') + unique(QStringLiteral("Hostile"));
    QVERIFY(QDir().mkpath(folder));
    QString path;
    if (kind == QLatin1String("fifo.zns")) {
        path = folder + QStringLiteral("/Pipe.zns");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Pipe")));
    } else if (kind == QLatin1String("fifo")) {
        path = folder + QStringLiteral("/index.zns");
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else {
        path = folder + QStringLiteral("/Folder.zns");
        QVERIFY(QDir().mkpath(path));
    }
    if (kind.startsWith(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QString fine = makeStore(dir(), unique(QStringLiteral("Fine")));
    writeConfig(path, {path, fine});

    StoreWatch::LogCapture log;
    m_session->loadConfig();
    QCOMPARE(m_session->storeList.size(), 1);
    QCOMPARE(m_session->storeList.first()->getStoreFileFullName(), fine);
    QVERIFY2(log.has(ZLogging::WarnLevel, QStringLiteral("not a store file")), qPrintable(log.lines.join('\n')));
    QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
}

// A list size from a hand-edited settings file is bounded: a million empty
// entries cost one warning, not a million.
void TestZNoteSessionConfig::longStoreList()
{
    const QString fine = makeStore(dir(), unique(QStringLiteral("Listed")));
    {
        QFile file(ZAppSettings::settingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[NoteStores]\n1\\storefile=" + fine.toUtf8() + "\nsize=1000000\n");
    }
    StoreWatch::LogCapture log;
    m_session->loadConfig();
    QCOMPARE(m_session->storeList.size(), 1);
    QVERIFY2(log.lines.filter(QStringLiteral("WARN")).size() <= 2, qPrintable(log.lines.mid(0, 5).join('\n')));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("settings list too long")));
}

void TestZNoteSessionConfig::copyOfOpenStoreRefused()
{
    const QString original = makeStore(dir(), unique(QStringLiteral("Orig")));
    const QString copyFolder = dir() + QLatin1Char('/') + unique(QStringLiteral("Copy"));
    QVERIFY(QDir().mkpath(copyFolder));
    QVERIFY(QFile::copy(original, copyFolder + QStringLiteral("/index.zns")));
    const QString copy = copyFolder + QStringLiteral("/index.zns");

    ZNoteStore* first = m_session->loadStore(original);
    QVERIFY(first);
    QSignalSpy refused(m_session, &ZNoteSession::storeRefused);
    QSignalSpy loaded(m_session, &ZNoteSession::storeLoaded);
    QCOMPARE(m_session->loadStore(copy), nullptr);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), copy);
    QCOMPARE(refused.at(0).at(1).value<ZNoteStore*>(), first);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(m_session->storeList, QList<ZNoteStore*>{first});

    // Once the original is closed, the copy opens.
    QVERIFY(m_session->closeStore(first));
    ZNoteStore* second = m_session->loadStore(copy);
    QVERIFY(second);
    QCOMPARE(second->getStoreFileFullName(), copy);
    QCOMPARE(refused.count(), 1);
}

void TestZNoteSessionConfig::statistics()
{
    const QString file = makeStore(dir(), unique(QStringLiteral("Stat")));
    ZNoteStore* store = m_session->loadStore(file);
    QVERIFY(store);
    QVERIFY(store->loadDb());
    ZNote note;
    note.setUid(QStringLiteral("counted-note"));
    note.setStore(store);
    m_session->setCurrNote(&note);
    m_session->setCurrNote(&note);

    // Nobody is signed in: statistics are saved, the profile is not loaded.
    QVERIFY(!ZcsManager::getInstance()->loadProfileSetting());
    m_session->saveAllStatDatas();
    {
        Db db(file);
        QCOMPARE(db.rows(QStringLiteral("SELECT uid FROM statdata WHERE type=4")), QStringList{"counted-note"});
    }
    m_session->setCurrNote(nullptr);
    store->setCurrNote(nullptr);
    note.setStore(nullptr);
}

void TestZNoteSessionConfig::account_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("logined");

    QTest::newRow("signed in") << "ann" << "c2VjcmV0" << 1 << true;
    QTest::newRow("signed out") << "ann" << "" << 0 << false;
    QTest::newRow("negative flag") << "" << "" << -1 << false;
}

void TestZNoteSessionConfig::account()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, flag);
    QFETCH(bool, logined);

    // A secret store of this case's own; the clear password an older
    // Settings.ini holds moves there when it is read.
    QTemporaryDir secrets;
    ZSecretStore::setFilePath(secrets.filePath(QStringLiteral("secrets.json")));
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.lastUser"), user);
        settings.setValue(QStringLiteral("Settings/app.lastUserPasswd"), password);
    }
    m_session->loginFlag = flag;
    QCOMPARE(m_session->isUserLogined(), logined);
    QCOMPARE(m_session->getCurrUserName(), user);
    QCOMPARE(m_session->getCurrPassword(), password);
    // The profile service (a local fake) refuses the user: no profile is
    // loaded, with or without a user; without one nothing is asked.
    ZFakeHttpServer service;
    QVERIFY(service.start());
    service.route("GET", QStringLiteral("/znote/get.php"), ZFakeHttpResponse::withStatus(403));
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), service.url().toString());
    QVERIFY(!ZcsManager::getInstance()->loadProfileSetting());
    QCOMPARE(service.requestCount(), (user.isEmpty() || password.isEmpty()) ? 0 : 1);
    m_session->loginFlag = 0;
    ZSecretStore::setFilePath(QString());
}

// Child mode: a start of the program's session in the application folder
// appDir, which opens the stores its Settings.ini lists.
static int loadConfigInChild(const QString& appDir)
{
    ZAppSettings::setAppDirPath(appDir);
    TolvarNoteData::init();
    ZNoteSession::getInstance()->loadConfig();
    return 0;
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--load-config") == 0)
        return loadConfigInChild(QString::fromLocal8Bit(argv[2]));
    TestZNoteSessionConfig test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_znotesessionconfig.moc"
