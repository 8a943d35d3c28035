#include "baidufake.h"
#include "boxfake.h"
#include "dropboxfake.h"
#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcsbaidu.h"
#include "zcsbox.h"
#include "zcsdropbox.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zextdata.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zstoppoint.h"
#include "zjsonparser.h"
#include "zsyncscenario.h"
#include "zzipengine.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScriptEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/resource.h>

namespace {

// One cloud the two copies share: the folder storage or a provider's fake.
// Each makes a storage per copy, tells what it holds at a cloud path
// ("/Work/..."), and can refuse every upload as a failing service does.
class AttachCloud
{
public:
    virtual ~AttachCloud() = default;
    virtual ZCloudStorage* newStorage(const QString& machine) = 0;
    // The bytes held at path; false when the cloud holds no such file.
    virtual bool holds(const QString& path, QByteArray* bytes) const = 0;
    virtual void failUploads(bool fail) = 0;
    // Every download of a file of the attachments folder fails.
    virtual void failAttachmentDownloads(bool fail) = 0;
    // Every download of a file of the attachments folder misbehaves so
    // (None: no more); a cloud of no server has none of these ways.
    virtual void faultAttachmentDownloads(ZFakeHttpFault) {}
};

class FolderCloud : public AttachCloud
{
public:
    ZCloudStorage* newStorage(const QString&) override
    {
        auto* storage = new ZDirCloudStorage(m_dir.path());
        m_storages << storage;
        if (m_failing)
            storage->addFailingPath(QStringLiteral("/Work/attachments"));
        return storage;
    }
    bool holds(const QString& path, QByteArray* bytes) const override
    {
        QFile file(m_dir.path() + path);
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return false;
        *bytes = file.readAll();
        return true;
    }
    void failUploads(bool fail) override
    {
        // The folder storage refuses the paths it was told: the attachments
        // folder is where these uploads go.
        m_failing = fail;
        failAttachmentDownloads(fail);
    }
    void failAttachmentDownloads(bool fail) override
    {
        for (ZDirCloudStorage* storage : qAsConst(m_storages)) {
            if (fail)
                storage->addFailingPath(QStringLiteral("/Work/attachments"));
            else
                storage->clearFailingPaths();
        }
    }

private:
    QTemporaryDir m_dir;
    QList<ZDirCloudStorage*> m_storages; // not owned
    bool m_failing = false;
};

template <typename Fake>
class HttpCloud : public AttachCloud
{
public:
    HttpCloud() { fake.pointSettingsHere(); }
    void failUploads(bool fail) override
    {
        if (fail)
            fake.server.setFault(ZFakeHttpFault::ServerError, [this](const ZFakeHttpRequest& r) { return isUpload(r); });
        else
            fake.server.clearFault();
    }
    void failAttachmentDownloads(bool fail) override
    {
        if (fail)
            fake.server.setFault(ZFakeHttpFault::ServerError,
                                 [this](const ZFakeHttpRequest& r) { return isAttachmentDownload(r); });
        else
            fake.server.clearFault();
    }
    void faultAttachmentDownloads(ZFakeHttpFault fault) override
    {
        fake.server.setFault(fault, [this](const ZFakeHttpRequest& r) { return isAttachmentDownload(r); });
    }
    virtual bool isUpload(const ZFakeHttpRequest& request) const = 0;
    virtual bool isAttachmentDownload(const ZFakeHttpRequest& request) const = 0;
    Fake fake;
};

class BoxCloud : public HttpCloud<BoxFake>
{
public:
    ZCloudStorage* newStorage(const QString& machine) override
    {
        auto* box = new ZCSBox;
        const QPair<QString, QString> tokens = fake.issueTokens();
        box->setUserToken(tokens.first);
        box->setUserRefreshToken(tokens.second);
        box->setUserUid(machine);
        return box;
    }
    bool holds(const QString& path, QByteArray* bytes) const override
    {
        const QString id = fake.idOf(QStringLiteral("/TolvarNote") + path);
        if (id.isEmpty() || fake.items.value(id).type != QLatin1String("file"))
            return false;
        *bytes = fake.items.value(id).data;
        return true;
    }
    bool isUpload(const ZFakeHttpRequest& request) const override
    {
        return request.path.startsWith(QLatin1String("/upload/"));
    }
    bool isAttachmentDownload(const ZFakeHttpRequest& request) const override
    {
        if (request.method != "GET" || !request.path.endsWith(QLatin1String("/content")))
            return false;
        for (auto it = fake.items.constBegin(); it != fake.items.constEnd(); ++it) {
            if (it.value().parent == fake.idOf(QStringLiteral("/TolvarNote/Work/attachments"))
                && request.path == QStringLiteral("/api/2.0/files/%1/content").arg(it.key()))
                return true;
        }
        return false;
    }
};

class DropboxCloud : public HttpCloud<DropboxFake>
{
public:
    ZCloudStorage* newStorage(const QString&) override
    {
        auto* dropbox = new ZcsDropbox;
        dropbox->setUserToken(QStringLiteral("at"));
        dropbox->setUserSecret(QStringLiteral("as"));
        return dropbox;
    }
    bool holds(const QString& path, QByteArray* bytes) const override
    {
        if (!fake.nodes.contains(path) || fake.nodes.value(path).dir)
            return false;
        *bytes = fake.nodes.value(path).data;
        return true;
    }
    bool isUpload(const ZFakeHttpRequest& request) const override
    {
        return request.path.startsWith(QLatin1String("/content/1/files_put/"));
    }
    bool isAttachmentDownload(const ZFakeHttpRequest& request) const override
    {
        return request.method == "GET" && request.path.startsWith(QLatin1String("/content/1/files/"))
               && request.path.contains(QLatin1String("/Work/attachments/"));
    }
};

class BaiduCloud : public HttpCloud<BaiduFake>
{
public:
    ZCloudStorage* newStorage(const QString&) override
    {
        auto* baidu = new ZCSBaidu;
        baidu->setUserToken(BaiduFake::accessToken());
        return baidu;
    }
    bool holds(const QString& path, QByteArray* bytes) const override
    {
        const QString key = BaiduFake::folder() + path;
        if (!fake.nodes.contains(key) || fake.nodes.value(key).dir)
            return false;
        *bytes = fake.nodes.value(key).data;
        return true;
    }
    bool isUpload(const ZFakeHttpRequest& request) const override
    {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("upload");
    }
    bool isAttachmentDownload(const ZFakeHttpRequest& request) const override
    {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("download")
               && request.queryValue(QStringLiteral("path")).contains(QLatin1String("/Work/attachments/"));
    }
};

std::unique_ptr<AttachCloud> makeCloud(const QString& provider)
{
    if (provider == QLatin1String("Folder"))
        return std::unique_ptr<AttachCloud>(new FolderCloud);
    if (provider == QLatin1String("Box"))
        return std::unique_ptr<AttachCloud>(new BoxCloud);
    if (provider == QLatin1String("Dropbox"))
        return std::unique_ptr<AttachCloud>(new DropboxCloud);
    return std::unique_ptr<AttachCloud>(new BaiduCloud);
}

// Two copies of a store on one cloud, a note on both.
struct Copies
{
    explicit Copies(const QString& provider)
        : cloud(makeCloud(provider)),
          forA(cloud->newStorage(QStringLiteral("machine-a"))),
          forB(cloud->newStorage(QStringLiteral("machine-b"))),
          scenario(dir.filePath(QStringLiteral("copies")))
    {
    }

    // Both copies bound to the cloud and holding one note, "With files":
    // its uid (empty when any step failed).
    QString boundWithNote()
    {
        if (!scenario.ok() || !scenario.bind(forA.data(), forB.data()))
            return QString();
        return scenario.addNoteOnBoth(QStringLiteral("With files"), QStringLiteral("<p>see the files</p>"));
    }

    std::unique_ptr<AttachCloud> cloud;
    QScopedPointer<ZCloudStorage> forA;
    QScopedPointer<ZCloudStorage> forB;
    QTemporaryDir dir;
    ZSyncScenario scenario;
};

// Attaches a file of these bytes to the note, as the attachments panel
// does: the file in the store's attachments folder, its record, and the
// upload handed to the cloud companion.
bool attach(ZNoteStore* store, const QString& uid, const QString& name, const QByteArray& bytes,
            bool handOver = true)
{
    const QString folder = store->getStoreRootPath() + QStringLiteral("/attachments");
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    ZExtData record;
    record.setType(ZEXTDATA_ATTACHMENT);
    record.setName(name);
    record.setSrc(uid);
    record.setDest(QStringLiteral("note://") + ZNote::noteResourceHost() + QStringLiteral("/attachments/") + name);
    if (!store->insertExtData(&record))
        return false;
    if (handOver)
        store->addAttachFile(file.fileName());
    return true;
}

// The file the copy holds in its attachments folder; false when none.
bool attachmentHere(ZNoteStore* store, const QString& name, QByteArray* bytes)
{
    QFile file(store->getStoreRootPath() + QStringLiteral("/attachments/") + name);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// The bytes the note's one attachment opens on this copy: the file its
// record names in the attachments folder. Null when there is no such file.
QByteArray attachmentOf(ZNoteStore* store, const QString& uid)
{
    const QList<ZExtData*> records = store->queryExtDataBySrc(uid, ZEXTDATA_ATTACHMENT);
    const QString dest = records.size() == 1 ? records.first()->getDest() : QString();
    qDeleteAll(records);
    QByteArray bytes;
    if (dest.isEmpty() || !attachmentHere(store, dest.mid(dest.lastIndexOf(QLatin1Char('/')) + 1), &bytes))
        return QByteArray();
    return bytes;
}

// The level of the last status shown, -1 when none was.
int lastLevel(const QSignalSpy& status)
{
    return status.isEmpty() ? -1 : status.last().at(1).toInt();
}

// What a road that failed showed: a status, none of it "Synced", the last
// a failure. Checked with QtTest.
void failedAllAlong(const QSignalSpy& status)
{
    QVERIFY(!status.isEmpty());
    for (const QList<QVariant>& shown : status)
        QVERIFY2(shown.at(1).toInt() != int(ZcsManager::StatusDone), qPrintable(shown.at(0).toString()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
}

void addCloudRows()
{
    QTest::addColumn<QString>("provider");
    for (const char* provider : {"Folder", "Dropbox", "Box", "BaiduPCS"})
        QTest::addRow("%s", provider) << QString::fromLatin1(provider);
}

const QByteArray kSmall("three words here\n");

// Lets the process's data (its heap and private writable mappings) grow by
// mb MB from here on, no more.
bool limitDataGrowth(int mb)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    qint64 kb = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            kb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    struct rlimit limit;
    if (kb <= 0 || getrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    limit.rlim_cur = rlim_t(kb + qint64(mb) * 1024) * 1024;
    return setrlimit(RLIMIT_DATA, &limit) == 0;
}

// The child's data may grow by this many MB at most, when the variable is
// set (a read without bound then ends the child).
const char kGrowthLimit[] = "TOLVARNOTE_TEST_GROWTH_MB";

// Closes A and runs a round of it in a child process with these variables
// set, which ends by itself with exitCode. Checked with QtTest.
void roundOfAInChild(ZSyncScenario& scenario, const QString& cloudRoot, const QHash<QString, QString>& variables,
                     int exitCode)
{
    scenario.closeA();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--round"), ZAppSettings::appDirPath(), scenario.fileA(), cloudRoot});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
}

// Closes A and runs a round of it in a child process, ended at the step as
// a kill would end it. Checked with QtTest.
void killRoundOfA(ZSyncScenario& scenario, const QString& step, const QString& cloudRoot)
{
    roundOfAInChild(scenario, cloudRoot, {{QStringLiteral("TOLVARNOTE_STOP_AT"), step}}, ZStopPoint::ExitCode);
}

// Rounds of A and B in turn: each takes what the other published and
// publishes what it changed meanwhile; the last round of each says
// "Synced". Checked with QtTest.
void roundsToRest(ZSyncScenario& scenario)
{
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    for (int round = 0; round < 3; ++round) {
        for (ZNoteStore* store : {scenario.a(), scenario.b()}) {
            status.clear();
            scenario.sync(store);
        }
    }
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    status.clear();
    scenario.sync(scenario.a());
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
}

// Two copies over one folder cloud, each with the notes Alpha and Beta,
// whose files of one name hold each copy's own report. Checked with QtTest.
struct ReportCopies
{
    QTemporaryDir cloudDir;
    ZDirCloudStorage forA{cloudDir.path()};
    ZDirCloudStorage forB{cloudDir.path()};
    QTemporaryDir dir;
    ZSyncScenario scenario{dir.filePath(QStringLiteral("copies"))};
    QString alpha;
    QString beta;
    const QString name = QStringLiteral("report.txt");
    const QByteArray ofA{"the report of copy A\n"};
    const QByteArray ofB{"the report of copy B\n"};

    void start()
    {
        QVERIFY(scenario.ok() && scenario.bind(&forA, &forB));
        alpha = scenario.addNoteOnBoth(QStringLiteral("Alpha"), QStringLiteral("<p>a</p>"));
        beta = scenario.addNoteOnBoth(QStringLiteral("Beta"), QStringLiteral("<p>b</p>"));
        QVERIFY(!alpha.isEmpty() && !beta.isEmpty());
    }

    // B attaches its report to Beta and publishes it.
    void reportFromB()
    {
        QVERIFY(attach(scenario.b(), beta, name, ofB));
        QVERIFY(scenario.settle(scenario.b()));
        QVERIFY(scenario.sync(scenario.b()));
    }

    // A's round is killed at `step`; after the next start the rounds of
    // both copies come to rest, Alpha opens `alphaHolds` and Beta B's
    // report on both copies, and the copies are equal.
    void killAndRest(const QString& step, const QByteArray& alphaHolds)
    {
        killRoundOfA(scenario, step, cloudDir.path());
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(scenario.reopenA(&forA));
        roundsToRest(scenario);
        QVERIFY(!QTest::currentTestFailed());
        for (ZNoteStore* store : {scenario.a(), scenario.b()}) {
            QCOMPARE(attachmentOf(store, alpha), alphaHolds);
            QCOMPARE(attachmentOf(store, beta), ofB);
        }
        QCOMPARE(scenario.differences(), QStringList());
    }
};

// Who of two copies attaching files of one name gets to the cloud when.
enum class SameName { CloudFirst, HereFirst, SentOver };

} // namespace

// Attachments between two copies of a store, on the folder storage and on
// each provider's fake: what one copy attaches, the other gets with the
// same bytes, an empty file as well as any other; and an upload the cloud
// refuses never lets the round say "Synced".
class TestZAttachSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void attachmentsReachOtherCopy_data();
    void attachmentsReachOtherCopy();
    void refusedUploadIsNoSuccess_data();
    void refusedUploadIsNoSuccess();
    void failedDownloadAskedAgain_data();
    void failedDownloadAskedAgain();
    void cancelledDownloadAskedAgain();
    void attachmentNotWholeAskedAgain_data();
    void attachmentNotWholeAskedAgain();
    void failedDownloadAskedAfterRestart_data();
    void failedDownloadAskedAfterRestart();
    void sameNameDifferentFiles_data();
    void sameNameDifferentFiles();
    void killWhileTakingFreeName_data();
    void killWhileTakingFreeName();
    void killBeforeAttachmentsCome_data();
    void killBeforeAttachmentsCome();
    void missingFileFetched_data();
    void missingFileFetched();
    void hostilePendingList_data();
    void hostilePendingList();
    void keptListsNeverWrittenThroughALink_data();
    void keptListsNeverWrittenThroughALink();
    void storeFilesNeverWrittenThroughALink_data();
    void storeFilesNeverWrittenThroughALink();
    void archiveThatIsNoFileNeverSynced_data();
    void archiveThatIsNoFileNeverSynced();

private:
    QTemporaryDir m_app;
};

void TestZAttachSync::initTestCase()
{
    ZAppSettings::setAppDirPath(m_app.path());
    ZCloudStorage::registerMetaTypes();
}

void TestZAttachSync::cleanup()
{
    ZcsManager::getInstance()->storages.clear();
    ZcsManager::getInstance()->accounts.clear();
}

void TestZAttachSync::attachmentsReachOtherCopy_data()
{
    addCloudRows();
}

void TestZAttachSync::attachmentsReachOtherCopy()
{
    QFETCH(QString, provider);
    Copies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    const QString uid = copies.boundWithNote();
    QVERIFY(!uid.isEmpty());

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("empty.bin"), QByteArray()));
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("small.txt"), kSmall));
    QVERIFY(scenario.settle(scenario.a()));
    status.clear();
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));

    QByteArray bytes("not read");
    QVERIFY2(copies.cloud->holds(QStringLiteral("/Work/attachments/empty.bin"), &bytes), "empty file not in the cloud");
    QCOMPARE(bytes, QByteArray());
    QVERIFY(copies.cloud->holds(QStringLiteral("/Work/attachments/small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);

    status.clear();
    QVERIFY(scenario.sync(scenario.b()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    bytes = "not read";
    QVERIFY2(attachmentHere(scenario.b(), QStringLiteral("empty.bin"), &bytes), "empty file not on the other copy");
    QCOMPARE(bytes, QByteArray());
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);
    QCOMPARE(scenario.differences(), QStringList());

    // At rest: another round of each says "Synced" and changes nothing.
    for (ZNoteStore* store : {scenario.a(), scenario.b()}) {
        status.clear();
        QVERIFY(scenario.sync(store));
        QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    }
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("empty.bin"), &bytes));
    QCOMPARE(bytes, QByteArray());
}

void TestZAttachSync::refusedUploadIsNoSuccess_data()
{
    addCloudRows();
}

// The cloud refuses the upload of an attachment, empty or not: neither the
// upload's own end nor the round after it says "Synced". Once the cloud
// takes uploads again the next round sends the file and says "Synced".
void TestZAttachSync::refusedUploadIsNoSuccess()
{
    QFETCH(QString, provider);
    Copies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    const QString uid = copies.boundWithNote();
    QVERIFY(!uid.isEmpty());

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    copies.cloud->failUploads(true);
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("small.txt"), kSmall));
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("empty.bin"), QByteArray()));
    QVERIFY(scenario.settle(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
    for (int round = 0; round < 2; ++round) {
        status.clear();
        scenario.sync(scenario.a());
        failedAllAlong(status);
        QVERIFY(!QTest::currentTestFailed());
    }
    QByteArray bytes;
    QVERIFY(!copies.cloud->holds(QStringLiteral("/Work/attachments/small.txt"), &bytes));

    copies.cloud->failUploads(false);
    status.clear();
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    QVERIFY(copies.cloud->holds(QStringLiteral("/Work/attachments/small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);
    QVERIFY(copies.cloud->holds(QStringLiteral("/Work/attachments/empty.bin"), &bytes));
    QCOMPARE(bytes, QByteArray());
    status.clear();
    QVERIFY(scenario.sync(scenario.b()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("empty.bin"), &bytes));
    QCOMPARE(bytes, QByteArray());
}

void TestZAttachSync::failedDownloadAskedAgain_data()
{
    addCloudRows();
}

// The other copy cannot bring an attachment down, empty or not: its round
// does not say "Synced", and its next round asks for the files again and
// has them.
void TestZAttachSync::failedDownloadAskedAgain()
{
    QFETCH(QString, provider);
    Copies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    const QString uid = copies.boundWithNote();
    QVERIFY(!uid.isEmpty());
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("small.txt"), kSmall));
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("empty.bin"), QByteArray()));
    QVERIFY(scenario.settle(scenario.a()));
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));

    copies.cloud->failAttachmentDownloads(true);
    status.clear();
    scenario.sync(scenario.b());
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
    QByteArray bytes;
    QVERIFY(!attachmentHere(scenario.b(), QStringLiteral("small.txt"), &bytes));

    copies.cloud->failAttachmentDownloads(false);
    status.clear();
    QVERIFY(scenario.sync(scenario.b()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("empty.bin"), &bytes));
    QCOMPARE(bytes, QByteArray());
}

void TestZAttachSync::attachmentNotWholeAskedAgain_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("fault");
    for (const char* provider : {"Dropbox", "Box", "BaiduPCS"}) {
        QTest::addRow("%s, gzip coding cut short", provider)
            << QString::fromLatin1(provider) << int(ZFakeHttpFault::GzipCutBody);
        QTest::addRow("%s, no length, connection closed early", provider)
            << QString::fromLatin1(provider) << int(ZFakeHttpFault::UnannouncedCutBody);
        QTest::addRow("%s, another size than listed", provider)
            << QString::fromLatin1(provider) << int(ZFakeHttpFault::LongerBody);
    }
    // The one listing that tells a digest.
    QTest::newRow("BaiduPCS, other bytes than listed, of its size") << "BaiduPCS" << int(ZFakeHttpFault::GarbageBody);
}

// The other copy's download of an attachment ends as if whole but is not
// (a coded body cut short, a body of no length cut by the closed
// connection, another size or other bytes than the cloud lists): the file
// is not placed and the round does not say "Synced"; once the cloud gives
// it whole, the next round has it and says "Synced".
void TestZAttachSync::attachmentNotWholeAskedAgain()
{
    QFETCH(QString, provider);
    QFETCH(int, fault);
    Copies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    const QString uid = copies.boundWithNote();
    QVERIFY(!uid.isEmpty());
    QByteArray report;
    for (int i = 0; i < 300; ++i)
        report += "line " + QByteArray::number(i) + " of the report\n";
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("report.txt"), report));
    QVERIFY(scenario.settle(scenario.a()));
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));

    copies.cloud->faultAttachmentDownloads(ZFakeHttpFault(fault));
    QByteArray bytes;
    for (int round = 0; round < 2; ++round) {
        status.clear();
        scenario.sync(scenario.b());
        failedAllAlong(status);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!attachmentHere(scenario.b(), QStringLiteral("report.txt"), &bytes));
    }

    copies.cloud->faultAttachmentDownloads(ZFakeHttpFault::None);
    status.clear();
    QVERIFY(scenario.sync(scenario.b()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    QVERIFY(attachmentHere(scenario.b(), QStringLiteral("report.txt"), &bytes));
    QCOMPARE(bytes, report);
    QCOMPARE(scenario.differences(), QStringList());
}

// The other copy takes the cloud's full version and Cancel Sync stops the
// downloads of its attachments: the next round asks for the files and has
// them.
void TestZAttachSync::cancelledDownloadAskedAgain()
{
    Copies copies(QStringLiteral("Folder"));
    ZSyncScenario& scenario = copies.scenario;
    const QString uid = copies.boundWithNote();
    QVERIFY(!uid.isEmpty());
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("small.txt"), kSmall));
    QVERIFY(attach(scenario.a(), uid, QStringLiteral("empty.bin"), QByteArray()));
    QVERIFY(scenario.settle(scenario.a()));
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(scenario.a()->cloudStorage()->uploadFullForce(), 0);
    QVERIFY(scenario.settle(scenario.a()));

    ZNoteStore* b = scenario.b();
    QCOMPARE(b->cloudStorage()->downloadFull(), 0);
    b->cancelSync();
    QVERIFY(scenario.settle(b));
    QByteArray bytes;
    QVERIFY(!attachmentHere(b, QStringLiteral("small.txt"), &bytes));

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(scenario.sync(b));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    QVERIFY(attachmentHere(b, QStringLiteral("small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);
    QVERIFY(attachmentHere(b, QStringLiteral("empty.bin"), &bytes));
    QCOMPARE(bytes, QByteArray());
}

void TestZAttachSync::failedDownloadAskedAfterRestart_data()
{
    addCloudRows();
}

// A copy cannot bring an attachment down and is closed: opened again (a new
// store object over its folder), its rounds still ask for the file and say
// "Sync failed" while the cloud refuses it, then "Synced" with the file.
void TestZAttachSync::failedDownloadAskedAfterRestart()
{
    QFETCH(QString, provider);
    Copies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    const QString uid = copies.boundWithNote();
    QVERIFY(!uid.isEmpty());
    QVERIFY(attach(scenario.b(), uid, QStringLiteral("small.txt"), kSmall));
    QVERIFY(scenario.settle(scenario.b()));
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(scenario.sync(scenario.b()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));

    copies.cloud->failAttachmentDownloads(true);
    status.clear();
    scenario.sync(scenario.a());
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
    QVERIFY(scenario.reopenA(copies.forA.data()));
    QByteArray bytes;
    for (int round = 0; round < 2; ++round) {
        status.clear();
        scenario.sync(scenario.a());
        QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
        QVERIFY(!attachmentHere(scenario.a(), QStringLiteral("small.txt"), &bytes));
    }

    QVERIFY(scenario.reopenA(copies.forA.data()));
    copies.cloud->failAttachmentDownloads(false);
    status.clear();
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    QVERIFY(attachmentHere(scenario.a(), QStringLiteral("small.txt"), &bytes));
    QCOMPARE(bytes, kSmall);
    status.clear();
    QVERIFY(scenario.sync(scenario.a()));
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
}

void TestZAttachSync::sameNameDifferentFiles_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("name");
    const QString report = QStringLiteral("report.txt");
    for (const char* provider : {"Folder", "Dropbox", "Box", "BaiduPCS"}) {
        const QString name = QString::fromLatin1(provider);
        QTest::addRow("%s, A's file in the cloud first", provider) << name << int(SameName::CloudFirst) << report;
        QTest::addRow("%s, B's file on A first", provider) << name << int(SameName::HereFirst) << report;
        QTest::addRow("%s, B's file sent over A's", provider) << name << int(SameName::SentOver) << report;
    }
    // 254 bytes of UTF-8: "<stem>_1.txt" would be 256, over what a file
    // system allows.
    const QString longName = QString(QChar(0xe4)).repeated(125) + QStringLiteral(".txt");
    for (const char* provider : {"Folder", "Dropbox"}) {
        const QString name = QString::fromLatin1(provider);
        QTest::addRow("%s, 254-byte name, A's file in the cloud first", provider)
            << name << int(SameName::CloudFirst) << longName;
        QTest::addRow("%s, 254-byte name, B's file on A first", provider)
            << name << int(SameName::HereFirst) << longName;
    }
}

// A attaches its report.txt (or a file of a name as long as a file system
// allows) to one note, B another file of that name (as long) to another. B's upload finds A's file in the cloud; or A's file has not gone
// up yet when B's comes down to A; or B's file went up over A's unasked (a
// copy that did not look first, or both sending at once). After the rounds
// each note opens its own bytes on both copies, and A's file is A's bytes
// still.
void TestZAttachSync::sameNameDifferentFiles()
{
    QFETCH(QString, provider);
    QFETCH(int, order);
    QFETCH(QString, name);
    const bool ownSentLate = order == int(SameName::HereFirst);
    Copies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok() && scenario.bind(copies.forA.data(), copies.forB.data()));
    const QString alpha = scenario.addNoteOnBoth(QStringLiteral("Alpha"), QStringLiteral("<p>a</p>"));
    const QString beta = scenario.addNoteOnBoth(QStringLiteral("Beta"), QStringLiteral("<p>b</p>"));
    QVERIFY(!alpha.isEmpty() && !beta.isEmpty());
    const QByteArray ofA("the report of copy A\n");
    const QByteArray ofB("the report of copy B\n");
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(attach(a, alpha, name, ofA, !ownSentLate));
    QVERIFY(scenario.settle(a));
    QVERIFY(attach(b, beta, name, ofB, order != int(SameName::SentOver)));
    QVERIFY(scenario.settle(b));
    if (order == int(SameName::SentOver)) {
        ZCloudTask over;
        over.type = ZCloudTask::Upload;
        over.localPath = b->getStoreRootPath() + QStringLiteral("/attachments/") + name;
        over.cloudPath = QStringLiteral("/Work/attachments");
        over.storage = copies.forB.data();
        QCOMPARE(over.execute(), 0);
    }
    if (ownSentLate) {
        QVERIFY(scenario.sync(b));
        scenario.sync(a);
        QCOMPARE(attachmentOf(a, alpha), ofA);
        QCOMPARE(attachmentOf(a, beta), ofB);
        a->addAttachFile(a->getStoreRootPath() + QStringLiteral("/attachments/") + name);
        QVERIFY(scenario.settle(a));
    }
    // Each copy takes what the other published and publishes what it
    // changed meanwhile; the last round of each changes nothing.
    for (int round = 0; round < 3; ++round) {
        for (ZNoteStore* store : {a, b}) {
            status.clear();
            scenario.sync(store);
        }
    }
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    status.clear();
    scenario.sync(a);
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
    for (ZNoteStore* store : {a, b}) {
        QCOMPARE(attachmentOf(store, alpha), ofA);
        QCOMPARE(attachmentOf(store, beta), ofB);
    }
    QCOMPARE(scenario.differences(), QStringList());
}

void TestZAttachSync::killWhileTakingFreeName_data()
{
    QTest::addColumn<QString>("step");
    for (const char* step : {"attach-copied", "attach-logged", "attach-relinked"})
        QTest::addRow("%s", step) << QString::fromLatin1(step);
}

// A's upload of its report.txt waits (the cloud refused it) while B's file
// of that name goes up; A's next round, which moves A's file to a free name,
// is killed at each step. After the next start the rounds of both copies
// end "Synced" and each note opens its own bytes on both.
void TestZAttachSync::killWhileTakingFreeName()
{
    QFETCH(QString, step);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    const QString& name = copies.name;
    copies.forA.addFailingPath(QStringLiteral("/Work/attachments"));
    QVERIFY(attach(scenario.a(), copies.alpha, name, copies.ofA));
    QVERIFY(scenario.settle(scenario.a()));
    copies.forA.clearFailingPaths();
    QVERIFY(attach(scenario.b(), copies.beta, name, copies.ofB));
    QVERIFY(scenario.settle(scenario.b()));
    QVERIFY(scenario.sync(scenario.b()));

    copies.killAndRest(step, copies.ofA);
}

void TestZAttachSync::killBeforeAttachmentsCome_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("ownHere");
    QTest::newRow("listed, no file of the name here") << "attachments-awaited" << false;
    QTest::newRow("listed, another file of the name here") << "attachments-awaited" << true;
    QTest::newRow("rows in, not listed yet") << "patches-replayed" << false;
}

// B's report.txt comes to A with B's published rows; A's round is killed
// once the rows are in and before the file came, with the file listed as
// awaited or not yet. After the next start A's rounds bring the file, under
// a free name when A holds another file of that name (attached here and not
// sent yet); both copies end "Synced" and each note opens its own bytes on
// both.
void TestZAttachSync::killBeforeAttachmentsCome()
{
    QFETCH(QString, step);
    QFETCH(bool, ownHere);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    const QString& name = copies.name;
    if (ownHere)
        QVERIFY(attach(scenario.a(), copies.alpha, name, copies.ofA, false));
    copies.reportFromB();
    QVERIFY(!QTest::currentTestFailed());

    copies.killAndRest(step, ownHere ? copies.ofA : QByteArray());
}

// What the cloud does about a file gone from a copy.
enum class GoneFile { InCloud, NotInCloud, NoAnswer };

void TestZAttachSync::missingFileFetched_data()
{
    QTest::addColumn<int>("cloud");
    QTest::addColumn<bool>("listed");
    for (const bool listed : {false, true}) {
        const char* list = listed ? "listed as still to come" : "listed nowhere";
        QTest::addRow("the cloud holds it, %s", list) << int(GoneFile::InCloud) << listed;
        QTest::addRow("the cloud holds none, %s", list) << int(GoneFile::NotInCloud) << listed;
        QTest::addRow("the cloud does not answer, %s", list) << int(GoneFile::NoAnswer) << listed;
    }
}

// Beta's report.txt, attached on B, is gone from A's attachments folder,
// listed nowhere or in A's list of files still to come (as a download that
// failed leaves it). A's rounds fetch it and say "Synced"; when the cloud
// holds no file of it either, they say "Synced" and which attachment is
// missing, and it stays listed; when the cloud does not answer, they fail.
// Once the cloud gives the file, the next round has it and lists it no
// more.
void TestZAttachSync::missingFileFetched()
{
    QFETCH(int, cloud);
    QFETCH(bool, listed);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    ZNoteStore* a = scenario.a();
    copies.reportFromB();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(scenario.sync(a));
    QCOMPARE(attachmentOf(a, copies.beta), copies.ofB);
    QVERIFY(QFile::remove(a->getStoreRootPath() + QStringLiteral("/attachments/") + copies.name));
    const QString inCloud = copies.cloudDir.path() + QStringLiteral("/Work/attachments/") + copies.name;
    const QString away = copies.dir.filePath(QStringLiteral("away"));
    if (cloud == int(GoneFile::NotInCloud))
        QVERIFY(QFile::rename(inCloud, away));
    if (cloud == int(GoneFile::NoAnswer))
        copies.forA.addFailingPath(QStringLiteral("/Work/attachments"));
    const QString list = a->getStoreRootPath() + QStringLiteral("/logs/pendingattachments.txt");
    auto stillListed = [&]() {
        QFile file(list);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(copies.name.toUtf8() + '\t');
    };
    if (listed) {
        const QList<ZExtData*> records = a->queryExtDataBySrc(copies.beta, ZEXTDATA_ATTACHMENT);
        QCOMPARE(records.size(), 1);
        const QByteArray line = copies.name.toUtf8() + '\t' + records.first()->getUid().toLatin1() + '\n';
        qDeleteAll(records);
        QVERIFY(QDir().mkpath(QFileInfo(list).absolutePath()));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(line), qint64(line.size()));
    }

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    for (int round = 0; round < 2; ++round) {
        status.clear();
        scenario.sync(a);
        QVERIFY(!status.isEmpty());
        const QString told = status.last().at(0).toString();
        if (cloud == int(GoneFile::NoAnswer)) {
            QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
            continue;
        }
        QCOMPARE(lastLevel(status), int(ZcsManager::StatusDone));
        if (cloud == int(GoneFile::InCloud))
            QCOMPARE(told, QStringLiteral("Synced"));
        else
            QVERIFY2(told.startsWith(QLatin1String("Synced. The attachment \"report.txt\" of the note \"Beta\"")),
                     qPrintable(told));
    }
    QCOMPARE(attachmentOf(a, copies.beta), cloud == int(GoneFile::InCloud) ? copies.ofB : QByteArray());
    if (listed)
        QCOMPARE(stillListed(), cloud != int(GoneFile::InCloud));

    if (cloud == int(GoneFile::NotInCloud))
        QVERIFY(QFile::rename(away, inCloud));
    copies.forA.clearFailingPaths();
    status.clear();
    QVERIFY(scenario.sync(a));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
    QCOMPARE(attachmentOf(a, copies.beta), copies.ofB);
    QVERIFY(!stillListed());
}

void TestZAttachSync::hostilePendingList_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("an endless line") << "endless";
    QTest::newRow("many lines") << "many";
    QTest::newRow("names leading out of the folder") << "paths";
}

// A's list of attachment files still to come is written by another hand:
// one line without end (a sparse file of 512 MB), two million names, or
// names that lead out of the attachments folder, one of them named by a
// record of A. A's round, run in a child whose memory may grow by 256 MB
// only, ends by itself; the rounds after it say "Synced", B's report is on
// A, and no file beside the attachments folder came or went.
void TestZAttachSync::hostilePendingList()
{
    QFETCH(QString, content);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    copies.reportFromB();
    QVERIFY(!QTest::currentTestFailed());
    const QString root = scenario.a()->getStoreRootPath();
    ZExtData dots;
    dots.setType(ZEXTDATA_ATTACHMENT);
    dots.setName(QStringLiteral("parent"));
    dots.setSrc(copies.alpha);
    dots.setDest(QStringLiteral("note://") + ZNote::noteResourceHost() + QStringLiteral("/attachments/.."));
    QVERIFY(scenario.a()->insertExtData(&dots));

    QVERIFY(QDir().mkpath(root + QStringLiteral("/logs")));
    QFile list(root + QStringLiteral("/logs/pendingattachments.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    if (content == QLatin1String("endless")) {
        QVERIFY(list.resize(qint64(512) << 20));
    } else if (content == QLatin1String("many")) {
        QByteArray lines;
        for (int i = 0; i < 2000000; ++i) {
            lines += "waiting-" + QByteArray::number(i) + ".txt\t" + dots.getUid().toLatin1() + '\n';
            if (lines.size() > (1 << 20)) {
                QCOMPARE(list.write(lines), qint64(lines.size()));
                lines.clear();
            }
        }
        QCOMPARE(list.write(lines), qint64(lines.size()));
    } else {
        const QByteArray uid = dots.getUid().toLatin1();
        QVERIFY(list.write("..\t" + uid + "\n../" + copies.name.toLatin1() + "\t" + uid + "\n.\t\n/etc/passwd\t\n"
                           "notes/x.znf\t" + uid + "\n") > 0);
    }
    list.close();
    const QStringList beside = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    roundOfAInChild(scenario, copies.cloudDir.path(),
                    {{QString::fromLatin1(kGrowthLimit), QStringLiteral("256")},
                     {QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1")}},
                    0);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(scenario.reopenA(&copies.forA));
    roundsToRest(scenario);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(attachmentOf(scenario.a(), copies.beta), copies.ofB);
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), beside);
}

void TestZAttachSync::keptListsNeverWrittenThroughALink_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("notes changed here") << "dirtynotes.txt";
    QTest::newRow("attachments still to come") << "pendingattachments.txt";
    QTest::newRow("archives awaited") << "awaited-archives";
}

// A list A keeps in its logs folder is a link to a file outside the store.
// B attaches its report to Beta and edits Beta; A types into Alpha and its
// round cannot bring B's files down, so A lists the note changed here, the
// attachment still to come and the archive awaited. The file outside is
// never written; the save succeeds, and once the cloud gives the files the
// rounds come to rest with A's text on B and B's files on A.
void TestZAttachSync::keptListsNeverWrittenThroughALink()
{
    QFETCH(QString, list);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    const QString outside = copies.dir.filePath(QStringLiteral("outside.txt"));
    const QByteArray outsideBytes("a file of the user's, beside the store: /home/me/notes.txt\n");
    {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(outsideBytes), qint64(outsideBytes.size()));
    }
    const QString logs = a->getStoreRootPath() + QStringLiteral("/logs");
    QVERIFY(QDir().mkpath(logs));
    QFile::remove(logs + QLatin1Char('/') + list);
    QVERIFY(QFile::link(outside, logs + QLatin1Char('/') + list));
    auto outsideHolds = [&]() {
        QFile file(outside);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };

    QVERIFY(attach(b, copies.beta, copies.name, copies.ofB));
    QVERIFY(ZSyncScenario::editNote(b, copies.beta, QStringLiteral("<p>b, edited on B</p>")));
    QVERIFY(scenario.settle(b));
    QVERIFY(scenario.sync(b));

    QVERIFY(ZSyncScenario::editNote(a, copies.alpha, QStringLiteral("<p>typed on A</p>")));
    QVERIFY(a->cloudStorage()->dirtyNoteList().contains(copies.alpha));
    copies.forA.addFailingPath(QStringLiteral("/Work/attachments"));
    copies.forA.addFailingPath(QStringLiteral("/Work/notes/") + copies.beta + QStringLiteral(".znf"));
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    scenario.sync(a);
    QCOMPARE(lastLevel(status), int(ZcsManager::StatusFailed));
    QCOMPARE(outsideHolds(), outsideBytes);

    copies.forA.clearFailingPaths();
    roundsToRest(scenario);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(outsideHolds(), outsideBytes);
    QVERIFY(QFileInfo(outside).isFile());
    QVERIFY(scenario.bodyOf(b, copies.alpha).contains(QLatin1String("typed on A")));
    QVERIFY(scenario.bodyOf(a, copies.beta).contains(QLatin1String("edited on B")));
    QCOMPARE(attachmentOf(a, copies.beta), copies.ofB);
    QCOMPARE(scenario.differences(), QStringList());
}

// What a link in the store leads to: nowhere (a file that is not there), a
// file of the user's or a folder of the user's holding one.
enum class LinkTo { Nowhere, File, Folder };

void TestZAttachSync::storeFilesNeverWrittenThroughALink_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place"); // in A's store; %1 and %2 stand for version numbers
    QTest::addColumn<int>("to");

    const auto rows = [](const char* road, const char* place, std::initializer_list<LinkTo> targets) {
        for (const LinkTo to : targets) {
            const char* what = to == LinkTo::Nowhere ? "nowhere" : to == LinkTo::File ? "a file" : "a folder";
            QTest::addRow("%s, %s to %s", road, place, what)
                << QString::fromLatin1(road) << QString::fromLatin1(place) << int(to);
        }
    };
    // B's report comes to A: into its name, or beside A's own file of that
    // name under a free name; downloads go to a folder of their own first.
    rows("attachment comes", "attachments/report.txt", {LinkTo::Nowhere, LinkTo::File});
    rows("attachment comes beside one here", "attachments/report_1.txt", {LinkTo::Nowhere, LinkTo::File});
    rows("attachment comes", "cache/incoming-%1", {LinkTo::Folder});
    // A's edit goes out: the journal's patch, the version's folder and the
    // version's transaction log.
    rows("edit goes out", "cache/%1.%2", {LinkTo::Nowhere, LinkTo::File});
    rows("edit goes out", "cache/%1.%2-journal", {LinkTo::Nowhere, LinkTo::File});
    rows("edit goes out", "cache/out-%1", {LinkTo::Folder});
    rows("edit goes out", "cache/%1.log", {LinkTo::Nowhere, LinkTo::File});
    // A forces its version up: the full version's archive, its folder and
    // what the folder holds until it is published.
    rows("forced upload", "revisions/%1.zip", {LinkTo::Nowhere, LinkTo::File});
    rows("forced upload", "cache/out-%1", {LinkTo::Folder});
    rows("forced upload", "cache/out-%1/pending.json", {LinkTo::Nowhere, LinkTo::File});
    rows("forced upload", "cache/out-%1/summary.json", {LinkTo::Nowhere, LinkTo::File});
    // A's forced version does not go up, and B publishes the number it
    // took: A notes that the cloud's full version is due.
    rows("forced upload overtaken", "cache/fullversion.due", {LinkTo::Nowhere, LinkTo::File});
}

// A link stands in A's store at a name the store writes on a road, leading
// nowhere, to a file or to a folder of the user's. The road replaces the
// link (never what it leads to): the user's file or folder stays byte for
// byte, a file that was not there is not made, the rounds of both copies
// come to rest with what the road carried on both, and the copies are
// equal.
void TestZAttachSync::storeFilesNeverWrittenThroughALink()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(int, to);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    const QString root = a->getStoreRootPath();

    // The user's things beside the store: a zip archive (an archive the
    // store would add to) and a folder with a file in it.
    const QString outside = copies.dir.filePath(QStringLiteral("users"));
    const QByteArray userBytes("a file of the user's: /home/me/notes.txt\n");
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/folder")));
    QVERIFY(ZZipEngine::appendContentToArchive(outside + QStringLiteral("/file.zip"), userBytes,
                                               QStringLiteral("notes.txt")));
    {
        QFile out(outside + QStringLiteral("/folder/kept.txt"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(userBytes), qint64(userBytes.size()));
    }
    const QString target = to == int(LinkTo::Nowhere) ? outside + QStringLiteral("/not-there")
                           : to == int(LinkTo::File) ? outside + QStringLiteral("/file.zip")
                                                     : outside + QStringLiteral("/folder");
    const auto usersThings = [&]() {
        QStringList things;
        QDirIterator it(outside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            things << path.mid(outside.size()) + QLatin1Char(' ')
                          + (it.fileInfo().isDir() ? QStringLiteral("<folder>")
                                                   : QString::fromLatin1(file.open(QIODevice::ReadOnly)
                                                                             ? file.readAll().toHex()
                                                                             : QByteArray("<unread>")));
        }
        things.sort();
        return things;
    };
    const QStringList before = usersThings();

    // Links at every name the road may take: version numbers are those of
    // the first rounds.
    QStringList names;
    for (int first = 1; first <= 12; ++first) {
        if (!place.contains(QLatin1String("%2"))) {
            names << place.arg(first);
            continue;
        }
        for (int second = first + 1; second <= 12; ++second)
            names << place.arg(first).arg(second);
    }
    names.removeDuplicates();
    const auto plantLinks = [&]() {
        for (const QString& name : qAsConst(names)) {
            const QString link = root + QLatin1Char('/') + name;
            QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
            QVERIFY2(QFile::link(target, link), qPrintable(link));
        }
    };
    // The links stand from the start of the road, or once what it starts
    // from is there.
    const bool overtaken = road == QLatin1String("forced upload overtaken");
    if (!overtaken)
        plantLinks();
    QVERIFY(!QTest::currentTestFailed());

    if (road.startsWith(QLatin1String("attachment comes"))) {
        if (road.endsWith(QLatin1String("beside one here")))
            QVERIFY(attach(a, copies.alpha, copies.name, copies.ofA, false));
        copies.reportFromB();
        QVERIFY(!QTest::currentTestFailed());
    } else if (road == QLatin1String("edit goes out")) {
        QVERIFY(ZSyncScenario::editNote(a, copies.alpha, QStringLiteral("<p>typed on A</p>")));
    } else if (road == QLatin1String("forced upload")) {
        QVERIFY(ZSyncScenario::editNote(a, copies.alpha, QStringLiteral("<p>typed on A</p>")));
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
    } else {
        // A full version in the cloud to come back to.
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.sync(a));
        plantLinks();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(ZSyncScenario::editNote(a, copies.alpha, QStringLiteral("<p>typed on A</p>")));
        const QString revisions = copies.cloudDir.path() + QStringLiteral("/Work/revisions");
        const auto cloudVersion = [&]() {
            QFile summary(revisions + QStringLiteral("/summary.json"));
            bool ok = false;
            return summary.open(QIODevice::ReadOnly)
                       ? ZJsonParser::parse(QString::fromUtf8(summary.readAll()), ok).toMap().value("lastVer").toUInt()
                       : 0u;
        };
        copies.forA.addFailingPath(QStringLiteral("/Work/revisions/%1.zip").arg(cloudVersion() + 1));
        QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(scenario.settle(a));
        copies.forA.clearFailingPaths();
        QVERIFY(ZSyncScenario::addNote(b, QStringLiteral("from B"), QStringLiteral("<p>typed on B</p>")));
        QVERIFY(scenario.sync(b));
        QCOMPARE(QString::number(cloudVersion()), a->getSetting(QStringLiteral("store_ver")));
    }
    roundsToRest(scenario);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(usersThings(), before);
    if (road.startsWith(QLatin1String("attachment comes"))) {
        QCOMPARE(attachmentOf(a, copies.beta), copies.ofB);
        if (road.endsWith(QLatin1String("beside one here")))
            QCOMPARE(attachmentOf(a, copies.alpha), copies.ofA);
    } else {
        QVERIFY(scenario.bodyOf(b, copies.alpha).contains(QLatin1String("typed on A")));
    }
    QCOMPARE(scenario.differences(), QStringList());
}

void TestZAttachSync::archiveThatIsNoFileNeverSynced_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("edit goes out") << false;
    QTest::newRow("forced upload") << true;
}

// A note made on A has a link in the place of its archive that leads to no
// file (the file it led to is gone). A's save of it is refused, and A's
// rounds (or its forced upload) fail and say which note, sending nothing:
// no version names an archive B would never get, and B's rounds say
// "Synced". Once the file is back where the link leads, both copies come
// to rest with the note on both.
void TestZAttachSync::archiveThatIsNoFileNeverSynced()
{
    QFETCH(bool, forced);
    ReportCopies copies;
    copies.start();
    QVERIFY(!QTest::currentTestFailed());
    ZSyncScenario& scenario = copies.scenario;
    ZNote* gamma = ZSyncScenario::addNote(scenario.a(), QStringLiteral("Gamma"), QStringLiteral("<p>gamma</p>"));
    QVERIFY(gamma);
    const QString uid = gamma->getUid();
    const QString archive = scenario.a()->noteArchivePath(uid);
    const QString away = copies.dir.filePath(QStringLiteral("away.znf"));
    const QString kept = copies.dir.filePath(QStringLiteral("kept.znf"));
    QVERIFY(QFile::copy(archive, kept));
    QVERIFY(QFile::rename(archive, away));
    QVERIFY(QFile::link(away, archive));
    QVERIFY(QFile::remove(away));
    QVERIFY(!ZSyncScenario::editNote(scenario.a(), uid, QStringLiteral("<p>gamma, edited</p>")));

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    for (int round = 0; round < 2; ++round) {
        status.clear();
        if (forced) {
            scenario.a()->cloudStorage()->uploadFullForce();
            QVERIFY(scenario.settle(scenario.a()));
        } else {
            scenario.sync(scenario.a());
        }
        failedAllAlong(status);
        QVERIFY(!QTest::currentTestFailed());
        const QString told = status.last().at(0).toString();
        QVERIFY2(told.contains(QLatin1String("\"Gamma\"")) && told.contains(QLatin1String("link")), qPrintable(told));
    }
    QVERIFY(QFileInfo(archive).isSymLink());
    QVERIFY(!QFileInfo::exists(away));

    // B, on its own, is at rest and knows nothing of the note.
    scenario.closeA();
    for (int round = 0; round < 2; ++round) {
        status.clear();
        QVERIFY(scenario.sync(scenario.b()));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
    }
    QVERIFY(!scenario.notesOf(scenario.b()).join(QLatin1Char('\n')).contains(QLatin1String("Gamma")));

    QVERIFY(QFile::copy(kept, away));
    QVERIFY(scenario.reopenA(&copies.forA));
    roundsToRest(scenario);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(scenario.bodyOf(scenario.b(), uid), QStringLiteral("<p>gamma</p>"));
    QCOMPARE(scenario.differences(), QStringList());
}

// Child mode: one round of the store against a folder storage, run until
// nothing of it is left running; 0 when it ended by itself.
static int runRound(const QString& appDir, const QString& file, const QString& cloudRoot)
{
    const int growth = qEnvironmentVariableIntValue(kGrowthLimit);
    if (growth > 0) {
        // The script engine sets its memory aside once, at its first use.
        QScriptEngine().evaluate(QStringLiteral("1"));
        if (!limitDataGrowth(growth))
            return 4;
    }
    ZAppSettings::setAppDirPath(appDir);
    ZCloudStorage::registerMetaTypes();
    ZDirCloudStorage storage(cloudRoot);
    return ZSyncScenario::runInChild(file, &storage, [&](ZNoteStoreCStorage* cs) {
        cs->syncAll();
    });
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--round") == 0)
        return runRound(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    TestZAttachSync test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zattachsync.moc"
