#ifndef ZPASSWORDHASHBOUND_H
#define ZPASSWORDHASHBOUND_H

#include "tolvarnotecore_global.h"

// Test seam: the most iterations a stored category password hash may ask
// for before ZNoteStore::checkPassword refuses it unchecked; 0 restores the
// usual bound.
TOLVARNOTECORE_EXPORT void zSetMaxPasswordHashIterations(int iterations);

#endif
