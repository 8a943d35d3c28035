#ifndef ZSCREENGRABBER_H
#define ZSCREENGRABBER_H

#include "tolvarnotewidget_global.h"

#include <QPixmap>
#include <QRect>

// What the program sees of the screens: the whole virtual desktop, the
// primary screen, and a picture of everything shown on the desktop.
// The default grabs through the windowing system; where that is impossible
// (offscreen, a platform without grabbing) its picture is a plain grey
// desktop-sized image. Tests install a fixed picture.
class TOLVARNOTEWIDGET_EXPORT ZScreenGrabber
{
public:
    virtual ~ZScreenGrabber();

    // The virtual desktop (all screens) in desktop coordinates.
    virtual QRect desktopGeometry() const;
    virtual QRect primaryGeometry() const;
    virtual int screenCount() const;
    // The whole virtual desktop as it shows now, desktopGeometry() in size.
    virtual QPixmap grabDesktop() const;

    // The installed grabber, or the default one.
    static ZScreenGrabber* instance();
    // Installs a grabber (not owned); null restores the default.
    static void setInstance(ZScreenGrabber* grabber);
};

#endif
