#ifndef ZMENUVIEW_H
#define ZMENUVIEW_H

#include "tolvarnotewidget_global.h"

#include <QList>
#include <QMap>
#include <QMenu>
#include <QModelIndex>

class QAbstractItemModel;

// A menu whose entries come from an item model: every time a menu of the
// tree opens while empty it is filled from the model's rows (text, icon,
// enabled and check state, tips), and every time it closes its entries are
// scheduled for deletion, so the next opening shows the model as it is then.
// Choosing or highlighting an entry is reported as the entry's model index.
// With the tree flag a row that has children becomes a sub-menu, filled
// when it opens.
class TOLVARNOTEWIDGET_EXPORT ZMenuView : public QMenu
{
    Q_OBJECT
public:
    ZMenuView(const QString& title, QWidget* parent = nullptr);
    ~ZMenuView() override;

    // Takes effect at the next filling; the model is not owned.
    void setModel(QAbstractItemModel* model, bool tree);
    // Positions, counting entries from 1, after which a separator follows.
    void setSeparators(QList<int> positions);
    // The index a leaf entry stands for; the invalid index for any other action.
    QModelIndex indexForAction(QAction* action) const;

signals:
    void hovered(const QModelIndex& index);
    void triggered(const QModelIndex& index);

public slots:
    void showMenu();
    void hideMenu();
    void menuDestroyed(QMenu* menu);
    void actionDestroyed(QAction* action);
    void hovered();
    void triggered();

private:
    void addEntry(QMenu* menu, const QModelIndex& index, int row);

    QAbstractItemModel* m_model = nullptr;
    bool m_tree = false;
    QList<int> m_separators;
    QMap<QMenu*, QModelIndex> m_menuIndexes;
    QMap<QAction*, QModelIndex> m_actionIndexes;
    // Receives the destruction of entries and sub-menus. A menu cuts every
    // connection from an action to itself when the action leaves it, which
    // happens before the action's destroyed(); this receiver is not cut, and
    // it goes before the maps when the menu is destroyed.
    QObject m_tracker;
};

#endif
