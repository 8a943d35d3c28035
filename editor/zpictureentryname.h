#ifndef ZPICTUREENTRYNAME_H
#define ZPICTUREENTRYNAME_H

#include "tolvareditor_global.h"

#include <QString>
#include <QStringList>

// Names of pictures copied into a note archive. An entry name holds no white
// space (note: URLs with blanks in an entry name do not resolve) and never
// replaces a picture the archive already holds.
class TOLVAREDITOR_EXPORT ZPictureEntryName
{
public:
    // The picture extension of a file: the suffix of its file name when it
    // has one of at most four characters, else "png".
    static QString extensionOf(const QString& filePath);
    // "<base>.<extension>", or "<base>_<n>.<extension>" with the smallest n
    // from 1 that no entry of `existing` uses (compared ignoring case).
    // White space in either part becomes "_".
    static QString unique(const QString& base, const QString& extension, const QStringList& existing);
    // unique() against the entries of the archive a note base URL names.
    static QString uniqueInArchive(const QString& base, const QString& extension, const QString& location);
};

#endif
