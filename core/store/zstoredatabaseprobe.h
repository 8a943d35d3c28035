#ifndef ZSTOREDATABASEPROBE_H
#define ZSTOREDATABASEPROBE_H

#include "tolvarnotecore_global.h"

#include <QString>

// Looks at a file before it is taken for a store database: a regular file
// that is an SQLite database holding the tables every note store has
// (category, note, tag, setting), and at a store database in use, whether
// another program holds it. The file is never written; the first two read
// it without making a journal or lock file beside it.
class TOLVARNOTECORE_EXPORT ZStoreDatabaseProbe
{
public:
    // Whether another connection holds the database in file for writing
    // just now (a transaction another program keeps open), so that a write
    // would wait and be refused. Asked on a connection of its own, without
    // waiting; the write lock it tries for is let go at once, nothing is
    // written. False for a file that is no database or is free.
    static bool isHeldForWriting(const QString& file);
    static bool hasStoreTables(const QString& file);
    // The store's root id (its setting root_id) when file is a store
    // database that holds one; empty otherwise.
    static QString rootId(const QString& file);
};

#endif
