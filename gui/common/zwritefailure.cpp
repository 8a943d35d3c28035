#include "zwritefailure.h"

#include "zdialogprovider.h"
#include "zlog.h"

#include <QApplication>

void ZWriteFailure::tell(QWidget* parent, const QString& title, const QString& text)
{
    ZLOG_WARN() << "store write failed:" << text;
    // Models have no widget of their own: their message goes over the
    // window the user works in.
    if (!parent)
        parent = QApplication::activeWindow();
    ZDialogProvider::instance()->warning(parent, title, text, QMessageBox::Ok, QMessageBox::Ok);
}
