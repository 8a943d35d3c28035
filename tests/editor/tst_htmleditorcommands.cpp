// The HTML editor's commands on a live page: formatting, colours, links,
// paste, script values, search, print and PDF, links, tables and grabs.
#include "tolvarhtmleditor.h"

#include "answeringdialogs.h"
#include "filesizelimit.h"
#include "zappsettings.h"
#include "zfakescreengrabber.h"
#include "zhtmltabledialog.h"
#include "zmenuview.h"
#include "zrecordingurlopener.h"
#include "zregionselect.h"
#include "zscriptliteral.h"
#include "zsearchbox.h"
#include "zwebview.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QPrintDialog>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

using Slot = void (TolvarHtmlEditor::*)();
// QTest can hold a member function pointer in a data table column only if its type is known to
// QVariant; formattingOnSelection_data() and QFETCH(Slot, slot) rely on this.
Q_DECLARE_METATYPE(Slot)

namespace {

// Runs the script in the page's global scope and returns the value of its last expression. Names
// declared with `var`, such as r, s and t, stay on the window between calls, so scripts here
// assign them before reading them.
QVariant js(TolvarHtmlEditor& editor, const QString& script)
{
    return editor.webView()->page()->mainFrame()->evaluateJavaScript(script);
}

// The root element is asked for at each call, so a query sees the page as it stands after the
// command just run, not an earlier state.
QWebElement doc(TolvarHtmlEditor& editor)
{
    return editor.webView()->page()->mainFrame()->documentElement();
}

// Selects the contents of the element with the id.
void selectId(TolvarHtmlEditor& editor, const QString& id)
{
    // The id goes into a single-quoted script string as it is, so it has to be a plain word. The
    // old ranges are dropped first, because addRange() would otherwise meet a selection that
    // already has one.
    js(editor, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('%1'));"
                              "var s=window.getSelection();s.removeAllRanges();s.addRange(r);")
                   .arg(id));
}

// Puts the caret at the end of the element with the id.
void caretInto(TolvarHtmlEditor& editor, const QString& id)
{
    // Collapsing with false moves the range to its end point, behind the last child of the
    // element; true would put the caret in front of the first.
    js(editor, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('%1'));"
                              "r.collapse(false);var s=window.getSelection();s.removeAllRanges();s.addRange(r);")
                   .arg(id));
}

int count(TolvarHtmlEditor& editor, const QString& selector)
{
    return doc(editor).findAll(selector).count();
}

// Several data tables hold text that would set window.tolvarHit to 1 if the page ran it as script.
// As long as it stays text this expression gives "undefined"; once run, it would give "number".
const QString kSentinel = QStringLiteral("typeof window.tolvarHit");

// A picture of a fake desktop: a grey ground with a coloured 200 x 150
// block at (100, 100) whose quarters differ.
QImage fakeDesktop()
{
    // The grabs taken from this picture are converted to the same RGB32 format before they are
    // compared with it.
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    QPainter p(&img);
    // Four fills of 100 x 75 cover x 100 to 299 and y 100 to 249. With a different colour in each
    // quarter, a cut that is shifted, mirrored or scaled does not compare equal.
    p.fillRect(100, 100, 100, 75, QColor(255, 0, 0));
    p.fillRect(200, 100, 100, 75, QColor(0, 255, 0));
    p.fillRect(100, 175, 100, 75, QColor(0, 0, 255));
    p.fillRect(200, 175, 100, 75, QColor(255, 255, 0));
    return img;
}

// Drags over the region select dialog from `from` to `to` and accepts it.
int dragAndAccept(QDialog* dialog, const QPoint& from, const QPoint& to, Qt::MouseButton button)
{
    // The events are sent, not posted, so each has been handled by the dialog before the next is
    // made. The dialog needs no event loop of its own for this.
    QMouseEvent press(QEvent::MouseButtonPress, from, button, button, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    // A move has no button that caused it, so that argument is NoButton, while the held button
    // goes into the button state. On release it is the other way round.
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog, &key);
    // QDialog keeps the code that done() left, even if exec() was not called. It is Rejected from
    // the start, so a dialog that ignores the Return key shows up as not accepted.
    return dialog->result();
}

// A printer that prints nowhere: an A4 page at 300 dots per inch whose
// pages are counted and whose pictures are recorded as drawn on the page.
struct RecordingEngines {
    // The page rectangle, the metrics and the reported resolution all derive from this value and
    // must agree, or the editor would scale a page that the recorded positions do not match.
    static const int kDpi = 300;
    // A4 is 595 points wide, which is 2479 dots at 300 per inch. The margins of 24 points are 100
    // dots on either side, which leaves 2279 dots to print on.
    static QPageLayout layout()
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(24, 24, 24, 24),
                           QPageLayout::Point);
    }
    // The page less its margins, in dots. Its left edge is at the margin and not at 0, so the
    // picture test takes just the width from it and measures positions from the painter's origin.
    static QRect pageRect() { return layout().paintRectPixels(kDpi); }

    // The painter calls the draw functions with shapes in its current coordinates, and
    // updateState() tells the transform and brush that go with them. The two are joined when a
    // shape is recorded, so that positions come out in page dots.
    class Paint : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating transforms and brushes itself, so
        // they arrive through updateState() and shapes reach the draw functions as they were
        // given.
        Paint() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // A false here would leave the painter inactive, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            // Just the parts marked as changed are read. The rest keep their value from an earlier
            // call, as record() and recordFill() need the state in force at the time of drawing.
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
            if (state.state() & QPaintEngine::DirtyBrush)
                m_brush = state.brush();
        }
        // Pictures may come as a pixmap or as an image; both end in record(), so the tests do not
        // depend on which one the page uses.
        void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { record(r, pm.size(), sr); }
        void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
        {
            record(r, image.size(), sr);
        }
        // A tiled picture is noted with its whole area as the part drawn; the offset of the tiles
        // is not kept.
        void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF&) override
        {
            record(r, pm.size(), QRectF(QPointF(0, 0), pm.size()));
        }
        // Shapes are reduced to their bounding box, which is enough to place a filled box or a
        // caret bar. Rectangles come here or to drawPolygon() as well, since the base class's
        // drawRects() passes them on that way.
        void drawPath(const QPainterPath& path) override { recordFill(path.boundingRect()); }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
        {
            recordFill(QPolygonF(QVector<QPointF>(points, points + count)).boundingRect());
        }
        // Text is dropped on purpose. The base class would turn the letters into paths and draw
        // those, and they would then count as fills.
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        // User is the value Qt keeps for paint engines defined outside of it.
        Type type() const override { return QPaintEngine::User; }

        // Where each picture of at least 100 x 100 was drawn, in the page's
        // dots, and which part of it.
        QList<QRectF> drawn;
        // Entry for entry in step with `drawn`; the rectangles are in the picture's own pixels.
        QList<QRectF> parts;
        // The size in pixels of the picture recorded last, not the size it was drawn at.
        QSize pictureSize;
        // Every shape filled, in the page's dots, with the colour it was
        // filled with.
        QStringList fills;

    private:
        void recordFill(const QRectF& r)
        {
            // Without a brush a shape is merely outlined, so it is no fill.
            if (m_brush.style() == Qt::NoBrush)
                return;
            // The transform is applied here, at the time of drawing, because it may have changed
            // by the time the test reads the list.
            const QRectF page = m_transform.mapRect(r);
            // Each fill becomes one string, so two printings can be compared as plain lists. One
            // decimal keeps tiny rounding differences out, and HexArgb puts the alpha in front, as
            // in "#ffc00000".
            fills << QStringLiteral("%1 %2 %3x%4 %5")
                         .arg(page.left(), 0, 'f', 1)
                         .arg(page.top(), 0, 'f', 1)
                         .arg(page.width(), 0, 'f', 1)
                         .arg(page.height(), 0, 'f', 1)
                         .arg(m_brush.color().name(QColor::HexArgb));
        }
        void record(const QRectF& r, const QSize& size, const QRectF& sr)
        {
            // The picture's own size decides, not the size on the page: a 3000 x 2000 picture
            // shown at 300 x 100 is still recorded, while a small one with a side under 100 is
            // passed over.
            if (size.width() < 100 || size.height() < 100)
                return;
            drawn << m_transform.mapRect(r);
            parts << sr;
            pictureSize = size;
        }
        QTransform m_transform;
        QBrush m_brush;
    };

    // Answers what QPrinter asks about the page with fixed values, and keeps whatever else is set.
    // No device is behind it; the one thing it records is the number of page breaks.
    class Print : public QPrintEngine
    {
    public:
        void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { m_values.insert(key, value); }
        QVariant property(PrintEnginePropertyKey key) const override
        {
            // The fixed answers come before the stored ones, so setting a resolution, page layout
            // or number of copies on the printer has no effect on them. This keeps the page the
            // same for every test.
            switch (key) {
            case PPK_PageRect:
                return pageRect();
            case PPK_PaperRect:
                return layout().fullRectPixels(kDpi);
            case PPK_QPageLayout:
                return QVariant::fromValue(layout());
            case PPK_Resolution:
                return kDpi;
            case PPK_CopyCount:
            case PPK_NumberOfCopies:
                return 1;
            case PPK_CollateCopies:
            case PPK_SupportsMultipleCopies:
                return false;
            default:
                // A key that was not set gives an invalid QVariant.
                return m_values.value(key);
            }
        }
        // Called between two pages, not before the first, so the number of pages is newPages + 1
        // and a note that fits on one page leaves it at 0.
        bool newPage() override
        {
            ++newPages;
            return true;
        }
        bool abort() override { return false; }
        // The painter takes its size and scale from here, so the values have to match those of
        // property().
        int metric(QPaintDevice::PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case QPaintDevice::PdmWidth:
                return pageRect().width();
            case QPaintDevice::PdmHeight:
                return pageRect().height();
            case QPaintDevice::PdmWidthMM:
                // Millimetres from dots: 2279 * 25.4 / 300 is 192.96, rounded to 193.
                return qRound(pageRect().width() * 25.4 / kDpi);
            case QPaintDevice::PdmHeightMM:
                return qRound(pageRect().height() * 25.4 / kDpi);
            case QPaintDevice::PdmDpiX:
            case QPaintDevice::PdmDpiY:
            case QPaintDevice::PdmPhysicalDpiX:
            case QPaintDevice::PdmPhysicalDpiY:
                return kDpi;
            case QPaintDevice::PdmDepth:
                return 32;
            case QPaintDevice::PdmNumColors:
                return INT_MAX;
            // Qt divides this metric by the same scale to get the pixel ratio, so the answer means
            // a ratio of 1. The 1 of the default branch would mean a ratio close to 0.
            case QPaintDevice::PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 1;
            }
        }
        QPrinter::PrinterState printerState() const override { return QPrinter::Active; }

        int newPages = 0;

    private:
        // Keyed by the property's number, as the enum converts to int.
        QHash<int, QVariant> m_values;
    };

    Paint paint;
    Print print;
};

// RecordingEngines stands first among the bases, so the engines exist before QPrinter is built and
// are destroyed after it. QPrinter keeps plain pointers to both and does not delete engines set
// this way.
class RecordingPrinter : public RecordingEngines, public QPrinter
{
public:
    // setEngines() is protected in QPrinter, which is why a class of its own is needed to hand
    // over the engines.
    RecordingPrinter() : QPrinter(QPrinter::HighResolution) { setEngines(&print, &paint); }
};

}

// Qt Test runs the private slots in order, and a slot named X_data fills the rows for X. The tests
// build their own editors, but share the temporary folder with its settings file, the clipboard,
// the last search and the editor's static jQuery text, so a test that changes one of these has to
// bear the others in mind.
class TestHtmlEditorCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ZZipEngineHandler m_zipFiles;

    // Puts the body into an 800 x 500 editor that is on screen, and gives the page the keyboard
    // focus that typing and the caret need. The body is markup and goes in unescaped.
    void show(TolvarHtmlEditor& editor, const QString& body)
    {
        editor.resize(800, 500);
        editor.show();
        // The slash at the end makes the folder itself the base, so that "wide.png" is looked for
        // inside it. Without the slash the last part of the path would be replaced instead.
        editor.loadHtml(QStringLiteral("<html><body>%1</body></html>").arg(body),
                        QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
        editor.webView()->setFocus();
    }

private slots:
    // Qt Test calls this before the other tests, and skips them all if it fails. Settings and
    // themes are then read from the temporary folder and not from the user's own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ZAppSettings::setAppDirPath(m_dir.path());
    }

    // F3 before any search, with nothing selected: the null text finds nothing.
    void f3BeforeAnySearchFindsNothing()
    {
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p>alpha beta</p>"));
        QTest::keyClick(&editor, Qt::Key_F3);
        QVERIFY(editor.getSelectedText().isEmpty());
    }

    void scriptLiteralRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("double quote") << "say \"hi\"); window.tolvarHit=1; (\"";
        QTest::newRow("single quote") << "it's'); window.tolvarHit=1; ('";
        // A backslash directly before a quote catches quoting that escapes the quote alone: the
        // value's backslash would then pair with the added one, and the quote would end the
        // string.
        QTest::newRow("backslash") << "C:\\notes\\\" + (window.tolvarHit=1) + \"";
        // A carriage return with a line feed has to come back as two characters, not folded into
        // one.
        QTest::newRow("newline") << "one\ntwo\r\nthree";
        QTest::newRow("script end") << "</script><script>window.tolvarHit=1</script>";
        // U+2028 and U+2029 count as line ends in older JavaScript and may not stand bare in a
        // string literal there, although C++ and Qt treat them as ordinary characters.
        QTest::newRow("line separator") << QString::fromUtf8("a\u2028b\u2029c");
        QTest::newRow("controls") << QString::fromUtf8("nul\x01 tab\t del\x7f");
        QTest::newRow("empty") << "";
    }

    // Every value reaches the page as the very same text.
    void scriptLiteralRoundTrip()
    {
        QFETCH(QString, value);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>x</p>"));
        // quote() returns a complete literal with its own quotation marks, so it can be run as a
        // script by itself, and its value is the text the page received.
        QCOMPARE(js(editor, ZScriptLiteral::quote(value)).toString(), value);
        QCOMPARE(js(editor, kSentinel).toString(), QStringLiteral("undefined"));
    }

    void valuesStayText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("double quote") << "x\"); window.tolvarHit=1; (\"";
        // The trailing // would turn the rest of the command's script into a comment, so that even
        // a broken remainder would still run.
        QTest::newRow("backslash") << "x\\\"); window.tolvarHit=1; //";
        QTest::newRow("newline") << "x\n\"); window.tolvarHit=1; //";
        QTest::newRow("script end") << "</script><script>window.tolvarHit=1</script>";
        QTest::newRow("line separator") << QString::fromUtf8("x\u2028\"); window.tolvarHit=1; //");
    }

    // The same values through every command that hands text to the page.
    void valuesStayText()
    {
        QFETCH(QString, value);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>some words</p>"));

        selectId(editor, QStringLiteral("t"));
        // A font name needs a selection to act on. The name need not exist; what counts is that
        // the text in it is not run.
        editor.formatFontName(value);
        QCOMPARE(js(editor, kSentinel).toString(), QStringLiteral("undefined"));

        caretInto(editor, QStringLiteral("t"));
        // The check below strips white space from both the page and the value, as a line feed in
        // the value turns into a new paragraph and leaves no character behind.
        editor.execCommand(QStringLiteral("insertText"), value);
        // Line breaks become paragraphs; every other character shows as typed.
        QCOMPARE(js(editor, QStringLiteral("document.body.textContent.replace(/\\s/g, '').indexOf(%1.replace(/\\s/g, '')) >= 0")
                                .arg(ZScriptLiteral::quote(value)))
                     .toBool(),
                 true);

        selectId(editor, QStringLiteral("t"));
        // The form of the address is left open here, since characters may be encoded in it; it is
        // enough that a link was made.
        editor.execCommand(QStringLiteral("createLink"), QStringLiteral("http://example.com/") + value);
        QVERIFY(count(editor, QStringLiteral("a[href]")) > 0);

        caretInto(editor, QStringLiteral("t"));
        editor.execCommand(QStringLiteral("insertImage"), QStringLiteral("pic") + value + QStringLiteral(".png"));
        // Unlike the link, the picture's address must arrive character for character, quotes and
        // line feeds included.
        QCOMPARE(doc(editor).findFirst(QStringLiteral("img")).attribute(QStringLiteral("src")),
                 QStringLiteral("pic") + value + QStringLiteral(".png"));

        editor.pasteText(value);
        // The third argument is attribute markup, not plain text, so the value is escaped first to
        // keep its quotes from closing the title.
        editor.onInserTable(1, 1, QStringLiteral("title=\"") + value.toHtmlEscaped() + QStringLiteral("\""));
        QCOMPARE(count(editor, QStringLiteral("table")), 1);
        // In the "script end" row the value holds a whole script element; none may have been
        // created by any of the five commands above.
        QCOMPARE(count(editor, QStringLiteral("script")), 0);
        QCOMPARE(js(editor, kSentinel).toString(), QStringLiteral("undefined"));
    }

    void formattingOnSelection_data()
    {
        QTest::addColumn<Slot>("slot");
        // A script expression that must be false before the command and true after it.
        QTest::addColumn<QString>("check");
        // The cast to Slot gives the value the exact type of the column, which QTest checks when a
        // row is filled.
        QTest::newRow("strike") << Slot(&TolvarHtmlEditor::formatStrikeThrough)
                                << "document.queryCommandState('strikeThrough')";
        // The engine may write an alignment as an align attribute or as a style, so the checks for
        // it accept both forms.
        QTest::newRow("center") << Slot(&TolvarHtmlEditor::formatAlignCenter)
                                << "getComputedStyle(document.getElementById('t')).textAlign == 'center'"
                                   " || !!document.querySelector('[align=center], [style*=center]')";
        QTest::newRow("right") << Slot(&TolvarHtmlEditor::formatAlignRight)
                               << "!!document.querySelector('[align=right], [style*=right]')";
        QTest::newRow("justify") << Slot(&TolvarHtmlEditor::formatAlignJustify)
                                 << "!!document.querySelector('[align=justify], [style*=justify]')";
        // Exactly one item: the second paragraph of the page is outside the selection and must not
        // join the list.
        QTest::newRow("numbered") << Slot(&TolvarHtmlEditor::formatNumberedList)
                                  << "document.querySelectorAll('ol > li').length == 1";
        QTest::newRow("bulleted") << Slot(&TolvarHtmlEditor::formatBulletedList)
                                  << "document.querySelectorAll('ul > li').length == 1";
        QTest::newRow("indent") << Slot(&TolvarHtmlEditor::formatIncreaseIndent)
                                << "!!document.querySelector('blockquote, [style*=margin-left]')";
        QTest::newRow("heading") << Slot(&TolvarHtmlEditor::styleHeading2)
                                 << "document.querySelectorAll('h2').length == 1";
        QTest::newRow("pre") << Slot(&TolvarHtmlEditor::stylePreformatted)
                             << "document.querySelectorAll('pre').length == 1";
    }

    void formattingOnSelection()
    {
        QFETCH(Slot, slot);
        QFETCH(QString, check);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>format these words</p><p>other</p>"));
        selectId(editor, QStringLiteral("t"));
        // If the expression were true already, the check after the command would prove nothing.
        QVERIFY(!js(editor, check).toBool());
        (editor.*slot)();
        QVERIFY2(js(editor, check).toBool(), qPrintable(editor.htmlString()));
        QVERIFY(editor.isDirty());
    }

    void outdentUndoesIndent()
    {
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>indent me</p>"));
        selectId(editor, QStringLiteral("t"));
        editor.formatIncreaseIndent();
        QCOMPARE(count(editor, QStringLiteral("blockquote")), 1);
        // Run without selecting again, so it also relies on the selection having survived the
        // indent.
        editor.formatDecreaseIndent();
        QCOMPARE(count(editor, QStringLiteral("blockquote")), 0);
        QVERIFY(editor.htmlString().contains(QStringLiteral("indent me")));
    }

    // `row` is the position in the menu and `size` the attribute the page ends up with. Row 5 is
    // labelled "6:x-large" but gives size 5; rows 0 and 1 both give 1.
    void fontSizeRowIsCommandValue_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("size");
        QTest::newRow("1:xx-small") << 0 << "1"; // the page takes 0 as its smallest size
        QTest::newRow("2:x-small") << 1 << "1";
        QTest::newRow("6:x-large") << 5 << "5";
        QTest::newRow("7:xx-large") << 6 << "6";
    }

    // The menu row is the command's value, not the digit of its label.
    void fontSizeRowIsCommandValue()
    {
        QFETCH(int, row);
        QFETCH(QString, size);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>sized</p>"));
        selectId(editor, QStringLiteral("t"));
        // The menu is not opened on screen, so its signal is sent by hand; whatever the editor
        // does on opening is then done before the entries are read.
        emit editor.fontSizeMenu()->aboutToShow();
        QAction* entry = editor.fontSizeMenu()->actions().at(row);
        entry->trigger();
        QCOMPARE(doc(editor).findFirst(QStringLiteral("font[size]")).attribute(QStringLiteral("size")), size);
    }

    void colours_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("check");
        // The colour may sit on a font element, on a styled element or on the span itself, so the
        // check takes the first of these that exists and compares its computed colour.
        QTest::newRow("text red") << true << QColor(255, 0, 0) << false
                                  << "getComputedStyle(document.querySelector('#w font') || document.querySelector('#w [style*=color]')"
                                     " || document.getElementById('w')).color"
                                     " == 'rgb(255, 0, 0)'";
        // After a cancel the selected words must carry no colour markup at all.
        QTest::newRow("text cancelled") << true << QColor(255, 0, 0) << true
                                        << "!document.querySelector('#t font, #w span, [style*=color]')";
        QTest::newRow("highlight green") << false << QColor(0, 255, 0) << false
                                         << "!!document.querySelector('#t [style*=background-color]') &&"
                                            " getComputedStyle(document.querySelector('#t [style*=background-color]'))"
                                            ".backgroundColor == 'rgb(0, 255, 0)'";
        // Choosing black takes the highlight away instead of painting it black. The four
        // backslashes become one in the selector, where the bracket has to be escaped.
        QTest::newRow("black removes highlight") << false << QColor(0, 0, 0) << false
                                                 << "!document.querySelector('#t [style*=rgb\\\\(]')";
    }

    void colours()
    {
        QFETCH(bool, text);
        QFETCH(QColor, chosen);
        QFETCH(bool, cancel);
        QFETCH(QString, check);
        AnsweringDialogs dialogs;
        QColor initial;
        dialogs.answer = [&](QDialog* dialog) {
            auto* colours = qobject_cast<QColorDialog*>(dialog);
            // A dialog of another kind is turned down, and `initial` then keeps its invalid
            // colour, which the comparison further down would catch.
            if (!colours)
                return int(QDialog::Rejected);
            // Read before the colour is changed, as it is what the editor offered to start with.
            initial = colours->currentColor();
            if (cancel)
                return int(QDialog::Rejected);
            colours->setCurrentColor(chosen);
            // QColorDialog sets its selected colour when it is accepted, so returning Accepted
            // alone would not hand over the choice.
            colours->accept();
            return int(QDialog::Accepted);
        };
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t><span id=w>colour me</span> and me</p>"));
        // This row needs a highlight to take away; without one its check would pass even if the
        // command did nothing.
        if (QByteArray(QTest::currentDataTag()) == "black removes highlight") {
            selectId(editor, QStringLiteral("w"));
            editor.execCommand(QStringLiteral("hiliteColor"), QStringLiteral("#00ff00"));
        }
        selectId(editor, QStringLiteral("w"));
        if (text)
            editor.formatTextColor();
        else
            editor.formatBackgroundColor();
        QCOMPARE(dialogs.dialogRuns, 1);
        // The dialog starts at black for text and at white for the background.
        QCOMPARE(initial, text ? QColor(Qt::black) : QColor(Qt::white));
        QVERIFY2(js(editor, check).toBool(), qPrintable(editor.htmlString()));
    }

    void pasteText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // 0 means the text stays on one line and is compared with `shown`. Otherwise it is the
        // number of breaks expected, and `shown` is not used.
        QTest::addColumn<int>("lineGap");
        QTest::newRow("markup stays text") << "a <b>bold</b> & \"q\"" << "a <b>bold</b> & \"q\"" << 0;
        QTest::newRow("line feed") << "one\ntwo" << "" << 1;
        QTest::newRow("cr lf") << "one\r\ntwo" << "" << 2;
        QTest::newRow("tab") << "a\tb" << QString::fromUtf8("a\u00a0\u00a0\u00a0\u00a0b") << 0;
        QTest::newRow("script") << "<script>window.tolvarHit=1</script>" << "<script>window.tolvarHit=1</script>"
                                << 0;
    }

    // Markup characters show as typed; a line feed gives one line break, a
    // carriage return and line feed two; a tab four non-breaking spaces.
    void pasteText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, lineGap);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>[]</p>"));
        // The caret goes to offset 1 of the text "[]", between the brackets. The comparison below
        // thus tells where the text landed as well as what it says.
        js(editor, QStringLiteral("var t=document.getElementById('t').firstChild;var r=document.createRange();"
                                  "r.setStart(t,1);r.setEnd(t,1);var s=window.getSelection();"
                                  "s.removeAllRanges();s.addRange(r);"));
        editor.pasteText(text);
        if (lineGap == 0) {
            QVERIFY2(js(editor, QStringLiteral("document.getElementById('t').textContent")).toString()
                         == QStringLiteral("[") + shown + QStringLiteral("]"),
                     qPrintable(editor.htmlString()));
        } else {
            // "two" lands on a line below "one", parted by `lineGap` breaks
            // (a break inside a paragraph splits it in two).
            const QString tops = QStringLiteral(
                "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
                "var n, r=document.createRange(), one=-1, two=-1; while((n=w.nextNode())){"
                "var i=n.data.indexOf('one'); if(i>=0){r.setStart(n,i);r.setEnd(n,i+1);one=r.getBoundingClientRect().top;}"
                "i=n.data.indexOf('two'); if(i>=0){r.setStart(n,i);r.setEnd(n,i+1);two=r.getBoundingClientRect().top;}}"
                "return two-one;})()");
            // Both positions start at -1, so if neither word is found the difference is 0 and the
            // check fails.
            QVERIFY2(js(editor, tops).toDouble() > 0, qPrintable(editor.htmlString()));
            // One paragraph without a break is the starting state, hence the - 1. For "one\ntwo",
            // a br inside it gives 1 + 1 - 1 = 1, and a paragraph split in two gives 0 + 2 - 1 = 1
            // as well.
            QCOMPARE(count(editor, QStringLiteral("body br")) + count(editor, QStringLiteral("body p")) - 1, lineGap);
        }
        QCOMPARE(count(editor, QStringLiteral("#t b, script")), 0);
        QCOMPARE(js(editor, kSentinel).toString(), QStringLiteral("undefined"));
    }

    void linkAddresses_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare host") << "www.example.com" << "http://www.example.com";
        // Blanks around the address are trimmed, while the one inside it stays.
        QTest::newRow("bare host path") << "  example.org/a b  " << "http://example.org/a b";
        QTest::newRow("ftp host") << "ftp.example.com" << "ftp://ftp.example.com";
        // The prefix is recognised in either case. QUrl writes the host in small letters, but
        // leaves the path alone.
        QTest::newRow("FTP host") << "FTP.example.com/pub" << "ftp://ftp.example.com/pub";
        QTest::newRow("scheme kept") << "mailto:someone@example.com" << "mailto:someone@example.com";
        QTest::newRow("https kept") << " https://example.com/x?y=1 " << "https://example.com/x?y=1";
        // The two marks are replaced in the test by the path of a file made there and by its file
        // address.
        QTest::newRow("existing file") << "%FILE%" << "%FILEURL%";
        // With no scheme, no dot and no file of that name, the text is kept as a relative address.
        QTest::newRow("no dot") << "localnotes" << "localnotes";
    }

    void linkAddresses()
    {
        QFETCH(QString, answer);
        QFETCH(QString, url);
        const QString file = m_dir.filePath(QStringLiteral("linked.txt"));
        QFile f(file);
        // The file is left empty; it just has to exist for the "existing file" row.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        answer.replace(QStringLiteral("%FILE%"), file);
        url.replace(QStringLiteral("%FILEURL%"), QUrl::fromLocalFile(file).toString());
        QCOMPARE(TolvarHtmlEditor::linkUrlFor(answer).toString(), url);
    }

    void createLinkAsksAndLinks()
    {
        AnsweringDialogs dialogs;
        QString offered;
        QString title;
        // The answer below captures this by reference, so changing it later changes what the
        // dialog replies.
        QString reply = QStringLiteral("example.com/\"quoted\"");
        dialogs.answer = [&](QDialog* dialog) {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            if (!input)
                return int(QDialog::Rejected);
            offered = input->textValue();
            title = input->windowTitle();
            input->setTextValue(reply);
            // A null reply stands for Cancel, an empty one for OK with nothing typed in. Both
            // cases are used on the second editor.
            return reply.isNull() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        };
        auto* data = new QMimeData;
        data->setUrls({QUrl(QStringLiteral("https://copied.example.com/page"))});
        // The clipboard takes ownership of the data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);

        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>link me</p>"));
        selectId(editor, QStringLiteral("t"));
        editor.createLink();
        QCOMPARE(title, QStringLiteral("Create link"));
        // Some platforms do not hand addresses back from the clipboard, so the offered text is
        // compared only where they do.
        if (QApplication::clipboard()->mimeData()->hasUrls())
            QCOMPARE(offered, QStringLiteral("https://copied.example.com/page"));
        // The missing scheme is added, and the quotes are percent-encoded so that they cannot end
        // the attribute.
        QCOMPARE(doc(editor).findFirst(QStringLiteral("a")).attribute(QStringLiteral("href")),
                 QStringLiteral("http://example.com/%22quoted%22"));

        TolvarHtmlEditor other;
        show(other, QStringLiteral("<p id=t>not linked</p>"));
        selectId(other, QStringLiteral("t"));
        reply = QString();
        other.createLink();
        reply = QStringLiteral("");
        other.createLink();
        QCOMPARE(count(other, QStringLiteral("a")), 0);
        // Emptied so that a later test is not offered this address.
        QApplication::clipboard()->clear();
    }

    // With only a caret the link comes in with its address as its text,
    // where the caret stands.
    void createLinkAtCaret()
    {
        AnsweringDialogs dialogs;
        dialogs.answer = [](QDialog* dialog) {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            if (!input)
                return int(QDialog::Rejected);
            // The ampersand shows whether the address is escaped exactly once. Escaped twice it
            // would read "&amp;" in both the link and its text.
            input->setTextValue(QStringLiteral("example.com/a&b"));
            return int(QDialog::Accepted);
        };
        QApplication::clipboard()->clear();
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>see </p><p id=u>next</p>"));
        caretInto(editor, QStringLiteral("t"));
        editor.createLink();
        // Counted over the whole page, so a stray link in the second paragraph would be noticed.
        QCOMPARE(count(editor, QStringLiteral("a")), 1);
        const QWebElement link = doc(editor).findFirst(QStringLiteral("#t a"));
        QCOMPARE(link.attribute(QStringLiteral("href")), QStringLiteral("http://example.com/a&b"));
        QCOMPARE(link.toPlainText(), QStringLiteral("http://example.com/a&b"));
        QCOMPARE(doc(editor).findFirst(QStringLiteral("#t")).toPlainText(), QStringLiteral("see http://example.com/a&b"));
        QVERIFY(editor.isDirty());
        // What is typed next follows the link and leaves it whole.
        QTest::keyClicks(editor.webView(), QStringLiteral(" ok"));
        // The typed words would end up inside the link if the caret had been left in it.
        QCOMPARE(count(editor, QStringLiteral("a")), 1);
        QCOMPARE(doc(editor).findFirst(QStringLiteral("#t a")).toPlainText(), QStringLiteral("http://example.com/a&b"));
        // Only the ending is compared, as the typed blank may be kept as a non-breaking one.
        QVERIFY2(doc(editor).findFirst(QStringLiteral("#t")).toPlainText().endsWith(QStringLiteral("ok")),
                 qPrintable(doc(editor).findFirst(QStringLiteral("#t")).toOuterXml()));
        // Without even a caret the link goes to the end of the note.
        js(editor, QStringLiteral("window.getSelection().removeAllRanges()"));
        editor.createLink();
        QCOMPARE(count(editor, QStringLiteral("#u a")), 1);
        // The link goes inside the last paragraph, right behind its text, and not into a new block
        // after it.
        QCOMPARE(doc(editor).findFirst(QStringLiteral("#u")).toPlainText(), QStringLiteral("nexthttp://example.com/a&b"));
    }

    void removeFormatClearsHighlight()
    {
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t><b>bold</b> words</p>"));
        selectId(editor, QStringLiteral("t"));
        editor.execCommand(QStringLiteral("hiliteColor"), QStringLiteral("#ffff00"));
        // Makes sure there is a highlight to remove before the command is tested.
        QVERIFY(count(editor, QStringLiteral("[style*=background]")) > 0);
        selectId(editor, QStringLiteral("t"));
        editor.removeFormat();
        QCOMPARE(count(editor, QStringLiteral("#t b")), 0);
        // The command may leave the text directly in the paragraph or in an element around it, so
        // the background is read from the first child if that is an element, and from the
        // paragraph if not.
        QCOMPARE(js(editor, QStringLiteral("getComputedStyle(document.getElementById('t').firstChild.nodeType == 1"
                                           " ? document.getElementById('t').firstChild : document.getElementById('t'))"
                                           ".backgroundColor"))
                     .toString()
                     .contains(QStringLiteral("255, 255, 0")),
                 false);
        QVERIFY(!editor.queryCommandState(QStringLiteral("bold")));
        // Bold can be switched on again afterwards, which shows that clearing the format does not
        // block later formatting.
        selectId(editor, QStringLiteral("t"));
        editor.webView()->page()->triggerAction(QWebPage::ToggleBold);
        QVERIFY(editor.queryCommandState(QStringLiteral("bold")));
    }

    void searchFlags_data()
    {
        QTest::addColumn<QString>("text");
        // A sum of flags: 1 searches backward, 2 minds the case and 4 wraps round at the end. So 3
        // is backward with case, and 7 the same with wrapping.
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("index");
        // Text: "Two two TWO"; the caret starts after "Two ".
        QTest::newRow("forward") << "two" << 0 << true << 4;
        // The three words start at 0, 4 and 8. With case minded the one at 4 is passed over and
        // the one at 8 is found.
        QTest::newRow("case") << "TWO" << 2 << true << 8;
        QTest::newRow("case misses") << "tWo" << 2 << false << -1;
        QTest::newRow("backward") << "two" << 1 << true << 0;
        QTest::newRow("backward case at start") << "TWO" << 3 << false << -1;
        // Going backward from 4 there is just "Two", which differs in case. With wrapping the
        // search goes on from the end of the text and meets "TWO" at 8; without it, as in the row
        // before, nothing is found.
        QTest::newRow("backward case wraps") << "TWO" << 7 << true << 8;
    }

    void searchFlags()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(bool, found);
        QFETCH(int, index);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>Two two TWO</p>"));
        // Offset 4 is right behind "Two ", so forward and backward searches give different words.
        js(editor, QStringLiteral("var t=document.getElementById('t').firstChild;var r=document.createRange();"
                                  "r.setStart(t,4);r.setEnd(t,4);var s=window.getSelection();"
                                  "s.removeAllRanges();s.addRange(r);"));
        QCOMPARE(editor.searchText(text, flags), found);
        if (found)
            QCOMPARE(js(editor, QStringLiteral("window.getSelection().getRangeAt(0).startOffset")).toInt(), index);
    }

    // A search made in one editor is repeated by F3 in another; a selected
    // word is searched with the last flags without replacing the memory.
    void lastSearchIsShared()
    {
        TolvarHtmlEditor first;
        show(first, QStringLiteral("<p>apple pear plum</p>"));
        // Finds nothing, since the page has the word in small letters and flag 2 minds the case.
        // The next search replaces both the text and the flags.
        first.doSearchText(QStringLiteral("PEAR"), 2);
        QVERIFY(first.getSelectedText().isEmpty());
        first.doSearchText(QStringLiteral("pear"), 0);
        QCOMPARE(first.getSelectedText(), QStringLiteral("pear"));

        TolvarHtmlEditor second;
        show(second, QStringLiteral("<p id=t>plum pear apple pear</p>"));
        // This editor has not searched yet, so the word can only come from the memory the editors
        // share.
        QTest::keyClick(&second, Qt::Key_F3);
        QCOMPARE(second.getSelectedText(), QStringLiteral("pear"));

        selectId(second, QStringLiteral("t"));
        js(second, QStringLiteral("var t=document.getElementById('t').firstChild;var r=document.createRange();"
                                  "r.setStart(t,0);r.setEnd(t,4);var s=window.getSelection();"
                                  "s.removeAllRanges();s.addRange(r);"));
        QCOMPARE(second.getSelectedText(), QStringLiteral("plum"));
        QTest::keyClick(&second, Qt::Key_F3); // no further "plum": the selection stays
        QTest::keyClick(&first, Qt::Key_Home, Qt::ControlModifier);
        // With nothing selected, F3 falls back on the remembered word. It is still "pear",
        // although "plum" was searched for from a selection in between.
        js(first, QStringLiteral("window.getSelection().removeAllRanges()"));
        QTest::keyClick(&first, Qt::Key_F3);
        QCOMPARE(first.getSelectedText(), QStringLiteral("pear"));
    }

    void searchBoxDrivesSearch()
    {
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>find the needle here</p>"));
        // The box is not built with the editor but when it is first asked for.
        QVERIFY(!editor.findChild<ZSearchBox*>());
        QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
        ZSearchBox* box = editor.searchBox();
        QVERIFY(box->isVisible());
        QVERIFY(box->searchField()->text().isEmpty());
        box->searchField()->setText(QStringLiteral("needle"));
        // Return starts the search and leaves the box open for the next one.
        QTest::keyClick(box->searchField(), Qt::Key_Return);
        QVERIFY(box->isVisible());
        QCOMPARE(editor.getSelectedText(), QStringLiteral("needle"));

        // Asking again brings back the same box with its text, not a second one.
        editor.onSearchAction();
        QCOMPARE(editor.searchBox(), box);
        QCOMPARE(box->searchField()->text(), QStringLiteral("needle"));
        box->close();
    }

    void pdfExport_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "note" << "note.pdf";
        QTest::newRow("pdf") << "b.pdf" << "b.pdf";
        // Another suffix is kept as typed and gets no ".pdf" added, yet the content is still a
        // PDF.
        QTest::newRow("txt") << "c.txt" << "c.txt";
    }

    void pdfExport()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        AnsweringDialogs dialogs;
        // Stands for the file name the user picks in the save dialog.
        dialogs.saveName = m_dir.filePath(answer);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<h1>Printed</h1><p>a note for paper</p>"));
        editor.actfilePrintPdf();
        QCOMPARE(dialogs.captions, QStringList{QStringLiteral("Export PDF to...")});
        QCOMPARE(dialogs.filters, QStringList{QStringLiteral("*.pdf")});
        QFile pdf(m_dir.filePath(written));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF starts with these four characters, so a file that was merely created does not
        // pass.
        QVERIFY(pdf.read(4) == "%PDF");
        pdf.close();
        // Removed so that its absence after the cancelled export below means something.
        pdf.remove();

        dialogs.saveName.clear();
        editor.actfilePrintPdf();
        QVERIFY(!QFile::exists(m_dir.filePath(written)));
    }

    // No file may grow past 64 bytes while the PDF is made: the export fails
    // and says so, and the PDF of an earlier export stays byte for byte.
    void pdfExportOntoFullDiskKeepsOldFile()
    {
        const QString target = m_dir.filePath(QStringLiteral("kept.pdf"));
        const QByteArray old("%PDF an earlier export");
        {
            // The braces close the file before the export starts, so its 22 bytes are on disk by
            // then.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), qint64(old.size()));
        }
        AnsweringDialogs dialogs;
        dialogs.saveName = target;
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<h1>Printed</h1><p>a note for paper</p>"));
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        {
            // The limit ends with these braces. The reading below and the second export run
            // without it.
            FileSizeLimit limit(64);
            QVERIFY(limit.ok());
            editor.actfilePrintPdf();
        }
        QFile pdf(target);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll(), old);
        pdf.close();
        QCOMPARE(status.count(), 1);
        QVERIFY(status.last().at(0).toString().startsWith(QStringLiteral("Could not export")));
        // Hidden files are listed too, so a half-written file left beside the target under a
        // similar name would show up.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
                 QStringList(QStringLiteral("kept.pdf")));

        // The same export now succeeds and replaces the old file.
        editor.actfilePrintPdf();
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray now = pdf.readAll();
        // The start and the end mark together show a PDF written to its end, not one cut short.
        QVERIFY(now.startsWith("%PDF") && now.trimmed().endsWith("%%EOF"));
        // Still the one message from the failed export: a successful one reports nothing through
        // this signal.
        QCOMPARE(status.count(), 1);
    }

    void printGoesThroughTheDialog()
    {
        AnsweringDialogs dialogs;
        const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
        bool accept = false;
        QString title;
        dialogs.answer = [&](QDialog* dialog) {
            auto* print = qobject_cast<QPrintDialog*>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            title = print->windowTitle();
            // The output is sent to a PDF file, also when the dialog is then cancelled, so a job
            // started in spite of the cancel would leave a file to be found.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(out);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p>to the printer</p>"));
        editor.actPrint();
        QCOMPARE(title, QStringLiteral("Print Document"));
        QVERIFY(!QFile::exists(out));
        accept = true;
        editor.actPrint();
        QFile pdf(out);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(4) == "%PDF");
    }

    void widePicturePrintedWhole_data()
    {
        QTest::addColumn<QString>("markup"); // the picture, 3000 x 2000 dots
        QTest::addColumn<bool>("fitted");    // printed at the page's width; else at its own size
        QTest::newRow("wider than the page") << "<img src=\"wide.png\">" << true;
        QTest::newRow("its size given") << "<img src=\"wide.png\" width=\"3000\" height=\"2000\">" << true;
        QTest::newRow("its size given in a style")
            << "<img src=\"wide.png\" style=\"width: 3000px; height: 2000px\">" << true;
        // 300 x 100 distorts the 3000 x 2000 picture, so its printed proportions tell whether it
        // was left as shown.
        QTest::newRow("shown narrower than the page") << "<img src=\"wide.png\" width=\"300\" height=\"100\">"
                                                      << false;
        // 1500 pixels are wider than the page's 729, though narrower than
        // its 2279 dots.
        QTest::newRow("wider than the page, not than its dots")
            << "<img src=\"wide.png\" width=\"1500\" height=\"1000\">" << true;
    }

    // A picture wider than the printed page is printed at the page's width,
    // whole and in its proportions, on one page; a narrower one as it is
    // shown. The note's markup is as it was.
    void widePicturePrintedWhole()
    {
        QFETCH(QString, markup);
        QFETCH(bool, fitted);
        const QString picture = m_dir.filePath(QStringLiteral("wide.png"));
        // Made for the first row and used again by the later ones.
        if (!QFile::exists(picture)) {
            QImage wide(3000, 2000, QImage::Format_Indexed8);
            wide.fill(0);
            wide.setColorTable({qRgb(200, 0, 0), qRgb(0, 0, 200)});
            // This format has one byte per pixel, so filling the first 1500 bytes of a line
            // colours the left half with entry 1, blue. The right half keeps entry 0, red.
            for (int y = 0; y < wide.height(); ++y)
                memset(wide.scanLine(y), 1, size_t(wide.width() / 2));
            QVERIFY(wide.save(picture));
        }
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p>before</p>") + markup + QStringLiteral("<p>after</p>"));
        // The picture is loaded after the page, and until then it has no size to be fitted, so the
        // test waits for it.
        QTRY_COMPARE(js(editor, QStringLiteral("document.querySelector('img').naturalWidth")).toInt(), 3000);
        const QString before = editor.htmlString();

        RecordingPrinter printer;
        editor.printPage(&printer);

        QCOMPARE(printer.print.newPages, 0);
        // Drawn a single time, not sliced into strips over several calls or pages.
        QCOMPARE(printer.paint.drawn.size(), 1);
        QCOMPARE(printer.paint.pictureSize, QSize(3000, 2000));
        // The whole picture is the source, so nothing was cut off at the edge of the page.
        QCOMPARE(printer.paint.parts.first(), QRectF(0, 0, 3000, 2000));
        const QRectF drawn = printer.paint.drawn.first();
        const QString size = QStringLiteral("%1 x %2 at %3").arg(drawn.width()).arg(drawn.height()).arg(drawn.left());
        if (fitted) {
            // Within the page, nearly its width (less the body's margins),
            // in the picture's proportions.
            const int width = RecordingEngines::pageRect().width();
            QVERIFY2(drawn.left() >= 0 && drawn.right() <= width, qPrintable(size));
            // 95 percent of 2279 dots is about 2165.
            QVERIFY2(drawn.width() > width * 0.95, qPrintable(size));
            // 3000 / 2000 is 1.5.
            QVERIFY2(qAbs(drawn.width() / drawn.height() - 1.5) < 0.01, qPrintable(size));
        } else {
            // As shown: 300 x 100, not in the picture's proportions.
            QVERIFY2(drawn.width() < RecordingEngines::pageRect().width() / 2, qPrintable(size));
            QVERIFY2(qAbs(drawn.width() / drawn.height() - 3) < 0.01, qPrintable(size));
        }
        // Any change made to fit the picture for printing must be undone by the time printPage()
        // returns.
        QCOMPARE(editor.htmlString(), before);
        QVERIFY(!editor.isDirty());
    }

    // The caret and a selection are the editor's, not the note's: the page
    // prints the same wherever the caret is, with a word selected or with
    // nothing, and the selection is as it was afterwards.
    void printLeavesOutCaretAndSelection_data()
    {
        // Offsets into "print this line of text", which has 23 characters. 8 lies inside "this",
        // and 6 to 10 covers that word.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("caret at the start") << 0 << 0;
        QTest::newRow("caret inside a word") << 8 << 8;
        QTest::newRow("caret at the end") << 23 << 23;
        QTest::newRow("a word selected") << 6 << 10;
    }
    void printLeavesOutCaretAndSelection()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        TolvarHtmlEditor editor;
        // The block's fill shows that fills are seen at all.
        show(editor, QStringLiteral("<p id=t>print this line of text</p>"
                                    "<div style='background:#c00000;width:40px;height:8px'></div>"));
        QTRY_VERIFY(!js(editor, QStringLiteral("document.getElementById('t')")).isNull());
        // A caret is drawn in a focused page of an active window. Without these steps there would
        // be no caret to leave out, and the test would pass for the wrong reason.
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QVERIFY(editor.webView()->hasFocus());

        // A new printer for each run, so the fills of one printing do not mix with those of
        // another.
        const auto printed = [&editor]() {
            RecordingPrinter printer;
            editor.printPage(&printer);
            return printer.paint.fills;
        };
        js(editor, QStringLiteral("window.getSelection().removeAllRanges();"));
        const QStringList bare = printed();
        // The text is not recorded, so the coloured block is the only fill expected. This list is
        // what the later printing is compared with.
        QCOMPARE(bare.size(), 1);
        QVERIFY2(bare.first().endsWith(QStringLiteral("#ffc00000")), qPrintable(bare.first()));

        // With equal offsets the range is empty and acts as a caret.
        js(editor, QStringLiteral("document.body.focus();var t=document.getElementById('t').firstChild;"
                                  "var r=document.createRange();r.setStart(t,%1);r.setEnd(t,%2);"
                                  "var s=window.getSelection();s.removeAllRanges();s.addRange(r);")
                       .arg(start)
                       .arg(end));
        const QString selected = QStringLiteral("print this line of text").mid(start, end - start);
        QCOMPARE(editor.getSelectedText(), selected);
        QCOMPARE(printed(), bare);
        // Put back as it was: the caret, or the selected word.
        QCOMPARE(editor.getSelectedText(), selected);
        // Number of ranges, then start and end, for example "1:6:10" for the selected word. The
        // text alone could not show that a bare caret was put back in its place.
        QCOMPARE(js(editor, QStringLiteral("var s=window.getSelection();s.rangeCount+':'+s.anchorOffset+':'"
                                           "+s.focusOffset"))
                     .toString(),
                 QStringLiteral("1:%1:%2").arg(start).arg(end));
        QVERIFY(!editor.isDirty());
    }

    void linksOpenOnlyOnTheWeb_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.com/" << true;
        QTest::newRow("https") << "https://example.com/a" << true;
        QTest::newRow("ftp") << "ftp://ftp.example.com/" << true;
        // Addresses inside a note, local files, mail and scripts are not passed on to the system.
        QTest::newRow("note") << "note://host/root/notes/u.znf/a.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("mail") << "mailto:a@example.com" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
    }

    void linksOpenOnlyOnTheWeb()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // Lives for the whole test and lists the addresses the editor asked to have opened.
        ZRecordingUrlOpener recorder;
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p>page</p>"));
        const QString before = editor.htmlString();
        editor.openLink(QUrl(url));
        QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(recorder.opened.first(), QUrl(url));
        // The page must stay as it is also when the link is not opened.
        QCOMPARE(editor.htmlString(), before);
    }

    void tableMarkup()
    {
        // Without a style the table gets a border of 1. The three non-breaking spaces give an
        // empty cell some width.
        QCOMPARE(TolvarHtmlEditor::tableHtml(2, 3, QString()),
                 QStringLiteral("<table border=\"1\">"
                                "<tr><td>&nbsp;&nbsp;&nbsp;</td><td>&nbsp;&nbsp;&nbsp;</td><td>&nbsp;&nbsp;&nbsp;</td></tr>"
                                "<tr><td>&nbsp;&nbsp;&nbsp;</td><td>&nbsp;&nbsp;&nbsp;</td><td>&nbsp;&nbsp;&nbsp;</td></tr>"
                                "</table>"));
        // A given style replaces the default border, and a blank follows it before the closing
        // bracket.
        QCOMPARE(TolvarHtmlEditor::tableHtml(1, 1, QStringLiteral("width=\"50%\"")),
                 QStringLiteral("<table width=\"50%\" ><tr><td>&nbsp;&nbsp;&nbsp;</td></tr></table>"));
    }

    void tableInsert_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("cells");
        QTest::newRow("2 x 3") << 2 << 3 << "" << 1 << 6;
        QTest::newRow("styled") << 1 << 2 << "class='x' border=\"2\"" << 1 << 2;
        // 500 rows are cut to 100, which makes 200 cells in two columns.
        QTest::newRow("clamped") << 500 << 2 << "" << 1 << 200;
        // A count of zero or less in either direction inserts nothing, not an empty table.
        QTest::newRow("no rows") << 0 << 3 << "" << 0 << 0;
        QTest::newRow("no columns") << 3 << 0 << "" << 0 << 0;
        QTest::newRow("negative") << -4 << 2 << "" << 0 << 0;
        // The quotes would end a single-quoted script string, but here they belong to the markup
        // and have to arrive as part of it.
        QTest::newRow("quote in style") << 1 << 1 << "title='a'); window.tolvarHit=1; ('" << 1 << 1;
    }

    void tableInsert()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, style);
        QFETCH(int, tables);
        QFETCH(int, cells);
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p id=t>before the table</p>"));
        editor.onInserTable(rows, columns, style);
        // The table sits in a div directly under the body whose id starts with "tbl_". The next
        // check sees to it that no such div is left without a table.
        QCOMPARE(count(editor, QStringLiteral("body > div[id^=tbl_] > table")), tables);
        QCOMPARE(count(editor, QStringLiteral("div[id^=tbl_]")), tables);
        QCOMPARE(count(editor, QStringLiteral("td")), cells);
        QCOMPARE(js(editor, kSentinel).toString(), QStringLiteral("undefined"));
        if (tables) {
            QVERIFY(editor.isDirty());
            // At the end of the body.
            QCOMPARE(js(editor, QStringLiteral("document.body.lastElementChild.id.indexOf('tbl_')")).toInt(), 0);
        }
    }

    void tableDialog()
    {
        AnsweringDialogs dialogs;
        QString fields;
        dialogs.answer = [&](QDialog* dialog) {
            auto* table = qobject_cast<ZHtmlTableDialog*>(dialog);
            if (!table)
                return int(QDialog::Rejected);
            table->rowsField()->setText(QStringLiteral("3"));
            table->columnsField()->setText(QStringLiteral("4"));
            table->styleField()->setText(QStringLiteral("border=\"2\""));
            // The button is clicked instead of returning Accepted, so the dialog's own handling of
            // OK takes part in the test.
            table->okButton()->click();
            return table->result();
        };
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p>x</p>"));
        editor.insertTable();
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(count(editor, QStringLiteral("table[border='2'] tr")), 3);
        QCOMPARE(count(editor, QStringLiteral("td")), 12);

        // The same values are typed in again but the dialog is closed, so the page must still have
        // the one table from before.
        dialogs.answer = [&](QDialog* dialog) {
            auto* table = qobject_cast<ZHtmlTableDialog*>(dialog);
            table->rowsField()->setText(QStringLiteral("3"));
            table->columnsField()->setText(QStringLiteral("4"));
            table->closeButton()->click();
            return table->result();
        };
        editor.insertTable();
        QCOMPARE(count(editor, QStringLiteral("table")), 1);
    }

    void regionSelection_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // Passed as a plain number and cast back to the button in the test.
        QTest::addColumn<int>("button");
        QTest::addColumn<QRect>("expected");
        // A QRect made from two points includes both corners, so this one is 101 x 71.
        QTest::newRow("down right") << QPoint(150, 140) << QPoint(250, 210) << int(Qt::LeftButton)
                                    << QRect(QPoint(150, 140), QPoint(250, 210));
        // A drag in the other direction has to give the same rectangle, not one of negative size.
        QTest::newRow("up left") << QPoint(250, 210) << QPoint(150, 140) << int(Qt::LeftButton)
                                 << QRect(QPoint(150, 140), QPoint(250, 210));
        // From 100 to 299 and from 100 to 249 with both ends counted makes 200 x 150, exactly the
        // coloured block.
        QTest::newRow("right button") << QPoint(100, 100) << QPoint(299, 249) << int(Qt::RightButton)
                                      << QRect(100, 100, 200, 150);
    }

    // The dragged pixels of a fake 800 x 600 desktop.
    void regionSelection()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, button);
        QFETCH(QRect, expected);
        const QImage desktop = fakeDesktop();
        // Has to exist before the dialog, which already has the size of this desktop when its
        // constructor is done.
        ZFakeScreenGrabber grabber(desktop);
        ZRegionSelect dialog;
        QCOMPARE(dialog.size(), QSize(800, 600));
        QCOMPARE(dragAndAccept(&dialog, from, to, Qt::MouseButton(button)), int(QDialog::Accepted));
        QCOMPARE(dialog.selection(), expected);
        // A pixmap may hold its pixels in another format, so the copy is converted before the
        // pixels are compared.
        const QImage taken = dialog.selectedPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(taken, desktop.copy(expected));
    }

    void regionKeys()
    {
        ZFakeScreenGrabber grabber(fakeDesktop());
        ZRegionSelect escaped;
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QCOMPARE(escaped.result(), int(QDialog::Rejected));
        ZRegionSelect whole;
        // With no region dragged, a double click takes the whole desktop.
        QTest::mouseDClick(&whole, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(whole.result(), int(QDialog::Accepted));
        QCOMPARE(whole.selectedPixmap().size(), QSize(800, 600));
    }

    // A grab goes into the note's archive from memory under a name without
    // blanks that no earlier picture has, and shows in the page.
    void grabLandsInTheArchive()
    {
        const QImage desktop = fakeDesktop();
        ZFakeScreenGrabber grabber(desktop);
        AnsweringDialogs dialogs;
        bool cancel = false;
        dialogs.answer = [&](QDialog* dialog) {
            if (cancel)
                return int(QDialog::Rejected);
            return dragAndAccept(dialog, QPoint(100, 100), QPoint(299, 249), Qt::LeftButton);
        };
        // The blank is in the archive's name on purpose; the picture names checked below must not
        // have one.
        const QString archive = m_dir.filePath(QStringLiteral("grab note.znf"));
        QVERIFY(ZZipEngine::appendContentToArchive(archive, "<p>x</p>", QStringLiteral("index.htm")));
        // Compared again at the end, to show that no picture took a way through the temporary
        // folder.
        const QStringList tempBefore = QDir::temp().entryList({QStringLiteral("*.png")});

        TolvarHtmlEditor editor;
        editor.resize(800, 500);
        editor.show();
        // With the archive and a slash as the base, a picture's plain entry name is an address
        // inside the archive.
        editor.loadHtml(QStringLiteral("<p id=t>grab:</p>"), QUrl::fromLocalFile(archive + QLatin1Char('/')));
        caretInto(editor, QStringLiteral("t"));
        editor.insertGrab();
        caretInto(editor, QStringLiteral("t"));
        editor.insertGrab();
        cancel = true;
        // The cancelled grab leaves no entry and no picture, and lastGrab() still holds the one
        // before.
        editor.insertGrab();

        QCOMPARE(editor.lastGrab().size(), QSize(200, 150));
        const QStringList entries = ZZipEngine::getFileList(archive);
        // index.htm and the two pictures.
        QCOMPARE(entries.size(), 3);
        const QWebElementCollection images = doc(editor).findAll(QStringLiteral("img"));
        QCOMPARE(images.count(), 2);
        QStringList srcs;
        for (const QWebElement& img : images)
            srcs << img.attribute(QStringLiteral("src"));
        QVERIFY(srcs.at(0) != srcs.at(1));
        QByteArray zip;
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadOnly));
            zip = f.readAll();
        }
        for (const QString& src : srcs) {
            // The page refers to a picture by exactly the name it has in the archive.
            QVERIFY(entries.contains(src));
            QVERIFY(!src.contains(QLatin1Char(' ')));
            QImage stored;
            QVERIFY(stored.loadFromData(ZZipEngine::unCompressContentFromArchive(zip, src), "PNG"));
            // PNG loses nothing, so the stored picture must equal the desktop's block pixel for
            // pixel.
            QCOMPARE(stored.convertToFormat(QImage::Format_RGB32), desktop.copy(100, 100, 200, 150));
        }
        QCOMPARE(QDir::temp().entryList({QStringLiteral("*.png")}), tempBefore);
        // A width of 200 shows that the page could load the picture from the archive, beyond
        // having the element for it.
        QTRY_COMPARE(js(editor, QStringLiteral("document.querySelector('img').naturalWidth")).toInt(), 200);
    }

    void grabWithoutArchiveSaysSo()
    {
        ZFakeScreenGrabber grabber(fakeDesktop());
        AnsweringDialogs dialogs;
        // Any dialog would be accepted, so a missing picture cannot be put down to a cancel.
        dialogs.answer = [&](QDialog*) { return int(QDialog::Accepted); };
        TolvarHtmlEditor editor;
        // The note has no address yet, and so no archive a picture could go into.
        editor.loadHtml(QStringLiteral("<p>new</p>"), QUrl());
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        editor.insertGrab();
        QCOMPARE(count(editor, QStringLiteral("img")), 0);
        QCOMPARE(status.count(), 1);
    }

    void freeResizeLoadsScripts()
    {
        TolvarHtmlEditor editor;
        show(editor, QStringLiteral("<p>words</p><img id=p width=40 height=30><table><tr><td>c</td></tr></table>"));
        editor.enableResize();
        QCOMPARE(js(editor, QStringLiteral("typeof jQuery.fn.webkitimageresize")).toString(), QStringLiteral("function"));
        QCOMPARE(js(editor, QStringLiteral("typeof jQuery.fn.wysiwygResize")).toString(), QStringLiteral("function"));
        // Sorted, because the order of the keys does not matter.
        QCOMPARE(js(editor, QStringLiteral("Object.keys(window.tolvarResize.selectors).sort().join(',')")).toString(),
                 QStringLiteral("div,h1,h3,img,table,td"));
        const QString loaded = TolvarHtmlEditor::jQueryMinStr;
        QVERIFY(loaded.contains(QStringLiteral("jQuery")));
        editor.enableResize();
        // Equal addresses mean that the second call did not read the script again. `loaded` shares
        // the buffer and keeps it alive, so a newly read text could not turn up at the same
        // address.
        QVERIFY(TolvarHtmlEditor::jQueryMinStr.constData() == loaded.constData());
        QCOMPARE(js(editor, QStringLiteral("window.tolvarResize.installed")).toBool(), true);
    }

    // The search box and the table dialog take the theme's dialog style.
    void themedDialogs()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("themes/dark"));
        QFile qss(m_dir.filePath(QStringLiteral("themes/dark/dialog.qss")));
        QVERIFY(qss.open(QIODevice::WriteOnly));
        // %1 takes the background colour from the settings, and tolvarnote_themepath is replaced
        // by the folder of the theme.
        qss.write("QDialog, QDockWidget { background: %1; border-image: url(tolvarnote_themepath/b.png); }");
        qss.close();
        {
            // QSettings writes its values at the latest when it is destroyed, so the braces make
            // sure they are in the file before the editor and dialog read them.
            QSettings s(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/app.theme"), QStringLiteral("dark"));
            s.setValue(QStringLiteral("Settings/app.BackGroundColor"), QStringLiteral("#202020"));
        }
        TolvarHtmlEditor editor;
        ZHtmlTableDialog table(&editor);
        const QString expected = QStringLiteral("QDialog, QDockWidget { background: #202020; border-image: url(%1/b.png); }")
                                     .arg(m_dir.filePath(QStringLiteral("themes/dark")));
        QCOMPARE(table.styleSheet(), expected);
        QCOMPARE(editor.searchBox()->styleSheet(), expected);
        // The theme is taken out of the shared settings file again; the background colour stays in
        // it.
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("Settings/app.theme"));
    }
};

// Makes main() with a QApplication, which widgets need. The moc file is included after the class
// because Q_OBJECT is used in a source file here, not in a header.
QTEST_MAIN(TestHtmlEditorCommands)
#include "tst_htmleditorcommands.moc"
