#ifndef ZNOTETEMPLELISTMODEL_H
#define ZNOTETEMPLELISTMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>

// The known note templates (name and icon; role 132 the "ZNoteTemplate*"),
// read from the process-wide template list at every call.
class TOLVARNOTEGUI_EXPORT ZNoteTempleListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZNoteTempleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

#endif
