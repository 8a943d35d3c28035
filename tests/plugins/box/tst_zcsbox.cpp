/*
 * Runs the Box provider ZCSBox against an HTTP fake in the same process and checks both what
 * reaches the fake and what the provider keeps afterwards. main first puts the provider through
 * the shared storage conformance suite, then runs the QtTest class. Each test builds its own
 * provider with tokens the fake issued, calls one request method or a whole store synchronisation,
 * and reads back the fake's request list, its items, and the provider's fileIds, etags and stat
 * counters. The settings, the time limits and the manager's registrations are shared by the whole
 * process, so they are put back around every test. Several tests count exact requests, so a change
 * in the provider's caching shows up here as a changed number.
 */
#include "boxfake.h"
#include "boxfullupload.h"
#include "zappsettings.h"
#include "zcloudstorageconformance.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsbox.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zlogcapture.h"
#include "zsyncscenario.h"

#include <QCoreApplication>
#include <functional>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Has to run before a provider sends its first request. Tests that move the settings to another
// address call it again to bring them back to the shared fake.
void pointAt(BoxFake* fake)
{
    fake->pointSettingsHere();
    // The web service has its own address setting, so it is pointed at the fake here, apart from
    // the settings the fake changes itself.
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), fake->server.url().toString());
}

// The manager keeps the storages that passed their check; the tests delete
// theirs, so the manager is told to forget them.
void forgetRegistrations()
{
    ZcsManager::getInstance()->storages.clear();
    ZcsManager::getInstance()->accounts.clear();
}

// Gives a provider that already holds a token pair, without going through the code exchange, and
// with otherwise fresh caches. The caller owns it. Each call also clears the manager's lists, so a
// provider registered earlier is forgotten when a second one is made; tests with two providers
// therefore make both before they bind stores to them.
ZCSBox* authorised(BoxFake* fake)
{
    forgetRegistrations();
    auto* box = new ZCSBox;
    const QPair<QString, QString> tokens = fake->issueTokens();
    box->setUserToken(tokens.first);
    box->setUserRefreshToken(tokens.second);
    return box;
}

// A file that is missing or cannot be opened reads as empty bytes, the same as an empty file.
// Callers therefore compare with contents that are not empty, so a missing file fails the
// comparison.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the path it was given so that a call can stand directly as an argument of an upload. The
// path comes back even if the file could not be opened. An existing file is truncated: writing
// "second" over "first" leaves nothing of the old text.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folders, and some tests name files below
    // folders that do not exist yet, such as "s/ab.znf".
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // The QFile goes out of scope here, which flushes and closes it, so the caller can read or
    // upload the complete bytes at once.
    return path;
}

// Turns requests into "METHOD target" lines, so one comparison checks the number, order, method
// and query of what was sent. The target includes the query, for example "?limit=100&offset=0",
// unlike the path field that other tests filter on.
QStringList paths(const QList<ZFakeHttpRequest>& requests)
{
    QStringList out;
    for (const ZFakeHttpRequest& request : requests)
        out << QString::fromUtf8(request.method + ' ' + request.target);
    return out;
}

// A Box provider that runs a hook before each upload it is asked for: what
// another copy does while this one's files go up.
class HookedBox : public ZCSBox
{
public:
    // Receives the local path of the file about to be sent. It runs to its end before the upload
    // is passed on, so whatever it publishes is at the fake before this file.
    std::function<void(const QString& localFile)> beforeUpload;
    QVariant requestUpload(QString localFile, QString cloudFolder, bool overwrite) override
    {
        // An empty std::function throws when called, and the hook is empty until a test sets it
        // and again after the test drops it.
        if (beforeUpload)
            beforeUpload(localFile);
        return ZCSBox::requestUpload(localFile, cloudFolder, overwrite);
    }
    // An upload tied to an etag comes in through a method of its own, so it needs the same hook;
    // without this override such uploads would pass the hook unnoticed.
    QVariant requestUploadIfMatch(QString localFile, QString cloudFolder, QString etag) override
    {
        if (beforeUpload)
            beforeUpload(localFile);
        return ZCSBox::requestUploadIfMatch(localFile, cloudFolder, etag);
    }
};

// Has to equal the boundary ZCSBox writes, because the multipart tests compare whole bodies byte
// for byte. The two dashes before each delimiter and the two after the last one are not part of
// it; the expected bodies add them.
const QByteArray kBoundary = "---------------------------723690991551375881941828999";

} // namespace

// The Box provider: request helpers offline, then authorisation, path
// resolution and file operations against the local Box fake.
class TestZcsBox : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls the private slots in the order they are declared. A slot named with "_data" is
    // not a test: it fills the rows for the slot of the same name, and init and cleanup run around
    // each row, so every row gets a new fake.
    void init();
    void cleanup();

    void requestBody_data();
    void requestBody();
    void multipartUpload();
    void multipartUpdate();
    void multipartEmptyFile();
    void parseFileFromMap_data();
    void parseFileFromMap();
    void pathRules_data();
    void pathRules();
    void freshCaches();

    void tokenExchange_data();
    void tokenExchange();
    void tokenRefresh_data();
    void tokenRefresh();
    void unauthorisedListingRefreshesOnce();

    void getFileIdColdThenCached();
    void pagingOverAllChildren();
    void unfinishedListingAndFileQuestions();
    void checkAvailable();

    void uploadNewThenUpdate();
    void uploadRefusedByStaleEtag();
    void uploadIntoMissingFolder();
    void uploadConflictBecomesUpdate();
    void uploadConflictRetriedOnce_data();
    void uploadConflictRetriedOnce();
    void uploadWithoutEtag();
    void uploadRefusesTakenNameOrChangedFile();
    void updateOfVanishedFileUploadsAsNew();
    void uploadsListTheFolderOnce();

    void download_data();
    void download();
    void checkedDownloadTakesOnlyWhole_data();
    void checkedDownloadTakesOnlyWhole();
    void downloadTimeOutKeepsOldFile();
    void downloadOfFileAddedElsewhere();
    void downloadRedirect_data();
    void downloadRedirect();

    void deleteDropsCache();
    void createFolderNonLatin1();
    void copyAndShares();
    void statusZeroIsFailure();
    void taskRunnerSeesOutcomes();
    void storesConverge();
    void forcedVersionOverAnotherCopysArchive_data();
    void forcedVersionOverAnotherCopysArchive();
    void fullUploadIsLinear();

private:
    // Valid only between init and cleanup. Providers made in a test are held by scoped pointers,
    // so they are gone before cleanup deletes the fake they talk to.
    BoxFake* m_fake = nullptr;
    QTemporaryDir* m_dir = nullptr;
};

// A new fake for each row also restarts its token numbers, which is why tokenExchange can expect
// exactly "access-1" and "refresh-1".
void TestZcsBox::init()
{
    m_fake = new BoxFake;
    pointAt(m_fake);
    m_dir = new QTemporaryDir;
    // These limits are static, so they hold for every provider in the process. Tests of a silent
    // or stalled server lower the upper one to 300 ms, and without the reset here that short limit
    // would carry over into the tests that follow.
    ZCSBox::MinTimeOutMSec = 6000;
    ZCSBox::MaxTimeOutMSec = 60000;
}

// The manager's lists go first, since by now they may name providers the test has already
// destroyed. Deleting the temporary folder also removes the files the test wrote into it.
void TestZcsBox::cleanup()
{
    forgetRegistrations();
    delete m_fake;
    m_fake = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// Each row gives names and values in one flat list, name first, and the form body they must
// produce.
void TestZcsBox::requestBody_data()
{
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QStringList() << QByteArray();
    // Given as b, a but expected as a, b: the parameters travel in a QMap, which iterates in key
    // order. The token tests rely on this order when they compare whole bodies.
    QTest::newRow("key order") << QStringList{"b", "2", "a", "1"} << QByteArray("a=1&b=2");
    // A blank must become %20, not a plus sign, and the tilde stays as it is because it is an
    // unreserved character.
    QTest::newRow("blank and tilde") << QStringList{"code", "x y~z"} << QByteArray("code=x%20y~z");
    // These characters have a meaning of their own in a form body. A bare "&" would end the value
    // early, and a bare "+" would be read back as a blank.
    QTest::newRow("reserved") << QStringList{"r", "a&b=c/d+e"} << QByteArray("r=a%26b%3Dc%2Fd%2Be");
    // Characters are escaped byte by byte from their UTF-8 form: the first letter gives three
    // bytes, E7 AC 94, and the second gives two, C3 BC.
    QTest::newRow("utf-8") << QStringList{"n", QStringLiteral("笔ü")} << QByteArray("n=%E7%AC%94%C3%BC");
}

void TestZcsBox::requestBody()
{
    QFETCH(QStringList, pairs);
    QMap<QString, QString> params;
    // Steps over the list two at a time. The test on i + 1 keeps the loop inside the list even if
    // a row had a name without a value.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        params.insert(pairs.at(i), pairs.at(i + 1));
    QTEST(ZCSBox::buildRequestBody(params), "body");
}

// Fixes the order of the parts for a new file: the parent folder's id, an empty action, then the
// file. The local file lies in "s/", yet the expected filename is "ab.znf", so the folder part
// must not be sent.
void TestZcsBox::multipartUpload()
{
    const QString local = writeFile(m_dir->filePath(QStringLiteral("s/ab.znf")), "ZIP");
    QNetworkRequest request;
    QByteArray body;
    ZCSBox::buildUploadMultiPart(&request, body, local, QStringLiteral("123"));
    const QByteArray expected = "--" + kBoundary + "\r\n"
                                "Content-Disposition: form-data; name=\"parent_id\"\r\n"
                                "Content-Type: text/plain\r\n\r\n"
                                "123\r\n"
                                "--" + kBoundary + "\r\n"
                                "Content-Disposition: form-data; name=\"action\"\r\n\r\n\r\n"
                                "--" + kBoundary + "\r\n"
                                "Content-Disposition: form-data; name=\"file\"; filename=\"ab.znf\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n"
                                "ZIP\r\n"
                                "--" + kBoundary + "--\r\n";
    QCOMPARE(body, expected);
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
             "multipart/form-data; boundary=" + kBoundary);
    // The length covers the complete body with delimiters and part headers, not just the three
    // bytes of the file.
    QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toByteArray(), QByteArray::number(body.size()));
}

// The body of a new version has no parent_id part, because the file is already named by the id in
// the request's address. Apart from that the parts are the same as for a new file.
void TestZcsBox::multipartUpdate()
{
    // A name with a quote and non-Latin-1 letters is written as a JSON string in UTF-8.
    const QString local = writeFile(m_dir->filePath(QStringLiteral("笔记 \"1\".json")), "{}");
    QNetworkRequest request;
    QByteArray body;
    ZCSBox::buildUpdateMultiPart(&request, body, local);
    const QByteArray expected = "--" + kBoundary + "\r\n"
                                "Content-Disposition: form-data; name=\"action\"\r\n\r\n\r\n"
                                "--" + kBoundary + "\r\n"
                                "Content-Disposition: form-data; name=\"file\"; filename=\""
                                + QStringLiteral("笔记 \\\"1\\\".json").toUtf8() + "\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n"
                                "{}\r\n"
                                "--" + kBoundary + "--\r\n";
    QCOMPARE(body, expected);
    QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toByteArray(), QByteArray::number(body.size()));
}

void TestZcsBox::multipartEmptyFile()
{
    // An empty file is a file part without bytes, as a new file and as a
    // new version.
    const QString empty = writeFile(m_dir->filePath(QStringLiteral("empty")), QByteArray());
    // The parts common to both bodies. The lone line break after the part headers is the one that
    // ends the zero bytes of content; dropping it would join the closing delimiter to the headers.
    const QByteArray fileParts = "--" + kBoundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"action\"\r\n\r\n\r\n"
                                 "--" + kBoundary + "\r\n"
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"empty\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n"
                                 "\r\n"
                                 "--" + kBoundary + "--\r\n";
    QNetworkRequest request;
    QByteArray body;
    ZCSBox::buildUploadMultiPart(&request, body, empty, QStringLiteral("1"));
    // The body for a new file is the parent part followed by exactly the bytes that make up the
    // body of a new version.
    QCOMPARE(body, "--" + kBoundary + "\r\n"
                   "Content-Disposition: form-data; name=\"parent_id\"\r\n"
                   "Content-Type: text/plain\r\n\r\n"
                   "1\r\n" + fileParts);
    QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toByteArray(), QByteArray::number(body.size()));
    QNetworkRequest update;
    QByteArray updateBody;
    ZCSBox::buildUpdateMultiPart(&update, updateBody, empty);
    QCOMPARE(updateBody, fileParts);
    QCOMPARE(update.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
             "multipart/form-data; boundary=" + kBoundary);

    // A file that cannot be read gives no body and no header.
    const QString missing = m_dir->filePath(QStringLiteral("missing"));
    // Both builders get the same request and body, so a trace left by either one fails the checks
    // below.
    QNetworkRequest missingRequest;
    QByteArray missingBody;
    ZCSBox::buildUploadMultiPart(&missingRequest, missingBody, missing, QStringLiteral("1"));
    ZCSBox::buildUpdateMultiPart(&missingRequest, missingBody, missing);
    QVERIFY(missingBody.isEmpty());
    QVERIFY(!missingRequest.header(QNetworkRequest::ContentTypeHeader).isValid());
    QVERIFY(!missingRequest.header(QNetworkRequest::ContentLengthHeader).isValid());
}

// Rows for turning one entry of a Box listing into a file record. The parent is the folder the
// entry was listed in, and the path is the full one expected in the record.
void TestZcsBox::parseFileFromMap_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("etag");
    // A null argument leaves the key out of the map altogether, which is a different case from a
    // key with empty text. The rows about missing fields depend on that.
    auto item = [](const char* type, const char* name, const char* id, const char* etag) {
        QVariantMap map;
        if (type)
            map.insert(QStringLiteral("type"), QString::fromLatin1(type));
        if (name)
            map.insert(QStringLiteral("name"), QString::fromUtf8(name));
        if (id)
            map.insert(QStringLiteral("id"), QString::fromLatin1(id));
        if (etag)
            map.insert(QStringLiteral("etag"), QString::fromLatin1(etag));
        return map;
    };
    // The record starts with path "old" and isDir true.
    QTest::newRow("below root") << item("file", "notes", "7", "0") << "/" << "/notes" << false << "7" << "0";
    // The parent has no slash at its end, so one is put in between: "/TolvarNote" and "notes" give
    // "/TolvarNote/notes".
    QTest::newRow("below folder") << item("folder", "notes", "8", "1") << "/TolvarNote" << "/TolvarNote/notes" << true
                                  << "8" << "1";
    // A slash the parent already ends with must not be doubled: "/a/" and "n" give "/a/n".
    QTest::newRow("parent with slash") << item("folder", "n", "9", "2") << "/a/" << "/a/n" << true << "9" << "2";
    // Without a type the record keeps the isDir it came with, here true, while the missing etag
    // reads as empty text.
    QTest::newRow("no type keeps isDir") << item(nullptr, "n", "9", nullptr) << "/a" << "/a/n" << true << "9" << "";
    // The fields are handled one by one: the missing name leaves the path "old" in place, yet the
    // type still turns isDir from true to false.
    QTest::newRow("no name keeps path") << item("file", nullptr, nullptr, "3") << "/a" << "old" << false << "" << "3";
}

// The record is filled with known values beforehand, so the checks show which fields a map changes
// and which it leaves alone. No row carries a size, hence the 5 bytes must survive.
void TestZcsBox::parseFileFromMap()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, parent);
    ZCSBox box;
    ZcsFileInfo info;
    info.m_path = QStringLiteral("old");
    info.m_isDir = true;
    info.m_bytes = 5;
    box.parseFileFromMap(&info, map, parent);
    QTEST(info.path(), "path");
    QTEST(info.isDir(), "isDir");
    QTEST(info.id(), "id");
    QTEST(info.etag(), "etag");
    QCOMPARE(info.bytes(), qint64(5));
    // A null record must be put up with; the call passes if it returns at all.
    box.parseFileFromMap(nullptr, map, parent);
}

// Rows for placing a caller's path below the app folder, with one column for the form used to list
// and one for the form used to address an item. A path already below "/TolvarNote" must not get
// the prefix a second time.
void TestZcsBox::pathRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("item");
    QTest::newRow("folder") << "/Notes" << "/TolvarNote/Notes" << "/TolvarNote/Notes";
    QTest::newRow("root") << "/" << "/TolvarNote/" << "/TolvarNote/";
    QTest::newRow("rooted") << "/TolvarNote/a" << "/TolvarNote/a" << "/TolvarNote/a";
    QTest::newRow("app root") << "/TolvarNote" << "/TolvarNote" << "/TolvarNote";
    QTest::newRow("relative") << "x" << "/TolvarNotex" << "/TolvarNote/x";
    // A store whose name begins like the app folder stays inside it.
    QTest::newRow("look-alike") << "/TolvarNoteOld/a" << "/TolvarNote/TolvarNoteOld/a"
                                << "/TolvarNote/TolvarNoteOld/a";
}

// QTEST compares each result with the column named, so a failure tells which of the two forms went
// wrong.
void TestZcsBox::pathRules()
{
    QFETCH(QString, path);
    QTEST(ZCSBox::rootedForListing(path), "listing");
    QTEST(ZCSBox::rooted(path), "item");
    // The cloud path of an upload is the rooted folder plus the last part of the local path, so
    // "C:/s/notes/" leaves no trace in it. The folder may end in a slash or not, as the second
    // check shows.
    QCOMPARE(ZCSBox::rootedUpload(QStringLiteral("C:/s/notes/ab.znf"), QStringLiteral("/Notes/notes")),
             QStringLiteral("/TolvarNote/Notes/notes/ab.znf"));
    QCOMPARE(ZCSBox::rootedUpload(QStringLiteral("ab.znf"), QStringLiteral("/Notes/")),
             QStringLiteral("/TolvarNote/Notes/ab.znf"));
}

// Shows what a provider knows before it has asked anything: the root with Box's fixed id "0", and
// no etags. Every path look-up begins from that one entry, which is why a cold look-up starts with
// a listing of folder 0.
void TestZcsBox::freshCaches()
{
    ZCSBox box;
    QCOMPARE(box.fileIds.size(), 1);
    QCOMPARE(box.fileIds.value(QStringLiteral("/")), QStringLiteral("0"));
    QVERIFY(box.etags.isEmpty());
    QCOMPARE(box.getProvider(), QStringLiteral("Box"));
    // Moving is answered with empty text, the sign of failure; main tells the conformance suite
    // the same through canMove.
    QVERIFY(box.requestMove(QStringLiteral("/a"), QStringLiteral("/b")).toString().isEmpty());
    QVERIFY(box.getFileId(QStringLiteral("/")).isEmpty());
    QVERIFY(box.getFileId(QString()).isEmpty());
    QCOMPARE(box.getProviderUrl(), m_fake->web().toString() + QStringLiteral("/login/"));
    // Built-in client id and secret when the settings are empty.
    ZAppSettings::setQuickValue(QStringLiteral("box.clientId"), QString());
    QCOMPARE(box.getAppKey(), QStringLiteral("k2e3c1xt3bz1us1cl6mn9zq0oc0xq6ej"));
}

// Rows for trading an authorisation code for tokens. Status 1200 is a marker, not an HTTP status:
// it stands for a 200 reply whose body is not JSON.
void TestZcsBox::tokenExchange_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");     // 0: the server never answers
    QTest::addColumn<bool>("stored");
    QTest::newRow("200") << "good-code" << 200 << true;
    // No reply is queued for this row. The fake itself looks at the code and refuses it.
    QTest::newRow("400 bad code") << "bad-code" << 400 << false;
    QTest::newRow("503") << "good-code" << 503 << false;
    QTest::newRow("0") << "good-code" << 0 << false;
    QTest::newRow("200 not JSON") << "good-code" << 1200 << false;
}

// Follows a sign-in from start to end: the provider asks for the authorisation page through a
// signal, the code is put in as the user secret, and the exchange posts it. Success stores both
// tokens, clears the code, opens a completion page and fetches the account. On failure the code
// stays and no account is asked for.
void TestZcsBox::tokenExchange()
{
    QFETCH(QString, code);
    QFETCH(int, status);
    QFETCH(bool, stored);
    const QString tokenPath = QStringLiteral("/web/api/oauth2/token");
    // A reply queued for a path is given in place of the fake's own answer, so the good code fails
    // here because of the server and not because of the code.
    if (status == 503)
        m_fake->server.enqueue("POST", tokenPath, BoxFake::oauthError(503, QStringLiteral("unavailable")));
    if (status == 0) {
        // The server stays silent in this row, so the test lasts as long as the provider is
        // willing to wait; 300 ms replaces the 60 seconds set in init.
        ZCSBox::MaxTimeOutMSec = 300;
        m_fake->server.enqueue("POST", tokenPath, ZFakeHttpResponse::silent());
    }
    // The body holds the words "access_token" but is a web page. A provider that searched the text
    // instead of parsing JSON would be caught here.
    if (status == 1200)
        m_fake->server.enqueue("POST", tokenPath, ZFakeHttpResponse::ok("<html>access_token</html>", "text/html"));

    // Created before the provider, so that the check at the end covers everything logged during
    // the sign-in.
    ZLogCapture log;
    ZCSBox box;
    QSignalSpy pages(&box, &ZCloudStorage::openOauthUrl);
    box.requestOauthRequesttoken();
    QCOMPARE(pages.size(), 1);
    const QUrl authorize = pages.at(0).at(0).toUrl();
    QCOMPARE(authorize.path(), QStringLiteral("/web/api/oauth2/authorize"));
    QCOMPARE(authorize.query(), QStringLiteral("response_type=code&client_id=fake-client-id&state=authenticated"));

    box.setUserSecret(code);
    box.requestOauthAccesstoken();
    // value(0) gives an empty request if nothing was sent, so the comparisons below fail with a
    // message, where at(0) would abort the program.
    const ZFakeHttpRequest sent = m_fake->server.requestsTo(tokenPath).value(0);
    // The parameters stand in key order, as requestBody fixes it. The codes consist of letters and
    // a hyphen, so escaping leaves them unchanged.
    QCOMPARE(sent.body, "client_id=fake-client-id&client_secret=fake-client-secret&code=" + code.toLatin1()
                            + "&grant_type=authorization_code");
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(!box.getUserToken().isEmpty(), stored);
    // One signal for the authorisation page, and a second for the completion page if tokens were
    // stored. A failed exchange must open nothing more.
    QCOMPARE(pages.size(), stored ? 2 : 1);
    if (stored) {
        QCOMPARE(box.getUserToken(), QStringLiteral("access-1"));
        QCOMPARE(box.getUserRefreshToken(), QStringLiteral("refresh-1"));
        QCOMPARE(box.getUserSecret(), QString());
        QCOMPARE(pages.at(1).at(0).toUrl().path(), QStringLiteral("/oauthcomplete.html"));
        // The account comes from the API host with the bearer header.
        const ZFakeHttpRequest me = m_fake->server.requestsTo(QStringLiteral("/api/2.0/users/me")).value(0);
        QCOMPARE(me.header("Authorization"), QByteArray("Bearer access-1"));
        QVERIFY(me.rawQuery.isEmpty());
        QCOMPARE(box.getUserUid(), QStringLiteral("11446498"));
        QCOMPARE(box.getDisplayName(), QStringLiteral("Ada Lovelace"));
    } else {
        // The code is kept after a failure, whereas a successful exchange clears it.
        QCOMPARE(box.getUserSecret(), code);
        QVERIFY(box.getUserUid().isEmpty());
    }
    // The values are looked for with their hyphen and number, so the words "access_token" in the
    // reply that is not JSON cannot set off a false alarm.
    for (const QString& secret : {QStringLiteral("access-1"), QStringLiteral("refresh-1"), code,
                                  QStringLiteral("fake-client-secret"), QStringLiteral("fake-client-id")})
        QVERIFY2(!log.contains(secret), qPrintable(log.text()));
}

// Two kinds of failure are told apart. A 400 or 401 means the refresh token is refused, so the
// user is sent to sign in again and no error is counted. A 503 or no answer may pass, so no page
// opens and one error is counted.
void TestZcsBox::tokenRefresh_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pages");       // openOauthUrl signals
    QTest::addColumn<bool>("rotated");
    QTest::addColumn<uint>("errors");
    QTest::newRow("200") << 200 << 1 << true << 0u;
    QTest::newRow("400") << 400 << 1 << false << 0u;
    QTest::newRow("401") << 401 << 1 << false << 0u;
    QTest::newRow("503") << 503 << 0 << false << 1u;
    QTest::newRow("0") << 0 << 0 << false << 1u;
}

// Refreshes a token pair the fake really issued. Only the failing rows queue a reply; in the 200
// row the fake answers by itself and hands out a new pair.
void TestZcsBox::tokenRefresh()
{
    QFETCH(int, status);
    QFETCH(int, pages);
    QFETCH(bool, rotated);
    const QString tokenPath = QStringLiteral("/web/api/oauth2/token");
    if (status == 400 || status == 401 || status == 503)
        m_fake->server.enqueue("POST", tokenPath, BoxFake::oauthError(status, QStringLiteral("refused")));
    if (status == 0) {
        ZCSBox::MaxTimeOutMSec = 300;
        m_fake->server.enqueue("POST", tokenPath, ZFakeHttpResponse::silent());
    }
    ZLogCapture log;
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // A refresh does not ask for the account, so the uid set here has to be the same afterwards in
    // every row.
    box->setUserUid(QStringLiteral("11446498"));
    box->setUserSecret(QStringLiteral("kept"));
    const QString access = box->getUserToken();
    const QString refresh = box->getUserRefreshToken();
    QSignalSpy spy(box.data(), &ZCloudStorage::openOauthUrl);
    box->requestOauthRefreshtoken();

    const ZFakeHttpRequest sent = m_fake->server.requestsTo(tokenPath).value(0);
    QCOMPARE(sent.body, "client_id=fake-client-id&client_secret=fake-client-secret&grant_type=refresh_token"
                        "&refresh_token=" + refresh.toLatin1());
    QCOMPARE(spy.size(), pages);
    // On failure the old access token must stay, so one comparison serves both outcomes.
    QCOMPARE(box->getUserToken() != access, rotated);
    QCOMPARE(box->getUserUid(), QStringLiteral("11446498"));
    QTEST(box->stat->errorRequest, "errors");
    if (rotated) {
        QCOMPARE(spy.at(0).at(0).toUrl().path(), QStringLiteral("/oauthcomplete.html"));
        // The refresh token changes together with the access token. Keeping the old one would make
        // the next refresh fail, as the fake's refresh tokens can be used once.
        QVERIFY(box->getUserRefreshToken() != refresh);
    } else if (pages) {
        QCOMPARE(spy.at(0).at(0).toUrl().path(), QStringLiteral("/web/api/oauth2/authorize"));
    }
    // No account request on a refresh; no token in the log.
    QVERIFY(m_fake->server.requestsTo(QStringLiteral("/api/2.0/users/me")).isEmpty());
    QVERIFY(!log.contains(QStringLiteral("access-")) && !log.contains(QStringLiteral("refresh-")));
}

void TestZcsBox::unauthorisedListingRefreshesOnce()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Makes the fake forget the access token it issued while the refresh token stays good, which
    // is the state after an access token has expired.
    m_fake->accessTokens.clear();
    QVERIFY(box->requestMetadata(QStringLiteral("/")).toString().isEmpty());
    // One listing, refused; one refresh; the listing is not repeated.
    QCOMPARE(m_fake->refusedTokens, 1);
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/web/api/oauth2/token")).size(), 1);
    QCOMPARE(box->stat->errorRequest, 1u);
    // Guards the next check: if the fake accepted an empty token, a provider that had lost its
    // token would pass it too.
    QVERIFY(!m_fake->accessTokens.contains(QString()));
    QVERIFY(m_fake->accessTokens.contains(box->getUserToken()));
}

// getFileId takes full paths that begin with the app folder, while the request methods used
// elsewhere are given paths below it. A cold look-up walks down from the root with one listing per
// level; a warm one is answered from fileIds.
void TestZcsBox::getFileIdColdThenCached()
{
    const QString notes = m_fake->add(QStringLiteral("folder"), QStringLiteral("Notes"), m_fake->appFolder);
    const QString revisions = m_fake->add(QStringLiteral("folder"), QStringLiteral("revisions"), notes);
    const QString summary = m_fake->add(QStringLiteral("file"), QStringLiteral("summary.json"), revisions, "{}");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString path = QStringLiteral("/TolvarNote/Notes/revisions/summary.json");
    QCOMPARE(box->getFileId(path), summary);
    // Four listings for a path of four names: the root, the app folder, Notes and revisions. The
    // file needs no request of its own, since its id and etag come with the listing of its folder.
    QCOMPARE(paths(m_fake->server.requests()),
             QStringList({QStringLiteral("GET /api/2.0/folders/0/items?limit=100&offset=0"),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(m_fake->appFolder),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(notes),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(revisions)}));
    QCOMPARE(box->stat->totalRequest, 4u);
    QCOMPARE(box->etags.value(path), QStringLiteral("0"));
    const ZFakeHttpRequest first = m_fake->server.requests().first();
    QCOMPARE(first.header("Authorization"), "Bearer " + box->getUserToken().toLatin1());

    m_fake->server.clearRequests();
    QCOMPARE(box->getFileId(path), summary);
    // The folder was learnt on the way down to the file, and a slash at the end of the path makes
    // no difference to the look-up.
    QCOMPARE(box->getFileId(QStringLiteral("/TolvarNote/Notes/")), notes);
    // Absent from a folder listed completely: known without a request.
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/Notes/revisions/other.json")).isEmpty());
    // The listing of the app folder was complete and has no "Missing", so nothing below that name
    // can exist and no level further down is asked about.
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/Missing/deeper/x")).isEmpty());
    QCOMPARE(m_fake->server.requestCount(), 0);
}

// The provider asks for 100 entries at a time, so 250 files take three pages, the last with 50.
// All pages must be joined both in the cache and in the list the caller gets.
void TestZcsBox::pagingOverAllChildren()
{
    const QString big = m_fake->add(QStringLiteral("folder"), QStringLiteral("big"), m_fake->appFolder);
    for (int i = 0; i < 250; ++i)
        m_fake->add(QStringLiteral("file"), QStringLiteral("n%1.znf").arg(i), big, "x");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // The file added last comes on the third page, so finding it requires reading beyond the first
    // two.
    QCOMPARE(box->getFileId(QStringLiteral("/TolvarNote/big/n249.znf")).isEmpty(), false);
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/api/2.0/folders/%1/items").arg(big)).size(), 3);
    QStringList offsets;
    for (const ZFakeHttpRequest& request : m_fake->server.requestsTo(QStringLiteral("/api/2.0/folders/%1/items").arg(big)))
        offsets << request.queryValue(QStringLiteral("offset"));
    QCOMPARE(offsets, QStringList({"0", "100", "200"}));
    // Counts just the entries below the folder; the map also holds the root, the app folder and
    // the folder itself.
    int cached = 0;
    for (auto it = box->fileIds.constBegin(); it != box->fileIds.constEnd(); ++it)
        cached += it.key().startsWith(QStringLiteral("/TolvarNote/big/")) ? 1 : 0;
    QCOMPARE(cached, 250);

    // A folder listing starts with the folder itself, hence 251 records for 250 files. The
    // argument is relative to the app folder, but the paths in the result carry it.
    const QVariantList items = box->requestMetadata(QStringLiteral("/big")).toList();
    QCOMPARE(items.size(), 251);
    ZcsFileInfo* folder = items.at(0).value<ZcsFileInfo*>();
    QCOMPARE(folder->path(), QStringLiteral("/TolvarNote/big"));
    QVERIFY(folder->isDir());
    QCOMPARE(items.at(250).value<ZcsFileInfo*>()->path(), QStringLiteral("/TolvarNote/big/n249.znf"));
    // The variants hold plain pointers and do not free what they point to, so whoever asked for
    // the listing has to delete the records.
    for (const QVariant& item : items)
        delete item.value<ZcsFileInfo*>();
}

// A folder whose later pages come back empty, its total as before: the
// listing gives what it got and counts as failed. A file is asked of the
// service by its id: one gone since it was listed is nothing, which is no
// failure, and stays nothing without a request; one the service fails to
// answer about, or that no whole listing vouches for, is a failure.
void TestZcsBox::unfinishedListingAndFileQuestions()
{
    // 150 files need two pages, so the first 100 come with page one and the other 50 depend on
    // page two.
    const QString big = m_fake->add(QStringLiteral("folder"), QStringLiteral("big"), m_fake->appFolder);
    QStringList ids;
    for (int i = 0; i < 150; ++i)
        ids << m_fake->add(QStringLiteral("file"), QStringLiteral("n%1.znf").arg(i), big, "xyz");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Returns the sizes and frees the records. A folder gives one entry for itself plus one per
    // child, a single file gives one entry, and a file that is gone or could not be asked about
    // gives an empty list. The error count is what tells the last two apart.
    auto listing = [&box](const QString& path) {
        const QVariantList items = box->requestMetadata(path).toList();
        QList<qint64> sizes;
        for (const QVariant& item : items) {
            ZcsFileInfo* info = item.value<ZcsFileInfo*>();
            sizes << info->bytes();
            delete info;
        }
        return sizes;
    };
    uint errors = box->errorCount();
    QCOMPARE(listing(QStringLiteral("/big")).size(), 151);
    QCOMPARE(box->errorCount(), errors);

    const QString items = QStringLiteral("/api/2.0/folders/%1/items").arg(big);
    // A plain local pointer, so that the route below can capture it by value.
    BoxFake* fake = m_fake;
    // The route builds the fake's true answer and empties the entries where the offset is above
    // zero. The total in the reply still says 150, so the provider can see that it was not given
    // everything.
    m_fake->server.route("GET", items, [fake](const ZFakeHttpRequest& r) {
        ZFakeHttpResponse page = fake->answer(r);
        if (r.queryValue(QStringLiteral("offset")).toInt() > 0) {
            QJsonObject object = QJsonDocument::fromJson(page.body).object();
            object.insert(QStringLiteral("entries"), QJsonArray());
            page.body = QJsonDocument(object).toJson();
        }
        return page;
    });
    // The folder itself plus the 100 files of the first page. What did arrive is handed over, and
    // the error count is how the caller learns that the list is short.
    QCOMPARE(listing(QStringLiteral("/big")).size(), 101);
    QCOMPARE(box->errorCount(), errors + 1);

    // Beyond the first page: one still there, one gone.
    errors = box->errorCount();
    // The id is still known from the first, whole listing, so the file can be asked about directly
    // although the second page is now empty. Its size is the three bytes of "xyz".
    QCOMPARE(listing(QStringLiteral("/big/n120.znf")), QList<qint64>{3});
    m_fake->items.remove(ids.at(140));
    QCOMPARE(listing(QStringLiteral("/big/n140.znf")), QList<qint64>());
    QCOMPARE(box->errorCount(), errors);
    // The count is taken after the first question about the deleted file, so the equality below
    // shows that the second question is answered from memory.
    const int requests = m_fake->server.requestCount();
    QCOMPARE(listing(QStringLiteral("/big/n140.znf")), QList<qint64>());
    QCOMPARE(m_fake->server.requestCount(), requests);
    QCOMPARE(box->errorCount(), errors);

    // The service fails to answer about a file.
    const QString file = QStringLiteral("/api/2.0/files/%1").arg(ids.at(130));
    // The fault is limited to the address of this one file; folder listings go on working.
    m_fake->server.setFault(ZFakeHttpFault::ServerError, [file](const ZFakeHttpRequest& r) { return r.path == file; });
    QCOMPARE(listing(QStringLiteral("/big/n130.znf")), QList<qint64>());
    QCOMPARE(box->errorCount(), errors + 1);
    m_fake->server.clearFault();

    // Without an id known, only a whole listing could tell.
    QScopedPointer<ZCSBox> fresh(authorised(m_fake));
    // A new provider has no ids, and the route still empties the second page, so file 130 is
    // neither found nor shown to be absent. It may not be reported as simply missing, hence the
    // error.
    errors = fresh->errorCount();
    QVERIFY(fresh->requestMetadata(QStringLiteral("/big/n130.znf")).toList().isEmpty());
    QVERIFY(fresh->errorCount() > errors);
}

// The check refreshes the token first, then needs the app folder to be listed. A pass clears the
// error count, enables the provider and registers it with the manager; a failed check leaves it
// disabled and unregistered.
void TestZcsBox::checkAvailable()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Starts above zero so that the later zero shows a reset and not just the absence of errors.
    box->stat->errorRequest = 3;
    QSignalSpy pages(box.data(), &ZCloudStorage::openOauthUrl);
    QVERIFY(box->checkAvailable().toBool());
    QVERIFY(!box->isDisabled());
    QCOMPARE(box->stat->errorRequest, 0u);
    QCOMPARE(pages.size(), 1);   // the refresh's completion page
    QVERIFY(ZcsManager::getInstance()->storages.contains(box.data()));

    // Without the app folder nothing is listed: not available.
    m_fake->removeTree(m_fake->appFolder);
    QScopedPointer<ZCSBox> other(authorised(m_fake));
    QVERIFY(!other->checkAvailable().toBool());
    QVERIFY(other->isDisabled());
    QVERIFY(!ZcsManager::getInstance()->storages.contains(other.data()));
}

// The same call creates the file the first time and sends a new version the second time. The id
// and the etag cached from the first reply make the difference.
void TestZcsBox::uploadNewThenUpdate()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    box->requestCreateFolder(QStringLiteral("/Notes"));
    const QString local = writeFile(m_dir->filePath(QStringLiteral("ab.znf")), "first");
    QVERIFY(box->requestUpload(local, QStringLiteral("/Notes"), true).toBool());
    const QString notes = m_fake->idOf(QStringLiteral("/TolvarNote/Notes"));
    const QString id = m_fake->idOf(QStringLiteral("/TolvarNote/Notes/ab.znf"));
    QVERIFY(!id.isEmpty());
    QCOMPARE(m_fake->items.value(id).data, QByteArray("first"));
    ZFakeHttpRequest sent = m_fake->server.lastRequest();
    QCOMPARE(sent.path, QStringLiteral("/upload/api/2.0/files/content"));
    // The new file must name its folder by the id the fake gave to Notes, not by its path.
    QVERIFY(sent.body.contains("name=\"parent_id\"\r\nContent-Type: text/plain\r\n\r\n" + notes.toLatin1() + "\r\n"));
    QCOMPARE(box->fileIds.value(QStringLiteral("/TolvarNote/Notes/ab.znf")), id);
    QVERIFY(box->stat->uploadKBytes > 0);

    // The same name again: a new version, conditional on the cached etag.
    writeFile(local, "second");
    m_fake->server.clearRequests();
    // Set to zero together with the fake's list, so that both counts below cover the second upload
    // alone.
    box->stat->totalRequest = 0;
    box->requestUpload(local, QStringLiteral("/Notes"), true);
    // No listing comes before the upload, since the first upload left the id and the etag in the
    // caches.
    QCOMPARE(m_fake->server.requestCount(), 1);
    sent = m_fake->server.lastRequest();
    QCOMPARE(sent.path, QStringLiteral("/upload/api/2.0/files/%1/content").arg(id));
    QCOMPARE(sent.header("If-Match"), QByteArray("0"));
    QVERIFY(!sent.body.contains("parent_id"));
    QCOMPARE(m_fake->items.value(id).data, QByteArray("second"));
    // The etag from the reply replaces the old one, so a third upload would again be conditional
    // on the current version without a listing.
    QCOMPARE(box->etags.value(QStringLiteral("/TolvarNote/Notes/ab.znf")), QStringLiteral("1"));
    // The provider's own tally rises by two although the fake received one request, so the two
    // counts cannot stand in for each other.
    QCOMPARE(box->stat->totalRequest, 2u);
}

// Protects a version sent by someone else. The condition on the cached etag makes Box refuse the
// upload, and that refusal must lead the provider to read the folder again at the next attempt.
void TestZcsBox::uploadRefusedByStaleEtag()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString local = writeFile(m_dir->filePath(QStringLiteral("v.json")), "mine");
    box->requestUpload(local, QStringLiteral("/"), true);
    const QString id = m_fake->idOf(QStringLiteral("/TolvarNote/v.json"));
    // Someone else sends a new version meanwhile.
    m_fake->items[id].version = 5;
    m_fake->items[id].data = "theirs";

    box->requestUpload(local, QStringLiteral("/"), true);
    QCOMPARE(m_fake->server.lastRequest().header("If-Match"), QByteArray("0"));
    QCOMPARE(m_fake->items.value(id).data, QByteArray("theirs"));
    QCOMPARE(box->stat->errorRequest, 1u);

    // The next attempt reads the folder afresh and sends against etag 5.
    m_fake->server.clearRequests();
    box->requestUpload(local, QStringLiteral("/"), true);
    // One listing to learn the new etag and one upload with it. If the refused etag stayed in the
    // cache, every later attempt would be refused as well.
    QCOMPARE(m_fake->server.requestCount(), 2);
    QCOMPARE(m_fake->server.lastRequest().header("If-Match"), QByteArray("5"));
    QCOMPARE(m_fake->items.value(id).data, QByteArray("mine"));
}

void TestZcsBox::uploadIntoMissingFolder()
{
    ZLogCapture log;
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString local = writeFile(m_dir->filePath(QStringLiteral("a.znf")), "x");
    // A folder that cannot be resolved gives empty text, while the missing local file further down
    // gives an invalid variant. Both read as false, but a caller can tell the two apart.
    QCOMPARE(box->requestUpload(local, QStringLiteral("/Nowhere/notes"), true), QVariant(QString()));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("box get no parentId:")));
    QVERIFY(m_fake->server.requestsTo(QStringLiteral("/upload/api/2.0/files/content")).isEmpty());
    // A missing local file sends nothing at all.
    m_fake->server.clearRequests();
    QVERIFY(!box->requestUpload(m_dir->filePath(QStringLiteral("none")), QStringLiteral("/"), true).isValid());
    QCOMPARE(m_fake->server.requestCount(), 0);
}

// The new upload gets a 409 because the name is taken. As the caller asked to overwrite, the
// provider lists the folder to learn the id and sends its bytes as a new version of that file.
void TestZcsBox::uploadConflictBecomesUpdate()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Has the folder listed and the name remembered as absent; without this the upload would find
    // the other copy's file in its first listing and no conflict would occur.
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/c.znf")).isEmpty());
    // Another copy uploads the same name after this one listed the folder.
    const QString id = m_fake->add(QStringLiteral("file"), QStringLiteral("c.znf"), m_fake->appFolder, "theirs");
    m_fake->server.clearRequests();
    QVERIFY(box->requestUpload(writeFile(m_dir->filePath(QStringLiteral("c.znf")), "mine"), QStringLiteral("/"), true)
                .toBool());
    QCOMPARE(paths(m_fake->server.requests()),
             QStringList({QStringLiteral("POST /upload/api/2.0/files/content"),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(m_fake->appFolder),
                          QStringLiteral("POST /upload/api/2.0/files/%1/content").arg(id)}));
    QCOMPARE(m_fake->items.value(id).data, QByteArray("mine"));
    // Still one file of that name: the bytes went into the existing file and not into a second one
    // beside it.
    QCOMPARE(m_fake->childrenOf(m_fake->appFolder).size(), 1);
}

void TestZcsBox::uploadConflictRetriedOnce_data()
{
    QTest::addColumn<bool>("update");       // requestUpdate of a file whose id is known, else requestUpload
    QTest::addColumn<int>("versionStatus"); // what every new version upload gets
    QTest::addColumn<QStringList>("sent");  // the uploads, "new" or "version"
    QTest::newRow("upload, 409 every time") << false << 409 << QStringList{"new", "version"};
    QTest::newRow("upload, 409 then the version 404") << false << 404 << QStringList{"new", "version"};
    QTest::newRow("update, 409 every time") << true << 409 << QStringList{"version"};
    QTest::newRow("update of a vanished file, then 409") << true << 404 << QStringList{"version", "new"};
}

// Box keeps refusing: every new upload finds the name taken (another copy's
// upload lands just then) and every new version is refused as well. The
// provider retries the other way once and then reports the failure.
void TestZcsBox::uploadConflictRetriedOnce()
{
    QFETCH(bool, update);
    QFETCH(int, versionStatus);
    const QString uploads = QStringLiteral("/upload/api/2.0/files/");
    // Stands in for the fake on upload addresses only. Listings, and uploads without a good token,
    // are passed on to the fake's usual answer.
    m_fake->server.setFallback([this, versionStatus, uploads](const ZFakeHttpRequest& request) {
        if (request.method != "POST" || !request.path.startsWith(uploads) || !m_fake->bearerOk(request))
            return m_fake->answer(request);
        // Looked up for each request, since the file may have been added by an earlier one.
        QString id = m_fake->childNamed(m_fake->appFolder, QStringLiteral("c.znf"));
        if (request.path == uploads + QStringLiteral("content")) {
            // The other copy's file appears at the very moment of the first new upload, after the
            // provider has seen the folder without it. Later attempts find the same file, so it is
            // added once.
            if (id.isEmpty())
                id = m_fake->add(QStringLiteral("file"), QStringLiteral("c.znf"), m_fake->appFolder, "theirs");
            return m_fake->conflict(id);
        }
        if (versionStatus == 409 && !id.isEmpty())
            return m_fake->conflict(id);
        return BoxFake::error(versionStatus, QStringLiteral("not_found"));
    });
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString path = QStringLiteral("/TolvarNote/c.znf");
    const QString local = writeFile(m_dir->filePath(QStringLiteral("c.znf")), "mine");
    QVariant result;
    if (update) {
        // In the 409 row the file has to exist before the provider looks; in the 404 row the name
        // has to be free.
        if (versionStatus == 409)
            m_fake->add(QStringLiteral("file"), QStringLiteral("c.znf"), m_fake->appFolder, "theirs");
        // Besides checking the start, this look-up lists the folder, so that the cache is filled
        // before the requests are counted.
        QVERIFY(box->getFileId(path).isEmpty() == (versionStatus != 409));
        // Forces the update path with an id the provider believes in. The fallback above does not
        // look at the id, so the same value serves both rows.
        box->fileIds.insert(path, QStringLiteral("999")); // gone at Box when 404
        m_fake->server.clearRequests();
        result = box->requestUpdate(local, QStringLiteral("/"), true);
    } else {
        QVERIFY(box->getFileId(path).isEmpty());
        m_fake->server.clearRequests();
        result = box->requestUpload(local, QStringLiteral("/"), true);
    }
    QVERIFY(!result.toBool());
    QStringList sent;
    // Listings are left out. An upload to "files/content" is a new file, and one to
    // "files/<id>/content" is a new version.
    for (const ZFakeHttpRequest& request : m_fake->server.requests()) {
        if (request.method == "POST" && request.path.startsWith(uploads))
            sent << (request.path == uploads + QStringLiteral("content") ? QStringLiteral("new") : QStringLiteral("version"));
    }
    QTEST(sent, "sent");
    // However the attempts went, the bytes of the other copy must still be there.
    QCOMPARE(m_fake->items.value(m_fake->childNamed(m_fake->appFolder, QStringLiteral("c.znf"))).data, QByteArray("theirs"));
}

// The id is put into the cache by hand and no etag with it. The update is then sent straight away
// without a condition, not held back for a listing, and it replaces the old bytes.
void TestZcsBox::uploadWithoutEtag()
{
    const QString id = m_fake->add(QStringLiteral("file"), QStringLiteral("e.znf"), m_fake->appFolder, "old");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    box->fileIds.insert(QStringLiteral("/TolvarNote/e.znf"), id);
    const QString local = writeFile(m_dir->filePath(QStringLiteral("e.znf")), "new");
    box->requestUpdate(local, QStringLiteral("/"), true);
    QCOMPARE(m_fake->server.requestCount(), 1);
    QVERIFY(!m_fake->server.lastRequest().hasHeader("If-Match"));
    QCOMPARE(m_fake->items.value(id).data, QByteArray("new"));
}

// Asked not to overwrite, an upload sends nothing over a taken name, known
// or answered by Box (409); matched to an etag, a new version is sent on that
// etag, not on the one a later listing cached, and Box refuses it (412) when
// another copy changed the file since.
void TestZcsBox::uploadRefusesTakenNameOrChangedFile()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // A caller can ask the provider about these two promises; the steps below show each of them at
    // work.
    QVERIFY(box->refusesTakenName());
    QVERIFY(box->refusesChangedFile());
    const QString uploads = QStringLiteral("/upload/api/2.0/files/");
    // Collects the addresses of uploads alone, so that listings sent on the way do not disturb the
    // comparisons.
    auto uploadsSent = [&]() {
        QStringList sent;
        for (const ZFakeHttpRequest& request : m_fake->server.requests()) {
            if (request.method == "POST" && request.path.startsWith(uploads))
                sent << request.path;
        }
        return sent;
    };

    // A name the cache knows taken.
    const QString taken = m_fake->add(QStringLiteral("file"), QStringLiteral("5.zip"), m_fake->appFolder, "theirs");
    const QString local = writeFile(m_dir->filePath(QStringLiteral("5.zip")), "mine");
    // The look-up puts the taken name into the cache, so the refusal below can be decided without
    // asking Box.
    QVERIFY(!box->getFileId(QStringLiteral("/TolvarNote/5.zip")).isEmpty());
    m_fake->server.clearRequests();
    uint errors = box->stat->errorRequest;
    // The last argument is overwrite. With true the same call would send a new version; with false
    // it fails on the spot, sends no upload and counts one error.
    QVERIFY(!box->requestUpload(local, QStringLiteral("/"), false).toBool());
    QCOMPARE(uploadsSent(), QStringList());
    QCOMPARE(box->stat->errorRequest, errors + 1);
    QCOMPARE(m_fake->items.value(taken).data, QByteArray("theirs"));

    // A name taken after the folder was listed: Box's 409 is the answer.
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/6.zip")).isEmpty());
    const QString late = m_fake->add(QStringLiteral("file"), QStringLiteral("6.zip"), m_fake->appFolder, "theirs");
    m_fake->server.clearRequests();
    errors = box->stat->errorRequest;
    QVERIFY(!box->requestUpload(writeFile(m_dir->filePath(QStringLiteral("6.zip")), "mine"), QStringLiteral("/"), false)
                 .toBool());
    // One attempt as a new file, and no new version after the 409. This is where the call differs
    // from uploadConflictBecomesUpdate, which passes true.
    QCOMPARE(uploadsSent(), QStringList(uploads + QStringLiteral("content")));
    QVERIFY(box->stat->errorRequest > errors);
    QCOMPARE(m_fake->items.value(late).data, QByteArray("theirs"));

    // An archive whose etag was read as 0; another copy sends a version, and
    // a listing caches its etag: the upload still asks for 0, and is refused.
    const QString note = m_fake->add(QStringLiteral("file"), QStringLiteral("n.znf"), m_fake->appFolder, "first");
    // The etag a caller noted when it read the file, before the other copy changed it.
    const QString read = QStringLiteral("0");
    m_fake->items[note].version = 1;
    m_fake->items[note].data = "theirs";
    // Listed for its effect on the cache: afterwards the provider knows etag 1, which would match
    // if it were used by mistake. The records themselves are not needed and are freed.
    for (const QVariant& item : box->requestMetadata(QStringLiteral("/")).toList())
        delete item.value<ZcsFileInfo*>();
    QCOMPARE(box->etags.value(QStringLiteral("/TolvarNote/n.znf")), QStringLiteral("1"));
    const QString archive = writeFile(m_dir->filePath(QStringLiteral("n.znf")), "mine");
    m_fake->server.clearRequests();
    QVERIFY(!box->requestUploadIfMatch(archive, QStringLiteral("/"), read).toBool());
    // The caller's etag goes out, not the cached one. Sending the cached 1 would be accepted and
    // would wipe out the other copy's version.
    QCOMPARE(m_fake->server.lastRequest().header("If-Match"), QByteArray("0"));
    QCOMPARE(uploadsSent().size(), 1);
    QCOMPARE(m_fake->items.value(note).data, QByteArray("theirs"));
    // On the etag of the file as it is, it goes.
    QVERIFY(box->requestUploadIfMatch(archive, QStringLiteral("/"), QStringLiteral("1")).toBool());
    QCOMPARE(m_fake->items.value(note).data, QByteArray("mine"));
}

// The cached id leads to nothing, so the provider lists the folder again, does not find the name,
// and sends the file as new. The new id has to replace the old one in the cache.
void TestZcsBox::updateOfVanishedFileUploadsAsNew()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString local = writeFile(m_dir->filePath(QStringLiteral("g.znf")), "one");
    box->requestUpload(local, QStringLiteral("/"), true);
    const QString id = m_fake->idOf(QStringLiteral("/TolvarNote/g.znf"));
    m_fake->items.remove(id);   // deleted at Box behind our back
    m_fake->server.clearRequests();
    box->requestUpload(local, QStringLiteral("/"), true);
    QCOMPARE(paths(m_fake->server.requests()),
             QStringList({QStringLiteral("POST /upload/api/2.0/files/%1/content").arg(id),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(m_fake->appFolder),
                          QStringLiteral("POST /upload/api/2.0/files/content")}));
    const QString newId = m_fake->idOf(QStringLiteral("/TolvarNote/g.znf"));
    QVERIFY(!newId.isEmpty() && newId != id);
    QCOMPARE(box->fileIds.value(QStringLiteral("/TolvarNote/g.znf")), newId);

    // Both gone: one update, one new upload, and no more.
    m_fake->removeTree(m_fake->appFolder);
    m_fake->server.clearRequests();
    box->requestUpload(local, QStringLiteral("/"), true);
    // With the app folder gone as well, an update and a new upload both fail. The bound keeps the
    // two from handing the file back and forth without end.
    QVERIFY(m_fake->server.requestCount() <= 3);
}

// Uploading many files to one folder must not list it again for each of them. Each file uploaded
// has to fit into what the provider already knows of the folder.
void TestZcsBox::uploadsListTheFolderOnce()
{
    // Another copy already made the folder: this provider lists it once.
    const QString notes = m_fake->add(QStringLiteral("folder"), QStringLiteral("notes"), m_fake->appFolder);
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const int count = 300;
    for (int i = 0; i < count; ++i)
        box->requestUpload(writeFile(m_dir->filePath(QStringLiteral("n/%1.znf").arg(i)), QByteArray::number(i)),
                           QStringLiteral("/notes"), true);
    QCOMPARE(m_fake->childrenOf(notes).size(), count);
    QCOMPARE(m_fake->server.requestsTo(QStringLiteral("/api/2.0/folders/%1/items").arg(notes)).size(), 1);
    // Linear: one upload each, plus the listings of /, /TolvarNote and the folder.
    QCOMPARE(m_fake->server.requestCount(), count + 3);
    qInfo("%d notes uploaded with %d requests", count, m_fake->server.requestCount());
}

// Rows with a positive status are plain replies. The two negative ones are markers for a broken
// body and are turned into special replies by the test.
void TestZcsBox::download_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("200") << 200 << QByteArray("cloud bytes");
    QTest::newRow("404 keeps the old file") << 404 << QByteArray("old local");
    QTest::newRow("500 keeps the old file") << 500 << QByteArray("old local");
    // 200 announcing the whole length, then closed after a few bytes.
    QTest::newRow("body cut short keeps the old file") << -1 << QByteArray("old local");
    // A reply that ends as if whole with less than the length it announced.
    QTest::newRow("short of its length keeps the old file") << -2 << QByteArray("old local");
}

// Whatever goes wrong, the local file must stay as it was, no partly written file may remain, and
// one error must be counted.
void TestZcsBox::download()
{
    QFETCH(int, status);
    const QString id = m_fake->add(QStringLiteral("file"), QStringLiteral("s.json"), m_fake->appFolder, "cloud bytes");
    const QString contentPath = QStringLiteral("/api/2.0/files/%1/content").arg(id);
    if (status == -1) {
        // Announces the 11 bytes of "cloud bytes" but closes the connection after 4, so the
        // transfer ends early at the network level.
        ZFakeHttpResponse cut = ZFakeHttpResponse::ok("cloud bytes");
        cut.bodyBytesThenClose = 4;
        m_fake->server.enqueue("GET", contentPath, cut);
    } else if (status == -2) {
        // One chunk of four bytes, "clou", and then the proper closing chunk, beside a
        // Content-Length of 11. The transfer ends without a network error, so the shortfall shows
        // only when the bytes are counted against the length.
        m_fake->server.enqueue("GET", contentPath,
                               ZFakeHttpResponse::ok("4\r\nclou\r\n0\r\n\r\n")
                                   .withHeader("Content-Length", "11")
                                   .withHeader("Transfer-Encoding", "chunked"));
    } else if (status != 200) {
        m_fake->server.enqueue("GET", contentPath, BoxFake::error(status, QStringLiteral("refused")));
    }
    ZLogCapture log;
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString out = m_dir->filePath(QStringLiteral("cache"));
    writeFile(out + QStringLiteral("/s.json"), "old local");
    QCOMPARE(box->requestDownload(QStringLiteral("/s.json"), out, -1).toBool(), status == 200);
    QTEST(bytesOf(out + QStringLiteral("/s.json")), "expected");
    // Hidden files are included, so a temporary file left beside the target would be found as
    // well.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("s.json")));
    QCOMPARE(box->stat->errorRequest, status == 200 ? 0u : 1u);
    QCOMPARE(m_fake->server.requestsTo(contentPath).value(0).header("Authorization"),
             "Bearer " + box->getUserToken().toLatin1());
    // The file's bytes are never written to the log.
    QVERIFY(!log.contains(QStringLiteral("cloud bytes")));
    // A 404 says the id is no longer good, so it leaves the cache; the next look-up cannot return
    // it.
    if (status == 404)
        QVERIFY(!box->fileIds.contains(QStringLiteral("/TolvarNote/s.json")));

    // A path Box doesn't have: the empty text, nothing written.
    QCOMPARE(box->requestDownload(QStringLiteral("/none.json"), out, 0), QVariant(QString()));
    QVERIFY(!QFile::exists(out + QStringLiteral("/none.json")));
}

void TestZcsBox::checkedDownloadTakesOnlyWhole_data()
{
    // The rows come from the shared helper and fill the columns checked, fault and taken that the
    // test fetches.
    ZWholeDownload::addRows();
}

// A download of a file whose size is known, by the provider alone (as the
// sync fetches patches) or checked against the listing (as it fetches
// attachments): the file is taken only when all of its bytes came, whatever
// the reply's coding or framing.
void TestZcsBox::checkedDownloadTakesOnlyWhole()
{
    QFETCH(bool, checked);
    QFETCH(int, fault);
    QFETCH(bool, taken);
    const QByteArray data = ZWholeDownload::bytes();
    const QString folder = m_fake->add(QStringLiteral("folder"), QStringLiteral("attachments"), m_fake->appFolder);
    m_fake->add(QStringLiteral("file"), QStringLiteral("report.txt"), folder, data);
    // The fault touches the file's content alone. Token requests and listings still work, so a
    // failure comes from the download itself.
    m_fake->server.setFault(ZFakeHttpFault(fault), [](const ZFakeHttpRequest& request) {
        return request.method == "GET" && request.path.endsWith(QLatin1String("/content"));
    });
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    ZWholeDownload::check(box.data(), m_fake->server, QStringLiteral("/attachments/report.txt"),
                          m_dir->filePath(QStringLiteral("checked")), checked, fault, taken);
}

void TestZcsBox::downloadTimeOutKeepsOldFile()
{
    const QString id = m_fake->add(QStringLiteral("file"), QStringLiteral("big.zip"), m_fake->appFolder,
                                   QByteArray(5000, 'z'));
    Q_UNUSED(id)
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Resolves the path while the long limit still applies, so that the short limit below is spent
    // on the download and not on listings.
    box->getFileId(QStringLiteral("/TolvarNote/big.zip"));
    ZCSBox::MaxTimeOutMSec = 300;
    // 1000 of the 5000 bytes arrive and then nothing more. Part of the body is already there when
    // the time runs out, which is the case that could damage the old file.
    m_fake->stallDownloadsAfter = 1000;   // the status line, headers and part of the body
    const QString out = m_dir->filePath(QStringLiteral("out"));
    writeFile(out + QStringLiteral("/big.zip"), "older");
    box->requestDownload(QStringLiteral("/big.zip"), out, 5000);
    QCOMPARE(bytesOf(out + QStringLiteral("/big.zip")), QByteArray("older"));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("big.zip")));
    QCOMPARE(box->stat->errorRequest, 1u);
    // The bytes that did arrive are not added to the tally, as the file was not taken.
    QCOMPARE(box->stat->downloadKBytes, 0.0f);
}

// Absence is remembered to save requests, and a plain look-up trusts it. A download may not, since
// another machine can have added the file since the folder was listed.
void TestZcsBox::downloadOfFileAddedElsewhere()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Listed while the file did not exist yet: absent, from the cache.
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/p.zip")).isEmpty());
    m_fake->server.clearRequests();
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/p.zip")).isEmpty());
    QCOMPARE(m_fake->server.requestCount(), 0);

    // Another machine publishes it; a download needs it, so asks again.
    const QString id = m_fake->add(QStringLiteral("file"), QStringLiteral("p.zip"), m_fake->appFolder, "patch");
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QVERIFY(box->requestDownload(QStringLiteral("/p.zip"), out, 0).toBool());
    QCOMPARE(bytesOf(out + QStringLiteral("/p.zip")), QByteArray("patch"));
    // One new listing of the file's own folder and then the content; the levels above it are not
    // walked again.
    QCOMPARE(paths(m_fake->server.requests()),
             QStringList({QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(m_fake->appFolder),
                          QStringLiteral("GET /api/2.0/files/%1/content").arg(id)}));
    QCOMPARE(box->stat->errorRequest, 0u);
}

void TestZcsBox::downloadRedirect_data()
{
    QTest::addColumn<bool>("boxHost");
    QTest::newRow("to a Box host") << true;
    QTest::newRow("to another host") << false;
}

// The access token may follow a redirect to a Box host but must not be sent to any other. The file
// has to arrive either way.
void TestZcsBox::downloadRedirect()
{
    QFETCH(bool, boxHost);
    ZFakeHttpServer elsewhere;
    QVERIFY(elsewhere.start());
    // The second server answers through the same fake, so both rows deliver the same bytes and
    // differ just in the host.
    elsewhere.setFallback([this](const ZFakeHttpRequest& request) { return m_fake->answer(request); });
    m_fake->redirectDownloads = true;
    // Without this the redirect leads back to the fake's own server, which is configured as the
    // Box host.
    if (!boxHost)
        m_fake->redirectTo = &elsewhere;
    const QString id = m_fake->add(QStringLiteral("file"), QStringLiteral("r.znf"), m_fake->appFolder, "redirected");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The local folder is given with a slash at its end here and without one in other tests; both
    // must lead to the same file.
    box->requestDownload(QStringLiteral("/r.znf"), out + QLatin1Char('/'), 0);
    QCOMPARE(bytesOf(out + QStringLiteral("/r.znf")), QByteArray("redirected"));
    ZFakeHttpServer* target = boxHost ? &m_fake->server : &elsewhere;
    const QList<ZFakeHttpRequest> second = target->requestsTo(QStringLiteral("/dl/") + id);
    QCOMPARE(second.size(), 1);
    // The header is present exactly when the target is a Box host, so this one line covers the
    // permission in one row and the ban in the other.
    QCOMPARE(second.at(0).hasHeader("Authorization"), boxHost);
    QCOMPARE(box->stat->errorRequest, 0u);
}

// A delete has to remove from the cache the path itself and everything below it. Otherwise a later
// look-up would return the id of a file that went with its folder.
void TestZcsBox::deleteDropsCache()
{
    const QString snaps = m_fake->add(QStringLiteral("folder"), QStringLiteral("snapshots"), m_fake->appFolder);
    const QString snap = m_fake->add(QStringLiteral("folder"), QStringLiteral("17"), snaps);
    m_fake->add(QStringLiteral("file"), QStringLiteral("1.zip"), snap, "x");
    m_fake->add(QStringLiteral("file"), QStringLiteral("f.zip"), snaps, "y");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Walks down to the file, so that the folder "17" and its content are in the cache before the
    // delete.
    QVERIFY(!box->getFileId(QStringLiteral("/TolvarNote/snapshots/17/1.zip")).isEmpty());

    // A folder named without its trailing "/" is still deleted as a folder.
    QVERIFY(box->requestDelete(QStringLiteral("/snapshots/17")).toBool());
    QCOMPARE(m_fake->server.lastRequest().target, QStringLiteral("/api/2.0/folders/%1?recursive=true").arg(snap).toUtf8());
    QCOMPARE(m_fake->server.lastRequest().method, QByteArray("DELETE"));
    QVERIFY(m_fake->idOf(QStringLiteral("/TolvarNote/snapshots/17")).isEmpty());
    for (const QString& key : box->fileIds.keys())
        QVERIFY2(!key.startsWith(QStringLiteral("/TolvarNote/snapshots/17")), qPrintable(key));
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/snapshots/17/1.zip")).isEmpty());

    // A file, then a path Box doesn't have: its folder is asked once more,
    // nothing is deleted.
    box->requestDelete(QStringLiteral("/snapshots/f.zip"));
    // The kind of item decides the address: "files/" for this one, where the folder above went to
    // "folders/" with recursive set.
    QVERIFY2(m_fake->server.lastRequest().target.startsWith("/api/2.0/files/"), m_fake->server.lastRequest().target.constData());
    QVERIFY(m_fake->idOf(QStringLiteral("/TolvarNote/snapshots/f.zip")).isEmpty());
    m_fake->server.clearRequests();
    QCOMPARE(box->requestDelete(QStringLiteral("/snapshots/f.zip")), QVariant(QString()));
    QCOMPARE(paths(m_fake->server.requests()),
             QStringList(QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(snaps)));
}

// Slashes at both ends of the path are dropped, and the name must survive the trip through JSON,
// so that the fake stores the same name the provider caches.
void TestZcsBox::createFolderNonLatin1()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    const QString name = QStringLiteral("笔记 \"ü\"");
    box->requestCreateFolder(QLatin1Char('/') + name + QLatin1Char('/'));
    const QString id = m_fake->idOf(QStringLiteral("/TolvarNote/") + name);
    QVERIFY(!id.isEmpty());
    QCOMPARE(box->fileIds.value(QStringLiteral("/TolvarNote/") + name), id);
    const QByteArray body = m_fake->server.lastRequest().body;
    // Letters outside Latin-1 go out as plain UTF-8, and each quote inside the name gets a
    // backslash, since a bare one would end the JSON string.
    QVERIFY2(body.contains(QStringLiteral("笔记 \\\"ü\\\"").toUtf8()), body.constData());

    // Creating it again is refused by Box and counted.
    box->requestCreateFolder(QLatin1Char('/') + name);
    QCOMPARE(m_fake->server.lastRequest().path, QStringLiteral("/api/2.0/folders"));
    QCOMPARE(box->stat->errorRequest, 1u);
    // The app folder itself is never created.
    m_fake->server.clearRequests();
    // Both "/TolvarNote" and "/" stand for the app folder, so neither may cause a request to
    // create a folder.
    box->requestCreateFolder(QStringLiteral("/TolvarNote"));
    box->requestCreateFolder(QStringLiteral("/"));
    QVERIFY(m_fake->server.requestsTo(QStringLiteral("/api/2.0/folders")).isEmpty());
}

void TestZcsBox::copyAndShares()
{
    const QString src = m_fake->add(QStringLiteral("folder"), QStringLiteral("notes"), m_fake->appFolder);
    const QString snap = m_fake->add(QStringLiteral("folder"), QStringLiteral("snap"), m_fake->appFolder);
    const QString file = m_fake->add(QStringLiteral("file"), QStringLiteral("a.znf"), src, "note");
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    // Lists the target folder while it is empty, so the cache holds the new name as absent. The
    // copy has to undo that, or the look-up afterwards would still find nothing.
    QVERIFY(box->getFileId(QStringLiteral("/TolvarNote/snap/a.znf")).isEmpty());

    QVERIFY(box->requestCopy(QStringLiteral("/notes/a.znf"), QStringLiteral("/snap")).toBool());
    const QString copy = m_fake->idOf(QStringLiteral("/TolvarNote/snap/a.znf"));
    QVERIFY(!copy.isEmpty());
    QCOMPARE(m_fake->items.value(copy).data, QByteArray("note"));
    QCOMPARE(m_fake->server.lastRequest().body, QByteArray("{ \"parent\" : { \"id\" : \"") + snap.toLatin1() + "\" } }");
    // The copy's id is learnt by listing its folder again.
    QCOMPARE(box->getFileId(QStringLiteral("/TolvarNote/snap/a.znf")), copy);

    // Raised at the fake alone, so that the etag 3 found below can come from nowhere but the reply
    // to the share request.
    m_fake->items[file].version = 3;
    QVERIFY(box->requestShares(QStringLiteral("/notes/a.znf")).toBool());
    QVERIFY(m_fake->sharedIds.contains(file));
    QCOMPARE(m_fake->server.lastRequest().method, QByteArray("PUT"));
    QCOMPARE(box->etags.value(QStringLiteral("/TolvarNote/notes/a.znf")), QStringLiteral("3"));

    // Unresolvable source or destination: the folder that should hold it is
    // listed once more, nothing else sent; still counted.
    m_fake->server.clearRequests();
    const uint before = box->stat->totalRequest;
    box->requestCopy(QStringLiteral("/notes/none.znf"), QStringLiteral("/snap"));
    box->requestCopy(QStringLiteral("/notes/a.znf"), QStringLiteral("/none"));
    box->requestShares(QStringLiteral("/notes/none.znf"));
    // The first copy fails on its source and lists notes, the second fails on its target and lists
    // the app folder, and the share lists notes again. A miss in one operation does not spare the
    // next one its listing.
    QCOMPARE(paths(m_fake->server.requests()),
             QStringList({QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(src),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(m_fake->appFolder),
                          QStringLiteral("GET /api/2.0/folders/%1/items?limit=100&offset=0").arg(src)}));
    QCOMPARE(box->stat->totalRequest, before + 6);   // three operations, three listings
}

// With no answer at all the status is 0, which must not be taken for success. It also says nothing
// about the cloud, so the ids stay cached, unlike after a 404.
void TestZcsBox::statusZeroIsFailure()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    box->requestCreateFolder(QStringLiteral("/d"));
    const QString local = writeFile(m_dir->filePath(QStringLiteral("z.znf")), "zero");
    box->requestUpload(local, QStringLiteral("/d"), true);
    const QString known = box->fileIds.value(QStringLiteral("/TolvarNote/d/z.znf"));
    QVERIFY(!known.isEmpty());
    const QMap<QString, QString> ids = box->fileIds;
    const float uploaded = box->stat->uploadKBytes;

    // Nothing answers on either host now.
    ZAppSettings::setQuickValue(QStringLiteral("box.apiUrl"), QStringLiteral("http://127.0.0.1:1"));
    ZAppSettings::setQuickValue(QStringLiteral("box.uploadUrl"), QStringLiteral("http://127.0.0.1:1"));
    // Set to zero here so that the five failed calls below can be counted exactly.
    box->stat->errorRequest = 0;
    box->requestUpload(local, QStringLiteral("/d"), true);
    box->requestCreateFolder(QStringLiteral("/d/e"));
    box->requestShares(QStringLiteral("/d/z.znf"));
    box->requestCopy(QStringLiteral("/d/z.znf"), QStringLiteral("/d"));
    box->requestDelete(QStringLiteral("/d/z.znf"));
    // Done ahead of the checks, because a failing check leaves the function at once and would skip
    // it.
    pointAt(m_fake);
    QCOMPARE(box->stat->errorRequest, 5u);
    // The upload of known bytes failed, so the tally must stand where it was after the first one.
    QCOMPARE(box->stat->uploadKBytes, uploaded);
    QCOMPARE(box->fileIds, ids);
    QVERIFY(!m_fake->idOf(QStringLiteral("/TolvarNote/d/z.znf")).isEmpty());
}

// Checks that the task runner reads the provider's return values correctly: true results leave
// failed unset, and empty or invalid ones set it.
void TestZcsBox::taskRunnerSeesOutcomes()
{
    QScopedPointer<ZCSBox> box(authorised(m_fake));
    box->requestCreateFolder(QStringLiteral("/Store"));
    box->requestCreateFolder(QStringLiteral("/Store/notes"));
    // What the two paths mean depends on the type: an upload takes a local file and a cloud
    // folder, a download a local folder and a cloud file, and delete and share use the cloud path
    // alone.
    auto task = [&](int type, const QString& local, const QString& cloud) {
        auto* t = new ZCloudTask;
        t->type = type;
        t->localPath = local;
        t->cloudPath = cloud;
        t->storage = box.data();
        return t;
    };
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    ZCloudThread good;
    // The order matters: the download and the share need the first upload, and the delete needs
    // the second.
    good.tasks << task(ZCloudTask::Upload, writeFile(m_dir->filePath(QStringLiteral("a.znf")), "A"),
                       QStringLiteral("/Store/notes"))
               << task(ZCloudTask::Upload, writeFile(m_dir->filePath(QStringLiteral("b.znf")), "B"),
                       QStringLiteral("/Store/notes"))
               << task(ZCloudTask::Download, out, QStringLiteral("/Store/notes/a.znf"))
               << task(ZCloudTask::Delete, QString(), QStringLiteral("/Store/notes/b.znf"))
               << task(ZCloudTask::Share, QString(), QStringLiteral("/Store/notes/a.znf"));
    // run is called directly and not through start, so the tasks are carried out in this thread
    // and are finished when the call returns.
    good.run();
    QVERIFY(!good.failed);
    QCOMPARE(bytesOf(out + QStringLiteral("/a.znf")), QByteArray("A"));
    QVERIFY(m_fake->idOf(QStringLiteral("/TolvarNote/Store/notes/b.znf")).isEmpty());

    // Each of these fails on its own: a deleted file, a folder Box lacks, a
    // local folder that cannot be written.
    const QString blocked = writeFile(m_dir->filePath(QStringLiteral("blocked")), "a file, not a folder");
    // The third one is given a plain file where a folder is needed, so the download has nowhere to
    // put its result.
    const QList<ZCloudTask*> failing = {
        task(ZCloudTask::Download, out, QStringLiteral("/Store/notes/b.znf")),
        task(ZCloudTask::Upload, m_dir->filePath(QStringLiteral("a.znf")), QStringLiteral("/Store/nowhere")),
        task(ZCloudTask::Download, blocked, QStringLiteral("/Store/notes/a.znf"))};
    for (int i = 0; i < failing.size(); ++i) {
        // Each failing task gets a runner of its own, so one failure cannot hide that another went
        // unnoticed.
        ZCloudThread bad;
        bad.tasks << failing.at(i);
        bad.run();
        QVERIFY2(bad.failed, qPrintable(QStringLiteral("task %1").arg(i)));
    }
    QVERIFY(m_fake->idOf(QStringLiteral("/TolvarNote/Store/nowhere")).isEmpty());
}

void TestZcsBox::storesConverge()
{
    // Each copy has a provider of its own: two machines on one Box account.
    // Their uids differ so that this one process's account registry keeps
    // their records, with their own single-use refresh tokens, apart.
    QScopedPointer<ZCSBox> forA(authorised(m_fake));
    QScopedPointer<ZCSBox> forB(authorised(m_fake));
    // Set before the stores are bound, so that the two accounts are already apart when the
    // registry first sees them.
    forA->setUserUid(QStringLiteral("machine-a"));
    forB->setUserUid(QStringLiteral("machine-b"));
    ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
    QVERIFY(scenario.ok());
    QVERIFY(scenario.bind(forA.data(), forB.data()));
    scenario.editBothSidesAndConverge();
    // A failed check inside the scenario ends that function but not this one, so the test has to
    // stop here itself or it would go on with stores that never converged.
    if (QTest::currentTestFailed())
        return;
    // Everything lies in one store folder below the app folder; one archive
    // per note ever published (the deleted note's stays), each as the copies
    // hold it.
    QCOMPARE(m_fake->childrenOf(m_fake->appFolder), QStringList(m_fake->idOf(QStringLiteral("/TolvarNote/Work"))));
    QVERIFY(!m_fake->idOf(QStringLiteral("/TolvarNote/Work/revisions/3.4.zip")).isEmpty());
    QVERIFY(!m_fake->idOf(QStringLiteral("/TolvarNote/Work/revisions/summary.json")).isEmpty());
    const QString notes = m_fake->idOf(QStringLiteral("/TolvarNote/Work/notes"));
    QCOMPARE(m_fake->childrenOf(notes).size(), 4);
    // Compares the bytes at the fake with both local stores, which also shows that the two copies
    // agree with each other.
    for (const QString& id : m_fake->childrenOf(notes)) {
        const QString name = QStringLiteral("/notes/") + m_fake->items.value(id).name;
        QCOMPARE(m_fake->items.value(id).data, bytesOf(scenario.a()->getStoreRootPath() + name));
        QCOMPARE(m_fake->items.value(id).data, bytesOf(scenario.b()->getStoreRootPath() + name));
    }
    // No request was turned away for its token, so neither provider used a token that had been
    // replaced.
    QCOMPARE(m_fake->refusedTokens, 0);
    QCOMPARE(forA->stat->errorRequest + forB->stat->errorRequest, 0u);
}

// The two rows let the other copy publish at different moments of the forced upload: as soon as
// the version archive is about to leave, or later, when the first note archive is.
void TestZcsBox::forcedVersionOverAnotherCopysArchive_data()
{
    QTest::addColumn<bool>("beforeArchive");
    QTest::newRow("before the forced version's archive") << true;
    QTest::newRow("before its first note archive") << false;
}

// A and B type into one note; A gives Force Upload, and B's round publishes
// before A's version archive goes up, or before its first note archive:
// Box refuses A's archive of the note over B's, A's version is taken back,
// and both lines end in a note on both copies.
void TestZcsBox::forcedVersionOverAnotherCopysArchive()
{
    QFETCH(bool, beforeArchive);
    // authorised makes a plain ZCSBox, so the hooked provider repeats its steps here: clear the
    // registrations, then take a token pair from the fake.
    QScopedPointer<HookedBox> forA(new HookedBox);
    {
        forgetRegistrations();
        const QPair<QString, QString> tokens = m_fake->issueTokens();
        forA->setUserToken(tokens.first);
        forA->setUserRefreshToken(tokens.second);
    }
    QScopedPointer<ZCSBox> forB(authorised(m_fake));
    // Each provider gets its own uid after both exist and before the stores are bound, for the
    // same reason as in storesConverge.
    forA->setUserUid(QStringLiteral("machine-a"));
    forB->setUserUid(QStringLiteral("machine-b"));
    ZSyncScenario scenario(m_dir->filePath(QStringLiteral("copies")));
    QVERIFY(scenario.ok());
    QVERIFY(scenario.bind(forA.data(), forB.data()));
    const QString uid = scenario.addNoteOnBoth(QStringLiteral("Welcome"), QStringLiteral("<p>welcome</p>"));
    QVERIFY(!uid.isEmpty());
    ZNoteStore* a = scenario.a();
    ZNoteStore* b = scenario.b();
    // Both copies start from the same text and each adds a line of its own without a round in
    // between, so neither version contains the other.
    QVERIFY(ZSyncScenario::editNote(a, uid, QStringLiteral("<p>welcome</p><p>typed on A</p>")));
    QVERIFY(ZSyncScenario::editNote(b, uid, QStringLiteral("<p>welcome</p><p>typed on B</p>")));
    // Lets the other copy publish once. The hook runs for each file of the forced upload and for
    // uploads after it, and a second round at a later point would change the case being tested.
    bool bSynced = false;
    forA->beforeUpload = [&](const QString& localFile) {
        // The version archive is the file below "/revisions/" that is not summary.json; the
        // summary lies in the same folder and has to be ruled out.
        const bool archive = localFile.startsWith(a->getStoreRootPath() + QStringLiteral("/revisions/"))
                             && !localFile.endsWith(QLatin1String("summary.json"));
        if (bSynced || !(beforeArchive ? archive : localFile.endsWith(QLatin1String(".znf"))))
            return;
        // Set ahead of the round, not after it, so the hook counts as used even if that round
        // fails.
        bSynced = true;
        // Runs while the forced upload waits inside requestUpload or requestUploadIfMatch. A
        // failed check here leaves just the hook, but QtTest still marks the test as failed.
        QVERIFY(scenario.sync(b));
    };
    QCOMPARE(a->cloudStorage()->uploadFullForce(), 0);
    QVERIFY(scenario.settle(a, 60000));
    // If no file matched the hook's condition, the other copy never interfered, and the checks
    // below would say nothing about a conflict.
    QVERIFY(bSynced);
    // The hook refers to local variables of this function, and the rounds that follow are meant to
    // run undisturbed.
    forA->beforeUpload = nullptr;
    // Two rounds for each copy in turn: what the first one publishes reaches the second, and what
    // the second one then publishes reaches the first.
    for (ZNoteStore* copy : {a, b, a, b})
        QVERIFY(scenario.sync(copy, 60000));
    // Neither line may be lost on either copy. The search covers the text of all notes, so it does
    // not matter which note a line ended up in.
    for (ZNoteStore* copy : {a, b}) {
        const QString notes = scenario.notesOf(copy).join(QLatin1Char('\n'));
        QVERIFY2(notes.contains(QLatin1String("typed on A")), qPrintable(notes));
        QVERIFY2(notes.contains(QLatin1String("typed on B")), qPrintable(notes));
    }
    QCOMPARE(scenario.differences(), QStringList());
}

void TestZcsBox::fullUploadIsLinear()
{
    // A whole store goes up with one request per file and a fixed number of
    // listings: each folder is listed once, not once per note. (The 2,000
    // real notes with their timings: sync_bench.)
    QList<BoxFullUpload> runs;
    // Two sizes are needed: a single run could show a number of requests, but not how that number
    // grows.
    for (const int notes : {200, 2000}) {
        // A fake of its own for each size, so the second run starts with an empty cloud and
        // request count. The providers are declared after it and so are destroyed before it.
        BoxFake fake;
        pointAt(&fake);
        // One provider binds the store and another uploads. Binding teaches a provider the folder
        // ids, and the uploader must start without them to show the full cost.
        QScopedPointer<ZCSBox> binder(authorised(&fake));
        QScopedPointer<ZCSBox> uploader(authorised(&fake));
        const BoxFullUpload run = BoxFullUpload::run(&fake, binder.data(), uploader.data(),
                                                     m_dir->filePath(QString::number(notes)), notes, false, 60000);
        // Put back ahead of the checks, as the local fake disappears with the end of the loop body
        // or with a failing check.
        pointAt(m_fake);
        QVERIFY(run.ok);
        QCOMPARE(run.notesInCloud, notes);
        // The summary, the full version and one archive per note.
        QCOMPARE(run.uploads, notes + 2);
        // "/", the app folder, the store's folder, its revisions and its
        // notes; the revisions again for files no summary names yet, before
        // the first file leaves and before and after the summary goes up,
        // to see that no other copy published meanwhile.
        QCOMPARE(run.listings, 9);
        qInfo("full upload of %d notes: %d requests (%d listings, %d uploads)", notes, run.requests, run.listings,
              run.uploads);
        runs << run;
    }
    // Ten times the notes: the part that does not grow with them stays the same.
    QCOMPARE(runs.at(1).requests - 2000, runs.at(0).requests - 200);
}

// Runs the conformance suite first and the QtTest class second, and returns the sum of their
// failures, so the exit code is zero only when both passed.
int main(int argc, char** argv)
{
    // The network classes of Qt need an application object and its event loop, so it is created
    // before anything else.
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    // Sends the settings to a temporary folder, so the run neither reads nor changes those of the
    // user. It has to come before the first setting is written by pointAt.
    ZAppSettings::setAppDirPath(settings.path());
    ZCloudStorage::registerMetaTypes();
    int failures = 0;
    {
        // Opened before the fake and the providers, so that the search for secrets below covers
        // the complete suite.
        ZLogCapture log;
        BoxFake fake;
        pointAt(&fake);
        // Tells the shared suite where this provider departs from the others, for instance that a
        // move is answered with empty text and must not be tested as a success.
        ZCloudStorageConformanceOptions options;
        options.listingRoot = ZCSBox::appRoot();
        options.canMove = false;
        options.listsSizes = false;
        // The suite gets a function that makes providers, not a provider, so it can ask for a
        // fresh one with new tokens whenever it needs to.
        failures += ZCloudStorageConformance::run([&fake]() -> ZCloudStorage* { return authorised(&fake); }, options);
        // Clears the manager's lists before this block ends and takes its fake with it, so that
        // the test class starts without registrations.
        forgetRegistrations();
        // The suite does not look at tokens itself. A refused one means that a provider sent a
        // token that was no longer good, so it counts as one failure.
        if (fake.refusedTokens != 0) {
            qWarning("the fake refused %d tokens", fake.refusedTokens);
            ++failures;
        }
        // No token and no client secret ever reached the log.
        for (const QString& secret : {QStringLiteral("access-"), QStringLiteral("refresh-"),
                                      QString::fromLatin1(BoxFake::clientSecret())}) {
            if (log.contains(secret)) {
                qWarning("the log holds a secret: %s", qPrintable(secret));
                ++failures;
            }
        }
    }
    TestZcsBox tests;
    // qExec returns the number of failed tests, which is added to the failures of the suite.
    failures += QTest::qExec(&tests, argc, argv);
    return failures;
}

#include "tst_zcsbox.moc"
