/*
 * Builds the common frame of the insert dialogs in steps that depend on their order. top() comes
 * first, because the other two cast the dialog's layout to the QVBoxLayout it makes; buttons()
 * comes after the groups, so that its row lands at the bottom.
 */
#include "zinsertdialoglayout.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QVBoxLayout* ZInsertDialogLayout::top(QDialog* dialog)
{
    dialog->resize(480, 320);
    auto* layout = new QVBoxLayout(dialog);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* ZInsertDialogLayout::group(QDialog* dialog, const QString& title, bool stretch)
{
    auto* box = new QGroupBox(title, dialog);
    auto* layout = new QVBoxLayout(box);
    layout->setAlignment(Qt::AlignTop);
    // A stretched box shares the spare height; with factor 0 it yields that height to stretched
    // ones.
    static_cast<QVBoxLayout*>(dialog->layout())->addWidget(box, stretch ? 1 : 0);
    return layout;
}

QHBoxLayout* ZInsertDialogLayout::buttons(QDialog* dialog, int spacing, const QMargins& margins)
{
    auto* frame = new QFrame(dialog);
    auto* row = new QHBoxLayout(frame);
    row->setSpacing(spacing);
    row->setContentsMargins(margins);
    row->setAlignment(Qt::AlignHCenter);
    auto* ok = new QPushButton(QDialog::tr("OK"), frame);
    auto* cancel = new QPushButton(QDialog::tr("Cancel"), frame);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    static_cast<QVBoxLayout*>(dialog->layout())->addWidget(frame);
    // These slots are looked up by name at run time: a dialog without onOK() or onCancel() still
    // compiles, but its button does nothing.
    QObject::connect(ok, SIGNAL(clicked()), dialog, SLOT(onOK()));
    QObject::connect(cancel, SIGNAL(clicked()), dialog, SLOT(onCancel()));
    // Returned so that a dialog can add its own widgets beside the buttons.
    return row;
}
