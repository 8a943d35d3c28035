#ifndef ZDIALOGPROVIDER_H
#define ZDIALOGPROVIDER_H

#include "tolvarnotewidget_global.h"

#include <QPoint>

class QAction;
class QDialog;
class QMenu;

// The one place where widgets run modal loops (dialogs, pop-up menus).
// Widgets call ZDialogProvider::instance(); tests install a subclass that
// answers at once so that no test blocks on a modal loop.
class TOLVARNOTEWIDGET_EXPORT ZDialogProvider
{
public:
    virtual ~ZDialogProvider();

    // Runs the menu at the global position; returns the chosen action or null.
    virtual QAction* execMenu(QMenu* menu, const QPoint& globalPos);
    // Runs the dialog modally; returns its result code.
    virtual int execDialog(QDialog* dialog);

    // The installed provider, or the default one that runs the real loops.
    static ZDialogProvider* instance();
    // Installs a provider (not owned); null restores the default.
    static void setInstance(ZDialogProvider* provider);
};

#endif
