/*
 * Answers a view's queries with fixed results: one top-level cell that has no children and no
 * data, whatever the role.
 */
#include "zextensiontablemodel.h"

ZExtensionTableModel::ZExtensionTableModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex ZExtensionTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks against rowCount and columnCount, so only row 0, column 0 passes; row 1
    // gives an invalid index.
    return parent.isValid() || !hasIndex(row, column, parent) ? QModelIndex() : createIndex(row, column);
}

QModelIndex ZExtensionTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int ZExtensionTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

int ZExtensionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ZExtensionTableModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

Qt::ItemFlags ZExtensionTableModel::flags(const QModelIndex& index) const
{
    // Empty space around the cell has an invalid index, so it gets no drop flag.
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractItemModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
