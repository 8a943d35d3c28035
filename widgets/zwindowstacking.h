#ifndef ZWINDOWSTACKING_H
#define ZWINDOWSTACKING_H

#include "tolvarnotewidget_global.h"

class QWidget;

// How the desktop stacks top-level windows, ours and other programs'. On
// X11 the stacking order of the root window's children is read (a window
// manager's frames among them); where it cannot be read (offscreen,
// Wayland) no window counts as covered.
class TOLVARNOTEWIDGET_EXPORT ZWindowStacking
{
public:
    // True when the shown windows stacked above `window` hide more than half
    // of it: the user does not have it in front.
    static bool isCovered(const QWidget* window);
};

#endif
