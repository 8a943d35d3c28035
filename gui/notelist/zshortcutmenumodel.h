#ifndef ZSHORTCUTMENUMODEL_H
#define ZSHORTCUTMENUMODEL_H

#include "tolvarnotegui_global.h"
#include "zmenuview.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

class ZStat;
class ZThing;

// The most used or recently used categories, tags or notes of every open
// store, for one of the store's statistics lists (0 to 5): up to ten
// records per store, a separator after each store's block. The records
// belong to their stores; the list is rebuilt by sort(), which the menu
// calls each time it opens.
class TOLVARNOTEGUI_EXPORT ZShortcutMenuModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZShortcutMenuModel(QObject* parent = nullptr);

    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    // The menu that shows the model; it gets the separators.
    void setMenu(ZMenuView* menu) { m_menu = menu; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The thing a record names, loaded from its store; null when gone.
    ZThing* thingOf(ZStat* stat) const;

    int m_type = 0;
    QList<ZStat*> m_stats;
    QPointer<ZMenuView> m_menu;
};

#endif
