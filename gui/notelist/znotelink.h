#ifndef ZNOTELINK_H
#define ZNOTELINK_H

#include "tolvarnotegui_global.h"

#include <QString>

class ZNote;

// Stores in from's store a link record (type 1) from `from` to `target`,
// named `name`, pointing at "note://<host>/notes/<target uid>". False when
// either note or from's store is missing or the store refuses.
TOLVARNOTEGUI_EXPORT bool zLinkNote(ZNote* from, ZNote* target, const QString& name);

#endif
