#ifndef ZSTOREDATABASEPROBE_H
#define ZSTOREDATABASEPROBE_H

#include "tolvarnotecore_global.h"

#include <QString>

// Looks at a file before it is taken for a store database: a regular file
// that is an SQLite database holding the tables every note store has
// (category, note, tag, setting). The file is read, never written: no
// journal or lock file is made beside it.
class TOLVARNOTECORE_EXPORT ZStoreDatabaseProbe
{
public:
    static bool hasStoreTables(const QString& file);
    // The store's root id (its setting root_id) when file is a store
    // database that holds one; empty otherwise.
    static QString rootId(const QString& file);
};

#endif
