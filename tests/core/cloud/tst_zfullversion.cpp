#include "copyfixture.h"
#include "filesizelimit.h"
#include "renameseam.h"
#include "zcloudtask.h"
#include "zfakenotegui.h"
#include "zlogcapture.h"
#include "znotestoretestaccess.h"
#include "zpipewatch.h"

#include <QSharedPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

Q_DECLARE_METATYPE(QSharedPointer<int>)

// Full versions of the store "Work" on directory storages: the upload of
// the whole store, the forced upload, the full download that replaces the
// local database and the download of given note archives.
class tst_ZFullVersion : public CopyTest
{
    Q_OBJECT

private:
    // The database packed as the only entry of a full version archive, as
    // a file of its own for the test's connection.
    QString unpackFullVersion(const QString& archive)
    {
        QByteArray zip = StoreCopy::readFile(archive);
        if (ZZipEngine::getFileList(archive) != QStringList{QStringLiteral("index.zns")})
            return QString();
        const QString out = m_dir->filePath(QStringLiteral("packed-%1.zns").arg(++m_packed));
        StoreCopy::writeFile(out, ZZipEngine::unCompressContentFromArchive(zip, QStringLiteral("index.zns")));
        return out;
    }
    int m_packed = 0;

    // A storage and its revisions folder, and what a store's rounds say from
    // its first full version there on.
    struct FullVersionDue
    {
        explicit FullVersionDue(ZDirCloudStorage* on) : storage(on), revisions(cloud(on, "/Work/revisions")) {}

        uint summaryVer() const
        {
            return CloudFiles::readSummary(revisions + "/summary.json").value("lastVer").toUInt();
        }
        // A failed round, whatever reason it gives.
        bool failed() const
        {
            const QString last = lastStatus();
            return last.startsWith(QLatin1String("Sync failed")) && last.endsWith(QLatin1String("/3"));
        }
        QString lastStatus() const
        {
            return status.isEmpty()
                       ? QString()
                       : QStringLiteral("%1/%2").arg(status.last().at(0).toString()).arg(status.last().at(1).toInt());
        }

        ZDirCloudStorage* const storage;
        const QString revisions;
        QSignalSpy status{ZcsManager::getInstance(), &ZcsManager::cloudStatus};
    };

    // A store bound to the storage and synced round by round until its next
    // version is due as a full one: the cloud holds the first full version,
    // a patch per round and the summary. The note "last" is not synced yet.
    void syncUntilFullVersionDue(StoreCopy& copy, FullVersionDue& due)
    {
        QVERIFY(copy.ok);
        copy.addNote("first");
        QVERIFY(!copy.store.dumpHistory(0).isEmpty());
        QCOMPARE(copy.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(due.storage)), 0);
        QVERIFY(copy.idle());
        const uint full = due.summaryVer();
        QVERIFY(full > 0);
        due.status.clear();
        for (int round = 0; due.summaryVer() - full <= 10; ++round) {
            QVERIFY(round < 20);
            copy.addNote(QStringLiteral("round %1").arg(round));
            QCOMPARE(copy.cs->syncAll(), 0);
            QVERIFY(copy.idle());
            QCOMPARE(due.lastStatus(), QStringLiteral("Synced/2"));
        }
        copy.addNote("last");
    }

    // The copy's store, holding the note "from cloud", goes up as a full
    // version for another copy to take; false when the forced upload fails
    // or does not end.
    static bool publishFullVersion(StoreCopy& first)
    {
        first.addNote("from cloud");
        first.store.dumpHistory(0);
        return first.cs->uploadFullForce() == 0 && first.idle();
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void uploadFullVersion_data()
    {
        QTest::addColumn<QList<uint>>("history");
        QTest::addColumn<uint>("lastVer");
        QTest::addColumn<uint>("packed");
        QTest::addColumn<QList<uint>>("after");
        QTest::newRow("newer than the full versions") << QList<uint>{3, 7} << 12u << 12u << QList<uint>{3, 7, 12};
        QTest::newRow("check-in appended it") << QList<uint>{5, 12} << 12u << 12u << QList<uint>{5, 12};
        QTest::newRow("first full version") << QList<uint>() << 4u << 4u << QList<uint>{4};
        QTest::newRow("no newer version") << QList<uint>{6} << 0u << 6u << QList<uint>{6};
    }
    void uploadFullVersion()
    {
        QFETCH(QList<uint>, history);
        QFETCH(uint, lastVer);
        QFETCH(uint, packed);
        QFETCH(QList<uint>, after);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        const QString uid = copy.addNote("first");
        copy.cs->verHistory = history;
        copy.cs->lastVer = lastVer;

        QCOMPARE(copy.cs->uploadFull(QList<ZCloudTask*>()), 3);
        QCOMPARE(copy.cs->verHistory, after);
        QCOMPARE(copy.cs->lastVer, lastVer);
        QCOMPARE(copy.cs->transations.size(), 1);
        const QString title = copy.cs->transations.first()->title;
        QCOMPARE(title, QString::number(lastVer));
        // Logged before anything is sent.
        QVERIFY(QFile::exists(copy.root() + "/cache/" + title + ".log"));

        const QVariantMap summary = CloudFiles::readSummary(copy.root() + "/cache/out-" + title + "/summary.json");
        QCOMPARE(summary.keys(), (QStringList{"datatime", "lastVer", "noteSum", "verHistory"}));
        QCOMPARE(summary.value("lastVer").toUInt(), packed);
        QCOMPARE(summary.value("noteSum").toInt(), 1);
        QStringList texts;
        for (uint v : after)
            texts << QString::number(v);
        QCOMPARE(summary.value("verHistory").toStringList(), texts);
        QVERIFY(qAbs(summary.value("datatime").toLongLong() - QDateTime::currentMSecsSinceEpoch()) < 600000);

        // The packed database holds the note written just before.
        const QString local = copy.root() + QStringLiteral("/revisions/%1.zip").arg(packed);
        const QString unpacked = unpackFullVersion(local);
        QVERIFY(!unpacked.isEmpty());
        {
            StoreFixture::Db db(unpacked, "packed");
            QCOMPARE(db.rows("SELECT title FROM note"), QStringList{"first"});
        }

        QVERIFY(copy.idle());
        QVERIFY(QFile::exists(cloud(a, QStringLiteral("/Work/revisions/%1.zip").arg(packed))));
        QVERIFY(QFile::exists(cloud(a, "/Work/revisions/summary.json")));
        QVERIFY(QFile::exists(cloud(a, "/Work/notes/" + uid + ".znf")));
        QVERIFY(QFile::exists(local)); // stays after the upload
        QVERIFY(QFile::exists(copy.root() + "/logs/" + title + ".log"));
    }

    // After a full version was packed, another program reads the open store
    // (a shell, a backup program) and the store goes on writing: what it
    // writes reaches the database on disk, where any other reader finds it.
    void fullUploadKeepsLaterChangesForOtherReaders()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed (./dev.sh installs it)");
        auto read = [&tool](const QString& file, const QString& sql) {
            QProcess process;
            process.start(tool, {file, sql});
            if (!process.waitForFinished(60000))
                return QStringLiteral("<sqlite3 did not finish>");
            return QString::fromUtf8(process.readAll()).trimmed();
        };
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        copy.addNote("first");
        QCOMPARE(copy.cs->uploadFull(QList<ZCloudTask*>()), 3);
        const QString database = copy.store.getStoreFileFullName();
        QCOMPARE(read(database, QStringLiteral("SELECT count(*) FROM tag")), QStringLiteral("0"));

        copy.addNote("after the upload");
        QCOMPARE(read(database, QStringLiteral("SELECT count(*) FROM note WHERE title='after the upload'")),
                 QStringLiteral("1"));
        QVERIFY(copy.idle());
    }

    // A full version whose database cannot be copied is not published, not
    // even with an archive an earlier attempt left: no summary names it, and
    // the upload fails, also when it is the first one to a storage the
    // store is bound to. The next round's summary names only versions the
    // cloud holds.
    void fullUploadWithoutDatabaseCopy_data()
    {
        QTest::addColumn<bool>("binding");
        QTest::addColumn<uint>("storeVer");
        QTest::newRow("full upload") << false << 1u;
        QTest::newRow("binding to a storage") << true << 1u;
        // Moved from the storage it synced with to a new one: what it knew
        // of the old one stays in memory.
        QTest::newRow("store past version 1 moved to a storage") << true << 5u;
    }
    void fullUploadWithoutDatabaseCopy()
    {
        QFETCH(bool, binding);
        QFETCH(uint, storeVer);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        if (storeVer > 1) {
            QVERIFY(copy.store.setSetting("store_ver", QString::number(storeVer)));
            copy.cs->verHistory = {1};
            copy.cs->lastVer = storeVer;
        }
        copy.addNote("first");
        const QString database = copy.store.getStoreFileFullName();
        const QString blocked = copy.root() + QStringLiteral("/cache/") + QFileInfo(database).fileName()
                                + QStringLiteral(".full.partial");
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/in the way")));
        // An earlier attempt's archive of the same version is still there.
        const uint ver = qMax(copy.cs->verHistory.isEmpty() ? 0u : copy.cs->verHistory.last(), copy.cs->lastVer);
        QVERIFY(QDir().mkpath(copy.root() + QStringLiteral("/revisions")));
        QFile earlier(copy.root() + QStringLiteral("/revisions/%1.zip").arg(ver));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        QVERIFY(earlier.write("an earlier attempt's archive") > 0);
        earlier.close();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);

        const QList<uint> history = copy.cs->verHistory;
        if (binding)
            QCOMPARE(copy.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(a)), -1);
        else
            copy.cs->uploadFull(QList<ZCloudTask*>());
        QVERIFY(copy.idle());
        // No full version was made: the store knows of none more than before.
        QCOMPARE(copy.cs->verHistory, history);
        QVERIFY(!QFile::exists(cloud(a, "/Work/revisions/summary.json")));
        // Nothing of the version went up.
        QCOMPARE(copy.cs->threads.size() + copy.cs->transations.size(), 0);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));

        QVERIFY(QDir(blocked).removeRecursively());
        copy.addNote("second");
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        const QVariantMap summary = CloudFiles::readSummary(cloud(a, "/Work/revisions/summary.json"));
        const QVariantList named = summary.value("verHistory").toList();
        QVERIFY(!named.isEmpty());
        for (const QVariant& version : named)
            QVERIFY2(QFile::exists(cloud(a, QStringLiteral("/Work/revisions/%1.zip").arg(version.toString()))),
                     qPrintable(version.toString()));
        QVERIFY(summary.value("lastVer").toUInt() > storeVer);
        QCOMPARE(summary.value("lastVer").toString(), copy.storeVer());
        // A new copy gets the store from there.
        StoreCopy other(m_dir->filePath("b"), {a});
        other.disconnect();
        QCOMPARE(other.cs->syncAll(), 0);
        QVERIFY(other.idle());
        other.reconnect();
        QCOMPARE(other.titles(), (QStringList{"first", "second"}));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
    }

    // A store synced round by round until its next version is due as a full
    // one: the cloud holds the first full version, a patch per round and the
    // summary. When that version cannot be packed (the copy fails, a write
    // of the store is still open), nothing in the cloud is removed or
    // replaced, the round or the forced upload says it failed and the store
    // keeps its version; the next one publishes it. A statement of the
    // store's left running does not keep the database from being packed.
    void unpublishedFullVersionRemovesNothing_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("hindrance");
        for (const bool forced : {false, true}) {
            for (const char* hindrance : {"copy fails", "write open", "statement running"})
                QTest::addRow("%s, %s", forced ? "forced upload" : "round", hindrance) << forced
                                                                                      << QString::fromLatin1(hindrance);
        }
    }
    void unpublishedFullVersionRemovesNothing()
    {
        QFETCH(bool, forced);
        QFETCH(QString, hindrance);
        FullVersionDue due(storage("A"));
        StoreCopy copy(m_dir->filePath("a"), {due.storage});
        syncUntilFullVersionDue(copy, due);
        if (QTest::currentTestFailed())
            return;
        auto cloudFiles = [&]() {
            QStringList files;
            for (const QString& name : QDir(due.revisions).entryList(QDir::Files, QDir::Name))
                files << name + QLatin1Char(' ') + QString::fromLatin1(StoreCopy::md5(due.revisions + "/" + name));
            return files;
        };
        const QStringList before = cloudFiles();
        QVERIFY(before.size() > 10);
        const QString ver = copy.storeVer();
        const int journal = copy.journalRows();
        QVERIFY(journal > 0);

        // The hindrance.
        const QString blocked = copy.root() + "/cache/index.zns.full.partial";
        QSqlQuery running(ZNoteStoreTestAccess::database(copy.store));
        bool writing = false;
        if (hindrance == "copy fails") {
            QVERIFY(QDir().mkpath(blocked + "/in the way"));
        } else if (hindrance == "write open") {
            writing = copy.store.beginWrite();
            QVERIFY(writing);
        } else {
            QVERIFY(running.exec("SELECT uid FROM note"));
            QVERIFY(running.next());
            QVERIFY(running.isActive());
        }
        due.status.clear();
        if (forced) {
            copy.cs->uploadFullForce();
        } else {
            QCOMPARE(copy.cs->syncAll(), 0);
        }
        QVERIFY(copy.idle());
        QVERIFY(!copy.cs->isSyncing());
        if (hindrance == "statement running") {
            QVERIFY(running.isActive());
            running.finish();
            // Packed and published: the patches it replaces go.
            QCOMPARE(due.lastStatus(), QStringLiteral("Synced/2"));
            QCOMPARE(QString::number(due.summaryVer()), copy.storeVer());
            QVERIFY(due.summaryVer() > ver.toUInt());
            QVERIFY(QFile::exists(due.revisions + QStringLiteral("/%1.zip").arg(due.summaryVer())));
            QCOMPARE(cloudFiles().size(), 3); // the first full version, the new one and the summary
            return;
        }
        QCOMPARE(cloudFiles(), before);
        QVERIFY2(due.failed(), qPrintable(due.lastStatus()));
        const QStringList said = [&]() {
            QStringList out;
            for (const QList<QVariant>& report : due.status)
                out << report.at(0).toString();
            return out;
        }();
        QVERIFY2(!said.contains("Synced"), qPrintable(said.join(" | ")));
        if (writing)
            QVERIFY(copy.store.endWrite(true));
        QCOMPARE(copy.storeVer(), ver);
        QCOMPARE(copy.journalRows(), journal);

        // The next attempt, unhindered, publishes the version.
        QVERIFY(QDir(blocked).removeRecursively() || !QFileInfo::exists(blocked));
        due.status.clear();
        if (forced)
            QCOMPARE(copy.cs->uploadFullForce(), 0);
        else
            QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(due.lastStatus(), QStringLiteral("Synced/2"));
        const uint published = due.summaryVer();
        QCOMPARE(QString::number(published), copy.storeVer());
        QVERIFY(published > ver.toUInt());
        const QString unpacked = unpackFullVersion(due.revisions + QStringLiteral("/%1.zip").arg(published));
        QVERIFY(!unpacked.isEmpty());
        StoreFixture::Db db(unpacked, "packed");
        QVERIFY(db.rows("SELECT title FROM note").contains("last"));
        QCOMPARE(cloudFiles().size(), 3);
    }

    // A full version whose summary cannot be written is not published: the
    // patches it would replace stay, in the cloud and here, and the store
    // keeps its version number.
    void unpublishedFullVersionKeepsPatches()
    {
        FullVersionDue due(storage("A"));
        StoreCopy copy(m_dir->filePath("a"), {due.storage});
        syncUntilFullVersionDue(copy, due);
        if (QTest::currentTestFailed())
            return;
        const QStringList patches = QDir(due.revisions).entryList({"*.*.zip"}, QDir::Files, QDir::Name);
        QVERIFY(patches.size() > 10);
        const QString local = copy.root() + "/revisions/2.3.zip";
        StoreCopy::writeFile(local, "a patch archive kept here");
        const QString ver = copy.storeVer();
        // The forced upload numbers the next version; the place of its
        // summary is taken by a folder.
        const uint version = ver.toUInt() + 1;
        QVERIFY(QDir().mkpath(copy.root() + QStringLiteral("/cache/out-%1/summary.json").arg(version)));
        due.status.clear();
        QCOMPARE(copy.cs->uploadFullForce(), 0);
        QVERIFY(copy.idle());
        QVERIFY2(due.failed(), qPrintable(due.lastStatus()));
        QCOMPARE(QDir(due.revisions).entryList({"*.*.zip"}, QDir::Files, QDir::Name), patches);
        QVERIFY(QFile::exists(local));
        QCOMPARE(due.summaryVer() + 1, version);
        QCOMPARE(copy.storeVer(), ver);

        // Unhindered, the next round publishes; the other copy gets it.
        QVERIFY(QDir(copy.root() + QStringLiteral("/cache/out-%1").arg(version)).removeRecursively());
        due.status.clear();
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(due.lastStatus(), QStringLiteral("Synced/2"));
        QCOMPARE(QString::number(due.summaryVer()), copy.storeVer());
        StoreCopy other(m_dir->filePath("b"), {due.storage});
        other.disconnect();
        QCOMPARE(other.cs->syncAll(), 0);
        QVERIFY(other.idle());
        other.reconnect();
        QVERIFY(other.titles().contains("last"));
        QCOMPARE(other.storeVer(), copy.storeVer());
    }

    // A forced upload that cannot be packed puts its version number back:
    // the store's and the one the next upload counts from.
    void failedForcedUploadPutsNumberBack()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        copy.addNote("first");
        QVERIFY(copy.store.setSetting("store_ver", "4"));
        copy.cs->lastVer = 4;
        const QString blocked = copy.root() + "/cache/index.zns.full.partial";
        QVERIFY(QDir().mkpath(blocked + "/in the way"));
        QCOMPARE(copy.cs->uploadFullForce(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(copy.storeVer(), QStringLiteral("4"));
        QCOMPARE(copy.cs->lastVer, 4u);
        QVERIFY(!QFile::exists(cloud(a, "/Work/revisions/summary.json")));

        QVERIFY(QDir(blocked).removeRecursively());
        QCOMPARE(copy.cs->uploadFullForce(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(copy.storeVer(), QStringLiteral("5"));
        QCOMPARE(CloudFiles::readSummary(cloud(a, "/Work/revisions/summary.json")).value("lastVer").toUInt(), 5u);
        QVERIFY(QFile::exists(cloud(a, "/Work/revisions/5.zip")));
    }

    // A full version that cannot be packed whose journal cannot go back
    // either (the disk is full for both): the journal stays with the
    // version, and the next round takes it back before anything else; no
    // row of it is lost.
    void unpublishedFullVersionKeepsJournalNotReturned()
    {
        FullVersionDue due(storage("A"));
        StoreCopy copy(m_dir->filePath("a"), {due.storage});
        syncUntilFullVersionDue(copy, due);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = QDir(due.revisions).entryList(QDir::Files, QDir::Name);
        const QString ver = copy.storeVer();
        const int journal = copy.journalRows();
        QVERIFY(journal > 0);

        // The copy fails, and so does every row written back to the journal.
        const QString blocked = copy.root() + "/cache/index.zns.full.partial";
        QVERIFY(QDir().mkpath(blocked + "/in the way"));
        QSqlQuery full_disk(ZNoteStoreTestAccess::database(copy.store));
        QVERIFY(full_disk.exec("CREATE TEMP TRIGGER full_disk BEFORE INSERT ON main.history "
                               "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        due.status.clear();
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QVERIFY2(due.failed(), qPrintable(due.lastStatus()));
        QCOMPARE(QDir(due.revisions).entryList(QDir::Files, QDir::Name), before);
        QVERIFY(full_disk.exec("DROP TRIGGER temp.full_disk"));

        // The next round, still unable to pack, has the journal back whole.
        due.status.clear();
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QVERIFY2(due.failed(), qPrintable(due.lastStatus()));
        QCOMPARE(copy.journalRows(), journal);
        QCOMPARE(copy.storeVer(), ver);

        // Unhindered, the version is published.
        QVERIFY(QDir(blocked).removeRecursively());
        due.status.clear();
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(due.lastStatus(), QStringLiteral("Synced/2"));
        QCOMPARE(QString::number(due.summaryVer()), copy.storeVer());
        QVERIFY(due.summaryVer() > ver.toUInt());
    }

    // The database kept beside the store when a full version replaces it
    // holds every change made before, also those still in the write-ahead
    // log while another program reads the store: then the database is not
    // replaced until that program lets go.
    void keptDatabaseHoldsLatestChanges()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(publishFullVersion(first));

        StoreCopy second(m_dir->filePath("b"), {a});
        const QString bak = second.file + ".bak";
        QCOMPARE(second.titles(), QStringList()); // the reader has read
        // Written by the store's own connection after its last checkpoint:
        // still in the write-ahead log, which the reader keeps open.
        second.store.checkpointDatabase();
        QVERIFY(second.store.setSetting("root_name", "latest"));
        QVERIFY(QFileInfo(second.file + "-wal").size() > 0);
        const QString ver = second.storeVer();
        auto keptName = [&bak]() {
            StoreFixture::Db kept(bak, "kept");
            return kept.value("SELECT value FROM setting WHERE key='root_name'").toString();
        };

        // A round that takes the full version says why it failed.
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(second.cs->syncAll(), 0);
        QVERIFY(second.idle());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QVERIFY2(status.last().at(0).toString().contains("in use by another program"),
                 qPrintable(status.last().at(0).toString()));
        QVERIFY(!QFile::exists(bak));

        status.clear();
        const int swapped = second.cs->downloadFull();
        QVERIFY(second.idle());
        if (QFile::exists(bak))
            QCOMPARE(keptName(), QStringLiteral("latest"));
        QCOMPARE(swapped, -1);
        QVERIFY(!status.isEmpty());
        QVERIFY(status.last().at(0).toString().contains("in use by another program"));
        QCOMPARE(second.store.getSetting("root_name"), QStringLiteral("latest"));
        QCOMPARE(second.storeVer(), ver);
        QCOMPARE(second.db->value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));

        // Once the reader has let go, the full version comes in and the
        // kept database holds the change.
        second.disconnect();
        QCOMPARE(second.cs->downloadFull(), 0);
        QVERIFY(second.idle());
        second.reconnect();
        QVERIFY(second.titles().contains("from cloud"));
        QVERIFY(QFile::exists(bak));
        QCOMPARE(keptName(), QStringLiteral("latest"));
    }

    // A round fails as another program holds the store while the cloud's
    // full version is taken; the next round fails for a reason of its own
    // (the cloud cannot be reached, or its summary cannot be had): it tells
    // its own failure, not the one before.
    void eachRoundTellsItsOwnFailure_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("cloud not reachable") << true;
        QTest::newRow("summary not had") << false;
    }
    void eachRoundTellsItsOwnFailure()
    {
        QFETCH(bool, offline);
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(publishFullVersion(first));
        StoreCopy second(m_dir->filePath("b"), {a});
        QCOMPARE(second.titles(), QStringList()); // the other program has read
        const QString inUse = QStringLiteral("in use by another program");

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(second.cs->syncAll(), 0);
        QVERIFY(second.idle());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QVERIFY2(status.last().at(0).toString().contains(inUse), qPrintable(status.last().at(0).toString()));

        if (offline)
            a->setOffline(true);
        else
            a->addFailingPath("/Work/revisions");
        status.clear();
        second.cs->syncAll();
        QVERIFY(second.idle());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY2(!report.at(0).toString().contains(inUse), qPrintable(report.at(0).toString()));

        // Reachable again and let go by the other program, the store takes
        // the cloud's version.
        a->setOffline(false);
        a->clearFailingPaths();
        second.disconnect();
        status.clear();
        QCOMPARE(second.cs->syncAll(), 0);
        QVERIFY(second.idle());
        second.reconnect();
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(second.titles().contains("from cloud"));
    }

    // A full version that could not be published gives back the number it
    // put into the version history: the next full version, the first to a
    // storage bound afterwards, is numbered from the store's own version,
    // as the database it packs is.
    void unpublishedFullVersionGivesHistoryBack_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("forced upload, summary not written") << true;
        QTest::newRow("check-in, database not packed") << false;
    }
    void unpublishedFullVersionGivesHistoryBack()
    {
        QFETCH(bool, forced);
        ZDirCloudStorage* a = storage("A");
        ZDirCloudStorage* b = storage("B");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        copy.addNote("first");
        QString blocked;
        if (forced) {
            QVERIFY(copy.store.setSetting("store_ver", "4"));
            copy.cs->lastVer = 4;
            copy.cs->verHistory = {1};
            // The forced upload numbers version 5; the place of its summary
            // is taken by a folder.
            blocked = copy.root() + "/cache/out-5/summary.json";
        } else {
            // A new store: its first check-in makes a full version.
            blocked = copy.root() + "/cache/index.zns.full.partial";
        }
        QVERIFY(QDir().mkpath(blocked + "/in the way"));
        const QList<uint> history = copy.cs->verHistory;
        const QString ver = copy.storeVer();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        if (forced)
            QCOMPARE(copy.cs->uploadFullForce(), 0);
        else
            QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QCOMPARE(copy.storeVer(), ver);
        QCOMPARE(copy.cs->verHistory, history);
        QVERIFY(QDir(blocked).removeRecursively());

        QCOMPARE(copy.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(b)), 0);
        QVERIFY(copy.idle());
        QCOMPARE(CloudFiles::readSummary(cloud(b, "/Work/revisions/summary.json")).value("lastVer").toString(), ver);
        const QString packed = unpackFullVersion(cloud(b, "/Work/revisions/" + ver + ".zip"));
        QVERIFY(!packed.isEmpty());
        StoreFixture::Db db(packed, "given back");
        QCOMPARE(db.value("SELECT value FROM setting WHERE key='store_ver'").toString(), ver);
        QCOMPARE(db.rows("SELECT title FROM note"), QStringList{"first"});
    }

    void forcedUpload_data()
    {
        QTest::addColumn<uint>("lastVer");
        QTest::addColumn<QString>("storeVer");
        QTest::addColumn<uint>("expected");
        QTest::newRow("nothing known") << 0u << "4" << 5u;
        QTest::newRow("cloud ahead") << 9u << "4" << 10u;
        QTest::newRow("local ahead") << 3u << "8" << 9u;
    }
    void forcedUpload()
    {
        QFETCH(uint, lastVer);
        QFETCH(QString, storeVer);
        QFETCH(uint, expected);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.store.setSetting("store_ver", storeVer));
        copy.cs->lastVer = lastVer;
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);

        QCOMPARE(copy.cs->uploadFullForce(), 0);
        QCOMPARE(copy.cs->lastVer, expected);
        QCOMPARE(copy.storeVer(), QString::number(expected));
        QCOMPARE(status.first().at(0).toString(), QStringLiteral("Syncing..."));
        // The packed database already carries the new version.
        const QString unpacked = unpackFullVersion(copy.root() + QStringLiteral("/revisions/%1.zip").arg(expected));
        QVERIFY(!unpacked.isEmpty());
        StoreFixture::Db db(unpacked, "packed");
        QCOMPARE(db.value("SELECT value FROM setting WHERE key='store_ver'").toString(), QString::number(expected));
        QVERIFY(copy.idle());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
    }

    void uploadTaskList_data()
    {
        QTest::addColumn<uint>("lastVer");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("localLeft");
        QTest::newRow("10: nothing obsolete") << 10u << QStringList() << QStringList{"11.12.zip", "3.4.zip", "5.zip"};
        QTest::newRow("11: patches up to 11")
            << 11u << QStringList{"/Work/revisions/10.11.zip", "/Work/revisions/3.4.zip"}
            << QStringList{"11.12.zip", "5.zip"};
    }
    void uploadTaskList()
    {
        QFETCH(uint, lastVer);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, localLeft);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        for (const char* name : {"3.4.zip", "10.11.zip", "11.12.zip", "12.zip", "summary.json"})
            StoreCopy::writeFile(cloud(a, QStringLiteral("/Work/revisions/") + name), "x");
        for (const char* name : {"3.4.zip", "11.12.zip", "5.zip"})
            StoreCopy::writeFile(copy.root() + QStringLiteral("/revisions/") + name, "x");
        const QString n1 = copy.addNote("one");
        const QString n2 = copy.addNote("two");
        StoreCopy::writeFile(copy.root() + "/notes/UPPER.ZNF", "x");
        QDir().mkpath(copy.root() + "/notes/folder.znf");
        StoreCopy::writeFile(copy.root() + "/notes/other.txt", "x");
        copy.cs->verHistory = {5};
        copy.cs->lastVer = lastVer;

        ZCloudTask* first = new ZCloudTask;
        first->type = ZCloudTask::Upload;
        first->localPath = copy.root() + "/mine";
        first->cloudPath = "/Work";
        const int count = copy.cs->uploadFull(QList<ZCloudTask*>{first});
        QCOMPARE(copy.cs->transations.size(), 1);
        const QStringList tasks = CloudFiles::describe(copy.cs->transations.first()->tasks, copy.root());
        QCOMPARE(count, tasks.size());

        QStringList notes = {n1, n2};
        notes.sort(Qt::CaseInsensitive);
        // The summary goes after everything it names.
        QStringList expected{"0 <root>/mine /Work -",
                             QStringLiteral("0 <root>/revisions/%1.zip /Work/revisions -").arg(lastVer)};
        for (const QString& uid : notes)
            expected << QStringLiteral("0 <root>/notes/%1.znf /Work/notes -").arg(uid);
        expected << QStringLiteral("0 <root>/cache/out-%1/summary.json /Work/revisions -").arg(lastVer);
        for (const QString& path : deleted)
            expected << QStringLiteral("3  %1 -").arg(path);
        QCOMPARE(tasks, expected);
        QStringList left = QDir(copy.root() + "/revisions").entryList(QDir::Files);
        left.removeAll(QStringLiteral("%1.zip").arg(lastVer));
        QCOMPARE(left, localLeft);
        QVERIFY(copy.idle());
    }

    void uploadToOneStorage_data()
    {
        QTest::addColumn<QList<uint>>("history");
        QTest::addColumn<uint>("lastVer");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<uint>("packed");
        QTest::addColumn<QList<uint>>("after");
        QTest::newRow("nothing in the cloud: the local version") << QList<uint>() << 0u << false << 5u << QList<uint>{5};
        QTest::newRow("known version repeated") << QList<uint>{9} << 9u << false << 9u << QList<uint>{9, 9};
        QTest::newRow("read from the default storage") << QList<uint>() << 0u << true << 7u << QList<uint>{3, 7, 7};
    }
    void uploadToOneStorage()
    {
        QFETCH(QList<uint>, history);
        QFETCH(uint, lastVer);
        QFETCH(bool, summary);
        QFETCH(uint, packed);
        QFETCH(QList<uint>, after);
        ZDirCloudStorage* a = storage("A");
        ZDirCloudStorage* b = storage("B");
        StoreCopy copy(m_dir->filePath("a"), {a, b});
        QVERIFY(copy.store.setSetting("store_ver", "5"));
        const QString uid = copy.addNote("one");
        if (summary)
            CloudFiles::writeSummary(cloud(a, "/Work/revisions"), 7, {"7", "3"});
        copy.cs->verHistory = history;
        copy.cs->lastVer = lastVer;

        QCOMPARE(copy.cs->uploadFull(static_cast<ZCloudStorage*>(nullptr)), -1);
        QCOMPARE(copy.cs->uploadFull(b), 0);
        QCOMPARE(copy.cs->verHistory, after);
        QVERIFY(copy.cs->transations.isEmpty());
        QCOMPARE(copy.cs->threads.size(), 1);
        QCOMPARE(CloudFiles::describe(copy.cs->threads.first()->tasks, copy.root()),
                 (QStringList{QStringLiteral("0 <root>/revisions/%1.zip /Work/revisions B").arg(packed),
                              QStringLiteral("0 <root>/notes/%1.znf /Work/notes B").arg(uid),
                              QStringLiteral("0 <root>/cache/out-%1/summary.json /Work/revisions B").arg(packed)}));
        QVERIFY(copy.idle());
        QVERIFY(QFile::exists(cloud(b, QStringLiteral("/Work/revisions/%1.zip").arg(packed))));
        QVERIFY(!QFile::exists(cloud(a, QStringLiteral("/Work/revisions/%1.zip").arg(packed))));
        QVERIFY(QDir(copy.root() + "/logs").entryList({"*.log"}).isEmpty());
        // The storage's summary names the one full version it holds.
        const QVariantMap written = CloudFiles::readSummary(cloud(b, "/Work/revisions/summary.json"));
        QCOMPARE(written.value("lastVer").toUInt(), packed);
        QCOMPARE(written.value("verHistory").toStringList(), QStringList{QString::number(packed)});
    }

    void withoutStorage()
    {
        StoreCopy copy(m_dir->filePath("a"), {});
        QSharedPointer<int> tracked(new int(1));
        QWeakPointer<int> watch = tracked;
        ZCloudTask* task = new ZCloudTask;
        task->data = QVariant::fromValue(tracked);
        tracked.reset();
        QCOMPARE(copy.cs->uploadFull(QList<ZCloudTask*>{task}), -1);
        QVERIFY(watch.isNull()); // the task was released
        QCOMPARE(copy.cs->downloadFull(), -1);
        QCOMPARE(copy.cs->switch2Snapshot("1700000000000"), -1);
        copy.cs->downloadFiles({copy.addNote("one")});
        QVERIFY(copy.cs->threads.isEmpty() && copy.cs->transations.isEmpty());
        QVERIFY(QDir(copy.root() + "/revisions").entryList(QDir::Files).isEmpty());
    }

    // A store bound to an empty folder publishes a full version; a new
    // empty copy fills itself from it and from the patch published after.
    void fullDownload()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        const QString kept = first.addNote("kept");
        const QString trashed = first.addNote("trashed", 1);
        QVERIFY(first.db->exec("INSERT INTO extdata (uid, name, dest, type) VALUES ('att1', 'pic', 'files/x/pic.png/', 6)"));
        QVERIFY(first.db->exec("INSERT INTO extdata (uid, name, dest, type) VALUES ('att2', 'doc', 'here.txt', 6)"));
        StoreCopy::writeFile(cloud(a, "/Work/attachments/pic.png"), "picture");
        QVERIFY(first.store.dumpHistory(0).isEmpty() == false); // the journal of the rows above is not published
        QCOMPARE(first.cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(a)), 0);
        QVERIFY(first.idle());
        const uint full = first.storeVer().toUInt();
        QCOMPARE(CloudFiles::readSummary(cloud(a, "/Work/revisions/summary.json")).value("lastVer").toUInt(), full);
        QVERIFY(QFile::exists(cloud(a, QStringLiteral("/Work/revisions/%1.zip").arg(full))));

        // One more version as a patch.
        const QString later = first.addNote("later");
        QVERIFY(CloudFiles::publishPatch(first, cloud(a, "/Work/revisions"), full));
        QVERIFY(a->requestUpload(first.archive(later), "/Work/notes", true).toBool());
        CloudFiles::writeSummary(cloud(a, "/Work/revisions"), full + 1, {QString::number(full)});

        ZFakeNoteGui gui;
        StoreCopy second(m_dir->filePath("b"), {a});
        StoreCopy::writeFile(second.root() + "/attachments/here.txt", "local");
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        a->clearCalls();
        second.disconnect();
        QCOMPARE(second.cs->downloadFull(), 0);
        QVERIFY(second.idle());
        second.reconnect();

        QCOMPARE(second.titles(), (QStringList{"kept", "later", "trashed"}));
        QCOMPARE(second.storeVer(), QString::number(full + 1));
        QCOMPARE(second.cs->lastVer, full + 1);
        QCOMPARE(second.store.getSetting("root_id"), first.store.getSetting("root_id"));
        QVERIFY(QFile::exists(second.file + ".bak"));
        QCOMPARE(StoreCopy::body(second.archive(kept)), QByteArray("kept"));
        QCOMPARE(StoreCopy::body(second.archive(later)), QByteArray("later"));
        // A trashed note's archive comes down too: its row names it.
        QCOMPARE(StoreCopy::body(second.archive(trashed)), QByteArray("trashed"));
        QCOMPARE(StoreCopy::readFile(second.root() + "/attachments/pic.png"), QByteArray("picture"));
        QCOMPARE(StoreCopy::readFile(second.root() + "/attachments/here.txt"), QByteArray("local"));
        QVERIFY(!a->calls().join('\n').contains("here.txt"));
        QTRY_VERIFY(gui.calls().contains("loadNoteStore " + second.file));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QCOMPARE(second.journalRows(), 0);
    }

    // A full version holds categories in a loop (packed by a copy that had
    // them), and the copy that takes it cannot move them home (a trigger
    // the version's database holds refuses the move): the version is in
    // place, and the road says it failed, never "Synced".
    void loopNotBrokenFailsTheVersion()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(first.db->exec("INSERT INTO category (uid,parentUid,name,seq) VALUES "
                               "('k1','k2','One',1),('k2','k1','Two',2)"));
        QVERIFY(first.db->exec("CREATE TRIGGER keep_loop BEFORE UPDATE ON category WHEN OLD.uid IN ('k1','k2') "
                               "AND NEW.parentUid != OLD.parentUid BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        QVERIFY(publishFullVersion(first));

        StoreCopy second(m_dir->filePath("b"), {a});
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        second.disconnect();
        QCOMPARE(second.cs->downloadFull(), 0);
        QVERIFY(second.idle());
        second.reconnect();
        QVERIFY(second.titles().contains("from cloud"));
        QCOMPARE(second.db->value("SELECT parentUid FROM category WHERE uid='k1'").toString(), QStringLiteral("k2"));
        QVERIFY(!status.isEmpty());
        for (const QList<QVariant>& shown : qAsConst(status))
            QVERIFY2(!shown.at(0).toString().startsWith(QLatin1String("Synced")), qPrintable(shown.at(0).toString()));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no version") << "none";
        QTest::newRow("version 0") << "zero";
        QTest::newRow("missing archive") << "missing";
        QTest::newRow("stale archive in cache") << "stale-zip";
        QTest::newRow("corrupt zip") << "corrupt";
        QTest::newRow("truncated download") << "truncated";
        QTest::newRow("wrong entry") << "wrong-entry";
        QTest::newRow("stale database in cache") << "stale-db";
        QTest::newRow("not a store database") << "not-a-store";
        QTest::newRow("entry outside cache") << "evil";
    }
    void downloadFailures()
    {
        QFETCH(QString, setup);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        const QString note = copy.addNote("mine");
        const QString revisions = cloud(a, "/Work/revisions");
        const QString zip = revisions + "/5.zip";
        const QString cache = copy.root() + "/cache";
        QDir().mkpath(cache);
        if (setup != "none")
            CloudFiles::writeSummary(revisions, 5, {setup == "zero" ? "0" : "5"});
        if (setup == "stale-zip")
            StoreCopy::writeFile(cache + "/5.zip", CloudFiles::zipOf("index.zns", StoreCopy::readFile(copy.file)));
        if (setup == "corrupt")
            StoreCopy::writeFile(zip, "PK\x03\x04 this is no zip archive");
        if (setup == "truncated") {
            StoreCopy::writeFile(zip, CloudFiles::zipOf("index.zns", QByteArray(20000, 'x')));
            a->setTruncatedDownloads(100);
        }
        if (setup == "wrong-entry")
            StoreCopy::writeFile(zip, CloudFiles::zipOf("other.zns", StoreCopy::readFile(copy.file)));
        if (setup == "stale-db") {
            StoreCopy::writeFile(zip, CloudFiles::zipOf("other.zns", "x"));
            StoreCopy::writeFile(cache + "/index.zns", StoreCopy::readFile(copy.file));
        }
        if (setup == "not-a-store")
            StoreCopy::writeFile(zip, CloudFiles::zipOf("index.zns", "not a database at all"));
        if (setup == "evil") {
            // The entry name is patched in place: the writer refuses it.
            QByteArray bytes = CloudFiles::zipOf("xx/evil", "evil");
            bytes.replace("xx/evil", "../evil");
            StoreCopy::writeFile(zip, bytes);
        }
        const QString ver = copy.storeVer();
        copy.disconnect();
        const QByteArray before = StoreCopy::md5(copy.file);
        ZLogCapture log;

        QCOMPARE(copy.cs->downloadFull(), -1);
        QVERIFY(copy.idle());
        QCOMPARE(StoreCopy::md5(copy.file), before);
        copy.reconnect();
        QCOMPARE(copy.storeVer(), ver);
        QCOMPARE(copy.titles(), QStringList{"mine"});
        QVERIFY(copy.journalRows() > 0);
        QVERIFY(!QFile::exists(copy.file + ".bak"));
        QVERIFY(QFile::exists(copy.archive(note)));
        QVERIFY(!QFile::exists(copy.root() + "/evil"));
        QVERIFY(!QFile::exists(copy.root() + "/cache/5.zip"));
        QVERIFY(QDir(copy.root() + "/logs").entryList({"unsent-*"}).isEmpty());
        if (setup == "missing" || setup == "stale-zip")
            QVERIFY(log.has(ZLogging::ErrorLevel, "file note found : "));
        if (setup == "wrong-entry" || setup == "stale-db")
            QVERIFY(log.has(ZLogging::ErrorLevel, "index.zns"));
    }

    // A full version or a snapshot whose archive carries more than the
    // database: a pending log, a nested file and entries that climb out.
    // Only the database is taken, the planted log never runs, nothing lands
    // outside the store and nothing of the user's goes up.
    void hostileArchive_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("full version") << false;
        QTest::newRow("snapshot") << true;
    }
    void hostileArchive()
    {
        QFETCH(bool, snapshot);
        ZDirCloudStorage* a = storage("A");
        QByteArray database;
        {
            StoreCopy source(m_dir->filePath("src"), {a});
            source.addNote("from cloud");
            source.store.dumpHistory(0);
            QVERIFY(source.store.setSetting("store_ver", "5"));
            source.disconnect();
            database = StoreCopy::readFile(source.file);
        }
        StoreCopy copy(m_dir->filePath("a"), {a});
        copy.addNote("mine");
        const QString root = copy.root();
        const QString outside = m_dir->filePath("private.txt");
        StoreCopy::writeFile(outside, "private");

        // A log as the sync writes them, naming the user's file and a
        // download into a folder outside the store.
        QVariantMap up{{"type", 0}, {"fileSize", 0}, {"localPath", outside}, {"cloudPath", "/Work/notes"}};
        QVariantMap down{{"type", 1}, {"fileSize", 0}, {"localPath", m_dir->filePath("planted/")},
                         {"cloudPath", "/Work/notes/x.znf"}};
        QVariantMap log{{"title", "99"}, {"status", "new"}, {"tasklist", QVariantList{up, down}}};
        StoreCopy::writeFile(cloud(a, "/Work/notes/x.znf"), "planted");
        const QString zipPath = m_dir->filePath("hostile.zip");
        const QList<QPair<QString, QByteArray>> entries = {
            {"index.zns", database},       {"99.log", ZJsonParser::serialize(log)},
            {"nested/dir/file.txt", "nested"}, {"xx/evil.txt", "evil"},
            {"xabs.txt", "absolute"}};
        for (const auto& entry : entries) {
            const QString content = m_dir->filePath("entry");
            StoreCopy::writeFile(content, entry.second);
            QVERIFY(ZZipEngine::appendFileToArchive(zipPath, content, entry.first));
        }
        // Names the writer refuses are patched in place.
        QByteArray bytes = StoreCopy::readFile(zipPath);
        bytes.replace("xx/evil.txt", "../evil.txt");
        bytes.replace("xabs.txt", "/abs.txt");
        const QString base = snapshot ? QStringLiteral("/Work/snapshots/1700000000000") : QStringLiteral("/Work");
        StoreCopy::writeFile(cloud(a, base + "/revisions/5.zip"), bytes);
        CloudFiles::writeSummary(cloud(a, base + "/revisions"), 5, {"5"});
        if (snapshot)
            CloudFiles::writeSummary(cloud(a, "/Work/revisions"), 5, {"5"});

        copy.disconnect();
        QCOMPARE(snapshot ? copy.cs->switch2Snapshot("1700000000000") : copy.cs->downloadFull(), 0);
        QVERIFY(copy.idle());
        copy.reconnect();
        QVERIFY(copy.titles().contains("from cloud"));
        QVERIFY(copy.titles().contains("mine"));
        QVERIFY(!QFile::exists(root + "/cache/99.log"));
        QVERIFY(!QFile::exists(root + "/cache/nested/dir/file.txt"));
        QVERIFY(!QFile::exists(root + "/evil.txt"));
        QVERIFY(!QFile::exists(m_dir->filePath("a/evil.txt")));
        QVERIFY(!QFile::exists(root + "/cache/abs.txt"));

        // Even a log that found its way into cache/ runs nothing outside.
        StoreCopy::writeFile(root + "/cache/99.log", ZJsonParser::serialize(log));
        a->clearCalls();
        ZLogCapture capture;
        QCOMPARE(copy.cs->syncAll(), 0);
        QVERIFY(copy.idle());
        QVERIFY(capture.has(ZLogging::WarnLevel, "log refused"));
        QVERIFY(!QFile::exists(root + "/cache/99.log"));
        QVERIFY(!a->calls().join('\n').contains("private.txt"));
        QVERIFY(!QDir(m_dir->filePath("planted")).exists());
        for (const QString& call : a->calls()) {
            if (call.startsWith("requestUpload ") || call.startsWith("requestDelete "))
                QVERIFY2(call.contains(" /Work/") || call.endsWith(" /Work"), qPrintable(call));
        }
    }

    // A copy far behind keeps the changes it has not published yet.
    void unsentChangesSurvive()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        first.addNote("from cloud");
        first.store.dumpHistory(0);
        QVERIFY(first.store.setSetting("store_ver", "30"));
        first.cs->lastVer = 30;
        QVERIFY(first.cs->uploadFull(QList<ZCloudTask*>()) > 0);
        QVERIFY(first.idle());

        StoreCopy second(m_dir->filePath("b"), {a});
        QVERIFY(second.store.setSetting("store_ver", "2"));
        // Published once, its archive edited since.
        const QString edited = second.addNote("edited", 0, "edited here");
        second.store.dumpHistory(0);
        QVERIFY(a->requestUpload(second.archive(edited), "/Work/notes", true).toBool());
        StoreCopy::writeFile(second.archive(edited), StoreCopy::zipped("edited again"));
        second.cs->addDirtyNote(edited);
        // Never published.
        const QString local = second.addNote("local only", 0, "local text");
        QVERIFY(second.db->exec(QStringLiteral("UPDATE note SET title='local edited' WHERE uid='%1'").arg(local)));
        QVERIFY(first.db->exec(QStringLiteral("INSERT INTO note (uid, title, noteflag) VALUES ('%1', 'edited', 0)").arg(edited)));
        first.store.dumpHistory(0);
        QVERIFY(first.cs->uploadFullForce() == 0);
        QVERIFY(first.idle());
        const int rows = second.journalRows();
        QVERIFY(rows > 0);

        second.disconnect();
        QCOMPARE(second.cs->downloadFull(), 0);
        QVERIFY(second.idle());
        second.reconnect();
        QCOMPARE(second.titles(), (QStringList{"edited", "from cloud", "local edited"}));
        QCOMPARE(second.storeVer(), QStringLiteral("32"));
        QCOMPARE(second.journalRows(), rows);
        QCOMPARE(StoreCopy::body(second.archive(local)), QByteArray("local text"));
        QCOMPARE(StoreCopy::body(second.archive(edited)), QByteArray("edited again"));
        QVERIFY(QDir(second.root() + "/logs").entryList({"unsent-*"}).isEmpty());
        QCOMPARE(second.cs->dirtyNoteList(), QStringList{edited});

        // The next check-in's patch carries them.
        const QString patch = second.store.dumpHistory(32);
        QVERIFY(QFile::exists(patch));
        StoreFixture::Db db(patch, "patch");
        QVERIFY(db.value(QStringLiteral("SELECT count(*) FROM history WHERE uuid='%1'").arg(local)).toInt() >= 2);
    }

    // Where the changes not sent yet cannot be set aside (the disk is full,
    // a folder stands at the name they are written under, no folder can be
    // made for them, or the name they are renamed to once whole is taken
    // meanwhile), no road that takes a full version replaces the
    // database: it fails and says why, and the store stays as it was,
    // journal and all. With room again, the same road takes the version and
    // keeps them.
    void unsentChangesNotKeptKeepStore_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("cause");
        for (const char* road : {"force download", "round", "snapshot", "back to current"}) {
            for (const char* cause : {"disk full", "folder at the name", "logs is a file", "name taken meanwhile"})
                QTest::addRow("%s, %s", road, cause) << QString::fromLatin1(road) << QString::fromLatin1(cause);
        }
    }
    void unsentChangesNotKeptKeepStore()
    {
        QFETCH(QString, road);
        QFETCH(QString, cause);
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(publishFullVersion(first));
        QString snapshot;
        if (road == "snapshot") {
            QCOMPARE(first.cs->addSnapshot(), 0);
            snapshot = first.cs->listSnapshot().value(0);
            QVERIFY(!snapshot.isEmpty());
        }
        // The full version fits on the full disk, the journal of the
        // changes here does not.
        first.disconnect();
        qint64 room = QFileInfo(first.file).size();
        const QString revisions = cloud(a, "/Work/revisions");
        for (const QString& name : QDir(revisions).entryList({"*.zip"}))
            room = qMax(room, QFileInfo(revisions + "/" + name).size());
        room *= 4;

        StoreCopy second(m_dir->filePath("b"), {a});
        second.addNote("typed here");
        if (cause == "disk full")
            second.addNote(QString(2 * room, QLatin1Char('x')));
        const QString logs = second.root() + "/logs";
        const QString partial = logs + "/unsent-journal.part";
        if (cause == "folder at the name")
            QVERIFY(QDir().mkpath(partial + "/in the way"));
        if (cause == "logs is a file") {
            QVERIFY(QDir(logs).removeRecursively());
            StoreCopy::writeFile(logs, "in the way");
        }
        const QStringList titles = second.titles();
        const int rows = second.journalRows();
        const QString ver = second.storeVer();
        second.disconnect();
        const QByteArray database = StoreCopy::md5(second.file);
        auto takeVersion = [&]() {
            if (road == "force download")
                second.cs->downloadFullForce();
            else if (road == "round")
                second.cs->syncAll();
            else if (road == "snapshot")
                second.cs->switch2Snapshot(snapshot);
            else
                second.cs->back2Current();
            return second.idle();
        };
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        ZLogCapture log;
        {
            std::optional<FileSizeLimit> full;
            if (cause == "disk full") {
                full.emplace(room);
                QVERIFY(full->ok());
            }
            // The whole journal is written, and its name is taken as it is
            // renamed to it.
            if (cause == "name taken meanwhile")
                RenameSeam::arm(logs + "/unsent-");
            QVERIFY(takeVersion());
            RenameSeam::disarm();
        }
        QCOMPARE(StoreCopy::md5(second.file), database);
        QVERIFY(QDir(second.root()).entryList({"index.zns.*"}).isEmpty());
        QVERIFY(!QFile::exists(second.root() + "/cache/index.zns"));
        QVERIFY(log.has(ZLogging::ErrorLevel, "unsent changes not kept"));
        QVERIFY(!status.isEmpty());
        const QString told = status.last().at(0).toString();
        QVERIFY2(told.startsWith("Sync failed: the changes not yet sent from this computer could not be written"),
                 qPrintable(told));
        QVERIFY2(told.contains(QDir::toNativeSeparators(partial)), qPrintable(told));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY(report.at(0).toString() != QLatin1String("Synced"));
        second.reconnect();
        QCOMPARE(second.titles(), titles);
        QCOMPARE(second.journalRows(), rows);
        QCOMPARE(second.storeVer(), ver);
        if (cause == "folder at the name")
            QVERIFY(QFileInfo(partial + "/in the way").isDir());
        if (cause == "logs is a file")
            QCOMPARE(StoreCopy::readFile(logs), QByteArray("in the way"));
        if (cause == "name taken meanwhile") {
            QVERIFY(RenameSeam::taken().endsWith(".patch"));
            QVERIFY(QFileInfo(RenameSeam::taken()).isDir());
        }

        // With room again, the version comes and the changes stay.
        if (cause == "folder at the name")
            QVERIFY(QDir(partial).removeRecursively());
        if (cause == "logs is a file")
            QVERIFY(QFile::remove(logs));
        second.disconnect();
        status.clear();
        QVERIFY(takeVersion());
        second.reconnect();
        QVERIFY2(second.titles().contains("from cloud"), qPrintable(second.titles().join(", ").left(200)));
        QVERIFY(second.titles().contains("typed here"));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
    }

    void pipeInLogsNeverOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("archives awaited") << "awaited-archives";
        QTest::newRow("attachments still to come") << "pendingattachments.txt";
        QTest::newRow("notes changed here") << "dirtynotes.txt";
        QTest::newRow("journal kept before a snapshot") << "before-snapshot.journal";
        QTest::newRow("unsent changes") << "unsent-1.patch";
    }

    // A named pipe stands at the name of a file the store keeps in logs/:
    // opening the store, a change of a note, a round and the cloud's full
    // version taken over changes here (back from a snapshot) all end, and
    // the pipe is never opened.
    void pipeInLogsNeverOpened()
    {
        QFETCH(QString, name);
        ZDirCloudStorage* a = storage("A");
        StoreCopy first(m_dir->filePath("a"), {a});
        QVERIFY(publishFullVersion(first));
        StoreCopy second(m_dir->filePath("b"), {a});
        const QString local = second.addNote("local only");
        const QString logs = second.root() + "/logs/";
        QVERIFY(QDir().mkpath(logs));
        StoreCopy::writeFile(logs + "showing-snapshot", QByteArray());
        QCOMPARE(::mkfifo(QFile::encodeName(logs + name).constData(), 0600), 0);
        ZPipeWatch watch(logs + name);
        QVERIFY(watch.isValid());

        QVERIFY(second.store.initDb(second.file));
        second.cs->addDirtyNote(local);
        QCOMPARE(second.cs->dirtyNoteList(), QStringList{local});
        second.cs->syncAll();
        QVERIFY(second.idle());
        second.disconnect();
        QCOMPARE(second.cs->downloadFull(), 0);
        QVERIFY(second.idle());
        second.reconnect();
        QVERIFY2(!watch.read(), "the pipe was opened");
        QVERIFY(second.titles().contains(QStringLiteral("local only")));
    }

    void downloadFiles()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        const QString one = copy.addNote("one");
        const QString two = copy.addNote("two");
        StoreCopy::writeFile(cloud(a, "/Work/notes/" + one + ".znf"), StoreCopy::zipped("cloud one"));
        StoreCopy::writeFile(cloud(a, "/Work/notes/" + two + ".znf"), StoreCopy::zipped("cloud two"));
        ZLogCapture log;
        copy.cs->downloadFiles({});
        QVERIFY(copy.cs->threads.isEmpty());
        QVERIFY(!log.contains("taskList"));

        copy.cs->downloadFiles({two, "../escape", one});
        QCOMPARE(copy.cs->threads.size(), 1);
        QCOMPARE(CloudFiles::describe(copy.cs->threads.first()->tasks, copy.root()),
                 (QStringList{QStringLiteral("1 <root>/cache/incoming-1/notes/ /Work/notes/%1.znf A").arg(two),
                              QStringLiteral("1 <root>/cache/incoming-1/notes/ /Work/notes/%1.znf A").arg(one)}));
        QVERIFY(copy.idle());
        QCOMPARE(StoreCopy::body(copy.archive(one)), QByteArray("cloud one"));
        QCOMPARE(StoreCopy::body(copy.archive(two)), QByteArray("cloud two"));
        // Each went in through the store, its row's hash written with it.
        QCOMPARE(copy.db->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(one)).toByteArray(),
                 StoreCopy::md5(copy.archive(one)));
        QCOMPARE(copy.db->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(two)).toByteArray(),
                 StoreCopy::md5(copy.archive(two)));
        QVERIFY(QDir(copy.root() + "/cache").entryList({"incoming*"}, QDir::Dirs).isEmpty());
    }

    // The integrity check finds a note's archive is not the one its row
    // names (an older one: the row's did not come in before the program
    // ended). The row's archive is asked from the cloud first; the row takes
    // the archive in place only when the cloud holds another one, or when
    // the note was changed here. While the cloud may still give it, the row
    // keeps its hash and waits for it.
    void checkAsksCloudBeforeRepair_data()
    {
        QTest::addColumn<QString>("cloudHolds"); // "row's", "another", "here", "none"
        QTest::addColumn<bool>("changedHere");
        QTest::newRow("cloud holds the row's archive") << "row's" << false;
        QTest::newRow("cloud holds another archive") << "another" << false;
        QTest::newRow("cloud holds the archive here") << "here" << false;
        QTest::newRow("cloud holds none") << "none" << false;
        QTest::newRow("note changed here") << "row's" << true;
    }
    // The integrity check finds an archive that is not the one its row
    // names. The row takes the cloud's when that is the row's; otherwise it
    // keeps its hash and waits (another copy may hold the row's archive),
    // and a text here that the cloud does not hold is kept beside the note.
    // A note changed here is repaired at once.
    void checkAsksCloudBeforeRepair()
    {
        QFETCH(QString, cloudHolds);
        QFETCH(bool, changedHere);
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        const QString uid = copy.addNote("t", 0, "older text");
        const QByteArray rows = StoreCopy::zipped("the row's text");
        const QByteArray older = StoreCopy::readFile(copy.archive(uid));
        const QString cloudArchive = cloud(a, "/Work/notes/" + uid + ".znf");
        if (cloudHolds == "row's")
            StoreCopy::writeFile(cloudArchive, rows);
        else if (cloudHolds == "another")
            StoreCopy::writeFile(cloudArchive, StoreCopy::zipped("yet another text"));
        else if (cloudHolds == "here")
            StoreCopy::writeFile(cloudArchive, older);
        const QByteArray named = QCryptographicHash::hash(rows, QCryptographicHash::Md5).toHex();
        QVERIFY(copy.db->exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'").arg(QString::fromLatin1(named), uid)));
        if (changedHere)
            copy.cs->addDirtyNote(uid);

        QCOMPARE(copy.store.checkStoreAll(), 0);
        QVERIFY(copy.idle());

        const bool fromCloud = cloudHolds == "row's" && !changedHere;
        const bool waits = cloudHolds != "row's" && !changedHere;
        QCOMPARE(StoreCopy::readFile(copy.archive(uid)), fromCloud ? rows : older);
        const QByteArray hash = copy.db->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toByteArray();
        QCOMPARE(hash, (fromCloud || waits) ? named : StoreCopy::md5(copy.archive(uid)));
        QCOMPARE(copy.cs->pendingDownloads(), waits ? QStringList{uid} : QStringList());
        QCOMPARE(copy.store.awaitsArchive(uid), waits);
        // The text here, when the cloud holds it not, is in a note of its own.
        const QString olderHash = QString::fromLatin1(QCryptographicHash::hash(older, QCryptographicHash::Md5).toHex());
        const QStringList keeping = copy.db->rows(
            QStringLiteral("SELECT uid FROM note WHERE hash='%1' AND uid<>'%2'").arg(olderHash, uid));
        const bool keptBeside = waits && cloudHolds != "here";
        QCOMPARE(keeping.size(), keptBeside ? 1 : 0);
        if (keptBeside)
            QCOMPARE(StoreCopy::body(copy.archive(keeping.first())), QByteArray("older text"));
        if (cloudHolds != "none")
            QVERIFY(StoreCopy::readFile(cloudArchive) != older || cloudHolds == "here"); // nothing went up
        // A second check keeps no second copy.
        QCOMPARE(copy.store.checkStoreAll(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(copy.db->rows(QStringLiteral("SELECT uid FROM note WHERE hash='%1' AND uid<>'%2'").arg(olderHash, uid)),
                 keeping);
    }

    // The integrity check's question is answered by one download: the
    // cloud's answer to it (here the archive this copy has, a stale one)
    // leaves the row waiting with nothing kept aside, and a later ordinary
    // download (another copy's upload no version names yet) is not taken as
    // that answer: nothing is kept aside for it either, and once a version
    // names that archive the newer text goes in. The older archive here is
    // never stamped as the row's.
    void checkAnsweredOnce()
    {
        ZDirCloudStorage* a = storage("A");
        StoreCopy copy(m_dir->filePath("a"), {a});
        QVERIFY(copy.ok);
        const QString uid = copy.addNote("t", 0, "older text");
        const QByteArray older = StoreCopy::readFile(copy.archive(uid));
        const QString olderHash = QString::fromLatin1(QCryptographicHash::hash(older, QCryptographicHash::Md5).toHex());
        const QString cloudArchive = cloud(a, "/Work/notes/" + uid + ".znf");
        StoreCopy::writeFile(cloudArchive, older);
        const QByteArray rows = StoreCopy::zipped("the row's text");
        const QString named = QString::fromLatin1(QCryptographicHash::hash(rows, QCryptographicHash::Md5).toHex());
        QVERIFY(copy.db->exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'").arg(named, uid)));
        auto rowHash = [&]() {
            return copy.db->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString();
        };
        const int notes = copy.db->value(QStringLiteral("SELECT count(*) FROM note")).toInt();
        auto keptAside = [&]() { return copy.db->value(QStringLiteral("SELECT count(*) FROM note")).toInt() - notes; };

        QCOMPARE(copy.store.checkStoreAll(), 0);
        QVERIFY(copy.idle());
        QCOMPARE(rowHash(), named);
        QCOMPARE(keptAside(), 0);
        QCOMPARE(copy.cs->pendingDownloads(), QStringList{uid});

        // An ordinary download brings an archive no version names yet.
        const QByteArray newer = StoreCopy::zipped("the newer text from another copy");
        StoreCopy::writeFile(cloudArchive, newer);
        copy.cs->downloadFiles({uid});
        QVERIFY(copy.idle());
        QCOMPARE(rowHash(), named);
        QCOMPARE(keptAside(), 0);
        QCOMPARE(StoreCopy::readFile(copy.archive(uid)), older);

        // The version that names it comes: the newer text goes in.
        const QString newerHash = QString::fromLatin1(QCryptographicHash::hash(newer, QCryptographicHash::Md5).toHex());
        QVERIFY(copy.db->exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'").arg(newerHash, uid)));
        copy.cs->downloadFiles({uid});
        QVERIFY(copy.idle());
        QCOMPARE(StoreCopy::body(copy.archive(uid)), QByteArray("the newer text from another copy"));
        QCOMPARE(rowHash(), newerHash);
        QVERIFY(rowHash() != olderHash);
        QCOMPARE(keptAside(), 0);
    }
};

QTEST_MAIN(tst_ZFullVersion)
#include "tst_zfullversion.moc"
