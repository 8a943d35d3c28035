#ifndef FAKEDIALOGPROVIDER_H
#define FAKEDIALOGPROVIDER_H

#include "zdialogprovider.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <functional>

// Answers modal loops at once: records the menus it was asked to run and
// lets a test pick the action (by default none).
class FakeDialogProvider : public ZDialogProvider
{
public:
    FakeDialogProvider() { ZDialogProvider::setInstance(this); }
    ~FakeDialogProvider() override { ZDialogProvider::setInstance(nullptr); }

    QAction* execMenu(QMenu* menu, const QPoint& globalPos) override
    {
        lastMenu = menu;
        lastPos = globalPos;
        ++menuRuns;
        // Snapshot the enabled state as a user would have seen it.
        enabledAtRun.clear();
        for (QAction* a : menu->actions())
            enabledAtRun.append(a->isEnabled());
        QAction* chosen = chooseAction ? chooseAction(menu) : nullptr;
        if (chosen)
            chosen->trigger();
        return chosen;
    }

    // Runs `answer` on the dialog when set (it may fill the dialog in and
    // answers the result code), else answers dialogResult.
    int execDialog(QDialog* dialog) override
    {
        ++dialogRuns;
        lastDialogTitle = dialog ? dialog->windowTitle() : QString();
        return answer ? answer(dialog) : dialogResult;
    }

    QString getOpenFileName(QWidget*, const QString& caption, const QString&,
                            const QString& filter) override
    {
        ++openFileRuns;
        lastCaption = caption;
        lastFilter = filter;
        return openFileAnswer;
    }

    QString getExistingDirectory(QWidget*, const QString& caption, const QString&) override
    {
        ++folderRuns;
        lastCaption = caption;
        return folderAnswer;
    }

    // Message boxes are recorded (title and text) and answered at once.
    QMessageBox::StandardButton warning(QWidget*, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        warningTitles << title;
        warnings << text;
        return warningAnswer;
    }

    QPointer<QMenu> lastMenu;
    QPoint lastPos;
    int menuRuns = 0;
    QList<bool> enabledAtRun;
    std::function<QAction*(QMenu*)> chooseAction;
    int dialogResult = QDialog::Rejected;
    std::function<int(QDialog*)> answer;
    int dialogRuns = 0;
    QString lastDialogTitle;
    QString openFileAnswer;
    int openFileRuns = 0;
    QString folderAnswer;
    int folderRuns = 0;
    QString lastCaption;
    QString lastFilter;
    QStringList warningTitles;
    QStringList warnings;
    QMessageBox::StandardButton warningAnswer = QMessageBox::Ok;
};

#endif
