#ifndef ZGRADIENTDIALOG_H
#define ZGRADIENTDIALOG_H

#include "tolvarnotewidget_global.h"

#include <QDialog>
#include <QGradient>

class QDialogButtonBox;
class QListWidget;
class ZGradientManager;

// The modal gradient picker: the manager's gradients as swatches with their
// names; OK or a double click chooses one.
class TOLVARNOTEWIDGET_EXPORT ZGradientDialog : public QDialog
{
    Q_OBJECT
public:
    ZGradientDialog(ZGradientManager* manager, QWidget* parent = nullptr);

    // Runs the picker; `ok` tells whether the user confirmed a gradient.
    static QGradient getGradient(bool* ok, ZGradientManager* manager, QWidget* parent,
                                 const QString& caption);

    // Selects the gradient of the name; false when there is none.
    bool selectGradient(const QString& name);
    // The selected gradient's name, empty when none is selected.
    QString selectedName() const;
    QListWidget* listWidget() const { return m_list; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }

private:
    void updateOkButton();

    ZGradientManager* m_manager;
    QListWidget* m_list = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

#endif
