/*
 * Turns the label's double-click event into a signal carrying that event.
 */
#include "zclicklabel.h"

ZClickLabel::ZClickLabel(QWidget* parent)
    : QLabel(parent)
{
}

void ZClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit dblClickEvent(event);
}
