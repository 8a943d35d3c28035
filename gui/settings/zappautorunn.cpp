/*
 * Switches the start at login on and off by writing or removing a desktop entry file. setAutoRun()
 * takes the path from linkPath() and the content from entryText(), and does not touch the
 * settings. isAutoRun() looks for the file and brings the recorded setting in line with it, so the
 * file decides whenever the two differ.
 */
#include "zappautorunn.h"

#include "zappsettings.h"
#include "zfilewriter.h"
#include "zlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// Shared by the whole process; while it is empty the running executable is used.
QString gProgram;

QString programPath()
{
    return gProgram.isEmpty() ? QCoreApplication::applicationFilePath() : gProgram;
}

// One argument of an Exec line: in double quotes, with ", `, $ and the
// backslash escaped by a backslash; then every backslash doubled again and every %
// doubled, as the value of a string key wants.
QString quotedArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The doubling has to follow the escaping, so that the backslashes added above are doubled as
    // well. A dollar sign ends up behind two backslashes, a backslash in the path becomes four,
    // and 50% becomes 50%%.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

ZAppAutoRunn::ZAppAutoRunn(QObject* parent) : QObject(parent)
{
}

ZAppAutoRunn::~ZAppAutoRunn() = default;

void ZAppAutoRunn::setProgramPath(const QString& path)
{
    gProgram = path;
}

QString ZAppAutoRunn::linkPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one, as the base directory specification
    // asks; the fallback is .config in the home folder.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        const QString home = QDir::homePath();
        if (home.isEmpty())
            return QString();
        config = home + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/autostart/tolvarnote.desktop");
}

QByteArray ZAppAutoRunn::entryText(const QString& program)
{
    QString name = program;
    // A line break would end the Exec value early and turn the rest of the path into a line of its
    // own, so both kinds are removed.
    name.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=TolvarNote\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quotedArgument(name));
    return text.toUtf8();
}

bool ZAppAutoRunn::setAutoRun(bool on)
{
    const QString path = linkPath();
    if (path.isEmpty()) {
        ZLOG_WARN() << "autostart entry: no configuration folder";
        return false;
    }
    if (!on) {
        // Removing an entry that does not exist counts as success, so switching off twice is
        // harmless.
        if (QFile::remove(path) || !QFileInfo::exists(path))
            return true;
        ZLOG_WARN() << "autostart entry not removed:" << path;
        return false;
    }
    // On failure the old entry, if any, stays as it was.
    if (QDir().mkpath(QFileInfo(path).path()) && ZFileWriter::writeFile(path, entryText(programPath())))
        return true;
    ZLOG_WARN() << "autostart entry not written:" << path;
    return false;
}

// A query that may write: a missing key reads as false, so an entry found without one is recorded
// as true.
bool ZAppAutoRunn::isAutoRun()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const bool recorded = settings.value(QStringLiteral("Settings/app.autorun")).toBool();
    const QString path = linkPath();
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    if (recorded != exists)
        settings.setValue(QStringLiteral("Settings/app.autorun"), exists);
    return exists;
}
