#ifndef ZUID_H
#define ZUID_H

#include "tolvarnotecore_global.h"

#include <QString>

// Identifiers of notes, categories, tags, extension data and store roots:
// 34 characters in the groups 6-4-4-4-12, made from a fresh random UUID
// without its braces and its first two hexadecimal digits.
class TOLVARNOTECORE_EXPORT ZUid
{
public:
    static QString create();
    // A uid longer than 33 characters counts as already assigned.
    static bool isAssigned(const QString& uid);
    // True when the uid can name a file of the store folder: not empty, no
    // path separator or NUL, not "." or "..". Uids from patches are outside input.
    static bool isFileName(const QString& uid);
};

#endif
