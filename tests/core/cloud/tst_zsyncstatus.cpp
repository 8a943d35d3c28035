#include "copyfixture.h"

#include "zlogcapture.h"
#include "znotesession.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// A directory storage that runs a step of the test inside its next
// download, as a user's click is taken while a request waits. Its next
// refusedListings listings of a revisions folder fail.
class WaitingStorage : public ZDirCloudStorage
{
public:
    using ZDirCloudStorage::ZDirCloudStorage;
    QVariant requestMetadata(QString path) override
    {
        if (refusedListings > 0 && path.endsWith(QLatin1String("/revisions"))) {
            --refusedListings;
            return QVariant(false);
        }
        return ZDirCloudStorage::requestMetadata(path);
    }
    int refusedListings = 0;
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (meanwhile) {
            const std::function<void()> step = meanwhile;
            meanwhile = nullptr;
            step();
        }
        return ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
    }
    std::function<void()> meanwhile;
};

} // namespace

// The synchronisation status over several stores: "Synced" only while no
// store's last round failed. Snapshot and note history downloads are no
// round of their store: they neither clear its failure nor hide their own.
class tst_ZSyncStatus : public CopyTest
{
    Q_OBJECT

private:
    static QStringList reports(const QSignalSpy& spy, int from = 0)
    {
        QStringList out;
        for (int i = from; i < spy.size(); ++i)
            out << QStringLiteral("%1/%2").arg(spy.at(i).at(0).toString()).arg(spy.at(i).at(1).toInt());
        return out;
    }
    static QString last(const QSignalSpy& spy) { return reports(spy).value(spy.size() - 1); }
    // The last report, a failed round's reason given as "Sync failed/3".
    static QString outcome(const QSignalSpy& spy)
    {
        const QString report = last(spy);
        if (report.startsWith(QLatin1String("Sync failed: ")) && report.endsWith(QLatin1String("/3")))
            return QStringLiteral("Sync failed/3");
        return report;
    }
    static void sync(StoreCopy& copy)
    {
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
    }
    // A snapshot of the store on the storage holding one note archive.
    QString putSnapshot(ZDirCloudStorage* storage, const QString& name, const QString& uid)
    {
        const QString snap = cloud(storage, "/Work/snapshots/" + name);
        StoreCopy::writeFile(snap + "/revisions/summary.json", "{}");
        StoreCopy::writeFile(snap + "/notes/" + uid + ".znf", "then");
        return snap;
    }

private slots:
    void init() { start(); }
    void cleanup()
    {
        ZcsManager::getInstance()->storeList.clear();
        finish();
    }

    // Two stores: one's round fails, the other's ends well, in either order.
    // The status stays "Sync failed" until the failed store syncs well.
    void failedStoreOfTwo_data()
    {
        QTest::addColumn<bool>("failingFirst");
        QTest::newRow("failing store first") << true;
        QTest::newRow("failing store last") << false;
    }
    void failedStoreOfTwo()
    {
        QFETCH(bool, failingFirst);
        ZDirCloudStorage* a = storage("A");
        ZDirCloudStorage* b = storage("B");
        StoreCopy bad(m_dir->filePath("bad"), {a});
        StoreCopy good(m_dir->filePath("good"), {b});
        QVERIFY(bad.ok && good.ok);
        const QString uid = bad.addNote("kept");
        good.addNote("other");
        a->addFailingPath("/Work/revisions");
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);

        sync(failingFirst ? bad : good);
        sync(failingFirst ? good : bad);
        QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));
        const int failedAt = reports(status).lastIndexOf(QStringLiteral("Sync failed/3"));
        QVERIFY(!reports(status, failedAt).contains(QStringLiteral("Synced/2")));

        // The good store syncs again: its round does not speak for the other.
        status.clear();
        sync(good);
        QVERIFY(!status.isEmpty());
        QVERIFY2(!reports(status).contains(QStringLiteral("Synced/2")), qPrintable(reports(status).join(' ')));
        QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));

        // Downloads of the failed store's snapshot and note history are no
        // round of it: done well, they leave its failure standing.
        putSnapshot(a, "1700000000000", uid);
        status.clear();
        QCOMPARE(bad.cs->downloadSnapshot("1700000000000", m_dir->filePath("picked")), 0);
        QVERIFY(bad.idle());
        QVERIFY(QFile::exists(m_dir->filePath("picked/notes/") + uid + ".znf"));
        QCOMPARE(bad.cs->downloadNoteHistory(uid, {"1700000000000"}), 0);
        QVERIFY(QFile::exists(bad.root() + "/cache/1700000000000-" + uid + ".znf"));
        QVERIFY2(!reports(status).contains(QStringLiteral("Synced/2")), qPrintable(reports(status).join(' ')));
        QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));

        // Its own good round, and only that, brings "Synced" back.
        a->clearFailingPaths();
        status.clear();
        sync(bad);
        QCOMPARE(last(status), QStringLiteral("Synced/2"));
    }

    // A snapshot download that fails says so, though no store's round failed;
    // the store's standing is untouched by it.
    void failedSnapshotDownload_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("an archive") << QStringLiteral("/notes/%1.znf");
        QTest::newRow("a listing") << QStringLiteral("/notes");
    }
    void failedSnapshotDownload()
    {
        QFETCH(QString, failing);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("one"), {a});
        QVERIFY(copy.ok);
        const QString uid = copy.addNote("kept");
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        sync(copy);
        QCOMPARE(last(status), QStringLiteral("Synced/2"));

        putSnapshot(a, "1700000000000", uid);
        a->addFailingPath("/Work/snapshots/1700000000000" + failing.arg(uid));
        status.clear();
        QCOMPARE(copy.cs->downloadSnapshot("1700000000000", m_dir->filePath("picked")), 0);
        QVERIFY(copy.idle());
        QVERIFY(!QFile::exists(m_dir->filePath("picked/notes/") + uid + ".znf"));
        QVERIFY(!reports(status).contains(QStringLiteral("Synced/2")));
        QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));

        // The next download that goes well says so: no round had failed.
        a->clearFailingPaths();
        status.clear();
        QCOMPARE(copy.cs->downloadSnapshot("1700000000000", m_dir->filePath("picked")), 0);
        QVERIFY(copy.idle());
        QCOMPARE(last(status), QStringLiteral("Synced/2"));
    }

    // A copy takes the cloud's newest full version, and the patch after it
    // is broken: the store stays at the full version, and the round ends on
    // "Sync failed". A whole patch brings it up and says so.
    void brokenPatchAfterFullVersion_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::newRow("whole patch") << "whole";
        QTest::newRow("does not extract") << "no archive";
        QTest::newRow("extracts, not a database") << "not a database";
        QTest::newRow("extracts, no journal table") << "no journal";
    }
    void brokenPatchAfterFullVersion()
    {
        QFETCH(QString, patch);
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(first.ok);
        first.addNote("kept");
        QVERIFY(!first.store.dumpHistory(0).isEmpty());
        QCOMPARE(first.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(a)), 0);
        QVERIFY(first.idle());
        const uint full = first.storeVer().toUInt();
        const QString revisions = cloud(a, "/Work/revisions");
        QVERIFY(QFile::exists(revisions + QStringLiteral("/%1.zip").arg(full)));

        const QString later = first.addNote("later");
        QVERIFY(a->requestUpload(first.archive(later), "/Work/notes", true).toBool());
        const QString step = QStringLiteral("%1.%2").arg(full).arg(full + 1);
        const QString zip = revisions + QLatin1Char('/') + step + QStringLiteral(".zip");
        if (patch == QLatin1String("whole")) {
            QVERIFY(CloudFiles::publishPatch(first, revisions, full));
        } else if (patch == QLatin1String("no archive")) {
            StoreCopy::writeFile(zip, "PK\x03\x04 no archive at all");
        } else if (patch == QLatin1String("not a database")) {
            StoreCopy::writeFile(zip, CloudFiles::zipOf(step, "not an SQLite file, but a whole archive entry"));
        } else {
            const QString db = m_dir->filePath(step);
            {
                StoreFixture::Db settings(db, "patch-writer");
                QVERIFY(settings.exec("CREATE TABLE setting(key TEXT, value TEXT)"));
                QVERIFY(settings.exec(QStringLiteral("INSERT INTO setting VALUES ('store_ver','%1')").arg(full + 1)));
            }
            StoreCopy::writeFile(zip, CloudFiles::zipOf(step, StoreCopy::readFile(db)));
        }
        QVERIFY(QFile::exists(zip));
        CloudFiles::writeSummary(revisions, full + 1, {QString::number(full)});

        StoreCopy second(m_dir->filePath("b"), {a});
        QVERIFY(second.ok);
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        second.disconnect();
        QCOMPARE(second.cs->downloadFullForce(), 0);
        // Its note archives are still on their way: a sync waits for them.
        QVERIFY(second.cs->isSyncing());
        QVERIFY(second.idle());
        QVERIFY(!second.cs->isSyncing());
        second.reconnect();
        // Every status of the round: "Synced" comes once, as its last word,
        // and only when every step went in.
        const QStringList said = reports(status);
        if (patch == QLatin1String("whole")) {
            QCOMPARE(second.storeVer(), QString::number(full + 1));
            QCOMPARE(second.titles(), (QStringList{"kept", "later"}));
            QCOMPARE(last(status), QStringLiteral("Synced/2"));
            QVERIFY2(said.count(QStringLiteral("Synced/2")) == 1, qPrintable(said.join(' ')));
        } else {
            QCOMPARE(second.storeVer(), QString::number(full));
            QCOMPARE(second.titles(), QStringList{"kept"});
            QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));
            QVERIFY2(!said.contains(QStringLiteral("Synced/2")), qPrintable(said.join(' ')));
        }
    }

    // A new copy bound to a cloud folder that holds a full version and a
    // patch after it: the patches cannot bring it up from its own first
    // version, the full version does, and the round that caught up so says
    // "Synced". A patch after the full version that does not go in leaves
    // the store short of the cloud's version: that round failed. So did one
    // that caught up while another of its steps failed (the listing of the
    // patches).
    void newCopyCatchesUpThroughFullVersion_data()
    {
        QTest::addColumn<bool>("wholePatch");
        QTest::addColumn<bool>("listingFails");
        QTest::newRow("whole patch") << true << false;
        QTest::newRow("broken patch") << false << false;
        QTest::newRow("whole patch, patch listing fails") << true << true;
    }
    void newCopyCatchesUpThroughFullVersion()
    {
        QFETCH(bool, wholePatch);
        QFETCH(bool, listingFails);
        WaitingStorage* a = storage<WaitingStorage>("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(first.ok);
        first.addNote("kept");
        QVERIFY(!first.store.dumpHistory(0).isEmpty());
        QCOMPARE(first.cs->uploadFullForce(), 0);
        QVERIFY(first.idle());
        const QString revisions = cloud(a, "/Work/revisions");
        const uint full = CloudFiles::readSummary(revisions + "/summary.json").value("lastVer").toUInt();
        QVERIFY(full > 1);
        QVERIFY(QFile::exists(revisions + QStringLiteral("/%1.zip").arg(full)));
        const QString later = first.addNote("later");
        QVERIFY(a->requestUpload(first.archive(later), "/Work/notes", true).toBool());
        if (wholePatch)
            QVERIFY(CloudFiles::publishPatch(first, revisions, full));
        else
            StoreCopy::writeFile(revisions + QStringLiteral("/%1.%2.zip").arg(full).arg(full + 1), "PK\x03\x04 broken");
        CloudFiles::writeSummary(revisions, full + 1, {QString::number(full)});
        QCOMPARE(QDir(revisions).entryList(QDir::Files).size(), 3);

        StoreCopy second(m_dir->filePath("b"), {a});
        QVERIFY(second.ok);
        QCOMPARE(second.storeVer(), QStringLiteral("1"));
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        second.disconnect();
        a->refusedListings = listingFails ? 1 : 0;
        QCOMPARE(second.cs->syncAll(), 0);
        QVERIFY(second.idle());
        QVERIFY(!second.cs->isSyncing());
        second.reconnect();
        QCOMPARE(a->refusedListings, 0);
        const QStringList said = reports(status);
        if (wholePatch) {
            QCOMPARE(second.titles(), (QStringList{"kept", "later"}));
            QVERIFY(second.storeVer().toUInt() >= full + 1);
            const QString ended = listingFails ? QStringLiteral("Sync failed/3") : QStringLiteral("Synced/2");
            const QString never = listingFails ? QStringLiteral("Synced/2") : QStringLiteral("Sync failed/3");
            QCOMPARE(outcome(status), ended);
            QVERIFY2(!said.contains(never), qPrintable(said.join(' ')));
        } else {
            QCOMPARE(second.titles(), QStringList{"kept"});
            QCOMPARE(second.storeVer(), QString::number(full));
            QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));
            QVERIFY2(!said.contains(QStringLiteral("Synced/2")), qPrintable(said.join(' ')));
        }
    }

    // A full version that cannot be had changes nothing here and is no
    // synchronisation: asked from the menu, by a switch to a snapshot or on
    // the way back to the current version, it never ends "Synced", also
    // after the last round had.
    void failedFullVersion_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("archiveMissing"); // else no full version is named
        for (const char* road : {"menu", "snapshot", "back to current"}) {
            QTest::addRow("%s, archive missing", road) << QString::fromLatin1(road) << true;
            QTest::addRow("%s, no full version", road) << QString::fromLatin1(road) << false;
        }
    }
    void failedFullVersion()
    {
        QFETCH(QString, road);
        QFETCH(bool, archiveMissing);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("one"), {a});
        QVERIFY(copy.ok);
        copy.addNote("kept");
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        sync(copy);
        QCOMPARE(last(status), QStringLiteral("Synced/2"));
        const QString ver = copy.storeVer();

        const QString name = QStringLiteral("1700000000000");
        const QString base = road == QLatin1String("snapshot") ? QStringLiteral("/Work/snapshots/") + name
                                                               : QStringLiteral("/Work");
        CloudFiles::writeSummary(cloud(a, base + "/revisions"), 50,
                                 archiveMissing ? QStringList{"50"} : QStringList());
        QVERIFY(!QFile::exists(cloud(a, base + "/revisions/50.zip")));
        status.clear();
        copy.disconnect();
        if (road == QLatin1String("menu"))
            QCOMPARE(copy.cs->downloadFullForce(), -1);
        else if (road == QLatin1String("snapshot"))
            QCOMPARE(copy.cs->switch2Snapshot(name), -1);
        else
            copy.cs->back2Current();
        QVERIFY(copy.idle());
        QVERIFY(!copy.cs->isSyncing());
        copy.reconnect();
        QVERIFY2(!reports(status).contains(QStringLiteral("Synced/2")), qPrintable(reports(status).join(' ')));
        QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));
        QVERIFY(!QFile::exists(copy.file + ".bak"));
        QCOMPARE(copy.storeVer(), ver);
        QCOMPARE(copy.titles(), QStringList{"kept"});
    }

    // A full upload whose version summary cannot be written publishes no
    // version: the archives go up, the summary does not, and the round says
    // it failed, never "Synced".
    void fullUploadWithoutSummary_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("forced full upload") << true;
        QTest::newRow("first upload of the store") << false;
    }
    void fullUploadWithoutSummary()
    {
        QFETCH(bool, forced);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("one"), {a});
        QVERIFY(copy.ok);
        const QString uid = copy.addNote("kept");
        // The version the upload numbers, and where it keeps its summary:
        // a folder of that name there cannot be replaced by a file.
        const uint version = copy.storeVer().toUInt() + (forced ? 1 : 0);
        const QString summary = copy.root() + QStringLiteral("/cache/out-%1/summary.json").arg(version);
        QVERIFY(QDir().mkpath(summary));
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        if (forced)
            QCOMPARE(copy.cs->uploadFullForce(), 0);
        else
            QCOMPARE(copy.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(a)), 0);
        QVERIFY(copy.idle());
        QVERIFY(QFile::exists(cloud(a, QStringLiteral("/Work/revisions/%1.zip").arg(version))));
        QVERIFY(QFile::exists(cloud(a, "/Work/notes/" + uid + ".znf")));
        QVERIFY(!QFile::exists(cloud(a, "/Work/revisions/summary.json")));
        QVERIFY2(!reports(status).contains(QStringLiteral("Synced/2")), qPrintable(reports(status).join(' ')));
        QCOMPARE(outcome(status), QStringLiteral("Sync failed/3"));
    }

    // A store bound to a storage that cannot be had (an account never
    // authorised is not kept in the profile) has not synced; a store bound
    // to nothing takes no part.
    void boundStoreWithoutStorage()
    {
        StoreCopy copy(m_dir->filePath("one"), {});
        QVERIFY(copy.ok);
        ZcsManager* manager = ZcsManager::getInstance();
        QSignalSpy status(manager, &ZcsManager::cloudStatus);
        QCOMPARE(copy.cs->syncAll(), -1);
        QCOMPARE(reports(status), QStringList{"No Available Cloud Storage/2"});

        QVariantMap entry;
        entry.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
        entry.insert(QStringLiteral("default"), QStringLiteral("Box()"));
        entry.insert(QStringLiteral("storagelist"), QStringList{"Box()"});
        manager->storeList = {entry};
        QCOMPARE(copy.cs->loadSetting(), 0);
        QVERIFY(copy.cs->storages.isEmpty());
        status.clear();
        QCOMPARE(copy.cs->syncAll(), -1);
        QCOMPARE(reports(status), QStringList{"Sync failed/3"});
        QVERIFY(manager->hasFailedRound());
    }

    // An account removed while its store is open: the store stops using it
    // at once and, with no storage left, says so instead of failing; the
    // failure of its last round goes with the storage. The next start finds
    // it unbound.
    void removedAccountLetsGoOfItsStore()
    {
        ZcsManager* manager = ZcsManager::getInstance();
        ZDirCloudStorage* gone = storage("Gone");
        gone->setUserUid(QStringLiteral("1"));
        gone->setUserToken(QStringLiteral("t"));
        manager->addCloudStorage(gone, false);
        StoreCopy copy(m_dir->filePath("one"), {gone});
        QVERIFY(copy.ok);
        QVariantMap entry;
        entry.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
        entry.insert(QStringLiteral("default"), QStringLiteral("Gone"));
        entry.insert(QStringLiteral("storagelist"), QStringList{"Gone"});
        manager->storeList = {entry};
        ZNoteSession::getInstance()->storeList << &copy.store;
        const auto leave = qScopeGuard([&]() {
            ZNoteSession::getInstance()->storeList.removeAll(&copy.store);
            manager->storages.removeAll(gone);
            manager->accounts.remove(QStringLiteral("Gone"));
        });

        QSignalSpy status(manager, &ZcsManager::cloudStatus);
        gone->setOffline(true);
        QCOMPARE(copy.cs->syncAll(), -2);
        QCOMPARE(last(status), QStringLiteral("Sync failed: no cloud storage of the store answers. Check the network "
                                              "connection, then sync again./3"));

        manager->removeCloudStorage(gone);
        QVERIFY(copy.cs->storages.isEmpty());
        QVERIFY(!manager->getStoreSetting(QStringLiteral("Work")).toMap().contains(QStringLiteral("storagelist")));
        status.clear();
        QCOMPARE(copy.cs->syncAll(), -1);
        QCOMPARE(reports(status), QStringList{"No Available Cloud Storage/2"});
        QVERIFY(!manager->hasFailedRound());

        QCOMPARE(copy.cs->loadSetting(), 0);
        QVERIFY(!copy.cs->hasStorage());
    }

    // Every failed round says why, and only why it failed itself: a round
    // whose writes another program's transaction on the store's database
    // refuses (sqlite3 holding "BEGIN EXCLUSIVE"), then one whose cloud does
    // not answer; a clean round after them says "Synced".
    void failedRoundsTellTheirReason()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        copy.addNote("first");
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        sync(copy);
        QCOMPARE(last(status), QStringLiteral("Synced/2"));
        const QString inUse = QStringLiteral("Sync failed: the note store is in use by another program. Close it "
                                             "there, then sync again./3");
        const QString cloudSilent = QStringLiteral("Sync failed: the cloud storage \"A\" did not answer every "
                                                   "request. Check the network connection, then sync again./3");

        // A change to check in: the round has to write the journal.
        copy.addNote("second");
        const QString journal = QString::number(copy.journalRows());
        {
            StoreFixture::Db other(copy.file, QStringLiteral("other-program"));
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            status.clear();
            sync(copy);
            QCOMPARE(last(status), inUse);
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        QCOMPARE(QString::number(copy.journalRows()), journal);

        status.clear();
        a->addFailingPath(QStringLiteral("/Work/revisions"));
        sync(copy);
        QCOMPARE(last(status), cloudSilent);
        QVERIFY2(!reports(status).contains(inUse), qPrintable(reports(status).join(' ')));

        status.clear();
        a->clearFailingPaths();
        sync(copy);
        QCOMPARE(last(status), QStringLiteral("Synced/2"));
        QCOMPARE(copy.journalRows(), 0);
    }

    // Sync All over a store bound to a storage and a store bound to none,
    // in either order: the status tells the round of the bound store, and
    // "No Available Cloud Storage" only when no store is bound.
    void storeWithoutStorageBesideBoundOne_data()
    {
        QTest::addColumn<bool>("localFirst");
        QTest::addColumn<QString>("bound"); // "good", "failing" or "none"
        QTest::addColumn<QString>("expected");
        QTest::newRow("good round, local store last") << false << "good" << "Synced/2";
        QTest::newRow("good round, local store first") << true << "good" << "Synced/2";
        QTest::newRow("failed round, local store last") << false << "failing" << "Sync failed/3";
        QTest::newRow("failed round, local store first") << true << "failing" << "Sync failed/3";
        QTest::newRow("no store bound") << false << "none" << "No Available Cloud Storage/2";
    }
    void storeWithoutStorageBesideBoundOne()
    {
        QFETCH(bool, localFirst);
        QFETCH(QString, bound);
        QFETCH(QString, expected);
        ZDirCloudStorage* a = storage("A");
        StoreCopy synced(m_dir->filePath("synced"), {a});
        StoreCopy local(m_dir->filePath("local"), {});
        QVERIFY(synced.ok && local.ok);
        synced.addNote("kept");
        if (bound == QLatin1String("none"))
            synced.cs->storages.clear();
        if (bound == QLatin1String("failing"))
            a->addFailingPath("/Work/revisions");
        ZNoteSession* session = ZNoteSession::getInstance();
        session->storeList << &synced.store << &local.store;
        const auto leave = qScopeGuard([&]() {
            session->storeList.removeAll(&synced.store);
            session->storeList.removeAll(&local.store);
        });
        ZcsManager* manager = ZcsManager::getInstance();
        QSignalSpy status(manager, &ZcsManager::cloudStatus);

        // As Sync All and the timer do: every open store in turn; the second
        // time the bound store has nothing to publish, and its round ends
        // before the other store's turn.
        StoreCopy& first = localFirst ? local : synced;
        StoreCopy& second = localFirst ? synced : local;
        for (int round = 0; round < 2; ++round) {
            first.cs->syncAll();
            second.cs->syncAll();
            QVERIFY(synced.idle() && local.idle());
            QCOMPARE(outcome(status), expected);
            if (bound != QLatin1String("none")) {
                QVERIFY2(!reports(status).contains(QStringLiteral("No Available Cloud Storage/2")),
                         qPrintable(reports(status).join(' ')));
            }
        }
        QCOMPARE(manager->hasFailedRound(), bound == QLatin1String("failing"));
        manager->reportSyncRound(synced.cs, false);
    }

    // The store's last account is deleted while a full version it asked
    // for waits on that provider: the store is left as it was, with no
    // storage, and the status does not stay on a failure it no longer has.
    void accountRemovedWhileFullVersionWaits_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Force Download") << "force";
        QTest::newRow("back to the current version") << "current";
        QTest::newRow("switch to a snapshot") << "snapshot";
    }
    void accountRemovedWhileFullVersionWaits()
    {
        QFETCH(QString, road);
        ZcsManager* manager = ZcsManager::getInstance();
        WaitingStorage* gone = storage<WaitingStorage>("Gone");
        gone->setUserUid(QStringLiteral("1"));
        gone->setUserToken(QStringLiteral("t"));
        manager->addCloudStorage(gone, false);
        StoreCopy first(m_dir->filePath("a"), {gone});
        QVERIFY(first.ok);
        first.addNote("published");
        QCOMPARE(first.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(gone)), 0);
        QVERIFY(first.idle());
        putSnapshot(gone, "1700000000000", QStringLiteral("n"));

        StoreCopy second(m_dir->filePath("b"), {gone});
        QVERIFY(second.ok);
        second.addNote("local");
        QVariantMap entry;
        entry.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
        entry.insert(QStringLiteral("default"), QStringLiteral("Gone"));
        entry.insert(QStringLiteral("storagelist"), QStringList{"Gone"});
        manager->storeList = {entry};
        ZNoteSession::getInstance()->storeList << &second.store;
        const auto leave = qScopeGuard([&]() {
            ZNoteSession::getInstance()->storeList.removeAll(&second.store);
            manager->storages.removeAll(gone);
            manager->accounts.remove(QStringLiteral("Gone"));
        });
        gone->meanwhile = [manager, gone]() { manager->removeCloudStorage(gone); };

        QSignalSpy status(manager, &ZcsManager::cloudStatus);
        ZLogCapture log;
        if (road == QLatin1String("force"))
            second.cs->downloadFullForce();
        else if (road == QLatin1String("current"))
            second.cs->back2Current();
        else
            second.cs->switch2Snapshot(QStringLiteral("1700000000000"));
        QVERIFY(second.idle());
        QVERIFY(!gone->meanwhile);
        QVERIFY(second.cs->storages.isEmpty());
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("full version not taken, the store has no storage")));
        QCOMPARE(second.titles(), QStringList{"local"});
        QCOMPARE(last(status), QStringLiteral("No Available Cloud Storage/2"));
        QVERIFY(!manager->hasFailedRound());
    }
};

QTEST_MAIN(tst_ZSyncStatus)
#include "tst_zsyncstatus.moc"
