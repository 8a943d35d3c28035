#ifndef ZNEWNOTEPLACE_H
#define ZNEWNOTEPLACE_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QString>

class QWidget;
class ZNoteCategory;

// Where a new note may go: a category of an open store that holds notes of
// its own. The trash and the virtual categories only list notes that live
// elsewhere, and a store whose database was closed (a script's closeDb)
// takes no note: a note made there would show nowhere. Every command that
// makes a note asks here first; one that makes none lets the keys typed for
// it go back to where they were typed. Why no note was made is told
// without a box of its own (refused), so those keys are not caught by it.
class TOLVARNOTEGUI_EXPORT ZNewNotePlace : public QObject
{
    Q_OBJECT

public:
    static ZNewNotePlace* instance();

    // Whether a new note can go into `category`.
    static bool takesNotes(ZNoteCategory* category);
    // `category` when a new note can go there. Otherwise null, and when
    // there is a category, refused tells why.
    static ZNoteCategory* check(ZNoteCategory* category);
    // The store did not take the note made for `category`: a failed write,
    // told over `parent` (the active window when it is null or hidden).
    static void tellNotAdded(ZNoteCategory* category, QWidget* parent);

signals:
    // No note was made, for the reason given (short, for a status bar).
    void refused(const QString& why);

private:
    explicit ZNewNotePlace(QObject* parent);
};

#endif // ZNEWNOTEPLACE_H
