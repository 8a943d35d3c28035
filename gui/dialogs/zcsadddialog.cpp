/*
 * Wraps a ZCSAddWidget in a dialog without margins, turns the widget's accepted and rejected
 * signals into the dialog's result, and passes on the widget's current storage, either lent or
 * handed over.
 */
#include "zcsadddialog.h"

#include "zcsaddwidget.h"

#include <QVBoxLayout>

ZCSAddDialog::ZCSAddDialog(QWidget* parent) : QDialog(parent)
{
    m_addWidget = new ZCSAddWidget(true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_addWidget);
    connect(m_addWidget, &ZCSAddWidget::accepted, this, &QDialog::accept);
    connect(m_addWidget, &ZCSAddWidget::rejected, this, &QDialog::reject);
}

ZCSAddDialog::~ZCSAddDialog() = default;

ZCloudStorage* ZCSAddDialog::getCloudStorage() const
{
    return m_addWidget->currentStorage();
}

ZCloudStorage* ZCSAddDialog::takeCloudStorage()
{
    return m_addWidget->takeCurrentStorage();
}
