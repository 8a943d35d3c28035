#include "zdialogprovider.h"

#include <QDialog>
#include <QMenu>

namespace {
ZDialogProvider* gProvider = nullptr;
}

ZDialogProvider::~ZDialogProvider()
{
    if (gProvider == this)
        gProvider = nullptr;
}

QAction* ZDialogProvider::execMenu(QMenu* menu, const QPoint& globalPos)
{
    return menu ? menu->exec(globalPos) : nullptr;
}

int ZDialogProvider::execDialog(QDialog* dialog)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}

ZDialogProvider* ZDialogProvider::instance()
{
    static ZDialogProvider defaultProvider;
    return gProvider ? gProvider : &defaultProvider;
}

void ZDialogProvider::setInstance(ZDialogProvider* provider)
{
    gProvider = provider;
}
