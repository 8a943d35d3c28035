/*
 * A press on an unselected box colours it and emits selected(); calling setSelected() from code
 * changes state and colour without the signal.
 */
#include "zselectgroupbox.h"

ZSelectGroupBox::ZSelectGroupBox(QWidget* parent)
    : QGroupBox(parent)
{
}

void ZSelectGroupBox::setSelected(bool selected)
{
    m_selected = selected;
    setStyleSheet(selected ? QStringLiteral("QGroupBox{background-color: rgb(170, 255, 255);}")
                           : QStringLiteral("QGroupBox{background-color: white;}"));
}

void ZSelectGroupBox::mousePressEvent(QMouseEvent*)
{
    if (m_selected)
        return;
    setSelected(true);
    emit selected();
}
