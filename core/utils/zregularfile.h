#ifndef ZREGULARFILE_H
#define ZREGULARFILE_H

#include "tolvarnotecore_global.h"

#include <QString>

class QFile;

// Opens a file for reading only when it is a regular file. A pipe, a
// device or a socket standing where a file is expected could keep a read
// waiting for ever (or never end): it is looked at without waiting on it,
// on the opened handle itself, so a swap after a look at the name cannot
// slip one in.
class TOLVARNOTECORE_EXPORT ZRegularFile
{
public:
    // Opens path read-only into file (a link is followed to its target);
    // false, with file left closed and a WARN line, for anything that is
    // not a regular file or cannot be opened.
    static bool open(QFile& file, const QString& path);
};

#endif
