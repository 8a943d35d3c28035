// A copy takes the cloud's full version (Force Download, or a round that
// takes the version another copy forced) while a line typed there is not
// sent yet, and from some write on its disk has no room left. Whatever write
// the disk fills up at, the road fails and says the disk is full (or, where
// what failed was no part of its work, ends "Synced" with nothing kept
// aside), the store stays open with the line, and once room is made the
// next round sends it, with no restart.
#include "../store/storefixture.h"
#include "diskfullseam.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zlogcapture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Two copies A and B of a store over one folder cloud.
struct Copies
{
    explicit Copies(const QTemporaryDir& dir)
        : cloudRoot(dir.filePath(QStringLiteral("cloud"))),
          forA(cloudRoot),
          forB(cloudRoot),
          scenario(dir.filePath(QStringLiteral("copies")))
    {
    }

    // Notes made on A (title and body) and taken by both copies, then B's
    // full version forced up as the cloud's newest; uids holds the notes'
    // uids in their order. Checked with QtTest.
    void startForcedByB(const QList<QPair<QString, QString>>& notes)
    {
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        for (const auto& note : notes) {
            ZNote* made = scenario.addNote(scenario.a(), note.first, note.second);
            QVERIFY(made);
            uids << made->getUid();
        }
        QVERIFY(scenario.sync(scenario.a()));
        QVERIFY(scenario.sync(scenario.b()));
        QCOMPARE(scenario.b()->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(scenario.b()));
    }

    const QString cloudRoot;
    ZDirCloudStorage forA;
    ZDirCloudStorage forB;
    ZSyncScenario scenario;
    QStringList uids;
};

// The texts of the statuses shown, in their order.
QStringList toldIn(const QSignalSpy& status)
{
    QStringList told;
    for (const QList<QVariant>& report : status)
        told << report.at(0).toString();
    return told;
}

// A round of each copy, each ending "Synced" (where: what the message of a
// failure names). Checked with QtTest.
void roundOfEachSaysSynced(ZSyncScenario& scenario, QSignalSpy& status, const QString& where)
{
    for (ZNoteStore* copy : {scenario.a(), scenario.b()}) {
        status.clear();
        QVERIFY(scenario.sync(copy));
        QVERIFY(!status.isEmpty());
        QVERIFY2(status.last().at(0).toString() == QLatin1String("Synced"),
                 qPrintable(where + ": " + status.last().at(0).toString()));
    }
}

} // namespace

class tst_ZFullDiskVersion : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_dir = nullptr;

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        StoreFixture::initApp(*m_dir);
    }
    void cleanup()
    {
        DiskFullSeam::disarm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_dir;
        m_dir = nullptr;
    }

    // road: "download" (Force Download), "started" (the same right after
    // the program started) or "round". The disk fills up at the write that
    // is the occurrence-th (from 0) to the file named (a name ending in "*":
    // to any file whose name starts so), or that many writes after it; with
    // lasting, it has room again after that many refused writes.
    void aFullDiskLeavesTheStoreUsable_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("lasting");
        struct Point
        {
            const char* what;
            const char* file;
            int occurrence;
            int after;
        };
        // Every kind of write of the road, in its order.
        const Point version[] = {
            {"the cloud's summary comes down", "cache/#*", 0, 0},
            {"the full version comes down", "cache/#*", 1, 0},
            {"its database is unpacked", "cache/index.zns.part", 0, 0},
            {"its packed journal is cleared", "cache/index.zns-journal", 0, 0},
            {"it is put in write-ahead log mode", "cache/index.zns-journal", 11, 0},
            {"the changes not sent are kept aside", "logs/unsent-journal.part", 0, 0},
            {"the log goes into the database before the swap", "index.zns", 0, 0},
            {"the new database is opened", "index.zns-shm", 0, 0},
            {"its archives are noted as awaited", "logs/#*", 0, 0},
            {"the changes not sent go back over it", "index.zns-wal", 0, 0},
            {"the store is compacted after them", "index.zns-wal", 0, 12},
        };
        for (const char* road : {"download", "round"}) {
            const bool round = QByteArray(road) == "round";
            for (const Point& point : version) {
                // A round reads the cloud's summary once more first.
                const int fetched = round && QByteArray(point.file) == "cache/#*" ? 1 : 0;
                QTest::addRow("%s, %s", round ? "round" : "Force Download", point.what)
                    << road << point.file << point.occurrence + fetched << point.after << 0;
            }
        }
        // Then it publishes the line as the next version.
        const Point checkin[] = {
            {"the version is recorded", "cache/out-4/#*", 0, 0},
            {"the journal is dumped", "cache/3.4-journal", 0, 0},
            {"the journal leaves the store", "cache/3.4", 2, 1},
            {"the journal is packed", "cache/out-4/#*", 1, 0},
            {"the version's summary is written", "cache/out-4/#*", 2, 0},
            {"the version's upload is logged", "cache/#*", 5, 0},
        };
        for (const Point& point : checkin)
            QTest::addRow("round, %s", point.what) << "round" << point.file << point.occurrence << point.after << 0;
        // Force Download right after the program started, before any round
        // read the cloud's versions.
        QTest::newRow("Force Download after a start, the cloud's summary comes down")
            << "started" << "cache/#*" << 0 << 0 << 0;
        // Room comes back right after the changes not sent failed to go back
        // over the version: the rest of the road goes through, and still
        // fails.
        for (const char* road : {"download", "round"})
            QTest::addRow("%s, only the changes not sent fail to go back", road)
                << road << "index.zns-wal" << 0 << 0 << 1;
        // The same for the summary of the version a round publishes.
        QTest::newRow("round, only the version's summary fails") << "round" << "cache/out-4/#*" << 2 << 0 << 1;
    }
    void aFullDiskLeavesTheStoreUsable()
    {
        QFETCH(QString, road);
        QFETCH(QString, file);
        QFETCH(int, occurrence);
        QFETCH(int, after);
        QFETCH(int, lasting);
        Copies copies(*m_dir);
        copies.startForcedByB({{QStringLiteral("first"), QStringLiteral("<p>one</p>")},
                               {QStringLiteral("second"), QStringLiteral("<p>two</p>")}});
        if (QTest::currentTestFailed())
            return;
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString typed = copies.uids.at(0);
        const QString later = copies.uids.at(1);
        const QString line = QStringLiteral("<p>one typed on A</p>");
        QVERIFY(scenario.editNote(a, typed, line));

        if (road == QLatin1String("started")) {
            QVERIFY(scenario.reopenA(&copies.forA));
            a = scenario.a();
        }
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        DiskFullSeam::armAt(a->getStoreRootPath(), file, occurrence, after, lasting);
        if (road != QLatin1String("round"))
            a->cloudStorage()->downloadFullForce();
        else
            a->cloudStorage()->syncAll();
        QVERIFY(scenario.settle(a));
        const long refused = DiskFullSeam::refused();
        const QString where = DiskFullSeam::firstRefused();
        DiskFullSeam::disarm();
        // The road wrote there, and the disk was full from then on.
        QVERIFY2(refused > 0, "the road made no such write");

        const QStringList told = toldIn(status);
        const QString last = told.value(told.size() - 1);
        const bool synced = last == QLatin1String("Synced");
        QVERIFY2(synced || (last.contains(QLatin1String("disk")) && last.contains(QLatin1String("full"))),
                 qPrintable(where + ": " + told.join(QLatin1String(" / "))));
        if (!synced)
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        // Never "Synced" while changes made here wait aside.
        const QStringList aside =
            QDir(a->getStoreRootPath() + QStringLiteral("/logs")).entryList({QStringLiteral("unsent-*")});
        QVERIFY2(!synced || aside.isEmpty(), qPrintable(where + ": " + aside.join(QLatin1Char(' '))));
        // The store is open, with the line; where there was no room to open
        // its own database again, it opens at the next chance (a round, or
        // by itself a few seconds later).
        if (a->ownDatabaseDue())
            QVERIFY(a->reopenOwnDatabase());
        QVERIFY(a->isDatabaseOpen());
        QVERIFY(a->hasNoteRow(typed));
        QCOMPARE(scenario.bodyOf(a, typed), line);

        // Room again: the next rounds bring the line to the other copy, and
        // the store takes an edit, which follows it.
        const QString more = QStringLiteral("<p>two typed on A with room</p>");
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                QVERIFY(scenario.editNote(a, later, more));
            roundOfEachSaysSynced(scenario, status, where);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(scenario.bodyOf(b, typed), line);
            QCOMPARE(scenario.differences(), QStringList());
        }
        QCOMPARE(scenario.bodyOf(b, later), more);
        QCOMPARE(scenario.differences(), QStringList());
        QVERIFY(QDir(a->getStoreRootPath() + QStringLiteral("/logs")).entryList({QStringLiteral("unsent-*")}).isEmpty());
    }

    // The same roads and a snapshot switch and Back, with every write in
    // the store folder failing from the point-th on, renames included (a
    // rename fails with no room where the folder must grow for the name).
    // Whatever write or rename the disk fills up at, the database in place
    // is the one the store holds: the road fails and says so (or ends
    // "Synced" with nothing kept aside), no later round says "Synced" while
    // the store's own database is set aside, and once room is made the
    // store holds the line again, with no restart, and the next rounds
    // bring it to the other copy.
    void aFullDiskWithRenamesLeavesTheStoreUsable_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<int>("after");
        struct Point
        {
            const char* what;
            const char* file;
            int occurrence;
        };
        // The renames of the road before the swap, in their order (a rename
        // to a name is a write to ">" and the name).
        const Point renames[] = {
            {"the full version is named", ">cache/3.zip", 0},
            {"its database is named", ">cache/index.zns", 0},
            {"the changes not sent are named", ">logs/unsent-1*", 0},
            {"the journal for the way back is named", ">logs/before-snapshot.journal", 0},
            {"the archives awaited are named", ">logs/awaited-archives", 0},
        };
        for (const char* road : {"download", "round", "switch", "back"}) {
            for (const Point& point : renames) {
                const bool switching = QByteArray(road) == "switch";
                if (QByteArray(point.file).contains("before-snapshot") && !switching)
                    continue;
                QTest::addRow("%s, %s", road, point.what) << road << point.file << point.occurrence << 0;
            }
            // The swap itself, write by write from its first rename (of an
            // earlier backup, when there is one): the database set aside,
            // the new one put in place, opened (its log's index made), its
            // archives listed as awaited, and the changes not sent replayed
            // over it.
            for (int after = 0; after <= 14; ++after)
                QTest::addRow("%s, the swap, %d writes in", road, after) << road << ">index.zns.bak*" << 0 << after;
        }
        // Then the round publishes the line as the next version.
        const Point checkin[] = {
            {"the version is recorded", "cache/out-4/#*", 0},
            {"the journal is dumped", "cache/3.4-journal", 0},
            {"the journal is packed", "cache/out-4/#*", 1},
            {"the version's summary is written", "cache/out-4/#*", 2},
            {"the version's upload is logged", ">cache/4.log", 1},
        };
        for (const Point& point : checkin)
            QTest::addRow("round, %s", point.what) << "round" << point.file << point.occurrence << 0;
        // Every write from the point-th on, to find a point anew (the
        // writes are listed with FULLDISK_TRACE set).
        const QByteArray points = qgetenv("FULLDISK_POINTS");
        if (!points.isEmpty()) {
            for (const char* road : {"download", "round", "switch", "back"}) {
                for (int point = points.split('-').value(0).toInt(); point <= points.split('-').value(1).toInt();
                     ++point)
                    QTest::addRow("%s, write %d", road, point) << road << "*" << point << 0;
            }
        }
    }
    void aFullDiskWithRenamesLeavesTheStoreUsable()
    {
        QFETCH(QString, road);
        QFETCH(QString, file);
        QFETCH(int, occurrence);
        QFETCH(int, after);
        Copies copies(*m_dir);
        copies.startForcedByB({{QStringLiteral("first"), QStringLiteral("<p>one</p>")}});
        if (QTest::currentTestFailed())
            return;
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString typed = copies.uids.at(0);
        QString snapshot;
        if (road == QLatin1String("switch") || road == QLatin1String("back")) {
            QCOMPARE(b->cloudStorage()->addSnapshot(), 0);
            QVERIFY(scenario.settle(b));
            snapshot = b->cloudStorage()->listSnapshot().value(0);
            QVERIFY(!snapshot.isEmpty());
        }
        if (road == QLatin1String("back")) {
            QVERIFY(scenario.sync(a));
            QCOMPARE(a->cloudStorage()->switch2Snapshot(snapshot), 0);
            QVERIFY(scenario.settle(a));
        }
        const QString line = QStringLiteral("<p>one typed on A</p>");
        QVERIFY(scenario.editNote(a, typed, line));

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        const bool tracing = !qgetenv("FULLDISK_TRACE").isEmpty();
        ZLogCapture log(ZLogging::InfoLevel);
        DiskFullSeam::traceWrites(tracing);
        DiskFullSeam::armAt(a->getStoreRootPath(), file, occurrence, after, 0, true);
        if (road == QLatin1String("download"))
            a->cloudStorage()->downloadFullForce();
        else if (road == QLatin1String("round"))
            a->cloudStorage()->syncAll();
        else if (road == QLatin1String("switch"))
            a->cloudStorage()->switch2Snapshot(snapshot);
        else
            a->cloudStorage()->back2Current();
        QVERIFY(scenario.settle(a));
        const long refused = DiskFullSeam::refused();
        const QString where = DiskFullSeam::firstRefused();
        // The store's own database could not go back in place yet: the
        // store holds none, and refuses rounds while there is no room.
        const bool due = a->ownDatabaseDue();
        if (due) {
            // The road says so, and the changes it kept aside for the new
            // version stay until the store's own database is back in place.
            QVERIFY(!status.isEmpty());
            QVERIFY2(status.last().at(0).toString().contains(QLatin1String("own database")),
                     qPrintable(status.last().at(0).toString()));
            QVERIFY2(!QDir(a->getStoreRootPath() + QStringLiteral("/logs"))
                          .entryList({QStringLiteral("unsent-*")})
                          .isEmpty(),
                     qPrintable(DiskFullSeam::firstRefused()));
            QVERIFY(!a->isDatabaseOpen());
            status.clear();
            a->cloudStorage()->syncAll();
            QVERIFY(scenario.settle(a));
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
            QVERIFY2(status.last().at(0).toString().contains(QLatin1String("disk")),
                     qPrintable(status.last().at(0).toString()));
            QVERIFY(a->ownDatabaseDue());
        }
        DiskFullSeam::disarm();
        if (tracing)
            qWarning().noquote() << DiskFullSeam::traced() << log.text();
        DiskFullSeam::traceWrites(false);
        QVERIFY2(refused > 0, "the road made no such write");

        const QStringList told = toldIn(status);
        const QString last = told.value(told.size() - 1);
        const bool synced = last == QLatin1String("Synced");
        QVERIFY2(synced || status.last().at(1).toInt() == int(ZcsManager::StatusFailed),
                 qPrintable(where + ": " + told.join(QLatin1String(" / "))));
        const QString logs = a->getStoreRootPath() + QStringLiteral("/logs");
        // Never "Synced" while changes made here wait aside, nor while the
        // store's own database is not the one in place.
        QVERIFY2(!synced || QDir(logs).entryList({QStringLiteral("unsent-*")}).isEmpty(), qPrintable(where));
        QVERIFY2(!synced || a->isDatabaseOpen(), qPrintable(where));
        // The database in place is the one the store holds, whatever lies
        // beside it: its own, with the line, or the new one with the line
        // kept aside to go back over it.
        if (a->isDatabaseOpen() && QDir(logs).entryList({QStringLiteral("unsent-*")}).isEmpty())
            QVERIFY2(scenario.bodyOf(a, typed) == line, qPrintable(where));

        // Room again: the store holds the line, with no restart (once by
        // itself, with no round asking), and the next rounds bring it to the
        // other copy.
        if (due && road == QLatin1String("download") && after == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(a->isDatabaseOpen(), 15000);
            QVERIFY(!a->ownDatabaseDue());
            QCOMPARE(scenario.bodyOf(a, typed), line);
        }
        for (int round = 0; round < 2; ++round) {
            roundOfEachSaysSynced(scenario, status, where);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(a->isDatabaseOpen());
        QCOMPARE(scenario.bodyOf(a, typed), line);
        QCOMPARE(scenario.bodyOf(b, typed), line);
        QCOMPARE(scenario.differences(), QStringList());
        QVERIFY(QDir(logs).entryList({QStringLiteral("unsent-*")}).isEmpty());
    }

    // The list of the archives the full version's rows name cannot be
    // written (no room for it, or for its name), and room comes back right
    // after: the database is not replaced, for with no list a program ended
    // before the archives came would show the old texts under the new rows.
    // The road fails and names the list; the store keeps its own rows, the
    // line typed here among them, and nothing waits aside. Once there is
    // room, the next rounds take the version with the line over it.
    void anUnlistedVersionLeavesTheDatabase_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("renames");
        for (const char* road : {"download", "started", "round"}) {
            QTest::addRow("%s, the list is written", road) << road << "logs/#*" << false;
            QTest::addRow("%s, the list is named", road) << road << ">logs/awaited-archives" << true;
        }
    }
    void anUnlistedVersionLeavesTheDatabase()
    {
        QFETCH(QString, road);
        QFETCH(QString, file);
        QFETCH(bool, renames);
        Copies copies(*m_dir);
        copies.startForcedByB({{QStringLiteral("first"), QStringLiteral("<p>one</p>")}});
        if (QTest::currentTestFailed())
            return;
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString typed = copies.uids.at(0);
        // B's version holds a note A lacks.
        ZNote* other = scenario.addNote(b, QStringLiteral("from B"), QStringLiteral("<p>typed on B</p>"));
        QVERIFY(other);
        const QString fromB = other->getUid();
        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        const QString line = QStringLiteral("<p>one typed on A</p>");
        QVERIFY(scenario.editNote(a, typed, line));
        if (road == QLatin1String("started")) {
            QVERIFY(scenario.reopenA(&copies.forA));
            a = scenario.a();
        }

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        DiskFullSeam::armAt(a->getStoreRootPath(), file, 0, 0, 1, renames);
        if (road == QLatin1String("round"))
            a->cloudStorage()->syncAll();
        else
            a->cloudStorage()->downloadFullForce();
        QVERIFY(scenario.settle(a));
        const long refused = DiskFullSeam::refused();
        DiskFullSeam::disarm();
        QVERIFY2(refused > 0, "the road made no such write");

        const QStringList told = toldIn(status);
        QVERIFY(!told.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QVERIFY2(told.last().contains(QLatin1String("awaited-archives")), qPrintable(told.join(QLatin1String(" / "))));
        QVERIFY(a->isDatabaseOpen());
        QVERIFY(!a->ownDatabaseDue());
        QVERIFY(!a->hasNoteRow(fromB));
        QCOMPARE(scenario.bodyOf(a, typed), line);
        const QString logs = a->getStoreRootPath() + QStringLiteral("/logs");
        QVERIFY(QDir(logs).entryList({QStringLiteral("unsent-*")}).isEmpty());

        for (int round = 0; round < 2; ++round) {
            roundOfEachSaysSynced(scenario, status, told.last());
            if (QTest::currentTestFailed())
                return;
        }
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(scenario.bodyOf(copy, typed), line);
            QCOMPARE(scenario.bodyOf(copy, fromB), QStringLiteral("<p>typed on B</p>"));
        }
        QCOMPARE(scenario.differences(), QStringList());
    }

    // A store whose database a swap cut short left set aside, opened while
    // there is no room to rename it back: the store does not open (opening
    // would make an empty database at its name) and says why; with room, it
    // opens on its own database.
    void aDatabaseSetAsideIsNeverOpenedEmpty()
    {
        const QString file = m_dir->filePath(QStringLiteral("mine/index.zns"));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        {
            ZNoteStore store;
            QVERIFY(StoreFixture::createStore(store, file) && store.loadDb());
            QVERIFY(store.setSetting(QStringLiteral("root_name"), QStringLiteral("Mine")));
            store.closeDb();
        }
        QVERIFY(QFile::rename(file, file + QStringLiteral(".bak")));
        QVERIFY(ZNoteStore::isSetAsideBySwap(file));

        ZNoteStore store;
        DiskFullSeam::armAt(QFileInfo(file).path(), QStringLiteral(">index.zns"), 0, 0, 0, true);
        QVERIFY(!store.initDb(file));
        DiskFullSeam::disarm();
        QVERIFY(!store.isDatabaseOpen());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(ZNoteStore::isSetAsideBySwap(file));
        QVERIFY2(store.openError().contains(QLatin1String("disk")), qPrintable(store.openError()));

        QVERIFY(store.initDb(file));
        QVERIFY(store.loadDb());
        QCOMPARE(store.getRootCategory()->getName(), QStringLiteral("Mine"));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".bak")));
    }

    // The swap of the database keeps the store folder's lock: reopening the
    // store writes no lock file, so a disk with no room for one still takes
    // the new database, and the store stays open on it.
    void aSwapWritesNoLockFile()
    {
        ZNoteStore store;
        ZNoteStore source;
        const QString file = m_dir->filePath(QStringLiteral("mine/index.zns"));
        const QString other = m_dir->filePath(QStringLiteral("other/index.zns"));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()) && QDir().mkpath(QFileInfo(other).path()));
        QVERIFY(StoreFixture::createStore(store, file) && store.loadDb());
        QVERIFY(StoreFixture::createStore(source, other));
        QVERIFY(source.setSetting(QStringLiteral("root_name"), QStringLiteral("Taken")));
        source.closeDb();
        const QString download = m_dir->filePath(QStringLiteral("mine/cache/index.zns"));
        QVERIFY(QDir().mkpath(QFileInfo(download).path()) && QFile::rename(other, download));

        DiskFullSeam::armAt(store.getStoreRootPath(), QStringLiteral("store.lock"), 0);
        QCOMPARE(store.changeDBFile(download), 0);
        const QString lockWrites = DiskFullSeam::firstRefused();
        DiskFullSeam::disarm();
        QVERIFY2(lockWrites.isEmpty(), qPrintable(lockWrites));
        QVERIFY(store.isLoaded());
        QCOMPARE(store.getRootCategory()->getName(), QStringLiteral("Taken"));
    }
};

QTEST_GUILESS_MAIN(tst_ZFullDiskVersion)

#include "tst_zfulldiskversion.moc"
