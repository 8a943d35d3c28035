#include "tolvarhtmleditor.h"

#include "../core/session/sessionfixture.h"
#include "zasciidialog.h"
#include "zdialogprovider.h"
#include "zemoticondialog.h"
#include "zgifdialog.h"
#include "zhtmldialog.h"
#include "znotesession.h"
#include "zphrasedialog.h"
#include "zpicdialog.h"
#include "ztableview.h"
#include "ztextmodel.h"
#include "zwebview.h"
#include "zzipengine.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QtTest>
#include <functional>

namespace {

// Answers the editor's dialogs with a function of the dialog.
class AnsweringDialogs : public ZDialogProvider
{
public:
    // When empty, dialogs count as cancelled.
    std::function<int(QDialog*)> answer;
    // Class names in the order the dialogs were requested, so a test can check both which ones
    // came up and how many.
    QStringList seen;
    // Records the dialog before answering, so a cancelled one is listed too. The dialog's own
    // exec() is not called here; the answer function must do whatever the user would do and return
    // the result code.
    int execDialog(QDialog* dialog) override
    {
        seen << QLatin1String(dialog->metaObject()->className());
        return answer ? answer(dialog) : int(QDialog::Rejected);
    }
};

// Creates the parent folder first and replaces an existing file. Returns false if the file can't
// be opened or takes fewer bytes than given.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the script in the page's main frame and returns the value of its last expression.
QVariant js(TolvarHtmlEditor& editor, const QString& script)
{
    return editor.webView()->page()->mainFrame()->evaluateJavaScript(script);
}

// An editor with an empty paragraph and the caret in it.
void prepare(TolvarHtmlEditor& editor, const QUrl& base = QUrl())
{
    editor.resize(600, 400);
    editor.show();
    editor.loadHtml(QStringLiteral("<html><body><p id=p>start</p></body></html>"), base);
    editor.webView()->setFocus();
    // Collapsing the range to its end puts the caret after "start", which is why expected texts
    // elsewhere begin with that word: inserting ":-)" gives "start:-)".
    js(editor, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('p'));"
                              "r.collapse(false);var s=window.getSelection();s.removeAllRanges();s.addRange(r);"
                              "document.body.focus();"));
}

// Double-clicks the grid cell of the entry, the way a user chooses it.
int doubleClickEntry(ZTableView* view, ZTextModel* model, int n, QDialog* dialog)
{
    // The cell rectangle and the mouse events below need a view that has been shown and laid out.
    dialog->show();
    // Entries count from 0 and fill the grid row by row: with 4 columns, entry 5 is row 1, column
    // 1.
    const QModelIndex index = model->index(n / model->getColumnNum(), n % model->getColumnNum());
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    // Since no modal loop runs, the outcome is read from the dialog: it stays Rejected unless the
    // double-click made it accept.
    return dialog->result();
}

}

class TestTolvarHtmlEditorInsert : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Registered by address as the global provider, so it has to be unregistered before this
    // object goes away.
    AnsweringDialogs m_dialogs;

    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        StoreFixture::initApp(m_dir);
        ZDialogProvider::setInstance(&m_dialogs);
        QImage img(10, 10, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QVERIFY(QDir().mkpath(path(QStringLiteral("pics"))));
        QVERIFY(img.save(path(QStringLiteral("pics/red.png"))));
        QDir().mkpath(path(QStringLiteral("assets/emoticon/face")));
        // The format is named because Qt can't write GIF; the content is PNG under a .gif name.
        // The picture tests pick by position, expecting a.gif as entry 0 and b.png as entry 1, so
        // another file in this folder could shift them.
        QVERIFY(img.save(path(QStringLiteral("assets/emoticon/face/a.gif")), "PNG"));
        QVERIFY(img.save(path(QStringLiteral("assets/emoticon/face/b.png"))));
    }

    void cleanupTestCase()
    {
        ZDialogProvider::setInstance(nullptr);
        SessionFixture::closeAll(ZNoteSession::getInstance());
    }

    // Runs after each test and each data row. An answer may capture a test's local variables by
    // reference, so it must not outlive that test, and the list of seen dialogs has to start empty
    // for the exact comparisons.
    void cleanup()
    {
        m_dialogs.answer = nullptr;
        m_dialogs.seen.clear();
    }

    void textEntriesGoIntoThePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("emoticon") << "emoticon.txt" << ":-)" << "document.getElementById('p').textContent"
                                  << "start:-)";
        // The entry is inserted as markup, so the check looks for a real b element rather than for
        // literal tags.
        QTest::newRow("markup takes effect") << "phrase.txt" << "<b>Hi</b>"
                                             << "document.querySelector('#p b').textContent" << "Hi";
        QTest::newRow("quotes and backslashes") << "ASCII.txt" << "\\(\"o\")/ '"
                                                << "document.getElementById('p').textContent"
                                                << "start\\(\"o\")/ '";
        // U+2028 can end a JavaScript string literal early in older engines. The stray closing tag
        // is dropped by the HTML parser, leaving "start" (5) plus a, U+2028, b and c (4), hence 9.
        QTest::newRow("line separator") << "phrase.txt" << QString::fromUtf8("a\u2028b</script>c")
                                        << "document.getElementById('p').textContent.length" << "9";
    }

    void textEntriesGoIntoThePage()
    {
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // The entry is the middle of three lines, matching index 1 in the double-click below.
        QVERIFY(writeFile(path(QStringLiteral("assets/") + file), "first\n" + entry.toUtf8() + "\nlast\n"));
        TolvarHtmlEditor editor;
        prepare(editor);
        m_dialogs.answer = [](QDialog* d) {
            auto* grid = qobject_cast<ZTextGridDialog*>(d);
            // A dialog of another type gets 0, which is Rejected, so the text check then fails.
            return grid ? doubleClickEntry(grid->view(), grid->model(), 1, d) : 0;
        };
        js(editor, QStringLiteral("window.hit = undefined"));
        if (file == QLatin1String("emoticon.txt"))
            editor.insertEmoticon();
        else if (file == QLatin1String("ASCII.txt"))
            editor.insertAscii();
        else
            editor.insertPhase();
        QCOMPARE(m_dialogs.seen.size(), 1);
        QCOMPARE(js(editor, check).toString(), expected);
        QVERIFY(editor.isDirty());
        QCOMPARE(js(editor, QStringLiteral("typeof window.hit")).toString(), QStringLiteral("undefined"));
    }

    void insertMenuOpensTheDialogs_data()
    {
        // The position within the insert menu's action list. Separators count as actions too, so
        // reordering or adding menu items means updating these numbers.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("emoticon") << 0 << "ZEmoticonDialog";
        QTest::newRow("ascii") << 1 << "ZAsciiDialog";
        QTest::newRow("gif") << 2 << "ZGifDialog";
        QTest::newRow("phrase") << 3 << "ZPhraseDialog";
        QTest::newRow("html") << 4 << "ZHtmlDialog";
    }

    void insertMenuOpensTheDialogs()
    {
        QFETCH(int, action);
        QFETCH(QString, dialog);
        TolvarHtmlEditor editor;
        prepare(editor);
        const QString before = editor.htmlString();
        // No answer is set here, so the dialog is cancelled and trigger() returns with the command
        // finished.
        editor.insertMenu()->actions().at(action)->trigger();
        QCOMPARE(m_dialogs.seen, QStringList{dialog});
        // Cancelled: the page is as it was.
        QCOMPARE(editor.htmlString(), before);
    }

    void okWithoutChoiceInsertsNothing()
    {
        TolvarHtmlEditor editor;
        prepare(editor);
        const QString before = editor.htmlString();
        m_dialogs.answer = [](QDialog* d) {
            // Called by name because the same answer serves two unrelated dialog types; onOK
            // therefore has to stay known to the meta-object system.
            QMetaObject::invokeMethod(d, "onOK");
            return d->QDialog::result();
        };
        editor.insertGif();
        editor.insertEmoticon();
        QCOMPARE(m_dialogs.seen, (QStringList{"ZGifDialog", "ZEmoticonDialog"}));
        QCOMPARE(editor.htmlString(), before);
    }

    void gifInsertsTheCurrentPicture()
    {
        TolvarHtmlEditor editor;
        prepare(editor);
        m_dialogs.answer = [](QDialog* d) {
            auto* gif = qobject_cast<ZGifDialog*>(d);
            // Sets the current cell without any click, so this covers confirming with OK, while
            // the next test covers the double-click.
            gif->view()->setCurrentIndex(gif->model()->index(0, 1));
            gif->onOK();
            return d->QDialog::result();
        };
        editor.insertGif();
        QCOMPARE(js(editor, QStringLiteral("document.querySelector('img').getAttribute('src')")).toString(),
                 QStringLiteral("note://tolvarnote/emoticon/face/b.png"));
    }

    void gifDoubleClickInserts()
    {
        TolvarHtmlEditor editor;
        prepare(editor);
        m_dialogs.answer = [](QDialog* d) {
            auto* gif = qobject_cast<ZGifDialog*>(d);
            return doubleClickEntry(gif->view(), gif->model(), 0, d);
        };
        editor.insertGif();
        QCOMPARE(js(editor, QStringLiteral("document.querySelector('img').getAttribute('src')")).toString(),
                 QStringLiteral("note://tolvarnote/emoticon/face/a.gif"));
    }

    void htmlCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        // Runs of newlines shrink to a single bar, so this row does not depend on how many breaks
        // one line end produces.
        QTest::newRow("line breaks") << "a\nb" << "document.body.innerText.replace(/\\n+/g, '|')" << "starta|b";
        QTest::newRow("tab") << "x\ty" << "document.getElementById('p').textContent"
                             << QString::fromUtf8("startx\u00a0\u00a0\u00a0\u00a0y");
        QTest::newRow("double quotes kept") << "<a href=\"x.html\" title=\"it's \\ here\">q</a>"
                                            << "document.querySelector('a').title" << "it's \\ here";
        QTest::newRow("text quotes kept") << "say \"hi\"" << "document.getElementById('p').textContent"
                                          << "startsay \"hi\"";
    }

    void htmlCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        TolvarHtmlEditor editor;
        prepare(editor, QUrl::fromLocalFile(m_dir.path() + QLatin1Char('/')));
        m_dialogs.answer = [code](QDialog* d) {
            auto* html = qobject_cast<ZHtmlDialog*>(d);
            html->codeEdit()->setPlainText(code);
            html->onOK();
            return d->QDialog::result();
        };
        editor.insertHtml();
        QCOMPARE(js(editor, check).toString(), expected);
    }

    // Checks the conversion by itself: the CR LF pair becomes two br tags and a tab four
    // non-breaking spaces, while quotes and backslashes pass through unchanged.
    void htmlConversion()
    {
        QCOMPARE(ZHtmlDialog::toInsertedHtml(QStringLiteral("a\r\nb\tc\"d\\")),
                 QStringLiteral("a<br><br>b&nbsp;&nbsp;&nbsp;&nbsp;c\"d\\"));
    }

    void pictureLinkedAndImported()
    {
        const QString file = SessionFixture::makeStore(m_dir.path(), QStringLiteral("Store"));
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
        QVERIFY(store);
        const QString uid = QStringLiteral("4d2a7e10-5b6c-4d8e-9f01-23456789abcd");
        const QString archive = store->getStoreRootPath() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf");
        QVERIFY(ZZipEngine::appendContentToArchive(archive, "<p></p>", QStringLiteral("index.htm")));
        // The base address mirrors the archive's place on disk, with the store's root_id standing
        // for the store folder.
        const QUrl base(QStringLiteral("note://tolvarnote/%1/notes/%2.znf/")
                            .arg(store->getSetting(QStringLiteral("root_id")), uid));

        TolvarHtmlEditor editor;
        prepare(editor, base);
        QString seenBase;
        bool import = false;
        // Captures by reference, so setting import later switches the same answer from linking to
        // importing.
        m_dialogs.answer = [&](QDialog* d) {
            auto* pic = qobject_cast<ZPicDialog*>(d);
            seenBase = pic->base;
            pic->pathEdit()->setText(path(QStringLiteral("pics/red.png")));
            (import ? pic->importChoice() : pic->linkChoice())->setChecked(true);
            pic->onOK();
            return d->QDialog::result();
        };
        editor.insertImage();
        QCOMPARE(seenBase, base.toString());
        // A linked picture keeps the path exactly as typed.
        QCOMPARE(js(editor, QStringLiteral("document.images[0].getAttribute('src')")).toString(),
                 path(QStringLiteral("pics/red.png")));

        import = true;
        editor.insertImage();
        // Index 1 relies on the second picture landing after the first in document order.
        const QString entry = js(editor, QStringLiteral("document.images[1].getAttribute('src')")).toString();
        // An imported picture is referred to by a bare name of digits plus .png, and the archive
        // must hold an entry of that same name.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.png$")).match(entry).hasMatch(), qPrintable(entry));
        QVERIFY(ZZipEngine::getFileList(archive).contains(entry));
    }

    // The base names a store that was not loaded, so the import has nowhere to go: the page must
    // stay unchanged and one status message must name the picture.
    void failedImportInsertsNothing()
    {
        TolvarHtmlEditor editor;
        prepare(editor, QUrl(QStringLiteral("note://tolvarnote/0badc0-unknown/notes/x.znf/")));
        const QString before = editor.htmlString();
        m_dialogs.answer = [&](QDialog* d) {
            auto* pic = qobject_cast<ZPicDialog*>(d);
            pic->pathEdit()->setText(path(QStringLiteral("pics/red.png")));
            pic->importChoice()->setChecked(true);
            pic->onOK();
            return d->QDialog::result();
        };
        // Attached after the page is loaded, so only messages from the insertion are counted.
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        editor.insertImage();
        QCOMPARE(editor.htmlString(), before);
        QCOMPARE(status.count(), 1);
        QVERIFY(status.first().first().toString().contains(QStringLiteral("red.png")));
    }
};

// The test class is declared in this .cpp, so its moc output has to be included below for the
// slots to be found.
QTEST_MAIN(TestTolvarHtmlEditorInsert)
#include "tst_tolvarhtmleditor_insert.moc"
