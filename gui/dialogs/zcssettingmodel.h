#ifndef ZCSSETTINGMODEL_H
#define ZCSSETTINGMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

struct ZCloudStorageUser;

// The configured cloud storage accounts: display name, the provider's icon
// and the account record at role 132. reload() takes the list again and
// resets the model.
class TOLVARNOTEGUI_EXPORT ZCSSettingModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZCSSettingModel(QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ZCloudStorageUser*> m_records;
};

#endif
