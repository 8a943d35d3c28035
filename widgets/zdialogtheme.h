#ifndef ZDIALOGTHEME_H
#define ZDIALOGTHEME_H

#include "tolvarnotewidget_global.h"

#include <QString>
#include <QVariant>

class QWidget;

// The look of the application's windows: a theme is a folder
// <application folder>/themes/<name>/ of style sheets. Every sheet is read
// the same way: the text ends at its first zero byte, every
// "tolvarnote_themepath" becomes the theme folder, every
// "tolvarnote_backgroundtext" a text colour that reads on the background
// colour (nothing when no valid colour is chosen), the lowest-numbered place
// marker (normally %1) the background colour and the next one (normally %2)
// the background picture. Dialogs take the configured theme's "dialog.qss"
// and the configured window opacity, both read afresh from Settings.ini.
class TOLVARNOTEWIDGET_EXPORT ZDialogTheme
{
public:
    // The theme named in Settings.ini; "default" when none is named.
    static QString currentTheme();
    // <application folder>/themes/<theme>, without a trailing slash.
    static QString themeFolder(const QString& theme);
    // Reads one sheet of a theme folder with its substitutions made; false
    // (and `sheet` untouched) when the file does not open.
    static bool readSheet(const QString& folder, const QString& fileName, const QString& color,
                          const QString& image, QString* sheet);
    // Puts `first` in place of the lowest-numbered place marker (%1 to %99)
    // of the text and `second` in place of the next one; markers inside the
    // inserted texts are left alone. A text without markers comes back as it
    // was.
    static QString fillMarkers(const QString& text, const QString& first, const QString& second);

    // The theme's dialog style sheet; false (and `sheet` untouched) when the
    // theme folder is missing or its "dialog.qss" does not open.
    static bool styleSheet(QString* sheet);
    // The same for the theme's "mainWindow.qss" (windows styled like the
    // main window: the category picker, the about window).
    static bool mainWindowStyleSheet(QString* sheet);
    // The window opacity the settings ask for: (0.1 + app.Opacity) / 100,
    // where a missing app.Opacity counts as 100.
    static qreal opacity();
    // The opacity for a stored app.Opacity value (invalid: missing):
    // (0.1 + value) / 100, kept within [0.1, 1.0] so that no window becomes
    // invisible; a missing or unreadable value reads as 100.
    static qreal opacityFromSetting(const QVariant& stored);
    // Keeps an opacity within [0.1, 1.0].
    static qreal boundedOpacity(qreal opacity);
    // Sets the style sheet and, when asked, the opacity on the widget; does
    // nothing and answers false without a theme style sheet.
    static bool apply(QWidget* widget, bool withOpacity);
    // Gives a dialog about to be shown the theme's dialog sheet when it
    // carries no sheet of its own. A dialog is a window of its own, yet it
    // takes the sheets of the widgets it was opened from: the main window's
    // texts are light for its dark panels, while the dialog's ground would
    // stay the desktop's light one. Answers whether the dialog now has a
    // sheet of its own.
    static bool dress(QWidget* dialog);
};

#endif
