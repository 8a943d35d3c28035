#include "ztreeview.h"

#include <QWheelEvent>

ZTreeView::ZTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setMouseTracking(true);
}

void ZTreeView::onTimeOut()
{
    emit mouseSingleClicked();
}

void ZTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    emit mouseSingleClicked();
}

void ZTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit mouseDoubleClicked(event);
}

void ZTreeView::mouseMoveEvent(QMouseEvent* event)
{
    emit moveEvent(event);
}

void ZTreeView::keyPressEvent(QKeyEvent* event)
{
    emit keyPressed(event);
}

void ZTreeView::wheelEvent(QWheelEvent* event)
{
    emit moveWheelEvent(event);
    QAbstractScrollArea::wheelEvent(event);
    event->accept();
}
