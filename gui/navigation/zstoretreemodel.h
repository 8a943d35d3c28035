#ifndef ZSTORETREEMODEL_H
#define ZSTORETREEMODEL_H

#include "tolvarnotegui_global.h"
#include "zfontreplacement.h"

#include <QAbstractItemModel>
#include <QColor>

// What the trees over every open store (categories, tags) share: one column
// without headers, row labels in the user's replacement fonts with or
// without the note count, alternating row backgrounds, and how a rename or
// style change the store refused is told.
class TOLVARNOTEGUI_EXPORT ZStoreTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ZStoreTreeModel(bool showNoteNum, QObject* parent = nullptr);

    // Reads the replacement fonts from the settings again.
    void updateReplaceFont();
    void setShowNoteNum(bool show) { m_showNoteNum = show; }
    bool isShowNoteNum() const { return m_showNoteNum; }
    QModelIndexList getPersistentIndexList() const { return persistentIndexList(); }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The row of a node's parent node; the top level (no index) when that
    // is none or the invisible root.
    template <class Node>
    QModelIndex parentRow(Node* parentNode, Node* root) const
    {
        if (!parentNode || parentNode == root)
            return QModelIndex();
        return createIndex(parentNode->row(), 0, parentNode);
    }
    // A row's label: the display style filled with the name, and the note
    // count when it is shown.
    QString label(const QString& style, const QString& name, int noteNum) const;
    // The background of a row: odd and even rows alternate.
    static QColor rowBackground(const QModelIndex& index);
    // After the store refused to rename (Qt::EditRole) or restyle the row
    // called `name`: shows the row as the store still holds it and tells the
    // user. The texts are the model's own (its translation context).
    void tellEditRefused(const QModelIndex& index, int role, const QString& name);

private:
    ZFontReplacement m_fonts;
    bool m_showNoteNum;
};

#endif
