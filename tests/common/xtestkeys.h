#ifndef XTESTKEYS_H
#define XTESTKEYS_H

// Key presses sent through the X server's XTest extension, as a user's
// keyboard would send them: global hot keys see them wherever the focus is.
// Include it after every Qt header: Xlib defines Bool, Status and others.
#include <QList>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace XTestKeys {

inline bool available()
{
    if (!QX11Info::isPlatformX11())
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(QX11Info::display(), &event, &error, &major, &minor);
}

// Presses and releases `keysym` with the modifier keys held.
inline void typeCombination(KeySym keysym, const QList<KeySym>& modifiers)
{
    Display* display = QX11Info::display();
    for (KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (int i = modifiers.size() - 1; i >= 0; --i)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifiers.at(i)), False, CurrentTime);
    XFlush(display);
}

// Clicks the pointer's first button at `x`, `y` of the screen, as a user's
// mouse would, and puts the pointer back where it was: a pointer left over
// another test's window would hover there.
inline void clickAt(int x, int y)
{
    Display* display = QX11Info::display();
    Window root = 0, child = 0;
    int wasX = 0, wasY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    const bool known = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &wasX, &wasY,
                                     &windowX, &windowY, &mask);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    if (known)
        XTestFakeMotionEvent(display, -1, wasX, wasY, CurrentTime);
    XFlush(display);
}

} // namespace XTestKeys

#endif
