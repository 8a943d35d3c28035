/*
 * Draws rich-text items by rendering a temporary QLabel into the view's painter, and measures them
 * with a QTextDocument. Both methods start from initStyleOption(), which takes text and icon from
 * the index, and both allow 18 pixels for an icon, so the two values must change together.
 */
#include "zlabelviewdelegate.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

ZLabelViewDelegate::ZLabelViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ZLabelViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect rect = opt.rect;

    QLabel label;
    label.setTextFormat(Qt::RichText);
    label.setStyleSheet(QStringLiteral("QLabel { background-color : transparent; }"));
    label.setText(opt.text);
    label.resize(rect.size());

    painter->save();
    if (opt.state & QStyle::State_Selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A 100 by 24 cell at (10, 20) gets a 100 by 22 shape at (9, 21), which leaves one pixel
        // free above and below.
        path.addRoundedRect(QRectF(rect.left() - 1, rect.top() + 1, rect.width(), rect.height() - 2),
                            5, 5, Qt::AbsoluteSize);
        painter->fillPath(path, opt.palette.brush(QPalette::Highlight));
        label.setStyleSheet(QStringLiteral("QLabel { background-color : transparent; color : %1; }")
                                .arg(opt.palette.color(QPalette::HighlightedText).name()));
    }
    if (!opt.icon.isNull()) {
        const QPixmap pixmap = opt.icon.pixmap(16, 16);
        // Centres the 16-pixel icon: bottom() is top() + height - 1, so a height of 24 gives (23 -
        // 15) / 2 = 4 pixels above it.
        painter->drawPixmap(rect.left(), rect.top() + (rect.bottom() - rect.top() - 15) / 2, pixmap);
        painter->translate(rect.left() + 18, rect.top());
    } else {
        painter->translate(rect.left(), rect.top());
    }
    // The label is drawn at the painter's origin, which translate() has moved to the text
    // position; restore() undoes that for the next item.
    label.render(painter, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter->restore();
}

QSize ZLabelViewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    doc.setHtml(opt.text);
    // Views ask with an empty rectangle: then the text is laid out unwrapped.
    if (opt.rect.width() > 0)
        doc.setTextWidth(opt.rect.width());
    // The text is painted 18 pixels to the right of an icon.
    const int iconSpace = opt.icon.isNull() ? 0 : 18;
    return QSize(int(doc.idealWidth()) + iconSpace, int(doc.size().height()));
}
