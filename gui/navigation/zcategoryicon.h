#ifndef ZCATEGORYICON_H
#define ZCATEGORYICON_H

#include "tolvarnotegui_global.h"

#include <QIcon>

class ZNoteCategory;

// A 22x22 icon: the base icon centred, the overlay's 12x12 picture in a
// corner (0 top left, 1 top right, 2 bottom right, 3 bottom left; any other
// value bottom right). A null overlay leaves the base alone.
TOLVARNOTEGUI_EXPORT QIcon zOverlayIcon(const QIcon& base, const QIcon& overlay, int corner);

// The picture file an icon path names: paths relative to the program's
// folder are made whole; a path naming no file gives the fallback.
TOLVARNOTEGUI_EXPORT QString zIconFilePath(const QString& path, const QString& fallback);

// The picture file of a category's icon: its own or the store's default,
// relative paths under the program's folder, and the plain category picture
// when the path names no file.
TOLVARNOTEGUI_EXPORT QString zCategoryIconPath(ZNoteCategory* category);

// A category's icon with the mark of its kind (root, link copy, locked,
// virtual), cached per icon path and kind.
TOLVARNOTEGUI_EXPORT QIcon zCategoryIcon(ZNoteCategory* category);

#endif
