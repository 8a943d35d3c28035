#include "zzipenginehandler.h"

#include "zlog.h"
#include "zzipengine.h"

#include <QFile>
#include <QUrl>

namespace {

// Where the entry part of an archive path begins: just after the last
// "<archive>.znf/" (".zst/", ".znt/"; case-sensitive); -1 when the path
// holds none. The archive path is everything before that slash.
int entryStart(const QString& path)
{
    int start = -1;
    for (const QLatin1String end : {QLatin1String(".znf/"), QLatin1String(".zst/"), QLatin1String(".znt/")}) {
        const int at = path.lastIndexOf(end);
        if (at >= 0)
            start = qMax(start, at + end.size());
    }
    return start;
}

// Entry names hold no white space.
bool hasSpace(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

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

    // Qt asks for every file name the process touches: a name that cannot
    // be an archive path leaves at once, before any URL is parsed.
    const bool isUrl = fileName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    if (!isUrl && entryStart(fileName) < 0)
        return nullptr;

    QString path = isUrl ? QUrl(fileName).toLocalFile() : fileName;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);

    const int start = entryStart(path);
    if (start < 0)
        return nullptr;
    const QString archivePath = path.left(start - 1);
    const QString entryName = path.mid(start);
    if (entryName.isEmpty() || hasSpace(entryName) || !QFile::exists(archivePath))
        return nullptr;
    if (!ZZipEngine::hasEntry(archivePath, entryName))
        return nullptr;
    return new ZZipEngine(archivePath, path, entryName);
}
