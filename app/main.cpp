#include "zappsettings.h"
#include "zdockpanel.h"
#include "zheaptuning.h"
#include "zhostwindow.h"
#include "zlog.h"
#include "znotemaingui.h"
#include "znotesession.h"
#include "zsingleinstance.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>

namespace {

int logLevelFromEnvironment()
{
    const QString levelText = qEnvironmentVariable("TOLVARNOTE_LOG_LEVEL");
    int level = ZLogging::InfoLevel;
    if (!levelText.isEmpty()) {
        level = ZLogging::levelFromName(levelText);
        if (level < 0) {
            level = ZLogging::InfoLevel;
            ZLOG_WARN() << "unknown TOLVARNOTE_LOG_LEVEL:" << levelText;
        }
    }
    return level;
}

// The argument handed to a running instance: "" or an absolute file path.
QString instanceMessage(const QStringList& arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    return QFileInfo(arguments.at(1)).absoluteFilePath();
}

} // namespace

int main(int argc, char* argv[])
{
    // Imports and sync downloads write thousands of archives in a row.
    ZHeapTuning::keepFreedHeap();
    // The web views and every other widget paint without OpenGL; left to
    // itself, the first window would load and set up the GL stack for nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TolvarNote"));

    // Logging: a file in the logs folder (beside the launcher when the
    // program is portable, else in the user's data folder) and standard error.
    const QString logDir = ZAppSettings::folderPath(ZAppSettings::Logs);
    const bool logFolderMade = QDir().mkpath(logDir);
    ZLogging::DestinationPtr fileDest =
        ZLogging::DestinationFactory::MakeFileDestination(logDir + QStringLiteral("/tolvarnote.log"));
    ZLogging::DestinationPtr debugDest = ZLogging::DestinationFactory::MakeDebugOutputDestination();
    ZLogging::gStaticLog.addDestination(fileDest.data());
    ZLogging::gStaticLog.addDestination(debugDest.data());
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::Level(logLevelFromEnvironment()));

    // One window per user: a later start hands its file to the first.
    ZSingleInstance instance;
    const QString message = instanceMessage(app.arguments());
    if (instance.sendMessage(message)) {
        ZLOG_INFO() << "TolvarNote is already running; handed over:" << message;
        ZLogging::gStaticLog.removeDestination(debugDest.data());
        ZLogging::gStaticLog.removeDestination(fileDest.data());
        return 0;
    }
    instance.listen();

    ZLOG_INFO() << "TolvarNote started, application folder:" << ZAppSettings::appDirPath()
                << (ZAppSettings::isPortable() ? "(portable)" : "") << "settings:" << ZAppSettings::settingsFilePath();
    if (!logFolderMade)
        ZLOG_WARN() << "log folder cannot be made:" << logDir;

    int result = 0;
    {
        ZHostWindow host;
        host.setObjectName(QStringLiteral("mainWindow"));
        QPointer<ZNoteMainGui> gui = new ZNoteMainGui(&host, host.centralLayout());
        host.setMainGui(gui);
        QObject::connect(&instance, &ZSingleInstance::messageReceived, gui, &ZNoteMainGui::onMainAppMsg);
        // The program ends through the main window's exit alone, which asks
        // about edits that could not be written: not when its last other
        // window (a note window) closes while it sits in the tray, and not
        // by Qt closing every window when the desktop session ends; the
        // main window answers the session itself.
        QApplication::setQuitOnLastWindowClosed(false);
        QGuiApplication::setFallbackSessionManagementEnabled(false);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, gui, &ZNoteMainGui::onCommitDataRequest,
                         Qt::DirectConnection);
        gui->initDataView();
        host.restoreGeometryFromSettings();
        // Wide enough for the three tab titles of the left panel.
        host.resizeDocks({gui->leftDock()}, {280}, Qt::Horizontal);
        host.show();
        result = app.exec();
        delete gui.data();  // still here when the loop ended without the exit action
    }
    // Closing the session closes every open store's database.
    delete ZNoteSession::getInstance();

    ZLOG_INFO() << "TolvarNote exited";
    ZLogging::gStaticLog.removeDestination(debugDest.data());
    ZLogging::gStaticLog.removeDestination(fileDest.data());
    return result;
}
