#include "copyfixture.h"
#include "zcsfileinfo.h"
#include "zfakenotegui.h"
#include "zlogcapture.h"
#include "znote.h"
#include "znotesession.h"
#include "zstoppoint.h"
#include "zstoresnapshot.h"
#include "zsyncscenario.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Child mode: the store at file switched to the snapshot what (or, with
// "back", back to the cloud's version; with "round", synchronised) against
// a directory storage at cloudRoot, run to its end; 0 when it ended by
// itself.
int leaveOrSwitch(const QString& appDir, const QString& file, const QString& cloudRoot, const QString& what)
{
    ZAppSettings::setAppDirPath(appDir);
    TolvarNoteData::init();
    ZNoteSession::getInstance();
    ZDirCloudStorage storage(cloudRoot, QStringLiteral("A"));
    return ZSyncScenario::runInChild(file, &storage, [&](ZNoteStoreCStorage* cs) {
        if (what == QLatin1String("back"))
            cs->back2Current();
        else if (what == QLatin1String("round"))
            cs->syncAll();
        else
            cs->switch2Snapshot(what);
    });
}

} // namespace

// A directory storage whose listings also name entries that must never
// become local file names.
class HostileListingStorage : public ZDirCloudStorage
{
public:
    using ZDirCloudStorage::ZDirCloudStorage;

    QVariant requestMetadata(QString path) override
    {
        QVariant reply = ZDirCloudStorage::requestMetadata(path);
        if (reply.type() != QVariant::List)
            return reply;
        QString base = path;
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QVariantList list = reply.toList();
        const QStringList names = {"..", ".", "", QStringLiteral("a\\b.znf"), QStringLiteral("x") + QChar(0) + "y"};
        for (const QString& name : names) {
            ZcsFileInfo* info = new ZcsFileInfo;
            info->m_path = base + QLatin1Char('/') + name;
            list << QVariant::fromValue(info);
        }
        return list;
    }
};

// A directory storage reached through URLs: like a web service it resolves
// "." and ".." segments of a path before it looks the item up.
class DotResolvingStorage : public ZDirCloudStorage
{
public:
    using ZDirCloudStorage::ZDirCloudStorage;

    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        return ZDirCloudStorage::requestDownload(QDir::cleanPath(cloudPath), localFolder, size);
    }
};

// Snapshots of the store "Work": made on every storage, listed, removed,
// switched to and back, downloaded into a folder, and the versions of one
// note fetched from them.
class tst_ZStoreSnapshot : public CopyTest
{
    Q_OBJECT

private:
    static QStringList entries(const QString& dir)
    {
        return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    static QStringList statusTexts(const QSignalSpy& spy)
    {
        QStringList out;
        for (const QList<QVariant>& args : spy)
            out << args.at(0).toString();
        return out;
    }

    // Two copies synced through one cloud, each bound to a storage object
    // of its own, A bound as the program binds a store. Notes "Beta" and
    // "Gamma"; the older snapshot holds Beta's first text, the newer its
    // second, which the cloud's version holds too; "Delta", made between
    // the two, is in the newer only.
    struct TwoSnapshots
    {
        ZDirCloudStorage* forA = nullptr;
        ZSyncScenario* scenario = nullptr;
        QString older;
        QString newer;
        QString beta;
        QString gamma;
        QString delta;
    };
    void makeTwoSnapshots(TwoSnapshots& two)
    {
        two.forA = storage("A");
        auto* forB = new ZDirCloudStorage(two.forA->rootDir(), "B");
        m_storages << forB;
        ZSyncScenario& scenario = *two.scenario;
        QVERIFY(scenario.ok());
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* beta = scenario.addNote(a, "Beta", "<p>beta one</p>");
        ZNote* gamma = scenario.addNote(a, "Gamma", "<p>gamma one</p>");
        QVERIFY(beta && gamma);
        two.beta = beta->getUid();
        two.gamma = gamma->getUid();
        ZNoteStoreCStorage* cs = a->cloudStorage();
        cs->storages = {two.forA};
        b->cloudStorage()->storages = {forB};
        QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(two.forA)), 0);
        QVERIFY(scenario.settle(a));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(cs->addSnapshot(), 0);
        two.older = cs->listSnapshot().value(0);
        QVERIFY(!two.older.isEmpty());
        QVERIFY(scenario.editNote(a, two.beta, "<p>beta two</p>"));
        ZNote* delta = scenario.addNote(a, "Delta", "<p>delta one</p>");
        QVERIFY(delta);
        two.delta = delta->getUid();
        QVERIFY(scenario.sync(a));
        QTRY_VERIFY(QString::number(QDateTime::currentMSecsSinceEpoch()) > two.older);
        QCOMPARE(cs->addSnapshot(), 0);
        const QStringList names = cs->listSnapshot();
        QCOMPARE(names.size(), 2);
        two.newer = names.value(0) == two.older ? names.value(1) : names.value(0);
        QVERIFY(scenario.sync(b));
    }
    static bool marked(ZNoteStore* store)
    {
        const QString logs = store->getStoreRootPath() + "/logs/";
        return QFile::exists(logs + "before-snapshot.journal") || QFile::exists(logs + "showing-snapshot");
    }
    static QStringList conflictingCopies(ZSyncScenario& scenario, ZNoteStore* store)
    {
        return scenario.notesOf(store).filter("conflicting copy");
    }
    // A's program switching to a snapshot (or going back, with "back"; or
    // in a round, with "round"), killed at step; then started again.
    void killA(ZSyncScenario& scenario, TwoSnapshots& two, const QString& what, const QString& step)
    {
        scenario.closeA();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVARNOTE_STOP_AT", step);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--leave", m_dir->path(), scenario.fileA(), two.forA->rootDir(), what});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Ended at the step, not before it and not by itself.
        QCOMPARE(child.exitCode(), ZStopPoint::ExitCode);
        // The next start opens the store as the main window opens it.
        ZNoteSession* session = ZNoteSession::getInstance();
        ZNoteStore* opened = session->loadStore(scenario.fileA());
        QVERIFY(opened);
        const uint notes = opened->getNoteCount();
        session->closeStore(opened);
        delete opened;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notes > 0);
        QVERIFY(scenario.reopenA(two.forA));
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void addOnEveryStorage_data()
    {
        QTest::addColumn<bool>("localOnly");
        QTest::addColumn<bool>("silent");
        QTest::newRow("every note uploaded") << false << false;
        QTest::newRow("a note never uploaded") << true << false;
        // Providers that answer nothing count their failures instead.
        QTest::newRow("silent answers, every note uploaded") << false << true;
        QTest::newRow("silent answers, a note never uploaded") << true << true;
    }
    void addOnEveryStorage()
    {
        QFETCH(bool, localOnly);
        QFETCH(bool, silent);
        ZDirCloudStorage* a = storage("A");
        ZDirCloudStorage* b = storage("B");
        a->setSilentAnswers(silent);
        b->setSilentAnswers(silent);
        StoreCopy copy(m_dir->filePath("a"), {a, b});
        const QString uploaded = copy.addNote("uploaded");
        const QString never = localOnly ? copy.addNote("never") : QString();
        for (ZDirCloudStorage* s : {a, b}) {
            StoreCopy::writeFile(cloud(s, "/Work/revisions/summary.json"), "{}");
            StoreCopy::writeFile(cloud(s, "/Work/revisions/2.zip"), "full");
            StoreCopy::writeFile(cloud(s, "/Work/revisions/2.3.zip"), "patch");
            StoreCopy::writeFile(cloud(s, "/Work/notes/" + uploaded + ".znf"), StoreCopy::zipped("note"));
        }
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();

        QCOMPARE(copy.cs->addSnapshot(), 0);
        const QStringList names = entries(cloud(a, "/Work/snapshots"));
        QCOMPARE(names.size(), 1);
        const QString name = names.first();
        QVERIFY(name.toLongLong() >= before && name.toLongLong() <= QDateTime::currentMSecsSinceEpoch());
        for (ZDirCloudStorage* s : {a, b}) {
            QCOMPARE(entries(cloud(s, "/Work/snapshots")), QStringList{name});
            QCOMPARE(entries(cloud(s, "/Work/snapshots/" + name + "/revisions")),
                     (QStringList{"2.3.zip", "2.zip", "summary.json"}));
            QCOMPARE(entries(cloud(s, "/Work/snapshots/" + name + "/notes")), QStringList{uploaded + ".znf"});
        }
        QCOMPARE(statusTexts(status),
                 (QStringList{"Syncing...", localOnly ? QStringLiteral("Sync failed") : QStringLiteral("Synced")}));
        QCOMPARE(copy.cs->snapshot->failedRequests(), localOnly ? 2 : 0);
        QCOMPARE(copy.cs->listSnapshot(), QStringList{name});
    }

    void listFilter()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        for (const char* dir : {"1700000000000", "1", "0", "letters", "17a", "99999999999999999999999"})
            QDir().mkpath(cloud(a, QStringLiteral("/Work/snapshots/") + dir));
        StoreCopy::writeFile(cloud(a, "/Work/snapshots/1700000000001"), "a file");
        QCOMPARE(copy.cs->listSnapshot(), QStringList{"1700000000000"});

        copy.cs->storages.clear();
        QCOMPARE(copy.cs->listSnapshot(), QStringList());
        QCOMPARE(copy.cs->snapshot->addSnapshot(), -1);
    }

    void remove_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("warning");
        QTest::newRow("snapshot") << "1700000000000" << 0 << "";
        QTest::newRow("empty") << "" << -1 << "Empty Snapshot ver";
        QTest::newRow("parent folder") << ".." << -1 << "invalid snapshot name:";
        QTest::newRow("path") << "1700000000000/../.." << -1 << "invalid snapshot name:";
    }
    void remove()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(QString, warning);
        ZDirCloudStorage* a = storage("A");
        ZDirCloudStorage* b = storage("B");
        StoreCopy copy(m_dir->filePath("a"), {a, b});
        for (ZDirCloudStorage* s : {a, b}) {
            for (const char* dir : {"1700000000000/notes", "1700000000005/notes"})
                QDir().mkpath(cloud(s, QStringLiteral("/Work/snapshots/") + dir));
        }
        ZLogCapture log;
        QCOMPARE(copy.cs->snapshot->removeSnapshot(name), result);
        if (!warning.isEmpty())
            QVERIFY(log.has(ZLogging::WarnLevel, warning));
        const QStringList left = result == 0 ? QStringList{"1700000000005"}
                                             : QStringList{"1700000000000", "1700000000005"};
        for (ZDirCloudStorage* s : {a, b}) {
            QCOMPARE(entries(cloud(s, "/Work/snapshots")), left);
            QVERIFY(QDir(cloud(s, "/Work/notes")).exists());
        }
        if (result == 0) {
            QVERIFY(b->calls().contains("requestDelete /Work/snapshots/1700000000000/"));
            // By name, one event-loop turn later.
            QCOMPARE(copy.cs->removeSnapshot("1700000000005"), 0);
            QTRY_VERIFY(entries(cloud(a, "/Work/snapshots")).isEmpty());
        }
    }

    // With a link leading nowhere where the switch marks that a snapshot
    // shows: the mark takes the link's place, and nothing is made where the
    // link leads.
    void switchAndBack_data()
    {
        QTest::addColumn<bool>("linkedMark");
        QTest::newRow("as it is") << false;
        QTest::newRow("a link at the snapshot's mark") << true;
    }

    void switchAndBack()
    {
        QFETCH(bool, linkedMark);
        ZFakeNoteGui gui;
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        const QString nowhere = m_dir->filePath("not-there.txt");
        if (linkedMark) {
            QVERIFY(QDir().mkpath(copy.root() + "/logs"));
            QVERIFY(QFile::link(nowhere, copy.root() + "/logs/showing-snapshot"));
        }
        const QString old = copy.addNote("old", 0, "old text");
        copy.store.dumpHistory(0);
        QCOMPARE(copy.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(a)), 0);
        QVERIFY(copy.idle());
        QCOMPARE(copy.cs->addSnapshot(), 0);
        const QString name = copy.cs->listSnapshot().value(0);
        QVERIFY(!name.isEmpty());

        // The cloud moves on.
        const QString fresh = copy.addNote("new", 0, "new text");
        StoreCopy::writeFile(copy.archive(old), StoreCopy::zipped("old text edited"));
        QVERIFY(a->requestUpload(copy.archive(old), "/Work/notes", true).toBool());
        copy.store.dumpHistory(0);
        QCOMPARE(copy.cs->uploadFullForce(), 0);
        QVERIFY(copy.idle());
        const QString current = copy.storeVer();

        copy.disconnect();
        QCOMPARE(copy.cs->switch2Snapshot(name), 0);
        QVERIFY(copy.idle());
        copy.reconnect();
        QCOMPARE(copy.titles(), QStringList{"old"});
        QCOMPARE(copy.storeVer(), QStringLiteral("2"));
        QCOMPARE(StoreCopy::body(copy.archive(old)), QByteArray("old text"));
        QCOMPARE(StoreCopy::body(copy.archive(fresh)), QByteArray("new text")); // not in the snapshot
        QVERIFY(QFile::exists(copy.file + ".bak"));
        QTRY_VERIFY(gui.calls().contains("thumbnailNoteStore Work"));

        copy.disconnect();
        QCOMPARE(copy.cs->back2Current(), 0);
        QVERIFY(copy.idle());
        copy.reconnect();
        QCOMPARE(copy.titles(), (QStringList{"new", "old"}));
        QCOMPARE(copy.storeVer(), current);
        QCOMPARE(StoreCopy::body(copy.archive(old)), QByteArray("old text edited"));
        QTRY_VERIFY(gui.calls().contains("loadNoteStore " + copy.file));
        QVERIFY(!QFileInfo::exists(nowhere));
    }

    void switchFailures_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("archive");
        QTest::newRow("full version 0") << "{\"lastVer\":3,\"verHistory\":[\"0\"]}" << false;
        QTest::newRow("archive missing") << "{\"lastVer\":3,\"verHistory\":[\"3\"]}" << false;
        QTest::newRow("archive not a store") << "{\"lastVer\":3,\"verHistory\":[\"3\"]}" << true;
    }
    void switchFailures()
    {
        QFETCH(QString, summary);
        QFETCH(bool, archive);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        copy.addNote("mine");
        const QString snap = cloud(a, "/Work/snapshots/1700000000000");
        StoreCopy::writeFile(snap + "/revisions/summary.json", summary.toUtf8());
        if (archive)
            StoreCopy::writeFile(snap + "/revisions/3.zip", CloudFiles::zipOf("index.zns", "no database"));
        const QString ver = copy.storeVer();
        copy.disconnect();
        QCOMPARE(copy.cs->switch2Snapshot("1700000000000"), -1);
        QCOMPARE(copy.cs->switch2Snapshot("../1700000000000"), -1);
        QVERIFY(copy.idle());
        copy.reconnect();
        QCOMPARE(copy.titles(), QStringList{"mine"});
        QCOMPARE(copy.storeVer(), ver);
        QVERIFY(!QFile::exists(copy.file + ".bak"));
    }

    // A copy synced with another goes to the older of two snapshots and back
    // to the cloud's version, twice, with or without a change of its own
    // that has not gone out. Each way, that change is kept over the version
    // put in place and told; back on the cloud's version every note has
    // its newest text plus that change, only that change waits to go out
    // (not the preview rows written while the snapshot showed),
    // no conflicting copy is made, and the next rounds of both copies end
    // "Synced" and in step. The store was bound as the program binds one,
    // its first full version packed with the journal it had then.
    void switchAndBackKeepsOwnChanges_data()
    {
        QTest::addColumn<QString>("own");
        QTest::newRow("no change here") << "";
        QTest::newRow("typed into another note") << "gamma";
        QTest::newRow("typed into the note the snapshot has older") << "beta";
        QTest::newRow("older version put back from the history") << "replaced";
    }
    void switchAndBackKeepsOwnChanges()
    {
        QFETCH(QString, own);
        ZFakeNoteGui gui;
        ZDirCloudStorage* forA = storage("A");
        auto* forB = new ZDirCloudStorage(forA->rootDir(), "B");
        m_storages << forB;
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNote* beta = scenario.addNote(a, "Beta", "<p>beta one</p>");
        ZNote* gamma = scenario.addNote(a, "Gamma", "<p>gamma one</p>");
        QVERIFY(beta && gamma);
        const QString betaUid = beta->getUid();
        const QString gammaUid = gamma->getUid();
        ZNoteStoreCStorage* cs = a->cloudStorage();
        cs->storages = {forA};
        b->cloudStorage()->storages = {forB};
        QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(forA)), 0);
        QVERIFY(scenario.settle(a));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));

        QCOMPARE(cs->addSnapshot(), 0);
        const QString older = cs->listSnapshot().value(0);
        QVERIFY(!older.isEmpty());
        QVERIFY(scenario.editNote(a, betaUid, "<p>beta two</p>"));
        QVERIFY(scenario.sync(a));
        QTRY_VERIFY(QString::number(QDateTime::currentMSecsSinceEpoch()) > older);
        QCOMPARE(cs->addSnapshot(), 0);
        QCOMPARE(cs->listSnapshot().size(), 2);
        QVERIFY(scenario.sync(b));

        QString betaText = "<p>beta two</p>";
        QString gammaText = "<p>gamma one</p>";
        QString changed;
        if (own == "gamma") {
            gammaText = "<p>gamma typed here</p>";
            QVERIFY(scenario.editNote(a, gammaUid, gammaText));
            changed = "Gamma";
        } else if (own == "beta") {
            betaText = "<p>beta typed here</p>";
            QVERIFY(scenario.editNote(a, betaUid, betaText));
            changed = "Beta";
        } else if (own == "replaced") {
            QCOMPARE(cs->downloadNoteHistory(betaUid, {older}), 0);
            const QString cached = a->getStoreRootPath() + "/cache/" + older + "-" + betaUid + ".znf";
            QVERIFY(a->replaceNoteWith(a->loadNote(betaUid), cached));
            betaText = "<p>beta one</p>";
            changed = "Beta";
        }
        const QStringList kept = changed.isEmpty() ? QStringList() : QStringList{changed};
        auto journalled = [&]() {
            QSqlQuery query(QSqlDatabase::database(a->getStoreFileFullName(), false));
            query.exec("SELECT DISTINCT uuid FROM history ORDER BY uuid");
            QStringList uids;
            while (query.next())
                uids << query.value(0).toString();
            return uids;
        };
        const QStringList waiting = journalled();

        for (int round = 0; round < 2; ++round) {
            QCOMPARE(cs->switch2Snapshot(older), 0);
            QVERIFY(scenario.settle(a));
            QCOMPARE(cs->keptOverVersion(), kept);
            QCOMPARE(scenario.bodyOf(a, betaUid), own == "beta" ? betaText : QString("<p>beta one</p>"));
            QCOMPARE(scenario.bodyOf(a, gammaUid), gammaText);
            QCOMPARE(scenario.notesOf(a).size(), 2);
            // A preview made of a note of the snapshot writes its row.
            QSqlQuery preview(QSqlDatabase::database(a->getStoreFileFullName(), false));
            QVERIFY(preview.exec(QStringLiteral("UPDATE note SET digest='preview %1', modifytime='2030-01-01 00:00:0%1' "
                                                "WHERE uid='%2'")
                                     .arg(round)
                                     .arg(betaUid)));

            QCOMPARE(cs->back2Current(), 0);
            QVERIFY(scenario.settle(a));
            QCOMPARE(cs->keptOverVersion(), kept);
            QCOMPARE(scenario.bodyOf(a, betaUid), betaText);
            QCOMPARE(scenario.bodyOf(a, gammaUid), gammaText);
            QCOMPARE(scenario.notesOf(a).size(), 2);
            QCOMPARE(journalled(), waiting);
        }

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        for (ZNoteStore* copy : {a, b, a}) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(0).toString(), QString("Synced"));
        }
        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(scenario.bodyOf(copy, betaUid), betaText);
            QCOMPARE(scenario.bodyOf(copy, gammaUid), gammaText);
            QCOMPARE(scenario.notesOf(copy).size(), 2);
            QVERIFY(scenario.atRest(copy, a->getSetting("store_ver").toUInt()));
        }
    }

    // A typed into Beta (the note the older snapshot has older) and into
    // Delta (one it does not hold) and went to that snapshot; the snapshot
    // is left by each road. Whatever the road, both texts stay, and nothing
    // is left that the next switch takes for its own: after a round A types
    // into Beta again, goes to the snapshot and Back to Last, and no
    // conflicting copy of its own note is made, each round ends "Synced",
    // and both copies end with A's texts, in step.
    void everyRoadLeavesTheSnapshot_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("step");
        QTest::newRow("Back to Last") << "back" << "";
        QTest::newRow("a round takes the cloud's version") << "round" << "";
        QTest::newRow("restart after a kill while it shows") << "restart" << "";
        QTest::newRow("a switch to another snapshot") << "switch" << "";
        // Back to Last, and the journal the switch kept found again without
        // the mark that made it speak (an earlier program left it so); a
        // Force Download after a change here does not judge by it.
        QTest::newRow("a journal left without its mark") << "orphan" << "";
        // The program killed at a step of the switch or of the way back; the
        // next start's round takes the cloud's version.
        for (const char* step : {"snapshot-marked", "full-swapped", "full-settled"})
            QTest::addRow("a kill in the switch, %s", step) << "kill-switch" << step;
        for (const char* step : {"missing-rows-kept", "full-swapped", "full-settled"})
            QTest::addRow("a kill in Back to Last, %s", step) << "kill-back" << step;
    }
    void everyRoadLeavesTheSnapshot()
    {
        QFETCH(QString, road);
        QFETCH(QString, step);
        ZFakeNoteGui gui;
        ZSyncScenario scenario(m_dir->filePath("copies"));
        TwoSnapshots two;
        two.scenario = &scenario;
        makeTwoSnapshots(two);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        auto lastStatus = [&]() { return status.isEmpty() ? QString() : status.last().at(0).toString(); };

        const QString typedFirst = "<p>beta typed before the switch</p>";
        QVERIFY(scenario.editNote(a, two.beta, typedFirst));
        const QString typedDelta = "<p>delta typed before the switch</p>";
        QVERIFY(scenario.editNote(a, two.delta, typedDelta));
        const QString baseJournal = a->getStoreRootPath() + "/logs/before-snapshot.journal";
        const QString keptBase = m_dir->filePath("kept-base.journal");
        if (road == "kill-switch") {
            killA(scenario, two, two.older, step);
            if (QTest::currentTestFailed())
                return;
            a = scenario.a();
        } else {
            QCOMPARE(a->cloudStorage()->switch2Snapshot(two.older), 0);
            QVERIFY(scenario.settle(a));
            QCOMPARE(scenario.bodyOf(a, two.beta), typedFirst);
            QVERIFY(QFile::copy(baseJournal, keptBase));
        }

        if (road == "kill-back") {
            killA(scenario, two, "back", step);
            if (QTest::currentTestFailed())
                return;
            a = scenario.a();
        } else if (road == "back" || road == "orphan") {
            QCOMPARE(a->cloudStorage()->back2Current(), 0);
            QVERIFY(scenario.settle(a));
            QVERIFY(!marked(a));
            if (road == "orphan")
                QVERIFY(QFile::copy(keptBase, baseJournal));
        } else if (road == "restart") {
            QVERIFY(scenario.reopenA(two.forA));
            a = scenario.a();
        } else if (road == "switch") {
            QCOMPARE(a->cloudStorage()->switch2Snapshot(two.newer), 0);
            QVERIFY(scenario.settle(a));
        }
        // The next round (the start-up round after a restart) ends on the
        // cloud's version with the text typed here.
        status.clear();
        QVERIFY(scenario.sync(a));
        QCOMPARE(lastStatus(), QString("Synced"));
        if (road != "orphan")
            QVERIFY(!marked(a));
        QCOMPARE(scenario.bodyOf(a, two.beta), typedFirst);
        QCOMPARE(scenario.bodyOf(a, two.delta), typedDelta);
        QCOMPARE(conflictingCopies(scenario, a), QStringList());

        const QString typedAgain = "<p>beta typed before the next switch</p>";
        QVERIFY(scenario.editNote(a, two.beta, typedAgain));
        if (road == "orphan") {
            // An ordinary full download judges the change here against the
            // cloud's version it was made on, never against that journal.
            QCOMPARE(a->cloudStorage()->downloadFullForce(), 0);
            QVERIFY(scenario.settle(a));
            QCOMPARE(scenario.bodyOf(a, two.beta), typedAgain);
            QCOMPARE(conflictingCopies(scenario, a), QStringList());
        }
        QCOMPARE(a->cloudStorage()->switch2Snapshot(two.older), 0);
        QVERIFY(scenario.settle(a));
        status.clear();
        QCOMPARE(a->cloudStorage()->back2Current(), 0);
        QVERIFY(scenario.settle(a));
        QVERIFY2(!statusTexts(status).contains("Sync failed"), qPrintable(statusTexts(status).join("; ")));
        QCOMPARE(lastStatus(), QString("Synced"));
        QVERIFY(!marked(a));
        QCOMPARE(scenario.bodyOf(a, two.beta), typedAgain);
        QCOMPARE(conflictingCopies(scenario, a), QStringList());

        for (ZNoteStore* copy : {a, b, a}) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QCOMPARE(lastStatus(), QString("Synced"));
        }
        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(scenario.notesOf(copy).size(), 3);
            QCOMPARE(scenario.bodyOf(copy, two.beta), typedAgain);
            QCOMPARE(scenario.bodyOf(copy, two.delta), typedDelta);
            QCOMPARE(scenario.bodyOf(copy, two.gamma), QString("<p>gamma one</p>"));
            QVERIFY(scenario.atRest(copy, a->getSetting("store_ver").toUInt()));
        }
    }

    // A typed into Beta and Delta; B typed into Gamma and published it.
    // A's program is killed at a step of a switch to the older snapshot,
    // of the way back, or of a round while that snapshot shows (writing the
    // journal of its unsent changes, with the archives of the new rows
    // listed as awaited, at each step of the database swap (between its two
    // renames among them, and with the new database opened), after the
    // swap, with the archives asked for, with the write of Gamma's archive
    // noted and its temporary file not made yet, or before that file is
    // renamed), and started again. Its next rounds bring it back to the
    // cloud's version: each ends "Synced", and both copies end in step with
    // every newest text as its note, no text lost and no conflicting copy
    // made.
    void aKillWhileASnapshotShowsLosesNothing_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("step");
        const QStringList roads = {"switch", "back", "round"};
        for (const QString& road : roads) {
            for (const char* step : {"unsent-journal-writing", "full-awaited", "db-backup-aside", "db-set-aside",
                                     "db-in-place", "db-opened", "full-swapped", "full-settled", "full-archives-asked"})
                QTest::addRow("%s, %s", qPrintable(road), step) << road << step;
            QTest::addRow("%s, Gamma's archive noted", qPrintable(road)) << road << "archive-noted";
            QTest::addRow("%s, Gamma's archive written", qPrintable(road)) << road << "archive-write";
        }
        // No kill: a kept journal that cannot be read (an older program was
        // killed writing it) is found at the next start, while the snapshot
        // shows.
        QTest::newRow("a damaged kept journal") << "damaged" << "";
        // The same, with a link leading nowhere where it would be set aside:
        // it goes beside it under another name, and nothing is made where
        // the link leads.
        QTest::newRow("a damaged kept journal, a link at its name aside") << "damaged" << "linked";
    }
    void aKillWhileASnapshotShowsLosesNothing()
    {
        QFETCH(QString, road);
        QFETCH(QString, step);
        ZFakeNoteGui gui;
        ZSyncScenario scenario(m_dir->filePath("copies"));
        TwoSnapshots two;
        two.scenario = &scenario;
        makeTwoSnapshots(two);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        if (step.startsWith("archive-"))
            step += " " + two.gamma + ".znf";
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);

        const QString typedBeta = "<p>beta typed on A</p>";
        const QString typedDelta = "<p>delta typed on A</p>";
        const QString typedGamma = "<p>gamma typed on B</p>";
        QVERIFY(scenario.editNote(a, two.beta, typedBeta));
        QVERIFY(scenario.editNote(a, two.delta, typedDelta));
        QVERIFY(scenario.editNote(b, two.gamma, typedGamma));
        QVERIFY(scenario.sync(b));
        if (road == "switch") {
            killA(scenario, two, two.older, step);
        } else if (road == "damaged") {
            QCOMPARE(a->cloudStorage()->switch2Snapshot(two.older), 0);
            QVERIFY(scenario.settle(a));
            const QString damaged = a->getStoreRootPath() + "/logs/unsent-1.patch";
            QVERIFY(QFile(damaged).open(QIODevice::WriteOnly));
            const QString nowhere = m_dir->filePath("not-there.patch");
            if (step == "linked")
                QVERIFY(QFile::link(nowhere, damaged + ".damaged"));
            QVERIFY(scenario.reopenA(two.forA));
            a = scenario.a();
            status.clear();
            QVERIFY(scenario.sync(a));
            QVERIFY2(statusTexts(status).value(status.size() - 1)
                         .startsWith("Sync failed: changes kept on this computer could not be read"),
                     qPrintable(statusTexts(status).join("; ")));
            QVERIFY(!QFile::exists(damaged));
            QVERIFY(QFile::exists(damaged + (step == "linked" ? ".damaged-1" : ".damaged")));
            QVERIFY(!QFileInfo::exists(nowhere));
        } else {
            QCOMPARE(a->cloudStorage()->switch2Snapshot(two.older), 0);
            QVERIFY(scenario.settle(a));
            QCOMPARE(scenario.bodyOf(a, two.beta), typedBeta);
            killA(scenario, two, road, step);
        }
        if (QTest::currentTestFailed())
            return;
        a = scenario.a();

        for (ZNoteStore* copy : {a, b, a, b}) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QVERIFY2(!statusTexts(status).contains("Sync failed"), qPrintable(statusTexts(status).join("; ")));
            QCOMPARE(statusTexts(status).value(status.size() - 1), QString("Synced"));
        }
        QVERIFY(!marked(a));
        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(conflictingCopies(scenario, copy), QStringList());
            QCOMPARE(scenario.notesOf(copy).size(), 3);
            QCOMPARE(scenario.bodyOf(copy, two.beta), typedBeta);
            QCOMPARE(scenario.bodyOf(copy, two.delta), typedDelta);
            QCOMPARE(scenario.bodyOf(copy, two.gamma), typedGamma);
            QVERIFY(scenario.atRest(copy, a->getSetting("store_ver").toUInt()));
        }
    }

    // B changed Gamma and published it while A's change of it had not gone
    // out; A went to a snapshot meanwhile. Back to Last finds the conflict:
    // A's text keeps the note, B's is made here as a conflicting copy
    // beside it (its archive is not asked of the cloud, which never had
    // it), the status tells of it, and the round does not fail. Both copies
    // then end in step with both texts.
    void backFindsAConflictFromAnotherCopy()
    {
        ZFakeNoteGui gui;
        ZSyncScenario scenario(m_dir->filePath("copies"));
        TwoSnapshots two;
        two.scenario = &scenario;
        makeTwoSnapshots(two);
        if (QTest::currentTestFailed())
            return;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString mine = "<p>gamma typed on A</p>";
        const QString theirs = "<p>gamma typed on B</p>";
        QVERIFY(scenario.editNote(b, two.gamma, theirs));
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.editNote(a, two.gamma, mine));
        QCOMPARE(a->cloudStorage()->switch2Snapshot(two.older), 0);
        QVERIFY(scenario.settle(a));
        QCOMPARE(scenario.bodyOf(a, two.gamma), mine);

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        two.forA->clearCalls();
        QCOMPARE(a->cloudStorage()->back2Current(), 0);
        QVERIFY(scenario.settle(a));
        const QStringList told = statusTexts(status);
        QVERIFY2(!told.contains("Sync failed"), qPrintable(told.join("; ")));
        QVERIFY2(told.value(told.size() - 1).startsWith("Synced. A note was changed on two copies"), qPrintable(told.join("; ")));
        QVERIFY(!marked(a));
        QCOMPARE(scenario.bodyOf(a, two.gamma), mine);
        const QStringList copies = conflictingCopies(scenario, a);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(copies.first().startsWith("Gamma (conflicting copy ") && copies.first().endsWith(": " + theirs),
                 qPrintable(copies.first()));
        QSqlQuery copy(QSqlDatabase::database(a->getStoreFileFullName(), false));
        QVERIFY(copy.exec("SELECT uid FROM note WHERE title LIKE '%conflicting copy%'") && copy.next());
        const QString copyUid = copy.value(0).toString();
        QCOMPARE(two.forA->calls().filter(copyUid), QStringList());

        for (ZNoteStore* store : {a, b, a}) {
            status.clear();
            QVERIFY(scenario.sync(store));
            QCOMPARE(statusTexts(status).value(status.size() - 1), QString("Synced"));
        }
        const QStringList left = scenario.differences();
        QVERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
        for (ZNoteStore* store : {a, b}) {
            QCOMPARE(scenario.bodyOf(store, two.gamma), mine);
            QCOMPARE(conflictingCopies(scenario, store).size(), 1);
            QVERIFY(scenario.atRest(store, a->getSetting("store_ver").toUInt()));
        }
    }

    void downloadIntoFolder()
    {
        HostileListingStorage* a = storage<HostileListingStorage>("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        const QString snap = cloud(a, "/Work/snapshots/1700000000000");
        StoreCopy::writeFile(snap + "/revisions/summary.json", "{}");
        StoreCopy::writeFile(snap + "/revisions/4.zip", "full");
        StoreCopy::writeFile(snap + "/notes/n1.znf", "one");
        StoreCopy::writeFile(snap + "/notes/n2.znf", "two");
        const QString out = m_dir->filePath("out/picked");

        QCOMPARE(copy.cs->downloadSnapshot("..", out), -1);
        QCOMPARE(copy.cs->downloadSnapshot("1700000000000", out), 0);
        QCOMPARE(copy.cs->threads.size(), 1);
        QCOMPARE(copy.cs->threads.first()->tasks.size(), 4);
        QVERIFY(copy.idle());
        QCOMPARE(entries(out), (QStringList{"notes", "revisions"}));
        QCOMPARE(entries(out + "/revisions"), (QStringList{"4.zip", "summary.json"}));
        QCOMPARE(entries(out + "/notes"), (QStringList{"n1.znf", "n2.znf"}));
        QCOMPARE(entries(m_dir->filePath("out")), QStringList{"picked"});
        QCOMPARE(a->calls().filter("requestDownload").size(), 4);

        // Only notes when the revisions folder lists nothing.
        QVERIFY(QDir(snap + "/revisions").removeRecursively());
        QVERIFY(QDir().mkpath(snap + "/revisions"));
        a->clearCalls();
        QCOMPARE(copy.cs->downloadSnapshot("1700000000000", out), 0);
        QVERIFY(copy.idle());
        QCOMPARE(a->calls().filter("requestDownload").size(), 2);

        copy.cs->storages.clear();
        QCOMPARE(copy.cs->downloadSnapshot("1700000000000", out), -1);
        QCOMPARE(copy.cs->downloadNoteHistory("n1", {"1700000000000"}), -1);
    }

    void noteHistory_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("answers true or false") << false;
        QTest::newRow("answers nothing") << true;
    }
    void noteHistory()
    {
        QFETCH(bool, silent);
        ZDirCloudStorage* a = storage("A");
        a->setSilentAnswers(silent);
        StoreCopy copy(m_dir->filePath("a"), {a});
        const QString uid = copy.addNote("note");
        StoreCopy::writeFile(cloud(a, "/Work/snapshots/1700000000000/notes/" + uid + ".znf"), "first");
        QDir().mkpath(cloud(a, "/Work/snapshots/1700000000009/notes"));
        const QString cache = copy.root() + "/cache/";
        // A file of an earlier attempt is not taken for the missing version.
        StoreCopy::writeFile(cache + uid + ".znf", "stale");
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        ZLogCapture log;

        QCOMPARE(copy.cs->downloadNoteHistory(uid, {"1700000000009", "1700000000000"}), 0);
        QCOMPARE(StoreCopy::readFile(cache + "1700000000000-" + uid + ".znf"), QByteArray("first"));
        QVERIFY(!QFile::exists(cache + "1700000000009-" + uid + ".znf"));
        QVERIFY(!QFile::exists(cache + uid + ".znf"));
        QVERIFY(log.has(ZLogging::WarnLevel,
                        "download NoteHistory error: \"/Work/snapshots/1700000000009/notes/" + uid + ".znf\""));
        QCOMPARE(statusTexts(status), (QStringList{"Download...", "Synced"}));

        QCOMPARE(copy.cs->downloadNoteHistory("../" + uid, {"1700000000000"}), -1);
        QCOMPARE(entries(copy.root() + "/cache").filter(".znf"), QStringList{"1700000000000-" + uid + ".znf"});
    }

    // A version name that is not a snapshot's is refused before anything is
    // asked of the cloud, also where the cloud would resolve it to a file,
    // and nothing is written under any name of its making.
    void noteHistoryHostileVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("parent") << "../x";
        QTest::newRow("two parents") << "../../x";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("number then parents") << "1700000000000/../../x";
        QTest::newRow("absolute") << "/1700000000001";
        QTest::newRow("backslashes") << "..\\..\\x";
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "snap";
        QTest::newRow("signed") << "-1700000000001";
    }
    void noteHistoryHostileVersions()
    {
        QFETCH(QString, version);
        DotResolvingStorage* a = storage<DotResolvingStorage>("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        const QString uid = copy.addNote("note");
        const QString good = "1700000000000";
        StoreCopy::writeFile(cloud(a, "/Work/snapshots/" + good + "/notes/" + uid + ".znf"), "good");
        // What the cloud would hand out for the hostile name.
        const QString resolved =
            a->localPath(QDir::cleanPath("/Work/snapshots/" + version + "/notes/" + uid + ".znf"));
        if (!resolved.isEmpty())
            StoreCopy::writeFile(resolved, "hostile");
        a->clearCalls();

        QCOMPARE(copy.cs->downloadNoteHistory(uid, {version, good}), 0);
        QStringList written;
        QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(uid + ".znf") && !path.startsWith(a->rootDir() + "/") && path != copy.archive(uid))
                written << path;
        }
        QCOMPARE(written, QStringList{copy.root() + "/cache/" + good + "-" + uid + ".znf"});
        QCOMPARE(StoreCopy::readFile(written.value(0)), QByteArray("good"));
        QCOMPARE(a->calls().filter("requestDownload"),
                 QStringList{"requestDownload /Work/snapshots/" + good + "/notes/" + uid + ".znf " + copy.root()
                             + "/cache/ 0"});
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--leave") == 0)
        return leaveOrSwitch(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_ZStoreSnapshot test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zstoresnapshot.moc"
