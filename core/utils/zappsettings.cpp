/*
 * Works out where the program's folders are and gives cached access to single settings. The folder
 * layout is found on demand, kept under a mutex and handed out as a copy; folderPath and the other
 * path queries all read that copy. Setting another application folder drops the kept layout, so
 * the next query finds it anew. Quick values come from Settings.ini on first use and from a map
 * after that.
 */
#include "zappsettings.h"

#include "zlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

// Where an installed program keeps its parts, relative to the launcher's
// folder; the install rules of the build lay them out the same way.
#ifndef TOLVARNOTE_DATA_FROM_BIN
#define TOLVARNOTE_DATA_FROM_BIN "../share/tolvarnote"
#endif
#ifndef TOLVARNOTE_PLUGINS_FROM_BIN
#define TOLVARNOTE_PLUGINS_FROM_BIN "../lib/tolvarnote/Extensions"
#endif

namespace {
QMap<QString, QVariant> quickValues;

// The folders of this process, found once.
struct Layout {
    QString app;      // the launcher's folder
    QString shipped;  // what ships: assets, icons, themes, templates
    QString plugins;  // the extension folders
    QString config;   // Settings.ini
    QString data;     // what the program writes
    bool portable = false;
};

QMutex layoutMutex;
QString appDirOverride;
// Counts only while appDirOverride is not empty.
bool overridePortable = true;
bool layoutKnown = false;
Layout layout;

// Resolves the ".." steps in the text of the path: "/usr/bin" with "../share/tolvarnote" gives
// "/usr/share/tolvarnote".
QString cleanPath(const QString& folder, const char* relative)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(relative));
}

Layout findLayout()
{
    Layout found;
    found.app = appDirOverride.isEmpty() ? QCoreApplication::applicationDirPath() : appDirOverride;
    found.portable = (!appDirOverride.isEmpty() && overridePortable)
                     || QFileInfo::exists(found.app + QStringLiteral("/portable"));

    // A folder with the assets beside the launcher (the build's folder, or
    // a copy of it) holds everything; an installed program keeps what ships
    // in its data and library folders.
    const QString installedData = cleanPath(found.app, TOLVARNOTE_DATA_FROM_BIN);
    // Assets beside the launcher win even when an installed data folder exists too, so a build
    // folder uses its own files.
    const bool installed = !QFileInfo::exists(found.app + QStringLiteral("/assets"))
                           && QFileInfo(installedData).isDir();
    found.shipped = installed ? installedData : found.app;
    found.plugins = installed ? cleanPath(found.app, TOLVARNOTE_PLUGINS_FROM_BIN)
                              : found.app + QStringLiteral("/Extensions");

    // Only the written folders depend on this; shipped files and extensions are placed by the
    // installed test alone.
    if (found.portable) {
        found.config = found.app;
        found.data = found.app;
    } else {
        found.config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        found.data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    return found;
}

Layout currentLayout()
{
    QMutexLocker lock(&layoutMutex);
    // The launcher's folder is known only once the application exists.
    if (!layoutKnown && (!appDirOverride.isEmpty() || QCoreApplication::instance())) {
        layout = findLayout();
        layoutKnown = true;
    } else if (!layoutKnown) {
        // Neither an override nor an application object yet: the answer is not kept, so the right
        // folder can still be found later.
        return findLayout();
    }
    return layout;
}
} // namespace

ZAppSettings::ZAppSettings(QObject* parent) : QObject(parent) {}

QVariant ZAppSettings::getQuickValue(const QString& key)
{
    auto it = quickValues.constFind(key);
    // Cached values come back as strings, whatever type setQuickValue was given: a stored true
    // reads as "true", the form an INI file holds.
    if (it != quickValues.constEnd())
        return QVariant(it.value().toString());

    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QVariant value = settings.value(key, QVariant());
    // A key missing from the file is cached as well, so the file is not asked for it again; only
    // setQuickValue changes the entry.
    quickValues.insert(key, value);
    settings.endGroup();
    return value;
}

// Changes the map only; nothing is written to Settings.ini here.
void ZAppSettings::setQuickValue(const QString& key, const QVariant& value)
{
    quickValues.insert(key, value);
}

QString ZAppSettings::appDirPath()
{
    return currentLayout().app;
}

void ZAppSettings::setAppDirPath(const QString& path, bool portable)
{
    // The three values change under one lock, so currentLayout never pairs a new path with an old
    // flag. An empty path goes back to the launcher's folder.
    QMutexLocker lock(&layoutMutex);
    appDirOverride = path;
    overridePortable = portable;
    layoutKnown = false;
}

bool ZAppSettings::isPortable()
{
    return currentLayout().portable;
}

QString ZAppSettings::folderPath(Folder folder)
{
    // One copy serves the whole call, so a change made meanwhile by setAppDirPath cannot mix two
    // layouts.
    const Layout l = currentLayout();
    switch (folder) {
    case Assets:
        return l.shipped + QStringLiteral("/assets");
    case Icons:
        return l.shipped + QStringLiteral("/icons");
    case Themes:
        return l.shipped + QStringLiteral("/themes");
    case NoteTemplates:
        return l.shipped + QStringLiteral("/NoteTemplates");
    case StoreTemplates:
        return l.shipped + QStringLiteral("/StoreTemplates");
    case Extensions:
        return l.plugins;
    case Config:
        return l.config;
    case UserData:
        return l.data;
    case Logs:
        return l.data + QStringLiteral("/logs");
    case ExampleStore:
        return l.data + QStringLiteral("/example");
    case UserNoteTemplates:
        return l.data + QStringLiteral("/NoteTemplates");
    case UserStoreTemplates:
        return l.data + QStringLiteral("/StoreTemplates");
    case CustomIcons:
        return l.data + QStringLiteral("/CustomIcons");
    case Backgrounds:
        return l.data + QStringLiteral("/background");
    case Docs:
        return l.shipped + QStringLiteral("/doc");
    }
    return l.data;
}

QString ZAppSettings::settingsFilePath()
{
    return folderPath(Config) + QStringLiteral("/Settings.ini");
}

bool ZAppSettings::canWrite(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile file(path);
    // Append keeps the content of an existing file; WriteOnly alone would truncate it.
    if (info.exists())
        return file.open(QIODevice::WriteOnly | QIODevice::Append);
    // NewOnly fails if the file has appeared since the check above, so the remove below only
    // deletes a file made here. The folder made for it stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

int ZAppSettings::beginReadArray(QSettings& settings, const QString& array, int limit)
{
    // The array is open in settings when this returns, cut short or not, so the caller ends it
    // with endArray. With a limit of 100, a stored size of 5000 gives 100 and a negative one gives
    // 0.
    const int size = settings.beginReadArray(array);
    if (size <= limit)
        return qMax(size, 0);
    ZLOG_WARN() << "settings list too long, only its first entries are read:" << array << size << limit;
    return limit;
}
