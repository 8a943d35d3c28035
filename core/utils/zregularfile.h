#ifndef ZREGULARFILE_H
#define ZREGULARFILE_H

#include "tolvarnotecore_global.h"

#include <QString>

class QFile;

// Opens a file for reading only when it is a regular file. A pipe, a
// device or a socket standing where a file is expected could keep a read
// waiting for ever (or never end): its type is looked at before it is
// opened, so a pipe never gets a reader, not even for a moment; the opened
// handle is looked at again, so a swap after the look at the name cannot
// slip one in either.
class TOLVARNOTECORE_EXPORT ZRegularFile
{
public:
    // Opens path read-only into file (a link is followed to its target);
    // false, with file left closed and a WARN line, for anything that is
    // not a regular file or cannot be opened. A path that runs on through a
    // file (an entry inside a note, template or store archive) is opened
    // through the archive file engine, which reads that archive the same
    // way. Give it a file object of its own: one opened on a handle no
    // longer knows its name once closed.
    static bool open(QFile& file, const QString& path);

    // Whether path may be written as a file of the folder it is in: nothing
    // stands there, or a regular file that is no link. A file the program
    // keeps for itself is written only then, so that no write reaches
    // through a link to a file elsewhere, nor into a pipe, a device or a
    // folder; a WARN line tells when it may not.
    static bool mayWriteOwn(const QString& path);
    // Opens path for appending, made when absent, only when mayWriteOwn
    // holds: a link put there since is not followed, and the opened handle
    // is looked at again. False, with file left closed, otherwise.
    static bool openToAppend(QFile& file, const QString& path);

    // Files a store keeps for itself (its scratch in cache/, its logs, its
    // thumbnails, the files its sync places): the store owns their names,
    // so a link standing at one is no file of the store. It is replaced,
    // never followed, and what it leads to is never written or removed.

    // Whether anything stands at path: a file, a folder, a pipe or a link,
    // one that leads nowhere too (a link is looked at itself).
    static bool isTaken(const QString& path);
    // Makes way at path for a file the store keeps for itself: a link
    // standing there goes (the link itself), with a WARN line. True when
    // nothing or a regular file stands there afterwards; false when a
    // folder, a pipe or a device does, or the link cannot be removed.
    static bool makeWayForOwn(const QString& path);
    // Moves the file from to the name to, which the store keeps for itself:
    // a link standing at to is replaced (the link itself); anything else
    // standing there makes it fail, as QFile::rename does. Across file
    // systems the bytes go into a new regular file at to before from goes.
    // False, with a WARN line and from as it was, when it could not move.
    static bool moveOwn(const QString& from, const QString& to);
    // Renames a whole file to a name where nothing stands: one rename, never
    // a copy (QFile::rename copies when the rename fails, and a copy cut
    // short by a full disk can leave a file at the name and the original
    // gone), never over what stands there. False, with nothing moved,
    // otherwise.
    static bool moveToFreeName(const QString& from, const QString& to);
    // Removes a folder the store keeps for itself with what it holds: a link
    // standing at path goes itself, and so do links inside it. True when
    // nothing stands at path afterwards.
    static bool removeOwnFolder(const QString& path);
    // Makes the folder path, which the store keeps for itself, where a link
    // may stand: the link goes (itself), a folder there stays as it is.
    // Whether a folder stands at path afterwards.
    static bool makeWayForOwnFolder(const QString& path);
};

#endif
