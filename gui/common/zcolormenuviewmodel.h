#ifndef ZCOLORMENUVIEWMODEL_H
#define ZCOLORMENUVIEWMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>

// The note background colours as swatches without text; role 132 gives the
// colour text of a row.
class TOLVARNOTEGUI_EXPORT ZColorMenuViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZColorMenuViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

#endif
