// A copy of a store ended by a kill at each step of a check-in, of a full
// version, of a forced upload, of the give-back of a version it could not
// publish and of the swap of its database for the cloud's full version: the
// next start publishes what the killed round was about or takes it back
// whole, and rounds on both copies bring them to the same notes, with every
// archive a row names in the cloud.
#include "../store/storefixture.h"
#include "zappsettings.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zstoppoint.h"
#include "zsyncscenario.h"
#include "zzipengine.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Child mode: one round of the store (or, with "force", a forced upload;
// with "download", a forced download) against a directory storage, run to
// its end; 0 when it ended by itself.
int runRound(const QString& appDir, const QString& file, const QString& cloudRoot, const QString& what)
{
    ZAppSettings::setAppDirPath(appDir);
    TolvarNoteData::init();
    ZNoteSession::getInstance();
    ZDirCloudStorage storage(cloudRoot);
    return ZSyncScenario::runInChild(file, &storage, [&](ZNoteStoreCStorage* cs) {
        if (what == QLatin1String("force"))
            cs->uploadFullForce();
        else if (what == QLatin1String("download"))
            cs->downloadFullForce();
        else
            cs->syncAll();
    });
}

// What a copy's program opens at its next start, through the session as
// the main window opens it: the bodies of the notes whose uids are given,
// by uid, of those it has a row of; empty when the store did not open.
QMap<QString, QString> openedBodies(const QString& file, const QStringList& uids)
{
    QMap<QString, QString> bodies;
    ZNoteSession* session = ZNoteSession::getInstance();
    ZNoteStore* store = session->loadStore(file);
    if (!store)
        return bodies;
    for (const QString& uid : uids) {
        if (!store->hasNoteRow(uid))
            continue;
        QByteArray archive = bytesOf(store->noteArchivePath(uid));
        bodies.insert(uid, QString::fromUtf8(ZZipEngine::unCompressContentFromArchive(archive, "index.htm")));
    }
    session->closeStore(store);
    delete store;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return bodies;
}

} // namespace

class tst_ZSyncKill : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_dir = nullptr;

    // Note rows of the copy whose archive the cloud lacks, or holds in
    // another state than the row names.
    static QStringList archivesMissingInCloud(ZNoteStore* store, const QString& cloudNotes)
    {
        QStringList missing;
        QSqlQuery notes(QSqlDatabase::database(store->getStoreFileFullName(), false));
        notes.exec(QStringLiteral("SELECT uid, hash, title FROM note WHERE contenttype & 1"));
        while (notes.next()) {
            const QByteArray archive = bytesOf(cloudNotes + QLatin1Char('/') + notes.value(0).toString()
                                               + QStringLiteral(".znf"));
            if (archive.isEmpty()
                || QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex()
                       != notes.value(1).toString().toLatin1())
                missing << notes.value(2).toString();
        }
        return missing;
    }
    // Journal rows about a uid in a patch database.
    static int rowsAbout(const QString& database, const QString& uid)
    {
        static int connections = 0;
        StoreFixture::Db db(database, QStringLiteral("rows-%1").arg(++connections));
        return db.value(QStringLiteral("SELECT count(*) FROM history WHERE uuid='%1'").arg(uid)).toInt();
    }
    // The same in every patch archive of a folder that leads past version
    // after (each unpacked into scratch).
    static int rowsAboutInPatches(const QString& folder, uint after, const QString& uid, const QString& scratch)
    {
        int rows = 0;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.*.zip")}, QDir::Files)) {
            uint from = 0;
            uint to = 0;
            if (!ZNoteStoreCStorage::parsePatchName(name, &from, &to) || to <= after)
                continue;
            const QString unpacked = scratch + QLatin1Char('/') + name;
            if (!ZZipEngine::unCompressToDir(folder + QLatin1Char('/') + name, unpacked))
                return -1;
            rows += rowsAbout(unpacked + QStringLiteral("/%1.%2").arg(from).arg(to), uid);
        }
        return rows;
    }
    // Archive notes of the copy whose archive here is not the one the row's
    // hash names (or is missing), by title.
    static QStringList archivesBehindRows(ZNoteStore* store)
    {
        QStringList behind;
        QSqlQuery notes(QSqlDatabase::database(store->getStoreFileFullName(), false));
        notes.exec(QStringLiteral("SELECT uid, hash, title FROM note WHERE contenttype & 1"));
        while (notes.next()) {
            const QByteArray archive = bytesOf(store->noteArchivePath(notes.value(0).toString()));
            if (archive.isEmpty()
                || QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex()
                       != notes.value(1).toString().toLatin1())
                behind << notes.value(2).toString();
        }
        return behind;
    }
    static uint cloudVersion(const QString& revisions)
    {
        bool ok = false;
        return ZJsonParser::parse(QString::fromUtf8(bytesOf(revisions + QStringLiteral("/summary.json"))), ok)
            .toMap()
            .value(QStringLiteral("lastVer"))
            .toUInt();
    }

    // A's program, running what (see runRound) against the cloud at
    // cloudRoot, killed at step.
    void killA(ZSyncScenario& scenario, const QString& cloudRoot, const QString& what, const QString& step)
    {
        scenario.closeA();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TOLVARNOTE_STOP_AT"), step);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--round"), m_dir->path(), scenario.fileA(), cloudRoot, what});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Ended at the step, not before it and not by itself.
        QCOMPARE(child.exitCode(), ZStopPoint::ExitCode);
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        StoreFixture::initApp(*m_dir);
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_dir;
        m_dir = nullptr;
    }

    // road: "patch" (a check-in that publishes a patch), "full" (one that
    // publishes a full version), "force" (a forced upload), "give-back" (a
    // round that takes back a version whose upload failed).
    void killAtEveryStep_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("step");
        for (const char* step : {"checkin-recorded", "dump-written", "checkin-dumped", "checkin-packed",
                                 "checkin-summary", "checkin-logged"})
            QTest::addRow("patch, %s", step) << "patch" << step;
        for (const char* step : {"checkin-recorded", "dump-written", "checkin-dumped", "checkin-packed",
                                 "full-numbered", "full-packed", "full-summary", "full-logged"})
            QTest::addRow("full, %s", step) << "full" << step;
        for (const char* step : {"force-recorded", "force-numbered", "full-packed", "full-summary", "full-logged"})
            QTest::addRow("force, %s", step) << "force" << step;
        for (const char* step : {"giveback-listed", "giveback-returned", "giveback-unlogged"})
            QTest::addRow("give-back, %s", step) << "give-back" << step;
        QTest::addRow("outdated, republish-dropped") << "outdated" << "republish-dropped";
    }
    void killAtEveryStep()
    {
        QFETCH(QString, road);
        QFETCH(QString, step);
        const QString cloudRoot = m_dir->filePath(QStringLiteral("cloud"));
        ZDirCloudStorage forA(cloudRoot);
        ZDirCloudStorage forB(cloudRoot);
        const QString revisions = cloudRoot + QStringLiteral("/Work/revisions");
        const QString cloudNotes = cloudRoot + QStringLiteral("/Work/notes");
        ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        QVERIFY(scenario.addNote(scenario.a(), QStringLiteral("first"), QStringLiteral("<p>one</p>")));
        QVERIFY(scenario.sync(scenario.a()));
        QVERIFY(scenario.sync(scenario.b()));
        QCOMPARE(scenario.differences(), QStringList());

        if (road == QLatin1String("outdated")) {
            // A full version in the cloud.
            QCOMPARE(scenario.a()->cloudStorage()->uploadFullForce(), 0);
            QVERIFY(scenario.settle(scenario.a()));
            QVERIFY(QFile::exists(revisions + QStringLiteral("/%1.zip").arg(cloudVersion(revisions))));
            QVERIFY(scenario.sync(scenario.b()));
            QVERIFY(scenario.sync(scenario.a()));
        }
        ZNote* note = scenario.addNote(scenario.a(), QStringLiteral("typed"), QStringLiteral("<p>typed on A</p>"));
        QVERIFY(note);
        const QString typed = note->getUid();
        if (road == QLatin1String("full")) {
            // The cloud names no full version: the next check-in publishes one.
            QVariantMap summary = ZJsonParser::parse(QString::fromUtf8(bytesOf(revisions + "/summary.json"))).toMap();
            summary.insert(QStringLiteral("verHistory"), QStringList());
            QFile file(revisions + QStringLiteral("/summary.json"));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(ZJsonParser::serialize(summary));
        } else if (road == QLatin1String("give-back")) {
            // The version's note archive does not go up: the version waits
            // to be taken back.
            forA.addFailingPath(QStringLiteral("/Work/notes"));
            QVERIFY(scenario.sync(scenario.a()));
            forA.clearFailingPaths();
            QVERIFY(!QDir(scenario.a()->getStoreRootPath() + "/cache").entryList({"*.log"}, QDir::Files).isEmpty());
        } else if (road == QLatin1String("outdated")) {
            // A forced upload that does not go up waits in its log, while B
            // publishes the number it took. The cloud's summary still reads:
            // only the version's archive fails.
            forA.addFailingPath(QStringLiteral("/Work/revisions/%1.zip").arg(cloudVersion(revisions) + 1));
            QCOMPARE(scenario.a()->cloudStorage()->uploadFullForce(), 0);
            QVERIFY(scenario.settle(scenario.a()));
            forA.clearFailingPaths();
            QVERIFY(!QDir(scenario.a()->getStoreRootPath() + "/cache").entryList({"*.log"}, QDir::Files).isEmpty());
            QVERIFY(scenario.addNote(scenario.b(), QStringLiteral("from B"), QStringLiteral("<p>typed on B</p>")));
            QVERIFY(scenario.sync(scenario.b()));
            QCOMPARE(QString::number(cloudVersion(revisions)), scenario.a()->getSetting(QStringLiteral("store_ver")));
        }
        const uint before = cloudVersion(revisions);
        // The journal rows about the new note, kept by A so far: in its
        // journal, or with the version waiting to be taken back.
        const int journalled = road == QLatin1String("give-back")
                                   ? rowsAboutInPatches(QDir(scenario.a()->getStoreRootPath() + "/cache")
                                                            .entryInfoList({"out-*"}, QDir::Dirs)
                                                            .value(0)
                                                            .absoluteFilePath(),
                                                        0, typed, m_dir->filePath("kept"))
                                   : rowsAbout(scenario.fileA(), typed);
        QVERIFY(journalled > 0);

        // The kill.
        killA(scenario, cloudRoot, road == QLatin1String("force") ? QStringLiteral("force") : QStringLiteral("sync"),
              step);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(cloudVersion(revisions), before);

        // The next start, and rounds on both copies.
        QVERIFY(scenario.reopenA(&forA));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        for (int round = 0; round < 2; ++round) {
            for (ZNoteStore* copy : {a, b}) {
                status.clear();
                QVERIFY(scenario.sync(copy));
                QVERIFY(!status.isEmpty());
                // Synced only with every archive its rows name in the cloud.
                if (status.last().at(0).toString() == QLatin1String("Synced"))
                    QCOMPARE(archivesMissingInCloud(copy, cloudNotes), QStringList());
            }
        }
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QCOMPARE(scenario.differences(), QStringList());
        const uint version = cloudVersion(revisions);
        QVERIFY(version > before);
        QVERIFY(scenario.atRest(a, version));
        QVERIFY(scenario.atRest(b, version));
        QCOMPARE(scenario.bodyOf(b, typed), scenario.bodyOf(a, typed));
        QVERIFY(scenario.bodyOf(b, typed).contains(QStringLiteral("typed on A")));
        QCOMPARE(archivesMissingInCloud(a, cloudNotes), QStringList());
        // Published once: no row of the journal twice, none lost (a full
        // version carries the rows in its database instead).
        if (road != QLatin1String("full"))
            QCOMPARE(rowsAboutInPatches(revisions, before, typed, m_dir->filePath("published")), journalled);
        // Every full version the summary names is in the cloud.
        bool ok = false;
        const QVariantMap summary =
            ZJsonParser::parse(QString::fromUtf8(bytesOf(revisions + "/summary.json")), ok).toMap();
        QVERIFY(ok);
        for (const QVariant& full : summary.value(QStringLiteral("verHistory")).toList()) {
            if (full.toString() != QLatin1String("1"))
                QVERIFY2(QFile::exists(revisions + QLatin1Char('/') + full.toString() + QStringLiteral(".zip")),
                         qPrintable(full.toString()));
        }
    }
    // A copy's program is killed at a step of a swap of its database for the
    // cloud's full version (Force Download, or a round that takes the
    // version another copy forced), or of the patch a round or the full
    // version's road applies, with a line typed there not sent yet or with
    // nothing unsent. B's version changed a note both copies had and
    // brought a new one. The next start opens the store with the line, no
    // round says "Synced" while a note's archive is older than its row, and
    // rounds on both copies bring every note to both, copies equal; an edit
    // of the note B changed then goes out as an edit, no conflicting copy.
    void aKillInTheDatabaseSwapLosesNothing_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("unsent");
        for (const char* road : {"download", "round"}) {
            for (const char* step : {"full-awaited", "db-backup-aside", "db-set-aside", "db-in-place", "db-opened",
                                     "full-swapped", "patch-committed", "full-settled"}) {
                QTest::addRow("%s, %s", road, step) << road << step << true;
                QTest::addRow("%s, %s, nothing unsent", road, step) << road << step << false;
            }
        }
        // B's change comes as a patch.
        QTest::addRow("patch, patch-committed") << "patch" << "patch-committed" << true;
        QTest::addRow("patch, patch-committed, nothing unsent") << "patch" << "patch-committed" << false;
    }
    void aKillInTheDatabaseSwapLosesNothing()
    {
        QFETCH(QString, road);
        QFETCH(QString, step);
        QFETCH(bool, unsent);
        const QString cloudRoot = m_dir->filePath(QStringLiteral("cloud"));
        ZDirCloudStorage forA(cloudRoot);
        ZDirCloudStorage forB(cloudRoot);
        ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNote* note = scenario.addNote(scenario.a(), QStringLiteral("first"), QStringLiteral("<p>one</p>"));
        ZNote* second = scenario.addNote(scenario.a(), QStringLiteral("beta"), QStringLiteral("<p>beta</p>"));
        QVERIFY(note && second);
        const QString typed = note->getUid();
        const QString beta = second->getUid();
        QVERIFY(scenario.sync(scenario.a()));
        QVERIFY(scenario.sync(scenario.b()));
        ZNote* other = scenario.addNote(scenario.b(), QStringLiteral("from B"), QStringLiteral("<p>typed on B</p>"));
        QVERIFY(other);
        const QString fromB = other->getUid();
        QString betaOfB = QStringLiteral("<p>beta with a line of B</p>");
        QVERIFY(scenario.editNote(scenario.b(), beta, betaOfB));
        if (road == QLatin1String("patch")) {
            QVERIFY(scenario.sync(scenario.b()));
        } else {
            QCOMPARE(scenario.b()->cloudStorage()->uploadFullForce(), 0);
            QVERIFY(scenario.settle(scenario.b()));
            if (step == QLatin1String("patch-committed")) {
                // A patch follows the full version.
                betaOfB = QStringLiteral("<p>beta with two lines of B</p>");
                QVERIFY(scenario.editNote(scenario.b(), beta, betaOfB));
                QVERIFY(scenario.sync(scenario.b()));
            }
        }
        const QString line = unsent ? QStringLiteral("<p>one typed on A</p>") : QStringLiteral("<p>one</p>");
        if (unsent)
            QVERIFY(scenario.editNote(scenario.a(), typed, line));
        const QString revisions = cloudRoot + QStringLiteral("/Work/revisions");
        const uint before = cloudVersion(revisions);
        const int journalled = rowsAbout(scenario.fileA(), typed);
        QCOMPARE(journalled > 0, unsent);

        killA(scenario, cloudRoot, road == QLatin1String("download") ? road : QStringLiteral("sync"), step);
        if (QTest::currentTestFailed())
            return;

        // The next start opens the store, with the line typed.
        const QMap<QString, QString> opened = openedBodies(scenario.fileA(), {typed});
        QCOMPARE(opened.value(typed), line);

        QVERIFY(scenario.reopenA(&forA));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        for (ZNoteStore* copy : {a, b, a, b}) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
            // Synced only with every archive the way its row names it.
            QCOMPARE(archivesBehindRows(copy), QStringList());
        }
        QCOMPARE(scenario.differences(), QStringList());
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(scenario.bodyOf(copy, typed), line);
            QCOMPARE(scenario.bodyOf(copy, fromB), QStringLiteral("<p>typed on B</p>"));
            QCOMPARE(scenario.bodyOf(copy, beta), betaOfB);
        }
        QVERIFY(QDir(a->getStoreRootPath() + QStringLiteral("/logs")).entryList({QStringLiteral("unsent-*")}).isEmpty());
        // Sent once: the rows kept aside before the swap went back once.
        QCOMPARE(rowsAboutInPatches(revisions, before, typed, m_dir->filePath(QStringLiteral("published"))), journalled);

        // A's next edit of the note B changed is an edit of B's version.
        const QString betaOfA = QStringLiteral("<p>beta with a line of B and one of A</p>");
        QVERIFY(scenario.editNote(a, beta, betaOfA));
        for (ZNoteStore* copy : {a, b}) {
            status.clear();
            QVERIFY(scenario.sync(copy));
            QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        }
        QCOMPARE(scenario.differences(), QStringList());
        QCOMPARE(scenario.bodyOf(b, beta), betaOfA);
        QCOMPARE(scenario.notesOf(b).size(), 3);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && qstrcmp(argv[1], "--round") == 0)
        return runRound(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    tst_ZSyncKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zsynckill.moc"
