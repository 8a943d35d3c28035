#include "tolvartableview.h"

#include "znotecelldelegate.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

TolvarTableView::TolvarTableView(QWidget* parent)
    : QTableView(parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

void TolvarTableView::beforeReset()
{
    if (ZNoteCellDelegate* delegate = qobject_cast<ZNoteCellDelegate*>(itemDelegate()))
        delegate->beforeResetTable();
}

void TolvarTableView::setModel(QAbstractItemModel* model)
{
    beforeReset();
    QTableView::setModel(model);
}

void TolvarTableView::reset()
{
    beforeReset();
    QTableView::reset();
}

void TolvarTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    emit onTableCurChanged(current, previous);
}

void TolvarTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    emit onMouseReleaseEvent(event);
}

void TolvarTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit onMouseDoubleClicked(event);
}

void TolvarTableView::mouseMoveEvent(QMouseEvent* event)
{
    emit moveEvent(event);
    QTableView::mouseMoveEvent(event);
}

void TolvarTableView::wheelEvent(QWheelEvent* event)
{
    emit moveWheelEvent(event);
    QTableView::wheelEvent(event);
    event->accept();
}

// The note list handles its own keys and accepts them; every other key
// gets the table's normal handling.
void TolvarTableView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    emit onKeyPressed(event);
    if (!event->isAccepted())
        QTableView::keyPressEvent(event);
}

bool TolvarTableView::tagDropAsCopy(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(QStringLiteral("tolvarnote/tag")))
        return true;
    if (!(event->possibleActions() & Qt::CopyAction))
        return false;
    event->setDropAction(Qt::CopyAction);
    return true;
}

void TolvarTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!tagDropAsCopy(event)) {
        event->ignore();
        return;
    }
    QTableView::dragEnterEvent(event);
    tagDropAsCopy(event);
}

void TolvarTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!tagDropAsCopy(event)) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
    tagDropAsCopy(event);
}

void TolvarTableView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(QStringLiteral("tolvarnote/tag"))) {
        QTableView::dropEvent(event);
        return;
    }
    // The base view would accept the proposed action, which may be a Move.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    const QModelIndex target = indexAt(event->pos());
    if (!tagDropAsCopy(event) || !model() || !target.isValid()
        || !model()->dropMimeData(event->mimeData(), Qt::CopyAction, -1, -1, target)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
