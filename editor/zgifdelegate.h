#ifndef ZGIFDELEGATE_H
#define ZGIFDELEGATE_H

#include "tolvareditor_global.h"

#include <QStyledItemDelegate>

// Paints a cell of the animated picture grid: the first frame of the picture
// the cell names (a path below the assets folder), squeezed to the cell
// square, on a light gray square when the cell is selected.
class TOLVAREDITOR_EXPORT ZGifDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZGifDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The cell picture of an entry: cell size x cell size, smooth for
    // pictures at most 64 pixels wide; null when the file is no picture.
    QImage thumbnail(const QString& entry) const;

    int cellSize = 48;
};

#endif
