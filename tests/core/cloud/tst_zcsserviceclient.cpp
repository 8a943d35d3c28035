// The version and feedback requests of the product web service, against a
// local fake that answers as a hostile or absent service may.
#include "zappsettings.h"
#include "zcsserviceclient.h"
#include "zcswebservice.h"
#include "zfakewebservice.h"
#include "zlogcapture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// One fake server and one settings directory serve the whole run, while init() puts the server's
// answers and the service address back before each test and each data row. A test may therefore
// change them freely, but must not count on what an earlier one left. Answers arrive by signal, so
// the spy or connection is made before the request starts.
class TestZcsServiceClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void versionText_data();
    void versionText();
    void versionReply_data();
    void versionReply();
    void versionRequest();
    void silentServer();
    void clientGoneMidRequest();
    void feedbackArrivesIntact_data();
    void feedbackArrivesIntact();
    void feedbackStatus_data();
    void feedbackStatus();
    void emptyFeedbackNotSent();

private:
    // Lives as long as the test object, so the settings path taken from it stays valid for all
    // tests.
    QTemporaryDir m_dir;
    // Null until initTestCase() sets it. The other methods use it unchecked, which holds because
    // Qt Test runs no test function when initTestCase() fails.
    ZFakeWebService* m_service = nullptr;
};

void TestZcsServiceClient::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Comes before init() first stores the service address, so settings already point at the
    // temporary directory by then.
    ZAppSettings::setAppDirPath(m_dir.path());
    m_service = new ZFakeWebService(QStringLiteral("u"), QStringLiteral("p"));
    QVERIFY(m_service->start());
    // Set on the class, not on one client, so it holds for the clients of all tests. It has to
    // stay well below the 5000 and 8000 ms the spies wait, or a time-out would look like a missing
    // signal.
    ZcsServiceClient::setTimeoutMsecs(1500);
}

void TestZcsServiceClient::init()
{
    // Tests that count requests, such as waitForRequests(1) or requestCount() being 0, need to
    // start from none.
    m_service->server.clearRequests();
    m_service->latestVersion = "V0.4";
    m_service->feedbackStatus = 200;
    // Written again each time because silentServer() points the setting at a closed port, where
    // the tests after it would otherwise send their requests.
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), m_service->url().toString());
}

void TestZcsServiceClient::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("V and two numbers") << "V0.4" << true;
    QTest::newRow("lower v, four numbers") << "v1.2.3.4" << true;
    QTest::newRow("plain number") << "2" << true;
    QTest::newRow("five numbers") << "1.2.3.4.5" << false;
    QTest::newRow("markup") << "<b>V9</b>" << false;
    QTest::newRow("trailing text") << "V1.0 beta" << false;
    // Each line alone would be a good version; the text has to be judged as a whole, not line by
    // line.
    QTest::newRow("line break inside") << "V1.0\nV2" << false;
    QTest::newRow("empty") << "" << false;
    // 41 characters in the right form, a V and one number, so only the length can be the reason to
    // refuse it.
    QTest::newRow("too long") << ("V" + QString(40, QLatin1Char('1'))) << false;
}

void TestZcsServiceClient::versionText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(ZcsServiceClient::isVersionText(text), valid);
}

void TestZcsServiceClient::versionReply_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("version");
    QTest::newRow("same version") << 200 << QByteArray("V0.4") << int(ZcsServiceClient::VersionLatest) << "V0.4";
    // Case does not count in the comparison, but the version is reported as the server wrote it.
    QTest::newRow("same version, other case") << 200 << QByteArray("v0.4") << int(ZcsServiceClient::VersionLatest) << "v0.4";
    QTest::newRow("with a line break") << 200 << QByteArray("V0.4\r\n") << int(ZcsServiceClient::VersionLatest) << "V0.4";
    QTest::newRow("newer") << 200 << QByteArray("V0.5.1") << int(ZcsServiceClient::VersionNewer) << "V0.5.1";
    // The client asks as V0.4, so V0.3 is lower: the answer is the same as for an equal version,
    // with the server's text still passed on.
    QTest::newRow("older is no news") << 200 << QByteArray("V0.3") << int(ZcsServiceClient::VersionLatest) << "V0.3";
    QTest::newRow("302 with a body") << 302 << QByteArray("V1.0") << int(ZcsServiceClient::VersionNewer) << "V1.0";
    // The length is given because the literal would otherwise end at its zero byte: 4 characters,
    // the zero and 8 more make 13. Only the part before the zero byte counts.
    QTest::newRow("text after a zero byte") << 200 << QByteArray("V2.0\0<script>", 13)
                                            << int(ZcsServiceClient::VersionNewer) << "V2.0";
    QTest::newRow("html page") << 200 << QByteArray("<html><a href='x'>V9</a></html>")
                               << int(ZcsServiceClient::VersionInvalid) << "";
    QTest::newRow("garbage") << 200 << QByteArray("\xff\xfe\x01 nonsense") << int(ZcsServiceClient::VersionInvalid) << "";
    // 1 << 20 is 1048576 digits. Such a body counts as no answer at all, not as an invalid one.
    QTest::newRow("huge") << 200 << QByteArray(1 << 20, '1') << int(ZcsServiceClient::VersionUnavailable) << "";
    // The body is a valid version above V0.4, so the status alone must decide; the same goes for
    // the next row.
    QTest::newRow("not found") << 404 << QByteArray("V9.9") << int(ZcsServiceClient::VersionUnavailable) << "";
    QTest::newRow("server error") << 500 << QByteArray("V9.9") << int(ZcsServiceClient::VersionUnavailable) << "";
}

void TestZcsServiceClient::versionReply()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, answer);
    QFETCH(QString, version);
    ZFakeHttpResponse response = ZFakeHttpResponse::withStatus(status, body);
    // Without this header a 302 gives the client nowhere to go, and the count for /elsewhere below
    // would prove nothing.
    if (status == 302)
        response.withHeader("Location", "/elsewhere");
    m_service->server.enqueue("GET", QStringLiteral("/znote/ver.php"), response);
    ZcsServiceClient client;
    QSignalSpy checked(&client, &ZcsServiceClient::versionChecked);
    client.checkVersion(QStringLiteral("V0.4"));
    QVERIFY(checked.wait(5000));
    // The signal carries the kind of answer first and the version text second; the text is empty
    // for invalid and unavailable answers.
    QCOMPARE(checked.first().at(0).toInt(), answer);
    QCOMPARE(checked.first().at(1).toString(), version);
    // A redirect is not followed.
    QCOMPARE(m_service->server.requestsTo(QStringLiteral("/elsewhere")).size(), 0);
}

void TestZcsServiceClient::versionRequest()
{
    ZcsServiceClient client;
    QSignalSpy checked(&client, &ZcsServiceClient::versionChecked);
    client.checkVersion(QStringLiteral("V0.4"));
    QVERIFY(checked.wait(5000));
    const ZFakeHttpRequest request = m_service->server.lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/znote/ver.php"));
    QCOMPARE(request.queryValue(QStringLiteral("platform")), QStringLiteral("linux"));
    // The default address is HTTPS.
    QCOMPARE(QUrl(ZcsWebService::defaultBaseUrl()).scheme(), QStringLiteral("https"));
}

void TestZcsServiceClient::silentServer()
{
    // Nobody answers: the check ends after the time-out.
    m_service->server.enqueue("GET", QStringLiteral("/znote/ver.php"), ZFakeHttpResponse::silent());
    ZcsServiceClient client;
    QSignalSpy checked(&client, &ZcsServiceClient::versionChecked);
    client.checkVersion(QStringLiteral("V0.4"));
    // The wait is far longer than the 1500 ms time-out, so it fails only if the client never
    // reports.
    QVERIFY(checked.wait(8000));
    QCOMPARE(checked.first().at(0).toInt(), int(ZcsServiceClient::VersionUnavailable));

    // And nobody listening at all.
    QTcpServer closed;
    // Listening for a moment makes the system pick a free port. After close() the number is known
    // and nobody accepts connections on it.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    ZcsServiceClient other;
    QSignalSpy none(&other, &ZcsServiceClient::versionChecked);
    other.checkVersion(QStringLiteral("V0.4"));
    QVERIFY(none.wait(8000));
    QCOMPARE(none.first().at(0).toInt(), int(ZcsServiceClient::VersionUnavailable));
}

void TestZcsServiceClient::clientGoneMidRequest()
{
    ZFakeHttpResponse slow = ZFakeHttpResponse::ok("V9.0");
    // The order in time matters: the request has arrived, the client is deleted, and the answer is
    // due after 300 ms. The 500 ms wait below outlasts that, so a late report would still be
    // counted.
    slow.delayed(300);
    m_service->server.enqueue("GET", QStringLiteral("/znote/ver.php"), slow);
    auto* client = new ZcsServiceClient;
    int reports = 0;
    connect(client, &ZcsServiceClient::versionChecked, [&reports]() { ++reports; });
    client->checkVersion(QStringLiteral("V0.4"));
    QVERIFY(m_service->server.waitForRequests(1));
    delete client;
    QTest::qWait(500);
    QCOMPARE(reports, 0);
}

void TestZcsServiceClient::feedbackArrivesIntact_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("email");
    // Unescaped, the ampersand would end the msg field after "tea " and start another one.
    QTest::newRow("ampersand and number sign") << "tea & cake #1 = good?" << "a+b@example.org";
    // The blanks at both ends must survive, so the client may not trim what it sends. The empty
    // address also covers the form without an email field.
    QTest::newRow("blanks and lines") << "  two\nlines  " << "";
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße, 你好, ☃") << QStringLiteral("ä@example.org");
    // %41 is the escape for A: if the percent signs were sent as they are, the text would come
    // back as "100% sure A%".
    QTest::newRow("percent signs") << "100% sure %41%" << "";
}

void TestZcsServiceClient::feedbackArrivesIntact()
{
    QFETCH(QString, message);
    QFETCH(QString, email);
    ZcsServiceClient client;
    QSignalSpy posted(&client, &ZcsServiceClient::feedbackPosted);
    // Starts before the request, so that whatever is logged while sending and receiving is caught.
    ZLogCapture log;
    QVERIFY(client.postFeedback(message, email));
    QVERIFY(posted.wait(5000));
    QCOMPARE(posted.first().first().toBool(), true);

    const ZFakeHttpRequest request = m_service->server.lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/user/feedback.php"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Nothing personal in the address.
    QCOMPARE(request.rawQuery, QByteArray());
    const QUrlQuery form(QString::fromLatin1(request.body));
    // QUrlQuery leaves a plus sign as it is, so a blank compares equal only when it was sent as
    // %20.
    QCOMPARE(form.queryItemValue(QStringLiteral("msg"), QUrl::FullyDecoded), message);
    // Checked by name, since queryItemValue() gives an empty string both for a missing field and
    // for an empty one.
    QCOMPARE(form.hasQueryItem(QStringLiteral("email")), !email.isEmpty());
    QCOMPARE(form.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), email);
    // A short piece also finds a message that was logged trimmed or cut off: "tea & cake #1 =
    // good?" is looked for as "tea & ".
    QVERIFY(!log.text().contains(message.trimmed().left(6)));
    // Every text contains the empty string, so without this condition the rows with no address
    // would fail.
    if (!email.isEmpty())
        QVERIFY(!log.text().contains(email));
}

void TestZcsServiceClient::feedbackStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("302") << 302 << true;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("500") << 500 << false;
    // 0 is no HTTP status; feedbackStatus() takes it as the sign to let the server stay silent.
    QTest::newRow("no answer") << 0 << false;
}

void TestZcsServiceClient::feedbackStatus()
{
    QFETCH(int, status);
    QFETCH(bool, ok);
    if (status == 0)
        m_service->server.enqueue("POST", QStringLiteral("/user/feedback.php"), ZFakeHttpResponse::silent());
    else
        m_service->feedbackStatus = status;
    ZcsServiceClient client;
    QSignalSpy posted(&client, &ZcsServiceClient::feedbackPosted);
    QVERIFY(client.postFeedback(QStringLiteral("hello"), QString()));
    QVERIFY(posted.wait(8000));
    QCOMPARE(posted.first().first().toBool(), ok);
}

void TestZcsServiceClient::emptyFeedbackNotSent()
{
    ZcsServiceClient client;
    QSignalSpy posted(&client, &ZcsServiceClient::feedbackPosted);
    // Refused at once by the return value, although an address is given: the message is what
    // counts.
    QVERIFY(!client.postFeedback(QString(), QStringLiteral("a@example.org")));
    // Lets the event loop run, so that a request or signal merely put off would show up in the
    // counts below.
    QTest::qWait(100);
    QCOMPARE(posted.count(), 0);
    QCOMPARE(m_service->server.requestCount(), 0);
}

QTEST_MAIN(TestZcsServiceClient)
#include "tst_zcsserviceclient.moc"
