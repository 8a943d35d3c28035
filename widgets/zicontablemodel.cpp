/*
 * Lays a flat list of paths out in rows of four; data() and flags() both map a cell to its list
 * position through ZThumbnailModel::cellItem(), where a negative result means a cell without a
 * picture.
 */
#include "zicontablemodel.h"

#include "zthumbnailmodel.h"

#include <QIcon>

namespace {
const int kTableColumns = 4;
}

ZIconTableModel::ZIconTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ZIconTableModel::setItemList(const QStringList& items)
{
    m_items = items;
}

int ZIconTableModel::rowCount(const QModelIndex&) const
{
    // 9 paths give 9 / 4 + 1 = 3 rows, and an empty list still gives one.
    return m_items.size() / kTableColumns + 1;
}

int ZIconTableModel::columnCount(const QModelIndex&) const
{
    return kTableColumns;
}

QVariant ZIconTableModel::data(const QModelIndex& index, int role) const
{
    const int pos = ZThumbnailModel::cellItem(index, kTableColumns, m_items.size());
    if (pos < 0)
        return QVariant();
    const QString& path = m_items.at(pos);
    switch (role) {
    case Qt::DecorationRole:
        return QIcon(path);
    case Qt::DisplayRole:
        // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole path.
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    case Qt::UserRole:
        return path;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZIconTableModel::flags(const QModelIndex& index) const
{
    return ZThumbnailModel::cellItem(index, kTableColumns, m_items.size()) < 0 ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}
