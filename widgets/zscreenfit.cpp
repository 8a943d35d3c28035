/*
 * Places rectangles by integer arithmetic alone; fitOn has to shrink first, because keptOn only
 * moves.
 */
#include "zscreenfit.h"

#include <QtGlobal>

QRect ZScreenFit::centred(const QSize& size, const QRect& over)
{
    return QRect(QPoint(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2),
                 size);
}

QRect ZScreenFit::keptOn(QRect rect, const QRect& area)
{
    // The outer qMax lets the left edge win when rect is too wide. With an area 0 to 1000 and a
    // width of 300, left 900 becomes 700.
    rect.moveLeft(qMax(area.left(), qMin(rect.left(), area.x() + area.width() - rect.width())));
    rect.moveTop(qMax(area.top(), qMin(rect.top(), area.y() + area.height() - rect.height())));
    return rect;
}

QRect ZScreenFit::fitOn(const QRect& rect, const QRect& area)
{
    return keptOn(QRect(rect.topLeft(), rect.size().boundedTo(area.size())), area);
}
