#ifndef ZTHUMBNAILDELEGATE_H
#define ZTHUMBNAILDELEGATE_H

#include "tolvarnotewidget_global.h"

#include <QStyledItemDelegate>

// Paints a cell's Qt::UserRole text as a picture file stretched into a square
// of iconSize pixels, one pixel in from the cell's corner; a selected cell
// gets a light grey square behind it. Nothing is cached.
class TOLVARNOTEWIDGET_EXPORT ZThumbnailDelegate : public QStyledItemDelegate
{
public:
    ZThumbnailDelegate();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Side of the square a picture is scaled to.
    int iconSize = 32;
};

#endif
