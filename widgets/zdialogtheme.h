#ifndef ZDIALOGTHEME_H
#define ZDIALOGTHEME_H

#include "tolvarnotewidget_global.h"

#include <QString>

// The style sheet of themed dialogs: "dialog.qss" of the theme that
// `app.theme` names (folder themes/<theme> of the application folder), with
// "tolvarnote_themepath" made the theme folder and %1 and %2 the
// `app.BackGroundColor` and `app.BackGroundImage` settings. Empty when the
// theme folder or its file is missing.
class TOLVARNOTEWIDGET_EXPORT ZDialogTheme
{
public:
    static QString styleSheet();
};

#endif
