// The main window's two global hot keys through the X server: keys pressed
// as a keyboard would press them reach the window wherever the focus is, and
// exit gives them back to the desktop.
#include "storesfixture.h"

#include "zcatalogview.h"
#include "tolvareditorabs.h"
#include "zglobalshortcut.h"
#include "znote.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotesession.h"
#include "zscriptrunner.h"
#include "ztreeview.h"
#include "zwindowstacking.h"
#include "zx11shortcutbackend.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QScriptEngine>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// X11 headers come last: they define names Qt uses.
#include "xotherclient.h"
#include "xtestkeys.h"
#include <X11/keysym.h>
// Names Xlib defines that Qt uses below (event types, the meta-object's).
#undef Bool
#undef KeyPress

using namespace StoresFixture;

namespace {

// Combinations no desktop binds, so that the suite's other programs on the
// same X server are not disturbed.
const char kShowHide[] = "Ctrl+Alt+Shift+F11";
const char kNewNote[] = "Ctrl+Alt+Shift+F12";
const QList<KeySym> kModifiers {XK_Control_L, XK_Alt_L, XK_Shift_L};

QAction* windowAction(QMainWindow* host, const QString& name)
{
    for (QAction* action : host->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

QList<ZNoteEditor*> noteWindows()
{
    QList<ZNoteEditor*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ZNoteEditor*>(widget); window && window->isVisible())
            windows << window;
    }
    return windows;
}

// Whether another X client could grab the combination now.
bool freeForOthers(KeySym keysym)
{
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    static bool refused = false;
    refused = false;
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code == BadAccess)
            refused = true;
        return 0;
    });
    const KeyCode code = XKeysymToKeycode(other, keysym);
    XGrabKey(other, code, ControlMask | Mod1Mask | ShiftMask, DefaultRootWindow(other), True, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    XUngrabKey(other, code, ControlMask | Mod1Mask | ShiftMask, DefaultRootWindow(other));
    XSync(other, False);
    XSetErrorHandler(previous);
    XCloseDisplay(other);
    return !refused;
}

// Holds a category's script until the test lets it go: the script asks
// open() over and over.
class ScriptGate : public QObject
{
    Q_OBJECT
public:
    // Run at the first ask.
    std::function<void()> onFirstAsk;
    // Answered at every ask after the first.
    std::function<bool()> opens;
    Q_INVOKABLE bool open()
    {
        if (m_asks++ == 0) {
            if (onFirstAsk)
                onFirstAsk();
            return false;
        }
        return opens && opens();
    }
    int asks() const { return m_asks; }

private:
    int m_asks = 0;
};

} // namespace

class TestZWindowHotKeysX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keysReachTheWindow();
    void keysTypedIntoAnotherProgramStayThere_data();
    void keysTypedIntoAnotherProgramStayThere();
    void showHideKeyBringsForwardAWindowNotInFront_data();
    void showHideKeyBringsForwardAWindowNotInFront();
    void keysHeldForANoteThatWentAwayGoOnAtOnce();
    void keysWaitForTheNoteOfASlowScript_data();
    void keysWaitForTheNoteOfASlowScript();
    void showRoadGivesTheWindowTheKeyboard_data();
    void showRoadGivesTheWindowTheKeyboard();

private:
    void showWindowWithBothKeys();
    ZNoteCategory* chooseScriptedCategory(ZNoteStore* store, const QString& name, const QString& script);

    QTemporaryDir m_dir;
    StoresFixture::Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
};

// A category of the store, named name, whose new notes run script, chosen,
// and the main window then hidden to the tray; null when a step failed.
ZNoteCategory* TestZWindowHotKeysX11::chooseScriptedCategory(ZNoteStore* store, const QString& name,
                                                              const QString& script)
{
    ZNoteCategory* category = CatalogFixture::addCategory(store, store->getRootCategory(), name);
    if (!category)
        return nullptr;
    category->setScript(script);
    if (!store->approveScript(script) || !m_win->gui->catalogView()->selectCatalog(category)
        || m_win->gui->getCurrCategory() != category)
        return nullptr;
    m_win->gui->onHideMainGui();
    return m_win->host->isVisible() ? nullptr : category;
}

void TestZWindowHotKeysX11::initTestCase()
{
    if (!ZX11ShortcutBackend::isAvailable())
        QSKIP("no X11 display");
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
}

// Every test's window asks at start-up for a sign-in: the answers come from
// here for each of them, never from a modal loop inside a test's wait.
void TestZWindowHotKeysX11::init()
{
    m_dialogs = new Dialogs;
}

// Both keys set in the settings, a tray there, and the window shown.
void TestZWindowHotKeysX11::showWindowWithBothKeys()
{
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("ActionHotKey/hideShowWinShortcut"), QLatin1String(kShowHide));
        settings.setValue(QStringLiteral("ActionHotKey/newNoteShortcut"), QLatin1String(kNewNote));
    }
    ZNoteMainGui::setTrayCheck([]() { return true; });
    m_win = new StoresFixture::Window;
    m_win->host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
}

void TestZWindowHotKeysX11::cleanup()
{
    // A failed test leaves no keyboard held for the tests after it.
    if (auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend())) {
        backend->releaseHeldKeys();
        backend->setHoldWait(ZX11ShortcutBackend::kHoldWait);
    }
    for (ZNoteEditor* window : noteWindows())
        window->close();
    CatalogFixture::closeAllStores();
    delete m_win;
    m_win = nullptr;
    ZNoteMainGui::setTrayCheck(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_dialogs;
    m_dialogs = nullptr;
}

// The show/hide key hides the window to the tray and brings it back; the
// new-note key, while the window is away, opens a new note in a window of
// its own; after exit both combinations are free for other programs.
void TestZWindowHotKeysX11::keysReachTheWindow()
{
    // The pointer rests where an earlier test on this X server left it. Over
    // the window about to show, it would open a menu of the menu bar by
    // hover, and that menu would take the keys pressed below: it goes to a
    // corner of the screen the window leaves free first.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCursor::setPos(screen.bottomRight());
    QTRY_COMPARE(QCursor::pos(), screen.bottomRight());
    showWindowWithBothKeys();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!m_win->host->frameGeometry().contains(QCursor::pos()));
    QTRY_VERIFY(m_win->gui->showHideHotKey());
    QVERIFY(m_win->gui->showHideHotKey()->isEnabled());
    QCOMPARE(m_win->gui->showHideHotKey()->shortcut(), QKeySequence(QLatin1String(kShowHide)));

    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/keys")));
    QVERIFY(store);
    ZCatalogView* tree = m_win->gui->catalogView();
    const QModelIndex root = tree->findItemById(store->getRootCategory()->getUid());
    QVERIFY(root.isValid());
    tree->treeView()->setCurrentIndex(root);
    QCOMPARE(m_win->gui->getCurrCategory(), store->getRootCategory());

    QAction* toggle = windowAction(m_win->host, QStringLiteral("actShowHideMain"));
    QVERIFY(toggle);
    XTestKeys::typeCombination(XK_F11, kModifiers);
    QTRY_VERIFY(!m_win->host->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Show Main Window"));

    const int notes = store->getNoteCount();
    XTestKeys::typeCombination(XK_F12, kModifiers);
    QTRY_COMPARE(noteWindows().size(), 1);
    QCOMPARE(store->getNoteCount(), notes + 1);
    QVERIFY(!m_win->host->isVisible());

    XTestKeys::typeCombination(XK_F11, kModifiers);
    QTRY_VERIFY(m_win->host->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Hide Main Window"));

    // Exit releases the grabs: another client can take the keys now.
    QVERIFY(!freeForOthers(XK_F11));
    QVERIFY(!freeForOthers(XK_F12));
    m_win->gui->onMainExitAction();
    QTRY_VERIFY(!m_win->gui);
    QVERIFY(freeForOthers(XK_F11));
    QVERIFY(freeForOthers(XK_F12));
}

// Another program has the keyboard, the main window is shown: a hot key
// that opens no window of ours for typing (the show/hide key, the new-note
// key refused in the Trash) leaves what is typed right after it to that
// program, as ordinary input.
void TestZWindowHotKeysX11::keysTypedIntoAnotherProgramStayThere_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("show/hide key") << "show/hide";
    QTest::newRow("new-note key in the Trash") << "new note";
}

void TestZWindowHotKeysX11::keysTypedIntoAnotherProgramStayThere()
{
    QFETCH(QString, key);
    showWindowWithBothKeys();
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(m_win->gui->newNoteHotKey());
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/other")));
    QVERIFY(store);
    ZCatalogView* tree = m_win->gui->catalogView();
    ZNoteCategory* trash = store->getTrashCategory();
    QVERIFY(trash);
    const QModelIndex row = tree->findItemById(trash->getUid());
    QVERIFY(row.isValid());
    tree->treeView()->setCurrentIndex(row);
    QCOMPARE(m_win->gui->getCurrCategory(), trash);
    const int notes = store->getNoteCount();

    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    QVERIFY(m_win->host->isVisible());

    m_win->host->statusBar()->clearMessage();
    if (key == QLatin1String("show/hide"))
        XTestKeys::typeCombination(XK_F11, kModifiers);
    else
        XTestKeys::typeCombination(XK_F12, kModifiers);
    // Typed at once.
    XTestKeys::typeCombination(XK_a, {});
    XTestKeys::typeCombination(XK_b, {});
    XTestKeys::typeCombination(XK_c, {});
    if (key == QLatin1String("show/hide"))
        QTRY_VERIFY(!m_win->host->isVisible());
    else
        QTRY_VERIFY(m_win->host->statusBar()->currentMessage().startsWith(QStringLiteral("No new note in the Trash")));
    // Nothing held once the command is done.
    QVERIFY(!backend->isHolding());
    QTRY_COMPARE(terminal.typed(), QStringLiteral("abc"));
    QCOMPARE(terminal.ignored(), 0);
    QVERIFY(terminal.hasKeyboard());
    QCOMPARE(store->getNoteCount(), notes);
    QVERIFY(noteWindows().isEmpty());
}

// The show/hide key brings forward a main window the user does not have in
// front, minimised or covered by another program's window, instead of
// hiding it; pressed again, it hides the window.
void TestZWindowHotKeysX11::showHideKeyBringsForwardAWindowNotInFront_data()
{
    QTest::addColumn<QString>("away");
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("behind another program's window") << "covered";
}

void TestZWindowHotKeysX11::showHideKeyBringsForwardAWindowNotInFront()
{
    QFETCH(QString, away);
    // The start-up's sign-in is answered at once.
    if (!m_dialogs)
        m_dialogs = new Dialogs;
    showWindowWithBothKeys();
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(m_win->gui->showHideHotKey());
    std::unique_ptr<XOtherClient> other;
    if (away == QLatin1String("minimised")) {
        m_win->host->showMinimized();
        QTRY_VERIFY(m_win->host->isMinimized());
    } else {
        const QRect frame = m_win->host->frameGeometry();
        other = std::make_unique<XOtherClient>(frame.x(), frame.y(), unsigned(frame.width()),
                                               unsigned(frame.height()));
        if (!other->isValid())
            QSKIP("cannot open a second X connection");
        QTRY_VERIFY(other->isMapped());
        other->takeKeyboard();
        QTRY_VERIFY(ZWindowStacking::isCovered(m_win->host));
    }

    XTestKeys::typeCombination(XK_F11, kModifiers);
    QTRY_VERIFY(m_win->host->isVisible() && !m_win->host->isMinimized()
                && !ZWindowStacking::isCovered(m_win->host));
    XTestKeys::typeCombination(XK_F11, kModifiers);
    QTRY_VERIFY(!m_win->host->isVisible());
}

// The window is in the tray and another program has the keyboard: the
// new-note key holds the keyboard for the note's window, and the category's
// script removes the note as it is made. What was typed meanwhile reaches
// the other program as soon as the note is gone, not when the wait for a
// window runs out.
void TestZWindowHotKeysX11::keysHeldForANoteThatWentAwayGoOnAtOnce()
{
    showWindowWithBothKeys();
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(m_win->gui->newNoteHotKey());
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    // Far beyond every wait of the test: only letting go at once passes.
    backend->setHoldWait(10 * 60 * 1000);
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/gone")));
    QVERIFY(store);
    const QString script
        = QStringLiteral("(function () { tolvarnotestore['%1'].deleteNote(this.getUid()); })").arg(store->getStoreName());
    ZNoteCategory* home = chooseScriptedCategory(store, QStringLiteral("Home"), script);
    QVERIFY(home);

    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QTRY_VERIFY(!QGuiApplication::focusWindow());

    // Typed while the note is being made, the keyboard held for its window.
    int runs = 0;
    bool held = false;
    const QMetaObject::Connection typing = connect(ZScriptRunner::instance(), &ZScriptRunner::started, this, [&] {
        if (++runs > 1)
            return;
        held = backend->isHolding();
        XTestKeys::typeCombination(XK_a, {});
        XTestKeys::typeCombination(XK_b, {});
        XTestKeys::typeCombination(XK_c, {});
    });
    const std::unique_ptr<QObject, std::function<void(QObject*)>> typingGoes(
        this, [typing](QObject*) { disconnect(typing); });
    XTestKeys::typeCombination(XK_F12, kModifiers);
    QTRY_VERIFY(runs > 0);
    QVERIFY(held);
    QTRY_COMPARE(terminal.typed(), QStringLiteral("abc"));
    QCOMPARE(terminal.ignored(), 0);
    QVERIFY(terminal.hasKeyboard());
    QVERIFY(!backend->isHolding());
    QVERIFY(store->fetchNoteList(home).isEmpty());
    QVERIFY(noteWindows().isEmpty());
}

// The window is in the tray and another program (a terminal) has the
// keyboard: the new-note key or the tray's New Note makes a note in a
// category whose script runs far longer than the longest wait for a window
// no command makes, and the line typed at once reaches the note's editor
// in its order, not the terminal. A click of the user into the terminal
// while the script runs ends the wait: what was typed is the terminal's,
// and the note's window, when it comes, leaves the keyboard there.
void TestZWindowHotKeysX11::keysWaitForTheNoteOfASlowScript_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("clickElsewhere");
    QTest::newRow("new-note key") << "hot key" << false;
    QTest::newRow("tray's New Note") << "tray" << false;
    QTest::newRow("new-note key, the user clicks into the terminal") << "hot key" << true;
    QTest::newRow("tray's New Note, the user clicks into the terminal") << "tray" << true;
}

void TestZWindowHotKeysX11::keysWaitForTheNoteOfASlowScript()
{
    QFETCH(QString, road);
    QFETCH(bool, clickElsewhere);
    showWindowWithBothKeys();
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(m_win->gui->newNoteHotKey());
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    // The longest wait for a window no command makes, short here; the
    // script outlasts it several times over.
    backend->setHoldWait(100);
    auto* holdWait = backend->findChild<QTimer*>();
    QVERIFY(holdWait);
    int waitsOver = 0;
    const QMetaObject::Connection counted
        = connect(holdWait, &QTimer::timeout, this, [&waitsOver] { ++waitsOver; });
    const std::unique_ptr<QObject, std::function<void(QObject*)>> countedGoes(
        this, [counted](QObject*) { disconnect(counted); });

    ZNoteStore* store = m_win->gui->loadNoteStore(
        makeStoreFile(m_dir.path() + QStringLiteral("/slow") + QString::fromLatin1(QTest::currentDataTag()).left(1)
                      + QString::number(clickElsewhere)));
    QVERIFY(store);
    ZNoteCategory* slow = chooseScriptedCategory(store, QStringLiteral("Slow"),
                                                 QStringLiteral("(function () { while (!gate.open()) {} })"));
    QVERIFY(slow);

    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QTRY_VERIFY(!QGuiApplication::focusWindow());

    // Typed at once, as the script starts; the script ends once the wait
    // for a window would have run out twice (or the keys went elsewhere).
    bool heldAtStart = false;
    ScriptGate gate;
    gate.onFirstAsk = [&] {
        heldAtStart = backend->isHolding();
        XTestKeys::typeCombination(XK_r, {});
        XTestKeys::typeCombination(XK_o, {});
        XTestKeys::typeCombination(XK_a, {});
        XTestKeys::typeCombination(XK_d, {});
        if (clickElsewhere)
            XTestKeys::clickAt(650, 650);
    };
    gate.opens = [&] { return waitsOver >= 2 || !backend->isHolding(); };
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    QVERIFY(engine);
    engine->globalObject().setProperty(QStringLiteral("gate"), engine->newQObject(&gate));
    const std::unique_ptr<QObject, std::function<void(QObject*)>> gateGoes(this, [engine](QObject*) {
        engine->globalObject().setProperty(QStringLiteral("gate"), QScriptValue());
    });

    if (road == QLatin1String("tray"))
        m_win->gui->trayMenu()->actions().first()->trigger();
    else
        XTestKeys::typeCombination(XK_F12, kModifiers);
    QTRY_VERIFY_WITH_TIMEOUT(gate.asks() > 1 && !ZScriptRunner::instance()->isRunning(), 30000);
    QVERIFY(heldAtStart);
    QTRY_COMPARE(noteWindows().size(), 1);
    ZNoteCellEditor* frame = noteWindows().first()->frame();
    QVERIFY(frame && frame->getNote());
    QCOMPARE(frame->getNote()->getCategoryId(), slow->getUid());
    if (clickElsewhere) {
        // The user's own move: the line is the terminal's, and stays so.
        QTRY_COMPARE(terminal.typed(), QStringLiteral("road"));
        XTestKeys::typeCombination(XK_s, {});
        QTRY_COMPARE(terminal.typed(), QStringLiteral("roads"));
        QVERIFY(terminal.hasKeyboard());
        QVERIFY(QGuiApplication::focusWindow() != frame->window()->windowHandle());
        QVERIFY(!frame->getEditor()->htmlString().contains(QStringLiteral("road")));
    } else {
        QTRY_COMPARE(QGuiApplication::focusWindow(), frame->window()->windowHandle());
        XTestKeys::typeCombination(XK_s, {});
        QTRY_VERIFY_WITH_TIMEOUT(frame->getEditor()->htmlString().contains(QStringLiteral("roads")), 30000);
        QCOMPARE(terminal.typed(), QString());
        QVERIFY(waitsOver >= 2);
    }
    QCOMPARE(terminal.ignored(), 0);
    QVERIFY(!backend->isHolding());
}

// The window is in the tray and another program (a terminal) has the
// keyboard, given to it after anything of ours last saw the user: the
// show/hide key and a double click on the tray icon bring the window back
// with the keyboard, and what is typed at once reaches the window, not the
// terminal.
void TestZWindowHotKeysX11::showRoadGivesTheWindowTheKeyboard_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("show/hide key") << "key";
    QTest::newRow("double click on the tray icon") << "tray";
}

void TestZWindowHotKeysX11::showRoadGivesTheWindowTheKeyboard()
{
    QFETCH(QString, road);
    showWindowWithBothKeys();
    QVERIFY(!QTest::currentTestFailed());
    QTRY_VERIFY(m_win->gui->showHideHotKey());
    m_win->gui->onHideMainGui();
    QVERIFY(!m_win->host->isVisible());
    QTRY_VERIFY(!QGuiApplication::focusWindow());

    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    // The user works in the terminal a while after our last event.
    const unsigned long ours = QX11Info::appTime();
    QTRY_VERIFY(QX11Info::getTimestamp() > ours + 50);
    terminal.takeKeyboard();
    QVERIFY(terminal.hasKeyboard());

    // The text of every key press that reaches the window, as its first
    // receiver (the focused widget) has it.
    QString typedText;
    struct KeyText : QObject {
        QWidget* host = nullptr;
        QString* text = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            QWidget* first = QApplication::focusWidget();
            if (!first || first->window() != host)
                first = host;
            if (event->type() == QEvent::KeyPress && watched == first)
                *text += static_cast<QKeyEvent*>(event)->text();
            return false;
        }
    } keys;
    keys.host = m_win->host;
    keys.text = &typedText;
    qApp->installEventFilter(&keys);
    const std::unique_ptr<QObject, std::function<void(QObject*)>> keysGo(
        this, [&keys](QObject*) { qApp->removeEventFilter(&keys); });

    if (road == QLatin1String("key")) {
        XTestKeys::typeCombination(XK_F11, kModifiers);
    } else {
        // The double click's own time, as its button events give it.
        QX11Info::setAppTime(QX11Info::getTimestamp());
        m_win->gui->onTrayIconActivated(QSystemTrayIcon::DoubleClick);
    }
    // Typed at once.
    XTestKeys::typeCombination(XK_a, {});
    XTestKeys::typeCombination(XK_b, {});
    QTRY_VERIFY(m_win->host->isVisible());
    QTRY_COMPARE(QGuiApplication::focusWindow(), m_win->host->windowHandle());
    XTestKeys::typeCombination(XK_c, {});
    QTRY_COMPARE(typedText, QStringLiteral("abc"));
    QCOMPARE(terminal.typed(), QString());
    QVERIFY(!terminal.hasKeyboard());
}

QTEST_MAIN(TestZWindowHotKeysX11)
#include "tst_zwindowhotkeys_x11.moc"
