/*
 * Lets a save go ahead unless the completed name is new to the user and already taken, in which
 * case the user decides.
 */
#include "zcompletedname.h"

#include "zdialogprovider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool ZCompletedName::mayReplace(QWidget* parent, const QString& caption, const QString& answered,
                                const QString& completed)
{
    if (completed.isEmpty() || completed == answered)
        return true;
    const QFileInfo info(completed);
    // exists() follows links and is false for one whose target is gone, so isSymLink() must be
    // asked as well.
    if (!info.exists() && !info.isSymLink())
        return true;
    const QMessageBox::StandardButton answer = ZDialogProvider::instance()->warning(
        parent, caption,
        QCoreApplication::translate("ZCompletedName", "%1 already exists.\nDo you want to replace it?")
            .arg(QDir::toNativeSeparators(completed)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}
