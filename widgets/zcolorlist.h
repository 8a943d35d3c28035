#ifndef ZCOLORLIST_H
#define ZCOLORLIST_H

#include "tolvarnotewidget_global.h"

#include <QString>

// The fixed table of note background colours, "#" and six upper-case
// hexadecimal digits each, in the order the colour tables and popups show them.
const int gColorListSize = 136;
extern TOLVARNOTEWIDGET_EXPORT const QString gColorList[gColorListSize];

#endif
