#include "zcatalogview.h"

#include "zappsettings.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztreeview.h"

#include <QSet>
#include <QSettings>

// Which categories were expanded and which one was current, kept in
// Settings.ini (group "CatalogTreeView") from one run to the next.

namespace {
const char kGroup[] = "CatalogTreeView";
const char kExpanded[] = "ExpandedItems";
const char kLast[] = "LastItem";
// Deeper than any tree a user builds; a parent chain that goes on is cut.
const int kMaxCategoryDepth = 1000;
}

QStringList ZCatalogView::expandedIds(bool withLocked) const
{
    QStringList expanded;
    // The tree keeps its expanded rows as persistent indexes, so also a row
    // below a collapsed parent is visited.
    const QModelIndexList indexes = m_model->getPersistentIndexList();
    for (const QModelIndex& index : indexes) {
        if (!m_tree->isExpanded(index))
            continue;
        ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
        if (!withLocked && category && !category->getPasswd().isEmpty())
            continue;
        expanded << index.data(ZUidRole).toString();
    }
    return expanded;
}

void ZCatalogView::expandIds(QStringList ids)
{
    if (ids.isEmpty())
        return;
    // Laying the tree out asks every row it shows whether it has children,
    // which loads them: the first time, one query per row. The stores read
    // their child lists in one go for the whole walk.
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        store->beginChildPrefetch();
    applyTreeViewExpandState_sub(ids, m_tree, m_model, m_model->index(0, 0));
    m_tree->layoutNow();
    for (ZNoteStore* store : stores)
        store->endChildPrefetch();
}

namespace {

// How a row is found again: by its uid; the trash, which its store makes
// under a new uid each time it reads its categories, as the trash.
QString catalogRowKey(ZNoteCategory* category)
{
    return category->getFlag() & ZCATEGORY_TRASH ? QStringLiteral("\ntrash") : category->getUid();
}

} // namespace

QStringList ZCatalogView::uidPath(const QModelIndex& index) const
{
    // A store that made its categories anew left the old ones out of their
    // parents' lists: their parents are followed, not the model's rows.
    QStringList path;
    ZNoteCategory* top = m_model->rootCategory();
    ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
    for (int depth = 0; category && category != top && depth < kMaxCategoryDepth; ++depth) {
        path.prepend(catalogRowKey(category));
        category = category->getParentCategory();
    }
    return path;
}

QModelIndex ZCatalogView::indexOfPath(const QStringList& path) const
{
    QModelIndex found;
    for (const QString& uid : path) {
        const QModelIndex parent = found;
        found = QModelIndex();
        const int rows = m_model->rowCount(parent);
        for (int row = 0; row < rows && !found.isValid(); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            ZNoteCategory* category = m_model->categoryOf(index);
            if (category && catalogRowKey(category) == uid)
                found = index;
        }
        if (!found.isValid())
            return QModelIndex();
    }
    return found;
}

void ZCatalogView::onWinCloseEvent()
{
    // A category behind a password starts closed at the next run.
    const QStringList expanded = expandedIds(false);
    const QVariant last = currentIndex().data(ZUidRole);

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    if (!expanded.isEmpty())
        settings.setValue(QLatin1String(kExpanded), expanded);
    if (last.isValid())
        settings.setValue(QLatin1String(kLast), last.toString());
    settings.endGroup();
}

void ZCatalogView::loadTreeViewExpandState()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(kGroup));
    QStringList expanded = settings.value(QLatin1String(kExpanded)).toStringList();
    QString last = settings.value(QLatin1String(kLast)).toString();
    settings.endGroup();

    m_tree->setUpdatesEnabled(false);
    if (expanded.isEmpty())
        m_tree->expandToDepth(0);
    else
        expandIds(expanded);
    m_tree->setUpdatesEnabled(true);

    if (last.isEmpty()) {
        ZNoteStore* store = ZNoteSession::getInstance()->defaultStore;
        ZNoteCategory* root = store ? store->getRootCategory() : nullptr;
        if (root)
            last = root->getUid();
    }
    if (last.isEmpty())
        return;
    const QModelIndex found = findItemById(last);
    if (!found.isValid())
        return;
    m_tree->selectionModel()->setCurrentIndex(found, QItemSelectionModel::Select);
    m_tree->scrollTo(found);
    onCategorylistPressed(found);
}

// Walks down from the siblings of start once: a row whose id was saved is
// expanded and its children are visited in turn, so every row is looked at
// at most once and only below rows that were open.
void ZCatalogView::applyTreeViewExpandState_sub(QStringList& list, QTreeView* tree, QAbstractItemModel* model,
                                                QModelIndex start)
{
    if (!tree || !model || !start.isValid())
        return;
    const QSet<QString> ids(list.cbegin(), list.cend());
    if (auto* ours = qobject_cast<ZTreeView*>(tree))
        ours->deferLayout();
    QList<QModelIndex> parents {start.parent()};
    while (!parents.isEmpty()) {
        const QModelIndex parent = parents.takeLast();
        const int rows = model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (!ids.contains(index.data(ZUidRole).toString()))
                continue;
            tree->expand(index);
            parents.append(index);
        }
    }
}
