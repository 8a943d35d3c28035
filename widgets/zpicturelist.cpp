/*
 * Collects picture files by walking a folder depth first and testing name suffixes, and turns a
 * stored picture path into one that can be opened. QDir reads disk folders and Qt resource folders
 * alike, so the same walk serves both.
 */
#include "zpicturelist.h"

#include "zappsettings.h"

#include <QDir>
#include <QFileInfo>

bool zHasPictureSuffix(const QString& name, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes) {
        if (name.endsWith(suffix, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QStringList zListPictures(const QString& folder, const QStringList& suffixes)
{
    QStringList pictures;
    const QDir dir(folder);
    if (!dir.exists())
        return pictures;
    // Without NoDotAndDotDot the recursion would enter the folder itself and its parent again
    // without end.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            pictures += zListPictures(entry.absoluteFilePath(), suffixes);
        else if (entry.isFile() && zHasPictureSuffix(entry.fileName(), suffixes))
            pictures.append(entry.absoluteFilePath());
    }
    return pictures;
}

QString zPictureFile(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || !QDir::isRelativePath(path))
        return path;
    return ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/') + path;
}
