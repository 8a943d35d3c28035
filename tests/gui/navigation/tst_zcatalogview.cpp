/*
 * Drives a real ZCatalogView over a newly made note store and checks the outcome in the view, its
 * tree model, the category objects and the database. Before a test runs, init builds the same
 * small tree, a root holding Work and Work holding Plans, and gives the view a FakeMainGui that
 * logs its requests. A Dialogs object from the fixture counts, records and answers the boxes and
 * menus a user would otherwise have to handle. Tests find rows through indexOf and make them
 * current through select; many then call the view's action slots directly, while others send keys,
 * mouse or drag events. A test that adds categories straight to the store reloads the tree model
 * before it looks for their rows.
 */
#include "catalogfixture.h"
#include "fakemaingui.h"
#include "zcatalogview.h"
#include "zexactvariant.h"
#include "zhtmllabeldelegate.h"
#include "zhtmllabeleditor.h"
#include "ziconeditordialog.h"
#include "zitemroles.h"
#include "zlineeditor.h"
#include "znotestoretestaccess.h"
#include "znotetablemodel.h"
#include "zsettingbroker.h"
#include "znotecatalogtreemodel.h"
#include "zthumbnailmodel.h"
#include "ztreeview.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QInputDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QToolButton>
#include <QtTest>

using namespace CatalogFixture;

// QtTest runs the private slots as tests, with init and cleanup around them. A slot whose name
// ends in _data fills a table, and the slot without that ending then runs once per table row,
// again with init and cleanup, so rows share no store and no view.
class TestZCatalogView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void construction();
    void settingsThroughBroker_data();
    void settingsThroughBroker();
    void showNoteNumKeptForNextStart();
    void noteDraggedFromGrid();
    void contextMenuByKind_data();
    void contextMenuByKind();
    void keyTable_data();
    void keyTable();
    void pressEmitsSelection();
    void shortDragBrowsesLikeAClick();
    void refreshKeepsTree();
    void currentCategoryFallback();
    void addChildAndSibling();
    void addVirtualAndSuper();
    void deleteRefusedExpands();
    void favouriteTwice();
    void shortcutIntoVirtual();
    void lockAndUnlock();
    void passwordProtected();
    void setIconRelative();
    void defaultAndNotes();
    void delegateCommitsStyleBeforeName();
    void renameWritesTheNameAlone_data();
    void renameWritesTheNameAlone();

private:
    QModelIndex indexOf(ZNoteCategory* category);
    void select(ZNoteCategory* category);
    int relations(const QString& start, const QString& end);

    // One directory serves the whole run; it is removed when the test object is destroyed, after
    // the last store has been closed.
    QTemporaryDir m_dir;
    // This pointer and the category pointers below are set anew by init and are meaningful only
    // until cleanup closes the stores.
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_root = nullptr;
    ZNoteCategory* m_work = nullptr;
    ZNoteCategory* m_plans = nullptr;
    ZCatalogView* m_view = nullptr;
    FakeMainGui* m_gui = nullptr;
    Dialogs* m_dialogs = nullptr;
    // Not reset between tests, so that a store gets a name of its own in the shared directory:
    // Store1, Store2 and so on.
    int m_count = 0;
};

void TestZCatalogView::initTestCase()
{
    // A failure in initTestCase makes QtTest skip all the tests, so none runs without its
    // directory.
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
}

void TestZCatalogView::cleanupTestCase() { closeAllStores(); }

void TestZCatalogView::init()
{
    m_dialogs = new Dialogs;
    m_store = openNewStore(m_dir, QStringLiteral("Store%1").arg(++m_count));
    QVERIFY(m_store);
    // currentCategoryFallback counts on this: with no row selected, the view answers with the
    // default store's default category.
    ZNoteSession::getInstance()->setDefaultStore(m_store);
    m_root = m_store->getRootCategory();
    // Work and Plans are added before the view is made, which lets the tests select their rows
    // without a reload.
    m_work = addCategory(m_store, m_root, QStringLiteral("Work"));
    m_plans = addCategory(m_store, m_work, QStringLiteral("Plans"));
    QVERIFY(m_work && m_plans);
    m_gui = new FakeMainGui;
    m_view = new ZCatalogView;
    m_view->setMainGui(m_gui);
    m_view->resize(300, 400);
    m_view->show();
    // The click and drag tests aim at positions taken from visualRect, so the window has to be on
    // screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestZCatalogView::cleanup()
{
    // The view was given m_gui and shows categories of the store, so it goes before either of
    // them.
    delete m_view;
    m_view = nullptr;
    // What a test chose in the view's menu is not the next test's start.
    QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("Settings/treeview.showNoteNum"));
    delete m_gui;
    delete m_dialogs;
    closeAllStores();
}

// Finds the row by the category's uid, anew on each call. Don't keep the result across a reload or
// an added row, since a plain QModelIndex may no longer fit the model then.
QModelIndex TestZCatalogView::indexOf(ZNoteCategory* category)
{
    return m_view->findItemById(category->getUid());
}

// Makes the row current through the selection model, without a mouse press. A failing QVERIFY
// returns from this helper only: the test is marked as failed, but the caller's next lines still
// run.
void TestZCatalogView::select(ZNoteCategory* category)
{
    const QModelIndex index = indexOf(category);
    QVERIFY(index.isValid());
    m_view->treeView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Counts the stored links from one uid to another in the database itself, past the category
// objects. The answer is -1 when the query fails, so that a failure can't pass for "no links".
int TestZCatalogView::relations(const QString& start, const QString& end)
{
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    q.prepare(QStringLiteral("SELECT count(*) FROM relation WHERE startUid = :s AND endUid = :e"));
    q.bindValue(QStringLiteral(":s"), start);
    q.bindValue(QStringLiteral(":e"), end);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

void TestZCatalogView::construction()
{
    QCOMPARE(m_view->objectName(), QStringLiteral("catalogView"));
    QCOMPARE(m_view->allActions().size(), 27);
    QCOMPARE(m_view->newButton()->text(), QStringLiteral("New"));
    QCOMPARE(m_view->managerButton()->menu()->actions().size(), 9);
    QCOMPARE(m_view->viewButton()->toolTip(), QStringLiteral("View Style"));
    QAction* lockTree = m_view->action(QStringLiteral("actLockTree"));
    // Checked at start whatever the setting, with drag and drop open.
    QVERIFY(lockTree->isChecked());
    QVERIFY(!m_view->treeModel()->isLockDnd());
    // From here the lock follows the action: the first trigger unchecks it and leaves drag and
    // drop open, the second checks it and locks.
    lockTree->trigger();
    QVERIFY(!lockTree->isChecked());
    QVERIFY(!m_view->treeModel()->isLockDnd());
    lockTree->trigger();
    QVERIFY(m_view->treeModel()->isLockDnd());
    // A window shortcut works wherever the focus is in the window, a widget shortcut only while
    // the widget holding the action has the focus.
    QCOMPARE(m_view->action(QStringLiteral("actAddChild"))->shortcutContext(), Qt::WindowShortcut);
    QCOMPARE(m_view->action(QStringLiteral("actSetTitle"))->shortcutContext(), Qt::WidgetShortcut);
    // The tree shows the store root at the top.
    QCOMPARE(m_view->treeModel()->rowCount(), 1);
}

// The tree page's settings reach the tree as the page saves them, through
// the broker, both ways; other keys change nothing.
void TestZCatalogView::settingsThroughBroker_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("before"); // showNoteNum and lockDnd before
    QTest::addColumn<bool>("showNoteNum");
    QTest::addColumn<bool>("lockDnd");
    // A row starts both flags at "before" and expects only the one its key names to move. In the
    // second row both start true; showNoteNum sent as "false" ends false, while lockDnd stays
    // true.
    QTest::newRow("show note num on") << "treeview.showNoteNum" << "true" << false << true << false;
    QTest::newRow("show note num off") << "treeview.showNoteNum" << "false" << true << false << true;
    QTest::newRow("lock tree on") << "treeview.lockTree" << "true" << false << false << true;
    QTest::newRow("lock tree off") << "treeview.lockTree" << "false" << true << true << false;
    // A key with a similar name: both flags stay false although the value sent is "true".
    QTest::newRow("other key") << "treeview.lockTag" << "true" << false << false << false;
}

void TestZCatalogView::settingsThroughBroker()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, before);
    QFETCH(bool, showNoteNum);
    QFETCH(bool, lockDnd);
    // For the two known keys "before" is the opposite of the value sent, so a setting that never
    // reached the tree shows up as a mismatch.
    m_view->treeModel()->setShowNoteNum(before);
    m_view->treeModel()->setLockDnd(before);
    ZSettingBroker::getInstance()->setChanged(key, value);
    QCOMPARE(m_view->treeModel()->isShowNoteNum(), showNoteNum);
    QCOMPARE(m_view->treeModel()->isLockDnd(), lockDnd);
}

// Show Note Num chosen in the view's menu is what the next start shows,
// both ways.
void TestZCatalogView::showNoteNumKeptForNextStart()
{
    for (const bool show : {true, false}) {
        QAction* action = m_view->action(QStringLiteral("actShowNoteNum"));
        // The first round finds the action off, as cleanup removes the stored setting after a
        // test; the second finds it on, in the view built at the end of the first.
        QCOMPARE(action->isChecked(), !show);
        action->trigger();
        QCOMPARE(m_view->treeModel()->isShowNoteNum(), show);
        // The next start builds its view from the settings file.
        delete m_view;
        // The fake window outlives the view it was given to, so the new view can share it. This
        // view takes the old one's place in m_view, and cleanup deletes the last one.
        m_view = new ZCatalogView;
        m_view->setMainGui(m_gui);
        QCOMPARE(m_view->action(QStringLiteral("actShowNoteNum"))->isChecked(), show);
        QCOMPARE(m_view->treeModel()->isShowNoteNum(), show);
    }
}

// A note cell of the grid dragged over a category of its store is accepted
// as a copy and dropped there: the note moves into it, and the category
// browsed is shown again once the drag is over.
void TestZCatalogView::noteDraggedFromGrid()
{
    ZNote* note = addNote(m_store, m_plans, QStringLiteral("moving"));
    QVERIFY(note);
    select(m_plans);
    ZNoteTableModel grid;
    grid.setNoteList({note}, false);
    // The caller of mimeData owns the result, and the three events below hold bare pointers to it,
    // so it has to live to the end of the test.
    QScopedPointer<QMimeData> data(grid.mimeData({grid.index(0, 0)}));
    QWidget* viewport = m_view->treeView()->viewport();
    const QPoint at = m_view->treeView()->visualRect(indexOf(m_work)).center();
    // Outside the viewport the position would not stand for the row of Work, so the test ends here
    // if that row is not visible.
    QVERIFY(viewport->rect().contains(at));

    // Enter, move and drop go out in the order a real drag delivers them. They are checked one by
    // one because sendEvent would deliver a drop even after a refused enter.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QList<ZNoteCategory*> browsed;
    connect(m_view, &ZCatalogView::catalogSelected, this, [&](ZNoteCategory* c) { browsed << c; });
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    // A move was on offer too. Had the drop reported one, a Qt item view that started the drag
    // could remove the dragged rows itself; as a copy, the change of category is all that happens.
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(note->getCategoryId(), m_work->getUid());
    QCOMPARE(m_store->fetchNoteList(m_work).size(), 1);
    QCOMPARE(m_store->fetchNoteList(m_plans).size(), 0);
    // Waited for with the event loop running, since the signal need not have come by the time
    // sendEvent returns.
    QTRY_COMPARE(browsed.count(), 1);
    // Plans was current before the drag and is announced again, not Work, where the note landed.
    QCOMPARE(browsed.first(), m_plans);
}

void TestZCatalogView::contextMenuByKind_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("withVirtual");
    QTest::addColumn<QStringList>("entries");

    // The closing entries shared by the ordinary and the virtual rows of the table; "-" stands for
    // a separator.
    const QStringList tail{"-", "Set Icon", "Set Title", "Property"};
    // With no current row there is no category to act on, which leaves the two entries that bring
    // in a store.
    QTest::newRow("none") << "none" << 0 << false << QStringList{"New NoteStore", "Load NoteStore"};
    QTest::newRow("root") << "root" << 0 << false
                          << (QStringList{"Add Child", "-", "New NoteStore", "Load NoteStore", "UnLoad NoteStore",
                                          "Backup NoteStore", "NoteStore Property", "NoteStore Snapshot", "-",
                                          "Refresh", "-", "Set Icon", "Set Title", "Property"});
    // Flag 8 alone cuts the menu down to unlocking. Compare flag 9 further down, which is 8 and 1
    // together: there the virtual bit wins and the menu is the same as for flag 1.
    QTest::newRow("locked 8") << "cat" << 8 << false << QStringList{"-", "Unlock Node"};
    QTest::newRow("trash 16") << "cat" << 16 << false << QStringList{"Destory All Note", "-", "Refresh"};
    const QStringList ordinaryHead{"Add Child", "Add Sibling", "-", "New Note", "New Note From Templates", "-",
                                   "Refresh", "Lock Node", "Select Notes", "Select Notes Recursive"};
    QTest::newRow("ordinary 0") << "cat" << 0 << false
                                << (QStringList(ordinaryHead) << "-" << "Delete" << tail);
    // The category is the same as in the row before; "Add ShortCut To" appears because the store
    // now has a virtual category that could take the shortcut.
    QTest::newRow("ordinary 0, store with virtual")
        << "cat" << 0 << true << (QStringList(ordinaryHead) << "Add ShortCut To" << "-" << "Delete" << tail);
    QTest::newRow("virtual locked 9") << "cat" << 9 << false
                                      << (QStringList{"Refresh", "-", "Delete"} << tail);
    QTest::newRow("virtual 1") << "cat" << 1 << false << (QStringList{"Refresh", "-", "Delete"} << tail);
}

void TestZCatalogView::contextMenuByKind()
{
    QFETCH(QString, row);
    QFETCH(int, flag);
    QFETCH(bool, withVirtual);
    QFETCH(QStringList, entries);

    if (withVirtual) {
        QVERIFY(addCategory(m_store, m_root, QStringLiteral("Reading list"), ZCATEGORY_VIRTUAL));
    } else {
        // A new store holds a virtual favourite category; make it plain.
        for (ZNoteCategory* c : m_store->fetchCategoryByType(ZCATEGORY_VIRTUAL))
            c->setFlag(0);
    }
    // For "none" neither branch runs and the tree keeps no current row.
    if (row == QLatin1String("cat")) {
        m_work->setFlag(flag);
        select(m_work);
    } else if (row == QLatin1String("root")) {
        select(m_root);
    }
    // The point is the same for all rows of the table, so the menu has to follow the current row
    // and not what lies under the point.
    m_view->showTreeContextMenu(QPoint(5, 5));
    QCOMPARE(m_dialogs->menuRuns, 1);
    // Joined into one string each, so that a mismatch prints both menus whole instead of only the
    // first entry that differs.
    QCOMPARE(m_dialogs->menuTexts.join(QLatin1Char(',')), entries.join(QLatin1Char(',')));
}

// Each key of the key table, told by what its operation leaves behind.
void TestZCatalogView::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");

    // The effect word picks both the row that is selected beforehand and the branch of checks in
    // keyTable. A word without a branch of its own, such as "nothing", falls to the last one,
    // which expects no change.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "deleted";
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "deleted";
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << "editing";
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << int(Qt::ControlModifier) << "editing";
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "reset";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << "dialog";
    QTest::newRow("Alt+T") << int(Qt::Key_T) << int(Qt::AltModifier) << "super";
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << int(Qt::ControlModifier) << "closed";
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << int(Qt::ControlModifier) << "dialog";
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << "dialog";
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << "locktree";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "locked";
    QTest::newRow("Alt+C") << int(Qt::Key_C) << int(Qt::AltModifier) << "child";
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "recursive";
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "pool";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << "sibling";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << int(Qt::AltModifier) << "virtual";
    QTest::newRow("Ctrl+F does nothing") << int(Qt::Key_F) << int(Qt::ControlModifier) << "nothing";
    // C has an operation under Ctrl and another under Alt; with Shift it must start neither.
    QTest::newRow("Shift+C does nothing") << int(Qt::Key_C) << int(Qt::ShiftModifier) << "nothing";
}

void TestZCatalogView::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);

    // Holds no notes and no children, so that it can be deleted; deleteRefusedExpands covers
    // categories with content.
    ZNoteCategory* empty = addCategory(m_store, m_work, QStringLiteral("Empty"));
    ZNoteCategory* leaf = addCategory(m_store, m_work, QStringLiteral("Leaf"));
    QVERIFY(addNote(m_store, leaf, QStringLiteral("leaf note")));
    QVERIFY(addNote(m_store, m_work, QStringLiteral("work note")));
    // Reads the rows again, without which the two new categories could not be counted on to have
    // rows to select.
    m_view->treeModel()->reload();
    m_view->treeView()->expandAll();
    select(effect == QLatin1String("deleted") ? empty : leaf);
    // Work has to be current where the checks read its own children, notes or flag. "sibling"
    // stays on Leaf, whose new sibling lands in Work.
    if (effect == QLatin1String("child") || effect == QLatin1String("virtual") || effect == QLatin1String("pool")
        || effect == QLatin1String("recursive") || effect == QLatin1String("locked"))
        select(m_work);
    m_view->treeView()->setFocus();
    // Counted after Empty and Leaf were added, so that the checks see only what the key adds.
    const int rootChildren = m_root->childCount();
    const int workChildren = m_work->childCount();
    const int topRows = m_view->treeModel()->rowCount();
    // Ctrl+K applies the checked state rather than flipping it: the action is still checked
    // afterwards, and the tree is locked. Setting the check here must not lock by itself, since
    // the "nothing" rows expect drag and drop to be open.
    m_view->action(QStringLiteral("actLockTree"))->setChecked(true);
    // Made after the reload above, whose own reset would otherwise be counted with that of F5.
    QSignalSpy reset(m_view->treeModel(), &QAbstractItemModel::modelReset);
    // Unloading asks first; here the user agrees.
    m_dialogs->warningAnswer = QMessageBox::Yes;

    QTest::keyClick(m_view->treeView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (effect == QLatin1String("deleted")) {
        QVERIFY(!m_work->getChildList().contains(empty));
    } else if (effect == QLatin1String("editing")) {
        // An open editor answers as the index widget of its row; with none open the cast gives
        // null and the comparison fails.
        QCOMPARE(bool(qobject_cast<ZHtmlLabelEditor*>(m_view->treeView()->indexWidget(m_view->treeView()->currentIndex()))), true);
    } else if (effect == QLatin1String("reset")) {
        QCOMPARE(reset.count(), 1);
    } else if (effect == QLatin1String("dialog")) {
        QCOMPARE(m_dialogs->dialogRuns, 1);
    } else if (effect == QLatin1String("super")) {
        // The new category is a top-level row beside the store's root, not a child of the current
        // row.
        QCOMPARE(m_view->treeModel()->rowCount(), topRows + 1);
    } else if (effect == QLatin1String("closed")) {
        // The fake only notes the request: openStores is false here, so the store stays open until
        // cleanup.
        QCOMPARE(m_gui->closed, QList<ZNoteStore*>{m_store});
        QCOMPARE(m_dialogs->warnings.size(), 1);
    } else if (effect == QLatin1String("locktree")) {
        QVERIFY(m_view->action(QStringLiteral("actLockTree"))->isChecked());
        QVERIFY(m_view->treeModel()->isLockDnd());
    } else if (effect == QLatin1String("locked")) {
        QVERIFY(m_work->getFlag() & ZCATEGORY_LOCKED);
    } else if (effect == QLatin1String("child") || effect == QLatin1String("virtual")) {
        QCOMPARE(m_work->childCount(), workChildren + 1);
        // New categories go in at the front, so child 0 is the one just added: flag 0 for a plain
        // child, 1 for a virtual one.
        QCOMPARE(m_work->getChild(0)->getFlag(), effect == QLatin1String("child") ? 0 : 1);
    } else if (effect == QLatin1String("pool")) {
        // Work's own note alone; the recursive key below also takes the one in Leaf, which makes
        // two.
        QCOMPARE(m_gui->pool, QStringList{"work note"});
    } else if (effect == QLatin1String("recursive")) {
        QCOMPARE(m_gui->pool.size(), 2);
    } else if (effect == QLatin1String("sibling")) {
        // Leaf was current, so the new category becomes another child of Work, again at the front.
        QCOMPARE(m_work->childCount(), workChildren + 1);
        QCOMPARE(m_work->getChild(0)->getName(), QStringLiteral("New category"));
    } else {
        // The key must leave no trace: no new category, nothing sent to the pool, no dialog, no
        // flag on a category and no lock on the tree.
        QCOMPARE(m_root->childCount(), rootChildren);
        QCOMPARE(m_work->childCount(), workChildren);
        QCOMPARE(m_gui->poolCalls, 0);
        QCOMPARE(m_dialogs->dialogRuns, 0);
        QCOMPARE(m_work->getFlag(), 0);
        QVERIFY(!m_view->treeModel()->isLockDnd());
    }
}

void TestZCatalogView::pressEmitsSelection()
{
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);
    const QModelIndex work = indexOf(m_work);
    // A row scrolled out of sight has no useful rectangle to click in.
    m_view->treeView()->scrollTo(work);
    const QRect rect = m_view->treeView()->visualRect(work);
    QTest::mouseClick(m_view->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // Press and release together make one announcement, not two.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<ZNoteCategory*>(), m_work);
    QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), m_store);
    // Selecting from code announces the category by the same signal as a click, hence the second
    // count.
    QVERIFY(m_view->selectCatalog(m_plans));
    QCOMPARE(selected.count(), 2);
    QCOMPARE(m_view->getCurrCategory(), m_plans);
}

// A press on a row that moves a little further than the drag distance starts
// a drag, whose own loop takes the release: the row the press made current
// is announced as a click announces it, once (a release handed back after
// the drag is no second click), so that the list, the status bar and a new
// note follow the row the tree marks.
void TestZCatalogView::shortDragBrowsesLikeAClick()
{
    // Starts away from Work, so that the press below changes the current row, and before the spy
    // exists, so that this announcement is not counted.
    QVERIFY(m_view->selectCatalog(m_root));
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);
    ZTreeView* tree = m_view->treeView();
    const QModelIndex work = indexOf(m_work);
    tree->scrollTo(work);
    const QPoint at = tree->visualRect(work).center();
    QWidget* viewport = tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    // The press alone moves the current row; the announcement is still to come.
    QCOMPARE(m_view->getCurrCategory(), m_work);
    QCOMPARE(selected.count(), 0);
    // The first move readies the drag, the second starts it; the drag's own
    // loop takes the moves after it.
    for (int step = 1; step <= 2; ++step) {
        // Both steps lie beyond the drag distance. With a distance of 10 the moves end 11 and 21
        // pixels below the press.
        const QPoint to = at + QPoint(0, step * QApplication::startDragDistance() + 1);
        // A mouse move has no button of its own; the held left button goes into the buttons
        // argument, without which the view would not take the move for a drag.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<ZNoteCategory*>(), m_work);
    QCOMPARE(ZNoteSession::getInstance()->getCurrCategory(), m_work);

    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(selected.count(), 1);
    // The next click is one again.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, tree->visualRect(indexOf(m_root)).center());
    QCOMPARE(selected.count(), 2);
    QCOMPARE(m_view->getCurrCategory(), m_root);
}

// The rows are read again after an import or notes moved or pasted: the rows
// the user opened stay open, closed ones closed, and the current row stays
// current, announced once.
void TestZCatalogView::refreshKeepsTree()
{
    ZNoteCategory* deep = addCategory(m_store, m_plans, QStringLiteral("Deep"));
    // Has a child and so could be opened. It is left closed, and must come back closed.
    ZNoteCategory* other = addCategory(m_store, m_root, QStringLiteral("Other"));
    QVERIFY(deep && other && addCategory(m_store, other, QStringLiteral("Inside")));
    m_view->treeModel()->reload();
    ZTreeView* tree = m_view->treeView();
    for (ZNoteCategory* c : {m_root, m_work, m_plans})
        tree->expand(indexOf(c));
    select(deep);
    // Made after the selection, so that it counts only what the refresh announces.
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);

    m_view->onRefreshAction();

    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<ZNoteCategory*>(), deep);
    // indexOf finds the rows anew by uid; indexes taken before the refresh would no longer be
    // valid.
    for (ZNoteCategory* c : {m_root, m_work, m_plans})
        QVERIFY2(tree->isExpanded(indexOf(c)), qPrintable(c->getName()));
    QVERIFY(!tree->isExpanded(indexOf(other)));
    const QModelIndex current = tree->selectionModel()->currentIndex();
    QCOMPARE(current.data(ZUidRole).toString(), deep->getUid());
    // Current and selected are separate states in Qt: a row can be current without being
    // highlighted, so both are checked.
    QVERIFY(tree->selectionModel()->isSelected(current));
    QCOMPARE(m_view->getCurrCategory(), deep);
}

void TestZCatalogView::currentCategoryFallback()
{
    // Nothing selected: the default store's default category.
    QCOMPARE(m_view->getCurrCategory(), m_store->getDefaultCategory());
    // The fallback follows the setting at once: the same call that gave the old default category
    // now gives Work.
    QVERIFY(m_store->setSetting(QStringLiteral("default_category_id"), m_work->getUid()));
    QCOMPARE(m_view->getCurrCategory(), m_work);
    // Add Child finds that category but passes the invalid index: nothing added.
    const int before = m_work->childCount();
    m_view->onAddChildAction();
    QCOMPARE(m_work->childCount(), before);
    // A selected row goes before the default, which is still Work at this point.
    select(m_plans);
    QCOMPARE(m_view->getCurrCategory(), m_plans);
}

void TestZCatalogView::addChildAndSibling()
{
    select(m_plans);
    m_view->onAddChildAction();
    QCOMPARE(m_plans->childCount(), 1);
    // The new child becomes the current row with its editor already open for a name, and its
    // parent is expanded so that the row can be seen.
    QCOMPARE(bool(qobject_cast<ZHtmlLabelEditor*>(m_view->treeView()->indexWidget(m_view->treeView()->currentIndex()))), true);
    QVERIFY(m_view->treeView()->isExpanded(indexOf(m_plans)));
    // Puts the editor away, so that the next action starts from a plain row.
    m_view->treeView()->closePersistentEditor(m_view->treeView()->currentIndex());
    select(m_plans);
    m_view->onAddSiblingAction();
    // Plans and the new category; the new one stands first, not after Plans.
    QCOMPARE(m_work->childCount(), 2);
    QCOMPARE(m_work->getChild(0)->getName(), QStringLiteral("New category"));
    // A store root has no siblings.
    select(m_root);
    const int top = m_view->treeModel()->rowCount();
    m_view->onAddSiblingAction();
    QCOMPARE(m_view->treeModel()->rowCount(), top);
}

void TestZCatalogView::addVirtualAndSuper()
{
    select(m_work);
    m_view->onAddVirtualAction();
    // The newest child is the first one, ahead of Plans.
    ZNoteCategory* added = m_work->getChild(0);
    QCOMPARE(added->getName(), QStringLiteral("Virtual category"));
    QCOMPARE(added->getFlag(), 1);
    // The new category can be had from the store by its uid, so it exists beyond the tree's rows.
    QVERIFY(m_store->loadCategory(added->getUid(), true));
    // Add Child under a plain virtual category is refused; 9 reaches the model, which refuses too.
    select(added);
    m_view->onAddChildAction();
    QCOMPARE(added->childCount(), 0);

    const int top = m_view->treeModel()->rowCount();
    m_view->onAddSuperAction();
    QCOMPARE(m_view->treeModel()->rowCount(), top + 1);
    // A new top-level row goes to the end, so its row number is the old count: with one row
    // before, the new one is row 1. Children, in contrast, go in at the front.
    ZNoteCategory* super = zExactPointer<ZNoteCategory>(
        m_view->treeModel()->index(top, 0).data(ZItemRole));
    QCOMPARE(super->getName(), QStringLiteral("Root category"));
    QCOMPARE(super->getFlag(), 1);
    QCOMPARE(super->getParentUid(), QString());
}

void TestZCatalogView::deleteRefusedExpands()
{
    // One note blocks both deletions below: Plans holds it directly, and Work holds Plans.
    QVERIFY(addNote(m_store, m_plans, QStringLiteral("blocks")));
    select(m_work);
    m_view->onDeleteAction();
    QVERIFY(m_root->getChildList().contains(m_work));
    // The refused category is opened, which shows the user what it still contains.
    QVERIFY(m_view->treeView()->isExpanded(indexOf(m_work)));
    select(m_plans);
    m_view->onDeleteAction();
    QVERIFY(m_work->getChildList().contains(m_plans));
}

void TestZCatalogView::favouriteTwice()
{
    QVERIFY(m_store->initFavoriteCategory());
    const QString favoriteId = m_store->getSetting(QStringLiteral("favorite_id"));
    ZNoteCategory* favorite = m_store->loadCategory(favoriteId, false);
    QVERIFY(favorite);
    // Makes sure that the favourites category has a row, which indexOf needs further down.
    m_view->treeModel()->reload();
    select(m_plans);
    m_view->onAddToFavoriteAction();
    // Selected again, so that the second call works on Plans whatever row the first one left
    // current.
    select(m_plans);
    m_view->onAddToFavoriteAction();
    // Adding the same category twice is not merged into one: the relation table holds two rows
    // from the favourites to Plans.
    QCOMPARE(relations(favoriteId, m_plans->getUid()), 2);
    // The tree shows one link per stored link, and no category row is made.
    int links = 0;
    for (ZNoteCategory* c : favorite->getChildList())
        links += (c->getFlag() == ZCATEGORY_LINK && c->getName() == QLatin1String("Plans")) ? 1 : 0;
    QCOMPARE(links, 2);
    const QModelIndex favoriteRow = indexOf(favorite);
    // The tree has to agree with the category object: as many rows as there are children, with
    // neither link dropped.
    QCOMPARE(m_view->treeModel()->rowCount(favoriteRow), favorite->getChildList().size());
    QSqlQuery rows(ZNoteStoreTestAccess::database(m_store));
    // Links live in the relation table alone. A category row with the favourites as its parent
    // would be a real child, so none may be found.
    QVERIFY(rows.exec(QStringLiteral("SELECT count(*) FROM category WHERE parentUid = '%1'").arg(favoriteId)));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);
    QVERIFY(m_view->treeView()->isExpanded(favoriteRow));
}

void TestZCatalogView::shortcutIntoVirtual()
{
    ZNoteCategory* shelf = addCategory(m_store, m_root, QStringLiteral("Shelf"), ZCATEGORY_VIRTUAL);
    m_view->treeModel()->reload();
    select(m_plans);
    // Plays the list of virtual categories in the shortcut menu: the slot takes the target from
    // ZItemRole of the index it is given.
    QStandardItemModel chooser;
    auto* item = new QStandardItem(QStringLiteral("Shelf"));
    item->setData(QVariant::fromValue<ZThing*>(shelf), ZItemRole);
    chooser.appendRow(item);
    m_view->onVirtualCatalogMenuTriggered(chooser.index(0, 0));
    QCOMPARE(relations(shelf->getUid(), m_plans->getUid()), 1);
    // The link carries the uid of the category it points to, so the uid can't tell it from Plans
    // itself; the flag can.
    QCOMPARE(shelf->getChild(0)->getFlag(), ZCATEGORY_LINK);
    QCOMPARE(shelf->getChild(0)->getUid(), m_plans->getUid());
}

void TestZCatalogView::lockAndUnlock()
{
    select(m_work);
    // Opened before the lock, which is the state the last check expects back after unlocking.
    m_view->treeView()->expand(indexOf(m_work));
    m_view->onLockNodeAction();
    QVERIFY(m_work->getFlag() & ZCATEGORY_LOCKED);
    // Locking empties the child list and the tree's rows, but the stored categories remain: after
    // unlocking the count is 1 again.
    QCOMPARE(m_work->childCount(), 0);
    QCOMPARE(m_view->treeModel()->rowCount(indexOf(m_work)), 0);
    // Read through the store as well, so that the lock is more than a flag on the object in hand.
    QCOMPARE(m_store->loadCategory(m_work->getUid(), true)->getFlag() & ZCATEGORY_LOCKED, int(ZCATEGORY_LOCKED));
    // The context menu offers the same action as Unlock Node.
    m_view->showTreeContextMenu(QPoint());
    QVERIFY(m_dialogs->menuTexts.contains(QStringLiteral("Unlock Node")));
    // The same slot works both ways: called on a locked category, it unlocks it and brings its
    // child back.
    m_view->onLockNodeAction();
    QCOMPARE(m_work->getFlag(), 0);
    QCOMPARE(m_work->childCount(), 1);
    QVERIFY(m_view->treeView()->isExpanded(indexOf(m_work)));
}

void TestZCatalogView::passwordProtected()
{
    // Password and flag are set on the object alone, with no save in this test. setPasswd is given
    // the hash, not the typed text.
    m_work->setPasswd(ZNoteStore::hashPassword(QStringLiteral("s3cret")));
    m_work->setFlag(ZCATEGORY_LOCKED);
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);
    QString typed = QStringLiteral("wrong");
    // Captures typed by reference, so that changing the variable further down changes what later
    // password boxes are given.
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        // A dialog other than the password box is turned down, which keeps the test from accepting
        // something it did not expect.
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(typed);
        return int(QDialog::Accepted);
    };
    // A wrong password: no notes listed, no unlocking, no expansion.
    m_view->onCategorylistPressed(indexOf(m_work));
    QCOMPARE(selected.count(), 0);
    select(m_work);
    m_view->onLockNodeAction();
    QVERIFY(m_work->getFlag() & ZCATEGORY_LOCKED);
    // The row has to stay closed even when the tree itself is told to expand it.
    m_view->treeView()->expand(indexOf(m_work));
    QVERIFY(!m_view->treeView()->isExpanded(indexOf(m_work)));
    // The right one opens it, once for the session.
    typed = QStringLiteral("s3cret");
    m_view->onLockNodeAction();
    QCOMPARE(m_work->getFlag(), 0);
    // Taken after the unlock, so that an equal count below means the last press did not ask again.
    const int asked = m_dialogs->dialogRuns;
    m_view->onCategorylistPressed(indexOf(m_work));
    QCOMPARE(selected.count(), 2); // the unlock pressed it, then this press
    QCOMPARE(m_dialogs->dialogRuns, asked);
}

// Set Icon opens the icon picker over the built-in pictures and the user's
// CustomIcons folder; a picture of that folder is stored relative to it.
void TestZCatalogView::setIconRelative()
{
    const QString folder = m_dir.path() + QStringLiteral("/CustomIcons");
    QDir().mkpath(folder);
    QImage(16, 16, QImage::Format_ARGB32).save(folder + QStringLiteral("/star.png"));
    QString pick;
    QStringList offered;
    // Plays the user in the picker: collects the paths on offer, presses the cell whose path
    // equals pick, then accepts. An empty pick stands for Cancel. Both variables are captured by
    // reference, so the steps below steer it by setting pick.
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* picker = qobject_cast<ZIconEditorDialog*>(dialog);
        if (!picker)
            return int(QDialog::Rejected);
        // The answer runs once per dialog, so the list holds what the latest picker offered.
        offered.clear();
        ZThumbnailModel* model = picker->gridModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString item = model->index(r, c).data(Qt::UserRole).toString();
                // A grid can have cells without a picture; these have no path and are passed over.
                if (item.isEmpty())
                    continue;
                offered << item;
                if (item == pick)
                    picker->onIconPressed(model->index(r, c));
            }
        }
        return pick.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
    select(m_work);
    pick = QStringLiteral("CustomIcons/star.png");
    m_view->onSetIconAction();
    // The built-in picture comes first, then the one from the user's folder, and nothing else.
    QCOMPARE(offered, (QStringList{":/custom/folder.png", "CustomIcons/star.png"}));
    // The stored path starts at CustomIcons and not at the temporary directory, although the file
    // was saved under its full path.
    QCOMPARE(m_store->loadCategory(m_work->getUid(), true)->getIcon(), QStringLiteral("CustomIcons/star.png"));

    // The default category picture is a real built-in one.
    QVERIFY(!QImage(QStringLiteral(":/custom/folder.png")).isNull());
    // A built-in picture is stored by its resource path as it stands, with no folder taken off.
    pick = QStringLiteral(":/custom/folder.png");
    m_view->onSetIconAction();
    QCOMPARE(m_store->loadCategory(m_work->getUid(), true)->getIcon(), QStringLiteral(":/custom/folder.png"));

    // Cancelled: the icon stays.
    pick.clear();
    m_view->onSetIconAction();
    QCOMPARE(m_store->loadCategory(m_work->getUid(), true)->getIcon(), QStringLiteral(":/custom/folder.png"));

    // The root's icon is kept in the store's settings, under root_icon, so it is read back from
    // there.
    select(m_root);
    pick = QStringLiteral("CustomIcons/star.png");
    m_view->onSetIconAction();
    QCOMPARE(m_store->getSetting(QStringLiteral("root_icon")), QStringLiteral("CustomIcons/star.png"));
}

void TestZCatalogView::defaultAndNotes()
{
    select(m_plans);
    // Sets the default category through the view's action, where currentCategoryFallback writes
    // the same setting by hand.
    m_view->onSetAsDefaultAction();
    QCOMPARE(m_store->getSetting(QStringLiteral("default_category_id")), m_plans->getUid());
    m_view->onNewExtNoteAction();
    m_view->onNewTextNoteAction();
    const QList<ZNote*> notes = m_store->fetchNoteList(m_plans);
    QCOMPARE(notes.size(), 2);
    QList<uint> types;
    for (ZNote* n : notes)
        types << (n->getContentType() & 3);
    // Only the two low bits of the content type are compared, and sorting makes the order of the
    // fetched notes irrelevant: one note gives 1, the other 2.
    std::sort(types.begin(), types.end());
    QCOMPARE(types, (QList<uint>{1, 2}));
    // Emptying the trash goes through the main window's current category.
    QVERIFY(m_store->deleteNote(notes.first()));
    m_gui->currCategory = m_plans;
    m_view->onDestoryAllNoteAction();
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    // Asked of the database itself: no note may be left with noteflag 1 once the trash has been
    // emptied.
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM note WHERE noteflag = 1")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// Records the roles setData receives, in order.
class RecordingModel : public QStandardItemModel
{
public:
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Recorded before the call is passed on, so a role counts even when the base class refuses
        // the value.
        roles << role;
        return QStandardItemModel::setData(index, value, role);
    }
    QList<int> roles;
};

void TestZCatalogView::delegateCommitsStyleBeforeName()
{
    // A plain item model with its own tree: the delegate is tested apart from the catalog view and
    // its model, and the list of roles shows exactly what it writes.
    RecordingModel model;
    auto* item = new QStandardItem(QStringLiteral("Work"));
    item->setData(QVariant::fromValue(m_work), ZItemRole);
    model.appendRow(item);
    // The style is a template in which %1 marks the place of the name. Its 14pt is what the
    // editor's size box is expected to show.
    m_work->setStyle(QStringLiteral("category_display_style"),
                     QStringLiteral("<font style='FONT-SIZE:14pt;COLOR:#ff0000;'>%1</font>"));
    ZTreeView tree;
    ZHtmlLabelDelegate delegate;
    tree.setItemDelegate(&delegate);
    tree.setModel(&model);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setCurrentIndex(model.index(0, 0));
    tree.edit(model.index(0, 0));
    // The tree makes the editor as one of its descendants, so it can be found by type once edit
    // has been called.
    auto* editor = tree.findChild<ZHtmlLabelEditor*>();
    QVERIFY(editor);
    QCOMPARE(editor->getPlainText(), QStringLiteral("Work"));
    QCOMPARE(editor->fontSize(), 14);
    // The style changed too (a larger font).
    editor->sizeBox()->setValue(16);
    editor->lineEditor()->setFocus();
    // Selects the old name, so that the typed text replaces it instead of being added to it.
    editor->lineEditor()->selectAll();
    QTest::keyClicks(editor->lineEditor(), QStringLiteral("Office"));
    // Emptied right before Return, so that the list holds only what the commit writes: the style
    // first, then the name.
    model.roles.clear();
    QTest::keyClick(editor->lineEditor(), Qt::Key_Return);
    // Waited for, since the commit may come through the event loop after the key has been handled.
    QTRY_COMPARE(model.roles, (QList<int>{ZDisplayStyleRole, Qt::EditRole}));
    QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("Office"));
    QVERIFY(model.index(0, 0).data(ZDisplayStyleRole).toString().contains(QLatin1String("FONT-SIZE:16pt")));
}

// F2 on a category shown in the store's style or in one of its own, a new
// name, Return: the name alone is written; the style read back into the
// editor's controls is no change. When the store cannot write (its disk
// full), one box says the rename failed, and nothing is written. A style
// changed as well goes first: refused, it is told alone, and the name is
// not written after it.
void TestZCatalogView::renameWritesTheNameAlone_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("restyled");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("told");
    // The expected message is compared only in the refused rows; where the write succeeds, no box
    // may appear at all.
    QTest::newRow("store's style, renamed") << false << false << false << "";
    QTest::newRow("own style, renamed") << true << false << false << "";
    QTest::newRow("store's style, renamed, the write refused")
        << false << false << true << "\"Work\" could not be renamed.";
    QTest::newRow("own style, renamed, the write refused")
        << true << false << true << "\"Work\" could not be renamed.";
    QTest::newRow("renamed and restyled, the write refused")
        << false << true << true << "The style of \"Work\" could not be saved.";
}

void TestZCatalogView::renameWritesTheNameAlone()
{
    QFETCH(bool, own);
    QFETCH(bool, restyled);
    QFETCH(bool, refused);
    QFETCH(QString, told);
    // As the example store has it.
    QVERIFY(m_store->setSetting(QStringLiteral("category_display_style"),
                                QStringLiteral("<font style='FONT-SIZE:12pt;BACKGROUND-COLOR:transparent;"
                                               "COLOR:#000000;'>%1</font>")));
    if (own) {
        m_work->setStyle(QStringLiteral("category_display_style"),
                         QStringLiteral("<font style='FONT-SIZE:14pt;FONT-FAMILY:Serif;"
                                        "BACKGROUND-COLOR:transparent;COLOR:#ff0000;'>%1</font>"));
        // Saved before the triggers below exist, so that this write is neither counted nor
        // refused.
        QVERIFY(m_work->save());
    }
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    // Gives the stored name and style as "name|style", or an empty string on failure. It prepares
    // its statement on each call because q runs other statements in between.
    const auto row = [&]() {
        q.prepare(QStringLiteral("SELECT name, style FROM category WHERE uid = :uid"));
        q.bindValue(QStringLiteral(":uid"), m_work->getUid());
        return q.exec() && q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() : QString();
    };
    const QString before = row();
    // Catches a failed read as well, since an empty string does not start with "Work|".
    QVERIFY(before.startsWith(QLatin1String("Work|")));
    // Each write of the row counted; or every write refused, as a full
    // disk refuses them.
    QVERIFY(q.exec(QStringLiteral("CREATE TEMP TABLE written (what TEXT)")));
    // RAISE(ABORT) makes the UPDATE fail with the given text and undoes what that statement
    // changed, so the store gets an ordinary write error.
    QVERIFY(q.exec(refused ? QStringLiteral("CREATE TEMP TRIGGER refuse_writes BEFORE UPDATE ON main.category "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                           : QStringLiteral("CREATE TEMP TRIGGER count_writes AFTER UPDATE ON main.category "
                                            "BEGIN INSERT INTO written VALUES (new.name); END")));

    m_view->treeModel()->reload();
    select(m_work);
    ZTreeView* tree = m_view->treeView();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = qobject_cast<ZHtmlLabelEditor*>(tree->indexWidget(tree->currentIndex()));
    QVERIFY(editor);
    QCOMPARE(editor->fontSize(), own ? 14 : 12);
    // 16 differs from the 12 the editor shows in this row of the table, so the style counts as
    // changed too.
    if (restyled)
        editor->sizeBox()->setValue(16);
    editor->lineEditor()->setFocus();
    editor->lineEditor()->selectAll();
    QTest::keyClicks(editor->lineEditor(), QStringLiteral("Office"));
    QTest::keyClick(editor->lineEditor(), Qt::Key_Return);
    // The edit is over once the editor is gone; reading the row or the count earlier could miss
    // the write.
    QTRY_VERIFY(!tree->indexWidget(tree->currentIndex()));

    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM written")) && q.next());
    const int writes = q.value(0).toInt();
    // The trigger goes before cleanup closes the store, so that no later write is refused or
    // counted.
    QVERIFY(q.exec(refused ? QStringLiteral("DROP TRIGGER temp.refuse_writes")
                           : QStringLiteral("DROP TRIGGER temp.count_writes")));
    QVERIFY(q.exec(QStringLiteral("DROP TABLE temp.written")));
    if (!refused) {
        QVERIFY(m_dialogs->warnings.isEmpty());
        // One update, for the name. A style written on its own as well would make it two.
        QCOMPARE(writes, 1);
        // section with start 1 keeps all that follows the first bar, so "Work|<font ...>" must
        // have become "Office|<font ...>" with the same style.
        QCOMPARE(row(), QStringLiteral("Office|") + before.section(QLatin1Char('|'), 1));
        QCOMPARE(m_work->getName(), QStringLiteral("Office"));
        return;
    }
    // One box: a second write after the refused one would tell a second.
    QCOMPARE(m_dialogs->warnings, QStringList{told});
    QCOMPARE(writes, 0);
    QCOMPARE(row(), before);
    // The object keeps the old name too, in step with the row in the database.
    QCOMPARE(m_work->getName(), QStringLiteral("Work"));
}

// Supplies a main with a QApplication, which widgets need. The moc file is included below because
// a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestZCatalogView)
#include "tst_zcatalogview.moc"
