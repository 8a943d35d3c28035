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
};

#endif
