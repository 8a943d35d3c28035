#ifndef ZGUICLOCK_H
#define ZGUICLOCK_H

#include "tolvarnotegui_global.h"

#include <QtGlobal>
#include <functional>

// The wall clock the views read when time decides behaviour (throttles,
// delays) and the random numbers that pick among choices. Tests set their own
// sources; an empty source restores the real one.
class TOLVARNOTEGUI_EXPORT ZGuiClock
{
public:
    // Milliseconds since the epoch.
    static qint64 nowMs();
    static void setSource(std::function<qint64()> source);
    // A random number below bound (0 for a bound of 0): QRandomGenerator's,
    // or the test's source when one is set (an empty one restores it).
    static quint32 random(quint32 bound);
    static void setRandomSource(std::function<quint32(quint32)> source);
};

#endif
