#ifndef ZMENULISTMODEL_H
#define ZMENULISTMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

class ZCommandParam;

// Extension commands listed in a model-driven menu: display name, icon and,
// in role 132, the command as a "ZCommandParam*".
class TOLVARNOTEGUI_EXPORT ZMenuListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    ZMenuListModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Keeps its own copy; the menu reads it at its next opening.
    void setList(QList<ZCommandParam*>& list);

private:
    QList<ZCommandParam*> m_list;
};

#endif
