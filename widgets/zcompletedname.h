#ifndef ZCOMPLETEDNAME_H
#define ZCOMPLETEDNAME_H

#include "tolvarnotewidget_global.h"

#include <QString>

class QWidget;

// A save dialog asks before it replaces the name it answers; an ending added
// after the dialog closed ("meeting" saved as "meeting.znf") makes another
// name, which it never saw. This asks about that name the way the dialog
// would, through the dialog provider.
class TOLVARNOTEWIDGET_EXPORT ZCompletedName
{
public:
    // Whether a save may go to completed, the name a save dialog answered
    // (answered) with an ending added. When the ending made another name
    // and something has that name already (a file, a folder, a pipe, a link,
    // even one that leads nowhere), the user is asked whether to replace it:
    // true on "Yes", false on anything else. A name the ending left as it
    // was, or one nothing has, needs no question.
    static bool mayReplace(QWidget* parent, const QString& caption, const QString& answered,
                           const QString& completed);
};

#endif
