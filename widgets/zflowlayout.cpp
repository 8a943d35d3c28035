/*
 * Arranges items in lines through one routine, doLayout, which heightForWidth runs as a trial and
 * setGeometry runs for real, so the measured height matches the placement. Items belong to the
 * layout until takeAt hands them out. Spacing comes from the constructor, else from the parent,
 * else from the style of each item's widget.
 */
#include "zflowlayout.h"

#include <QWidget>

ZFlowLayout::ZFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

ZFlowLayout::ZFlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

ZFlowLayout::~ZFlowLayout()
{
    // Deletes the layout items only; the widgets they wrap belong to their parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ZFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int ZFlowLayout::horizontalSpacing() const
{
    // Zero is a real spacing and is kept; only a negative value asks the parent.
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int ZFlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int ZFlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* ZFlowLayout::itemAt(int index) const
{
    // Gives null for an index out of range, which is how Qt's loops over a layout find the end.
    return m_items.value(index);
}

QLayoutItem* ZFlowLayout::takeAt(int index)
{
    // The null for an empty list ends the destructor's loop. A returned item belongs to the
    // caller.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations ZFlowLayout::expandingDirections() const
{
    return {};
}

bool ZFlowLayout::hasHeightForWidth() const
{
    return true;
}

int ZFlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, as doLayout never reads the height of its rectangle.
    return doLayout(QRect(0, 0, width, 0), true);
}

void ZFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize ZFlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize ZFlowLayout::minimumSize() const
{
    // Wide enough for the widest item, since lines can wrap down to one item each. Items of 80x20
    // and 50x30 with margins of 9 give 98x48.
    QSize size;
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return size;
}

int ZFlowLayout::doLayout(const QRect& rect, bool testOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    for (QLayoutItem* item : m_items) {
        QWidget* widget = item->widget();
        int spaceX = horizontalSpacing();
        // Still -1 when neither constructor nor parent gave a spacing; the widget's style is then
        // asked for the gap between two push buttons, whatever the item is.
        if (spaceX == -1 && widget)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton,
                                                    QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton,
                                                    QSizePolicy::PushButton, Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // The gap after the item is not counted, so an item may touch the right edge. Width 100,
        // gap 6, items 40 wide: the second ends at 86 and fits, the third would end at 132 and
        // wraps. The lineHeight test keeps an item wider than the area from leaving an empty line
        // above it.
        if (nextX - spaceX > area.x() + area.width() && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Relative to the top of rect: margins of 9 and two lines of 20 with a gap of 6 give 64.
    return y + lineHeight - rect.y() + bottom;
}

int ZFlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject* p = parent();
    if (!p)
        return -1;
    if (p->isWidgetType()) {
        auto* pw = static_cast<QWidget*>(p);
        return pw->style()->pixelMetric(pm, nullptr, pw);
    }
    // A layout's parent is either a widget or another layout, so this cast holds.
    return static_cast<QLayout*>(p)->spacing();
}
