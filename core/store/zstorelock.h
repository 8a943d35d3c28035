#ifndef ZSTORELOCK_H
#define ZSTORELOCK_H

#include "tolvarnotecore_global.h"

#include <QString>
#include <QStringList>

// The lock file of a store folder ("store.lock") held while a store is open
// for writing. One process holds it; within that process every store object
// on the folder shares it (counted), so reopening a store, or a second
// object on it, is never refused. A lock left by a process that is gone is
// taken over; a lock is never given up for its age.
class TOLVARNOTECORE_EXPORT ZStoreLock
{
public:
    static QString lockFilePath(const QString& root);
    // Takes (or joins) the lock of root; false when another live process
    // holds it, with *holder describing it, or when the lock file is no
    // regular file (a pipe, a device, a folder, a link) or could not be
    // written (a full disk), with *problem saying why the store cannot open
    // and what to do. A lock file naming no process (empty, cut short,
    // garbage) that no process keeps locked is left over, and taken over.
    static bool acquire(const QString& root, QString* holder = nullptr, QString* problem = nullptr);
    static void release(const QString& root);
    // Whether this process holds the lock of root.
    static bool isHeld(const QString& root);
    // The folders whose lock this process holds, as the file system knows
    // them (links and ".." resolved).
    static QStringList heldFolders();
    // Whether a store is open for writing in root: this process holds its
    // lock, or another process keeps its lock file locked (a lock file that
    // cannot be looked at counts as kept). Nothing is taken or made.
    static bool isInUse(const QString& root);
};

#endif
