// The import and export commands of the File and Share menus, driven through
// the dialog provider's file questions.
#include "dialogsfixture.h"

#include "filesizelimit.h"
#include "importdialog.h"
#include "zcommonimporter.h"
#include "zfakenotegui.h"
#include "zmenumanager.h"
#include "znoteimporter.h"
#include "zzipengine.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QMenu>
#include <QToolBar>

using namespace CatalogFixture;
using namespace DialogsFixture;

// Triggers the actions of ZCommonImporter by their index and compares the files on disk, the notes
// in the store and the recorded messages with what a data row expects. init() builds a temporary
// folder with a new store, a category, a sub category and two notes before a test row runs, and
// cleanup() takes them down again. A test first sets the answers in m_answers and the current note
// or category in m_gui, then triggers the action, then reads the results. The indexes 0 to 4 rest
// on the action order that menuRegistration() pins down.
class TestZCommonImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuRegistration();
    void exportCurrStore_data();
    void exportCurrStore();
    void exportCurrCategory();
    void exportCurrNote_data();
    void exportCurrNote();
    void exportFailureTold_data();
    void exportFailureTold();
    void exportOverExistingName_data();
    void exportOverExistingName();
    void savedKindReachesExport_data();
    void savedKindReachesExport();
    void exportAgainTellsWhy_data();
    void exportAgainTellsWhy();
    void importEverNote_data();
    void importEverNote();
    void importEverNoteUnreadable();
    void importEverNoteTells_data();
    void importEverNoteTells();
    void importFromFs();

private:
    // Makes a folder for a test's output below the temporary one and returns its path. mkpath()
    // creates the parent "out" as well and is content with a folder that exists, so asking for the
    // same name again is harmless.
    QString folder(const QString& name)
    {
        const QString path = m_dir->path() + QStringLiteral("/out/") + name;
        QDir().mkpath(path);
        return path;
    }
    // Every file below the folder, relative to it.
    static QStringList filesBelow(const QString& folder);

    QTemporaryDir* m_dir = nullptr;
    // Opened in init() inside m_dir, so it has to be closed before that folder is removed.
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_work = nullptr;
    // Lies below Work, so an export of Work or of the store has to descend one level to reach its
    // note "deep".
    ZNoteCategory* m_sub = nullptr;
    ZNote* m_note = nullptr;
    // Holds the replies given to file questions and dialogs, and records captions, filters,
    // warnings and shown dialogs. A warning is kept as one string, its title and text joined by
    // "|".
    Answers* m_answers = nullptr;
    // Tells the importer which note and category are current. A null answer means that none is.
    ZFakeNoteGui* m_gui = nullptr;
    // Parent of the importer's actions, as menuRegistration() checks.
    QWidget* m_window = nullptr;
    ZCommonImporter* m_importer = nullptr;
    // A widget needs a QApplication. That holds for a member here because QTEST_MAIN constructs
    // the application before the test object.
    QToolBar m_bar;
    // Counts the runs of init(), so the stores of one process get different names: store1, store2
    // and so on.
    int m_count = 0;
};

// Runs once, before the first init(). The menu manager is a shared instance and the start delay a
// static setting, so both outlast the objects that init() makes anew for the rows.
void TestZCommonImporter::initTestCase()
{
    ZMenuManager::getInstance()->setupMenu(&m_bar);
    ZThumbnailDialog::setStartDelay(0);
}

// QtTest calls this before each data row, not just once for a test function, so a row finds no
// files or notes of the row before. A failed QVERIFY here makes QtTest skip the test body and go
// on to cleanup().
void TestZCommonImporter::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    initApp(*m_dir);
    m_answers = new Answers;
    m_gui = new ZFakeNoteGui;
    // The counter is raised before use, so the first store is store1.
    m_store = openNewStore(*m_dir, QStringLiteral("store%1").arg(++m_count));
    QVERIFY(m_store);
    m_work = addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Work"));
    m_sub = addCategory(m_store, m_work, QStringLiteral("Sub"));
    QVERIFY(m_work && m_sub);
    m_note = addBodyNote(m_store, m_work, QStringLiteral("plan"), QStringLiteral("<p>the plan</p>"));
    QVERIFY(m_note);
    QVERIFY(addBodyNote(m_store, m_sub, QStringLiteral("deep"), QStringLiteral("<p>deep</p>")));
    m_window = new QWidget;
    m_importer = new ZCommonImporter(m_window);
}

// The order matters: the importer goes before the window that owns its actions, and the stores are
// closed while the folder holding their files is still there.
void TestZCommonImporter::cleanup()
{
    // The pointers are initialized to null in the class and deleting null does nothing, so this
    // also works when the very first init() stopped half way.
    delete m_importer;
    delete m_window;
    closeAllStores();
    delete m_gui;
    delete m_answers;
    // Objects given to deleteLater() wait for an event loop that may not run again between two
    // tests. Sending the deferred deletes by hand destroys them before the folder goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_dir;
}

// Lists files and not folders, so an empty folder left by an export does not show up. Links to
// folders are not followed, since the iterator isn't told to.
QStringList TestZCommonImporter::filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order. Sorting makes the list fit for comparison with a fixed one.
    files.sort();
    return files;
}

// Fixes the names, texts and order of the actions. The other tests pick actions by position, for
// example at(2) for the current note, so a new action put in between would shift them.
void TestZCommonImporter::menuRegistration()
{
    const QStringList names{"actImportFromFs", "actImportEverNote", "actExportCurrNote", "actExportCurrCategory",
                            "actExportCurrStore"};
    const QStringList texts{"Import From FileSystem", "Import EverNote File", "Export Current Note",
                            "Export Current category", "Export Current NoteStore"};
    QStringList actionNames;
    QStringList actionTexts;
    for (QAction* action : m_importer->actions()) {
        actionNames << action->objectName();
        actionTexts << action->text();
        QCOMPARE(action->parent(), m_window);
    }
    QCOMPARE(actionNames, names);
    QCOMPARE(actionTexts, texts);

    // Listed in the File and in the Share menu, in this order.
    ZMenuManager::getInstance()->freshMenuList();
    for (TolvarNote_Menu_t id : {Menu_File, Menu_Share}) {
        QStringList listed;
        // A name alone is not enough to count: the action must also be one of this importer's own.
        // That keeps out an action of the same name that another object put into the menu.
        for (QAction* action : ZMenuManager::getInstance()->topMenu(id)->actions()) {
            if (names.contains(action->objectName()) && m_importer->actions().contains(action))
                listed << action->objectName();
        }
        QCOMPARE(listed, names);
    }
}

// "chosen" false stands for a cancelled folder question, "current" false for no current category.
// Either one must leave the output folder empty.
void TestZCommonImporter::exportCurrStore_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("current");
    QTest::newRow("exported") << true << true;
    QTest::newRow("chooser cancelled") << false << true;
    QTest::newRow("no current category") << true << false;
}

void TestZCommonImporter::exportCurrStore()
{
    QFETCH(bool, chosen);
    QFETCH(bool, current);
    const QString out = folder(QStringLiteral("store"));
    // A null string is the reply that stands for a cancelled chooser.
    m_answers->folderAnswer = chosen ? out : QString();
    // The sub category is made current on purpose. The files of Work expected further down show
    // that the whole store is exported and not just the current category.
    m_gui->currCategoryAnswer = current ? m_sub : nullptr;
    m_importer->actions().at(4)->trigger();
    // Checked before the early return, so it also holds for the row without a current category:
    // the folder is asked for even then, unlike in the note export.
    QCOMPARE(m_answers->captions, QStringList{"Export to..."});
    if (!chosen || !current) {
        QCOMPARE(filesBelow(out), QStringList());
        return;
    }
    // The whole store under its root's name, sub categories included.
    const QString root = m_store->getRootCategory()->getName();
    // A note is a folder named by its uid with an index.htm inside, below the folders of its
    // categories. For "plan" that is root name, Work, uid, index.htm.
    const QStringList files = filesBelow(out);
    QVERIFY2(files.contains(QStringLiteral("%1/Work/%2/index.htm").arg(root, m_note->getUid())), qPrintable(files.join(',')));
    // filter() keeps the paths that contain the text, so one file anywhere below Work/Sub is
    // enough.
    QVERIFY2(files.filter(QStringLiteral("%1/Work/Sub/").arg(root)).size() > 0, qPrintable(files.join(',')));
}

// Runs the action twice on one folder. Without a current category nothing may be written, and that
// empty folder then lets the second run succeed.
void TestZCommonImporter::exportCurrCategory()
{
    const QString out = folder(QStringLiteral("category"));
    m_answers->folderAnswer = out;
    m_gui->currCategoryAnswer = nullptr;
    m_importer->actions().at(3)->trigger();
    QCOMPARE(filesBelow(out), QStringList());

    // With flag 17: the category and its sub categories.
    m_gui->currCategoryAnswer = m_work;
    m_importer->actions().at(3)->trigger();
    const QStringList files = filesBelow(out);
    // Here the path starts with Work itself, while the store export puts the root's name in front.
    QVERIFY2(files.contains(QStringLiteral("Work/%1/index.htm").arg(m_note->getUid())), qPrintable(files.join(',')));
    QCOMPARE(files.filter(QStringLiteral("Work/Sub/")).size() > 0, true);
}

// "written" is the one file expected in the folder, empty for none, and "told" says whether a
// warning is due. A row with neither is the cancelled dialog, where silence is right.
void TestZCommonImporter::exportCurrNote_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("told");
    const QString noteFilter = QStringLiteral("TolvarNote Note File (*.znf)");
    const QString pageFilter = QStringLiteral("HTML Files (*.htm)");
    QTest::newRow("note archive") << "copy.znf" << noteFilter << true << "copy.znf" << false;
    QTest::newRow("page .htm") << "page.htm" << pageFilter << true << "page.htm" << false;
    QTest::newRow("page .html") << "page.html" << pageFilter << true << "page.html" << false;
    // The ending is what the name says, whichever filter was chosen.
    QTest::newRow("page named under the note filter") << "page.htm" << noteFilter << true << "page.htm" << false;
    QTest::newRow("page ending in capitals") << "meeting.HTM" << pageFilter << true << "meeting.HTM" << false;
    QTest::newRow("archive ending in capitals") << "meeting.ZNF" << noteFilter << true << "meeting.ZNF" << false;
    // A name without an ending takes the chosen filter's.
    QTest::newRow("no ending, note filter") << "meeting" << noteFilter << true << "meeting.znf" << false;
    QTest::newRow("no ending, page filter") << "meeting" << pageFilter << true << "meeting.htm" << false;
    // With no filter reported the first one of the list decides, hence .znf.
    QTest::newRow("no ending, no filter told") << "meeting" << "" << true << "meeting.znf" << false;
    // Any other ending is refused, and said so.
    QTest::newRow("text ending") << "notes.txt" << noteFilter << true << "" << true;
    QTest::newRow("zip ending") << "notes.zip" << pageFilter << true << "" << true;
    QTest::newRow("no current note") << "copy.znf" << noteFilter << false << "" << true;
    QTest::newRow("cancelled") << "" << noteFilter << true << "" << false;
}

// Every name the user gives either gets its file or a message.
void TestZCommonImporter::exportCurrNote()
{
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QFETCH(bool, current);
    QFETCH(QString, written);
    QFETCH(bool, told);
    const QString out = folder(QStringLiteral("note"));
    // An empty name in the data turns into a null answer, the cancelled dialog. Otherwise the
    // folder is put in front, as a file dialog answers with a full path.
    m_answers->saveAnswer = name.isEmpty() ? QString() : out + QLatin1Char('/') + name;
    m_answers->chosenFilter = chosen;
    m_gui->currNoteAnswer = current ? m_note : nullptr;
    m_importer->actions().at(2)->trigger();
    // Compares the whole listing, so a leftover file beside the wanted one fails the test too.
    QCOMPARE(filesBelow(out), written.isEmpty() ? QStringList() : QStringList{written});
    // This row needs its own checks and returns early: its warning has another text than the
    // refused endings, which are checked at the end.
    if (!current) {
        // Said before a file name is asked for, which would be for nothing.
        QCOMPARE(m_answers->captions, QStringList());
        QCOMPARE(m_answers->warnings,
                 QStringList{"Export to...|No note is chosen. Choose a note in the note list, then export it."});
        return;
    }
    QCOMPARE(m_answers->captions, QStringList{"Export to..."});
    QCOMPARE(m_answers->filters, QStringList{"TolvarNote Note File (*.znf);;HTML Files (*.htm)"});
    // Case is ignored for the row "meeting.ZNF", whose name is kept as typed but whose content
    // must still be an archive.
    if (written.endsWith(QLatin1String(".znf"), Qt::CaseInsensitive)) {
        QCOMPARE(ZZipEngine::getFileList(out + QLatin1Char('/') + written), QStringList{"index.htm"});
    } else if (!written.isEmpty()) {
        QFile page(out + QLatin1Char('/') + written);
        QVERIFY(page.open(QIODevice::ReadOnly));
        // "the plan" is the body init() gave the note, so a page that is empty or made from
        // another note fails.
        QVERIFY(page.readAll().contains("the plan"));
    }
    QCOMPARE(m_answers->warnings.size(), told ? 1 : 0);
    if (told) {
        QVERIFY2(m_answers->warnings.first().startsWith(QStringLiteral("Export to...|The note was not exported to ")
                                                        + m_answers->saveAnswer),
                 qPrintable(m_answers->warnings.first()));
        // The refused names end in .txt and .zip, so the .znf found here has to come from the
        // message's own words about what can be written.
        QVERIFY2(m_answers->warnings.first().contains(QStringLiteral(".znf")), qPrintable(m_answers->warnings.first()));
    }
}

// The numbers are positions in the importer's action list.
void TestZCommonImporter::exportFailureTold_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("note") << 2;
    QTest::newRow("category") << 3;
    QTest::newRow("store") << 4;
}

// An export the disk cannot hold (no file may grow past a few bytes) is
// told to the user, and the old page stays.
void TestZCommonImporter::exportFailureTold()
{
    QFETCH(int, action);
    const QString out = folder(QStringLiteral("full"));
    // Both answers are set for all three rows: category and store ask for a folder, the note for a
    // file name. The action uses the one it asks for.
    m_answers->folderAnswer = out;
    m_answers->saveAnswer = out + QStringLiteral("/page.htm");
    {
        QFile old(m_answers->saveAnswer);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    m_gui->currCategoryAnswer = m_work;
    m_gui->currNoteAnswer = m_note;
    {
        FileSizeLimit limit(8);
        // Without this check a limit that did not take hold would let the export succeed, and the
        // test would fail with a misleading message.
        QVERIFY(limit.ok());
        m_importer->actions().at(action)->trigger();
    }
    QCOMPARE(m_answers->warnings.size(), 1);
    QVERIFY2(m_answers->warnings.first().startsWith(QStringLiteral("Export to...|")), qPrintable(m_answers->warnings.first()));
    QVERIFY2(m_answers->warnings.first().contains(QStringLiteral("could not be exported")), qPrintable(m_answers->warnings.first()));
    // Three bytes is the length of "old". This matters for the note row, which exports onto
    // page.htm; a page begun and cut at the limit would have another size.
    QCOMPARE(QFile(m_answers->saveAnswer).size(), qint64(3));
}

namespace {
// Answers the question before a file is replaced as a test says, and every
// other warning as the fixture does.
class OverwriteAnswers : public Answers
{
public:
    QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton answer) override
    {
        // Returns before the base class can record the text. A question therefore ends up in
        // questions and not in warnings, which the test expects to stay empty even when it was
        // asked.
        if (buttons == (QMessageBox::Yes | QMessageBox::No)) {
            questions << text;
            return replace ? QMessageBox::Yes : QMessageBox::No;
        }
        return Answers::warning(parent, title, text, buttons, answer);
    }
    // Refusing is the default, so a test has to allow a replacement explicitly.
    bool replace = false;
    QStringList questions;
};
} // namespace

// "asked" and "replace" are separate since a row may write without a question. For "meeting" with
// the page filter and an existing meeting.htm, the question comes up, and "written" follows the
// answer.
void TestZCommonImporter::exportOverExistingName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("existing"); // a file of this name holds "old"
    QTest::addColumn<bool>("replace");     // the answer to the question
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    const QString noteFilter = QStringLiteral("TolvarNote Note File (*.znf)");
    const QString pageFilter = QStringLiteral("HTML Files (*.htm)");
    QTest::newRow("ending added, file there, no") << "meeting" << noteFilter << "meeting.znf" << false << true << false;
    QTest::newRow("ending added, file there, yes") << "meeting" << noteFilter << "meeting.znf" << true << true << true;
    QTest::newRow("page ending added, file there, no")
        << "meeting" << pageFilter << "meeting.htm" << false << true << false;
    QTest::newRow("page ending added, file there, yes")
        << "meeting" << pageFilter << "meeting.htm" << true << true << true;
    // With no filter reported the name becomes meeting.znf, so the question must be about that
    // file.
    QTest::newRow("no filter told, file there, no") << "meeting" << "" << "meeting.znf" << false << true << false;
    // The dialog asked about the name it answered.
    QTest::newRow("ending typed") << "meeting.znf" << noteFilter << "meeting.znf" << false << false << true;
    // Only the name written counts.
    QTest::newRow("name without ending there") << "meeting" << noteFilter << "meeting" << false << false << true;
    QTest::newRow("nothing there") << "meeting" << noteFilter << "" << false << false << true;
}

// A name completed with the chosen filter's ending never replaces what has
// that name without the user's "yes"; a "no" writes nothing.
void TestZCommonImporter::exportOverExistingName()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, existing);
    QFETCH(bool, replace);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    // The checks below read this object and not m_answers, as the questions of the export are
    // meant to arrive here.
    OverwriteAnswers answers;
    answers.replace = replace;
    const QString out = folder(QStringLiteral("again"));
    answers.saveAnswer = out + QLatin1Char('/') + typed;
    answers.chosenFilter = chosen;
    if (!existing.isEmpty()) {
        QFile old(out + QLatin1Char('/') + existing);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    // Taken after the old file is made, so that a refusal can be shown to have changed nothing in
    // the folder.
    const QStringList before = filesBelow(out);
    m_gui->currNoteAnswer = m_note;
    m_importer->actions().at(2)->trigger();

    // The name the export should end up with, for example meeting.htm for "meeting" with the page
    // filter. A name typed with its ending stays as it is, and no existing file is looked at here.
    const QString target = ZDialogProvider::withFilterEnding(answers.saveAnswer,
                                                             QStringLiteral("TolvarNote Note File (*.znf);;HTML Files (*.htm)"),
                                                             chosen);
    QCOMPARE(answers.questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(answers.questions.first().startsWith(target + QStringLiteral(" already exists.")),
                 qPrintable(answers.questions.first()));
    QCOMPARE(answers.warnings, QStringList());
    QFile file(target);
    // The target exists afterwards in every row, as the old file or as the new export, so failing
    // to open it means that something was lost or not written.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (!written) {
        QCOMPARE(bytes, QByteArray("old"));
        QCOMPARE(filesBelow(out), before);
    } else if (target.endsWith(QLatin1String(".znf"))) {
        // The word "old" is no archive, so a listing of index.htm proves that the content was
        // replaced.
        QCOMPARE(ZZipEngine::getFileList(target), QStringList{"index.htm"});
    } else {
        QVERIFY(bytes.contains("the plan"));
    }
}

namespace {
// Answers as Answers does, but runs the save question in the real file
// dialog.
class RealSaveDialog : public Answers
{
public:
    // Records the question as the other answers do, then calls the provider's own implementation
    // by its qualified name. An unqualified call would come back to this method without end.
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                            QString* selectedFilter) override
    {
        captions << caption;
        filters << filter;
        return ZDialogProvider::getSaveFileName(parent, caption, dir, filter, selectedFilter);
    }
};
} // namespace

// The kind is the entry's position in the dialog's list: 0 for the archive, 1 for the page.
void TestZCommonImporter::savedKindReachesExport_data()
{
    QTest::addColumn<int>("kind"); // the entry chosen in the dialog's file kinds
    QTest::addColumn<QString>("written");
    QTest::newRow("HTML Files") << 1 << "meeting.htm";
    QTest::newRow("TolvarNote Note File") << 0 << "meeting.znf";
}

// In the save dialog the user picks a kind of file and types a name without
// an ending: the export writes that kind, a page for "HTML Files", never a
// note archive.
void TestZCommonImporter::savedKindReachesExport()
{
    QFETCH(int, kind);
    QFETCH(QString, written);
    const QString out = folder(QStringLiteral("kind"));
    // The fixture's answers come back once the real dialog's are gone.
    const auto restore = qScopeGuard([this]() { ZDialogProvider::setInstance(m_answers); });
    RealSaveDialog answers;
    m_gui->currNoteAnswer = m_note;
    QString shownKinds;
    bool answered = false;
    // The dialog is answered as a user would: the kind chosen in its list,
    // the name typed, Save pressed.
    std::function<void()> answer = [&]() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The first call may come before the dialog is on screen. It then tries again after 20 ms,
        // so the test does not depend on how fast the window appears.
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(20, answer);
            return;
        }
        dialog->setDirectory(out);
        // These are the object names inside Qt's own widget dialog. A native dialog has no such
        // children to find.
        auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!kinds || !name || !buttons) {
            // Closing the dialog lets the blocked trigger() return. "answered" is still false
            // then, so the test fails instead of hanging.
            dialog->reject();
            return;
        }
        for (int i = 0; i < kinds->count(); ++i)
            shownKinds += kinds->itemText(i) + QLatin1Char(';');
        kinds->setFocus();
        // A key is used since setting the index in code does not emit the combo box's activated
        // signal. One step is enough for two entries: kind 1 goes down from 0, and kind 0 at the
        // first entry presses Up, which stays there.
        QTest::keyClick(kinds, kind > kinds->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QStringLiteral("meeting"));
        // Set before the click, because Save ends the dialog and lets the test function go on.
        answered = true;
        buttons->button(QDialogButtonBox::Save)->click();
    };
    // Must be armed before trigger(), which does not return while the dialog is open. The timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, answer);
    m_importer->actions().at(2)->trigger();

    QVERIFY(answered);
    QCOMPARE(shownKinds, QStringLiteral("TolvarNote Note File (*.znf);HTML Files (*.htm);"));
    QCOMPARE(answers.warnings, QStringList());
    QCOMPARE(filesBelow(out), QStringList{written});
    const QString path = out + QLatin1Char('/') + written;
    if (written.endsWith(QLatin1String(".znf"))) {
        QCOMPARE(ZZipEngine::getFileList(path), QStringList{"index.htm"});
    } else {
        QFile page(path);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        // "PK" are the first bytes of a zip file. Looking for them catches an archive that was
        // merely given the name of a page.
        QVERIFY2(!bytes.startsWith("PK") && bytes.contains("the plan"), bytes.constData());
    }
}

// Two ways for the target to be taken already: a first export of the same thing, or a link named
// Work that was there before.
void TestZCommonImporter::exportAgainTellsWhy_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("reason");
    QTest::newRow("category") << 3 << "exists already";
    QTest::newRow("store") << 4 << "exists already";
    QTest::newRow("category, a link in the way") << 3 << "exists already";
}

// Exporting into a folder that already holds the export says which category
// was left out and why, not only that the export is not whole.
void TestZCommonImporter::exportAgainTellsWhy()
{
    QFETCH(int, action);
    QFETCH(QString, reason);
    const QString out = folder(QStringLiteral("twice"));
    m_answers->folderAnswer = out;
    m_gui->currCategoryAnswer = m_work;
    if (QByteArray(QTest::currentDataTag()).contains("link")) {
        // The link leads to an existing empty folder, so there is no earlier export behind it. The
        // name being taken must be reason enough to leave the category out.
        QVERIFY(QFile::link(folder(QStringLiteral("elsewhere")), out + QStringLiteral("/Work")));
    } else {
        m_importer->actions().at(action)->trigger();
        // The first export must be silent. This also makes sure that the single warning counted
        // below belongs to the second one.
        QCOMPARE(m_answers->warnings, QStringList());
    }
    m_importer->actions().at(action)->trigger();
    QCOMPARE(m_answers->warnings.size(), 1);
    const QString told = m_answers->warnings.first();
    QVERIFY2(told.contains(QStringLiteral("could not be exported whole")), qPrintable(told));
    // The category export puts Work straight into the chosen folder, the store export one level
    // deeper, below the root's name. The message has to name the full path that was in the way.
    const QString workFolder = action == 3 ? out + QStringLiteral("/Work")
                                           : out + QLatin1Char('/') + m_store->getRootCategory()->getName()
                                                 + QStringLiteral("/Work");
    QVERIFY2(told.contains(QStringLiteral("The category \"Work\" was not exported: ") + workFolder + QLatin1Char(' ')
                           + reason),
             qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Choose another folder")), qPrintable(told));
}

// "deepNote" puts a note that must be refused in front of the good one, and "cut" ends the file
// inside a second note. In both cases one note still comes in.
void TestZCommonImporter::importEverNote_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("deepNote");
    QTest::addColumn<bool>("cut");
    QTest::newRow("imported") << true << true << false << false;
    QTest::newRow("cancelled") << false << true << false << false;
    QTest::newRow("no current category") << true << false << false << false;
    QTest::newRow("a note left out is told") << true << true << true << false;
    QTest::newRow("a cut file is told") << true << true << false << true;
}

// A file that cannot be read is told, and nothing else happens.
void TestZCommonImporter::importEverNoteUnreadable()
{
    m_answers->openAnswer = m_dir->path() + QStringLiteral("/missing.enex");
    m_gui->currCategoryAnswer = m_sub;
    const int before = m_store->fetchNoteList(m_sub).size();
    m_importer->actions().at(1)->trigger();
    QCOMPARE(m_store->fetchNoteList(m_sub).size(), before);
    QCOMPARE(m_answers->shown, QStringList());
    QCOMPARE(m_answers->warnings.size(), 1);
    QVERIFY2(m_answers->warnings.first().contains(QStringLiteral("could not be imported")),
             qPrintable(m_answers->warnings.first()));
}

void TestZCommonImporter::importEverNote()
{
    QFETCH(bool, chosen);
    QFETCH(bool, current);
    QFETCH(bool, deepNote);
    QFETCH(bool, cut);
    // A file name that holds place markers of a message is told as it is.
    const QString enex = m_dir->path() + QStringLiteral("/in %2 %4.enex");
    QFile file(enex);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>");
    if (deepNote) {
        // A tag nested deeper than a note may be.
        file.write("<note><title>Deep</title><tag>" + QByteArray(600, 'x').replace("x", "<b>")
                   + QByteArray(600, 'x').replace("x", "</b>") + "</tag></note>");
    }
    file.write("<note><title>From elsewhere</title>"
               "<content><![CDATA[<en-note><div>imported words</div></en-note>]]></content></note>");
    // A file cut in its second note: the first comes in, the window tells.
    file.write(cut ? "<note><title>Cut</title><content><![CDATA[<en-note><div>half" : "</en-export>");
    file.close();
    m_answers->openAnswer = chosen ? enex : QString();
    m_gui->currCategoryAnswer = current ? m_sub : nullptr;
    // Starts as true, so the check below passes only if the preview dialog was really seen and
    // reported false.
    bool regenerate = true;
    m_answers->onDialog = [&](QDialog* dialog) {
        if (auto* previews = qobject_cast<ZThumbnailDialog*>(dialog))
            regenerate = previews->regenerate();
        return int(QDialog::Accepted);
    };
    const int before = m_store->fetchNoteList(m_sub).size();
    m_importer->actions().at(1)->trigger();
    QCOMPARE(m_answers->filters, QStringList{"EverNote Export-Files (*.enex);;All Files (*)"});
    const bool imported = chosen && current;
    // One note more in each of the rows that import, the refused or cut note not being counted.
    QCOMPARE(m_store->fetchNoteList(m_sub).size(), before + (imported ? 1 : 0));
    // Then the missing previews, the new note's among them, without regeneration,
    // in a dialog that comes up by itself: it takes no keyboard from where
    // the user types, and no window waits for it.
    QCOMPARE(m_answers->shown, imported ? QStringList{"ZThumbnailDialog"} : QStringList());
    if (imported) {
        QVERIFY(!regenerate);
        // The dialog must have been shown and not run with exec(), which would hold up the import
        // until the user closes it.
        QCOMPARE(m_answers->execRuns, 0);
        QVERIFY(m_answers->lastShown);
        QVERIFY(m_answers->lastShown->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!m_answers->lastShown->isModal());
        m_answers->lastShown->close();
    }
    QCOMPARE(m_answers->warnings.size(), deepNote || cut ? 1 : 0);
    // Three separate parts are looked for: the reason, the counts, and the file's path. The path
    // has "%2" and "%4" in its name and must appear unchanged.
    if (cut)
        QVERIFY2(m_answers->warnings.first().contains(QStringLiteral("is cut short"))
                     && m_answers->warnings.first().contains(QStringLiteral("Notes imported: 1. Notes left out: 1."))
                     && m_answers->warnings.first().contains(QDir::toNativeSeparators(enex)),
                 qPrintable(m_answers->warnings.first()));
    if (deepNote)
        QVERIFY2(m_answers->warnings.first().contains(QStringLiteral("Notes left out of the import: 1\n"
                                                                     "The note \"Deep\" nests its elements deeper")),
                 qPrintable(m_answers->warnings.first()));
}

// The texts are compared as a whole later, so a change of wording in the importer has to be made
// here too. The column "told" may keep a %1, which the test replaces with the path.
void TestZCommonImporter::importEverNoteTells_data()
{
    QTest::addColumn<QByteArray>("enex");
    QTest::addColumn<int>("notes");      // notes imported
    QTest::addColumn<QString>("told");   // the warning (%1 the file), none when empty
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>";
    // Builds one task element. The due date is there because the message says that dates are not
    // kept.
    const auto task = [](const QByteArray& title, const QByteArray& status) {
        return "<task><title>" + title + "</title><taskStatus>" + status
               + "</taskStatus><dueDate>20240201T000000Z</dueDate></task>";
    };
    // Left without its closing tag, so that a row can add tasks inside the note before ending it.
    const QByteArray note = "<note><title>Tasks</title><content><![CDATA[<en-note><div>list</div></en-note>]]></content>";
    // This %1 is the number of tasks and is filled in by each row. It is a different one from the
    // %1 for the file, which has to survive until the test runs.
    const QString kept =
        QStringLiteral("Tasks kept as lines at the end of their notes, without their dates, reminders and flags: %1.");

    QTest::newRow("a file with no notes is told") << head + "</en-export>" << 0
                                                  << QStringLiteral("The file %1 holds no notes: nothing was imported.");
    QTest::newRow("a file that is no export is told why") << QByteArray("just some words\n") << 0
        << QStringLiteral("The file %1 holds no notes: nothing was imported.\nLine 1: Start tag expected.");
    QTest::newRow("a note without tasks is not told")
        << head + note + "</note></en-export>" << 1 << QString();
    // One open and one completed task make 2: both states are kept and counted.
    QTest::newRow("tasks kept are told") << head + note + task("Buy milk", "open") + task("Pay", "completed")
                                                + "</note></en-export>"
                                         << 1 << QStringLiteral("Notes imported: 1.\n") + kept.arg(2);
    // One character over the title limit, so this task is left out. It must not use up a place
    // either, as the row expects the full kMaxEnexTasks to be kept besides.
    QByteArray many = head + note + task(QByteArray(ZNoteImporter::kMaxEnexTaskTitle + 1, 'x'), "open");
    // The bound is inclusive and gives one task more than the limit. That one and the overlong
    // title make the 2 left out.
    for (int i = 0; i <= ZNoteImporter::kMaxEnexTasks; ++i)
        many += task("t" + QByteArray::number(i), "open");
    QTest::newRow("tasks left out are counted")
        << many + "</note></en-export>" << 1
        << QStringLiteral("Notes imported: 1.\n") + kept.arg(ZNoteImporter::kMaxEnexTasks)
               + QStringLiteral("\nTasks left out (more than %1 in one note, or a title longer than %2 characters): 2.")
                     .arg(ZNoteImporter::kMaxEnexTasks)
                     .arg(ZNoteImporter::kMaxEnexTaskTitle);
    // The task of the refused note "Twice" counts neither as kept nor as left out, so the number
    // stays at 1.
    QTest::newRow("tasks told with a note left out")
        << head + "<note><title>Twice</title><title>titled</title>" + task("Lost with its note", "open") + "</note>"
               + note + task("Buy milk", "open") + "</note></en-export>"
        << 1
        << QStringLiteral("Notes left out of the import: 1\nThe note \"Twice\" has more than one title.\n") + kept.arg(1);
    QTest::newRow("tasks told with a cut file")
        << head + note + task("Buy milk", "completed") + "</note><note><title>Cut</title>" + task("Lost", "open") << 1
        << QStringLiteral("The file %1 is cut short: it ends, or could not be read, before its last note. "
                          "Notes imported: 1. Notes left out: 1.\nIt was read to line 2, where it ends.\n"
                          "The note \"Cut\" is cut short: the file ends before it does.\n")
               + kept.arg(1);
}

// What an import leaves out, or a file without notes, is told; an import
// that keeps everything says nothing.
void TestZCommonImporter::importEverNoteTells()
{
    QFETCH(QByteArray, enex);
    QFETCH(int, notes);
    QFETCH(QString, told);
    const QString path = m_dir->path() + QStringLiteral("/export.enex");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(enex);
    file.close();
    m_answers->openAnswer = path;
    m_gui->currCategoryAnswer = m_sub;
    // Accepts the preview dialog that follows an import, so that no row waits for a user.
    m_answers->onDialog = [](QDialog*) { return int(QDialog::Accepted); };
    const int before = m_store->fetchNoteList(m_sub).size();
    m_importer->actions().at(1)->trigger();
    QCOMPARE(m_store->fetchNoteList(m_sub).size(), before + notes);
    // Compares the complete list, so a second warning or an extra sentence fails. An empty "told"
    // asks for no warning at all.
    QCOMPARE(m_answers->warnings,
             told.isEmpty() ? QStringList()
                            : QStringList{QStringLiteral("Import EverNote File|")
                                                  + told.replace(QStringLiteral("%1"), QDir::toNativeSeparators(path))});
}

// The dialog stays open after the action returns, so its destination and window settings can be
// read from the live object before it is closed.
void TestZCommonImporter::importFromFs()
{
    m_gui->currCategoryAnswer = m_sub;
    m_importer->actions().at(0)->trigger();
    QCOMPARE(m_answers->shown, QStringList{"ImportDialog"});
    auto* dialog = qobject_cast<ImportDialog*>(m_answers->lastShown.data());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import From Filesystem"));
    QCOMPARE(dialog->destination(), m_sub);
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // Window modal blocks the dialog's parent window and not the whole application.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->close();
    // WA_DeleteOnClose only schedules the deletion on close(). Sending the event here destroys the
    // dialog now, and lastShown turning null proves that nothing leaks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_answers->lastShown.isNull());
}

// Creates the application and the test object and runs the slots. The moc output has to be
// included after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestZCommonImporter)
#include "tst_zcommonimporter.moc"
