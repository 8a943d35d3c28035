#ifndef ZSCROLLTHUMBGEOMETRY_H
#define ZSCROLLTHUMBGEOMETRY_H

#include "tolvarnotewidget_global.h"

// The arithmetic of a drag button laid over a view in place of its scroll
// bar: a track of `track` pixels (the view's height below its tool bar) over
// a scroll range 0..max. Integer arithmetic, truncating toward zero.
class TOLVARNOTEWIDGET_EXPORT ZScrollThumbGeometry
{
public:
    static constexpr int kMinLength = 20;

    // track * 3 / max + 40; a button taller than the track becomes
    // track - 60; never below kMinLength. 0 when max < 1 (nothing to scroll).
    static int length(int track, int max);
    // Where the button's top lies for a scroll value: value * track / max,
    // kept within the track.
    static int offsetForValue(int value, int track, int max, int length);
    // The offset kept between 0 and track - length.
    static int clampOffset(int offset, int track, int length);
    // The scroll value for a button top: offset * max / (track - length);
    // `current` when the button fills its whole travel (nothing to divide).
    static int valueForOffset(int offset, int track, int max, int length, int current);
};

#endif
