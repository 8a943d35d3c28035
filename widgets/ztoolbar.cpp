/*
 * Spreads tools over two rows and scrolls through those that do not fit. Widgets are first only
 * collected in lists by placement. resizeEvent then works out from their maximum widths how many
 * main widgets the first row takes (m_firstRowCount) and which slice of the main list the second
 * row shows (m_scrollStart, m_shownCount), and reLayout puts them there. The scroll buttons change
 * only that slice. Adding a widget starts no layout, so it should be done before the bar gets its
 * width.
 */
#include "ztoolbar.h"

#include "zutils.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The bar measures a widget by its maximum width: every widget put on it is
// expected to have a bounded one.
int measure(const QWidget* w)
{
    // A widget without a maximum of its own reports 16777215 and so never fits.
    return w->maximumSize().width();
}
}

ZToolBar::ZToolBar(QWidget* parent)
    : QGroupBox(parent)
{
    initGui();
}

ZToolBar::~ZToolBar()
{
    clearLayout(m_row1, false);
    m_frontList.clear();
    m_tailList.clear();
    clearLayout(m_row2, false);
    m_mainList.clear();
    m_fourthList.clear();
    // The widgets of the lists are children of the row frames (or of nobody,
    // when they were never laid out) and go with the bar.
}

void ZToolBar::initGui()
{
    m_rowNum = 2;
    m_firstRowCount = 0;
    m_scrollStart = 0;
    m_shownCount = 0;
    m_frontList.clear();
    m_tailList.clear();
    m_mainList.clear();
    m_fourthList.clear();

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setAlignment(Qt::AlignLeft);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_row1Frame = new QFrame(this);
    m_row2Frame = new QFrame(this);
    m_mainLayout->addWidget(m_row1Frame);
    m_mainLayout->addWidget(m_row2Frame);

    m_row1 = new QHBoxLayout(m_row1Frame);
    m_row2 = new QHBoxLayout(m_row2Frame);
    for (QHBoxLayout* row : {m_row1, m_row2}) {
        row->setAlignment(Qt::AlignLeft);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
    }

    m_scrollFrame = new QFrame(this);
    m_scrollFrame->hide();
    auto* scrollLayout = new QVBoxLayout(m_scrollFrame);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    scrollLayout->setSpacing(0);
    m_upBtn = new QToolButton(m_scrollFrame);
    m_upBtn->setText(QStringLiteral("-"));
    m_upBtn->setToolTip(tr("Scroll Up"));
    m_downBtn = new QToolButton(m_scrollFrame);
    m_downBtn->setText(QStringLiteral("+"));
    m_downBtn->setToolTip(tr("Scroll Down"));
    for (QToolButton* b : {m_upBtn, m_downBtn}) {
        b->setMaximumHeight(12);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        scrollLayout->addWidget(b);
    }
    connect(m_upBtn, &QToolButton::clicked, this, &ZToolBar::onUpToolBtn);
    connect(m_downBtn, &QToolButton::clicked, this, &ZToolBar::onDownToolBtn);

    // The separators are made once and reused by each pass; their two widths of 6 are the 12 in
    // minimumSizeHint.
    m_frontSep = new QLabel(QStringLiteral("|"), this);
    m_frontSep->setMaximumWidth(6);
    m_frontSep->hide();
    m_tailSep = new QLabel(QStringLiteral("|"), this);
    m_tailSep->setMaximumWidth(6);
    m_tailSep->hide();
}

QLayout* ZToolBar::firstRowLayout() const
{
    return m_row1;
}

QLayout* ZToolBar::secondRowLayout() const
{
    return m_row2;
}

QList<QWidget*>& ZToolBar::listFor(int placement, bool respectRows)
{
    // With one row fillRows leaves out the front and tail lists, so respectRows sends everything
    // to the main list then. Placements other than 1, 2 and 4 also end up there.
    if (!respectRows || m_rowNum == 2) {
        switch (placement) {
        case 1: return m_frontList;
        case 2: return m_tailList;
        case 4: return m_fourthList;
        default: break;
        }
    }
    return m_mainList;
}

void ZToolBar::addWidget(QWidget* widget, int placement)
{
    if (!widget)
        return;
    // Until a layout pass places it, a widget of the bar stays hidden and
    // belongs to the bar.
    if (!widget->parentWidget())
        widget->setParent(this);
    widget->hide();
    listFor(placement, true).append(widget);
}

void ZToolBar::addAction(QAction* action, int placement)
{
    auto* button = new QToolButton(this);
    button->hide();
    button->setMaximumWidth(22);
    button->QWidget::addAction(action);
    listFor(placement, false).append(button);
}

void ZToolBar::setToolRowNum(unsigned int rows)
{
    // Anything but 1 or 2 becomes 2. Widgets already added stay in their lists, so the number has
    // to be set before they are added.
    m_rowNum = (rows == 1 || rows == 2) ? rows : 2;
}

void ZToolBar::clearLayout(QLayout* layout, bool deleteWidgets)
{
    ZUtils::clearLayout(layout, deleteWidgets ? ZUtils::DeleteWidgets : ZUtils::HideWidgets);
}

namespace {
// Bars being filled right now, across all bars: showing a button lays out the
// window around it, which can resize another bar (two editors side by side)
// or this one again.
int s_fillingDepth = 0;
}

void ZToolBar::reLayout()
{
    // A nested pass would take apart rows an outer pass is still filling:
    // run it once the outer pass is over.
    if (s_fillingDepth > 0) {
        // One queued pass is enough, as it uses the state found when it runs. With this as the
        // context, the call is dropped if the bar is destroyed first.
        if (!m_layoutDeferred) {
            m_layoutDeferred = true;
            QMetaObject::invokeMethod(this, [this] {
                // Cleared first, so that the pass can be put off again if another bar is being
                // filled.
                m_layoutDeferred = false;
                reLayout();
            }, Qt::QueuedConnection);
        }
        return;
    }
    ++s_fillingDepth;
    fillRows();
    --s_fillingDepth;
}

void ZToolBar::fillRows()
{
    clearLayout(m_row1, false);
    clearLayout(m_row2, false);

    if (m_rowNum == 2) {
        for (QWidget* w : qAsConst(m_frontList)) {
            m_row1->addWidget(w);
            w->show();
        }
        if (!m_frontList.isEmpty()) {
            m_row1->addWidget(m_frontSep);
            m_frontSep->show();
            m_row1->addStretch(1);
        }
        for (int i = 0; i < m_firstRowCount && i < m_mainList.size(); ++i) {
            m_row1->addWidget(m_mainList.at(i));
            m_mainList.at(i)->show();
        }
        // The two stretches share the spare width 1 to 2: 90 pixels become 30 after the front
        // group and 60 here. Without a front group this one takes it all.
        m_row1->addStretch(2);
        if (!m_tailList.isEmpty()) {
            m_row1->addWidget(m_tailSep);
            m_tailSep->show();
            for (QWidget* w : qAsConst(m_tailList)) {
                m_row1->addWidget(w, 0, Qt::AlignRight);
                w->show();
            }
        }
    }

    // With ten main widgets, four in the first row, a start of 4 and three shown, this row gets 4
    // to 6, and 4 + 3 < 10 brings up the scroll buttons.
    for (int i = m_scrollStart; i < m_scrollStart + m_shownCount && i < m_mainList.size(); ++i) {
        m_row2->addWidget(m_mainList.at(i));
        m_mainList.at(i)->show();
    }

    // Compares totals and not the end of the slice, so the buttons stay when the last widgets are
    // in view.
    if (m_firstRowCount + m_shownCount < m_mainList.size()) {
        m_row2->addStretch(1);
        m_row2->addWidget(m_scrollFrame, 0, Qt::AlignRight);
        m_row2->setAlignment(m_scrollFrame, Qt::AlignRight);
        m_scrollFrame->show();
        updateScrollButtons();
    }
}

void ZToolBar::updateScrollButtons()
{
    if (m_scrollStart <= m_firstRowCount) {
        m_upBtn->setEnabled(false);
        m_downBtn->setEnabled(true);
    } else if (m_scrollStart + m_shownCount >= m_mainList.size()) {
        m_upBtn->setEnabled(true);
        m_downBtn->setEnabled(false);
    } else {
        m_upBtn->setEnabled(true);
        m_downBtn->setEnabled(true);
    }
}

// How many main-list widgets from `from` on fit into the known width when
// each counts as its width plus `extra`.
int ZToolBar::countFitting(int from, int step, int extra) const
{
    int count = 0;
    int sum = 0;
    for (int i = from; i >= 0 && i < m_mainList.size(); i += step) {
        // For a width of 100 and widgets of 22 with extra 1 the sums are 23, 46, 69, 92 and 115,
        // so four fit. A sum equal to the width no longer fits.
        sum += measure(m_mainList.at(i)) + extra;
        if (sum >= m_width)
            break;
        ++count;
    }
    return count;
}

int ZToolBar::countFittingFromEnd() const
{
    return countFitting(m_mainList.size() - 1, -1, 1);
}

void ZToolBar::anchorAtEnd()
{
    // Fills the last slice from the end: with ten widgets of which four fit, it starts at 6, even
    // if that repeats some from the slice before.
    m_shownCount = countFittingFromEnd();
    m_scrollStart = m_mainList.size() - m_shownCount;
}

QSize ZToolBar::minimumSizeHint() const
{
    QSize size = QGroupBox::minimumSizeHint();
    int ends = m_upBtn->sizeHint().width() + 2;
    for (QWidget* w : m_frontList + m_tailList)
        ends += measure(w) + 1;
    // Room for the separators and at least one tool of the main list.
    const int least = ends + 12 + (m_mainList.isEmpty() ? 0 : measure(m_mainList.first()) + 1);
    // The base hint grows with the widgets laid out at the moment. The cap lets the bar become
    // narrower than that, and the resize then moves tools behind the scroll buttons.
    size.setWidth(qMin(size.width(), least));
    return size;
}

void ZToolBar::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    const int width = event->size().width();
    // A change of height alone does not alter what fits, so the rows are left as they are.
    if (width == m_width)
        return;
    m_width = width;

    const int length = m_mainList.size();
    if (m_rowNum == 2) {
        m_firstRowCount = 0;
        int sum = 0;
        for (QWidget* w : qAsConst(m_frontList))
            sum += measure(w) + 1;
        for (QWidget* w : qAsConst(m_tailList))
            sum += measure(w) + 1;
        // Front and tail widgets have taken their share already. With 69 used, a width of 200 and
        // main widgets of 22, the sums run 92, 115, 138, 161, 184, 207, so five go in the first
        // row.
        for (QWidget* w : qAsConst(m_mainList)) {
            sum += measure(w) + 1;
            if (sum >= m_width)
                break;
            ++m_firstRowCount;
        }
        // The second row goes on where the first one ends, which also undoes any scrolling. With
        // one row the scroll position is kept.
        m_scrollStart = m_firstRowCount;
    }

    m_shownCount = countFitting(m_scrollStart, 1, 1);
    if (m_firstRowCount + m_shownCount >= length) {
        m_scrollStart = m_firstRowCount;
        m_shownCount = length - m_firstRowCount;
    } else if (m_scrollStart != 0 && m_scrollStart + m_shownCount >= length - 1) {
        anchorAtEnd();
    }
    reLayout();
}

void ZToolBar::onDownToolBtn()
{
    const int length = m_mainList.size();
    const int start = m_scrollStart + m_shownCount;
    if (start > length) {
        m_upBtn->setEnabled(true);
        m_downBtn->setEnabled(false);
        return;
    }
    m_scrollStart = start;
    // Counts 4 extra pixels per widget where a resize counts 1, so a scrolled slice can be
    // shorter: at width 100, widgets of 22 give 26, 52, 78, 104, so three and not four.
    m_shownCount = countFitting(m_scrollStart, 1, 4);
    if (m_scrollStart + m_shownCount >= length)
        anchorAtEnd();
    reLayout();
}

void ZToolBar::onUpToolBtn()
{
    if (m_scrollStart != m_firstRowCount) {
        int count = 0;
        int sum = 0;
        // Walks back from the current start. With widgets of 22, a width of 100, a start of 9 and
        // four in the first row, it counts 9, 8 and 7, so the new slice starts at 6.
        for (int i = m_scrollStart; i >= 0 && i < m_mainList.size(); --i) {
            sum += measure(m_mainList.at(i)) + 4;
            if (sum >= m_width)
                break;
            ++count;
            if (i - 1 <= m_firstRowCount)
                break;
        }
        m_shownCount = count;
        m_scrollStart = qMax(m_firstRowCount, m_scrollStart - count);
        if (m_scrollStart != m_firstRowCount) {
            reLayout();
            return;
        }
    }
    // Back at the first slice, the count is taken again with the spacing of a resize, so the row
    // looks as it did before scrolling.
    m_scrollStart = m_firstRowCount;
    m_shownCount = countFitting(m_scrollStart, 1, 1);
    reLayout();
}
