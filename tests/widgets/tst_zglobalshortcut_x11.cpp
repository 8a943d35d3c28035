#include "zglobalshortcut.h"
#include "zx11shortcutbackend.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <QX11Info>
#include <QtTest>

// X11 headers come last: they define names Qt uses.
#include "xotherclient.h"
#include "xtestkeys.h"
#include <X11/keysym.h>

class TestZGlobalShortcutX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void nativeCombination();
    void keyPressAnywhereActivates();
    void disabledKeyIsReleased();
    void grabHeldElsewhereFails();
    void keysTypedBeforeOurWindowTakesTheKeyboardReachIt_data();
    void keysTypedBeforeOurWindowTakesTheKeyboardReachIt();
    void keysHeldForACommandReachOurNextWindow_data();
    void keysHeldForACommandReachOurNextWindow();
    void keysTypedIntoAnotherProgramReachIt_data();
    void keysTypedIntoAnotherProgramReachIt();
    void keysTypedBeforeTheHotKeyIsReadWaitForItsCommand_data();
    void keysTypedBeforeTheHotKeyIsReadWaitForItsCommand();
    void holdLastsWhileItsCommandMakesTheWindow();
    void clickIntoAnotherProgramEndsTheHold();
};

namespace {

// Puts the longest hold and the command's say back when a test ends.
struct HoldSettingsBack {
    ZX11ShortcutBackend* backend;
    ~HoldSettingsBack()
    {
        backend->releaseHeldKeys();
        backend->setHoldWait(ZX11ShortcutBackend::kHoldWait);
        ZGlobalShortcutBackend::setHoldLasts(nullptr);
    }
};

} // namespace

void TestZGlobalShortcutX11::initTestCase()
{
    if (!ZX11ShortcutBackend::isAvailable())
        QSKIP("no X11 display");
    QVERIFY(qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend()));
}

void TestZGlobalShortcutX11::nativeCombination()
{
    quint32 code = 0, mods = 0;
    QVERIFY(ZX11ShortcutBackend::nativeCombination(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier,
                                                   &code, &mods));
    QCOMPARE(code, quint32(XKeysymToKeycode(QX11Info::display(), XK_n)));
    QCOMPARE(mods, quint32(ControlMask | Mod1Mask));
    QVERIFY(ZX11ShortcutBackend::nativeCombination(Qt::Key_F7, Qt::MetaModifier | Qt::ShiftModifier,
                                                   &code, &mods));
    QCOMPARE(code, quint32(XKeysymToKeycode(QX11Info::display(), XK_F7)));
    QCOMPARE(mods, quint32(Mod4Mask | ShiftMask));
    QVERIFY(!ZX11ShortcutBackend::nativeCombination(Qt::Key_unknown, Qt::NoModifier, &code, &mods));
}

void TestZGlobalShortcutX11::keyPressAnywhereActivates()
{
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    QVERIFY(shortcut.isEnabled());
    QSignalSpy spy(&shortcut, &ZGlobalShortcut::activated);
    // No window of ours is shown: the press reaches us through the grab.
    XTestKeys::typeCombination(XK_k, {XK_Control_L, XK_Alt_L});
    QTRY_COMPARE(spy.count(), 1);

    // Another key with the same modifiers does not.
    XTestKeys::typeCombination(XK_j, {XK_Control_L, XK_Alt_L});
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
}

void TestZGlobalShortcutX11::disabledKeyIsReleased()
{
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
    QSignalSpy spy(&shortcut, &ZGlobalShortcut::activated);
    shortcut.setEnabled(false);
    XTestKeys::typeCombination(XK_F9, {XK_Control_L, XK_Shift_L});
    QTest::qWait(100);
    QCOMPARE(spy.count(), 0);
    shortcut.setEnabled(true);
    XTestKeys::typeCombination(XK_F9, {XK_Control_L, XK_Shift_L});
    QTRY_COMPARE(spy.count(), 1);
}

// A combination another client holds cannot be taken.
void TestZGlobalShortcutX11::grabHeldElsewhereFails()
{
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        QSKIP("cannot open a second X connection");
    const KeyCode code = XKeysymToKeycode(other, XK_F10);
    const unsigned int variants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    for (unsigned int v : variants)
        XGrabKey(other, code, ControlMask | Mod1Mask | v, DefaultRootWindow(other), True,
                 GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    ZGlobalShortcut shortcut;
    QVERIFY(!shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F10"))));
    XCloseDisplay(other);
    // Free again once the other client is gone.
    shortcut.setEnabled(false);
    shortcut.setEnabled(true);
    QVERIFY(shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F10"))));
}

// With no window of ours holding the keyboard, the keys typed right after
// a hot key whose command opens a window of ours, before that window takes
// the keyboard, reach that window in their order, not the root window or
// another program.
void TestZGlobalShortcutX11::keysTypedBeforeOurWindowTakesTheKeyboardReachIt_data()
{
    // A key typed once the window has the keyboard, or the typing ended
    // before: what was held arrives all the same, when the window has it.
    QTest::addColumn<QString>("after");
    QTest::newRow("typing goes on") << "c";
    QTest::newRow("typing ends first") << "";
}

void TestZGlobalShortcutX11::keysTypedBeforeOurWindowTakesTheKeyboardReachIt()
{
    QFETCH(QString, after);
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    // Only the window ends the hold here.
    backend->setHoldWait(10 * 60 * 1000);
    const std::unique_ptr<QObject, std::function<void(QObject*)>> waitBack(
        backend, [](QObject* b) { static_cast<ZX11ShortcutBackend*>(b)->setHoldWait(ZX11ShortcutBackend::kHoldWait); });
    QVERIFY(!QGuiApplication::focusWindow());
    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")));
    QVERIFY(shortcut.isEnabled());
    QLineEdit edit;
    connect(&shortcut, &ZGlobalShortcut::activated, [] { ZGlobalShortcut::backend()->holdKeysForOurWindow(); });
    QSignalSpy spy(&shortcut, &ZGlobalShortcut::activated);
    XTestKeys::typeCombination(XK_l, {XK_Control_L, XK_Alt_L});
    QTRY_COMPARE(spy.count(), 1);
    // Typed at once, while the window is still being made.
    XTestKeys::typeCombination(XK_a, {});
    XTestKeys::typeCombination(XK_b, {XK_Shift_L});
    QTest::qWait(200);
    edit.show();
    edit.activateWindow();
    QTRY_VERIFY(edit.hasFocus());
    if (!after.isEmpty())
        XTestKeys::typeCombination(XK_c, {});
    QTRY_COMPARE(edit.text(), QStringLiteral("aB") + after);
    QVERIFY(!backend->isHolding());

    // Once our window had the keyboard, keys typed elsewhere are not ours.
    edit.close();
    QTRY_VERIFY(!QGuiApplication::focusWindow());
}

// The same for a command with no hot key (the tray's New Note), also when
// it was chosen from a menu that has just closed: keys typed after it,
// before its window takes the keyboard, reach that window.
void TestZGlobalShortcutX11::keysHeldForACommandReachOurNextWindow_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("after");
    QTest::newRow("nothing of ours in front") << false << "z";
    QTest::newRow("chosen from a menu") << true << "z";
    QTest::newRow("nothing of ours in front, typing ends first") << false << "";
    QTest::newRow("chosen from a menu, typing ends first") << true << "";
}

void TestZGlobalShortcutX11::keysHeldForACommandReachOurNextWindow()
{
    QFETCH(bool, fromMenu);
    QFETCH(QString, after);
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    backend->setHoldWait(10 * 60 * 1000);
    const std::unique_ptr<QObject, std::function<void(QObject*)>> waitBack(
        backend, [](QObject* b) { static_cast<ZX11ShortcutBackend*>(b)->setHoldWait(ZX11ShortcutBackend::kHoldWait); });
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    QMenu menu;
    if (fromMenu) {
        QAction* item = menu.addAction(QStringLiteral("New Note"));
        menu.popup(QPoint(10, 10));
        QTRY_VERIFY(QGuiApplication::focusWindow() == menu.windowHandle());
        menu.setActiveAction(item);
        QSignalSpy chosen(item, &QAction::triggered);
        connect(item, &QAction::triggered, [] { ZGlobalShortcut::backend()->holdKeysForOurWindow(); });
        XTestKeys::typeCombination(XK_Return, {});
        QTRY_COMPARE(chosen.count(), 1);
    } else {
        ZGlobalShortcut::backend()->holdKeysForOurWindow();
    }
    XTestKeys::typeCombination(XK_x, {});
    XTestKeys::typeCombination(XK_y, {});
    QTest::qWait(200);
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QTRY_VERIFY(edit.hasFocus());
    if (!after.isEmpty())
        XTestKeys::typeCombination(XK_z, {});
    QTRY_COMPARE(edit.text(), QStringLiteral("xy") + after);
    QVERIFY(!backend->isHolding());
    edit.close();
    QTRY_VERIFY(!QGuiApplication::focusWindow() || QGuiApplication::focusWindow() == menu.windowHandle());
}

// Keys typed into another program after a hot key are that program's, as
// ordinary input (a terminal ignores key events sent by another client):
// at once when the hot key's command opens no window of ours for typing,
// and when a window of ours that keys were held for does not come: at once
// when the command says so, else after the longest hold.
void TestZGlobalShortcutX11::keysTypedIntoAnotherProgramReachIt_data()
{
    QTest::addColumn<bool>("holds");
    QTest::addColumn<bool>("released");
    QTest::newRow("a command that opens nothing of ours") << false << false;
    QTest::newRow("held, the command opens nothing after all") << true << true;
    QTest::newRow("held, our window does not come") << true << false;
}

void TestZGlobalShortcutX11::keysTypedIntoAnotherProgramReachIt()
{
    QFETCH(bool, holds);
    QFETCH(bool, released);
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QVERIFY(terminal.hasKeyboard());
    QTRY_VERIFY(!QGuiApplication::focusWindow());

    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    QVERIFY(shortcut.isEnabled());
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    QSignalSpy spy(&shortcut, &ZGlobalShortcut::activated);
    if (holds)
        connect(&shortcut, &ZGlobalShortcut::activated, backend, &ZGlobalShortcutBackend::holdKeysForOurWindow);
    XTestKeys::typeCombination(XK_m, {XK_Control_L, XK_Alt_L});
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(backend->isHolding(), holds);
    // Typed at once after the hot key.
    XTestKeys::typeCombination(XK_a, {});
    XTestKeys::typeCombination(XK_b, {XK_Shift_L});
    XTestKeys::typeCombination(XK_c, {});
    if (released) {
        QCOMPARE(terminal.typed(), QString());
        backend->releaseHeldKeys();
    }
    // Never longer than the longest hold.
    QTRY_VERIFY_WITH_TIMEOUT(!backend->isHolding(), ZX11ShortcutBackend::kHoldWait + 2000);
    QTRY_COMPARE(terminal.typed(), QStringLiteral("aBc"));
    XTestKeys::typeCombination(XK_d, {});
    QTRY_COMPARE(terminal.typed(), QStringLiteral("aBcd"));
    QCOMPARE(terminal.ignored(), 0);
    QVERIFY(terminal.hasKeyboard());
}

// A busy machine reads the hot key's press late, after the user typed on:
// what was typed after the press is held for the command's window when the
// command holds the keys, and reaches the program it was typed in when it
// does not, in both cases whole and in order.
void TestZGlobalShortcutX11::keysTypedBeforeTheHotKeyIsReadWaitForItsCommand_data()
{
    QTest::addColumn<bool>("holds");
    QTest::newRow("the command opens a window of ours") << true;
    QTest::newRow("the command opens nothing of ours") << false;
}

void TestZGlobalShortcutX11::keysTypedBeforeTheHotKeyIsReadWaitForItsCommand()
{
    QFETCH(bool, holds);
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    const HoldSettingsBack back{backend};
    backend->setHoldWait(10 * 60 * 1000);
    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QTRY_VERIFY(!QGuiApplication::focusWindow());

    ZGlobalShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    QVERIFY(shortcut.isEnabled());
    QSignalSpy spy(&shortcut, &ZGlobalShortcut::activated);
    if (holds)
        connect(&shortcut, &ZGlobalShortcut::activated, backend, &ZGlobalShortcutBackend::holdKeysForOurWindow);
    // The press and what follows it are all typed before this process
    // reads a thing.
    XTestKeys::typeCombination(XK_p, {XK_Control_L, XK_Alt_L});
    XTestKeys::typeCombination(XK_a, {});
    XTestKeys::typeCombination(XK_b, {XK_Shift_L});
    XSync(QX11Info::display(), False);
    QTRY_COMPARE(spy.count(), 1);
    if (!holds) {
        QTRY_COMPARE(terminal.typed(), QStringLiteral("aB"));
        QVERIFY(!backend->isHolding());
        QCOMPARE(terminal.ignored(), 0);
        return;
    }
    QVERIFY(backend->isHolding());
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QTRY_VERIFY(edit.hasFocus());
    QTRY_COMPARE(edit.text(), QStringLiteral("aB"));
    QCOMPARE(terminal.typed(), QString());
    edit.close();
    QTRY_VERIFY(!QGuiApplication::focusWindow());
}

// While the command that asked for the hold still makes its window (a
// category's script runs), the hold outlasts its longest wait, however
// often it runs out; once the command no longer does, the keys go on.
void TestZGlobalShortcutX11::holdLastsWhileItsCommandMakesTheWindow()
{
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    const HoldSettingsBack back{backend};
    backend->setHoldWait(50);
    bool making = true;
    ZGlobalShortcutBackend::setHoldLasts([&making] { return making; });
    auto* holdWait = backend->findChild<QTimer*>();
    QVERIFY(holdWait);
    QSignalSpy waitsOver(holdWait, &QTimer::timeout);
    XOtherClient terminal;
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QTRY_VERIFY(!QGuiApplication::focusWindow());

    backend->holdKeysForOurWindow();
    QVERIFY(backend->isHolding());
    XTestKeys::typeCombination(XK_x, {});
    XTestKeys::typeCombination(XK_y, {});
    QTRY_VERIFY(waitsOver.count() >= 3);
    QVERIFY(backend->isHolding());
    terminal.isMapped();
    QCOMPARE(terminal.typed(), QString());
    making = false;
    QTRY_VERIFY(!backend->isHolding());
    QTRY_COMPARE(terminal.typed(), QStringLiteral("xy"));
    QCOMPARE(terminal.ignored(), 0);
}

// The user's click into another program's window is their own move: the
// hold ends at once, however long its command still makes the window, and
// what was typed reaches that program.
void TestZGlobalShortcutX11::clickIntoAnotherProgramEndsTheHold()
{
    if (!XTestKeys::available())
        QSKIP("the X server has no XTest");
    auto* backend = qobject_cast<ZX11ShortcutBackend*>(ZGlobalShortcut::backend());
    QVERIFY(backend);
    const HoldSettingsBack back{backend};
    backend->setHoldWait(10 * 60 * 1000);
    ZGlobalShortcutBackend::setHoldLasts([] { return true; });
    XOtherClient terminal(600, 600, 200, 100);
    if (!terminal.isValid())
        QSKIP("cannot open a second X connection");
    QTRY_VERIFY(terminal.isMapped());
    terminal.takeKeyboard();
    QTRY_VERIFY(!QGuiApplication::focusWindow());
    QSignalSpy wentElsewhere(backend, &ZGlobalShortcutBackend::userWentElsewhere);

    backend->holdKeysForOurWindow();
    QVERIFY(backend->isHolding());
    XTestKeys::typeCombination(XK_a, {});
    XTestKeys::typeCombination(XK_b, {});
    XTestKeys::clickAt(650, 650);
    QTRY_COMPARE(wentElsewhere.count(), 1);
    QVERIFY(!backend->isHolding());
    QTRY_COMPARE(terminal.typed(), QStringLiteral("ab"));
    XTestKeys::typeCombination(XK_c, {});
    QTRY_COMPARE(terminal.typed(), QStringLiteral("abc"));
    QCOMPARE(terminal.ignored(), 0);
}

QTEST_MAIN(TestZGlobalShortcutX11)
#include "tst_zglobalshortcut_x11.moc"
