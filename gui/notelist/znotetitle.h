#ifndef ZNOTETITLE_H
#define ZNOTETITLE_H

#include "tolvarnotegui_global.h"

#include <QString>

// The title shown for a note without a usable name, derived from its
// digest: the first phrase of its first 30 characters.
TOLVARNOTEGUI_EXPORT QString zDerivedNoteTitle(const QString& digest);

#endif
