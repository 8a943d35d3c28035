#ifndef ZATTACHFILES_H
#define ZATTACHFILES_H

#include "zpropertypanels_global.h"

#include <QSet>
#include <QString>

class ZNoteStore;

// Where attachment files live and how they are named: every attachment is
// one file directly inside <store root>/attachments/. Records name their
// file through a note: address whose last part is the file name; records
// may come from other machines, so an address only ever leads to a file
// of that folder.
class ZPROPERTYPANELS_EXPORT ZAttachFiles
{
public:
    // <store root>/attachments, without a trailing slash.
    static QString folder(ZNoteStore* store);
    // The address a record stores for a file name.
    static QString dest(const QString& storedName);
    // A file name as stored: the characters # ? % and control characters
    // (and whatever a file name may not hold) become "_".
    static QString storedName(const QString& fileName);
    // name when no file of that name is in folder and taken does not hold
    // it, else the first such "<stem>_<n>.<suffix>" for n from 1 to 99;
    // empty when none is free.
    static QString freeName(const QString& folder, const QString& name, const QSet<QString>& taken = {});
    // The attachment file an address names in the store's folder: its text
    // after the last "/", URL-decoded. Empty (and a WARN line) for "", "."
    // or ".." or when the result would lie outside the folder.
    static QString resolve(ZNoteStore* store, const QString& dest);
    // Copies the file at source into the store's folder under a free name
    // (no file's and no attachment record's of the store), never over
    // another file, and checks the copy. Answers the stored
    // name, or empty when nothing was attached (no copy is left behind).
    static QString copyIn(ZNoteStore* store, const QString& source);
};

#endif
