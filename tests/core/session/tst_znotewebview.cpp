/*
 * Serves one small PNG out of a note archive and out of the emoticon folder, and checks that a web
 * view can show it. initTestCase() opens a store and writes both copies; each data row then loads
 * a page with a single img tag whose source is relative, absolute or unresolvable. The verdict
 * comes from JavaScript: the decoded picture's natural size tells whether the bytes arrived whole.
 * All rows share the one store, which cleanupTestCase() closes through the session.
 */
#include "urlfixture.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

using namespace UrlFixture;

// A note's pictures appear in a web view through note: URLs, the way the
// editors show a note: the body against its note: base URL, with the web
// view's manager replaced by ours.
class TestZNoteWebView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void picturesOfANote_data();
    void picturesOfANote();

private:
    QTemporaryDir m_dir;
    NoteStoreFiles m_files;
};

void TestZNoteWebView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_files = openStore(m_dir.path(), QStringLiteral("ViewStore"));
    QVERIFY(m_files.store);

    // Unequal sides keep a swapped width and height from passing; 37 and 21 are the numbers the
    // rows and the height check expect.
    QImage picture(37, 21, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));
    QVERIFY(ZZipEngine::appendContentToArchive(m_files.archive(), png, QStringLiteral("pic.png")));
    QVERIFY(writeFile(m_dir.path() + QStringLiteral("/assets/emoticon/smile.png"), png));
}

void TestZNoteWebView::cleanupTestCase()
{
    SessionFixture::closeAll(ZNoteSession::getInstance());
}

void TestZNoteWebView::picturesOfANote_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("width");

    QTest::newRow("relative to the note") << "pic.png" << 37;
    QTest::newRow("absolute note: URL") << "<entry>" << 37;
    QTest::newRow("emoticon") << "note://tolvarnote/emoticon/smile.png" << 37;
    // A picture that cannot be loaded reports a natural width of 0, while the page around it must
    // still finish loading successfully.
    QTest::newRow("missing entry") << "none.png" << 0;
    QTest::newRow("outside the store") << "../../../secret.png" << 0;
}

void TestZNoteWebView::picturesOfANote()
{
    QFETCH(QString, src);
    QFETCH(int, width);

    src.replace(QLatin1String("<entry>"), m_files.entryUrl(QStringLiteral("pic.png")));
    QWebView view;
    QWebPage* page = view.page();
    // The manager has to be in place before setHtml(), since the img request goes out through
    // whichever manager the page holds then.
    page->setNetworkAccessManager(new ZNetworkAccessManager(page->networkAccessManager(), &view));
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    const QUrl base(m_files.entryUrl(QString()));
    view.setHtml(QStringLiteral("<html><body><img src=\"%1\"></body></html>").arg(src), base);
    // A picture the view has seen already can finish the load at once.
    QVERIFY(loaded.count() > 0 || loaded.wait(10000));
    QVERIFY(loaded.first().first().toBool());

    QWebFrame* frame = page->mainFrame();
    QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.images[0].naturalWidth")).toInt(), width);
    if (width)
        QCOMPARE(frame->evaluateJavaScript(QStringLiteral("document.images[0].naturalHeight")).toInt(), 21);
}

QTEST_MAIN(TestZNoteWebView)
#include "tst_znotewebview.moc"
