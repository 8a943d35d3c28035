#include "zzipenginehandler.h"

#include "zlog.h"
#include "zzipengine.h"

#include <QFile>
#include <QRegExp>
#include <QUrl>

ZZipEngineHandler::ZZipEngineHandler()
{
}

ZZipEngineHandler::~ZZipEngineHandler()
{
}

ZZipEngine* ZZipEngineHandler::create(const QString& fileName) const
{
    if (fileName == QLatin1String("null")) {
        ZLOG_DEBUG() << "ZipEngine : " << fileName;
    }

    if (!fileName.contains(QLatin1String("znf")) && !fileName.contains(QLatin1String("zst"))
        && !fileName.contains(QLatin1String("znt")))
        return nullptr;

    const QUrl url(fileName);
    QString path = url.scheme() == QLatin1String("file") ? url.toLocalFile() : fileName;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);

    QRegExp rule(QStringLiteral("(.*\\.(?:znf|zst|znt))/(\\S\\S*)"), Qt::CaseSensitive, QRegExp::RegExp);
    if (!rule.exactMatch(path))
        return nullptr;
    const QString archivePath = rule.cap(1);
    const QString entryName = rule.cap(2);
    if (entryName.isEmpty() || !QFile::exists(archivePath))
        return nullptr;
    if (!ZZipEngine::hasEntry(archivePath, entryName))
        return nullptr;
    return new ZZipEngine(archivePath, path, entryName);
}
