#ifndef ZDIALOGTHEME_H
#define ZDIALOGTHEME_H

#include "tolvarnotewidget_global.h"

#include <QString>

class QWidget;

// The look of the application's dialogs: the configured theme's "dialog.qss"
// (with its theme path, background colour and picture filled in) and the
// configured window opacity, both read afresh from Settings.ini.
class TOLVARNOTEWIDGET_EXPORT ZDialogTheme
{
public:
    // The theme's dialog style sheet; false (and `sheet` untouched) when no
    // theme is set, its folder is missing or its "dialog.qss" does not open.
    static bool styleSheet(QString* sheet);
    // The window opacity the settings ask for: (0.1 + app.Opacity) / 100.
    // A missing, zero or negative value gives a fully opaque window, so a
    // dialog never opens invisible.
    static qreal opacity();
    // Sets the style sheet and, when asked, the opacity on the widget; does
    // nothing and answers false without a theme style sheet.
    static bool apply(QWidget* widget, bool withOpacity);
};

#endif
