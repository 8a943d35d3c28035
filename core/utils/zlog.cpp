/*
 * Collects one log line in a Helper and, when that temporary dies at the end of the statement,
 * passes it formatted to the destinations registered with gStaticLog. Helper::writeToLog() holds
 * the mutex of the shared ZLoggerImpl while ZLogger::write() hands the line to one destination
 * after another. Destinations are kept as raw pointers and not deleted here, so whoever adds one
 * keeps it alive until it is removed.
 */
#include "zlog.h"

#include <QDateTime>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>

namespace ZLogging {

static const QString fmtDateTime(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));

ZLogger gStaticLog;

class ZLoggerImpl
{
public:
    ZLoggerImpl() : level(InfoLevel) { destList.reserve(2); }

    QMutex logMutex;
    Level level;
    QList<Destination*> destList;
};

Destination::~Destination() = default;

namespace {

class FileDestination : public Destination
{
public:
    explicit FileDestination(const QString& filePath)
    {
        file.setFileName(filePath);
        file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        // The size is looked at only here, at opening: a file of more than 10 MiB (10 * 1024 *
        // 1024 bytes) starts again empty, one of exactly that size is appended to.
        if (file.size() > 10485760) {
            file.close();
            file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        }
        outputStream.setDevice(&file);
        // Log files are read by people and tools alike: always UTF-8.
        outputStream.setCodec(QTextCodec::codecForName("UTF-8"));
    }

    void write(const QString& message, Level) override
    {
        outputStream << message << '\n';
        outputStream.flush();
    }

private:
    // Declared before the stream that writes to it, so it is destroyed after that stream.
    QFile file;
    QTextStream outputStream;
};

// The debugger output of this platform is the standard error stream.
class DebugOutputDestination : public Destination
{
public:
    void write(const QString& message, Level) override
    {
        std::fputs(message.toUtf8().constData(), stderr);
        std::fputs("\n", stderr);
        std::fflush(stderr);
    }
};

} // namespace

DestinationPtr DestinationFactory::MakeFileDestination(const QString& filePath)
{
    return DestinationPtr(new FileDestination(filePath));
}

DestinationPtr DestinationFactory::MakeDebugOutputDestination()
{
    return DestinationPtr(new DebugOutputDestination);
}

ZLogger::ZLogger() : d(new ZLoggerImpl) {}

ZLogger::~ZLogger()
{
    delete d;
    d = nullptr;
}

Level ZLogger::loggingLevel() const
{
    return d->level;
}

void ZLogger::setLoggingLevel(Level level)
{
    d->level = level;
}

void ZLogger::addDestination(Destination* destination)
{
    Q_ASSERT_X(destination, "zlog", "destination");
    d->destList.push_back(destination);
}

void ZLogger::removeDestination(Destination* destination)
{
    // Waits for a line that a Helper is writing, so the destination is no longer in use by it
    // afterwards.
    QMutexLocker lock(&d->logMutex);
    d->destList.removeAll(destination);
}

void ZLogger::write(const QString& message, Level level)
{
    // Takes no lock itself: writeToLog() calls it with the mutex held.
    const QList<Destination*> dests = d->destList;
    for (Destination* dest : dests) {
        if (dest)
            dest->write(message, level);
    }
}

QString levelName(Level level)
{
    switch (level) {
    case TraceLevel: return QStringLiteral("TRACE");
    case DebugLevel: return QStringLiteral("DEBUG");
    case InfoLevel:  return QStringLiteral("INFO");
    case WarnLevel:  return QStringLiteral("WARN");
    case ErrorLevel: return QStringLiteral("ERROR");
    case FatalLevel: return QStringLiteral("FATAL");
    }
    Q_ASSERT_X(!"bad log level", "zlog", "bad log level");
    return QString();
}

int levelFromName(const QString& name)
{
    // " warn " becomes "WARN" and gives 3.
    const QString upper = name.trimmed().toUpper();
    for (int i = TraceLevel; i <= FatalLevel; ++i) {
        if (levelName(Level(i)) == upper)
            return i;
    }
    return -1;
}

Helper::Helper(Level logLevel)
    : level(logLevel), qtDebug(&buffer)
{
}

Helper::~Helper()
{
    // An exception leaving a destructor would end the process.
    try {
        writeToLog();
    } catch (...) {
        Q_ASSERT_X(!"exception in logger helper destructor", "zlog",
                   "exception in logger helper destructor");
    }
}

void Helper::writeToLog()
{
    const QString levelText = levelName(level);
    const QString timeText = QDateTime::currentDateTime().toString(fmtDateTime);
    // The text goes in last, so a "%1" inside it stays as written; the level is padded on the left
    // to five characters, as in " WARN".
    const QString completeMessage(QStringLiteral("%1 %2 %3")
                                      .arg(levelText, 5)
                                      .arg(timeText)
                                      .arg(buffer));
    // This mutex is not recursive, so a destination must not log an enabled level from its own
    // write().
    QMutexLocker lock(&gStaticLog.d->logMutex);
    gStaticLog.write(completeMessage, level);
}

} // namespace ZLogging
