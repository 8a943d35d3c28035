/*
 * Turns key presses into a signal and skips QTableWidget's own key handling.
 */
#include "ztablewidget.h"

ZTableWidget::ZTableWidget(QWidget* parent)
    : QTableWidget(parent)
{
}

void ZTableWidget::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(event);
}
