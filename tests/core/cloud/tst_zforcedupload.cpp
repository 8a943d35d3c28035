// Force Upload, and the full version a storage bound again gets, on a copy
// of a store that is behind another copy, through a folder cloud: the
// version is numbered above every version the cloud holds, or nothing goes
// up when the cloud's version cannot be read; a storage that holds versions
// this copy has not taken keeps them; and a forced version leaves nothing
// of its journal to be sent again.
#include "../store/storefixture.h"
#include "copyfixture.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zfakenotegui.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "znotestoretestaccess.h"
#include "zsyncscenario.h"
#include "zzipengine.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

// A folder cloud that runs hooks around the uploads and before the
// downloads it is asked for: what the user, or another copy, may do while
// the copy's files go up or come down.
class UploadHookedCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    using ZDirCloudStorage::ZDirCloudStorage;
    std::function<void(const QString& localFile)> beforeUpload;
    std::function<void(const QString& localFile)> afterUpload;
    std::function<void(const QString& cloudPath)> beforeDownload;
    std::function<void(const QString& cloudPath)> afterDownload;
    std::function<void(const QString& cloudPath)> beforeMetadata;

public slots:
    QVariant requestMetadata(QString path) override
    {
        if (beforeMetadata)
            beforeMetadata(path);
        return ZDirCloudStorage::requestMetadata(path);
    }
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        if (beforeUpload)
            beforeUpload(localFile);
        const QVariant reply = ZDirCloudStorage::requestUpload(localFile, cloudFolder, overwrite);
        if (afterUpload)
            afterUpload(localFile);
        return reply;
    }
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (beforeDownload)
            beforeDownload(cloudPath);
        const QVariant reply = ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
        if (afterDownload)
            afterDownload(cloudPath);
        return reply;
    }
};

class tst_ZForcedUpload : public ScenarioTest
{
    Q_OBJECT

private:
    static uint cloudVersion(ZDirCloudStorage& storage)
    {
        QFile file(storage.localPath(QStringLiteral("/Work/revisions/summary.json")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return ZJsonParser::parse(QString::fromUtf8(file.readAll())).toMap().value(QStringLiteral("lastVer")).toUInt();
    }
    static int journalRows(ZNoteStore* store)
    {
        QSqlQuery query(ZNoteStoreTestAccess::database(store));
        return query.exec(QStringLiteral("SELECT count(*) FROM history")) && query.next() ? query.value(0).toInt()
                                                                                       : -1;
    }
    static QString storeVer(ZNoteStore* store) { return store->getSetting(QStringLiteral("store_ver")); }
    static bool holds(const QStringList& notes, const QString& text)
    {
        for (const QString& note : notes) {
            if (note.contains(text))
                return true;
        }
        return false;
    }
    static int conflictingCopies(const QStringList& notes)
    {
        int copies = 0;
        for (const QString& note : notes)
            copies += note.contains(QLatin1String("(conflicting copy")) ? 1 : 0;
        return copies;
    }
    // Rounds of A and B until both hold the same (at most four each).
    static void converge(ZSyncScenario& scenario)
    {
        for (int round = 0; round < 4; ++round) {
            QVERIFY(scenario.sync(scenario.a()));
            QVERIFY(scenario.sync(scenario.b()));
            if (scenario.differences().isEmpty())
                return;
        }
        QCOMPARE(scenario.differences(), QStringList());
    }

    // Copies A and B of Work, a note "Welcome" on both; A adds a line to it
    // and publishes it, and then B, not synced since, adds its own.
    struct BehindCopies : BoundCopies<UploadHookedCloud>
    {
        using BoundCopies::BoundCopies;
        bool start()
        {
            if (!bind())
                return false;
            uid = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
            if (uid.isEmpty()
                || !ZSyncScenario::editNote(scenario.a(), uid, QStringLiteral("<p>welcome</p><p>typed on A</p>"))
                || !scenario.sync(scenario.a()))
                return false;
            published = cloudVersion(forA);
            return published > 0 && storeVer(scenario.b()).toUInt() < published
                   && ZSyncScenario::editNote(scenario.b(), uid, QStringLiteral("<p>welcome</p><p>typed on B</p>"));
        }
        QString uid;
        uint published = 0;
    };

    // Copies A and B with the notes "Welcome" and "Other" on both; A types
    // a line into "Welcome", B into "Other" and publishes it. A's round then
    // takes B's patch and the archive of "Other" before it publishes.
    struct TypedOnBoth
    {
        explicit TypedOnBoth(const QString& base)
            : forA(base + QStringLiteral("/cloud")), forB(base + QStringLiteral("/cloud")),
              scenario(base + QStringLiteral("/copies"))
        {
        }
        bool start()
        {
            if (!scenario.ok() || !scenario.bind(&forA, &forB))
                return false;
            onA = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
            onB = scenario.addNoteOnBoth(QStringLiteral("Other"), QStringLiteral("<p>other</p>"));
            return !onA.isEmpty() && !onB.isEmpty() && ZSyncScenario::editNote(scenario.a(), onA, lineA)
                   && ZSyncScenario::editNote(scenario.b(), onB, lineB) && scenario.sync(scenario.b());
        }
        // Files A sends of a full version: packed in its revisions/.
        bool fullVersionUpload(const QString& localFile) const
        {
            return localFile.startsWith(scenario.a()->getStoreRootPath() + QStringLiteral("/revisions/"));
        }
        // A Sync All of A that sends no full version and ends "Synced", then
        // rounds until both copies hold both lines, equal.
        void syncWithoutForce()
        {
            QStringList full;
            forA.beforeUpload = [&](const QString& localFile) {
                if (fullVersionUpload(localFile))
                    full << localFile;
            };
            QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
            QVERIFY(scenario.sync(scenario.a()));
            forA.beforeUpload = nullptr;
            QCOMPARE(full, QStringList());
            QVERIFY(!status.isEmpty());
            QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
            converge(scenario);
            if (QTest::currentTestFailed())
                return;
            for (ZNoteStore* copy : {scenario.a(), scenario.b()}) {
                QCOMPARE(scenario.bodyOf(copy, onA), lineA);
                QCOMPARE(scenario.bodyOf(copy, onB), lineB);
            }
            QCOMPARE(conflictingCopies(scenario.notesOf(scenario.a())), 0);
        }
        UploadHookedCloud forA;
        ZDirCloudStorage forB;
        ZSyncScenario scenario;
        QString onA;
        QString onB;
        QString lineA = QStringLiteral("<p>welcome</p><p>typed on A</p>");
        QString lineB = QStringLiteral("<p>other</p><p>typed on B</p>");
    };

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // B replaces the cloud's store with its own, told that the cloud holds
    // a version it has not taken: its version comes above A's, A takes it
    // at its next round as any full version, with a note it has not sent
    // yet kept, and B sends nothing of the forced version again, nor takes
    // a later edit of A's for a change of its own.
    void behindCopyForcesUpload()
    {
        BehindCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        QVERIFY(ZSyncScenario::addNote(a, QStringLiteral("unsent"), QStringLiteral("<p>not sent by A yet</p>")));
        QVERIFY(journalRows(b) > 0);

        QCOMPARE(b->cloudStorage()->newerCloudVersion(), qint64(copies.published));
        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        const uint forced = cloudVersion(copies.forA);
        QVERIFY2(forced > copies.published, qPrintable(QStringLiteral("%1 %2").arg(forced).arg(copies.published)));
        QCOMPARE(storeVer(b), QString::number(forced));
        QVERIFY(QFile::exists(copies.forA.localPath(QStringLiteral("/Work/revisions/%1.zip").arg(forced))));
        QCOMPARE(b->cloudStorage()->newerCloudVersion(), qint64(0));

        // Everything of B's journal went with the version.
        QCOMPARE(journalRows(b), 0);
        QVERIFY(scenario.sync(b));
        QCOMPARE(cloudVersion(copies.forA), forced);

        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scenario.bodyOf(a, copies.uid), QStringLiteral("<p>welcome</p><p>typed on B</p>"));
        QVERIFY(holds(scenario.notesOf(a), QStringLiteral("not sent by A yet")));
        QVERIFY(holds(scenario.notesOf(b), QStringLiteral("not sent by A yet")));
        QCOMPARE(conflictingCopies(scenario.notesOf(a)), 0);

        // The note B's version carried is no change of B's any more: A's
        // next edit of it reaches B as an edit, with no conflicting copy.
        const QString editedOnA = QStringLiteral("<p>welcome</p><p>typed on B</p><p>then on A</p>");
        QVERIFY(ZSyncScenario::editNote(a, copies.uid, editedOnA));
        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scenario.bodyOf(b, copies.uid), editedOnA);
        QCOMPARE(conflictingCopies(scenario.notesOf(b)), 0);
        QCOMPARE(conflictingCopies(scenario.notesOf(a)), 0);
    }

    // Only the rows the forced version was packed with go with it: a note
    // edited while the version goes up keeps its rows, and the edit reaches
    // the other copy afterwards.
    void editWhileForcedVersionGoesUp()
    {
        BehindCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString typed = QStringLiteral("<p>welcome</p><p>typed on B while its version went up</p>");
        bool edited = false;
        // Once every note archive of the version is up, before its summary.
        copies.forB.beforeUpload = [&](const QString& localFile) {
            if (edited || !localFile.endsWith(QLatin1String("/summary.json")))
                return;
            edited = true;
            QVERIFY(ZSyncScenario::editNote(b, copies.uid, typed));
        };

        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        QVERIFY(edited);
        const uint forced = cloudVersion(copies.forA);
        QVERIFY(forced > copies.published);
        QCOMPARE(storeVer(b), QString::number(forced));
        QVERIFY(journalRows(b) > 0);

        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scenario.bodyOf(a, copies.uid), typed);
        QCOMPARE(scenario.bodyOf(b, copies.uid), typed);
        QVERIFY(cloudVersion(copies.forA) > forced);
    }

    // A note saved again once its archive went up with the forced version
    // stays a change of this copy's: the very next round sends its newer
    // archive with the journal row that names it, and the other copy takes
    // it at its next round.
    void noteSavedAfterItsArchiveWentUpGoesWithNextRound()
    {
        BehindCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString typed = QStringLiteral("<p>welcome</p><p>typed on B once the note had gone up</p>");
        const QString archiveName = copies.uid + QStringLiteral(".znf");
        bool archiveUp = false;
        bool edited = false;
        copies.forB.beforeUpload = [&](const QString& localFile) {
            if (edited)
                return;
            // The upload after the note's own: its archive is in the cloud.
            if (archiveUp) {
                edited = true;
                QVERIFY(ZSyncScenario::editNote(b, copies.uid, typed));
                return;
            }
            archiveUp = localFile.endsWith(QLatin1Char('/') + archiveName);
        };

        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        QVERIFY(edited);
        copies.forB.beforeUpload = nullptr;

        QVERIFY(scenario.sync(b));
        QFile cloudArchive(copies.forA.localPath(QStringLiteral("/Work/notes/") + archiveName));
        QVERIFY(cloudArchive.open(QIODevice::ReadOnly));
        QByteArray bytes = cloudArchive.readAll();
        QCOMPARE(QString::fromUtf8(ZZipEngine::unCompressContentFromArchive(bytes, QStringLiteral("index.htm"))),
                 typed);
        QVERIFY(scenario.sync(a));
        QCOMPARE(scenario.bodyOf(a, copies.uid), typed);
        QCOMPARE(scenario.differences(), QStringList());
    }

    // A types in one note, starts a round and gives Force Upload while the
    // round reads the cloud; B, which typed in another note, syncs at one
    // step of that: before A's round, during it, at each step of A's forced
    // version, or after it. The forced version follows A's round and hides
    // nothing B published: both lines end in both copies, equal.
    void otherCopyPublishesAroundForcedUpload_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("sameNote");
        QTest::addColumn<bool>("refusing");
        QTest::newRow("before the round") << "before" << false << true;
        QTest::newRow("during the round") << "round" << false << true;
        QTest::newRow("during the round, once it checked out") << "checked out" << false << true;
        QTest::newRow("forced: before its archive") << "archive" << false << true;
        QTest::newRow("forced: before its note archives") << "notes" << false << true;
        QTest::newRow("forced: before its summary") << "summary" << false << true;
        QTest::newRow("forced: once its summary is up") << "summary up" << false << true;
        QTest::newRow("after the forced upload") << "after" << false << true;
        // B types into A's note: its archive is not overwritten by the
        // forced version's, whichever of its files B's round comes before;
        // the storage refuses an upload over a changed file, or (as Baidu)
        // cannot and the copy checks around each file.
        QTest::newRow("same note, forced: before its archive") << "archive" << true << true;
        QTest::newRow("same note, forced: before its note archives") << "notes" << true << true;
        QTest::newRow("same note, forced: before its summary") << "summary" << true << true;
        QTest::newRow("same note, unrefused, forced: before its archive") << "archive" << true << false;
        QTest::newRow("same note, unrefused, forced: before its note archives") << "notes" << true << false;
    }
    void otherCopyPublishesAroundForcedUpload()
    {
        QFETCH(QString, step);
        QFETCH(bool, sameNote);
        QFETCH(bool, refusing);
        UploadHookedCloud forA(m_dir->filePath(QStringLiteral("cloud")));
        forA.setConditionalUploads(refusing);
        ZDirCloudStorage forB(m_dir->filePath(QStringLiteral("cloud")));
        ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        const QString onA = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
        const QString onB = scenario.addNoteOnBoth(QStringLiteral("Other"), QStringLiteral("<p>other</p>"));
        QVERIFY(!onA.isEmpty() && !onB.isEmpty());
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString lineA = QStringLiteral("<p>welcome</p><p>typed on A</p>");
        const QString lineB = sameNote ? QStringLiteral("<p>welcome</p><p>typed on B</p>")
                                       : QStringLiteral("<p>other</p><p>typed on B</p>");
        QVERIFY(ZSyncScenario::editNote(a, onA, lineA));
        QVERIFY(ZSyncScenario::editNote(b, sameNote ? onA : onB, lineB));
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);

        bool bSynced = false;
        auto syncB = [&]() {
            if (bSynced)
                return;
            bSynced = true;
            QVERIFY(scenario.sync(b));
        };
        if (step == QLatin1String("before"))
            syncB();
        // Force Upload is given as A's round first reads the cloud.
        // B syncs then, or as A's round reads the cloud again to check in.
        bool forceGiven = false;
        int summaryReads = 0;
        forA.beforeDownload = [&](const QString& cloudPath) {
            if (!cloudPath.endsWith(QLatin1String("/summary.json")))
                return;
            ++summaryReads;
            if (summaryReads == 2 && step == QLatin1String("checked out"))
                syncB();
            if (forceGiven)
                return;
            forceGiven = true;
            QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
            if (step == QLatin1String("round"))
                syncB();
        };
        // The forced version's own files: its archive from revisions/, then
        // the note archives, then its summary.
        bool archiveSeen = false;
        bool notesSeen = false;
        forA.beforeUpload = [&](const QString& localFile) {
            const bool fullArchive = localFile.startsWith(a->getStoreRootPath() + QStringLiteral("/revisions/"));
            if (fullArchive && !archiveSeen) {
                archiveSeen = true;
                if (step == QLatin1String("archive"))
                    syncB();
            } else if (archiveSeen && !notesSeen && localFile.endsWith(QLatin1String(".znf"))) {
                notesSeen = true;
                if (step == QLatin1String("notes"))
                    syncB();
            } else if (notesSeen && localFile.endsWith(QLatin1String("/summary.json"))
                       && step == QLatin1String("summary")) {
                syncB();
            }
        };
        // A storage that cannot refuse a changed file has each note archive
        // looked at just before it goes: B's round comes before that.
        forA.beforeMetadata = [&](const QString& cloudPath) {
            if (!refusing && archiveSeen && !notesSeen && cloudPath.endsWith(QLatin1String(".znf"))) {
                notesSeen = true;
                if (step == QLatin1String("notes"))
                    syncB();
            }
        };
        forA.afterUpload = [&](const QString& localFile) {
            if (notesSeen && localFile.endsWith(QLatin1String("/summary.json")) && step == QLatin1String("summary up"))
                syncB();
        };

        // The round, the forced version, and the rounds and versions made
        // again after it.
        QVERIFY(scenario.sync(a, 60000));
        QVERIFY(forceGiven);
        QVERIFY(archiveSeen);
        QCOMPARE(bSynced, step != QLatin1String("after"));
        // A's store is a full version of the cloud's, and the newest one
        // unless B published on top of it.
        const QVariantMap summary = ZJsonParser::parse(QString::fromUtf8([&] {
                                                           QFile file(forA.localPath(
                                                               QStringLiteral("/Work/revisions/summary.json")));
                                                           return file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                                                 : QByteArray();
                                                       }()))
                                        .toMap();
        const QString newest = summary.value(QStringLiteral("lastVer")).toString();
        QVERIFY(summary.value(QStringLiteral("verHistory")).toStringList().contains(storeVer(a)));
        if (step != QLatin1String("summary up"))
            QCOMPARE(storeVer(a), newest);
        forA.beforeDownload = nullptr;
        forA.beforeMetadata = nullptr;
        forA.beforeUpload = nullptr;
        forA.afterUpload = nullptr;
        syncB();
        if (QTest::currentTestFailed())
            return;

        if (sameNote) {
            // Both lines are in a note of each copy once each has taken the
            // other's work: the note and its conflicting copy hold one each.
            QStringList told;
            for (ZNoteStore* copy : {a, b, a}) {
                status.clear();
                QVERIFY(scenario.sync(copy));
                told << (status.isEmpty() ? QString() : status.last().at(0).toString());
            }
            for (ZNoteStore* copy : {a, b}) {
                const QStringList notes = scenario.notesOf(copy);
                QVERIFY2(holds(notes, QStringLiteral("typed on A")), qPrintable(notes.join(QLatin1Char('\n'))));
                QVERIFY2(holds(notes, QStringLiteral("typed on B")), qPrintable(notes.join(QLatin1Char('\n'))));
                QCOMPARE(conflictingCopies(notes), 1);
            }
            QCOMPARE(told, QStringList({QStringLiteral("Synced"), QStringLiteral("Synced"), QStringLiteral("Synced")}));
        }
        converge(scenario);
        if (QTest::currentTestFailed() || sameNote)
            return;
        QCOMPARE(scenario.bodyOf(a, onA), lineA);
        QCOMPARE(scenario.bodyOf(a, onB), lineB);
        QCOMPARE(scenario.bodyOf(b, onA), lineA);
        QCOMPARE(scenario.bodyOf(b, onB), lineB);
        QCOMPARE(conflictingCopies(scenario.notesOf(a)), 0);
    }

    // A forced version taken back with no other version published (a note
    // archive was replaced in the cloud while it went up), on a copy that
    // has nothing to send, is made again under its number: its archive goes over the one it sent itself, which
    // no other copy's took the place of, and the version is published.
    void forcedVersionMadeAgainGoesOverItsOwnArchive_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::newRow("storage refuses a taken name") << true;
        QTest::newRow("storage refuses nothing") << false;
    }
    void forcedVersionMadeAgainGoesOverItsOwnArchive()
    {
        QFETCH(bool, refusing);
        BoundCopies<UploadHookedCloud> copies(m_dir->path());
        copies.forB.setConditionalUploads(refusing);
        QVERIFY(copies.bind());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
        QVERIFY(!uid.isEmpty());
        // Nothing changed here: the round before the version is made again
        // publishes nothing, and the version takes the same number.
        const uint before = cloudVersion(copies.forA);
        // Just before the first note archive goes (before the storage that
        // refuses nothing has it looked at), its file in the cloud changes.
        bool replaced = false;
        auto replace = [&](const QString& file) {
            if (replaced || !file.endsWith(QLatin1String(".znf")))
                return;
            replaced = true;
            // Other bytes of the same size: no round takes it for damaged.
            QFile cloud(copies.forB.localPath(QStringLiteral("/Work/notes/") + QFileInfo(file).fileName()));
            QVERIFY(cloud.open(QIODevice::ReadWrite));
            QByteArray bytes = cloud.readAll();
            QVERIFY(!bytes.isEmpty());
            bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x55);
            QVERIFY(cloud.seek(0) && cloud.write(bytes) == bytes.size());
        };
        if (refusing)
            copies.forB.beforeUpload = replace;
        else
            copies.forB.beforeMetadata = replace;
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b, 60000));
        QVERIFY(replaced);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QCOMPARE(cloudVersion(copies.forA), before + 1);
        QCOMPARE(storeVer(b), QString::number(before + 1));
        copies.forB.beforeUpload = nullptr;
        copies.forB.beforeMetadata = nullptr;
        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scenario.bodyOf(scenario.a(), uid), QStringLiteral("<p>welcome</p>"));
    }

    // A gives Force Upload as its round first reads the cloud, then Cancel
    // Sync at one step of the round that waits for the cloud, or as the
    // forced version reads the cloud before its summary once B published
    // again: the round stops there, nothing goes up after "Canceled"
    // (neither the round's version nor the forced one, nor the forced one
    // made again), the status does not turn "Synced", and the next Sync All
    // is a plain round that ends "Synced" (with the version canceled before
    // it went up given back and sent then). Canceled as the round's version
    // starts to go up, that version goes up whole, and nothing more.
    void cancelWhileRoundReadsCloud_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("reading the summary") << "summary";
        QTest::newRow("fetching the other copy's patch") << "patch";
        QTest::newRow("fetching a note archive") << "archive";
        QTest::newRow("listing the note archives") << "listing";
        QTest::newRow("reading the summary to check in") << "check-in";
        QTest::newRow("the round's version about to go up") << "queued";
        QTest::newRow("sending the round's version") << "publish";
        QTest::newRow("forced version reading the cloud, B published") << "forced";
    }
    void cancelWhileRoundReadsCloud()
    {
        QFETCH(QString, step);
        TypedOnBoth copies(m_dir->path());
        QVERIFY(copies.start());
        ZNoteStore* a = copies.scenario.a();
        ZNoteStore* b = copies.scenario.b();
        if (step == QLatin1String("forced")) {
            copies.lineB += QStringLiteral("<p>again</p>");
            QVERIFY(ZSyncScenario::editNote(b, copies.onB, copies.lineB));
        }
        uint published = cloudVersion(copies.forA);
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        int reportsBeforeCancel = -1;
        bool forceGiven = false;
        bool forcedUnderWay = false;
        auto at = [&](const QString& here) {
            if (reportsBeforeCancel >= 0 || here != step)
                return;
            if (step == QLatin1String("forced")) {
                QVERIFY(copies.scenario.sync(b));
                published = cloudVersion(copies.forA);
            }
            reportsBeforeCancel = status.count();
            a->cancelSync();
        };
        int summaryReads = 0;
        QStringList fetchedAfterCancel;
        copies.forA.beforeDownload = [&](const QString& cloudPath) {
            if (reportsBeforeCancel >= 0)
                fetchedAfterCancel << cloudPath;
            if (cloudPath.endsWith(QLatin1String("/summary.json"))) {
                if (++summaryReads == 1) {
                    forceGiven = true;
                    QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
                }
                at(forcedUnderWay      ? QStringLiteral("forced")
                   : summaryReads == 1 ? QStringLiteral("summary")
                                       : QStringLiteral("check-in"));
            } else if (cloudPath.contains(QLatin1String("/revisions/"))) {
                at(QStringLiteral("patch"));
            } else if (cloudPath.endsWith(copies.onB + QStringLiteral(".znf"))) {
                at(QStringLiteral("archive"));
            }
        };
        copies.forA.beforeMetadata = [&](const QString& cloudPath) {
            if (forceGiven && cloudPath == QLatin1String("/Work/notes"))
                at(QStringLiteral("listing"));
        };
        QStringList sentAfterCancel;
        copies.forA.beforeUpload = [&](const QString& localFile) {
            if (reportsBeforeCancel >= 0)
                sentAfterCancel << localFile;
            forcedUnderWay = forcedUnderWay || copies.fullVersionUpload(localFile);
            at(QStringLiteral("publish"));
        };
        if (step == QLatin1String("queued")) {
            // The round ran through; its version's upload waits for its turn.
            QCOMPARE(a->cloudStorage()->syncAll(), 0);
            QVERIFY(!a->cloudStorage()->transations.isEmpty());
            reportsBeforeCancel = status.count();
            a->cancelSync();
            QVERIFY(copies.scenario.settle(a));
        } else {
            QVERIFY(copies.scenario.sync(a));
        }
        QVERIFY(forceGiven);
        QVERIFY(reportsBeforeCancel >= 0);
        copies.forA.beforeDownload = nullptr;
        copies.forA.beforeMetadata = nullptr;
        copies.forA.beforeUpload = nullptr;
        QCOMPARE(fetchedAfterCancel, QStringList());
        if (step == QLatin1String("publish")) {
            QVERIFY(!sentAfterCancel.isEmpty());
            QVERIFY(sentAfterCancel.last().endsWith(QLatin1String("/summary.json")));
            for (const QString& file : qAsConst(sentAfterCancel))
                QVERIFY2(!copies.fullVersionUpload(file), qPrintable(file));
            ++published;
        } else {
            QCOMPARE(sentAfterCancel, QStringList());
        }
        QCOMPARE(cloudVersion(copies.forA), published);
        QVERIFY(status.count() > reportsBeforeCancel);
        for (int i = reportsBeforeCancel; i < status.count(); ++i)
            QVERIFY2(status.at(i).at(1).toInt() != ZcsManager::StatusDone, qPrintable(status.at(i).at(0).toString()));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Canceled"));

        copies.syncWithoutForce();
    }

    // Cancel Sync given while nothing runs, then Force Upload; B publishes
    // before the forced version's summary: that Force Upload was asked after
    // the Cancel, so its version is made again over B's and goes up.
    void forceAfterIdleCancelIsMadeAgain()
    {
        TypedOnBoth copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        QVERIFY(scenario.sync(a));
        copies.lineB += QStringLiteral("<p>again</p>");
        QVERIFY(ZSyncScenario::editNote(b, copies.onB, copies.lineB));
        a->cancelSync();
        bool bSynced = false;
        copies.forA.beforeUpload = [&](const QString& localFile) {
            if (bSynced || !localFile.endsWith(QLatin1String("/summary.json")))
                return;
            bSynced = true;
            QVERIFY(scenario.sync(b));
        };
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
        copies.forA.beforeUpload = nullptr;
        QVERIFY(bSynced);
        QCOMPARE(storeVer(a), QString::number(cloudVersion(copies.forA)));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        copies.syncWithoutForce();
    }

    // A gives Force Upload while its round runs; B publishes as that round
    // checks in, so the forced version waits for a further round, which
    // cannot run (A's storage stops answering, or A's account goes). The
    // Force Upload goes with it: the next Sync All, the storage back, is a
    // plain round, not a Force Upload nobody asked for.
    void forceDroppedWithRoundThatCannotRun_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("storage not answering") << true;
        QTest::newRow("account removed") << false;
    }
    void forceDroppedWithRoundThatCannotRun()
    {
        QFETCH(bool, offline);
        TypedOnBoth copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStoreCStorage* cs = a->cloudStorage();
        QVERIFY(scenario.sync(a));
        QVERIFY(ZSyncScenario::editNote(scenario.b(), copies.onB, copies.lineB + QStringLiteral("<p>again</p>")));
        int summaryReads = 0;
        bool dropped = false;
        copies.forA.beforeDownload = [&](const QString& cloudPath) {
            if (!cloudPath.endsWith(QLatin1String("/summary.json")))
                return;
            ++summaryReads;
            if (summaryReads == 1)
                QCOMPARE(cs->uploadFullForce(), 0);
            else if (summaryReads == 2)
                QVERIFY(scenario.sync(scenario.b()));
        };
        // The Force Upload has read the cloud, found B's version, and asked
        // for the round that takes it.
        copies.forA.afterDownload = [&](const QString& cloudPath) {
            if (summaryReads != 3 || dropped || !cloudPath.endsWith(QLatin1String("/summary.json")))
                return;
            dropped = true;
            if (offline)
                copies.forA.setOffline(true);
            else
                cs->storages.clear();
        };
        QStringList full;
        copies.forA.beforeUpload = [&](const QString& localFile) {
            if (copies.fullVersionUpload(localFile))
                full << localFile;
        };
        QVERIFY(scenario.sync(a));
        QVERIFY(dropped);
        QCOMPARE(full, QStringList());
        copies.forA.beforeDownload = nullptr;
        copies.forA.afterDownload = nullptr;
        copies.forA.beforeUpload = nullptr;
        copies.forA.setOffline(false);
        cs->storages = {&copies.forA};
        QVERIFY(scenario.settle(a));

        copies.lineB += QStringLiteral("<p>again</p>");
        copies.syncWithoutForce();
    }

    // B publishes its edit of the note, then replaces the cloud's store with
    // its own; A, which edited the note meanwhile, takes B's patch and then
    // B's version in one round: its own text stays in the note and B's is
    // kept beside it once, not once for the patch and again for the version.
    // (B's first round kept A's text beside B's: that copy goes to A too.)
    void editedOnBothThenForcedKeepsOneCopy()
    {
        BehindCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        QVERIFY(scenario.sync(b));
        QVERIFY(ZSyncScenario::editNote(b, copies.uid, QStringLiteral("<p>welcome</p><p>then on B</p>")));
        QVERIFY(scenario.sync(b));
        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        const QString own = QStringLiteral("<p>welcome</p><p>typed on A</p><p>then on A</p>");
        QVERIFY(ZSyncScenario::editNote(a, copies.uid, own));

        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(scenario.bodyOf(a, copies.uid), own);
        // Beside it: A's text that B's first round kept, and B's text.
        const QStringList notes = scenario.notesOf(a);
        QCOMPARE(conflictingCopies(notes), 2);
        QVERIFY(holds(notes, QStringLiteral("<p>welcome</p><p>typed on A</p>")));
        QVERIFY(holds(notes, QStringLiteral("<p>welcome</p><p>then on B</p>")));
        QCOMPARE(scenario.notesOf(b), notes);
    }

    // The cloud's summary cannot be read: nothing goes up, the user is told,
    // and the store keeps its version and its journal.
    static bool overwriteSummary(ZDirCloudStorage& storage, const QByteArray& json)
    {
        QFile file(storage.localPath(QStringLiteral("/Work/revisions/summary.json")));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json) == json.size();
    }

    void unreadableSummaryUploadsNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("summary refused") << "refused";
        QTest::newRow("summary cut short") << "cut";
        QTest::newRow("revisions unreadable") << "revisions";
        QTest::newRow("storage offline") << "offline";
        // No number follows the largest one: a summary claiming it is no
        // version this copy can go above.
        QTest::newRow("summary at the largest number") << "largest";
        QTest::newRow("summary's last version at the largest number") << "largest last";
    }
    void unreadableSummaryUploadsNothing()
    {
        QFETCH(QString, fault);
        BehindCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZNoteStore* b = copies.scenario.b();
        ZDirCloudStorage& storage = copies.forB;
        const QString ver = storeVer(b);
        const int rows = journalRows(b);
        if (fault == QLatin1String("refused"))
            storage.addFailingPath(QStringLiteral("/Work/revisions/summary.json"));
        else if (fault == QLatin1String("cut"))
            storage.setTruncatedDownloads(8);
        else if (fault == QLatin1String("revisions"))
            storage.addFailingPath(QStringLiteral("/Work/revisions"));
        else if (fault == QLatin1String("largest"))
            QVERIFY(overwriteSummary(storage, QByteArrayLiteral("{\"lastVer\":4294967295,\"verHistory\":[\"4294967295\"]}")));
        else if (fault == QLatin1String("largest last"))
            QVERIFY(overwriteSummary(storage, QStringLiteral("{\"lastVer\":4294967295,\"verHistory\":[\"%1\"]}")
                                                  .arg(copies.published)
                                                  .toUtf8()));
        else
            storage.setOffline(true);
        storage.clearCalls();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);

        QCOMPARE(b->cloudStorage()->newerCloudVersion(), qint64(-1));
        QCOMPARE(b->cloudStorage()->uploadFullForce(), -1);
        QVERIFY(copies.scenario.settle(b));
        QVERIFY(!status.isEmpty());
        QVERIFY2(status.last().at(0).toString().startsWith(QLatin1String("Sync failed: the cloud's version")),
                 qPrintable(status.last().at(0).toString()));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY(report.at(0).toString() != QLatin1String("Synced"));
        const QStringList calls = storage.calls();
        for (const QString& call : calls)
            QVERIFY2(!call.startsWith(QLatin1String("requestUpload")) && !call.startsWith(QLatin1String("requestDelete")),
                     qPrintable(call));
        const bool largest = fault.startsWith(QLatin1String("largest"));
        QCOMPARE(cloudVersion(copies.forA), largest ? 4294967295u : copies.published);
        QCOMPARE(storeVer(b), ver);
        QCOMPARE(journalRows(b), rows);

        if (largest)
            return;
        // Readable again: the cloud's version is above B's.
        storage.clearFailingPaths();
        storage.setTruncatedDownloads(-1);
        storage.setOffline(false);
        QCOMPARE(b->cloudStorage()->newerCloudVersion(), qint64(copies.published));
    }

    // The account removed and added again on B: the storage's versions that
    // B has not taken stay, B takes them with its own change kept, and its
    // change goes out after them. With the storage's summary unreadable,
    // nothing goes there, and the user is told.
    void storageBoundAgainOnCopyBehind_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("taken");
        QTest::newRow("summary readable") << true << false;
        QTest::newRow("summary cut short") << false << false;
        // B's own number, never published, was taken by A's version.
        QTest::newRow("number taken by another copy") << true << true;
    }
    void storageBoundAgainOnCopyBehind()
    {
        QFETCH(bool, readable);
        QFETCH(bool, taken);
        BehindCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* b = scenario.b();
        ZNoteStoreCStorage* cs = b->cloudStorage();
        if (taken) {
            // As a full upload of B's that the cloud moved past leaves it.
            QVERIFY(b->setSetting(QStringLiteral("store_ver"), QString::number(copies.published)));
            QVERIFY(QDir().mkpath(b->getStoreRootPath() + QStringLiteral("/cache")));
            QFile due(b->getStoreRootPath() + QStringLiteral("/cache/fullversion.due"));
            QVERIFY(due.open(QIODevice::WriteOnly));
            due.write(QByteArray::number(copies.published));
            due.close();
        }
        cs->storages.clear();
        cs->storages = {&copies.forB};
        if (!readable) {
            const QString ver = storeVer(b);
            copies.forB.setTruncatedDownloads(8);
            copies.forB.clearCalls();
            QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
            QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(&copies.forB)), -1);
            QVERIFY(scenario.settle(b));
            for (const QString& call : copies.forB.calls())
                QVERIFY2(!call.startsWith(QLatin1String("requestUpload")), qPrintable(call));
            QVERIFY(!status.isEmpty());
            QVERIFY2(status.last().at(0).toString().startsWith(QLatin1String("Sync failed: the cloud's version")),
                     qPrintable(status.last().at(0).toString()));
            QCOMPARE(cloudVersion(copies.forA), copies.published);
            QCOMPARE(storeVer(b), ver);
            return;
        }
        const QString takenVersion = QStringLiteral("/Work/revisions/%1.zip").arg(copies.published);
        QVERIFY(!QFile::exists(copies.forA.localPath(takenVersion)));
        QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(&copies.forB)), 0);
        QVERIFY(scenario.settle(b));
        if (taken) {
            // Nothing of B's went up as the version A published under that
            // number: the version A's line is in stays the cloud's.
            QVERIFY(!QFile::exists(copies.forA.localPath(takenVersion)));
            QCOMPARE(cloudVersion(copies.forA), copies.published);
            return;
        }
        QVERIFY(cloudVersion(copies.forA) > copies.published);
        QVERIFY(holds(scenario.notesOf(b), QStringLiteral("typed on A")));
        QVERIFY(holds(scenario.notesOf(b), QStringLiteral("typed on B")));

        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(holds(scenario.notesOf(scenario.a()), QStringLiteral("typed on A")));
        QVERIFY(holds(scenario.notesOf(scenario.a()), QStringLiteral("typed on B")));
    }

    // A forced upload, then a snapshot shown and a round: the rows the
    // version carried are not judged again, and no copy of the user's own
    // note is made.
    void snapshotAfterForcedUpload()
    {
        ZFakeNoteGui gui;
        BoundCopies<> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZSyncScenario& scenario = bound.scenario;
        const QString uid = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
        QVERIFY(!uid.isEmpty());
        ZNoteStore* a = scenario.a();
        ZNoteStoreCStorage* cs = a->cloudStorage();
        // A full version for the snapshot to hold.
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
        QVERIFY(scenario.sync(scenario.b()));
        QCOMPARE(cs->addSnapshot(), 0);
        QVERIFY(scenario.settle(a));
        const QString name = cs->listSnapshot().value(0);
        QVERIFY(!name.isEmpty());

        QVERIFY(ZSyncScenario::editNote(a, uid, QStringLiteral("<p>welcome</p><p>typed on A</p>")));
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
        // Typed on after the upload: a change made on the forced version.
        const QString typed = QStringLiteral("<p>welcome</p><p>typed on A</p><p>and more</p>");
        QVERIFY(ZSyncScenario::editNote(a, uid, typed));
        QCOMPARE(cs->switch2Snapshot(name), 0);
        QVERIFY(scenario.settle(a));
        QVERIFY(scenario.sync(a));
        QCOMPARE(scenario.bodyOf(a, uid), typed);
        QCOMPARE(conflictingCopies(scenario.notesOf(a)), 0);

        converge(scenario);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(conflictingCopies(scenario.notesOf(scenario.b())), 0);
        QCOMPARE(scenario.bodyOf(scenario.b(), uid), typed);
    }
};

QTEST_MAIN(tst_ZForcedUpload)
#include "tst_zforcedupload.moc"
