/*
 * Runs the Dropbox provider against a local fake server in two stages. main first puts the
 * provider through the shared conformance suite, then starts the QtTest class, whose init and
 * cleanup give each test row a new fake and a new temporary folder. The provider finds its server
 * through process-wide settings, so the fake must be written there before a request goes out, and
 * the address table tests clear those settings again. Results are judged from several sides: the
 * requests the fake recorded, the nodes it holds, the provider's error and request counters, the
 * captured log and the files on disk.
 */
#include "dropboxfake.h"
#include "zappsettings.h"
#include "zcloudstorageconformance.h"
#include "zcsaccount.h"
#include "zcsdropbox.h"
#include "zcsdropboxoauth.h"
#include "zcsfileinfo.h"
#include "zlogcapture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "znotetag.h"
#include "zsyncscenario.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

DropboxFake* gFake = nullptr;

void pointAt(DropboxFake* fake)
{
    fake->pointSettingsHere();
}

// Empties the three address settings. The provider then falls back to its built-in hosts, which is
// what the rows of apiTable_data expect. The change is process-wide and lasts until pointAt is
// called again, which init does for the next row.
void useDefaults()
{
    for (const char* key : {"dropbox.webUrl", "dropbox.apiUrl", "dropbox.contentUrl"})
        ZAppSettings::setQuickValue(QString::fromLatin1(key), QString());
}

// Gives a provider that can sign requests without going through the authorisation steps: "at" and
// "as" are the pair the fake hands out at the end of authorisationFlow. The caller owns the
// object.
ZcsDropbox* authorised()
{
    auto* dropbox = new ZcsDropbox;
    dropbox->setUserToken(QStringLiteral("at"));
    dropbox->setUserSecret(QStringLiteral("as"));
    return dropbox;
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing with
// non-empty bytes therefore also proves that the file exists; a test that expects an empty file
// has to check existence on its own.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The Dropbox provider: its API table offline, then authorisation and file
// operations against the local Dropbox fake, which checks every signature.
class TestZcsDropbox : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void apiTable_data();
    void apiTable();
    void urlToApiForeign_data();
    void urlToApiForeign();
    void requestBody();
    void downloadTimeOuts_data();
    void downloadTimeOuts();
    void timeOutSettingIsClassWide();

    void authorisationFlow();
    void badSignatureGivesNoCompletionPage();
    void accountInfo();

    void listing();
    void errorObjectIsNoListing();
    void uploadUrls_data();
    void uploadUrls();
    void uploadNotToOverwriteRefusedOverTakenName();
    void reservedCharactersStayInTheirSegment();
    void downloadProbesSize();
    void stalledDownloadRetriedToExactBytes();
    void downloadShortOfItsLength_data();
    void downloadShortOfItsLength();
    void checkedDownloadTakesOnlyWhole_data();
    void checkedDownloadTakesOnlyWhole();
    void errorBodyNeverBecomesAFile();
    void copyAndMoveAwaited();
    void classification();
    void handleSharesOffscreen();
    void handleMetadataSplitsFolder();

    void storesConverge();

private:
    DropboxFake* m_fake = nullptr;
    // Holds both the files to upload and the downloaded ones. Tests that upload and download under
    // one name use a subfolder for the download, so that the two do not meet.
    QTemporaryDir* m_dir = nullptr;
};

// QtTest calls this before every data row, not just once for a test function, so nodes, recorded
// requests and counters of the fake start fresh for each row. The time-outs are static members of
// ZcsDropbox and would otherwise carry over what timeOutSettingIsClassWide sets.
void TestZcsDropbox::init()
{
    m_fake = new DropboxFake;
    pointAt(m_fake);
    m_dir = new QTemporaryDir;
    ZcsDropbox::MinTimeOutMSec = 6000;
    ZcsDropbox::MaxTimeOutMSec = 60000;
}

void TestZcsDropbox::cleanup()
{
    // Checks the signatures of the whole row in one place, before the fake that counted them goes.
    // The one test that signs wrongly on purpose is recognised by its name, so renaming that
    // function means changing the string here too.
    QCOMPARE(m_fake->badSignatures, QTest::currentTestFunction() == QByteArray("badSignatureGivesNoCompletionPage") ? 1 : 0);
    delete m_fake;
    m_fake = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void TestZcsDropbox::apiTable_data()
{
    QTest::addColumn<int>("api");
    QTest::addColumn<QString>("url");
    QTest::newRow("authorize") << 1 << "https://www.dropbox.com/1/oauth/authorize";
    QTest::newRow("request token") << 2 << "https://api.dropbox.com/1/oauth/request_token";
    QTest::newRow("account") << 4 << "https://api.dropbox.com/1/account/info";
    QTest::newRow("metadata") << 5 << "https://api.dropbox.com/1/metadata/sandbox";
    QTest::newRow("shares") << 9 << "https://api.dropbox.com/1/shares/sandbox";
    QTest::newRow("copy") << 11 << "https://api.dropbox.com/1/fileops/copy";
    QTest::newRow("move") << 14 << "https://api.dropbox.com/1/fileops/move";
    QTest::newRow("files") << 15 << "https://api-content.dropbox.com/1/files/sandbox";
    QTest::newRow("files_put") << 16 << "https://api-content.dropbox.com/1/files_put/sandbox";
    QTest::newRow("thumbnails") << 17 << "https://api-content.dropbox.com/1/thumbnails/sandbox";
    // The valid numbers run from 1 to 17. The neighbours on both sides give an empty URL.
    QTest::newRow("zero") << 0 << QString();
    QTest::newRow("eighteen") << 18 << QString();
}

void TestZcsDropbox::apiTable()
{
    QFETCH(int, api);
    QFETCH(QString, url);
    // Undoes the pointAt of init, since the rows hold the public addresses.
    useDefaults();
    ZcsDropbox dropbox;
    QCOMPARE(dropbox.apiToUrl(api).toString(), url);
    // Every number maps back to itself, here and on the fake's hosts.
    for (int n = 1; n <= 17; ++n)
        QCOMPARE(dropbox.urlToApi(dropbox.apiToUrl(n)), n);
    // On the fake, the API and content addresses differ by a path prefix, /api or /content, as the
    // request paths in other tests show. The way back from URL to number must therefore work with
    // configured addresses and not just with the built-in hosts.
    pointAt(m_fake);
    for (int n = 1; n <= 17; ++n)
        QCOMPARE(dropbox.urlToApi(dropbox.apiToUrl(n)), n);
}

void TestZcsDropbox::urlToApiForeign_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("api");
    // "files" is the beginning of "files_put", so a lookup that takes the first matching prefix
    // could answer 15 here. Both rows also carry a file path behind the root, which must not
    // disturb the match.
    QTest::newRow("files_put") << "https://api-content.dropbox.com/1/files_put/sandbox/a.zip" << 16;
    QTest::newRow("files") << "https://api-content.dropbox.com/1/files/sandbox/a.zip" << 15;
    // Scheme, host and version all count: another version or plain http on a known host gives 0,
    // the number for no API.
    QTest::newRow("version 2") << "https://api.dropbox.com/2/metadata/sandbox" << 0;
    QTest::newRow("plain http") << "http://api.dropbox.com/1/metadata/sandbox" << 0;
    QTest::newRow("web authorize") << "https://www.dropbox.com/1/oauth/authorize" << 1;
    // A known host alone is not enough; without an API path the answer is 0.
    QTest::newRow("web root") << "https://www.dropbox.com/" << 0;
    QTest::newRow("elsewhere") << "https://example.org/1/metadata" << 0;
}

void TestZcsDropbox::urlToApiForeign()
{
    QFETCH(QString, url);
    useDefaults();
    ZcsDropbox dropbox;
    QTEST(dropbox.urlToApi(QUrl(url)), "api");
}

void TestZcsDropbox::requestBody()
{
    // QMap iterates in key order, so "path" comes out before "root" although it was inserted
    // second. The value holds a blank, "&" and "=": the blank must become %20 rather than "+", and
    // the other two must be encoded or they would split the body into further parameters.
    QMap<QString, QString> params;
    params.insert(QStringLiteral("root"), QStringLiteral("sandbox"));
    params.insert(QStringLiteral("path"), QStringLiteral("/my store/a&b=c"));
    QCOMPARE(ZcsDropbox::buildRequestBody(params), QByteArray("path=%2Fmy%20store%2Fa%26b%3Dc&root=sandbox"));
    QCOMPARE(ZcsDropbox::buildRequestBody({}), QByteArray());
}

void TestZcsDropbox::downloadTimeOuts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("msecs");
    // The rows sit on the edges of the rule. 4999 bytes get 6000, the minimum set in init, while
    // 5000 bytes get 5000, one millisecond per byte and not raised to that minimum. This goes on
    // up to 100000; one byte more is halved, 100001 / 2 = 50000. For 6 GB the half would be
    // 3000000000, beyond an int, and the result stays at the largest int, 2147483647.
    QTest::newRow("4999") << qint64(4999) << 6000;
    QTest::newRow("5000") << qint64(5000) << 5000;
    QTest::newRow("100000") << qint64(100000) << 100000;
    QTest::newRow("100001") << qint64(100001) << 50000;
    QTest::newRow("6 GB") << qint64(6000000000LL) << 2147483647;
}

void TestZcsDropbox::downloadTimeOuts()
{
    QFETCH(qint64, size);
    QTEST(ZcsDropbox::downloadTimeOut(size), "msecs");
}

void TestZcsDropbox::timeOutSettingIsClassWide()
{
    ZcsDropbox a;
    ZcsDropbox b;
    // The arguments are seconds and the members milliseconds: 10 becomes 10000. The maximum was
    // 60000 already, so it is the minimum that shows the change.
    a.setTimeOutSetting(10, 60);
    QCOMPARE(ZcsDropbox::MinTimeOutMSec, 10000);
    QCOMPARE(ZcsDropbox::MaxTimeOutMSec, 60000);
}

void TestZcsDropbox::authorisationFlow()
{
    // Capturing starts before the first request, so that both token replies fall within the log
    // searched at the end.
    ZLogCapture log;
    ZcsDropbox dropbox;
    QSignalSpy pages(&dropbox, &ZCloudStorage::openOauthUrl);
    dropbox.requestOauthRequesttoken();
    // The temporary request token is kept in the same fields that later hold the access token.
    QCOMPARE(dropbox.getUserToken(), QStringLiteral("rt"));
    QCOMPARE(dropbox.getUserSecret(), QStringLiteral("rs"));
    QCOMPARE(pages.size(), 1);
    const QUrl authorize = pages.at(0).at(0).toUrl();
    // The page address carries a query, which must not keep urlToApi from recognising it.
    QCOMPARE(dropbox.urlToApi(authorize), 1);
    QCOMPARE(QUrlQuery(authorize).queryItemValue(QStringLiteral("oauth_token")), QStringLiteral("rt"));
    // The callback is itself a URL inside a query value, hence the full decoding before its end is
    // compared.
    QVERIFY2(QUrlQuery(authorize).queryItemValue(QStringLiteral("oauth_callback"), QUrl::FullyDecoded)
                 .endsWith(QStringLiteral("/oauth.html")),
             qPrintable(authorize.toString()));

    // Must follow the first step: the exchange is signed with the "rt" and "rs" stored there, and
    // its reply replaces both and adds the uid. The second page shown is the completion page.
    dropbox.requestOauthAccesstoken();
    QCOMPARE(dropbox.getUserToken(), QStringLiteral("at"));
    QCOMPARE(dropbox.getUserSecret(), QStringLiteral("as"));
    QCOMPARE(dropbox.getUserUid(), QStringLiteral("4242"));
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.at(1).at(0).toUrl().path().endsWith(QStringLiteral("oauthcomplete.html")));
    // Token replies are never written to the log.
    QVERIFY(!log.contains(QStringLiteral("rs")) && !log.contains(QStringLiteral("as")));
    // Puts the new pair to use in a request that the fake has to accept.
    QVERIFY(dropbox.checkAvailable().toBool());
}

// Starts at the second authorisation step with the right token and a wrong secret. The fake
// refuses the signature, so no page is opened and the stored pair stays as it was. cleanup expects
// exactly one bad signature from this test.
void TestZcsDropbox::badSignatureGivesNoCompletionPage()
{
    ZcsDropbox dropbox;
    dropbox.setUserToken(QStringLiteral("rt"));
    dropbox.setUserSecret(QStringLiteral("wrong"));
    QSignalSpy pages(&dropbox, &ZCloudStorage::openOauthUrl);
    dropbox.requestOauthAccesstoken();
    QCOMPARE(pages.size(), 0);
    QCOMPARE(dropbox.getUserToken(), QStringLiteral("rt"));
    QCOMPARE(dropbox.getUserSecret(), QStringLiteral("wrong"));
}

void TestZcsDropbox::accountInfo()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    ZcsAccount* account = dropbox->getAccountInfo();
    QVERIFY(account);
    QCOMPARE(account->displayName(), QStringLiteral("Ada"));
    QCOMPARE(account->uid(), qint64(4242));
    QCOMPARE(account->email(), QStringLiteral("ada@example.org"));
    // Counted before the calls below, so it covers the first getAccountInfo alone.
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/api/1/account/info")).size(), 1);
    // These compare pointers, not contents: later calls, also the one that returns a QVariant,
    // must give the very same account object. Unlike the file infos of a listing, it is not
    // deleted here.
    QCOMPARE(dropbox->getAccountInfo(), account);
    QCOMPARE(dropbox->requestAccountInfo().value<ZcsAccount*>(), account);
}

void TestZcsDropbox::listing()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    // Nothing creates "/s" itself, yet it is listed below as a folder.
    dropbox->requestCreateFolder(QStringLiteral("/s/notes"));
    const QString local = m_dir->filePath(QStringLiteral("n.zip"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    dropbox->requestUpload(local, QStringLiteral("/s"), true);

    const QVariantList items = dropbox->requestMetadata(QStringLiteral("/s")).toList();
    // The listed folder comes first in its own listing, followed by its children: "/s",
    // "/s/n.zip", "/s/notes". Code that walks the children has to skip the first item.
    QCOMPARE(items.size(), 3);
    ZcsFileInfo* folder = items.at(0).value<ZcsFileInfo*>();
    QCOMPARE(folder->path(), QStringLiteral("/s"));
    QVERIFY(folder->isDir());
    ZcsFileInfo* zip = items.at(1).value<ZcsFileInfo*>();
    QCOMPARE(zip->path(), QStringLiteral("/s/n.zip"));
    QCOMPARE(zip->bytes(), qint64(5));
    QVERIFY(!zip->modified().isEmpty());
    QVERIFY(items.at(2).value<ZcsFileInfo*>()->isDir());
    // The variants hold raw pointers, which a QVariant does not delete. The receiver of a listing
    // owns its infos.
    for (const QVariant& item : items)
        delete item.value<ZcsFileInfo*>();

    const ZFakeHttpRequest sent = m_fake->server.requestsTo(QStringLiteral("/api/1/metadata/sandbox/s")).last();
    // Compared as raw text, so the order of the two parameters is part of the check.
    QCOMPARE(sent.rawQuery, QByteArray("list=true&include_deleted=false"));
}

void TestZcsDropbox::errorObjectIsNoListing()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    // A refused listing gives a valid variant with an empty list. A successful one has at least
    // the folder itself, so an empty list cannot be mistaken for an empty folder.
    QVERIFY(dropbox->requestMetadata(QStringLiteral("/missing")).toList().isEmpty());
    QVERIFY(dropbox->requestMetadata(QStringLiteral("/missing")).isValid());

    // An account the server refuses is not available.
    dropbox->setUserToken(QString());
    dropbox->setUserSecret(QString());
    // A refusal disables the provider but is not counted as a failed request. The counter is still
    // 0 after the two refused listings as well.
    QVERIFY(!dropbox->checkAvailable().toBool());
    QVERIFY(dropbox->isDisabled());
    QCOMPARE(dropbox->stat->errorRequest, 0u);
}

void TestZcsDropbox::uploadUrls_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("root") << "/" << true << "/content/1/files_put/sandbox/n.zip" << QByteArray("overwrite=true");
    // Without overwriting, the request also switches off renaming by the service. Otherwise a
    // taken name could end in a second file under another name instead of a refusal.
    QTest::newRow("folder") << "/s" << false << "/content/1/files_put/sandbox/s/n.zip"
                            << QByteArray("overwrite=false&autorename=false");
    // The root "/" gives one slash before the name, but a trailing slash on another folder is kept
    // and doubled. requestCopy differs here: it joins "/c/" and "/c" to the same target.
    QTest::newRow("folder with slash") << "/s/" << true << "/content/1/files_put/sandbox/s//n.zip"
                                       << QByteArray("overwrite=true");
}

void TestZcsDropbox::uploadUrls()
{
    QFETCH(QString, folder);
    QFETCH(bool, overwrite);
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    const QString local = m_dir->filePath(QStringLiteral("n.zip"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    dropbox->requestUpload(local, folder, overwrite);
    // The upload must be the last request as well as the single one counted, so no check or
    // listing may follow it.
    const ZFakeHttpRequest sent = m_fake->server.lastRequest();
    QCOMPARE(sent.method, QByteArray("PUT"));
    QTEST(sent.path, "path");
    QTEST(sent.rawQuery, "query");
    QCOMPARE(sent.header("Content-Length"), QByteArray("3"));
    QCOMPARE(sent.body, QByteArray("abc"));
    QCOMPARE(dropbox->stat->totalRequest, 1u);
    // Three bytes are far less than one KB; whole-number division would leave this counter at 0.
    QVERIFY(dropbox->stat->uploadKBytes > 0);
}

// An upload not to overwrite is refused over a taken name: nothing goes
// under another name, the file there stays, and the failure counts.
void TestZcsDropbox::uploadNotToOverwriteRefusedOverTakenName()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    // Two separate abilities: the provider can refuse an upload over a name that exists, but it
    // does not claim to notice that a file has changed since it was last seen.
    QVERIFY(dropbox->refusesTakenName());
    QVERIFY(!dropbox->refusesChangedFile());
    DropboxFake::Node theirs;
    theirs.data = "theirs";
    m_fake->nodes.insert(QStringLiteral("/s/5.zip"), theirs);
    const QString local = m_dir->filePath(QStringLiteral("5.zip"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    // succeeded judges a call by comparing the error counter with its earlier value, so that value
    // must be read before the request is sent.
    const uint errors = dropbox->stat->errorRequest;
    QVERIFY(!dropbox->succeeded(dropbox->requestUpload(local, QStringLiteral("/s"), false), errors));
    QCOMPARE(m_fake->nodes.value(QStringLiteral("/s/5.zip")).data, QByteArray("theirs"));
    QVERIFY(!m_fake->nodes.contains(QStringLiteral("/s/5.zip (1)")));
    // A free name goes.
    const uint before = dropbox->stat->errorRequest;
    // The folder "/t" was not created beforehand; the upload goes through without it.
    QVERIFY(dropbox->succeeded(dropbox->requestUpload(local, QStringLiteral("/t"), false), before));
    QCOMPARE(m_fake->nodes.value(QStringLiteral("/t/5.zip")).data, QByteArray("mine"));
}

void TestZcsDropbox::reservedCharactersStayInTheirSegment()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    // Unencoded, "?" would start a query and "#" a fragment, cutting the name short, and "%" would
    // be read as the start of an escape. The folder below holds such characters too, so both parts
    // of the path are tested.
    const QString name = QStringLiteral("a&b?c#d %.zip");
    const QString local = m_dir->filePath(name);
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("reserved");
    file.close();
    dropbox->requestCreateFolder(QStringLiteral("/x&y?z#"));
    dropbox->requestUpload(local, QStringLiteral("/x&y?z#"), true);
    QVERIFY(m_fake->nodes.contains(QStringLiteral("/x&y?z#/") + name));
    QCOMPARE(m_fake->nodes.value(QStringLiteral("/x&y?z#/") + name).data, QByteArray("reserved"));

    // The uploaded file lies in the temporary folder under the same name. A folder of its own for
    // the download makes sure that the bytes compared below came from the server.
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    dropbox->requestDownload(QStringLiteral("/x&y?z#/") + name, out, 0);
    QCOMPARE(bytesOf(out + QLatin1Char('/') + name), QByteArray("reserved"));
}

// A size of 0 means that the caller does not know it, and the provider asks the listing first. For
// a file listed as empty there is nothing to fetch: an empty local file is made and no content
// request goes out.
void TestZcsDropbox::downloadProbesSize()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    DropboxFake::Node empty;
    m_fake->nodes.insert(QStringLiteral("/e.zip"), empty);
    dropbox->requestDownload(QStringLiteral("/e.zip"), m_dir->path(), 0);
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/api/1/metadata/sandbox/e.zip")).size(), 1);
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/content/1/files/sandbox/e.zip")).size(), 0);
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("e.zip"))));
    QCOMPARE(QFileInfo(m_dir->filePath(QStringLiteral("e.zip"))).size(), qint64(0));
    // Both the listing and the download count, although just one request reached the server.
    QCOMPARE(dropbox->stat->totalRequest, 2u);

    // A file the service does not list is a failed download, counted once.
    const auto errors = dropbox->stat->errorRequest;
    dropbox->requestDownload(QStringLiteral("/missing.zip"), m_dir->path(), 0);
    QCOMPARE(dropbox->stat->errorRequest, errors + 1);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("missing.zip"))));

    // A size given by the caller sends no listing request.
    DropboxFake::Node full;
    full.data = QByteArray(1234, 'z');
    m_fake->nodes.insert(QStringLiteral("/s/3.4.zip"), full);
    // Drops the requests of the parts above, so that the count below is that of the next call.
    m_fake->server.clearRequests();
    dropbox->requestDownload(QStringLiteral("/s/3.4.zip"), m_dir->path(), 1234);
    QCOMPARE(m_fake->server.requestCount(), 1);
    QCOMPARE(bytesOf(m_dir->filePath(QStringLiteral("3.4.zip"))), full.data);
}

void TestZcsDropbox::stalledDownloadRetriedToExactBytes()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    DropboxFake::Node node;
    // A running alphabet instead of one repeated byte: if the rest of a new attempt were joined to
    // a stalled one at the wrong place, the letters would no longer line up.
    for (int i = 0; i < 3000; ++i)
        node.data += char('a' + i % 26);
    m_fake->nodes.insert(QStringLiteral("/big.zip"), node);
    // Two attempts stall and the third, which is the last one allowed, brings the file: three
    // requests in all.
    m_fake->stalledDownloads = 2;
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    dropbox->requestDownload(QStringLiteral("/big.zip"), out, node.data.size());
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/content/1/files/sandbox/big.zip")).size(), 3);
    QCOMPARE(bytesOf(out + QStringLiteral("/big.zip")), node.data);
    // Hidden entries are included so that a leftover partial file would show up whatever its name.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList(QStringLiteral("big.zip")));

    // Three stalled attempts leave no file behind and keep an older copy.
    QFile old(out + QStringLiteral("/big.zip"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    m_fake->stalledDownloads = 3;
    dropbox->requestDownload(QStringLiteral("/big.zip"), out, node.data.size());
    QCOMPARE(bytesOf(out + QStringLiteral("/big.zip")), QByteArray("older"));
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
}

void TestZcsDropbox::downloadShortOfItsLength_data()
{
    QTest::addColumn<int>("cuts");
    // A download has three attempts, so one broken reply leaves room for a good one and three use
    // them up.
    QTest::newRow("once: the next attempt has it whole") << 1;
    QTest::newRow("every attempt: the old file stays") << 3;
}

// Replies that end as if whole with less than the length they announced
// are broken transfers: tried again, and never the file.
void TestZcsDropbox::downloadShortOfItsLength()
{
    QFETCH(int, cuts);
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    DropboxFake::Node node;
    node.data = "the whole file";
    m_fake->nodes.insert(QStringLiteral("/short.zip"), node);
    const QString path = QStringLiteral("/content/1/files/sandbox/short.zip");
    // Prepared replies that answer before the stored node is served. The chunked body is complete
    // in itself, three bytes "the" and a closing chunk, while Content-Length announces 14. Chunked
    // framing takes precedence in HTTP, so the transfer ends without a network error, and the
    // shortage shows only when the bytes received are compared with the length.
    for (int i = 0; i < cuts; ++i)
        m_fake->server.enqueue("GET", path,
                               ZFakeHttpResponse::ok("3\r\nthe\r\n0\r\n\r\n")
                                   .withHeader("Content-Length", QByteArray::number(node.data.size()))
                                   .withHeader("Transfer-Encoding", "chunked"));
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QFile old(out + QStringLiteral("/short.zip"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    dropbox->requestDownload(QStringLiteral("/short.zip"), out, node.data.size());
    // One broken reply makes 1 + 1 = 2 requests. Three would make 4, but the attempts end at 3.
    QCOMPARE(m_fake->server.requestsTo(path).size(), qMin(cuts + 1, 3));
    QCOMPARE(bytesOf(out + QStringLiteral("/short.zip")), cuts < 3 ? node.data : QByteArray("older"));
    // Attempts that are repeated do not count as errors; the download as a whole counts once, when
    // the last one has failed.
    QCOMPARE(dropbox->stat->errorRequest, cuts < 3 ? 0u : 1u);
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList(QStringLiteral("short.zip")));
}

void TestZcsDropbox::checkedDownloadTakesOnlyWhole_data()
{
    // The rows come from a shared helper and supply the columns checked, fault and taken that the
    // test fetches.
    ZWholeDownload::addRows();
}

// A download of a file whose size is known, by the provider alone (as the
// sync fetches patches) or checked against the listing (as it fetches
// attachments): the file is taken only when all of its bytes came, whatever
// the reply's coding or framing, and every attempt of it says so.
void TestZcsDropbox::checkedDownloadTakesOnlyWhole()
{
    QFETCH(bool, checked);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    DropboxFake::Node node;
    node.data = ZWholeDownload::bytes();
    m_fake->nodes.insert(QStringLiteral("/attachments/report.txt"), node);
    // The fault is limited to content downloads. A listing request, which the checked variant
    // depends on, must come through undamaged.
    m_fake->server.setFault(ZFakeHttpFault(fault), [](const ZFakeHttpRequest& request) {
        return request.method == "GET" && request.path.startsWith(QLatin1String("/content/1/files/"));
    });
    ZWholeDownload::check(dropbox.data(), m_fake->server, QStringLiteral("/attachments/report.txt"),
                          m_dir->filePath(QStringLiteral("checked")), checked, fault, taken);
}

void TestZcsDropbox::errorBodyNeverBecomesAFile()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    // A size is given, so no listing request warns of the missing file and the error arrives as
    // the reply to the content request itself. Its body must not be stored, and unlike a stalled
    // or short transfer it is not tried again.
    dropbox->requestDownload(QStringLiteral("/gone.zip"), m_dir->path(), 100);
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("gone.zip"))));
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/content/1/files/sandbox/gone.zip")).size(), 1);
}

void TestZcsDropbox::copyAndMoveAwaited()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    DropboxFake::Node node;
    node.data = "b";
    m_fake->nodes.insert(QStringLiteral("/a"), DropboxFake::dirNode());
    m_fake->nodes.insert(QStringLiteral("/a/b.zip"), node);
    m_fake->nodes.insert(QStringLiteral("/c"), DropboxFake::dirNode());

    // The second argument is the target folder; the provider appends the file name itself.
    dropbox->requestCopy(QStringLiteral("/a/b.zip"), QStringLiteral("/c"));
    // Awaited: the copy exists as soon as the call returns.
    QVERIFY(m_fake->nodes.contains(QStringLiteral("/c/b.zip")));
    QCOMPARE(m_fake->server.lastRequest().queryValue(QStringLiteral("to_path")), QStringLiteral("/c/b.zip"));
    // Clears the target so that the second copy starts from the same state as the first.
    m_fake->nodes.remove(QStringLiteral("/c/b.zip"));
    dropbox->requestCopy(QStringLiteral("/a/b.zip"), QStringLiteral("/c/"));
    QCOMPARE(m_fake->server.lastRequest().queryValue(QStringLiteral("to_path")), QStringLiteral("/c/b.zip"));

    m_fake->nodes.remove(QStringLiteral("/c/b.zip"));
    dropbox->requestMove(QStringLiteral("/a/b.zip"), QStringLiteral("/c"));
    QVERIFY(m_fake->nodes.contains(QStringLiteral("/c/b.zip")));
    QVERIFY(!m_fake->nodes.contains(QStringLiteral("/a/b.zip")));
    QCOMPARE(dropbox->stat->errorRequest, 0u);

    // A refused move counts as an error.
    dropbox->requestMove(QStringLiteral("/a/b.zip"), QStringLiteral("/c"));
    // The source went with the first move. Contrast this with creating a folder twice in
    // classification, where the refusal is not counted.
    QCOMPARE(dropbox->stat->errorRequest, 1u);
}

void TestZcsDropbox::classification()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    ZLogCapture log;
    dropbox->requestCreateFolder(QStringLiteral("/f"));
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("dropbox CreateFolder succ:")));
    // Refused with a JSON error body: a success line with an empty path.
    log.clear();
    dropbox->requestCreateFolder(QStringLiteral("/f"));
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("dropbox CreateFolder succ:")));
    // Any JSON reply passes as an answer here, so neither the log line nor the error counter tells
    // a caller that the folder was refused.
    QCOMPARE(dropbox->stat->errorRequest, 0u);

    dropbox->requestDelete(QStringLiteral("/f"));
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("dropbox delete succ:")));
    QVERIFY(!m_fake->nodes.contains(QStringLiteral("/f")));

    DropboxFake::Node node;
    m_fake->nodes.insert(QStringLiteral("/n.zip"), node);
    // The returned variant is invalid even when sharing works. The link is found in the log, not
    // in the result.
    QVERIFY(!dropbox->requestShares(QStringLiteral("/n.zip")).isValid());
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("https://db.example/s/")));
    QVERIFY(m_fake->server.lastRequest().path.startsWith(QStringLiteral("/api/1/shares/sandbox/n.zip")));

    // Status 0 and no body: failed; delete and share warn, create folder
    // stays at DEBUG.
    const QString api = ZAppSettings::getQuickValue(QStringLiteral("dropbox.apiUrl")).toString();
    // Points at a loopback port where no server is expected, so that the requests end without an
    // HTTP status.
    ZAppSettings::setQuickValue(QStringLiteral("dropbox.apiUrl"), QStringLiteral("http://127.0.0.1:1"));
    log.clear();
    dropbox->requestCreateFolder(QStringLiteral("/g"));
    dropbox->requestDelete(QStringLiteral("/g"));
    dropbox->requestShares(QStringLiteral("/g"));
    // Set back before the checks, because a failing check leaves the function at once.
    ZAppSettings::setQuickValue(QStringLiteral("dropbox.apiUrl"), api);
    QCOMPARE(dropbox->stat->errorRequest, 3u);
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("dropbox CreateFolder error:")));
    QVERIFY2(log.has(ZLogging::WarnLevel, QStringLiteral("dropbox delete error:")), qPrintable(log.text()));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("dropbox Share error:")));
    // Exactly two, which proves that the failed folder creation did not warn.
    QCOMPARE(log.count(ZLogging::WarnLevel), 2);
}

// Compares the two ways to a share link. requestShares leaves the clipboard alone, while
// handleNetworkReply, given a finished reply, copies the link there and also emits it.
void TestZcsDropbox::handleSharesOffscreen()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    m_fake->nodes.insert(QStringLiteral("/n.zip"), DropboxFake::Node());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    dropbox->requestShares(QStringLiteral("/n.zip"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    QNetworkRequest request(dropbox->requestUrl(ZcsDropbox::ApiShares, QStringLiteral("/n.zip")));
    // The signature covers the method and the URL, so signing comes after the URL is complete and
    // must name the method that is really sent.
    dropbox->oauth->signRequest(QStringLiteral("POST"), &request);
    QNetworkReply* reply = dropbox->getNetworkAccessManager()->post(request, QByteArray());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The handler needs a finished reply. The spy is in place in time because the signal arrives
    // through the event loop, which first runs in this wait.
    QVERIFY(finished.wait());
    QSignalSpy replies(dropbox.data(), &ZCloudStorage::networkReplyRcved);
    dropbox->handleNetworkReply(reply);
    QCOMPARE(replies.size(), 1);
    // 9 is the number of the shares address in apiTable_data.
    QCOMPARE(replies.at(0).at(0).toInt(), 9);
    const QString link = replies.at(0).at(1).toString();
    QVERIFY(link.startsWith(QStringLiteral("https://db.example/s/")));
    QCOMPARE(QApplication::clipboard()->text(), link);
}

// requestMetadata returns the folder and its children in one list, but handleMetadata emits them
// as separate arguments: the folder second, the children third. With "/d" holding two files, the
// list therefore has two items, not three. The receiver owns the infos, as with a listing.
void TestZcsDropbox::handleMetadataSplitsFolder()
{
    QScopedPointer<ZcsDropbox> dropbox(authorised());
    m_fake->nodes.insert(QStringLiteral("/d"), DropboxFake::dirNode());
    m_fake->nodes.insert(QStringLiteral("/d/1"), DropboxFake::Node());
    m_fake->nodes.insert(QStringLiteral("/d/2"), DropboxFake::Node());
    QNetworkRequest request(dropbox->requestUrl(ZcsDropbox::ApiMetadata, QStringLiteral("/d"),
                                                {{QStringLiteral("list"), QStringLiteral("true")}}));
    dropbox->oauth->signRequest(QStringLiteral("GET"), &request);
    QNetworkReply* reply = dropbox->getNetworkAccessManager()->get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QSignalSpy replies(dropbox.data(), &ZCloudStorage::networkReplyRcved);
    dropbox->handleMetadata(reply, 5);
    QCOMPARE(replies.size(), 1);
    ZcsFileInfo* folder = replies.at(0).at(1).value<ZcsFileInfo*>();
    QCOMPARE(folder->path(), QStringLiteral("/d"));
    const QVariantList children = replies.at(0).at(2).toList();
    QCOMPARE(children.size(), 2);
    delete folder;
    for (const QVariant& c : children)
        delete c.value<ZcsFileInfo*>();
}

// Two copies of a store, each with a Dropbox account object of its own on
// the one fake, edit on both sides and end equal; every request is signed.
void TestZcsDropbox::storesConverge()
{
    QScopedPointer<ZcsDropbox> forA(authorised());
    QScopedPointer<ZcsDropbox> forB(authorised());
    ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
    QVERIFY(scenario.ok());
    QVERIFY(scenario.bind(forA.data(), forB.data()));
    scenario.editBothSidesAndConverge();
    // A check that fails inside the scenario leaves only the helper, not this function. Without
    // this test the last check would run on a half-finished state and add a misleading failure.
    if (QTest::currentTestFailed())
        return;
    // Looks at the fake itself, so that the stores are known to have met through the server.
    QVERIFY(m_fake->nodes.contains(QStringLiteral("/Work/revisions/3.4.zip")));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir settings;
    // Has to come before the first setting is written, so that the tests work on a temporary
    // folder and not on the user's own settings.
    ZAppSettings::setAppDirPath(settings.path());
    ZCloudStorage::registerMetaTypes();
    int failures = 0;
    {
        // Lives in a block of its own and is gone before the test class makes its fakes. The
        // settings still name its address then, until the first init replaces it.
        DropboxFake fake;
        gFake = &fake;
        pointAt(&fake);
        // The suite gets a factory instead of an object. The return type is spelled out because
        // the lambda would otherwise return ZcsDropbox*.
        failures += ZCloudStorageConformance::run([]() -> ZCloudStorage* { return authorised(); });
        // cleanup does not run for the conformance suite, so its signatures are checked here and a
        // refusal adds one failure.
        if (fake.badSignatures != 0) {
            qWarning("the fake refused %d signatures", fake.badSignatures);
            ++failures;
        }
        gFake = nullptr;
    }
    TestZcsDropbox tests;
    failures += QTest::qExec(&tests, argc, argv);
    // The sum of both stages becomes the exit code, so a failure in either makes it non-zero.
    return failures;
}

#include "tst_zcsdropbox.moc"
