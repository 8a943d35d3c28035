#include "zguiclock.h"

#include <QDateTime>

namespace {
std::function<qint64()>& clockSource()
{
    static std::function<qint64()> source;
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
