#include "zdialogprovider.h"

#include <QFileDialog>

namespace {
ZDialogProvider* gInstalled = nullptr;
}

ZDialogProvider::~ZDialogProvider() = default;

QString ZDialogProvider::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString ZDialogProvider::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                         const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QMessageBox::StandardButton ZDialogProvider::warning(QWidget* parent, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::warning(parent, title, text, buttons, defaultButton);
}

ZDialogProvider* ZDialogProvider::instance()
{
    static ZDialogProvider standard;
    return gInstalled ? gInstalled : &standard;
}

void ZDialogProvider::setInstance(ZDialogProvider* provider)
{
    gInstalled = provider;
}
