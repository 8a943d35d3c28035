#ifndef ZLOG_H
#define ZLOG_H

#include "tolvarnotecore_global.h"

#include <QDebug>
#include <QList>
#include <QMutex>
#include <QString>
#include <QSharedPointer>

// The one process-wide log. Callers test the level first and only then build
// the line, through the ZLOG_* macros below:
//
//     ZLOG_WARN() << "open db error:" << path;
//
// The host executable chooses the destinations and the level.
namespace ZLogging {

enum Level {
    TraceLevel = 0,
    DebugLevel,
    InfoLevel,
    WarnLevel,
    ErrorLevel,
    FatalLevel
};

class TOLVARNOTECORE_EXPORT Destination
{
public:
    virtual ~Destination();
    virtual void write(const QString& message, Level level) = 0;
};

typedef QSharedPointer<Destination> DestinationPtr;

class TOLVARNOTECORE_EXPORT DestinationFactory
{
public:
    static DestinationPtr MakeFileDestination(const QString& filePath);
    static DestinationPtr MakeDebugOutputDestination();
};

class ZLoggerImpl;

class TOLVARNOTECORE_EXPORT ZLogger
{
public:
    ZLogger();
    ~ZLogger();

    Level loggingLevel() const;
    void setLoggingLevel(Level level);
    void addDestination(Destination* destination);
    // Detaches a destination; used by hosts that release a destination
    // before the process ends.
    void removeDestination(Destination* destination);
    void write(const QString& message, Level level);

private:
    friend class Helper;
    ZLogger(const ZLogger&) = delete;
    ZLogger& operator=(const ZLogger&) = delete;
    ZLoggerImpl* d;
};

extern TOLVARNOTECORE_EXPORT ZLogger gStaticLog;

// The name of a level as written in a line ("TRACE" ... "FATAL");
// -1 for an unknown name when parsing.
TOLVARNOTECORE_EXPORT QString levelName(Level level);
TOLVARNOTECORE_EXPORT int levelFromName(const QString& name);

class TOLVARNOTECORE_EXPORT Helper
{
public:
    explicit Helper(Level level);
    ~Helper();
    QDebug& stream() { return qtDebug; }

private:
    void writeToLog();

    Level level;
    QString buffer;
    QDebug qtDebug;
};

// Turns a finished line into void, so that ZLOG_AT can be one expression:
// "&" binds more loosely than "<<", so the whole line is built first.
struct LineSink
{
    void operator&(const QDebug&) const {}
};

} // namespace ZLogging

// One expression rather than an if/else, so that a log line used as the body
// of an unbraced if leaves the caller's own else where it was written.
#define ZLOG_AT(lvl) \
    (ZLogging::gStaticLog.loggingLevel() > (lvl)) \
        ? (void)0 : ZLogging::LineSink() & ZLogging::Helper(lvl).stream()

#define ZLOG_TRACE() ZLOG_AT(ZLogging::TraceLevel)
#define ZLOG_DEBUG() ZLOG_AT(ZLogging::DebugLevel)
#define ZLOG_INFO()  ZLOG_AT(ZLogging::InfoLevel)
#define ZLOG_WARN()  ZLOG_AT(ZLogging::WarnLevel)
#define ZLOG_ERROR() ZLOG_AT(ZLogging::ErrorLevel)
#define ZLOG_FATAL() ZLOG_AT(ZLogging::FatalLevel)

#endif
