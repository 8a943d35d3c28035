/*
 * Turns mouse presses and moves on the label into move requests, unless the window system takes
 * over the drag.
 */
#include "zmoveabletitle.h"

#include <QMouseEvent>
#include <QWindow>

ZMoveableTitle::ZMoveableTitle(QWidget* parent)
    : QLabel(parent)
{
}

ZMoveableTitle::~ZMoveableTitle() = default;

void ZMoveableTitle::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    m_pressed = true;
    if (!m_systemMove || event->button() != Qt::LeftButton)
        return;
    QWindow* handle = window()->windowHandle();
    // Once the system moves the window, clearing m_pressed stops moveReq from being emitted as
    // well.
    if (handle && handle->startSystemMove())
        m_pressed = false;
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
    // A press at (10, 5) and a move to (14, 8) report (4, 3).
    if (m_pressed)
        emit moveReq(event->pos() - m_pressPos);
}
