/*
 * Turns a label's mouse events into signals without passing them to QLabel, and without mouse
 * tracking Qt delivers moves only while a button is held.
 */
#include "zextendedqlabel.h"

ZExtendedQLabel::ZExtendedQLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setText(text);
}

ZExtendedQLabel::~ZExtendedQLabel() = default;

void ZExtendedQLabel::mouseReleaseEvent(QMouseEvent*)
{
    emit clicked();
}

void ZExtendedQLabel::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

void ZExtendedQLabel::mouseMoveEvent(QMouseEvent*)
{
    emit hover();
}
