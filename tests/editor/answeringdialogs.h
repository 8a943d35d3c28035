#ifndef ANSWERINGDIALOGS_H
#define ANSWERINGDIALOGS_H

#include "zdialogprovider.h"

#include <QDialog>
#include <QStringList>
#include <functional>

// Answers the editor's modal dialogs at once: a test sets what the file
// dialogs return and a function that fills in and answers any other dialog.
class AnsweringDialogs : public ZDialogProvider
{
public:
    AnsweringDialogs() { ZDialogProvider::setInstance(this); }
    ~AnsweringDialogs() override { ZDialogProvider::setInstance(nullptr); }

    int execDialog(QDialog* dialog) override
    {
        ++dialogRuns;
        return answer ? answer(dialog) : int(QDialog::Rejected);
    }
    QString getSaveFileName(QWidget*, const QString& caption, const QString&, const QString& filter, QString*) override
    {
        captions << caption;
        filters << filter;
        return saveName;
    }

    std::function<int(QDialog*)> answer;
    QString saveName;
    QStringList captions;
    QStringList filters;
    int dialogRuns = 0;
};

#endif
