/*
 * Draws a grid cell from the picture path held in its Qt::UserRole data. paint() calls
 * thumbnail(), which reads and scales the file on each call; nothing is cached, so repainting
 * costs a file read per filled cell.
 */
#include "zgifdelegate.h"

#include "zappsettings.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

ZGifDelegate::ZGifDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QImage ZGifDelegate::thumbnail(const QString& entry) const
{
    QImageReader reader(ZAppSettings::folderPath(ZAppSettings::Assets) + entry);
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    // A picture 64 pixels wide is scaled smoothly, one of 65 by the faster method. Both are
    // stretched to the full square, whatever their proportions.
    const Qt::TransformationMode mode = image.width() <= 64 ? Qt::SmoothTransformation : Qt::FastTransformation;
    return image.scaled(cellSize, cellSize, Qt::IgnoreAspectRatio, mode);
}

void ZGifDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QString entry = index.data(Qt::UserRole).toString();
    const QRect square(option.rect.topLeft(), option.rect.topLeft() + QPoint(cellSize, cellSize));
    // The view's painter goes on to other cells, so the brush and the shifted origin must be
    // undone by restore().
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
        painter->drawRect(square);
    }
    painter->translate(option.rect.topLeft());
    if (!entry.isEmpty()) {
        const QImage image = thumbnail(entry);
        if (!image.isNull())
            painter->drawImage(QPoint(1, 1), image);
    }
    painter->restore();
}

QSize ZGifDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Leaves one pixel around the picture, which is drawn at (1, 1): 50 x 50 for a cell size of
    // 48.
    return QSize(cellSize + 2, cellSize + 2);
}
