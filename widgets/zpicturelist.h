#ifndef ZPICTURELIST_H
#define ZPICTURELIST_H

#include "tolvarnotewidget_global.h"

#include <QStringList>

// The absolute paths of the pictures under a folder, in the order the file
// system (or the resource tree) yields them, with each sub-folder's pictures
// at the sub-folder's place. A picture is a file whose name ends in one of
// the suffixes, compared case-sensitively. A missing folder gives nothing.
TOLVARNOTEWIDGET_EXPORT QStringList zListPictures(const QString& folder, const QStringList& suffixes);

// True when the name ends in one of the suffixes (case-sensitive).
TOLVARNOTEWIDGET_EXPORT bool zHasPictureSuffix(const QString& name, const QStringList& suffixes);

// The file to load for a listed picture path: a path relative to the
// application folder (CustomIcons/star.png) is resolved against it; resource
// and absolute paths are returned as they are.
TOLVARNOTEWIDGET_EXPORT QString zPictureFile(const QString& path);

#endif
