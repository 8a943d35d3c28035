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

} // namespace XTestKeys

#endif
