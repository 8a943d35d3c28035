/*
 * Presents the manager's provider descriptors as a one-column list in which row n is entry n; the
 * model copies only the pointers and never deletes a descriptor, so name and icon are read afresh
 * on each data() call.
 */
#include "zcsprovidermodel.h"

#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcsmanager.h"
#include "zitemroles.h"

#include <QIcon>

ZCSProviderModel::ZCSProviderModel(QObject* parent)
    : QAbstractListModel(parent), m_descs(ZcsManager::getInstance()->getCloudStorageDescList())
{
    ZCloudStorage::registerMetaTypes();
}

int ZCSProviderModel::rowCount(const QModelIndex&) const
{
    return m_descs.size();
}

int ZCSProviderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZCSProviderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_descs.size())
        return QVariant();
    ZCloudStorageDesc* desc = m_descs.at(index.row());
    // A null entry still counts as a row but shows nothing.
    if (!desc)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return desc->name;
    case Qt::DecorationRole:
        return QIcon(desc->icon);
    case ZItemRole:
        return QVariant::fromValue(desc);
    default:
        return QVariant();
    }
}
