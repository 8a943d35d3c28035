#include "tolvartableview.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "znote.h"
#include "znotecelldelegate.h"

#include <QDrag>
#include <QDropEvent>
#include <QIcon>
#include <QPainter>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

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

void TolvarTableView::afterReset()
{
    if (ZNoteCellDelegate* delegate = qobject_cast<ZNoteCellDelegate*>(itemDelegate()))
        delegate->afterResetTable();
}

void TolvarTableView::setModel(QAbstractItemModel* model)
{
    beforeReset();
    QTableView::setModel(model);
    afterReset();
}

void TolvarTableView::reset()
{
    beforeReset();
    QTableView::reset();
    afterReset();
}

QPixmap TolvarTableView::dragPicture(const QModelIndexList& indexes) const
{
    QStringList titles;
    QIcon icon;
    for (const QModelIndex& index : indexes) {
        ZNote* note = zExactPointer<ZNote>(index.data(ZItemRole));
        if (!note)
            continue;
        if (titles.isEmpty())
            icon = QIcon(note->getIcon());
        titles << note->getName();
    }
    QString text = titles.isEmpty() || titles.first().isEmpty() ? tr("Note") : titles.first();
    const QFontMetrics metrics(font());
    const int padding = 5;
    const int iconSide = 16;
    const int maxTextWidth = 200;
    text = metrics.elidedText(text, Qt::ElideRight, maxTextWidth);
    if (titles.size() > 1)
        text += tr(" (+%1)").arg(titles.size() - 1);
    const int width = padding + iconSide + padding + metrics.horizontalAdvance(text) + padding;
    const int height = qMax(iconSide, metrics.height()) + 2 * padding;
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = palette().color(QPalette::Highlight);
    painter.setPen(fill.darker(130));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 4, 4);
    if (!icon.isNull())
        icon.paint(&painter, QRect(padding, (height - iconSide) / 2, iconSide, iconSide));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.setFont(font());
    painter.drawText(QRect(2 * padding + iconSide, 0, width - 2 * padding - iconSide, height),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
    return picture;
}

void TolvarTableView::startDrag(Qt::DropActions supportedActions)
{
    if (!model() || !(supportedActions & Qt::CopyAction))
        return;
    QModelIndexList indexes;
    for (const QModelIndex& index : selectedIndexes()) {
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            indexes << index;
    }
    if (indexes.isEmpty())
        return;
    QMimeData* data = model()->mimeData(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragPicture(indexes));
    // The picture sits below and right of the pointer, off the target.
    drag->setHotSpot(QPoint(-12, -12));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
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

bool TolvarTableView::event(QEvent* event)
{
    // Reached from the focus widget up: the grid itself or a cell's editor
    // that left the key alone.
    if (event->type() == QEvent::ShortcutOverride && isOwnKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

bool TolvarTableView::isOwnKey(const QKeyEvent* event) const
{
    const int mods = int(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                               | Qt::MetaModifier));
    return m_ownKeys.contains(event->key() | mods);
}

bool TolvarTableView::editorHasKeys() const
{
    const QWidget* focus = window()->focusWidget();
    return focus && focus != this && viewport()->isAncestorOf(focus);
}

// The note list handles its own keys and accepts them; every other key
// gets the table's normal handling. A key that an editor in a cell left
// alone reaches the grid only as one of its own keys: the others go on
// past it, and the grid never moves, opens or deletes under the editor.
void TolvarTableView::keyPressEvent(QKeyEvent* event)
{
    const bool fromEditor = editorHasKeys();
    event->ignore();
    if (fromEditor && !isOwnKey(event))
        return;
    emit onKeyPressed(event);
    if (!event->isAccepted() && !fromEditor)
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
