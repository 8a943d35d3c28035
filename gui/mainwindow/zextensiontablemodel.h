#ifndef ZEXTENSIONTABLEMODEL_H
#define ZEXTENSIONTABLEMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractItemModel>

// A placeholder model for a table of extensions: one row and one column
// without data; valid items can be dragged and dropped.
class TOLVARNOTEGUI_EXPORT ZExtensionTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ZExtensionTableModel(QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

#endif
