// Moving buttons along and between bars, and adding tools dragged in from
// the configuration list.
#include "zdndtoolbar.h"

#include "zdndlistview.h"
#include "zdndtoolbutton.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace {

bool carriesToolbarData(const QMimeData* mime)
{
    return mime && (mime->hasFormat(QStringLiteral(ZDND_TOOLBUTTON_MIME))
                    || mime->hasFormat(QStringLiteral(ZDND_TOOLPREVIEW_MIME)));
}

} // namespace

int ZDNDToolBar::along(const QPoint& point) const
{
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

// Finds the visible actions whose centres lie on either side of pos; a centre exactly at pos
// counts as after. With buttons at 0 to 30 and 30 to 60 the centres are 15 and 45: pos 20 falls
// between the two, pos 10 has no before and pos 50 has no after. Both are null on an empty bar.
void ZDNDToolBar::neighbours(int pos, QAction** before, QAction** after) const
{
    *before = nullptr;
    *after = nullptr;
    for (QAction* action : actions()) {
        QWidget* widget = widgetForAction(action);
        if (!action->isVisible() || !widget)
            continue;
        const QRect r = widget->geometry();
        const int centre = orientation() == Qt::Horizontal ? r.x() + r.width() / 2
                                                           : r.y() + r.height() / 2;
        if (centre < pos) {
            *before = action;
        } else {
            *after = action;
            break;
        }
    }
}

// Takes the button's action off the bar it is on and inserts it here, so the same button moves
// with its text, icon and other settings. A null button, or one that was never put on a bar, is
// refused.
bool ZDNDToolBar::moveToolButton(ZDNDToolButton* button, int pos)
{
    QAction* action = button ? button->action() : nullptr;
    if (!action)
        return false;
    QAction* before = nullptr;
    QAction* after = nullptr;
    neighbours(pos, &before, &after);
    // The action is about to be removed and cannot mark its own new place, so the one behind it
    // does. If it was the last, value() gives null.
    if (after == action) {
        const QList<QAction*> list = actions();
        after = list.value(list.indexOf(action) + 1);
    }
    auto* from = qobject_cast<ZDNDToolBar*>(button->parentWidget());
    if (from) {
        from->removeAction(action);
        from->update();
    }
    // The bar that shows the button owns it from now on.
    action->setParent(this);
    // A null after appends the action at the end.
    insertAction(after, action);
    action->setVisible(true);
    // On a change of bar the button must follow the style of its new bar and stop listening to the
    // old one. A move within one bar skips this, as a further connect would make the slot run
    // twice for one change.
    if (from != this) {
        if (from)
            disconnect(from, &QToolBar::toolButtonStyleChanged, button, nullptr);
        connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
        button->setToolButtonStyle(toolButtonStyle());
    }
    // The two bars may differ in edit mode; the receiving one decides.
    button->setDraggingEnabled(m_editMode);
    update();
    return true;
}

ZDNDToolButton* ZDNDToolBar::insertTool(const QString& name, int pos)
{
    ZDNDToolButton* button = createTool(name);
    if (!button)
        return nullptr;
    QAction* before = nullptr;
    QAction* after = nullptr;
    neighbours(pos, &before, &after);
    // The new button has to know its action, or moveToolButton() would later refuse it and the
    // delete entry would do nothing.
    button->setAction(insertWidget(after, button));
    update();
    return button;
}

void ZDNDToolBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags of this process: buttons of our bars and our tool list.
    if (event->source() && carriesToolbarData(event->mimeData())) {
        // dragMoveEvent() and paintEvent() act only while this is set; leaving and dropping clear
        // it.
        m_dragActive = true;
        setMouseTracking(true);
        event->acceptProposedAction();
        return;
    }
    m_dragActive = false;
    event->ignore();
}

void ZDNDToolBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_dragActive) {
        event->ignore();
        return;
    }
    const int pos = along(event->pos());
    QAction* before = nullptr;
    QAction* after = nullptr;
    neighbours(pos, &before, &after);
    // The marker sits at the edge of the neighbour before the pointer or, at the very front, of
    // the first one after it. This halves the length the same way as neighbours(), so the line
    // shows where the drop will land: with a first button at 0 to 30, pos 20 puts it at 30 and pos
    // 10 puts it at 0.
    QWidget* widget = widgetForAction(before ? before : after);
    if (widget) {
        const QRect r = widget->geometry();
        const int start = orientation() == Qt::Horizontal ? r.left() : r.top();
        const int length = orientation() == Qt::Horizontal ? r.width() : r.height();
        m_markerPos = pos > start + length / 2 ? start + length : start;
    } else {
        // A bar without visible buttons has no edge to snap to, so the line follows the pointer.
        m_markerPos = pos;
    }
    event->acceptProposedAction();
    update();
}

void ZDNDToolBar::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dragActive = false;
    setMouseTracking(false);
    event->ignore();
    update();
}

void ZDNDToolBar::dropEvent(QDropEvent* event)
{
    // Cleared first, so that the repaint requested at the end no longer draws the marker, whether
    // or not the drop is taken.
    m_dragActive = false;
    setMouseTracking(false);
    const QMimeData* mime = event->mimeData();
    const int pos = along(event->pos());
    bool accepted = false;
    if (mime && mime->hasFormat(QStringLiteral(ZDND_TOOLBUTTON_MIME))) {
        // The source may be a button of another bar. If it is no ZDNDToolButton the cast gives
        // null, which moveToolButton() turns down.
        accepted = moveToolButton(qobject_cast<ZDNDToolButton*>(event->source()), pos);
    } else if (mime && mime->hasFormat(QStringLiteral(ZDND_TOOLPREVIEW_MIME))) {
        // A tool is added only when it comes from a configuration list of
        // this process and names a tool registered with this bar's dialog.
        if (qobject_cast<ZDNDListView*>(event->source())) {
            const QString name =
                QString::fromUtf8(mime->data(QStringLiteral(ZDND_TOOLPREVIEW_MIME)));
            accepted = insertTool(name, pos) != nullptr;
        }
    }
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

void ZDNDToolBar::paintEvent(QPaintEvent* event)
{
    // The bar is painted first so that the marker line lies on top of it.
    QToolBar::paintEvent(event);
    if (!m_dragActive)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::blue, 2));
    if (orientation() == Qt::Horizontal)
        painter.drawLine(m_markerPos, 0, m_markerPos, height());
    else
        painter.drawLine(0, m_markerPos, width(), m_markerPos);
}
