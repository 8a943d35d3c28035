#ifndef ZCURRENTNOTE_H
#define ZCURRENTNOTE_H

#include "tolvarnotegui_global.h"

#include <QCoreApplication>
#include <QString>

class QWidget;
class ZNote;
class ZNoteStore;

// The store's note object for a note a view holds. A store reads its rows
// anew after another copy's changes came in or its database was swapped,
// and makes fresh note objects from them; the objects views held before
// describe the rows as they were. Lists, panels and editors go by the uid
// to the store's object of now, never on with the one they were handed.
class TOLVARNOTEGUI_EXPORT ZCurrentNote
{
    Q_DECLARE_TR_FUNCTIONS(ZCurrentNote)

public:
    // The store's object for the note's uid: the note itself while the
    // store holds it, or when it is no row of an open store (a note file
    // opened from outside, a note not stored yet, a closed store); null
    // when its row is gone. A note in the trash is its object in the trash.
    // A stand-in is itself until its row is there again.
    static ZNote* of(ZNote* held);
    // The same for a note a view keeps by store and uid: an object the
    // store let go with its database has no store any more, and the note
    // is found by its uid.
    static ZNote* of(ZNoteStore* store, ZNote* held, const QString& uid);
    // Marks an object made to stand in for a note whose row is not there
    // for now, as when the changes kept through a swap wait for the next
    // sync to put it back: its editor stays open on it meanwhile.
    static void markStandIn(ZNote* note);
    // Whether the object is one made so.
    static bool isStandIn(const ZNote* note);
    // Whether the two objects are the same note: one object, or two
    // objects of one store for one stored uid.
    static bool same(ZNote* a, ZNote* b);
    // For a list that does not list the trash: whether the note the list
    // held went to the trash since (or its row went), so that it leaves
    // the list. current is of(held).
    static bool leftList(ZNote* held, ZNote* current);
    // Says that the note the user asked to open is no longer stored (it was
    // deleted here or on another copy): to the log and, through the dialog
    // provider, to the user. held names it as the view showed it.
    static void tellGone(QWidget* parent, ZNote* held);
};

#endif
