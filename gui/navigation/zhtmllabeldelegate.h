#ifndef ZHTMLLABELDELEGATE_H
#define ZHTMLLABELDELEGATE_H

#include "tolvarnotegui_global.h"

#include <QCache>
#include <QStyledItemDelegate>

class QTextDocument;

// Paints an item's display text (a styled rich name) beside its icon and
// edits the first two columns with a ZHtmlLabelEditor: the style goes to the
// model under role 142, then the plain name under the edit role.
class TOLVARNOTEGUI_EXPORT ZHtmlLabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ZHtmlLabelDelegate(QObject* parent = nullptr);
    ~ZHtmlLabelDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

public slots:
    void commitAndCloseEditor();

private:
    // Laid-out rich text per display text, so that scrolling a large tree
    // does not parse the same HTML again for every paint.
    QTextDocument* layoutFor(const QString& html) const;

    mutable QCache<QString, QTextDocument> m_layouts;
};

#endif
