#ifndef ZICONTABLEMODEL_H
#define ZICONTABLEMODEL_H

#include "tolvarnotewidget_global.h"

#include <QAbstractTableModel>
#include <QStringList>

// Four pictures per row, each with its icon, its file name as text and its
// path under Qt::UserRole. Cells are enabled but not selectable.
class TOLVARNOTEWIDGET_EXPORT ZIconTableModel : public QAbstractTableModel
{
public:
    explicit ZIconTableModel(QObject* parent = nullptr);

    void setItemList(const QStringList& items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList m_items;
};

#endif
