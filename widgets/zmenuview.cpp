/*
 * Fills menus from an item model as they open and empties them after they close. showMenu() and
 * hideMenu() serve the root menu and every sub-menu, finding the one concerned through sender(),
 * so they work only as slots of a menu's signal. m_menuIndexes gives the parent index whose rows
 * fill a menu, and m_actionIndexes gives the index that a leaf entry reports through hovered() or
 * triggered(). Both maps are keyed by raw pointers, so sub-menus and leaf entries are taken out of
 * them when they are destroyed.
 */
#include "zmenuview.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QIcon>

ZMenuView::ZMenuView(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    // The invalid index stands for the model's top level.
    m_menuIndexes.insert(this, QModelIndex());
    connect(this, &QMenu::aboutToShow, this, &ZMenuView::showMenu);
    connect(this, &QMenu::aboutToHide, this, &ZMenuView::hideMenu);
}

ZMenuView::~ZMenuView() = default;

void ZMenuView::setModel(QAbstractItemModel* model, bool tree)
{
    m_model = model;
    m_tree = tree;
}

void ZMenuView::setSeparators(QList<int> positions)
{
    m_separators = positions;
}

QModelIndex ZMenuView::indexForAction(QAction* action) const
{
    return m_actionIndexes.value(action);
}

void ZMenuView::showMenu()
{
    QMenu* menu = qobject_cast<QMenu*>(sender());
    if (m_model)
        m_model->sort(0, Qt::AscendingOrder);
    if (!m_model || !menu || !menu->isEmpty())
        return;

    const QModelIndex parent = m_menuIndexes.value(menu);
    const int rows = m_model->rowCount(parent);
    for (int r = 0; r < rows; ++r)
        addEntry(menu, m_model->index(r, 0, parent), r);
}

void ZMenuView::addEntry(QMenu* menu, const QModelIndex& index, int row)
{
    const QString text = index.model() ? index.data(Qt::DisplayRole).toString() : QString();

    QAction* entry = nullptr;
    if (m_tree && index.model()) {
        // Fetched first, so that hasChildren() can judge by the rows a lazily loading model has
        // just added.
        if (m_model->canFetchMore(index))
            m_model->fetchMore(index);
        if (m_model->hasChildren(index)) {
            QMenu* sub = menu->addMenu(text);
            entry = sub->menuAction();
            m_menuIndexes.insert(sub, index);
            connect(sub, &QObject::destroyed, &m_tracker, [this, sub] { menuDestroyed(sub); });
            connect(sub, &QMenu::aboutToShow, this, &ZMenuView::showMenu);
            connect(sub, &QMenu::aboutToHide, this, &ZMenuView::hideMenu);
        }
    }
    // Only leaf entries get into m_actionIndexes; hovering over a sub-menu's own action finds no
    // index and emits nothing.
    if (!entry) {
        entry = menu->addAction(text);
        m_actionIndexes.insert(entry, index);
        connect(entry, &QObject::destroyed, &m_tracker, [this, entry] { actionDestroyed(entry); });
    }

    // Rows count from 0 and positions from 1: position 2 puts the separator after row 1.
    if (m_separators.contains(row + 1))
        menu->addSeparator();

    const Qt::ItemFlags flags = index.model() ? index.flags() : Qt::ItemFlags();
    entry->setEnabled(flags.testFlag(Qt::ItemIsEnabled));
    if (flags.testFlag(Qt::ItemIsUserCheckable)) {
        entry->setCheckable(true);
        entry->setChecked(index.data(Qt::CheckStateRole).toInt() == Qt::Checked);
    }

    if (index.model()) {
        const QVariant icon = index.data(Qt::DecorationRole);
        // Only a QIcon is used; a pixmap or colour under this role is passed over.
        if (icon.userType() == QMetaType::QIcon)
            entry->setIcon(icon.value<QIcon>());
        const QVariant tip = index.data(Qt::ToolTipRole);
        if (tip.isValid())
            entry->setToolTip(tip.toString());
        const QVariant whatsThis = index.data(Qt::WhatsThisRole);
        if (whatsThis.isValid())
            entry->setWhatsThis(whatsThis.toString());
        const QVariant status = index.data(Qt::StatusTipRole);
        if (status.isValid())
            entry->setStatusTip(status.toString());
    }

    // QOverload<> picks the slot without arguments, not the signal of the same name that carries
    // an index.
    connect(entry, &QAction::triggered, this, QOverload<>::of(&ZMenuView::triggered));
    connect(entry, &QAction::hovered, this, QOverload<>::of(&ZMenuView::hovered));
}

void ZMenuView::hideMenu()
{
    QMenu* menu = qobject_cast<QMenu*>(sender());
    if (!menu)
        return;
    const QList<QAction*> entries = menu->actions();
    // QMenu hides before it triggers the chosen action, so the entry and its index must outlive
    // this call; deleteLater() holds the deletion back until the event loop runs again.
    for (QAction* action : entries)
        action->deleteLater();
}

// A destroyed menu or action is down to its QObject part: the pointer
// kept when it was made is only a key here, never cast or used.
void ZMenuView::menuDestroyed(QMenu* menu)
{
    m_menuIndexes.remove(menu);
}

void ZMenuView::actionDestroyed(QAction* action)
{
    m_actionIndexes.remove(action);
}

void ZMenuView::hovered()
{
    QAction* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const auto it = m_actionIndexes.constFind(action);
    if (it != m_actionIndexes.constEnd() && it->isValid())
        emit hovered(*it);
}

void ZMenuView::triggered()
{
    QAction* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const auto it = m_actionIndexes.constFind(action);
    if (it != m_actionIndexes.constEnd() && it->isValid())
        emit triggered(*it);
}
