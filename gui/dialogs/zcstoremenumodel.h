#ifndef ZCSTOREMENUMODEL_H
#define ZCSTOREMENUMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

class ZCloudStorage;
class ZNoteStore;

// The open stores a storage can still be attached to: those prepared for the
// cloud that do not use that storage yet. Name and icon of each store's root
// category, the store at role 132.
class TOLVARNOTEGUI_EXPORT ZCStoreMenuModel : public QAbstractListModel
{
    Q_OBJECT
public:
    ZCStoreMenuModel();

    // Rebuilds the list for the storage; a null storage keeps it.
    void setStorage(ZCloudStorage* storage);
    ZCloudStorage* getStorage() const { return m_storage; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ZCloudStorage* m_storage = nullptr;
    QList<ZNoteStore*> m_stores;
};

#endif
