/*
 * Answers questions about the screens through one replaceable object. Callers go through
 * instance(), which prefers the installed grabber over a built-in one, and the virtual methods let
 * a subclass supply its own geometry and picture.
 */
#include "zscreengrabber.h"

#include "zlog.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
ZScreenGrabber* gGrabber = nullptr;
}

ZScreenGrabber::~ZScreenGrabber()
{
    // A grabber destroyed while installed removes itself, so instance() falls back to the default
    // and not to a dangling pointer.
    if (gGrabber == this)
        gGrabber = nullptr;
}

QRect ZScreenGrabber::desktopGeometry() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect(0, 0, 800, 600);
}

QRect ZScreenGrabber::primaryGeometry() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : desktopGeometry();
}

int ZScreenGrabber::screenCount() const
{
    return qMax(1, QGuiApplication::screens().size());
}

QPixmap ZScreenGrabber::grabDesktop() const
{
    const QRect desktop = desktopGeometry();
    QPixmap shot;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QString platform = QGuiApplication::platformName();
    if (screen && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        shot = screen->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height());
    // Reached both when the grab was skipped and when it returned nothing; callers get a picture
    // of the desktop's size either way.
    if (shot.isNull()) {
        ZLOG_INFO() << "screen cannot be grabbed on platform" << platform;
        shot = QPixmap(desktop.size());
        shot.fill(Qt::gray);
    }
    return shot;
}

ZScreenGrabber* ZScreenGrabber::instance()
{
    static ZScreenGrabber defaultGrabber;
    return gGrabber ? gGrabber : &defaultGrabber;
}

void ZScreenGrabber::setInstance(ZScreenGrabber* grabber)
{
    gGrabber = grabber;
}
