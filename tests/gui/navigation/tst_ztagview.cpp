// The tag view: construction, clicks and browsing, the key table, new tags
// and the adding flag, deleting, copying and linking, styles, icons and the
// rebuild rules.
#include "catalogfixture.h"
#include "fakemaingui.h"
#include "zexactvariant.h"
#include "zhtmllabeleditor.h"
#include "ziconeditordialog.h"
#include "zitemroles.h"
#include "znotestoretestaccess.h"
#include "znotetag.h"
#include "ztableview.h"
#include "ztagitem.h"
#include "ztagtreemodel.h"
#include "ztagview.h"
#include "zthumbnailmodel.h"
#include "ztreeview.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

using namespace CatalogFixture;

// Runs the real tag view against a fresh store and checks each action by its traces. init() makes
// the same small tree for each test, Work > Plans > Deep beside Home, and a view wired to a fake
// main window and fake dialogs. A test looks a row up by its tag, makes it current, then triggers
// an action, slot or key. The outcome is read from the proxy model, from signal spies, from the
// fakes' counters and often straight from the database. Rows are looked up anew after changes,
// since a rebuild makes old indexes useless.
class TestZTagView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void construction();
    void namesUseTheTreeWidth();
    void clickAndBrowse();
    void keyTable_data();
    void keyTable();
    void newTagsEditInPlace();
    void addingFlagAndRebuilds();
    void deleteTopLevelAsks_data();
    void deleteTopLevelAsks();
    void deleteSubTagUnlinks();
    void linkCuplicate_data();
    void linkCuplicate();
    void pasteStyleIsSaved();
    void setIconRelative();
    void contextMenus_data();
    void contextMenus();
    void preferences();
    void showNoteNumKeptForNextStart();
    void selectAllNotes();

private:
    ZNoteTag* addTag(const QString& name, ZNoteTag* parent = nullptr);
    QModelIndex viewIndexOf(ZNoteTag* tag);
    QModelIndex storeViewRow();
    void select(const QModelIndex& viewIndex);
    // Counts stored links from start, the parent's uid, to end, the child's uid.
    int links(const QString& start, const QString& end);

    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    // These four tags are replaced by init() for each test and belong to that test's store;
    // cleanup() closes it.
    ZNoteTag* m_work = nullptr;
    ZNoteTag* m_plans = nullptr;
    ZNoteTag* m_deep = nullptr;
    ZNoteTag* m_home = nullptr;
    ZTagView* m_view = nullptr;
    FakeMainGui* m_gui = nullptr;
    Dialogs* m_dialogs = nullptr;
    // Numbers the stores, as all tests share m_dir: the first gets Tags1, the next Tags2.
    int m_count = 0;
};

void TestZTagView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
}

void TestZTagView::cleanupTestCase() { closeAllStores(); }

void TestZTagView::init()
{
    // The fakes stand in before a store or a view exists, so that no real dialog can block the
    // run.
    m_dialogs = new Dialogs;
    m_store = openNewStore(m_dir, QStringLiteral("Tags%1").arg(++m_count));
    QVERIFY(m_store);
    m_work = addTag(QStringLiteral("Work"));
    m_plans = addTag(QStringLiteral("Plans"), m_work);
    m_deep = addTag(QStringLiteral("Deep"), m_plans);
    m_home = addTag(QStringLiteral("Home"));
    // addTag() takes a null parent as "no parent": had Work failed, Plans would quietly become a
    // top-level tag. This check stops such a wrong tree before a test uses it.
    QVERIFY(m_work && m_plans && m_deep && m_home);
    m_gui = new FakeMainGui;
    m_view = new ZTagView;
    m_view->setMainGui(m_gui);
    m_view->resize(300, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // The tests look up tag rows at once, so the tree is rebuilt here from the tags just inserted.
    m_view->onRefreshAction();
}

void TestZTagView::cleanup()
{
    // The view goes first: it was given m_gui and shows tags of the store, both of which are taken
    // down below.
    delete m_view;
    m_view = nullptr;
    // What a test chose in the view's menu is not the next test's start.
    QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("Settings/treeview.showTagNoteNum"));
    delete m_gui;
    delete m_dialogs;
    closeAllStores();
}

// Inserts the tag and, when a parent is given, links it below that parent. Returns null when the
// store refuses either step, so callers have to check the result.
ZNoteTag* TestZTagView::addTag(const QString& name, ZNoteTag* parent)
{
    auto* tag = new ZNoteTag;
    tag->setStore(m_store);
    tag->setName(name);
    if (!m_store->insertTag(tag))
        return nullptr;
    // The link names both tags by uid, so it comes after the tag itself has been inserted.
    if (parent && !m_store->addSubTag(parent->getUid(), tag->getUid(), 0))
        return nullptr;
    return tag;
}

// Asks the database and not the view, so a test can tell a stored link from one that is merely
// shown.
int TestZTagView::links(const QString& start, const QString& end)
{
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    q.prepare(QStringLiteral("SELECT count(*) FROM taggroup WHERE startUid = :s AND endUid = :e"));
    q.bindValue(QStringLiteral(":s"), start);
    q.bindValue(QStringLiteral(":e"), end);
    // A failed query gives -1, which matches neither the 0 nor the 1 the tests expect and so
    // cannot pass for "no link".
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Finds this test's store among the top-level rows by comparing the store of each row's tag. The
// index is invalid when no row belongs to m_store.
QModelIndex TestZTagView::storeViewRow()
{
    QSortFilterProxyModel* proxy = m_view->proxyModel();
    for (int r = 0; r < proxy->rowCount(); ++r) {
        const QModelIndex row = proxy->index(r, 0);
        ZTagItem* item = zExactPointer<ZTagItem>(row.data(ZItemRole));
        // The item or its tag may be null for a row, so both are checked before the store is
        // compared.
        if (item && item->getTag() && item->getTag()->getStore() == m_store)
            return row;
    }
    return QModelIndex();
}

// The first row showing the tag, walking down (and so loading) the tree.
QModelIndex TestZTagView::viewIndexOf(ZNoteTag* tag)
{
    QSortFilterProxyModel* proxy = m_view->proxyModel();
    // The queue makes this a breadth-first walk: the shallowest row wins when a tag is shown in
    // several places. With Deep under both Work/Plans and Home, the row below Home is found first,
    // being one level higher.
    QModelIndexList queue{storeViewRow()};
    while (!queue.isEmpty()) {
        const QModelIndex index = queue.takeFirst();
        // The parent check keeps a top-level row, which stands for a store, from being taken for a
        // tag's row.
        if (index.data(ZUidRole).toString() == tag->getUid() && index.parent().isValid())
            return index;
        for (int r = 0; r < proxy->rowCount(index); ++r)
            queue << proxy->index(r, 0, index);
    }
    // An invalid index means the tag is not shown; the deletion tests rely on that.
    return QModelIndex();
}

// Makes the row current as well as selected, since the tests read the view's current tag
// afterwards.
void TestZTagView::select(const QModelIndex& viewIndex)
{
    // A failure here marks the test as failed but returns only from this helper; the calling test
    // runs on with the former current row.
    QVERIFY(viewIndex.isValid());
    m_view->treeView()->selectionModel()->setCurrentIndex(viewIndex, QItemSelectionModel::ClearAndSelect);
}

void TestZTagView::construction()
{
    QCOMPARE(m_view->objectName(), QStringLiteral("tagView"));
    QVERIFY(m_view->findChild<QFrame*>(QStringLiteral("tagViewFrame")));
    QCOMPARE(m_view->allActions().size(), 18);
    QCOMPARE(m_view->toolButtons().size(), 3);
    QCOMPARE(m_view->toolButtons().at(0)->text(), QStringLiteral("New"));
    // A menu's actions include its separators, so adding one changes this count just as a new
    // entry does.
    QCOMPARE(m_view->toolButtons().at(0)->menu()->actions().size(), 7);
    QCOMPARE(m_view->toolButtons().at(1)->menu()->actions().size(), 11);
    QCOMPARE(m_view->toolButtons().at(2)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(m_view->action(QStringLiteral("Property"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    // Holds because cleanup() removes the saved choice; a new view takes this state from the
    // settings file.
    QVERIFY(!m_view->action(QStringLiteral("Show Note Num"))->isChecked());
    QVERIFY(m_view->treeModel()->ancestorFlag());
    QVERIFY(!m_view->treeModel()->isLockDnd());
    // The filter does not use the display text, which can carry style markup and a note count, as
    // in "Home</font>(5)".
    QCOMPARE(m_view->proxyModel()->filterRole(), int(ZNameRole));
    // Store rows open, nothing deeper.
    QVERIFY(m_view->treeView()->isExpanded(storeViewRow()));
    QVERIFY(!m_view->treeView()->isExpanded(viewIndexOf(m_work)));
}

// The one column fills the tree after every rebuild, so that names are
// not cut off at a default column width.
void TestZTagView::namesUseTheTreeWidth()
{
    ZTreeView* tree = m_view->treeView();
    // The width settles only once pending layout events have run, hence the retrying compare.
    QTRY_COMPARE(tree->columnWidth(0), tree->viewport()->width());
    m_view->onRefreshAction();
    m_view->resize(360, 400);
    QTRY_COMPARE(tree->columnWidth(0), tree->viewport()->width());
    // The window was 300 wide at first, so a column left at its old width could not exceed 300.
    // This proves that it followed the resize to 360.
    QVERIFY(tree->columnWidth(0) > 300);
}

void TestZTagView::clickAndBrowse()
{
    QSignalSpy pressed(m_view, &ZTagView::listPressed);
    // The session is one object for the whole process, so a tag left there by an earlier test has
    // to be cleared first.
    ZNoteSession::getInstance()->setCurrTag(nullptr);
    select(storeViewRow());
    m_view->onTreeMouseReleased();
    // A store row is no tag: neither a click nor a browse action on it may emit listPressed or set
    // the session's tag.
    QCOMPARE(pressed.count(), 0);
    QVERIFY(!ZNoteSession::getInstance()->getCurrTag());
    QVERIFY(!m_view->getCurrTag());
    m_view->onBrowseAncestorAction();
    QCOMPARE(pressed.count(), 0);

    select(viewIndexOf(m_work));
    QCOMPARE(m_view->getCurrTag(), m_work);
    m_view->onTreeMouseReleased();
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.last().at(0).value<ZNoteTag*>(), m_work);
    // The second argument tells the ways of browsing apart: 0 for a plain click, 1 for Include
    // Ancestor, 2 for Exclude Descendant.
    QCOMPARE(pressed.last().at(1).toInt(), 0);
    QCOMPARE(ZNoteSession::getInstance()->getCurrTag(), m_work);

    // Cleared so that the last check can show the difference: a click sets the session's current
    // tag, while the two browse actions only emit the signal.
    ZNoteSession::getInstance()->setCurrTag(nullptr);
    m_view->action(QStringLiteral("Include Ancestor"))->trigger();
    QCOMPARE(pressed.last().at(1).toInt(), 1);
    m_view->action(QStringLiteral("Exclude Descendant"))->trigger();
    QCOMPARE(pressed.last().at(1).toInt(), 2);
    QVERIFY(!ZNoteSession::getInstance()->getCurrTag());
}

// The effect names a branch in keyTable(). A word that matches no branch there is handled as
// "nothing", so a new effect needs its own branch.
void TestZTagView::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");

    // Plans is a sub-tag, so Delete takes away its link to Work without asking; a top-level tag
    // would bring up a question.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "unlinked";
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << "editing";
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << int(Qt::ControlModifier) << "editing";
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "rebuilt";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << "dialog";
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << "pool";
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << "pool";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "copied tag";
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                  << "copied style";
    QTest::newRow("Alt+Ctrl+C does nothing") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::AltModifier)
                                             << "nothing";
    // Nothing has been copied in this row, so pasting has nothing to link.
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "nothing";
    QTest::newRow("Shift+C does nothing") << int(Qt::Key_C) << int(Qt::ShiftModifier) << "nothing";
}

void TestZTagView::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);

    // Gives Plans one note, which is what the two pool keys are expected to hand to the main
    // window.
    auto* note = addNote(m_store, m_store->getRootCategory(), QStringLiteral("tagged"));
    QVERIFY(note && m_store->tagNote(note, m_plans));
    m_view->treeView()->expandAll();
    select(viewIndexOf(m_plans));
    m_view->treeView()->setFocus();
    // Watched only from here, so that resets during the setup are not counted as the key's work.
    QSignalSpy reset(m_view->treeModel(), &QAbstractItemModel::modelReset);

    QTest::keyClick(m_view->treeView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (effect == QLatin1String("unlinked")) {
        QCOMPARE(links(m_work->getUid(), m_plans->getUid()), 0);
        QVERIFY(m_dialogs->warnings.isEmpty());
    } else if (effect == QLatin1String("editing")) {
        // Editing in place shows as an editor widget set on the current row.
        QVERIFY(qobject_cast<ZHtmlLabelEditor*>(
            m_view->treeView()->indexWidget(m_view->treeView()->currentIndex())));
    } else if (effect == QLatin1String("rebuilt")) {
        QCOMPARE(reset.count(), 1);
    } else if (effect == QLatin1String("dialog")) {
        QCOMPARE(m_dialogs->dialogRuns, 1);
    } else if (effect == QLatin1String("pool")) {
        QCOMPARE(m_gui->pool, QStringList{"tagged"});
    } else if (effect == QLatin1String("copied tag")) {
        QCOMPARE(ZTagView::copiedTag()->getTag(), m_plans);
        // Copying a tag and copying a style exclude each other: after either, the other one is
        // empty.
        QVERIFY(!ZTagView::copiedStyle());
    } else if (effect == QLatin1String("copied style")) {
        QCOMPARE(ZTagView::copiedStyle()->getTag(), m_plans);
        QVERIFY(!ZTagView::copiedTag());
    } else {
        // Both are static, so they could outlive a view. As earlier rows copied a tag and a style,
        // these checks also show that nothing is carried over from one row to the next.
        QVERIFY(!ZTagView::copiedTag());
        QVERIFY(!ZTagView::copiedStyle());
        QCOMPARE(links(m_work->getUid(), m_plans->getUid()), 1);
        QCOMPARE(m_gui->poolCalls, 0);
        QCOMPARE(m_dialogs->dialogRuns, 0);
    }
}

// New Tag makes a top-level tag in the store of the current row, however
// deep; New SubTag links it under the current tag. Both edit in place.
void TestZTagView::newTagsEditInPlace()
{
    m_view->treeView()->expandAll();
    select(viewIndexOf(m_deep));
    // Work and Home make two top-level tags here, so the new one has to make three.
    const int tops = m_store->fetchTopTags().size();
    m_view->action(QStringLiteral("New Tag"))->trigger();
    QCOMPARE(m_store->fetchTopTags().size(), tops + 1);
    QModelIndex current = m_view->treeView()->currentIndex();
    // Deep sits three levels below the store row, yet the new tag's parent is the store row
    // itself.
    QCOMPARE(current.parent(), storeViewRow());
    QCOMPARE(current.data(Qt::EditRole).toString(), QStringLiteral("New Tag"));
    QVERIFY(qobject_cast<ZHtmlLabelEditor*>(m_view->treeView()->indexWidget(current)));
    QVERIFY(m_view->isAdding());

    // A rebuild ends the naming and clears the flag, so New SubTag starts from a clean state.
    m_view->onRefreshAction();
    QVERIFY(!m_view->isAdding());
    select(viewIndexOf(m_home));
    m_view->action(QStringLiteral("New SubTag"))->trigger();
    current = m_view->treeView()->currentIndex();
    // The new tag's uid is known only through the row that became current, so the tag is taken
    // from its item.
    ZNoteTag* sub = zExactPointer<ZTagItem>(current.data(ZItemRole))->getTag();
    QCOMPARE(links(m_home->getUid(), sub->getUid()), 1);
    QVERIFY(m_view->treeView()->isExpanded(viewIndexOf(m_home)));
}

// Tags added elsewhere rebuild the tree once, however many arrive; not
// while a new tag is being named, and the flag goes when nothing was made.
void TestZTagView::addingFlagAndRebuilds()
{
    QSignalSpy reset(m_view->treeModel(), &QAbstractItemModel::modelReset);
    for (int i = 0; i < 5; ++i)
        QVERIFY(addTag(QStringLiteral("Synced %1").arg(i)));
    m_view->onTagChanged(m_store, nullptr);
    m_view->onTagChanged(m_store, nullptr);
    // No reset yet: the rebuild is put off until the event loop runs, which lets several changes
    // share one.
    QCOMPARE(reset.count(), 0);
    QTRY_COMPARE(reset.count(), 1);
    // One more round of events would bring out a second queued rebuild, if the second call had
    // made one.
    QCoreApplication::processEvents();
    QCOMPARE(reset.count(), 1);

    // Nothing current: New Tag makes nothing and does not leave the flag set.
    m_view->treeView()->selectionModel()->clearCurrentIndex();
    m_view->onTagAddAction();
    QVERIFY(!m_view->isAdding());

    select(viewIndexOf(m_work));
    m_view->onTagAddAction();
    QVERIFY(m_view->isAdding());
    m_view->onTagChanged(m_store, nullptr);
    QCoreApplication::processEvents();
    // Still one reset: neither adding the tag nor the change reported during naming rebuilt the
    // tree. A rebuild would have taken the open editor away with its row.
    QCOMPARE(reset.count(), 1);
}

void TestZTagView::deleteTopLevelAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no keeps it") << int(QMessageBox::No) << false;
    QTest::newRow("yes deletes it") << int(QMessageBox::Yes) << false;
    QTest::newRow("yes, the store refuses") << int(QMessageBox::Yes) << true;
}

void TestZTagView::deleteTopLevelAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    if (refused) {
        QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
        // The trigger makes SQLite abort each delete from the tag table, so the store's own
        // deletion fails. It lives in this row's database only, as init() opens a new store for
        // each data row.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER test_refuse BEFORE DELETE ON tag "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    const bool deleted = answer == QMessageBox::Yes && !refused;
    // Set before the action, because the question is asked and answered while onTagDeleteAction()
    // runs.
    m_dialogs->warningAnswer = QMessageBox::StandardButton(answer);
    select(viewIndexOf(m_work));
    m_view->onTagDeleteAction();
    QVERIFY(m_dialogs->warnings.first().contains(QStringLiteral("\"Work\"")));
    // A refused deletion is told, and the tag stays in sight.
    QCOMPARE(m_dialogs->warnings.size(), refused ? 2 : 1);
    if (refused)
        QVERIFY(m_dialogs->warnings.last().contains(QStringLiteral("could not be deleted")));
    // View and store are checked separately, so a row that vanished while its tag is still stored
    // would be noticed.
    QCOMPARE(viewIndexOf(m_work).isValid(), !deleted);
    QCOMPARE(bool(m_store->loadTag(m_work->getUid())), !deleted);
    // The deletion holds after a rebuild; Plans, its child, is top-level then.
    m_view->onRefreshAction();
    QCOMPARE(viewIndexOf(m_work).isValid(), !deleted);
    if (deleted)
        QCOMPARE(viewIndexOf(m_plans).parent(), storeViewRow());
}

void TestZTagView::deleteSubTagUnlinks()
{
    m_view->treeView()->expandAll();
    select(viewIndexOf(m_plans));
    m_view->onTagDeleteAction();
    // No question is asked, as only the link goes: the tag itself must still load from the store.
    QVERIFY(m_dialogs->warnings.isEmpty());
    QCOMPARE(links(m_work->getUid(), m_plans->getUid()), 0);
    QVERIFY(m_store->loadTag(m_plans->getUid()));
    // Store rows are never deleted.
    select(storeViewRow());
    m_view->onTagDeleteAction();
    QVERIFY(storeViewRow().isValid());
}

// The column onto holds a tag's name, or a parent and a tag split by a slash to pick one of
// several places. The column links tells whether the paste should add a link.
void TestZTagView::linkCuplicate_data()
{
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<bool>("links");

    QTest::newRow("onto itself") << "work" << "work" << false;
    QTest::newRow("onto its descendant") << "work" << "deep" << false;
    QTest::newRow("onto its present parent") << "plans" << "work" << false;
    QTest::newRow("onto another tag") << "home" << "deep" << true;
    // Deep is linked under Home too: pasted onto that place of it, Work
    // would become a tag below itself.
    QTest::newRow("onto its descendant shown elsewhere") << "work" << "home/deep" << false;
}

void TestZTagView::linkCuplicate()
{
    QFETCH(QString, copied);
    QFETCH(QString, onto);
    QFETCH(bool, links);
    const QMap<QString, ZNoteTag*> tags{{"work", m_work}, {"plans", m_plans}, {"deep", m_deep}, {"home", m_home}};
    // "home/deep" becomes home and deep, and onto is cut down to deep. For a single name such as
    // "work", first and last are the same.
    const QStringList place = onto.split(QLatin1Char('/'));
    onto = place.last();
    if (place.size() > 1) {
        QVERIFY(m_store->addSubTag(tags.value(place.first())->getUid(), tags.value(onto)->getUid(), 0));
        // The link was added behind the view's back, so the tree is rebuilt to get a row for Deep
        // below Home.
        m_view->onRefreshAction();
    }
    m_view->treeView()->expandAll();
    // The row of onto, below the first tag of its place when it names one.
    const auto target = [&]() {
        const QModelIndex parent = viewIndexOf(tags.value(place.first()));
        // The loop runs only when a parent was named; otherwise the lambda falls through to the
        // plain lookup below. It searches afresh on each call, so the row is still right after the
        // paste has changed the tree.
        for (int r = 0; place.size() > 1 && r < m_view->proxyModel()->rowCount(parent); ++r) {
            const QModelIndex row = m_view->proxyModel()->index(r, 0, parent);
            if (row.data(ZUidRole).toString() == tags.value(onto)->getUid())
                return row;
        }
        return viewIndexOf(tags.value(onto));
    };
    select(viewIndexOf(tags.value(copied)));
    m_view->onCopyTagAction();
    select(target());
    const int rows = m_view->proxyModel()->rowCount(target());

    m_view->onPasteTagAction();

    // The local bool hides the member function, hence this->. Plans under Work is the special
    // case: it was linked already, so one link is expected and not two, though nothing was added.
    QCOMPARE(this->links(tags.value(onto)->getUid(), tags.value(copied)->getUid()),
             links || (onto == QLatin1String("work") && copied == QLatin1String("plans")) ? 1 : 0);
    // The view has to agree with the store: one more child after a successful paste, the same
    // number after a refused one.
    QCOMPARE(m_view->proxyModel()->rowCount(target()), rows + (links ? 1 : 0));
}

void TestZTagView::pasteStyleIsSaved()
{
    m_work->setStyle(QStringLiteral("tag_display_style"), QStringLiteral("<u>%1</u>"));
    select(viewIndexOf(m_work));
    m_view->onCopyStyleAction();
    select(viewIndexOf(m_home));
    QSignalSpy changed(m_view->treeModel(), &QAbstractItemModel::dataChanged);
    m_view->onPasteStyleAction();
    QCOMPARE(changed.count(), 1);
    // The style is a pattern whose %1 takes the tag's name: "<u>%1</u>" with Home gives
    // "<u>Home</u>".
    QCOMPARE(viewIndexOf(m_home).data().toString(), QStringLiteral("<u>Home</u>"));
    // Read from the tag table, because the display text alone would also be right if the style had
    // changed only in memory.
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    q.prepare(QStringLiteral("SELECT style FROM tag WHERE uid = :u"));
    q.bindValue(QStringLiteral(":u"), m_home->getUid());
    QVERIFY(q.exec() && q.next());
    QVERIFY(q.value(0).toString().contains(QStringLiteral("<u>%1</u>")));
}

void TestZTagView::setIconRelative()
{
    const QString appIcon = m_dir.filePath(QStringLiteral("CustomIcons/star.png"));
    QVERIFY(QDir().mkpath(QFileInfo(appIcon).path()));
    QImage(16, 16, QImage::Format_ARGB32).save(appIcon);
    select(viewIndexOf(m_work));
    QStringList offered;
    // Runs in place of the dialog's own loop: it presses the wanted icon as a user would, and its
    // return value is the dialog's result. A dialog of another kind is rejected.
    m_dialogs->answer = [&](QDialog* dialog) {
        auto* picker = qobject_cast<ZIconEditorDialog*>(dialog);
        if (!picker)
            return int(QDialog::Rejected);
        ZThumbnailModel* model = picker->gridModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                // The file name may be in either role, so both are tried. Only the ending is
                // compared, as the folder in front depends on the temporary directory.
                if (index.data(Qt::ToolTipRole).toString().endsWith(QLatin1String("star.png"))
                    || index.data(Qt::UserRole).toString().endsWith(QLatin1String("star.png")))
                    picker->onIconPressed(index);
            }
        }
        return int(QDialog::Accepted);
    };
    m_view->onTagIconAction();
    // The file was made under the absolute path of m_dir, but the tag has to keep just the part
    // from CustomIcons on.
    QCOMPARE(m_work->getIconDirect(), QStringLiteral("CustomIcons/star.png"));

    // Cancelled: nothing changes; a store row takes no icon.
    m_dialogs->answer = nullptr;
    m_view->onTagIconAction();
    QCOMPARE(m_work->getIconDirect(), QStringLiteral("CustomIcons/star.png"));
    select(storeViewRow());
    const int runs = m_dialogs->dialogRuns;
    m_view->onTagIconAction();
    // An unchanged count shows that no picker was even opened for the store row.
    QCOMPARE(m_dialogs->dialogRuns, runs);
}

// The entries are the menu's texts in order, joined by commas, with "-" for a separator. The two
// browse entries appear only for a tag with children: Work has them, Home does not.
void TestZTagView::contextMenus_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entries");
    QTest::newRow("no row") << "" << "New Tag";
    QTest::newRow("store row") << "store" << "New Tag,-,Refresh";
    QTest::newRow("tag with children")
        << "work"
        << "New Tag,-,Refresh,SelectAllNotes,Copy Style,Paste Style,-,Include Ancestor,Exclude Descendant,-,Delete,-,"
           "Set Icon,Set Name,Property";
    QTest::newRow("tag without children")
        << "home" << "New Tag,-,Refresh,SelectAllNotes,Copy Style,Paste Style,-,Delete,-,Set Icon,Set Name,Property";
}

void TestZTagView::contextMenus()
{
    QFETCH(QString, row);
    QFETCH(QString, entries);
    if (row == QLatin1String("store"))
        select(storeViewRow());
    else if (row == QLatin1String("work"))
        select(viewIndexOf(m_work));
    else if (row == QLatin1String("home"))
        select(viewIndexOf(m_home));
    else
        m_view->treeView()->selectionModel()->clearCurrentIndex();
    // The point is the same for each data row while the expected entries differ, so the menu goes
    // by the current row and not by what lies under the point.
    m_view->onListContextMenuReq(QPoint(5, 5));
    QCOMPARE(m_dialogs->menuRuns, 1);
    QCOMPARE(m_dialogs->menuTexts.join(QLatin1Char(',')), entries);
}

void TestZTagView::preferences()
{
    // Auto Tag Group: the first toggle checks it and keeps the ancestors.
    m_view->action(QStringLiteral("Auto Tag Group"))->trigger();
    QVERIFY(m_view->treeModel()->ancestorFlag());
    m_view->action(QStringLiteral("Auto Tag Group"))->trigger();
    QVERIFY(!m_view->treeModel()->ancestorFlag());

    m_view->action(QStringLiteral("Enable Drop"))->trigger();
    // construction() shows the lock off at the start, so a single trigger turns it on.
    QVERIFY(m_view->treeModel()->isLockDnd());

    m_home->setNoteNum(5);
    m_work->setNoteNum(1);
    m_view->action(QStringLiteral("Sort By Note Num"))->trigger();
    QCOMPARE(m_view->proxyModel()->sortRole(), int(ZNoteNumRole));
    // The sort is descending: Home with 5 notes comes before Work with 1.
    QCOMPARE(m_view->proxyModel()->index(0, 0, storeViewRow()).data(ZUidRole).toString(), m_home->getUid());
    m_view->action(QStringLiteral("Sort By Note Num"))->trigger();
    QCOMPARE(m_view->proxyModel()->sortRole(), int(Qt::DisplayRole));

    m_view->action(QStringLiteral("Show Note Num"))->trigger();
    // The count follows the closing font tag, so it stands outside the name's own formatting.
    QVERIFY(viewIndexOf(m_home).data().toString().endsWith(QStringLiteral("Home</font>(5)")));
    QVERIFY(m_view->treeView()->isExpanded(storeViewRow()));

    // A published change collapses the whole tree.
    m_view->onSettingChanged(QStringLiteral("treeview.showTagNoteNum"), QStringLiteral("false"));
    QVERIFY(viewIndexOf(m_home).data().toString().endsWith(QStringLiteral("Home</font>")));
    QVERIFY(!m_view->treeView()->isExpanded(storeViewRow()));
    // The published change reaches the model but not the menu entry, which keeps the tick from the
    // trigger above.
    QVERIFY(m_view->action(QStringLiteral("Show Note Num"))->isChecked());
    m_view->onSettingChanged(QStringLiteral("treeview.lockTag"), QStringLiteral("true"));
}

// Show Note Num chosen in the view's menu is what the next start shows,
// both ways.
void TestZTagView::showNoteNumKeptForNextStart()
{
    // The order matters: each pass toggles away from what the one before saved. Showing starts
    // from the unchecked default, and hiding from the choice the first pass stored.
    for (const bool show : {true, false}) {
        QAction* action = m_view->action(QStringLiteral("Show Note Num"));
        QCOMPARE(action->isChecked(), !show);
        action->trigger();
        // The next start builds its view from the settings file.
        delete m_view;
        // Kept in m_view, so that cleanup() deletes the last view made here.
        m_view = new ZTagView;
        m_view->setMainGui(m_gui);
        m_view->onRefreshAction();
        QCOMPARE(m_view->action(QStringLiteral("Show Note Num"))->isChecked(), show);
        // The menu entry and the model each hold the choice, so both have to come up with it.
        QCOMPARE(m_view->treeModel()->isShowNoteNum(), show);
    }
}

void TestZTagView::selectAllNotes()
{
    ZNote* a = addNote(m_store, m_store->getRootCategory(), QStringLiteral("a"));
    ZNote* b = addNote(m_store, m_store->getRootCategory(), QStringLiteral("b"));
    // Note b is tagged only with Plans, below Work, so it would turn up in the pool if sub-tags
    // were included.
    QVERIFY(a && b && m_store->tagNote(a, m_work) && m_store->tagNote(b, m_plans));
    select(viewIndexOf(m_work));
    m_view->action(QStringLiteral("SelectAllNotes"))->trigger();
    // The tag's own notes, one pool call each.
    QCOMPARE(m_gui->pool, QStringList{"a"});
    QCOMPARE(m_gui->poolCalls, 1);
}

// Supplies main() with a QApplication and runs the slots. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestZTagView)
#include "tst_ztagview.moc"
