/*
 * Drags a window by its own mouse events: a press stores the grip point, each move shifts the
 * window by the cursor's distance from it, and a release ends the drag.
 */
#include "zfloattoolbar.h"

#include "zwindowflags.h"

#include <QMouseEvent>

ZFloatToolBar::ZFloatToolBar(QWidget* parent)
    : QFrame(parent)
{
    setWindowFlags(ZWindowFlags::toolFrameOnTop());
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setLineWidth(1);
}

ZFloatToolBar::~ZFloatToolBar() = default;

void ZFloatToolBar::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->pos();
    m_pressed = true;
}

void ZFloatToolBar::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}

void ZFloatToolBar::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClickReq();
}

void ZFloatToolBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // Gripped at (10,5) with the cursor now at (14,5), the step is (4,0); after the move the
    // cursor is back over (10,5), so m_pressPos stays valid.
    const QPoint delta = event->pos() - m_pressPos;
    emit moveReq(delta);
    move(pos() + delta);
}
