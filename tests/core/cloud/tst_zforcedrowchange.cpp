// A copy forces its version up while another copy holds an unsent change
// of the same note's title or style: the other copy takes the forcing
// copy's text with its own change kept, says "Synced" only once every
// archive is the one its row names, sends no old archive over the cloud's,
// and its next edit keeps the forcing copy's text on every copy. The same
// when the forcing copy published a patch of the note before it forced:
// the other copy takes the chain that ends at the forced version whole.
#include "../store/storefixture.h"
#include "copyfixture.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

// A folder cloud whose download of one file waits until a file of a given
// name went up through it: a fetch slower than the uploads started after it.
class SlowFetchCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    using ZDirCloudStorage::ZDirCloudStorage;
    QString slowDownload; // the cloud path whose download waits
    QString upFirst;      // until a file of this name is up
    bool waited = false;  // the download waited for it

public slots:
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        const QVariant reply = ZDirCloudStorage::requestUpload(localFile, cloudFolder, overwrite);
        if (!upFirst.isEmpty() && localFile.endsWith(QLatin1Char('/') + upFirst))
            m_up = true;
        return reply;
    }
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (!slowDownload.isEmpty() && cloudPath == slowDownload && !m_up) {
            QDeadlineTimer bound(20000);
            while (!m_up && !bound.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            waited = m_up;
        }
        return ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
    }

private:
    bool m_up = false;
};

class tst_ZForcedRowChange : public ScenarioTest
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
    static QString column(ZNoteStore* store, const QString& uid, const QString& name)
    {
        QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
        query.prepare(QStringLiteral("SELECT %1 FROM note WHERE uid = ?").arg(name));
        query.addBindValue(uid);
        return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<no row>");
    }
    // The body as the user reads it: the archive's, or the row's for a note
    // kept in its row.
    static QString textOf(const ZSyncScenario& scenario, ZNoteStore* store, const QString& uid)
    {
        if (column(store, uid, QStringLiteral("contenttype")).toInt() & ZNOTE_TYPE_ZNF)
            return scenario.bodyOf(store, uid);
        return column(store, uid, QStringLiteral("content"));
    }
    static int conflictCopies(ZNoteStore* store)
    {
        QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
        query.exec(QStringLiteral("SELECT count(*) FROM note WHERE title LIKE '%(conflicting copy %'"));
        return query.next() ? query.value(0).toInt() : -1;
    }
    static bool save(ZNoteStore* store, const QString& uid, const std::function<void(ZNote*)>& change)
    {
        ZNote* note = store->loadNote(uid);
        if (!note)
            return false;
        change(note);
        return note->saveNote();
    }
    // Copies A and B (and C, with third) over one cloud, "Packing list" made
    // on A and synced to every one.
    struct PackingCopies
    {
        PackingCopies(const QString& base, bool third) : forC(base + QStringLiteral("/cloud")), bound(base, third) {}
        // False when a step failed.
        bool start(bool rich)
        {
            ZSyncScenario& scenario = bound.scenario;
            if (!bound.bind(scenario.c() ? &forC : nullptr))
                return false;
            copies = {scenario.a(), scenario.b()};
            if (scenario.c())
                copies << scenario.c();
            ZNote* made = new ZNote;
            made->setStore(scenario.a());
            made->setContentType(rich ? ZNOTE_TYPE_ZNF : ZNOTE_TYPE_TEXT);
            made->setName(QStringLiteral("Packing list"));
            if (!scenario.a()->insertNote(made))
                return false;
            made->setContent(QStringLiteral("<p>socks</p>"));
            if (!made->saveNote())
                return false;
            uid = made->getUid();
            for (ZNoteStore* copy : qAsConst(copies)) {
                if (!scenario.sync(copy))
                    return false;
            }
            for (ZNoteStore* copy : qAsConst(copies)) {
                if (textOf(scenario, copy, uid) != QLatin1String("<p>socks</p>"))
                    return false;
            }
            return true;
        }

        ZDirCloudStorage forC;
        BoundCopies<> bound;
        QList<ZNoteStore*> copies;
        QString uid;
    };
    // A change of the note's row only: its title, or a key of its style.
    // The column it changes.
    static QString changeRow(ZNoteStore* store, const QString& uid, const QString& change)
    {
        if (change == QLatin1String("rename")) {
            return save(store, uid, [](ZNote* note) { note->setName(QStringLiteral("Packing list for Oslo")); })
                       ? QStringLiteral("title")
                       : QString();
        }
        const QString key = change == QLatin1String("colour") ? QStringLiteral("znote_preview_style")
                                                              : QStringLiteral("znote_preview_title");
        return save(store, uid, [&](ZNote* note) { note->setStyle(key, QStringLiteral("color:#c00000")); })
                   ? QStringLiteral("style")
                   : QString();
    }
    // Rich and plain notes, each row change made on the copy named, with
    // two and three copies.
    static void rowChangeRows(const QString& on)
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("third");
        for (bool rich : {true, false}) {
            for (const char* change : {"rename", "title style", "colour"}) {
                for (bool third : {false, true}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1 note, %2 on %3%4")
                                                 .arg(QLatin1String(rich ? "rich" : "plain"), QLatin1String(change), on,
                                                      QLatin1String(third ? ", three copies" : ""))))
                        << rich << QString::fromLatin1(change) << third;
                }
            }
        }
    }

private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    void forcedUploadOverUnsentRowChange_data() { rowChangeRows(QStringLiteral("B")); }
    void forcedUploadOverUnsentRowChange()
    {
        QFETCH(bool, rich);
        QFETCH(QString, change);
        QFETCH(bool, third);
        // "Packing list" on every copy.
        PackingCopies set(m_dir->path(), third);
        QVERIFY(set.start(rich));
        ZDirCloudStorage& forA = set.bound.forA;
        ZSyncScenario& scenario = set.bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QList<ZNoteStore*>& copies = set.copies;
        const QString& uid = set.uid;

        // A types a line and publishes it.
        const QString typed = QStringLiteral("<p>socks</p><p>passport</p>");
        QVERIFY(ZSyncScenario::editNote(a, uid, typed));
        QVERIFY(scenario.sync(a));

        // B changes the note's row only and does not sync.
        const QString field = changeRow(b, uid, change);
        QVERIFY(!field.isEmpty());
        const QString changedTo = column(b, uid, field);
        QVERIFY(changedTo != column(a, uid, field));

        // A forces its version up.
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
        const uint forced = cloudVersion(forA);

        // B's round: A's line comes, B's change stays; "Synced" only in step.
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(scenario.sync(b));
        QCOMPARE(textOf(scenario, b, uid), typed);
        QCOMPARE(column(b, uid, field), changedTo);
        QVERIFY(!status.isEmpty());
        if (status.last().at(0).toString() == QLatin1String("Synced"))
            QVERIFY2(scenario.atRest(b, cloudVersion(forA)), "B says \"Synced\" out of step");
        // Nothing of B's went over the forced version's text.
        QVERIFY(cloudVersion(forA) >= forced);

        // A's next round takes B's change at once.
        status.clear();
        QVERIFY(scenario.sync(a));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QCOMPARE(column(a, uid, field), changedTo);
        QCOMPARE(textOf(scenario, a, uid), typed);

        // B's user adds a line: A's stays with it everywhere.
        const QString more = QStringLiteral("<p>socks</p><p>passport</p><p>charger</p>");
        QVERIFY(ZSyncScenario::editNote(b, uid, more));
        for (int round = 0; round < 2; ++round) {
            for (ZNoteStore* copy : {b, a})
                QVERIFY(scenario.sync(copy));
            if (third)
                QVERIFY(scenario.sync(scenario.c()));
        }
        const uint version = cloudVersion(forA);
        for (ZNoteStore* copy : copies) {
            QCOMPARE(textOf(scenario, copy, uid), more);
            QCOMPARE(column(copy, uid, field), changedTo);
            QCOMPARE(conflictCopies(copy), 0);
            QVERIFY2(scenario.atRest(copy, version), qPrintable(copy->getStoreRootPath()));
        }
        QCOMPARE(scenario.differences(), QStringList());
        if (third)
            QCOMPARE(scenario.differences(a, scenario.c()), QStringList());
    }


    // B publishes a line of the note as a patch, types another and forces
    // its version up; A, still before B's patch, changes only the note's
    // row and syncs. A takes the chain that ends at the forced version as
    // that version, with its own change put back over it: B's last text
    // under A's title or style, no conflicting copy, "Synced" everywhere,
    // and a line A types later reaches B.
    void chainEndingAtForcedVersion_data() { rowChangeRows(QStringLiteral("A")); }
    void chainEndingAtForcedVersion()
    {
        QFETCH(bool, rich);
        QFETCH(QString, change);
        QFETCH(bool, third);
        // "Packing list" on every copy.
        PackingCopies set(m_dir->path(), third);
        QVERIFY(set.start(rich));
        ZDirCloudStorage& forA = set.bound.forA;
        ZSyncScenario& scenario = set.bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QList<ZNoteStore*>& copies = set.copies;
        const QString& uid = set.uid;

        // B's patch, then B's forced version.
        QVERIFY(ZSyncScenario::editNote(b, uid, QStringLiteral("<p>socks</p><p>passport</p>")));
        QVERIFY(scenario.sync(b));
        const QString forcedText = QStringLiteral("<p>socks</p><p>passport</p><p>charger</p>");
        QVERIFY(ZSyncScenario::editNote(b, uid, forcedText));
        QCOMPARE(b->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(b));
        QCOMPARE(textOf(scenario, b, uid), forcedText);

        // A, before B's patch, changes the note's row only.
        const QString field = changeRow(a, uid, change);
        QVERIFY(!field.isEmpty());
        const QString changedTo = column(a, uid, field);
        QVERIFY(changedTo != column(b, uid, field));

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(scenario.sync(a));
        QCOMPARE(textOf(scenario, a, uid), forcedText);
        QCOMPARE(column(a, uid, field), changedTo);
        QCOMPARE(conflictCopies(a), 0);
        QVERIFY(!status.isEmpty());
        if (status.last().at(0).toString() == QLatin1String("Synced"))
            QVERIFY2(scenario.atRest(a, cloudVersion(forA)), "A says \"Synced\" out of step");

        const auto roundOfEvery = [&]() {
            for (ZNoteStore* copy : copies) {
                status.clear();
                QVERIFY(scenario.sync(copy));
                QVERIFY(!status.isEmpty());
                QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
            }
        };
        roundOfEvery();
        if (QTest::currentTestFailed())
            return;
        roundOfEvery();
        if (QTest::currentTestFailed())
            return;
        uint version = cloudVersion(forA);
        for (ZNoteStore* copy : copies) {
            QCOMPARE(textOf(scenario, copy, uid), forcedText);
            QCOMPARE(column(copy, uid, field), changedTo);
            QCOMPARE(conflictCopies(copy), 0);
            QVERIFY2(scenario.atRest(copy, version), qPrintable(copy->getStoreRootPath()));
        }

        // A line A types now reaches every copy.
        const QString more = forcedText + QStringLiteral("<p>tickets</p>");
        QVERIFY(ZSyncScenario::editNote(a, uid, more));
        roundOfEvery();
        if (QTest::currentTestFailed())
            return;
        version = cloudVersion(forA);
        for (ZNoteStore* copy : copies) {
            QCOMPARE(textOf(scenario, copy, uid), more);
            QCOMPARE(column(copy, uid, field), changedTo);
            QCOMPARE(conflictCopies(copy), 0);
            QVERIFY2(scenario.atRest(copy, version), qPrintable(copy->getStoreRootPath()));
        }
        QCOMPARE(scenario.differences(), QStringList());
        if (third)
            QCOMPARE(scenario.differences(a, scenario.c()), QStringList());
    }


    // An archive on the list to send that is older than the one its row
    // names (as a road that took another copy's row and left the archive
    // would leave it): it does not go over the cloud's, the row's comes
    // down, the text here is kept beside the note, and the copies end
    // equal.
    void laggingArchiveNotSent_data()
    {
        QTest::addColumn<bool>("slowFetch");
        QTest::newRow("archive fetched before the check-in's uploads") << false;
        // The row's archive comes down only once the check-in's summary is
        // up: the archive here, still the older one, is not among its files.
        QTest::newRow("archive fetched after the check-in's uploads") << true;
    }
    void laggingArchiveNotSent()
    {
        QFETCH(bool, slowFetch);
        BoundCopies<SlowFetchCloud> bound(m_dir->path());
        QVERIFY(bound.bind());
        ZDirCloudStorage& forA = bound.forA;
        ZSyncScenario& scenario = bound.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth(QStringLiteral("Packing list"), QStringLiteral("<p>socks</p>"));
        QVERIFY(!uid.isEmpty());
        QFile old(b->noteArchivePath(uid));
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray oldArchive = old.readAll();
        old.close();

        const QString typed = QStringLiteral("<p>socks</p><p>passport</p>");
        QVERIFY(ZSyncScenario::editNote(a, uid, typed));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.bodyOf(b, uid), typed);
        const QString cloudArchive = forA.localPath(QStringLiteral("/Work/notes/%1.znf").arg(uid));
        QFile cloudFile(cloudArchive);
        QVERIFY(cloudFile.open(QIODevice::ReadOnly));
        const QByteArray published = cloudFile.readAll();
        cloudFile.close();

        // B's archive falls behind its row and is listed to be sent; B
        // renames the note.
        QFile lagging(b->noteArchivePath(uid));
        QVERIFY(lagging.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(lagging.write(oldArchive), qint64(oldArchive.size()));
        lagging.close();
        b->cloudStorage()->addDirtyNote(uid);
        QVERIFY(save(b, uid, [](ZNote* note) { note->setName(QStringLiteral("Packing list for Oslo")); }));

        if (slowFetch) {
            bound.forB.slowDownload = QStringLiteral("/Work/notes/%1.znf").arg(uid);
            bound.forB.upFirst = QStringLiteral("summary.json");
        }
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(scenario.sync(b));
        QCOMPARE(bound.forB.waited, slowFetch);
        bound.forB.slowDownload.clear();
        QVERIFY(cloudFile.open(QIODevice::ReadOnly));
        QCOMPARE(cloudFile.readAll(), published);
        cloudFile.close();
        QCOMPARE(scenario.bodyOf(b, uid), typed);
        QVERIFY(!status.isEmpty());
        if (status.last().at(0).toString().startsWith(QLatin1String("Synced")))
            QVERIFY2(scenario.atRest(b, cloudVersion(forA)), "B says \"Synced\" out of step");

        for (ZNoteStore* copy : {a, b, a})
            QVERIFY(scenario.sync(copy));
        QCOMPARE(scenario.differences(), QStringList());
        const uint version = cloudVersion(forA);
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(scenario.bodyOf(copy, uid), typed);
            QCOMPARE(column(copy, uid, QStringLiteral("title")), QStringLiteral("Packing list for Oslo"));
            QVERIFY(scenario.atRest(copy, version));
            // The text B held, kept once beside the note.
            const QStringList kept = scenario.notesOf(copy).filter(QStringLiteral("(conflicting copy"));
            QCOMPARE(kept.size(), 1);
            QVERIFY2(kept.first().endsWith(QLatin1String(": <p>socks</p>")), qPrintable(kept.first()));
            QCOMPARE(conflictCopies(copy), 1);
        }
    }
};

QTEST_MAIN(tst_ZForcedRowChange)
#include "tst_zforcedrowchange.moc"
