#include "zx11shortcutbackend.h"

#include "zlog.h"
#include "zx11clickwatch.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>

namespace {

// Lock modifiers the grabs must not depend on: CapsLock and NumLock.
const unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
const unsigned int kRelevantMods = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

bool gGrabFailed = false;

int recordGrabError(Display*, XErrorEvent* event)
{
    if (event->error_code == BadAccess || event->error_code == BadValue
        || event->error_code == BadWindow)
        gGrabFailed = true;
    return 0;
}

KeySym keysymFor(Qt::Key key)
{
    struct Entry { int qt; KeySym x; };
    static const Entry table[] = {
        {Qt::Key_Escape, XK_Escape}, {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backtab, XK_ISO_Left_Tab},
        {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter}, {Qt::Key_Insert, XK_Insert}, {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Pause, XK_Pause}, {Qt::Key_Print, XK_Print}, {Qt::Key_SysReq, XK_Sys_Req},
        {Qt::Key_Home, XK_Home}, {Qt::Key_End, XK_End}, {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up}, {Qt::Key_Right, XK_Right}, {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Prior}, {Qt::Key_PageDown, XK_Next},
        {Qt::Key_CapsLock, XK_Caps_Lock}, {Qt::Key_NumLock, XK_Num_Lock},
        {Qt::Key_ScrollLock, XK_Scroll_Lock}, {Qt::Key_Menu, XK_Menu}, {Qt::Key_Help, XK_Help},
        {Qt::Key_Space, XK_space},
        {Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume}, {Qt::Key_VolumeDown, XF86XK_AudioLowerVolume},
        {Qt::Key_VolumeMute, XF86XK_AudioMute}, {Qt::Key_MediaPlay, XF86XK_AudioPlay},
        {Qt::Key_MediaStop, XF86XK_AudioStop}, {Qt::Key_MediaNext, XF86XK_AudioNext},
        {Qt::Key_MediaPrevious, XF86XK_AudioPrev},
    };
    for (const Entry& e : table) {
        if (e.qt == int(key))
            return e.x;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    // Latin-1 keys share their codes with their key symbols.
    if (key >= 0x20 && key <= 0xff)
        return KeySym(key);
    return NoSymbol;
}

} // namespace

ZX11ShortcutBackend::ZX11ShortcutBackend(QObject* parent)
    : ZGlobalShortcutBackend(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_holdTimer = new QTimer(this);
    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kHoldWait);
    connect(m_holdTimer, &QTimer::timeout, this, &ZX11ShortcutBackend::onHoldWaitOver);
    m_clicks = new ZX11ClickWatch(this);
    connect(m_clicks, &ZX11ClickWatch::pressed, this, &ZX11ShortcutBackend::onClick);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, &ZX11ShortcutBackend::onFocusWindow);
}

ZX11ShortcutBackend::~ZX11ShortcutBackend()
{
    // After the application is gone the X connection is closed, and with
    // it every grab.
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_holding)
        endHolding();
    Display* display = QX11Info::display();
    if (!display)
        return;
    const Window root = QX11Info::appRootWindow();
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        for (unsigned int variant : kLockVariants)
            XUngrabKey(display, int(it.key().first), it.key().second | variant, root);
    }
    XFlush(display);
}

bool ZX11ShortcutBackend::isAvailable()
{
    return QX11Info::isPlatformX11() && QX11Info::display() != nullptr;
}

bool ZX11ShortcutBackend::nativeCombination(Qt::Key key, Qt::KeyboardModifiers mods,
                                            quint32* keycode, quint32* modifiers)
{
    Display* display = QX11Info::display();
    const KeySym sym = keysymFor(key);
    if (!display || sym == NoSymbol)
        return false;
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0)
        return false;
    quint32 x = 0;
    if (mods & Qt::ShiftModifier)
        x |= ShiftMask;
    if (mods & Qt::ControlModifier)
        x |= ControlMask;
    if (mods & Qt::AltModifier)
        x |= Mod1Mask;
    if (mods & Qt::MetaModifier)
        x |= Mod4Mask;
    *keycode = code;
    *modifiers = x;
    return true;
}

bool ZX11ShortcutBackend::registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods)
{
    quint32 keycode = 0;
    quint32 xmods = 0;
    if (!isAvailable() || !nativeCombination(key, mods, &keycode, &xmods))
        return false;
    const QPair<quint32, quint32> grab(keycode, xmods);
    if (m_grabs.contains(grab))
        return false;

    Display* display = QX11Info::display();
    const Window root = QX11Info::appRootWindow();
    XSync(display, False);
    gGrabFailed = false;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    // The keyboard stops at the press until its command has run.
    for (unsigned int variant : kLockVariants)
        XGrabKey(display, int(keycode), xmods | variant, root, True, GrabModeAsync, GrabModeSync);
    XSync(display, False);
    const bool failed = gGrabFailed;
    if (failed) {
        // Another program holds the combination: release what we did get.
        for (unsigned int variant : kLockVariants)
            XUngrabKey(display, int(keycode), xmods | variant, root);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    if (failed) {
        ZLOG_DEBUG() << "key grab refused by the X server, keycode" << keycode;
        return false;
    }
    m_grabs.insert(grab, qMakePair(key, mods));
    return true;
}

bool ZX11ShortcutBackend::unregisterShortcut(Qt::Key key, Qt::KeyboardModifiers mods)
{
    quint32 keycode = 0;
    quint32 xmods = 0;
    if (!isAvailable() || !nativeCombination(key, mods, &keycode, &xmods))
        return false;
    if (!m_grabs.remove(qMakePair(keycode, xmods)))
        return false;
    Display* display = QX11Info::display();
    const Window root = QX11Info::appRootWindow();
    for (unsigned int variant : kLockVariants)
        XUngrabKey(display, int(keycode), xmods | variant, root);
    XSync(display, False);
    return true;
}

bool ZX11ShortcutBackend::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    const QPair<quint32, quint32> grab(key->detail, key->state & kRelevantMods);
    const auto it = m_grabs.constFind(grab);
    if (it == m_grabs.cend())
        return false;
    // The press is the user's latest action: what the command shows and
    // activates is asked for as of it, not of the last event a window of
    // ours saw (a desktop refuses the keyboard to an older request).
    QX11Info::setAppTime(key->time);
    QX11Info::setAppUserTime(key->time);
    // The command decides whether what is typed next is for a window of
    // ours; the hot key alone takes nothing: unless the command holds them,
    // the keys typed after it go on at once.
    emit activated(it.value().first, it.value().second);
    if (!m_holding) {
        if (Display* display = QX11Info::display()) {
            XAllowEvents(display, AsyncKeyboard, CurrentTime);
            XFlush(display);
        }
    }
    return true;
}

void ZX11ShortcutBackend::holdKeysForOurWindow()
{
    if (!isAvailable())
        return;
    QWindow* focus = QGuiApplication::focusWindow();
    // A menu the command was chosen from has closed, and its grab with it,
    // but stays the focus window until another one takes the keyboard.
    if (focus && focus->type() == Qt::Popup && !focus->isVisible())
        focus = nullptr;
    if (focus)
        return;
    if (m_holding) {
        // A further window asked for: the wait starts again.
        m_holdTimer->start();
        return;
    }
    startHolding();
}

void ZX11ShortcutBackend::holdKeysForReturningWindow()
{
    if (!isAvailable())
        return;
    if (m_holding)
        m_holdTimer->start();
    else if (!startHolding())
        return;
    m_returning = true;
}

bool ZX11ShortcutBackend::startHolding()
{
    Display* display = QX11Info::display();
    // Frozen, the keyboard's events stay in the X server in the order
    // typed; nothing is read or sent again by us.
    if (XGrabKeyboard(display, QX11Info::appRootWindow(), False, GrabModeAsync, GrabModeSync, CurrentTime)
        != GrabSuccess) {
        ZLOG_DEBUG() << "keyboard not held for our window";
        return false;
    }
    XFlush(display);
    m_holding = true;
    m_holdTimer->start();
    // A click into another program's window is the user's own move there.
    m_clicks->setWatching(true);
    return true;
}

void ZX11ShortcutBackend::setHoldWait(int ms)
{
    m_holdTimer->setInterval(ms);
}

void ZX11ShortcutBackend::releaseHeldKeys()
{
    if (m_holding)
        endHolding();
}

void ZX11ShortcutBackend::onFocusWindow(QWindow* window)
{
    if (!m_holding || !window)
        return;
    // Another window of ours than the one the keys wait for, which comes
    // back: it takes none of them unless it asks for them (a modal one).
    if (m_returning && window->modality() == Qt::NonModal && holdLasts())
        return;
    // Our window has the keyboard: what was typed meanwhile reaches it.
    endHolding();
}

void ZX11ShortcutBackend::onHoldWaitOver()
{
    // A command still makes the window (its category's script runs, the
    // machine is busy): the keys wait for it.
    if (m_holding && holdLasts()) {
        m_holdTimer->start();
        return;
    }
    endHolding();
}

void ZX11ShortcutBackend::onClick()
{
    if (!m_holding)
        return;
    // A click on a window of ours (the script's box, the note's window)
    // moves the keyboard there, which ends the hold as it should.
    // Keys held for a window that comes back go where the user clicked.
    QWindow* under = QGuiApplication::topLevelAt(QCursor::pos());
    if (under && under->isVisible()) {
        if (m_returning)
            endHolding();
        return;
    }
    ZLOG_DEBUG() << "the user clicked into another window: held keys go on";
    endHolding();
    emit userWentElsewhere();
}

void ZX11ShortcutBackend::endHolding()
{
    m_holding = false;
    m_returning = false;
    m_holdTimer->stop();
    m_clicks->setWatching(false);
    if (Display* display = QX11Info::display()) {
        XUngrabKeyboard(display, CurrentTime);
        XFlush(display);
    }
}
