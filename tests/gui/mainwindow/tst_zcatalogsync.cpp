// The window of a store whose categories change under it: another copy's
// patch or full version brought in by a sync, a switch to a snapshot and
// back, a Refresh. Every row the user opened stays open, the current row
// stays current and selected, and the tree shows the store's own categories
// as they now are; the note list shows the notes of the category the tree
// marks. The cloud's store taken in place of a store of this copy stands
// where that store stood, beside the store set aside.
#include "catalogsyncfixture.h"

using namespace CatalogSyncFixture;
using namespace StoresFixture;

class TestZCatalogSync : public CatalogSyncFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void treeKeptThroughChanges_data();
    void treeKeptThroughChanges();
    void nameTypedThroughPatch();
    void subCategoriesShowTheirArrow_data();
    void subCategoriesShowTheirArrow();
    void listFollowsRound_data();
    void listFollowsRound();
    void takenStoreStandsInPlace_data();
    void takenStoreStandsInPlace();
};

namespace {

QString nameOf(const QModelIndex& index)
{
    ZNoteCategory* category = qvariant_cast<ZNoteCategory*>(index.data(ZItemRole));
    return category ? category->getName() : QStringLiteral("?");
}

QString pathOf(QModelIndex index)
{
    QStringList names;
    for (; index.isValid(); index = index.parent())
        names.prepend(nameOf(index));
    return names.join(QLatin1Char('/'));
}

// What the tree shows: each row it shows expanded, by the names of its path;
// the current row; whether that row is selected; and every shown row that is
// not the store's own category object of now (an object the store let go).
struct TreeState {
    QStringList expanded;
    QStringList shown;
    QString current;
    bool selected = false;
    QStringList stale;
};

void walk(QTreeView* tree, ZNoteCatalogTreeModel* model, const QModelIndex& parent, TreeState& state)
{
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        ZNoteCategory* category = model->categoryOf(index);
        state.shown << pathOf(index);
        ZNoteStore* store = category ? category->getStore() : nullptr;
        const bool trash = category && (category->getFlag() & ZCATEGORY_TRASH);
        if (!category || (!trash && (!store || store->loadCategory(category->getUid(), false) != category)))
            state.stale << pathOf(index);
        if (tree->isExpanded(index)) {
            state.expanded << pathOf(index);
            walk(tree, model, index, state);
        }
    }
}

TreeState stateOf(ZCatalogView* view)
{
    TreeState state;
    QTreeView* tree = view->treeView();
    walk(tree, view->treeModel(), QModelIndex(), state);
    const QModelIndex current = tree->selectionModel()->currentIndex();
    state.current = pathOf(current);
    state.selected = tree->selectionModel()->isSelected(current);
    return state;
}

// The names the top rows of a tree show (as rich text), in order.
QStringList topRows(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << QTextDocumentFragment::fromHtml(model->index(row, 0).data().toString()).toPlainText();
    return rows;
}

// The names of every row of a tree model under parent (rich text as plain),
// depth first.
QStringList allRows(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << QTextDocumentFragment::fromHtml(index.data().toString()).toPlainText();
        rows << allRows(model, index);
    }
    return rows;
}

// The folder names of the open stores, in the session's order.
QStringList openFolders()
{
    QStringList folders;
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList)
        folders << store->getStoreName();
    return folders;
}

// The folder names of the stores Settings.ini opens at the next start: the
// default store, then the list.
QStringList startFolders()
{
    QStringList folders{QFileInfo(SessionFixture::defaultStoreFile()).dir().dirName()};
    for (const QString& file : SessionFixture::storeFiles())
        folders << QFileInfo(file).dir().dirName();
    return folders;
}

} // namespace

void TestZCatalogSync::treeKeptThroughChanges_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("current");
    const QList<QPair<const char*, const char*>> roads{{"the other copy's patch", "patch"},
                                                       {"the other copy's full version", "full"},
                                                       {"a snapshot and back", "snapshot"},
                                                       {"Refresh", "refresh"}};
    // The trash is made under a new uid each time the store reads its categories.
    for (const auto& road : roads) {
        for (const char* current : {"Deep", "Trash"})
            QTest::addRow("%s, %s current", road.first, current) << road.second << current;
    }
}

void TestZCatalogSync::treeKeptThroughChanges()
{
    QFETCH(QString, road);
    QFETCH(QString, current);

    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    ZNoteStoreCStorage* cs = store->cloudStorage();
    const QString deepUid = m_deepUid;

    // The user opens the tree down to Deep and makes it current.
    ZCatalogView* view = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(view);
    view->collapseAll();
    QVERIFY(view->markCatalog(store->loadCategory(deepUid, false)));
    if (current == "Trash")
        QVERIFY(view->markCatalog(store->getTrashCategory()));
    const QString root = store->getRootCategory()->getName();

    TreeState before = stateOf(view);
    QCOMPARE(before.current, root + (current == "Deep" ? "/Projects/Alpha/Deep" : "/Trash"));
    QVERIFY(before.selected);
    QCOMPARE(before.expanded, (QStringList{root, root + "/Projects", root + "/Projects/Alpha"}));
    QVERIFY2(before.stale.isEmpty(), qPrintable(before.stale.join(", ")));

    // What the round brings: a category the other copy made.
    QStringList shownAfter = before.shown;
    if (road == "patch" || road == "full") {
        QVERIFY(copies.addCategory(other, QStringLiteral("From the other copy")));
        if (road == "patch") {
            QVERIFY(copies.sync(other));
        } else {
            other->cloudStorage()->uploadFullForce();
            QVERIFY(copies.settle(other));
        }
        shownAfter << root + "/From the other copy";
        QVERIFY(copies.sync(store));
    } else if (road == "snapshot") {
        // A snapshot of the cloud folder holding a full version of the store.
        cs->uploadFullForce();
        QVERIFY(copies.settle(store));
        QCOMPARE(cs->addSnapshot(), 0);
        QVERIFY(copies.settle(store));
        const QString snapshot = cs->listSnapshot().value(0);
        QVERIFY(!snapshot.isEmpty());
        // As the snapshot dialog runs it: the window is readied, then the
        // database swapped.
        m_win->gui->preChangeStore(store);
        ZLogCapture log;
        QVERIFY2(cs->switch2Snapshot(snapshot) == 0, qPrintable(log.lines().join('\n')));
        QVERIFY(copies.settle(store));
        TreeState switched = stateOf(view);
        QCOMPARE(switched.expanded, before.expanded);
        QCOMPARE(switched.current, before.current);
        QVERIFY(switched.selected);
        QVERIFY2(switched.stale.isEmpty(), qPrintable(switched.stale.join(", ")));
        m_win->gui->preChangeStore(store);
        QCOMPARE(cs->back2Current(), 0);
        QVERIFY(copies.settle(store));
    } else {
        view->onRefreshAction();
    }

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_COMPARE(stateOf(view).shown.size(), shownAfter.size());
    TreeState after = stateOf(view);
    shownAfter.sort();
    after.shown.sort();
    QCOMPARE(after.shown, shownAfter);
    QCOMPARE(after.expanded, before.expanded);
    QCOMPARE(after.current, before.current);
    QVERIFY(after.selected);
    QVERIFY2(after.stale.isEmpty(), qPrintable(after.stale.join(", ")));
    QVERIFY(!m_win->host->grab().isNull());

    // A Refresh after it changes nothing.
    view->onRefreshAction();
    TreeState refreshed = stateOf(view);
    refreshed.shown.sort();
    QCOMPARE(refreshed.shown, after.shown);
    QCOMPARE(refreshed.expanded, after.expanded);
    QCOMPARE(refreshed.current, after.current);
    QVERIFY(refreshed.selected);
}


namespace {

// Whether the tree draws the expand arrow on a row: the row's branch is
// painted as one with children. Set on the tree before the change comes:
// a new style makes the tree lay out all its rows anew, which would hide
// rows it failed to lay out again itself.
class BranchWatch
{
public:
    explicit BranchWatch(QTreeView* tree)
        : m_tree(tree)
        , m_own(tree->testAttribute(Qt::WA_SetStyle))
        , m_was(tree->style())
        , m_style(new Style)
    {
        m_style->setParent(tree);
        tree->setStyle(m_style);
    }
    ~BranchWatch()
    {
        m_tree->setStyle(m_own ? m_was.data() : nullptr);
        delete m_style;
    }
    bool arrowOn(const QModelIndex& index)
    {
        m_style->arrows.clear();
        m_tree->viewport()->grab();
        // A row the tree has not laid out (an index of an object it does
        // not show) has no place, and no arrow.
        const QRect place = m_tree->visualRect(index);
        const int middle = place.center().y();
        bool found = false;
        for (const QRect& rect : qAsConst(m_style->arrows))
            found = found || (rect.top() <= middle && rect.bottom() >= middle);
        return found && place.isValid() && m_tree->indexAt(place.center()) == index;
    }

private:
    class Style : public QProxyStyle
    {
    public:
        void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const override
        {
            if (element == PE_IndicatorBranch && (option->state & State_Children))
                arrows << option->rect;
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
        mutable QList<QRect> arrows;
    };
    QTreeView* m_tree;
    bool m_own;
    QPointer<QStyle> m_was;
    Style* m_style;
    Q_DISABLE_COPY(BranchWatch)
};

// The middle of the row the tree shows for the category of that uid, as it
// lays its rows out now (null when it shows none).
QPoint shownRowMiddle(QTreeView* tree, ZNoteCatalogTreeModel* model, const QString& uid)
{
    for (QModelIndex index = tree->indexAt(QPoint(1, 1)); index.isValid(); index = tree->indexBelow(index)) {
        ZNoteCategory* category = model->categoryOf(index);
        if (category && category->getUid() == uid)
            return tree->visualRect(index).center();
    }
    return QPoint();
}

} // namespace

void TestZCatalogSync::subCategoriesShowTheirArrow_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("current");
    QTest::newRow("the other copy's patch, a closed category") << "patch" << "Home" << false;
    QTest::newRow("the other copy's patch, the current category three levels down") << "patch" << "Deep" << true;
    QTest::newRow("the other copy's full version, a closed category") << "full" << "Home" << false;
    QTest::newRow("Sync All, the current category") << "Sync All" << "Home" << true;
    QTest::newRow("a name being typed meanwhile") << "editing" << "Deep" << false;
    QTest::newRow("a name being typed meanwhile, given by a click on the category") << "editing, a click" << "Home"
                                                                                   << false;
}

// Sub-categories the other copy made under a category this window shows
// (with no sub-categories of its own yet) come in with a round: the tree
// draws that category's expand arrow at once, or, while a name is typed in
// it, once the name is given (with Return, or with a click on a row).
void TestZCatalogSync::subCategoriesShowTheirArrow()
{
    QFETCH(QString, road);
    QFETCH(QString, parent);
    QFETCH(bool, current);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZCatalogView* view = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(view);
    ZTreeView* tree = view->treeView();
    view->collapseAll();
    QVERIFY(view->markCatalog(m_store->loadCategory(m_deepUid, false)));
    const QString uid = parent == QLatin1String("Home") ? m_homeUid : m_deepUid;
    if (current)
        QVERIFY(view->selectCatalog(m_store->loadCategory(uid, false)));
    BranchWatch watch(tree);
    QVERIFY(!watch.arrowOn(view->findItemById(uid)));

    ZLineEditor* typing = nullptr;
    if (road.startsWith(QLatin1String("editing"))) {
        QVERIFY(view->markCatalog(m_store->getRootCategory()));
        tree->edit(tree->selectionModel()->currentIndex());
        QTRY_VERIFY(tree->isEditing());
        ZHtmlLabelEditor* opened = nullptr;
        QTRY_VERIFY((opened = tree->viewport()->findChild<ZHtmlLabelEditor*>()) != nullptr);
        typing = opened->lineEditor();
        typing->setFocus();
        if (road != QLatin1String("editing"))
            QTest::keyClicks(typing, QStringLiteral("Work and home"));
    }
    ZNoteStore* other = m_copies->b();
    ZNoteCategory* under = other->loadCategory(uid, false);
    QVERIFY(under);
    QVERIFY(CatalogFixture::addCategory(other, under, QStringLiteral("First below")));
    QVERIFY(CatalogFixture::addCategory(other, under, QStringLiteral("Second below")));
    if (road == QLatin1String("full")) {
        other->cloudStorage()->uploadFullForce();
        QVERIFY(m_copies->settle(other));
    } else {
        QVERIFY(m_copies->sync(other));
    }
    if (road == QLatin1String("Sync All")) {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(road));
        QTRY_VERIFY_WITH_TIMEOUT(m_store->loadCategory(uid, false)->getChildNum() == 2, 15000);
        QVERIFY(m_copies->settle(m_store));
    } else {
        QVERIFY(m_copies->sync(m_store));
    }
    if (road == QLatin1String("editing")) {
        QTest::keyClick(typing, Qt::Key_Return);
        QTRY_VERIFY(!tree->isEditing());
    } else if (typing) {
        // The view itself ends the edit when another row is chosen.
        const QPoint middle = shownRowMiddle(tree, view->treeModel(), uid);
        QVERIFY(!middle.isNull());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
        QTRY_VERIFY(!tree->isEditing());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QModelIndex row = view->findItemById(uid);
    QVERIFY(row.isValid());
    QVERIFY(!tree->isExpanded(row));
    QTRY_VERIFY(watch.arrowOn(row));
    QCOMPARE(view->treeModel()->rowCount(row), 2);
    if (road != QLatin1String("editing") && typing)
        QCOMPARE(m_store->getRootCategory()->getName(), QStringLiteral("Work and home"));
}

// A name being typed when the other copy's patch comes in stays in its
// editor; once given, it is the row's name in the store and in the tree, and
// the tree then shows the other copy's category too.
void TestZCatalogSync::nameTypedThroughPatch()
{
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZCatalogView* view = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(view);
    ZTreeView* tree = view->treeView();
    QVERIFY(view->markCatalog(m_store->loadCategory(m_homeUid, false)));
    tree->edit(tree->selectionModel()->currentIndex());
    QTRY_VERIFY(tree->isEditing());
    ZHtmlLabelEditor* opened = nullptr;
    QTRY_VERIFY((opened = tree->viewport()->findChild<ZHtmlLabelEditor*>()) != nullptr);
    ZLineEditor* editor = opened->lineEditor();
    QVERIFY(editor);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Home and garden"));

    QVERIFY(m_copies->addCategory(m_copies->b(), QStringLiteral("From the other copy")));
    QVERIFY(m_copies->sync(m_copies->b()));
    QVERIFY(m_copies->sync(m_store));
    QVERIFY(tree->isEditing());
    QCOMPARE(editor->toPlainText(), QStringLiteral("Home and garden"));

    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!tree->isEditing());
    const QString root = m_store->getRootCategory()->getName();
    QTRY_VERIFY(stateOf(view).shown.contains(root + "/From the other copy"));
    TreeState after = stateOf(view);
    QVERIFY2(after.shown.contains(root + "/Home and garden"), qPrintable(after.shown.join(", ")));
    QCOMPARE(after.current, root + "/Home and garden");
    QVERIFY2(after.stale.isEmpty(), qPrintable(after.stale.join(", ")));
    QCOMPARE(m_store->loadCategory(m_homeUid, false)->getName(), QStringLiteral("Home and garden"));
    QSqlQuery row(QSqlDatabase::database(m_store->getStoreFileFullName(), false));
    row.prepare(QStringLiteral("SELECT name FROM category WHERE uid = ?"));
    row.addBindValue(m_homeUid);
    QVERIFY(row.exec() && row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("Home and garden"));
}

// A round makes the store's categories anew (also one that brings no
// category): the note list goes on showing the notes of the category the
// tree marks.
void TestZCatalogSync::listFollowsRound_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the other copy adds a category") << "add";
    QTest::newRow("the other copy removes a category") << "remove";
    QTest::newRow("the other copy adds a tag") << "tag";
    QTest::newRow("the other copy's full version") << "full";
}

void TestZCatalogSync::listFollowsRound()
{
    QFETCH(QString, change);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZCatalogView* view = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(view);
    ZNoteCategory* home = m_store->loadCategory(m_homeUid, false);
    QVERIFY(home);
    QStringList notes;
    for (const char* title : {"Groceries", "Plumber"}) {
        ZNote* note = CatalogFixture::addNote(m_store, home, QLatin1String(title));
        QVERIFY(note);
        notes << note->getUid();
    }
    notes.sort();
    QVERIFY(view->selectCatalog(home));
    ZNoteListView* list = m_win->gui->noteListView();
    const auto shown = [list]() {
        QStringList uids;
        for (ZNote* note : list->modelData())
            uids << (note ? note->getUid() : QStringLiteral("null"));
        uids.sort();
        return uids;
    };
    QTRY_COMPARE(shown(), notes);
    // Both notes in the object pool.
    m_win->gui->clearPoolList();
    m_win->gui->add2PoolList(home->fetchNoteList());
    QCOMPARE(m_win->gui->objectPool()->getPoolList().size(), 2);

    ZNoteStore* other = m_copies->b();
    if (change == "add" || change == "full") {
        QVERIFY(m_copies->addCategory(other, QStringLiteral("From the other copy")));
    } else if (change == "tag") {
        QVERIFY(m_copies->addTag(other, QStringLiteral("From the other copy")));
    } else {
        ZNoteCategory* deep = other->loadCategory(m_deepUid, false);
        QVERIFY(deep);
        QVERIFY(other->deleteCategory(deep));
    }
    if (change == "full") {
        other->cloudStorage()->uploadFullForce();
        QVERIFY(m_copies->settle(other));
    } else {
        QVERIFY(m_copies->sync(other));
    }
    QVERIFY(m_copies->sync(m_store));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString root = m_store->getRootCategory()->getName();
    QTRY_COMPARE(stateOf(view).shown.contains(root + "/From the other copy"), change == "add" || change == "full");

    QCOMPARE(stateOf(view).current, root + "/Home");
    // The tag tree shows the store's tags as they now are.
    if (change == "tag")
        QTRY_VERIFY2(allRows(m_win->gui->tagView()->treeModel()).contains(QStringLiteral("From the other copy")),
                     qPrintable(allRows(m_win->gui->tagView()->treeModel()).join(", ")));
    QTRY_COMPARE(shown(), notes);
    QVERIFY(!list->findChild<QWidget*>(QStringLiteral("noteListHint")));
    // The list's notes are the store's own, as the category lists them now.
    ZNoteCategory* now = m_store->loadCategory(m_homeUid, false);
    QVERIFY(now);
    for (ZNote* note : list->modelData())
        QVERIFY(now->fetchNoteList().contains(note));
    // The pool keeps its notes, none of which changed: the store's own.
    ZObjectPool* pool = m_win->gui->objectPool();
    QVERIFY(pool->isVisible());
    QCOMPARE(pool->getPoolList().size(), 2);
    for (ZThing* thing : pool->getPoolList()) {
        QVERIFY(now->fetchNoteList().contains(static_cast<ZNote*>(thing)));
        QVERIFY(pool->tileOf(thing));
    }
    m_win->gui->clearPoolList();
}

// Take the Cloud's Store on this copy's store Work, whose cloud folder holds
// another store of that name (both named "Work"): the cloud's store comes
// down into Work's folder and stands where Work stood, in the trees, in the
// session, as the default store and in Settings.ini; the store set aside in
// Work-local opens last and shows its folder's name after its own. So again
// at the next start.
void TestZCatalogSync::takenStoreStandsInPlace_data()
{
    QTest::addColumn<QStringList>("folders");     // this copy's stores, in order; the first is the default
    QTest::addColumn<QStringList>("shown");       // the trees' top rows after the take
    QTest::addColumn<QStringList>("openedAfter"); // the stores' folders after the take
    QTest::newRow("the only store")
        << QStringList{"Work"} << QStringList{"Work", "Work (Work-local)"} << QStringList{"Work", "Work-local"};
    QTest::newRow("the first store, the default")
        << QStringList{"Work", "Notes"} << QStringList{"Work", "Notes", "Work (Work-local)"}
        << QStringList{"Work", "Notes", "Work-local"};
    QTest::newRow("a store in the middle")
        << QStringList{"Notes", "Work", "Ideas"} << QStringList{"Notes", "Work", "Ideas", "Work (Work-local)"}
        << QStringList{"Notes", "Work", "Ideas", "Work-local"};
    QTest::newRow("the last store") << QStringList{"Notes", "Work"} << QStringList{"Notes", "Work", "Work (Work-local)"}
                                    << QStringList{"Notes", "Work", "Work-local"};
}

void TestZCatalogSync::takenStoreStandsInPlace()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, openedAfter);
    // The cloud's Work: the other copy's full version, a category of its own in it.
    m_base.reset(new QTemporaryDir);
    m_forThis.reset(new ZDirCloudStorage(m_base->filePath("cloud"), QStringLiteral("Cloud")));
    m_forOther.reset(new ZDirCloudStorage(m_base->filePath("cloud"), QStringLiteral("Cloud")));
    QString cloudRoot;
    {
        ZSyncScenario copies(m_base->filePath("copies"));
        QVERIFY(copies.ok());
        QVERIFY(copies.bind(m_forOther.data(), m_forOther.data()));
        ZNoteStore* other = copies.b();
        QVERIFY(other->setSetting(QStringLiteral("root_name"), QStringLiteral("Work")));
        QVERIFY(copies.addCategory(other, QStringLiteral("From the cloud")));
        QCOMPARE(other->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(copies.settle(other));
        cloudRoot = other->getSetting(QStringLiteral("root_id"));
    }
    // This copy's stores, opened in the window in their order; its own Work
    // named as the cloud's.
    const QString home = m_base->filePath("home");
    ZNoteStore* work = nullptr;
    for (const QString& folder : folders) {
        const QString file = SessionFixture::makeStore(home, folder, folder);
        QVERIFY(!file.isEmpty());
        ZNoteStore* store = m_win->gui->loadNoteStore(file);
        QVERIFY(store);
        if (folder == QLatin1String("Work"))
            work = store;
    }
    QCOMPARE(openFolders(), folders);
    QCOMPARE(ZNoteSession::getInstance()->defaultStore->getStoreName(), folders.first());

    // Signed in: the profile binds the cloud's Work to /Work. Work reads it,
    // is asked about, and the answer is Take the Cloud's Store.
    ZcsManager* manager = ZcsManager::getInstance();
    m_forThis->setDisplayName(QStringLiteral("Cloud"));
    m_forThis->setUserUid(QStringLiteral("1"));
    m_forThis->user->storage = m_forThis.data();
    manager->accounts.insert(QStringLiteral("Cloud"), m_forThis->user);
    manager->storages << m_forThis.data();
    QVariantMap binding;
    binding.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
    binding.insert(QStringLiteral("uid"), cloudRoot);
    binding.insert(QStringLiteral("default"), QStringLiteral("Cloud"));
    binding.insert(QStringLiteral("storagelist"), QStringList{QStringLiteral("Cloud")});
    manager->storeList = {binding};
    m_dialogs->dialogRuns = 0;
    m_dialogs->answer = [](QDialog* dialog) {
        return qobject_cast<QMessageBox*>(dialog) ? int(QMessageBox::Yes) : int(QDialog::Rejected);
    };
    const QString workFile = work->getStoreFileFullName();
    work->loadCloudStorageSetting();

    // Taken: the cloud's Work is in, its category with it.
    QTRY_VERIFY(ZNoteSession::getInstance()->findOpenStore(cloudRoot));
    ZNoteStore* cloudStore = ZNoteSession::getInstance()->findOpenStore(cloudRoot);
    const auto cloudCategoryIn = [cloudStore]() {
        for (ZNoteCategory* category : cloudStore->fetchCategoryByType(0)) {
            if (category->getName() == QLatin1String("From the cloud"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(cloudCategoryIn(), 15000);
    QTRY_COMPARE(openFolders().size(), folders.size() + 1);
    QCOMPARE(m_dialogs->dialogRuns, 1);
    QCOMPARE(cloudStore->getStoreFileFullName(), workFile);
    const auto inPlace = [&](const char* when) {
        qInfo() << when;
        QCOMPARE(openFolders(), openedAfter);
        QCOMPARE(ZNoteSession::getInstance()->defaultStore->getStoreName(), folders.first());
        QCOMPARE(topRows(m_win->gui->catalogView()->treeModel()), shown);
        // The tag tree lists the stores the other way round.
        QStringList tagRoots = shown;
        std::reverse(tagRoots.begin(), tagRoots.end());
        QCOMPARE(topRows(m_win->gui->tagView()->treeModel()), tagRoots);
        QCOMPARE(startFolders(), QStringList{folders.first()} + openedAfter);
    };
    inPlace("after the take");
    if (QTest::currentTestFailed())
        return;

    // The next start: a new window reading the same Settings.ini.
    const QString defaultFile = SessionFixture::defaultStoreFile();
    const QStringList rows = SessionFixture::storeFiles();
    delete m_win;
    m_win = nullptr;
    manager->storeList.clear();
    CatalogFixture::closeAllStores();
    SessionFixture::writeConfig(defaultFile, rows);
    m_win = new Window;
    QVERIFY(showAfterStartUp(m_win));
    inPlace("after a restart");
}

QTEST_MAIN(TestZCatalogSync)
#include "tst_zcatalogsync.moc"
