/*
 * Drives the object pool's dock in a real main window through its tool actions, menus and mouse
 * events, then checks the pool, the store and the database against each other. One window and one
 * dialog seam serve the whole run, while init() and cleanup() give each test row its own store
 * with three notes in "Inbox". The tests reach the tool actions by their position in
 * toolActions(), an order that construction() pins by tooltip. What the window asks or tells the
 * user lands in the dialog seam, whose counters carry over from test to test, so the tests mostly
 * compare them with a value read beforehand.
 */
#include "storesfixture.h"
#include "filesizelimit.h"
#include "tolvartableview.h"
#include "znotelistfilterproxymodel.h"
#include "zcatalogview.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "znotecategory.h"
#include "znotelistview.h"
#include "znotepreview.h"
#include "znotetablemodel.h"
#include "znotestoretestaccess.h"
#include "znotetag.h"
#include "zobjectpool.h"
#include "zscriptrunner.h"
#include "zlabelstatus.h"
#include "zstat.h"
#include "ztreeview.h"

#include <QAction>
#include <QLabel>
#include <QDirIterator>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

using namespace StoresFixture;

namespace {

// A dialog seam that also answers the folder question.
class PoolDialogs : public Dialogs
{
public:
    // Counts the question and answers at once with the folder the test has set. An empty folder
    // stands for a cancelled dialog, as QFileDialog also returns an empty string then.
    QString getExistingDirectory(QWidget*, const QString&, const QString&) override
    {
        ++folderRuns;
        return folder;
    }
    QString folder;
    int folderRuns = 0;
};

// Keeps the order of toolActions(), so position i in the result belongs to toolActions().at(i).
QList<bool> enabled(ZObjectPool* pool)
{
    QList<bool> out;
    for (QAction* a : pool->toolActions())
        out << a->isEnabled();
    return out;
}

// "1" for an enabled action, "0" for a disabled one, actions 1 to 15.
QString actionStates(ZObjectPool* pool)
{
    // The leftmost digit belongs to toolActions().at(0): "011111111111111" means that only "Remove
    // Selected Object" is off.
    QString out;
    for (bool on : enabled(pool))
        out += on ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Emits aboutToShow() by hand, so a menu that fills itself as it opens does so without a popup
// waiting for the user. The lookup needs the exact text and returns null without a match; callers
// that trigger the result directly rely on the entry being there. The closing signal is left to
// the caller.
QAction* entry(ZMenuView* menu, const QString& text)
{
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and init() and cleanup() around
// each data row. Moving a test can matter, because the window, its dock and the dialog counters
// live on between them.
class TestZObjectPool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    // Made before the window and deleted after it, so it is there for as long as the window may
    // ask something.
    PoolDialogs* m_dialogs = nullptr;
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_inbox = nullptr;
    ZNoteCategory* m_work = nullptr;
    QList<ZNote*> m_notes;
    // Numbers the store files: m_dir lasts for the whole run, so each row needs a new name,
    // "pool1", "pool2" and so on.
    int m_stores = 0;

    ZObjectPool* pool() const { return m_win->gui->objectPool(); }
    // setChecked() emits toggled() but not triggered(), unlike a user's click; togglesPersist()
    // calls trigger() for that reason.
    void setToggles(bool clear, bool close)
    {
        pool()->autoClearAction()->setChecked(clear);
        pool()->autoCloseAction()->setChecked(close);
    }

private slots:
    void initTestCase()
    {
        CatalogFixture::initApp(m_dir);
        m_dialogs = new PoolDialogs;
        m_win = new Window;
        m_win->host->show();
        // A child widget's isVisible() is true only while its window is shown too, so the dock's
        // visibility checks depend on this.
        QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
    }
    void cleanupTestCase()
    {
        // The stores are closed while the window still exists, and only then is the window
        // deleted.
        CatalogFixture::closeAllStores();
        delete m_win;
        delete m_dialogs;
    }
    void init()
    {
        const QString file = SessionFixture::makeStore(m_dir.path(), QStringLiteral("pool%1").arg(++m_stores));
        m_store = m_win->gui->loadNoteStore(file);
        QVERIFY(m_store);
        m_inbox = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Inbox"));
        m_work = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Work"));
        // The list still holds pointers to notes of the row before, whose store is closed.
        m_notes.clear();
        for (int i = 0; i < 3; ++i)
            m_notes << CatalogFixture::addNote(m_store, m_inbox, QStringLiteral("Note %1").arg(i + 1));
        // The category is set both in the tree and in the session, so that both start at Inbox
        // whatever the row before had browsed.
        QVERIFY(m_win->gui->catalogView()->selectCatalog(m_inbox));
        ZNoteSession::getInstance()->setCurrCategory(m_inbox);
        // The toggles outlive a test, so they are switched off here; left on, a batch action could
        // empty the pool in the middle of a test that uses it further.
        setToggles(false, false);
    }
    void cleanup()
    {
        // The pool holds pointers to the stores' notes, so it is emptied before the stores close.
        // closingStoreLeavesPool() covers a store that closes while its notes are pooled.
        m_win->gui->clearPoolList();
        // A copy, so the loop does not walk the session's own list while stores are being closed.
        const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
        for (ZNoteStore* store : stores)
            m_win->gui->closeNoteStore(store);
        // Carries out pending deleteLater() calls now, so that no leftover object reaches the next
        // row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void construction()
    {
        QCOMPARE(pool()->objectName(), QStringLiteral("bottomDockWidget"));
        QCOMPARE(pool()->toolActions().size(), 15);
        QCOMPARE(pool()->features(), QDockWidget::NoDockWidgetFeatures);
        QCOMPARE(pool()->allowedAreas(), Qt::BottomDockWidgetArea);
        QStringList tips;
        for (QAction* a : pool()->toolActions())
            tips << a->toolTip();
        // These positions are the indexes used by the other tests: 0 remove selected, 1 empty, 2
        // save, 5 favourite, 6 paste, 8 link, 9 export, 10 delete, 11 command, 12 script, 13 empty
        // and hide. A new action put in between shifts them all. The fifteenth tooltip is not
        // compared.
        QCOMPARE(tips.mid(0, 14), (QStringList{"Remove Selected Object", "Empty", "Save This List", "Add Tag",
                                               "Remove Tag", "Add To Favorite", "Paste To Current Category",
                                               "Move to Category", "Link To Note", "Export Selected Notes",
                                               "Delete Note", "Apply Command", "Apply Script", "Empty & Hide"}));
    }

    // The steps are separated by commas and run from left to right; the expected string has one
    // digit for each action, as actionStates() builds it.
    void states_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("pooled");
        QTest::newRow("start") << "" << "011111111111111" << false << 0;
        QTest::newRow("one add") << "add" << "011111111111111" << true << 1;
        // A note already in the pool is not added again: two adds, one pooled.
        QTest::newRow("same note twice") << "add,add" << "011111111111111" << true << 1;
        QTest::newRow("an empty list") << "empty-list" << "011111111111111" << true << 0;
        // Taking out the last note by double click leaves only the last two actions on, at 13 and
        // 14. The "Empty" action ends with no notes as well, yet keeps all but the first action
        // on.
        QTest::newRow("double click the last tile") << "add,dblclick" << "000000000000011" << true << 0;
        QTest::newRow("then add") << "add,dblclick,add" << "011111111111111" << true << 1;
        QTest::newRow("select a tile") << "all,select" << "111111111111111" << true << 3;
        // The first action stays on although the selected tile is gone: 3 pooled, 1 removed, 2
        // left.
        QTest::newRow("remove selected") << "all,select,remove-selected" << "111111111111111" << true << 2;
        QTest::newRow("empty") << "all,empty" << "011111111111111" << true << 0;
        QTest::newRow("empty and hide") << "all,empty-hide" << "011111111111111" << false << 0;
        // Adding shows the dock and the switch hides it again; hiding alone does not empty the
        // pool.
        QTest::newRow("switch keeps the notes") << "all,switch" << "011111111111111" << false << 3;
        QTest::newRow("category and tag ignored") << "category,tag" << "011111111111111" << false << 0;
    }
    // Which actions are on after the user's steps.
    void states()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(bool, visible);
        QFETCH(int, pooled);
        // A fresh state: every action as at the start.
        pool()->toolActions().first()->setEnabled(false);
        // The rows share one dock, so an earlier row may have left actions off, as the double
        // click rows can.
        for (int i = 1; i < 15; ++i)
            pool()->toolActions().at(i)->setEnabled(true);
        // SkipEmptyParts turns the empty string of the "start" row into no steps at all, rather
        // than one step with an empty name.
        for (const QString& step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("add")) {
                m_win->gui->add2PoolList(m_notes.first());
            } else if (step == QLatin1String("all")) {
                m_win->gui->add2PoolList(m_notes);
            } else if (step == QLatin1String("empty-list")) {
                m_win->gui->add2PoolList(QList<ZNote*>());
            } else if (step == QLatin1String("dblclick")) {
                // The double click goes to the tile itself and takes its note out of the pool. On
                // the dock beside the tiles it browses the pool instead, see browsePool().
                QTest::mouseDClick(pool()->tileOf(m_notes.first()), Qt::LeftButton);
            } else if (step == QLatin1String("select")) {
                // The press alone has to select the tile; no release is sent.
                QTest::mousePress(pool()->tileOf(m_notes.at(1)), Qt::LeftButton);
                QVERIFY(pool()->tileOf(m_notes.at(1))->isSelected());
            } else if (step == QLatin1String("remove-selected")) {
                pool()->toolActions().at(0)->trigger();
            } else if (step == QLatin1String("empty")) {
                pool()->toolActions().at(1)->trigger();
            } else if (step == QLatin1String("empty-hide")) {
                pool()->toolActions().at(13)->trigger();
            } else if (step == QLatin1String("switch")) {
                m_win->gui->onShowHidePoolDock();
            } else if (step == QLatin1String("category")) {
                m_win->gui->add2PoolList(m_inbox);
            } else if (step == QLatin1String("tag")) {
                // The tag is gone at the end of this block, so the pool must not keep a pointer to
                // it; the row expects 0 pooled.
                ZNoteTag tag;
                m_win->gui->add2PoolList(&tag);
            }
            // Finishes deletions that the step put off, before the next step looks for a tile.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(actionStates(pool()), expected);
        QCOMPARE(pool()->isVisible(), visible);
        QCOMPARE(m_win->gui->getPoolList().size(), pooled);
        // One tile for each note holds for these short lists only; manyNotesFewTiles() covers a
        // pool with more notes than tiles.
        QCOMPARE(pool()->tiles().size(), pooled);
    }

    // The de-tag menu offers the tags the pooled notes carry when it opens,
    // also tags given after the notes were pooled; pooling reads none.
    void deTagMenuReadsTagsAsItOpens()
    {
        auto* blue = new ZNoteTag;
        blue->setName(QStringLiteral("blue"));
        blue->setStore(m_store);
        QVERIFY(m_store->insertTag(blue));
        m_win->gui->add2PoolList(m_notes);
        // The tag exists in the store, but no pooled note carries it yet, so it must not be
        // offered.
        QVERIFY(!entry(pool()->deTagMenu(), QStringLiteral("blue")));
        // entry() only announced the opening, so the closing is announced here, and what the menu
        // puts off deleting goes before it opens again.
        emit pool()->deTagMenu()->aboutToHide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The note is tagged while it is already pooled, so the entry can only appear if the menu
        // reads the tags at its second opening.
        QVERIFY(m_store->tagNote(m_notes.at(1), blue));
        QAction* offered = entry(pool()->deTagMenu(), QStringLiteral("blue"));
        QVERIFY(offered);
        offered->trigger();
        QVERIFY(m_store->getNoteTagList(m_notes.at(1)).isEmpty());
        emit pool()->deTagMenu()->aboutToHide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each row puts the endless script where its action meets it: on the tag for "tag", on the
    // category Work for the other two.
    void oneStopEndsTheBatch_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("move to a category") << "move";
        QTest::newRow("paste into a category") << "paste";
        QTest::newRow("add a tag") << "tag";
    }
    // A batch action whose category or tag script does not end: one stop
    // ends the whole action, and the user is told how far it got.
    void oneStopEndsTheBatch()
    {
        QFETCH(QString, action);
        // Bounded, so a fault fails the test rather than hanging it.
        const QString script = QStringLiteral("(function(c) { var end = Date.now() + 20000; "
                                              "while (Date.now() < end) {} })");
        QVERIFY(m_store->approveScript(script));
        auto* stamp = new ZNoteTag;
        stamp->setName(QStringLiteral("stamp"));
        stamp->setStore(m_store);
        QVERIFY(m_store->insertTag(stamp));
        if (action == QLatin1String("tag")) {
            stamp->setScript(script);
            QVERIFY(stamp->save());
        } else {
            m_work->setScript(script);
            QVERIFY(m_store->saveCategory(m_work->getUid(), m_work));
        }
        m_win->gui->add2PoolList(m_notes);
        // Set back to zero, so that the check for one warning below counts this batch alone.
        m_dialogs->warnings = 0;

        // The user presses Stop each time a script of the action runs.
        ZScriptRunner* runner = ZScriptRunner::instance();
        int stops = 0;
        QTimer stopper;
        stopper.setInterval(50);
        // trigger() below returns only when the batch is over, so this runs while the script is
        // busy and needs events to be handled meanwhile. wasStopped() keeps a second tick from
        // counting the same stop again. A count above 1 means that the batch went on to another
        // note's script after the first stop.
        connect(&stopper, &QTimer::timeout, [&]() {
            if (runner->isRunning() && !runner->wasStopped()) {
                ++stops;
                runner->stop();
            }
        });
        stopper.start();
        if (action == QLatin1String("move")) {
            entry(pool()->categoryMenu(), QStringLiteral("Work"))->trigger();
        } else if (action == QLatin1String("paste")) {
            // Paste has no category menu: it goes into the current category, so Work is selected
            // first.
            QVERIFY(m_win->gui->catalogView()->selectCatalog(m_work));
            pool()->toolActions().at(6)->trigger();
        } else {
            entry(pool()->tagMenu(), QStringLiteral("stamp"))->trigger();
        }
        stopper.stop();
        // Both menus get the closing signal, whichever of them the row has used.
        emit pool()->categoryMenu()->aboutToHide();
        emit pool()->tagMenu()->aboutToHide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(stops, 1);
        // The note whose script was stopped went; the others stayed.
        if (action == QLatin1String("move")) {
            // The stop ends the script, not the move it belongs to: the first note is in Work,
            // while the second and third were not begun.
            QCOMPARE(m_notes.at(0)->getCategoryId(), m_work->getUid());
            QCOMPARE(m_notes.at(1)->getCategoryId(), m_inbox->getUid());
            QCOMPARE(m_notes.at(2)->getCategoryId(), m_inbox->getUid());
        } else if (action == QLatin1String("paste")) {
            QCOMPARE(m_work->fetchNoteList().size(), 1);
        } else {
            QCOMPARE(m_store->getNoteTagList(m_notes.at(0)), QList<ZNoteTag*>{stamp});
            QVERIFY(m_store->getNoteTagList(m_notes.at(1)).isEmpty());
            QVERIFY(m_store->getNoteTagList(m_notes.at(2)).isEmpty());
        }
        // One message for the whole batch, not one for each note left over.
        QCOMPARE(m_dialogs->warnings, 1);
        QVERIFY2(m_dialogs->lastWarning.contains(QStringLiteral("1 of 3")), qPrintable(m_dialogs->lastWarning));
        QVERIFY2(m_dialogs->lastWarning.contains(QStringLiteral("stopped")), qPrintable(m_dialogs->lastWarning));
        // What was not done stays pooled, to be tried again.
        QCOMPARE(m_win->gui->getPoolList().size(), 3);
    }

    // Tags, favourites, copies, moves, links, export and the trash, each on
    // every pooled note.
    void batchActions()
    {
        auto* red = new ZNoteTag;
        red->setName(QStringLiteral("red"));
        red->setStore(m_store);
        QVERIFY(m_store->insertTag(red));
        m_win->gui->add2PoolList(m_notes);

        entry(pool()->tagMenu(), QStringLiteral("red"))->trigger();
        for (ZNote* note : m_notes)
            QCOMPARE(m_store->getNoteTagList(note), QList<ZNoteTag*>{red});
        // Adding a note that is already pooled, or an empty list, must leave the pool as it is:
        // the de-tag action still reaches all three notes.
        m_win->gui->add2PoolList(m_notes.first());
        m_win->gui->add2PoolList(QList<ZNote*>());
        entry(pool()->deTagMenu(), QStringLiteral("red"))->trigger();
        for (ZNote* note : m_notes)
            QVERIFY(m_store->getNoteTagList(note).isEmpty());

        // The favourite category is made again when it is missing.
        const QString favouriteId = m_store->getSetting(QStringLiteral("favorite_id"));
        QVERIFY(!favouriteId.isEmpty());
        // The row is deleted behind the store's back, so loadDb() has to read the database again
        // before the store knows that the category is missing.
        QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM category WHERE uid = '%1'").arg(favouriteId)));
        m_store->loadDb();
        pool()->toolActions().at(5)->trigger();
        // Looked up by the old id: the category made anew must take the uid kept in "favorite_id",
        // or that setting would point nowhere.
        ZNoteCategory* favourite = m_store->loadCategory(favouriteId, false);
        QVERIFY(favourite);
        QCOMPARE(favourite->getNoteNum(), 3);

        // Paste copies into the current category with new uids.
        QVERIFY(m_win->gui->catalogView()->selectCatalog(m_work));
        QCOMPARE(m_win->gui->getCurrCategory(), m_work);
        pool()->toolActions().at(6)->trigger();
        QList<ZNote*> copies = m_work->fetchNoteList();
        QCOMPARE(copies.size(), 3);
        // The copies must be objects of their own, not the pooled notes put into a second
        // category.
        for (ZNote* copy : copies)
            QVERIFY(!m_notes.contains(copy));

        // Move sets the notes' category ids.
        entry(pool()->categoryMenu(), QStringLiteral("Work"))->trigger();
        for (ZNote* note : m_notes)
            QCOMPARE(note->getCategoryId(), m_work->getUid());
        // 3 copies from the paste and 3 moved notes make 6.
        QCOMPARE(m_work->fetchNoteList().size(), 6);

        // Link To Note: the current note gets a link to each, itself too.
        QList<ZNote*> shown = m_notes;
        m_win->gui->onNoteListBrowse(shown);
        ZNoteListView* list = m_win->gui->noteListView();
        // The first row as the proxy sorts it, which need not be the first of m_notes; the checks
        // below go by the current note's uid.
        list->tableView()->setCurrentIndex(list->proxyModel()->index(0, 0));
        ZNote* current = m_win->gui->getCurrNote();
        QVERIFY(current);
        pool()->toolActions().at(8)->trigger();
        // The links are read from the database itself: three pooled notes give three rows, one of
        // them leading back to the current note.
        QVERIFY(q.exec(QStringLiteral("SELECT dest FROM extdata WHERE src = '%1'").arg(current->getUid())));
        QStringList dests;
        while (q.next())
            dests << q.value(0).toString();
        QCOMPARE(dests.size(), 3);
        QVERIFY(dests.contains(QStringLiteral("note://") + ZNote::noteResourceHost() + QStringLiteral("/notes/")
                               + current->getUid()));

        // Export: the folder is asked for; nothing happens without one.
        m_dialogs->folder.clear();
        pool()->toolActions().at(9)->trigger();
        // An absolute count, since folderRuns is not set back: it holds only while no test that
        // runs before this one asks for a folder.
        QCOMPARE(m_dialogs->folderRuns, 1);
        QTemporaryDir out;
        m_dialogs->folder = out.path();
        QCOMPARE(m_win->gui->getPoolList().size(), 3);
        const int warnings = m_dialogs->warnings;
        pool()->toolActions().at(9)->trigger();
        QCOMPARE(m_dialogs->folderRuns, 2);
        QVERIFY(QFileInfo(out.path()).isDir());
        QVERIFY(!QFileInfo::exists(out.path() + QStringLiteral("/..Work")));
        QCOMPARE(m_win->gui->getPoolList().size(), 3);
        QCOMPARE(m_dialogs->warnings, warnings);
        // An export the disk cannot hold is told.
        QTemporaryDir full;
        // A new, empty folder, so no question about replacing earlier notes comes up and the one
        // extra warning below is the failed export.
        m_dialogs->folder = full.path();
        {
            // Kept in a block of its own, so the limit object is gone before the delete step
            // writes to the store.
            FileSizeLimit limit(4);
            QVERIFY(limit.ok());
            pool()->toolActions().at(9)->trigger();
        }
        QCOMPARE(m_dialogs->warnings, warnings + 1);

        // Delete moves every pooled note to the trash and empties the pool.
        pool()->toolActions().at(10)->trigger();
        for (ZNote* note : m_notes) {
            // exec() leaves the query before its first row, so next() is needed before the value
            // can be read.
            QVERIFY(q.exec(QStringLiteral("SELECT noteflag FROM note WHERE uid = '%1'").arg(note->getUid())) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        // Delete empties the pool even with both toggles off, but leaves the dock open.
        QVERIFY(m_win->gui->getPoolList().isEmpty());
        QVERIFY(pool()->isVisible());
    }

    // The first row answers No and still expects an export: with nothing to replace, the question
    // must not be asked at all.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("earlier"); // a note folder of an earlier export is there
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exported");
        QTest::newRow("nothing there yet") << false << int(QMessageBox::No) << true;
        QTest::newRow("exported before, replace refused") << true << int(QMessageBox::No) << false;
        QTest::newRow("exported before, replace agreed") << true << int(QMessageBox::Yes) << true;
    }
    // Notes exported into a folder that holds them from an earlier export
    // replace them only when the user agrees.
    void exportAsksBeforeReplacing()
    {
        QFETCH(bool, earlier);
        QFETCH(int, answer);
        QFETCH(bool, exported);
        m_win->gui->add2PoolList(m_notes);
        QTemporaryDir out;
        m_dialogs->folder = out.path();
        // An exported note lies in <folder>/<category>/<uid>/index.htm; the existing folder of the
        // first note is what makes the export ask.
        const QString first = out.path() + QStringLiteral("/Inbox/") + m_notes.first()->getUid();
        const QString second = out.path() + QStringLiteral("/Inbox/") + m_notes.at(1)->getUid();
        if (earlier) {
            QVERIFY(QDir().mkpath(first));
            QFile old(first + QStringLiteral("/index.htm"));
            // write() returns the number of bytes written, 14 for "earlier export".
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("earlier export") == 14);
        }
        m_dialogs->warningAnswer = QMessageBox::StandardButton(answer);
        const int warnings = m_dialogs->warnings;
        pool()->toolActions().at(9)->trigger();
        // The seam is shared with the tests that follow, so the answer goes back to No before a
        // check can leave the function.
        m_dialogs->warningAnswer = QMessageBox::No;

        QCOMPARE(m_dialogs->warnings, warnings + (earlier ? 1 : 0));
        if (earlier)
            QCOMPARE(m_dialogs->lastWarning,
                     QStringLiteral("%1 already holds 1 of these notes from an earlier export.\n"
                                    "Do you want to replace them?")
                         .arg(QDir::toNativeSeparators(out.path())));
        // The second note was not exported before, yet a refusal keeps it out too: the answer
        // holds for the whole export, not just for the note already there.
        QCOMPARE(QFileInfo(second + QStringLiteral("/index.htm")).isFile(), exported);
        // Agreed means that the old text is gone; refused means that it is still there, byte for
        // byte.
        if (earlier)
            QCOMPARE(readAll(first + QStringLiteral("/index.htm")) != QByteArray("earlier export"), exported);
        QCOMPARE(m_win->gui->getPoolList().size(), 3);
    }

    // A batch the store refuses is told, each note named as its tab names
    // it (an untitled one by the start of its text); the pool stays for
    // another try, whatever the toggles say.
    void refusedBatchTold_data()
    {
        QTest::addColumn<int>("action");  // index in the tool actions
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("told");
        QTest::newRow("delete") << 10 << "BEFORE UPDATE ON note"
                                << "These notes could not be deleted: Note 1, Shopping, Note 3";
        QTest::newRow("link to note") << 8 << "BEFORE INSERT ON extdata"
                                      << "These notes could not be linked from \"Note 1\": Note 1, Shopping, Note 3";
    }
    void refusedBatchTold()
    {
        QFETCH(int, action);
        QFETCH(QString, trigger);
        QFETCH(QString, told);
        // Without a name the note is told by its digest: "Shopping, milk and bread" becomes
        // "Shopping" in the message.
        m_notes.at(1)->setName(QString());
        m_notes.at(1)->setDigest(QStringLiteral("Shopping, milk and bread"));
        QList<ZNote*> shown = m_notes;
        m_win->gui->onNoteListBrowse(shown);
        ZNoteListView* list = m_win->gui->noteListView();
        // The model finds the note by uid, but the table shows the proxy's rows, so the index is
        // mapped before it is made current. The link row needs "Note 1" as the current note.
        const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, m_notes.first()->getUid());
        list->tableView()->setCurrentIndex(list->proxyModel()->mapFromSource(found.first()));
        QCOMPARE(m_win->gui->getCurrNote(), m_notes.first());
        // Both toggles on would empty and hide the pool after a batch that worked; the checks at
        // the end show that a refused one does neither.
        setToggles(true, true);
        m_win->gui->add2PoolList(m_notes);
        QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
        // RAISE(ABORT) makes SQLite undo the statement and report an error, so the store meets a
        // real refusal from its database.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER test_fail %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(trigger)));
        const int warnings = m_dialogs->warnings;
        pool()->toolActions().at(action)->trigger();
        // Dropped before the checks, because a failing QCOMPARE returns at once and would leave
        // the trigger in place for cleanup().
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER test_fail")));
        QCOMPARE(m_dialogs->warnings, warnings + 1);
        QCOMPARE(m_dialogs->lastWarning, told);
        QCOMPARE(m_win->gui->getPoolList().size(), 3);
        QVERIFY(pool()->isVisible());
    }

    // Pasting or moving the pooled notes reads the category tree again: the rows the
    // user opened stay open and the browsed category stays current and named
    // in the status bar.
    void treeKeptAfterPaste_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::newRow("paste") << true;
        QTest::newRow("move") << false;
    }
    void treeKeptAfterPaste()
    {
        QFETCH(bool, paste);
        // The staged start-up (2 s) lays the tree out from the saved state
        // once; it is over before the user's rows are opened.
        QTest::qWait(2100);
        ZCatalogView* tree = m_win->gui->catalogView();
        ZNoteCategory* sub = CatalogFixture::addCategory(m_store, m_inbox, QStringLiteral("Sub"));
        QVERIFY(sub);
        // Makes the tree show the new category, so that it can be selected next.
        tree->onRefreshAction();
        // Selecting the sub-category opens the rows above it, and going back to Inbox leaves them
        // open. That is the state which has to last through the batch.
        QVERIFY(tree->selectCatalog(sub));
        QVERIFY(tree->selectCatalog(m_inbox));
        auto isOpen = [tree](ZNoteCategory* c) { return tree->treeView()->isExpanded(tree->findItemById(c->getUid())); };
        QVERIFY(isOpen(m_store->getRootCategory()) && isOpen(m_inbox));
        m_win->gui->add2PoolList(m_notes);

        if (paste)
            pool()->toolActions().at(6)->trigger();
        else
            entry(pool()->categoryMenu(), QStringLiteral("Work"))->trigger();
        // Gives work queued by the action time to run, so the checks see the tree after it was
        // read again.
        QTest::qWait(100);

        QVERIFY(isOpen(m_store->getRootCategory()));
        QVERIFY(isOpen(m_inbox));
        const QModelIndex current = tree->treeView()->selectionModel()->currentIndex();
        QCOMPARE(current.data(ZUidRole).toString(), m_inbox->getUid());
        QCOMPARE(m_win->gui->getCurrCategory(), m_inbox);
        auto* box = m_win->host->findChild<ZLabelStatus*>(QStringLiteral("statusBox2"));
        QVERIFY(box);
        // Inbox is the browsed category in both rows. Paste copies the 3 notes into it, 3 + 3 = 6;
        // the move takes all 3 away to Work and leaves 0.
        QVERIFY2(box->text().contains(QStringLiteral("<i>Inbox</i>")) && box->text().contains(paste ? QStringLiteral("Notes:6") : QStringLiteral("Notes:0")),
                 qPrintable(box->text()));
    }

    // Auto clear empties the pool and leaves the dock open; auto close empties and hides it. Two
    // actions differ: saving the list does not follow auto clear alone, so 3 notes stay, and
    // deleting empties the pool even with both toggles off.
    void afterAction_data()
    {
        QTest::addColumn<int>("action");  // index in the tool actions
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("pooled");
        QTest::addColumn<bool>("visible");
        QTest::newRow("favourite, both off") << 5 << false << false << 3 << true;
        QTest::newRow("favourite, auto clear") << 5 << true << false << 0 << true;
        QTest::newRow("favourite, auto close") << 5 << false << true << 0 << false;
        QTest::newRow("command, auto close") << 11 << false << true << 0 << false;
        QTest::newRow("script, auto clear") << 12 << true << false << 0 << true;
        QTest::newRow("save, auto close") << 2 << false << true << 0 << false;
        QTest::newRow("save, auto clear only") << 2 << true << false << 3 << true;
        QTest::newRow("save, both off") << 2 << false << false << 3 << true;
        QTest::newRow("delete, both off") << 10 << false << false << 0 << true;
        QTest::newRow("delete, auto close") << 10 << false << true << 0 << false;
    }
    void afterAction()
    {
        QFETCH(int, action);
        QFETCH(bool, clear);
        QFETCH(bool, close);
        QFETCH(int, pooled);
        QFETCH(bool, visible);
        setToggles(clear, close);
        // Adding also shows the dock, so a hidden dock at the end is the work of the action.
        m_win->gui->add2PoolList(m_notes);
        pool()->toolActions().at(action)->trigger();
        QCOMPARE(m_win->gui->getPoolList().size(), pooled);
        QCOMPARE(pool()->isVisible(), visible);
    }

    // The toggles are kept in Settings.ini.
    void togglesPersist()
    {
        // init() has switched the toggle off, so this turns it on and the second trigger turns it
        // off again.
        pool()->autoClearAction()->trigger();
        QSettings file(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("Settings/poollist.autoclear")).toBool(), pool()->autoClearAction()->isChecked());
        pool()->autoClearAction()->trigger();
        // Without sync() this QSettings object could still answer with the value it read before
        // the second trigger.
        file.sync();
        QCOMPARE(file.value(QStringLiteral("Settings/poollist.autoclear")).toBool(), false);
    }

    // A closing store takes its notes out of the pool first.
    void closingStoreLeavesPool()
    {
        const QString other = SessionFixture::makeStore(m_dir.path(), QStringLiteral("other%1").arg(m_stores));
        ZNoteStore* second = m_win->gui->loadNoteStore(other);
        QVERIFY(second);
        ZNoteCategory* there = CatalogFixture::addCategory(second, second->getRootCategory(), QStringLiteral("There"));
        ZNote* far = CatalogFixture::addNote(second, there, QStringLiteral("far"));
        m_win->gui->add2PoolList(m_notes);
        m_win->gui->add2PoolList(far);
        // Notes of different stores share one pool: 3 of the first store and 1 of the second make
        // 4.
        QCOMPARE(m_win->gui->getPoolList().size(), 4);
        m_win->gui->closeNoteStore(second);
        QCOMPARE(m_win->gui->getPoolList().size(), 3);
        // Only the pointer is compared; the note is not read again once its store is closed.
        QVERIFY(!pool()->getPoolList().contains(far));
        QCOMPARE(pool()->tiles().size(), 3);
    }

    // A tag button of a tag strip replaces the pool with the tag's notes.
    void tagSelectedReplaces()
    {
        auto* blue = new ZNoteTag;
        blue->setName(QStringLiteral("blue"));
        blue->setStore(m_store);
        QVERIFY(m_store->insertTag(blue));
        QVERIFY(m_store->tagNote(m_notes.at(2), blue));
        m_win->gui->add2PoolList(m_notes);
        // Sends the session's notification directly, without a tag strip or its button.
        ZNoteSession::getInstance()->notifyTagSelected(blue);
        QCOMPARE(m_win->gui->getPoolList(), QList<ZThing*>{m_notes.at(2)});
        // Also when the tag has no notes: shown, empty.
        QVERIFY(m_store->detagNote(m_notes.at(2), blue));
        // The dock is open at this point, so the switch hides it; the last check then shows that
        // choosing a tag opens it again, even with nothing to show.
        m_win->gui->onShowHidePoolDock();
        ZNoteSession::getInstance()->notifyTagSelected(blue);
        QVERIFY(m_win->gui->getPoolList().isEmpty());
        QVERIFY(pool()->isVisible());
    }

    // A double click beside the tiles shows the pooled notes in the list.
    void browsePool()
    {
        m_win->gui->add2PoolList(QList<ZNote*>{m_notes.at(2), m_notes.at(0)});
        // The event is sent to the dock itself, so it does not depend on where a tile happens to
        // lie.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pool(), &dbl);
        QCOMPARE(m_win->gui->noteListView()->modelData().size(), 2);
    }

    // Thousands of notes: tiles only for a block the row can scroll to.
    void manyNotesFewTiles()
    {
        QList<ZNote*> many;
        for (int i = 0; i < 400; ++i) {
            auto* note = new ZNote;
            // These notes belong to no store. The dock is their parent, so they are still cleaned
            // up if a check ends the test early.
            note->setParent(pool());
            note->setName(QStringLiteral("n%1").arg(i));
            many << note;
        }
        // The counter runs on over the dock's life, so only the difference tells how many tiles
        // these 400 notes needed.
        const int before = pool()->tilesMade();
        m_win->gui->add2PoolList(many);
        QCOMPARE(m_win->gui->getPoolList().size(), 400);
        QVERIFY(pool()->tilesMade() - before <= ZObjectPool::tileBlock);
        // The notes are deleted while still pooled, and the pool has to let go of them by itself.
        qDeleteAll(many);
        QVERIFY(m_win->gui->getPoolList().isEmpty());
    }

    // Screenshots for tools/screenshots.sh.
    void pictures()
    {
        // Without the variable the test is skipped, so a normal run writes no picture.
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        if (shots.isEmpty())
            QSKIP("pictures only for tools/screenshots.sh");
        // Five more notes join the three from init(), so eight are pooled.
        for (int i = 0; i < 5; ++i) {
            ZNote* note = CatalogFixture::addNote(m_store, m_inbox, QStringLiteral("Pooled note %1").arg(i + 1));
            note->setDigest(QStringLiteral("Collected for a batch action: tag, move, link or export."));
            m_notes << note;
        }
        m_win->gui->add2PoolList(m_notes);
        QTest::mousePress(pool()->tileOf(m_notes.at(1)), Qt::LeftButton);
        // Lets the window lay out and paint the new tiles before it is grabbed.
        QTest::qWait(200);
        QVERIFY(m_win->host->grab().save(shots + QStringLiteral("/objectpool.png")));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc code has to be included after it.
QTEST_MAIN(TestZObjectPool)
#include "tst_zobjectpool.moc"
