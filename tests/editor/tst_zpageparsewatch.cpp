#include "zpageparsewatch.h"

#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QtTest>

// The end of a body's parse is told only by the document of the load that
// is watched: a report carrying another load's token ends nothing.
class TestZPageParseWatch : public QObject
{
    Q_OBJECT

    // A document being written stays loading until it is closed. Its
    // script keeps every DOMContentLoaded listener the watch adds, so that
    // the test can call one at a time.
    static void openDocument(QWebFrame* frame)
    {
        frame->setHtml(QStringLiteral("<html><body>a note</body></html>"));
        frame->evaluateJavaScript(QStringLiteral(
            "document.open();"
            "document.write('<p>being written</p>');"
            "window.kept = [];"
            "var add = document.addEventListener;"
            "document.addEventListener = function(type, listener, capture) {"
            "  if (type == 'DOMContentLoaded') window.kept.push(listener);"
            "  return add.call(document, type, listener, capture);"
            "};"));
    }

private slots:
    void initTestCase() { QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, true); }

    void otherLoadsTokenEndsNothing()
    {
        QWebPage page;
        ZPageParseWatch watch(page.mainFrame());
        QSignalSpy parsed(&watch, &ZPageParseWatch::parsed);
        openDocument(page.mainFrame());
        QCOMPARE(watch.watch(1), ZPageParseWatch::Waiting);
        // The same document watched again, for a later load.
        QCOMPARE(watch.watch(2), ZPageParseWatch::Waiting);
        QCOMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("window.kept.length")).toInt(), 2);

        // The first load's listener reports with its own token: the wait of
        // the second load goes on.
        page.mainFrame()->evaluateJavaScript(QStringLiteral("window.kept[0]()"));
        QCOMPARE(parsed.count(), 0);
        QVERIFY(watch.isWaiting());
        // A guessed token, or none, ends nothing either.
        watch.documentParsed(QStringLiteral("0123456789abcdef"));
        watch.documentParsed(QString());
        QCOMPARE(parsed.count(), 0);
        QVERIFY(watch.isWaiting());

        // The second load's own report ends its wait, once.
        page.mainFrame()->evaluateJavaScript(QStringLiteral("window.kept[1]()"));
        QCOMPARE(parsed.count(), 1);
        QCOMPARE(parsed.first().at(0).toULongLong(), quint64(2));
        QVERIFY(!watch.isWaiting());
        page.mainFrame()->evaluateJavaScript(QStringLiteral("window.kept[1]()"));
        QCOMPARE(parsed.count(), 1);
        page.mainFrame()->evaluateJavaScript(QStringLiteral("document.close()"));
        QCOMPARE(parsed.count(), 1);
    }
};

QTEST_MAIN(TestZPageParseWatch)
#include "tst_zpageparsewatch.moc"
