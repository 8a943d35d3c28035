/*
 * Serves a list of picture paths as a one-column model, with the icon as decoration and its path
 * under Qt::UserRole.
 */
#include "ziconlistmodel.h"

#include <QIcon>

ZIconListModel::ZIconListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ZIconListModel::setIconList(QStringList& list)
{
    m_icons = list;
}

int ZIconListModel::rowCount(const QModelIndex&) const
{
    return m_icons.size();
}

int ZIconListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZIconListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_icons.size())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // Names are matched to pictures by position, and nameList may be shorter; rows beyond its
        // end show no text.
        return row < nameList.size() ? QVariant(nameList.at(row)) : QVariant();
    case Qt::DecorationRole:
        return QIcon(m_icons.at(row));
    case Qt::UserRole:
        return m_icons.at(row);
    default:
        return QVariant();
    }
}
