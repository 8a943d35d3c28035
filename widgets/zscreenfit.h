#ifndef ZSCREENFIT_H
#define ZSCREENFIT_H

#include "tolvarnotewidget_global.h"

#include <QRect>
#include <QSize>

// Where a top-level window goes on a screen's available area: centred over
// another window (or the area) and kept whole on the area.
class TOLVARNOTEWIDGET_EXPORT ZScreenFit
{
public:
    // A rectangle of size centred over over.
    static QRect centred(const QSize& size, const QRect& over);
    // rect moved, not resized, so that the whole of it lies on area; one
    // larger than area keeps to area's top left corner.
    static QRect keptOn(QRect rect, const QRect& area);
    // rect cut down to area's size, then kept on area.
    static QRect fitOn(const QRect& rect, const QRect& area);
};

#endif
