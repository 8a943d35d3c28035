#ifndef ZDIALOGPROVIDER_H
#define ZDIALOGPROVIDER_H

#include "tolvarnotewidget_global.h"

#include <QMessageBox>
#include <QString>

class QWidget;

// The one way to the modal standard dialogs (file names, message boxes).
// Tests install a provider of their own that answers without a modal loop.
class TOLVARNOTEWIDGET_EXPORT ZDialogProvider
{
public:
    virtual ~ZDialogProvider();

    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);

    // The installed provider; the standard dialogs when none is installed.
    static ZDialogProvider* instance();
    // Installs `provider` (not owned); null restores the standard dialogs.
    static void setInstance(ZDialogProvider* provider);
};

#endif
