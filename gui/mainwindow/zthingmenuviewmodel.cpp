/*
 * Serves a list of ZThing pointers as a flat, one-column model, where setList replaces the rows
 * and data answers for them by role.
 */
#include "zthingmenuviewmodel.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenumodelrow.h"
#include "zthing.h"

ZThingMenuViewModel::ZThingMenuViewModel(QObject* parent)
    : QAbstractListModel(parent)
{
    zRegisterGuiMetaTypes();
}

int ZThingMenuViewModel::rowCount(const QModelIndex&) const
{
    return m_list.size();
}

int ZThingMenuViewModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZThingMenuViewModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index that does not fit the list before at() is reached.
    if (!zMenuModelRow(index, m_list.size()))
        return QVariant();
    ZThing* thing = m_list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A null entry keeps its row: no text, the fallback icon and a null ZThing pointer.
        return thing ? QVariant(thing->getName()) : QVariant();
    case Qt::DecorationRole:
        return thing ? QIcon(thing->getIcon()) : zMenuFallbackIcon();
    case ZItemRole:
        return QVariant::fromValue<ZThing*>(thing);
    default:
        return QVariant();
    }
}

void ZThingMenuViewModel::setList(QList<ZThing*>& list)
{
    // Copies the pointers only; the model never deletes the things.
    m_list = list;
}
