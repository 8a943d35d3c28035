/*
 * Maps grid cells to positions in a flat list. data and flags both ask cellItem, so a cell without
 * an item has no data and cannot be selected.
 */
#include "zthumbnailmodel.h"

ZThumbnailModel::ZThumbnailModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ZThumbnailModel::setIconList(QStringList& list)
{
    m_items = list;
}

void ZThumbnailModel::setColumnNum(int columns)
{
    m_columns = columns;
}

int ZThumbnailModel::rowCount(const QModelIndex&) const
{
    // With 6 columns, 13 items give 13 / 6 + 1 = 3 rows; 12 items also give 3, the last one empty.
    // The test avoids a division by zero.
    return m_columns > 0 ? m_items.size() / m_columns + 1 : 0;
}

int ZThumbnailModel::columnCount(const QModelIndex&) const
{
    return m_columns;
}

int ZThumbnailModel::cellItem(const QModelIndex& index, int columns, int count)
{
    if (!index.isValid())
        return -1;
    const int pos = index.row() * columns + index.column();
    return pos >= 0 && pos < count ? pos : -1;
}

QVariant ZThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::UserRole)
        return QVariant();
    const int pos = cellItem(index, m_columns, m_items.size());
    return pos < 0 ? QVariant() : QVariant(m_items.at(pos));
}

Qt::ItemFlags ZThumbnailModel::flags(const QModelIndex& index) const
{
    return cellItem(index, m_columns, m_items.size()) < 0 ? Qt::NoItemFlags : (Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}
