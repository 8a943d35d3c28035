/*
 * Fills a menu with the things that the stores' statistics records name. sort() gathers the record
 * pointers in m_stats and tells the menu where each block ends; data() then resolves a row's
 * record through thingOf() on each call. Set the type and the menu before sort(), since neither
 * setter rebuilds the list.
 */
#include "zshortcutmenumodel.h"

#include "zexactvariant.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "znotetitle.h"
#include "zstat.h"

#include <QIcon>

ZShortcutMenuModel::ZShortcutMenuModel(QObject* parent)
    : QAbstractListModel(parent)
{
    zRegisterGuiMetaTypes();
}

int ZShortcutMenuModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_stats.size();
}

int ZShortcutMenuModel::columnCount(const QModelIndex&) const
{
    return 1;
}

// Column and order are ignored: the call rebuilds the rows, which follow the order of the stores
// and of their records.
void ZShortcutMenuModel::sort(int, Qt::SortOrder)
{
    beginResetModel();
    m_stats.clear();
    QList<int> separators;
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        QList<ZStat*>* stats = store ? store->getStatList(m_type) : nullptr;
        if (!stats || stats->isEmpty())
            continue;
        m_stats += stats->mid(0, 10);
        // The separator is the row count so far: stores with 12 and 4 records give blocks of 10
        // and 4 rows and separators at 10 and 14.
        separators.append(m_stats.size());
    }
    endResetModel();
    if (m_menu)
        m_menu->setSeparators(separators);
}

ZThing* ZShortcutMenuModel::thingOf(ZStat* stat) const
{
    ZNoteStore* store = stat ? stat->getStore() : nullptr;
    if (!store)
        return nullptr;
    // The types come in pairs that share a loader; an unknown type yields null, which data() shows
    // as a blank row.
    switch (m_type) {
    case 0:
    case 1:
        return store->loadCategory(stat->getUid(), false);
    case 2:
    case 3:
        return store->loadTag(stat->getUid());
    case 4:
    case 5:
        return store->loadNote(stat->getUid());
    default:
        return nullptr;
    }
}

QVariant ZShortcutMenuModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_stats.size() || index.column() != 0)
        return QVariant();
    ZThing* thing = thingOf(m_stats.at(index.row()));
    if (!thing)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (ZNote* note = qobject_cast<ZNote*>(thing)) {
            const QString name = note->getName();
            return name.isEmpty() ? zDerivedNoteTitle(note->getDigest()) : name;
        }
        return thing->getName();
    case Qt::DecorationRole:
        return QIcon(thing->getIcon());
    case ZItemRole:
        if (ZNoteCategory* category = qobject_cast<ZNoteCategory*>(thing))
            return QVariant::fromValue(category);
        if (ZNoteTag* tag = qobject_cast<ZNoteTag*>(thing))
            return QVariant::fromValue(tag);
        return QVariant::fromValue(qobject_cast<ZNote*>(thing));
    default:
        return QVariant();
    }
}
