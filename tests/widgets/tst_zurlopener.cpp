/*
 * These tests swap the opener's back end for a recorder, so no address reaches the real desktop.
 * Each table row gives an address, the allowed schemes and the expected result, and the test
 * compares both the return value and the recorded addresses. The recorder's answer can be switched
 * to false to play a desktop that fails.
 */
#include "zurlopener.h"

#include <QtTest>

// Only addresses of an allowed scheme reach the desktop; everything else is
// refused before the back end sees it.
class TestZUrlOpener : public QObject
{
    Q_OBJECT

    QList<QUrl> m_opened;
    bool m_answer = true;

private slots:
    void init()
    {
        m_opened.clear();
        m_answer = true;
        // The lambda captures this, while the back end is set through a static function, so
        // cleanup() has to replace it before the test object goes away.
        ZUrlOpener::setBackend([this](const QUrl& url) {
            m_opened << url;
            return m_answer;
        });
    }
    void cleanup() { ZUrlOpener::setBackend({}); }

    void defaultSchemes()
    {
        QCOMPARE(ZUrlOpener::defaultSchemes(), (QStringList{"http", "https", "mailto"}));
    }

    void allowList_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("schemes");
        QTest::addColumn<bool>("opened");
        const QStringList defaults = ZUrlOpener::defaultSchemes();
        QTest::newRow("http") << "http://example.org/a" << defaults << true;
        QTest::newRow("https") << "https://example.org/a?b=c" << defaults << true;
        QTest::newRow("mailto") << "mailto:ann@example.org" << defaults << true;
        // QUrl turns the scheme into lower case while parsing, so capitals still match the list.
        QTest::newRow("scheme in capitals") << "HTTPS://example.org/" << defaults << true;
        QTest::newRow("local file") << "file:///etc/passwd" << defaults << false;
        QTest::newRow("script") << "javascript:alert(1)" << defaults << false;
        QTest::newRow("note resource") << "note://tolvarnote/root/notes/x.znf/a.png" << defaults << false;
        QTest::newRow("ftp") << "ftp://example.org/" << defaults << false;
        QTest::newRow("no scheme") << "example.org/a" << defaults << false;
        QTest::newRow("empty") << "" << defaults << false;
        QTest::newRow("invalid") << "http://exa mple.org:port/" << defaults << false;
        QTest::newRow("caller's own list") << "https://example.org/" << QStringList{"https"} << true;
        QTest::newRow("outside caller's list") << "http://example.org/" << QStringList{"https"} << false;
        // An empty list allows nothing; it does not fall back to the defaults.
        QTest::newRow("nothing allowed") << "https://example.org/" << QStringList() << false;
    }
    void allowList()
    {
        QFETCH(QString, address);
        QFETCH(QStringList, schemes);
        QFETCH(bool, opened);
        const QUrl url(address);
        QCOMPARE(ZUrlOpener::openUrl(url, schemes), opened);
        // A refusal must also leave the back end uncalled, not merely return false.
        QCOMPARE(m_opened, opened ? QList<QUrl>{url} : QList<QUrl>());
    }

    // An allowed address the desktop could not open is a failure.
    void backendRefusal()
    {
        m_answer = false;
        QVERIFY(!ZUrlOpener::openUrl(QUrl(QStringLiteral("https://example.org/"))));
        // The one recorded call shows that the address passed the scheme check and that the
        // failure came from the back end.
        QCOMPARE(m_opened.size(), 1);
    }
};

QTEST_MAIN(TestZUrlOpener)
#include "tst_zurlopener.moc"
