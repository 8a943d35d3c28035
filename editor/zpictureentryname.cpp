/*
 * Builds the name in steps: extensionOf() gives the suffix, uniqueInArchive() fetches the entries
 * already there, and unique() counts up until a name is free.
 */
#include "zpictureentryname.h"

#include "zzipengine.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return text.replace(blanks, QStringLiteral("_"));
}

bool taken(const QString& name, const QStringList& existing)
{
    return existing.contains(name, Qt::CaseInsensitive);
}

}

QString ZPictureEntryName::extensionOf(const QString& filePath)
{
    const QString suffix = QFileInfo(filePath).suffix();
    // Only the part after the last dot counts: a.b.jpeg gives jpeg, while a five-letter suffix
    // gives png.
    if (suffix.isEmpty() || suffix.size() > 4)
        return QStringLiteral("png");
    return suffix;
}

QString ZPictureEntryName::unique(const QString& base, const QString& extension, const QStringList& existing)
{
    const QString stem = withoutBlanks(base);
    const QString ext = withoutBlanks(extension);
    QString name = QStringLiteral("%1.%2").arg(stem, ext);
    // With a.png and A_1.PNG present, a and png try a.png, then a_1.png, and end at a_2.png.
    for (int n = 1; taken(name, existing); ++n)
        name = QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(ext);
    return name;
}

QString ZPictureEntryName::uniqueInArchive(const QString& base, const QString& extension, const QString& location)
{
    const QString archive = ZZipEngine::archivePathOfLocation(location);
    // Without an archive there is nothing to collide with, so the first name stands.
    const QStringList existing = archive.isEmpty() ? QStringList() : ZZipEngine::getFileList(archive);
    return unique(base, extension, existing);
}
