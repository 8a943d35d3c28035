#ifndef ZLOGCAPTURE_H
#define ZLOGCAPTURE_H

#include "zlog.h"

#include <QStringList>

// Collects the lines the one logger writes while it lives, as
// "LEVEL <time> message" (the logger's own form). Lowers the logger's level
// to DEBUG meanwhile and puts the previous level back when it goes.
class ZLogCapture : public ZLogging::Destination
{
public:
    explicit ZLogCapture(ZLogging::Level level = ZLogging::DebugLevel);
    ~ZLogCapture() override;

    void write(const QString& message, ZLogging::Level level) override;

    QStringList lines() const { return m_lines; }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void clear()
    {
        m_lines.clear();
        m_levels.clear();
    }
    // Any line holding the text.
    bool contains(const QString& text) const;
    // A line of that level holding the text.
    bool has(ZLogging::Level level, const QString& text) const;
    // Lines of that level.
    int count(ZLogging::Level level) const;

private:
    ZLogging::Level m_previous;
    QStringList m_lines;
    QList<ZLogging::Level> m_levels;
};

#endif
