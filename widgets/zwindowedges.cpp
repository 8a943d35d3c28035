/*
 * Turns mouse events on a window's margin into resizing. Moves without a drag set the cursor, and
 * a left press on an edge first offers the resize to the window system. When that fails, the
 * pressed edges, pointer position and geometry are remembered, and each move computes a new
 * geometry from them until a release clears the edges.
 */
#include "zwindowedges.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

ZWindowEdges::ZWindowEdges(QWidget* window, int border)
    : QObject(window), m_window(window), m_border(border)
{
    // The margin keeps the window's layout off the strip, so the mouse events there reach the
    // window and its filter.
    window->setContentsMargins(border, border, border, border);
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

Qt::Edges ZWindowEdges::edgesAt(const QRect& rect, const QPoint& pos, int border)
{
    Qt::Edges edges;
    if (!rect.contains(pos))
        return edges;
    // right() is the last column inside: for x from 0 to 99 and a border of 5, 0 to 4 is left and
    // 95 to 99 is right.
    if (pos.x() < rect.left() + border)
        edges |= Qt::LeftEdge;
    else if (pos.x() > rect.right() - border)
        edges |= Qt::RightEdge;
    if (pos.y() < rect.top() + border)
        edges |= Qt::TopEdge;
    else if (pos.y() > rect.bottom() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

QRect ZWindowEdges::resized(const QRect& geometry, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    QRect r = geometry;
    // The dragged side stops where the minimum is reached and the opposite side stays put: with
    // right() at 299 and a minimum width of 100, left stops at 200.
    if (edges & Qt::LeftEdge)
        r.setLeft(qMin(r.left() + delta.x(), r.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(qMax(r.right() + delta.x(), r.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(qMin(r.top() + delta.y(), r.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(qMax(r.bottom() + delta.y(), r.top() - 1 + minimum.height()));
    return r;
}

bool ZWindowEdges::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || !m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragEdges) {
            // Global positions are used because the window itself moves when its left or top edge
            // is dragged.
            m_window->setGeometry(resized(m_pressGeometry, m_dragEdges, mouse->globalPos() - m_pressGlobal,
                                          m_window->minimumSize()));
            return true;
        }
        const Qt::Edges edges = edgesAt(m_window->rect(), mouse->pos(), m_border);
        if (edges)
            m_window->setCursor(cursorFor(edges));
        else
            m_window->unsetCursor();
        return false;
    }
    case QEvent::Leave:
        if (!m_dragEdges)
            m_window->unsetCursor();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(m_window->rect(), mouse->pos(), m_border);
        if (mouse->button() != Qt::LeftButton || !edges || m_window->isMaximized())
            return false;
        QWindow* handle = m_window->windowHandle();
        // On success m_dragEdges stays empty, so later moves are not handled as a drag here.
        if (handle && handle->startSystemResize(edges))
            return true;
        // No window manager to ask: follow the mouse ourselves.
        m_dragEdges = edges;
        m_pressGlobal = mouse->globalPos();
        m_pressGeometry = m_window->geometry();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragEdges) {
            m_dragEdges = {};
            return true;
        }
        return false;
    default:
        return false;
    }
}
