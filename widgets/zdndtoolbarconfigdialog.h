#ifndef ZDNDTOOLBARCONFIGDIALOG_H
#define ZDNDTOOLBARCONFIGDIALOG_H

#include "tolvarnotewidget_global.h"

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class ZDNDListView;
class ZDNDToolButtonPreview;
class ZIconPreviewDialog;
class toolButtonItemModel;

namespace Ui {
// The configuration dialog's form: the tool list above OK and Cancel.
class TOLVARNOTEWIDGET_EXPORT toolbarConfig
{
public:
    QGridLayout* gridLayout = nullptr;
    ZDNDListView* listView = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
}

// The list of tools that can be dragged onto drag-and-drop tool bars.
// Showing it puts the bars that use it into edit mode.
class TOLVARNOTEWIDGET_EXPORT ZDNDToolbarConfigDialog : public QDialog, public Ui::toolbarConfig
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZDNDToolbarConfigDialog(QWidget* parent = nullptr);

    // False for a null tool or a name that is taken; the first stays.
    bool registerToolButton(QString name, ZDNDToolButtonPreview* tool);
    bool registerToolButton(ZDNDToolButtonPreview* tool);

    ZDNDToolButtonPreview* getTool(QString name) const;
    ZDNDToolButtonPreview* getTool(int row) const;
    int getToolIndex(QString name) const;
    int getToolCount() const;
    ZIconPreviewDialog* getIconPreview() const { return m_iconPreview; }
    void setIconNamesPrefix(QString prefix);
    QString iconNamesPrefix() const { return m_iconPrefix; }
    toolButtonItemModel* toolModel() const { return m_model; }

public slots:
    void show();
    int exec() override;

signals:
    void aboutToShow();

private:
    toolButtonItemModel* m_model = nullptr;
    ZIconPreviewDialog* m_iconPreview = nullptr;
    QString m_iconPrefix;
};

#endif
