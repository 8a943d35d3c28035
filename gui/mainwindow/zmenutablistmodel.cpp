/*
 * Serves a list of tab descriptors to a menu, one row each, reading name and icon from the
 * descriptor at every query.
 */
#include "zmenutablistmodel.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenumodelrow.h"
#include "ztabmetadata.h"

ZMenuTabListModel::ZMenuTabListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    zRegisterGuiMetaTypes();
}

int ZMenuTabListModel::rowCount(const QModelIndex&) const
{
    return m_list.size();
}

int ZMenuTabListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZMenuTabListModel::data(const QModelIndex& index, int role) const
{
    if (!zMenuModelRow(index, m_list.size()))
        return QVariant();
    ZTabMetaData* tab = m_list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return tab ? QVariant(tab->getName()) : QVariant();
    case Qt::DecorationRole:
        // The fallback is for a null descriptor only; a tab's own icon is passed on as it is, even
        // if empty.
        return tab ? tab->getIcon() : zMenuFallbackIcon();
    case ZItemRole:
        return QVariant::fromValue<ZTabMetaData*>(tab);
    default:
        return QVariant();
    }
}

void ZMenuTabListModel::setList(QList<ZTabMetaData*>& list)
{
    // The descriptors are not copied, so a deleted one must be out of the list before data() is
    // asked again.
    m_list = list;
}
