// The import dialog: what a folder adds to the source list under each
// option, list files, the buttons, and a run with its progress and previews.
#include "dialogsfixture.h"

#include "filesizelimit.h"
#include "importdialog.h"
#include "zguiclock.h"
#include "zcatalogselectdialog.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "ztreeview.h"
#include "znoteimporter.h"
#include "zscriptrunner.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

using namespace CatalogFixture;
using namespace DialogsFixture;

// Drives ImportDialog through its slots and accessors against a real store in a temporary folder.
// Tests follow a run through two signals: noteImported from the importer for each note, and
// noteImportDone from the dialog at the end. Whatever has to happen in the middle of a run, such
// as a stop, a click or a close, is done from a handler of noteImported.
class TestImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addFile2List_data();
    void addFile2List();
    void folderThroughChooser();
    void startImportsWithProgress_data();
    void startImportsWithProgress();
    void noDestination();
    void stopBetweenSources_data();
    void stopBetweenSources();
    void stopInsideFolder_data();
    void stopInsideFolder();
    void clickDuringFolderArrives();
    void closeDuringFolderWaits();
    void skippedSourcesTold();
    void listFiles();
    void listOntoFullDisk();
    void buttonStates();
    void destinationLabelEscapes();
    void destinationThroughPicker_data();
    void destinationThroughPicker();
    void pictures();

private:
    // root/{a.txt, b.htm, NOTE.TXT, x.doc, <note folder>/index.htm,
    //       sub/{c.znf, deeper/d.html}}
    QString makeTree();
    QString writeFile(const QString& path, const QByteArray& bytes);
    // Writes `files` small text notes into `folder`, lists the folder in
    // the dialog as one source keeping its structure, and shows the dialog.
    void showWithTextFolder(ImportDialog& dialog, const QString& folder, int files);
    QStringList items(const ImportDialog& dialog) const;

    // Remade by init and deleted by cleanup, so no test sees the files of another.
    QTemporaryDir* m_dir = nullptr;
    // Opened through the catalogue fixture and closed by closeAllStores in cleanup; it is not
    // deleted here.
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_dest = nullptr;
    Answers* m_answers = nullptr;
    // Counts the runs of init, data rows included, and goes into folder and store names: the first
    // run makes store1 and tree1, the second store2 and tree2.
    int m_count = 0;
};

// Runs before each test function and again before each of its data rows. A failed check here makes
// Qt Test pass over the test function, so the tests can take the store and Inbox as present.
void TestImportDialog::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    initApp(*m_dir);
    m_answers = new Answers;
    m_store = openNewStore(*m_dir, QStringLiteral("store%1").arg(++m_count));
    QVERIFY(m_store);
    m_dest = addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Inbox"));
    QVERIFY(m_dest);
}

// The order matters: stores close while their files still exist, then pending deletions are
// carried out, and the folder goes last.
void TestImportDialog::cleanup()
{
    closeAllStores();
    delete m_answers;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_dir;
}

// Makes the missing parent folders as well, so a test can name a deep path at once. Returns the
// path, or an empty string when the file cannot be opened.
QString TestImportDialog::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Each entry stands for one decision of the folder walk: endings it takes, an ending in capitals
// it passes over, a kind it does not import, a folder holding a note's index.htm that counts as
// one note, and two levels of plain subfolders. The tests' expected counts rest on exactly these
// entries, so a file added here changes several of them.
QString TestImportDialog::makeTree()
{
    const QString root = m_dir->path() + QStringLiteral("/tree%1").arg(m_count);
    writeFile(root + "/a.txt", "plain a");
    writeFile(root + "/b.htm", "<p>page b</p>");
    writeFile(root + "/NOTE.TXT", "capital ending");
    writeFile(root + "/x.doc", "not importable");
    writeFile(root + "/0123456789abcdef-0123456789abcdef0/index.htm", "<p>note folder</p>");
    writeFile(root + "/sub/c.htm", "<p>page c</p>");
    writeFile(root + "/sub/deeper/d.html", "<p>page d</p>");
    return root;
}

// A failed check in this helper returns from the helper alone, not from the test. Callers
// therefore look at QTest::currentTestFailed straight afterwards.
void TestImportDialog::showWithTextFolder(ImportDialog& dialog, const QString& folder, int files)
{
    for (int i = 0; i < files; ++i)
        writeFile(folder + QStringLiteral("/note%1.txt").arg(i), QByteArray("text ") + QByteArray::number(i));
    dialog.loadViewData(m_dest);
    // Keeping the structure lists the folder itself as a single row, so the result is 1 however
    // many files it holds.
    QCOMPARE(dialog.addFile2List(QFileInfo(folder), ImportDialog::ListKeepStructure), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

QStringList TestImportDialog::items(const ImportDialog& dialog) const
{
    QStringList list;
    for (int i = 0; i < dialog.sourceList()->count(); ++i)
        list << dialog.sourceList()->item(i)->text();
    return list;
}

void TestImportDialog::addFile2List_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<bool>("keepStructure");
    QTest::addColumn<QStringList>("expected");
    // Expected paths are relative to the tree's root, so one empty string stands for the root
    // itself. With the structure kept the list holds that one row, whether or not subfolders are
    // taken.
    QTest::newRow("recursive, keep structure") << true << true << QStringList{""};
    QTest::newRow("flat, keep structure") << false << true << QStringList{""};
    QTest::newRow("recursive, flat")
        << true << false
        << QStringList{"/0123456789abcdef-0123456789abcdef0", "/a.txt", "/b.htm", "/sub/c.htm", "/sub/deeper/d.html"};
    // Without recursion the note folder is still listed, since it counts as a note directly under
    // the root; what lies in sub is left out.
    QTest::newRow("flat, flat") << false << false
                                << QStringList{"/0123456789abcdef-0123456789abcdef0", "/a.txt", "/b.htm"};
}

void TestImportDialog::addFile2List()
{
    QFETCH(bool, recursive);
    QFETCH(bool, keepStructure);
    QFETCH(QStringList, expected);
    const QString root = makeTree();
    ImportDialog dialog;
    // The options are bits of one number; 0 asks for the direct entries as separate rows.
    int flags = (recursive ? ImportDialog::ListRecursive : 0) | (keepStructure ? ImportDialog::ListKeepStructure : 0);
    QCOMPARE(dialog.addFile2List(QFileInfo(root), flags), expected.size());
    QStringList listed = items(dialog);
    // Cuts the root off the front: with root "/tmp/x/tree1", the row "/tmp/x/tree1/sub/c.htm"
    // becomes "/sub/c.htm" and the root's own row becomes empty.
    for (QString& path : listed)
        path.remove(0, root.size());
    // Every entry goes to the top: the list is in reverse of the walk.
    QStringList walked = listed;
    std::reverse(walked.begin(), walked.end());
    // Compared in sorted order, so this check is about which entries are listed and not about
    // their sequence.
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(sorted, expected);
    // Sorted by name the note folder would lead, because digits come before letters. That a.txt
    // leads the walk shows files being taken before folders. With the structure kept there is a
    // single row and no sequence to check.
    if (!keepStructure)
        QCOMPARE(walked.first(), QStringLiteral("/a.txt"));
}

void TestImportDialog::folderThroughChooser()
{
    const QString root = makeTree();
    ImportDialog dialog;
    // An empty answer is what a cancelled chooser gives: the list stays empty and Start stays
    // disabled.
    m_answers->folderAnswer = QString();
    dialog.onBrowseSrcDir();
    QCOMPARE(dialog.sourceList()->count(), 0);
    QVERIFY(!dialog.startButton()->isEnabled());

    m_answers->folderAnswer = root;
    // Both boxes start ticked. With them cleared the folder gives three rows, a.txt, b.htm and the
    // note folder, instead of one row for the root.
    dialog.keepStructureBox()->setChecked(false);
    dialog.recursiveBox()->setChecked(false);
    dialog.onBrowseSrcDir();
    QCOMPARE(m_answers->captions.last(), QStringLiteral("Select Folder..."));
    QCOMPARE(dialog.sourcePathEdit()->text(), root);
    QCOMPARE(dialog.sourceList()->count(), 3);
    QCOMPARE(dialog.listCountLabel()->text(), QStringLiteral("total:3"));
    QVERIFY(dialog.startButton()->isEnabled());

    // A file of any ending can be added by hand.
    m_answers->openAnswer = root + "/NOTE.TXT";
    dialog.onBrowseSrcFile();
    // The folder walk passed over this file, yet picked by hand it is accepted and put on top,
    // which makes the count 4.
    QCOMPARE(items(dialog).first(), root + "/NOTE.TXT");
    QCOMPARE(dialog.listCountLabel()->text(), QStringLiteral("total:4"));
}

void TestImportDialog::startImportsWithProgress_data()
{
    QTest::addColumn<bool>("keepStructure");
    // The two categories are sub and sub/deeper. The listed root gets none of its own, its
    // contents go straight into Inbox, and the note folder becomes a note.
    QTest::addColumn<int>("categoriesMade");
    QTest::newRow("folder structure kept") << true << 2;
    QTest::newRow("flat") << false << 0;
}

void TestImportDialog::startImportsWithProgress()
{
    QFETCH(bool, keepStructure);
    QFETCH(int, categoriesMade);
    const QString root = makeTree();
    ImportDialog dialog;
    dialog.loadViewData(m_dest);
    dialog.addFile2List(QFileInfo(root), ImportDialog::ListRecursive
                                             | (keepStructure ? ImportDialog::ListKeepStructure : 0));
    // Taken before the run because the store already holds categories such as Inbox; the check
    // below is on the difference.
    const int categories = m_store->fetchCategoryByType(0).size();
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    QSignalSpy imported(dialog.importer(), &ZNoteImporter::noteImported);
    dialog.on_ApplyButton_clicked();
    // QSignalSpy::wait counts signals that arrive after it is called, so this also requires the
    // run to finish from the event loop and not inside the click handler.
    QVERIFY(done.wait(20000));
    QCOMPARE(done.count(), 1);

    // a.txt, b.htm, the note folder, c.htm and d.html; not NOTE.TXT nor x.doc.
    QCOMPARE(imported.count(), 5);
    // The maximum counts the files to import, not the rows listed: it is 5 even when the structure
    // is kept and the list has one row.
    QCOMPARE(dialog.progressBar()->maximum(), 5);
    QCOMPARE(dialog.progressBar()->value(), 5);
    QCOMPARE(dialog.importCountLabel()->text(), QStringLiteral("total:5"));
    QCOMPARE(m_store->fetchCategoryByType(0).size(), categories + categoriesMade);
    // With the structure kept Inbox gets a.txt, b.htm and the note folder, while c.htm and d.html
    // go into the new categories. Flat, the five arrive together.
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), keepStructure ? 3 : 5);
    // Start stays ready: the same sources can be imported again.
    QVERIFY(dialog.startButton()->isEnabled());
    QVERIFY(!dialog.stopButton()->isEnabled());

    // Each imported note gets its preview.
    for (const QList<QVariant>& args : imported) {
        // The signal carries the note as its first argument. The preview can appear after the
        // signal, so the check below polls for the file instead of expecting it at once.
        auto* note = args.first().value<ZNote*>();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(note->getIconFile()), 20000);
        QCOMPARE(QImage(note->getIconFile()).size(), QSize(400, 300));
    }
    dialog.on_ApplyButton_clicked();
    QVERIFY(done.wait(20000));
    // The spy keeps counting over both runs, 5 and 5 again: a source imported before is imported
    // once more and not taken for a duplicate.
    QCOMPARE(imported.count(), 10);
}

void TestImportDialog::noDestination()
{
    const QString root = makeTree();
    ImportDialog dialog;
    dialog.loadViewData(nullptr);
    dialog.addFile2List(QFileInfo(root), 0);
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    dialog.on_ApplyButton_clicked();
    // Gives a run that was wrongly started the chance to show itself; checked without turning the
    // event loop, the missing signal would prove little.
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
    QVERIFY(!dialog.isImporting());
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), 0);
}

// Stop, Escape and a stopped script of the source under way each end the
// run after that source; the dialog stays and says it stopped, and how many
// files came in. The next run starts without the old word.
void TestImportDialog::stopBetweenSources_data()
{
    // Names the way in which the run is stopped. The table is used again by stopInsideFolder_data,
    // so a row added here runs in both tests.
    QTest::addColumn<QString>("road");
    QTest::newRow("Stop clicked") << "stop";
    QTest::newRow("Escape typed") << "escape";
    QTest::newRow("script stopped") << "script";
}

void TestImportDialog::stopBetweenSources()
{
    QFETCH(QString, road);
    const QString root = makeTree();
    ImportDialog dialog;
    dialog.loadViewData(m_dest);
    dialog.addFile2List(QFileInfo(root), 0);
    QCOMPARE(dialog.sourceList()->count(), 3);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    int seen = 0;
    bool stopping = true;
    connect(dialog.importer(), &ZNoteImporter::noteImported, &dialog, [&]() {
        // Acts on the first note alone. The count is also how the later run avoids being stopped.
        if (++seen != 1)
            return;
        if (road == QLatin1String("stop")) {
            QVERIFY(dialog.stopButton()->isEnabled());
            dialog.stopButton()->click();
        } else if (road == QLatin1String("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            emit ZScriptRunner::instance()->stopRequested();
        }
        // Read while the first source is still under way: the request has to be noted at once,
        // although the run ends later.
        stopping = dialog.isStopping();
    });
    dialog.on_ApplyButton_clicked();
    // Polls the count instead of calling wait, so it also passes when the signal came before this
    // line.
    QTRY_COMPARE(done.count(), 1);
    QTest::qWait(50);
    QVERIFY(stopping);
    // The source under way was completed and neither of the other two was begun.
    QCOMPARE(seen, 1);
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isImporting());
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Import stopped: 1 of 3 files imported."));
    QVERIFY(!dialog.stopButton()->isEnabled());
    QVERIFY(dialog.startButton()->isEnabled());

    // A run to its end says nothing of a stop.
    seen = 2;
    dialog.on_ApplyButton_clicked();
    QTRY_COMPARE(done.count(), 2);
    // The second run takes the whole list from its start: 1 note from the stopped run and 3 from
    // this one.
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), 4);
    QCOMPARE(dialog.statusLabel()->text(), QString());

    // Escape without a run closes the dialog.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

// A folder listed as one source ends after the file under way, by each road
// that stops a run; the dialog says how many files came in.
void TestImportDialog::stopInsideFolder_data()
{
    stopBetweenSources_data();
    // A click the window system queued while the folder's files go in.
    QTest::newRow("Stop clicked during the run") << "queued click";
}

void TestImportDialog::stopInsideFolder()
{
    QFETCH(QString, road);
    const QString folder = m_dir->path() + QStringLiteral("/folder%1").arg(m_count);
    // Enough files that a stop at the second or third leaves several still to come.
    const int files = 6;
    ImportDialog dialog;
    showWithTextFolder(dialog, folder, files);
    QVERIFY(!QTest::currentTestFailed());
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    int seen = 0;
    connect(dialog.importer(), &ZNoteImporter::noteImported, &dialog, [&]() {
        // Stops at the second note, so the folder is truly under way, with one file finished
        // before.
        if (++seen != 2)
            return;
        if (road == QLatin1String("stop")) {
            dialog.stopButton()->click();
        } else if (road == QLatin1String("queued click")) {
            // Posted events wait in the queue until the dialog lets events through, unlike
            // click(), which takes effect inside this handler. Qt owns a posted event and deletes
            // it after delivery.
            QPushButton* stop = dialog.stopButton();
            const QPoint centre = stop->rect().center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(stop, new QMouseEvent(type, centre, stop->mapToGlobal(centre),
                                                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            // Keys typed meanwhile wait for the folder's end; they are not lost.
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(dialog.sourcePathEdit(),
                                            new QKeyEvent(type, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        } else if (road == QLatin1String("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            emit ZScriptRunner::instance()->stopRequested();
        }
    });
    // The window answers between files at every note here.
    qint64 clock = 0;
    // Each reading of the clock is 1000 further on than the last, so the time between two files
    // looks long without the test having to wait.
    ZGuiClock::setSource([&clock]() { return clock += 1000; });
    dialog.on_ApplyButton_clicked();
    QTRY_COMPARE(done.count(), 1);
    // The source refers to a local variable, so it has to be taken out before this function
    // returns.
    ZGuiClock::setSource(nullptr);
    // A queued click is taken when the window next answers: after the file
    // that follows.
    const int in = road == QLatin1String("queued click") ? 3 : 2;
    // The direct ways take effect within the second note's signal and leave 2 notes. The queued
    // click is still waiting then, so a third file goes in first.
    QCOMPARE(seen, in);
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), in);
    QCOMPARE(dialog.statusLabel()->text(), QStringLiteral("Import stopped: %1 of %2 files imported.").arg(in).arg(files));
    if (road == QLatin1String("queued click"))
        QTRY_VERIFY(dialog.sourcePathEdit()->text().endsWith(QLatin1Char('z')));

    // The next run takes the whole folder again.
    seen = 3;
    dialog.on_ApplyButton_clicked();
    QTRY_COMPARE(done.count(), 2);
    // Files that came in before the stop are imported again, so 2 and 6 give 8, or 3 and 6 give 9
    // after the queued click.
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), in + files);
    QCOMPARE(dialog.statusLabel()->text(), QString());
}

// A click on another enabled control of the dialog while a folder's files go
// in is not lost: it arrives once the folder is in, and the run goes on.
void TestImportDialog::clickDuringFolderArrives()
{
    const QString folder = m_dir->path() + QStringLiteral("/clicked%1").arg(m_count);
    const int files = 4;
    ImportDialog dialog;
    showWithTextFolder(dialog, folder, files);
    QVERIFY(!QTest::currentTestFailed());
    // The starting state has to be known, since a single click must turn it to unticked by the
    // end.
    QVERIFY(dialog.recursiveBox()->isChecked());
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    QSignalSpy toggled(dialog.recursiveBox(), &QCheckBox::toggled);
    int seen = 0;
    connect(dialog.importer(), &ZNoteImporter::noteImported, &dialog, [&]() {
        if (++seen != 2)
            return;
        QCheckBox* box = dialog.recursiveBox();
        const QPoint centre = box->rect().center();
        // The release carries no pressed buttons, as a real one does: the button's own release is
        // no longer among those held down.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(box, new QMouseEvent(type, centre, box->mapToGlobal(centre), Qt::LeftButton,
                                                             type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                              : Qt::NoButton,
                                                             Qt::NoModifier));
    });
    qint64 clock = 0;
    // Makes the dialog let events through between files, so the posted click meets the run in its
    // middle and not merely after it.
    ZGuiClock::setSource([&clock]() { return clock += 1000; });
    dialog.on_ApplyButton_clicked();
    QTRY_COMPARE(done.count(), 1);
    ZGuiClock::setSource(nullptr);
    // All four files arrive: a click on a control other than Stop must not cut the run short.
    QCOMPARE(seen, files);
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), files);
    // Exactly one toggle, so the click was neither dropped nor delivered twice. It is polled
    // because it may come after noteImportDone.
    QTRY_COMPARE(toggled.count(), 1);
    QVERIFY(!dialog.recursiveBox()->isChecked());
}

// The window closed from its title bar while a folder's files go in: the
// folder comes in whole, then the window closes and goes.
void TestImportDialog::closeDuringFolderWaits()
{
    const QString folder = m_dir->path() + QStringLiteral("/closed%1").arg(m_count);
    const int files = 4;
    for (int i = 0; i < files; ++i)
        writeFile(folder + QStringLiteral("/note%1.txt").arg(i), QByteArray("text ") + QByteArray::number(i));
    // On the heap because WA_DeleteOnClose deletes the dialog when it closes; the guarded pointer
    // then turns null, which is how the test sees that it has gone.
    QPointer<ImportDialog> dialog(new ImportDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->loadViewData(m_dest);
    QCOMPARE(dialog->addFile2List(QFileInfo(folder), ImportDialog::ListKeepStructure), 1);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
    int seen = 0;
    bool shownThrough = true;
    connect(dialog->importer(), &ZNoteImporter::noteImported, dialog.data(), [&]() {
        ++seen;
        // Checked at each note. The close is posted at the second, so the third and fourth show
        // that the window stays up until the folder is in.
        shownThrough = shownThrough && dialog && dialog->isVisible();
        // As the window manager asks for a close.
        if (seen == 2)
            QCoreApplication::postEvent(dialog->windowHandle(), new QCloseEvent);
    });
    qint64 clock = 0;
    ZGuiClock::setSource([&clock]() { return clock += 1000; });
    dialog->on_ApplyButton_clicked();
    // Waits for the deletion itself. After this line the dialog must not be touched, so the checks
    // use local values and the store.
    QTRY_VERIFY(dialog.isNull());
    ZGuiClock::setSource(nullptr);
    QCOMPARE(seen, files);
    QVERIFY(shownThrough);
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), files);
}

// Sources the importer leaves out are told when the run ends; the others
// arrive.
void TestImportDialog::skippedSourcesTold()
{
    const QString root = m_dir->path() + QStringLiteral("/hostile");
    writeFile(root + "/a.txt", "plain a");
    // The link ends in .txt, so it is listed like a text file, but /dev/zero gives bytes without
    // end. The importer has to refuse it by its kind; reading it to the end would not finish.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), root + QStringLiteral("/zero.txt")));
    writeFile(root + "/empty.znf", "");
    ImportDialog dialog;
    dialog.loadViewData(m_dest);
    // Listing goes by the ending, so all three are taken here; two of them are turned away during
    // the run.
    QCOMPARE(dialog.addFile2List(QFileInfo(root), 0), 3);
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    dialog.on_ApplyButton_clicked();
    QVERIFY(done.wait(20000));
    QCOMPARE(m_store->fetchNoteList(m_dest).size(), 1);
    // One warning covers both left-out sources, so a long list does not bring up a dialog for
    // each.
    QCOMPARE(m_answers->warnings.size(), 1);
    const QString told = m_answers->warnings.first();
    QVERIFY2(told.contains(QStringLiteral("Sources left out of the import: 2")), qPrintable(told));
    QVERIFY2(told.contains(root + QStringLiteral("/zero.txt: It is not a regular file.")), qPrintable(told));
    QVERIFY2(told.contains(root + QStringLiteral("/empty.znf: It is not a note archive.")), qPrintable(told));

    // A run with nothing left out tells nothing.
    dialog.sourceList()->clear();
    // Leaves just the source that imported well. The warning count stays at 1, from the first run.
    dialog.sourceList()->addItem(root + QStringLiteral("/a.txt"));
    dialog.on_ApplyButton_clicked();
    QVERIFY(done.wait(20000));
    QCOMPARE(m_answers->warnings.size(), 1);
}

void TestImportDialog::listFiles()
{
    ImportDialog dialog;
    // Each path goes in at row 0, so the last one, with a space in its name, ends up on top.
    for (const char* path : {"/p/one.txt", "/p/two.htm", "/p/thr ee.znf"})
        dialog.sourceList()->insertItem(0, QString::fromLatin1(path));
    const QString file = m_dir->path() + QStringLiteral("/list.txt");
    m_answers->saveAnswer = file;
    dialog.saveListAction()->trigger();
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file follows the rows from top to bottom, with CR LF after each line, the last included.
    QCOMPARE(saved.readAll(), QByteArray("/p/thr ee.znf\r\n/p/two.htm\r\n/p/one.txt\r\n"));
    saved.close();

    // Loaded back: each line to the top, so in reverse; blank lines skipped;
    // added to what the list holds.
    writeFile(file, "/p/thr ee.znf\r\n\r\n   \r\n/p/two.htm\n/p/one.txt\r\n");
    ImportDialog other;
    other.sourceList()->addItem(QStringLiteral("/kept"));
    m_answers->openAnswer = file;
    other.loadListAction()->trigger();
    // Lines are read from the top and each is put above the one before, so the file's last line
    // leads. The row that was there already stays at the bottom.
    QCOMPARE(items(other), (QStringList{"/p/one.txt", "/p/two.htm", "/p/thr ee.znf", "/kept"}));
    QCOMPARE(other.listCountLabel()->text(), QStringLiteral("total:4"));
    QVERIFY(other.startButton()->isEnabled());

    // A list file that cannot be read changes nothing.
    m_answers->openAnswer = m_dir->path() + QStringLiteral("/missing.txt");
    other.loadListAction()->trigger();
    // Still the four rows from before: a failed load must neither empty the list nor add to it.
    QCOMPARE(other.sourceList()->count(), 4);
    // Nor one that cannot be written.
    m_answers->saveAnswer = m_dir->path() + QStringLiteral("/no/such/folder/list.txt");
    other.saveListAction()->trigger();
    QVERIFY(!QFileInfo::exists(m_answers->saveAnswer));
}

// A list the disk cannot hold is told, and the list saved before stays
// byte for byte.
void TestImportDialog::listOntoFullDisk()
{
    ImportDialog dialog;
    dialog.sourceList()->addItem(QStringLiteral("/p/one.txt"));
    const QString file = m_dir->path() + QStringLiteral("/list.txt");
    m_answers->saveAnswer = file;
    dialog.saveListAction()->trigger();
    // The first save succeeds, which gives the failing one an earlier file to preserve.
    QCOMPARE(m_answers->warnings, QStringList());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    QCOMPARE(before, QByteArray("/p/one.txt\r\n"));

    // With its line endings the list grows from 12 to 502 bytes, well over the limit set below.
    for (int i = 0; i < 20; ++i)
        dialog.sourceList()->addItem(QStringLiteral("/p/a longer name %1.txt").arg(i));
    {
        // The limit object lives in this block alone, so the file is read back outside it.
        FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        dialog.saveListAction()->trigger();
    }
    QCOMPARE(m_answers->warnings.size(), 1);
    // The warning has to name the file, so that the user knows which list was not saved.
    QVERIFY2(m_answers->warnings.first().contains(file), qPrintable(m_answers->warnings.first()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The old bytes can only survive if the save does not empty the file before the new text is
    // fully written.
    QCOMPARE(saved.readAll(), before);
}

void TestImportDialog::buttonStates()
{
    ImportDialog dialog;
    QVERIFY(!dialog.startButton()->isEnabled());
    QVERIFY(!dialog.stopButton()->isEnabled());
    QCOMPARE(dialog.importCountLabel()->text(), QStringLiteral("total:0"));
    // Other tests rely on both boxes starting ticked: folderThroughChooser clears them, and
    // clickDuringFolderArrives unticks one with its click.
    QVERIFY(dialog.recursiveBox()->isChecked());
    QVERIFY(dialog.keepStructureBox()->isChecked());

    m_answers->openAnswer = QStringLiteral("/p/one.txt");
    dialog.onBrowseSrcFile();
    m_answers->openAnswer = QStringLiteral("/p/two.txt");
    dialog.onBrowseSrcFile();
    QVERIFY(dialog.startButton()->isEnabled());
    // Picked files go on top, so row 0 is two.txt and one.txt is what remains. Start stays enabled
    // as long as a row is left.
    dialog.sourceList()->setCurrentRow(0);
    dialog.deleteAction()->trigger();
    QCOMPARE(items(dialog), QStringList{"/p/one.txt"});
    QVERIFY(dialog.startButton()->isEnabled());
    // A double click takes an item out as well.
    dialog.onLeftListDoubleClicked(dialog.sourceList()->item(0));
    QCOMPARE(dialog.sourceList()->count(), 0);
    QVERIFY(!dialog.startButton()->isEnabled());
    QCOMPARE(dialog.listCountLabel()->text(), QStringLiteral("total:0"));

    // The stored answer is still two.txt. Adding a row to the emptied list has to enable Start
    // again.
    dialog.onBrowseSrcFile();
    QVERIFY(dialog.startButton()->isEnabled());
    dialog.clearAction()->trigger();
    QVERIFY(!dialog.startButton()->isEnabled());
    QCOMPARE(dialog.listCountLabel()->text(), QStringLiteral("total:0"));
}

void TestImportDialog::destinationLabelEscapes()
{
    // A name full of markup characters. The label takes rich text, so an unescaped name would be
    // drawn as bold text instead of being shown as typed.
    ZNoteCategory* odd = addCategory(m_store, m_store->getRootCategory(), QStringLiteral("<b>bold</b> & co"));
    QVERIFY(odd);
    ImportDialog dialog;
    dialog.loadViewData(odd);
    QCOMPARE(dialog.destination(), odd);
    QVERIFY(dialog.destinationLabel()->text().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; co")));
    // A category without an icon shows no broken picture.
    QCOMPARE(dialog.destinationLabel()->text().contains(QStringLiteral("<img")), !odd->getIcon().isEmpty());
}

// With TOLVARNOTE_SHOT_DIR set: the dialog after an import, and the picker.
// pick: "Elsewhere" (a category of a second store) or "" (Close, nothing
// chosen).
void TestImportDialog::destinationThroughPicker_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("category of another store chosen") << true;
    QTest::newRow("picker closed") << false;
}

// Browse opens the picker without waiting; the category chosen there is the
// destination Start imports into.
void TestImportDialog::destinationThroughPicker()
{
    QFETCH(bool, choose);
    // A second open store shows that the destination may lie outside the store the dialog was
    // opened for.
    ZNoteStore* other = openNewStore(*m_dir, QStringLiteral("other%1").arg(m_count));
    QVERIFY(other);
    ZNoteCategory* elsewhere = addCategory(other, other->getRootCategory(), QStringLiteral("Elsewhere"));
    QVERIFY(elsewhere);
    const QString source = writeFile(m_dir->path() + QStringLiteral("/single%1/one.txt").arg(m_count), "one");

    ImportDialog dialog;
    dialog.loadViewData(m_dest);
    dialog.addFile2List(QFileInfo(QFileInfo(source).absolutePath()), 0);
    QCOMPARE(items(dialog).size(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Guarded, so that it turns null when the picker is deleted; the test waits for that further
    // down.
    QPointer<ZCatalogSelectDialog> picker;
    // Runs inside the click on Browse, through Answers::showDialog, so the whole visit to the
    // picker is over when that click returns. The results returned here are dropped on that path.
    m_answers->onDialog = [&](QDialog* shown) -> int {
        picker = qobject_cast<ZCatalogSelectDialog*>(shown);
        if (!picker)
            return QDialog::Rejected;
        picker->show();
        if (!QTest::qWaitForWindowExposed(picker))
            return QDialog::Rejected;
        ZTreeView* tree = picker->treeView();
        QModelIndex target;
        // Looks through the entries directly under each top row, which is where a category made
        // under a store's root appears.
        for (int row = 0; row < tree->model()->rowCount() && !target.isValid(); ++row) {
            const QModelIndex root = tree->model()->index(row, 0);
            for (int child = 0; child < tree->model()->rowCount(root); ++child) {
                const QModelIndex index = tree->model()->index(child, 0, root);
                ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
                // Compared by uid, so the test does not need the picker to hold the very same
                // category object.
                if (category && category->getUid() == elsewhere->getUid())
                    target = index;
            }
        }
        if (!target.isValid())
            return QDialog::Rejected;
        // The row has to be scrolled into view first; otherwise its rectangle may lie outside the
        // viewport and the click would miss it.
        tree->scrollTo(target);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(target).center());
        // The category is clicked in both cases, so the closing row also shows that a selection
        // without OK leaves the destination as it was.
        const QString button = choose ? QStringLiteral("okButton") : QStringLiteral("closeButton");
        QTest::mouseClick(picker->findChild<QPushButton*>(button), Qt::LeftButton);
        return QDialog::Accepted;
    };
    QPushButton* browse = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Browse"))
            browse = button;
    }
    QVERIFY(browse);
    QTest::mouseClick(browse, Qt::LeftButton);
    QVERIFY(m_answers->shown.contains(QStringLiteral("ZCatalogSelectDialog")));
    // The picker came through showDialog and not execDialog, so Browse does not block in a modal
    // loop.
    QCOMPARE(m_answers->execRuns, 0);
    // The picker is the import dialog's and goes once closed.
    QTRY_VERIFY(!picker);

    ZNoteCategory* expected = choose ? elsewhere : m_dest;
    QVERIFY(dialog.destination());
    QCOMPARE(dialog.destination()->getUid(), expected->getUid());
    QCOMPARE(dialog.destinationLabel()->text().contains(QStringLiteral("Elsewhere")), choose);

    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    dialog.on_ApplyButton_clicked();
    QVERIFY(done.wait(20000));
    ZNoteStore* store = choose ? other : m_store;
    // The category is loaded afresh from its store by uid, so the count comes from the store the
    // note should be in.
    QCOMPARE(store->fetchNoteList(store->loadCategory(expected->getUid())).size(), 1);
    ZNoteStore* untouched = choose ? m_store : other;
    ZNoteCategory* unused = choose ? m_dest : elsewhere;
    // The other store must stay empty, which would catch a note imported into both or into the
    // wrong one.
    QCOMPARE(untouched->fetchNoteList(untouched->loadCategory(unused->getUid())).size(), 0);
}

void TestImportDialog::pictures()
{
    const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures only when TOLVARNOTE_SHOT_DIR is set");
    const QString root = makeTree();
    ImportDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Import From Filesystem"));
    dialog.loadViewData(m_dest);
    dialog.addFile2List(QFileInfo(root), ImportDialog::ListRecursive);
    dialog.show();
    QSignalSpy done(&dialog, &ImportDialog::noteImportDone);
    dialog.on_ApplyButton_clicked();
    QVERIFY(done.wait(20000));
    // Leaves time for the last repaint, so the picture shows the finished run.
    QTest::qWait(500);
    QVERIFY(dialog.grab().save(shots + QStringLiteral("/importdialog.png")));
    // No callback is set here, so the provider records the picker without showing it; it is taken
    // from lastShown and shown by hand.
    dialog.onBrowseDest();
    auto* picker = qobject_cast<QDialog*>(m_answers->lastShown.data());
    QVERIFY(picker);
    picker->show();
    QTest::qWait(100);
    QVERIFY(picker->grab().save(shots + QStringLiteral("/catalogselect.png")));
}

// Supplies main with an application object and runs the private slots as tests. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
