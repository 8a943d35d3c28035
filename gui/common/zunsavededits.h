#ifndef ZUNSAVEDEDITS_H
#define ZUNSAVEDEDITS_H

#include "tolvarnotegui_global.h"

#include <QString>
#include <QStringList>

class QWidget;

// What becomes of edits that could not be written when their editor is
// about to go (its tab closes, its store is unloaded, the program exits):
// the user is asked, through the dialog provider, to keep editing (the
// default, and the answer to anything but an explicit choice) or to discard
// these changes. Nothing is discarded without that answer.
class TOLVARNOTEGUI_EXPORT ZUnsavedEdits
{
public:
    // True only when the user chose to discard the unsaved changes of the
    // named notes.
    static bool askDiscard(QWidget* parent, const QStringList& noteNames);

    static QString keepText();
    static QString discardText();
    // At most this many names are listed; the rest are counted.
    static const int MaxListedNames = 10;
    // Longer names are cut to this many characters.
    static const int MaxNameLength = 80;
};

#endif
