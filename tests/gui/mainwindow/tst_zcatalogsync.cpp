// The window of a store whose categories change under it: another copy's
// patch or full version brought in by a sync, a switch to a snapshot and
// back, a Refresh. Every row the user opened stays open, the current row
// stays current and selected, and the tree shows the store's own categories
// as they now are. The note editors open on the store's notes stay open
// through another copy's changes, with the keyboard. The cloud's store taken
// in place of a store of this copy stands where that store stood, beside the
// store set aside.
#include "../notelist/framefixture.h"
#include "diskfullseam.h"
#include "storesfixture.h"

#include "tolvartableview.h"
#include "zaccountmanager.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zcsmanager.h"
#include "zcloudstorageuser.h"
#include "zdircloudstorage.h"
#include "zhtmllabeleditor.h"
#include "zitemroles.h"
#include "zlineeditor.h"
#include "zlogcapture.h"
#include "znewnotetyping.h"
#include "znotecelldelegate.h"
#include "znoteeditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotetablemodel.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotepreview.h"
#include "znotesearchbox.h"
#include "znotestorecstorage.h"
#include "zdateitem.h"
#include "zdatetreemodel.h"
#include "zdateview.h"
#include "zhtmlbutton.h"
#include "zobjectpool.h"
#include "znotecellwidget.h"
#include "ztextcompletelist.h"
#include "zthinglistmodel.h"
#include "zstoreeditors.h"
#include "zsyncscenario.h"
#include "ztabtitle.h"
#include "ztabwidget.h"
#include "ztagtreemodel.h"
#include "ztageditor.h"
#include "ztagview.h"
#include "zthumbnaildialog.h"
#include "ztipswidget.h"
#include "ztreeview.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyleOption>
#include <QTextDocumentFragment>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

using namespace StoresFixture;

class TestZCatalogSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void treeKeptThroughChanges_data();
    void treeKeptThroughChanges();
    void nameTypedThroughPatch();
    void subCategoriesShowTheirArrow_data();
    void subCategoriesShowTheirArrow();
    void listFollowsRound_data();
    void listFollowsRound();
    void editorStaysThroughRound_data();
    void editorStaysThroughRound();
    void noteListedBeforeRoundKeepsOtherCopysChange_data();
    void noteListedBeforeRoundKeepsOtherCopysChange();
    void viewsFollowRound_data();
    void viewsFollowRound();
    void editorOpenedAsRoundLands_data();
    void editorOpenedAsRoundLands();
    void panelsFollowRound();
    void editorBackAfterSwap_data();
    void editorBackAfterSwap();
    void takenStoreStandsInPlace_data();
    void takenStoreStandsInPlace();

private:
    // Two copies of Work over one cloud: this one (m_store) shown in the
    // window, the other one a store of its own that publishes what it
    // changes. Both hold Projects/Alpha/Deep (m_deepUid) and Home.
    void setUpCopies();
    ZNoteStore* m_store = nullptr;
    QString m_deepUid;
    QString m_homeUid;
    // Then two notes in Home, "Packing list" and "Groceries" (plain text
    // notes with plain), on both copies; the list shows Home, and the
    // window has the keyboard.
    void setUpTwoNotes(bool plain);
    QString m_packingUid;
    QString m_groceriesUid;
    // The user opens Packing list in place ("cell", "tab" or "window") and
    // types " firstline" at the end of its text.
    void openPackingAndType(const QString& place, bool plain);
    // The editor open on Packing list in place, or null.
    ZNoteCellEditor* packingEditor(const QString& place) const;
    void otherCopyChangesPacking(const QString& title, const QString& colour, const QString& line);

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    // Kept until the stores are closed: whatever a failed step left running
    // still reaches them.
    QScopedPointer<QTemporaryDir> m_base;
    QScopedPointer<ZDirCloudStorage> m_forThis;
    QScopedPointer<ZDirCloudStorage> m_forOther;
    QScopedPointer<ZSyncScenario> m_copies;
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

// The row of the date tree standing for the day of the store, or invalid.
QModelIndex dayRow(const QAbstractItemModel* model, ZNoteStore* store, const QString& day,
                   const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        ZDateItem* item = qvariant_cast<ZDateItem*>(index.data(ZItemRole));
        if (item && item->store() == store && item->getUid() == day)
            return index;
        const QModelIndex below = dayRow(model, store, day, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The desktop's part: a window shown without taking the keyboard, or a tip,
// leaves the keyboard where it was (this platform gives every window it
// shows the keyboard).
class Desktop : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* shown = static_cast<QWidget*>(watched);
        if (!shown->isWindow()
            || (!shown->testAttribute(Qt::WA_ShowWithoutActivating) && !qobject_cast<ZTipsWidget*>(shown)))
            return false;
        const QPointer<QWindow> had = QGuiApplication::focusWindow();
        const QPointer<QWidget> window(shown);
        QMetaObject::invokeMethod(
            this,
            [had, window]() {
                QWindowSystemInterface::flushWindowSystemEvents();
                if (window && window->isActiveWindow())
                    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(had);
            },
            Qt::QueuedConnection);
        return false;
    }
};

// Typed at the keyboard of the window the user works in, as the desktop
// gives it: each key goes to what has the keyboard in that window at that
// moment.
void typeAtKeyboard(QWidget* window, const QString& text)
{
    QVERIFY(window && window->windowHandle());
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// The window signed in, its account manager syncing as the user has it:
// Sync All, or a tick of the automatic sync (its minute not waited for).
// Signed out, and the automatic sync off again, when it goes.
class Rounds
{
public:
    explicit Rounds(QWidget* host)
        : m_manager(host->findChild<ZAccountManager*>())
    {
        ZNoteSession::getInstance()->loginFlag = 1;
    }
    ~Rounds()
    {
        ZNoteSession::getInstance()->loginFlag = 0;
        if (m_manager) {
            setInterval(0);
            m_manager->checkSyncTimer();
        }
    }
    ZAccountManager* manager() const { return m_manager; }
    // False when the round could not be started.
    bool start(const QString& road)
    {
        if (!m_manager)
            return false;
        if (road == QLatin1String("Sync All")) {
            m_manager->actSyncAllStorage->trigger();
            return true;
        }
        setInterval(1);
        m_manager->checkSyncTimer();
        if (!m_manager->isSyncTimerActive())
            return false;
        // The timer's tick, without its minute.
        QMetaObject::invokeMethod(m_manager, "autoSyncAllStoragAction", Qt::QueuedConnection);
        return true;
    }

private:
    static void setInterval(int minutes)
    {
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("Settings/app.autoSyncInterval"), minutes);
    }
    ZAccountManager* m_manager;
    Q_DISABLE_COPY(Rounds)
};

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

void TestZCatalogSync::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    auto* desktop = new Desktop;
    desktop->setParent(qApp);
    qApp->installEventFilter(desktop);
    m_win = new Window;
    QVERIFY(showAfterStartUp(m_win));
}

void TestZCatalogSync::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
}

void TestZCatalogSync::cleanup()
{
    CatalogFixture::closeAllStores();
    ZcsManager* manager = ZcsManager::getInstance();
    manager->storeList.clear();
    manager->accounts.clear();
    manager->storages.clear();
    m_dialogs->answer = nullptr;
    m_dialogs->keepShown = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* previews = qobject_cast<ZThumbnailDialog*>(window))
            previews->close();
    }
    m_copies.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_forThis.reset();
    m_forOther.reset();
    m_base.reset();
}

void TestZCatalogSync::setUpCopies()
{
    m_base.reset(new QTemporaryDir);
    m_forThis.reset(new ZDirCloudStorage(m_base->filePath("cloud"), QStringLiteral("Cloud")));
    m_forOther.reset(new ZDirCloudStorage(m_base->filePath("cloud"), QStringLiteral("Cloud")));
    m_copies.reset(new ZSyncScenario(m_base->filePath("copies")));
    ZSyncScenario& copies = *m_copies;
    QVERIFY(copies.ok());
    QVERIFY(copies.bind(m_forThis.data(), m_forOther.data()));
    ZNoteStore* mine = copies.a();
    ZNoteStore* other = copies.b();
    ZNoteCategory* projects = copies.addCategory(mine, QStringLiteral("Projects"));
    ZNoteCategory* home = copies.addCategory(mine, QStringLiteral("Home"));
    QVERIFY(projects && home);
    m_homeUid = home->getUid();
    ZNoteCategory* alpha = CatalogFixture::addCategory(mine, projects, QStringLiteral("Alpha"));
    ZNoteCategory* deep = alpha ? CatalogFixture::addCategory(mine, alpha, QStringLiteral("Deep")) : nullptr;
    QVERIFY(deep);
    m_deepUid = deep->getUid();
    QVERIFY(copies.sync(mine));
    QVERIFY(copies.sync(other));

    // The other copy is no store of this window: its root stays out of the tree.
    ZNoteStore::getSuperCategory()->removeChild(other->getRootCategory());
    copies.closeA();
    m_store = m_win->gui->loadNoteStore(copies.fileA());
    QVERIFY(m_store);
    QVERIFY(m_store->cloudStorage());
    m_store->cloudStorage()->storages = {m_forThis.data()};
}

void TestZCatalogSync::setUpTwoNotes(bool plain)
{
    ZNoteStore* store = m_store;
    ZNoteCategory* home = store->loadCategory(m_homeUid, false);
    QVERIFY(home);
    auto makeNote = [&](const QString& title, const QString& body) {
        auto* note = new ZNote;
        note->setStore(store);
        note->setContentType(plain ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF);
        note->setName(title);
        note->setCategoryId(home->getUid());
        if (!store->insertNote(note, home)) {
            delete note;
            return QString();
        }
        note->setContent(body);
        return note->saveNote() ? note->getUid() : QString();
    };
    m_packingUid = makeNote(QStringLiteral("Packing list"),
                            plain ? QStringLiteral("Passport\nBoots") : QStringLiteral("<p>Passport</p><p>Boots</p>"));
    m_groceriesUid = makeNote(QStringLiteral("Groceries"), plain ? QStringLiteral("Bread") : QStringLiteral("<p>Bread</p>"));
    QVERIFY(!m_packingUid.isEmpty() && !m_groceriesUid.isEmpty());
    QVERIFY(m_copies->sync(store));
    QVERIFY(m_copies->sync(m_copies->b()));

    ZCatalogView* view = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(view);
    QVERIFY(view->selectCatalog(store->loadCategory(m_homeUid, false)));
    QTRY_COMPARE(m_win->gui->noteListView()->modelData().size(), 2);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
}

ZNoteCellEditor* TestZCatalogSync::packingEditor(const QString& place) const
{
    ZNoteListView* list = m_win->gui->noteListView();
    ZNoteCellEditor* frame = nullptr;
    if (place == "cell" || place == "tag cell") {
        frame = list->cellDelegate()->currentFrame();
        if (!list->cellDelegate()->editedNote())
            return nullptr;
    } else if (place == "tab") {
        frame = qobject_cast<ZNoteCellEditor*>(m_win->gui->centerTabWidget()->currentWidget());
    } else {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(widget);
            if (window && window->isVisible() && window->getNote() && window->getNote()->getUid() == m_packingUid)
                frame = window->frame();
        }
    }
    return frame && frame->getNote() && frame->getNote()->getUid() == m_packingUid ? frame : nullptr;
}

// The other copy gives Packing list a new title and colour and adds a line
// to its text (a paragraph to a rich note's), and publishes the change.
void TestZCatalogSync::otherCopyChangesPacking(const QString& title, const QString& colour, const QString& line)
{
    ZNoteStore* other = m_copies->b();
    ZNote* theirs = other->loadNote(m_packingUid);
    QVERIFY(theirs);
    const bool rich = theirs->getContentType() & ZNOTE_TYPE_ZNF;
    const QString text = theirs->getContent(true) + (rich ? QStringLiteral("<p>%1</p>").arg(line) : QLatin1Char('\n') + line);
    theirs->setName(title);
    theirs->setStyle(QStringLiteral("znote_preview_style"), colour);
    theirs->setContent(text);
    theirs->setDigest(ZNoteStore::bodyDigest(text, theirs->getContentType()));
    QVERIFY(theirs->saveNote());
    QVERIFY(m_copies->sync(other));
}

void TestZCatalogSync::openPackingAndType(const QString& place, bool plain)
{
    ZNoteListView* list = m_win->gui->noteListView();
    ZNote* packing = m_store->loadNote(m_packingUid);
    QVERIFY(packing);
    if (place == "tag cell") {
        // The note's cell in the list of a tag it has, the tree's category
        // one that does not hold it.
        QVERIFY(m_win->gui->catalogView()->selectCatalog(m_store->loadCategory(m_deepUid, false)));
        QTRY_VERIFY(list->modelData().isEmpty());
        ZNoteTag* trip = m_copies->addTag(m_store, QStringLiteral("Trip"));
        QVERIFY(trip);
        QVERIFY(m_store->tagNote(packing, trip));
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->tagView());
        m_win->gui->onTagBrowse(trip, 0);
        QTRY_COMPARE(list->modelData().size(), 1);
    }
    if (place == "cell" || place == "tag cell") {
        const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, m_packingUid);
        QVERIFY(!found.isEmpty());
        const QModelIndex cell = list->proxyModel()->mapFromSource(found.first());
        list->tableView()->setCurrentIndex(cell);
        list->cellDelegate()->onOpenEditor(cell);
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(packing, QString()), 0);
    } else {
        QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(packing);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    ZNoteCellEditor* frame = packingEditor(place);
    QVERIFY(frame);
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    typeInto(*frame, QStringLiteral(" firstline"));
    QTRY_COMPARE(QApplication::focusWidget(), frame->getEditor()->getEditor());
}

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

// The user types in a note's editor (its grid cell, its tab or its own
// window) while a round, started by Sync All or by the automatic sync,
// brings in another copy's change: the editor stays open on its note with the
// keyboard, and the words typed during and right after the round are in the
// note. When the change is to the note itself, the editor shows the other
// copy's text in place, and the words typed next go where the caret was.
// When the round swaps the database (the other copy's full version), the
// note opens again where it was, with the keyboard, and the previews dialog
// that comes up by itself afterwards takes none: the words typed while it is
// up are in the note. When the other copy moved the note to the trash or
// destroyed it, the editor stays with what was typed, and its save brings
// the note back. Words typed and not saved stay in the editor through every
// round that reloads the rows, also a second one before the save (the
// other copy's version of the note is kept beside it then).
void TestZCatalogSync::editorStaysThroughRound_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("plain");
    for (const char* road : {"Sync All", "automatic sync"}) {
        for (const char* place : {"cell", "tab", "window"}) {
            for (const char* change : {"another note", "the note itself", "full version"})
                QTest::addRow("%s, %s, %s", road, place, change) << road << place << change << false;
        }
    }
    for (const char* place : {"cell", "tab", "window"}) {
        QTest::addRow("Sync All, %s, another note, plain", place) << "Sync All" << place << "another note" << true;
        for (const char* change : {"trashed", "destroyed"})
            QTest::addRow("Sync All, %s, the note %s", place, change) << "Sync All" << place << change << false;
        QTest::addRow("Sync All, %s, the note itself unsaved, two rounds", place)
            << "Sync All" << place << "the note itself unsaved, two rounds" << false;
    }
}

void TestZCatalogSync::editorStaysThroughRound()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(QString, change);
    QFETCH(bool, plain);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    const bool twoRounds = change == "the note itself unsaved, two rounds";
    const bool sameNote = change == "the note itself" || twoRounds;
    const bool swaps = change == "full version";
    const bool goes = change == "trashed" || change == "destroyed";

    // Two notes in Home on both copies; the user edits "Packing list".
    setUpTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    const QString packing = m_packingUid;
    const QString groceries = m_groceriesUid;
    ZNoteListView* list = m_win->gui->noteListView();
    const auto noteIn = [](ZNoteStore* s, const QString& uid) { return s->loadNote(uid); };
    const auto openFrame = [&]() { return packingEditor(place); };
    openPackingAndType(place, plain);
    if (QTest::currentTestFailed())
        return;
    QPointer<ZNoteCellEditor> frame = openFrame();

    // The other copy changes a note and publishes it.
    if ((sameNote || swaps) && !twoRounds) {
        // Written here first, so that the other copy changes what this
        // editor shows, or its full version holds what was typed here.
        QVERIFY(frame->saveData());
        QVERIFY(copies.sync(store));
        QVERIFY(copies.sync(other));
    }
    const QString changed = sameNote ? packing : groceries;
    const QString otherText = plain ? noteIn(other, changed)->getContent(true) + QStringLiteral("\nfromothercopy")
                                    : noteIn(other, changed)->getContent(true) + QStringLiteral("<p>fromothercopy</p>");
    QVERIFY(copies.editNote(other, changed, otherText));
    if (goes) {
        QVERIFY(other->deleteNote(packing));
        if (change == "destroyed")
            QVERIFY(other->destoryNote(packing));
    }
    if (swaps) {
        other->cloudStorage()->uploadFullForce();
        QVERIFY(copies.settle(other));
    } else {
        QVERIFY(copies.sync(other));
    }

    // Keys typed while the round is under way (its rows are in): with the
    // note itself changed, the editor is left without edits for the round
    // to show the other copy's text in it.
    QMetaObject::Connection during;
    if (!sameNote && !swaps) {
        QPointer<QWidget> typingIn = frame->window();
        during = connect(store, &ZNoteStore::categoriesReloaded, this,
                         [typingIn] {
                             // Reaches no note when the window went.
                             if (typingIn && typingIn->isVisible())
                                 typeAtKeyboard(typingIn, QStringLiteral("duringround"));
                         });
    }
    const auto disconnectDuring = qScopeGuard([&] { disconnect(during); });
    // The previews dialog that comes up by itself after the other copy's
    // full version stays up: the user types on while it is there.
    QTimer previewsUp;
    bool typedWhilePreviews = false;
    if (swaps) {
        m_dialogs->keepShown = true;
        ZThumbnailDialog::setStartDelay(60000);
        previewsUp.setInterval(0);
        connect(&previewsUp, &QTimer::timeout, this, [&] {
            auto* previews = m_win->host->findChild<ZThumbnailDialog*>();
            if (typedWhilePreviews || !previews || !previews->isVisible())
                return;
            typedWhilePreviews = true;
            // Once the window system has had its say on the dialog shown.
            QWindowSystemInterface::flushWindowSystemEvents();
            QCoreApplication::sendPostedEvents();
            if (QWidget* keyboard = QApplication::activeWindow())
                typeAtKeyboard(keyboard, QStringLiteral("midsentence"));
        });
        previewsUp.start();
    }
    const auto previewsGo = qScopeGuard([] { ZThumbnailDialog::setStartDelay(300); });
    Rounds rounds(m_win->host);
    QVERIFY(rounds.start(road));
    QTRY_VERIFY_WITH_TIMEOUT(noteIn(store, changed)->getContent(true).contains(QLatin1String("fromothercopy")), 15000);
    QVERIFY(copies.settle(store));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (swaps) {
        QTRY_VERIFY_WITH_TIMEOUT(typedWhilePreviews, 15000);
        previewsUp.stop();
    }
    if (twoRounds) {
        // Typed on, unsaved; a second round reloads the rows (the other
        // copy changed another note) before any save.
        QTRY_VERIFY(openFrame());
        QCOMPARE(openFrame(), frame.data());
        QVERIFY(frame->getEditor()->isDirty());
        typeAtKeyboard(frame->window(), QStringLiteral("betweenrounds"));
        QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("firstlinebetweenrounds")));
        QVERIFY(copies.editNote(other, groceries, noteIn(other, groceries)->getContent(true)
                                                      + QStringLiteral("<p>secondchange</p>")));
        QVERIFY(copies.sync(other));
        QVERIFY(rounds.start(road));
        QTRY_VERIFY_WITH_TIMEOUT(
            noteIn(store, groceries)->getContent(true).contains(QLatin1String("secondchange")), 15000);
        QVERIFY(copies.settle(store));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The editor is where it was, on its note, with the keyboard: the same
    // one, unless the database was swapped.
    QTRY_VERIFY(openFrame());
    if (!swaps)
        QCOMPARE(openFrame(), frame.data());
    frame = openFrame();
    QVERIFY(frame->isVisible());
    QWidget* inner = frame->getEditor()->getEditor();
    QTRY_COMPARE(frame->window()->focusWidget(), inner);
    if (change != "destroyed")
        QCOMPARE(frame->getNote(), noteIn(store, packing));
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    typeAtKeyboard(frame->window(), QStringLiteral("secondline"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("secondline")));
    if (place == "cell")
        QCOMPARE(list->cellDelegate()->editedNote(), frame->getNote());
    else if (place == "tab")
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), frame.data());
    const int warnings = m_dialogs->warnings;
    QVERIFY(frame->saveData());
    QVERIFY(noteIn(store, packing));
    const QString stored = noteIn(store, packing)->getContent(true);
    for (const char* word : {"firstline", "secondline"})
        QVERIFY2(stored.contains(QLatin1String(word)), qPrintable(stored));
    if (goes) {
        // Back out of the trash, or stored again, into Home; the user is told.
        QCOMPARE(noteIn(store, packing)->getNoteflag() & 1, 0);
        QCOMPARE(noteIn(store, packing)->getCategoryId(), m_homeUid);
        QCOMPARE(m_dialogs->warnings, warnings + 1);
    }
    if (!sameNote && !swaps) {
        QVERIFY2(stored.contains(QLatin1String("firstlineduringroundsecondline")), qPrintable(stored));
    } else if (twoRounds) {
        // Every word typed is in the note; the other copy's version, saved
        // over, is beside it, and the user is told.
        QVERIFY2(stored.contains(QLatin1String("firstlinebetweenroundssecondline")), qPrintable(stored));
        QCOMPARE(m_dialogs->warnings, warnings + 1);
    } else if (swaps) {
        // Opened again in place, the caret where it was; the previews
        // dialog took none of the words.
        QVERIFY2(stored.contains(QLatin1String("firstlinemidsentencesecondline")), qPrintable(stored));
    } else {
        // Shown in place: the words typed next follow the caret's.
        if (sameNote)
            QVERIFY2(stored.contains(QLatin1String("fromothercopy")), qPrintable(stored));
        QVERIFY2(stored.contains(QLatin1String("firstlinesecondline")), qPrintable(stored));
    }
    // No version went beside the note: nothing was saved over unseen; or,
    // for a save over the other copy's version, that version alone.
    QStringList beside;
    for (ZNote* note : store->fetchNoteList(store->loadCategory(m_homeUid, false))) {
        if (note->getName().contains(QLatin1String("conflicting")))
            beside << note->getContent(true);
    }
    QCOMPARE(beside.size(), twoRounds ? 1 : 0);
    if (twoRounds)
        QVERIFY2(beside.first().contains(QLatin1String("fromothercopy")) && !beside.first().contains("betweenrounds"),
                 qPrintable(beside.first()));
    // (A note taken out of the trash by a save is listed at the next
    // showing of its category.)
    if (change != "trashed")
        QTRY_COMPARE(list->modelData().size(), twoRounds ? 3 : 2);
    if (place == "window")
        frame->window()->close();
    else if (place == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(noteIn(store, packing)), 0);
}

// A list shown before a round (a tag's, a date's, search results) still
// holds the note object read before the round brought the other copy's new
// title, colour and line. The user opens the note from there in a tab (the
// store's note of now opens) and types in it, renames it (Set As Title) or
// colours it: only what the user changed goes over the other copy's change.
// Once both copies synced they hold the same note, with the other copy's
// title, colour and line wherever the user did not change that field, and
// no conflicting copy: the text typed into is the one stored.
void TestZCatalogSync::noteListedBeforeRoundKeepsOtherCopysChange_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("edit");
    for (const bool plain : {true, false}) {
        for (const char* edit : {"types", "renames", "colours"})
            QTest::addRow("%s, %s", plain ? "plain" : "rich", edit) << plain << QString::fromLatin1(edit);
    }
}

void TestZCatalogSync::noteListedBeforeRoundKeepsOtherCopysChange()
{
    QFETCH(bool, plain);
    QFETCH(QString, edit);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    setUpTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    ZNoteStore* other = m_copies->b();
    const QString packing = m_packingUid;
    const QString colourKey = QStringLiteral("znote_preview_style");
    // What a list shown now holds.
    QPointer<ZNote> listed = store->loadNote(packing);
    QVERIFY(listed);

    // The other copy renames the note, colours it and adds a line.
    otherCopyChangesPacking(QStringLiteral("Packing list for Rome"), QStringLiteral("background-color :green"),
                            QStringLiteral("Map"));
    if (QTest::currentTestFailed())
        return;
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(store->loadNote(packing)
                                     && store->loadNote(packing)->getContent(true).contains(QLatin1String("Map")),
                                 15000);
        QVERIFY(m_copies->settle(store));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(listed && listed.data() != store->loadNote(packing));
    QCOMPARE(listed->getName(), QStringLiteral("Packing list"));

    // Opened from that list in a tab, and changed there.
    QCOMPARE(m_win->gui->openCenterTab(listed, QString()), 0);
    ZNoteCellEditor* frame = packingEditor(QStringLiteral("tab"));
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), store->loadNote(packing));
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    const int warnings = m_dialogs->warnings;
    QString title = QStringLiteral("Packing list for Rome");
    QString colour = QStringLiteral("background-color :green");
    if (edit == "types") {
        typeInto(*frame, QStringLiteral(" torch"));
        QVERIFY(frame->saveData());
    } else if (edit == "renames") {
        if (TolvarTextEditor* text = textEditor(*frame)) {
            QTextCursor cursor = text->textEdit()->document()->find(QStringLiteral("Boots"));
            QVERIFY(!cursor.isNull());
            text->textEdit()->setTextCursor(cursor);
        } else {
            js(*frame, QStringLiteral("window.getSelection().removeAllRanges();window.find('Boots');"));
        }
        QCOMPARE(frame->getEditor()->getSelectedText(), QStringLiteral("Boots"));
        frame->onSetTitleThisAction();
        title = QStringLiteral("Boots");
    } else {
        const QModelIndex row = frame->colorModel()->index(1, 0);
        colour = ZNoteCellEditor::colorStyleText(row.data(ZItemRole).toString());
        QVERIFY(!colour.isEmpty() && colour != QStringLiteral("background-color :green"));
        frame->onColorMenuTriggered(row);
    }
    QVERIFY(!frame->getEditor()->isDirty());
    // The editor and its tab show the note as it is stored now.
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    QCOMPARE(tabs->tabText(tabs->indexOf(frame)), ZTabTitle::fromText(title));
    if (!plain)
        QCOMPARE(htmlEditor(*frame)->displayStyle(), colour);

    // Both copies sync and hold the same notes.
    QVERIFY(m_copies->sync(store));
    QVERIFY(m_copies->sync(other));
    QCOMPARE(m_copies->differences(store, other), QStringList());
    for (ZNoteStore* copy : {store, other}) {
        ZNote* note = copy->loadNote(packing);
        QVERIFY(note);
        QCOMPARE(note->getName(), title);
        QCOMPARE(note->getStyle(colourKey), colour);
        const QString text = note->getContent(true);
        QVERIFY2(text.contains(QLatin1String("Map")), qPrintable(text));
        if (edit == "types")
            QVERIFY2(text.contains(QLatin1String("torch")), qPrintable(text));
    }
    // The other copy's line is in the note itself: nothing is kept beside
    // it, and the user is not troubled.
    QStringList copies;
    for (ZNote* note : store->fetchNoteList(store->loadCategory(m_homeUid, false))) {
        if (note->getName().contains(QLatin1String("(conflicting copy")))
            copies << note->getName() + QStringLiteral(": ") + note->getContent(true);
    }
    QCOMPARE(copies, QStringList());
    QCOMPARE(m_dialogs->warnings, warnings);
    QCOMPARE(m_win->gui->closeCenterTab(frame->getNote()), 0);
}

// The user browses a list that is no category's (a tag's notes, a day's
// notes, the object pool's notes) or searches, with another note's tab in
// front, and the other copy changes "Packing list" (its title, colour and
// a line of its text), moves it to the trash or destroys it; a round brings
// that in. The list goes on as it was (its filter, its scroll, its current
// cell, behind the tab in front, which keeps the keyboard) with the store's
// notes of now: a note trashed or destroyed leaves it. The pool keeps its
// notes, the search its results. Opened after the round from that list in
// its cell, a tab or a window of its own, "Packing list" is the store's note
// with the other copy's title, colour and text; an object of it held from
// before the round opens the store's note of now too, in the trash when it
// is there; a destroyed note opens nowhere, and the user is told.
void TestZCatalogSync::viewsFollowRound_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("plain");
    // What is in front through the round: another note's tab, or the list
    // itself with another note open in its cell.
    QTest::addColumn<QString>("front");
    for (const char* list : {"tag", "date", "pool"}) {
        for (const char* place : {"cell", "tab", "window"})
            QTest::addRow("%s list, %s", list, place) << list << place << "changed" << true << "tab";
    }
    QTest::addRow("search results, tab") << "search" << "tab" << "changed" << true << "tab";
    QTest::addRow("tag list, window, rich") << "tag" << "window" << "changed" << false << "tab";
    QTest::addRow("tag list, a cell open through the round") << "tag" << "tab" << "changed" << true << "cell";
    QTest::addRow("pool list, a cell open through the round, trashed") << "pool" << "tab" << "trashed" << true
                                                                       << "cell";
    QTest::addRow("tag list, trashed, tab") << "tag" << "tab" << "trashed" << true << "tab";
    QTest::addRow("date list, trashed, window") << "date" << "window" << "trashed" << true << "tab";
    QTest::addRow("pool list, trashed, tab") << "pool" << "tab" << "trashed" << true << "tab";
    QTest::addRow("search results, trashed, tab") << "search" << "tab" << "trashed" << true << "tab";
    QTest::addRow("pool list, destroyed, tab") << "pool" << "tab" << "destroyed" << true << "tab";
    QTest::addRow("search results, destroyed, window") << "search" << "window" << "destroyed" << true << "tab";
}

void TestZCatalogSync::viewsFollowRound()
{
    QFETCH(QString, list);
    QFETCH(QString, place);
    QFETCH(QString, change);
    QFETCH(bool, plain);
    QFETCH(QString, front);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    setUpTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    const QString packing = m_packingUid;
    ZNoteListView* listView = m_win->gui->noteListView();
    ZTabWidget* centre = m_win->gui->centerTabWidget();
    ZObjectPool* pool = m_win->gui->objectPool();
    ZNoteSearchBox* search = listView->searchBox();
    const int closeMs = ZNoteSearchBox::closeMs;
    const auto restoreClose = qScopeGuard([closeMs] { ZNoteSearchBox::closeMs = closeMs; });
    ZNoteSearchBox::closeMs = 600000;
    search->closeTimer()->setInterval(ZNoteSearchBox::closeMs);

    // A dozen more notes in Home, all of them tagged "Trip", on both copies.
    ZNoteCategory* home = store->loadCategory(m_homeUid, false);
    QVERIFY(home);
    for (int i = 1; i <= 12; ++i) {
        ZNote* pad = ZSyncScenario::addNote(store, QStringLiteral("Pad %1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("Pad"), home);
        QVERIFY(pad);
    }
    ZNoteTag* trip = copies.addTag(store, QStringLiteral("Trip"));
    QVERIFY(trip);
    const QString tripUid = trip->getUid();
    const QList<ZNote*> all = store->fetchNoteList(home);
    QCOMPARE(all.size(), 14);
    for (ZNote* note : all)
        QVERIFY(store->tagNote(note, trip));
    QVERIFY(copies.sync(store));
    QVERIFY(copies.sync(other));

    // Every note in the pool; the list the user browses.
    m_win->gui->clearPoolList();
    m_win->gui->add2PoolList(store->fetchNoteList(home));
    QTRY_COMPARE(pool->getPoolList().size(), 14);
    if (list == "tag") {
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->tagView());
        m_win->gui->onTagBrowse(store->loadTag(tripUid), 0);
    } else if (list == "date") {
        ZDateView* dates = m_win->gui->dateView();
        m_win->gui->leftTabWidget()->setCurrentWidget(dates);
        dates->onRefreshAction();
        const QModelIndex day =
            dayRow(dates->treeView()->model(), store, store->loadNote(packing)->getCreatetime().left(10));
        QVERIFY(day.isValid());
        dates->treeView()->setCurrentIndex(day);
        dates->onTreeMouseReleased();
    } else if (list == "pool") {
        // A double click on the panel beside its tiles.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QSignalSpy browsed(pool, &ZObjectPool::noteListBrowse);
        QApplication::sendEvent(pool, &click);
        QCOMPARE(browsed.count(), 1);
    } else {
        // The list shows Home, with its dozen more notes.
        m_win->gui->onCatalogSelected(store->loadCategory(m_homeUid, false));
    }
    QTRY_COMPARE(listView->modelData().size(), 14);
    // (The other copy is no store of the window: its tags are not for the
    // tag tree to draw once the copies go.)
    const auto restoreList = qScopeGuard([this, listView, search] {
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->catalogView());
        search->completeList()->hide();
        search->clearAction();
        listView->onSearchAllAction();
        listView->onActionColAuto();
    });

    // One card a row, only the names beginning "Pa", scrolled down, Pad 05
    // the current card.
    listView->onActionOneCol();
    search->setText(QStringLiteral("Pa"));
    listView->onSearchTitleAction();
    QCOMPARE(listView->proxyModel()->rowCount() * listView->noteModel()->columnCount(), 13);
    const QRegularExpression filter = listView->proxyModel()->filterRegularExpression();
    const auto cellOfUid = [listView](const QString& uid) {
        const QModelIndexList found = listView->noteModel()->findMatchItem(ZUidRole, uid);
        return found.isEmpty() ? QModelIndex() : listView->proxyModel()->mapFromSource(found.first());
    };
    QString pad05;
    for (ZNote* note : store->fetchNoteList(home)) {
        if (note->getName() == QLatin1String("Pad 05"))
            pad05 = note->getUid();
    }
    QVERIFY(cellOfUid(pad05).isValid());
    listView->tableView()->setCurrentIndex(cellOfUid(pad05));
    QScrollBar* scroll = listView->tableView()->verticalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    QVERIFY(scrolled > 0);

    // The search the user made: notes with "Pack" in them.
    if (list == "search") {
        search->searchScope = 15;
        search->setText(QStringLiteral("Pack"));
        search->onTextChanged();
        QTRY_VERIFY(search->completeList()->isVisible());
        QTRY_VERIFY(search->thingModel()->things().contains(store->loadNote(packing)));
    }

    // Groceries in a tab in front, the keyboard in its text; or the list in
    // front, Pad 03 open in its cell with a word typed, the keyboard there.
    QString current = pad05;
    QString pad03;
    for (ZNote* note : store->fetchNoteList(home)) {
        if (note->getName() == QLatin1String("Pad 03"))
            pad03 = note->getUid();
    }
    ZNoteCellEditor* frontFrame = nullptr;
    if (front == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(store->loadNote(m_groceriesUid), QString()), 0);
        frontFrame = qobject_cast<ZNoteCellEditor*>(centre->currentWidget());
    } else {
        current = pad03;
        listView->tableView()->setCurrentIndex(cellOfUid(pad03));
        listView->cellDelegate()->onOpenEditor(cellOfUid(pad03));
        frontFrame = listView->cellDelegate()->currentFrame();
        QVERIFY(frontFrame && frontFrame->getNote() && frontFrame->getNote()->getUid() == pad03);
        typeInto(*frontFrame, QStringLiteral(" typedbefore"));
        scroll->setValue(scrolled);
    }
    QVERIFY(frontFrame);
    QWidget* inFront = centre->currentWidget();
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    frontFrame->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frontFrame->getEditor()->getEditor());

    // The other copy changes Packing list, or trashes or destroys it.
    const QString title = QStringLiteral("Packing list for Oslo");
    const QString colour = QStringLiteral("background-color :#ffcc00");
    if (change == "changed") {
        otherCopyChangesPacking(title, colour, QStringLiteral("Sunscreen"));
        if (QTest::currentTestFailed())
            return;
    } else {
        QVERIFY(other->deleteNote(packing));
        if (change == "destroyed")
            QVERIFY(other->destoryNote(packing));
        QVERIFY(copies.sync(other));
    }

    QPointer<ZNote> before = store->loadNote(packing);
    QVERIFY(before);
    const int warnings = m_dialogs->warnings;
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(change == "changed" ? store->loadNote(packing)->getName() == title
                                 : change == "trashed" ? (store->loadNote(packing)->getNoteflag() & 1) != 0
                                                       : !store->loadNote(packing),
                                 15000);
        QVERIFY(copies.settle(store));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNote* now = store->loadNote(packing);
    QVERIFY(before && before != now);

    // The front and the keyboard where they were; a cell open in the list
    // the same editor on its note, in its cell, with what was typed.
    QCOMPARE(centre->currentWidget(), inFront);
    QTRY_COMPARE(m_win->host->focusWidget(), frontFrame->getEditor()->getEditor());
    if (front == "cell") {
        QCOMPARE(listView->cellDelegate()->currentFrame(), frontFrame);
        QCOMPARE(listView->cellDelegate()->editedNote(), store->loadNote(pad03));
        QCOMPARE(listView->cellDelegate()->editIndex(), QModelIndex(cellOfUid(pad03)));
        QVERIFY(frontFrame->isVisible());
        QVERIFY(frontFrame->getEditor()->htmlDigestString().contains(QLatin1String("typedbefore")));
    }

    // The list: the same notes, the store's own, Packing list out once in
    // the trash or gone; its filter, scroll and current card kept.
    const int stays = change == "changed" ? 14 : 13;
    QTRY_COMPARE(listView->modelData().size(), stays);
    for (ZNote* note : listView->modelData())
        QVERIFY2(note == store->loadNote(note->getUid()), qPrintable(note->getName()));
    QCOMPARE(cellOfUid(packing).isValid(), change == "changed");
    QCOMPARE(listView->proxyModel()->filterRegularExpression(), filter);
    QCOMPARE(listView->proxyModel()->rowCount() * listView->noteModel()->columnCount(), stays - 1);
    QCOMPARE(scroll->value(), scrolled);
    QCOMPARE(listView->getCurrNote() ? listView->getCurrNote()->getUid() : QString(), current);
    QVERIFY(listView->tableView()->selectionModel()->isSelected(listView->tableView()->currentIndex()));

    // The pool keeps its notes, the store's own; a destroyed one leaves.
    QCOMPARE(pool->getPoolList().size(), change == "destroyed" ? 13 : 14);
    QVERIFY(pool->isVisible());
    for (ZThing* thing : pool->getPoolList())
        QCOMPARE(static_cast<ZNote*>(thing), store->loadNote(thing->getUid()));
    if (change == "changed") {
        ZNotePreview* tile = pool->tileOf(now);
        QVERIFY(tile);
        QVERIFY2(tile->cellWidget()->titleLabel()->text().contains(title), qPrintable(tile->cellWidget()->titleLabel()->text()));
    }

    // The search: the store's notes, a trashed or destroyed one out.
    if (list == "search") {
        QCOMPARE(search->thingModel()->things().contains(now), change == "changed");
        QVERIFY(!search->thingModel()->things().contains(before.data()));
    }

    // Opened: from the list, or by the object held from before the round.
    ZNoteCellEditor* frame = nullptr;
    if (change == "changed") {
        m_win->gui->onToNoteListView();
        if (list == "search") {
            const int row = search->thingModel()->things().indexOf(now);
            QVERIFY(row >= 0);
            search->onListDoubleClicked(search->thingModel()->index(row, 0));
        } else {
            listView->tableView()->setFocus();
            listView->tableView()->setCurrentIndex(cellOfUid(packing));
            if (place == "cell")
                QTest::keyClick(listView->tableView(), Qt::Key_Return);
            else if (place == "tab")
                QTest::keyClick(listView->tableView(), Qt::Key_Return, Qt::ControlModifier);
            else
                QTest::keyClick(listView->tableView(), Qt::Key_Return, Qt::AltModifier);
        }
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(before, QString()), change == "destroyed" ? -1 : 0);
    } else {
        m_win->gui->onOpenNote(before);
    }
    if (change == "destroyed") {
        QCOMPARE(m_dialogs->warnings, warnings + 1);
        QCOMPARE(centre->currentWidget(), inFront);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(widget);
            QVERIFY(!window || !window->isVisible() || !window->getNote() || window->getNote()->getUid() != packing);
        }
        return;
    }
    QTRY_VERIFY((frame = packingEditor(place)) != nullptr);
    QCOMPARE(frame->getNote(), now);
    QCOMPARE(m_dialogs->warnings, warnings);
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    if (change == "trashed") {
        // In the trash, as the store has it: not a live note.
        QVERIFY(frame->getNote()->getNoteflag() & 1);
    } else {
        QCOMPARE(frame->getNote()->getName(), title);
        QCOMPARE(frame->tabTitle(), title);
        QCOMPARE(frame->getNote()->getStyle(QStringLiteral("znote_preview_style")), colour);
        QTRY_VERIFY2(frame->getEditor()->htmlDigestString().contains(QLatin1String("Sunscreen")),
                     qPrintable(frame->getEditor()->htmlDigestString()));
    }
    if (place == "window") {
        auto* window = qobject_cast<ZNoteEditor*>(frame->window());
        QVERIFY(window);
        QCOMPARE(window->getNote(), now);
        QCOMPARE(qvariant_cast<ZNoteCategory*>(window->categoryButton()->userData),
                 store->loadCategory(now->getCategoryId(), false));
        window->close();
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->closeCenterTab(now), 0);
    }
}

// The user opens "Packing list" from the list in its cell, a tab or a
// window of its own just as a round brings in the other copy's change to it,
// before the list has taken the store's notes of now: the editor opens on
// the store's note, with the other copy's title, colour and text.
void TestZCatalogSync::editorOpenedAsRoundLands_data()
{
    QTest::addColumn<QString>("place");
    for (const char* place : {"cell", "tab", "window"})
        QTest::newRow(place) << place;
}

void TestZCatalogSync::editorOpenedAsRoundLands()
{
    QFETCH(QString, place);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    setUpTwoNotes(true);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    const QString packing = m_packingUid;
    ZNoteListView* list = m_win->gui->noteListView();
    const QString title = QStringLiteral("Packing list for Oslo");
    const QString colour = QStringLiteral("background-color :#ffcc00");
    otherCopyChangesPacking(title, colour, QStringLiteral("Sunscreen"));
    if (QTest::currentTestFailed())
        return;

    QPointer<ZNote> listed = store->loadNote(packing);
    bool opened = false;
    QMetaObject::Connection landing = connect(store, &ZNoteStore::categoriesReloaded, this, [&] {
        if (opened)
            return;
        opened = true;
        // The list still holds the object it was handed.
        const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, packing);
        QVERIFY(!found.isEmpty());
        QCOMPARE(list->noteModel()->noteAt(found.first()), listed.data());
        const QModelIndex cell = list->proxyModel()->mapFromSource(found.first());
        list->tableView()->setCurrentIndex(cell);
        if (place == "cell")
            list->cellDelegate()->onOpenEditor(cell);
        else if (place == "tab")
            list->onOpenNoteAction();
        else
            list->onOpenNoteWinAction();
    });
    const auto disconnectLanding = qScopeGuard([&] { disconnect(landing); });
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(opened && store->loadNote(packing)->getName() == title, 15000);
        QVERIFY(m_copies->settle(store));
    }
    ZNoteCellEditor* frame = nullptr;
    QTRY_VERIFY((frame = packingEditor(place)) != nullptr);
    ZNote* now = store->loadNote(packing);
    QVERIFY(now != listed.data());
    QCOMPARE(frame->getNote(), now);
    QCOMPARE(frame->getNote()->getName(), title);
    QCOMPARE(frame->getNote()->getStyle(QStringLiteral("znote_preview_style")), colour);
    QTRY_VERIFY2(frame->getEditor()->htmlDigestString().contains(QLatin1String("Sunscreen")),
                 qPrintable(frame->getEditor()->htmlDigestString()));
    if (place == "window")
        frame->window()->close();
    else if (place == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(now), 0);
}

// A note window open on "Packing list" and the tag strip of the property
// panel showing it, while the other copy renames the note, moves it to
// Projects and tags it "Oslo": after the round both hold the store's note of
// now; the window's category button names Projects and holds the store's
// category, the strip shows the new tag.
void TestZCatalogSync::panelsFollowRound()
{
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    setUpTwoNotes(true);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    ZNoteStore* other = m_copies->b();
    const QString packing = m_packingUid;
    const auto projectsIn = [](ZNoteStore* s) -> ZNoteCategory* {
        for (ZNoteCategory* category : s->fetchCategoryByType(0)) {
            if (category->getName() == QLatin1String("Projects"))
                return category;
        }
        return nullptr;
    };
    QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(store->loadNote(packing));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->categoryButton()->text().contains(QLatin1String("Home")));
    ZTagEditor strip;
    strip.onNoteChanged(store->loadNote(packing));
    QVERIFY(strip.buttons().isEmpty());

    ZNote* theirs = other->loadNote(packing);
    QVERIFY(theirs && projectsIn(other));
    theirs->setName(QStringLiteral("Packing list for Oslo"));
    QVERIFY(theirs->saveNote());
    QVERIFY(other->chooseNoteCategory(theirs, projectsIn(other)));
    ZNoteTag* oslo = m_copies->addTag(other, QStringLiteral("Oslo"));
    QVERIFY(oslo && other->tagNote(theirs, oslo));
    QVERIFY(m_copies->sync(other));
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(store->loadNote(packing)->getName() == QLatin1String("Packing list for Oslo"), 15000);
        QVERIFY(m_copies->settle(store));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNote* now = store->loadNote(packing);
    QVERIFY(window);
    QTRY_COMPARE(window->getNote(), now);
    QCOMPARE(window->frame()->getNote(), now);
    QTRY_VERIFY2(window->categoryButton()->text().contains(QLatin1String("Projects")),
                 qPrintable(window->categoryButton()->text()));
    QCOMPARE(qvariant_cast<ZNoteCategory*>(window->categoryButton()->userData), projectsIn(store));
    QTRY_COMPARE(strip.note(), now);
    QTRY_COMPARE(strip.buttons().size(), 1);
    QVERIFY2(strip.buttons().first()->text().contains(QLatin1String("Oslo")),
             qPrintable(strip.buttons().first()->text()));
    window->close();
}

// A step that swaps the store's database (a full version the round takes,
// Force Download, a switch to a snapshot, Back) closes the editor the user
// types in and opens it again where it was, with the keyboard, also when the
// step fails before the swap: the store keeps its database then. What is
// typed while the editor is closed goes into it, in order, once it is open
// again, or, when its note is gone after the swap, into nothing: the user is
// told. It opens again only once the road has put back over the version the
// changes made since (the patches after it, the changes kept here): a note
// made since opens again, and a note edited since shows its text as it is
// now, with no version kept beside it. The dialog of the previews made after
// a full version comes up by itself: it takes no keyboard from the editor,
// and nothing waits for it.
void TestZCatalogSync::editorBackAfterSwap_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("outcome");
    for (const char* place : {"cell", "tab", "window"}) {
        for (const char* road : {"Sync All", "automatic sync", "Force Download"}) {
            for (const char* outcome : {"swapped", "failed"})
                QTest::addRow("%s, %s, %s", road, place, outcome) << road << place << outcome;
        }
        for (const char* road : {"snapshot", "Back"})
            QTest::addRow("%s, %s, failed", road, place) << road << place << "failed";
        QTest::addRow("snapshot, %s, swapped", place) << "snapshot" << place << "swapped";
        QTest::addRow("Sync All, %s, note gone", place) << "Sync All" << place << "note gone";
        // A note made since the cloud's last full version: the version
        // does not hold it; the patch after it does (sent) or the changes
        // kept here do (not sent yet).
        for (const char* made : {"note made since, sent", "note made since, not sent"})
            QTest::addRow("Force Download, %s, %s", place, made) << "Force Download" << place << made;
        // The changes kept here cannot go back over the version (the disk
        // is full then): the note is not gone, they wait for the next sync.
        QTest::addRow("Force Download, %s, note made since, not put back", place)
            << "Force Download" << place << "note made since, not put back";
        QTest::addRow("Force Download, %s, plain note typed since", place)
            << "Force Download" << place << "plain note typed since";
        // While the editor is closed: previews come up by themselves (they
        // take no keyboard), the user opens a dialog (it keeps the keyboard
        // until it closes), or goes to another program (which keeps it).
        for (const char* meanwhile : {"previews meanwhile", "dialog meanwhile", "another program meanwhile"})
            QTest::addRow("Force Download, %s, %s", place, meanwhile) << "Force Download" << place << meanwhile;
    }
    // A cell of a tag's list: the list shows the category again once the
    // swap is over, without the note; its editor opens in a tab.
    for (const char* outcome : {"swapped", "failed"})
        QTest::addRow("Force Download, cell of a tag's list, %s", outcome) << "Force Download" << "tag cell" << outcome;
}

void TestZCatalogSync::editorBackAfterSwap()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(QString, outcome);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    ZNoteStoreCStorage* cs = store->cloudStorage();
    const bool swaps = outcome != "failed";
    const bool snapshots = road == "snapshot" || road == "Back";
    // Changes made since the cloud's last full version, which it does not
    // hold: a note made since (sent in a patch after it, or not sent yet),
    // or a plain text note typed in (its text in its row) and not sent.
    const bool madeSince = outcome.startsWith(QLatin1String("note made since"));
    const bool plain = outcome.contains(QLatin1String("plain"));
    const bool since = madeSince || plain;
    const bool notPutBack = outcome.endsWith(QLatin1String("not put back"));
    // Not listed until it is back, the note opens in a tab in place of its
    // cell.
    const QString shownIn = (notPutBack && place == "cell") || place == "tag cell" ? QStringLiteral("tab") : place;
    setUpTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    if (since) {
        // The cloud's full version and a patch after it, so that the road
        // waits on the cloud for it after the swap (not where the changes
        // fail to go back: the disk fills up at their first write).
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(copies.settle(store));
        if (!notPutBack) {
            QVERIFY(copies.editNote(store, m_groceriesUid, plain ? QStringLiteral("Bread\nMilk")
                                                                 : QStringLiteral("<p>Bread</p><p>Milk</p>")));
            QVERIFY(copies.sync(store));
        }
    }
    if (madeSince) {
        ZNote* made = ZSyncScenario::addNote(store, QStringLiteral("Trip plan"), QStringLiteral("<p>Tickets</p>"),
                                             store->loadCategory(m_homeUid, false));
        QVERIFY(made);
        m_packingUid = made->getUid();
        // Listed, and opened in its cell: a note the store adds opens no
        // editor by itself.
        ZNoteListView* madeList = m_win->gui->noteListView();
        ZNoteCellDelegate* cells = madeList->cellDelegate();
        QTRY_COMPARE(madeList->modelData().size(), 3);
        const QModelIndexList found = madeList->noteModel()->findMatchItem(ZUidRole, m_packingUid);
        QVERIFY(!found.isEmpty());
        const QModelIndex madeCell = madeList->proxyModel()->mapFromSource(found.first());
        madeList->tableView()->setCurrentIndex(madeCell);
        cells->onOpenEditor(madeCell);
        QTRY_VERIFY(cells->editedNote() && cells->editedNote()->getUid() == m_packingUid);
        if (place != "cell")
            cells->commitAndCloseEditor();
        if (outcome.endsWith(QLatin1String(", sent")))
            QVERIFY(copies.sync(store));
    }
    const QString packing = m_packingUid;

    // A snapshot of the store as it is; for Back, the store shows it.
    QString snapshot;
    if (snapshots) {
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(copies.settle(store));
        QCOMPARE(cs->addSnapshot(), 0);
        QVERIFY(copies.settle(store));
        snapshot = cs->listSnapshot().value(0);
        QVERIFY(!snapshot.isEmpty());
        if (road == "snapshot" && swaps) {
            // A change sent since: the snapshot's text of that note comes
            // down with it, and the previews are made again.
            QVERIFY(copies.editNote(store, m_groceriesUid, QStringLiteral("<p>Bread</p><p>Butter</p>")));
            QVERIFY(copies.sync(store));
        }
        if (road == "Back") {
            QVERIFY(ZStoreEditors::release(store, nullptr));
            QCOMPARE(cs->switch2Snapshot(snapshot), 0);
            QVERIFY(copies.settle(store));
            QTRY_COMPARE(m_win->gui->noteListView()->modelData().size(), 2);
        }
    }

    openPackingAndType(place, plain);
    if (QTest::currentTestFailed())
        return;
    QPointer<ZNoteCellEditor> frame = packingEditor(place);
    // Written, and in the cloud's versions too, so that a version that
    // comes down holds it. Typed since the full version, it stays unsaved:
    // the road writes it, and it comes back with the changes kept here.
    if (!since)
        QVERIFY(frame->saveData());
    if (!snapshots && !since)
        QVERIFY(copies.sync(store));

    // A full version in the cloud: this copy's own for Force Download, the
    // other copy's (the note in its trash or not) for a round.
    if (since) {
        // Made already, without the note.
    } else if (road == "Force Download") {
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(copies.settle(store));
    } else if (road == "Sync All" || road == "automatic sync") {
        QVERIFY(copies.sync(other));
        if (outcome == "note gone")
            QVERIFY(other->deleteNote(packing));
        QCOMPARE(other->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(copies.settle(other));
    }
    // Failing, the full versions do not come down.
    if (!swaps && road == "snapshot") {
        m_forThis->addFailingPath(cs->folder + QStringLiteral("/snapshots/") + snapshot);
    } else if (!swaps) {
        const QDir revisions(m_forThis->localPath(cs->folder + QStringLiteral("/revisions")));
        const QStringList full = revisions.entryList({QStringLiteral("*.zip")}, QDir::Files)
                                     .filter(QRegularExpression(QStringLiteral("^\\d+\\.zip$")));
        QVERIFY(!full.isEmpty());
        for (const QString& name : full)
            m_forThis->addFailingPath(cs->folder + QStringLiteral("/revisions/") + name);
    }
    // The previews dialog made after a full version stays up, its work held
    // back until the test is done with it.
    m_dialogs->keepShown = true;
    ZThumbnailDialog::setStartDelay(60000);
    const auto previewsStart = qScopeGuard([] { ZThumbnailDialog::setStartDelay(300); });

    // While the editor is closed, the user types on at the keyboard, where
    // the window system has it: with no window of ours (the note's window
    // went), in another program. Every request to the cloud takes a moment,
    // as over a network.
    m_forThis->setDelay(2);
    bool typedDuring = false;
    QPointer<QDialog> userDialog;
    QTimer typing;
    typing.setInterval(0);
    connect(&typing, &QTimer::timeout, this, [&] {
        if (typedDuring || packingEditor(place))
            return;
        typedDuring = true;
        QWidget* keyboard = QApplication::activeWindow();
        // (The desktop gives a tip no keyboard.)
        if (qobject_cast<ZTipsWidget*>(keyboard)) {
            keyboard = m_win->host;
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                keyboard->windowHandle());
        }
        if (keyboard)
            typeAtKeyboard(keyboard, QStringLiteral("duringswap"));
        if (outcome == "previews meanwhile") {
            ZThumbnailDialog::showUnasked(store, m_win->host);
        } else if (outcome == "dialog meanwhile") {
            userDialog = new QDialog(m_win->host);
            userDialog->setAttribute(Qt::WA_DeleteOnClose);
            auto* field = new QLineEdit(userDialog);
            userDialog->setFocusProxy(field);
            userDialog->show();
            userDialog->activateWindow();
        } else if (outcome == "another program meanwhile") {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
        }
    });
    typing.start();
    QSignalSpy swapped(store, &ZNoteStore::dbSwapped);
    QSignalSpy notKept(ZNewNoteTyping::instance(), &ZNewNoteTyping::typingNotKept);
    // The disk fills up as the database is put in place: the changes kept
    // here fail to go back over it.
    QMetaObject::Connection fills;
    if (notPutBack) {
        const QString root = store->getStoreRootPath();
        fills = connect(store, &ZNoteStore::dbSwapped, this, [root, &fills]() {
            disconnect(fills);
            DiskFullSeam::armAt(root, QStringLiteral("index.zns-wal"), 0, 0, 1);
        });
    }
    const auto room = qScopeGuard([&fills] {
        disconnect(fills);
        DiskFullSeam::disarm();
    });

    Rounds rounds(m_win->host);
    if (road == "Sync All" || road == "automatic sync") {
        QVERIFY(rounds.start(road));
    } else if (road == "Force Download") {
        QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), store);
        QVERIFY(rounds.manager());
        rounds.manager()->actDownloadForce->trigger();
    } else {
        // As the snapshot dialog runs them.
        QVERIFY(ZStoreEditors::release(store, nullptr));
        if (road == "snapshot")
            cs->switch2Snapshot(snapshot);
        else
            cs->back2Current();
    }
    QTRY_VERIFY_WITH_TIMEOUT(typedDuring, 15000);
    QVERIFY(copies.settle(store));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    typing.stop();
    m_forThis->setDelay(0);

    if (outcome == "note gone") {
        // In the trash after the swap: no editor opens on it, and what was
        // typed for it reaches nothing else; the user is told.
        QTRY_COMPARE(notKept.count(), 1);
        QCOMPARE(notKept.first().first().toInt(), int(QStringLiteral("duringswap").size()));
        QVERIFY(!packingEditor(place));
        QCOMPARE(store->loadNote(packing)->getNoteflag() & 1, 1);
        QCOMPARE(m_win->gui->getCurrCategory()->getUid(), m_homeUid);
        for (ZNote* note : store->fetchNoteList())
            QVERIFY2(!note->getContent(true).contains(QLatin1String("duringswap")), qPrintable(note->getName()));
        return;
    }
    if (notPutBack) {
        QVERIFY(DiskFullSeam::refused() > 0);
        DiskFullSeam::disarm();
        QVERIFY(!store->hasNoteRow(packing));
    }
    // Swapped or not as the step went; the editor is where it was.
    QCOMPARE(swapped.count() > 0, swaps);
    QTRY_VERIFY_WITH_TIMEOUT(packingEditor(shownIn), 15000);
    frame = packingEditor(shownIn);
    QWidget* inner = frame->getEditor()->getEditor();
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    // The previews dialog comes up by itself once the archives are in (plain
    // text notes have none to fetch: no previews are made). It stays out of
    // the way: no window waits for it, and the keyboard stays the editor's.
    QPointer<ZThumbnailDialog> previews;
    const auto previewsShown = [&previews]() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<ZThumbnailDialog*>(window);
            if (shown && shown->isVisible())
                previews = shown;
        }
        return bool(previews);
    };
    if (swaps && !plain) {
        QTRY_VERIFY_WITH_TIMEOUT(previewsShown(), 15000);
        QVERIFY(!previews->isModal());
        QVERIFY(!QApplication::activeModalWidget());
    }
    if (outcome == "dialog meanwhile") {
        // The dialog keeps the keyboard: what is typed goes into it. Closed,
        // it gives the keyboard back to the editor.
        QVERIFY(userDialog);
        QTRY_COMPARE(QApplication::activeWindow(), userDialog.data());
        typeAtKeyboard(userDialog, QStringLiteral("indialog"));
        QCOMPARE(userDialog->findChild<QLineEdit*>()->text(), QStringLiteral("indialog"));
        userDialog->close();
    } else if (outcome == "another program meanwhile") {
        // The other program keeps the keyboard, whatever came up meanwhile;
        // the user comes back to the editor's window.
        QWidget* active = QApplication::activeWindow();
        QVERIFY2(!active || qobject_cast<ZTipsWidget*>(active), active ? active->metaObject()->className() : "");
        frame->window()->activateWindow();
    }
    // The keyboard is the editor's again.
    QTRY_VERIFY(frame->window()->isActiveWindow());
    QTRY_COMPARE(frame->window()->focusWidget(), inner);
    QCOMPARE(bool(previews && previews->isVisible()), swaps && !plain);
    typeAtKeyboard(QApplication::activeWindow(), QStringLiteral("secondline"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("secondline")));
    // Closed, it leaves the keyboard where it is.
    if (previews)
        previews->close();
    QTRY_VERIFY(!previews || !previews->isVisible());
    QTRY_VERIFY(frame->window()->isActiveWindow());
    typeAtKeyboard(QApplication::activeWindow(), QStringLiteral("thirdline"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("thirdline")));
    if (shownIn == "cell")
        QCOMPARE(m_win->gui->noteListView()->cellDelegate()->editedNote(), frame->getNote());
    else if (shownIn == "tab")
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), frame.data());
    if (notPutBack) {
        // Nothing is stored in the note's place while the changes kept for
        // it wait: what was typed stays in the editor, which says so. The
        // next sync puts the note back, and the editor saves into it.
        QVERIFY(!frame->saveData());
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(!store->hasNoteRow(packing));
        QVERIFY2(frame->lastError().contains(QLatin1String("next sync")), qPrintable(frame->lastError()));
        // (The store read its storages again from a profile that has none.)
        store->cloudStorage()->storages = {m_forThis.data()};
        QVERIFY(copies.sync(store));
        QTRY_VERIFY(store->hasNoteRow(packing));
        QTRY_COMPARE(packingEditor(shownIn), frame.data());
        QCOMPARE(frame->getNote(), store->loadNote(packing));
        QVERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("firstlineduringswapsecondlinethirdline")));
    }
    QVERIFY(frame->saveData());
    const QString stored = store->loadNote(packing)->getContent(true);
    QVERIFY2(stored.contains(QLatin1String("firstlineduringswapsecondlinethirdline")), qPrintable(stored));
    QVERIFY2(!stored.contains(QLatin1String("indialog")), qPrintable(stored));
    QCOMPARE(notKept.count(), 0);
    // Only this copy changed the note: no version of it went beside it.
    for (ZNote* note : store->fetchNoteList(store->loadCategory(m_homeUid, false)))
        QVERIFY2(!note->getName().contains(QLatin1String("conflicting")), qPrintable(note->getName()));
    if (shownIn == "window")
        frame->window()->close();
    else if (shownIn == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(store->loadNote(packing)), 0);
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
