/*
 * Makes a ZNoteEngine for names whose URL scheme is note; null leaves other names to Qt's
 * remaining file engines.
 */
#include "znoteenginehandler.h"

#include "zlog.h"

#include <QUrl>

ZNoteEngineHandler::ZNoteEngineHandler()
{
}

ZNoteEngineHandler::~ZNoteEngineHandler()
{
}

ZNoteEngine* ZNoteEngineHandler::create(const QString& fileName) const
{
    if (fileName == QLatin1String("null")) {
        ZLOG_DEBUG() << "NoteEngine : " << fileName;
    }

    const QUrl url(fileName);
    if (url.scheme() != QLatin1String("note"))
        return nullptr;
    ZLOG_WARN() << "NoteEngine:" << url.host() << " " << url.path();
    return new ZNoteEngine(QString(), url.path(), QString());
}
