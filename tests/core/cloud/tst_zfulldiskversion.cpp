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
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QSignalSpy>
#include <QtTest>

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
        const QString cloudRoot = m_dir->filePath(QStringLiteral("cloud"));
        ZDirCloudStorage forA(cloudRoot);
        ZDirCloudStorage forB(cloudRoot);
        ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* first = scenario.addNote(a, QStringLiteral("first"), QStringLiteral("<p>one</p>"));
        ZNote* second = scenario.addNote(a, QStringLiteral("second"), QStringLiteral("<p>two</p>"));
        QVERIFY(first && second);
        const QString typed = first->getUid();
        const QString later = second->getUid();
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        const QString line = QStringLiteral("<p>one typed on A</p>");
        QVERIFY(scenario.editNote(a, typed, line));

        if (road == QLatin1String("started")) {
            QVERIFY(scenario.reopenA(&forA));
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

        QStringList told;
        for (const QList<QVariant>& report : qAsConst(status))
            told << report.at(0).toString();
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
        // The store is open, with the line.
        QVERIFY(a->isDatabaseOpen());
        QVERIFY(a->hasNoteRow(typed));
        QCOMPARE(scenario.bodyOf(a, typed), line);

        // Room again: the next rounds bring the line to the other copy, and
        // the store takes an edit, which follows it.
        const QString more = QStringLiteral("<p>two typed on A with room</p>");
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                QVERIFY(scenario.editNote(a, later, more));
            for (ZNoteStore* copy : {a, b}) {
                status.clear();
                QVERIFY(scenario.sync(copy));
                QVERIFY(!status.isEmpty());
                QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
            }
            QCOMPARE(scenario.bodyOf(b, typed), line);
            QCOMPARE(scenario.differences(), QStringList());
        }
        QCOMPARE(scenario.bodyOf(b, later), more);
        QCOMPARE(scenario.differences(), QStringList());
        QVERIFY(QDir(a->getStoreRootPath() + QStringLiteral("/logs")).entryList({QStringLiteral("unsent-*")}).isEmpty());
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
