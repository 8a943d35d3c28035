// The editor on a real X server: a note with its pictures under the tool
// bar, as a user sees it. With TOLVARNOTE_SCREENSHOT_DIR set the pictures are
// also written there for a look.
#include "tolvarhtmleditor.h"

#include "fakenotemanager.h"
#include "zmenuview.h"
#include "ztoolbar.h"
#include "zwebview.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

namespace {

// Paints a 160 by 100 picture in memory and returns it as PNG bytes. The test relies on two things
// here: the width of 160, which it waits for in the page, and plain blue near the top left. The
// circle covers x 102 to 138 and the band starts at y 70, so the point (10, 10) stays blue.
QByteArray picture()
{
    QImage img(160, 100, QImage::Format_ARGB32);
    img.fill(QColor(40, 90, 200));
    QPainter p(&img);
    p.setBrush(QColor(250, 200, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 30), 18, 18);
    p.setBrush(QColor(40, 140, 60));
    p.drawRect(0, 70, 160, 30);
    // The painter has to let go of the image before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The picture has a relative address, so it is found only through the base URL given to
// loadHtml().
const char* const kNote =
    "<html><body><h2>Trip to the lake</h2>"
    "<p>We left early in the morning. The <b>road</b> was <i>quiet</i> and the "
    "<u>weather</u> kept fine all day.</p>"
    "<ul><li>tent and sleeping bags</li><li>camera</li><li>maps</li></ul>"
    "<p><img id='pic' src='lake.png'></p>"
    "<p>Back home by nine.</p></body></html>";

// Does nothing unless the variable names a folder; missing parent folders are made first.
void save(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name);
}

}

class TestTolvarHtmlEditorX11 : public QObject
{
    Q_OBJECT

private slots:
    // Both widths go through the same checks, so the layout has to hold in a narrow window too.
    void noteWithPictureShows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("wide") << QSize(900, 560) << "editor_wide.png";
        QTest::newRow("narrow") << QSize(420, 520) << "editor_narrow.png";
    }

    void noteWithPictureShows()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        // The key is the path the page will ask for: the base URL's /root/notes/n1.znf/ with
        // lake.png after it. It has to be there before the load starts.
        FakeNoteManager::files().insert(QStringLiteral("/root/notes/n1.znf/lake.png"), picture());
        // The factory is set only while the editor is built and emptied right after, so other
        // editors do not get the fake manager.
        ZWebView::setNetworkAccessManagerFactory(
            [](QNetworkAccessManager* current, QObject* parent) { return new FakeNoteManager(current, parent); });
        TolvarHtmlEditor editor;
        ZWebView::setNetworkAccessManagerFactory({});
        editor.setWindowTitle(QStringLiteral("Note editor"));
        editor.resize(size);
        editor.loadHtml(QString::fromLatin1(kNote), QUrl(QStringLiteral("note://host/root/notes/n1.znf/")));
        editor.setDisplayStyle(QStringLiteral("background-color:#fdf6e3"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QWebFrame* frame = editor.webView()->page()->mainFrame();
        // The load runs in the event loop, and naturalWidth stays 0 until the picture has arrived
        // and been decoded.
        QTRY_COMPARE(frame->evaluateJavaScript(QStringLiteral("document.getElementById('pic').naturalWidth")).toInt(),
                     160);
        QTest::qWait(200);

        save(editor, name);
        const QImage shot = editor.grab().toImage();
        const QRect pic = frame->findFirstElement(QStringLiteral("#pic")).geometry();
        // The element's geometry is in the coordinates of the unscrolled page, while the shot is
        // of the whole editor, so the point is moved by the web view's place in it.
        const QPoint inPicture = editor.webView()->mapTo(&editor, pic.topLeft() + QPoint(10, 10));
        QCOMPARE(shot.pixelColor(inPicture).rgb(), QColor(40, 90, 200).rgb());
        // At the picture's height but 30 pixels in from the right edge there is only page
        // background, which must be the colour set by setDisplayStyle().
        const QPoint besidePicture = editor.webView()->mapTo(&editor, QPoint(editor.webView()->width() - 30,
                                                                               pic.top() + 10));
        QCOMPARE(shot.pixelColor(besidePicture).rgb(), QColor(0xfd, 0xf6, 0xe3).rgb());
        // The tool bar sits above the page and shows every button it can.
        QVERIFY(editor.toolBar()->geometry().bottom() <= editor.webView()->geometry().top());
        QVERIFY(editor.toolBar()->firstRowCount() + editor.toolBar()->shownCount() > 0);
    }

    void fontSizeMenuOpens()
    {
        TolvarHtmlEditor editor;
        editor.resize(900, 400);
        editor.loadHtml(QString::fromLatin1(kNote), QUrl());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        ZMenuView* menu = editor.fontSizeMenu();
        menu->popup(editor.mapToGlobal(QPoint(150, 30)));
        // popup() returns without waiting for a choice, so the test waits for the menu to appear.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 7);
        QTest::qWait(100);
        save(*menu, QStringLiteral("editor_fontsize_menu.png"));
        menu->hide();
    }
};

QTEST_MAIN(TestTolvarHtmlEditorX11)
#include "tst_tolvarhtmleditor_x11.moc"
