#include "tolvartableview.h"

#include "znotecelldelegate.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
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

// Scrolled to its end, the table lines its last row up with the bottom edge,
// so that the card at the top shows only its lower part (after a click on
// a card near the end, a wheel or a drag of the thumb). The grid starts the
// last page at a whole card instead and leaves the room below the last row
// blank: every row of that page still fits, as the scroll range is made of
// the rows that fit.
int TolvarTableView::alignTopRow()
{
    if (verticalScrollMode() != QAbstractItemView::ScrollPerItem)
        return 0;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() <= 0 || bar->value() != bar->maximum())
        return 0;
    QHeaderView* header = verticalHeader();
    const int before = header->offset();
    header->setOffsetToSectionPosition(bar->value());
    return before - header->offset();
}

void TolvarTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (const int moved = alignTopRow())
        viewport()->scroll(0, moved);
}

void TolvarTableView::updateGeometries()
{
    QTableView::updateGeometries();
    if (alignTopRow()) {
        updateEditorGeometries();
        viewport()->update();
    }
}
