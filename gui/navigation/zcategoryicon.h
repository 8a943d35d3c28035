#ifndef ZCATEGORYICON_H
#define ZCATEGORYICON_H

#include "tolvarnotegui_global.h"

#include <QIcon>

class ZNoteCategory;

// A 22x22 icon: the base icon centred, the overlay's 12x12 picture in a
// corner (0 top left, 1 top right, 2 bottom right, 3 bottom left; any other
// value bottom right). A null overlay leaves the base alone.
TOLVARNOTEGUI_EXPORT QIcon zOverlayIcon(const QIcon& base, const QIcon& overlay, int corner);

// A category's icon with the mark of its kind (root, link copy, locked,
// virtual), cached per icon path and kind.
TOLVARNOTEGUI_EXPORT QIcon zCategoryIcon(ZNoteCategory* category);

#endif
