#ifndef ZDIALOGPROVIDER_H
#define ZDIALOGPROVIDER_H

#include "tolvarnotewidget_global.h"

#include <QMessageBox>
#include <QPoint>
#include <QString>

class QAction;
class QDialog;
class QMenu;
class QWidget;

// The one place where widgets run modal loops: dialogs, pop-up menus and the
// standard file and message dialogs. Every dialog it runs or shows wears the
// theme's dialog sheet unless it carries one of its own. Widgets call ZDialogProvider::instance();
// tests install a subclass that answers at once so that no test blocks on a
// modal loop.
class TOLVARNOTEWIDGET_EXPORT ZDialogProvider
{
public:
    virtual ~ZDialogProvider();

    // Runs the menu at the global position; returns the chosen action or null.
    virtual QAction* execMenu(QMenu* menu, const QPoint& globalPos);
    // Runs the dialog modally; returns its result code.
    virtual int execDialog(QDialog* dialog);
    // Shows the dialog and returns at once; the dialog decides when it goes.
    virtual void showDialog(QDialog* dialog);

    // A save dialog; answers the chosen name, or "" when cancelled. With
    // selectedFilter given, it receives the filter the user chose.
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, QString* selectedFilter = nullptr);
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    // A folder chooser; answers the chosen folder, or "" when cancelled.
    virtual QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
    virtual QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);

    // The question warning() runs, built and dressed in the theme but not
    // shown; the caller owns it.
    static QMessageBox* messageBox(QWidget* parent, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton);

    // name as a save dialog answers it, given the first ending of the chosen
    // filter ("*.znf" in "Note File (*.znf)" gives ".znf") when it has none
    // of its own; filter is the dialog's filter list, chosen the entry the
    // user chose (the first entry when empty). A name with an ending, and
    // a filter without one ("*"), leave name as it is.
    static QString withFilterEnding(const QString& name, const QString& filter, const QString& chosen);

    // The installed provider, or the default one that runs the real loops.
    static ZDialogProvider* instance();
    // Installs a provider (not owned); null restores the default.
    static void setInstance(ZDialogProvider* provider);
};

#endif
