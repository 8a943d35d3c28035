/*
 * Keeps one content widget in a margin-free grid and shows or hides it from the check box.
 */
#include "zboxwidget.h"

#include <QGridLayout>

ZBoxWidget::ZBoxWidget(QWidget* parent)
    : QGroupBox(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setMinimumHeight(2);
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(0);
    m_layout->setVerticalSpacing(0);
    // QGroupBox emits clicked() for user action but not for setChecked(), so code that sets the
    // check must call checkClicked() itself.
    connect(this, &QGroupBox::clicked, this, &ZBoxWidget::checkClicked);
}

void ZBoxWidget::setContent(QWidget* content)
{
    m_content = content;
    if (content)
        m_layout->addWidget(content, 0, 0, 1, -1);
}

void ZBoxWidget::checkClicked(bool checked)
{
    if (!m_content)
        return;
    m_content->setVisible(checked);
}
