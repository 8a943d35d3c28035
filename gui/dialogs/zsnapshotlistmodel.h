#ifndef ZSNAPSHOTLISTMODEL_H
#define ZSNAPSHOTLISTMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QStringList>

// The snapshots of a store, or the stored versions of a note: names that are
// times in milliseconds since the epoch, shown as local dates in the
// system's long format, newest first. The raw name is under role 132.
// Names that are not such a time are not listed.
class TOLVARNOTEGUI_EXPORT ZSnapshotListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZSnapshotListModel(int kind = 0);

    void setList(QStringList names);
    QStringList list() const { return names; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList names;
    int m_kind = 0;
};

#endif
