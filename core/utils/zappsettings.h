#ifndef ZAPPSETTINGS_H
#define ZAPPSETTINGS_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

// Cached quick reads of the "Settings" group of Settings.ini in the
// application folder. The file is read once per key; writers write the file
// themselves and then call setQuickValue so later quick reads see the change.
class TOLVARNOTECORE_EXPORT ZAppSettings : public QObject
{
    Q_OBJECT
public:
    explicit ZAppSettings(QObject* parent = nullptr);

    static QVariant getQuickValue(const QString& key);
    static void setQuickValue(const QString& key, const QVariant& value);

    // The application folder: the launcher's folder unless overridden.
    // Tests point it at a temporary folder, which then holds everything, as
    // a portable folder does; with portable false the marker file decides,
    // as it does for the launcher's own folder.
    static QString appDirPath();
    static void setAppDirPath(const QString& path, bool portable = true);

    // Where each kind of file lives. What ships with the program is read
    // from the program's own folders, which may be read-only. What the
    // program writes goes beside the launcher when a "portable" file is
    // there, otherwise into the user's own configuration and data folders.
    enum Folder {
        Assets,          // editor assets and the example archives (shipped)
        Icons,           // icon themes (shipped)
        Themes,          // window themes (shipped)
        NoteTemplates,   // note templates that ship
        StoreTemplates,  // store templates that ship
        Extensions,      // extension folders with their plug-ins (shipped)
        Config,          // the folder of Settings.ini
        UserData,        // the user's own files: the base of relative picture paths
        Logs,            // the log files
        ExampleStore,    // the unpacked example store
        UserNoteTemplates,
        UserStoreTemplates,
        CustomIcons,     // pictures for categories and tags
        Backgrounds,     // note background pictures, thumbnails below
        Docs             // help and about documents, one folder per language (shipped)
    };
    static QString folderPath(Folder folder);
    // True when the program writes beside the launcher.
    static bool isPortable();
    // folderPath(Config) + "/Settings.ini"
    static QString settingsFilePath();
    // Whether a file can be written (made, when missing) at path, its folder
    // made first; nothing already there is changed.
    static bool canWrite(const QString& path);
    // QSettings::beginReadArray with the number of elements bounded: a
    // size beyond limit (the file may have been edited by hand) reads as
    // limit, with one warning.
    static int beginReadArray(QSettings& settings, const QString& array, int limit);
};

#endif
