#ifndef ZCOLORDELEGATE_H
#define ZCOLORDELEGATE_H

#include "tolvarnotewidget_global.h"

#include <QStyledItemDelegate>

// Paints a cell's Qt::UserRole text as a colour swatch one pixel inside the
// cell; a selected cell shows a light grey frame around it.
class TOLVARNOTEWIDGET_EXPORT ZColorDelegate : public QStyledItemDelegate
{
public:
    ZColorDelegate();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

#endif
