/*
 * Serves a flat, read-only, one-column list to item views from two maps: name to tool, and row to
 * name. addTool() is the one writer and fills both together, so a row leads to a name and the name
 * to its tool. The tools are plain pointers that the model does not delete, so they must outlive
 * it.
 */
#include "toolbuttonitemmodel.h"

#include "zdndtoolbuttonpreview.h"

#include <QDebug>

toolButtonItemModel::toolButtonItemModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

bool toolButtonItemModel::addTool(const QString& name, ZDNDToolButtonPreview* tool)
{
    if (!tool || m_tools.contains(name))
        return false;
    // The new row is the current count, which keeps rows dense from 0: with two tools present the
    // third gets row 2.
    const int row = m_names.size();
    beginInsertRows(QModelIndex(), row, row);
    m_tools.insert(name, tool);
    m_names.insert(row, name);
    endInsertRows();
    return true;
}

ZDNDToolButtonPreview* toolButtonItemModel::tool(const QString& name) const
{
    // An unknown name gives null, the default value of a pointer in QMap.
    return m_tools.value(name);
}

ZDNDToolButtonPreview* toolButtonItemModel::tool(int row) const
{
    if (!m_names.contains(row))
        return nullptr;
    return m_tools.value(m_names.value(row));
}

int toolButtonItemModel::toolRow(const QString& name) const
{
    // Searches by value, so the cost grows with the number of tools.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

QModelIndex toolButtonItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return QModelIndex();
    return createIndex(row, column, tool(row));
}

QModelIndex toolButtonItemModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int toolButtonItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no rows, which tells views that the items have no children.
    return parent.isValid() ? 0 : m_names.size();
}

int toolButtonItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant toolButtonItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ZDNDToolButtonPreview* t = tool(index.row());
    if (!t) {
        qDebug() << " invalid toolbutton object at index " << index.row();
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return t->getDisplayName();
    if (role == Qt::DecorationRole)
        return t->getIcon();
    return QVariant();
}

Qt::ItemFlags toolButtonItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool toolButtonItemModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}
