#ifndef ZFAKESCREENGRABBER_H
#define ZFAKESCREENGRABBER_H

#include "zscreengrabber.h"

#include <QImage>

// A desktop of one screen showing a fixed picture, installed for as long as
// it lives.
class ZFakeScreenGrabber : public ZScreenGrabber
{
public:
    explicit ZFakeScreenGrabber(const QImage& picture);
    ~ZFakeScreenGrabber() override;

    QRect desktopGeometry() const override;
    QRect primaryGeometry() const override;
    int screenCount() const override;
    QPixmap grabDesktop() const override;

private:
    QImage m_picture;
};

#endif
