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
// these changes. Nothing is discarded without that answer. The same question
// comes before an older version replaces a note that is being edited.
class TOLVARNOTEGUI_EXPORT ZUnsavedEdits
{
public:
    // True only when the user chose to discard the unsaved changes of the
    // named notes.
    static bool askDiscard(QWidget* parent, const QStringList& noteNames);
    // Before an older version of a note replaces it while editors of the
    // note hold changes not yet written: true only when the user chose to
    // replace them; any other answer keeps editing, nothing replaced.
    static bool askReplace(QWidget* parent, const QStringList& noteNames);

    static QString keepText();
    static QString discardText();
    static QString replaceText();
    // At most this many names are listed; the rest are counted.
    static const int MaxListedNames = 10;
    // Longer names are cut to this many characters.
    static const int MaxNameLength = 80;

private:
    // The question with the named notes under head; true only when the user
    // chose the button labelled dropText.
    static bool ask(QWidget* parent, const QString& head, const QStringList& noteNames, const QString& explanation,
                    const QString& dropText);
};

#endif
