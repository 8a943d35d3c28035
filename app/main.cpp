#include "zappsettings.h"
#include "zlog.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TolvarNote"));

    // Logging: a file in logs/ of the application folder and standard error.
    const QString logDir = ZAppSettings::appDirPath() + QStringLiteral("/logs");
    QDir().mkpath(logDir);
    ZLogging::DestinationPtr fileDest =
        ZLogging::DestinationFactory::MakeFileDestination(logDir + QStringLiteral("/tolvarnote.log"));
    ZLogging::DestinationPtr debugDest = ZLogging::DestinationFactory::MakeDebugOutputDestination();
    ZLogging::gStaticLog.addDestination(fileDest.data());
    ZLogging::gStaticLog.addDestination(debugDest.data());

    const QString levelText = qEnvironmentVariable("TOLVARNOTE_LOG_LEVEL");
    int level = ZLogging::InfoLevel;
    if (!levelText.isEmpty()) {
        level = ZLogging::levelFromName(levelText);
        if (level < 0) {
            level = ZLogging::InfoLevel;
            ZLOG_WARN() << "unknown TOLVARNOTE_LOG_LEVEL:" << levelText;
        }
    }
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::Level(level));

    ZLOG_INFO() << "TolvarNote started, application folder:" << ZAppSettings::appDirPath();

    ZLogging::gStaticLog.removeDestination(debugDest.data());
    ZLogging::gStaticLog.removeDestination(fileDest.data());
    return 0;
}
