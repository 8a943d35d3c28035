/*
 * Shows the stores' tag nodes as a tree without copying them: an index carries its node as
 * internal pointer, and itemOf turns it back. A node's sub-tags are read when its rows are first
 * asked for, and a mark on the node keeps that from happening twice. Inserting, unlinking and
 * linking ask the store first and announce rows afterwards, so a refused change leaves the tree as
 * it was. initRoot has to run before the model has any rows.
 */
#include "ztagtreemodel.h"

#include "zcategoryicon.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "zpinyin.h"
#include "ztagitem.h"

#include <QIcon>

ZTagTreeModel::ZTagTreeModel(QObject* parent)
    : ZStoreTreeModel(false, parent)
{
}

void ZTagTreeModel::initRoot()
{
    // Until this is set, rowCount gives 0 and index gives invalid indexes.
    m_root = ZNoteStore::getSuperTag();
    updateReplaceFont();
}

void ZTagTreeModel::reload()
{
    // The reset is empty because the rows live in the nodes, so there is nothing to rebuild here.
    // Views drop their indexes and ask again; nodes already marked as fetched are not fetched
    // anew.
    beginResetModel();
    endResetModel();
}

QIcon ZTagTreeModel::overlayIcon(const QIcon& base, const QIcon& overlay, int corner)
{
    return zOverlayIcon(base, overlay, corner);
}

ZTagItem* ZTagTreeModel::itemOf(const QModelIndex& index) const
{
    // The cast is unchecked, so the index must be this model's own. An index of a proxy has to be
    // mapped to the source first.
    return index.isValid() ? static_cast<ZTagItem*>(index.internalPointer()) : nullptr;
}

bool ZTagTreeModel::isStoreItem(ZTagItem* item) const
{
    // The test for a null parent matters while m_root is null too: without it a node without a
    // parent would pass for a store.
    return item && item->getParentItem() && item->getParentItem() == m_root;
}

namespace {
// Marks a node whose sub-tags were read; the mark goes with the node.
const char kFetched[] = "tagTreeFetched";
}

void ZTagTreeModel::ensureChildren(ZTagItem* item) const
{
    // The root is left out, so its rows are just the children it already holds.
    if (!item || item == m_root || item->property(kFetched).toBool())
        return;
    // The mark is set before the fetch, so a call that comes back here meanwhile returns at once,
    // and a tag without sub-tags is not asked again each time.
    item->setProperty(kFetched, true);
    if (item->getChildNum() == 0)
        item->fetchSubItems();
}

QModelIndex ZTagTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex calls rowCount, which fetches the parent's sub-tags, so the row is checked against
    // the full number of children.
    if (!m_root || !hasIndex(row, column, parent))
        return QModelIndex();
    ZTagItem* item = parent.isValid() ? itemOf(parent) : m_root;
    if (!item)
        return QModelIndex();
    ensureChildren(item);
    ZTagItem* child = item->getChild(uint(row));
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ZTagTreeModel::parent(const QModelIndex& index) const
{
    ZTagItem* item = itemOf(index);
    return parentRow(item ? item->getParentItem() : nullptr, m_root);
}

int ZTagTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column has children.
    if (parent.column() > 0 || !m_root)
        return 0;
    if (!parent.isValid())
        return int(m_root->getChildNum());
    ZTagItem* item = itemOf(parent);
    if (!item) {
        ZLOG_WARN() << "NULL  internalPointer";
        return int(m_root->getChildNum());
    }
    ensureChildren(item);
    return int(item->getChildNum());
}

QString ZTagTreeModel::displayText(ZNoteTag* tag) const
{
    QString style = tag->getStyle(QStringLiteral("tag_display_style"));
    // Without %1 the style has no place for the name, so the plain name is shown: "<b>%1</b>" is
    // kept, "<b>" or an empty style is replaced.
    if (!style.contains(QLatin1String("%1")))
        style = QStringLiteral("%1");
    // A store's root tag shows the store's name as the window tells stores
    // apart.
    ZNoteStore* store = tag->getStore();
    const QString name =
        store && store->getRootTag() == tag ? ZNoteSession::getInstance()->shownStoreName(store) : tag->getName();
    return label(style, name, tag->getNoteNum());
}

QString ZTagTreeModel::sortKey(const QString& name)
{
    if (name.isEmpty())
        return name;
    const ushort first = name.at(0).unicode();
    // For example, a name starting with U+4E2D goes to get_pinyin, while one starting with "a"
    // (U+0061) comes back whole. A null result gives an empty key.
    if (first < 0x4E00 || first > 0x9FA5)
        return name;
    const char* initial = get_pinyin(name.toUtf8().constData());
    return initial ? QString::fromLatin1(initial) : QString();
}

QVariant ZTagTreeModel::data(const QModelIndex& index, int role) const
{
    ZTagItem* item = itemOf(index);
    ZNoteTag* tag = item ? item->getTag() : nullptr;
    if (!tag)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(tag);
    case Qt::DecorationRole:
        return QIcon(zIconFilePath(tag->getIcon(), QStringLiteral(":/tags.png")));
    case Qt::EditRole:
        return tag->getName();
    case Qt::ToolTipRole:
        return tr("notes:") + QString::number(tag->getNoteNum());
    case Qt::BackgroundRole:
        return rowBackground(index);
    case ZItemRole:
        // This hands out the tree node, whereas ZTagListModel gives the tag itself under the same
        // role, so receivers must unpack the right type.
        return QVariant::fromValue(item);
    case ZUidRole:
        return tag->getUid();
    case ZNameRole:
        return sortKey(tag->getName());
    case ZNoteNumRole:
        return tag->getNoteNum();
    default:
        return QVariant();
    }
}

bool ZTagTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole && role != ZDisplayStyleRole)
        return false;
    ZTagItem* item = itemOf(index);
    ZNoteTag* tag = item ? item->getTag() : nullptr;
    if (!tag)
        return false;
    // Both values are kept because either role may be edited, and a failed save puts both back
    // without asking which one changed.
    const QString previousName = tag->getName();
    const QString previousStyles = tag->getStyleValues();
    if (role == Qt::EditRole)
        tag->setName(value.toString());
    else
        tag->setStyle(QStringLiteral("tag_display_style"), value.toString());
    if (!tag->save()) {
        // The row shows what the store still holds.
        tag->setName(previousName);
        tag->setStyleValues(previousStyles.isEmpty() ? QStringLiteral("{}") : previousStyles);
        tellEditRefused(index, role, previousName);
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ZTagTreeModel::flags(const QModelIndex& index) const
{
    ZTagItem* item = itemOf(index);
    if (!item)
        return Qt::NoItemFlags;
    // Store rows can be neither renamed, dragged nor dropped on. Tag rows take drops while
    // m_dropEnabled is set, which is what setLockDnd(true) does.
    if (isStoreItem(item))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    if (m_dropEnabled)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

// One new tag, first below the parent: top-level under a store row, linked
// under a tag otherwise.
bool ZTagTreeModel::insertRows(int, int, const QModelIndex& parent)
{
    ZTagItem* parentItem = itemOf(parent);
    ZNoteTag* parentTag = parentItem ? parentItem->getTag() : nullptr;
    ZNoteStore* store = parentTag ? parentTag->getStore() : nullptr;
    if (!store)
        return false;
    // Must come before addChild. A node that gained the new child while unfetched would no longer
    // count as empty, so ensureChildren would skip the fetch and its stored sub-tags would stay
    // hidden.
    ensureChildren(parentItem);
    auto* tag = new ZNoteTag;
    tag->setName(tr("New Tag"));
    tag->setStore(store);
    tag->setFlag(0);
    // The tag belongs to this method until the store has taken it, hence the delete on failure.
    if (!store->insertTag(tag)) {
        ZLOG_WARN() << "insert tag failed under" << parentTag->getUid();
        delete tag;
        return false;
    }
    if (!isStoreItem(parentItem) && !store->addSubTag(parentTag->getUid(), tag->getUid(), 0))
        ZLOG_WARN() << "link of new tag failed under" << parentTag->getUid();
    beginInsertRows(parent, 0, 0);
    // The node has to land on the row just announced: -1 goes with row 0 here, while linkUnder
    // passes 0 and announces the row after the last.
    parentItem->addChild(tag, -1);
    endInsertRows();
    return true;
}

// Unlinks one tag from the parent it is shown under (the tag stays in its
// store; under a store row there is no link, and the row just goes).
bool ZTagTreeModel::removeRows(int row, int, const QModelIndex& parent)
{
    ZTagItem* parentItem = parent.isValid() ? itemOf(parent) : m_root;
    ZTagItem* child = parentItem ? parentItem->getChild(uint(row)) : nullptr;
    ZNoteTag* tag = child ? child->getTag() : nullptr;
    ZNoteStore* store = tag ? tag->getStore() : nullptr;
    if (!store)
        return false;
    // Directly below the invisible root the tag itself is deleted from its store, not just a link
    // to it.
    if (parentItem == m_root) {
        if (!store->deleteTag(tag))
            return false;
    } else if (!isStoreItem(parentItem) && parentItem->getTag()) {
        if (!store->deleteSubTag(parentItem->getTag()->getUid(), tag->getUid()))
            return false;
    }
    // Comes after the store's answer, since announced rows must really go before endRemoveRows.
    beginRemoveRows(parent, row, row);
    parentItem->removeChild(tag);
    endRemoveRows();
    return true;
}

bool ZTagTreeModel::linkUnder(const QModelIndex& parent, ZNoteTag* tag)
{
    ZTagItem* parentItem = itemOf(parent);
    ZNoteTag* parentTag = parentItem ? parentItem->getTag() : nullptr;
    ZNoteStore* store = parentTag ? parentTag->getStore() : nullptr;
    // A store row is refused because tags at the top level hang on no link.
    if (!store || !tag || isStoreItem(parentItem))
        return false;
    // The stored sub-tags must be loaded first, or the duplicate check would miss them and the new
    // row number would be too low.
    ensureChildren(parentItem);
    for (ZTagItem* child : parentItem->getChildList()) {
        // Compared by uid, so a different object for the same tag counts as a duplicate too.
        if (child->getTag() && child->getTag()->getUid() == tag->getUid())
            return false;
    }
    if (!store->addSubTag(parentTag->getUid(), tag->getUid(), 0))
        return false;
    // Taken before the child is added: with three children the new row is 3.
    const int row = int(parentItem->getChildNum());
    beginInsertRows(parent, row, row);
    parentItem->addChild(tag, 0);
    endInsertRows();
    return true;
}

QModelIndexList ZTagTreeModel::findMatchItemRecur(QModelIndex start, int role, const QVariant& value)
{
    // Looks through the siblings of start first and stops at one hit. The search wraps: from row 2
    // of 5 it tries 2, 3, 4, then 0 and 1.
    QModelIndexList found = match(start, role, value, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    if (!found.isEmpty())
        return found;
    const QModelIndex parentIndex = start.parent();
    const int rows = rowCount(parentIndex);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex sibling = index(r, 0, parentIndex);
        // Childless rows must be skipped. Their index(0, 0) is invalid, and the parent of an
        // invalid index is the top level, so the search would start over there without end.
        // rowCount also fetches sub-tags, so a search without a hit loads each subtree it passes.
        if (rowCount(sibling) == 0)
            continue;
        found = findMatchItemRecur(index(0, 0, sibling), role, value);
        if (!found.isEmpty())
            return found;
    }
    return found;
}
