/*
 * Drives the Baidu provider against a local fake server and checks three things: the requests that
 * reach the fake, the nodes and local files left behind, and the provider's own counters, signals
 * and log lines. main() first runs the shared conformance cases on one fake, then TestZcsBaidu,
 * where init() and cleanup() give each test its own fake and temporary folder. The provider finds
 * the fake through application settings, so a fake must be pointed at before a request is made.
 * The time-outs are static members of ZCSBaidu, which is why init() sets them again before each
 * test. Many provider calls return the same value on success and on failure, so the tests read
 * stat->errorRequest and stat->totalRequest to tell the two apart.
 */
#include "baidufake.h"
#include "zappsettings.h"
#include "zcloudstorageconformance.h"
#include "zcloudtask.h"
#include "zcsbaidu.h"
#include "zcsfileinfo.h"
#include "zlogcapture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zsyncscenario.h"

#include <QApplication>
#include <QDir>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Both main() and init() call this right after creating a fake, so requests made later go to that
// fake and not to an earlier one.
void pointAt(BaiduFake* fake)
{
    fake->pointSettingsHere();
}

// The caller owns the returned account. It gets an access token and nothing else, which lets a
// test skip the OAuth exchange and keeps its request counters at zero.
ZCSBaidu* authorised()
{
    auto* baidu = new ZCSBaidu;
    baidu->setUserToken(BaiduFake::accessToken());
    return baidu;
}

// A file that is missing or cannot be opened gives the same empty array as an empty file. A test
// that must tell these apart has to look at the folder as well, as download() does.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFile does not create folders, so the parents are made first. The result is true only when the
// file opened and write() took as many bytes as it was given.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeps the order of the query and any repeated key, so comparing with a fixed list pins the order
// of the parameters and also shows an extra or missing one.
QStringList queryKeys(const QByteArray& rawQuery)
{
    QStringList keys;
    for (const auto& item : QUrlQuery(QString::fromLatin1(rawQuery)).queryItems())
        keys << item.first;
    return keys;
}

} // namespace

// The Baidu PCS provider against the local Baidu fake: addresses,
// authorisation, the path rule, transfers and the simple file operations.
class TestZcsBaidu : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void authorizePage();
    void tokenAndRefreshQueries();
    void queryValuesEncoded();
    void tokenExchange();
    void refresh_data();
    void refresh();
    void noSecretInLog();
    void pcsPath_data();
    void pcsPath();
    void listingGivesCloudPaths();
    void download_data();
    void download();
    void slowLargeDownloadCompletes();
    void checkedDownloadTakesOnlyWhole_data();
    void checkedDownloadTakesOnlyWhole();
    void multipartPinned();
    void multipartOfEmptyFile();
    void uploadTarget_data();
    void uploadTarget();
    void climbingPathSendsNothing_data();
    void climbingPathSendsNothing();
    void deleteRule_data();
    void deleteRule();
    void mkdirOnExistingFolder();
    void copyTarget();
    void moveAndAccountInfoSendNothing();

    void storesConverge();

private:
    // Both objects live from init() to cleanup(). QtTest runs that pair around each data row too,
    // so nodes, queued answers and faults set for one row do not reach the next.
    BaiduFake* m_fake = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

void TestZcsBaidu::init()
{
    m_fake = new BaiduFake;
    pointAt(m_fake);
    m_dir = new QTemporaryDir;
    // These are static and some tests change them: download() lowers the minimum to 300 and
    // moveAndAccountInfoSendNothing() sets it to 8000. Without this reset a later test would run
    // with those values.
    ZCSBaidu::MinTimeOutMSec = 6000;
    ZCSBaidu::MaxTimeOutMSec = 60000;
}

void TestZcsBaidu::cleanup()
{
    delete m_fake;
    m_fake = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// The authorisation step is counted as a request although nothing reaches the server: the provider
// only emits the page address for a browser to open.
void TestZcsBaidu::authorizePage()
{
    ZCSBaidu baidu;
    QSignalSpy pages(&baidu, &ZCloudStorage::openOauthUrl);
    baidu.requestOauthRequesttoken();
    QCOMPARE(baidu.stat->totalRequest, 1u);
    QCOMPARE(m_fake->server.requestCount(), 0);
    QCOMPARE(pages.count(), 1);
    const QUrl page = pages.at(0).at(0).toUrl();
    QCOMPARE(page.path(), QStringLiteral("/openapi/oauth/2.0/authorize"));
    QCOMPARE(queryKeys(page.query(QUrl::FullyEncoded).toLatin1()),
             QStringList({"response_type", "client_id", "redirect_uri", "scope"}));
    // The redirect address is a value inside another address, so it must be percent-encoded as a
    // whole, with "://" becoming "%3A%2F%2F". Encoding it here the same way gives the exact text
    // to compare with.
    const QString redirect = QString::fromLatin1(QUrl::toPercentEncoding(ZCSBaidu::redirectPage().toString()));
    // Compared in fully encoded form, because a decoded query would hide how the values were
    // written. The space in the scope has to be "%20".
    QCOMPARE(page.query(QUrl::FullyEncoded),
             QStringLiteral("response_type=code&client_id=fakekey&redirect_uri=") + redirect
                 + QStringLiteral("&scope=basic%20netdisk"));
    QVERIFY(redirect.startsWith(QLatin1String("http")) && redirect.contains(QLatin1String("%3A%2F%2F")));
    QVERIFY(redirect.endsWith(QLatin1String("%2Foauth.html")));
}

void TestZcsBaidu::tokenAndRefreshQueries()
{
    ZCSBaidu baidu;
    baidu.setUserSecret(QLatin1String(BaiduFake::code()));
    baidu.requestOauthAccesstoken();
    // Must follow the exchange above: the refresh token sent here is the one that exchange
    // brought, as the check on the second request shows.
    baidu.requestOauthRefreshtoken();
    // Filtering by the token address leaves out whatever else the exchange sends, so index 0 is
    // the exchange and index 1 the refresh.
    const QList<ZFakeHttpRequest> sent = m_fake->server.requestsTo(QStringLiteral("/openapi/oauth/2.0/token"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(queryKeys(sent.at(0).rawQuery),
             QStringList({"grant_type", "code", "client_id", "client_secret", "redirect_uri"}));
    QCOMPARE(sent.at(0).queryValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    QCOMPARE(sent.at(0).queryValue(QStringLiteral("redirect_uri")), ZCSBaidu::redirectPage().toString());
    QCOMPARE(queryKeys(sent.at(1).rawQuery),
             QStringList({"grant_type", "refresh_token", "client_id", "client_secret", "scope"}));
    QCOMPARE(sent.at(1).queryValue(QStringLiteral("refresh_token")), BaiduFake::refreshToken());
    QCOMPARE(sent.at(1).rawQueryValue(QStringLiteral("scope")), QByteArray("basic%20netdisk"));
}

// Values holding the query's own separators stay one value each.
void TestZcsBaidu::queryValuesEncoded()
{
    // Each of these characters has a meaning in a query or an address: an unencoded "&" would end
    // the value, "#" would end the query, and "+" may be read as a space.
    const QString token = QStringLiteral("a&b=c+d %/#?");
    // The fake has to know this token, or the listing below would be refused before the encoding
    // could be checked.
    m_fake->tokens << token;
    QScopedPointer<ZCSBaidu> baidu(new ZCSBaidu);
    baidu->setUserToken(token);
    // The app folder is empty, so the single entry is the listed folder itself;
    // listingGivesCloudPaths() shows the same first entry for "/notes".
    QVERIFY(baidu->requestMetadata(QStringLiteral("/")).toList().size() == 1);
    const ZFakeHttpRequest sent = m_fake->server.lastRequest();
    QCOMPARE(sent.queryValue(QStringLiteral("access_token")), token);
    QCOMPARE(queryKeys(sent.rawQuery), QStringList({"method", "access_token", "path", "by", "order"}));
    QCOMPARE(sent.queryValue(QStringLiteral("path")), BaiduFake::folder() + QLatin1Char('/'));
    QVERIFY(!sent.rawQuery.contains(' '));
    // The plus sign and the space of the token stand in "c+d %", so a raw "+d" in the query would
    // mean that the plus was sent unencoded.
    QVERIFY(!sent.rawQuery.contains("+d"));
    // The folder name holds a character outside ASCII, which must travel as its percent-encoded
    // UTF-8 bytes.
    QVERIFY(sent.rawQueryValue(QStringLiteral("path")).contains("%E6%89%98"));
}

void TestZcsBaidu::tokenExchange()
{
    ZCSBaidu baidu;
    QSignalSpy pages(&baidu, &ZCloudStorage::openOauthUrl);
    // The user secret carries the authorisation code into the exchange. A wrong code must leave
    // the token empty, count one error and open no page.
    baidu.setUserSecret(QStringLiteral("wrong"));
    baidu.requestOauthAccesstoken();
    QCOMPARE(baidu.stat->errorRequest, 1u);
    QCOMPARE(baidu.getUserToken(), QString());
    QCOMPARE(pages.count(), 0);

    baidu.setUserSecret(QLatin1String(BaiduFake::code()));
    baidu.requestOauthAccesstoken();
    QCOMPARE(baidu.getUserToken(), BaiduFake::accessToken());
    QCOMPARE(baidu.getUserRefreshToken(), BaiduFake::refreshToken());
    // After a successful exchange the same field no longer holds the code but the session secret
    // from the reply.
    QCOMPARE(baidu.getUserSecret(), BaiduFake::sessionSecret());
    QCOMPARE(baidu.getUserUid(), QStringLiteral("123"));
    QCOMPARE(baidu.getDisplayName(), QStringLiteral("x"));
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.at(0).at(0).toUrl(), ZCSBaidu::completionPage());
    // The counters add up over the life of the object: the error is still the one from the wrong
    // code. Two calls give three requests in total, so an exchange can send more than its token
    // request.
    QCOMPARE(baidu.stat->errorRequest, 1u);
    QCOMPARE(baidu.stat->totalRequest, 3u);
}

void TestZcsBaidu::refresh_data()
{
    QTest::addColumn<QString>("refreshToken");
    QTest::addColumn<QString>("token");
    QTest::addColumn<uint>("errors");
    // An empty page means that no page may be opened. Otherwise it is the end of the path of the
    // one page expected.
    QTest::addColumn<QString>("page");

    // The renewed token is the first one with "2" added, so a token left unchanged by the refresh
    // would be noticed.
    QTest::newRow("200 renews") << BaiduFake::refreshToken() << BaiduFake::accessToken() + QLatin1Char('2') << 0u
                                << "/oauthcomplete.html";
    // An expired refresh token is not counted as an error: the old token stays and the user is
    // sent to the authorisation page again. An unknown one, in the next row, is counted and opens
    // nothing.
    QTest::newRow("400 expired_token") << "expired" << "old" << 0u << "/openapi/oauth/2.0/authorize";
    QTest::newRow("401 counted") << "unknown" << "old" << 1u << QString();
}

void TestZcsBaidu::refresh()
{
    QFETCH(QString, refreshToken);
    QFETCH(QString, page);
    ZCSBaidu baidu;
    // The account is filled in by hand, as if loaded from an earlier session. User id and name
    // must come through the refresh unchanged, and no request for the logged-in user may be sent
    // to get them.
    baidu.setUserToken(QStringLiteral("old"));
    baidu.setUserRefreshToken(refreshToken);
    baidu.setUserUid(QStringLiteral("123"));
    baidu.setDisplayName(QStringLiteral("Ada"));
    QSignalSpy pages(&baidu, &ZCloudStorage::openOauthUrl);
    // Has to exist before the request, since it is searched afterwards for what the refresh
    // logged.
    ZLogCapture log;
    baidu.requestOauthRefreshtoken();

    QTEST(baidu.getUserToken(), "token");
    QTEST(baidu.stat->errorRequest, "errors");
    QCOMPARE(baidu.getUserUid(), QStringLiteral("123"));
    QCOMPARE(baidu.getDisplayName(), QStringLiteral("Ada"));
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/openapi/rest/2.0/passport/users/getLoggedInUser")).size(), 0);
    QCOMPARE(pages.count(), page.isEmpty() ? 0 : 1);
    if (!page.isEmpty())
        QVERIFY2(pages.at(0).at(0).toUrl().path().endsWith(page), qPrintable(pages.at(0).at(0).toUrl().toString()));
    // Compares two booleans, so it works in both directions: the 401 warning must be there when
    // the error was counted and must be absent in the other rows.
    QCOMPARE(log.has(ZLogging::WarnLevel, QStringLiteral("401")), baidu.stat->errorRequest == 1);
}

void TestZcsBaidu::noSecretInLog()
{
    ZLogCapture log;
    {
        // The account lives in an inner block, so its destructor has run before the log is
        // searched and anything logged there is covered too.
        ZCSBaidu baidu;
        baidu.setUserSecret(QLatin1String(BaiduFake::code()));
        baidu.requestOauthAccesstoken();
        baidu.requestOauthRefreshtoken();
        baidu.requestOauthRequesttoken();
        baidu.requestMetadata(QStringLiteral("/"));
        baidu.requestCreateFolder(QStringLiteral("/notes"));
        // The same folder a second time on purpose: the fake refuses it, which brings the logging
        // of a failed request into the search as well.
        baidu.requestCreateFolder(QStringLiteral("/notes"));
        const QString local = m_dir->filePath(QStringLiteral("a.znf"));
        QVERIFY(writeFile(local, "abc"));
        baidu.requestUpload(local, QStringLiteral("/notes"), true);
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("out"))));
        baidu.requestDownload(QStringLiteral("/notes/a.znf"), m_dir->filePath(QStringLiteral("out")), 3);
        // Shows that upload and download really went through. If they had failed early, the log
        // could be free of secrets just because little was logged.
        QCOMPARE(bytesOf(m_dir->filePath(QStringLiteral("out/a.znf"))), QByteArray("abc"));
        baidu.getAccountInfo();
        QCOMPARE(baidu.getUserToken(), BaiduFake::accessToken() + QLatin1Char('2'));
    }
    // These two checks make sure that request addresses were captured and that the token in them
    // was masked. With an empty log the search below would pass without proving anything.
    QVERIFY(log.contains(QStringLiteral("baidu reqUrl:")));
    QVERIFY(log.contains(QStringLiteral("access_token=***")));
    // The renewed token needs no entry of its own: it is the access token followed by "2", so a
    // search for the access token finds it too.
    for (const QString& secret :
         {QString::fromLatin1(BaiduFake::code()), QString::fromLatin1(BaiduFake::appSecret()), BaiduFake::accessToken(),
          BaiduFake::refreshToken(), BaiduFake::sessionSecret()})
        QVERIFY2(!log.contains(secret), qPrintable(secret));
}

void TestZcsBaidu::pcsPath_data()
{
    const QString folder = BaiduFake::folder();
    QTest::addColumn<QString>("cloudPath");
    QTest::addColumn<QString>("pcs");
    QTest::newRow("plain") << "/notes" << folder + QStringLiteral("/notes");
    QTest::newRow("root") << "/" << folder + QStringLiteral("/");
    // A path that already starts with the app folder must come back as it is; a second prefix
    // would point to a folder inside the folder.
    QTest::newRow("already inside") << folder + QStringLiteral("/revisions/3.zip") << folder + QStringLiteral("/revisions/3.zip");
    // mid(5) drops the first five characters of the folder and "/Apps" takes their place. The
    // comparison with the app folder is case-sensitive, so this path counts as an ordinary one and
    // gets the prefix.
    QTest::newRow("capital A") << QStringLiteral("/Apps") + folder.mid(5) + QStringLiteral("/x")
                               << folder + QStringLiteral("/Apps") + folder.mid(5) + QStringLiteral("/x");
}

void TestZcsBaidu::pcsPath()
{
    QFETCH(QString, cloudPath);
    QTEST(ZCSBaidu::pcsPath(cloudPath), "pcs");
}

void TestZcsBaidu::listingGivesCloudPaths()
{
    QScopedPointer<ZCSBaidu> baidu(authorised());
    baidu->requestCreateFolder(QStringLiteral("/notes/sub"));
    const QString local = m_dir->filePath(QStringLiteral("a.znf"));
    QVERIFY(writeFile(local, "12345"));
    baidu->requestUpload(local, QStringLiteral("/notes"), false);
    const QVariantList items = baidu->requestMetadata(QStringLiteral("/notes")).toList();
    // The listing starts with the folder itself, followed by its two children, "a.znf" before
    // "sub". Code that walks a listing has to expect that first entry.
    QCOMPARE(items.size(), 3);
    // The variants carry plain pointers, and the receiver of the listing has to delete them, which
    // qDeleteAll() does below.
    QList<ZcsFileInfo*> records;
    for (const QVariant& item : items)
        records << item.value<ZcsFileInfo*>();
    QCOMPARE(records.at(0)->path(), QStringLiteral("/notes"));
    QCOMPARE(records.at(1)->path(), QStringLiteral("/notes/a.znf"));
    QCOMPARE(records.at(1)->bytes(), qint64(5));
    QVERIFY(!records.at(1)->isDir());
    QCOMPARE(records.at(1)->revisionHash(), QStringLiteral("827ccb0eea8a706c4c34a16891f84e7b"));
    QCOMPARE(records.at(2)->path(), QStringLiteral("/notes/sub"));
    QVERIFY(records.at(2)->isDir());
    qDeleteAll(records);
    QVERIFY(baidu->checkAvailable().toBool());
    QCOMPARE(baidu->stat->errorRequest, 0u);

    // A token the fake does not know makes the check fail and also leaves the account disabled,
    // which a caller can see through isDisabled().
    baidu->setUserToken(QStringLiteral("revoked"));
    QVERIFY(!baidu->checkAvailable().toBool());
    QVERIFY(baidu->isDisabled());
}

// A download replaces the local file only after a complete 200.
void TestZcsBaidu::download_data()
{
    QTest::addColumn<QString>("cloudPath");
    // Selects the fake's behaviour, not just a byte count: -1 is a normal answer, 0 silence, a
    // positive value a stall after that amount, -2 and -3 a body cut off by closing, -4 a short
    // reply that ends properly. -3 differs from -2 only in having no local file beforehand.
    QTest::addColumn<int>("stallAfter");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<uint>("errors");
    QTest::newRow("200") << "/revisions/3.zip" << -1 << QByteArray("new content") << 0u;
    QTest::newRow("pcs path") << BaiduFake::folder() + QStringLiteral("/revisions/3.zip") << -1
                              << QByteArray("new content") << 0u;
    QTest::newRow("404 keeps old") << "/revisions/missing/3.zip" << -1 << QByteArray("old content") << 1u;
    QTest::newRow("silent: time-out keeps old") << "/revisions/3.zip" << 0 << QByteArray("old content") << 1u;
    QTest::newRow("200 cut short: time-out keeps old") << "/revisions/3.zip" << 100 << QByteArray("old content") << 1u;
    // Closed in the middle of the body, with and without a file before it.
    QTest::newRow("aborted mid-body keeps old") << "/revisions/3.zip" << -2 << QByteArray("old content") << 1u;
    QTest::newRow("aborted mid-body leaves no file") << "/revisions/3.zip" << -3 << QByteArray() << 1u;
    // A reply that ends as if whole with less than the length it announced.
    QTest::newRow("short of its length keeps old") << "/revisions/3.zip" << -4 << QByteArray("old content") << 1u;
}

void TestZcsBaidu::download()
{
    QFETCH(QString, cloudPath);
    QFETCH(int, stallAfter);
    m_fake->nodes.insert(BaiduFake::folder() + QStringLiteral("/revisions"), BaiduFake::Node{true, QByteArray()});
    m_fake->nodes.insert(BaiduFake::folder() + QStringLiteral("/revisions/3.zip"),
                         BaiduFake::Node{false, "new content"});
    // The -4 case sends one chunk of 5 bytes, "new c", and a proper end marker, while
    // Content-Length says 11, the size of "new content". The transfer itself ends normally, so
    // only a comparison with the announced length can show that 6 bytes are missing.
    if (stallAfter == 0)
        m_fake->downloadAnswers << ZFakeHttpResponse::silent();
    else if (stallAfter > 0)
        m_fake->downloadAnswers << ZFakeHttpResponse().stalledAfter(stallAfter);
    else if (stallAfter == -4)
        m_fake->server.enqueue("GET", QStringLiteral("/pcs/rest/2.0/pcs/file"),
                               ZFakeHttpResponse::ok("5\r\nnew c\r\n0\r\n\r\n")
                                   .withHeader("Content-Length", "11")
                                   .withHeader("Transfer-Encoding", "chunked"));
    else if (stallAfter < -1)
        m_fake->server.setFault(ZFakeHttpFault::TruncatedBody, [](const ZFakeHttpRequest& request) {
            // The fault is tied to the download method, so other requests to the same address
            // would still be answered in full.
            return request.queryValue(QStringLiteral("method")) == QLatin1String("download");
        });
    // Keeps the rows that wait for a time-out short; init() puts 6000 back before the next row.
    ZCSBaidu::MinTimeOutMSec = 300;
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const bool hadFile = stallAfter != -3;
    if (hadFile)
        QVERIFY(writeFile(out + QStringLiteral("/3.zip"), "old content"));
    QScopedPointer<ZCSBaidu> baidu(authorised());
    // The local folder is given with a trailing slash here and without one in
    // slowLargeDownloadCompletes(). Both must yield a file named after the last part of the cloud
    // path.
    baidu->requestDownload(cloudPath, out + QLatin1Char('/'), 0);
    QTEST(bytesOf(out + QStringLiteral("/3.zip")), "expected");
    QTEST(baidu->stat->errorRequest, "errors");
    QCOMPARE(baidu->stat->totalRequest, 1u);
    // Looks for hidden files too, so a partial or temporary file left behind by a failed download
    // is found. It also tells a missing file from an empty one, which bytesOf() cannot do.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             hadFile ? QStringList("3.zip") : QStringList());
    QCOMPARE(m_fake->server.lastRequest().queryValue(QStringLiteral("path")), ZCSBaidu::pcsPath(cloudPath));
}

// The time-out is one of silence: a transfer taking far longer than it
// while data keeps coming still completes.
void TestZcsBaidu::slowLargeDownloadCompletes()
{
    QByteArray data;
    // One digit per pass gives 2000 bytes, with a repeating pattern in which a lost or doubled
    // piece is likely to show.
    for (int i = 0; i < 2000; ++i)
        data += QByteArray::number(i % 10);
    m_fake->nodes.insert(BaiduFake::folder() + QStringLiteral("/big.zip"), BaiduFake::Node{false, data});
    ZFakeHttpResponse shape;
    shape.trickled(100, 100);
    m_fake->downloadAnswers << shape;
    ZCSBaidu::MinTimeOutMSec = 1000;
    QScopedPointer<ZCSBaidu> baidu(authorised());
    QElapsedTimer clock;
    clock.start();
    baidu->requestDownload(QStringLiteral("/big.zip"), m_dir->path(), 0);
    // Guards the test itself: the transfer must have lasted longer than the 1000 ms time-out set
    // above, or it would say nothing about slow downloads.
    QVERIFY(clock.elapsed() > 1000);
    QCOMPARE(bytesOf(m_dir->filePath(QStringLiteral("big.zip"))), data);
    QCOMPARE(baidu->stat->errorRequest, 0u);
}

void TestZcsBaidu::checkedDownloadTakesOnlyWhole_data()
{
    // Must come before the row below, since it also sets up the columns that row fills: checked,
    // fault and taken.
    ZWholeDownload::addRows();
    // Only the listing's digest tells these bytes from the file's.
    QTest::newRow("checked, other bytes than listed, of its size") << true << int(ZFakeHttpFault::GarbageBody) << false;
}

// A download of a file whose size is known, by the provider alone (as the
// sync fetches patches) or checked against the listing (as it fetches
// attachments): the file is taken only when all of its bytes came, whatever
// the reply's coding or framing; checked, only when they are the ones the
// listing tells (size and digest).
void TestZcsBaidu::checkedDownloadTakesOnlyWhole()
{
    QFETCH(bool, checked);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    const QByteArray data = ZWholeDownload::bytes();
    m_fake->nodes.insert(BaiduFake::folder() + QStringLiteral("/attachments"), BaiduFake::Node{true, QByteArray()});
    m_fake->nodes.insert(BaiduFake::folder() + QStringLiteral("/attachments/report.txt"), BaiduFake::Node{false, data});
    // The fault is passed through the table as an int and cast back here. It hits downloads only,
    // so a listing fetched for the check still tells the true size and digest.
    m_fake->server.setFault(ZFakeHttpFault(fault), [](const ZFakeHttpRequest& request) {
        return request.queryValue(QStringLiteral("method")) == QLatin1String("download");
    });
    QScopedPointer<ZCSBaidu> baidu(authorised());
    ZWholeDownload::check(baidu.data(), m_fake->server, QStringLiteral("/attachments/report.txt"),
                          m_dir->filePath(QStringLiteral("checked")), checked, fault, taken);
}

void TestZcsBaidu::multipartPinned()
{
    const QString local = m_dir->filePath(QStringLiteral("deep/dir/a b.znf"));
    // The content ends with a line break and two dashes, just like the start of a delimiter. It
    // must reach the body unchanged and must not be taken for the end of the part.
    QVERIFY(writeFile(local, "content\r\n--"));
    ZCSBaidu baidu;
    QNetworkRequest request;
    QByteArray body;
    // Called directly, without a token and without sending: it fills the body and sets the two
    // headers on the request.
    baidu.buildMultiPart(&request, body, local);
    QVERIFY(body.startsWith("----------Veltrik"));
    // The body's first line is two dashes and the boundary, so the boundary runs from index 2 up
    // to the first line break.
    const QByteArray boundary = body.mid(2, body.indexOf("\r\n") - 2);
    // The fixed beginning of the boundary is 8 dashes and 7 letters, 15 characters. More than 15
    // means that something follows it.
    QVERIFY(boundary.size() > 15);
    QCOMPARE(body, "--" + boundary + "\r\n"
                       + "Content-Disposition: form-data; name=\"file\"; filename=\"a b.znf\"\r\n"
                       + "Content-Type: application/octet-stream\r\n\r\n" + "content\r\n--" + "\r\n--" + boundary
                       + "--\r\n");
    // The part names the file by its last path component only; the local folders must not be sent.
    QVERIFY(!body.contains(m_dir->path().toUtf8()));
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
             "multipart/form-data; boundary=" + boundary);
    // The length covers the whole body with its delimiters and part headers, not just the file's
    // bytes.
    QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toLongLong(), qlonglong(body.size()));
}

void TestZcsBaidu::multipartOfEmptyFile()
{
    // An empty file is a file part without bytes; a file that cannot be
    // read gives no body and no header.
    const QString local = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(writeFile(local, QByteArray()));
    ZCSBaidu baidu;
    QNetworkRequest request;
    QByteArray body;
    baidu.buildMultiPart(&request, body, local);
    const QByteArray boundary = body.mid(2, body.indexOf("\r\n") - 2);
    QVERIFY(boundary.startsWith("--------Veltrik"));
    // With no bytes in between, the blank line after the part headers is followed at once by the
    // line break that belongs to the closing delimiter.
    QCOMPARE(body, "--" + boundary + "\r\n"
                       + "Content-Disposition: form-data; name=\"file\"; filename=\"empty\"\r\n"
                       + "Content-Type: application/octet-stream\r\n\r\n" + "\r\n--" + boundary + "--\r\n");
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
             "multipart/form-data; boundary=" + boundary);
    QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toLongLong(), qlonglong(body.size()));

    // A fresh request and body, so that values from the first call cannot be mistaken for results
    // of this one. An invalid header value means that the header was not set at all.
    QNetworkRequest missingRequest;
    QByteArray missingBody;
    baidu.buildMultiPart(&missingRequest, missingBody, m_dir->filePath(QStringLiteral("missing")));
    QVERIFY(missingBody.isEmpty());
    QVERIFY(!missingRequest.header(QNetworkRequest::ContentTypeHeader).isValid());
    QVERIFY(!missingRequest.header(QNetworkRequest::ContentLengthHeader).isValid());
}

void TestZcsBaidu::uploadTarget_data()
{
    QTest::addColumn<QString>("cloudFolder");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("status");
    QTest::newRow("folder") << "/revisions" << true << 200;
    // Both spellings of the folder must lead to "/revisions/a.zip", without a doubled slash. This
    // row also passes false for overwrite, and the query is still expected to say "overwrite".
    QTest::newRow("folder with slash") << "/revisions/" << false << 200;
    QTest::newRow("500 counts an error") << "/revisions" << true << 500;
}

void TestZcsBaidu::uploadTarget()
{
    QFETCH(QString, cloudFolder);
    QFETCH(bool, overwrite);
    QFETCH(int, status);
    // The queued answer is used instead of the fake's own handling, so in this row the file is not
    // stored as a node either.
    if (status != 200)
        m_fake->server.enqueue("POST", QStringLiteral("/pcs/rest/2.0/pcs/file"),
                               ZFakeHttpResponse::withStatus(status, "{\"error_code\":31023}"));
    const QString local = m_dir->filePath(QStringLiteral("src/a.zip"));
    QVERIFY(writeFile(local, "zip bytes"));
    QScopedPointer<ZCSBaidu> baidu(authorised());
    const QVariant result = baidu->requestUpload(local, cloudFolder, overwrite);
    // An upload returns an invalid variant whether it worked or not, so callers have to look at
    // the error counter.
    QVERIFY(!result.isValid());
    const ZFakeHttpRequest sent = m_fake->server.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.queryValue(QStringLiteral("ondup")), QStringLiteral("overwrite"));
    QCOMPARE(sent.queryValue(QStringLiteral("path")), BaiduFake::folder() + QStringLiteral("/revisions/a.zip"));
    // value() gives a default node for a missing path, so a failed upload shows up here as empty
    // data.
    QCOMPARE(m_fake->nodes.value(BaiduFake::folder() + QStringLiteral("/revisions/a.zip")).data,
             status == 200 ? QByteArray("zip bytes") : QByteArray());
    QCOMPARE(baidu->stat->errorRequest, status == 200 ? 0u : 1u);
    QCOMPARE(baidu->stat->totalRequest, 1u);
    // The task runners count it as failed.
    ZCloudTask task;
    task.type = ZCloudTask::Upload;
    task.localPath = local;
    task.cloudPath = cloudFolder;
    task.storage = baidu.data();
    // The first upload used up its queued answer. Without another one the task's upload would
    // reach the fake's normal handling and succeed.
    if (status != 200)
        m_fake->server.enqueue("POST", QStringLiteral("/pcs/rest/2.0/pcs/file"), ZFakeHttpResponse::withStatus(status));
    QCOMPARE(task.execute(), status == 200 ? 0 : -1);
}

// A path that climbs out of the app folder is never sent.
void TestZcsBaidu::climbingPathSendsNothing_data()
{
    QTest::addColumn<QString>("path");
    // This path would resolve to "/b", still inside the app folder, and is refused all the same:
    // the ".." part alone is enough.
    QTest::newRow("middle") << "/a/../b";
    QTest::newRow("leading") << "/../apps";
    QTest::newRow("trailing") << "/a/..";
}

void TestZcsBaidu::climbingPathSendsNothing()
{
    QFETCH(QString, path);
    QScopedPointer<ZCSBaidu> baidu(authorised());
    // Starts the count from nothing, so the zero expected below speaks for the four calls alone.
    m_fake->server.clearRequests();
    QCOMPARE(baidu->requestDelete(path), QVariant(QString()));
    QCOMPARE(baidu->requestCreateFolder(path), QVariant(QString()));
    QCOMPARE(baidu->requestShares(path), QVariant(QString()));
    // Only the source climbs here; the valid target must not be enough to let the copy through.
    QCOMPARE(baidu->requestCopy(path, QStringLiteral("/ok")), QVariant(QString()));
    QCOMPARE(m_fake->server.requestCount(), 0);
    // The refused calls are still counted, one each, although the server saw none of them.
    QCOMPARE(baidu->stat->totalRequest, 4u);
    // A download refused this way is a failed transfer, never a done one.
    QTemporaryDir local;
    ZCloudTask task;
    task.type = ZCloudTask::Download;
    task.cloudPath = path;
    task.localPath = local.path() + QLatin1Char('/');
    task.storage = baidu.data();
    QCOMPARE(task.execute(), -1);
    QCOMPARE(m_fake->server.requestCount(), 0);
}

void TestZcsBaidu::deleteRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<uint>("errors");
    QTest::addColumn<QString>("line");
    QTest::newRow("200") << 200 << QByteArray("{\"request_id\":1}") << 0u << "baidu succ:";
    // For a deletion this code counts as success despite the 404 status. mkdirOnExistingFolder()
    // shows the same code counted as an error, so the rule belongs to the operation and not to the
    // code.
    QTest::newRow("31061") << 404 << QByteArray("{\"error_code\":31061,\"error_msg\":\"x\"}") << 0u << "baidu succ:";
    QTest::newRow("31066") << 404 << QByteArray("{\"error_code\":31066,\"error_msg\":\"x\"}") << 1u << "baidu error:";
    // A body that cannot be read as JSON holds no error code to excuse the failure, so it counts
    // as an error.
    QTest::newRow("not json") << 500 << QByteArray("<html>oops</html>") << 1u << "baidu error:";
}

void TestZcsBaidu::deleteRule()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The deletion goes out as a GET with its method in the query, so the answer has to be queued
    // for GET.
    m_fake->server.enqueue("GET", QStringLiteral("/pcs/rest/2.0/pcs/file"), ZFakeHttpResponse::withStatus(status, body));
    QScopedPointer<ZCSBaidu> baidu(authorised());
    ZLogCapture log;
    // The return value is the same in all rows; only the counter and the log line tell success
    // from failure.
    QCOMPARE(baidu->requestDelete(QStringLiteral("/notes/a.znf")), QVariant(QString()));
    QTEST(baidu->stat->errorRequest, "errors");
    QFETCH(QString, line);
    QVERIFY(log.contains(line));
    QCOMPARE(m_fake->server.lastRequest().queryValue(QStringLiteral("method")), QStringLiteral("delete"));
}

void TestZcsBaidu::mkdirOnExistingFolder()
{
    QScopedPointer<ZCSBaidu> baidu(authorised());
    ZLogCapture log;
    baidu->requestCreateFolder(QStringLiteral("/notes"));
    QCOMPARE(baidu->stat->errorRequest, 0u);
    QVERIFY(m_fake->nodes.value(BaiduFake::folder() + QStringLiteral("/notes")).dir);
    // Creating the folder again returns the usual empty string. The failure can be seen only in
    // the error counter and in the logged warning.
    QCOMPARE(baidu->requestCreateFolder(QStringLiteral("/notes")), QVariant(QString()));
    QCOMPARE(baidu->stat->errorRequest, 1u);
    QCOMPARE(baidu->stat->totalRequest, 2u);
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("31061")));
}

void TestZcsBaidu::copyTarget()
{
    const QString folder = BaiduFake::folder();
    m_fake->nodes.insert(folder + QStringLiteral("/notes"), BaiduFake::Node{true, QByteArray()});
    m_fake->nodes.insert(folder + QStringLiteral("/notes/a.znf"), BaiduFake::Node{false, "note"});
    QScopedPointer<ZCSBaidu> baidu(authorised());
    // The second argument is the target folder, not the new path: the provider adds the source's
    // file name, so "a.znf" ends up as "/snapshots/7/notes/a.znf".
    QCOMPARE(baidu->requestCopy(QStringLiteral("/notes/a.znf"), QStringLiteral("/snapshots/7/notes")),
             QVariant(QString()));
    const ZFakeHttpRequest sent = m_fake->server.lastRequest();
    QCOMPARE(sent.queryValue(QStringLiteral("from")), folder + QStringLiteral("/notes/a.znf"));
    QCOMPARE(sent.queryValue(QStringLiteral("to")), folder + QStringLiteral("/snapshots/7/notes/a.znf"));
    QCOMPARE(m_fake->nodes.value(folder + QStringLiteral("/snapshots/7/notes/a.znf")).data, QByteArray("note"));
    QCOMPARE(baidu->stat->errorRequest, 0u);
}

void TestZcsBaidu::moveAndAccountInfoSendNothing()
{
    QScopedPointer<ZCSBaidu> baidu(authorised());
    QCOMPARE(baidu->requestMove(QStringLiteral("/a"), QStringLiteral("/b")), QVariant(QString()));
    QCOMPARE(baidu->requestAccountInfo(), QVariant(QString()));
    // Unlike the refused paths in climbingPathSendsNothing(), these two operations are not even
    // counted.
    QCOMPARE(baidu->stat->totalRequest, 0u);
    QCOMPARE(m_fake->server.requestCount(), 0);
    // The setting is given in seconds and stored in milliseconds, 8 becoming 8000. The second
    // account is created afterwards to show that a new object leaves the static values as they
    // are.
    baidu->setTimeOutSetting(8, 60);
    ZCSBaidu other;
    Q_UNUSED(other);
    QCOMPARE(ZCSBaidu::MinTimeOutMSec, 8000);
    QCOMPARE(ZCSBaidu::MaxTimeOutMSec, 60000);
    // Pins the edges of the rule: 200000 gives 100000, 5000 comes back as 5000 although the
    // minimum is now 8000, and 4999, just below, gives that minimum.
    QCOMPARE(ZCSBaidu::downloadTimeOut(200000), 100000);
    QCOMPARE(ZCSBaidu::downloadTimeOut(5000), 5000);
    QCOMPARE(ZCSBaidu::downloadTimeOut(4999), 8000);
}

// Two copies of a store, each with a Baidu account object of its own on the
// one fake, edit on both sides and end equal.
void TestZcsBaidu::storesConverge()
{
    // Both accounts are declared before the scenario, which is given their raw pointers, so they
    // are destroyed after it.
    QScopedPointer<ZCSBaidu> forA(authorised());
    QScopedPointer<ZCSBaidu> forB(authorised());
    ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
    QVERIFY(scenario.ok());
    QVERIFY(scenario.bind(forA.data(), forB.data()));
    scenario.editBothSidesAndConverge();
    // A failed check inside the scenario returns only from the scenario's own function. Without
    // this test the function would go on and report a second, misleading failure.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_fake->nodes.contains(BaiduFake::folder() + QStringLiteral("/Work/revisions/3.4.zip")));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir settings;
    // Sends the settings to a temporary folder before anything is written to them, since pointAt()
    // changes them.
    ZAppSettings::setAppDirPath(settings.path());
    ZCloudStorage::registerMetaTypes();
    int failures = 0;
    {
        // One fake serves all conformance cases and is gone at the end of the block. The tests
        // below do not need it, as init() points the settings at a new one.
        BaiduFake fake;
        pointAt(&fake);
        // Baidu has no move: every other case of the contract.
        QStringList cases;
        const QMetaObject& suite = ZCloudStorageConformance::staticMetaObject;
        // Starting at methodOffset() skips the methods inherited from QObject and leaves those the
        // suite declares itself.
        for (int i = suite.methodOffset(); i < suite.methodCount(); ++i) {
            const QMetaMethod method = suite.method(i);
            const QByteArray name = method.name();
            // QtTest runs private slots as test functions, but init, cleanup and the "_data"
            // functions are private slots as well and must not be listed as cases.
            if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private
                && name != "init" && name != "cleanup" && !name.endsWith("_data") && name != "moveKeepsName")
                cases << QString::fromLatin1(name);
        }
        // The first entry takes the place of the program name, as in argv, and the names after it
        // select the cases. The factory returns a new authorised account on each call.
        failures += ZCloudStorageConformance::run([]() -> ZCloudStorage* { return authorised(); },
                                                  QStringList(QStringLiteral("conformance")) + cases);
    }
    TestZcsBaidu tests;
    // The command line reaches this suite only, so naming a test there does not narrow the
    // conformance run above.
    failures += QTest::qExec(&tests, argc, argv);
    return failures;
}

#include "tst_zcsbaidu.moc"
