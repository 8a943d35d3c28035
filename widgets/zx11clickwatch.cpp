/*
 * Opens its own X connection and reports raw button presses from it. Switching on opens the
 * connection if need be, selects the events and discards what is queued; after that the socket
 * notifier calls readEvents() when data arrives. The connection stays open when watching stops and
 * is closed with the object.
 */
#include "zx11clickwatch.h"

#include "zlog.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

Display* clickWatchDisplay(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

ZX11ClickWatch::ZX11ClickWatch(QObject* parent)
    : QObject(parent)
{
}

ZX11ClickWatch::~ZX11ClickWatch()
{
    // The notifier watches the connection's socket, so it goes before the connection is closed.
    delete m_notifier;
    if (m_display)
        XCloseDisplay(clickWatchDisplay(m_display));
}

bool ZX11ClickWatch::open()
{
    if (m_display)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    // Raw events reach every client that asked for them, grabs or not, from
    // version 2.1 on.
    int major = 2;
    int minor = 2;
    // XIQueryVersion overwrites major and minor with what the server supports, so the check after
    // it sees the server's answer; m_opcode later identifies XInput events in readEvents().
    if (!XQueryExtension(display, "XInputExtension", &m_opcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
        XCloseDisplay(display);
        ZLOG_DEBUG() << "no XInput 2.1 on the display: clicks elsewhere are not seen";
        return false;
    }
    m_display = display;
    m_notifier = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZX11ClickWatch::readEvents);
    return true;
}

void ZX11ClickWatch::select(bool on)
{
    Display* display = clickWatchDisplay(m_display);
    // Left all zero, the mask selects nothing, which ends the reports.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on)
        XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof(bits);
    mask.mask = bits;
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    // Once the selection is in place, a press is reported.
    XSync(display, False);
}

bool ZX11ClickWatch::setWatching(bool on)
{
    if (on == m_watching)
        return true;
    if (on && !open())
        return false;
    if (!m_display)
        return false;
    select(on);
    // Presses from before are not for this watch.
    readEvents();
    // Set after the drain: while this is still false on switching on, readEvents() drops old
    // presses without a signal.
    m_watching = on;
    return true;
}

void ZX11ClickWatch::readEvents()
{
    Display* display = clickWatchDisplay(m_display);
    bool press = false;
    // Xlib may take several events off the socket at once, and the notifier does not fire for
    // those already queued, so the queue is emptied here.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || cookie->evtype != XI_RawButtonPress)
            continue;
        if (!XGetEventData(display, cookie))
            continue;
        // A wheel's turns (buttons 4 to 7) scroll where the pointer is and
        // move nothing.
        const int button = static_cast<XIRawEvent*>(cookie->data)->detail;
        if (button < 4 || button > 7)
            press = true;
        XFreeEventData(display, cookie);
    }
    if (press && m_watching)
        emit pressed();
}
