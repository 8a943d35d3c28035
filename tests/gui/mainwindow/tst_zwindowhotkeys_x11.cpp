// The main window's two global hot keys through the X server: keys pressed
// as a keyboard would press them reach the window wherever the focus is, and
// exit gives them back to the desktop.
#include "storesfixture.h"

#include "zcatalogview.h"
#include "zglobalshortcut.h"
#include "znote.h"
#include "znoteeditor.h"
#include "zscriptrunner.h"
#include "ztreeview.h"
#include "zwindowstacking.h"
#include "zx11shortcutbackend.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include <functional>
#include <memory>

// X11 headers come last: they define names Qt uses.
#include "xotherclient.h"
#include "xtestkeys.h"
#include <X11/keysym.h>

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

private:
    void showWindowWithBothKeys();

    QTemporaryDir m_dir;
    StoresFixture::Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
};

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
    ZNoteCategory* home = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Home"));
    QVERIFY(home);
    const QString script
        = QStringLiteral("(function () { tolvarnotestore['%1'].deleteNote(this.getUid()); })").arg(store->getStoreName());
    home->setScript(script);
    QVERIFY(store->approveScript(script));
    QVERIFY(m_win->gui->catalogView()->selectCatalog(home));
    QCOMPARE(m_win->gui->getCurrCategory(), home);
    m_win->gui->onHideMainGui();
    QVERIFY(!m_win->host->isVisible());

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

QTEST_MAIN(TestZWindowHotKeysX11)
#include "tst_zwindowhotkeys_x11.moc"
