#include "zscrollbtn.h"

#include <QMouseEvent>

ZScrollBtn::ZScrollBtn(QWidget* parent)
    : QToolButton(parent)
{
}

void ZScrollBtn::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_pressX = event->pos().x();
    m_pressY = event->pos().y();
    event->accept();
}

void ZScrollBtn::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->accept();
}

void ZScrollBtn::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        emit moveReq(QPoint(event->pos().x() - m_pressX, event->pos().y() - m_pressY));
}
