#ifndef ZDIALOGTHEME_H
#define ZDIALOGTHEME_H

#include "tolvareditor_global.h"

#include <QString>

class QWidget;

// The current theme's dialog style sheet for the editors' dialogs:
// themes/<app.theme>/dialog.qss of the application folder, with
// "tolvarnote_themepath" standing for the theme folder, %1 for the
// background colour and %2 for the background image (app.BackGroundColor,
// app.BackGroundImage). Editor dialogs take the sheet and keep their opacity.
class TOLVAREDITOR_EXPORT ZDialogTheme
{
public:
    // Empty when no theme is set, or its folder or dialog.qss is missing.
    static QString styleSheet();
    // Sets styleSheet() on the dialog when there is one.
    static void apply(QWidget* dialog);
};

#endif
