/*
 * Drives a WebKit-based HTML editor widget through its public calls and real input events, then
 * checks what it shows, stores and writes. A typical test loads a body, edits it at the caret or
 * through an editor command, asks for a save, and reads the result from the owner signal, a file
 * or the page's own DOM. File dialogs are answered by one shared object that is installed before
 * the first test and taken out after the last. Tests that need a page still being parsed share a
 * body size that grows until a load outlasts the call.
 */
#include "completednamecase.h"
#include "tolvarhtmleditor.h"

#include "fakenotemanager.h"
#include "filesizelimit.h"
#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zfakehttpserver.h"
#include "zmenuview.h"
#include "zplantedlink.h"
#include "zsearchbox.h"
#include "ztoolbar.h"
#include "zwebview.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// Answers dialogs at once so no test blocks on a modal window, and records what was asked. One
// instance serves the whole run, so answers and records carry over from test to test: set the
// answer before the call that asks, and clear `texts` before counting questions.
class AnsweringDialogs : public ZDialogProvider
{
public:
    // The name the next save dialog returns. An empty string is what a dismissed dialog gives, and
    // saveAsInOwnerModeKeepsEdits uses it that way.
    QString saveName;
    QStringList captions;
    QString getSaveFileName(QWidget*, const QString& caption, const QString&, const QString&, QString*) override
    {
        captions << caption;
        return saveName;
    }
    // Returns a null string, which is how a file dialog reports that nothing was chosen.
    QString getOpenFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions << caption;
        return QString();
    }
    // The title joins the same list as the file dialog captions, while the message goes to
    // `texts`. Count `texts`, not `captions`, to know how often the user was asked.
    QMessageBox::StandardButton warning(QWidget*, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        captions << title;
        texts << text;
        return warningAnswer;
    }
    QStringList texts;
    // Cancel by default, so a question no test expects is not taken as consent to overwrite
    // something.
    QMessageBox::StandardButton warningAnswer = QMessageBox::Cancel;
};

// Encodes a picture of one colour in memory. Tests give each picture its own width and then wait
// for that naturalWidth in the page, which tells a decoded picture from a broken one, whose
// natural width is 0.
QByteArray pngBytes(const QColor& colour, int w = 8, int h = 6)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Runs a script in the main frame and returns the value of its last statement. It goes straight to
// the page, past the editor's own commands, so it can inspect or set up a page without counting as
// an edit made through the editor.
QVariant js(TolvarHtmlEditor& editor, const QString& script)
{
    return editor.webView()->page()->mainFrame()->evaluateJavaScript(script);
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with content that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shown editor of the usual size with `html` loaded.
void showLoaded(TolvarHtmlEditor& editor, const QString& html, const QUrl& base = QUrl())
{
    editor.resize(600, 400);
    editor.show();
    editor.loadHtml(html, base);
}

// Focuses the view and puts the caret at the end of the body.
void caretToEnd(TolvarHtmlEditor& editor)
{
    // Key events go to the widget, so the view needs the focus as well as the document having a
    // caret.
    editor.webView()->setFocus();
    // The range first covers all of the body, and collapse(false) then shrinks it to its end
    // point. Without removeAllRanges an earlier selection could stay and be replaced by the typed
    // text.
    js(editor, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.body);"
                              "r.collapse(false);var s=window.getSelection();s.removeAllRanges();"
                              "s.addRange(r);document.body.focus();"));
}

// Puts the caret at the end of the body and types there with real key
// events on the view.
void typeInto(TolvarHtmlEditor& editor, const QString& text)
{
    // The caret moves to the end on every call. To go on typing where the caret already is, for
    // instance after a click or a format key, tests call keyClicks on the view directly.
    caretToEnd(editor);
    QTest::keyClicks(editor.webView(), text);
}

// The characters of a saved body no key may have typed: controls other
// than tab and line breaks, and DEL.
QString controlsIn(const QString& body)
{
    QString found;
    for (const QChar c : body) {
        // Two ranges are reported: below 0x20 without tab, line feed and carriage return, and 0x7f
        // to 0x9f, which is DEL plus the C1 controls. Escape, for example, appears as "U+001b " in
        // the failure message.
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7f && u <= 0x9f))
            found += QStringLiteral("U+%1 ").arg(u, 4, 16, QLatin1Char('0'));
    }
    return found;
}

// A body the page cannot parse in one go: many small paragraphs of many
// elements each (the page parses a slice of elements at a time), each with
// its number, and a last one saying so.
QString longBody(int paragraphs)
{
    // Numbers run from 0 to paragraphs - 1 and one closing paragraph follows, so the result holds
    // paragraphs + 1 closing p tags. longBodySavedWhole counts on both facts.
    QString body;
    // Only a hint that spares most reallocations: a paragraph is 69 characters plus the digits of
    // its number, so 72 fits a three-digit number and the string grows by itself for longer ones.
    body.reserve(paragraphs * 72);
    for (int i = 0; i < paragraphs; ++i)
        body += QStringLiteral("<p><span>%1</span><span>&amp;</span><span>&lt;</span><span>x</span></p>").arg(i);
    return body + QStringLiteral("<p>the very end</p>");
}

// Longest a page's parse of a test body may take.
const int kParseMs = 120000;

// A note page that the page is still parsing when loadHtml returns: until it
// holds the whole body, the editor holds what would edit it. The page parses
// for a slice of time before it returns, so the body grows until a load
// outlasts that slice, whatever the machine's speed.
struct ParsingPage
{
    // Hands out a reference to one counter for the whole process. A size that loadInto had to
    // double stays in force, so later tests start from a size that already outlasted the slice
    // instead of searching again.
    static int& paragraphs()
    {
        static int count = 30000;
        return count;
    }
    static QString html(int count)
    {
        // The two marker paragraphs sit at the very start and end. Finding "last part" in a saved
        // body shows that the tail arrived and not just the piece parsed first.
        return QStringLiteral("<p>first part</p>") + longBody(count) + QStringLiteral("<p>last part</p>");
    }
    // An editor, shown and active, so that Ctrl+S reaches its save shortcut.
    TolvarHtmlEditor* editor() const
    {
        // The editor has no parent, so the caller owns it. The tests put it in a QScopedPointer,
        // which also deletes it when a failed check returns early.
        auto* made = new TolvarHtmlEditor;
        made->resize(600, 400);
        made->show();
        QApplication::setActiveWindow(made);
        return made;
    }
    // Loads the body; false when no body could outlast the slice.
    bool loadInto(TolvarHtmlEditor& target) const
    {
        // Starting at 30,000 the sizes tried are 60,000, 120,000 and so on up to 960,000, which is
        // still under the limit and is doubled once more. After a try with 1,920,000 the loop
        // gives up.
        for (;;) {
            // Each try replaces the body of the try before. On success the editor is left in the
            // middle of parsing, so the caller must make its edits before it lets the event loop
            // run for long.
            target.loadHtml(html(paragraphs()), QUrl(QStringLiteral("note://host/root/notes/long.znf/")));
            if (target.isLoading())
                return true;
            if (paragraphs() > 1000000)
                return false;
            paragraphs() *= 2;
        }
    }
};

// What Ctrl+S hands the owner, the editor's note being `note`.
QString savedByCtrlS(TolvarHtmlEditor& editor)
{
    // Only the address matters, as the token the editor hands back with its save request. Being
    // static, it stays valid after this helper returns, because the editor keeps the pointer. It
    // replaces any user data the test set earlier.
    static int note = 0;
    editor.setUserData(&note);
    QString stored;
    // The body is read inside the handler, at the moment an owner would read it. Sender and
    // receiver live in one thread, so the call is direct and `stored` is filled before keyClick
    // returns.
    QObject::connect(&editor, &TolvarEditorAbs::onSaveReq, &editor, [&](void*) { stored = editor.htmlString(); });
    QTest::keyClick(editor.webView(), Qt::Key_S, Qt::ControlModifier);
    // The lambda refers to the local `stored`, so it must be gone before this function returns.
    // Only connections whose receiver is the editor itself are cut; spies and handlers tied to the
    // test object stay.
    QObject::disconnect(&editor, &TolvarEditorAbs::onSaveReq, &editor, nullptr);
    // Empty when the key led to no save request, for example because nothing was dirty.
    return stored;
}

}

// Each private slot is a test, run in the order declared, and a slot ending in _data supplies the
// rows for its namesake. Tests build their own editors but share the temporary folder, so files in
// it need names that do not collide unless a test removes the old one first.
class TestTolvarHtmlEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Must outlive each editor that may ask it something, which being a member of the test object
    // ensures.
    AnsweringDialogs m_dialogs;

private slots:
    void initTestCase()
    {
        // Without a usable folder the file tests would fail for reasons that have nothing to do
        // with the editor, so a failure here ends the run at once.
        QVERIFY(m_dir.isValid());
        // Has to come before the first editor is built: the theme is looked up below this folder,
        // as themeStyleSheet shows.
        ZAppSettings::setAppDirPath(m_dir.path());
        ZDialogProvider::setInstance(&m_dialogs);
    }

    void cleanupTestCase()
    {
        // The provider holds a plain pointer to a member of this object, so it is taken out before
        // the object is destroyed.
        ZDialogProvider::setInstance(nullptr);
    }

    // Covers the mode in which the editor has no file of its own: a save emits onSaveReq with the
    // owner's pointer and the owner fetches the body during the signal. A save with nothing
    // changed returns false and emits nothing.
    void ownerHandshake()
    {
        TolvarHtmlEditor editor;
        editor.resize(700, 500);
        editor.show();
        int note = 0;
        editor.setUserData(&note);
        QVERIFY(editor.loadHtml(QStringLiteral("<html><body><p>Start</p></body></html>"),
                                QUrl(QStringLiteral("note://host/root/notes/u.znf/"))));
        QCOMPARE(editor.baseUrlText(), QStringLiteral("note://host/root/notes/u.znf/"));

        // The spies start after the load, so whatever the load itself reported does not count.
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QVERIFY(!editor.isDirty());
        QVERIFY(!editor.fileSave());
        QCOMPARE(save.count(), 0);
        QCOMPARE(dirty.count(), 0);

        QString stored;
        QString digest;
        // The editor must still be dirty while the owner reads, and turn clean only once the
        // signal has returned. That order is what lets a handler rely on the flag.
        connect(&editor, &TolvarEditorAbs::onSaveReq, this, [&](void* data) {
            QCOMPARE(data, static_cast<void*>(&note));
            QVERIFY(editor.isDirty());
            stored = editor.htmlString();
            digest = editor.htmlDigestString();
        });
        typeInto(editor, QStringLiteral("typed words"));
        QVERIFY(editor.isDirty());
        QVERIFY(dirty.count() > 0);
        QCOMPARE(dirty.last().at(0).toBool(), true);

        // Cleared so that the count below covers the save alone: exactly one change, to false.
        dirty.clear();
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(dirty.last().at(0).toBool(), false);
        QVERIFY(stored.contains(QStringLiteral("typed words")));
        QVERIFY(digest.contains(QStringLiteral("Starttyped words")) || digest.contains(QStringLiteral("typed words")));
        QVERIFY(!editor.isDirty());
        // A second save right after the first finds nothing to do, so the owner is not asked
        // again.
        QVERIFY(!editor.fileSave());
        QCOMPARE(save.count(), 1);
    }

    // Ctrl+S in the view, or in the editor's Find box (a window of its
    // own), saves at once, though no save button is shown; two editors side
    // by side each save only themselves.
    void ctrlSSaves_data()
    {
        QTest::addColumn<bool>("inFindBox");
        // The two rows differ only in the widget that receives the key; the expected result is the
        // same.
        QTest::newRow("in the page") << false;
        QTest::newRow("in the Find box") << true;
    }

    void ctrlSSaves()
    {
        QFETCH(bool, inFindBox);
        // Both editors share one top-level window, so the window alone cannot decide which of them
        // a shortcut belongs to; the focused widget has to.
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* left = new TolvarHtmlEditor;
        auto* right = new TolvarHtmlEditor;
        layout->addWidget(left);
        layout->addWidget(right);
        window.resize(1200, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int note = 0;
        left->setUserData(&note);
        right->setUserData(&note);
        left->loadHtml(QStringLiteral("<p>left</p>"), QUrl());
        right->loadHtml(QStringLiteral("<p>right</p>"), QUrl());
        QSignalSpy leftSaves(left, &TolvarEditorAbs::onSaveReq);
        QSignalSpy rightSaves(right, &TolvarEditorAbs::onSaveReq);
        typeInto(*left, QStringLiteral("typed"));
        QVERIFY(left->isDirty());
        QWidget* at = left->webView();
        if (inFindBox) {
            // The right editor's box is fetched too, so the shortcut is tried with a Find box on
            // both sides and must still pick the left editor.
            right->searchBox();
            left->onSearchAction();
            ZSearchBox* box = left->searchBox();
            // The box is a separate window, and a field takes keyboard focus only once its window
            // is active. The wait and the retry below cover a window system that activates it with
            // a delay.
            QVERIFY(QTest::qWaitForWindowActive(box));
            at = box->searchField();
            at->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), at);
        }
        QTest::keyClick(at, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(leftSaves.count(), 1);
        QCOMPARE(rightSaves.count(), 0);
        QVERIFY(!left->isDirty());
        // This context limits the shortcut to the editor and its children. With a window-wide
        // context the two editors here would both claim Ctrl+S, and Qt reports such a key as
        // ambiguous instead of triggering either action.
        QCOMPARE(left->saveAction()->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    }

    // A text of 1000 characters is cut to exactly its first 500, while a shorter one comes back
    // whole. The short case is trimmed before comparing because white space around it is not part
    // of the promise. No window is needed: the digest works on an editor that was never shown.
    void digestIs500Characters()
    {
        TolvarHtmlEditor editor;
        const QString text(1000, QLatin1Char('x'));
        editor.loadHtml(QStringLiteral("<p>%1</p>").arg(text), QUrl());
        QCOMPARE(editor.htmlDigestString(), QString(500, QLatin1Char('x')));
        editor.loadHtml(QStringLiteral("<p>short</p>"), QUrl());
        QCOMPARE(editor.htmlDigestString().trimmed(), QStringLiteral("short"));
    }

    // Each row pairs a piece of markup with a CSS selector that must match nothing once the body
    // is loaded. The selector names an element where the whole element has to go and an attribute
    // where only that attribute must.
    void activeContentIsRemoved_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("selector");
        // Most rows set window.hit when they run, so one variable answers for all of them. Rows
        // inside a frame write parent.hit, which is the same variable seen from the frame.
        QTest::newRow("script") << "<script>window.hit=1;</script>" << "script";
        QTest::newRow("onerror") << "<img id=t src='missing.png' onerror='window.hit=1'>" << "[onerror]";
        // The second handler is written in capitals because HTML attribute names ignore case, so a
        // comparison of exact spelling would let it through.
        QTest::newRow("onload body") << "<div id=t onmouseover='window.hit=1' ONCLICK='window.hit=1'>d</div>"
                                     << "[onmouseover], [onclick]";
        // The reference &#x09; decodes to a tab, and URL parsing drops tabs and leading blanks and
        // ignores case in the scheme. The browser would therefore still read this link as
        // javascript:, although the text does not start with that word.
        QTest::newRow("javascript href") << "<a id=t href=' JaVa&#x09;Script:window.hit=1'>l</a>"
                                         << "a[href]";
        QTest::newRow("svg script") << "<svg><script>window.hit=1;</script></svg>" << "script";
        QTest::newRow("object") << "<object data='x.swf'><param name=a value=b></object>" << "object";
        QTest::newRow("embed") << "<embed src='x.swf'>" << "embed";
        QTest::newRow("iframe") << "<iframe src='javascript:parent.hit=1'></iframe>" << "iframe";
        QTest::newRow("iframe srcdoc") << "<iframe srcdoc='<script>parent.hit=1</script>'></iframe>"
                                       << "iframe";
        // Only the action has to go; the selector says nothing about the form element itself.
        QTest::newRow("form action") << "<form action='javascript:window.hit=1'><input></form>"
                                     << "form[action]";
    }

    void activeContentIsRemoved()
    {
        QFETCH(QString, body);
        QFETCH(QString, selector);
        TolvarHtmlEditor editor;
        editor.resize(600, 400);
        editor.show();
        // The base is the temporary folder, where missing.png does not exist. The picture
        // therefore fails to load, which is what would fire a surviving onerror handler.
        editor.loadHtml(QStringLiteral("<html><body><p>keep me</p>%1</body></html>").arg(body),
                        QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
        // The live DOM is searched, not the saved text, since what the page holds is what could
        // run.
        QWebElement doc = editor.webView()->page()->mainFrame()->documentElement();
        QCOMPARE(doc.findAll(selector).count(), 0);
        QVERIFY(editor.htmlString().contains(QStringLiteral("keep me")));
        // Give anything left a chance to run, and let events reach elements.
        QTest::mouseMove(editor.webView(), QPoint(20, 40));
        // The press lands near the top of the page, where the short test body lies, so handlers
        // for mouse events would get one.
        QTest::mouseClick(editor.webView(), Qt::LeftButton, {}, QPoint(20, 40));
        QTest::qWait(100);
        // Tests the type, so a handler that stored a falsy value would still be noticed.
        QCOMPARE(js(editor, QStringLiteral("typeof window.hit")).toString(), QStringLiteral("undefined"));
        // The editor's own scripts still run.
        QCOMPARE(js(editor, QStringLiteral("1+1")).toInt(), 2);
    }

    void nestedAttackNeverRuns_data()
    {
        // The depth is the number of div elements wrapped around the markup. The larger values
        // push it far behind the start of the body.
        QTest::addColumn<int>("depth");
        QTest::newRow("100") << 100;
        QTest::newRow("10,000") << 10000;
        QTest::newRow("50,000") << 50000;
    }

    // The attack nested deep inside the body, where the page's parser
    // would meet it only after it has yielded: nothing of it runs, ordinary
    // content around it shows.
    void nestedAttackNeverRuns()
    {
        QFETCH(int, depth);
        // A real picture beside the dangerous markup makes sure the cleaning does not also strip
        // what a note may contain.
        QFile picture(m_dir.filePath(QStringLiteral("shown.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(pngBytes(Qt::red, 14, 7));
        picture.close();

        // The ids mark ordinary elements ahead of the nesting: bold text, a link, a table cell and
        // a picture. Each is looked up again at the end.
        QString html = QStringLiteral("<html><body><p><b id=b>bold</b> <a id=l href='http://example.invalid/'>link</a></p>"
                                      "<table><tr><td id=c>cell</td></tr></table><img id=p src='shown.png'>");
        html += QStringLiteral("<div>").repeated(depth);
        // Every road stores its own number, so reading window.hit while debugging a failure tells
        // which of them ran.
        html += QStringLiteral(
            "<script>window.hit=1</script><svg><script>window.hit=2</script></svg>"
            "<img src='missing.png' onerror='window.hit=3'><svg onload='window.hit=4'></svg>"
            "<body onload='window.hit=5'><iframe src='javascript:parent.hit=6'></iframe>"
            "<details open ontoggle='window.hit=7'><summary>s</summary></details>"
            "<input autofocus onfocus='window.hit=8'><a id=j href='javascript:window.hit=9'>js</a>"
            "<svg><a id=s xlink:href='javascript:window.hit=10'><text>t</text></a></svg>"
            "<object data='javascript:window.hit=11'></object><p>inside</p>");
        html += QStringLiteral("</div>").repeated(depth);
        html += QStringLiteral("</body></html>");

        TolvarHtmlEditor editor;
        showLoaded(editor, html, QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
        // Polls until the picture has its width of 14, so the page is up and its resources are
        // arriving before input is sent.
        QTRY_COMPARE(js(editor, QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 14);
        QTest::mouseClick(editor.webView(), Qt::LeftButton, {}, QPoint(20, 20));
        // Error events and deferred scripts come later than the load call, so the event loop gets
        // time before their absence is checked.
        QTest::qWait(200);
        QCOMPARE(js(editor, QStringLiteral("typeof window.hit")).toString(), QStringLiteral("undefined"));
        // Nothing left that could still run.
        QCOMPARE(js(editor, QStringLiteral("document.querySelectorAll('script,iframe,object,embed').length")).toInt(), 0);
        // Walks all elements and counts attributes that could still run: names starting with "on",
        // and values that start with javascript: once characters up to the blank are removed and
        // case is folded. For example, " JaVa" plus a tab plus "Script:x" becomes "javascript:x"
        // and is counted. The doubled backslashes let the regular expression reach the script
        // intact.
        QCOMPARE(js(editor, QStringLiteral(
                                "(function(){var n=0,all=document.getElementsByTagName('*');"
                                "for(var i=0;i<all.length;i++){var a=all[i].attributes;for(var j=0;j<a.length;j++){"
                                "var k=a[j].name.toLowerCase(),v=a[j].value.replace(/[\\x00-\\x20]/g,'').toLowerCase();"
                                "if(k.indexOf('on')==0||v.indexOf('javascript:')==0)n++;}}return n;})()"))
                     .toInt(),
                 0);
        QVERIFY(editor.htmlString().contains(QStringLiteral("inside")));
        // Ordinary content shows as it was.
        QCOMPARE(js(editor, QStringLiteral("document.getElementById('b').tagName")).toString(), QStringLiteral("B"));
        QCOMPARE(js(editor, QStringLiteral("document.getElementById('c').tagName")).toString(), QStringLiteral("TD"));
        QCOMPARE(js(editor, QStringLiteral("document.getElementById('l').href")).toString(),
                 QStringLiteral("http://example.invalid/"));
        // The editor's own scripts run.
        QCOMPARE(js(editor, QStringLiteral("1+1")).toInt(), 2);
    }

    // A page asks the network only for pictures and style sheets; frames,
    // objects, prefetching, scripts, media and a base that would send
    // relative pictures away never reach the page.
    void onlyPicturesAndStyleSheetsAreFetched()
    {
        // A local server records each request, so the test sees what the page really asked for and
        // not just what its markup looks like.
        ZFakeHttpServer server;
        QVERIFY(server.start());
        const QByteArray png = pngBytes(Qt::green, 5, 5);
        // Any path gets a successful answer by its ending. An unwanted request therefore completes
        // and is recorded, and documents that would lead to more requests are really delivered.
        server.setFallback([png](const ZFakeHttpRequest& request) {
            if (request.path.endsWith(QLatin1String(".png")))
                return ZFakeHttpResponse::ok(png, "image/png");
            if (request.path.endsWith(QLatin1String(".css")))
                return ZFakeHttpResponse::ok("p { color: red }", "text/css");
            return ZFakeHttpResponse::ok("<p>document</p>", "text/html");
        });
        const QString u = server.url().toString();
        // U/ is a placeholder for the server address and is replaced throughout at the end, since
        // the port is known only at run time.
        const QString html = QStringLiteral(
            "<html><head><link rel=stylesheet href='U/sheet.css'><link rel=prefetch href='U/prefetch.html'>"
            "<link rel=next href='U/next.html'><link rel=icon href='U/icon.png'><base href='U/base/'>"
            "<style>@import url(U/import.css); body { background: url(U/bg.png) }</style></head>"
            "<body><img id=p src='U/img.png'><img src='relative.png'><input type=image src='U/input.png'>"
            "<iframe src='U/frame.html'></iframe><object data='U/object.html'></object><embed src='U/embed.swf'>"
            "<video src='U/video.mp4' poster='U/poster.png'></video><audio src='U/audio.mp3'></audio>"
            "<script src='U/script.js'></script><a ping='U/ping' href='U/link.html'>l</a>"
            "<svg><image xlink:href='U/svgimage.png' width='5' height='5'/></svg>"
            "<form action='U/form'><input name=q value=1></form><meta http-equiv=refresh content='0;url=U/refresh'>"
            "</body></html>").replace(QLatin1String("U/"), u + QLatin1Char('/'));

        TolvarHtmlEditor editor;
        showLoaded(editor, html, QUrl(QStringLiteral("note://host/root/notes/u.znf/")));
        QTRY_COMPARE(js(editor, QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 5);
        // The picture and the linked style sheet are the two requests that must happen; after them
        // the page is known to be fetching.
        QTRY_VERIFY(!server.requestsTo(QStringLiteral("/sheet.css")).isEmpty());
        // There is no event to wait for when nothing should happen, so a fixed pause gives late
        // requests their chance to show up.
        QTest::qWait(300);
        // An upper bound: a listed path may be requested, any other fails the test. Had the base
        // element survived, relative.png would be asked for below /base/ and be caught here.
        const QSet<QString> allowed{"/sheet.css", "/import.css", "/bg.png", "/img.png", "/svgimage.png"};
        for (const ZFakeHttpRequest& request : server.requests()) {
            QVERIFY2(allowed.contains(request.path), qPrintable(request.path));
            // Anything but GET fails, which would expose a submitted form or a link ping.
            QCOMPARE(request.method, QByteArray("GET"));
        }
    }

    // Two ways for a body to lead the page elsewhere are tried: a refresh after zero seconds and a
    // form that is submitted. The target is a real, readable file in the base folder, so a
    // navigation that got through would succeed and show its text.
    void bodyCannotReplaceThePage()
    {
        const QString other = m_dir.filePath(QStringLiteral("other.html"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>another page</p>");
        file.close();
        TolvarHtmlEditor editor;
        showLoaded(editor,
                   QStringLiteral("<meta http-equiv='refresh' content='0;url=%1'><p>keep me</p>"
                                  "<form id=f action='%1'><input></form>")
                       .arg(QUrl::fromLocalFile(other).toString()),
                   QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
        // Submitted by script, so the attempt does not depend on where the form is drawn.
        js(editor, QStringLiteral("document.getElementById('f').submit()"));
        QTest::qWait(300);
        QVERIFY(editor.htmlString().contains(QStringLiteral("keep me")));
        QVERIFY(!editor.htmlString().contains(QStringLiteral("another page")));
        // What the editor shows itself still replaces the page.
        editor.loadHtml(QStringLiteral("<p>next note</p>"), QUrl());
        QVERIFY(editor.htmlString().contains(QStringLiteral("next note")));
    }

    void notePicturesStillShow()
    {
        // The fake manager keeps its files in a table shared by the process, keyed by the path of
        // the note: address. "pic.png" against the base below resolves to exactly this key.
        FakeNoteManager::files().insert(QStringLiteral("/root/notes/u.znf/pic.png"), pngBytes(Qt::blue, 30, 20));
        // The record is shared too, so it is emptied to make the check at the end speak for this
        // editor only.
        FakeNoteManager::requested().clear();
        // The factory must be in place before the editor is built, because the view asks for its
        // network manager while it is constructed.
        ZWebView::setNetworkAccessManagerFactory(
            [](QNetworkAccessManager* current, QObject* parent) { return new FakeNoteManager(current, parent); });
        TolvarHtmlEditor editor;
        // Reset directly after construction, so this editor keeps the fake manager and later ones
        // get the usual one, even if a check below fails.
        ZWebView::setNetworkAccessManagerFactory({});
        editor.resize(600, 400);
        editor.show();
        editor.loadHtml(QStringLiteral("<p>pic</p><img id=p src='pic.png'>"),
                        QUrl(QStringLiteral("note://host/root/notes/u.znf/")));
        QTRY_COMPARE(js(editor, QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 30);
        QVERIFY(FakeNoteManager::requested().contains(QStringLiteral("/root/notes/u.znf/pic.png")));
    }

    // The counterpart for a page whose base is a folder on disk: the relative name is resolved
    // against it and read from there.
    void filePicturesStillShow()
    {
        QFile file(m_dir.filePath(QStringLiteral("local.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::green, 12, 9));
        file.close();
        TolvarHtmlEditor editor;
        editor.resize(600, 400);
        editor.show();
        editor.loadHtml(QStringLiteral("<img id=p src='local.png'>"),
                        QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
        QTRY_COMPARE(js(editor, QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 12);
    }

    // "Just Link to" keeps a picture's absolute path: the page shows it for
    // a note of a store (note: base) and for a single-note file (file: base).
    void linkedLocalPicturesShow_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("note of a store") << "note://tolvarnote/root/notes/u.znf/";
        QTest::newRow("single-note file") << "<file>";
    }

    void linkedLocalPicturesShow()
    {
        QFETCH(QString, base);
        // The blank in the folder name is deliberate: the path goes into the src attribute
        // unencoded and must still be found.
        const QString folder = m_dir.filePath(QStringLiteral("linked pics"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/photo.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::red, 17, 11));
        file.close();
        TolvarHtmlEditor editor;
        // The path is escaped for HTML because it stands inside a quoted attribute, where an
        // ampersand or quote would otherwise end or change it.
        showLoaded(editor, QStringLiteral("<p>linked</p><img id=p src='%1'>").arg(file.fileName().toHtmlEscaped()),
                   base == QLatin1String("<file>") ? QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/'))
                                                  : QUrl(base));
        QTRY_COMPARE(js(editor, QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 17);
        // The body keeps the link as it was written.
        QVERIFY(editor.htmlString().contains(file.fileName()));
    }

    // Each row gives a style string and the colour and image the editor should read from it; an
    // absent property gives an empty string.
    void displayStyleParsing_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("image");
        QTest::newRow("both") << "background-color:#ff0000;background-image:url(C:/pics/a.png)"
                              << "#ff0000" << "C:/pics/a.png";
        QTest::newRow("blank colour") << "background-color: #eef" << "#eef" << "";
        QTest::newRow("transparent") << "background-color: transparent" << "transparent" << "";
        // Only the property name and its colon are removed, the rest is kept. The blank after the
        // brace, the one before the colon and the one after it remain, which makes the three
        // blanks in the expected text.
        QTest::newRow("selector kept") << "QTextEdit{ background-color : transparent" << "QTextEdit{   transparent"
                                       << "";
        // Of two background colours the last counts, as in CSS, and the plain color between them
        // must not be taken for a background.
        QTest::newRow("later wins") << "background-color:red;color:blue;background-color:#00ff00"
                                    << "#00ff00" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    void displayStyleParsing()
    {
        QFETCH(QString, style);
        QFETCH(QString, colour);
        QFETCH(QString, image);
        TolvarHtmlEditor editor;
        editor.setDisplayStyle(style);
        // The style comes back character for character; reading the parts out of it does not
        // normalise it.
        QCOMPARE(editor.displayStyle(), style);
        QCOMPARE(editor.backgroundColor(), colour);
        QCOMPARE(editor.backgroundImage(), image);
    }

    // When `painted` is false, `expected` is a colour that must not appear. Red serves for that
    // because nothing else in these rows would draw it.
    void displayStylePaintsBackground_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<bool>("painted");
        QTest::newRow("colour") << "background-color:#ff0000" << QColor(255, 0, 0) << true;
        // The %1 is filled with the path of a blue picture inside the test. Blue as the result
        // shows that the image covers the red colour.
        QTest::newRow("image wins") << "background-color:#ff0000;background-image:url(%1)" << QColor(0, 0, 255)
                                    << true;
        QTest::newRow("transparent") << "background-color: transparent" << QColor(255, 0, 0) << false;
        QTest::newRow("empty") << "" << QColor(255, 0, 0) << false;
    }

    void displayStylePaintsBackground()
    {
        QFETCH(QString, style);
        QFETCH(QColor, expected);
        QFETCH(bool, painted);
        const QString image = m_dir.filePath(QStringLiteral("bg.png"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(Qt::blue));
        file.close();

        TolvarHtmlEditor editor;
        editor.resize(640, 360);
        editor.loadHtml(QStringLiteral("<p>over the background</p>"), QUrl());
        // arg is called only on a style that has the marker, since Qt warns when there is no place
        // to put the argument.
        editor.setDisplayStyle(style.contains(QLatin1String("%1")) ? style.arg(image) : style);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QImage shot = editor.grab().toImage();
        // The point lies 60 pixels below the middle of the view, away from the one line of text at
        // its top, so it samples pure background.
        const QPoint inView = editor.webView()->geometry().center() + QPoint(0, 60);
        const QColor sample = shot.pixelColor(inView);
        // For a style without a background it is enough that the red is absent; the exact colour
        // is left open because it depends on the surroundings.
        if (painted)
            QCOMPARE(sample.rgb(), expected.rgb());
        else
            QVERIFY2(sample.rgb() != expected.rgb(), qPrintable(sample.name()));
    }

    // One editor is smaller than the thumbnail and one larger, so the picture has to be scaled in
    // both directions.
    void thumbnailIs400x300_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(300, 200);
        QTest::newRow("large") << QSize(1000, 800);
    }

    void thumbnailIs400x300()
    {
        QFETCH(QSize, size);
        TolvarHtmlEditor editor;
        editor.resize(size);
        editor.show();
        editor.loadHtml(QStringLiteral("<p>thumb</p>"), QUrl());
        editor.setDisplayStyle(QStringLiteral("background-color:#00ff00"));
        const QString path = m_dir.filePath(QStringLiteral("thumb.png"));
        // Both rows write the same name. Removing the old file keeps a failed save from passing on
        // the picture left by the row before.
        QFile::remove(path);
        editor.saveThumbnail(path);
        QImage thumb(path);
        QCOMPARE(thumb.size(), QSize(400, 300));
        // A point near the bottom edge: the style's green must reach down there even though the
        // text covers only the top.
        QCOMPARE(thumb.pixelColor(200, 280).rgb(), QColor(0, 255, 0).rgb());
        // Nothing undefined at the bottom right strip.
        QCOMPARE(thumb.pixelColor(399, 299).alpha(), 255);
    }

    // A link stands where the note's preview goes (the store's thumbnails
    // folder): the preview takes the link's place; what the link leads to
    // is neither made nor written.
    void thumbnailNeverWrittenThroughALink_data()
    {
        ZPlantedLink::addRows();
    }

    void thumbnailNeverWrittenThroughALink()
    {
        QFETCH(bool, toFile);
        // The number in both names keeps the rows apart, so a link planted for one is not in the
        // way of the other.
        const QString path = m_dir.filePath(QStringLiteral("linked-thumb-%1.png").arg(int(toFile)));
        const ZPlantedLink link(path, m_dir.filePath(QStringLiteral("users-picture-%1.png").arg(int(toFile))), toFile,
                                "the user's own picture");
        QVERIFY(link.plant());
        TolvarHtmlEditor editor;
        editor.resize(300, 200);
        editor.show();
        editor.loadHtml(QStringLiteral("<p>thumb</p>"), QUrl());
        editor.saveThumbnail(path);
        // isSymLink looks at the path itself and not at what it leads to, so this holds only if
        // the link was replaced by a real file.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(QImage(path).size(), QSize(400, 300));
        // Checked last, after the thumbnail has been read back, so that it covers everything
        // saveThumbnail did.
        link.checkOutsideUntouched();
    }

    // A successful loadFile ties the editor to that file: from then on a save writes there and the
    // owner signal stays silent. A file that does not exist makes loadFile return false.
    void fileModeSaves()
    {
        const QString path = m_dir.filePath(QStringLiteral("page.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><p>on disk</p></body></html>");
        file.close();

        TolvarHtmlEditor editor;
        editor.resize(600, 400);
        editor.show();
        QVERIFY(!editor.loadFile(m_dir.filePath(QStringLiteral("missing.html"))));
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QVERIFY(editor.loadFile(path));
        QCOMPARE(editor.currentFileName(), path);
        // Only the last report is checked: however often the flag changes during a load, it has to
        // end as clean.
        QCOMPARE(dirty.last().at(0).toBool(), false);
        QVERIFY(editor.htmlString().contains(QStringLiteral("on disk")));

        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        typeInto(editor, QStringLiteral("more"));
        QVERIFY(editor.isDirty());
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 0);
        // Reads the file back from disk, so the check does not rest on what the editor believes it
        // wrote.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("more")));
        file.close();
        QVERIFY(!editor.isDirty());
    }

    // A write that cannot open its file, and one whose bytes find no room
    // on the disk (they sit in the file's buffer until it is flushed).
    void failedWriteKeepsDirty_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "no/such/folder/page.htm";
        // On Linux this device can be opened for writing, but storing bytes in it fails with "no
        // space left". The failure thus appears after the open succeeded.
        QTest::newRow("full disk") << "/dev/full";
    }

    void failedWriteKeepsDirty()
    {
        QFETCH(QString, target);
        // Only the absolute target is a device; the relative one is placed in the temporary folder
        // and needs no such check.
        if (QDir::isAbsolutePath(target) && !QFileInfo(target).isWritable())
            QSKIP("no writable full device here");
        TolvarHtmlEditor editor;
        showLoaded(editor, QStringLiteral("<p>x</p>"));
        // Setting the name alone is enough to make the next save go to a file, without loading
        // anything.
        editor.setCurrentFileName(QDir::isAbsolutePath(target) ? target : m_dir.filePath(target));
        typeInto(editor, QStringLiteral("y"));
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        QVERIFY(!editor.fileSave());
        QVERIFY(editor.isDirty());
        // The flag must not drop to clean and come back; a listener would see that as a finished
        // save.
        QCOMPARE(dirty.count(), 0);
        // One message for each failed save, so the user is told once.
        QCOMPARE(status.count(), 1);
        QVERIFY(status.last().at(0).toString().startsWith(QStringLiteral("Could not save")));
    }

    // No file may grow past 64 bytes while the save runs: the save fails and
    // says so, the file on disk stays byte for byte (not cut short), and the
    // edit stays until a save finds room. Save As onto it fails the same.
    void fullDiskKeepsOldFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("kept.html"));
        // Well over 64 bytes, so even writing the old page again would not fit within the limit.
        const QByteArray old("<html><body><p>old page, " + QByteArray(100, 'o') + "</p></body></html>");
        {
            // The inner block closes the file, which flushes it, before the editor loads the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), qint64(old.size()));
        }
        TolvarHtmlEditor editor;
        editor.resize(600, 400);
        editor.show();
        QVERIFY(editor.loadFile(path));
        typeInto(editor, QStringLiteral("more"));
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        {
            // The limit covers this block only; the save after it has to succeed. Both attempts
            // must stay inside.
            FileSizeLimit limit(64);
            QVERIFY(limit.ok());
            QVERIFY(!editor.fileSave());
            // The name already ends in .html, so nothing is completed and no overwrite question
            // comes between.
            m_dialogs.saveName = path;
            QVERIFY(!editor.fileSaveAs());
        }
        QCOMPARE(readAll(path), old);
        // Lists hidden files as well: a failed save may not leave a partial file beside the page
        // under a name that begins with "kept".
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
                 QStringList(QStringLiteral("kept.html")));
        QVERIFY(editor.isDirty());
        // Two attempts, two messages: one from the plain save and one from Save As.
        QCOMPARE(status.count(), 2);
        QVERIFY(status.first().at(0).toString().startsWith(QStringLiteral("Could not save")));

        // The edit survived both failures, so the same save works once there is room and writes
        // the typed word.
        QVERIFY(editor.fileSave());
        QVERIFY(!editor.isDirty());
        QVERIFY(readAll(path).contains("more"));
    }

    // A name starting with ":/" belongs to Qt's resource system, which is read-only, so such a
    // page has no file to write to. The save goes to the owner instead, just as if no name were
    // set.
    void resourceFileNameUsesOwner()
    {
        TolvarHtmlEditor editor;
        showLoaded(editor, QStringLiteral("<p>x</p>"));
        editor.setCurrentFileName(QStringLiteral(":/template.html"));
        typeInto(editor, QStringLiteral("y"));
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);
    }

    // The ending .htm is added unless the name already ends in .htm or .html in any case. "A.HTML"
    // stays as it is, while "c.txt" becomes "c.txt.htm", since another ending is kept and
    // extended.
    void saveAsNames_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "notes" << "notes.htm";
        QTest::newRow("upper html") << "A.HTML" << "A.HTML";
        QTest::newRow("htm") << "b.htm" << "b.htm";
        QTest::newRow("txt") << "c.txt" << "c.txt.htm";
    }

    void saveAsNames()
    {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        TolvarHtmlEditor editor;
        editor.loadHtml(QStringLiteral("<p>saved as</p>"), QUrl());
        m_dialogs.saveName = m_dir.filePath(answer);
        QVERIFY(editor.fileSaveAs());
        QFile file(m_dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("saved as"));
        QCOMPARE(m_dialogs.captions.last(), QStringLiteral("Save as..."));
    }

    // A name the editor completes (".htm", ".pdf") never replaces what has
    // that name without the user's "yes"; a "no" writes nothing.
    void completedNameAsks_data()
    {
        CompletedNameCase::addColumns();
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        // Read a row as: PDF or not, name typed, file already there, answer given, whether a
        // question is expected, whether the page is written. Here "notes" becomes "notes.htm",
        // which exists, so the user is asked and the "no" keeps the old file.
        QTest::newRow("save as, ending added, no") << false << "notes" << "notes.htm" << no << true << false;
        QTest::newRow("save as, ending added, yes") << false << "notes" << "notes.htm" << yes << true << true;
        // Closing the box gives neither yes nor no; only an explicit yes may overwrite.
        QTest::newRow("save as, ending added, box closed")
            << false << "notes" << "notes.htm" << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("save as, other ending, no") << false << "c.txt" << "c.txt.htm" << no << true << false;
        // The user typed the full name, so the editor adds nothing and asks nothing. The prepared
        // "no" would have blocked the save if it had asked.
        QTest::newRow("save as, ending typed") << false << "notes.htm" << "notes.htm" << no << false << true;
        QTest::newRow("pdf, ending added, no") << true << "paper" << "paper.pdf" << no << true << false;
        QTest::newRow("pdf, ending added, yes") << true << "paper" << "paper.pdf" << yes << true << true;
        QTest::newRow("pdf, nothing there") << true << "paper" << "" << no << false << true;
    }
    void completedNameAsks()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        // A folder of its own for each row, so a file written by one row is not the existing file
        // of the next.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(CompletedNameCase::placeOld(dir, existing));
        TolvarHtmlEditor editor;
        showLoaded(editor, QStringLiteral("<p>the page</p>"));
        // The page has to be whole before it is exported, or the outcome check could meet a
        // partial page.
        QTRY_VERIFY(!editor.isLoading());
        m_dialogs.saveName = dir.filePath(typed);
        m_dialogs.texts.clear();
        m_dialogs.warningAnswer = QMessageBox::StandardButton(answer);
        // The PDF call is judged only by the file it leaves, which the outcome check below reads;
        // Save As also reports success by its return value.
        if (pdf)
            editor.actfilePrintPdf();
        else
            QCOMPARE(editor.fileSaveAs(), written);
        // Back to the default, so a later test does not inherit a "yes".
        m_dialogs.warningAnswer = QMessageBox::Cancel;
        QCOMPARE(m_dialogs.texts.size(), asked ? 1 : 0);
        // The file to look at afterwards: the one placed beforehand, or, where nothing was placed,
        // the typed name with the ending the editor would add.
        const QString target = existing.isEmpty() ? dir.filePath(typed + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".htm")))
                                                  : dir.filePath(existing);
        if (asked)
            QVERIFY(m_dialogs.texts.first().startsWith(target + QStringLiteral(" already exists.")));
        // Gives an empty text when the file is as expected, otherwise a description that becomes
        // the failure message.
        const QString wrong = CompletedNameCase::outcome(target, written, pdf, "the page");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // For a note kept by an owner, Save As writes a copy and nothing more. The edit stays dirty,
    // since the owner has not received it, whether the copy succeeds, fails or is cancelled.
    void saveAsInOwnerModeKeepsEdits()
    {
        TolvarHtmlEditor editor;
        showLoaded(editor, QStringLiteral("<p>owner</p>"));
        typeInto(editor, QStringLiteral("z"));
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("copy.htm"));
        QVERIFY(editor.fileSaveAs());
        QVERIFY(editor.isDirty());
        // The folder does not exist, so the write itself fails; the empty name further down covers
        // the cancelled dialog.
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("no/such/copy.htm"));
        QVERIFY(!editor.fileSaveAs());
        QVERIFY(editor.isDirty());
        m_dialogs.saveName.clear();
        QVERIFY(!editor.fileSaveAs());
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        // The save still reaches the owner: the successful Save As did not tie the editor to the
        // copy.
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);
    }

    void contextMenuFollowsSelection()
    {
        TolvarHtmlEditor editor;
        editor.resize(600, 400);
        editor.show();
        // Without a menu set there is nothing to prepare, and the result is null.
        QVERIFY(!editor.prepareContextMenu());
        editor.loadHtml(QStringLiteral("<p>select me</p>"), QUrl());
        QMenu menu;
        // The editor puts its own six entries into the owner's menu first. What the owner adds
        // later comes after them, and the editor switches those extra entries by whether text is
        // selected.
        editor.setContextMenu(&menu);
        QCOMPARE(menu.actions().size(), 6);
        QCOMPARE(menu.actions().at(0), editor.webView()->page()->action(QWebPage::Cut));
        QCOMPARE(menu.actions().at(4)->text(), QStringLiteral("Search"));
        QAction* first = menu.addAction(QStringLiteral("Owner 1"));
        QAction* second = menu.addAction(QStringLiteral("Owner 2"));

        QCOMPARE(editor.prepareContextMenu(), &menu);
        QVERIFY(!first->isEnabled());
        QVERIFY(!second->isEnabled());

        editor.webView()->page()->triggerAction(QWebPage::SelectAll);
        QVERIFY(!editor.getSelectedText().isEmpty());
        // The entries are brought up to date in this call, so it has to come before each showing
        // of the menu.
        editor.prepareContextMenu();
        QVERIFY(first->isEnabled());
        QVERIFY(second->isEnabled());
    }

    void buttonsFollowPage()
    {
        TolvarHtmlEditor editor;
        editor.resize(900, 400);
        editor.show();
        editor.loadHtml(QStringLiteral("<p>some text</p>"), QUrl());
        // Finds a button by its tool tip, the one label the test can see. The result is null when
        // nothing matches, so a test checks the first lookup before using it.
        auto button = [&](const QString& tip) -> QToolButton* {
            for (QToolButton* b : editor.toolBar()->findChildren<QToolButton*>())
                if (b->toolTip() == tip)
                    return b;
            return nullptr;
        };
        QVERIFY(button(QStringLiteral("Copy")));
        QVERIFY(!button(QStringLiteral("Copy"))->isEnabled());
        // The page's own action reports the changed selection, and the buttons have to follow
        // without any call to the editor.
        editor.webView()->page()->triggerAction(QWebPage::SelectAll);
        QVERIFY(button(QStringLiteral("Copy"))->isEnabled());
        QVERIFY(button(QStringLiteral("Cut"))->isEnabled());

        typeInto(editor, QStringLiteral("a"));
        QVERIFY(button(QStringLiteral("Undo"))->isEnabled());

        // Switches off the tool bar's editing controls, the font box included.
        editor.enableAction(false);
        QVERIFY(!button(QStringLiteral("Bold"))->isEnabled());
        QVERIFY(!editor.toolBar()->findChild<QFontComboBox*>()->isEnabled());
        editor.enableAction(true);
        QVERIFY(button(QStringLiteral("Bold"))->isEnabled());
        // After switching on again, Undo is enabled because there is typing to undo.
        QVERIFY(button(QStringLiteral("Undo"))->isEnabled());
    }

    void toolBarLayout()
    {
        TolvarHtmlEditor editor;
        const QList<QWidget*> entries = editor.toolBar()->mainWidgets();
        // A change to the tool bar has to be carried over to this count and to the positions
        // checked below.
        QCOMPARE(entries.size(), 32);
        QCOMPARE(entries.first()->toolTip(), QStringLiteral("Undo"));
        QCOMPARE(entries.at(6)->toolTip(), QStringLiteral("Font Famliy"));
        QCOMPARE(entries.at(6)->width(), 100);
        QCOMPARE(entries.last()->toolTip(), QStringLiteral("Export PDF Format"));
        for (QWidget* w : entries)
            QVERIFY(w->maximumWidth() <= 100);

        // Filled from its model at each opening; rows keep their numbers.
        ZMenuView* sizes = editor.fontSizeMenu();
        QVERIFY(sizes->isEmpty());
        // Emitted by hand because no menu is opened here; this signal is what fills it.
        emit sizes->aboutToShow();
        QCOMPARE(sizes->actions().size(), 7);
        QCOMPARE(sizes->actions().first()->text(), QStringLiteral("1:xx-small"));
        QCOMPARE(sizes->actions().last()->text(), QStringLiteral("7:xx-large"));
        // The index for the third entry has row 2, so a handler can get from the chosen action
        // back to the model row.
        QCOMPARE(sizes->indexForAction(sizes->actions().at(2)).row(), 2);
        QCOMPARE(editor.insertMenu()->actions().size(), 5);
        QCOMPARE(editor.getFontStyle(), QString());
        // Setting a style leaves the reported one empty, and the test pins that behaviour.
        editor.setFontStyle(QStringLiteral("Sans,10"));
        QCOMPARE(editor.getFontStyle(), QString());
    }

    void themeStyleSheet()
    {
        // The layout the editor looks for: themes, then a folder with the theme's name, then
        // webview.css.
        QDir(m_dir.path()).mkpath(QStringLiteral("themes/plain"));
        QFile css(m_dir.filePath(QStringLiteral("themes/plain/webview.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("body { color: red; }");
        css.close();
        const QString ini = ZAppSettings::settingsFilePath();
        {
            // The inner block matters: QSettings writes its changes to the file at the latest when
            // it is destroyed, so the value is on disk before the editor is built.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/app.theme"), QStringLiteral("plain"));
        }
        {
            // The style sheet is chosen during construction, so each setting needs a new editor.
            TolvarHtmlEditor editor;
            QCOMPARE(editor.webView()->settings()->userStyleSheetUrl(),
                     QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("themes/plain/webview.css"))));
        }
        {
            // No folder exists for this name, so the view gets no user style sheet. The setting
            // stays for the tests that follow, which therefore run without one.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/app.theme"), QStringLiteral("unknown"));
        }
        TolvarHtmlEditor editor;
        QVERIFY(editor.webView()->settings()->userStyleSheetUrl().isEmpty());
    }


    // No key types a control character into the note: Escape (and any key
    // whose text is one) at the end of a line, then Ctrl+S, saves a body
    // without it; the editing keys whose text is a control still edit.
    void keysTypeNoControlCharacters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // An empty text means the key is sent as QTest makes it; the other rows send an event with
        // exactly the text given.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString();
        QTest::newRow("Escape, text given") << int(Qt::Key_Escape) << QStringLiteral("\x1b");
        QTest::newRow("bell") << int(Qt::Key_unknown) << QStringLiteral("\x07");
        QTest::newRow("C1 control") << int(Qt::Key_unknown) << QString(QChar(0x85));
        // The literal is split on purpose: a hex escape takes as many hex digits as follow, so
        // "\x07b" would be the single character 0x7b, a brace, instead of a bell and a "b".
        QTest::newRow("text with a control inside") << int(Qt::Key_unknown) << QStringLiteral("a\x07" "b");
    }

    void keysTypeNoControlCharacters()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        TolvarHtmlEditor editor;
        showLoaded(editor, QStringLiteral("<p>first line</p>"));
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        typeInto(editor, QStringLiteral(" end"));
        if (text.isEmpty()) {
            QTest::keyClick(editor.webView(), Qt::Key(key));
        } else {
            // Built by hand because keyClick derives the text from the key and would not carry
            // these controls.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(editor.webView(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(editor.webView(), &release);
        }
        // Delete and Backspace still delete, Return still breaks the line.
        QTest::keyClicks(editor.webView(), QStringLiteral("xyz"));
        // With "xyz" typed, Left puts the caret before the z, Delete removes the z and Backspace
        // the y, which leaves "x". Return and "next" then follow on a new line.
        QTest::keyClick(editor.webView(), Qt::Key_Left);
        QTest::keyClick(editor.webView(), Qt::Key_Delete);
        QTest::keyClick(editor.webView(), Qt::Key_Backspace);
        QTest::keyClick(editor.webView(), Qt::Key_Return);
        QTest::keyClicks(editor.webView(), QStringLiteral("next"));
        const QString saved = savedByCtrlS(editor);
        QVERIFY2(controlsIn(saved).isEmpty(), qPrintable(controlsIn(saved)));
        const QString shown = editor.webView()->page()->mainFrame()->toPlainText();
        // The optional "ab" is for the row with a control inside its text: its letters may be
        // typed or the whole text dropped, but the bell may not appear.
        QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("^first line end(ab)?x\\n+next\\s*$"))),
                 qPrintable(shown));
    }

    // Ctrl+B, Ctrl+I and Ctrl+U in the page do what the tool bar buttons do:
    // the words typed after them come out formatted in the saved body.
    void formattingKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("tag");
        // The expected tags are the short ones, so a save that expressed the format as a styled
        // span would fail.
        QTest::newRow("bold") << QKeySequence(QKeySequence::Bold) << "b";
        QTest::newRow("italic") << QKeySequence(QKeySequence::Italic) << "i";
        QTest::newRow("underline") << QKeySequence(QKeySequence::Underline) << "u";
    }

    void formattingKeys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, tag);
        TolvarHtmlEditor editor;
        showLoaded(editor, QStringLiteral("<p>plain</p>"));
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The blank separates the old word from the new one, so the format can begin at the new
        // word.
        typeInto(editor, QStringLiteral(" "));
        // The first key of the sequence holds key and modifiers in one integer. Ctrl+B is
        // 0x04000042: clearing the modifier bits leaves 0x42, the key B, and keeping only them
        // leaves 0x04000000, the Ctrl modifier.
        const int combined = key[0];
        QTest::keyClick(editor.webView(), Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        QTest::keyClicks(editor.webView(), QStringLiteral("formatted"));
        const QString saved = savedByCtrlS(editor);
        QVERIFY2(saved.contains(QStringLiteral("<%1>formatted</%1>").arg(tag)), qPrintable(saved));
        QVERIFY(saved.contains(QLatin1String("plain")));
        // The same key again ends the format.
        QTest::keyClick(editor.webView(), Qt::Key(combined & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        // Typed without moving the caret, so the word starts exactly where the format was switched
        // off and has to follow the closing tag.
        QTest::keyClicks(editor.webView(), QStringLiteral("after"));
        QVERIFY2(savedByCtrlS(editor).contains(QStringLiteral("</%1>after").arg(tag)), qPrintable(editor.htmlString()));
    }

    // HTML parsers drop a line break right after <pre> (and <textarea>):
    // a block that starts with empty lines keeps them through any number of
    // loads and saves, and a saved body comes back the same.
    void preKeepsLeadingLineBreaks_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        // `text` is what the element holds after parsing: the first break after the tag is
        // dropped, so one break gives none and two give one.
        QTest::newRow("break after the tag only") << "<pre>\nline</pre>" << "line";
        QTest::newRow("one empty line") << "<pre>\n\nline</pre>" << "\nline";
        QTest::newRow("two empty lines") << "<pre>\n\n\nline\n</pre>" << "\n\nline\n";
        QTest::newRow("attributes, nested") << "<div><pre class=\"code\" title=\"a>b\">\n\n  x</pre></div>"
                                            << "\n  x";
        QTest::newRow("no break") << "<pre>line\n\n</pre>" << "line\n\n";
    }

    void preKeepsLeadingLineBreaks()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        TolvarHtmlEditor editor;
        const QString script = QStringLiteral("document.querySelector('pre').textContent");
        editor.loadHtml(body, QUrl());
        QCOMPARE(js(editor, script).toString(), text);
        QString saved = editor.htmlString();
        // Three rounds, because one lost break each time would add up. If the body were saved with
        // the text just as it stands, "\nline" would come back as "line" after the first round.
        for (int round = 0; round < 3; ++round) {
            editor.loadHtml(saved, QUrl());
            QCOMPARE(js(editor, script).toString(), text);
            const QString again = editor.htmlString();
            // Saving is stable: what was saved and loaded again is saved in the same form, so a
            // note does not change by being opened.
            QCOMPARE(again, saved);
            saved = again;
        }
    }

    // Edits that reach a page still loading: keys typed, input method text,
    // the owner's paste, an insert command, the tool bar's Paste. Nothing is taken from the page
    // meanwhile; a save asked for waits for the load and then writes the
    // whole page with the edit.
    void editsWaitForTheLoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pending");
        QTest::newRow("typed") << "typed" << "qw" << true;
        QTest::newRow("input method") << "composed" << "composed words" << true;
        QTest::newRow("owner paste") << "paste" << "pasted words" << true;
        QTest::newRow("insert command") << "insert" << "inserted words" << true;
        // This road alone does not mark the editor dirty while it waits; the edit counts only once
        // it has reached the page.
        QTest::newRow("tool bar paste") << "clipboard" << "clipped words" << false;
    }

    void editsWaitForTheLoad()
    {
        QFETCH(QString, road);
        QFETCH(QString, text);
        QFETCH(bool, pending);
        const ParsingPage page;
        QScopedPointer<TolvarHtmlEditor> editor(page.editor());
        int note = 0;
        editor->setUserData(&note);
        QStringList stored;
        // The list records each request, so a save carried out twice would show as two entries.
        connect(editor.data(), &TolvarEditorAbs::onSaveReq, this, [&](void*) { stored << editor->htmlString(); });
        QVERIFY(page.loadInto(*editor));

        // The end is that of the part parsed so far, since the rest of the body is not in the page
        // yet.
        caretToEnd(*editor);
        if (road == QLatin1String("typed")) {
            QTest::keyClicks(editor->webView(), text);
        } else if (road == QLatin1String("composed")) {
            // Text from an input method comes as a commit string and not as key presses, so it
            // reaches the view by a different event.
            QInputMethodEvent composed;
            composed.setCommitString(text);
            QApplication::sendEvent(editor->webView(), &composed);
        } else if (road == QLatin1String("paste")) {
            editor->pasteText(text);
        } else if (road == QLatin1String("insert")) {
            editor->execCommand(QStringLiteral("insertHTML"), QStringLiteral("<b>%1</b>").arg(text));
        } else {
            QApplication::clipboard()->setText(text);
            // Triggers the page's own action, the one the tool bar's Paste stands for, and not the
            // editor's paste call.
            editor->webView()->page()->action(QWebPage::Paste)->trigger();
        }
        QCOMPARE(editor->isDirty(), pending);
        // False means only that nothing was stored yet. When an edit is pending, the request
        // itself is remembered and carried out after the load.
        QVERIFY(!editor->fileSave());
        QTest::keyClick(editor->webView(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(stored.isEmpty());
        QVERIFY(editor->isLoading());
        // While loading, the editor answers with the whole body it was given and not with the part
        // in the page, so a reader does not get a cut-off note. The waiting edit is not in it yet.
        QVERIFY(editor->htmlString().contains(QLatin1String("last part")));
        QVERIFY(!editor->htmlString().contains(text));

        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), kParseMs);
        // Nothing was dirty when this road asked for a save, so none was remembered. The edit has
        // arrived by now, and an ordinary save stores it.
        if (!pending) {
            QVERIFY(stored.isEmpty());
            QVERIFY(editor->isDirty());
            QVERIFY(editor->fileSave());
        }
        // fileSave and Ctrl+S both asked during the load, yet the owner is asked once.
        QCOMPARE(stored.size(), 1);
        QVERIFY2(stored.last().contains(text), qPrintable(stored.last()));
        QVERIFY(stored.last().contains(QLatin1String("first part")));
        QVERIFY(stored.last().contains(QLatin1String("last part")));
        QVERIFY(!editor->isDirty());
    }

    // Keys, pastes and commands made while the page loads reach it in the
    // order they were made.
    void heldEditsKeepTheirOrder()
    {
        const ParsingPage page;
        QScopedPointer<TolvarHtmlEditor> editor(page.editor());
        QVERIFY(page.loadInto(*editor));
        typeInto(*editor, QStringLiteral("ab"));
        editor->pasteText(QStringLiteral("P"));
        QTest::keyClicks(editor->webView(), QStringLiteral("cd"));
        editor->execCommand(QStringLiteral("insertText"), QStringLiteral("I"));
        // Sensitive to order: if commands were replayed before or after all the keys, this
        // Backspace would remove some other character.
        QTest::keyClick(editor->webView(), Qt::Key_Backspace);
        QTest::keyClicks(editor->webView(), QStringLiteral("e"));
        // Still absent from the page, which shows that the edits were held and not merely slow to
        // appear.
        QVERIFY(!editor->webView()->page()->mainFrame()->toPlainText().contains(QLatin1String("ab")));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), kParseMs);
        QVERIFY2(editor->webView()->page()->mainFrame()->toPlainText().contains(QLatin1String("abPcde")),
                 qPrintable(editor->webView()->page()->mainFrame()->toPlainText()));
    }

    // A click made while the page loads waits with the keys: keys typed
    // before it land where the caret was then, keys typed after it where
    // the click put the caret.
    void heldClickKeepsItsPlace()
    {
        const ParsingPage page;
        QScopedPointer<TolvarHtmlEditor> editor(page.editor());
        QVERIFY(page.loadInto(*editor));
        typeInto(*editor, QStringLiteral("ab"));
        // The point lies at the top of the page, in the first lines of text, far from the caret at
        // the end.
        QTest::mouseClick(editor->webView(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
        QTest::keyClicks(editor->webView(), QStringLiteral("cd"));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), kParseMs);
        const QString text = editor->webView()->page()->mainFrame()->toPlainText();
        // "abcd" in one piece would mean the click had no effect between the two words.
        QVERIFY2(!text.contains(QLatin1String("abcd")), qPrintable(text.left(200)));
        QVERIFY(text.indexOf(QLatin1String("ab")) >= 0);
        QVERIFY(text.indexOf(QLatin1String("cd")) >= 0);
        // The second word belongs near the top, where the click was, and so comes before the first
        // one, which was typed at the end.
        QVERIFY(text.indexOf(QLatin1String("cd")) < text.indexOf(QLatin1String("ab")));
    }

    // A page given another body while it loads: what was held for the first
    // (keys, a table insert, a page action) never reaches the second, and no
    // save of it is left waiting.
    void newBodyDropsHeldEdits_data()
    {
        // Three kinds of waiting edit, each of which would leave a different trace in the second
        // body: words, a table or bold text.
        QTest::addColumn<QString>("road");
        QTest::newRow("typed") << "typed";
        QTest::newRow("table insert") << "table";
        QTest::newRow("page action") << "action";
    }

    void newBodyDropsHeldEdits()
    {
        QFETCH(QString, road);
        const ParsingPage page;
        QScopedPointer<TolvarHtmlEditor> editor(page.editor());
        int note = 0;
        editor->setUserData(&note);
        QSignalSpy save(editor.data(), &TolvarEditorAbs::onSaveReq);
        QVERIFY(page.loadInto(*editor));
        caretToEnd(*editor);
        if (road == QLatin1String("typed")) {
            QTest::keyClicks(editor->webView(), QStringLiteral("meant for the first"));
        } else if (road == QLatin1String("table")) {
            editor->onInserTable(2, 3);
        } else {
            QTest::keyClicks(editor->webView(), QStringLiteral("meant for the first"));
            editor->webView()->page()->triggerAction(QWebPage::SelectAll);
            // Select all and bold carry no text of their own. If they were applied late, they
            // would make the whole second note bold.
            editor->webView()->page()->triggerAction(QWebPage::ToggleBold);
        }
        QVERIFY(editor->isLoading());
        // Asked for on purpose: this save waits for the first body and has to be dropped with it.
        QVERIFY(!editor->fileSave());
        editor->loadHtml(QStringLiteral("<p>second note</p>"), QUrl());
        // The second body is short enough to be parsed before loadHtml returns.
        QVERIFY(!editor->isLoading());
        // Lets queued work run, so an edit or save that was only delayed would still be caught.
        QTest::qWait(50);
        const QString shown = editor->htmlString();
        QVERIFY2(!shown.contains(QLatin1String("meant for")), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1String("<table"), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1String("<b>"), Qt::CaseInsensitive)
                     && !shown.contains(QLatin1String("bold"), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY(shown.contains(QLatin1String("second note")));
        QVERIFY(!editor->isDirty());
        QCOMPARE(save.count(), 0);
    }

    // The pictures a note links come late, fail or never come: the editor
    // takes the page as soon as it holds the whole body. What is typed
    // shows at once, and Ctrl+S stores it with the rest of the note.
    void picturesHoldNothing_data()
    {
        // `parsedLate` selects a long body, which combines slow parsing with a picture that does
        // not arrive.
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("parsedLate");
        QTest::newRow("never answers") << "silent" << false;
        QTest::newRow("not found") << "missing" << false;
        QTest::newRow("connection dropped") << "dropped" << false;
        QTest::newRow("connection refused") << "refused" << false;
        QTest::newRow("never answers, long body") << "silent" << true;
    }

    void picturesHoldNothing()
    {
        QFETCH(QString, picture);
        QFETCH(bool, parsedLate);
        ZFakeHttpServer server;
        QVERIFY(server.start());
        server.route("GET", QStringLiteral("/silent.jpg"), ZFakeHttpResponse::silent());
        server.route("GET", QStringLiteral("/missing.jpg"), ZFakeHttpResponse::withStatus(404));
        // This route has a proper answer, but the fault below cuts the connection for it, so the
        // failure is in the transport and not in the reply.
        server.route("GET", QStringLiteral("/dropped.jpg"), ZFakeHttpResponse::ok(pngBytes(Qt::red), "image/png"));
        server.setFault(ZFakeHttpFault::DroppedConnection,
                        [](const ZFakeHttpRequest& request) { return request.path == QLatin1String("/dropped.jpg"); });
        const QString path = QLatin1Char('/') + picture + QStringLiteral(".jpg");
        QUrl url = server.url(path);
        if (picture == QLatin1String("refused")) {
            // Listening briefly yields a port that was free a moment ago. Once it is closed
            // nothing answers there, and a connection to it is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url.setPort(closed.serverPort());
            closed.close();
        }
        // Uses the shared size, which earlier tests may already have raised.
        const QString body = parsedLate ? longBody(ParsingPage::paragraphs()) : QString();
        // Passing both arguments in one call fills the markers in a single pass, so a percent sign
        // in either text is not taken for another marker.
        const QString html = QStringLiteral("<p>first part</p>%1<img src='%2'><p>last part</p>")
                                 .arg(body, url.toString().toHtmlEscaped());

        TolvarHtmlEditor editor;
        showLoaded(editor, html, QUrl(QStringLiteral("note://host/root/notes/pictures.znf/")));
        QApplication::setActiveWindow(&editor);
        // Only the long body may still be loading here. For the others the next check demands that
        // the page was ready on return, picture or not.
        if (parsedLate)
            QTRY_VERIFY_WITH_TIMEOUT(!editor.isLoading(), kParseMs);
        QVERIFY(!editor.isLoading());
        // Shows that the picture was really requested and is what the page is waiting for. A
        // refused connection never reaches the server, so that row has nothing to look for.
        if (picture != QLatin1String("refused"))
            QTRY_VERIFY(!server.requestsTo(path).isEmpty());

        typeInto(editor, QStringLiteral("typed at once"));
        QVERIFY(editor.webView()->page()->mainFrame()->toPlainText().contains(QLatin1String("typed at once")));
        QVERIFY(editor.isDirty());
        const QString saved = savedByCtrlS(editor);
        QVERIFY2(saved.contains(QLatin1String("typed at once")), qPrintable(saved.left(300)));
        QVERIFY(saved.contains(QLatin1String("first part")));
        QVERIFY(saved.contains(QLatin1String("last part")));
        QVERIFY(!editor.isDirty());
    }

    // A page stopped before it holds the whole body is not held for good:
    // what was typed shows, and the part it holds never stands for the
    // note (a save is refused and said; the body as given is kept).
    void stoppedPageIsNotTaken()
    {
        const ParsingPage page;
        QScopedPointer<TolvarHtmlEditor> editor(page.editor());
        int note = 0;
        editor->setUserData(&note);
        QSignalSpy save(editor.data(), &TolvarEditorAbs::onSaveReq);
        QSignalSpy status(editor.data(), &TolvarEditorAbs::statusChanged);
        QVERIFY(page.loadInto(*editor));
        typeInto(*editor, QStringLiteral("typed while loading"));
        QVERIFY(!editor->fileSave());
        // The qualified name calls the base class version directly, past any override in the
        // page's own class, so the stop takes effect at once and is not held like an editing
        // action.
        editor->webView()->page()->QWebPage::triggerAction(QWebPage::Stop);
        // Loading has to end although the full body never arrived; otherwise the editor would go
        // on holding input.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoading(), 20000);
        QVERIFY(editor->webView()->page()->mainFrame()->toPlainText().contains(QLatin1String("typed while loading")));
        // Refused because the page holds only part of the note. The earlier request made during
        // the load must not be carried out either, which the count of zero confirms.
        QVERIFY(!editor->fileSave());
        QCOMPARE(save.count(), 0);
        QVERIFY(!status.isEmpty());
        // The body as given is still returned, to its last paragraph, although the page does not
        // have it.
        QVERIFY(editor->htmlString().contains(QLatin1String("last part")));
        QVERIFY(editor->isDirty());
        // Nor is a copy of it written, which would drop what was typed.
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("stopped.htm"));
        QVERIFY(!editor->fileSaveAs());
        // The refusal comes before the file is touched, so not even an empty one is left.
        QVERIFY(!QFile::exists(m_dialogs.saveName));
        QVERIFY(editor->isDirty());
    }

    // A body large enough that the page parses it over several turns of the
    // event loop. Typed into and saved the moment it shows, the note gets
    // every paragraph and the typed words, never the part loaded so far.
    void longBodySavedWhole()
    {
        // A fixed size, unlike ParsingPage: whether the page is still loading when the words are
        // typed depends on the machine, and the test accepts both cases.
        const int paragraphs = 100000;
        const QString body = longBody(paragraphs);
        TolvarHtmlEditor editor;
        int note = 0;
        editor.setUserData(&note);
        QStringList stored;
        connect(&editor, &TolvarEditorAbs::onSaveReq, this, [&](void*) { stored << editor.htmlString(); });
        showLoaded(editor, body);
        typeInto(editor, QStringLiteral("typed at once"));
        // Read before the save, because the two cases expect different results: stored at once, or
        // remembered and stored later.
        const bool loading = editor.isLoading();
        QCOMPARE(editor.fileSave(), !loading);
        if (loading) {
            QVERIFY(stored.isEmpty());
            QVERIFY(editor.isDirty());
            // The numbered paragraphs plus the closing one, 100,001 in all: the text handed out
            // during the load is complete.
            QCOMPARE(editor.htmlString().count(QLatin1String("</p>")), paragraphs + 1);
        }
        // Covers both cases: a save carried out at once has already filled the list, and a
        // remembered one fills it when the load ends.
        QTRY_VERIFY_WITH_TIMEOUT(!stored.isEmpty(), 240000);
        QCOMPARE(stored.size(), 1);
        const QString saved = stored.last();
        QVERIFY(saved.contains(QLatin1String("typed at once")));
        QVERIFY(saved.contains(QLatin1String("the very end")));
        // The last number is paragraphs - 1, because the numbering starts at 0.
        QVERIFY(saved.contains(QStringLiteral("<span>%1</span>").arg(paragraphs - 1)));
        // The typed words go into the last paragraph and add none, so the count has to be the same
        // as in the original body.
        QCOMPARE(saved.count(QLatin1String("</p>")), paragraphs + 1);
        QVERIFY(!editor.isDirty());
    }

    void thumbnailKey()
    {
        TolvarHtmlEditor editor;
        int note = 0;
        editor.setUserData(&note);
        QSignalSpy thumb(&editor, &TolvarEditorAbs::onThumbnailReq);
        // Sent to the editor itself and not to the view; the request has to carry the owner's
        // pointer, just as a save does.
        QTest::keyClick(&editor, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(thumb.count(), 1);
        QCOMPARE(thumb.last().at(0).value<void*>(), static_cast<void*>(&note));
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTolvarHtmlEditor)
#include "tst_tolvarhtmleditor.moc"
