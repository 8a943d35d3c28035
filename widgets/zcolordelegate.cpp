/*
 * Paints colour cells straight from the model's text, without the base class's drawing, and gives
 * them one fixed size.
 */
#include "zcolordelegate.h"

#include <QPainter>

ZColorDelegate::ZColorDelegate()
    : QStyledItemDelegate(nullptr)
{
}

void ZColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QString name = index.model()->data(index, Qt::UserRole).toString();
    // The view uses the same painter for other cells, so the brush must be put back.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
        painter->drawRect(option.rect);
    }
    if (!name.isEmpty()) {
        QColor colour;
        colour.setNamedColor(name);
        painter->setBrush(QBrush(colour, Qt::SolidPattern));
        // Drawn after the grey so that its edge stays visible: a 34 by 34 cell gets a 32 by 32
        // swatch.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

QSize ZColorDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(34, 34);
}
