/*
 * Supplies time and random numbers through two process-wide replaceable functions, with Qt's own
 * as the fallback.
 */
#include "zguiclock.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {
std::function<qint64()>& clockSource()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static std::function<qint64()> source;
    return source;
}

std::function<quint32(quint32)>& randomSource()
{
    static std::function<quint32(quint32)> source;
    return source;
}
}

qint64 ZGuiClock::nowMs()
{
    const std::function<qint64()>& source = clockSource();
    return source ? source() : QDateTime::currentMSecsSinceEpoch();
}

void ZGuiClock::setSource(std::function<qint64()> source)
{
    clockSource() = std::move(source);
}

quint32 ZGuiClock::random(quint32 bound)
{
    if (bound == 0)
        return 0;
    const std::function<quint32(quint32)>& source = randomSource();
    const quint32 value = source ? source(bound) : QRandomGenerator::global()->bounded(bound);
    // Keeps the result below bound whatever a set source returns: 7 with a bound of 5 gives 2.
    return value % bound;
}

void ZGuiClock::setRandomSource(std::function<quint32(quint32)> source)
{
    randomSource() = std::move(source);
}
