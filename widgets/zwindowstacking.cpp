#include "zwindowstacking.h"

#include <QRegion>
#include <QWidget>
#include <QX11Info>

// X11 headers come last: they define names Qt uses.
#include <X11/Xlib.h>

namespace {

// The child of the root window that holds `window` (its window manager's
// frame, or the window itself without one); 0 when it cannot be read.
Window topFrame(Display* display, Window window, Window root)
{
    // A window is nested a few levels deep at most (a frame, a border).
    for (int depth = 0; depth < 16 && window; ++depth) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

// The screen area a root child covers when it is shown; empty otherwise.
QRect shownArea(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable
        || attributes.c_class != InputOutput)
        return QRect();
    const int border = attributes.border_width;
    return QRect(attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border);
}

int areaOf(const QRegion& region)
{
    int area = 0;
    for (const QRect& rect : region)
        area += rect.width() * rect.height();
    return area;
}

} // namespace

bool ZWindowStacking::isCovered(const QWidget* window)
{
    if (!window || !window->isVisible() || !QX11Info::isPlatformX11() || !window->windowHandle())
        return false;
    Display* display = QX11Info::display();
    if (!display)
        return false;
    const Window root = QX11Info::appRootWindow();
    const Window frame = topFrame(display, Window(window->winId()), root);
    if (!frame)
        return false;
    const QRect own = shownArea(display, frame);
    if (own.isEmpty())
        return false;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return false;
    // Bottom to top: what comes after the frame is stacked above it.
    QRegion inSight(own);
    bool above = false;
    for (unsigned int i = 0; i < count && !inSight.isEmpty(); ++i) {
        if (children[i] == frame) {
            above = true;
            continue;
        }
        if (above)
            inSight -= shownArea(display, children[i]);
    }
    if (children)
        XFree(children);
    return 2 * areaOf(inSight) < own.width() * own.height();
}
