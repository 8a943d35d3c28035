/*
 * Draws cells whose display text is HTML, and edits the name and style of a category or tag in
 * place. Painting goes through layoutFor(), which keeps parsed documents between calls, while
 * sizeHint() lays the text out afresh for the cell's width. For columns 0 and 1 an edit runs from
 * createEditor() through setEditorData() to setModelData(), with a ZHtmlLabelEditor in between;
 * higher columns are left to QStyledItemDelegate.
 */
#include "zhtmllabeldelegate.h"

#include "zexactvariant.h"
#include "zhtmllabeleditor.h"
#include "zitemroles.h"
#include "znotecategory.h"
#include "znotetag.h"
#include "ztagitem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

ZHtmlLabelDelegate::ZHtmlLabelDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_layouts(2000)
{
}

ZHtmlLabelDelegate::~ZHtmlLabelDelegate() = default;

QTextDocument* ZHtmlLabelDelegate::layoutFor(const QString& html) const
{
    if (QTextDocument* doc = m_layouts.object(html))
        return doc;
    auto* doc = new QTextDocument;
    // The application's default font, as an unparented label would have.
    doc->setDefaultFont(QApplication::font());
    doc->setDocumentMargin(0);
    doc->setHtml(html);
    // The cache owns the document from here and deletes it when evicted, so callers use the
    // pointer at once and do not keep it. Each entry has the default cost of 1, which makes the
    // limit of 2000 a count of documents.
    m_layouts.insert(html, doc);
    return doc;
}

void ZHtmlLabelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect rect = opt.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (opt.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
        painter->setBrush(opt.palette.brush(group, QPalette::Highlight));
        painter->drawRoundedRect(QRect(rect.left() - 1, rect.top() + 1, rect.width(), rect.height() - 2),
                                 5, 5, Qt::AbsoluteSize);
    }
    if (!opt.icon.isNull()) {
        const QPixmap pm = opt.icon.pixmap(16, 16, QIcon::Normal, QIcon::Off);
        // Centres the 16 pixel icon: in a row 24 high with its top at 0, bottom() is 23 and the
        // icon starts at (23 - 15) / 2 = 4.
        painter->drawPixmap(rect.left(), rect.top() + (rect.bottom() - 15 - rect.top()) / 2, pm);
        // The text starts 18 from the left edge, 16 for the icon and 2 for a gap; textWidth below
        // takes off the same 18.
        painter->translate(rect.left() + 18, rect.top());
    } else {
        painter->translate(rect.topLeft());
    }
    QTextDocument* doc = layoutFor(opt.text);
    // Centre one line of text vertically in the row.
    const qreal h = doc->size().height();
    // Text taller than the row starts at its top edge; in a row 30 high, text 18 high moves down
    // by 6.
    const int dy = qMax(0, int((rect.height() - h) / 2));
    painter->translate(0, dy);
    const int textWidth = rect.width() - (opt.icon.isNull() ? 0 : 18);
    // The painter has already moved down by dy, so the clip begins at -dy to cover the row from
    // its top.
    painter->setClipRect(QRect(0, -dy, textWidth, rect.height()));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = QApplication::palette();
    doc->documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize ZHtmlLabelDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A document of its own, because setTextWidth() on one shared through layoutFor() would change
    // how paint() wraps that text.
    QTextDocument doc;
    doc.setDefaultFont(QApplication::font());
    doc.setDocumentMargin(2);
    doc.setHtml(opt.text);
    // Views ask before they know the cell's width; then the text is not wrapped.
    if (opt.rect.width() > 0)
        doc.setTextWidth(opt.rect.width());
    qreal h = doc.size().height();
    if (opt.state & QStyle::State_Editing)
        h *= 3;
    return QSize(int(doc.idealWidth()), int(h));
}

QWidget* ZHtmlLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    if (index.column() >= 2)
        return QStyledItemDelegate::createEditor(parent, option, index);
    return new ZHtmlLabelEditor(parent);
}

void ZHtmlLabelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (index.column() >= 2) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    auto* label = qobject_cast<ZHtmlLabelEditor*>(editor);
    if (!label)
        return;
    const QVariant item = index.data(ZItemRole);
    if (ZNoteCategory* category = zExactPointer<ZNoteCategory>(item)) {
        // The text goes in before the style, since setStyle() wraps whatever the field holds at
        // that moment.
        label->setTextEx(category->getName().trimmed());
        label->setStyle(category->getStyle(QStringLiteral("category_display_style")));
    } else if (ZTagItem* tagItem = zExactPointer<ZTagItem>(item)) {
        ZNoteTag* tag = tagItem->getTag();
        label->setTextEx(tag ? tag->getName().trimmed() : QString());
        if (tag)
            label->setStyle(tag->getStyle(QStringLiteral("tag_display_style")));
    } else {
        label->setTextEx(QString());
    }
    // Selected before the editor takes its first key, so that keys typed at
    // once after the edit starts replace the name.
    label->selectAll();
}

void ZHtmlLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
    if (index.column() >= 2) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    auto* label = qobject_cast<ZHtmlLabelEditor*>(editor);
    if (!label)
        return;
    // Only a style the user changed is written, and before the name. The
    // item's own style, read back into the controls, is no change: a
    // rename writes the name alone. A style that could not be written was
    // told of, and nothing more is written.
    const QString style = label->getStyle();
    if (!style.isEmpty() && label->isStyleChanged() && !model->setData(index, style, ZDisplayStyleRole))
        return;
    model->setData(index, label->getPlainText(), Qt::EditRole);
}

void ZHtmlLabelDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const
{
    // The editor starts at the cell's corner and grows past it where the cell is smaller than the
    // editor's size hint.
    QRect r = option.rect;
    const QSize hint = editor->sizeHint();
    if (r.width() < hint.width())
        r.setWidth(hint.width());
    if (r.height() < hint.height())
        r.setHeight(hint.height());
    editor->setGeometry(r);
}

void ZHtmlLabelDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // Committing comes first, as closing lets the view dispose of the editor and its contents.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
