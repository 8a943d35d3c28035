#ifndef STOREWATCH_H
#define STOREWATCH_H

#include "zlog.h"

#include <QStringList>
#include <QtGlobal>

// Helpers of the store lifecycle tests: Qt's warnings about database
// connections that are removed while still in use, and the lines the store
// writes to the logger.
namespace StoreWatch {

// Records Qt messages that report a leaked or still-used SQL connection;
// every message is passed on to the handler that was installed before.
class ConnectionWatch
{
public:
    ConnectionWatch()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&ConnectionWatch::handle);
    }
    ~ConnectionWatch()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList leaks() const { return m_leaks; }
    void clear() { m_leaks.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current) {
            if (message.contains(QLatin1String("QSqlDatabasePrivate::removeDatabase"))
                || message.contains(QLatin1String("is still in use"))
                || message.contains(QLatin1String("QSqlDatabasePrivate::addDatabase")))
                s_current->m_leaks << message;
            if (s_current->m_previous)
                s_current->m_previous(type, context, message);
        }
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_leaks;
    static inline ConnectionWatch* s_current = nullptr;
};

// Records every Qt message (qWarning and the like) while it lives; each is
// passed on to the handler that was installed before.
class QtMessages
{
public:
    QtMessages()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&QtMessages::handle);
    }
    ~QtMessages()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList holding(const QString& text) const { return m_messages.filter(text); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current) {
            s_current->m_messages << message;
            if (s_current->m_previous)
                s_current->m_previous(type, context, message);
        }
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
    static inline QtMessages* s_current = nullptr;
};

// Collects the logger's lines as "LEVEL message".
class LogCapture : public ZLogging::Destination
{
public:
    LogCapture()
    {
        m_level = ZLogging::gStaticLog.loggingLevel();
        ZLogging::gStaticLog.setLoggingLevel(ZLogging::DebugLevel);
        ZLogging::gStaticLog.addDestination(this);
    }
    ~LogCapture() override
    {
        ZLogging::gStaticLog.removeDestination(this);
        ZLogging::gStaticLog.setLoggingLevel(m_level);
    }
    void write(const QString& message, ZLogging::Level level) override
    {
        lines << ZLogging::levelName(level) + QLatin1Char(' ') + message;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    // A line of that level whose text holds the given text.
    bool has(ZLogging::Level level, const QString& text) const
    {
        const QString prefix = ZLogging::levelName(level) + QLatin1Char(' ');
        for (const QString& line : lines) {
            if (line.startsWith(prefix) && line.contains(text))
                return true;
        }
        return false;
    }
    QStringList lines;

private:
    ZLogging::Level m_level;
};

} // namespace StoreWatch

#endif
