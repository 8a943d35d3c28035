#include "zglobalshortcut.h"
#include "zx11shortcutbackend.h"

#include <QSignalSpy>
#include <QX11Info>
#include <QtTest>

// X11 headers come last: they define names Qt uses.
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
};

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

QTEST_MAIN(TestZGlobalShortcutX11)
#include "tst_zglobalshortcut_x11.moc"
