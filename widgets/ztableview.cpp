/*
 * Forwards current-cell changes and double clicks as signals; skipping the base handlers also
 * drops automatic scrolling and double-click editing.
 */
#include "ztableview.h"

ZTableView::ZTableView(QWidget* parent)
    : QTableView(parent)
{
}

void ZTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    emit onTableCurChanged(current, previous);
}

void ZTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit onMouseDoubleClicked(event);
}
