#ifndef ZZIPENGINEHANDLER_H
#define ZZIPENGINEHANDLER_H

#include "tolvarnotecore_global.h"
#include "zzipengine.h"

#include <private/qabstractfileengine_p.h>

// Qt's file-engine hook for archive paths. Constructing it registers it for
// the whole process (the session keeps one for the process's lifetime); from
// then on "<x>.znf/<entry>", ".znt" and ".zst" paths name archive entries.
class TOLVARNOTECORE_EXPORT ZZipEngineHandler : public QAbstractFileEngineHandler
{
public:
    ZZipEngineHandler();
    ~ZZipEngineHandler() override;

    // A new engine for an entry the archive lists, else null (Qt's own
    // engine then handles the name).
    ZZipEngine* create(const QString& fileName) const override;
};

#endif
