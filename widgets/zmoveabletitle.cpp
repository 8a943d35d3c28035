#include "zmoveabletitle.h"

#include <QMouseEvent>

ZMoveableTitle::ZMoveableTitle(QWidget* parent)
    : QLabel(parent)
{
}

ZMoveableTitle::~ZMoveableTitle() = default;

void ZMoveableTitle::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    m_pressed = true;
}

void ZMoveableTitle::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}

void ZMoveableTitle::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClickReq();
}

void ZMoveableTitle::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        emit moveReq(event->pos() - m_pressPos);
}
