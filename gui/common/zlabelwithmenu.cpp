/*
 * Opens the menu given to setMenu on a press of any mouse button, and keeps presses, releases and
 * double clicks from QLabel's own handling.
 */
#include "zlabelwithmenu.h"

#include <QMenu>

ZLabelWithMenu::ZLabelWithMenu(QWidget* parent)
    : QLabel(parent)
{
}

void ZLabelWithMenu::setMenu(QMenu* menu)
{
    m_menu = menu;
}

void ZLabelWithMenu::mousePressEvent(QMouseEvent*)
{
    if (!m_menu)
        return;
    m_menu->exec(mapToGlobal(pos()) - QPoint(8, 0), nullptr);
}

void ZLabelWithMenu::mouseReleaseEvent(QMouseEvent*)
{
}

void ZLabelWithMenu::mouseDoubleClickEvent(QMouseEvent*)
{
}
