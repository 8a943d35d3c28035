// Window states, hot keys, exit, panels and view modes of the main window.
#include "storesfixture.h"

#include "zcatalogview.h"
#include "zdialogtheme.h"
#include "zdockfloatpanel.h"
#include "zdockpanel.h"
#include "zfakeshortcutbackend.h"
#include "zglobalshortcut.h"
#include "znotelistview.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztreeview.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

using namespace StoresFixture;

namespace {

// Counts the close events a widget receives and when the first came.
class CloseWatch : public QObject
{
public:
    // The timer starts with the watch, so create it right before the step to be measured. The
    // watch must live as long as closes are to be counted; Qt drops the filter when the watch is
    // destroyed.
    explicit CloseWatch(QWidget* widget) { widget->installEventFilter(this); timer.start(); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The counter goes up only for close events, because && skips the right side for others.
        // The old value is compared, so with two closes closes ends at 2 and firstAfterMs keeps
        // the time of the first.
        if (event->type() == QEvent::Close && closes++ == 0)
            firstAfterMs = timer.elapsed();
        // False passes the event on, so the watched widget still closes as usual.
        return false;
    }
    int closes = 0;
    // Stays -1 until a close arrives, so a check for a least delay also fails when no close came
    // at all.
    qint64 firstAfterMs = -1;
    QElapsedTimer timer;
};

// Looks only through the actions added to the host itself, not those of its child widgets, and
// gives the first with that object name. Null means there is none, so check before triggering.
QAction* windowAction(QMainWindow* host, const QString& name)
{
    for (QAction* action : host->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// Reads through a new QSettings on each call. A key that was never written gives an invalid
// QVariant, which reads as 0, false or the point (0, 0) after conversion, so an absent flag looks
// like false.
QVariant mainWindowKey(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("MainWindow/") + key);
}

} // namespace

// Each test first writes the settings it needs, then calls makeWindow, then acts on the window.
// The folder, the dialogs and the key backend serve the whole run, while the window, the settings
// file and the open stores last for one test row.
class TestZWindowStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showHide_data();
    void showHide();
    void maximiseTwiceRestores();
    void broughtForwardStaysMaximised_data();
    void broughtForwardStaysMaximised();
    void exitWhileMaximisedWritesGeometry();
    void appMessage_data();
    void appMessage();
    void exitSavesAndCloses();

    void panels_data();
    void panels();
    void floatTwiceKeepsWidth();
    void narrowLeftPanelShowsEveryTab_data();
    void narrowLeftPanelShowsEveryTab();
    void startupRestoresFloating();
    void gotoListKeepsToTheWindow();
    void remeasureTiming_data();
    void remeasureTiming();

    void hotKeys_data();
    void hotKeys();
    void hotKeyReachesItsSlot();

private:
    void makeWindow(bool tray);

    // Shared by all tests of the run, so a store file made by one test stays on disk for the next.
    // That is why each test names its store differently.
    QTemporaryDir m_dir;
    // Set by makeWindow and deleted by cleanup. It is null between tests, so cleanup also works
    // when a test stopped before making a window.
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    // The backend is handed out by address, so it must stay alive while it is set; cleanupTestCase
    // takes it back before this object goes.
    ZFakeShortcutBackend m_keys;
};

void TestZWindowStates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Sets the application folder to the temporary one, so it comes before anything that asks for
    // the settings path.
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    // Must be in place before the first window, whose start-up makes the hot keys. The tests then
    // read from m_keys what was registered and press keys through it.
    ZGlobalShortcut::setBackend(&m_keys);
}

void TestZWindowStates::cleanupTestCase()
{
    ZGlobalShortcut::setBackend(nullptr);
    delete m_dialogs;
}

void TestZWindowStates::init()
{
    // Without this, a value such as floatLeftView=true left by one row would shape the next
    // window. Settings a test wants at start-up are written after this and before makeWindow.
    QFile::remove(ZAppSettings::settingsFilePath());
}

void TestZWindowStates::cleanup()
{
    // Runs after failed tests too. The session is one object for the whole process, so a store
    // left open here would still be open in the next row.
    CatalogFixture::closeAllStores();
    delete m_win;
    m_win = nullptr;
    // Both hooks are static and outlive the window. The watch set in remeasureTiming refers to a
    // local list of that test, so after a failed check there it must not stay installed for the
    // next window.
    ZNoteMainGui::setTrayCheck(nullptr);
    ZNoteMainGui::setRemeasureWatch(nullptr);
    // Objects released with deleteLater go now, rather than in the middle of the next test when
    // its event loop first runs. The null receiver means the events of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown window whose start-up has run up to its hot keys.
void TestZWindowStates::makeWindow(bool tray)
{
    // Set before the window is made, so that start-up already gets this answer. The lambda copies
    // the flag because it is called after this function has returned.
    ZNoteMainGui::setTrayCheck([tray]() { return tray; });
    m_win = new Window;
    // A fixed size and place that should differ from the screen's free area; maximiseTwiceRestores
    // checks this before relying on it.
    m_win->host->setGeometry(60, 70, 1000, 700);
    m_win->host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
    // The pointer turns non-null only when start-up has got that far, so it is polled. The 50 ms
    // after it let the event loop handle what is still queued before the test acts.
    QTRY_VERIFY(m_win->gui->showHideHotKey());
    QTest::qWait(50);
}

// Ctrl+Q hides to the tray and shows again, the text alternating; without a
// tray it minimises and restores, the window never out of reach.
void TestZWindowStates::showHide_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("tray") << true;
    QTest::newRow("no tray") << false;
}

void TestZWindowStates::showHide()
{
    QFETCH(bool, tray);
    makeWindow(tray);
    QAction* toggle = windowAction(m_win->host, QStringLiteral("actShowHideMain"));
    QVERIFY(toggle);
    QCOMPARE(toggle->text(), QStringLiteral("Hide Main Window"));

    toggle->trigger();
    if (tray) {
        QVERIFY(!m_win->host->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Show Main Window"));
    } else {
        // Qt counts a minimised window as visible, so this tells minimising from hiding. The
        // minimised state is polled because the window system may report it later.
        QVERIFY(m_win->host->isVisible());
        QTRY_VERIFY(m_win->host->isMinimized());
        QCOMPARE(toggle->text(), QStringLiteral("Hide Main Window"));
    }

    toggle->trigger();
    QVERIFY(m_win->host->isVisible());
    QTRY_VERIFY(!m_win->host->isMinimized());
    QCOMPARE(toggle->text(), QStringLiteral("Hide Main Window"));
}

void TestZWindowStates::maximiseTwiceRestores()
{
    makeWindow(false);
    const QRect before = m_win->host->geometry();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // If the two were equal, the checks below would pass even if the action did nothing.
    QVERIFY(before != area);
    m_win->gui->onMainMaxMinAction();
    // Compared without waiting, so the action has to set the geometry before it returns. What is
    // tested is the free area of the primary screen, not the window's maximised flag.
    QCOMPARE(m_win->host->geometry(), area);
    m_win->gui->onMainMaxMinAction();
    QCOMPARE(m_win->host->geometry(), before);
}

// A window the desktop maximised stays maximised when a command brings it
// forward while it is shown.
void TestZWindowStates::broughtForwardStaysMaximised_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Ctrl+N in the category tree") << "ctrl+n";
    QTest::newRow("a second start's empty message") << "message";
}

void TestZWindowStates::broughtForwardStaysMaximised()
{
    QFETCH(QString, road);
    makeWindow(false);
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/maximised")));
    QVERIFY(store);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    // The Ctrl+N row counts the notes of this category in this store, so the current category must
    // belong to the store just loaded.
    QVERIFY(category && category->getStore() == store);
    // Sets the real maximised state of the window, which isMaximized reads. onMainMaxMinAction is
    // checked by geometry instead, so it would not do here.
    m_win->host->showMaximized();
    QTRY_VERIFY(m_win->host->isMaximized());
    QApplication::setActiveWindow(m_win->host);

    if (road == QLatin1String("ctrl+n")) {
        auto* tree = m_win->gui->catalogView()->findChild<ZTreeView*>();
        QVERIFY(tree);
        // A key sent to the tree takes the road of a user's shortcut only while the window is
        // active and the tree has the focus.
        tree->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(store->fetchNoteList(category).size(), 1);
    } else {
        m_win->gui->onMainAppMsg(QString());
    }
    QVERIFY(m_win->host->isVisible());
    QVERIFY(m_win->host->isMaximized());
    // Bringing the window forward may queue further state changes, so the state is checked once
    // more after they have been handled.
    QCoreApplication::processEvents();
    QVERIFY(m_win->host->isMaximized());
}

void TestZWindowStates::exitWhileMaximisedWritesGeometry()
{
    makeWindow(false);
    m_win->gui->onMainMaxMinAction();
    const QRect maximised = m_win->host->geometry();
    m_win->gui->onMainExitAction();
    // Read right after the call, so the values must be written before the delayed close. They are
    // those of the enlarged window, not the 1000 by 700 it started with.
    QCOMPARE(mainWindowKey(QStringLiteral("width")).toInt(), maximised.width());
    QCOMPARE(mainWindowKey(QStringLiteral("height")).toInt(), maximised.height());
    QCOMPARE(mainWindowKey(QStringLiteral("pos")).toPoint(), m_win->host->pos());
    // Waits until the exit has run its course, so that cleanup does not delete the window halfway
    // through it.
    QTRY_VERIFY(!m_win->gui);
}

// A second instance's message: a file goes to the store loading alone; an
// empty one brings the window back from the tray or from the task bar.
void TestZWindowStates::appMessage_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("store path") << "path";
    QTest::newRow("empty while hidden") << "hidden";
    QTest::newRow("empty while minimised") << "minimised";
}

void TestZWindowStates::appMessage()
{
    QFETCH(QString, state);
    // Only the hidden row needs a tray, since without one hiding turns into minimising.
    makeWindow(state == QLatin1String("hidden"));
    QString message;
    if (state == QLatin1String("path")) {
        message = makeStoreFile(m_dir.path() + QStringLiteral("/handed"));
    } else if (state == QLatin1String("hidden")) {
        m_win->gui->onHideMainGui();
        QVERIFY(!m_win->host->isVisible());
    } else {
        m_win->gui->onMinMainGui();
        QTRY_VERIFY(m_win->host->isMinimized());
    }

    m_win->gui->onMainAppMsg(message);
    QVERIFY(m_win->host->isVisible());
    QTRY_VERIFY(!m_win->host->isMinimized());
    // For a path, the list must hold that one file and no other. For an empty message the toggle
    // must read Hide again, which matters most in the hidden row, where hiding had changed it.
    if (state == QLatin1String("path"))
        QCOMPARE(openStoreFiles(), QStringList{message});
    else
        QCOMPARE(windowAction(m_win->host, QStringLiteral("actShowHideMain"))->text(),
                 QStringLiteral("Hide Main Window"));
}

// Exit writes the category tree's state, releases the hot keys and closes
// the host 300 ms later.
void TestZWindowStates::exitSavesAndCloses()
{
    makeWindow(false);
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/exit")));
    QVERIFY(store);
    ZNoteCategory* root = store->getRootCategory();
    ZNoteCategory* plans = CatalogFixture::addCategory(store, root, QStringLiteral("Plans"));
    ZNoteCategory* week = CatalogFixture::addCategory(store, plans, QStringLiteral("Week"));
    QVERIFY(week);
    ZCatalogView* catalog = m_win->gui->catalogView();
    // The categories went straight into the store, so the tree has to be refreshed before
    // findItemById can find them.
    catalog->onRefreshAction();
    QTreeView* tree = catalog->treeView();
    tree->expand(catalog->findItemById(root->getUid()));
    // Root and Plans are expanded, while Week is only selected. So the first two must appear in
    // ExpandedItems, and Week must appear in LastItem alone.
    tree->expand(catalog->findItemById(plans->getUid()));
    const QModelIndex current = catalog->findItemById(week->getUid());
    QVERIFY(current.isValid());
    tree->setCurrentIndex(current);
    // Makes sure there was something to release; otherwise the empty list after exit would prove
    // nothing.
    QVERIFY(!m_keys.registered().isEmpty());
    // Installed just before the exit, so the measured time covers the whole delay.
    CloseWatch watch(m_win->host);
    m_win->gui->onMainExitAction();
    // The window disappears at once, although its close event comes only later.
    QVERIFY(!m_win->host->isVisible());
    QTRY_VERIFY(!m_win->gui);
    QVERIFY(m_keys.registered().isEmpty());
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QStringList expanded = settings.value(QStringLiteral("CatalogTreeView/ExpandedItems")).toStringList();
    QVERIFY2(expanded.contains(root->getUid()) && expanded.contains(plans->getUid()), qPrintable(expanded.join(' ')));
    QVERIFY(!expanded.contains(week->getUid()));
    QCOMPARE(settings.value(QStringLiteral("CatalogTreeView/LastItem")).toString(), week->getUid());
    QTRY_COMPARE(watch.closes, 1);
    // The limit of 250 leaves 50 ms of slack below the expected 300, as timers are not exact. An
    // immediate close would give a value near 0 and fail.
    QVERIFY2(watch.firstAfterMs >= 250, qPrintable(QString::number(watch.firstAfterMs)));
}

// Each view key of the View menu, the keys it writes to group "MainWindow"
// and what it changes.
void TestZWindowStates::panels_data()
{
    // The actions are triggered in the order listed. Written holds only the keys a row cares
    // about; others may be written too, except in the row with an empty list, where the group must
    // stay empty.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("written");  // key=value
    QTest::newRow("F9 floats") << QStringList{"actFloatLeftPanel"} << QStringList{"floatLeftView=true"};
    QTest::newRow("F9 twice docks") << QStringList{"actFloatLeftPanel", "actFloatLeftPanel"}
                                    << QStringList{"floatLeftView=false", "focusCenterView=false"};
    QTest::newRow("F11 focus view") << QStringList{"actFocusCenterView"}
                                    << QStringList{"focusCenterView=true", "floatLeftView=true"};
    QTest::newRow("F12 after F11") << QStringList{"actFocusCenterView", "actNormalView"}
                                   << QStringList{"focusCenterView=false", "floatLeftView=false"};
    QTest::newRow("F10 floats right") << QStringList{"actShowHideRightPanel"} << QStringList{"floatRightView=true"};
    QTest::newRow("F10 twice docks right") << QStringList{"actShowHideRightPanel", "actShowHideRightPanel"}
                                           << QStringList{"floatRightView=false", "focusCenterView=false"};
    QTest::newRow("F8 status bar") << QStringList{"actShowHideStatusBar"} << QStringList{"hideStatusBar=true"};
    QTest::newRow("F8 twice") << QStringList{"actShowHideStatusBar", "actShowHideStatusBar"}
                              << QStringList{"hideStatusBar=false"};
    QTest::newRow("F6 nothing") << QStringList{"actShowHideMenuBar"} << QStringList{};
}

void TestZWindowStates::panels()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, written);
    makeWindow(false);
    // Start-up may have written settings of its own. Removing the file now leaves only what the
    // actions write, which the row without written keys depends on.
    QFile::remove(ZAppSettings::settingsFilePath());
    for (const QString& name : actions) {
        QAction* action = windowAction(m_win->host, name);
        QVERIFY2(action, qPrintable(name));
        action->trigger();
    }
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("MainWindow"));
    // The pair is split at the equals sign: "floatLeftView=true" gives the key floatLeftView and
    // the text true, which is also how a stored bool reads as a string.
    for (const QString& pair : written) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(settings.value(key).toString(), pair.section(QLatin1Char('='), 1));
    }
    if (written.isEmpty())
        QVERIFY(settings.childKeys().isEmpty());

    // Taken from the stored flag, so one check serves all rows of the left panel: F9 once stores
    // true and expects 42, while F9 twice or F12 after F11 stores false and expects 880.
    const bool leftFloats = mainWindowKey(QStringLiteral("floatLeftView")).toBool();
    if (actions.contains(QStringLiteral("actFloatLeftPanel")) || actions.contains(QStringLiteral("actFocusCenterView")))
        QCOMPARE(m_win->gui->leftDock()->maximumWidth(), leftFloats ? 42 : 880);
    // An odd number of presses hides the bar and an even number shows it: 1 % 2 is 1, so hidden is
    // expected; 2 % 2 is 0, so visible.
    if (actions.first() == QLatin1String("actShowHideStatusBar"))
        QCOMPARE(m_win->host->statusBar()->isVisible(), actions.size() % 2 == 0);
}

// F9 twice gives the left panel back at the width it had; its tab titles
// are not cut.
void TestZWindowStates::floatTwiceKeepsWidth()
{
    makeWindow(false);
    // Room for a wide left panel beside the note list and the right panel.
    m_win->host->resize(1240, 700);
    QTest::qWait(50);
    m_win->host->resizeDocks({m_win->gui->leftDock()}, {300}, Qt::Horizontal);
    QTRY_COMPARE(m_win->gui->leftDock()->width(), 300);
    QAction* f9 = windowAction(m_win->host, QStringLiteral("actFloatLeftPanel"));
    f9->trigger();
    // Waits until the panel has really shrunk. Without this the width of 300 below could be the
    // old one, never changed.
    QTRY_VERIFY(m_win->gui->leftDock()->width() <= 42);
    f9->trigger();
    QTRY_COMPARE(m_win->gui->leftDock()->width(), 300);
    QTabBar* bar = m_win->gui->leftTabWidget()->tabBar();
    // The size hint is the width at which all titles fit; a narrower bar would have to cut or
    // scroll them.
    QVERIFY(bar->width() >= bar->sizeHint().width());
}

// Dragged (or started) as narrow as it goes, the left panel still shows
// every tab title whole, in the plain look and in a theme with wide tabs;
// many tabs from extensions make it no wider than a panel is meant to be.
void TestZWindowStates::narrowLeftPanelShowsEveryTab_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<int>("extraTabs");
    QTest::newRow("plain") << QByteArray() << 0;
    QTest::newRow("theme with wide tabs") << QByteArray("QTabBar::tab { padding: 4px 18px; }") << 0;
    QTest::newRow("many tabs scroll") << QByteArray() << 8;
}

void TestZWindowStates::narrowLeftPanelShowsEveryTab()
{
    QFETCH(QByteArray, sheet);
    QFETCH(int, extraTabs);
    makeWindow(false);
    if (!sheet.isEmpty()) {
        const QString folder = ZDialogTheme::themeFolder(QStringLiteral("widetabs"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/mainWindow.qss"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sheet);
        // Closed before the theme is applied, so that the sheet is on disk when it is read.
        file.close();
        m_win->gui->onSetStyleSheet(QStringLiteral("widetabs"), QString(), QString(), 100.0f);
    }
    for (int i = 0; i < extraTabs; ++i) {
        auto* meta = new ZTabMetaData;
        meta->setName(QStringLiteral("Extension tab %1").arg(i));
        meta->setWidget(new QLabel(meta->getName()));
        m_win->gui->addTab2Left(meta);
    }
    // One pixel is less than the dock can take, so Qt stops at its smallest allowed width, as when
    // a user drags it as far as it goes.
    m_win->host->resizeDocks({m_win->gui->leftDock()}, {1}, Qt::Horizontal);
    QTest::qWait(50);
    QTabBar* bar = m_win->gui->leftTabWidget()->tabBar();
    QVERIFY(bar->count() >= 3);
    // With the panel's own tabs the bar must be as wide as its size hint. With eight more they
    // cannot all fit, so only the width of the dock is checked, at most 400.
    if (extraTabs == 0)
        QTRY_VERIFY2(bar->width() >= bar->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 < %2").arg(bar->width()).arg(bar->sizeHint().width())));
    else
        QVERIFY(m_win->gui->leftDock()->width() <= 400);
}

void TestZWindowStates::startupRestoresFloating()
{
    {
        // The inner block destroys the settings object, which writes the values out before the
        // window starts and reads them.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("MainWindow/floatLeftView"), true);
        // Kept false so that the floating panel can come only from floatLeftView, as the focus
        // view floats the panel too.
        settings.setValue(QStringLiteral("MainWindow/focusCenterView"), false);
    }
    makeWindow(false);
    QTRY_COMPARE(m_win->gui->leftDock()->maximumWidth(), 42);
    QVERIFY(!m_win->gui->leftTabWidget()->isVisible());
}

// F5 shows the note list from the main window; a dialog and a focused tree
// keep the key.
void TestZWindowStates::gotoListKeepsToTheWindow()
{
    makeWindow(false);
    auto* page = new QLabel(QStringLiteral("page"));
    auto* meta = new ZTabMetaData;
    meta->setName(QStringLiteral("page"));
    meta->setWidget(page);
    m_win->gui->addTab2Center(meta);
    // With another page in front, a jump to the note list shows as a change of the current widget.
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), page);

    QDialog dialog(m_win->host);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    QTest::keyClick(&dialog, Qt::Key_F5);
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), page);
    dialog.close();

    QApplication::setActiveWindow(m_win->host);
    auto* tree = m_win->gui->catalogView()->findChild<QTreeView*>();
    QVERIFY(tree);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F5);
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), page);

    // The plain label has no use for F5, so the key reaches the main window. This is the case that
    // shows the two checks above did not pass merely because the key was dead.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_F5);
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), m_win->gui->noteListView());
}

// Each layout change measures the note grid again: a new panel layout after
// 300 ms, a dock being resized after 200 ms, the window's own resize at once.
void TestZWindowStates::remeasureTiming_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("delay");
    QTest::newRow("F9") << "actFloatLeftPanel" << 300;
    QTest::newRow("F11") << "actFocusCenterView" << 300;
    QTest::newRow("F12") << "actNormalView" << 300;
    QTest::newRow("F10") << "actShowHideRightPanel" << 300;
    QTest::newRow("window resized") << "window" << 0;
    QTest::newRow("left dock resized") << "leftDock" << 200;
    QTest::newRow("right panel resized") << "rightPanel" << 200;
    QTest::newRow("list browsed") << "browse" << 300;
}

void TestZWindowStates::remeasureTiming()
{
    QFETCH(QString, change);
    QFETCH(int, delay);
    makeWindow(false);
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/measure")));
    QVERIFY(store);
    // Lets measurements asked for by opening the store pass before the watch is set, so they do
    // not end up in the list.
    QTest::qWait(50);
    QList<int> asked;
    ZNoteMainGui::setRemeasureWatch([&asked](int ms) { asked << ms; });
    // Handed straight to the handlers; the window itself keeps its size. The width goes from 800
    // to 900, so it is a real change.
    QResizeEvent resize(QSize(900, 600), QSize(800, 600));
    if (change == QLatin1String("window"))
        m_win->gui->onResizeEvent(&resize);
    else if (change == QLatin1String("leftDock"))
        m_win->gui->onLeftDockResizeEvent(&resize);
    else if (change == QLatin1String("rightPanel"))
        m_win->gui->onDockResizeEvent(&resize);
    else if (change == QLatin1String("browse"))
        m_win->gui->onCatalogSelected(store->getRootCategory());
    else
        windowAction(m_win->host, change)->trigger();
    // A panel that moves also resizes its dock on the way (200 ms).
    QString seen;
    // Builds the text shown when a check fails, for example "200 300 ".
    for (int ms : qAsConst(asked))
        seen += QString::number(ms) + QLatin1Char(' ');
    // The expected delay must occur at least once, and beside it only 200 is allowed. For F9 the
    // list 200, 300 passes, while 200 alone or 300, 0 fails.
    QVERIFY2(asked.contains(delay), qPrintable(seen));
    for (int ms : qAsConst(asked))
        QVERIFY2(ms == delay || ms == 200, qPrintable(seen));

    // The grid ends up laid out for the centre's width.
    ZNoteMainGui::setRemeasureWatch(nullptr);
    // Polled, because the last measurement may still be up to 300 ms away.
    QTRY_COMPARE(ZNoteListView::lastWidth(), m_win->gui->centerTabWidget()->width());
}

void TestZWindowStates::hotKeys_data()
{
    QTest::addColumn<QString>("newNote");  // stored text; "-" for none
    QTest::addColumn<QString>("showHide");
    QTest::addColumn<QKeySequence>("newNoteKey");
    QTest::addColumn<QKeySequence>("showHideKey");
    QTest::newRow("defaults") << "-" << "-" << QKeySequence(Qt::META | Qt::Key_N)
                              << QKeySequence(Qt::ALT | Qt::Key_Z);
    QTest::newRow("stored") << "Ctrl+Alt+N" << "Ctrl+Shift+H" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)
                            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H);
    // The text that cannot be read must end as an empty key, and must not keep the other hot key
    // from being registered.
    QTest::newRow("unparsable") << "Ctrl+Banana" << "Alt+Z" << QKeySequence()
                                << QKeySequence(Qt::ALT | Qt::Key_Z);
}

void TestZWindowStates::hotKeys()
{
    QFETCH(QString, newNote);
    QFETCH(QString, showHide);
    QFETCH(QKeySequence, newNoteKey);
    QFETCH(QKeySequence, showHideKey);
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        // A dash leaves the key out of the file altogether, so the defaults row tests a missing
        // entry and not an empty one.
        if (newNote != QLatin1String("-"))
            settings.setValue(QStringLiteral("ActionHotKey/newNoteShortcut"), newNote);
        if (showHide != QLatin1String("-"))
            settings.setValue(QStringLiteral("ActionHotKey/hideShowWinShortcut"), showHide);
    }
    makeWindow(false);
    QVERIFY(m_win->gui->newNoteHotKey());
    QCOMPARE(m_win->gui->newNoteHotKey()->shortcut(), newNoteKey);
    QCOMPARE(m_win->gui->showHideHotKey()->shortcut(), showHideKey);
    QVERIFY(m_win->gui->newNoteHotKey()->isEnabled());
    // An empty key must not be registered, although its hot key object exists and is enabled.
    QCOMPARE(m_keys.isRegistered(newNoteKey), !newNoteKey.isEmpty());
    QVERIFY(m_keys.isRegistered(showHideKey));
    // Made once: a second call changes nothing.
    ZGlobalShortcut* made = m_win->gui->showHideHotKey();
    m_win->gui->initHotKey();
    QCOMPARE(m_win->gui->showHideHotKey(), made);
}

void TestZWindowStates::hotKeyReachesItsSlot()
{
    // With a tray the toggle hides the window, which isVisible can show; without one it would be
    // minimised and still count as visible.
    makeWindow(true);
    QAction* toggle = windowAction(m_win->host, QStringLiteral("actShowHideMain"));
    // Alt+Z is the default here, since init removed the settings file. The press goes through the
    // fake backend, and the effect is polled in case it arrives through the event loop.
    QVERIFY(m_keys.press(QKeySequence(Qt::ALT | Qt::Key_Z)));
    QTRY_VERIFY(!m_win->host->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Show Main Window"));
    QVERIFY(m_keys.press(QKeySequence(Qt::ALT | Qt::Key_Z)));
    QTRY_VERIFY(m_win->host->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Hide Main Window"));
}

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestZWindowStates)
#include "tst_zwindowstates.moc"
