#ifndef XOTHERCLIENT_H
#define XOTHERCLIENT_H

// Another program on the same X server, as a terminal is: a window of its
// own on its own connection that takes the keyboard and keeps the text of
// the key presses it gets. Like a terminal, it ignores key events another
// client sent (XSendEvent): only what the keyboard typed counts.
// Include it after every Qt header: Xlib defines Bool, Status and others.
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

class XOtherClient
{
public:
    // A window at x, y of width by height, stacked above the others.
    explicit XOtherClient(int x = 600, int y = 600, unsigned int width = 200, unsigned int height = 100)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y, width, height, 0,
                                       BlackPixel(m_display, screen), WhitePixel(m_display, screen));
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
    }
    ~XOtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XOtherClient(const XOtherClient&) = delete;
    XOtherClient& operator=(const XOtherClient&) = delete;

    bool isValid() const { return m_display != nullptr; }

    // Reads what arrived; true once the window is mapped.
    bool isMapped()
    {
        read();
        return m_mapped;
    }

    // Takes the keyboard, as a click into the terminal would.
    void takeKeyboard()
    {
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }

    bool hasKeyboard()
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus == m_window;
    }

    // The text typed into the window so far.
    QString typed()
    {
        read();
        return m_typed;
    }

    // Key events another client sent, which the window ignored.
    int ignored()
    {
        read();
        return m_ignored;
    }

private:
    void read()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MapNotify) {
                m_mapped = true;
            } else if (event.type == KeyPress) {
                if (event.xkey.send_event) {
                    ++m_ignored;
                    continue;
                }
                char text[16] = {};
                KeySym sym = NoSymbol;
                const int length = XLookupString(&event.xkey, text, sizeof(text) - 1, &sym, nullptr);
                m_typed += QString::fromLatin1(text, length);
            }
        }
    }

    Display* m_display = nullptr;
    Window m_window = 0;
    bool m_mapped = false;
    QString m_typed;
    int m_ignored = 0;
};

#endif
