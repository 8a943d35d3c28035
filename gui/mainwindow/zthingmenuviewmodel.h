#ifndef ZTHINGMENUVIEWMODEL_H
#define ZTHINGMENUVIEWMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>

class ZThing;

// Categories, tags or notes listed in a model-driven menu: name, icon and,
// in role 132, the thing as a "ZThing*".
class TOLVARNOTEGUI_EXPORT ZThingMenuViewModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZThingMenuViewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Keeps its own copy; the menu reads it at its next opening.
    void setList(QList<ZThing*>& list);

private:
    QList<ZThing*> m_list;
};

#endif
