#ifndef ZCSPROVIDERMODEL_H
#define ZCSPROVIDERMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

struct ZCloudStorageDesc;

// The registered cloud storage providers, taken once when the model is made:
// name, icon and the descriptor at role 132.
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
