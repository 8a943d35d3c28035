// A forced version taken back: another copy's patch lands just before the
// forced version's summary goes up, so the version is no longer this copy's
// to publish. Killed at any change of the road, or with the disk full from
// any of its writes on, the copy says "Synced" only when it holds every
// line, publishes no revision name twice with other bytes, and once started
// again (or with room again) its rounds bring both lines to both copies.
// Also: the check before the summary and the reading of the summary once
// up, a leftover revision that no summary names, and the bound on versions
// made again.
#include "../store/storefixture.h"
#include "copyfixture.h"
#include "diskfullseam.h"
#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "zlogcapture.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zstoppoint.h"
#include "zsyncscenario.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

QByteArray md5Of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()
                                          : QByteArray();
}

// The files below a folder, by their path relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Copies the files of from (relative paths kept) into to, over what is there.
bool copyOver(const QString& from, const QString& to)
{
    for (const QString& file : filesBelow(from)) {
        const QString target = to + QLatin1Char('/') + file;
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        if (!QFile::copy(from + QLatin1Char('/') + file, target))
            return false;
    }
    return true;
}

} // namespace

// A folder cloud that runs a hook once, once a full version's archive is
// up, just before the cloud's summary is read again (the check before that
// version's summary goes up): another copy publishing then. It notes in a
// file every revision uploaded over one of its name that holds other bytes,
// and every summary that names as a full version a number a patch has.
class RacedCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    RacedCloud(const QString& root, const QString& rewrittenLog) : ZDirCloudStorage(root), m_log(rewrittenLog) {}
    // The hook runs at the next full version's check (none: no more).
    void race(const std::function<void()>& hook)
    {
        beforeSummary = hook;
        m_fullUp = false;
    }
    bool raced() const { return !beforeSummary; }
    // The hook runs once the next full version's summary is up.
    void raceAfter(const std::function<void()>& hook)
    {
        afterSummary = hook;
        m_fullUp = false;
    }

public slots:
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        const QString name = localFile.mid(localFile.lastIndexOf(QLatin1Char('/')) + 1);
        const QString target = localPath(cloudFolder + QLatin1Char('/') + name);
        if (cloudFolder.endsWith(QLatin1String("/revisions")) && name.endsWith(QLatin1String(".zip"))) {
            bool full = false;
            name.chopped(4).toUInt(&full);
            m_fullUp = m_fullUp || full;
            if (QFile::exists(target) && md5Of(target) != md5Of(localFile)) {
                QFile log(m_log);
                if (log.open(QIODevice::Append))
                    log.write(name.toUtf8() + '\n');
            }
        }
        // A summary naming as a full version a number a patch in the cloud
        // has: the number published twice.
        if (cloudFolder.endsWith(QLatin1String("/revisions")) && name == QLatin1String("summary.json")) {
            const QStringList full = CloudFiles::readSummary(localFile).value(QStringLiteral("verHistory")).toStringList();
            const QDir revisions(localPath(cloudFolder));
            for (const QString& number : full) {
                if (!revisions.entryList({QStringLiteral("*.") + number + QStringLiteral(".zip")}, QDir::Files).isEmpty()) {
                    QFile log(m_log);
                    if (log.open(QIODevice::Append))
                        log.write("version " + number.toUtf8() + " published twice\n");
                }
            }
        }
        const QVariant reply = ZDirCloudStorage::requestUpload(localFile, cloudFolder, overwrite);
        if (m_fullUp && afterSummary && name == QLatin1String("summary.json")) {
            const std::function<void()> hook = afterSummary;
            afterSummary = nullptr;
            hook();
        }
        return reply;
    }
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (m_fullUp && beforeSummary && cloudPath.endsWith(QLatin1String("/revisions/summary.json"))) {
            const std::function<void()> hook = beforeSummary;
            beforeSummary = nullptr;
            m_fullUp = false;
            hook();
        }
        return ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
    }

private:
    std::function<void()> beforeSummary;
    std::function<void()> afterSummary;
    QString m_log;
    bool m_fullUp = false;
};

namespace {

// Child mode: A's program gives Force Upload against the folder cloud and
// runs it to its end; B's patch (the files of published, relative to the
// cloud's root) lands just before the forced summary goes up. With kill at
// 0 or more the program ends (as by a kill) before that change below base;
// with FORCED_TRACE set the changes are listed on the error output.
int runForced(const QString& base, const QString& file, const QString& cloudRoot, const QString& published, long kill)
{
    ZAppSettings::setAppDirPath(base);
    TolvarNoteData::init();
    ZNoteSession::getInstance();
    RacedCloud storage(cloudRoot, base + QStringLiteral("/rewritten.txt"));
    storage.race([&]() {
        // Another copy's writes: no change of this program's.
        DiskFullSeam::State& seam = DiskFullSeam::state();
        const bool armed = seam.armed;
        seam.armed = false;
        copyOver(published, cloudRoot);
        QFile(base + QStringLiteral("/landed")).open(QIODevice::WriteOnly);
        seam.armed = armed;
    });
    const bool tracing = !qgetenv("FORCED_TRACE").isEmpty();
    DiskFullSeam::traceWrites(tracing);
    const int result = ZSyncScenario::runInChild(file, &storage, [&](ZNoteStoreCStorage* cs) {
        DiskFullSeam::armKill(base, tracing ? LONG_MAX : kill, ZStopPoint::ExitCode);
        cs->uploadFullForce();
    });
    if (tracing)
        fprintf(stderr, "%s", DiskFullSeam::traced().constData());
    DiskFullSeam::disarm();
    return result;
}

uint summaryLastVer(const QString& revisions)
{
    return CloudFiles::readSummary(revisions + QStringLiteral("/summary.json")).value(QStringLiteral("lastVer")).toUInt();
}

} // namespace

class tst_ZForcedTakeBack : public ScenarioTest
{
    Q_OBJECT

private:
    // Copies A and B over one folder cloud, notes "Welcome" and "Other" on
    // both; A types a line into the first, B into the second, unsent.
    struct RacedCopies
    {
        explicit RacedCopies(const QString& base)
            : base(base),
              cloudRoot(base + QStringLiteral("/cloud")),
              forA(cloudRoot, base + QStringLiteral("/rewritten.txt")),
              forB(cloudRoot, base + QStringLiteral("/rewritten.txt")),
              scenario(base + QStringLiteral("/copies"))
        {
        }
        // The cloud holds a full version of both notes, which both copies
        // took.
        bool start()
        {
            if (!scenario.ok() || !scenario.bind(&forA, &forB))
                return false;
            onA = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
            onB = scenario.addNoteOnBoth(QStringLiteral("Other"), QStringLiteral("<p>other</p>"));
            if (onA.isEmpty() || onB.isEmpty() || scenario.a()->cloudStorage()->uploadFullForce() != 0
                || !scenario.settle(scenario.a()) || !scenario.sync(scenario.b()) || !scenario.sync(scenario.a()))
                return false;
            const QString full = QStringLiteral("%1/%2.zip").arg(revisions()).arg(summaryLastVer(revisions()));
            return QFile::exists(full) && ZSyncScenario::editNote(scenario.a(), onA, lineA)
                   && ZSyncScenario::editNote(scenario.b(), onB, lineB);
        }
        QString revisions() const { return cloudRoot + QStringLiteral("/Work/revisions"); }
        // B syncs, and what its round changed in the cloud goes into the
        // folder published (as relative paths) and out of the cloud again:
        // B's publication, to land later.
        bool publishAside(const QString& published)
        {
            const QString before = base + QStringLiteral("/cloud-before");
            if (!copyOver(cloudRoot, before) || !scenario.sync(scenario.b()))
                return false;
            for (const QString& file : filesBelow(cloudRoot)) {
                const QString now = cloudRoot + QLatin1Char('/') + file;
                if (md5Of(now) == md5Of(before + QLatin1Char('/') + file))
                    continue;
                if (!QDir().mkpath(QFileInfo(published + QLatin1Char('/') + file).path())
                    || !QFile::copy(now, published + QLatin1Char('/') + file))
                    return false;
            }
            return filesBelow(published).contains(QStringLiteral("Work/revisions/summary.json"))
                   && QDir(cloudRoot).removeRecursively() && copyOver(before, cloudRoot);
        }
        QStringList rewritten() const
        {
            QFile log(base + QStringLiteral("/rewritten.txt"));
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'),
                                                                                         Qt::SkipEmptyParts)
                                                 : QStringList();
        }
        // Whether the copy holds the other copy's line and its version is
        // one the cloud's summary names: what "Synced" says.
        bool holdsAll(ZNoteStore* copy) const
        {
            const QVariantMap summary = CloudFiles::readSummary(revisions() + QStringLiteral("/summary.json"));
            const QString ver = copy->getSetting(QStringLiteral("store_ver"));
            return scenario.bodyOf(copy, onA) == lineA && scenario.bodyOf(copy, onB) == lineB
                   && (summary.value(QStringLiteral("lastVer")).toString() == ver
                       || summary.value(QStringLiteral("verHistory")).toStringList().contains(ver));
        }

        const QString base;
        const QString cloudRoot;
        RacedCloud forA;
        RacedCloud forB;
        ZSyncScenario scenario;
        QString onA;
        QString onB;
        const QString lineA = QStringLiteral("<p>welcome</p><p>typed on A</p>");
        const QString lineB = QStringLiteral("<p>other</p><p>typed on B</p>");
    };

    // Whether the copy is in step with the cloud's version: at it, with no
    // change of its own waiting to be sent.
    static bool inStep(ZNoteStore* copy, uint cloudVersion)
    {
        QSqlQuery journal(QSqlDatabase::database(copy->getStoreFileFullName(), false));
        return journal.exec(QStringLiteral("SELECT count(*) FROM history")) && journal.next()
               && journal.value(0).toInt() == 0 && copy->cloudStorage()->dirtyNoteList().isEmpty()
               && copy->getSetting(QStringLiteral("store_ver")).toUInt() == cloudVersion;
    }

    // Rounds of A and B (at most five each) until both end "Synced", equal,
    // with both lines; each "Synced" only with every line on that copy.
    // Checked with QtTest; where names the step in a failure.
    static void converge(RacedCopies& copies, const QString& where)
    {
        ZSyncScenario& scenario = copies.scenario;
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QStringList told;
        // FORCED_LOG set: the rounds' log is shown.
        ZLogCapture log(ZLogging::InfoLevel);
        const auto showLog = qScopeGuard([&]() {
            if (!qgetenv("FORCED_LOG").isEmpty())
                qWarning().noquote() << log.text();
        });
        for (int round = 0; round < 5; ++round) {
            bool synced = true;
            for (ZNoteStore* copy : {scenario.a(), scenario.b()}) {
                status.clear();
                QVERIFY2(scenario.sync(copy), qPrintable(where));
                QVERIFY(!status.isEmpty());
                const QString last = status.last().at(0).toString();
                told << last;
                if (last != QLatin1String("Synced")) {
                    synced = false;
                    continue;
                }
                QVERIFY2(inStep(copy, summaryLastVer(copies.revisions())),
                         qPrintable(where + QStringLiteral(": \"Synced\", not in step: %1 at %2, cloud at %3; %4")
                                                .arg(copy == scenario.a() ? "A" : "B")
                                                .arg(copy->getSetting(QStringLiteral("store_ver")))
                                                .arg(summaryLastVer(copies.revisions()))
                                                .arg(filesBelow(copy->getStoreRootPath() + QStringLiteral("/cache"))
                                                         .join(QLatin1Char(' ')))));
            }
            if (synced && scenario.differences().isEmpty() && copies.holdsAll(scenario.a())
                && copies.holdsAll(scenario.b()))
                break;
        }
        QVERIFY2(copies.holdsAll(scenario.a()) && copies.holdsAll(scenario.b()),
                 qPrintable(where + QStringLiteral(": ") + told.join(QLatin1String(" / "))));
        QCOMPARE(scenario.differences(), QStringList());
        QVERIFY2(told.size() <= 4 || told.at(told.size() - 1) == QLatin1String("Synced"),
                 qPrintable(where + QStringLiteral(": ") + told.join(QLatin1String(" / "))));
        QCOMPARE(copies.rewritten(), QStringList());
    }

private slots:
    void init() { start(); }
    void cleanup()
    {
        DiskFullSeam::disarm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finish();
    }

    // A's program is killed before the change-th change (a write run to a
    // file, a rename, a removal) of its store and the cloud, from the Force
    // Upload on, B's patch landing just before the forced summary (or while
    // A is down, when the kill came earlier). A is started again and both
    // copies sync: "Synced" only with both lines, both lines on both copies
    // in the end, no revision name rewritten with other bytes. The changes
    // walked: 0 to FORCED_CHANGES (100 by default; past the road's last the
    // row is skipped).
    void aKillAtEveryChangeOfTheTakeBack_data()
    {
        QTest::addColumn<int>("change");
        const int last = qEnvironmentVariableIsSet("FORCED_CHANGES") ? qEnvironmentVariableIntValue("FORCED_CHANGES")
                                                                      : 100;
        for (int change = 0; change <= last; ++change)
            QTest::addRow("change %d", change) << change;
    }
    void aKillAtEveryChangeOfTheTakeBack()
    {
        QFETCH(int, change);
        RacedCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        // B's patch, published into the cloud and taken out again: it lands
        // in A's run.
        const QString published = m_dir->filePath(QStringLiteral("published-by-b"));
        QVERIFY(copies.publishAside(published));

        scenario.closeA();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--forced"), m_dir->path(), scenario.fileA(), copies.cloudRoot, published,
                     QString::number(change)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == ZStopPoint::ExitCode || child.exitCode() == 0,
                 qPrintable(QString::number(child.exitCode())));
        if (child.exitCode() == 0 && change > 0)
            QSKIP("the road makes fewer changes");
        // Killed before B's patch landed: it lands while A is down.
        if (!QFile::exists(m_dir->filePath(QStringLiteral("landed"))))
            QVERIFY(copyOver(published, copies.cloudRoot));

        QVERIFY(scenario.reopenA(&copies.forA));
        converge(copies, QStringLiteral("killed before change %1").arg(change));
    }

    // The same road with A's disk full from its point-th write on (renames
    // included), then room again: A says "Synced" only with both lines, and
    // once room is made rounds bring both lines to both copies. The writes
    // walked: 0 to FORCED_WRITES (150 by default).
    void aFullDiskAtEveryWriteOfTheTakeBack_data()
    {
        QTest::addColumn<int>("point");
        const int last = qEnvironmentVariableIsSet("FORCED_WRITES") ? qEnvironmentVariableIntValue("FORCED_WRITES")
                                                                     : 150;
        for (int point = 0; point <= last; ++point)
            QTest::addRow("write %d", point) << point;
    }
    void aFullDiskAtEveryWriteOfTheTakeBack()
    {
        QFETCH(int, point);
        RacedCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        bool landed = false;
        copies.forA.race([&]() {
            landed = true;
            QVERIFY(scenario.sync(b));
        });
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        DiskFullSeam::armAt(a->getStoreRootPath(), QStringLiteral("*"), point, 0, 0, true);
        a->cloudStorage()->uploadFullForce();
        QVERIFY(scenario.settle(a, 60000));
        const long refused = DiskFullSeam::refused();
        const QString where = QStringLiteral("disk full at write %1 (%2)").arg(point).arg(DiskFullSeam::firstRefused());
        DiskFullSeam::disarm();
        if (refused == 0)
            QSKIP("the road makes fewer writes");
        const QString last = status.isEmpty() ? QString() : status.last().at(0).toString();
        if (!landed) {
            copies.forA.race(nullptr);
            QVERIFY(scenario.sync(b));
        }
        QVERIFY2(last != QLatin1String("Synced") || copies.holdsAll(a), qPrintable(where + QStringLiteral(": Synced")));
        QCOMPARE(copies.rewritten(), QStringList());

        if (a->ownDatabaseDue())
            QVERIFY(a->reopenOwnDatabase());
        converge(copies, where);
    }

    // B's patch lands just before A's forced summary would go up: the
    // summary does not go up over it, the version's archive leaves the
    // cloud again, and A takes B's patch and makes its version again above
    // it. (Without the check before the summary, a summary names A's number
    // as a full version over B's patch.)
    void aPatchBeforeTheSummaryTakesTheVersionBack()
    {
        RacedCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        const uint base = summaryLastVer(copies.revisions());
        copies.forA.race([&]() { QVERIFY(scenario.sync(scenario.b())); });
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a, 60000));
        QVERIFY(copies.forA.raced());
        const QString taken = QStringLiteral("/%1.zip").arg(base + 1);
        QVERIFY(QFile::exists(copies.revisions() + QStringLiteral("/%1.%2.zip").arg(base).arg(base + 1)));
        QVERIFY2(!QFile::exists(copies.revisions() + taken), qPrintable(taken));
        QCOMPARE(copies.rewritten(), QStringList());
        QVERIFY(copies.holdsAll(a));
        // Made again above B's patch.
        const QStringList full = CloudFiles::readSummary(copies.revisions() + QStringLiteral("/summary.json"))
                                     .value(QStringLiteral("verHistory"))
                                     .toStringList();
        QVERIFY2(full.contains(a->getSetting(QStringLiteral("store_ver"))), qPrintable(full.join(QLatin1Char(' '))));
        QVERIFY(a->getSetting(QStringLiteral("store_ver")).toUInt() > base + 1);
        converge(copies, QStringLiteral("patch before the summary"));
    }

    // Right after A's forced summary went up, the cloud's summary is put
    // back as it was before (a slower copy's upload of it landing late): it
    // no longer names A's version, which is then not known to be published:
    // A takes it back and makes it again. (Taking that summary for one
    // naming its version, A stays at a number the cloud does not name.)
    void aSummaryNotNamingTheVersionTakesItBack()
    {
        RacedCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        const QString summary = copies.revisions() + QStringLiteral("/summary.json");
        const QByteArray before = StoreCopy::readFile(summary);
        bool landed = false;
        copies.forA.raceAfter([&]() {
            landed = true;
            StoreCopy::writeFile(summary, before);
        });
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a, 60000));
        QVERIFY(landed);
        const QVariantMap now = CloudFiles::readSummary(summary);
        const QString ver = a->getSetting(QStringLiteral("store_ver"));
        QVERIFY2(now.value(QStringLiteral("verHistory")).toStringList().contains(ver),
                 qPrintable(ver + QStringLiteral(" ") + QString::fromUtf8(StoreCopy::readFile(summary))));
        converge(copies, QStringLiteral("summary put back once up"));
    }

    // Another copy publishes just before each of A's forced summaries: after
    // the versions made again the Force Upload gives up and says so and what
    // it found, not "Synced"; the rounds then bring every line.
    void forcedVersionsTakenBackInARowFail()
    {
        RacedCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        int published = 0;
        bool inB = false;
        std::function<void()> publish = [&]() {
            ++published;
            inB = true;
            QVERIFY(ZSyncScenario::editNote(b, copies.onB,
                                            copies.lineB + QStringLiteral("<p>and %1 more</p>").arg(published)));
            QVERIFY(scenario.sync(b));
            inB = false;
            copies.forA.race(publish);
        };
        copies.forA.race(publish);
        // What A's road tells, not B's rounds.
        QList<QPair<QString, int>> told;
        QObject context;
        connect(ZcsManager::getInstance(), &ZcsManager::cloudStatus, &context, [&](const QString& text, int kind) {
            if (!inB)
                told << qMakePair(text, kind);
        });
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a, 60000));
        copies.forA.race(nullptr);
        QCOMPARE(published, 4);
        QVERIFY(!told.isEmpty());
        // The rounds between the versions may end "Synced"; the road ends
        // failed.
        QVERIFY2(told.last().first.contains(QLatin1String("other copies kept publishing"))
                     && told.last().first.contains(QLatin1String("revisions/")),
                 qPrintable(told.last().first));
        QCOMPARE(told.last().second, int(ZcsManager::StatusFailed));
        QCOMPARE(copies.rewritten(), QStringList());

        const QString lineB = copies.lineB + QStringLiteral("<p>and %1 more</p>").arg(published);
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.sync(a));
        QCOMPARE(scenario.differences(), QStringList());
        for (ZNoteStore* copy : {a, b}) {
            QCOMPARE(scenario.bodyOf(copy, copies.onA), copies.lineA);
            QCOMPARE(scenario.bodyOf(copy, copies.onB), lineB);
        }
    }

    // A copy that stopped between its patch and its summary left a patch
    // above every version a summary names. It stays so, and A's Force
    // Upload goes up once, above it, without taking it for a publication
    // and without touching it; the leftover's number is not taken.
    void aLeftoverPatchDoesNotBlockForceUpload()
    {
        RacedCopies copies(m_dir->path());
        QVERIFY(copies.start());
        ZSyncScenario& scenario = copies.scenario;
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const uint base = summaryLastVer(copies.revisions());
        // B's patch goes up, its summary does not (the summary is put back
        // as it was), and B is gone since.
        const QByteArray summary = StoreCopy::readFile(copies.revisions() + QStringLiteral("/summary.json"));
        QVERIFY(scenario.sync(b));
        StoreCopy::writeFile(copies.revisions() + QStringLiteral("/summary.json"), summary);
        const QString leftover = copies.revisions() + QStringLiteral("/%1.%2.zip").arg(base).arg(base + 1);
        QVERIFY(QFile::exists(leftover));
        QCOMPARE(summaryLastVer(copies.revisions()), base);
        const QByteArray bytes = md5Of(leftover);

        copies.forA.clearCalls();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a, 60000));
        int whole = 0;
        for (const QString& call : copies.forA.calls())
            whole += call.startsWith(QLatin1String("requestUpload")) && call.contains(QLatin1String("/revisions/"))
                             && QRegularExpression(QStringLiteral("/revisions/\\d+\\.zip")).match(call).hasMatch()
                         ? 1
                         : 0;
        QCOMPARE(whole, 1);
        for (const QList<QVariant>& report : qAsConst(status))
            QVERIFY2(!report.at(0).toString().startsWith(QLatin1String("Sync failed")),
                     qPrintable(report.at(0).toString()));
        const uint forced = summaryLastVer(copies.revisions());
        QVERIFY2(forced > base + 1, qPrintable(QString::number(forced)));
        QCOMPARE(a->getSetting(QStringLiteral("store_ver")), QString::number(forced));
        QCOMPARE(md5Of(leftover), bytes);
        QCOMPARE(copies.rewritten(), QStringList());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 7 && qstrcmp(argv[1], "--forced") == 0)
        return runForced(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]),
                         QString::fromLocal8Bit(argv[6]).toLong());
    tst_ZForcedTakeBack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zforcedtakeback.moc"
