#ifndef ZMENUTABLISTMODEL_H
#define ZMENUTABLISTMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

class ZTabMetaData;

// Open tabs listed in a model-driven menu: name, icon and, in role 132, the
// tab's descriptor as a "ZTabMetaData*".
class TOLVARNOTEGUI_EXPORT ZMenuTabListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZMenuTabListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Keeps its own copy; the menu reads it at its next opening.
    void setList(QList<ZTabMetaData*>& list);

private:
    QList<ZTabMetaData*> m_list;
};

#endif
