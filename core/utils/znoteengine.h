#ifndef ZNOTEENGINE_H
#define ZNOTEENGINE_H

#include "tolvarnotecore_global.h"
#include "zzipengine.h"

// The archive file engine for names given as note: URLs, made by
// ZNoteEngineHandler. It has no archive path, so it opens nothing; note:
// URLs are served to the web views by ZNetworkAccessManager instead.
class TOLVARNOTECORE_EXPORT ZNoteEngine : public ZZipEngine
{
public:
    ZNoteEngine(QString archivePath, QString fullPath, QString entryName);
    ~ZNoteEngine() override;

private:
    // Single-note archive locations and unpacking belong to ZZipEngine only.
    using ZZipEngine::appendFileToZNF;
    using ZZipEngine::appendContentToZNF;
    using ZZipEngine::unCompressToDir;
};

#endif
