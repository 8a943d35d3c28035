#ifndef ZICONPREVIEWDIALOG_H
#define ZICONPREVIEWDIALOG_H

#include "tolvarnotewidget_global.h"

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QListView;
class QStandardItemModel;
class QVBoxLayout;

namespace Ui {
// The picker's form: the icon list above OK and Cancel.
class TOLVARNOTEWIDGET_EXPORT iconPreviewDialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QListView* iconPreview = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
}

// Picks one icon file from a folder.
class TOLVARNOTEWIDGET_EXPORT ZIconPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZIconPreviewDialog(QWidget* parent = nullptr);
    ~ZIconPreviewDialog() override;

    // Lists the files of `folder` (which ends with a separator); nothing
    // happens when the folder is the one listed already.
    void initialize(QString folder);
    QString getSelectedIcon() const { return m_selectedIcon; }
    QListView* iconView() const { return m_ui.iconPreview; }
    QStandardItemModel* model() const { return m_model; }

public slots:
    void accept() override;

private:
    QStandardItemModel* m_model = nullptr;
    QStringList m_files;
    QString m_selectedIcon;
    QString m_folder;
    Ui::iconPreviewDialog m_ui;
};

#endif
