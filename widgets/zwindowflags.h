#ifndef ZWINDOWFLAGS_H
#define ZWINDOWFLAGS_H

#include "tolvarnotewidget_global.h"

#include <Qt>

// Window-flag sets shared by the frameless shells of the library.
namespace ZWindowFlags {

// A frameless tool window.
inline Qt::WindowFlags toolFrame()
{
    return Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

// A frameless tool window that stays above the others.
inline Qt::WindowFlags toolFrameOnTop()
{
    return toolFrame() | Qt::WindowStaysOnTopHint;
}

} // namespace ZWindowFlags

#endif
