/*
 * Sets up a colour dialog on the stack and runs it through the dialog provider.
 */
#include "zcolordialog.h"

#include "zdialogprovider.h"

QColor ZColorDialog::getColor(const QColor& initial, QWidget* parent, const QString& title,
                              QColorDialog::ColorDialogOptions options)
{
    QColorDialog dialog(parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // The flag is added to the caller's options, so no caller can bring the native dialog back.
    dialog.setOptions(options | QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(initial);
    if (ZDialogProvider::instance()->execDialog(&dialog) != QDialog::Accepted)
        return QColor();
    return dialog.currentColor();
}
