/*
 * Drives a TolvarTextEditor through its public calls and through key and mouse events, and checks
 * the text, the dirty state, the signals and the files that result. A test builds its own editors,
 * loads a body, often types into it, and then saves, searches or exports. Saving takes one of two
 * ways: without a file name of its own the editor asks its owner through onSaveReq, and with one
 * it writes the file itself. Dialogs are answered by one shared object that is installed before
 * the first test and removed after the last. That object and the temporary folder keep their state
 * from test to test, so file names and answers must not get in each other's way.
 */
#include "completednamecase.h"
#include "tolvartexteditor.h"

#include "filesizelimit.h"
#include "zdialogprovider.h"
#include "zplantedlink.h"
#include "zsearchbox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QPushButton>

namespace {

// Answers the editor's dialogs at once, so that no modal window stops the run. What it returns is
// set by the tests through its fields, and what it was asked is recorded there.
class AnsweringDialogs : public ZDialogProvider
{
public:
    // The answer to each question for a save name. Empty stands for a cancelled dialog, on which
    // fileSaveAs() returns false.
    QString saveName;
    // Counts the menus opened over the whole run and is not reset. contextMenu() expects 1 after
    // its first menu, so a test that runs before it must not open one.
    int menus = 0;
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) override
    {
        return saveName;
    }
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    // 0 is QDialog::Rejected, as if the user had closed the dialog.
    int execDialog(QDialog*) override { return 0; }
    QAction* execMenu(QMenu*, const QPoint&) override
    {
        ++menus;
        // A null action means that the menu was closed without a choice, as with QMenu::exec().
        return nullptr;
    }
    // The question before a file is replaced: recorded, answered as set.
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        questions << text;
        return questionAnswer;
    }
    // Grows with each question, so a test that counts them clears the list first.
    QStringList questions;
    // Yes is the resting value. pdfExport() needs it when it exports to the same completed name a
    // second time, so a test that changes it has to put it back.
    QMessageBox::StandardButton questionAnswer = QMessageBox::Yes;
};

// Types at the end of the document through real key events.
void typeInto(TolvarTextEditor& editor, const QString& text)
{
    editor.textEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.textEdit(), text);
}

// A file that is missing or cannot be opened gives an empty array, so comparing with expected
// content fails in that case too.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the slot of the same name. A failed check leaves only the current function, so
// state in the members has to be right before a check can fail.
class TestTolvarTextEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A member, so that it lives as long as the tests that reach it through ZDialogProvider.
    AnsweringDialogs m_dialogs;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ZDialogProvider::setInstance(&m_dialogs);
    }

    // The provider points at a member of this object and must be taken back before that member is
    // destroyed.
    void cleanupTestCase() { ZDialogProvider::setInstance(nullptr); }

    // Follows one note through load, edit and save, and checks what the owner sees at each point:
    // a clean editor asks for nothing, and a dirty one asks once.
    void ownerHandshake()
    {
        TolvarTextEditor editor;
        int note = 0;
        // The address of a local serves as the owner's mark; the save request must hand back the
        // same pointer.
        editor.setUserData(&note);
        // The spy is set up before the load because the load itself reports the clean state.
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QVERIFY(editor.loadHtml(QStringLiteral("first line"), QUrl()));
        QCOMPARE(dirty.last().at(0).toBool(), false);
        QVERIFY(!editor.isDirty());

        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        // With nothing changed, fileSave() returns false and the owner is not asked.
        QVERIFY(!editor.fileSave());
        QCOMPARE(save.count(), 0);

        typeInto(editor, QStringLiteral(" and more"));
        QVERIFY(editor.isDirty());
        QCOMPARE(dirty.last().at(0).toBool(), true);

        QString bodyDuringSave;
        bool dirtyDuringSave = false;
        // The connection is direct, so this runs inside fileSave(). It reads the text and the
        // dirty state as an owner would while storing: the full text must be there and the editor
        // must still count as dirty.
        connect(&editor, &TolvarEditorAbs::onSaveReq, this, [&](void* data) {
            QCOMPARE(data, static_cast<void*>(&note));
            bodyDuringSave = editor.htmlDigestString();
            dirtyDuringSave = editor.isDirty();
        });
        // Drops the signals from loading and typing, so that the count of 1 below belongs to the
        // save alone.
        dirty.clear();
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);
        QCOMPARE(bodyDuringSave, QStringLiteral("first line and more"));
        QVERIFY(dirtyDuringSave);
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(dirty.at(0).at(0).toBool(), false);
        QVERIFY(!editor.isDirty());
        QVERIFY(!editor.saveButton()->isEnabled());
        // The save has made the editor clean, so a second one returns false and the count of
        // requests stays at 1.
        QVERIFY(!editor.fileSave());
        QCOMPARE(save.count(), 1);
    }

    // An owner that cannot store the text refuses the save request: the
    // edits stay pending (dirty, save button on, fileSave false) until a
    // later request goes through, which then stores the same text.
    void saveRefusedByOwnerKeepsDirty()
    {
        TolvarTextEditor editor;
        int note = 0;
        editor.setUserData(&note);
        QVERIFY(editor.loadHtml(QStringLiteral("stored"), QUrl()));
        typeInto(editor, QStringLiteral(" and typed"));
        QVERIFY(editor.isDirty());

        bool refuse = true;
        QString stored;
        // The owner refuses by calling keepDirty() while the request is running. Storing the text
        // and returning without that call counts as success.
        connect(&editor, &TolvarEditorAbs::onSaveReq, this, [&](void*) {
            if (refuse)
                editor.keepDirty();
            else
                stored = editor.htmlDigestString();
        });
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        // Two rounds show that a refusal leaves the editor able to ask again. No dirtyChanged is
        // sent in either, since to an observer the state never left dirty.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!editor.fileSave());
            QCOMPARE(save.count(), attempt + 1);
            QVERIFY(editor.isDirty());
            QVERIFY(editor.textEdit()->document()->isModified());
            QVERIFY(editor.saveButton()->isEnabled());
            QCOMPARE(dirty.count(), 0);
        }

        refuse = false;
        QVERIFY(editor.fileSave());
        QCOMPARE(stored, QStringLiteral("stored and typed"));
        QVERIFY(!editor.isDirty());
        QCOMPARE(dirty.count(), 1);
        QCOMPARE(dirty.last().at(0).toBool(), false);
        QVERIFY(!editor.saveButton()->isEnabled());
    }

    // Only a body that is a whole document is read as rich text, and its digest is then the bare
    // text. A tag inside the body, or even at its start as in the row with two paragraphs, leaves
    // it plain, and the digest returns it character for character. Blanks before the doctype do
    // not matter.
    void richOrPlain_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("digest");
        QTest::newRow("comparison") << "a < b" << "a < b";
        QTest::newRow("inline markup") << "<b>x</b>" << "<b>x</b>";
        QTest::newRow("leading tag, two lines") << "<p>one</p>\n<p>two</p>" << "<p>one</p>\n<p>two</p>";
        QTest::newRow("whole document")
            << "<html><body><p>Hello <b>there</b></p></body></html>" << "Hello there";
        QTest::newRow("doctype document")
            << "  <!DOCTYPE html><html><body>Doc</body></html>" << "Doc";
    }

    void richOrPlain()
    {
        QFETCH(QString, body);
        QFETCH(QString, digest);
        TolvarTextEditor editor;
        editor.loadHtml(body, QUrl());
        QCOMPARE(editor.htmlDigestString(), digest);
    }

    void plainBodyRoundTrips()
    {
        // What the owner stores must load back to the same text.
        const QString body = QStringLiteral("<i>not italic</i> & a < b\n\ttabbed line\n");
        TolvarTextEditor first;
        first.loadHtml(body, QUrl());
        // The digest of the first editor is loaded into a second one, so an escaped "&", a lost
        // tab or a dropped last line break would show up in the comparison.
        TolvarTextEditor second;
        second.loadHtml(first.htmlDigestString(), QUrl());
        QCOMPARE(second.htmlDigestString(), body);
    }

    // The font travels as the text of QFont::toString(), which is what getFontStyle() has to give
    // back unchanged.
    void fontRoundTrip()
    {
        QFont font(QStringLiteral("DejaVu Serif"), 17);
        font.setItalic(true);
        TolvarTextEditor editor;
        // The font is set before the text is loaded, so this also checks that loading does not
        // reset it.
        editor.setFontStyle(font.toString());
        editor.loadHtml(QStringLiteral("text in the note's font"), QUrl());
        QCOMPARE(editor.getFontStyle(), font.toString());
        QCOMPARE(editor.textEdit()->document()->defaultFont().pointSize(), 17);
        QVERIFY(editor.textEdit()->document()->defaultFont().weight() != 12);

        TolvarTextEditor other;
        other.setFontStyle(editor.getFontStyle());
        QCOMPARE(other.getFontStyle(), font.toString());

        // A note without a font style keeps the editor's font.
        const QString before = other.getFontStyle();
        other.setFontStyle(QString());
        QCOMPARE(other.getFontStyle(), before);
    }

    // The ending chooses the format, whatever its case: .htm and .html give HTML, and other
    // endings such as .md give plain text.
    void saveBySuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("html");
        QTest::newRow("htm upper") << "note.HTM" << true;
        QTest::newRow("html") << "note.html" << true;
        QTest::newRow("txt") << "note.txt" << false;
        QTest::newRow("other") << "note.md" << false;
    }

    void saveBySuffix()
    {
        QFETCH(QString, name);
        QFETCH(bool, html);
        const QString path = m_dir.filePath(name);
        // The folder is shared with other tests, so a file left under this name must not pass for
        // the one written here.
        QFile::remove(path);
        TolvarTextEditor editor;
        QVERIFY(editor.loadHtml(QString(), QUrl()));
        editor.setCurrentFileName(path);
        typeInto(editor, QStringLiteral("saved text"));
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        QVERIFY(editor.fileSave());
        // An editor with a file name of its own writes the file and does not turn to the owner.
        QCOMPARE(save.count(), 0);
        const QByteArray written = readAll(path);
        // The tag must be there for the HTML rows and absent for the plain ones, so both
        // directions are checked.
        QCOMPARE(written.contains("<html"), html);
        QVERIFY(written.contains("saved text"));
        QVERIFY(!editor.isDirty());
    }

    // Save as writes the document whatever its state; an editor that shows
    // a note keeps it (the file is a copy, the edits still go to the note),
    // one with a file of its own takes the new one.
    void saveAsNames()
    {
        TolvarTextEditor editor;
        int note = 0;
        editor.setUserData(&note);
        editor.loadHtml(QStringLiteral("x"), QUrl());
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        // The name has no ending, so the editor completes it to clean.txt. Nothing has been typed
        // yet, and the file is written all the same.
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("clean"));
        QVERIFY(editor.fileSaveAs());
        // The text is trimmed because a line break at the end of the file does not matter here.
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("clean.txt"))).trimmed(), QByteArray("x"));
        QVERIFY(editor.currentFileName().isEmpty());

        typeInto(editor, QStringLiteral("y"));
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("story"));
        QVERIFY(editor.fileSaveAs());
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("story.txt"))).trimmed(), QByteArray("xy"));
        // The copy on disk does not count as saving the note: the editor stays dirty, keeps no
        // file name, and the next fileSave() goes to the owner.
        QVERIFY(editor.isDirty());
        QVERIFY(editor.currentFileName().isEmpty());
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);

        // A file of its own: the new name becomes it.
        QVERIFY(editor.loadFile(m_dir.filePath(QStringLiteral("story.txt"))));
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("page.HTML"));
        QVERIFY(editor.fileSaveAs());
        // The name already ends in .HTML, so nothing is added and the capitals stay as typed.
        QCOMPARE(editor.currentFileName(), m_dir.filePath(QStringLiteral("page.HTML")));
        // The file holds HTML, so the text is looked for inside the markup and not compared as a
        // whole.
        QVERIFY(readAll(editor.currentFileName()).contains("xy"));
        QVERIFY(!editor.isDirty());

        // An empty name is a cancelled dialog.
        m_dialogs.saveName.clear();
        QVERIFY(!editor.fileSaveAs());
    }

    // A name the editor completes (".txt", ".pdf") never replaces what has
    // that name without the user's "yes"; a "no" writes nothing.
    void completedNameAsks_data()
    {
        // Each row gives, in this order: PDF or save as, the name typed, the file already there,
        // the user's answer, whether a question is expected and whether the new file is.
        CompletedNameCase::addColumns();
        // The answers travel as int and are turned back into a button in the test.
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        QTest::newRow("save as, ending added, no") << false << "notes" << "notes.txt" << no << true << false;
        QTest::newRow("save as, ending added, yes") << false << "notes" << "notes.txt" << yes << true << true;
        QTest::newRow("save as, odd ending, no") << false << "notes.md" << "notes.md.txt" << no << true << false;
        // The full name was typed, so the editor asks nothing and writes. The "no" in the row
        // shows that no answer was needed.
        QTest::newRow("save as, ending typed") << false << "notes.txt" << "notes.txt" << no << false << true;
        // Nothing stands under the completed name, so there is nothing to ask about.
        QTest::newRow("save as, nothing there") << false << "notes" << "" << no << false << true;
        QTest::newRow("pdf, ending added, no") << true << "paper" << "paper.pdf" << no << true << false;
        QTest::newRow("pdf, ending added, yes") << true << "paper" << "paper.pdf" << yes << true << true;
        QTest::newRow("pdf, ending typed") << true << "paper.pdf" << "paper.pdf" << no << false << true;
    }
    void completedNameAsks()
    {
        QFETCH(bool, pdf);
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        // Each row gets its own folder, because notes.txt and paper.pdf from an earlier row would
        // change whether a question comes.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(CompletedNameCase::placeOld(dir, existing));
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("the text"), QUrl());
        m_dialogs.saveName = dir.filePath(typed);
        m_dialogs.questions.clear();
        m_dialogs.questionAnswer = QMessageBox::StandardButton(answer);
        if (pdf)
            editor.filePrintPdf();
        else
            QCOMPARE(editor.fileSaveAs(), written);
        // Put back before the checks, since a failed check returns at once and later tests count
        // on Yes.
        m_dialogs.questionAnswer = QMessageBox::Yes;
        QCOMPARE(m_dialogs.questions.size(), asked ? 1 : 0);
        // The file that would be written. When nothing was there before it is the typed name with
        // .txt, so "notes" gives notes.txt.
        const QString target = existing.isEmpty() ? dir.filePath(typed + QStringLiteral(".txt")) : dir.filePath(existing);
        if (asked)
            QVERIFY(m_dialogs.questions.first().startsWith(target + QStringLiteral(" already exists.")));
        // The helper returns an empty text when the file is as expected, and otherwise a text that
        // becomes the failure message.
        const QString wrong = CompletedNameCase::outcome(target, written, pdf, "the text");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A name starting with ":/" lies in the application's resources, which cannot be written. The
    // editor then has a file name but still hands the save to its owner.
    void resourceNameAsksOwner()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QString(), QUrl());
        editor.setCurrentFileName(QStringLiteral(":/inside/resource.txt"));
        typeInto(editor, QStringLiteral("z"));
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        QVERIFY(editor.fileSave());
        QCOMPARE(save.count(), 1);
    }

    void failedWriteKeepsDirty()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QString(), QUrl());
        // The folders in this path do not exist and the save does not make them, so the write has
        // to fail.
        editor.setCurrentFileName(m_dir.filePath(QStringLiteral("no/such/folder/n.txt")));
        typeInto(editor, QStringLiteral("keep me"));
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QVERIFY(!editor.fileSave());
        QVERIFY(editor.isDirty());
        // A failed save sends no dirtyChanged, because the editor was dirty before and still is.
        QCOMPARE(dirty.count(), 0);
        QVERIFY(editor.saveButton()->isEnabled());
    }

    void fullDiskKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "n.txt";
        QTest::newRow("html") << "n.html";
        QTest::newRow("odf") << "n.odt";
    }

    // No file may grow past 64 bytes while the save runs: it fails, says so,
    // and the file on disk stays as it was; the edit stays in the editor and
    // goes out with the next save that finds room.
    void fullDiskKeepsOldFile()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        // The old content is 16 bytes, well under the limit, so any change to the file would be
        // seen.
        const QByteArray old("old text on disk");
        {
            // The block closes the file, so that its bytes are on disk before the editor starts to
            // save.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), qint64(old.size()));
        }
        TolvarTextEditor editor;
        editor.loadHtml(QString(), QUrl());
        editor.setCurrentFileName(path);
        // 42 characters and 40 more make 82, so even the plain text alone goes past the limit of
        // 64 bytes.
        typeInto(editor, QStringLiteral("a longer text than the disk has room for: ") + QString(40, QLatin1Char('x')));
        // Typing moves the cursor, and that sends statusChanged too. The spy therefore starts
        // after it, and the one signal counted below is the error message.
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        {
            // The limit holds only inside this block, so the second save further down finds room
            // again.
            FileSizeLimit limit(64);
            QVERIFY(limit.ok());
            QVERIFY(!editor.fileSave());
        }
        QCOMPARE(readAll(path), old);
        // Lists each file whose name starts with this one, hidden ones included, to show that the
        // failed save left no partial file beside the old one.
        QCOMPARE(QDir(m_dir.path()).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden), QStringList(name));
        QVERIFY(editor.isDirty());
        QCOMPARE(status.count(), 1);
        QVERIFY(status.last().at(0).toString().startsWith(QStringLiteral("Could not save")));

        QVERIFY(editor.fileSave());
        QVERIFY(!editor.isDirty());
        QVERIFY(readAll(path).size() > 64);
    }

    void loadFileModes()
    {
        TolvarTextEditor editor;
        // A file that does not exist makes loadFile() return false.
        QVERIFY(!editor.loadFile(m_dir.filePath(QStringLiteral("missing.txt"))));
        const QString path = m_dir.filePath(QStringLiteral("markup.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<b>kept</b> as typed");
        // Closing writes out the buffer; the editor opens the same path next and would otherwise
        // find it empty.
        file.close();
        QSignalSpy dirty(&editor, &TolvarEditorAbs::dirtyChanged);
        QVERIFY(editor.loadFile(path));
        // The content starts with a tag but the file is a .txt, so the tag stays as text.
        QCOMPARE(editor.htmlDigestString(), QStringLiteral("<b>kept</b> as typed"));
        QCOMPARE(editor.currentFileName(), path);
        QCOMPARE(dirty.last().at(0).toBool(), false);
    }

    // The flags are bits that can be added: 1 searches backward, 2 minds the case, 4 takes whole
    // words only. In the body "Word words word" the three places are 0, 5 and 11, and start is
    // where the caret stands before the search.
    void searchFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("selectionStart");
        // Body: "Word words word"
        QTest::newRow("plain") << "word" << 0 << 0 << true << 0;
        // "Word" at 0 differs in case, so the first match is the start of "words" at 5.
        QTest::newRow("case") << "word" << 2 << 0 << true << 5;
        // "words" at 5 is a longer word, so the match is at 11.
        QTest::newRow("whole word") << "word" << 4 << 1 << true << 11;
        // 2 + 4 = 6. The only match stands at 0, before the start at 1; finding nothing shows that
        // the search does not go round to the beginning.
        QTest::newRow("case + whole") << "Word" << 6 << 1 << false << -1;
        // Starts at 15, the end of the body, and meets the last word first.
        QTest::newRow("backward") << "word" << 1 << 15 << true << 11;
        QTest::newRow("missing") << "nothing" << 0 << 0 << false << -1;
    }

    void searchFlags()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(int, start);
        QFETCH(bool, found);
        QFETCH(int, selectionStart);
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("Word words word"), QUrl());
        // textCursor() returns a copy, so the moved cursor has to be set again to take effect.
        QTextCursor cursor = editor.textEdit()->textCursor();
        cursor.setPosition(start);
        editor.textEdit()->setTextCursor(cursor);
        QCOMPARE(editor.searchText(text, flags), found);
        if (found)
            QCOMPARE(editor.textEdit()->textCursor().selectionStart(), selectionStart);
    }

    void searchAgainIsShared()
    {
        TolvarTextEditor first;
        first.loadHtml(QStringLiteral("alpha beta alpha"), QUrl());
        // This search is the one that F3 repeats in the second editor, so the last text is kept
        // for all editors and not for each one.
        first.doSearchText(QStringLiteral("beta"), 0);
        QCOMPARE(first.getSelectedText(), QStringLiteral("beta"));

        // F3 in another editor without a selection repeats the last search.
        TolvarTextEditor second;
        second.loadHtml(QStringLiteral("gamma beta"), QUrl());
        QTest::keyClick(&second, Qt::Key_F3);
        QCOMPARE(second.getSelectedText(), QStringLiteral("beta"));

        // With a selection, F3 looks for the selected text.
        QTextCursor cursor = first.textEdit()->textCursor();
        // Selects characters 0 to 5, which is "alpha". The search goes on from the end of the
        // selection, so the next match is the one at 11.
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        first.textEdit()->setTextCursor(cursor);
        QTest::keyClick(&first, Qt::Key_F3);
        QCOMPARE(first.textEdit()->textCursor().selectionStart(), 11);
    }

    // Checks that the three boxes reach the search as flags, and that the box is reused when it is
    // opened again.
    void searchBoxFlags()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("one Two two"), QUrl());
        editor.onSearchAction();
        ZSearchBox* box = editor.searchBox();
        QVERIFY(box);
        QSignalSpy request(box, &ZSearchBox::doSearchEvent);
        box->caseBox()->setChecked(true);
        box->wholeWordBox()->setChecked(true);
        box->backwardBox()->setChecked(true);
        box->searchField()->setText(QStringLiteral("two"));
        QTest::keyClick(box->searchField(), Qt::Key_Return);
        QCOMPARE(request.count(), 1);
        // Backward 1, case 2 and whole word 4 add up to 7.
        QCOMPARE(request.at(0).at(1).toInt(), 7);
        QVERIFY(box->isVisible());
        // Opening the search again must bring back the same box with its choices still set.
        editor.onSearchAction();
        QCOMPARE(editor.searchBox(), box);
        QVERIFY(box->caseBox()->isChecked());
        // Closing by the button sends no search, so the count stays at 1.
        QTest::mouseClick(box->closeButton(), Qt::LeftButton);
        QCOMPARE(request.count(), 1);
        QVERIFY(!box->isVisible());
    }

    // Return in the search box finds a match, and Return again the next one:
    // the box stays with the keyboard, and no key reaches the text, which
    // stays as it was. Escape then hides the box and searches nothing.
    void searchReturnFindsNextAndKeepsText()
    {
        TolvarTextEditor editor;
        const QString text = QStringLiteral("alpha beta gamma beta delta");
        editor.loadHtml(text, QUrl());
        editor.resize(600, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.textEdit()->setFocus();
        // The search starts at the caret, which has to stand at 0 for the first match to be the
        // one at 6.
        editor.textEdit()->moveCursor(QTextCursor::Start);
        editor.onSearchAction();
        ZSearchBox* box = editor.searchBox();
        QTRY_VERIFY(box->searchField()->hasFocus());
        QTest::keyClicks(box->searchField(), QStringLiteral("beta"));
        QSignalSpy request(box, &ZSearchBox::doSearchEvent);
        // The places of "beta" in the text. The second Return finds 17 only if the search goes on
        // behind the match at 6.
        for (const int start : {6, 17}) {
            // Where a user's Return goes: the window with the keyboard.
            QTRY_VERIFY(box->isVisible() && box->searchField()->hasFocus());
            // The key is sent to whatever has the focus. If a search moved the focus to the text,
            // the next Return would replace the selected word there, and the comparison with the
            // text would fail.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(editor.textEdit()->textCursor().selectionStart(), start);
            QCOMPARE(editor.getSelectedText(), QStringLiteral("beta"));
            QCOMPARE(editor.textEdit()->toPlainText(), text);
        }
        QCOMPARE(request.count(), 2);
        QTest::keyClick(box->searchField(), Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        QCOMPARE(request.count(), 2);
        QCOMPARE(editor.textEdit()->toPlainText(), text);
        QVERIFY(!editor.isDirty());
    }

    void statusLine()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("first\nsecond line"), QUrl());
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        editor.textEdit()->moveCursor(QTextCursor::End);
        // Lines and columns both count from 0: the caret is in the second line, behind the 11
        // characters of "second line".
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Line:1,Col:11"));
        editor.textEdit()->moveCursor(QTextCursor::Start);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Line:0,Col:0"));
    }

    // Ctrl+S writes the note from the text and from the Find box, a window
    // of its own.
    void ctrlSSaves_data()
    {
        QTest::addColumn<bool>("inFindBox");
        QTest::newRow("in the text") << false;
        QTest::newRow("in the Find box") << true;
    }

    void ctrlSSaves()
    {
        QFETCH(bool, inFindBox);
        TolvarTextEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        int note = 0;
        editor.setUserData(&note);
        QVERIFY(editor.loadHtml(QStringLiteral("text"), QUrl()));
        QSignalSpy save(&editor, &TolvarEditorAbs::onSaveReq);
        typeInto(editor, QStringLiteral(" typed"));
        QWidget* at = editor.textEdit();
        if (inFindBox) {
            editor.onSearchAction();
            ZSearchBox* box = editor.searchBox();
            QVERIFY(box);
            // A shortcut is matched against the active window, so the box must be active before
            // the key is sent.
            QVERIFY(QTest::qWaitForWindowActive(box));
            at = box->searchField();
            at->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), at);
        }
        QTest::keyClick(at, Qt::Key_S, Qt::ControlModifier);
        // One key press makes one request; a shortcut handled by both the box and the editor would
        // give 2.
        QCOMPARE(save.count(), 1);
        QVERIFY(!editor.isDirty());
    }

    // Bold off gives the normal weight back, not the thinnest one.
    void boldWeight()
    {
        TolvarTextEditor editor;
        QVERIFY(editor.loadHtml(QStringLiteral("words"), QUrl()));
        QToolButton* bold = nullptr;
        // The button is found by its tool tip, so a changed or translated tip makes the check
        // below fail.
        for (QToolButton* button : editor.findChildren<QToolButton*>()) {
            if (button->toolTip() == QLatin1String("Bold"))
                bold = button;
        }
        QVERIFY(bold);
        // With the text selected, the format is applied to it and can be read back from the
        // cursor.
        editor.textEdit()->selectAll();
        bold->setChecked(true);
        // setChecked() does not send clicked(), so the slot is called here; it takes the weight
        // from the button's state.
        editor.textBold();
        QCOMPARE(editor.textEdit()->textCursor().charFormat().fontWeight(), int(QFont::Bold));
        bold->setChecked(false);
        editor.textBold();
        QCOMPARE(editor.textEdit()->textCursor().charFormat().fontWeight(), int(QFont::Normal));
    }

    // No key types a control character: Escape (and a key whose text is one)
    // leaves the text as it was; Backspace and Return still edit.
    void keysTypeNoControlCharacters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString();
        // The text consists of two control characters, so nothing of it may arrive.
        QTest::newRow("control text") << int(Qt::Key_unknown) << QStringLiteral("\x1b\x07");
        // The literal is split because "\x1bb" would be read as a single escape with three digits.
        // The "a" and "b" must arrive and the Escape between them must not.
        QTest::newRow("input method text") << int(Qt::Key_unknown) << QStringLiteral("a\x1b" "b");
    }

    void keysTypeNoControlCharacters()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        TolvarTextEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(editor.loadHtml(QStringLiteral("first line"), QUrl()));
        editor.textEdit()->setFocus();
        typeInto(editor, QStringLiteral(" end"));
        if (text.isEmpty()) {
            QTest::keyClick(editor.textEdit(), Qt::Key(key));
        } else {
            // keyClick() chooses the text of an event from the key, so an event with a text of its
            // own is built by hand.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(editor.textEdit(), &press);
        }
        // Shows that editing still works afterwards: "xy" loses its last letter to Backspace,
        // Return starts a new line and "next" follows.
        QTest::keyClicks(editor.textEdit(), QStringLiteral("xy"));
        QTest::keyClick(editor.textEdit(), Qt::Key_Backspace);
        QTest::keyClick(editor.textEdit(), Qt::Key_Return);
        QTest::keyClicks(editor.textEdit(), QStringLiteral("next"));
        const QString plain = editor.htmlDigestString();
        // The second form is that of the row with "a" and "b", which stand before the "x".
        QVERIFY2(plain == QLatin1String("first line endx\nnext") || plain == QLatin1String("first line endabx\nnext"),
                 qPrintable(plain));
    }

    // Ctrl+B, Ctrl+I and Ctrl+U turn the format of what is typed next on and,
    // pressed again, off.
    void formattingKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("property");
        QTest::newRow("bold") << QKeySequence(QKeySequence::Bold) << "bold";
        QTest::newRow("italic") << QKeySequence(QKeySequence::Italic) << "italic";
        QTest::newRow("underline") << QKeySequence(QKeySequence::Underline) << "underline";
    }

    void formattingKeys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, property);
        TolvarTextEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(editor.loadHtml(QStringLiteral("plain"), QUrl()));
        editor.textEdit()->setFocus();
        typeInto(editor, QStringLiteral(" "));
        // key[0] holds the key and its modifiers in one number; the mask takes them apart for
        // keyClick().
        const Qt::Key code = Qt::Key(key[0] & ~Qt::KeyboardModifierMask);
        const Qt::KeyboardModifiers mods(key[0] & Qt::KeyboardModifierMask);
        // Tells whether the character at a position has the format under test. A cursor reports
        // the format of the character before it, hence the 1 added to the position.
        const auto formatAt = [&](int position) {
            QTextCursor cursor(editor.textEdit()->document());
            cursor.setPosition(position + 1);
            const QTextCharFormat format = cursor.charFormat();
            if (property == QLatin1String("bold"))
                return format.fontWeight() > QFont::Normal;
            if (property == QLatin1String("italic"))
                return format.fontItalic();
            return format.fontUnderline();
        };
        QTest::keyClick(editor.textEdit(), code, mods);
        QTest::keyClicks(editor.textEdit(), QStringLiteral("on"));
        QTest::keyClick(editor.textEdit(), code, mods);
        QTest::keyClicks(editor.textEdit(), QStringLiteral("off"));
        // The shortcuts must leave no characters of their own in the text. "plain " fills 0 to 5,
        // "on" 6 and 7, and "off" 8 to 10, which gives the positions checked below.
        QCOMPARE(editor.htmlDigestString(), QStringLiteral("plain onoff"));
        QVERIFY(!formatAt(0));
        QVERIFY(formatAt(6));
        QVERIFY(formatAt(7));
        QVERIFY(!formatAt(8));
        QVERIFY(!formatAt(10));
    }

    void keys()
    {
        TolvarTextEditor editor;
        int note = 0;
        editor.setUserData(&note);
        QSignalSpy thumb(&editor, &TolvarEditorAbs::onThumbnailReq);
        QTest::keyClick(&editor, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(thumb.count(), 1);
        // The request carries the pointer from setUserData(), by which the owner knows its note.
        QCOMPARE(thumb.at(0).at(0).value<void*>(), static_cast<void*>(&note));
    }

    void contextMenu()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("some words"), QUrl());
        QMenu menu;
        editor.setContextMenu(&menu);
        QAction* ownerA = menu.addAction(QStringLiteral("A"));
        QAction* ownerB = menu.addAction(QStringLiteral("B"));
        // The editor put six entries into the menu when it was set, and the owner's two come
        // behind them, so the indices 0 to 5 below are the editor's.
        QCOMPARE(menu.actions().size(), 8);
        QCOMPARE(menu.actions().at(4)->text(), QStringLiteral("Search"));

        editor.onContextMenu(QPoint(1, 1));
        QCOMPARE(m_dialogs.menus, 1);
        // With nothing selected, the owner's entries are off along with the editor's first, while
        // its entry at 2 stays on. The states are set each time the menu is opened.
        QVERIFY(!ownerA->isEnabled());
        QVERIFY(!ownerB->isEnabled());
        QVERIFY(!menu.actions().at(0)->isEnabled());
        QVERIFY(menu.actions().at(2)->isEnabled());

        editor.textEdit()->selectAll();
        editor.onContextMenu(QPoint(1, 1));
        QVERIFY(ownerA->isEnabled());
        QVERIFY(ownerB->isEnabled());
        QVERIFY(menu.actions().at(0)->isEnabled());
    }

    void thumbnail()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("thumb"), QUrl());
        editor.resize(500, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QString path = m_dir.filePath(QStringLiteral("thumb.png"));
        editor.saveThumbnail(path);
        QImage image(path);
        // The picture has a fixed size, whatever the size of the editor.
        QCOMPARE(image.size(), QSize(480, 320));

        // Too small to render: no file.
        editor.textEdit()->setFixedSize(20, 200);
        // Lets waiting events run, so that the new size has been taken in before the picture is
        // made.
        QTest::qWait(0);
        const QString none = m_dir.filePath(QStringLiteral("none.png"));
        editor.saveThumbnail(none);
        QVERIFY(!QFile::exists(none));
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
        // The number from the row is part of both names, so the two rows do not meet in the shared
        // folder.
        const QString path = m_dir.filePath(QStringLiteral("linked-thumb-%1.png").arg(int(toFile)));
        const ZPlantedLink link(path, m_dir.filePath(QStringLiteral("users-picture-%1.png").arg(int(toFile))), toFile,
                                "the user's own picture");
        QVERIFY(link.plant());
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("thumb"), QUrl());
        editor.resize(500, 400);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.saveThumbnail(path);
        // The link itself must be gone and a real picture of the usual size must stand in its
        // place.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(QImage(path).size(), QSize(480, 320));
        link.checkOutsideUntouched();
    }

    // Then onto a full disk (no file may grow past 64 bytes): the export
    // fails and says so, and the earlier PDF stays byte for byte.
    void pdfExport()
    {
        TolvarTextEditor editor;
        editor.loadHtml(QStringLiteral("printed"), QUrl());
        // The name is completed to out.pdf. The second export finds that file there and goes on
        // because the dialogs answer Yes.
        m_dialogs.saveName = m_dir.filePath(QStringLiteral("out"));
        QSignalSpy status(&editor, &TolvarEditorAbs::statusChanged);
        editor.filePrintPdf();
        const QString target = m_dir.filePath(QStringLiteral("out.pdf"));
        const QByteArray first = readAll(target);
        QVERIFY(first.startsWith("%PDF"));
        // An export that succeeds sends no message.
        QCOMPARE(status.count(), 0);

        editor.loadHtml(QStringLiteral("printed again"), QUrl());
        // Clears whatever the new load has sent, so that the one message counted below comes from
        // the export.
        status.clear();
        {
            FileSizeLimit limit(64);
            QVERIFY(limit.ok());
            editor.filePrintPdf();
        }
        QCOMPARE(readAll(target), first);
        QCOMPARE(status.count(), 1);
        QVERIFY(status.last().at(0).toString().startsWith(QStringLiteral("Could not export")));
        // A half-written file beside the old PDF would appear in this list, hidden or not.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("out*")}, QDir::Files | QDir::Hidden),
                 QStringList(QStringLiteral("out.pdf")));
    }
};

QTEST_MAIN(TestTolvarTextEditor)
#include "tst_tolvartexteditor.moc"
