#include "zcatalogview.h"

#include "zguiclock.h"
#include "znavtoolbar.h"
#include "zscrollbtn.h"
#include "zscrollthumbgeometry.h"
#include "ztreeview.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

// The button floating over the tree's right edge in place of its scroll
// bars: it shows near that edge or when the tree scrolls, tells by its
// height and place how much of the tree is in view, scrolls the tree when
// dragged, and hides two seconds after it was last shown.

namespace {
const int kButtonWidth = 18;
const int kEdge = 20;
const int kShownFor = 2000;
const int kHideRetry = 1000;
const int kLeaveDelay = 100;
const int kInitDelay = 300;
}

void ZCatalogView::createScrollButton()
{
    m_scrollButton = new ZScrollBtn(this);
    m_scrollButton->setObjectName(QStringLiteral("treeScrollBtn"));
    m_scrollButton->setText(QString());
    m_scrollButton->setCursor(Qt::PointingHandCursor);
    m_scrollButton->hide();
    m_scrollHideTimer = new QTimer(this);
    m_scrollHideTimer->setSingleShot(true);
    connect(m_scrollHideTimer, &QTimer::timeout, this, &ZCatalogView::onScrollBarHide);
    m_scrollInitTimer = new QTimer(this);
    m_scrollInitTimer->setSingleShot(true);
    connect(m_scrollInitTimer, &QTimer::timeout, this, &ZCatalogView::onScrollBarInit);

    connect(m_tree, &ZTreeView::moveEvent, this, &ZCatalogView::onScrollBarMoveEvent);
    connect(m_tree, &ZTreeView::moveWheelEvent, this, &ZCatalogView::onScrollBarWheel);
    connect(m_scrollButton, &ZScrollBtn::moveReq, this, &ZCatalogView::onScrollBarMove);
    // Rows opening, closing or arriving change what there is to scroll.
    connect(m_tree->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { m_scrollInitTimer->start(0); });
}

int ZCatalogView::scrollTrack() const
{
    return height() - m_toolBar->height();
}

int ZCatalogView::scrollMax() const
{
    return m_tree->verticalScrollBar()->maximum();
}

void ZCatalogView::onScrollBarShow()
{
    m_scrollShownAt = ZGuiClock::nowMs();
    m_scrollButton->raise();
    m_scrollButton->show();
}

void ZCatalogView::onScrollBarHide()
{
    m_scrollHideArmed = false;
    if (ZGuiClock::nowMs() - m_scrollShownAt < kShownFor) {
        m_scrollHideTimer->start(kHideRetry);
        return;
    }
    m_scrollButton->hide();
}

void ZCatalogView::onScrollBarMoveEvent(QMouseEvent* event)
{
    if (!event)
        return;
    if (event->x() < width() - kEdge)
        onScrollBarHide();
    else if (m_scrollNeeded)
        onScrollBarShow();
}

// A ±1 wheel would scroll by nothing and only re-place the button: the
// placement alone is run.
void ZCatalogView::onScrollBarInit()
{
    onScrollBarWheel(nullptr);
}

void ZCatalogView::onScrollBarWheel(QWheelEvent* event)
{
    const int max = scrollMax();
    if (max < 1) {
        m_scrollButton->hide();
        m_scrollNeeded = false;
        return;
    }
    m_scrollButtonPos = ZScrollThumbGeometry::offsetForValue(m_tree->verticalScrollBar()->value(), scrollTrack(),
                                                             max, m_scrollButtonHeight);
    onScrollBarRelocate(size());
    // The wheel comes before the tree scrolls: once it has, follow it.
    if (event)
        QTimer::singleShot(0, this, &ZCatalogView::onScrollBarInit);
}

void ZCatalogView::onScrollBarRelocate(const QSize& size)
{
    const int max = scrollMax();
    if (max < 1) {
        m_scrollButton->hide();
        m_scrollNeeded = false;
        return;
    }
    m_scrollNeeded = true;
    const int top = m_toolBar->height();
    const int track = size.height() - top;
    m_scrollButtonHeight = ZScrollThumbGeometry::length(track, max);
    m_scrollButtonPos = ZScrollThumbGeometry::clampOffset(m_scrollButtonPos, track, m_scrollButtonHeight);
    m_scrollButton->resize(kButtonWidth, m_scrollButtonHeight);
    m_scrollButton->move(size.width() - kButtonWidth, top + m_scrollButtonPos);
    onScrollBarShow();
    if (!m_scrollHideArmed) {
        m_scrollHideTimer->start(kShownFor);
        m_scrollHideArmed = true;
    }
}

void ZCatalogView::onScrollBarMove(const QPoint& delta)
{
    const int track = scrollTrack();
    int max = scrollMax();
    if (max < 1)
        max = track;
    m_scrollButtonHeight = ZScrollThumbGeometry::length(track, max);
    m_scrollButtonPos =
        ZScrollThumbGeometry::clampOffset(m_scrollButtonPos + delta.y(), track, m_scrollButtonHeight);
    m_scrollButton->move(width() - kButtonWidth, m_toolBar->height() + m_scrollButtonPos);
    QScrollBar* bar = m_tree->verticalScrollBar();
    bar->setValue(
        ZScrollThumbGeometry::valueForOffset(m_scrollButtonPos, track, max, m_scrollButtonHeight, bar->value()));
}

void ZCatalogView::leaveEvent(QEvent* event)
{
    m_scrollHideTimer->start(kLeaveDelay);
    QFrame::leaveEvent(event);
}

void ZCatalogView::resizeEvent(QResizeEvent* event)
{
    m_scrollInitTimer->start(kInitDelay);
    QFrame::resizeEvent(event);
}
