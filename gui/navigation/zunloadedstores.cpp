/*
 * Keeps a short list of store paths in the settings file. Nothing is cached: remember() and
 * forget() read the list afresh through list(), edit that copy and hand it to write(), which
 * replaces the stored array.
 */
#include "zunloadedstores.h"

#include "zappsettings.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char kArray[] = "UnloadedStores";
const char kKey[] = "storefile";
}

QStringList ZUnloadedStores::list()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QStringList files;
    // Bounded as every list read from the file: a size edited by hand to
    // millions would be walked entry by entry.
    const int count = ZAppSettings::beginReadArray(settings, QLatin1String(kArray), kMaxReadEntries);
    // Blank and repeated entries use up the read limit but not kMaxEntries, so good paths behind
    // them are still found.
    for (int i = 0; i < count && files.size() < kMaxEntries; ++i) {
        settings.setArrayIndex(i);
        const QString file = settings.value(QLatin1String(kKey)).toString();
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    settings.endArray();
    return files;
}

void ZUnloadedStores::remember(const QString& storeFile)
{
    if (storeFile.isEmpty())
        return;
    QStringList files = list();
    // Taken out first so that a known store moves to the front: remembering B in A, B gives B, A.
    files.removeAll(storeFile);
    files.prepend(storeFile);
    write(files.mid(0, kMaxEntries));
}

void ZUnloadedStores::forget(const QString& storeFile)
{
    QStringList files = list();
    if (files.removeAll(storeFile) > 0)
        write(files);
}

QString ZUnloadedStores::lastFolder()
{
    for (const QString& file : list()) {
        const QFileInfo info(file);
        if (info.exists())
            return info.absolutePath();
    }
    return QString();
}

void ZUnloadedStores::write(const QStringList& files)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Without this, writing two entries over three would leave the third one's key in the file.
    settings.remove(QLatin1String(kArray));
    if (files.isEmpty())
        return;
    settings.beginWriteArray(QLatin1String(kArray), files.size());
    for (int i = 0; i < files.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QLatin1String(kKey), files.at(i));
    }
    settings.endArray();
}
