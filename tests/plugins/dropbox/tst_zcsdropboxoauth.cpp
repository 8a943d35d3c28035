/*
 * Tests how OAuth 1.0 headers are made and how token replies are read, without sending anything
 * over the network. The signer is reached through the oauth member of a ZcsDropbox, which supplies
 * the token and secret; the consumer pair comes from settings that initTestCase writes first.
 * Requests are signed in memory and their Authorization header is read back. signRequestAt takes
 * time and nonce from the caller, so its signature can be compared with a fixed one, while
 * signRequest uses the signer's clock and a random nonce, so there the form and the differences
 * are checked.
 */
#include "zappsettings.h"
#include "zcsdropbox.h"
#include "zcsdropboxoauth.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtTest>

// The request signer: signatures against vectors computed independently
// (Python's hmac, hashlib and urllib.parse.quote(safe="~")), the header's
// form, nonces and token replies.
class TestZcsDropboxOAuth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signatureVectors_data();
    void signatureVectors();
    void percentEncode_data();
    void percentEncode();
    void headerFormat();
    void nonceUniqueAcrossSigners();
    void tokenReplies_data();
    void tokenReplies();
};

// Runs once, before the other tests. The consumer key and secret enter every signature, so
// changing either value here invalidates all the vectors below, and headerFormat expects "ckey"
// literally.
void TestZcsDropboxOAuth::initTestCase()
{
    ZAppSettings::setQuickValue(QStringLiteral("dropbox.consumerKey"), QStringLiteral("ckey"));
    ZAppSettings::setQuickValue(QStringLiteral("dropbox.consumerSecret"), QStringLiteral("csecret"));
}

// The signatures hold for the consumer pair of initTestCase and for the timestamp and nonce that
// signatureVectors passes. None of these can change without computing the rows again.
void TestZcsDropboxOAuth::signatureVectors_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");   // encoded query text, empty for none
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QByteArray>("signature");

    const QString api = QStringLiteral("https://api.dropbox.com");
    QTest::newRow("no query") << "GET" << api + "/1/account/info" << QString() << "tok1" << "sec1"
                              << QByteArray("y8qracWXo4RHDcuJyp+epwbmt3Q=");
    // The state before any token has been issued. OAuth 1.0 joins the two secrets with "&" to form
    // the key, and the "&" stays when the token secret is empty.
    QTest::newRow("empty token") << "GET" << api + "/1/oauth/request_token" << QString() << QString() << QString()
                                 << QByteArray("32EGT9cw5FksmNKVHXwUHuWEdY8=");
    // The path is written with raw blanks, which QUrl encodes, whereas the query column is encoded
    // already.
    QTest::newRow("blank in a path segment")
        << "PUT" << QStringLiteral("https://api-content.dropbox.com/1/files_put/sandbox/my notes/a b.zip")
        << "overwrite=true" << "tok1" << "sec1" << QByteArray("42KKJvTqVqZHcAtEhWlc4q2Jwss=");
    // OAuth sorts equal names by their value, so a=b%20c goes before a=z in the signed text
    // although it comes second in the URL.
    QTest::newRow("duplicate query names") << "GET" << api + "/1/metadata/sandbox/s" << "a=z&a=b%20c&list=true"
                                           << "tok1" << "sec1" << QByteArray("op4B96Flhj5WWn1s/ImwfE2v414=");
    // The value contains an encoded "&", "?" and "#". Splitting the query after decoding instead
    // of before would break this value in two.
    QTest::newRow("non-ASCII value")
        << "POST" << api + "/1/fileops/create_folder"
        << "root=sandbox&path=%2F%E6%89%98%E7%93%A6%2F%C3%BC%26%3F%23" << "tok1" << "sec1"
        << QByteArray("fDF7xJ57WoF2vweKw7YPvP0xEpU=");
    QTest::newRow("tilde stays") << "GET" << api + "/1/metadata/sandbox/my~notes/a~b.zip" << "list=true&hash=x~y"
                                 << "tok1" << "sec1" << QByteArray("M4d4YYL4zZJBMSB0AYOikct9coI=");
}

// RFC 5849 3.6: A-Z, a-z, 0-9, "-", ".", "_" and "~" stay, everything
// else is encoded from UTF-8 with upper-case hex digits.
void TestZcsDropboxOAuth::percentEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("unreserved") << "AZaz09-._~" << QByteArray("AZaz09-._~");
    QTest::newRow("tilde") << "~user" << QByteArray("~user");
    QTest::newRow("blank and slash") << "a b/c" << QByteArray("a%20b%2Fc");
    // "%" is encoded like the others, so encoding a text twice changes it: "%" gives %25, and that
    // would give %2525.
    QTest::newRow("reserved") << "*+=&%" << QByteArray("%2A%2B%3D%26%25");
    // One character, two bytes in UTF-8, and so two escapes.
    QTest::newRow("non-ASCII") << QString::fromUtf8("\xc3\xbc") << QByteArray("%C3%BC");
}

void TestZcsDropboxOAuth::percentEncode()
{
    QFETCH(QString, text);
    QTEST(ZcsDropboxOAuth::percentEncode(text), "encoded");
}

void TestZcsDropboxOAuth::signatureVectors()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QString, token);
    QFETCH(QString, secret);
    QFETCH(QByteArray, signature);

    ZcsDropbox dropbox;
    dropbox.setUserToken(token);
    dropbox.setUserSecret(secret);
    QUrl url(path);
    // StrictMode takes the text as already encoded and does not repair it, so the escapes of the
    // row reach the signer as written.
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    QNetworkRequest request(url);
    // Time and nonce are part of the signed text; fixing both makes the result repeatable.
    dropbox.oauth->signRequestAt(method, &request, 1700000000, QStringLiteral("12345"));
    const QString header = QString::fromLatin1(request.rawHeader("Authorization"));
    // The signature is the last field of the header, and its "+", "/" and "=" stand there
    // unescaped.
    QVERIFY2(header.endsWith(QStringLiteral("oauth_signature=\"") + QString::fromLatin1(signature) + "\""),
             qPrintable(header));
}

void TestZcsDropboxOAuth::headerFormat()
{
    ZcsDropbox dropbox;
    QNetworkRequest request(QUrl(QStringLiteral("https://api.dropbox.com/1/account/info")));
    // A fixed clock makes the timestamp known and keeps it equal for the second signing below.
    dropbox.oauth->setClock([] { return qint64(1700000000); });
    dropbox.oauth->signRequest(QStringLiteral("GET"), &request);
    const QString header = QString::fromLatin1(request.rawHeader("Authorization"));
    // No token is set, yet oauth_token must appear with an empty value. The nonce is a decimal
    // number without leading zeros. An HMAC-SHA1 result has 20 bytes, which Base64 writes as 27
    // characters and one "=".
    const QRegularExpression form(QStringLiteral(
        "^OAuth oauth_timestamp=\"1700000000\",oauth_nonce=\"(?:[1-9][0-9]*|0)\",oauth_consumer_key=\"ckey\","
        "oauth_signature_method=\"HMAC-SHA1\",oauth_token=\"\",oauth_version=\"1.0\","
        "oauth_signature=\"[A-Za-z0-9+/]{27}=\"$"));
    QVERIFY2(form.match(header).hasMatch(), qPrintable(header));
    // Six commas separate seven fields. No value contains a comma, so the header can be split at
    // them below.
    QCOMPARE(header.count(QLatin1Char(',')), 6);
    QVERIFY(!header.contains(QStringLiteral(", ")));

    // The same request signed again in the same second: only nonce and
    // signature change.
    QNetworkRequest again(request.url());
    dropbox.oauth->signRequest(QStringLiteral("GET"), &again);
    const QStringList a = header.split(QLatin1Char(','));
    const QStringList b = QString::fromLatin1(again.rawHeader("Authorization")).split(QLatin1Char(','));
    QCOMPARE(a.size(), 7);
    QCOMPARE(b.size(), 7);
    // Field 1 is the nonce and field 6 the signature; the other five must match.
    for (int i : {0, 2, 3, 4, 5})
        QCOMPARE(a.at(i), b.at(i));
    QVERIFY(a.at(1) != b.at(1));
    QVERIFY(a.at(6) != b.at(6));
}

void TestZcsDropboxOAuth::nonceUniqueAcrossSigners()
{
    // Signers made in the same second draw from the system generator: no
    // shared seed makes their nonces repeat.
    QSet<QString> nonces;
    const QRegularExpression nonce(QStringLiteral("oauth_nonce=\"([0-9]+)\""));
    for (int i = 0; i < 20; ++i) {
        // Made anew in each pass, so that every nonce comes from a different signer.
        ZcsDropbox dropbox;
        QNetworkRequest request(QUrl(QStringLiteral("https://api.dropbox.com/1/account/info")));
        dropbox.oauth->signRequest(QStringLiteral("GET"), &request);
        nonces.insert(nonce.match(QString::fromLatin1(request.rawHeader("Authorization"))).captured(1));
    }
    // A repeated nonce would make the set smaller than 20. So would headers without a nonce, since
    // their empty captures fall together.
    QCOMPARE(nonces.size(), 20);
}

void TestZcsDropboxOAuth::tokenReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("access");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("uid");

    // The secret stands before the token, so the fields have to be found by name and not by
    // position.
    QTest::newRow("request token") << QByteArray("oauth_token_secret=s1&oauth_token=t1") << false << "t1" << "s1"
                                   << "old-uid";
    QTest::newRow("uid ignored in a request-token reply")
        << QByteArray("oauth_token=t1&uid=9&oauth_token_secret=s1") << false << "t1" << "s1" << "old-uid";
    QTest::newRow("access token, any order") << QByteArray("uid=77&oauth_token=t2&oauth_token_secret=s2") << true
                                             << "t2" << "s2" << "77";
    // The body has none of the expected fields, and a missing field leaves the stored value alone.
    // A refused exchange thus does not wipe a working token.
    QTest::newRow("error body keeps the record") << QByteArray("{\"error\": \"Unauthorized\"}") << true
                                                 << "old-token" << "old-secret" << "old-uid";
    // The explicit length carries the array past the zero byte, where a plain literal would end.
    // The token is read up to that byte, and the secret behind it is not taken.
    QTest::newRow("text after a zero byte") << QByteArray("oauth_token=t3\0oauth_token_secret=s3", 35) << true
                                            << "t3" << "old-secret" << "old-uid";
}

void TestZcsDropboxOAuth::tokenReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, access);
    ZcsDropbox dropbox;
    // Old values in all three fields make it visible which of them a reply replaces and which it
    // leaves.
    dropbox.setUserToken(QStringLiteral("old-token"));
    dropbox.setUserSecret(QStringLiteral("old-secret"));
    dropbox.setUserUid(QStringLiteral("old-uid"));
    ZcsDropboxOAuth::parseTokenReply(&dropbox, body, access);
    QTEST(dropbox.getUserToken(), "token");
    QTEST(dropbox.getUserSecret(), "secret");
    QTEST(dropbox.getUserUid(), "uid");
}

QTEST_MAIN(TestZcsDropboxOAuth)
#include "tst_zcsdropboxoauth.moc"
