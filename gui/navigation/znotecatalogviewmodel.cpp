/*
 * Presents the super category's descendants as a one-column, read-through tree. Each index carries
 * its category pointer, so index, parent and rowCount navigate by asking the categories themselves
 * and the model keeps no rows of its own. setNoteStore has to run before there is anything to
 * show.
 */
#include "znotecatalogviewmodel.h"

#include "zcategoryicon.h"
#include "zitemroles.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"

ZNoteCatalogViewModel::ZNoteCatalogViewModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void ZNoteCatalogViewModel::setNoteStore(ZNoteStore* store)
{
    beginResetModel();
    m_store = store;
    // The root is the shared super category, whichever store is given; the store itself is just
    // remembered. The reset around both makes views drop indexes that hold old pointers.
    m_root = ZNoteStore::getSuperCategory();
    endResetModel();
}

ZNoteCategory* ZNoteCatalogViewModel::categoryOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ZNoteCategory*>(index.internalPointer()) : nullptr;
}

QModelIndex ZNoteCatalogViewModel::index(int row, int column, const QModelIndex& parent) const
{
    // Negative rows must be turned away before the cast below: -1 as a 32-bit uint would be
    // 4294967295.
    if (row < 0 || column != 0)
        return QModelIndex();
    ZNoteCategory* category = parent.isValid() ? categoryOf(parent) : m_root;
    ZNoteCategory* child = category ? category->getChild(uint(row)) : nullptr;
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex ZNoteCatalogViewModel::parent(const QModelIndex& index) const
{
    ZNoteCategory* category = categoryOf(index);
    ZNoteCategory* parentCategory = category ? category->getParentCategory() : nullptr;
    // The root is invisible, so its children report no parent; this has to agree with index(),
    // which reads an invalid parent as m_root.
    if (!parentCategory || parentCategory == m_root)
        return QModelIndex();
    return createIndex(parentCategory->row(), 0, parentCategory);
}

int ZNoteCatalogViewModel::rowCount(const QModelIndex& parent) const
{
    // Children hang under column 0 alone, as Qt's tree models expect.
    if (parent.column() > 0)
        return 0;
    ZNoteCategory* category = parent.isValid() ? categoryOf(parent) : m_root;
    return category ? category->childCount() : 0;
}

int ZNoteCatalogViewModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ZNoteCatalogViewModel::data(const QModelIndex& index, int role) const
{
    ZNoteCategory* category = categoryOf(index);
    if (!category)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        QString style = category->getStyle(QStringLiteral("category_display_style"));
        // Without a style the bare placeholder is used, so that arg() still has a place for the
        // name.
        if (style.isEmpty())
            style = QStringLiteral("%1");
        ZNoteStore* store = category->getStore();
        // A store's root category shows the session's name for the store instead of its own.
        const QString name = store && store->getRootCategory() == category
                                 ? ZNoteSession::getInstance()->shownStoreName(store)
                                 : category->getName();
        // The label is rich text, so the name is escaped; an ampersand or angle bracket in it
        // appears as typed.
        return style.arg(name.toHtmlEscaped());
    }
    case Qt::DecorationRole:
        return zCategoryIcon(category);
    case Qt::EditRole:
        // The plain name, with neither style nor escaping.
        return category->getName();
    case ZItemRole:
        return QVariant::fromValue(category);
    default:
        return QVariant();
    }
}

QVariant ZNoteCatalogViewModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("root");
    return QVariant();
}

Qt::ItemFlags ZNoteCatalogViewModel::flags(const QModelIndex& index) const
{
    // The invalid index gets no flags, so the empty area below the rows takes no drop.
    if (!categoryOf(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
        | Qt::ItemIsDropEnabled;
}
