#ifndef ZCOLORDIALOG_H
#define ZCOLORDIALOG_H

#include "tolvarnotewidget_global.h"

#include <QColor>
#include <QColorDialog>
#include <QString>

// The colour picker of the style editors and settings pages: one modal call
// that answers the chosen colour, or an invalid colour when the user cancels.
// It runs through ZDialogProvider, so tests answer it without a modal loop.
class TOLVARNOTEWIDGET_EXPORT ZColorDialog
{
public:
    // `title` empty keeps the dialog's own title. The picker is always Qt's
    // own dialog (never the desktop's), so it takes the application's style.
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                           QColorDialog::ColorDialogOptions options = QColorDialog::ColorDialogOptions());
};

#endif
