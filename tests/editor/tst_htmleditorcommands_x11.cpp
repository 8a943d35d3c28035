// The HTML editor's commands on a real X server, as a user sees them: a note
// after formatting, the table dialog, the search box, the region select
// screen, and a grabbed region showing in the note. With TOLVARNOTE_SHOT_DIR
// (or TOLVARNOTE_SCREENSHOT_DIR) set the pictures are also written there.
#include "tolvarhtmleditor.h"

#include "answeringdialogs.h"
#include "zappsettings.h"
#include "zfakescreengrabber.h"
#include "zhtmltabledialog.h"
#include "zregionselect.h"
#include "zsearchbox.h"
#include "zwebview.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QApplication>
#include <QDir>
#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

namespace {

// Does nothing unless one of the two variables is set, so an ordinary run leaves no pictures
// behind. The result of the write is ignored, which means a directory that cannot be written to
// does not fail a test.
void save(const QPixmap& picture, const QString& name)
{
    QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("TOLVARNOTE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    picture.save(dir + QLatin1Char('/') + name);
}

// Runs the script in the main frame and hands back the value of its last expression. A script that
// throws gives an invalid QVariant, which turns into 0 or an empty string in the callers.
QVariant js(TolvarHtmlEditor& editor, const QString& script)
{
    return editor.webView()->page()->mainFrame()->evaluateJavaScript(script);
}

// Selects everything inside the element, because the editing commands act on the current
// selection. The id goes unescaped into a quoted script string, so it must not contain a quote.
// With an unknown id the script throws before removeAllRanges(), the old selection stays, and the
// next command would format the previous element again.
void select(TolvarHtmlEditor& editor, const QString& id)
{
    js(editor, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('%1'));"
                              "var s=window.getSelection();s.removeAllRanges();s.addRange(r);")
                   .arg(id));
}

// The positions matter to regionSelectAndGrabShows(): its drag from (110,150) to (500,330) takes
// in the whole red block, which starts at (120,160), and cuts through the green one, which starts
// at x 400.
QImage desktopPicture()
{
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor(230, 236, 244));
    QPainter p(&img);
    p.fillRect(60, 60, 680, 40, QColor(60, 90, 160));
    p.setPen(Qt::white);
    p.drawText(QRect(60, 60, 680, 40), Qt::AlignCenter, QStringLiteral("A window on the desktop"));
    p.fillRect(120, 160, 220, 160, QColor(220, 80, 60));
    p.fillRect(400, 200, 260, 200, QColor(80, 170, 90));
    return img;
}

}

// Each test builds its own editor, so no note content passes from one to the next. Shared between
// them are the temporary directory, the zip handler and the application directory set in
// initTestCase().
class TestHtmlEditorCommandsX11 : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ZZipEngineHandler m_zipFiles;

private slots:
    // Qt Test runs this before the other slots, and a failure here keeps them from running. The
    // directory is checked first so that an empty path is never set as the application directory.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ZAppSettings::setAppDirPath(m_dir.path());
    }

    void formattedNote()
    {
        TolvarHtmlEditor editor;
        editor.resize(900, 520);
        editor.loadHtml(QStringLiteral("<h2 id=h>Shopping</h2><p id=a>Struck out words</p>"
                                       "<p id=b>Centred and red</p><p id=c>Highlighted big words</p>"
                                       "<p id=l1>milk</p><p id=d>Indented text</p><p id=link>a link</p>"),
                        QUrl());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        select(editor, QStringLiteral("a"));
        editor.formatStrikeThrough();
        select(editor, QStringLiteral("b"));
        editor.formatAlignCenter();
        editor.execCommand(QStringLiteral("foreColor"), QStringLiteral("#cc0000"));
        select(editor, QStringLiteral("c"));
        editor.execCommand(QStringLiteral("hiliteColor"), QStringLiteral("#ffee66"));
        editor.execCommand(QStringLiteral("fontSize"), QStringLiteral("5"));
        select(editor, QStringLiteral("l1"));
        editor.formatBulletedList();
        select(editor, QStringLiteral("d"));
        editor.formatIncreaseIndent();
        select(editor, QStringLiteral("link"));
        editor.execCommand(QStringLiteral("createLink"), QStringLiteral("http://example.com/"));
        // Drops the selection so that its highlight does not cover the colours in the picture.
        js(editor, QStringLiteral("window.getSelection().removeAllRanges()"));
        QTest::qWait(200);
        const QPixmap shot = editor.grab();
        save(shot, QStringLiteral("commands_formatted.png"));

        // An element that is not found has an empty, invalid rectangle, so this checks that the
        // paragraph kept its id through the commands and is still laid out. The alignment itself
        // is left to the picture.
        const QRect centred = editor.webView()->page()->mainFrame()->findFirstElement(QStringLiteral("#b")).geometry();
        QVERIFY(centred.isValid());
        const QWebElement struck = editor.webView()->page()->mainFrame()->findFirstElement(QStringLiteral("#a"));
        // Striking out may be written as an element or as a style, and either form is accepted.
        QVERIFY(struck.toInnerXml().contains(QStringLiteral("strike"), Qt::CaseInsensitive)
                || struck.toInnerXml().contains(QStringLiteral("line-through")));
    }

    void tableDialogAndTable()
    {
        AnsweringDialogs dialogs;
        QPixmap dialogShot;
        // Called while insertTable() is running, so dialogShot is filled by the time that call
        // returns. QVERIFY cannot be used in here because it returns without a value; trouble is
        // reported by rejecting the dialog. The casts to int give all the returns the same type,
        // as the deduced return type requires.
        dialogs.answer = [&](QDialog* dialog) {
            auto* table = qobject_cast<ZHtmlTableDialog*>(dialog);
            table->show();
            if (!QTest::qWaitForWindowExposed(table))
                return int(QDialog::Rejected);
            table->rowsField()->setText(QStringLiteral("3"));
            table->columnsField()->setText(QStringLiteral("4"));
            QTest::qWait(100);
            dialogShot = table->grab();
            // Every label can be read in full.
            for (QLabel* label : table->findChildren<QLabel*>())
                if (label->sizeHint().width() > label->width())
                    return int(QDialog::Rejected);
            table->okButton()->click();
            return table->result();
        };
        TolvarHtmlEditor editor;
        editor.resize(700, 420);
        editor.loadHtml(QStringLiteral("<p>Plan for the week</p>"), QUrl());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.insertTable();
        save(dialogShot, QStringLiteral("commands_table_dialog.png"));
        // 3 rows of 4 columns make 12 cells. The count is retried for a while before it fails.
        QTRY_COMPARE(editor.webView()->page()->mainFrame()->findAllElements(QStringLiteral("td")).count(), 12);
        save(editor.grab(), QStringLiteral("commands_table.png"));
    }

    void searchBox()
    {
        TolvarHtmlEditor editor;
        editor.resize(700, 420);
        editor.loadHtml(QStringLiteral("<p id=t>Look for the word needle in here.</p>"), QUrl());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCursor::setPos(editor.mapToGlobal(QPoint(300, 200)));
        editor.onSearchAction();
        ZSearchBox* box = editor.searchBox();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        box->searchField()->setText(QStringLiteral("needle"));
        QTest::qWait(150);
        save(box->grab(), QStringLiteral("commands_search_box.png"));
        // Every label and button can be read in full.
        for (QWidget* w : box->findChildren<QWidget*>()) {
            // QPushButton is also a QAbstractButton, so it has to be tested first to get its own
            // rule: the width of its text plus 12 pixels. The other buttons and the labels are
            // held to their size hint.
            if (auto* push = qobject_cast<QPushButton*>(w))
                QVERIFY(push->width() >= push->fontMetrics().horizontalAdvance(push->text()) + 12);
            else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->metaObject()->className()));
        }
        // Return in the field starts the search, and the word found becomes the editor's
        // selection, which is what gets compared.
        QTest::keyClick(box->searchField(), Qt::Key_Return);
        QCOMPARE(editor.getSelectedText(), QStringLiteral("needle"));
    }

    // A block dragged at its corner takes the new size, and the note then
    // counts as changed and is saved.
    void freeResizeByDrag()
    {
        TolvarHtmlEditor editor;
        editor.resize(700, 420);
        editor.loadHtml(QStringLiteral("<p>resize the box</p><div id=d style='width:100px;height:50px;"
                                       "background:#9cf'>box</div>"),
                        QUrl());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The note must start out unchanged, otherwise the later isDirty() check would prove
        // nothing about the drag.
        QVERIFY(!editor.isDirty());
        editor.enableResize();
        const QRect box = editor.webView()->page()->mainFrame()->findFirstElement(QStringLiteral("#d")).geometry();
        // bottomRight() is the last pixel inside the box, and two pixels further in still lies on
        // the corner. Frame coordinates serve as widget coordinates here because the short note is
        // not scrolled.
        const QPoint corner = box.bottomRight() - QPoint(2, 2);
        QWidget* target = editor.webView();
        // The buttons argument is the state after the event: left held during the press and the
        // moves, none at the release.
        auto send = [&](QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
            QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
        send(QEvent::MouseMove, corner + QPoint(30, 20), Qt::LeftButton);
        send(QEvent::MouseMove, corner + QPoint(60, 40), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, corner + QPoint(60, 40), Qt::NoButton);
        QTRY_VERIFY(dirty.count() > 0);
        // The drag ends 60 pixels to the right of where it began, so a box 100 wide must become
        // 160px.
        QCOMPARE(js(editor, QStringLiteral("document.getElementById('d').style.width")).toString(),
                 QStringLiteral("%1px").arg(box.width() + 60));
        QVERIFY(editor.isDirty());
        // This spy hides the picture helper of the same name for the rest of the function.
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);
        QVERIFY(!editor.isDirty());
    }

    void regionSelectAndGrabShows()
    {
        ZFakeScreenGrabber grabber(desktopPicture());
        const QString archive = m_dir.filePath(QStringLiteral("note.znf"));
        QVERIFY(ZZipEngine::appendContentToArchive(archive, "<p>x</p>", QStringLiteral("index.htm")));
        AnsweringDialogs dialogs;
        QPixmap regionShot;
        dialogs.answer = [&](QDialog* dialog) {
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog))
                return int(QDialog::Rejected);
            QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(110, 150));
            QTest::mouseMove(dialog, QPoint(500, 330));
            // QTest::mouseMove() takes no button argument, so this second move states explicitly
            // that the left button is held.
            QMouseEvent move(QEvent::MouseMove, QPoint(500, 330), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog, &move);
            QTest::mouseRelease(dialog, Qt::LeftButton, {}, QPoint(500, 330));
            QTest::qWait(100);
            // Taken before Return closes the dialog, while the dragged region is still marked.
            regionShot = dialog->grab();
            QTest::keyClick(dialog, Qt::Key_Return);
            return dialog->result();
        };
        TolvarHtmlEditor editor;
        editor.resize(800, 560);
        // The slash at the end makes relative addresses in the note resolve inside the archive, as
        // if it were a directory.
        editor.loadHtml(QStringLiteral("<p id=t>The part of the screen I took:</p><p></p>"),
                        QUrl::fromLocalFile(archive + QLatin1Char('/')));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Puts the caret at the end of the body, so the grab lands after the text.
        js(editor, QStringLiteral("var r=document.createRange();r.selectNodeContents(document.body);r.collapse(false);"
                                  "var s=window.getSelection();s.removeAllRanges();s.addRange(r);"));
        editor.insertGrab();
        save(regionShot, QStringLiteral("commands_region_select.png"));
        // Both edge columns count: 500 - 110 + 1 = 391. Until an image is there and loaded the
        // value reads as 0, and the check tries again.
        QTRY_COMPARE(js(editor, QStringLiteral("document.querySelector('img').naturalWidth")).toInt(), 391);
        QTest::qWait(200);
        save(editor.grab(), QStringLiteral("commands_grab_in_note.png"));
    }
};

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestHtmlEditorCommandsX11)
#include "tst_htmleditorcommands_x11.moc"
