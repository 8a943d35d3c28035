/*
 * Takes ZNoteStore objects through opening, loading, closing, database swaps and folder backups on
 * real SQLite files in one temporary folder. The usual path is that newStore makes a store in a
 * folder of its own, the test alters rows through a second connection or files directly, calls one
 * store operation, and then compares the store's objects, the disk and the captured log. The
 * stores hang their roots under one shared super category, so checks count a given store's root
 * and not the whole list. Extra connections are confined to blocks where a swap follows, because a
 * database still open elsewhere is not replaced.
 */
#include "filesizelimit.h"
#include "storefixture.h"
#include "storewatch.h"
#include "znotecategory.h"
#include "znotetag.h"
#include "zplantedlink.h"
#include "zuid.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopedPointer>
#include <QStandardPaths>

#include <sys/stat.h>

using StoreFixture::Db;

// The store object's life: loading, closing, reopening, its folder and name,
// the backup of a store folder, the swap of the database file, the settings
// that reach the root objects, and callbacks into the store from its signals.
class TestZNoteStoreLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lifecycle_data();
    void lifecycle();
    void closeNeverOpenedLogs();
    void closeTakesEveryRootOffSuperCategory();
    void destroyedStoreFreesItsRootTag();
    void rootPathAndName_data();
    void rootPathAndName();
    void rootPathMadeOnceOnly();

    void changeDbMissingFile();
    void changeDbValidFile();
    void changeDbFailureRestores_data();
    void changeDbFailureRestores();
    void changeDbRefreshesLoadedObjects();
    void changeDbLinkAtBackupName_data();
    void changeDbLinkAtBackupName();
    void databaseLinkRefused_data();
    void databaseLinkRefused();

    void backupFreshCopy();
    void backupRefreshesChangedFiles();
    void backupTargetInsideStoreRefused();
    void backupCopyFailureReported();
    void backupOntoFullDiskKeepsOldCopy();
    void backupKeepsLaterChangesForOtherReaders_data();
    void backupKeepsLaterChangesForOtherReaders();
    void backupTargetRefused_data();
    void backupTargetRefused();
    void backupTellsWhatWasLeftOut();
    void backupDatabaseCopyFailureReported_data();
    void backupDatabaseCopyFailureReported();
    void backupDropsEarlierLogs_data();
    void backupDropsEarlierLogs();

    void rootIdReparenting_data();
    void rootIdReparenting();
    void rootIdChangeLeavesOtherParents();
    void rootIdChangeKeepsLoadedChildren();
    void rootSettingsReachBothRoots_data();
    void rootSettingsReachBothRoots();
    void getSettingMapAndTable();

    void signalSlotCallsBackIntoStore_data();
    void signalSlotCallsBackIntoStore();

private:
    // Only builds the path; the folder and the file are left to the caller.
    QString storeFile(const QString& name) const;
    // The store belongs to m_stores, also when null is returned because its creation failed.
    ZNoteStore* newStore(const QString& name);
    // The pattern also matches names that go on after .bak, so a leftover second backup shows up
    // in the list.
    QStringList bakFiles(const QString& folder) const;

    QTemporaryDir m_dir;
    // Raised once for each row that needs a folder name of its own, and not reset between
    // functions, since they all share m_dir. In a full run lifecycle uses life1 to life5 and
    // changeDbFailureRestores goes on with swapFail6.
    int m_counter = 0;
    // Owns the stores a test makes. A failing QVERIFY leaves the function at once, so the stores
    // are freed in cleanup() and not at the end of each test.
    QList<ZNoteStore*> m_stores;
    // Owned, and set only between init() and cleanup().
    StoreWatch::ConnectionWatch* m_watch = nullptr;
};

void TestZNoteStoreLifecycle::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
}

void TestZNoteStoreLifecycle::init()
{
    m_watch = new StoreWatch::ConnectionWatch;
}

void TestZNoteStoreLifecycle::cleanup()
{
    // The stores go before the watch is asked, so that connections they still hold are closed and
    // not counted as leaks. qDeleteAll leaves the pointers in the list, hence the clear().
    qDeleteAll(m_stores);
    m_stores.clear();
    const QStringList leaks = m_watch->leaks();
    // Deleted before the check, since a failing QVERIFY2 returns and would skip it.
    delete m_watch;
    m_watch = nullptr;
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(QLatin1Char('\n'))));
}

QString TestZNoteStoreLifecycle::storeFile(const QString& name) const
{
    return m_dir.path() + QLatin1Char('/') + name + QStringLiteral("/index.zns");
}

// A new store in a folder of its own, created the wizard's way.
ZNoteStore* TestZNoteStoreLifecycle::newStore(const QString& name)
{
    QDir().mkpath(QFileInfo(storeFile(name)).path());
    ZNoteStore* store = new ZNoteStore;
    // Listed before the creation is tried, so that a store that fails is freed as well.
    m_stores << store;
    if (!StoreFixture::createStore(*store, storeFile(name)))
        return nullptr;
    return store;
}

QStringList TestZNoteStoreLifecycle::bakFiles(const QString& folder) const
{
    return QDir(folder).entryList(QStringList{QStringLiteral("*.bak*")}, QDir::Files);
}

// A store whose table holds a second root-flagged category hangs both under
// the super category; closing (and destroying) the store takes both off.
void TestZNoteStoreLifecycle::closeTakesEveryRootOffSuperCategory()
{
    ZNoteStore* store = newStore(QStringLiteral("TwoRoots"));
    QVERIFY(store);
    {
        // Qt keeps connections by name, so an extra connection gets a name of its own. The block
        // closes it before the store loads.
        Db db(storeFile(QStringLiteral("TwoRoots")), QStringLiteral("two-roots"));
        QVERIFY(db.exec(QStringLiteral("insert into category (uid,parentUid,name,seq,flag) "
                                       "values('second-root','',  'Second', 1, 2)")));
    }
    QVERIFY(store->loadDb());
    // Counts by owner, so roots that belong to other stores do not disturb the number.
    auto ofStore = [store]() {
        int n = 0;
        for (ZNoteCategory* child : ZNoteStore::getSuperCategory()->getChildList())
            n += child->getStore() == store ? 1 : 0;
        return n;
    };
    // The root that came with the new store and the second one inserted above.
    QCOMPARE(ofStore(), 2);
    QVERIFY(store->closeDb());
    QCOMPARE(ofStore(), 0);
}

// The root tag is the store's alone (closing takes it out of the tag tree):
// it goes with the store, loaded or not.
void TestZNoteStoreLifecycle::destroyedStoreFreesItsRootTag()
{
    for (const bool load : {true, false}) {
        ZNoteStore* store = newStore(QStringLiteral("Freed%1").arg(int(load)));
        QVERIFY(store);
        // Calls loadDb only in the first pass; in the second the store is open but not loaded.
        QVERIFY(!load || store->loadDb());
        // QPointer turns null when the object it watches is destroyed, which is how the check
        // after the delete sees the tag go.
        QPointer<ZNoteTag> root = store->getRootTag();
        QVERIFY(root);
        // Taken out of the list first, or cleanup() would delete the store a second time.
        m_stores.removeAll(store);
        delete store;
        QVERIFY2(root.isNull(), load ? "loaded" : "never loaded");
    }
}

// Steps: open (initDb), load, close; the results are the steps' booleans.
void TestZNoteStoreLifecycle::lifecycle_data()
{
    // True opens the file with initDb before the steps run; false leaves the opening to the steps.
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("results");
    QTest::addColumn<bool>("loaded");

    // The second load returns false and leaves the store loaded.
    QTest::newRow("double load") << true << "load,load" << "1,0" << true;
    // Closing a store that was never opened counts as success, and so does closing it twice in the
    // row further down.
    QTest::newRow("close of a never-opened store, then open") << false << "close,open,load" << "1,1,1" << true;
    QTest::newRow("close then reopen") << true << "load,close,open,load" << "1,1,1,1" << true;
    QTest::newRow("close twice") << true << "load,close,close" << "1,1,1" << false;
    QTest::newRow("reload after close keeps one root under super") << true << "load,close,open,load,close,open,load"
                                                                    << "1,1,1,1,1,1,1" << true;
}

void TestZNoteStoreLifecycle::lifecycle()
{
    QFETCH(bool, created);
    QFETCH(QString, steps);
    QFETCH(QString, results);
    QFETCH(bool, loaded);

    const QString name = QStringLiteral("life%1").arg(++m_counter);
    const QString file = storeFile(name);
    // Chosen in advance, so that the same row can be looked up after every load.
    QString categoryUid = ZUid::create();
    {
        // A separate store makes the file and is closed and deleted within this block, so the
        // store under test starts as an object that has never opened anything.
        QScopedPointer<ZNoteStore> maker(new ZNoteStore);
        QDir().mkpath(QFileInfo(file).path());
        QVERIFY(StoreFixture::createStore(*maker, file));
        Db db(file);
        // The root id is read from the maker while it is still open, which is why its closeDb()
        // comes after the insert.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('%1','%2','Kept',9,0)")
                            .arg(categoryUid, maker->getSetting(QStringLiteral("root_id")))));
        maker->closeDb();
    }

    ZNoteStore* store = new ZNoteStore;
    m_stores << store;
    if (created)
        QVERIFY(store->initDb(file));

    ZNoteCategory* firstSeen = nullptr;
    QStringList got;
    for (const QString& step : steps.split(QLatin1Char(','))) {
        // Stays false for a step name that matches none of the branches, so a misspelt step
        // appears as 0 in the results.
        bool ok = false;
        if (step == QLatin1String("open"))
            ok = store->initDb(file);
        else if (step == QLatin1String("load"))
            ok = store->loadDb();
        else if (step == QLatin1String("close"))
            ok = store->closeDb();
        got << (ok ? QStringLiteral("1") : QStringLiteral("0"));
        // Remembers the object from the first successful load only. It is compared in the
        // "load,load" row alone, where no close comes between the two loads.
        if (step == QLatin1String("load") && ok && !firstSeen)
            firstSeen = store->loadCategory(categoryUid);
    }
    QCOMPARE(got.join(QLatin1Char(',')), results);
    QCOMPARE(store->isLoaded(), loaded);

    const QList<ZNoteCategory*> roots = ZNoteStore::getSuperCategory()->getChildList();
    // A close that left the root behind would make this 2 after another load.
    QCOMPARE(roots.count(store->getRootCategory()), loaded ? 1 : 0);
    if (loaded) {
        // The root's children: the table category, the favourite, the trash.
        ZNoteCategory* kept = store->loadCategory(categoryUid);
        QVERIFY(kept);
        QCOMPARE(kept->getName(), QStringLiteral("Kept"));
        QVERIFY(store->getRootCategory()->getChildList().contains(kept));
        // The trash stays last even though the category was inserted with seq 9.
        QCOMPARE(store->getRootCategory()->getChildList().last(), store->getTrashCategory());
        // A second load changes nothing, so the object seen first is still the listed one.
        if (steps == QLatin1String("load,load"))
            QCOMPARE(kept, firstSeen);
    } else {
        // A closed store no longer finds the category, although its row is still in the file.
        QVERIFY(!store->loadCategory(categoryUid));
    }
}

void TestZNoteStoreLifecycle::closeNeverOpenedLogs()
{
    StoreWatch::LogCapture log;
    // Never given a file: closing it still succeeds and logs the usual success line.
    ZNoteStore store;
    QVERIFY(store.closeDb());
    QVERIFY2(log.has(ZLogging::DebugLevel, QStringLiteral(":closeDb OK.")), qPrintable(log.lines.join('\n')));
    QVERIFY(!store.isLoaded());
}

void TestZNoteStoreLifecycle::rootPathAndName_data()
{
    // The root is the folder that holds the file and the name is the last part of that folder; the
    // file's own name plays no part. "a/b/Deep Store/index.zns" gives the root "a/b/Deep Store"
    // and the name "Deep Store", and "Named/notes.zns" gives "Named".
    QTest::addColumn<QString>("relativeFile");
    QTest::addColumn<QString>("relativeRoot");
    QTest::addColumn<QString>("name");

    QTest::newRow("index.zns") << "MyStore/index.zns" << "MyStore" << "MyStore";
    QTest::newRow("upper case file name") << "UpperStore/INDEX.ZNS" << "UpperStore" << "UpperStore";
    QTest::newRow("nested folder") << "a/b/Deep Store/index.zns" << "a/b/Deep Store" << "Deep Store";
    QTest::newRow("other .zns name") << "Named/notes.zns" << "Named" << "Named";
}

void TestZNoteStoreLifecycle::rootPathAndName()
{
    QFETCH(QString, relativeFile);
    QFETCH(QString, relativeRoot);
    QFETCH(QString, name);

    const QString file = m_dir.path() + QLatin1Char('/') + relativeFile;
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore* store = new ZNoteStore;
    m_stores << store;
    // initDb alone, on a file that does not exist yet: path and name are known without a schema
    // made beforehand.
    QVERIFY(store->initDb(file));
    QCOMPARE(store->getStoreFileFullName(), file);
    QCOMPARE(store->getStoreRootPath(), m_dir.path() + QLatin1Char('/') + relativeRoot);
    QCOMPARE(store->getStoreName(), name);
}

void TestZNoteStoreLifecycle::rootPathMadeOnceOnly()
{
    const QString file = storeFile(QStringLiteral("OnceStore"));
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore* store = new ZNoteStore;
    m_stores << store;
    QVERIFY(store->initDb(file));
    // The folder goes away before anyone asked for the root path.
    QFile::remove(file);
    // rmdir removes only an empty folder, so the files kept beside the database have to go first.
    // QFile::remove just returns false for one that is not there, and the result is not looked at.
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(QFileInfo(file).path() + QStringLiteral("/store.lock"));
    QVERIFY(QDir().rmdir(QFileInfo(file).path()));
    // The first request makes the missing folder again before it returns the path.
    QCOMPARE(store->getStoreRootPath(), QFileInfo(file).path());
    QVERIFY(QDir(QFileInfo(file).path()).exists());
    // Asked again: the remembered path, no second look at the disk.
    QVERIFY(QDir().rmdir(QFileInfo(file).path()));
    QCOMPARE(store->getStoreRootPath(), QFileInfo(file).path());
    QVERIFY(!QDir(QFileInfo(file).path()).exists());
}

void TestZNoteStoreLifecycle::changeDbMissingFile()
{
    ZNoteStore* store = newStore(QStringLiteral("swapMissing"));
    QVERIFY(store);
    QVERIFY(store->loadDb());
    const QString rootId = store->getRootCategory()->getUid();
    // A missing file is turned down before anything is moved: the result is -1, the store stays
    // open and loaded, and no .bak file appears.
    QCOMPARE(store->changeDBFile(m_dir.path() + QStringLiteral("/no-such.zns")), -1);
    QVERIFY(store->isLoaded());
    QVERIFY(store->isDatabaseOpen());
    QCOMPARE(store->getRootCategory()->getUid(), rootId);
    QVERIFY(bakFiles(store->getStoreRootPath()).isEmpty());
}

void TestZNoteStoreLifecycle::changeDbValidFile()
{
    ZNoteStore* store = newStore(QStringLiteral("swapValid"));
    QVERIFY(store);
    QVERIFY(store->setSetting(QStringLiteral("root_name"), QStringLiteral("Old one")));
    QVERIFY(store->loadDb());
    const QString oldRootId = store->getRootCategory()->getUid();

    ZNoteStore* other = newStore(QStringLiteral("swapSource"));
    QVERIFY(other);
    QVERIFY(other->setSetting(QStringLiteral("root_name"), QStringLiteral("New one")));
    const QString newRootId = other->getRootCategory()->getUid();
    // Closed before its file is moved: SQLite folds the write-ahead log into the database when the
    // last connection closes, so that index.zns alone then holds all the rows.
    other->closeDb();
    const QString download = m_dir.path() + QStringLiteral("/downloaded.db");
    QVERIFY(QFile::rename(storeFile(QStringLiteral("swapSource")), download));

    // An older backup is replaced, not kept next to the new one.
    const QString bak = store->getStoreFileFullName() + QStringLiteral(".bak");
    {
        // Not a database, so if it survived the swap, the queries on the .bak file at the end
        // would find nothing.
        QFile stale(bak);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale backup");
    }

    QSignalSpy spy(store, &ZNoteStore::categoryAdded);
    // A swap is no closing of the store: the views keep showing it.
    QSignalSpy closing(store, &ZNoteStore::dbClosing);
    QSignalSpy closed(store, &ZNoteStore::dbClosed);
    QCOMPARE(store->changeDBFile(download), 0);
    QCOMPARE(closing.count() + closed.count(), 0);
    QVERIFY(store->isLoaded());
    // The root objects now show the other file's id and name, which shows that the store reloaded
    // and did not keep what it had in memory.
    QCOMPARE(store->getRootCategory()->getUid(), newRootId);
    QCOMPARE(store->getRootCategory()->getName(), QStringLiteral("New one"));
    QCOMPARE(store->getRootTag()->getName(), QStringLiteral("New one"));
    // The file given was moved into place, not copied.
    QVERIFY(!QFile::exists(download));
    // The reload must not hang the root under the super category a second time.
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(store->getRootCategory()), 1);

    QCOMPARE(bakFiles(store->getStoreRootPath()), QStringList{QStringLiteral("index.zns.bak")});
    // The replaced database is kept whole: it still opens and has the old id and name.
    Db old(bak, QStringLiteral("bak-check"));
    QCOMPARE(old.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(), oldRootId);
    QCOMPARE(old.value(QStringLiteral("SELECT value FROM setting WHERE key='root_name'")).toString(),
             QStringLiteral("Old one"));
}

void TestZNoteStoreLifecycle::changeDbLinkAtBackupName_data()
{
    // The helper supplies the rows and the toFile column that the test fetches.
    ZPlantedLink::addRows();
}

// A link stands where the swap keeps the database it replaces: the swap
// goes through and keeps that database as a file of the store, and what
// the link leads to is neither made nor written.
void TestZNoteStoreLifecycle::changeDbLinkAtBackupName()
{
    QFETCH(bool, toFile);
    const QString name = QStringLiteral("swapLink%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    QVERIFY(store->setSetting(QStringLiteral("root_name"), QStringLiteral("Old one")));
    QVERIFY(store->loadDb());
    const QString oldRootId = store->getRootCategory()->getUid();
    ZNoteStore* other = newStore(name + QStringLiteral("Source"));
    QVERIFY(other);
    const QString newRootId = other->getRootCategory()->getUid();
    other->closeDb();
    const QString download = m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".db");
    QVERIFY(QFile::rename(storeFile(name + QStringLiteral("Source")), download));

    const QString bak = store->getStoreFileFullName() + QStringLiteral(".bak");
    // Planted while the store is already open and loaded, so the link is met by the swap and not
    // by the opening.
    const ZPlantedLink link(bak, m_dir.path() + QLatin1Char('/') + name + QStringLiteral("-users.txt"), toFile);
    QVERIFY(link.plant());

    QCOMPARE(store->changeDBFile(download), 0);
    QCOMPARE(store->getRootCategory()->getUid(), newRootId);
    // Checked before the database is opened below: SQLite would otherwise follow a link, and the
    // values could come from somewhere else.
    QVERIFY(!QFileInfo(bak).isSymLink());
    Db old(bak, QStringLiteral("bak-link-check"));
    QCOMPARE(old.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(), oldRootId);
    link.checkOutsideUntouched();
}

void TestZNoteStoreLifecycle::databaseLinkRefused_data()
{
    QTest::addColumn<QString>("suffix"); // after index.zns: the database or a file SQLite keeps beside it
    QTest::addColumn<bool>("toFile");    // the link leads to a file of the user's; else nowhere
    QTest::addColumn<bool>("made");      // a store is made there, else one that is there is opened
    QTest::newRow("database, to another store's database") << "" << true << false;
    QTest::newRow("database, leading nowhere, a new store") << "" << false << true;
    QTest::newRow("write-ahead log, to a file") << "-wal" << true << false;
    QTest::newRow("rollback journal, leading nowhere") << "-journal" << false << false;
}

// A link stands in the place of a store's database (or of a file SQLite
// keeps beside it): the store is not opened, the reason names the link, and
// what the link leads to is neither made nor written.
void TestZNoteStoreLifecycle::databaseLinkRefused()
{
    QFETCH(QString, suffix);
    QFETCH(bool, toFile);
    QFETCH(bool, made);
    const QString name = QStringLiteral("dbLink%1").arg(++m_counter);
    const QString file = storeFile(name);
    // For a new store there is just the empty folder. Otherwise a real store is made and closed,
    // so that its database exists when the link is put in.
    if (made) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    } else {
        ZNoteStore* maker = newStore(name);
        QVERIFY(maker);
        maker->closeDb();
    }
    // Another store's database elsewhere, or a file of the user's.
    const QString outside = m_dir.path() + QLatin1Char('/') + name + QStringLiteral("-elsewhere");
    if (toFile) {
        // The link leads to a whole database of another store, so the refusal cannot come from
        // unreadable content. For a log file plain text is enough.
        if (suffix.isEmpty()) {
            ZNoteStore* elsewhere = newStore(name + QStringLiteral("Elsewhere"));
            QVERIFY(elsewhere);
            elsewhere->closeDb();
            QVERIFY(QFile::rename(storeFile(name + QStringLiteral("Elsewhere")), outside));
        } else {
            QFile user(outside);
            QVERIFY(user.open(QIODevice::WriteOnly));
            user.write("the user's own file\n");
        }
    }
    // The content before the attempt, or an empty array if nothing is there. It is compared only
    // in the rows where the link leads to a file.
    const QByteArray before = [&]() {
        QFile user(outside);
        return user.open(QIODevice::ReadOnly) ? user.readAll() : QByteArray();
    }();
    // The link takes the place of the database, and QFile::link does not replace an existing file.
    // In the rows with a suffix the database stays and the link stands beside it.
    if (suffix.isEmpty())
        QVERIFY(!QFileInfo::exists(file) || QFile::remove(file));
    // The target need not exist, so the same call also makes the links that lead nowhere.
    QVERIFY(QFile::link(outside, file + suffix));

    StoreWatch::LogCapture log;
    ZNoteStore* store = new ZNoteStore;
    m_stores << store;
    QVERIFY(!store->initDb(file));
    QVERIFY2(store->openError().contains(QStringLiteral("is a link")), qPrintable(store->openError()));
    QVERIFY(!store->isDatabaseOpen());
    // The log names the link itself, for example index.zns-wal, not the file it leads to.
    QVERIFY2(log.has(ZLogging::ErrorLevel, file + suffix), qPrintable(log.lines.join('\n')));
    if (toFile) {
        QFile user(outside);
        QVERIFY(user.open(QIODevice::ReadOnly));
        QCOMPARE(user.readAll(), before);
    } else {
        // Opening a file for creation through such a link would make the file at its far end, so
        // its absence shows that the link was not followed.
        QVERIFY(!QFileInfo::exists(outside));
    }
}

// A full copy from elsewhere replaces the database: category and tag objects
// loaded before, which views may still hold, describe the new rows, so that
// a later save writes nothing old back.
void TestZNoteStoreLifecycle::changeDbRefreshesLoadedObjects()
{
    // The two texts differ only in the name they set. They are compared as strings and not run by
    // the test.
    const QString first = QStringLiteral("(function(c){ this.name = 'first'; })");
    const QString second = QStringLiteral("(function(c){ this.name = 'second'; })");
    // The same category and tag in two copies, with other names and scripts.
    const auto addRows = [](ZNoteStore* store, const QString& suffix, const QString& script) {
        // The suffix makes the connection names differ between the two calls, just as it makes the
        // names in the rows differ.
        Db db(store->getStoreFileFullName(), QStringLiteral("swap-rows") + suffix);
        QSqlQuery query(db.db());
        // Bound values, because the script text contains single quotes that would end an SQL
        // string literal.
        query.prepare(QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag,script) VALUES ('box',?,?,1,0,?)"));
        query.addBindValue(store->getRootCategory()->getUid());
        query.addBindValue(QStringLiteral("Box") + suffix);
        query.addBindValue(script);
        const bool category = query.exec();
        // Preparing again replaces the first statement with its bindings, so its result was saved
        // beforehand.
        query.prepare(QStringLiteral("INSERT INTO tag (uid,name,script) VALUES ('label',?,?)"));
        query.addBindValue(QStringLiteral("Label") + suffix);
        query.addBindValue(script);
        return category && query.exec();
    };
    ZNoteStore* store = newStore(QStringLiteral("swapLoaded"));
    QVERIFY(store);
    QVERIFY(addRows(store, QString(), first));
    QVERIFY(store->loadDb());
    // Guarded pointers, so that the check after the swap shows the same objects alive with new
    // contents, and not new objects beside dangling ones.
    QPointer<ZNoteCategory> category = store->loadCategory(QStringLiteral("box"));
    QPointer<ZNoteTag> tag = store->loadTag(QStringLiteral("label"));
    QVERIFY(category && tag);
    QCOMPARE(category->getScript(), first);

    ZNoteStore* other = newStore(QStringLiteral("swapLoadedSource"));
    QVERIFY(other);
    QVERIFY(addRows(other, QStringLiteral(" 2"), second));
    other->closeDb();
    const QString download = m_dir.path() + QStringLiteral("/downloaded-loaded.db");
    QVERIFY(QFile::rename(storeFile(QStringLiteral("swapLoadedSource")), download));

    QCOMPARE(store->changeDBFile(download), 0);
    QVERIFY(category && tag);
    QCOMPARE(category->getScript(), second);
    QCOMPARE(category->getName(), QStringLiteral("Box 2"));
    QCOMPARE(tag->getScript(), second);
    QCOMPARE(tag->getName(), QStringLiteral("Label 2"));
}

void TestZNoteStoreLifecycle::changeDbFailureRestores_data()
{
    QTest::addColumn<QByteArray>("kind");
    // Three files that cannot serve as a store: bytes that are no database, a valid database
    // without the expected table, and a file of length zero, which SQLite takes for an empty
    // database.
    QTest::newRow("random bytes") << QByteArray("random");
    QTest::newRow("sqlite file without a setting table") << QByteArray("sqlite");
    QTest::newRow("empty file") << QByteArray("empty");
    // Another program holds the database open: its log stays after the
    // store's close, and the database is not replaced.
    QTest::newRow("database held open elsewhere") << QByteArray("held");
}

void TestZNoteStoreLifecycle::changeDbFailureRestores()
{
    QFETCH(QByteArray, kind);

    const QString name = QStringLiteral("swapFail%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    QVERIFY(store->setSetting(QStringLiteral("root_name"), QStringLiteral("Keep me")));
    {
        Db db(store->getStoreFileFullName(), QStringLiteral("fail-rows"));
        QSqlQuery query(db.db());
        query.prepare(QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag) VALUES ('box',?,'Box',1,0)"));
        query.addBindValue(store->getRootCategory()->getUid());
        QVERIFY(query.exec());
        QVERIFY(query.exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('label','Label')")));
    }
    QVERIFY(store->loadDb());
    // Objects a view holds, whose rows change meanwhile.
    QPointer<ZNoteCategory> category = store->loadCategory(QStringLiteral("box"));
    QPointer<ZNoteTag> tag = store->loadTag(QStringLiteral("label"));
    QVERIFY(category && tag);
    {
        // The store is not told of these updates. Its objects still say Box and Label, and the new
        // names reach them only if the failed swap reloads the old database.
        Db db(store->getStoreFileFullName(), QStringLiteral("fail-rename"));
        QVERIFY(db.exec(QStringLiteral("UPDATE category SET name='Box renamed' WHERE uid='box'")));
        QVERIFY(db.exec(QStringLiteral("UPDATE tag SET name='Label renamed' WHERE uid='label'")));
    }
    const QString rootId = store->getRootCategory()->getUid();
    const QString bak = store->getStoreFileFullName() + QStringLiteral(".bak");
    {
        // Plain text, so that it can be compared byte for byte at the end: a failed swap has to
        // put back the backup it found.
        QFile previous(bak);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("previous backup");
    }

    const QString bad = m_dir.path() + QStringLiteral("/bad-%1.db").arg(m_counter);
    // Outlives the swap, unlike the connections above, because in the "held" row the database has
    // to be open elsewhere while changeDBFile runs.
    QScopedPointer<Db> holder;
    if (kind == "held") {
        holder.reset(new Db(store->getStoreFileFullName(), QStringLiteral("fail-holder")));
        // SQLite puts off reading a database until a statement needs it, so this query makes the
        // holder really use the file.
        QCOMPARE(holder->rows(QStringLiteral("SELECT name FROM category WHERE uid='box'")),
                 QStringList{QStringLiteral("Box renamed")});
        // A copy of the store's own file, so that the swap fails because of the holder and not
        // because of what it is given.
        QFile copy(store->getStoreFileFullName());
        QVERIFY(copy.copy(bad));
    } else if (kind == "sqlite") {
        Db db(bad, QStringLiteral("bad-maker"));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE other (a INT)")));
    } else {
        // Opening for writing already creates the file; the "empty" row stops there, and the
        // "random" row fills in 4096 bytes.
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == "random") {
            QByteArray bytes(4096, '\0');
            for (char& c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            file.write(bytes);
        }
    }

    // A database another program holds open is told apart from the others.
    QCOMPARE(store->changeDBFile(bad), kind == "held" ? ZNoteStore::DatabaseInUse : -1);
    // Failure does not leave the store closed: it has opened and loaded the old database again.
    QVERIFY(store->isLoaded());
    // The objects loaded before describe the rows the store reloaded.
    QVERIFY(category && tag);
    QCOMPARE(category->getName(), QStringLiteral("Box renamed"));
    QCOMPARE(tag->getName(), QStringLiteral("Label renamed"));
    QCOMPARE(store->getRootCategory()->getUid(), rootId);
    QCOMPARE(store->getRootCategory()->getName(), QStringLiteral("Keep me"));
    QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("Keep me"));
    QCOMPARE(ZNoteStore::getSuperCategory()->getChildList().count(store->getRootCategory()), 1);

    // The store file is the old database, the older backup is back.
    Db check(store->getStoreFileFullName(), QStringLiteral("restored-check"));
    QCOMPARE(check.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(), rootId);
    QFile previous(bak);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), QByteArray("previous backup"));
    // No second backup and no file under a longer .bak name remains from the attempt.
    QCOMPARE(bakFiles(store->getStoreRootPath()), QStringList{QStringLiteral("index.zns.bak")});
}

void TestZNoteStoreLifecycle::backupFreshCopy()
{
    ZNoteStore* store = newStore(QStringLiteral("BackMe"));
    QVERIFY(store);
    QVERIFY(store->loadDb());
    const QString root = store->getStoreRootPath();
    {
        // A file in the store's notes folder, to be found byte for byte in the copy.
        QFile note(root + QStringLiteral("/notes/n1.znf"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("note archive bytes");
    }
    {
        QFile outside(m_dir.path() + QStringLiteral("/outside.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("not part of the store");
    }
    // A link inside the store that leads out of it: neither the link nor what it points to may end
    // up in the copy.
    QVERIFY(QFile::link(m_dir.path() + QStringLiteral("/outside.txt"), root + QStringLiteral("/link-out")));

    const QString target = m_dir.path() + QStringLiteral("/backups1");
    // The target folder does not exist yet. The copy goes into a subfolder named after the store's
    // folder, here backups1/BackMe.
    QVERIFY(store->backupDb(target));
    const QString copy = target + QStringLiteral("/BackMe");
    QVERIFY(QFile::exists(copy + QStringLiteral("/index.zns")));
    // The test puts no file in this folder; the folder itself belongs to the copy.
    QVERIFY(QDir(copy + QStringLiteral("/attachments")).exists());
    QFile note(copy + QStringLiteral("/notes/n1.znf"));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(note.readAll(), QByteArray("note archive bytes"));
    // exists() looks through a link at its target and is false for a broken one, so isSymLink() is
    // asked as well.
    QVERIFY(!QFileInfo(copy + QStringLiteral("/link-out")).exists());
    QVERIFY(!QFileInfo(copy + QStringLiteral("/link-out")).isSymLink());

    Db db(copy + QStringLiteral("/index.zns"), QStringLiteral("backup-check"));
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(),
             store->getRootCategory()->getUid());
    // The store works on after its backup.
    QVERIFY(store->setSetting(QStringLiteral("after"), QStringLiteral("backup")));
}

void TestZNoteStoreLifecycle::backupRefreshesChangedFiles()
{
    ZNoteStore* store = newStore(QStringLiteral("Refresh"));
    QVERIFY(store);
    const QString root = store->getStoreRootPath();
    const QString target = m_dir.path() + QStringLiteral("/backups2");
    const QString copy = target + QStringLiteral("/Refresh");
    // Opening with WriteOnly empties an existing file, so the new bytes replace the old ones. The
    // result is true only when every byte was taken.
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        return file.write(bytes) == bytes.size();
    };
    // A file that cannot be opened reads as empty, which then fails the comparison.
    auto readFile = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    QVERIFY(writeFile(root + QStringLiteral("/notes/a.znf"), "first"));
    QVERIFY(writeFile(root + QStringLiteral("/notes/b.znf"), "unchanged"));
    QVERIFY(store->backupDb(target));
    QCOMPARE(readFile(copy + QStringLiteral("/notes/a.znf")), QByteArray("first"));

    // A changed file of the same size, a new file, and a file of the same
    // size that was changed in the target after the last backup.
    QVERIFY(writeFile(root + QStringLiteral("/notes/a.znf"), "secnd"));
    QFile a(root + QStringLiteral("/notes/a.znf"));
    // ReadWrite keeps the content, where WriteOnly would empty the file. The file has to be open
    // for its time to be set.
    QVERIFY(a.open(QIODevice::ReadWrite));
    // A minute ahead, so that the time differs from the earlier copy's even where the file system
    // keeps coarse times.
    QVERIFY(a.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    a.close();
    QVERIFY(writeFile(root + QStringLiteral("/notes/c.znf"), "new file"));
    // "unchanged" and "TAMPERED!" both have nine bytes, and the store's own file was not touched.
    // The change is on the copy's side alone, and the next backup still has to put it right.
    QVERIFY(writeFile(copy + QStringLiteral("/notes/b.znf"), "TAMPERED!"));
    // The database counts as a changed file too; the second copy has to hold the new name.
    QVERIFY(store->setSetting(QStringLiteral("root_name"), QStringLiteral("Changed name")));

    QVERIFY(store->backupDb(target));
    QCOMPARE(readFile(copy + QStringLiteral("/notes/a.znf")), QByteArray("secnd"));
    QCOMPARE(readFile(copy + QStringLiteral("/notes/b.znf")), QByteArray("unchanged"));
    QCOMPARE(readFile(copy + QStringLiteral("/notes/c.znf")), QByteArray("new file"));
    Db db(copy + QStringLiteral("/index.zns"), QStringLiteral("refresh-check"));
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='root_name'")).toString(),
             QStringLiteral("Changed name"));
}

void TestZNoteStoreLifecycle::backupTargetInsideStoreRefused()
{
    StoreWatch::LogCapture log;
    ZNoteStore* store = newStore(QStringLiteral("Inside"));
    QVERIFY(store);
    const QString root = store->getStoreRootPath();
    // The folder asked for lies in the store. It must not even be created before the refusal.
    QVERIFY(!store->backupDb(root + QStringLiteral("/backups")));
    QVERIFY(!QDir(root + QStringLiteral("/backups")).exists());
    // With the store's own folder as the target the copy would be Inside/Inside, again within the
    // store.
    QVERIFY(!store->backupDb(root));
    QVERIFY(!QDir(root + QStringLiteral("/Inside")).exists());
    QVERIFY(log.has(ZLogging::ErrorLevel, QStringLiteral("backup")));
    // A sibling folder whose name only starts like the store folder is fine.
    QVERIFY(store->backupDb(root + QStringLiteral("-backups")));
    QVERIFY(QFile::exists(root + QStringLiteral("-backups/Inside/index.zns")));
}

void TestZNoteStoreLifecycle::backupCopyFailureReported()
{
    StoreWatch::LogCapture log;
    ZNoteStore* store = newStore(QStringLiteral("Blocked"));
    QVERIFY(store);
    {
        // Gives the notes folder something to copy, so the blocked folder cannot pass unnoticed.
        QFile note(store->getStoreRootPath() + QStringLiteral("/notes/x.znf"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("x");
    }
    // A plain file stands where the copy of the notes folder has to go.
    const QString target = m_dir.path() + QStringLiteral("/backups3");
    QVERIFY(QDir().mkpath(target + QStringLiteral("/Blocked")));
    {
        // Opening for writing creates the empty file. A folder of the same name can then not be
        // made.
        QFile blocker(target + QStringLiteral("/Blocked/notes"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    QVERIFY(!store->backupDb(target));
    QVERIFY(log.has(ZLogging::ErrorLevel, QStringLiteral("backup")));
    // The failure of one folder does not keep the database from being copied; the result still
    // tells that the backup is incomplete.
    QVERIFY(QFile::exists(target + QStringLiteral("/Blocked/index.zns")));
}

// A note grown past what the disk holds (no file may grow past 1 MB): the
// backup fails and says so, and the earlier backup's copy of the note stays
// byte for byte.
void TestZNoteStoreLifecycle::backupOntoFullDiskKeepsOldCopy()
{
    StoreWatch::LogCapture log;
    ZNoteStore* store = newStore(QStringLiteral("Full"));
    QVERIFY(store);
    const QString note = store->getStoreRootPath() + QStringLiteral("/notes/big.znf");
    auto writeNote = [&](const QByteArray& bytes) {
        QFile file(note);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The first backup is made with this version, and it is the one that has to survive.
    QVERIFY(writeNote("small first version"));
    const QString target = m_dir.path() + QStringLiteral("/backups4");
    QVERIFY(store->backupDb(target));
    const QString copy = target + QStringLiteral("/Full/notes/big.znf");

    // 2 MB against a limit of 1 MB, so the copy is bound to break off part of the way.
    QVERIFY(writeNote(QByteArray(2 * 1024 * 1024, 'g')));
    bool backedUp = true;
    {
        // The block confines the limit to the one backup; the checks below run after the object is
        // gone.
        FileSizeLimit limit(1024 * 1024);
        QVERIFY(limit.ok());
        backedUp = store->backupDb(target);
    }
    QVERIFY(!backedUp);
    QVERIFY(log.has(ZLogging::ErrorLevel, QStringLiteral("backup")));
    QFile kept(copy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("small first version"));
    // Hidden entries are listed too, so a temporary file left by the broken copy would show beside
    // big.znf.
    QCOMPARE(QDir(QFileInfo(copy).path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("big.znf")));
}

namespace {

// What another program (the sqlite3 tool) reads from a database file.
QString readByOtherProgram(const QString& tool, const QString& file, const QString& sql)
{
    // A separate process, so that file locks work as between two programs. Two connections in one
    // process would not show the same.
    QProcess process;
    process.start(tool, {file, sql});
    // After 60 seconds a text is returned that matches no expected value, so the comparison fails
    // and shows it.
    if (!process.waitForFinished(60000))
        return QStringLiteral("<sqlite3 did not finish>");
    // Error output is appended, so a message from the tool spoils the comparison and appears in
    // the test's report.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed()
           + QString::fromUtf8(process.readAllStandardError()).trimmed();
}

} // namespace

// After a backup another program reads the open store (a shell, a backup
// tool), and then the store goes on writing: what it writes reaches the
// database on disk, where any other reader finds it. The backup's copy holds
// what was written before it.
void TestZNoteStoreLifecycle::backupKeepsLaterChangesForOtherReaders_data()
{
    // The change selects the store call made after the backup; the query is then run by the other
    // program and its printed output compared with expected.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("row added") << "add" << "SELECT value FROM setting WHERE key='after'" << "backup";
    QTest::newRow("row removed") << "remove" << "SELECT count(*) FROM userdata WHERE key='before'" << "0";
}

void TestZNoteStoreLifecycle::backupKeepsLaterChangesForOtherReaders()
{
    QFETCH(QString, change);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Without the tool the row is skipped, not failed.
    if (tool.isEmpty())
        QSKIP("the sqlite3 tool is not installed (./dev.sh installs it)");
    const QString name = QStringLiteral("Later%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    QVERIFY(store->loadDb());
    QVERIFY(store->setUserData(QStringLiteral("before"), QStringLiteral("the backup")));
    const QString file = store->getStoreFileFullName();

    const QString target = m_dir.path() + QStringLiteral("/backups-later%1").arg(m_counter);
    QVERIFY(store->backupDb(target));
    const QString copy = target + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    // The copy is read on its own, by a program that knows nothing of the open store.
    QCOMPARE(readByOtherProgram(tool, copy, QStringLiteral("SELECT value FROM userdata WHERE key='before'")),
             QStringLiteral("the backup"));
    // This reader opens and closes the live database before the store writes again. If the backup
    // had cost the store its file locks, which a process loses on closing any descriptor of the
    // file, the reader could take itself for the last user and remove the log, and later writes
    // would go to a deleted file.
    QCOMPARE(readByOtherProgram(tool, file, QStringLiteral("SELECT count(*) FROM tag")), QStringLiteral("0"));

    if (change == QLatin1String("add"))
        QVERIFY(store->setSetting(QStringLiteral("after"), QStringLiteral("backup")));
    else
        store->delUserData(QStringLiteral("before"));
    // Read while the store is still open: nothing of it was checkpointed.
    QCOMPARE(readByOtherProgram(tool, file, query), expected);
}

namespace {

// Every entry under folder as the file system holds it (links not
// followed): its kind, size, modification time and inode. A rename over a
// file, a removed log or a new folder shows.
QStringList treeState(const QString& folder)
{
    QStringList state;
    // Hidden adds names that start with a dot, and System adds pipes and broken links. Linked
    // folders are not entered, since the flag for following links is not given.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info = {};
        // lstat describes a link itself and not its target. An entry that vanished after it was
        // listed is noted as gone instead of ending the walk.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            state << path + QStringLiteral(" <gone>");
            continue;
        }
        // The mode is written in octal and holds the kind of entry. The inode shows a file
        // replaced by one of the same size and time, and the nanoseconds show a rewrite within the
        // same second.
        state << QStringLiteral("%1 %2 %3 %4.%5 %6")
                     .arg(path)
                     .arg(info.st_mode, 0, 8)
                     .arg(qint64(info.st_size))
                     .arg(qint64(info.st_mtim.tv_sec))
                     .arg(qint64(info.st_mtim.tv_nsec))
                     .arg(quint64(info.st_ino));
    }
    // The iterator promises no order, so two states can be compared only after sorting.
    state.sort();
    return state;
}

// A process of another program that keeps file locked (whole-file lock)
// until it is killed.
class OtherProgramLock
{
public:
    explicit OtherProgramLock(const QString& file)
    {
        // flock starts the shell only once it has the lock, so the word "locked" on its output
        // tells that the lock is held. The sleep then keeps the process going.
        m_process.start(QStringLiteral("flock"),
                        {file, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 600")});
        // Stays false if nothing arrives within 30 seconds, for example because flock is not
        // installed. The caller has to check locked().
        m_locked = m_process.waitForReadyRead(30000) && m_process.readAll().startsWith("locked");
    }
    ~OtherProgramLock()
    {
        // Waits for the end, so that the QProcess is not destroyed while its process is still
        // running.
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    bool locked() const { return m_locked; }

private:
    QProcess m_process;
    bool m_locked = false;
};

} // namespace

// The folder the backup really writes is <chosen>/<store folder name>, links
// and ".." resolved. Where that is the store's own folder, inside it or
// holding it, an open store's, inside or holding one, or another store's
// folder, the backup is refused with a reason, and nothing anywhere is
// written: the store goes on, and what it writes next is there after it is
// opened again.
void TestZNoteStoreLifecycle::backupTargetRefused_data()
{
    // Each text is the row's name and also the key that the test compares, so the two places have
    // to be changed together. A text that matches no branch leaves the chosen folder empty and
    // fails the check for it.
    QTest::addColumn<QString>("road");
    for (const char* road :
         {"folder holding the store", "link to the folder holding the store", "store folder/..",
          "link to the store's own folder", "folder holding a link named like the store to it",
          "folder holding the store's folder deeper", "another store's folder of the same name",
          "another store's folder of the same name, open", "an earlier backup, loaded here",
          "an earlier backup, open in another program", "inside another open store",
          "holding another open store"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

void TestZNoteStoreLifecycle::backupTargetRefused()
{
    QFETCH(QString, road);
    StoreWatch::LogCapture log;
    const QString base = QStringLiteral("refuse%1").arg(++m_counter);
    const QString basePath = m_dir.path() + QLatin1Char('/') + base;
    const bool deeper = road == QLatin1String("folder holding the store's folder deeper");
    // The store lies in refuseN/home/Same, or one level lower in home/Same/Same. With home as the
    // chosen folder the copy would be home/Same: the store's own folder in the first case, and the
    // folder holding it in the second.
    ZNoteStore* store = newStore(base + (deeper ? QStringLiteral("/home/Same/Same") : QStringLiteral("/home/Same")));
    QVERIFY(store);
    QVERIFY(store->loadDb());
    QVERIFY(store->setSetting(QStringLiteral("before"), QStringLiteral("the backup")));
    const QString root = store->getStoreRootPath();
    // The setting just written is in the write-ahead log. The log has to exist here, so that the
    // comparison of the folder's state covers it as well.
    QVERIFY(QFile::exists(store->getStoreFileFullName() + QStringLiteral("-wal")));

    QString chosen;
    QScopedPointer<OtherProgramLock> otherProgram;
    if (road == QLatin1String("folder holding the store") || deeper) {
        chosen = basePath + QStringLiteral("/home");
    } else if (road == QLatin1String("link to the folder holding the store")) {
        QVERIFY(QFile::link(basePath + QStringLiteral("/home"), basePath + QStringLiteral("/link")));
        chosen = basePath + QStringLiteral("/link");
    } else if (road == QLatin1String("store folder/..")) {
        // Leads back to the home folder once ".." is resolved, so the copy would again be the
        // store's own folder.
        chosen = root + QStringLiteral("/..");
    } else if (road == QLatin1String("link to the store's own folder")) {
        // The link stands for the store's folder, so the copy would become Same/Same inside the
        // store.
        QVERIFY(QFile::link(root, basePath + QStringLiteral("/self")));
        chosen = basePath + QStringLiteral("/self");
    } else if (road == QLatin1String("folder holding a link named like the store to it")) {
        QVERIFY(QDir().mkpath(basePath + QStringLiteral("/links")));
        // The chosen folder itself is harmless; it is the entry named Same in it that leads to the
        // store.
        QVERIFY(QFile::link(root, basePath + QStringLiteral("/links/Same")));
        chosen = basePath + QStringLiteral("/links");
    } else if (road.startsWith(QLatin1String("another store's folder"))) {
        // Has the same last folder name, so the copy would go straight over the other store's
        // files.
        ZNoteStore* other = newStore(base + QStringLiteral("/other/Same"));
        QVERIFY(other);
        QVERIFY(other->setSetting(QStringLiteral("whose"), QStringLiteral("the other store")));
        // Both states are covered: closed, the folder can be known only from the disk; open, it
        // also belongs to a live store object.
        if (!road.endsWith(QLatin1String("open")))
            QVERIFY(other->closeDb());
        chosen = basePath + QStringLiteral("/other");
    } else if (road.startsWith(QLatin1String("an earlier backup"))) {
        chosen = basePath + QStringLiteral("/earlier");
        // A store may normally refresh its own earlier backup, so the refusal expected below comes
        // from that copy being in use.
        QVERIFY(store->backupDb(chosen));
        const QString copy = chosen + QStringLiteral("/Same/index.zns");
        if (road.endsWith(QLatin1String("here"))) {
            ZNoteStore* loaded = new ZNoteStore;
            m_stores << loaded;
            QVERIFY(loaded->initDb(copy));
            QVERIFY(loaded->loadDb());
        } else {
            // The lock file of the copy is locked from another process, as if a program had that
            // backup open as its store.
            otherProgram.reset(new OtherProgramLock(chosen + QStringLiteral("/Same/store.lock")));
            QVERIFY(otherProgram->locked());
        }
    } else if (road == QLatin1String("inside another open store")) {
        ZNoteStore* other = newStore(base + QStringLiteral("/Other"));
        QVERIFY(other);
        // The copy would be Other/attachments/Same, inside a store that is open in this process.
        chosen = other->getStoreRootPath() + QStringLiteral("/attachments");
    } else if (road == QLatin1String("holding another open store")) {
        // The other store lies below outer/Same, which is just the folder the copy would take.
        ZNoteStore* other = newStore(base + QStringLiteral("/outer/Same/deep/Other"));
        QVERIFY(other);
        chosen = basePath + QStringLiteral("/outer");
    }
    QVERIFY(!chosen.isEmpty());

    // Taken after the links, stores and locks are in place, so that the two states differ only by
    // what backupDb does.
    const QStringList before = treeState(basePath);
    ZNoteStore::BackupReport report;
    QVERIFY(!store->backupDb(chosen, &report));
    // The reason is given in the report, and not only in the log.
    QVERIFY2(!report.refusal.isEmpty(), qPrintable(report.target));
    QVERIFY(log.has(ZLogging::ErrorLevel, QStringLiteral("backup refused")));
    const QStringList after = treeState(basePath);
    QCOMPARE(after, before);

    // The store goes on; what it writes now is there when it is opened again.
    QVERIFY(store->setSetting(QStringLiteral("after"), QStringLiteral("the refusal")));
    const QString file = store->getStoreFileFullName();
    // Closed before another object opens the file, so that the values below are read from the disk
    // and not from this store's memory.
    QVERIFY(store->closeDb());
    ZNoteStore* again = new ZNoteStore;
    m_stores << again;
    QVERIFY(again->initDb(file));
    QCOMPARE(again->getSetting(QStringLiteral("before")), QStringLiteral("the backup"));
    QCOMPARE(again->getSetting(QStringLiteral("after")), QStringLiteral("the refusal"));
}

// What the copy leaves out (pipes, links, hidden entries) is reported,
// every entry of it, and logged by name; the rest is copied.
void TestZNoteStoreLifecycle::backupTellsWhatWasLeftOut()
{
    StoreWatch::LogCapture log;
    ZNoteStore* store = newStore(QStringLiteral("LeftOut"));
    QVERIFY(store);
    const QString root = store->getStoreRootPath();
    {
        QFile note(root + QStringLiteral("/notes/kept.znf"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("kept");
    }
    // Opening a pipe for reading normally waits for a writer, so a backup that treated it as a
    // file would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/notes/first.pipe")).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/cache/second.pipe")).constData(), 0600), 0);
    // The link points to a file within the store, and it is still left out: links are not copied,
    // wherever they lead.
    QVERIFY(QFile::link(root + QStringLiteral("/notes/kept.znf"), root + QStringLiteral("/notes/link.znf")));
    {
        QFile hidden(root + QStringLiteral("/.hidden"));
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.write("hidden");
    }

    const QString target = m_dir.path() + QStringLiteral("/backups-leftout");
    ZNoteStore::BackupReport report;
    QVERIFY(store->backupDb(target, &report));
    QVERIFY(report.refusal.isEmpty());
    // The report names the real folder with links resolved. canonicalFilePath() is empty for a
    // missing path, so this can be compared only after the backup has made the folder.
    QCOMPARE(report.target, QFileInfo(target).canonicalFilePath() + QStringLiteral("/LeftOut"));
    // Two pipes, one link and one hidden file; the counter and the list have to agree.
    QCOMPARE(report.leftOutCount, 4);
    QCOMPARE(report.leftOut.size(), 4);
    for (const char* entry : {"notes/first.pipe", "cache/second.pipe", "notes/link.znf", ".hidden"}) {
        const QString name = QString::fromLatin1(entry);
        // An entry starts its reason with " (" after the name. The filter finds substrings, so
        // exactly one match means that the entry is listed and not repeated.
        QVERIFY2(report.leftOut.filter(name + QStringLiteral(" (")).size() == 1, entry);
        QVERIFY2(log.has(ZLogging::WarnLevel, name), entry);
    }
    QVERIFY(QFile::exists(target + QStringLiteral("/LeftOut/notes/kept.znf")));
    QVERIFY(QFile::exists(target + QStringLiteral("/LeftOut/index.zns")));

    // A store without such entries leaves nothing out.
    for (const QString& entry : {QStringLiteral("/notes/first.pipe"), QStringLiteral("/cache/second.pipe"),
                                 QStringLiteral("/notes/link.znf"), QStringLiteral("/.hidden")})
        QVERIFY(QFile::remove(root + entry));
    // The same report object is passed again, so its four old entries have to be cleared by the
    // call.
    QVERIFY(store->backupDb(target, &report));
    QCOMPARE(report.leftOutCount, 0);
    QVERIFY(report.leftOut.isEmpty());
}

// A backup whose database copy cannot be made (the disk full, a target the
// system refuses, an earlier log that cannot go) fails and says so; the
// earlier backup's database stays as it was and no partial copy is left.
void TestZNoteStoreLifecycle::backupDatabaseCopyFailureReported_data()
{
    // Names the obstacle that the test puts in the way of the second backup.
    QTest::addColumn<QString>("road");
    QTest::newRow("full disk") << "full";
    QTest::newRow("an earlier log that cannot be removed") << "log";
    QTest::newRow("a file where the backup's folder goes") << "file";
    QTest::newRow("a target under /proc") << "proc";
    QTest::newRow("the store's database file gone") << "gone";
}

void TestZNoteStoreLifecycle::backupDatabaseCopyFailureReported()
{
    QFETCH(QString, road);
    StoreWatch::LogCapture log;
    const QString name = QStringLiteral("CopyFails%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    // This value goes into the first backup. The store moves on to 2 before the second one, so a
    // copy that still says 1 was left alone.
    QVERIFY(store->setSetting(QStringLiteral("v"), QStringLiteral("1")));
    QString target = m_dir.path() + QStringLiteral("/backups-fail%1").arg(m_counter);
    const QString copy = target + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QVERIFY(store->backupDb(target));
    const qint64 copySize = QFileInfo(copy).size();
    // Bigger than 4096 bytes, so that half of it still leaves room for a copy to begin.
    QVERIFY(copySize > 4096);
    QVERIFY(store->setSetting(QStringLiteral("v"), QStringLiteral("2")));

    bool backedUp = true;
    if (road == QLatin1String("full")) {
        // Half the size of the whole copy: a copy of 40960 bytes would break off at 20480.
        FileSizeLimit limit(rlim_t(copySize / 2));
        QVERIFY(limit.ok());
        backedUp = store->backupDb(target);
    } else {
        if (road == QLatin1String("log")) {
            // A folder with something in it stands under the log's name. Neither removing a file
            // nor removing an empty folder gets rid of it.
            QVERIFY(QDir().mkpath(copy + QStringLiteral("-wal/held")));
        } else if (road == QLatin1String("file")) {
            // Another target for this row, while the variable copy goes on naming the first one;
            // that is the backup checked at the end.
            target = m_dir.path() + QStringLiteral("/backups-file%1").arg(m_counter);
            QVERIFY(QDir().mkpath(target));
            QFile blocker(target + QLatin1Char('/') + name);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (road == QLatin1String("proc")) {
            // The kernel's own file system does not allow folders to be made there, whatever the
            // user's rights.
            target = QStringLiteral("/proc/self/fdinfo");
        } else {
            // The store keeps its connection open, but the file is no longer found under its name,
            // so the backup stops at the root path and logs that message.
            QVERIFY(QFile::remove(store->getStoreFileFullName()));
        }
        backedUp = store->backupDb(target);
    }
    QVERIFY(!backedUp);
    QVERIFY(log.has(ZLogging::ErrorLevel,
                    road == QLatin1String("gone") ? QStringLiteral("root path error") : QStringLiteral("backup")));

    // The earlier copy is whole and unchanged; no partial copy stays.
    if (road == QLatin1String("log"))
        QVERIFY(QDir(copy + QStringLiteral("-wal")).removeRecursively());
    {
        // In the "log" row the folder had to be removed first, since SQLite looks for a
        // write-ahead log under exactly that name.
        Db db(copy, QStringLiteral("earlier-copy"));
        // integrity_check answers with the single word "ok" when it finds no damage.
        QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='v'")).toString(), QStringLiteral("1"));
    }
    // A database copy that broke off must not stay behind under this name.
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".partial")));
}

// An earlier backup's write-ahead log or rollback journal beside the new
// copy is never replayed into it: the copy opens whole, with what the store
// holds now.
void TestZNoteStoreLifecycle::backupDropsEarlierLogs_data()
{
    QTest::addColumn<QString>("log");
    QTest::newRow("write-ahead log") << "-wal";
    QTest::newRow("rollback journal") << "-journal";
}

void TestZNoteStoreLifecycle::backupDropsEarlierLogs()
{
    QFETCH(QString, log);
    const QString name = QStringLiteral("OldLog%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    QVERIFY(store->setSetting(QStringLiteral("v"), QStringLiteral("1")));
    const QString target = m_dir.path() + QStringLiteral("/backups-log%1").arg(m_counter);
    const QString copy = target + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QVERIFY(store->backupDb(target));

    // A log of a change to the earlier copy, kept as a crash would leave it.
    const QString kept = m_dir.path() + QStringLiteral("/kept-log%1").arg(m_counter);
    {
        // Works on the earlier copy and not on the store, so the log belongs to a change that the
        // store never made.
        Db db(copy, QStringLiteral("earlier-log"));
        if (log == QLatin1String("-wal")) {
            QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode=WAL")).toString(), QStringLiteral("wal"));
            // Without automatic checkpoints the change stays in the log and is not moved into the
            // database.
            QVERIFY(db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QVERIFY(db.exec(QStringLiteral("UPDATE setting SET value='from the old log' WHERE key='v'")));
            // Copied while the connection is open, because closing the last one folds the log into
            // the database and removes it.
            QVERIFY(QFile::copy(copy + log, kept));
        } else {
            QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode=DELETE")).toString(), QStringLiteral("delete"));
            // With synchronous off SQLite writes a complete journal header at once instead of
            // finishing it at a sync, so the journal can be copied in the middle of a transaction.
            QVERIFY(db.exec(QStringLiteral("PRAGMA synchronous=OFF")));
            // In this mode the journal exists only during a transaction, so it is copied before
            // the rollback that removes it.
            QVERIFY(db.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(db.exec(QStringLiteral("UPDATE setting SET value='from the old log' WHERE key='v'")));
            QVERIFY(QFile::copy(copy + log, kept));
            QVERIFY(db.exec(QStringLiteral("ROLLBACK")));
        }
    }
    QVERIFY(QFileInfo(kept).size() > 0);
    // SQLite has cleaned up after itself. The kept log can now be put back by hand, and
    // QFile::copy would refuse to overwrite one that was still there.
    QVERIFY(!QFile::exists(copy + log));
    QVERIFY(QFile::copy(kept, copy + log));

    QVERIFY(store->setSetting(QStringLiteral("v"), QStringLiteral("2")));
    // The second backup goes over the first, with the planted log lying beside the old copy.
    QVERIFY(store->backupDb(target));
    QVERIFY(!QFile::exists(copy + log));
    Db db(copy, QStringLiteral("new-copy"));
    QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The value the store holds now: 1 would be the earlier copy, and "from the old log" would
    // mean that the log was replayed.
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='v'")).toString(), QStringLiteral("2"));
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(),
             store->getRootCategory()->getUid());
}

// A table that holds the placeholder text, or no root id at all, gets a
// fresh id when the settings load; what hung below the old id moves along.
void TestZNoteStoreLifecycle::rootIdReparenting_data()
{
    // An SQL statement run on the closed store's file, which takes away its proper root id.
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("oldParent");
    QTest::newRow("placeholder text") << "UPDATE setting SET value='root_id' WHERE key='root_id'" << "root_id";
    QTest::newRow("no root id row") << "DELETE FROM setting WHERE key='root_id'" << "root_id";
}

void TestZNoteStoreLifecycle::rootIdReparenting()
{
    QFETCH(QString, prepare);
    QFETCH(QString, oldParent);

    const QString name = QStringLiteral("rootid%1").arg(++m_counter);
    ZNoteStore* maker = newStore(name);
    QVERIFY(maker);
    const QString file = maker->getStoreFileFullName();
    // Remembered to show that the store makes up a new id and does not find the old one again.
    const QString previousId = maker->getRootCategory()->getUid();
    maker->closeDb();
    {
        Db db(file);
        QVERIFY(db.exec(prepare));
        // One category and one note hang below the old id and have to move; the other pair hangs
        // below categories of its own and has to stay.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('top','%1','Top',1,0)").arg(oldParent)));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('deep','top','Deep',1,0)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO note(uid,title,categoryId) VALUES('n-root','At root','%1')").arg(oldParent)));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO note(uid,title,categoryId) VALUES('n-deep','Deep','deep')")));
    }

    ZNoteStore* store = new ZNoteStore;
    m_stores << store;
    QVERIFY(store->initDb(file));
    // The id is already replaced when initDb returns, before anything is loaded.
    const QString id = store->getRootCategory()->getUid();
    QCOMPARE(id.size(), 34);
    QVERIFY(ZUid::isAssigned(id));
    QVERIFY(id != previousId);
    QCOMPARE(store->getRootTag()->getUid(), id);
    QCOMPARE(store->getSetting(QStringLiteral("root_id")), id);

    // Read through another connection, so the new id must have been written to the tables and not
    // only set on the objects.
    Db db(file);
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(), id);
    QCOMPARE(db.value(QStringLiteral("SELECT parentUid FROM category WHERE uid='top'")).toString(), id);
    QCOMPARE(db.value(QStringLiteral("SELECT parentUid FROM category WHERE uid='deep'")).toString(), QStringLiteral("top"));
    QCOMPARE(db.value(QStringLiteral("SELECT categoryId FROM note WHERE uid='n-root'")).toString(), id);
    QCOMPARE(db.value(QStringLiteral("SELECT categoryId FROM note WHERE uid='n-deep'")).toString(), QStringLiteral("deep"));

    // The tree is built under the new id.
    QVERIFY(store->loadDb());
    QCOMPARE(store->loadCategory(QStringLiteral("top"))->getParentCategory(), store->getRootCategory());
    // The note that was moved along counts for the root; the one in the deeper category does not.
    QCOMPARE(store->getRootCategory()->getNoteNum(), 1);
}

void TestZNoteStoreLifecycle::rootIdChangeLeavesOtherParents()
{
    ZNoteStore* store = newStore(QStringLiteral("rootChange"));
    QVERIFY(store);
    const QString oldId = store->getRootCategory()->getUid();
    // The favourite category hangs directly below the root, so it serves as the row that has to
    // follow.
    const QString favorite = store->getSetting(QStringLiteral("favorite_id"));
    Db db(store->getStoreFileFullName());
    QVERIFY(db.exec(QStringLiteral("INSERT INTO category(uid,parentUid,name,seq,flag) VALUES('child','%1','C',1,0)").arg(favorite)));

    const QString newId = ZUid::create();
    // Only rows that name the old id change. The favourite gets the new id as its parent, the
    // child keeps the favourite as its parent, and no row refers to the old id any more.
    QVERIFY(store->setSetting(QStringLiteral("root_id"), newId));
    QCOMPARE(store->getRootCategory()->getUid(), newId);
    QCOMPARE(store->getRootTag()->getUid(), newId);
    QCOMPARE(db.value(QStringLiteral("SELECT parentUid FROM category WHERE uid='%1'").arg(favorite)).toString(), newId);
    QCOMPARE(db.value(QStringLiteral("SELECT parentUid FROM category WHERE uid='child'")).toString(), favorite);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM category WHERE parentUid='%1'").arg(oldId)).toInt(), 0);
}

// Loaded top-level categories follow a new root id, so that saving one later
// does not write the old id back and drop it out of the tree.
void TestZNoteStoreLifecycle::rootIdChangeKeepsLoadedChildren()
{
    ZNoteStore* store = newStore(QStringLiteral("rootChangeLoaded"));
    QVERIFY(store);
    QVERIFY(store->loadDb());
    // Loaded before the id changes, so this object holds the old parent uid in memory.
    ZNoteCategory* favorite = store->loadCategory(store->getSetting(QStringLiteral("favorite_id")));
    QVERIFY(favorite);
    QCOMPARE(favorite->getParentCategory(), store->getRootCategory());

    const QString newId = ZUid::create();
    QVERIFY(store->setSetting(QStringLiteral("root_id"), newId));
    QCOMPARE(favorite->getParentUid(), newId);

    favorite->setName(QStringLiteral("Renamed favourite"));
    // Saving writes the object's parent uid to the table along with the new name, so a stale one
    // would undo the move.
    QVERIFY(store->saveCategory(favorite->getUid(), favorite));
    Db db(store->getStoreFileFullName());
    QCOMPARE(db.value(QStringLiteral("SELECT parentUid FROM category WHERE uid='%1'").arg(favorite->getUid())).toString(),
             newId);
    // Builds the list of children again from the table, where a favourite with the old parent uid
    // would be missing.
    store->fetchSubCategorys(store->getRootCategory());
    QVERIFY(store->getRootCategory()->getChildList().contains(favorite));
}

void TestZNoteStoreLifecycle::rootSettingsReachBothRoots_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("root_name") << "root_name" << "Renamed store";
    QTest::newRow("root_icon") << "root_icon" << ":/custom/store.png";
}

void TestZNoteStoreLifecycle::rootSettingsReachBothRoots()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QString name = QStringLiteral("roots%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    // Takes the store as a parameter, because the same check runs on the store that made the
    // change and on the one that opens the file later.
    auto categoryValue = [&](ZNoteStore* s) {
        return key == QLatin1String("root_name") ? s->getRootCategory()->getName()
                                                 : s->getRootCategory()->getIconDirect();
    };
    auto tagValue = [&](ZNoteStore* s) {
        return key == QLatin1String("root_name") ? s->getRootTag()->getName() : s->getRootTag()->getIconDirect();
    };

    // Both root objects change with the call itself, without another load.
    QVERIFY(store->setSetting(key, value));
    QCOMPARE(categoryValue(store), value);
    QCOMPARE(tagValue(store), value);

    // A later opening applies the stored value to both roots again.
    ZNoteStore* reopened = new ZNoteStore;
    m_stores << reopened;
    // The path is read before the store is closed, and the store is closed before the second
    // object opens the same file.
    const QString file = store->getStoreFileFullName();
    store->closeDb();
    QVERIFY(reopened->initDb(file));
    QCOMPARE(categoryValue(reopened), value);
    QCOMPARE(tagValue(reopened), value);
}

void TestZNoteStoreLifecycle::getSettingMapAndTable()
{
    ZNoteStore* store = newStore(QStringLiteral("getSetting"));
    QVERIFY(store);
    Db db(store->getStoreFileFullName());
    // Written past the store: "late" is a key it has not seen, while it already holds a value for
    // root_name.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO setting(key,value) VALUES('late','from sql')")));
    QVERIFY(db.exec(QStringLiteral("UPDATE setting SET value='changed' WHERE key='root_name'")));
    // An unknown key is looked up in the table; a known one is answered from memory, so the
    // changed root_name is not seen yet. A key found in neither place gives an empty string.
    QCOMPARE(store->getSetting(QStringLiteral("late")), QStringLiteral("from sql"));
    QCOMPARE(store->getSetting(QStringLiteral("root_name")), store->getRootCategory()->getName());
    QCOMPARE(store->getSetting(QStringLiteral("no such key")), QString());

    // root_style reaches the root category only at the next load.
    const QString style = QStringLiteral("<font style='FONT-FAMILY:Serif;'>%1</font>");
    QVERIFY(store->setSetting(QStringLiteral("root_style"), style));
    QVERIFY(store->getRootCategory()->getStyle(QStringLiteral("category_display_style")) != style);
    // Reads the settings again: the style now reaches the root category, and the root_name changed
    // in the table replaces the remembered one.
    store->loadSetting();
    QCOMPARE(store->getRootCategory()->getStyle(QStringLiteral("category_display_style")), style);
    QCOMPARE(store->getSetting(QStringLiteral("root_name")), QStringLiteral("changed"));
}

// A listener that calls back into the store, also into an operation that
// takes the store's lock, returns and its call takes effect.
void TestZNoteStoreLifecycle::signalSlotCallsBackIntoStore_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("relationAdded") << "insertRelation";
    QTest::newRow("relationDeleted") << "deleteRelation";
    QTest::newRow("categoryChanged") << "notifyCategory";
    // These two announce while they still hold the store's lock.
    QTest::newRow("categoryAdded under the lock") << "insertCategory";
    QTest::newRow("tagAdded under the lock") << "insertTag";
}

void TestZNoteStoreLifecycle::signalSlotCallsBackIntoStore()
{
    QFETCH(QString, trigger);

    const QString name = QStringLiteral("callback%1").arg(++m_counter);
    ZNoteStore* store = newStore(name);
    QVERIFY(store);
    QVERIFY(store->loadDb());
    int calls = 0;
    // Runs within the signal, on the same thread. In the rows marked "under the lock" the store
    // already holds its lock, so a lock that one thread cannot take twice would block here for
    // good.
    auto callBack = [&]() {
        ++calls;
        // A failure here leaves only the lambda, but Qt Test still counts the test as failed.
        QVERIFY(store->setSetting(QStringLiteral("from_slot"), QString::number(calls)));
        store->setDefaultCategory(store->getRootCategory()->getUid());
    };
    // All five signals share one counter, so a count of 1 at the end means that the trigger sent
    // one of them once and that the calls made in the slot sent none.
    connect(store, &ZNoteStore::relationAdded, this, callBack);
    connect(store, &ZNoteStore::relationDeleted, this, callBack);
    connect(store, &ZNoteStore::categoryChanged, this, callBack);
    connect(store, &ZNoteStore::categoryAdded, this, callBack);
    connect(store, &ZNoteStore::tagAdded, this, callBack);

    if (trigger == QLatin1String("insertRelation"))
        QVERIFY(store->insertRelation(QStringLiteral("s"), QStringLiteral("e"), 1));
    else if (trigger == QLatin1String("deleteRelation"))
        QVERIFY(store->deleteRelation(QStringLiteral("s"), QStringLiteral("e")));
    else if (trigger == QLatin1String("notifyCategory"))
        QVERIFY(store->notifyCategory(store->getRootCategory()));
    else if (trigger == QLatin1String("insertCategory")) {
        ZNoteCategory* category = new ZNoteCategory;
        category->setName(QStringLiteral("From a test"));
        QVERIFY(store->insertCategory(category, store->getRootCategory()));
    } else {
        ZNoteTag* tag = new ZNoteTag;
        tag->setName(QStringLiteral("From a test"));
        QVERIFY(store->insertTag(tag));
    }

    QCOMPARE(calls, 1);
    // What the listener wrote from within the signal has taken effect.
    QCOMPARE(store->getSetting(QStringLiteral("from_slot")), QStringLiteral("1"));
    // The lock was released: another locking operation still works.
    QVERIFY(store->setSetting(QStringLiteral("after"), QStringLiteral("yes")));
    QVERIFY(store->closeDb());
}

// Needs no GUI: a QCoreApplication runs the tests. The class with Q_OBJECT is declared in this
// source file, so its moc output is included at the end.
QTEST_GUILESS_MAIN(TestZNoteStoreLifecycle)
#include "tst_znotestore_lifecycle.moc"
