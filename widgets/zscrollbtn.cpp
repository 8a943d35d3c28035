#include "zscrollbtn.h"

#include <QMouseEvent>

// A slate bar, half see-through, over whatever list it floats on: its own
// sheet wins over the theme's, which makes tool buttons transparent.
ZScrollBtn::ZScrollBtn(QWidget* parent)
    : QToolButton(parent)
{
    setStyleSheet(QStringLiteral("ZScrollBtn { border: none; border-radius: 5px; margin: 2px 4px;"
                                 " background-color: rgba(71, 85, 105, 110); }"
                                 "ZScrollBtn:hover { background-color: rgba(71, 85, 105, 170); }"));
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
