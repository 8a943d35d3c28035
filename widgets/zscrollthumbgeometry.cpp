/*
 * Stateless conversions between a scroll value and the place and size of a drag button.
 */
#include "zscrollthumbgeometry.h"

#include <QtGlobal>

int ZScrollThumbGeometry::length(int track, int max)
{
    if (max < 1)
        return 0;
    // The product is taken in 64 bits so that it cannot overflow. Track 400 and max 3 give 440,
    // longer than the track, so the button becomes 340.
    int len = int(qint64(track) * 3 / max) + 40;
    if (len > track)
        len = track - 60;
    return qMax(kMinLength, len);
}

int ZScrollThumbGeometry::clampOffset(int offset, int track, int length)
{
    return qBound(0, offset, qMax(0, track - length));
}

int ZScrollThumbGeometry::offsetForValue(int value, int track, int max, int length)
{
    if (max < 1)
        return 0;
    return clampOffset(int(qint64(value) * track / max), track, length);
}

int ZScrollThumbGeometry::valueForOffset(int offset, int track, int max, int length, int current)
{
    const int travel = track - length;
    if (travel <= 0)
        return current;
    return int(qint64(offset) * max / travel);
}
