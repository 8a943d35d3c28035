/*
 * Presents the manager's account records as a one-column list, holding only pointers it does not
 * own, so that reload() has to follow a change to the manager's list before the rows agree with it
 * again.
 */
#include "zcssettingmodel.h"

#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcloudstorageuser.h"
#include "zcsmanager.h"
#include "zitemroles.h"

#include <QIcon>

ZCSSettingModel::ZCSSettingModel(QObject* parent)
    : QAbstractListModel(parent), m_records(ZcsManager::getInstance()->getCloudStorageSettingList())
{
    ZCloudStorage::registerMetaTypes();
}

void ZCSSettingModel::reload()
{
    // Views are told, so none keeps an index into the old list.
    beginResetModel();
    m_records = ZcsManager::getInstance()->getCloudStorageSettingList();
    endResetModel();
}

int ZCSSettingModel::rowCount(const QModelIndex&) const
{
    return m_records.size();
}

int ZCSSettingModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZCSSettingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return QVariant();
    ZCloudStorageUser* record = m_records.at(index.row());
    if (!record)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return record->displayName;
    case Qt::DecorationRole:
        // The record holds only the provider's name, so the icon is found by comparing it with
        // each descriptor's name on every request. The first match wins; an account whose provider
        // is not registered keeps its row and name but has no icon.
        for (ZCloudStorageDesc* desc : ZcsManager::getInstance()->getCloudStorageDescList()) {
            if (desc && desc->name == record->provider)
                return QIcon(desc->icon);
        }
        return QVariant();
    case ZItemRole:
        return QVariant::fromValue(record);
    default:
        return QVariant();
    }
}
