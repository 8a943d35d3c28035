#ifndef ZUSAGEPROMOTION_H
#define ZUSAGEPROMOTION_H

#include "tolvarnotegui_global.h"

#include <QList>

class ZNoteStore;
class ZThing;

// Moves the things named by the first ten records of the store's
// statistics list statType to the front of things, in the list's order;
// answers how many were moved (0 without store or statistics).
TOLVARNOTEGUI_EXPORT int zPromoteByUsage(QList<ZThing*>& things, ZNoteStore* store, int statType);

#endif
