#ifndef ZPATHGUARD_H
#define ZPATHGUARD_H

#include "tolvarnotecore_global.h"

#include <QString>

// Rules for names and paths that come from stored or imported data and end
// up naming files: titles, category names, archive entries. Such names are
// outside input; nothing they hold may make a write land outside the folder
// the user chose.
class TOLVARNOTECORE_EXPORT ZPathGuard
{
public:
    // name as one file or folder name: path separators, the characters
    // : * ? " < > | and control characters become "_"; an empty result, "."
    // and ".." give fallback. Long names are shortened to at most 240
    // bytes as UTF-8, cut at a whole character.
    static QString fileName(const QString& name, const QString& fallback);
    // text cut to at most bytes bytes of UTF-8, never inside a character.
    static QString cutToBytes(const QString& text, int bytes);
    // "<stem>_<n><suffix>" (the suffix from the last dot on), within the
    // 255 bytes of UTF-8 a file system allows a name: the stem is cut at a
    // whole character; a suffix too long to leave room for a stem is cut
    // with it.
    static QString numberedName(const QString& name, int n);
    // Whether path is folder itself or lies below it, both as written and
    // once symbolic links of the existing part are followed. Relative paths
    // are taken from the current folder.
    static bool isInside(const QString& path, const QString& folder);
    // Whether path lies strictly below folder (see isInside).
    static bool isBelow(const QString& path, const QString& folder);
    // Whether an archive entry name may be unpacked below a folder: no
    // absolute path, drive, backslash or ".." segment.
    static bool isEntryName(const QString& name);
};

#endif
