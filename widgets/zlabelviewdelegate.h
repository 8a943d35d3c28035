#ifndef ZLABELVIEWDELEGATE_H
#define ZLABELVIEWDELEGATE_H

#include "tolvarnotewidget_global.h"

#include <QStyledItemDelegate>

// Paints an item's text as rich text behind a 16-pixel icon, with a
// rounded selection.
class TOLVARNOTEWIDGET_EXPORT ZLabelViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZLabelViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

#endif
