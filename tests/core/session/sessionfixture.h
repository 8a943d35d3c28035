#ifndef SESSIONFIXTURE_H
#define SESSIONFIXTURE_H

#include "../store/storefixture.h"
#include "zappsettings.h"
#include "znotesession.h"
#include "znotestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

// Shared by the session tests: store databases made outside the session and
// Settings.ini written and read the way the session keeps it.
namespace SessionFixture {

// A closed store database at <dir>/<name>/index.zns; rootName, when given,
// becomes its root_name setting (so tests can tell databases apart).
inline QString makeStore(const QString& dir, const QString& name, const QString& rootName = QString())
{
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral("/index.zns");
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore maker;
    if (!StoreFixture::createStore(maker, file))
        return QString();
    if (!rootName.isEmpty() && !maker.setSetting(QStringLiteral("root_name"), rootName))
        return QString();
    maker.closeDb();
    return file;
}

// Settings.ini with just the default store file and the list of store files.
inline void writeConfig(const QString& defaultFile, const QStringList& storeFiles)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.clear();
    settings.setValue(QStringLiteral("Settings/app.defaultStoreFile"), defaultFile);
    settings.beginWriteArray(QStringLiteral("NoteStores"), storeFiles.size());
    for (int i = 0; i < storeFiles.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("storefile"), storeFiles.at(i));
    }
    settings.endArray();
}

inline QString defaultStoreFile()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/app.defaultStoreFile")).toString();
}

inline QStringList storeFiles()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QStringList files;
    const int count = settings.beginReadArray(QStringLiteral("NoteStores"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        files << settings.value(QStringLiteral("storefile")).toString();
    }
    settings.endArray();
    return files;
}

// Closes every store the session has open.
inline void closeAll(ZNoteSession* session)
{
    const QList<ZNoteStore*> stores = session->storeList;
    for (ZNoteStore* store : stores)
        session->closeStore(store);
}

} // namespace SessionFixture

#endif
