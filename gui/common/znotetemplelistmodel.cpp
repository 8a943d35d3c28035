/*
 * Presents the process-wide template list as a one-column model without keeping a copy, so
 * rowCount and data answer from the list as it is at that moment.
 */
#include "znotetemplelistmodel.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenumodelrow.h"
#include "znotetemplate.h"

ZNoteTempleListModel::ZNoteTempleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    zRegisterGuiMetaTypes();
}

int ZNoteTempleListModel::rowCount(const QModelIndex&) const
{
    return ZNoteTemplate::GetTempleList().size();
}

int ZNoteTempleListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZNoteTempleListModel::data(const QModelIndex& index, int role) const
{
    // The list is fetched once per call, and the row is checked against that same list: an index
    // made before the list shrank gives an empty variant.
    const QList<ZNoteTemplate*> list = ZNoteTemplate::GetTempleList();
    if (!zMenuModelRow(index, list.size()))
        return QVariant();
    ZNoteTemplate* temple = list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return temple ? QVariant(temple->templeName) : QVariant();
    case Qt::DecorationRole:
        return temple ? QIcon(temple->templeIcon) : zMenuFallbackIcon();
    case ZItemRole:
        return QVariant::fromValue<ZNoteTemplate*>(temple);
    default:
        return QVariant();
    }
}
