// The category tree's store operations (new, load, unload, backup, property,
// snapshots), its reaction to a loaded store, the refusal of a delete, the
// memory of expanded rows and the floating scroll button.
#include "catalogfixture.h"
#include "fakemaingui.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zexactvariant.h"
#include "zguiclock.h"
#include "zitemroles.h"
#include "zlogcapture.h"
#include "znotecatalogtreemodel.h"
#include "zscrollbtn.h"
#include "zscrollthumbgeometry.h"
#include "zstoredialogs.h"
#include "ztabmetadata.h"
#include "zthumbnaildialog.h"
#include "ztreeview.h"
#include "zunloadedstores.h"

#include <QAction>
#include <QImage>
#include <QInputDialog>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolTip>
#include <QtTest>

#include <sys/stat.h>

using namespace CatalogFixture;

// A new-store wizard as the store dialogs provide it: it announces the
// database file of the store it made.
class FakeWizard : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
signals:
    // Tests emit this from outside the class, through the dialog pointer they are handed, to play
    // the moment at which a real wizard reports its store.
    void finishInitStore(const QString& path);
};

class TestZCatalogViewStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void unloadAsksFirst_data();
    void unloadAsksFirst();
    void unloadedStoreStaysReachable();
    void unloadedListSizeBounded();
    void deleteRefusalSaysWhy_data();
    void deleteRefusalSaysWhy();
    void loadThroughChooser_data();
    void loadThroughChooser();
    void addStorePostAction_data();
    void addStorePostAction();
    void newStoreThroughWizard();
    void storeLoadedMakesMissingPreviews_data();
    void storeLoadedMakesMissingPreviews();
    void backupThroughFolderChooser();
    void backupRefusedRoads_data();
    void backupRefusedRoads();
    void backupTellsWhatWasLeftOut();
    void backupFolderWholeOnHover();
    void propertyAndSnapshot();
    void expansionRoundTrip();
    void expansionFirstStartAndAllCollapsed();
    void scrollButtonGeometry_data();
    void scrollButtonGeometry();
    void scrollButtonShowsAndHides();

private:
    void select(ZNoteCategory* category);
    static ZNoteStore* openStoreAt(const QString& file);
    void rebuildView();
    void clearTreeSettings();

    // One folder serves the whole run, so whatever a test creates in it needs a name of its own;
    // m_count supplies the suffix.
    QTemporaryDir m_dir;
    // The session keeps the open stores. A test that unloads or closes this one must take its path
    // beforehand.
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_root = nullptr;
    ZNoteCategory* m_work = nullptr;
    ZNoteCategory* m_plans = nullptr;
    // Replaced by rebuildView(), so pointers taken from the view, such as its tree or model, end
    // with it and must be fetched again.
    ZCatalogView* m_view = nullptr;
    FakeMainGui* m_gui = nullptr;
    // Holds the answers the next dialogs give (warningAnswer, openFile, folder, answer) and
    // records what was asked (warnings, captions, lastDir, dialogRuns).
    Dialogs* m_dialogs = nullptr;
    // Goes up once per init(), so once per data row; the first row works with Store1, and names
    // such as Other1 or Made1 follow the same number.
    int m_count = 0;
    // The time the GUI clock reports, in milliseconds. It stands still unless a test adds to it,
    // which makes the scroll button's delay testable without waiting.
    qint64 m_now = 1000000;
};

void TestZCatalogViewStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
    // The lambda reads m_now on every call, so a test moves time just by changing the field. It
    // holds this object's address and therefore has to be taken out again in cleanupTestCase().
    ZGuiClock::setSource([this] { return m_now; });
}

void TestZCatalogViewStore::cleanupTestCase()
{
    ZGuiClock::setSource(nullptr);
    closeAllStores();
}

// Qt Test calls this before every test function and again before every data row, so rows don't see
// each other's stores, settings or recorded dialogs.
void TestZCatalogViewStore::init()
{
    // The library's own dialogs register themselves when it loads; each test
    // starts without them and installs the stand-ins it needs.
    ZStoreDialogs::setWizardMaker(nullptr);
    // With no makers installed the first view is built in the state where the wizard, property and
    // snapshot entries are unavailable; tests that need them install a maker and call
    // rebuildView().
    ZStoreDialogs::setPropertyPageMaker(nullptr);
    ZStoreDialogs::setSnapshotMaker(nullptr);
    clearTreeSettings();
    m_dialogs = new Dialogs;
    m_store = openNewStore(m_dir, QStringLiteral("Store%1").arg(++m_count));
    QVERIFY(m_store);
    // The first start of the tree makes the default store's root current, which
    // expansionFirstStartAndAllCollapsed() relies on.
    ZNoteSession::getInstance()->setDefaultStore(m_store);
    m_root = m_store->getRootCategory();
    m_work = addCategory(m_store, m_root, QStringLiteral("Work"));
    m_plans = addCategory(m_store, m_work, QStringLiteral("Plans"));
    QVERIFY(m_work && m_plans);
    m_gui = new FakeMainGui;
    // Lets a load request really open the store, so that tests can look it up afterwards with
    // openStoreAt().
    m_gui->openStores = true;
    rebuildView();
}

// The order matters: the view goes first because it was given m_gui and shows the stores'
// categories, and the stores are closed last.
void TestZCatalogViewStore::cleanup()
{
    delete m_view;
    // rebuildView() deletes whatever m_view points to, so a stale pointer here would be deleted a
    // second time by the next init().
    m_view = nullptr;
    delete m_gui;
    delete m_dialogs;
    // Makers installed by a test may capture its local variables by reference; they must not
    // outlast the test.
    ZStoreDialogs::setWizardMaker(nullptr);
    ZStoreDialogs::setPropertyPageMaker(nullptr);
    ZStoreDialogs::setSnapshotMaker(nullptr);
    closeAllStores();
}

// Also serves as a restart of the program: the new view knows nothing of the old one and has only
// the stores and the settings file to go by.
void TestZCatalogViewStore::rebuildView()
{
    // On the first call of a test the pointer is null, and deleting null does nothing.
    delete m_view;
    m_view = new ZCatalogView;
    m_view->setMainGui(m_gui);
    // The width of 300 is what the scroll button test counts its positions from.
    m_view->resize(300, 400);
    m_view->show();
    // Layout and visibility checks need a window that is really on screen. A failure here marks
    // the test as failed but returns only from this helper, not from its caller.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

// Looks the store up by exact comparison of the file path, so the caller must pass the path as
// getStoreFileFullName() gave it. Null means that no open store has this file.
ZNoteStore* TestZCatalogViewStore::openStoreAt(const QString& file)
{
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        if (store->getStoreFileFullName() == file)
            return store;
    }
    return nullptr;
}

// Removing a group name removes every key below it. Without this a row expanded or a store
// unloaded by one test would show up in the next.
void TestZCatalogViewStore::clearTreeSettings()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.remove(QStringLiteral("CatalogTreeView"));
    settings.remove(QStringLiteral("UnloadedStores"));
}

void TestZCatalogViewStore::select(ZNoteCategory* category)
{
    // The row is found through the model, so a category added straight to the store needs a
    // reload() of the model before it can be selected.
    const QModelIndex index = m_view->findItemById(category->getUid());
    QVERIFY(index.isValid());
    // Sets the current row and the selection together; the store operations under test are
    // expected to work on the store this row belongs to.
    m_view->treeView()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Ctrl+U and File > UnLoad ask, naming the store and saying that its files
// stay; only a yes closes it.
void TestZCatalogViewStore::unloadAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("no keeps the store") << int(QMessageBox::No) << false;
    QTest::newRow("yes unloads") << int(QMessageBox::Yes) << true;
}

void TestZCatalogViewStore::unloadAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    // Markup and an ampersand in the name check that the question shows it letter for letter,
    // neither escaped nor read as formatting.
    m_root->setName(QStringLiteral("Projects <b>&</b>"));
    select(m_work);
    m_dialogs->warningAnswer = QMessageBox::StandardButton(answer);

    // Going through the action rather than the slot also checks that the menu entry is connected.
    m_view->action(QStringLiteral("actUnLoadStore"))->trigger();

    QCOMPARE(m_dialogs->warnings.size(), 1);
    const QString text = m_dialogs->warnings.first();
    QVERIFY2(text.contains(QStringLiteral("\"Projects <b>&</b>\"")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(m_store->getStoreRootPath())), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("stay on disk")), qPrintable(text));
    // Both rows share these checks: after No the store is still in the session and the list of
    // unloaded stores is empty, after Yes it is the other way round.
    QCOMPARE(ZNoteSession::getInstance()->storeList.contains(m_store), !closed);
    QCOMPARE(ZUnloadedStores::list().size(), closed ? 1 : 0);
    // The closed store's root row leaves the tree.
    QCOMPARE(m_view->findItemById(m_work->getUid()).isValid(), !closed);
    // With no store left nothing is current; the closed store is not asked.
    if (closed) {
        // init() opened just one store, so unloading it must leave the session empty.
        QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
        QVERIFY(!m_view->getCurrCategory());
    }
}

// After an unload the store is kept where Load NoteStore finds it, and
// loading it again takes it off that list.
void TestZCatalogViewStore::unloadedStoreStaysReachable()
{
    // Taken before the unload, because the store object can't be asked for its path once it is
    // closed.
    const QString file = m_store->getStoreFileFullName();
    select(m_work);
    m_dialogs->warningAnswer = QMessageBox::Yes;
    m_view->onUnLoadStoreAction();
    QCOMPARE(ZUnloadedStores::list(), QStringList{file});
    // The folder of the store unloaded last is where the file chooser opens next, as the check of
    // lastDir below shows.
    QCOMPARE(ZUnloadedStores::lastFolder(), QFileInfo(file).absolutePath());
    QVERIFY(QFile::exists(file));

    // The next run of the program sees it too.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Reads the file through a separate QSettings object. Arrays in QSettings count from 1, so the
    // first entry is stored under "1".
    QCOMPARE(settings.value(QStringLiteral("UnloadedStores/1/storefile")).toString(), file);

    m_dialogs->openFile = file;
    m_view->onLoadStoreAction();
    QCOMPARE(m_dialogs->lastDir, QFileInfo(file).absolutePath());
    QCOMPARE(m_gui->loaded, QStringList{file});
    ZNoteStore* again = openStoreAt(file);
    QVERIFY(again);
    // The test reports the finished load to the view itself; this call is what takes the store off
    // the unloaded list and opens its root row.
    m_view->onStoreLoaded(again);
    QVERIFY(ZUnloadedStores::list().isEmpty());
    QVERIFY(m_view->findItemById(again->getRootCategory()->getUid()).isValid());
    // Shown open, not as one folded row that looks empty.
    QVERIFY(m_view->treeView()->isExpanded(m_view->findItemById(again->getRootCategory()->getUid())));
}

// A list size from a hand-edited settings file is bounded: a hundred
// million entries cost one warning, and the real entries are still read.
void TestZCatalogViewStore::unloadedListSizeBounded()
{
    const QString file = m_store->getStoreFileFullName();
    {
        // The inner block ends the QSettings object, which writes its changes out before the list
        // is read below.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.remove(QStringLiteral("UnloadedStores"));
        settings.setValue(QStringLiteral("UnloadedStores/1/storefile"), file);
        // The size claims 100000000 entries while only entry 1 exists. Reading must stop at a
        // limit and still return that one entry.
        settings.setValue(QStringLiteral("UnloadedStores/size"), 100000000);
    }
    // The capture has to exist before list() is called, or the warning would be missed.
    ZLogCapture log(ZLogging::WarnLevel);
    QCOMPARE(ZUnloadedStores::list(), QStringList{file});
    QCOMPARE(ZUnloadedStores::lastFolder(), QFileInfo(file).absolutePath());
    QVERIFY2(log.has(ZLogging::WarnLevel, QStringLiteral("settings list too long")), qPrintable(log.text()));
    // Removing an entry must work on the damaged list too, and leave nothing behind.
    ZUnloadedStores::forget(file);
    QVERIFY(ZUnloadedStores::list().isEmpty());
}

void TestZCatalogViewStore::deleteRefusalSaysWhy_data()
{
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("children");
    QTest::addColumn<QString>("kind");
    // A part of the warning that must appear; an empty text means that the delete goes through
    // without a warning.
    QTest::addColumn<QString>("says");

    QTest::newRow("empty goes at once") << 0 << 0 << "" << "";
    QTest::newRow("one note") << 1 << 0 << "" << "still holds 1 note and";
    QTest::newRow("two notes") << 2 << 0 << "" << "still holds 2 notes and";
    QTest::newRow("a sub-category") << 0 << 1 << "" << "still holds 1 sub-category and";
    // Both counts above one check the plural forms together, and that the sentence joins the two
    // reasons.
    QTest::newRow("notes and sub-categories") << 3 << 2 << "" << "still holds 3 notes and 2 sub-categories";
    QTest::newRow("favourites") << 0 << 0 << "favorite" << "favourites";
    QTest::newRow("store root") << 0 << 0 << "root" << "root of a note store";
}

void TestZCatalogViewStore::deleteRefusalSaysWhy()
{
    QFETCH(int, notes);
    QFETCH(int, children);
    QFETCH(QString, kind);
    QFETCH(QString, says);

    // Made for every row; the favourites and root rows then point target at another category
    // instead.
    ZNoteCategory* target = addCategory(m_store, m_root, QStringLiteral("Target"));
    QVERIFY(target);
    for (int i = 0; i < notes; ++i)
        QVERIFY(addNote(m_store, target, QStringLiteral("note %1").arg(i)));
    for (int i = 0; i < children; ++i)
        QVERIFY(addCategory(m_store, target, QStringLiteral("child %1").arg(i)));
    if (kind == QLatin1String("favorite")) {
        QVERIFY(m_store->initFavoriteCategory());
        // The store keeps the id of its favourites category as a setting, so the category is
        // fetched by that id.
        target = m_store->loadCategory(m_store->getSetting(QStringLiteral("favorite_id")), false);
        QVERIFY(target);
    } else if (kind == QLatin1String("root")) {
        target = m_root;
    }
    // The notes and categories above went straight into the store, past the model, so select()
    // would not find the new rows without this.
    m_view->treeModel()->reload();
    select(target);
    // Copied now because the "empty goes at once" row deletes the category, and the check
    // afterwards still needs its id.
    const QString uid = target->getUid();

    m_view->onDeleteAction();

    if (says.isEmpty()) {
        QVERIFY(m_dialogs->warnings.isEmpty());
        QVERIFY(!m_view->findItemById(uid).isValid());
        return;
    }
    QCOMPARE(m_dialogs->warnings.size(), 1);
    QVERIFY2(m_dialogs->warnings.first().contains(says), qPrintable(m_dialogs->warnings.first()));
    QVERIFY2(m_dialogs->warnings.first().contains(target->getName()), qPrintable(m_dialogs->warnings.first()));
    // A refused delete must leave the row in the tree.
    QVERIFY(m_view->findItemById(uid).isValid());
}

void TestZCatalogViewStore::loadThroughChooser_data()
{
    // The words in this column stand for paths that are known only while the test runs; the empty
    // text is a chooser that was cancelled.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("loads");
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("missing file") << "missing/index.zns" << false;
    QTest::newRow("a store") << "store" << true;
}

void TestZCatalogViewStore::loadThroughChooser()
{
    QFETCH(QString, answer);
    QFETCH(bool, loads);
    if (answer == QLatin1String("missing/index.zns"))
        answer = m_dir.filePath(answer);
    if (answer == QLatin1String("store")) {
        ZNoteStore* other = openNewStore(m_dir, QStringLiteral("Other%1").arg(m_count));
        QVERIFY(other);
        answer = other->getStoreFileFullName();
        // Closed again so that the load has something to do: the file is there, but no open store
        // belongs to it.
        ZNoteSession::getInstance()->closeStore(other);
    }
    m_dialogs->openFile = answer;

    // The key goes to the tree, not to the window, so this checks that the shortcut works where
    // the focus usually is.
    QTest::keyClick(m_view->treeView(), Qt::Key_L, Qt::ControlModifier);

    QCOMPARE(m_dialogs->captions, QStringList{"Load NoteStore..."});
    // A missing file must be caught by the view: the main window is not even asked to load it.
    QCOMPARE(m_gui->loaded.size(), loads ? 1 : 0);
    if (loads)
        QVERIFY(openStoreAt(answer));
}

// After the wizard: nothing for an empty or missing path; a load, a refresh
// and, with fewer than two stores open, the whole tree expanded.
void TestZCatalogViewStore::addStorePostAction_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loadFails");
    QTest::addColumn<bool>("onlyStore");
    // Counts the requests made to the main window, not the successes, so the "load fails" row also
    // expects 1.
    QTest::addColumn<int>("loads");
    QTest::addColumn<bool>("expandedAll");

    QTest::newRow("empty path") << "" << false << true << 0 << false;
    QTest::newRow("missing file") << "missing" << false << true << 0 << false;
    // With the old store closed, the loaded one is the only store: 1 is below 2, so the tree is
    // expanded. In the next row the old store stays open, which makes 2, and the root stays
    // folded.
    QTest::newRow("first store expands all") << "new" << false << true << 1 << true;
    QTest::newRow("second store does not") << "new" << false << false << 1 << false;
    QTest::newRow("load fails") << "new" << true << false << 1 << false;
}

void TestZCatalogViewStore::addStorePostAction()
{
    QFETCH(QString, path);
    QFETCH(bool, loadFails);
    QFETCH(bool, onlyStore);
    QFETCH(int, loads);
    QFETCH(bool, expandedAll);

    if (path == QLatin1String("missing")) {
        path = m_dir.filePath(QStringLiteral("missing/index.zns"));
    } else if (path == QLatin1String("new")) {
        ZNoteStore* made = openNewStore(m_dir, QStringLiteral("Made%1").arg(m_count));
        QVERIFY(made);
        path = made->getStoreFileFullName();
        ZNoteSession::getInstance()->closeStore(made);
    }
    if (onlyStore) {
        ZNoteSession::getInstance()->closeStore(m_store);
        // Takes the closed store's rows out of the model before the view is used again.
        m_view->treeModel()->reload();
    }
    m_gui->failLoads = loadFails;

    m_view->onAddStorePostAction(path);

    QCOMPARE(m_gui->loaded.size(), loads);
    if (loads == 0)
        return;
    ZNoteStore* made = openStoreAt(path);
    // When the load failed there must be no open store for the path, and the view must have coped
    // with that without a store to show.
    QCOMPARE(bool(made), !loadFails);
    if (!made)
        return;
    const QModelIndex root = m_view->findItemById(made->getRootCategory()->getUid());
    QVERIFY(root.isValid());
    QCOMPARE(m_view->treeView()->isExpanded(root), expandedAll);
}

void TestZCatalogViewStore::newStoreThroughWizard()
{
    // Without a wizard the entry is offered greyed out and does nothing.
    QVERIFY(!m_view->action(QStringLiteral("actAddStore"))->isEnabled());
    // Calls the slot directly, past the greyed-out action, since the slot has to hold its ground
    // without a maker too.
    m_view->onAddStoreAction();
    QCOMPARE(m_dialogs->dialogRuns, 0);

    ZNoteStore* made = openNewStore(m_dir, QStringLiteral("Wizard%1").arg(m_count));
    QVERIFY(made);
    const QString path = made->getStoreFileFullName();
    // The store now exists only as files on disk, as if the wizard had just made it.
    ZNoteSession::getInstance()->closeStore(made);

    ZStoreDialogs::setWizardMaker([] { return new FakeWizard; });
    // The view from init() was built without a maker; the enabled entry is checked on a view built
    // after one was installed.
    rebuildView();
    QVERIFY(m_view->action(QStringLiteral("actAddStore"))->isEnabled());
    QString title;
    // Runs in place of the user while the dialog exists, so the title has to be copied here. The
    // cast is sound because the only maker installed returns a FakeWizard.
    m_dialogs->answer = [&](QDialog* dialog) {
        title = dialog->windowTitle();
        emit static_cast<FakeWizard*>(dialog)->finishInitStore(path);
        return int(QDialog::Accepted);
    };
    m_view->action(QStringLiteral("actAddStore"))->trigger();
    QCOMPARE(title, QStringLiteral("New NoteStore"));
    // One entry exactly: the signal and the accepted dialog together must not load the store
    // twice.
    QCOMPARE(m_gui->loaded, QStringList{path});
    QVERIFY(openStoreAt(path));
}

// The previews of a store that holds notes are made when it is loaded; an
// empty store opens no dialog.
void TestZCatalogViewStore::storeLoadedMakesMissingPreviews_data()
{
    QTest::addColumn<int>("notes");
    QTest::newRow("empty store") << 0;
    QTest::newRow("store with notes") << 2;
}

void TestZCatalogViewStore::storeLoadedMakesMissingPreviews()
{
    QFETCH(int, notes);
    for (int i = 0; i < notes; ++i)
        QVERIFY(addNote(m_store, m_work, QStringLiteral("n%1").arg(i)));
    int previews = 0;
    // Starts as true so that the check for false below can pass only if the dialog was really seen
    // and asked.
    bool regenerate = true;
    ZNoteStore* shown = nullptr;
    m_dialogs->answer = [&](QDialog* dialog) {
        // Other dialogs may pass through the same hook; only the thumbnail dialog counts.
        if (auto* thumbnails = qobject_cast<ZThumbnailDialog*>(dialog)) {
            ++previews;
            regenerate = thumbnails->regenerate();
            shown = thumbnails->store();
        }
        return int(QDialog::Accepted);
    };
    // A load that gave no store must be ignored without opening anything.
    m_view->onStoreLoaded(nullptr);
    QCOMPARE(m_dialogs->dialogRuns, 0);
    // Created after the null call, so the single reset expected below belongs to the real store
    // alone.
    QSignalSpy reset(m_view->treeModel(), &QAbstractItemModel::modelReset);

    m_view->onStoreLoaded(m_store);

    QCOMPARE(reset.count(), 1);
    QCOMPARE(previews, notes > 0 ? 1 : 0);
    if (notes > 0) {
        QVERIFY(!regenerate);
        QCOMPARE(shown, m_store);
    }
}

void TestZCatalogViewStore::backupThroughFolderChooser()
{
    select(m_work);
    // No folder is set yet, which is the chooser being cancelled: it is shown, and nothing more is
    // checked at this point.
    m_view->onBackupStoreAction();
    QCOMPARE(m_dialogs->captions, QStringList{"Backup Store to..."});

    const QString target = m_dir.filePath(QStringLiteral("backup%1").arg(m_count));
    QVERIFY(QDir().mkpath(target));
    m_dialogs->folder = target;
    QTest::keyClick(m_view->treeView(), Qt::Key_B, Qt::ControlModifier);
    // The copy goes into a folder of the store's own name below the chosen one; choosing /x for a
    // store in /home/Store gives /x/Store/index.zns.
    const QString copied = target + QLatin1Char('/') + QFileInfo(m_store->getStoreRootPath()).fileName()
                           + QStringLiteral("/index.zns");
    QVERIFY(QFile::exists(copied));
    QVERIFY(m_dialogs->warnings.isEmpty());

    // A folder inside the store itself is refused, and the user is told.
    m_dialogs->folder = m_store->getStoreRootPath() + QStringLiteral("/cache");
    // The first backup left no warning, so the count of 1 below is this refusal.
    m_view->onBackupStoreAction();
    QCOMPARE(m_dialogs->warnings.size(), 1);
    QVERIFY(m_dialogs->warnings.first().contains(QStringLiteral("could not be backed up")));
}

// The folder holding the store, a link to it, or the store folder's "..":
// the copy would go over the store itself. The user is told why and that
// nothing was written; the status line says no backup was made, and the
// store's files are as they were.
void TestZCatalogViewStore::backupRefusedRoads_data()
{
    // Three spellings of one place. A backup goes to the chosen folder plus the store folder's
    // name, so for a store in /x/Store choosing /x would write to /x/Store, the store itself.
    QTest::addColumn<QString>("road");
    QTest::newRow("folder holding the store") << "holding";
    QTest::newRow("link to that folder") << "link";
    QTest::newRow("store folder/..") << "dotdot";
}

void TestZCatalogViewStore::backupRefusedRoads()
{
    QFETCH(QString, road);
    QStatusBar bar;
    m_gui->statusBar = &bar;
    const QString root = m_store->getStoreRootPath();
    const QString holding = QFileInfo(root).path();
    if (road == QLatin1String("holding")) {
        m_dialogs->folder = holding;
    } else if (road == QLatin1String("link")) {
        m_dialogs->folder = m_dir.filePath(QStringLiteral("link%1").arg(m_count));
        // The link's path has nothing in common with the store's path as text; only resolving it
        // shows that both lead to the same folder.
        QVERIFY(QFile::link(holding, m_dialogs->folder));
    } else {
        m_dialogs->folder = root + QStringLiteral("/..");
    }
    const QString database = m_store->getStoreFileFullName();
    // Takes name, size and modification time of each file directly in the store folder, hidden
    // ones included, sorted by name so that two lists can be compared. Subfolders are not looked
    // into.
    auto files = [&]() {
        QStringList state;
        for (const QFileInfo& info : QDir(root).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            state << QStringLiteral("%1 %2 %3").arg(info.fileName()).arg(info.size()).arg(
                         info.lastModified().toMSecsSinceEpoch());
        return state;
    };
    // Choosing the category may write to the store; only the backup counts.
    select(m_work);
    QCoreApplication::processEvents();
    const QStringList before = files();
    // Makes sure that SQLite's write-ahead log is there, so the comparison covers it as well. The
    // space in the filter ends the file name, because the list has the size after it.
    QVERIFY(!before.filter(QStringLiteral("index.zns-wal ")).isEmpty());

    m_view->onBackupStoreAction();
    QCOMPARE(m_dialogs->warnings.size(), 1);
    const QString told = m_dialogs->warnings.first();
    QVERIFY2(told.contains(QStringLiteral("could not be backed up")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("the note store's own folder")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Nothing was written")), qPrintable(told));
    // The code expects the bar to hold no message at all after the refusal.
    QVERIFY(bar.currentMessage().isEmpty());
    QCOMPARE(files(), before);
    // No half-written copy may be left beside the database either.
    QVERIFY(!QFileInfo::exists(database + QStringLiteral(".partial")));
    // The bar is a local variable, so the main window must let go of it before the function ends.
    m_gui->statusBar = nullptr;
}

// A backup that leaves entries out (two pipes) says so, naming both, in a
// message and on the status line.
void TestZCatalogViewStore::backupTellsWhatWasLeftOut()
{
    QStatusBar bar;
    m_gui->statusBar = &bar;
    const QString root = m_store->getStoreRootPath();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/notes")));
    // A named pipe has no content to copy, and opening one for reading can block until something
    // writes to it, so the backup has to pass it by.
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/notes/one.pipe")).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/notes/two.pipe")).constData(), 0600), 0);
    // Unlike the other backup tests this one doesn't create the folder; the copy found below shows
    // that the backup makes it.
    m_dialogs->folder = m_dir.filePath(QStringLiteral("leftout%1").arg(m_count));

    select(m_work);
    m_view->onBackupStoreAction();
    const QString copy = m_dialogs->folder + QLatin1Char('/') + QFileInfo(root).fileName();
    QVERIFY(QFile::exists(copy + QStringLiteral("/index.zns")));
    QCOMPARE(m_dialogs->warnings.size(), 1);
    const QString told = m_dialogs->warnings.first();
    QVERIFY2(told.contains(QStringLiteral("was backed up to")), qPrintable(told));
    // Being incomplete doesn't make the backup fail: the same message says that it was made, gives
    // the count and names each pipe by its path inside the store.
    QVERIFY2(told.contains(QStringLiteral("2 entries of its folder were left out")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("notes/one.pipe")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("notes/two.pipe")), qPrintable(told));
    QVERIFY2(bar.currentMessage().contains(QStringLiteral("2 entries were left out")),
             qPrintable(bar.currentMessage()));
    QVERIFY(QFile::remove(root + QStringLiteral("/notes/one.pipe")));
    QVERIFY(QFile::remove(root + QStringLiteral("/notes/two.pipe")));
    m_gui->statusBar = nullptr;
}

void TestZCatalogViewStore::propertyAndSnapshot()
{
    select(m_work);
    // Without the pages nothing opens and the entries are greyed out.
    QVERIFY(!m_view->action(QStringLiteral("actConfigStore"))->isEnabled());
    // Both slots are called directly, since a greyed-out action would not trigger them and would
    // prove nothing about them.
    m_view->onConfigStoreAction();
    m_view->onStoreSnapshotAction();
    QVERIFY(m_gui->tabs.isEmpty());
    QCOMPARE(m_dialogs->dialogRuns, 0);

    ZNoteStore* pageStore = nullptr;
    ZNoteStore* snapshotStore = nullptr;
    // The makers write to local variables of this test, which tells which store the view passed
    // on; cleanup() removes them again.
    ZStoreDialogs::setPropertyPageMaker([&](ZNoteStore* store) {
        pageStore = store;
        return new QWidget;
    });
    ZStoreDialogs::setSnapshotMaker([&](ZNoteStore* store, QWidget* parent) {
        snapshotStore = store;
        return new QDialog(parent);
    });
    rebuildView();
    // The rebuilt view has lost the selection made at the top of the test.
    select(m_work);

    m_view->action(QStringLiteral("actConfigStore"))->trigger();
    QCOMPARE(pageStore, m_store);
    QCOMPARE(m_gui->tabs.size(), 1);
    ZTabMetaData* meta = m_gui->tabs.first();
    QCOMPARE(int(meta->getType()), 6);
    QCOMPARE(meta->getName(), QStringLiteral("NoteStore Property"));
    // The tab must carry this very store, not just some store: the pointer taken out of the
    // metadata is compared with m_store.
    QCOMPARE(zExactPointer<ZNoteStore>(meta->getMetaData()), m_store);
    // Only the page is deleted; the fake main window's list keeps its entry, which is why the next
    // tab makes the count 2.
    delete meta->getWidget();

    // Property on a store root opens the same page.
    select(m_root);
    m_view->onPropertyAction();
    QCOMPARE(m_gui->tabs.size(), 2);
    delete m_gui->tabs.last()->getWidget();

    // The dialog runs once the click that asked for it has been delivered.
    m_view->action(QStringLiteral("actStoreSnapshot"))->trigger();
    QCOMPARE(m_dialogs->dialogRuns, 0);
    QTRY_COMPARE(m_dialogs->dialogRuns, 1);
    // The store is taken from the current row, here the root, when the dialog is made.
    QCOMPARE(snapshotStore, m_store);
}

// Deep rows, a row under a collapsed parent, the current row and a password
// category survive a restart; the password category starts closed.
void TestZCatalogViewStore::expansionRoundTrip()
{
    // Builds Deep and Deeper below Plans, Hidden with Under and Leaf, and Secret with Inside. Leaf
    // and Inside are there to give Under and Secret something to open.
    ZNoteCategory* deep = addCategory(m_store, m_plans, QStringLiteral("Deep"));
    ZNoteCategory* deeper = addCategory(m_store, deep, QStringLiteral("Deeper"));
    ZNoteCategory* hidden = addCategory(m_store, m_root, QStringLiteral("Hidden"));
    ZNoteCategory* under = addCategory(m_store, hidden, QStringLiteral("Under"));
    addCategory(m_store, under, QStringLiteral("Leaf"));
    ZNoteCategory* secret = addCategory(m_store, m_root, QStringLiteral("Secret"));
    addCategory(m_store, secret, QStringLiteral("Inside"));
    QVERIFY(deeper && under && secret);
    // The category stores a hash, and the plain text "pw" is what the dialog has to be given
    // later.
    secret->setPasswd(ZNoteStore::hashPassword(QStringLiteral("pw")));
    m_view->treeModel()->reload();

    ZTreeView* tree = m_view->treeView();
    auto expand = [&](ZNoteCategory* c) { tree->expand(m_view->findItemById(c->getUid())); };
    // Opened from the top down, each parent before its child.
    expand(m_root);
    expand(m_work);
    expand(m_plans);
    expand(deep);
    expand(hidden);
    expand(under);
    // Opening a password category asks; the user gives the password.
    m_dialogs->answer = [](QDialog* dialog) {
        static_cast<QInputDialog*>(dialog)->setTextValue(QStringLiteral("pw"));
        return int(QDialog::Accepted);
    };
    expand(secret);
    QVERIFY(tree->isExpanded(m_view->findItemById(secret->getUid())));
    // Collapsing Hidden takes Under out of sight, but Under keeps its own expanded state, and that
    // state has to be saved.
    tree->collapse(m_view->findItemById(hidden->getUid()));
    select(deep);

    // Closing the window is the moment when the expanded rows and the current row are written to
    // the settings.
    m_view->onWinCloseEvent();

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QStringList saved = settings.value(QStringLiteral("CatalogTreeView/ExpandedItems")).toStringList();
    QVERIFY(saved.contains(under->getUid()));
    QVERIFY(!saved.contains(hidden->getUid()));
    // Secret is open on screen at this point and is still left out, so that the next start doesn't
    // have to ask for its password.
    QVERIFY(!saved.contains(secret->getUid()));
    QCOMPARE(settings.value(QStringLiteral("CatalogTreeView/LastItem")).toString(), deep->getUid());

    rebuildView();
    // Tied to the new view, so it has to come after rebuildView() and before the state is loaded.
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);
    // The password dialog has already run once; from zero, any further run is one caused by
    // restoring.
    m_dialogs->dialogRuns = 0;
    m_view->loadTreeViewExpandState();

    // Captures the variable tree by reference, so it follows the assignment below. Until then tree
    // still points into the deleted view and must not be used.
    auto isOpen = [&](ZNoteCategory* c) { return tree->isExpanded(m_view->findItemById(c->getUid())); };
    tree = m_view->treeView();
    QVERIFY(isOpen(m_root));
    QVERIFY(isOpen(m_work));
    QVERIFY(isOpen(m_plans));
    QVERIFY(isOpen(deep));
    QVERIFY(!isOpen(deeper));
    QVERIFY(!isOpen(hidden));
    QVERIFY(!isOpen(secret));
    // No password is asked at start.
    QCOMPARE(m_dialogs->dialogRuns, 0);
    QCOMPARE(m_view->getCurrCategory(), deep);
    // Restoring opens many rows but may announce the selection just once, or the rest of the
    // window would react several times.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<ZNoteCategory*>(), deep);
}

void TestZCatalogViewStore::expansionFirstStartAndAllCollapsed()
{
    ZNoteCategory* other = addCategory(m_store, m_root, QStringLiteral("Other"));
    QVERIFY(other);
    m_view->treeModel()->reload();
    ZTreeView* tree = m_view->treeView();

    // First start: the top level opens and the default store's root is current.
    QSignalSpy selected(m_view, &ZCatalogView::catalogSelected);
    // init() removed the saved tree settings, so this call finds nothing to restore and falls back
    // to the first-start state.
    m_view->loadTreeViewExpandState();
    QVERIFY(tree->isExpanded(m_view->findItemById(m_root->getUid())));
    // Only the root row opens; Work has a child and would show if the whole tree were expanded.
    QVERIFY(!tree->isExpanded(m_view->findItemById(m_work->getUid())));
    QCOMPARE(m_view->getCurrCategory(), m_root);
    QCOMPARE(selected.count(), 1);

    tree->expand(m_view->findItemById(m_work->getUid()));
    m_view->onWinCloseEvent();
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QStringList saved = settings.value(QStringLiteral("CatalogTreeView/ExpandedItems")).toStringList();
    // The root, opened by the first start, and Work, opened by hand.
    QCOMPARE(saved.size(), 2);

    // Leaving with everything collapsed keeps the list of the run before.
    tree->collapseAll();
    m_view->onWinCloseEvent();
    // The object has been read before; this makes it pick up what was written since.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("CatalogTreeView/ExpandedItems")).toStringList(), saved);
}

// The button's height and place over a track of 400 pixels (a view of 422
// with its 22-pixel tool bar).
void TestZCatalogViewStore::scrollButtonGeometry_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("length");
    // With a length of 52 the button can travel 400 - 52 = 348 pixels, and this distance stands
    // for the values 0 to 100.
    QTest::newRow("400 over 100") << 400 << 100 << 52;
    QTest::newRow("400 over 1000") << 400 << 1000 << 41;
    QTest::newRow("50 over 1 is clamped") << 50 << 1 << 20;
    QTest::newRow("90 over 1") << 90 << 1 << 30;
    // A maximum of 0 means that all rows fit, and length 0 stands for no button.
    QTest::newRow("nothing to scroll") << 400 << 0 << 0;
}

void TestZCatalogViewStore::scrollButtonGeometry()
{
    QFETCH(int, track);
    QFETCH(int, max);
    QFETCH(int, length);
    QCOMPARE(ZScrollThumbGeometry::length(track, max), length);
    // With a maximum below 1 there is no range to map, so the conversions are not asked.
    if (max < 1)
        return;
    // Value and place agree at both ends; a full-length button divides by nothing.
    QCOMPARE(ZScrollThumbGeometry::offsetForValue(0, track, max, length), 0);
    QCOMPARE(ZScrollThumbGeometry::offsetForValue(max, track, max, length), track - length);
    // The last argument is the value to fall back on. Passing -1 makes it visible if the fallback
    // were returned instead of the maximum.
    QCOMPARE(ZScrollThumbGeometry::valueForOffset(track - length, track, max, length, -1), max);
    // The button is as long as the track, so track - length is 0 and a place can't be turned into
    // a value; the current value 7 comes back.
    QCOMPARE(ZScrollThumbGeometry::valueForOffset(5, track, max, track, 7), 7);
}

void TestZCatalogViewStore::scrollButtonShowsAndHides()
{
    ZScrollBtn* button = m_view->scrollButton();
    QCOMPARE(button->objectName(), QStringLiteral("treeScrollBtn"));
    ZTreeView* tree = m_view->treeView();
    // The tree's own scroll bar is never drawn, but it still keeps the range and value that the
    // button reads and sets.
    QCOMPARE(tree->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A tree that fits shows no button, wherever the mouse is.
    m_view->resize(300, 422);
    m_view->onScrollBarInit();
    // At x = 295 in a view 300 wide the pointer is at the right edge, where the button would
    // appear if there were anything to scroll.
    QMouseEvent nearEdge(QEvent::MouseMove, QPointF(295, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Emitting the tree's signal directly keeps the test independent of where the real pointer is.
    emit tree->moveEvent(&nearEdge);
    QVERIFY(button->isHidden());

    // The numbers are padded to two digits, from "row 00" to "row 79"; 80 rows are far more than
    // 400 pixels can show.
    for (int i = 0; i < 80; ++i)
        QVERIFY(addCategory(m_store, m_work, QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0'))));
    m_view->treeModel()->reload();
    tree->expandAll();
    // The scroll bar's range is brought up to date by the layout, so pending events are handled
    // before the maximum is read.
    QCoreApplication::processEvents();
    const int max = tree->verticalScrollBar()->maximum();
    QVERIFY(max > 0);

    m_view->onScrollBarInit();
    QVERIFY(button->isVisible());
    QCOMPARE(button->width(), 18);
    // The track is the view's height without the tool bar: 422 - 22 = 400.
    QCOMPARE(button->height(), ZScrollThumbGeometry::length(400, max));
    QCOMPARE(button->x(), 300 - 18);
    // The tree is at value 0, so the button sits at the top of the track, just below the tool bar.
    QCOMPARE(button->y(), 22);
    // It can be seen over the rows also where the theme makes tool buttons
    // transparent: its middle is not the colour of the tree beside it.
    m_view->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: 1px solid transparent; }"));
    const QImage shot = m_view->grab().toImage();
    const QPoint middle = button->geometry().center();
    // Compares the button's middle with a point 12 pixels left of its edge at the same height, so
    // at x = 282 - 12 = 270.
    QVERIFY(shot.pixelColor(middle) != shot.pixelColor(button->x() - 12, middle.y()));
    m_view->setStyleSheet(QString());

    // Dragging it to the bottom scrolls to the end, and it stays in the track.
    m_view->onScrollBarMove(QPoint(0, 2000));
    QCOMPARE(tree->verticalScrollBar()->value(), max);
    QCOMPARE(button->y() + button->height(), 422);
    m_view->onScrollBarMove(QPoint(0, -5000));
    QCOMPARE(tree->verticalScrollBar()->value(), 0);

    // Away from the edge it hides, but only two seconds after it showed.
    QMouseEvent inside(QEvent::MouseMove, QPointF(50, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    emit tree->moveEvent(&inside);
    // The fake clock has not moved since the button was shown, so it has to stay although the
    // pointer is away.
    QVERIFY(button->isVisible());
    // 2500 ms is past the two seconds, so the same mouse move now hides the button.
    m_now += 2500;
    emit tree->moveEvent(&inside);
    QVERIFY(button->isHidden());
    emit tree->moveEvent(&nearEdge);
    QVERIFY(button->isVisible());
}

// Supplies main() with a QApplication. The test defined below it still runs, because Qt Test finds
// the tests through the class's meta-object and not by their place in the text.
QTEST_MAIN(TestZCatalogViewStore)
// The status line names the backup's folder; where the bar is too narrow
// for a deep folder, the pointer over it shows the line whole, until the
// line changes.
void TestZCatalogViewStore::backupFolderWholeOnHover()
{
    QStatusBar bar;
    // 240 pixels is narrow enough that the message about the long folder below can't fit.
    bar.resize(240, bar.sizeHint().height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    m_gui->statusBar = &bar;
    m_dialogs->folder = m_dir.filePath(QStringLiteral("a folder with a long name%1/holding another/and a third/"
                                                      "where the backups go")
                                           .arg(m_count));
    QVERIFY(QDir().mkpath(m_dialogs->folder));
    select(m_work);
    m_view->onBackupStoreAction();
    const QString target =
        QDir::toNativeSeparators(m_dialogs->folder + QLatin1Char('/') + QFileInfo(m_store->getStoreRootPath()).fileName());
    const QString line = bar.currentMessage();
    QVERIFY2(line.contains(target), qPrintable(line));
    // Guards the test itself: if the line did fit, the tool tip would prove nothing.
    QVERIFY(bar.fontMetrics().horizontalAdvance(line) > bar.width());
    // Sends the tool tip request straight to the bar, with the same point in local and in screen
    // coordinates, instead of waiting for a real pointer to rest there.
    QHelpEvent hover(QEvent::ToolTip, QPoint(20, bar.height() / 2), bar.mapToGlobal(QPoint(20, bar.height() / 2)));
    QApplication::sendEvent(&bar, &hover);
    // Waits for the tip, which has to hold the complete line and not the shortened text.
    QTRY_COMPARE(QToolTip::text(), line);
    QToolTip::hideText();
    bar.showMessage(QStringLiteral("Something else"));
    // A new message must clear the tip, or hovering would go on showing the old backup's folder.
    QCOMPARE(bar.toolTip(), QString());
    m_gui->statusBar = nullptr;
}

#include "tst_zcatalogview_store.moc"
