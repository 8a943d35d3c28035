/*
 * Lists the stores that can take the storage given to setStorage(), filtering the session's open
 * stores once per call, so stores opened or attached later appear or vanish only after the next
 * call.
 */
#include "zcstoremenumodel.h"

#include "zitemroles.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"

#include <QIcon>

ZCStoreMenuModel::ZCStoreMenuModel() : QAbstractListModel(nullptr)
{
    qRegisterMetaType<ZNoteStore*>("ZNoteStore*");
}

void ZCStoreMenuModel::setStorage(ZCloudStorage* storage)
{
    m_storage = storage;
    // Returning before the reset keeps the rows, although getStorage() now gives null.
    if (!storage)
        return;
    beginResetModel();
    m_stores.clear();
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList)) {
        ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
        // With three open stores, one without a companion and one already using the storage, a
        // single row remains.
        if (companion && !companion->storages.contains(storage))
            m_stores << store;
    }
    endResetModel();
}

int ZCStoreMenuModel::rowCount(const QModelIndex&) const
{
    return m_stores.size();
}

int ZCStoreMenuModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZCStoreMenuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_stores.size())
        return QVariant();
    ZNoteStore* store = m_stores.at(index.row());
    // A store without a root category has no name or icon, yet ZItemRole still returns it.
    ZNoteCategory* root = store ? store->getRootCategory() : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return root ? root->getName() : QVariant();
    case Qt::DecorationRole:
        return root ? QVariant(QIcon(root->getIcon())) : QVariant();
    case ZItemRole:
        return QVariant::fromValue(store);
    default:
        return QVariant();
    }
}
