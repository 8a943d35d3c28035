// Which page of an authorisation an address is: exact hosts per role, the
// page name from the path only.
#include "zoauthurlclassifier.h"

#include <QtTest>

// Runs a table of addresses through two static functions of the classifier, classify and
// isDirectCompletion, and compares each answer with the one in the row. Qt Test calls the slot
// ending in _data first, then the slot of the same name once per row. QFETCH finds a column by its
// name, so names and types must agree between the two slots. Both tests use the same host lists,
// built afresh for each call, so rows share no state.
class TestZOAuthUrlClassifier : public QObject
{
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void directCompletion_data();
    void directCompletion();

private:
    static ZOAuthUrlClassifier::Hosts hosts()
    {
        ZOAuthUrlClassifier::Hosts h;
        // The second entry carries a port, so the port counts for it: 8123 must match and 9999
        // must not.
        h.service = QStringList{"svc.example", "127.0.0.1:8123"};
        h.product = QStringList{"www.product.example"};
        h.code = QStringList{"code.example"};
        // Listed without a port, yet rows with ports 53682 and 8080 must match it.
        h.loopback = QStringList{"localhost"};
        return h;
    }
};

// addColumn and QFETCH need Page as a metatype; this has to stand at global scope, before their
// first use with it.
Q_DECLARE_METATYPE(ZOAuthUrlClassifier::Page)

void TestZOAuthUrlClassifier::classify_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<ZOAuthUrlClassifier::Page>("page");
    using C = ZOAuthUrlClassifier;
    QTest::newRow("service callback") << "https://svc.example/oauth.html?code=1" << C::CallbackPage;
    QTest::newRow("service callback, host case") << "https://SVC.example/oauth.html" << C::CallbackPage;
    QTest::newRow("service completion") << "https://svc.example/oauthcomplete.html" << C::CompletionPage;
    QTest::newRow("service with port") << "http://127.0.0.1:8123/oauth.html?code=x" << C::CallbackPage;
    QTest::newRow("service, other port") << "http://127.0.0.1:9999/oauth.html?code=x" << C::OtherPage;
    QTest::newRow("product completion") << "https://www.product.example/oauthcomplete.html" << C::CompletionPage;
    QTest::newRow("code host callback") << "https://code.example/app/oauth.html?oauth_token=t" << C::CallbackPage;
    QTest::newRow("other page on service") << "https://svc.example/index.html" << C::ServicePage;
    QTest::newRow("look-alike suffix") << "https://svc.example.evil.test/oauth.html" << C::OtherPage;
    QTest::newRow("look-alike prefix") << "https://evilsvc.example/oauth.html" << C::OtherPage;
    // The text before the @ is user information, so the host is evil.test.
    QTest::newRow("host in user information") << "https://svc.example@evil.test/oauth.html" << C::OtherPage;
    QTest::newRow("page name in query") << "https://evil.test/x?next=oauth.html" << C::OtherPage;
    QTest::newRow("page name in query on service") << "https://svc.example/x?p=oauth.html" << C::ServicePage;
    QTest::newRow("page name as prefix") << "https://svc.example/oauth.html.evil" << C::ServicePage;
    // The path here is /x; the completion name after the # must not count, which leaves a plain
    // service page.
    QTest::newRow("page name in fragment") << "https://svc.example/x#oauthcomplete.html" << C::ServicePage;
    QTest::newRow("loopback, any port") << "http://localhost:53682/?code=z" << C::LoopbackPage;
    QTest::newRow("loopback look-alike") << "http://localhost.evil.test/?code=z" << C::OtherPage;
    QTest::newRow("provider page") << "https://provider.example/authorize?state=s" << C::OtherPage;
    // Three slashes leave the host empty, and svc.example is only the first folder of the path.
    QTest::newRow("file page") << "file:///svc.example/oauth.html" << C::OtherPage;
    QTest::newRow("other scheme on service host") << "ftp://svc.example/oauth.html" << C::OtherPage;
}

void TestZOAuthUrlClassifier::classify()
{
    QFETCH(QString, url);
    QFETCH(ZOAuthUrlClassifier::Page, page);
    QCOMPARE(ZOAuthUrlClassifier::classify(QUrl(url), hosts()), page);
}

void TestZOAuthUrlClassifier::directCompletion_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("direct");
    QTest::newRow("product") << "https://www.product.example/oauthcomplete.html" << true;
    QTest::newRow("code host") << "https://code.example/oauthcomplete.html" << true;
    QTest::newRow("loopback") << "http://localhost:8080/oauthcomplete.html" << true;
    // The same path as the product row, but a service host gives false, although classify calls
    // this address a CompletionPage.
    QTest::newRow("service page is loaded") << "https://svc.example/oauthcomplete.html" << false;
    QTest::newRow("look-alike") << "https://www.product.example.evil.test/oauthcomplete.html" << false;
    // The path is /x and the page name is the whole query, so a listed host alone is not enough.
    QTest::newRow("name in query") << "https://www.product.example/x?oauthcomplete.html" << false;
    QTest::newRow("other page") << "https://www.product.example/oauth.html" << false;
}

void TestZOAuthUrlClassifier::directCompletion()
{
    QFETCH(QString, url);
    QFETCH(bool, direct);
    QCOMPARE(ZOAuthUrlClassifier::isDirectCompletion(QUrl(url), hosts()), direct);
}

QTEST_MAIN(TestZOAuthUrlClassifier)
#include "tst_zoauthurlclassifier.moc"
