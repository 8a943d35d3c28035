#ifndef EXTENSIONFIXTURE_H
#define EXTENSIONFIXTURE_H

#include "tolvarnoteplugininterface.h"
#include "zappsettings.h"
#include "zextension.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// An application folder with an Extensions folder, filled with extension
// folders that hold a descriptor and copies of the test plug-ins.
namespace ExtensionFixture {

inline QString pluginPath(const QString& name)
{
    return QStringLiteral(TEST_PLUGIN_DIR "/lib") + name + QStringLiteral(".so");
}

class AppFolder
{
public:
    AppFolder()
    {
        ZAppSettings::setAppDirPath(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("Extensions"));
    }
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString extensionsPath() const { return m_dir.path() + QStringLiteral("/Extensions"); }
    QString folder(const QString& name) const { return extensionsPath() + QLatin1Char('/') + name; }

    // A folder holding the descriptor text under the given file name.
    QString addFolder(const QString& name, const QString& descriptorName = QString(),
                      const QByteArray& descriptor = QByteArray()) const
    {
        const QString dir = folder(name);
        QDir().mkpath(dir);
        if (!descriptorName.isEmpty())
            write(dir + QLatin1Char('/') + descriptorName, descriptor);
        return dir;
    }
    // A copy of a test plug-in ("testrecorder", "testotheriface",
    // "testnotplugin") as <dir>/<fileName>.
    static bool addLibrary(const QString& dir, const QString& plugin, const QString& fileName)
    {
        return QFile::copy(pluginPath(plugin), dir + QLatin1Char('/') + fileName);
    }
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    void writeSettings(const QByteArray& ini) const
    {
        write(ZAppSettings::settingsFilePath(), ini);
    }

private:
    QTemporaryDir m_dir;
};

// A descriptor in the usual layout.
inline QByteArray descriptor(const QString& uid, const QString& name, const QString& type,
                             const QString& file)
{
    return QStringLiteral("{ \"uid\" : \"%1\", \"name\" : \"%2\", \"desc\" : \"About %2\", "
                          "\"version\" : \"1.0\", \"launchType\" : \"%3\", \"launchFile\" : \"%4\", "
                          "\"formartVer\" : \"1\" }")
        .arg(uid, name, type, file)
        .toUtf8();
}

// What a recording plug-in has been asked, one line a call.
inline QStringList calls(ZExtension* ext)
{
    if (!ext)
        return QStringList();
    QObject* object = dynamic_cast<QObject*>(ext->getPluginHandle());
    return object ? object->property("calls").toStringList() : QStringList();
}

// Qt warnings written while it lives.
class WarningCapture
{
public:
    WarningCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (s_current && type == QtWarningMsg)
            s_current->lines << message;
    }
    QtMessageHandler m_previous = nullptr;
    static inline WarningCapture* s_current = nullptr;
};

} // namespace ExtensionFixture

#endif
