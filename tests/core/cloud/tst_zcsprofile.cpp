/*
 * Exercises the account and store profile that ZcsManager keeps on a web service, against a fake
 * HTTP server held by the fixture. A test fills the manager's accounts and storeList, scripts
 * replies for /znote/put.php and /znote/get.php, calls the manager, then checks the recorded
 * requests, the manager's fields and the captured log. The profile travels as a zip archive with
 * the entry profile.json, so helpers zip the replies and unzip the uploads. Routes and credentials
 * have to be in place before the call under test, because the request is sent and answered inside
 * that call.
 */
#include "cloudfixture.h"

#include "zjsonparser.h"
#include "zlogcapture.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zzipengine.h"

#include <QDir>
#include <QSignalSpy>

// The profile kept by the product web service (a fake on 127.0.0.1).
class TestZcsProfile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void uploadedProfile_data();
    void uploadedProfile();
    void uploadHeadersAndStatus_data();
    void uploadHeadersAndStatus();
    void nobodySignedInSendsNothing_data();
    void nobodySignedInSendsNothing();
    void unserialisableProfileIsNotSent();
    void hostilePasswordIsEncodedAndNeverLogged();
    void defaultServiceIsHttps();
    void download_data();
    void download();
    void noUserNoRequest();
    void mergeRules();
    void roundTrip();
    void updateStoreSetting();
    void bindingsWithoutAccount_data();
    void bindingsWithoutAccount();
    void renameKeepsBindings_data();
    void renameKeepsBindings();
    void removeAccountWithoutPlugin();
    void downloadStoreBuildsFolders();
    void downloadStoreRefusesFolders_data();
    void downloadStoreRefusesFolders();
    void doDownloadStoreWithoutParams();

private:
    static QByteArray zipped(const QByteArray& json);
    // A negative index means the latest upload; otherwise uploads count from 0 in the order the
    // server received them.
    QVariantMap uploadedJson(int index = -1) const;
    static ZFakeHttpResponse profileReply(const QByteArray& json, const QByteArray& etag);
    // Each store's binding as "<folder> <uid> default=<name> list=<names>".
    static QStringList bindings(const QVariantList& stores);

    // Owned by the test object and valid between init() and cleanup().
    CloudFixture* f = nullptr;
};

// Qt Test runs this before every data row, not once per test function, so accounts, stores and
// recorded requests do not carry over from one row to the next.
void TestZcsProfile::init()
{
    f = new CloudFixture;
}

// Runs even when a check has ended the test function early, so the fixture is freed on failure
// too.
void TestZcsProfile::cleanup()
{
    delete f;
    f = nullptr;
}

// The entry name is part of the format: uploadedJson() looks for the same name when it unpacks an
// upload.
QByteArray TestZcsProfile::zipped(const QByteArray& json)
{
    QByteArray archive;
    ZZipEngine::compressContentToArchive(archive, json, QStringLiteral("profile.json"));
    return archive;
}

ZFakeHttpResponse TestZcsProfile::profileReply(const QByteArray& json, const QByteArray& etag)
{
    return ZFakeHttpResponse::ok(zipped(json), "application/zip").withHeader("ETag", etag);
}

// Works backwards from the recorded request: body, zip entry, UTF-8 text, parsed map. It gives an
// empty map when nothing was uploaded, and also when the text is not a JSON object, so a bad
// upload shows up in the caller as missing keys.
QVariantMap TestZcsProfile::uploadedJson(int index) const
{
    const QList<ZFakeHttpRequest> uploads = f->server.requestsTo(QStringLiteral("/znote/put.php"));
    if (uploads.isEmpty())
        return QVariantMap();
    // value() gives a default-constructed request for an index past the end instead of reading out
    // of range.
    QByteArray body = uploads.value(index < 0 ? uploads.size() - 1 : index).body;
    const QByteArray json = ZZipEngine::unCompressContentFromArchive(body, QStringLiteral("profile.json"));
    return ZJsonParser::parse(QString::fromUtf8(json)).toMap();
}

// type, url and uid go into the account record; savedUid and urlSaved say what the uploaded entry
// must hold for them.
void TestZcsProfile::uploadedProfile_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("savedUid");
    QTest::addColumn<bool>("urlSaved");

    QTest::newRow("rest") << "REST" << "http://ignored" << "42" << "42" << false;
    // With no uid of its own, an account is saved with its refresh token in that place: "" goes
    // in, "refresh-1" comes out.
    QTest::newRow("rest without uid") << "REST" << "" << "" << "refresh-1" << false;
    QTest::newRow("webdav") << "WebDav" << "https://dav.example/u" << "u1" << "u1" << true;
    // Only what was read is written: no type, no address.
    QTest::newRow("type never read") << "" << "https://stale.example" << "7" << "7" << false;
}

// Checks one upload in full. The saved account is compared as a whole map, so a key too many fails
// the test just as a missing one does.
void TestZcsProfile::uploadedProfile()
{
    QFETCH(QString, type);
    QFETCH(QString, url);
    QFETCH(QString, uid);
    QFETCH(QString, savedUid);
    QFETCH(bool, urlSaved);

    // The fixture gives an account the token "tok-" followed by its name, which is where
    // "tok-work" below comes from.
    ZCloudStorageUser* record = f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), uid);
    record->providerType = type;
    record->providerUrl = url;
    record->refreshToken = QStringLiteral("refresh-1");
    record->secret = QStringLiteral("s-1");
    // Added second but expected first: the upload lists accounts by name, and "another" sorts
    // before "work". The account under test is therefore at index 1.
    f->addAccount(QStringLiteral("another"), QStringLiteral("Dropbox"), QStringLiteral("9"));
    QVariantMap store;
    store.insert(QStringLiteral("uid"), QStringLiteral("r1"));
    store.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
    store.insert(QStringLiteral("default"), QStringLiteral("work"));
    store.insert(QStringLiteral("storagelist"), QStringLiteral("work"));
    f->manager->storeList << store;

    QVERIFY(f->manager->saveProfileSetting());
    const QVariantMap profile = uploadedJson();
    // keys() is sorted and compared in full, so no other top-level key may appear. The spelling
    // "CloundStorage" is part of the stored format; the downloads in these tests use it too, and
    // changing it on one side would lose the accounts.
    QCOMPARE(profile.keys(), QStringList({QStringLiteral("CloundStorage"), QStringLiteral("storeList")}));
    QCOMPARE(profile.value(QStringLiteral("storeList")).toList(), QVariantList({store}));
    const QVariantList accounts = profile.value(QStringLiteral("CloundStorage")).toList();
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("another"));
    const QVariantMap saved = accounts.at(1).toMap();

    // Type and address are added on condition because the upload must leave the keys out, not
    // write them with empty values.
    QVariantMap expected;
    if (!type.isEmpty())
        expected.insert(QStringLiteral("providerType"), type);
    if (urlSaved)
        expected.insert(QStringLiteral("providerUrl"), url);
    expected.insert(QStringLiteral("provider"), QStringLiteral("Box"));
    expected.insert(QStringLiteral("token"), QStringLiteral("tok-work"));
    expected.insert(QStringLiteral("refreshToken"), QStringLiteral("refresh-1"));
    expected.insert(QStringLiteral("secret"), QStringLiteral("s-1"));
    expected.insert(QStringLiteral("uid"), savedUid);
    expected.insert(QStringLiteral("name"), QStringLiteral("work"));
    QCOMPARE(saved, expected);
}

void TestZcsProfile::uploadHeadersAndStatus_data()
{
    QTest::addColumn<QString>("etag");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::newRow("first upload") << QString() << 200 << true;
    QTest::newRow("with etag") << QStringLiteral("\"v7\"") << 200 << true;
    QTest::newRow("refused") << QString() << 403 << false;
    QTest::newRow("server error") << QString() << 500 << false;
}

// Follows one upload with a scripted status and checks three things that belong together: the
// return value, the ETag header and the warnings.
void TestZcsProfile::uploadHeadersAndStatus()
{
    QFETCH(QString, etag);
    QFETCH(int, status);
    QFETCH(bool, result);
    // The body is "nope" for 200 as well, so success has to come from the status and not from the
    // text of the reply.
    f->server.route("POST", QStringLiteral("/znote/put.php"), ZFakeHttpResponse::withStatus(status, "nope"));
    f->manager->etag = etag;
    ZLogCapture log;
    QCOMPARE(f->manager->saveProfileSetting(), result);

    const ZFakeHttpRequest request = f->server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The manager sends the etag it holds as a request header, and leaves the header out when it
    // holds none. The quotes in "v7" belong to the value and must arrive unchanged.
    QCOMPARE(request.hasHeader("ETag"), !etag.isEmpty());
    // Without an etag both sides are empty; a null and an empty QString compare equal.
    QCOMPARE(QString::fromLatin1(request.header("ETag")), etag);
    // The warning must be there on failure and absent on success, which one comparison against the
    // negated result covers.
    QCOMPARE(log.has(ZLogging::WarnLevel, QStringLiteral("saveProfileToCloud error.")), !result);
    // The status is part of the message, as in "saveProfileToCloud:  403"; the two spaces belong
    // to the text.
    if (!result)
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("saveProfileToCloud:  %1").arg(status)));
}

void TestZcsProfile::nobodySignedInSendsNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("nobody") << QString() << QString();
    QTest::newRow("no password") << QStringLiteral("ann") << QString();
    QTest::newRow("no user") << QString() << QStringLiteral("pw");
}

// A user without a password, or a password without a user, counts as nobody signed in: both upload
// calls must fail before a request is made.
void TestZcsProfile::nobodySignedInSendsNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    CloudFixture::setCredentials(user, password);
    // Gives the profile a recognisable value, so that the last check can tell whether the text
    // that was not sent ended up in the log.
    f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), QStringLiteral("42"))->refreshToken =
        QStringLiteral("refresh-SECRET");
    ZLogCapture log;
    // Both ways in are tried, the plain upload of a given text and the one that builds the profile
    // first. The request count below covers the two together.
    QVERIFY(!f->manager->saveProfileToCloud("{}"));
    QVERIFY(!f->manager->saveProfileSetting());
    QCOMPARE(f->server.requestCount(), 0);
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("saveProfileToCloud error.")));
    QVERIFY(!log.text().contains(QStringLiteral("refresh-SECRET")));
}

void TestZcsProfile::unserialisableProfileIsNotSent()
{
    // A QPointF has no JSON form, so one such entry makes the whole profile fail to serialise.
    f->manager->storeList << QVariant(QPointF(1, 2));
    ZLogCapture log;
    QVERIFY(!f->manager->saveProfileSetting());
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("saveProfileSetting error:")));
    // Failing before the request matters: the service would otherwise replace its good profile
    // with an incomplete one.
    QCOMPARE(f->server.requestCount(), 0);
}

// Sends credentials full of characters that mean something in a query, then checks both the
// decoded and the raw form of each request. An unescaped & would end the password at "p", a #
// would start the fragment, and a + may be read as a space.
void TestZcsProfile::hostilePasswordIsEncodedAndNeverLogged()
{
    const QString user = QStringLiteral("ann+1@example.org");
    const QString password = QStringLiteral("p&w#d+x=y %/?ä");
    CloudFixture::setCredentials(user, password);
    f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), QStringLiteral("42"))->token =
        QStringLiteral("token-SECRET-value");
    // Both calls are made to fail so that both reach the code that logs warnings; the log checks
    // at the end need that output to look through.
    f->server.route("GET", QStringLiteral("/znote/get.php"), ZFakeHttpResponse::withStatus(403));
    f->server.route("POST", QStringLiteral("/znote/put.php"), ZFakeHttpResponse::withStatus(500));

    ZLogCapture log;
    // The etag also becomes a query value on download, so it gets a separator of its own to
    // escape.
    f->manager->etag = QStringLiteral("a&b");
    f->manager->saveProfileSetting();
    f->manager->loadProfileSetting();

    QCOMPARE(f->server.requestCount(), 2);
    // The decoded values prove that nothing was lost, the raw ones that the special characters
    // were escaped on the wire.
    for (const ZFakeHttpRequest& request : f->server.requests()) {
        QCOMPARE(request.queryValue(QStringLiteral("user")), user);
        QCOMPARE(request.queryValue(QStringLiteral("passwd")), password);
        QVERIFY(!request.rawQuery.contains('#'));
        QVERIFY(!request.rawQueryValue(QStringLiteral("passwd")).contains('+'));
        QVERIFY(!request.rawQueryValue(QStringLiteral("passwd")).contains('&'));
    }
    // The upload came first, so the last request is the download, the one that carries the etag in
    // its query.
    const ZFakeHttpRequest get = f->server.lastRequest();
    QCOMPARE(get.queryValue(QStringLiteral("etag")), QStringLiteral("a&b"));
    QVERIFY(get.rawQuery.startsWith("user="));
    QVERIFY(get.rawQuery.contains("&passwd="));

    // Finding the masked form shows that the address was logged at all; without it, the checks for
    // absent text could pass on an empty log.
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("passwd=***")));
    const QString all = log.text();
    QVERIFY(!all.contains(QStringLiteral("p&w")));
    // The same part of the password in its encoded form, since a logged address would hold "p%26w"
    // and not "p&w".
    QVERIFY(!all.contains(QStringLiteral("p%26w")));
    QVERIFY(!all.contains(QStringLiteral("token-SECRET-value")));
}

// With the setting cleared, the addresses are built from the default service. The test only builds
// and inspects them and sends no request.
void TestZcsProfile::defaultServiceIsHttps()
{
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QString());
    QCOMPARE(ZcsWebService::baseUrl().scheme(), QStringLiteral("https"));
    const QUrl url = ZcsWebService::profileDownloadUrl(QStringLiteral("u"), QStringLiteral("p"), QString());
    QCOMPARE(url.path(), QStringLiteral("/znote/get.php"));
    // An empty etag keeps its key in the query, so the address ends in "etag=" instead of dropping
    // the parameter.
    QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("user=u&passwd=p&etag="));
    // Masking replaces the password's value and leaves the other parameters readable for the log.
    QCOMPARE(ZcsWebService::redacted(url).endsWith(QStringLiteral("?user=u&passwd=***&etag=")), true);
}

// The two results differ where the transfer works but the content cannot be used: the download
// returns true and the new etag is taken, while the whole load returns false. Level is 0 when
// nothing went wrong, an unchanged profile included, and -1 for an error.
void TestZcsProfile::download_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("startEtag");
    QTest::addColumn<bool>("fetched");       // loadProfileFromCloud
    QTest::addColumn<bool>("merged");        // loadProfileSetting
    QTest::addColumn<QString>("endEtag");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<int>("level");

    QTest::newRow("200 new etag") << "200" << "" << true << true << "e2" << "" << 0;
    // What counts is the etag in the reply, not just the status. "e2" is already held, so a 200 is
    // treated as unchanged: false, but no error.
    QTest::newRow("200 same etag") << "200" << "e2" << false << false << "e2" << "" << 0;
    // The opposite case: a 304 with an etag other than the one held counts as fetched, and the
    // merge then works on the text already in profileText.
    QTest::newRow("304 new etag") << "304" << "e1" << true << true << "e2" << "" << 0;
    QTest::newRow("304 same etag") << "304" << "e2" << false << false << "e2" << "" << 0;
    QTest::newRow("403") << "403" << "e1" << false << false << "e1" << "Account Error" << -1;
    QTest::newRow("closed connection") << "closed" << "e1" << false << false << "e1" << "Unkown Error" << -1;
    QTest::newRow("never answering") << "silent" << "e1" << false << false << "e1" << "Unkown Error" << -1;
    QTest::newRow("redirect") << "302" << "e1" << false << false << "e1" << "Unkown Error" << -1;
    QTest::newRow("not a zip") << "notzip" << "e1" << true << false << "e2" << "Profile Error" << -1;
    QTest::newRow("invalid json") << "badjson" << "e1" << true << false << "e2" << "Profile Error" << -1;
}

// Runs each kind of reply through both calls and checks what changed as well as what had to stay.
// The replies with a usable profile carry "e2", to be compared with the row's starting etag.
void TestZcsProfile::download()
{
    QFETCH(QString, kind);
    QFETCH(QString, startEtag);
    QFETCH(bool, fetched);
    QFETCH(bool, merged);
    QFETCH(QString, endEtag);
    QFETCH(QString, statusText);
    QFETCH(int, level);

    const QByteArray good = R"({"CloundStorage":[{"providerType":"REST","provider":"Box","token":"t-new",)"
                            R"("refreshToken":"r","secret":"s","uid":"42","name":"work"}],)"
                            R"("storeList":[{"folder":"/Work","uid":"x","default":"work","storagelist":"work"}]})";
    ZFakeHttpResponse reply;
    if (kind == QLatin1String("200"))
        reply = profileReply(good, "e2");
    else if (kind == QLatin1String("304"))
        reply = ZFakeHttpResponse::withStatus(304).withHeader("ETag", "e2");
    else if (kind == QLatin1String("403"))
        reply = ZFakeHttpResponse::withStatus(403, "wrong password");
    else if (kind == QLatin1String("closed"))
        reply = profileReply(good, "e2").closedAfter(12);
    else if (kind == QLatin1String("silent"))
        reply = ZFakeHttpResponse::silent();
    else if (kind == QLatin1String("302"))
        reply = ZFakeHttpResponse::redirect("/elsewhere");
    else if (kind == QLatin1String("notzip"))
        reply = ZFakeHttpResponse::ok("<html>hello</html>", "text/html").withHeader("ETag", "e2");
    else
        reply = profileReply(R"({"CloundStorage":[ {"name":)", "e2");
    f->server.route("GET", QStringLiteral("/znote/get.php"), reply);
    // Kept short so that the row whose server never answers ends as an error soon instead of
    // holding up the run.
    f->manager->setRequestTimeout(300);

    // What a failed or unchanged download leaves alone.
    const QString previousText = QStringLiteral("{\"kept\":1}");
    // This account is in none of the replies, so it must survive every row as the same record.
    ZCloudStorageUser* kept = f->addAccount(QStringLiteral("old"), QStringLiteral("Dropbox"), QStringLiteral("1"));
    const QVariantList previousStores = {QVariantMap({{QStringLiteral("folder"), QStringLiteral("/Old")}})};

    // Once through the download alone, once through the whole load.
    for (int pass = 0; pass < 2; ++pass) {
        // The state is put back before each pass. After a first pass that took "e2", the second
        // would otherwise find the etag unchanged and return false.
        f->manager->etag = startEtag;
        f->manager->profileText = previousText;
        f->manager->storeList = previousStores;
        f->manager->accounts.remove(QStringLiteral("work"));
        // Created anew in each pass, so last() below cannot be a status left over from the pass
        // before.
        QSignalSpy status(f->manager, &ZcsManager::networkStatus);
        ZLogCapture log;
        const bool result = pass == 0 ? f->manager->loadProfileFromCloud() : f->manager->loadProfileSetting();
        QCOMPARE(result, pass == 0 ? fetched : merged);
        QCOMPARE(f->manager->etag, endEtag);
        QCOMPARE(status.isEmpty(), false);
        // "Profile Error" is expected from the whole load only. In those rows the download alone
        // returns true, so its final status is not compared.
        if (pass == 1 || statusText != QLatin1String("Profile Error")) {
            QCOMPARE(status.last().at(0).toString(), statusText);
            QCOMPARE(status.last().at(1).toInt(), level);
            QCOMPARE(f->manager->statusText, statusText);
        }
        QVERIFY(!log.text().contains(QStringLiteral("passwd=pw")));

        // A 200 with the etag already held does not enter this branch: fetched is false there, and
        // the last branch checks that the old text was kept.
        if (kind == QLatin1String("200") && fetched)
            QCOMPARE(f->manager->profileText, QString::fromUtf8(good));
        else if (kind == QLatin1String("notzip")) {
            // The old text is gone although the load fails: the reply could not be unpacked, and
            // its empty result has taken the place of the text.
            QCOMPARE(f->manager->profileText, QString());
            QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("unCompressContentFromArchive nulll:")));
        } else if (kind != QLatin1String("badjson"))
            QCOMPARE(f->manager->profileText, previousText);

        // Compares pointers, so a record replaced by an equal copy would fail as well.
        QCOMPARE(f->manager->accounts.value(QStringLiteral("old")), kept);
        // Only the second pass merges; the first stops once the text is in profileText.
        if (pass == 1 && merged && kind == QLatin1String("200")) {
            QCOMPARE(f->manager->accounts.value(QStringLiteral("work"))->token, QStringLiteral("t-new"));
            QCOMPARE(f->manager->storeList.size(), 1);
            QCOMPARE(f->manager->storeList.at(0).toMap().value(QStringLiteral("folder")).toString(),
                     QStringLiteral("/Work"));
        } else if (!merged) {
            QVERIFY(!f->manager->accounts.contains(QStringLiteral("work")));
            QCOMPARE(f->manager->storeList, previousStores);
        }
        // The text {"kept":1} has no store list, so merging it leaves the list empty instead of
        // keeping /Old.
        if (kind == QLatin1String("304") && merged && pass == 1) {
            // The old text is parsed again: the store list is what it held.
            QVERIFY(f->manager->storeList.isEmpty());
        }
    }
    const QList<ZFakeHttpRequest> gets = f->server.requestsTo(QStringLiteral("/znote/get.php"));
    // Qt sends a request again once when the connection closes before a reply.
    QVERIFY(gets.size() >= 2);
    // Later requests may be repeats or come from the second pass; the first is sure to carry the
    // etag the row started with.
    QCOMPARE(gets.at(0).queryValue(QStringLiteral("etag")), startEtag);
}

// The download has the same condition as the upload: if either half of the credentials is missing,
// the load fails without a request.
void TestZcsProfile::noUserNoRequest()
{
    CloudFixture::setCredentials(QStringLiteral("ann"), QString());
    QVERIFY(!f->manager->loadProfileSetting());
    CloudFixture::setCredentials(QString(), QStringLiteral("pw"));
    QVERIFY(!f->manager->loadProfileSetting());
    QCOMPARE(f->server.requestCount(), 0);
}

// Merges six profile entries into five known accounts, matched by name. Three update their record,
// one has an empty token and changes nothing, {} is skipped and one is new, which makes six
// accounts. The store list, in contrast, is replaced as a whole.
void TestZcsProfile::mergeRules()
{
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    ZCloudStorageUser* bound = f->addAccount(QStringLiteral("bound"), QStringLiteral("Box"), QStringLiteral("1"));
    // Created before the load, so that the merge meets an account whose storage is already in use
    // and has to hand it the new tokens.
    ZCloudStorage* storage = f->manager->getCloudStorage(QStringLiteral("bound"));
    QVERIFY(storage);
    ZCloudStorageUser* rest = f->addAccount(QStringLiteral("rest"), QStringLiteral("Box"), QStringLiteral("2"));
    // The profile offers "new-url" for this account. REST accounts keep the address they have,
    // while the WebDav account takes the one in the profile.
    rest->providerUrl = QStringLiteral("kept-url");
    ZCloudStorageUser* dav = f->addAccount(QStringLiteral("dav"), QStringLiteral("WebDav"), QStringLiteral("3"));
    ZCloudStorageUser* untouched = f->addAccount(QStringLiteral("empty-token"), QStringLiteral("Box"), QStringLiteral("4"));
    ZCloudStorageUser* unlisted = f->addAccount(QStringLiteral("unlisted"), QStringLiteral("Box"), QStringLiteral("5"));
    // Not in the downloaded list, so it must be gone afterwards.
    f->manager->storeList << QVariantMap({{QStringLiteral("folder"), QStringLiteral("/Gone")}});

    const QByteArray json = R"({"CloundStorage":[)"
        R"({"providerType":"REST","provider":"Box","token":"T1","refreshToken":"R1","secret":"S1","uid":"1","name":"bound"},)"
        R"({"providerType":"REST","providerUrl":"new-url","provider":"Box","token":"T2","uid":"2","name":"rest"},)"
        R"({"providerType":"WebDav","providerUrl":"https://dav","provider":"WebDav","token":"T3","uid":"3","name":"dav"},)"
        R"({"providerType":"REST","provider":"Box","token":"","uid":"4","name":"empty-token"},)"
        R"({},)"
        R"({"providerType":"REST","provider":"Dropbox","token":"T6","refreshToken":"R6","uid":"","name":"brand new"})"
        R"(],"storeList":[{"folder":"/A"},{"folder":"/B"}]})";
    f->server.route("GET", QStringLiteral("/znote/get.php"), profileReply(json, "v1"));
    QVERIFY(f->manager->loadProfileSetting());

    // The record is updated in place. Code that holds the pointer, such as the storage created
    // above, goes on seeing current values.
    QCOMPARE(f->manager->accounts.value(QStringLiteral("bound")), bound);
    QCOMPARE(storage->getUserToken(), QStringLiteral("T1"));
    QCOMPARE(storage->getUserRefreshToken(), QStringLiteral("R1"));
    QCOMPARE(storage->getUserSecret(), QStringLiteral("S1"));
    QCOMPARE(bound->storage, storage);
    QCOMPARE(rest->token, QStringLiteral("T2"));
    QCOMPARE(rest->providerUrl, QStringLiteral("kept-url"));
    QCOMPARE(dav->providerUrl, QStringLiteral("https://dav"));
    // Still the token from addAccount(): an empty one in the profile does not wipe out a working
    // one.
    QCOMPARE(untouched->token, QStringLiteral("tok-empty-token"));
    QCOMPARE(f->manager->accounts.value(QStringLiteral("unlisted")), unlisted);
    ZCloudStorageUser* added = f->manager->accounts.value(QStringLiteral("brand new"));
    QVERIFY(added);
    QCOMPARE(added->provider, QStringLiteral("Dropbox"));
    QCOMPARE(added->refreshToken, QStringLiteral("R6"));
    // Loading creates the record alone; no storage is made for a new account at this point.
    QVERIFY(!added->storage);
    // Five accounts before and one added. "unlisted" is still counted, since missing from the
    // profile does not remove an account.
    QCOMPARE(f->manager->accounts.size(), 6);
    QCOMPARE(f->manager->storeList.size(), 2);
    QCOMPARE(f->manager->storeList.at(1).toMap().value(QStringLiteral("folder")).toString(), QStringLiteral("/B"));
    QCOMPARE(f->manager->profileText, QString::fromUtf8(json));
}

// Saves with one manager and loads with another, so that writing and reading are checked against
// each other and not against text written by hand.
void TestZcsProfile::roundTrip()
{
    // A service that keeps the last upload and versions it.
    QByteArray stored;
    int version = 0;
    // The handlers refer to local variables of this function, so no request may reach the server
    // after it returns.
    f->server.route("POST", QStringLiteral("/znote/put.php"), [&](const ZFakeHttpRequest& request) {
        stored = request.body;
        ++version;
        return ZFakeHttpResponse::ok("saved", "text/plain");
    });
    f->server.route("GET", QStringLiteral("/znote/get.php"), [&](const ZFakeHttpRequest& request) {
        const QByteArray tag = "v" + QByteArray::number(version);
        // Compares the client's etag with the current version, as a real service would; the last
        // load of the test depends on it.
        if (request.queryValue(QStringLiteral("etag")).toLatin1() == tag)
            return ZFakeHttpResponse::withStatus(304).withHeader("ETag", tag);
        return ZFakeHttpResponse::ok(stored, "application/zip").withHeader("ETag", tag);
    });

    ZCloudStorageUser* record = f->addAccount(QStringLiteral("work"), QStringLiteral("Box"), QStringLiteral("42"));
    record->refreshToken = QStringLiteral("r");
    record->secret = QStringLiteral("s");
    QVariantMap store;
    store.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
    store.insert(QStringLiteral("default"), QStringLiteral("work"));
    store.insert(QStringLiteral("storagelist"), QStringLiteral("work"));
    store.insert(QStringLiteral("uid"), QStringLiteral("root-1"));
    // Changing a store's setting saves the profile at once, which is why the version is already 1
    // on the next line.
    f->manager->updateStoreSetting(QStringLiteral("Work"), store);
    QCOMPARE(version, 1);

    // Plays another installation: it starts without accounts or stores and shares just the service
    // and the credentials.
    ZcsManager other;
    QVERIFY(other.loadProfileSetting());
    QCOMPARE(other.etag, QStringLiteral("v1"));
    QCOMPARE(other.accounts.size(), 1);
    ZCloudStorageUser* copy = other.accounts.value(QStringLiteral("work"));
    QCOMPARE(copy->provider, QStringLiteral("Box"));
    QCOMPARE(copy->token, QStringLiteral("tok-work"));
    QCOMPARE(copy->refreshToken, QStringLiteral("r"));
    QCOMPARE(copy->secret, QStringLiteral("s"));
    QCOMPARE(copy->uid, QStringLiteral("42"));
    QCOMPARE(copy->providerType, QStringLiteral("REST"));
    // Stores are looked up by name while the profile holds the folder, so "Work" has to find
    // "/Work". The whole map must come back as it was saved.
    QCOMPARE(other.getStoreSetting(QStringLiteral("Work")), QVariant(store));
    // This manager now holds "v1" and the service is still at version 1, so false means nothing
    // new here, not a failure.
    QVERIFY(!other.loadProfileSetting()); // unchanged: 304
    // Created by the second manager's load and unknown to the fixture, so the test frees it, after
    // its last use.
    delete copy;
}

// The list holds the same setting twice and another one for the same folder. The update takes the
// setting found for "Work", a, removes both entries equal to it and appends the new one: {a,
// other, a, b} becomes {other, b, fresh}. Entry b stays because it differs from a.
void TestZcsProfile::updateStoreSetting()
{
    const QVariantMap a = {{QStringLiteral("folder"), QStringLiteral("/Work")}, {QStringLiteral("default"), QStringLiteral("x")}};
    const QVariantMap b = {{QStringLiteral("folder"), QStringLiteral("/Work")}, {QStringLiteral("default"), QStringLiteral("y")}};
    const QVariantMap other = {{QStringLiteral("folder"), QStringLiteral("/Home")}};
    const QVariantMap fresh = {{QStringLiteral("folder"), QStringLiteral("/Work")}, {QStringLiteral("default"), QStringLiteral("z")}};
    f->manager->storeList = {a, other, a, b};

    QCOMPARE(f->manager->getStoreSetting(QStringLiteral("Work")), QVariant(a));
    // An unknown store gives an invalid QVariant, which callers can tell from an empty setting.
    QVERIFY(!f->manager->getStoreSetting(QStringLiteral("Nope")).isValid());
    f->manager->updateStoreSetting(QStringLiteral("Work"), fresh);
    QCOMPARE(f->manager->storeList, QVariantList({other, b, fresh}));
    QCOMPARE(f->uploads(), 1);
    QCOMPARE(uploadedJson().value(QStringLiteral("storeList")).toList(), QVariantList({other, b, fresh}));
}

// Turns store entries into short lines that compare easily. A key that is absent leaves its part
// out, so a removed binding and an empty one look different. A list saved as a plain string prints
// like a list of one name; a test that cares about the form has to compare the value itself.
QStringList TestZcsProfile::bindings(const QVariantList& stores)
{
    QStringList out;
    for (const QVariant& store : stores) {
        const QVariantMap map = store.toMap();
        QString line = map.value(QStringLiteral("folder")).toString() + QLatin1Char(' ')
                       + map.value(QStringLiteral("uid")).toString();
        if (map.contains(QStringLiteral("default")))
            line += QStringLiteral(" default=") + map.value(QStringLiteral("default")).toString();
        if (map.contains(QStringLiteral("storagelist")))
            line += QStringLiteral(" list=") + map.value(QStringLiteral("storagelist")).toStringList().join(QLatin1Char(','));
        out << line;
    }
    return out;
}

void TestZcsProfile::bindingsWithoutAccount_data()
{
    QTest::addColumn<bool>("removed");
    // The account "gone" removed by an older run, found in the profile ...
    QTest::newRow("profile of an older run") << false;
    // ... or removed now in the cloud storage tab.
    QTest::newRow("account removed") << true;
}

// A store bound to an account that is no more is bound to it no longer:
// never to the account "never" either (the profile holds it without a token,
// so it is no account), and the default moves to a storage that is left.
void TestZcsProfile::bindingsWithoutAccount()
{
    QFETCH(bool, removed);
    // The six stores cover the cases: /A has no storage left and loses both keys, /B moves its
    // default from gone to home, /C just shortens its list, /D names an account without a token,
    // /E is fine as it is and /F was never bound. Names come both as arrays and as plain strings,
    // and both forms must be read.
    const QByteArray stores = R"("storeList":[)"
        R"({"folder":"/A","uid":"a","default":"gone","storagelist":["gone"]},)"
        R"({"folder":"/B","uid":"b","default":"gone","storagelist":["gone","home"]},)"
        R"({"folder":"/C","uid":"c","default":"home","storagelist":["home","gone"]},)"
        R"({"folder":"/D","uid":"d","default":"never","storagelist":"never"},)"
        R"({"folder":"/E","uid":"e","default":"home","storagelist":"home"},)"
        R"({"folder":"/F","uid":"f"}]})";
    const QByteArray home = R"({"providerType":"REST","provider":"Box","token":"T1","uid":"1","name":"home"},)"
                            R"({"providerType":"REST","provider":"Box","token":"","uid":"3","name":"never"})";
    // Ends in a comma so that it can stand before the other accounts, or be left out and still
    // give valid JSON.
    const QByteArray gone = R"({"providerType":"REST","provider":"Box","token":"T2","uid":"2","name":"gone"},)";
    f->server.route("GET", QStringLiteral("/znote/get.php"),
                    profileReply("{\"CloundStorage\":[" + (removed ? gone : QByteArray()) + home + "]," + stores, "v1"));
    // Needed in the rows that ask for a storage: without a registered provider, getCloudStorage()
    // could not make one for "gone".
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    ZLogCapture log;
    QVERIFY(f->manager->loadProfileSetting());
    const QStringList expected = {QStringLiteral("/A a"), QStringLiteral("/B b default=home list=home"),
                                  QStringLiteral("/C c default=home list=home"), QStringLiteral("/D d"),
                                  QStringLiteral("/E e default=home list=home"), QStringLiteral("/F f")};
    if (removed) {
        // While the account still exists, loading leaves its bindings alone; it is the removal
        // below that has to change them.
        QCOMPARE(bindings(f->manager->storeList).at(1), QStringLiteral("/B b default=gone list=gone,home"));
        ZCloudStorage* storage = f->manager->getCloudStorage(QStringLiteral("gone"));
        QVERIFY(storage);
        f->manager->removeCloudStorage(storage);
        // Written through: the profile holds neither the account nor its bindings.
        QCOMPARE(f->uploads(), 1);
        // Collects the uploaded names to show that "never" is not written as an account either.
        QStringList names;
        for (const QVariant& account : uploadedJson().value(QStringLiteral("CloundStorage")).toList())
            names << account.toMap().value(QStringLiteral("name")).toString();
        QCOMPARE(names, QStringList{QStringLiteral("home")});
    } else {
        // Nothing is sent for it; the next profile saved carries it.
        QCOMPARE(f->uploads(), 0);
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no longer bound to storages without an account")));
        // The load has corrected the list in memory; this save gives the checks below an upload to
        // compare with it.
        QVERIFY(f->manager->saveProfileSetting());
    }
    // Memory and upload are compared with the same lines, so the two cannot drift apart unnoticed.
    QCOMPARE(bindings(f->manager->storeList), expected);
    QCOMPARE(bindings(uploadedJson().value(QStringLiteral("storeList")).toList()), expected);
    // Bindings that name accounts stay as they were written.
    QCOMPARE(f->manager->storeList.at(4).toMap().value(QStringLiteral("storagelist")), QVariant(QStringLiteral("home")));
    QCOMPARE(f->manager->storeList.at(5), QVariant(QVariantMap({{QStringLiteral("folder"), QStringLiteral("/F")},
                                                                {QStringLiteral("uid"), QStringLiteral("f")}})));
}

// A name is refused when it is empty, blank or belongs to another account. An account's own name
// is accepted and changes nothing.
void TestZcsProfile::renameKeepsBindings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("a new name") << "work" << true;
    // Takes the name through JSON, UTF-8 and the zip archive and back, where a wrong encoding
    // would break the link between account and bindings.
    QTest::newRow("non-ASCII name") << QStringLiteral("Büro ☁") << true;
    QTest::newRow("its own name") << "home" << true;
    QTest::newRow("another account's name") << "other" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
}

// An account renamed in the cloud storage tab keeps its stores: every
// store's binding (the default and the list) names it by its new name, in
// the profile saved and at the next load, here or on another installation.
void TestZcsProfile::renameKeepsBindings()
{
    QFETCH(QString, name);
    QFETCH(bool, renamed);
    QByteArray stored;
    int version = 0;
    f->server.route("POST", QStringLiteral("/znote/put.php"), [&](const ZFakeHttpRequest& request) {
        stored = request.body;
        ++version;
        return ZFakeHttpResponse::ok("saved", "text/plain");
    });
    // Ignores the client's etag and always sends the stored profile, unlike the service in
    // roundTrip().
    f->server.route("GET", QStringLiteral("/znote/get.php"), [&](const ZFakeHttpRequest&) {
        return ZFakeHttpResponse::ok(stored, "application/zip").withHeader("ETag", "v" + QByteArray::number(version));
    });
    f->addProvider(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->manager->registerCloudStorage(QStringLiteral("p-box"), QStringLiteral("Box"));
    f->addAccount(QStringLiteral("home"), QStringLiteral("Box"), QStringLiteral("1"));
    f->addAccount(QStringLiteral("other"), QStringLiteral("Box"), QStringLiteral("2"));
    // Uses the folder as uid too, hence "/A /A" in the expected lines. A null default name makes a
    // store without bindings.
    auto entry = [](const char* folder, const char* defaultName, const QVariant& list) {
        QVariantMap map{{QStringLiteral("folder"), QLatin1String(folder)}, {QStringLiteral("uid"), QLatin1String(folder)}};
        if (defaultName) {
            map.insert(QStringLiteral("default"), QLatin1String(defaultName));
            map.insert(QStringLiteral("storagelist"), list);
        }
        return map;
    };
    // Covers the account as default, as a later name in another account's list, as a plain string,
    // and a store with no binding at all.
    f->manager->storeList = {entry("/A", "home", QStringList{"home"}),
                             entry("/B", "other", QStringList{"other", "home"}),
                             entry("/C", "home", QStringLiteral("home")), entry("/D", nullptr, QVariant())};
    ZCloudStorage* storage = f->manager->getCloudStorage(QStringLiteral("home"));
    QVERIFY(storage);

    QCOMPARE(f->manager->renameCloudStorage(storage, name), renamed);
    // After a refused rename everything below must still hold under the old name, so both outcomes
    // share the same checks.
    const QString now = renamed ? name : QStringLiteral("home");
    QCOMPARE(storage->getDisplayName(), now);
    // Finding the same storage under the new name shows that the account moved to that key; a
    // count of two shows that no entry stayed behind under the old one.
    QCOMPARE(f->manager->getCloudStorage(now), storage);
    QCOMPARE(f->manager->accounts.size(), 2);
    QCOMPARE(f->manager->accounts.value(QStringLiteral("other"))->displayName, QStringLiteral("other"));
    // For "work", the line for /B ends in "list=other,work": the name is replaced where it stood,
    // and the order of the list is kept.
    const QStringList expected = {"/A /A default=" + now + " list=" + now, "/B /B default=other list=other," + now,
                                  "/C /C default=" + now + " list=" + now, QStringLiteral("/D /D")};
    QCOMPARE(bindings(f->manager->storeList), expected);
    // Renaming changes memory only. Whoever renames has to save the profile afterwards, or the new
    // name is lost at the next load.
    QCOMPARE(f->uploads(), 0);

    // Closing the tab saves the profile; it is loaded here again at the
    // next start, and on another installation.
    QVERIFY(f->manager->saveProfileSetting());
    for (bool here : {true, false}) {
        ZcsManager other;
        ZcsManager* loading = here ? f->manager : &other;
        // Without an etag of its own the manager cannot take the reply for unchanged, so the
        // profile is really merged again.
        loading->etag.clear();
        ZLogCapture log;
        QVERIFY(loading->loadProfileSetting());
        // This warning would mean that a binding still used the old name and was dropped during
        // the load.
        QVERIFY(!log.has(ZLogging::WarnLevel, QStringLiteral("no longer bound to storages without an account")));
        QCOMPARE(bindings(loading->storeList), expected);
        QStringList names{QStringLiteral("other"), now};
        // keys() comes back sorted and the new name can fall on either side: "work" comes after
        // "other", "home" before it.
        names.sort();
        QCOMPARE(loading->accounts.keys(), names);
        // Frees the records the local manager created; those of the fixture's manager must not be
        // deleted here.
        if (!here)
            qDeleteAll(other.accounts);
    }
}

// An account whose plug-in is missing (no storage can be made for it) can
// still be removed: it leaves the profile with its bindings.
void TestZcsProfile::removeAccountWithoutPlugin()
{
    ZCloudStorageUser* record = f->addAccount(QStringLiteral("lost"), QStringLiteral("Gone"), QStringLiteral("1"));
    f->addAccount(QStringLiteral("home"), QStringLiteral("Box"), QStringLiteral("2"));
    f->manager->storeList = {QVariantMap{{QStringLiteral("folder"), QStringLiteral("/A")},
                                         {QStringLiteral("uid"), QStringLiteral("a")},
                                         {QStringLiteral("default"), QStringLiteral("lost")},
                                         {QStringLiteral("storagelist"), QStringList{"lost", "home"}}}};
    // The precondition of the test: no provider is registered, so there is no storage object to
    // pass to removeCloudStorage(), and the record itself must be enough.
    QVERIFY(!f->manager->getCloudStorage(QStringLiteral("lost")));
    // Does the whole job in one call: takes the account out of the map, moves the default from
    // "lost" to "home", shortens the list and uploads the result once.
    f->manager->removeAccount(record);
    QCOMPARE(f->manager->accounts.keys(), QStringList{QStringLiteral("home")});
    QCOMPARE(bindings(f->manager->storeList), QStringList{QStringLiteral("/A a default=home list=home")});
    QCOMPARE(f->uploads(), 1);
    QCOMPARE(bindings(uploadedJson().value(QStringLiteral("storeList")).toList()),
             QStringList{QStringLiteral("/A a default=home list=home")});
    // Removal takes the record out of the map without freeing it, so it belongs to the test from
    // then on.
    delete record;
}

// Checks both halves of a store download: the folders exist as soon as the call returns 1, while
// the store file is created later from the event loop.
void TestZcsProfile::downloadStoreBuildsFolders()
{
    QTemporaryDir app;
    // An empty parent folder means the application folder, so that is pointed at a temporary one
    // before the first call.
    ZAppSettings::setAppDirPath(app.path());
    f->manager->storeList << QVariantMap({{QStringLiteral("folder"), QStringLiteral("/Work")}});
    ZLogCapture log;
    QCOMPARE(f->manager->downloadStoreFromCloud(QStringLiteral("Work"), QString()), 1);
    const QString folder = app.path() + QStringLiteral("/Work");
    // The empty name stands for the store folder itself. The name is also the failure message, so
    // it shows which folder is missing.
    for (const char* sub : {"", "/notes", "/revisions", "/thumbnails"})
        QVERIFY2(QFileInfo(folder + QLatin1String(sub)).isDir(), sub);
    const QString storeFile = folder + QStringLiteral("/index.zns");
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("storeFile: \"%1\"").arg(storeFile)));

    // The queued step creates and opens the store through the session.
    QTRY_VERIFY(ZNoteSession::getInstance()->storeMap.contains(storeFile));
    ZNoteStore* store = ZNoteSession::getInstance()->storeMap.value(storeFile);
    QVERIFY(QFileInfo::exists(storeFile));
    QCOMPARE(store->getStoreName(), QStringLiteral("Work"));
    QVERIFY(!store->getSetting(QStringLiteral("root_id")).isEmpty());
    // The session is shared by the whole process and outlives the fixture; a store left open would
    // still be in its map for later tests.
    ZNoteSession::getInstance()->closeStore(store);

    // Another parent folder, and a store the profile does not list.
    QTemporaryDir parent;
    QCOMPARE(f->manager->downloadStoreFromCloud(QStringLiteral("Work"), parent.path()), 1);
    QVERIFY(QFileInfo(parent.path() + QStringLiteral("/Work/notes")).isDir());
    // The folder alone is not enough: a store has to be in the profile's list, otherwise the call
    // returns 0 and logs an error.
    QCOMPARE(f->manager->downloadStoreFromCloud(QStringLiteral("Nope"), parent.path()), 0);
    QVERIFY(log.has(ZLogging::ErrorLevel, QStringLiteral("no such Store: \"Nope\"")));
    // Waits for the second queued step too. If the test ended first, the step could run when the
    // temporary folder is already gone.
    QTRY_VERIFY(ZNoteSession::getInstance()->storeMap.contains(parent.path() + QStringLiteral("/Work/index.zns")));
    ZNoteSession::getInstance()->closeStore(
        ZNoteSession::getInstance()->storeMap.value(parent.path() + QStringLiteral("/Work/index.zns")));
}

// In each row the profile does list the folder, so the refusal comes from the name itself and not
// from an unknown store.
void TestZcsProfile::downloadStoreRefusesFolders_data()
{
    QTest::addColumn<QString>("storeName");
    QTest::addColumn<QString>("folder");
    QTest::newRow("parent") << "../x" << "/../x";
    QTest::newRow("two segments") << "a/b" << "/a/b";
    QTest::newRow("empty") << "" << "/";
    QTest::newRow("dot") << "." << "/.";
    QTest::newRow("dot dot") << ".." << "/..";
    QTest::newRow("backslash") << "..\\x" << "/..\\x";
    // Built from parts because a plain literal would end at the NUL character, and the row would
    // test an ordinary "a".
    QTest::newRow("nul") << QStringLiteral("a") + QChar(0) << QStringLiteral("/a") + QChar(0);
}

// A store name must be one plain folder name; anything else is refused before a folder is created.
void TestZcsProfile::downloadStoreRefusesFolders()
{
    QFETCH(QString, storeName);
    QFETCH(QString, folder);
    QTemporaryDir outer;
    // Lies one level below the temporary folder, so that a path leading out of it still ends in a
    // place the test can see: parent plus "/../x" would create "x" beside it.
    const QString parent = outer.path() + QStringLiteral("/parent");
    QDir().mkpath(parent);
    f->manager->storeList << QVariantMap({{QStringLiteral("folder"), folder}});
    ZLogCapture log;
    QCOMPARE(f->manager->downloadStoreFromCloud(storeName, parent), 0);
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("invalid store folder:")));
    // Checks both levels: nothing beside the parent folder and nothing inside it.
    QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"parent"}));
    QVERIFY(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The queued step takes its parameters in a QVariant. An invalid one gives -1 and a debug message,
// and is not treated as a store to open.
void TestZcsProfile::doDownloadStoreWithoutParams()
{
    ZLogCapture log;
    QCOMPARE(f->manager->doDownloadStore(QVariant()), -1);
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("invokePara isEmpty")));
}

// Runs without a GUI, but still with an application object, which the network requests and queued
// steps need for their event loop.
QTEST_GUILESS_MAIN(TestZcsProfile)
#include "tst_zcsprofile.moc"
