// The date view: the tree from the stores' per-day counters, listing a
// period's notes, Select Notes and the view's settings.
#include "catalogfixture.h"
#include "fakemaingui.h"
#include "zdateitem.h"
#include "zdatetreemodel.h"
#include "zdateview.h"
#include "zexactvariant.h"
#include "zsettinggeneral.h"
#include "zsettingtreepanel.h"
#include "zitemroles.h"
#include "znotecounter.h"
#include "znotestoretestaccess.h"
#include "ztreeview.h"

#include <QAction>
#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <numeric>

using namespace CatalogFixture;

// Checks the date view on two stores of its own for each test function and each data row, because
// Qt Test calls init and cleanup around every one of them. init leaves the view shown but not
// refreshed: a test first adds notes with noteAt, then refreshes, then walks the tree with find.
// Indexes found before a refresh must be looked up again after it.
class TestZDateView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void treeFromCounters_data();
    void treeFromCounters();
    void construction();
    void clickListsPeriod_data();
    void clickListsPeriod();
    void nodeWithoutPeriodListsNothing_data();
    void nodeWithoutPeriodListsNothing();
    void selectNotesUsesNodeStore();
    void quoteInStoredTimeStaysData();
    void refreshKeepsExpansion();
    void settings();
    void preferenceKeepsMenuChoice_data();
    void preferenceKeepsMenuChoice();

private:
    // Adds a note with a chosen creation time, and moves it to the trash on request. The tests use
    // the result just to see that it worked; null means that a step failed.
    ZNote* noteAt(ZNoteStore* store, const QString& title, const QString& created, bool trashed = false);
    QModelIndex find(const QString& name, const QModelIndex& parent = QModelIndex());
    void select(const QModelIndex& index);
    QStringList titles(const QList<QVariant>& arguments);

    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    ZNoteStore* m_other = nullptr;
    ZDateView* m_view = nullptr;
    FakeMainGui* m_gui = nullptr;
    Dialogs* m_dialogs = nullptr;
    // Numbers the stores, since m_dir lives for the whole run and holds those of earlier tests
    // too: Dates1 and Second1, then Dates2 and Second2.
    int m_count = 0;
};

void TestZDateView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
    // QSignalSpy can record the note list of noteListBrowse only if its type is known to the meta
    // type system by this name.
    qRegisterMetaType<QList<ZNote*>>("QList<ZNote*>");
}

void TestZDateView::cleanupTestCase() { closeAllStores(); }

// Makes new stores, a new view and empty settings, so no test sees the notes or choices of the one
// before.
void TestZDateView::init()
{
    // The temporary QSettings writes the removal to the file when the statement ends, before the
    // view is created. Without it the Auto Refresh value stored at the end of settings() would
    // start the timer in the next test.
    QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("Settings"));
    m_dialogs = new Dialogs;
    m_store = openNewStore(m_dir, QStringLiteral("Dates%1").arg(++m_count));
    m_other = openNewStore(m_dir, QStringLiteral("Second%1").arg(m_count));
    QVERIFY(m_store && m_other);
    // The store nodes carry the name of the root category, so find looks for "First" and "Second",
    // not for the numbered store names.
    m_store->getRootCategory()->setName(QStringLiteral("First"));
    m_other->getRootCategory()->setName(QStringLiteral("Second"));
    // The default store is deliberately not the one most tests fill. Code that listed the default
    // store in place of the node's own would show the wrong notes.
    ZNoteSession::getInstance()->setDefaultStore(m_other);
    m_gui = new FakeMainGui;
    m_view = new ZDateView;
    m_view->setMainGui(m_gui);
    m_view->resize(300, 400);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestZDateView::cleanup()
{
    // The view is deleted before the main gui it was given and before the stores whose notes it
    // lists.
    delete m_view;
    m_view = nullptr;
    delete m_gui;
    delete m_dialogs;
    closeAllStores();
}

ZNote* TestZDateView::noteAt(ZNoteStore* store, const QString& title, const QString& created, bool trashed)
{
    // addNote takes no creation time, so the row is changed in the database afterwards. The view
    // has to be refreshed after this to show the new day.
    ZNote* note = addNote(store, store->getRootCategory(), title);
    if (!note)
        return nullptr;
    QSqlQuery q(ZNoteStoreTestAccess::database(store));
    q.prepare(QStringLiteral("UPDATE note SET createtime = :c WHERE uid = :u"));
    // A null string is stored as SQL NULL, while an empty but not null one, as in the rows for an
    // empty time, is stored as empty text.
    q.bindValue(QStringLiteral(":c"), created.isNull() ? QVariant() : QVariant(created));
    q.bindValue(QStringLiteral(":u"), note->getUid());
    if (!q.exec())
        return nullptr;
    // Trashing comes last, so the note already has its chosen creation time when it goes.
    if (trashed && !store->deleteNote(note->getUid()))
        return nullptr;
    return note;
}

// Searches the direct children of parent in the proxy, so in the order the view shows. It compares
// the item's own name, not the displayed text, which can carry a count such as "First(3)". The
// result is invalid when nothing matches, and an invalid parent means the top level: a failed
// inner find makes the outer one search the stores.
QModelIndex TestZDateView::find(const QString& name, const QModelIndex& parent)
{
    QSortFilterProxyModel* proxy = m_view->proxyModel();
    for (int r = 0; r < proxy->rowCount(parent); ++r) {
        const QModelIndex index = proxy->index(r, 0, parent);
        if (zExactPointer<ZDateItem>(index.data(ZItemRole))->getName() == name)
            return index;
    }
    return QModelIndex();
}

void TestZDateView::select(const QModelIndex& index)
{
    QVERIFY(index.isValid());
    // Sets the current row as well as the selection; clickListsPeriod shows that the view goes by
    // the current row.
    m_view->treeView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Takes the arguments of one recorded signal and keeps the order of the notes, so a comparison
// checks the sorting as well as the content.
QStringList TestZDateView::titles(const QList<QVariant>& arguments)
{
    QStringList names;
    for (ZNote* note : arguments.first().value<QList<ZNote*>>())
        names << note->getName();
    return names;
}

// Counters become stores, years, months and days, newest first, with the
// counts summed upwards.
void TestZDateView::treeFromCounters_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("expected");

    // The expected text is what dump writes: a node's text with its count, then its children in
    // brackets. Here both days fall in March, so month, year and store each show 1 + 3 = 4.
    QTest::newRow("one month") << QStringList{"2012-03-28", "2012-03-05"} << QList<int>{1, 3}
                               << "S(4)[2012(4)[03(4)[03-28(1),03-05(3)]]]";
    // 2013 has 2 notes and 2012 has 1 + 5 = 6, which makes 8 for the store.
    QTest::newRow("two years") << QStringList{"2013-01-02", "2012-12-31", "2012-11-01"} << QList<int>{2, 1, 5}
                               << "S(8)[2013(2)[01(2)[01-02(2)]],2012(6)[12(1)[12-31(1)],11(5)[11-01(5)]]]";
    // An empty name still gets a year, a month and a day node, each with an empty name, so just
    // the "(0)" of its count is left.
    QTest::newRow("notes without a date") << QStringList{"2012-03-05", ""} << QList<int>{3, 0}
                                          << "S(3)[2012(3)[03(3)[03-05(3)]],(0)[(0)[(0)]]]";
}

// Feeds counters straight into a ZDateTreeModel, with neither view nor proxy, so the order seen is
// that of the model itself.
void TestZDateView::treeFromCounters()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, counts);
    QFETCH(QString, expected);

    ZDateTreeModel model;
    auto* storeNode = new ZDateItem;
    storeNode->setName(QStringLiteral("S"));
    storeNode->setStore(m_store);
    // buildTreeNode hangs its nodes below the store node it is given, so that node is put into the
    // model first.
    model.rootItem()->addChild(storeNode);
    for (int i = 0; i < names.size(); ++i) {
        ZNoteCounter counter;
        counter.setName(names.at(i));
        counter.setCounter(counts.at(i));
        // The returned item is the day node. Its uid keeps the whole date, such as "2012-03-05",
        // while the name shown is "03-05", and its store is that of the store node.
        ZDateItem* day = model.buildTreeNode(&counter, storeNode);
        QCOMPARE(day->getUid(), names.at(i));
        QCOMPARE(day->store(), m_store);
    }
    // The lambda calls itself, which needs a named std::function captured by reference. A node
    // without children gives just its text, with no brackets.
    std::function<QString(const QModelIndex&)> dump = [&](const QModelIndex& index) {
        QString text = index.data().toString();
        QStringList children;
        for (int r = 0; r < model.rowCount(index); ++r)
            children << dump(model.index(r, 0, index));
        return children.isEmpty() ? text : text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    QCOMPARE(dump(model.index(0, 0)), expected);
    QCOMPARE(model.index(0, 0).data(ZNoteNumRole).toInt(), std::accumulate(counts.begin(), counts.end(), 0));
    // Without counts the bare names show.
    model.setShowNoteNum(false);
    // The first child of the store node is the first year, for example "2012" out of "2012-03-28".
    QCOMPARE(model.index(0, 0, model.index(0, 0)).data().toString(), names.first().left(4));
    // Nodes can be selected but not edited, dragged or checked.
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Checks the view before and after its first load. Up to onLazyLoadView the tree is empty; then
// both stores have a row, although Second has no dated note, and stores and years are open while
// months stay closed.
void TestZDateView::construction()
{
    QCOMPARE(m_view->toolButtons().size(), 3);
    QCOMPARE(m_view->toolButtons().at(0)->defaultAction(), m_view->action(QStringLiteral("Select Notes")));
    QCOMPARE(m_view->toolButtons().at(2)->menu()->actions().size(), 3);
    // One minute in milliseconds. The timer stands still because init has removed the stored Auto
    // Refresh setting.
    QCOMPARE(m_view->refreshTimer()->interval(), 60000);
    QVERIFY(!m_view->refreshTimer()->isActive());
    QVERIFY(!m_view->action(QStringLiteral("Show Note Num"))->isChecked());
    // Empty until the first refresh.
    QCOMPARE(m_view->proxyModel()->rowCount(), 0);
    QVERIFY(noteAt(m_store, QStringLiteral("a"), QStringLiteral("2012-03-05 10:00:00")));
    m_view->onLazyLoadView();
    QCOMPARE(m_view->proxyModel()->rowCount(), 2);
    const QModelIndex first = find(QStringLiteral("First"));
    QVERIFY(m_view->treeView()->isExpanded(first));
    QVERIFY(m_view->treeView()->isExpanded(find(QStringLiteral("2012"), first)));
    QVERIFY(!m_view->treeView()->isExpanded(find(QStringLiteral("03"), find(QStringLiteral("2012"), first))));
}

// A click lists the node's own store, newest first, without trashed notes;
// a store node lists all its notes; an empty result leaves the list alone.
void TestZDateView::clickListsPeriod_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("listed");

    // Both notes are of 5 March; "late" at 18:00 comes before "early" at 08:00.
    QTest::newRow("a day") << QStringList{"First", "2012", "03", "03-05"} << QStringList{"late", "early"};
    QTest::newRow("a month") << QStringList{"First", "2012", "03"} << QStringList{"month end", "late", "early"};
    QTest::newRow("a year") << QStringList{"First", "2012"} << QStringList{"month end", "late", "early", "january"};
    QTest::newRow("the store") << QStringList{"First"}
                               << QStringList{"next year", "month end", "late", "early", "january"};
    // The day node exists because the counters include trashed notes, but its listing is empty, so
    // no signal is expected.
    QTest::newRow("only trashed notes") << QStringList{"First", "2011", "07", "07-07"} << QStringList{};
    QTest::newRow("the other store") << QStringList{"Second", "2012", "03"} << QStringList{"other"};
}

void TestZDateView::clickListsPeriod()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, listed);
    QVERIFY(noteAt(m_store, QStringLiteral("early"), QStringLiteral("2012-03-05 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("late"), QStringLiteral("2012-03-05 18:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("month end"), QStringLiteral("2012-03-28 09:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("january"), QStringLiteral("2012-01-10 09:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("next year"), QStringLiteral("2013-02-01 09:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("binned"), QStringLiteral("2011-07-07 09:00:00"), true));
    QVERIFY(noteAt(m_other, QStringLiteral("other"), QStringLiteral("2012-03-01 09:00:00")));
    m_view->onRefreshAction();

    QModelIndex index;
    // Starts at the top level with an invalid index and goes down one name at a time, each node
    // found being the parent for the next search.
    for (const QString& name : path)
        index = find(name, index);
    select(index);
    // The spy is created after the row is selected, so it counts just what the mouse release
    // causes.
    QSignalSpy browsed(m_view, &ZDateView::noteListBrowse);
    m_view->onTreeMouseReleased();
    if (listed.isEmpty()) {
        QCOMPARE(browsed.count(), 0);
        // The trashed note still counts.
        QCOMPARE(index.data(ZNoteNumRole).toInt(), 1);
        return;
    }
    QCOMPARE(browsed.count(), 1);
    QCOMPARE(titles(browsed.first()), listed);

    // No current row: nothing happens.
    m_view->treeView()->selectionModel()->clearCurrentIndex();
    m_view->onTreeMouseReleased();
    QCOMPARE(browsed.count(), 1);
}

// The nodes of the notes whose creation time names no day (none at all, or
// text that is no date) name no period: they list no note, neither on a
// click nor through Select Notes, and never the whole store.
void TestZDateView::nodeWithoutPeriodListsNothing_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QStringList>("path");
    QTest::newRow("year of an empty time") << "" << QStringList{"First", ""};
    QTest::newRow("day of an empty time") << "" << QStringList{"First", "", "", ""};
    // Text that is no date ends up below the same empty year name as an empty time.
    QTest::newRow("a time that is no date") << "soon" << QStringList{"First", ""};
    // Month 13 makes the whole time undated: the note lies under the empty year and month, not
    // under 2012.
    QTest::newRow("month of a month that is none") << "2012-13-05 08:00:00" << QStringList{"First", "", ""};
}

void TestZDateView::nodeWithoutPeriodListsNothing()
{
    QFETCH(QString, created);
    QFETCH(QStringList, path);
    // A properly dated note lies in the same store, so a listing that fell back to the whole store
    // would be noticed.
    QVERIFY(noteAt(m_store, QStringLiteral("dated"), QStringLiteral("2012-03-05 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("odd"), created));
    m_view->onRefreshAction();
    QModelIndex index;
    for (const QString& name : path)
        index = find(name, index);
    // Without this check a missing node would pass the test, as nothing would be listed for it
    // either.
    QVERIFY(index.isValid());
    select(index);
    QSignalSpy browsed(m_view, &ZDateView::noteListBrowse);
    m_view->onTreeMouseReleased();
    QCOMPARE(browsed.count(), 0);
    m_view->action(QStringLiteral("Select Notes"))->trigger();
    // The pool is not handed over at all, not even as an empty list.
    QCOMPARE(m_gui->poolCalls, 0);
    QVERIFY(m_gui->pool.isEmpty());
}

void TestZDateView::selectNotesUsesNodeStore()
{
    QVERIFY(noteAt(m_store, QStringLiteral("mine"), QStringLiteral("2012-03-05 08:00:00")));
    // Same day as "mine" but in the default store, so a listing by date alone or from the default
    // store would show it.
    QVERIFY(noteAt(m_other, QStringLiteral("default store's"), QStringLiteral("2012-03-05 09:00:00")));
    m_view->onRefreshAction();
    // Read from the inside out: store First, year 2012, month 03, day 03-05.
    const QModelIndex day =
        find(QStringLiteral("03-05"), find(QStringLiteral("03"), find(QStringLiteral("2012"), find("First"))));
    select(day);
    m_view->action(QStringLiteral("Select Notes"))->trigger();
    QCOMPARE(m_gui->pool, QStringList{"mine"});
    QCOMPARE(m_gui->poolCalls, 1);
    m_view->onListContextMenuReq(QPoint(3, 3));
    QCOMPARE(m_dialogs->menuTexts, (QStringList{"Select Notes", "-", "Refresh"}));
}

// A stored creation time is data, never SQL: a quote in it neither breaks
// the listing nor widens it.
void TestZDateView::quoteInStoredTimeStaysData()
{
    QVERIFY(noteAt(m_store, QStringLiteral("odd"), QStringLiteral("2012' OR '1'='1")));
    QVERIFY(noteAt(m_store, QStringLiteral("plain"), QStringLiteral("2012-03-05 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("later"), QStringLiteral("2014-01-01 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("wild"), QStringLiteral("2012%_")));
    // Pasted into the SQL text, this value would turn the condition true for all four notes; as
    // data it matches the one note stored with it.
    QCOMPARE(m_store->fetchNotesCreatedWithPrefix(QStringLiteral("2012' OR '1'='1")).size(), 1);
    // The percent sign counts as a plain character: "2012%_" matches, while "2012-03-05 08:00:00"
    // does not, as it would with a LIKE wildcard.
    QCOMPARE(m_store->fetchNotesCreatedWithPrefix(QStringLiteral("2012%")).size(), 1);
    QCOMPARE(m_store->fetchNotesCreatedWithPrefix(QStringLiteral("2014")).size(), 1);

    m_view->onRefreshAction();
    // The odd time makes a year node of its own; a click on it lists
    // nothing, since it names no period.
    const QModelIndex first = find(QStringLiteral("First"));
    const QModelIndex odd = find(QStringLiteral("2012' OR '1'='1"), first);
    if (odd.isValid()) {
        select(odd);
        QSignalSpy browsed(m_view, &ZDateView::noteListBrowse);
        m_view->onTreeMouseReleased();
        QCOMPARE(browsed.count(), 0);
    }
    // The expected order, plain, odd, wild, is descending text order: after "2012" come a hyphen,
    // a quote and a percent sign, whose character codes are 45, 39 and 37.
    select(find(QStringLiteral("2012"), first));
    QSignalSpy browsed(m_view, &ZDateView::noteListBrowse);
    m_view->onTreeMouseReleased();
    // Times that start with the year count, the other year stays out.
    QCOMPARE(titles(browsed.first()), (QStringList{"plain", "odd", "wild"}));
}

void TestZDateView::refreshKeepsExpansion()
{
    QVERIFY(noteAt(m_store, QStringLiteral("a"), QStringLiteral("2012-03-05 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("b"), QStringLiteral("2012-04-05 08:00:00")));
    m_view->onRefreshAction();
    const QModelIndex year = find(QStringLiteral("2012"), find(QStringLiteral("First")));
    // A refresh opens stores and years by itself but no months, so an open March after F5 can only
    // come from keeping its state.
    m_view->treeView()->expand(find(QStringLiteral("03"), year));
    // Closing is not kept: at the end of the test this store is open again, so a refresh restores
    // what was opened, not what was closed.
    m_view->treeView()->collapse(find(QStringLiteral("Second")));

    QVERIFY(noteAt(m_store, QStringLiteral("c"), QStringLiteral("2012-03-06 08:00:00")));
    QTest::keyClick(m_view->treeView(), Qt::Key_F5);

    // The refresh rebuilds the tree, so the year index found before it must not be used again.
    const QModelIndex yearAfter = find(QStringLiteral("2012"), find(QStringLiteral("First")));
    const QModelIndex march = find(QStringLiteral("03"), yearAfter);
    QVERIFY(m_view->treeView()->isExpanded(march));
    QCOMPARE(m_view->proxyModel()->rowCount(march), 2);
    QVERIFY(!m_view->treeView()->isExpanded(find(QStringLiteral("04"), yearAfter)));
    // New rows open as a refresh opens them: stores and years.
    QVERIFY(m_view->treeView()->isExpanded(find(QStringLiteral("Second"))));
}

void TestZDateView::settings()
{
    QVERIFY(noteAt(m_store, QStringLiteral("a"), QStringLiteral("2012-03-05 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("b"), QStringLiteral("2013-03-05 08:00:00")));
    QVERIFY(noteAt(m_store, QStringLiteral("c"), QStringLiteral("2013-03-06 08:00:00")));
    m_view->onRefreshAction();
    // A separate QSettings object on the same file; each sync() brings in what the view has
    // written in the meantime.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);

    // Show Note Num: counts, only stores open, stored as text.
    m_view->action(QStringLiteral("Show Note Num"))->trigger();
    QVERIFY(find(QStringLiteral("First")).data().toString().startsWith(QStringLiteral("First(3)")));
    QVERIFY(!m_view->treeView()->isExpanded(find(QStringLiteral("2012"), find(QStringLiteral("First")))));
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Settings/treeview.showDateNoteNum")).toString(), QStringLiteral("true"));

    // Sort By Note Num: siblings by count, largest first.
    m_view->action(QStringLiteral("Sort By Note Num"))->trigger();
    // 2013 holds two notes and 2012 one, so the first year shows 2. At the top level First comes
    // before the empty Second with its 3.
    QCOMPARE(m_view->proxyModel()->index(0, 0, find(QStringLiteral("First"))).data(ZNoteNumRole).toInt(), 2);
    QCOMPARE(m_view->proxyModel()->index(0, 0).data(ZNoteNumRole).toInt(), 3);

    // Auto Refresh: the timer runs, shortened here; a timeout rebuilds.
    m_view->action(QStringLiteral("Auto Refresh"))->trigger();
    QVERIFY(m_view->refreshTimer()->isActive());
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Settings/treeview.autorefreshdate")).toString(), QStringLiteral("true"));
    QVERIFY(noteAt(m_store, QStringLiteral("d"), QStringLiteral("2014-01-01 08:00:00")));
    // With 10 ms in place of a minute the new year turns up well within the time QTRY_VERIFY
    // waits.
    m_view->refreshTimer()->setInterval(10);
    QTRY_VERIFY(find(QStringLiteral("2014"), find(QStringLiteral("First"))).isValid());
    // Triggering again switches the timer off, so no rebuild comes between the checks that follow.
    m_view->action(QStringLiteral("Auto Refresh"))->trigger();
    QVERIFY(!m_view->refreshTimer()->isActive());

    // A published change of the count setting collapses everything.
    m_view->onSettingChanged(QStringLiteral("treeview.showDateNoteNum"), QStringLiteral("false"));
    QCOMPARE(find(QStringLiteral("First")).data().toString(), QStringLiteral("First"));
    QVERIFY(!m_view->treeView()->isExpanded(find(QStringLiteral("First"))));
    QVERIFY(m_view->action(QStringLiteral("Show Note Num"))->isChecked());
    m_view->onSettingChanged(QStringLiteral("treeview.autorefreshdate"), QStringLiteral("false"));

    // A stored Auto Refresh starts the timer with the next view.
    settings.setValue(QStringLiteral("Settings/treeview.autorefreshdate"), true);
    settings.sync();
    ZDateView second;
    QVERIFY(second.action(QStringLiteral("Auto Refresh"))->isChecked());
    QVERIFY(second.refreshTimer()->isActive());
}

void TestZDateView::preferenceKeepsMenuChoice_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    // The key lacks the "Settings/" group, which the test puts in front when it reads the file.
    QTest::newRow("show note numbers") << "Show Note Num" << "treeview.showDateNoteNum";
    QTest::newRow("automatic refresh") << "Auto Refresh" << "treeview.autorefreshdate";
}

// Preference opened once, then the view's own menu changes a setting: an
// Apply of the general page that leaves the tree tab alone keeps the
// menu's choice, and the tab shows it when opened again.
void TestZDateView::preferenceKeepsMenuChoice()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    // Built before the menu changes anything, so its check box still shows the old state when the
    // page is saved.
    ZSettingGeneral page;
    auto* tree = page.findChild<ZSettingTreePanel*>();
    QVERIFY(tree);
    QVERIFY(!tree->checkBox(key)->isChecked());
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Each trigger toggles the action, so the first pass switches it on and the second off. The
    // stored value must follow the menu both times, although the check box was never touched.
    for (bool on : {true, false}) {
        m_view->action(action)->trigger();
        QCOMPARE(m_view->action(action)->isChecked(), on);
        page.settingSave(true);
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("Settings/") + key).toBool(), on);
    }
    // A choice made on the tab is still written.
    m_view->action(action)->trigger();
    // Ticked and saved first, so that clearing the box afterwards is a real change. The menu had
    // switched the setting on, and the final false shows that the tab's later choice wins.
    tree->checkBox(key)->setChecked(true);
    page.settingSave(true);
    tree->checkBox(key)->setChecked(false);
    page.settingSave(true);
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Settings/") + key).toBool(), false);
}

QTEST_MAIN(TestZDateView)
#include "tst_zdateview.moc"
