#ifndef ZGUICLOCK_H
#define ZGUICLOCK_H

#include "tolvarnotegui_global.h"

#include <QtGlobal>
#include <functional>

// The wall clock the views read when time decides behaviour (throttles,
// delays). Tests set their own source; an empty source restores the real one.
class TOLVARNOTEGUI_EXPORT ZGuiClock
{
public:
    // Milliseconds since the epoch.
    static qint64 nowMs();
    static void setSource(std::function<qint64()> source);
};

#endif
