/*
 * Draws one picture per cell, loading it from its file on each paint, with a size hint that leaves
 * a one-pixel margin around it.
 */
#include "zthumbnaildelegate.h"

#include "zpicturelist.h"

#include <QPainter>
#include <QPixmap>

ZThumbnailDelegate::ZThumbnailDelegate()
    : QStyledItemDelegate(nullptr)
{
}

void ZThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const QString path = index.model()->data(index, Qt::UserRole).toString();
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
        // The pen adds a pixel to the given size: for iconSize 32 the square is 33 + 1 = 34 wide,
        // the same as the size hint.
        painter->drawRect(QRect(option.rect.topLeft(), QSize(iconSize + 1, iconSize + 1)));
    }
    painter->translate(option.rect.topLeft());
    QPixmap picture;
    if (!path.isEmpty() && picture.load(zPictureFile(path)) && !picture.isNull()) {
        // Only the width decides: 64 is still scaled smoothly, 65 takes the fast mode.
        const Qt::TransformationMode mode =
            picture.width() > 64 ? Qt::FastTransformation : Qt::SmoothTransformation;
        painter->drawPixmap(1, 1, picture.scaled(iconSize, iconSize, Qt::IgnoreAspectRatio, mode));
    }
    painter->restore();
}

QSize ZThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(iconSize + 2, iconSize + 2);
}
