#ifndef ZNOTEENGINEHANDLER_H
#define ZNOTEENGINEHANDLER_H

#include "tolvarnotecore_global.h"
#include "znoteengine.h"

#include <private/qabstractfileengine_p.h>

// Qt's file-engine hook for names given as note: URLs; constructing it
// registers it for the whole process. The system registers none (note: URLs
// reach the web views through ZNetworkAccessManager).
class TOLVARNOTECORE_EXPORT ZNoteEngineHandler : public QAbstractFileEngineHandler
{
public:
    ZNoteEngineHandler();
    ~ZNoteEngineHandler() override;

    // A new engine for a note: URL, else null.
    ZNoteEngine* create(const QString& fileName) const override;
};

#endif
