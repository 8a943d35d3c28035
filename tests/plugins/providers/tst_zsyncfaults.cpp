#include "baidufake.h"
#include "filesizelimit.h"
#include "boxfake.h"
#include "dropboxfake.h"
#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcloudstoragestat.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsbaidu.h"
#include "zcsbox.h"
#include "zcsdropbox.h"
#include "zcsmanager.h"
#include "zjsonparser.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(ZFakeHttpFault)

namespace {

// Inactivity time-out of the providers in this test, and how late a slow
// reply comes: well past it.
const int kTimeOutMsecs = 800;
const int kSlowMsecs = 2000;

// One provider's fake with what the fault table needs of it: storages for
// the two copies, which requests carry file content up or down, and the
// files of the store's cloud folder as the service holds them.
class FakeCloud
{
public:
    virtual ~FakeCloud() = default;
    virtual ZFakeHttpServer& server() = 0;
    virtual ZCloudStorage* newStorage(const QString& machine) = 0;
    virtual bool isUpload(const ZFakeHttpRequest& request) const = 0;
    virtual bool isDownload(const ZFakeHttpRequest& request) const = 0;
    // An upload of the existing file at path ("/Work/...").
    virtual bool isUploadOf(const ZFakeHttpRequest& request, const QString& path) const = 0;
    // A listing of the store's revisions folder.
    virtual bool isRevisionsListing(const ZFakeHttpRequest& request) const = 0;
    // A listing of the store's notes folder.
    virtual bool isNotesListing(const ZFakeHttpRequest& request) const = 0;
    // A file below the cloud folders the sync uses ("/Work/...").
    virtual QByteArray file(const QString& path) const = 0;
    // Takes that file away, as if lost at the service.
    virtual void remove(const QString& path) = 0;
    // Puts a file into an existing folder, as if it had been sent up.
    virtual void put(const QString& path, const QByteArray& data) = 0;

    // The version the cloud's summary names, 0 without a readable one.
    uint version() const
    {
        bool ok = false;
        const QVariantMap summary =
            ZJsonParser::parse(QString::fromUtf8(file(QStringLiteral("/Work/revisions/summary.json"))), ok).toMap();
        return ok ? summary.value(QStringLiteral("lastVer")).toUInt() : 0;
    }
};

// The part every provider's fake shares: the provider's settings point at
// it, and it has one server.
template <typename Fake>
class CloudOf : public FakeCloud
{
public:
    CloudOf() { fake.pointSettingsHere(); }
    ZFakeHttpServer& server() override { return fake.server; }
    Fake fake;
};

class BoxCloud : public CloudOf<BoxFake>
{
public:
    ZCloudStorage* newStorage(const QString& machine) override
    {
        auto* box = new ZCSBox;
        const QPair<QString, QString> tokens = fake.issueTokens();
        box->setUserToken(tokens.first);
        box->setUserRefreshToken(tokens.second);
        // Apart in the one process's account registry, each with its own
        // single-use refresh token.
        box->setUserUid(machine);
        return box;
    }
    bool isUpload(const ZFakeHttpRequest& request) const override
    {
        return request.path.startsWith(QLatin1String("/upload/"));
    }
    bool isDownload(const ZFakeHttpRequest& request) const override
    {
        return request.method == "GET"
               && ((request.path.startsWith(QLatin1String("/api/2.0/files/")) && request.path.endsWith(QLatin1String("/content")))
                   || request.path.startsWith(QLatin1String("/dl/")));
    }
    bool isUploadOf(const ZFakeHttpRequest& request, const QString& path) const override
    {
        const QString id = fake.idOf(QStringLiteral("/TolvarNote") + path);
        return isUpload(request) && !id.isEmpty() && request.path.contains(QStringLiteral("/files/%1/").arg(id));
    }
    bool isRevisionsListing(const ZFakeHttpRequest& request) const override
    {
        const QString id = fake.idOf(QStringLiteral("/TolvarNote/Work/revisions"));
        return request.path == QStringLiteral("/api/2.0/folders/%1/items").arg(id);
    }
    bool isNotesListing(const ZFakeHttpRequest& request) const override
    {
        return request.path == notesListingPath();
    }
    // Every later page of the revisions listing comes back empty, its
    // total as before: a listing the service did not finish.
    void leaveRevisionsListingsUnfinished()
    {
        const QString id = fake.idOf(QStringLiteral("/TolvarNote/Work/revisions"));
        server().route("GET", QStringLiteral("/api/2.0/folders/%1/items").arg(id), [this](const ZFakeHttpRequest& r) {
            ZFakeHttpResponse page = fake.answer(r);
            QJsonObject object = QJsonDocument::fromJson(page.body).object();
            object.insert(QStringLiteral("entries"), QJsonArray());
            page.body = QJsonDocument(object).toJson();
            return page;
        });
    }
    QString notesListingPath() const
    {
        return QStringLiteral("/api/2.0/folders/%1/items").arg(fake.idOf(QStringLiteral("/TolvarNote/Work/notes")));
    }
    QByteArray file(const QString& path) const override
    {
        return fake.items.value(fake.idOf(QStringLiteral("/TolvarNote") + path)).data;
    }
    void remove(const QString& path) override { fake.items.remove(fake.idOf(QStringLiteral("/TolvarNote") + path)); }
    void put(const QString& path, const QByteArray& data) override
    {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        fake.add(QStringLiteral("file"), path.mid(slash + 1), fake.idOf(QStringLiteral("/TolvarNote") + path.left(slash)), data);
    }
};

class DropboxCloud : public CloudOf<DropboxFake>
{
public:
    ZCloudStorage* newStorage(const QString&) override
    {
        auto* dropbox = new ZcsDropbox;
        dropbox->setUserToken(QStringLiteral("at"));
        dropbox->setUserSecret(QStringLiteral("as"));
        return dropbox;
    }
    bool isUpload(const ZFakeHttpRequest& request) const override
    {
        return request.path.startsWith(QLatin1String("/content/1/files_put/"));
    }
    bool isDownload(const ZFakeHttpRequest& request) const override
    {
        return request.method == "GET" && request.path.startsWith(QLatin1String("/content/1/files/"));
    }
    bool isUploadOf(const ZFakeHttpRequest& request, const QString& path) const override
    {
        return isUpload(request) && request.path.endsWith(path);
    }
    bool isRevisionsListing(const ZFakeHttpRequest& request) const override
    {
        return request.path == QLatin1String("/api/1/metadata/sandbox/Work/revisions");
    }
    bool isNotesListing(const ZFakeHttpRequest& request) const override
    {
        return request.path == QLatin1String("/api/1/metadata/sandbox/Work/notes");
    }
    QByteArray file(const QString& path) const override { return fake.nodes.value(path).data; }
    void remove(const QString& path) override { fake.nodes.remove(path); }
    void put(const QString& path, const QByteArray& data) override
    {
        DropboxFake::Node node;
        node.data = data;
        node.modified = QStringLiteral("Mon, 14 Dec 2026 09:00:00 +0000");
        fake.nodes.insert(path, node);
    }
};

class BaiduCloud : public CloudOf<BaiduFake>
{
public:
    ZCloudStorage* newStorage(const QString&) override
    {
        auto* baidu = new ZCSBaidu;
        baidu->setUserToken(BaiduFake::accessToken());
        return baidu;
    }
    bool isUpload(const ZFakeHttpRequest& request) const override
    {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("upload");
    }
    bool isDownload(const ZFakeHttpRequest& request) const override
    {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("download");
    }
    bool isUploadOf(const ZFakeHttpRequest& request, const QString& path) const override
    {
        return isUpload(request)
               && BaiduFake::clean(request.queryValue(QStringLiteral("path"))) == BaiduFake::folder() + path;
    }
    bool isRevisionsListing(const ZFakeHttpRequest& request) const override
    {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("list")
               && BaiduFake::clean(request.queryValue(QStringLiteral("path")))
                      == BaiduFake::folder() + QStringLiteral("/Work/revisions");
    }
    bool isNotesListing(const ZFakeHttpRequest& request) const override
    {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("list")
               && BaiduFake::clean(request.queryValue(QStringLiteral("path")))
                      == BaiduFake::folder() + QStringLiteral("/Work/notes");
    }
    QByteArray file(const QString& path) const override { return fake.nodes.value(BaiduFake::folder() + path).data; }
    void remove(const QString& path) override { fake.nodes.remove(BaiduFake::folder() + path); }
    void put(const QString& path, const QByteArray& data) override
    {
        fake.nodes.insert(BaiduFake::folder() + path, BaiduFake::Node{false, data});
    }
};

std::unique_ptr<FakeCloud> makeCloud(const QString& provider)
{
    if (provider == QLatin1String("Box"))
        return std::unique_ptr<FakeCloud>(new BoxCloud);
    if (provider == QLatin1String("Dropbox"))
        return std::unique_ptr<FakeCloud>(new DropboxCloud);
    return std::unique_ptr<FakeCloud>(new BaiduCloud);
}

// One row per provider fake, named after it.
void addProviderRows()
{
    QTest::addColumn<QString>("provider");
    for (const char* provider : {"Box", "Dropbox", "BaiduPCS"})
        QTest::addRow("%s", provider) << QString::fromLatin1(provider);
}

// Two copies of a store on one provider fake, each bound through a storage
// object of its own, in a folder that goes with them.
struct ProviderCopies
{
    explicit ProviderCopies(const QString& provider)
        : cloud(makeCloud(provider)),
          forA(cloud->newStorage(QStringLiteral("machine-a"))),
          forB(cloud->newStorage(QStringLiteral("machine-b"))),
          scenario(dir.filePath(QStringLiteral("copies")))
    {
    }
    bool bind() { return scenario.bind(forA.data(), forB.data()); }

    std::unique_ptr<FakeCloud> cloud;
    QScopedPointer<ZCloudStorage> forA;
    QScopedPointer<ZCloudStorage> forB;
    QTemporaryDir dir;
    ZSyncScenario scenario;
};

void setTimeOuts(int msecs)
{
    ZCSBox::MinTimeOutMSec = ZCSBox::MaxTimeOutMSec = msecs;
    ZcsDropbox::MinTimeOutMSec = ZcsDropbox::MaxTimeOutMSec = msecs;
    ZCSBaidu::MinTimeOutMSec = ZCSBaidu::MaxTimeOutMSec = msecs;
}

QByteArray archiveHere(ZNoteStore* store, const QString& uid)
{
    QFile file(store->noteArchivePath(uid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString archiveInCloud(const QString& uid)
{
    return QStringLiteral("/Work/notes/") + uid + QStringLiteral(".znf");
}

// Filler notes, made as one bulk run; their archives are put into the
// cloud as the check-in would have sent them.
void fillStore(ZNoteStore* store, FakeCloud* cloud, int filler)
{
    ZNoteStoreBulk bulk(store);
    for (int i = 0; i < filler; ++i) {
        ZNote* note = new ZNote;
        note->setStore(store);
        note->setName(QStringLiteral("filler %1").arg(i));
        note->setContentType(ZNOTE_TYPE_ZNF);
        note->setContent(QStringLiteral("<p>filler %1</p>").arg(i));
        QVERIFY(store->importNote(note, nullptr));
    }
    QVERIFY(bulk.commit());
    for (const QString& uid : store->cloudStorage()->dirtyNoteList()) {
        const QByteArray bytes = archiveHere(store, uid);
        QVERIFY(!bytes.isEmpty());
        cloud->put(archiveInCloud(uid), bytes);
    }
    store->cloudStorage()->clearDirtyNotes();
}

QStringList liveTitles(ZNoteStore* store)
{
    QStringList titles;
    for (ZNote* note : store->fetchNoteList(nullptr))
        titles << note->getName();
    titles.sort();
    return titles;
}

} // namespace

// Two copies of a store edit both sides and sync through a provider fake
// that fails while they do: both copies meet the fault in the same rounds,
// first on every upload, then on every download. Afterwards they converge,
// the cloud's version never goes down, and no round that failed a step or
// left changes unpublished reports "Synced".
class TestZSyncFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void roundInStepSendsNothing_data();
    void roundInStepSendsNothing();
    void lostArchiveSentAgain_data();
    void lostArchiveSentAgain();
    void lostArchivesOfAnyStore_data();
    void lostArchivesOfAnyStore();
    void lostArchiveAskFailing_data();
    void lostArchiveAskFailing();
    void lostArchiveUnderRefusedListing_data();
    void lostArchiveUnderRefusedListing();
    void faultsThenConverge_data();
    void faultsThenConverge();
    void firstSyncWhileListingFails_data();
    void firstSyncWhileListingFails();
    void unfinishedListingHoldsBackPendingFullUpload();
    void cutUploadReplyThenResend_data();
    void cutUploadReplyThenResend();
    void downloadOntoFullDisk_data();
    void downloadOntoFullDisk();
    void sameNoteEditedOnBoth_data();
    void sameNoteEditedOnBoth();
    void flakyRoundsKeepEveryWord_data();
    void flakyRoundsKeepEveryWord();
    void cleanupTestCase();

private:
    QTemporaryDir m_app;
    QMap<QString, QList<int>> m_rounds; // provider -> clean rounds to converge, per fault
};

void TestZSyncFaults::initTestCase()
{
    ZAppSettings::setAppDirPath(m_app.path());
    ZCloudStorage::registerMetaTypes();
}

void TestZSyncFaults::cleanup()
{
    ZcsManager::getInstance()->storages.clear();
    ZcsManager::getInstance()->accounts.clear();
    setTimeOuts(10000);
}

void TestZSyncFaults::roundInStepSendsNothing_data()
{
    addProviderRows();
}

// Copies in step with the cloud and unchanged: a round of each sends
// nothing up, whether or not the provider's listing tells the files' sizes,
// and ends on "Synced".
void TestZSyncFaults::roundInStepSendsNothing()
{
    QFETCH(QString, provider);
    ProviderCopies copies(provider);
    FakeCloud* cloud = copies.cloud.get();
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    scenario.startBothSides();
    if (QTest::currentTestFailed())
        return;
    const uint version = cloud->version();
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    for (ZNoteStore* store : {scenario.a(), scenario.b()}) {
        const int before = cloud->server().requests().size();
        status.clear();
        QVERIFY(scenario.sync(store));
        const QList<ZFakeHttpRequest> requests = cloud->server().requests();
        QStringList uploads;
        for (int i = before; i < requests.size(); ++i) {
            if (cloud->isUpload(requests.at(i)))
                uploads << QString::fromLatin1(requests.at(i).method) + QLatin1Char(' ') + requests.at(i).path;
        }
        QVERIFY2(uploads.isEmpty(), qPrintable(uploads.join(QStringLiteral(", "))));
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QVERIFY(scenario.atRest(store, version));
    }
    QCOMPARE(cloud->version(), version);
}

void TestZSyncFaults::lostArchiveSentAgain_data()
{
    addProviderRows();
}

// A note archive the service lost: the next round of a copy that holds it
// as its row names it sends it up again, on a listing with sizes or without.
void TestZSyncFaults::lostArchiveSentAgain()
{
    QFETCH(QString, provider);
    ProviderCopies copies(provider);
    FakeCloud* cloud = copies.cloud.get();
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    scenario.startBothSides();
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* a = scenario.a();
    QString uid;
    for (ZNote* note : a->fetchNoteList(nullptr)) {
        if (note->getName() == QLatin1String("first"))
            uid = note->getUid();
    }
    QVERIFY(!uid.isEmpty());
    const QString inCloud = QStringLiteral("/Work/notes/") + uid + QStringLiteral(".znf");
    QFile archive(a->noteArchivePath(uid));
    QVERIFY(archive.open(QIODevice::ReadOnly));
    const QByteArray held = archive.readAll();
    QVERIFY(!held.isEmpty());
    QCOMPARE(cloud->file(inCloud), held);
    cloud->remove(inCloud);
    QVERIFY(cloud->file(inCloud).isEmpty());

    QVERIFY(scenario.sync(a));
    QCOMPARE(cloud->file(inCloud), held);
}

void TestZSyncFaults::lostArchivesOfAnyStore_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("filler"); // notes besides the three the test loses
    for (const char* provider : {"Box", "Dropbox", "BaiduPCS"}) {
        QTest::addRow("%s, 3 notes", provider) << QString::fromLatin1(provider) << 0;
        // A notes listing this long may be one a provider cut short.
        QTest::addRow("%s, 1004 notes", provider) << QString::fromLatin1(provider) << 1001;
    }
}

// Three note archives the service lost, in a small store and in one whose
// notes listing is long enough to be one a provider cut short. The copy's
// next rounds send up again the one whose archive here is its row's; one
// here older than its row, or damaged, is never sent up as the row's.
void TestZSyncFaults::lostArchivesOfAnyStore()
{
    QFETCH(QString, provider);
    QFETCH(int, filler);
    ProviderCopies copies(provider);
    FakeCloud* cloud = copies.cloud.get();
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    ZNoteStore* a = scenario.a();
    auto archiveOf = [a](const QString& uid) { return archiveHere(a, uid); };
    auto inCloud = [](const QString& uid) { return archiveInCloud(uid); };
    if (filler > 0) {
        fillStore(a, cloud, filler);
        if (QTest::currentTestFailed())
            return;
    }
    ZNote* kept = scenario.addNote(a, QStringLiteral("kept"), QStringLiteral("<p>kept here</p>"));
    ZNote* older = scenario.addNote(a, QStringLiteral("older"), QStringLiteral("<p>first text</p>"));
    ZNote* damaged = scenario.addNote(a, QStringLiteral("damaged"), QStringLiteral("<p>damaged here</p>"));
    QVERIFY(kept && older && damaged);
    const QString keptUid = kept->getUid();
    const QString olderUid = older->getUid();
    const QString damagedUid = damaged->getUid();
    const QByteArray firstText = archiveOf(olderUid);
    QVERIFY(scenario.editNote(a, olderUid, QStringLiteral("<p>first text, and the row's</p>")));
    QVERIFY(scenario.sync(a));
    QCOMPARE(a->getNoteCount(), uint(filler + 3));
    const QByteArray held = archiveOf(keptUid);
    for (const QString& uid : {keptUid, olderUid, damagedUid}) {
        QCOMPARE(cloud->file(inCloud(uid)), archiveOf(uid));
        cloud->remove(inCloud(uid));
    }
    // Here: an older archive than the row names, and a damaged one.
    {
        QFile file(a->noteArchivePath(olderUid));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(firstText), qint64(firstText.size()));
    }
    {
        QFile file(a->noteArchivePath(damagedUid));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write("PK\x03\x04 no archive at all") > 0);
    }

    // An archive absent from a listing that may be cut short is taken as
    // lost when the cloud did not give it at two rounds in a row.
    QVERIFY(scenario.sync(a));
    if (filler > 0)
        QVERIFY(scenario.sync(a));
    QCOMPARE(cloud->file(inCloud(keptUid)), held);
    QVERIFY(cloud->file(inCloud(olderUid)).isEmpty());
    QVERIFY(cloud->file(inCloud(damagedUid)).isEmpty());
}

void TestZSyncFaults::lostArchiveAskFailing_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ZFakeHttpFault>("fault");
    // Box lists a folder whole, page by page: it is never asked.
    for (const char* provider : {"Dropbox", "BaiduPCS"}) {
        QTest::addRow("%s, server error", provider) << QString::fromLatin1(provider) << ZFakeHttpFault::ServerError;
        QTest::addRow("%s, time-out", provider) << QString::fromLatin1(provider) << ZFakeHttpFault::SlowReply;
    }
}

// In a store whose notes listing may be cut short, two archives are absent
// from it. Every question about one of them fails: round after round at the
// same version it is never sent up, since the cloud may well hold another
// copy's newer one. The other, which the cloud answers it does not hold,
// goes up again; so does the first once the cloud answers.
void TestZSyncFaults::lostArchiveAskFailing()
{
    QFETCH(QString, provider);
    QFETCH(ZFakeHttpFault, fault);
    setTimeOuts(fault == ZFakeHttpFault::SlowReply ? kTimeOutMsecs : 10000);
    ProviderCopies copies(provider);
    FakeCloud* cloud = copies.cloud.get();
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    ZNoteStore* a = scenario.a();
    fillStore(a, cloud, 1001);
    if (QTest::currentTestFailed())
        return;
    ZNote* unknown = scenario.addNote(a, QStringLiteral("unknown"), QStringLiteral("<p>asked in vain</p>"));
    ZNote* lost = scenario.addNote(a, QStringLiteral("lost"), QStringLiteral("<p>lost at the service</p>"));
    QVERIFY(unknown && lost);
    const QString unknownUid = unknown->getUid();
    const QString lostUid = lost->getUid();
    QVERIFY(scenario.sync(a));
    const uint version = cloud->version();
    for (const QString& uid : {unknownUid, lostUid}) {
        QCOMPARE(cloud->file(archiveInCloud(uid)), archiveHere(a, uid));
        cloud->remove(archiveInCloud(uid));
    }

    cloud->server().setFault(
        fault,
        [cloud, unknownUid](const ZFakeHttpRequest& r) {
            return !cloud->isUpload(r) && QString::fromUtf8(QByteArray::fromPercentEncoding(r.target)).contains(unknownUid);
        },
        kSlowMsecs);
    // No round ends "Synced" while the cloud may lack the archive.
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    for (int round = 0; round < 3; ++round) {
        status.clear();
        scenario.sync(a, 30000);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
    }
    QVERIFY(cloud->file(archiveInCloud(unknownUid)).isEmpty());
    QCOMPARE(cloud->file(archiveInCloud(lostUid)), archiveHere(a, lostUid));
    QCOMPARE(cloud->version(), version);
    // Asked at every round.
    QVERIFY(cloud->server().faultedRequests() >= 3);

    cloud->server().clearFault();
    // Let replies that were still on their way arrive.
    QTest::qWait(fault == ZFakeHttpFault::SlowReply ? kSlowMsecs : 50);
    for (int round = 0; round < 2; ++round)
        QVERIFY(scenario.sync(a, 30000));
    QCOMPARE(cloud->file(archiveInCloud(unknownUid)), archiveHere(a, unknownUid));
}

void TestZSyncFaults::lostArchiveUnderRefusedListing_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Box, 500") << "Box" << "500";
    QTest::newRow("Box, later page empty") << "Box" << "later page empty";
    QTest::newRow("Dropbox, 500") << "Dropbox" << "500";
    QTest::newRow("Dropbox, more files than it lists") << "Dropbox" << "file limit";
    QTest::newRow("BaiduPCS, 500") << "BaiduPCS" << "500";
}

// A note's archive that A sent up is lost at the service before B fetched
// it, while the service refuses the notes listing, or gives one whose later
// page comes back empty. A asks the cloud about the archives the listing
// cannot vouch for, a bounded number per round, and sends the lost one
// again; no round of A's ends "Synced" while the cloud lacks it. B then
// gets the note, and both copies end in step.
void TestZSyncFaults::lostArchiveUnderRefusedListing()
{
    QFETCH(QString, provider);
    QFETCH(QString, refusal);
    ProviderCopies copies(provider);
    FakeCloud* cloud = copies.cloud.get();
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    // More notes than a Box page holds, and than are asked in one round.
    fillStore(a, cloud, 150);
    if (QTest::currentTestFailed())
        return;
    ZNote* lost = scenario.addNote(a, QStringLiteral("lost"), QStringLiteral("<p>lost at the service</p>"));
    QVERIFY(lost);
    const QString uid = lost->getUid();
    QVERIFY(scenario.sync(a));
    const QByteArray held = archiveHere(a, uid);
    QCOMPARE(cloud->file(archiveInCloud(uid)), held);
    cloud->remove(archiveInCloud(uid));

    if (refusal == QLatin1String("500")) {
        cloud->server().setFault(ZFakeHttpFault::ServerError,
                                 [cloud](const ZFakeHttpRequest& r) { return cloud->isNotesListing(r); });
    } else if (refusal == QLatin1String("file limit")) {
        static_cast<DropboxCloud*>(cloud)->fake.fileLimit = 100;
    } else {
        // Every page after the first comes back empty, its total as before.
        auto* box = static_cast<BoxCloud*>(cloud);
        box->server().route("GET", box->notesListingPath(), [box](const ZFakeHttpRequest& r) {
            ZFakeHttpResponse page = box->fake.answer(r);
            if (r.queryValue(QStringLiteral("offset")).toInt() > 0) {
                QJsonObject object = QJsonDocument::fromJson(page.body).object();
                object.insert(QStringLiteral("entries"), QJsonArray());
                page.body = QJsonDocument(object).toJson();
            }
            return page;
        });
    }

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    // B's rounds, which fail without the note, would speak for the
    // process: A's rounds come first.
    for (int round = 0; round < 4 && cloud->file(archiveInCloud(uid)).isEmpty(); ++round) {
        status.clear();
        QVERIFY(scenario.sync(a, 30000));
        QVERIFY(!status.isEmpty());
        if (status.last().at(1).toInt() == ZcsManager::StatusDone)
            QVERIFY2(!cloud->file(archiveInCloud(uid)).isEmpty(), qPrintable(QStringLiteral("round %1").arg(round)));
    }
    QCOMPARE(cloud->file(archiveInCloud(uid)), held);

    // B, which resolves the cloud's paths through listings on some
    // providers, gets the note at the latest once the listing is whole.
    if (scenario.bodyOf(b, uid) != QLatin1String("<p>lost at the service</p>")) {
        cloud->server().clearFault();
        cloud->server().clearRoutes();
        if (refusal == QLatin1String("file limit"))
            static_cast<DropboxCloud*>(cloud)->fake.fileLimit = 10000;
        QVERIFY(scenario.sync(b, 30000));
    }
    QCOMPARE(scenario.bodyOf(b, uid), QStringLiteral("<p>lost at the service</p>"));
    const uint version = cloud->version();
    QVERIFY(scenario.sync(a, 30000));
    QVERIFY(scenario.sync(b, 30000));
    QVERIFY2(scenario.differences().isEmpty(), qPrintable(scenario.differences().join(QLatin1Char('\n'))));
    QVERIFY(scenario.atRest(a, version));
    QVERIFY(scenario.atRest(b, version));
}

void TestZSyncFaults::faultsThenConverge_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ZFakeHttpFault>("fault");
    const QList<QPair<const char*, ZFakeHttpFault>> faults = {
        {"500", ZFakeHttpFault::ServerError},
        {"dropped connection", ZFakeHttpFault::DroppedConnection},
        {"truncated body", ZFakeHttpFault::TruncatedBody},
        {"garbage body", ZFakeHttpFault::GarbageBody},
        {"slow reply", ZFakeHttpFault::SlowReply},
    };
    for (const char* provider : {"Box", "Dropbox", "BaiduPCS"}) {
        for (const auto& fault : faults)
            QTest::addRow("%s, %s", provider, fault.first) << QString::fromLatin1(provider) << fault.second;
    }
}

void TestZSyncFaults::faultsThenConverge()
{
    QFETCH(QString, provider);
    QFETCH(ZFakeHttpFault, fault);
    setTimeOuts(fault == ZFakeHttpFault::SlowReply ? kTimeOutMsecs : 10000);

    ProviderCopies copies(provider);
    std::unique_ptr<FakeCloud>& cloud = copies.cloud;
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    scenario.startBothSides();
    if (QTest::currentTestFailed())
        return;
    scenario.editBothSides();
    if (QTest::currentTestFailed())
        return;

    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    uint cloudVersion = cloud->version();
    QVERIFY(cloudVersion >= 2);
    // One round of one copy: the cloud's version never goes down, and a
    // round that ends on "Synced" left the copy in step with the cloud.
    int level = 0; // of the last round's last report
    auto round = [&](ZNoteStore* store, const char* who) {
        status.clear();
        const bool ran = scenario.sync(store, 30000);
        QVERIFY2(ran, who);
        const uint now = cloud->version();
        QVERIFY2(now >= cloudVersion, qPrintable(QStringLiteral("%1: cloud version %2 after %3").arg(who).arg(now).arg(cloudVersion)));
        cloudVersion = now;
        QVERIFY2(!status.isEmpty(), who);
        level = status.last().at(1).toInt();
        if (level == ZcsManager::StatusDone)
            QVERIFY2(scenario.atRest(store, now),
                     qPrintable(QStringLiteral("%1 reported \"%2\" out of step").arg(who, status.last().at(0).toString())));
        else
            QCOMPARE(level, int(ZcsManager::StatusFailed));
    };

    // Both copies meet the fault in the same round: first on every upload,
    // then on every download.
    int failedRounds = 0;
    for (int phase = 0; phase < 2; ++phase) {
        FakeCloud* c = cloud.get();
        auto selects = phase == 0 ? std::function<bool(const ZFakeHttpRequest&)>(
                                        [c](const ZFakeHttpRequest& r) { return c->isUpload(r); })
                                  : std::function<bool(const ZFakeHttpRequest&)>(
                                        [c](const ZFakeHttpRequest& r) { return c->isDownload(r); });
        cloud->server().setFault(fault, selects, kSlowMsecs);
        for (ZNoteStore* store : {scenario.a(), scenario.b()}) {
            round(store, store == scenario.a() ? "A under faults" : "B under faults");
            if (QTest::currentTestFailed())
                return;
            failedRounds += level != ZcsManager::StatusDone;
        }
        QVERIFY2(cloud->server().faultedRequests() > 0, "the fault met no request");
    }
    cloud->server().clearFault();
    QVERIFY(failedRounds > 0);
    // Let replies that were still on their way arrive.
    QTest::qWait(fault == ZFakeHttpFault::SlowReply ? kSlowMsecs : 50);

    // Clean rounds, each a sync of A and then of B, until both copies are
    // equal and at rest.
    int rounds = 0;
    bool converged = false;
    while (!converged && rounds < 5) {
        ++rounds;
        round(scenario.a(), "A");
        if (QTest::currentTestFailed())
            return;
        round(scenario.b(), "B");
        if (QTest::currentTestFailed())
            return;
        converged = scenario.differences().isEmpty() && scenario.atRest(scenario.a(), cloudVersion)
                    && scenario.atRest(scenario.b(), cloudVersion);
    }
    QVERIFY2(converged, qPrintable(scenario.differences().join(QLatin1Char('\n'))));
    // Nothing either side did is lost.
    const QStringList expected{QStringLiteral("first"), QStringLiteral("fourth"), QStringLiteral("third")};
    QCOMPARE(liveTitles(scenario.a()), expected);
    QCOMPARE(liveTitles(scenario.b()), expected);
    m_rounds[provider] << rounds;
}

void TestZSyncFaults::firstSyncWhileListingFails_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ZFakeHttpFault>("fault");
    QTest::addColumn<bool>("unfinished"); // the listing comes, short, instead
    for (const char* provider : {"Box", "Dropbox", "BaiduPCS"}) {
        QTest::addRow("%s, 500", provider) << QString::fromLatin1(provider) << ZFakeHttpFault::ServerError << false;
        QTest::addRow("%s, dropped", provider) << QString::fromLatin1(provider) << ZFakeHttpFault::DroppedConnection
                                               << false;
    }
    QTest::newRow("Box, 500, listing unfinished") << QStringLiteral("Box") << ZFakeHttpFault::ServerError << true;
}

// A new copy (its version still 1) syncs for the first time while neither
// the summary nor the revisions listing comes through (or the listing comes
// short, unfinished by the service): it cannot tell an
// empty cloud from one it failed to read, so it publishes nothing, the
// round fails, and once the cloud answers it takes what is there first.
void TestZSyncFaults::firstSyncWhileListingFails()
{
    QFETCH(QString, provider);
    QFETCH(ZFakeHttpFault, fault);
    QFETCH(bool, unfinished);
    ProviderCopies copies(provider);
    std::unique_ptr<FakeCloud>& cloud = copies.cloud;
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    QVERIFY(scenario.addNote(a, QStringLiteral("from A"), QStringLiteral("<p>a</p>")));
    QVERIFY(scenario.sync(a));
    QVERIFY(scenario.addNote(a, QStringLiteral("later from A"), QStringLiteral("<p>a2</p>")));
    QVERIFY(scenario.sync(a));
    const uint published = cloud->version();
    QVERIFY(published >= 3);
    QCOMPARE(b->getSetting(QStringLiteral("store_ver")), QStringLiteral("1"));
    QVERIFY(scenario.addNote(b, QStringLiteral("from B"), QStringLiteral("<p>b</p>")));

    FakeCloud* c = cloud.get();
    cloud->server().setFault(fault, [c, unfinished](const ZFakeHttpRequest& r) {
        return c->isDownload(r) || (!unfinished && c->isRevisionsListing(r));
    });
    if (unfinished)
        static_cast<BoxCloud*>(c)->leaveRevisionsListingsUnfinished();
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    const int uploadsBefore = [&]() {
        int n = 0;
        for (const ZFakeHttpRequest& r : cloud->server().requests())
            n += cloud->isUpload(r);
        return n;
    }();
    QVERIFY(scenario.sync(b));
    // A short listing names no summary: none is asked for.
    QVERIFY(cloud->server().faultedRequests() >= (unfinished ? 0 : 2));
    int uploads = 0;
    for (const ZFakeHttpRequest& r : cloud->server().requests())
        uploads += cloud->isUpload(r);
    QCOMPARE(uploads, uploadsBefore);
    QCOMPARE(cloud->version(), published);
    QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
    QCOMPARE(b->getSetting(QStringLiteral("store_ver")), QStringLiteral("1"));

    cloud->server().clearFault();
    cloud->server().clearRoutes();
    QVERIFY(scenario.sync(b));
    QVERIFY(cloud->version() > published);
    QVERIFY(scenario.sync(a));
    QCOMPARE(scenario.differences(), QStringList());
    const QStringList expected{QStringLiteral("from A"), QStringLiteral("from B"), QStringLiteral("later from A")};
    QCOMPARE(liveTitles(a), expected);
}

// A forced upload of A's fails and waits in its log; B publishes the
// number it took meanwhile. While A cannot read the summary and gets a
// revisions listing Box could not finish, A's waiting upload does not go out
// over B's version. Then the full version A needs in place of its own fails
// to come down once: A gets it at the next round, and both end in step.
void TestZSyncFaults::unfinishedListingHoldsBackPendingFullUpload()
{
    ProviderCopies copies(QStringLiteral("Box"));
    auto* box = static_cast<BoxCloud*>(copies.cloud.get());
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    QVERIFY(scenario.addNote(a, QStringLiteral("from A"), QStringLiteral("<p>a</p>")));
    QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
    QVERIFY(scenario.settle(a));
    const uint full = box->version();
    QVERIFY(!box->file(QStringLiteral("/Work/revisions/%1.zip").arg(full)).isEmpty());
    QVERIFY(scenario.sync(b));
    QVERIFY(scenario.sync(a));
    QVERIFY(scenario.sync(b));
    const uint known = box->version();

    box->server().setFault(ZFakeHttpFault::ServerError, [box](const ZFakeHttpRequest& r) { return box->isUpload(r); });
    QVERIFY(scenario.addNote(a, QStringLiteral("later from A"), QStringLiteral("<p>a2</p>")));
    QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
    QVERIFY(scenario.settle(a));
    box->server().clearFault();
    QVERIFY(!QDir(a->getStoreRootPath() + QStringLiteral("/cache")).entryList({QStringLiteral("*.log")}, QDir::Files).isEmpty());

    QVERIFY(scenario.addNote(b, QStringLiteral("from B"), QStringLiteral("<p>b</p>")));
    QVERIFY(scenario.sync(b));
    // B's version takes the number A's waiting upload has.
    QCOMPARE(box->version(), known + 1);
    QCOMPARE(a->getSetting(QStringLiteral("store_ver")), QString::number(known + 1));
    const QByteArray summary = box->file(QStringLiteral("/Work/revisions/summary.json"));

    box->server().setFault(ZFakeHttpFault::ServerError, [box](const ZFakeHttpRequest& r) { return box->isDownload(r); });
    box->leaveRevisionsListingsUnfinished();
    int requestsBefore = box->server().requests().size();
    QVERIFY(scenario.sync(a));
    for (const ZFakeHttpRequest& r : box->server().requests().mid(requestsBefore))
        QVERIFY2(!box->isUpload(r), qPrintable(r.path));
    QCOMPARE(box->file(QStringLiteral("/Work/revisions/summary.json")), summary);
    box->server().clearRoutes();

    // The summary comes down, the full version does not.
    const QString fullId = box->fake.idOf(QStringLiteral("/TolvarNote/Work/revisions/%1.zip").arg(full));
    QVERIFY(!fullId.isEmpty());
    box->server().setFault(ZFakeHttpFault::ServerError,
                           [fullId](const ZFakeHttpRequest& r) { return r.path.contains(QStringLiteral("/files/%1/").arg(fullId)); });
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(scenario.sync(a));
    QVERIFY(!status.isEmpty());
    QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
    box->server().clearFault();

    QVERIFY(scenario.sync(a));
    QVERIFY(scenario.sync(b));
    QVERIFY2(scenario.differences().isEmpty(), qPrintable(scenario.differences().join(QLatin1Char('\n'))));
    const QStringList expected{QStringLiteral("from A"), QStringLiteral("from B"), QStringLiteral("later from A")};
    QCOMPARE(liveTitles(a), expected);
}

void TestZSyncFaults::cutUploadReplyThenResend_data()
{
    QTest::addColumn<QString>("provider");
    for (const char* provider : {"Box", "Dropbox", "BaiduPCS"})
        QTest::addRow("%s, truncated 2xx", provider) << QString::fromLatin1(provider);
}

// A copy's uploads are applied by the service but every reply comes back
// cut: the round fails, and the cloud holds that copy's note archive while
// no published version names it. The other copy reads the cloud meanwhile
// and takes nothing it does not name; the next round of the first copy
// sends its version again (a conditional upload over its own cut one
// included) and both end in step.
void TestZSyncFaults::cutUploadReplyThenResend()
{
    QFETCH(QString, provider);
    ProviderCopies copies(provider);
    std::unique_ptr<FakeCloud>& cloud = copies.cloud;
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    const QString uid = scenario.addNoteOnBoth(QStringLiteral("first"), QStringLiteral("<p>one</p>"));
    QVERIFY(!uid.isEmpty());
    QCOMPARE(scenario.differences(), QStringList());
    const uint published = cloud->version();

    // Only the upload of the note's archive has its reply cut.
    QVERIFY(scenario.editNote(a, uid, QStringLiteral("<p>one, from A, its reply cut</p>")));
    const QString path = QStringLiteral("/Work/notes/") + uid + QStringLiteral(".znf");
    FakeCloud* c = cloud.get();
    cloud->server().setFault(ZFakeHttpFault::TruncatedBody,
                             [c, path](const ZFakeHttpRequest& r) { return c->isUploadOf(r, path); });
    QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
    QVERIFY(scenario.sync(a, 30000));
    QVERIFY(cloud->server().faultedRequests() > 0);
    cloud->server().clearFault();
    const QByteArray cut = cloud->file(path);
    {
        QFile archive(a->noteArchivePath(uid));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(cut, archive.readAll()); // the service applied it
    }
    // A round that sent the upload again (against a fresh version tag) or
    // needed no more than the reply's status is done; one that did not
    // fails with nothing published.
    if (status.last().at(1).toInt() == ZcsManager::StatusDone) {
        QVERIFY(scenario.atRest(a, cloud->version()));
    } else {
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QCOMPARE(cloud->version(), published);
    }

    // B publishes a version of its own meanwhile; it takes A's archive only
    // once a version names it.
    const bool named = cloud->version() > published;
    QVERIFY(scenario.addNote(b, QStringLiteral("second"), QStringLiteral("<p>two</p>")));
    QVERIFY(scenario.sync(b, 30000));
    {
        QFile archive(b->noteArchivePath(uid));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.readAll() == cut, named);
    }

    // A's next round publishes its edit; B takes it.
    status.clear();
    QVERIFY(scenario.sync(a, 30000));
    QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
    const uint now = cloud->version();
    QVERIFY(now > published);
    QVERIFY(scenario.atRest(a, now));
    status.clear();
    QVERIFY(scenario.sync(b, 30000));
    QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
    QVERIFY(scenario.atRest(b, now));
    QCOMPARE(scenario.differences(), QStringList());
}

void TestZSyncFaults::downloadOntoFullDisk_data()
{
    addProviderRows();
}

// B takes the archive of a note A changed while no file may grow past 64
// bytes (a full disk): the download fails as the task runner of a round sees
// it, and B's archive stays byte for byte, with nothing left beside it. Once
// there is room the same download brings A's archive.
void TestZSyncFaults::downloadOntoFullDisk()
{
    QFETCH(QString, provider);
    ProviderCopies copies(provider);
    std::unique_ptr<FakeCloud>& cloud = copies.cloud;
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    const QString uid = scenario.addNoteOnBoth(QStringLiteral("first"), QStringLiteral("<p>one</p>"));
    QVERIFY(!uid.isEmpty());
    QVERIFY(scenario.editNote(scenario.a(), uid, QStringLiteral("<p>one, changed on A</p>")));
    QVERIFY(scenario.sync(scenario.a()));
    const QString path = QStringLiteral("/Work/notes/") + uid + QStringLiteral(".znf");
    const QByteArray fromA = cloud->file(path);
    QVERIFY(fromA.size() > 64);

    const QString archive = scenario.b()->noteArchivePath(uid);
    const QString folder = QFileInfo(archive).absolutePath();
    QFile old(archive);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray kept = old.readAll();
    old.close();
    QVERIFY(kept != fromA);
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    auto download = [&]() {
        auto* task = new ZCloudTask;
        task->type = ZCloudTask::Download;
        task->localPath = folder;
        task->cloudPath = path;
        task->fileSize = fromA.size();
        task->storage = copies.forB.data();
        ZCloudThread thread;
        thread.tasks << task;
        thread.run();
        return !thread.failed;
    };
    bool done = true;
    {
        FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        done = download();
    }
    QVERIFY(!done);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), kept);
    old.close();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);

    QVERIFY(download());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), fromA);
}

void TestZSyncFaults::sameNoteEditedOnBoth_data()
{
    addProviderRows();
}

// One note edited on both copies before either syncs: the copy that
// publishes second keeps the note, the other edit is kept as a conflicting
// copy beside it, and both end equal.
void TestZSyncFaults::sameNoteEditedOnBoth()
{
    QFETCH(QString, provider);
    ProviderCopies copies(provider);
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());
    // Box sends a new version of a file only if it is the one the provider
    // saw last, and a download does not tell it the version it brought: B's
    // first upload of the note A changed is refused once, and goes with the
    // next round.
    scenario.editSameNoteOnBoth(provider == QLatin1String("Box"));
}

void TestZSyncFaults::flakyRoundsKeepEveryWord_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<quint32>("seed");
    for (const char* provider : {"Box", "Dropbox", "BaiduPCS"}) {
        for (quint32 seed : {5u, 23u})
            QTest::addRow("%s, seed %u", provider, seed) << QString::fromLatin1(provider) << seed;
    }
}

// Both copies append words to the same notes and sync for many rounds while
// a quarter of the service's requests fail (an error status, a dropped
// connection, or a reply cut after the request was carried out): no word is
// lost, and once the failures stop both copies end equal and at rest.
void TestZSyncFaults::flakyRoundsKeepEveryWord()
{
    QFETCH(QString, provider);
    QFETCH(quint32, seed);
    ProviderCopies copies(provider);
    std::unique_ptr<FakeCloud>& cloud = copies.cloud;
    ZSyncScenario& scenario = copies.scenario;
    QVERIFY(scenario.ok());
    QVERIFY(copies.bind());

    QRandomGenerator random(seed);
    // Its own generator: how many requests a round makes does not change
    // the edits of the next.
    auto faults = std::make_shared<QRandomGenerator>(seed + 1000);
    const ZFakeHttpFault kinds[] = {ZFakeHttpFault::ServerError, ZFakeHttpFault::DroppedConnection,
                                    ZFakeHttpFault::TruncatedBody};
    int faulted = 0;
    const QSet<QString> written = scenario.appendWordsAndSync(random, 3, 8, [&]() {
        faulted += cloud->server().faultedRequests();
        // Sign-in requests are left alone: a Box refresh token is good once.
        cloud->server().setFault(kinds[faults->bounded(3)], [faults](const ZFakeHttpRequest& request) {
            return !request.path.startsWith(QLatin1String("/web")) && faults->bounded(4) == 0;
        });
    }, [&]() { return cloud->version(); });
    faulted += cloud->server().faultedRequests();
    cloud->server().clearFault();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(faulted > 0);
    QTest::qWait(50);
    scenario.convergeKeepingWords(written);
    qInfo("%s seed %u: %d words, %d failed requests", qPrintable(provider), seed, int(written.size()), faulted);
}

void TestZSyncFaults::cleanupTestCase()
{
    for (auto it = m_rounds.constBegin(); it != m_rounds.constEnd(); ++it) {
        QStringList counts;
        for (int rounds : it.value())
            counts << QString::number(rounds);
        qInfo("%s: clean rounds to converge after the faults (500, dropped, truncated, garbage, slow): %s",
              qPrintable(it.key()), qPrintable(counts.join(QStringLiteral(", "))));
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestZSyncFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zsyncfaults.moc"
