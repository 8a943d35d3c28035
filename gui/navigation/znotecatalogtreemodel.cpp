/*
 * Turns category objects into an editable tree. An index carries its ZNoteCategory as internal
 * pointer, and its row is the position in the parent category's own child list, so the model keeps
 * no second copy of the structure. Children load lazily: index() and rowCount() call
 * ensureChildren(), and m_fetched remembers which categories were asked. Changes are also written
 * to the store, which may rebuild child lists on its own; the adding methods therefore end in
 * resyncIfNeeded(), which moves persistent indexes to where their categories now stand. initRoot()
 * must set m_root before any row can appear.
 */
#include "znotecatalogtreemodel.h"

#include "zcategoryicon.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zwritefailure.h"


ZNoteCatalogTreeModel::ZNoteCatalogTreeModel(QObject* parent)
    : ZStoreTreeModel(true, parent)
{
}

void ZNoteCatalogTreeModel::initRoot()
{
    m_root = ZNoteStore::getSuperCategory();
    updateReplaceFont();
}

void ZNoteCatalogTreeModel::reload()
{
    beginResetModel();
    // Only the record of who was asked is emptied. The categories keep the children they have, and
    // ensureChildren() fetches again just where getChildNum() is 0.
    m_fetched.clear();
    endResetModel();
}

void ZNoteCatalogTreeModel::unloadChildren(const QModelIndex& parent)
{
    ZNoteCategory* category = categoryOf(parent);
    if (!category)
        return;
    // Marked as fetched before the rows go, so that a rowCount() call from a view during the
    // removal does not load the children straight back in.
    m_fetched.insert(category);
    const int n = category->childCount();
    if (n == 0)
        return;
    beginRemoveRows(parent, 0, n - 1);
    category->clearChild();
    endRemoveRows();
}

void ZNoteCatalogTreeModel::reloadChildren(const QModelIndex& parent)
{
    ZNoteCategory* category = categoryOf(parent);
    if (!category)
        return;
    unloadChildren(parent);
    category->fetchSubCategorys();
    const QList<ZNoteCategory*> children = category->getChildList();
    // The fetch filled the child list without telling the views. The children are taken out again
    // and put back between the begin and end calls, so that the announced rows match the change:
    // three children are announced as rows 0 to 2.
    category->clearChild();
    if (children.isEmpty())
        return;
    beginInsertRows(parent, 0, children.size() - 1);
    for (ZNoteCategory* child : children)
        category->addChild(child, 0, true);
    endInsertRows();
}

ZNoteCategory* ZNoteCatalogTreeModel::categoryOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    return static_cast<ZNoteCategory*>(index.internalPointer());
}

void ZNoteCatalogTreeModel::ensureChildren(ZNoteCategory* category) const
{
    if (!category || m_fetched.contains(category))
        return;
    // Recorded before the fetch and whatever it brings, so a category without children is asked
    // once and not on each rowCount() call.
    m_fetched.insert(category);
    if (category->getChildNum() == 0)
        category->fetchSubCategorys();
}

QModelIndex ZNoteCatalogTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    // The invalid parent stands for m_root, which has no index of its own and is not loaded
    // lazily; only categories below it go through ensureChildren().
    ZNoteCategory* category = parent.isValid() ? categoryOf(parent) : m_root;
    if (!category)
        return QModelIndex();
    if (parent.isValid())
        ensureChildren(category);
    ZNoteCategory* child = category->getChild(uint(row));
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ZNoteCatalogTreeModel::parent(const QModelIndex& index) const
{
    ZNoteCategory* category = categoryOf(index);
    return parentRow(category ? category->getParentCategory() : nullptr, m_root);
}

int ZNoteCatalogTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0 || !m_root)
        return 0;
    if (!parent.isValid())
        return m_root->childCount();
    ZNoteCategory* category = categoryOf(parent);
    if (!category) {
        ZLOG_WARN() << "NULL  internalPointer";
        return m_root->childCount();
    }
    ensureChildren(category);
    return category->childCount();
}

QString ZNoteCatalogTreeModel::displayText(ZNoteCategory* category) const
{
    // A category without a style of its own gets the bare placeholder, so label() is not handed an
    // empty style.
    QString style = category->getStyle(QStringLiteral("category_display_style"));
    if (style.isEmpty())
        style = QStringLiteral("%1");
    // A store's root shows the store's name as the window tells stores apart.
    ZNoteStore* store = category->getStore();
    const QString name = store && store->getRootCategory() == category
                             ? ZNoteSession::getInstance()->shownStoreName(store)
                             : category->getName();
    return label(style, name, category->getNoteNum());
}

QVariant ZNoteCatalogTreeModel::data(const QModelIndex& index, int role) const
{
    ZNoteCategory* category = categoryOf(index);
    if (!category)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(category);
    case Qt::DecorationRole:
        return zCategoryIcon(category);
    case Qt::EditRole:
        // The editor starts from the stored name, without the style, the note count or the store
        // name that displayText() may put in its place.
        return category->getName();
    case Qt::ToolTipRole:
        return tr("childs:") + QString::number(category->childCount()) + QStringLiteral("\r\n") + tr("notes:")
            + QString::number(category->getNoteNum());
    case Qt::BackgroundRole:
        return rowBackground(index);
    case ZItemRole:
        return QVariant::fromValue(category);
    case ZUidRole:
        return category->getUid();
    default:
        return QVariant();
    }
}

bool ZNoteCatalogTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole && role != ZDisplayStyleRole)
        return false;
    ZNoteCategory* category = categoryOf(index);
    if (!category)
        return false;
    const QString text = value.toString();
    const QString styleKey = QStringLiteral("category_display_style");
    ZNoteStore* store = category->getStore();
    const QString oldName = category->getName();
    // The style values are kept whole, because setStyle() changes one key among them and a refused
    // save has to bring all of them back.
    const QString oldStyles = category->getStyleValues();
    bool ok = true;
    if (category->getFlag() & ZCATEGORY_ROOT) {
        ZNoteCategory* storeRoot = store ? store->getRootCategory() : nullptr;
        // Compared by uid and not by pointer, so another object for the same root counts too. The
        // store's root is written as a setting, and the object changes only once that succeeded:
        // renaming it to "Work" sets root_name, then the name, then notifies. Other categories are
        // changed first, saved, and rolled back on failure.
        if (storeRoot && storeRoot->getUid() == category->getUid()) {
            if (role == Qt::EditRole) {
                ok = store->setSetting(QStringLiteral("root_name"), text);
                if (ok)
                    category->setName(text);
            } else {
                ok = store->setSetting(QStringLiteral("root_style"), text);
                if (ok)
                    category->setStyle(styleKey, text);
            }
            // No row is saved for the root: what shows its name hears of
            // the change as of any other category's.
            if (ok)
                store->notifyCategory(category);
        } else if (store) {
            if (role == Qt::EditRole)
                category->setName(text);
            else
                category->setStyle(styleKey, text);
            ok = category->save();
        }
    } else {
        if (role == Qt::EditRole)
            category->setName(text);
        else
            category->setStyle(styleKey, text);
        ok = category->save();
    }
    if (!ok) {
        // The row shows what the store still holds.
        if (role == Qt::EditRole)
            category->setName(oldName);
        else
            category->setStyleValues(oldStyles.isEmpty() ? QStringLiteral("{}") : oldStyles);
        tellEditRefused(index, role, oldName);
        return false;
    }
    // The store may have made its categories anew while the name was typed
    // (a sync): the object it holds for the row now takes the name too.
    ZNoteCategory* live = store && !(category->getFlag() & ZCATEGORY_ROOT)
                              ? store->loadCategory(category->getUid(), false)
                              : nullptr;
    if (live && live != category) {
        live->setName(category->getName());
        const QString styles = category->getStyleValues();
        live->setStyleValues(styles.isEmpty() ? QStringLiteral("{}") : styles);
    }
    // Sent last, when both the row's object and the store's current one hold the new value, so
    // that listeners reading either see the same.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ZNoteCatalogTreeModel::flags(const QModelIndex& index) const
{
    ZNoteCategory* category = categoryOf(index);
    if (!category)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // With drag and drop locked, rows can still be selected and renamed. Otherwise a root takes
    // drops but cannot be dragged itself.
    if (m_lockDnd)
        return f;
    if (category->getFlag() & ZCATEGORY_ROOT)
        return f | Qt::ItemIsDropEnabled;
    return f | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// Row and count are ignored: each call adds one category at the top of the parent. The invalid
// parent and virtual categories are refused, so top-level rows come from addSuperVirtualRow()
// instead.
bool ZNoteCatalogTreeModel::insertRows(int, int, const QModelIndex& parent)
{
    ZNoteCategory* parentCategory = categoryOf(parent);
    if (!parentCategory || (parentCategory->getFlag() & ZCATEGORY_VIRTUAL))
        return false;
    ZNoteStore* store = parentCategory->getStore();
    if (!store)
        return false;
    // The existing children must be loaded first; a lazy fetch later on would change the list
    // outside the announced insertion.
    ensureChildren(parentCategory);
    auto* category = new ZNoteCategory;
    category->setName(tr("New category"));
    category->setStore(store);
    category->setParentUid(parentCategory->getUid());
    category->setFlag(0);
    beginInsertRows(parent, 0, 0);
    const bool ok = store->insertCategory(category, parentCategory);
    if (ok)
        parentCategory->addChild(category, -1);
    endInsertRows();
    if (!ok) {
        ZLOG_WARN() << "insert category failed under" << parentCategory->getUid();
        delete category;
        // endInsertRows() has already moved the persistent indexes below this parent down by one
        // although no row was added; resync() puts an index moved from row 2 to 3 back on row 2.
        resync();
        return false;
    }
    resyncIfNeeded(parentCategory);
    return true;
}

// The count is ignored and one row is removed per call. Unlike in insertRows(), an invalid parent
// is accepted and means m_root.
bool ZNoteCatalogTreeModel::removeRows(int row, int, const QModelIndex& parent)
{
    ZNoteCategory* parentCategory = parent.isValid() ? categoryOf(parent) : m_root;
    if (!parentCategory)
        return false;
    ZNoteCategory* child = parentCategory->getChild(uint(row));
    if (!child)
        return false;
    ZNoteStore* store = child->getStore();
    if (!store)
        return false;
    bool ok;
    // Removing a link row deletes only the relation between parent and child; any other row has
    // its category deleted.
    if (child->getFlag() == ZCATEGORY_LINK)
        ok = store->deleteRelation(parentCategory->getUid(), child->getUid());
    else
        ok = store->deleteCategory(child);
    if (!ok)
        return false;
    // The store may already have taken the row out of its parent's list.
    const int at = parentCategory->getChildList().indexOf(child);
    if (at >= 0) {
        beginRemoveRows(parent, at, at);
        parentCategory->removeChild(child);
        endRemoveRows();
    } else {
        // The list is already shorter here, so a removal can no longer be announced before it
        // happens. A layout change is sent instead, and indexes of the lost row become invalid.
        resync();
    }
    return true;
}

// Adds a top-level row at the end. A category without a store is shown without being written. When
// the store refuses, the category is deleted here and the caller must drop its pointer; on the
// earlier return for a missing m_root it is left untouched.
bool ZNoteCatalogTreeModel::addSuperVirtualRow(ZNoteCategory* category)
{
    if (!category || !m_root)
        return false;
    ZNoteStore* store = category->getStore();
    if (store && !store->insertCategory(category, nullptr)) {
        ZWriteFailure::tell(nullptr, tr("New Category"), tr("The category could not be added."));
        delete category;
        return false;
    }
    // Counted after the store call, since that may change the child list; the announced row has to
    // fit the list as it is now.
    const int at = m_root->childCount();
    beginInsertRows(QModelIndex(), at, at);
    category->setParentCategory(m_root);
    m_root->addChild(category, 0);
    // Marked as fetched, so expanding the new row does not trigger a lazy fetch; reloadChildren()
    // can still load its children.
    m_fetched.insert(category);
    endInsertRows();
    resyncIfNeeded(m_root);
    return true;
}

bool ZNoteCatalogTreeModel::addOneVirtualRow(const QModelIndex& parent, ZNoteCategory* category)
{
    ZNoteCategory* parentCategory = categoryOf(parent);
    if (!category || !parentCategory)
        return false;
    ensureChildren(parentCategory);
    ZNoteStore* store = category->getStore();
    if (store && !store->insertCategory(category, parentCategory)) {
        ZWriteFailure::tell(nullptr, tr("New Category"), tr("The category could not be added."));
        delete category;
        // The store may have reloaded the parent's child list already.
        resync();
        return false;
    }
    // Announced as row 0 together with -1 for addChild(), while addSuperVirtualRow() pairs the
    // last row with 0. Row and position must be changed together.
    beginInsertRows(parent, 0, 0);
    category->setParentCategory(parentCategory);
    parentCategory->addChild(category, -1, true);
    m_fetched.insert(category);
    endInsertRows();
    resyncIfNeeded(parentCategory);
    return true;
}

// The category passed in must be an object made for this row alone: it is flagged as a link here,
// and deleted when the store refuses the relation.
bool ZNoteCatalogTreeModel::addOneVirtualLink(const QModelIndex& parent, ZNoteCategory* category)
{
    ZNoteCategory* parentCategory = categoryOf(parent);
    if (!category || !parentCategory)
        return false;
    ensureChildren(parentCategory);
    ZNoteStore* store = parentCategory->getStore();
    if (store && !store->insertRelation(parentCategory->getUid(), category->getUid(), 1)) {
        ZWriteFailure::tell(nullptr, tr("Link"),
                            tr("\"%1\" could not be linked into \"%2\".")
                                .arg(category->getName(), parentCategory->getName()));
        delete category;
        return false;
    }
    beginInsertRows(parent, 0, 0);
    // removeRows() reads this flag later to tell a link from a real category.
    category->setFlag(ZCATEGORY_LINK);
    category->setParentCategory(parentCategory);
    parentCategory->addChild(category, -1, true);
    m_fetched.insert(category);
    endInsertRows();
    resyncIfNeeded(parentCategory);
    return true;
}

// The store reloads a parent's child list when it adds a category below it;
// when that list differs from what was announced, the rows are laid out again
// with every persistent index following its category.
void ZNoteCatalogTreeModel::resyncIfNeeded(ZNoteCategory* parentCategory)
{
    Q_UNUSED(parentCategory);
    // Every persistent index of the model is checked, not just those below the given parent. One
    // mismatch is enough: an index at row 0 whose parent now has another category there leads to a
    // full resync().
    bool consistent = true;
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& idx : persistent) {
        ZNoteCategory* category = categoryOf(idx);
        ZNoteCategory* parent = category ? category->getParentCategory() : nullptr;
        if (category && (!parent || parent->getChild(uint(idx.row())) != category)) {
            consistent = false;
            break;
        }
    }
    if (!consistent)
        resync();
}

void ZNoteCatalogTreeModel::resync()
{
    // The order matters: views store their persistent indexes on the first signal, so remapping
    // has to come after it and before layoutChanged().
    emit layoutAboutToBeChanged();
    remapPersistent();
    emit layoutChanged();
}

void ZNoteCatalogTreeModel::remapPersistent()
{
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex& idx : persistent) {
        ZNoteCategory* category = categoryOf(idx);
        ZNoteCategory* parent = category ? category->getParentCategory() : nullptr;
        const int row = parent ? parent->getChildList().indexOf(category) : -1;
        // A category now fourth in its parent's list gets row 3. One without a parent, or no
        // longer in the list, gets an invalid index, which drops it from selections and expanded
        // rows.
        changePersistentIndex(idx, row >= 0 ? createIndex(row, 0, category) : QModelIndex());
    }
}

QModelIndexList ZNoteCatalogTreeModel::findMatchItemRecur(QModelIndex start, int role, const QVariant& value)
{
    // A pointer names one row exactly; comparing it as text would match any.
    if (ZNoteCategory* wanted = zExactPointer<ZNoteCategory>(value)) {
        const QModelIndex hit = findPointer(QModelIndex(), wanted);
        return hit.isValid() ? QModelIndexList{hit} : QModelIndexList();
    }
    // One hit is enough. The level of start is searched first, from start to its end and then
    // around from the top, for text beginning with the value.
    QModelIndexList found = match(start, role, value, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    if (!found.isEmpty() || !start.isValid())
        return found;
    // Then below every row of this level, so that rows of every store and
    // not only of the first one are reached.
    const QModelIndex parentIndex = start.parent();
    const int siblings = rowCount(parentIndex);
    for (int r = 0; r < siblings; ++r) {
        // Begins at the start row and wraps: from row 2 of 4 the order is 2, 3, 0, 1. The
        // rowCount() call below loads children not yet fetched, so a search without a hit loads
        // the tree as it goes.
        const QModelIndex sibling = index((start.row() + r) % siblings, 0, parentIndex);
        if (rowCount(sibling) == 0)
            continue;
        found = findMatchItemRecur(index(0, 0, sibling), role, value);
        if (!found.isEmpty())
            return found;
    }
    return found;
}

// Compares a whole level before descending, then takes each subtree in turn. Here too rowCount()
// fetches missing children, so looking for a category that is not in the tree visits every row.
QModelIndex ZNoteCatalogTreeModel::findPointer(const QModelIndex& parent, ZNoteCategory* category)
{
    const int rows = rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex idx = index(r, 0, parent);
        if (categoryOf(idx) == category)
            return idx;
    }
    for (int r = 0; r < rows; ++r) {
        const QModelIndex hit = findPointer(index(r, 0, parent), category);
        if (hit.isValid())
            return hit;
    }
    return QModelIndex();
}
