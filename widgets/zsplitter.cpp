/*
 * Turns each resize into a signal; the event pointer is valid only during the emission.
 */
#include "zsplitter.h"

ZSplitter::ZSplitter(QWidget* parent)
    : QSplitter(parent)
{
}

ZSplitter::~ZSplitter() = default;

void ZSplitter::resizeEvent(QResizeEvent* event)
{
    emit onResized(event);
}
