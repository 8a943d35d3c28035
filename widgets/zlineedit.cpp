/*
 * Turns key presses into a signal without calling QLineEdit's own handler.
 */
#include "zlineedit.h"

ZLineEdit::ZLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void ZLineEdit::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(event);
}
