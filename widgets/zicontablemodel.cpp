#include "zicontablemodel.h"

#include <QIcon>

namespace {
const int kColumns = 4;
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
    return m_items.size() / kColumns + 1;
}

int ZIconTableModel::columnCount(const QModelIndex&) const
{
    return kColumns;
}

int ZIconTableModel::itemAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    const int pos = index.row() * kColumns + index.column();
    return pos >= 0 && pos < m_items.size() ? pos : -1;
}

QVariant ZIconTableModel::data(const QModelIndex& index, int role) const
{
    const int pos = itemAt(index);
    if (pos < 0)
        return QVariant();
    const QString& path = m_items.at(pos);
    switch (role) {
    case Qt::DecorationRole:
        return QIcon(path);
    case Qt::DisplayRole:
        return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    case Qt::UserRole:
        return path;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZIconTableModel::flags(const QModelIndex& index) const
{
    return itemAt(index) < 0 ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}
