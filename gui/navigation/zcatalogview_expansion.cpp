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
}

void ZCatalogView::onWinCloseEvent()
{
    QStringList expanded;
    // The tree keeps its expanded rows as persistent indexes, so also a row
    // below a collapsed parent is visited.
    const QModelIndexList indexes = m_model->getPersistentIndexList();
    for (const QModelIndex& index : indexes) {
        if (!m_tree->isExpanded(index))
            continue;
        ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
        // A category behind a password starts closed at the next run.
        if (category && !category->getPasswd().isEmpty())
            continue;
        expanded << index.data(ZUidRole).toString();
    }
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
        applyTreeViewExpandState_sub(expanded, m_tree, m_model, m_model->index(0, 0));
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
