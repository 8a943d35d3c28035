#ifndef ZUTILS_H
#define ZUTILS_H

#include "tolvarnotewidget_global.h"

#include <QStringList>

// Small helpers shared by the widgets.
class TOLVARNOTEWIDGET_EXPORT ZUtils
{
public:
    ZUtils();

    // The 136 note background colours of gColorList, in its order; the list
    // is built once and every call answers a copy.
    static QStringList listAllColor();
};

#endif
