#ifndef ZNOTESTOREDIFF_H
#define ZNOTESTOREDIFF_H

#include "tolvarnotecore_global.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// What applying one change-journal patch changed: the notes whose rows or
// archives the patch touched and the attachment records it touched that
// still exist. Made by ZNoteStore::patchHistory and owned by its caller.
class TOLVARNOTECORE_EXPORT ZNoteStoreDiff : public QObject
{
public:
    ZNoteStoreDiff();
    ~ZNoteStoreDiff() override;

    // Note uids in order of first appearance, without duplicates.
    QStringList noteList;
    // Uids of attachment records (extdata type 6), without duplicates.
    QStringList attachList;
    // Set when the patch could not be attached, read or committed; the
    // store was then left as it was and both lists are empty.
    bool failed = false;
    // Notes and categories the patch left under a category another copy
    // had deleted, moved to rehomedTo (the name of that category).
    int rehomed = 0;
    // Names of the categories moved to rehomedTo out of a loop of
    // categories the patch's moves and this copy's closed.
    QStringList unlooped;
    QString rehomedTo;
    // Categories of this copy's that the patch's rows put in a loop and
    // moved out of it again (the copy that sent them broke the loop): this
    // copy's moves undone, uid to name, and the name of where the first
    // went. With the categories whose parent the rows set.
    QMap<QString, QString> movedOutOfLoop;
    QString movedOutTo;
    QStringList movedCategories;

    bool isFailed() const { return failed; }
};

#endif
