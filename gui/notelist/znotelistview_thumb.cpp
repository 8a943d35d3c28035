// ZNoteListView: the scroll thumb. The table's scroll bars are off; an
// 18-pixel button over the right edge of the list shows where the list is
// and can be dragged. It shows after a wheel, a drag or a mouse move near
// the right edge, and hides itself again 2 to 3 seconds later.
#include "znotelistview.h"

#include "tolvartableview.h"
#include "zguiclock.h"
#include "zscrollbtn.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {
const int kThumbWidth = 18;
const int kHideAfterMs = 2000;
const int kHideRetryMs = 1000;
}

int ZNoteListView::track() const
{
    return m_listFrame->height() - m_toolBar->height();
}

int ZNoteListView::scrollMax() const
{
    return m_table->verticalScrollBar()->maximum();
}

// A +1 and a -1 wheel scroll by nothing and each re-place the thumb: the
// placement alone is run.
void ZNoteListView::onScrollBarInit()
{
    onScrollBarWheel(nullptr);
}

void ZNoteListView::placeThumb()
{
    const int max = scrollMax();
    if (max < 1) {
        m_thumb->hide();
        m_thumbEnabled = false;
        return;
    }
    const int t = track();
    m_thumbOffset = int(qint64(m_table->verticalScrollBar()->value()) * t / max);
    m_thumbOffset = qBound(0, m_thumbOffset, qMax(0, t - m_thumbLength));
    onScrollBarRelocate(m_listFrame->size());
}

void ZNoteListView::onScrollBarWheel(QWheelEvent* event)
{
    placeThumb();
    // The wheel arrives before the table scrolls: once it has, the thumb
    // follows to the new place.
    if (event)
        QTimer::singleShot(0, this, &ZNoteListView::placeThumb);
}

void ZNoteListView::onScrollBarRelocate(const QSize& size)
{
    const int max = scrollMax();
    if (max < 1) {
        m_thumb->hide();
        m_thumbEnabled = false;
        return;
    }
    m_thumbEnabled = true;
    const int toolBarHeight = m_toolBar->height();
    const int t = size.height() - toolBarHeight;
    m_thumbLength = int(qint64(t) * 3 / max) + 40;
    if (m_thumbLength > t)
        m_thumbLength = t - 60;
    m_thumb->resize(kThumbWidth, m_thumbLength);
    m_thumb->move(size.width() - kThumbWidth, toolBarHeight + m_thumbOffset);
    m_thumb->raise();
    onScrollBarShow();
    if (!m_hidePending) {
        m_hideTimer->start(kHideAfterMs);
        m_hidePending = true;
    }
}

void ZNoteListView::onScrollBarMove(const QPoint& delta)
{
    const int t = track();
    int max = scrollMax();
    if (max < 1)
        max = t;
    if (max < 1)
        return;
    m_thumbLength = qMax(20, int(qint64(t) * 3 / max) + 40);
    if (m_thumbLength > t)
        m_thumbLength = t - 60;
    m_thumbOffset = qBound(0, m_thumbOffset + delta.y(), qMax(0, t - m_thumbLength));
    m_thumb->move(m_listFrame->width() - kThumbWidth, m_toolBar->height() + m_thumbOffset);
    const int divisor = t - m_thumbLength;
    if (divisor != 0)
        m_table->verticalScrollBar()->setValue(int(qint64(max) * m_thumbOffset / divisor));
}

void ZNoteListView::onScrollBarMoveEvent(QMouseEvent* event)
{
    if (!event)
        return;
    if (event->x() < m_listFrame->width() - 20)
        onScrollBarHide();
    else if (m_thumbEnabled)
        onScrollBarShow();
}

void ZNoteListView::onScrollBarShow()
{
    m_thumbShownAt = ZGuiClock::nowMs();
    m_thumb->show();
}

void ZNoteListView::onScrollBarHide()
{
    const qint64 shownFor = ZGuiClock::nowMs() - m_thumbShownAt;
    if (m_hidePending) {
        m_hidePending = false;
        if (shownFor < kHideAfterMs) {
            m_hideTimer->start(kHideRetryMs);
            return;
        }
    } else if (shownFor <= kHideAfterMs) {
        m_hideTimer->start(kHideRetryMs);
        return;
    }
    m_thumb->hide();
}
