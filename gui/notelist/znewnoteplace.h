#ifndef ZNEWNOTEPLACE_H
#define ZNEWNOTEPLACE_H

#include "tolvarnotegui_global.h"

#include <QCoreApplication>

class QWidget;
class ZNoteCategory;

// Where a new note may go: a category of an open store that holds notes of
// its own. The trash and the virtual categories only list notes that live
// elsewhere, and a store whose database was closed (a script's closeDb)
// takes no note: a note made there would show nowhere. Every command that
// makes a note asks here first; one that makes none lets the keys typed for
// it go back to where they were typed.
class TOLVARNOTEGUI_EXPORT ZNewNotePlace
{
    Q_DECLARE_TR_FUNCTIONS(ZNewNotePlace)

public:
    // Whether a new note can go into `category`.
    static bool takesNotes(ZNoteCategory* category);
    // `category` when a new note can go there. Otherwise null, and when
    // there is a category the user is told why no note is made, over
    // `parent` (the active window when it is null or hidden).
    static ZNoteCategory* check(ZNoteCategory* category, QWidget* parent);
    // The store did not take the note made for `category`: the user is
    // told, as by check().
    static void tellNotAdded(ZNoteCategory* category, QWidget* parent);
};

#endif // ZNEWNOTEPLACE_H
