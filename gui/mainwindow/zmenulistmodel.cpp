/*
 * Serves a list of command pointers to a menu, one row each, and falls back to a stock icon where
 * a command has none.
 */
#include "zmenulistmodel.h"

#include "zcommandparam.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenumodelrow.h"

ZMenuListModel::ZMenuListModel()
    : QAbstractListModel(nullptr)
{
    zRegisterGuiMetaTypes();
}

int ZMenuListModel::rowCount(const QModelIndex&) const
{
    return m_list.size();
}

int ZMenuListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZMenuListModel::data(const QModelIndex& index, int role) const
{
    if (!zMenuModelRow(index, m_list.size()))
        return QVariant();
    ZCommandParam* command = m_list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return command ? QVariant(command->getDisplayName()) : QVariant();
    case Qt::DecorationRole: {
        const QString icon = command ? command->getIcon() : QString();
        // A null command also ends up here with an empty name, so its row has the fallback icon
        // but no text.
        return icon.isEmpty() ? zMenuFallbackIcon() : QIcon(icon);
    }
    case ZItemRole:
        return QVariant::fromValue<ZCommandParam*>(command);
    default:
        return QVariant();
    }
}

void ZMenuListModel::setList(QList<ZCommandParam*>& list)
{
    // Only the pointers are copied: data() calls into the commands, so they must outlive their
    // stay in the list.
    m_list = list;
}
