/*
 * Serves one fixed picture as the whole desktop, so the geometry, the screen count and the grab
 * agree with each other.
 */
#include "zfakescreengrabber.h"

ZFakeScreenGrabber::ZFakeScreenGrabber(const QImage& picture)
    : m_picture(picture)
{
    setInstance(this);
}

ZFakeScreenGrabber::~ZFakeScreenGrabber()
{
    // A grabber installed later stays in place.
    if (instance() == this)
        setInstance(nullptr);
}

QRect ZFakeScreenGrabber::desktopGeometry() const
{
    return QRect(QPoint(0, 0), m_picture.size());
}

QRect ZFakeScreenGrabber::primaryGeometry() const
{
    return desktopGeometry();
}

int ZFakeScreenGrabber::screenCount() const
{
    return 1;
}

QPixmap ZFakeScreenGrabber::grabDesktop() const
{
    return QPixmap::fromImage(m_picture);
}
