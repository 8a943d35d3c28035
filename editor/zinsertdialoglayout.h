#ifndef ZINSERTDIALOGLAYOUT_H
#define ZINSERTDIALOGLAYOUT_H

#include "tolvareditor_global.h"

#include <QMargins>
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The frame the editor's insert dialogs share: 480 x 320, a vertical layout
// without spacing or margin, group boxes stacked in it and a centred row of
// push buttons at the bottom.
class TOLVAREDITOR_EXPORT ZInsertDialogLayout
{
public:
    // Sizes the dialog and gives it its vertical layout.
    static QVBoxLayout* top(QDialog* dialog);
    // A group box added to the dialog's layout (stretched when asked); its
    // own vertical layout, aligned to the top, is returned.
    static QVBoxLayout* group(QDialog* dialog, const QString& title, bool stretch = true);
    // The row of "OK" and "Cancel" in a frame at the bottom; the buttons are
    // connected to the dialog's slots onOK() and onCancel().
    static QHBoxLayout* buttons(QDialog* dialog, int spacing, const QMargins& margins);
};

#endif
