#ifndef ZDISKROOM_H
#define ZDISKROOM_H

#include "tolvarnotecore_global.h"

#include <QString>

// Whether the disk a path is on has no room left for a store's writes: less
// than a few pages of the database or a small note archive. A disk whose
// room cannot be read is not taken for full.
class TOLVARNOTECORE_EXPORT ZDiskRoom
{
public:
    static bool isFull(const QString& path);
};

#endif // ZDISKROOM_H
