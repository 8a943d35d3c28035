/*
 * Gathers the per-day note counts of the loaded stores into nodes four levels deep, store, year,
 * month and day, and serves them to views as a one-column model. initTree has each store's
 * counters fetched, and buildTreeNode files them one by one, adding each count to the levels above
 * the day. Indexes carry bare node pointers, so those taken before a rebuild must not be used
 * after it. initTree sends no model signals; a caller with views attached has to use rebuild or
 * detach the model first.
 */
#include "zdatetreemodel.h"

#include "zdateitem.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znotecategory.h"
#include "znotecounter.h"
#include "znotesession.h"
#include "znotestore.h"

#include <QIcon>

ZDateTreeModel::ZDateTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(new ZDateItem)
{
}

ZDateTreeModel::~ZDateTreeModel()
{
    clearTreeNode(m_root);
}

// takeChildren hands over the list and empties it, so the branch is taken apart from below;
// deleteLater puts off each release until the event loop runs.
void ZDateTreeModel::clearTreeNode(ZDateItem* node)
{
    if (!node)
        return;
    for (ZDateItem* child : node->takeChildren())
        clearTreeNode(child);
    node->deleteLater();
}

void ZDateTreeModel::initTree()
{
    // The root node is kept: it stands behind the invalid index and never gets one of its own.
    for (ZDateItem* child : m_root->takeChildren())
        clearTreeNode(child);
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        if (!store || !store->isLoaded())
            continue;
        auto* node = new ZDateItem;
        ZNoteCategory* root = store->getRootCategory();
        node->setName(root ? root->getName() : store->getStoreName());
        node->setStore(store);
        m_root->addChild(node);
        buildTree(store, node);
    }
}

void ZDateTreeModel::rebuild()
{
    beginResetModel();
    initTree();
    endResetModel();
}

void ZDateTreeModel::buildTree(ZNoteStore* store, ZDateItem* storeNode)
{
    if (!store || !storeNode)
        return;
    const QList<ZNoteCounter*> counters = store->fetchNoteCounter();
    for (ZNoteCounter* counter : counters)
        buildTreeNode(counter, storeNode);
    // The counters are released here; the nodes have copied the names and numbers they need.
    qDeleteAll(counters);
}

ZDateItem* ZDateTreeModel::childNamed(ZDateItem* parent, const QString& name)
{
    for (ZDateItem* child : parent->children()) {
        if (child->getName() == name)
            return child;
    }
    return nullptr;
}

// For "2012-03-05" with 4 notes, the day "03-05" gets 4, and month "03", year "2012" and the store
// each grow by 4; "2012-03-07" with 2 then finds the same month and brings it to 6. A name with
// fewer parts still makes three levels, the lacking ones with empty uid and name.
ZDateItem* ZDateTreeModel::buildTreeNode(ZNoteCounter* counter, ZDateItem* storeNode)
{
    if (!counter || !storeNode)
        return nullptr;
    const QString name = counter->getName();
    const QStringList parts = name.split(QLatin1Char('-'));
    QString year, yearMonth, month, fullDate, day;
    if (parts.size() >= 1)
        year = parts.at(0);
    if (parts.size() >= 2) {
        yearMonth = parts.at(0) + QLatin1Char('-') + parts.at(1);
        month = parts.at(1);
    }
    if (parts.size() >= 3) {
        fullDate = name;
        day = parts.at(1) + QLatin1Char('-') + parts.at(2);
    }

    auto nodeOf = [&](ZDateItem* parent, const QString& uid, const QString& label) {
        // Labels need to be unique among siblings only: "03" under 2012 and "03" under 2013 are
        // different nodes.
        ZDateItem* node = childNamed(parent, label);
        if (!node) {
            node = new ZDateItem;
            node->setUid(uid);
            node->setName(label);
            node->setStore(storeNode->store());
            parent->addChild(node);
        }
        return node;
    };
    ZDateItem* yearNode = nodeOf(storeNode, year, year);
    ZDateItem* monthNode = nodeOf(yearNode, yearMonth, month);
    ZDateItem* dayNode = nodeOf(monthNode, fullDate, day);

    const int count = counter->getCounter();
    // The day's count is set while the sums above are added to, so a store has to deliver each day
    // once.
    dayNode->setCount(count);
    monthNode->setCount(monthNode->count() + count);
    yearNode->setCount(yearNode->count() + count);
    storeNode->setCount(storeNode->count() + count);
    return dayNode;
}

ZDateItem* ZDateTreeModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ZDateItem*>(index.internalPointer()) : nullptr;
}

QModelIndex ZDateTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ZDateItem* parentItem = parent.isValid() ? itemOf(parent) : m_root;
    ZDateItem* child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ZDateTreeModel::parent(const QModelIndex& index) const
{
    ZDateItem* item = itemOf(index);
    ZDateItem* parentItem = item ? item->parentItem() : nullptr;
    // Store nodes hang under the hidden root, so their parent is the invalid index.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int ZDateTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return m_root->childCount();
    ZDateItem* item = itemOf(parent);
    if (!item) {
        ZLOG_WARN() << "NULL  internalPointer";
        return m_root->childCount();
    }
    return item->childCount();
}

int ZDateTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ZDateTreeModel::data(const QModelIndex& index, int role) const
{
    ZDateItem* item = itemOf(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // Shown through the rich-text delegate: names are never markup.
        const QString name = item->getName().toHtmlEscaped();
        return m_showNoteNum ? name + QStringLiteral("(%1)").arg(item->count()) : name;
    }
    case Qt::DecorationRole:
        return QIcon::fromTheme(QStringLiteral("time"));
    case ZItemRole:
        return QVariant::fromValue(item);
    case ZNoteNumRole:
        // The bare number, so that a proxy sorting by this role puts 9 before 10, which text would
        // not.
        return item->count();
    default:
        return QVariant();
    }
}

QVariant ZDateTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

Qt::ItemFlags ZDateTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
