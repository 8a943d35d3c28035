/*
 * Hooks itself into the global logger as a destination and keeps each line with its level, so that
 * tests can search them afterwards.
 */
#include "zlogcapture.h"

ZLogCapture::ZLogCapture(ZLogging::Level level) : m_previous(ZLogging::gStaticLog.loggingLevel())
{
    ZLogging::gStaticLog.setLoggingLevel(level);
    ZLogging::gStaticLog.addDestination(this);
}

ZLogCapture::~ZLogCapture()
{
    // Taken off first, so the logger has no pointer left to an object being destroyed.
    ZLogging::gStaticLog.removeDestination(this);
    ZLogging::gStaticLog.setLoggingLevel(m_previous);
}

void ZLogCapture::write(const QString& message, ZLogging::Level level)
{
    // Both lists grow together: has() pairs them by index.
    m_lines << message;
    m_levels << level;
}

bool ZLogCapture::contains(const QString& text) const
{
    for (const QString& line : m_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

bool ZLogCapture::has(ZLogging::Level level, const QString& text) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_levels.at(i) == level && m_lines.at(i).contains(text))
            return true;
    }
    return false;
}

int ZLogCapture::count(ZLogging::Level level) const
{
    return int(m_levels.count(level));
}
