#ifndef ZCSPROVIDERMODEL_H
#define ZCSPROVIDERMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

struct ZCloudStorageDesc;

// The registered cloud storage providers: name, icon and, at role 132, the
// descriptor ("ZCloudStorageDesc*"). The list is taken once, when the model
// is made; the descriptors belong to the storage manager.
class TOLVARNOTEGUI_EXPORT ZCSProviderModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZCSProviderModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ZCloudStorageDesc*> m_descs;
};

#endif
