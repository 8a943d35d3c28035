/*
 * Maps a flat string list onto table cells. Both flags and data go through entryOf, so a cell that
 * cannot be selected also has no data.
 */
#include "ztextmodel.h"

ZTextModel::ZTextModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ZTextModel::setIconList(const QStringList& list)
{
    m_iconList = list;
}

void ZTextModel::setColumnNum(int columns)
{
    // rowCount divides by this number, so zero or a negative count becomes 1.
    m_columnNum = qMax(1, columns);
}

int ZTextModel::rowCount(const QModelIndex&) const
{
    // With 6 columns, 13 entries give 13 / 6 + 1 = 3 rows; 12 entries also give 3, the last one
    // blank.
    return m_iconList.size() / m_columnNum + 1;
}

int ZTextModel::columnCount(const QModelIndex&) const
{
    return m_columnNum;
}

int ZTextModel::entryOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.column() >= m_columnNum)
        return -1;
    // With 6 columns, row 1, column 2 is entry 1 * 6 + 2 = 8, which exists only from 9 entries on.
    const int n = index.row() * m_columnNum + index.column();
    return n < m_iconList.size() ? n : -1;
}

Qt::ItemFlags ZTextModel::flags(const QModelIndex& index) const
{
    if (entryOf(index) < 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant ZTextModel::data(const QModelIndex& index, int role) const
{
    const int n = entryOf(index);
    if (n < 0)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::UserRole)
        return m_iconList.at(n);
    return QVariant();
}
