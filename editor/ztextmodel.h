#ifndef ZTEXTMODEL_H
#define ZTEXTMODEL_H

#include "tolvareditor_global.h"

#include <QAbstractTableModel>
#include <QStringList>

// A flat list of strings laid out row by row in a set number of columns:
// entry n sits at row n / columns, column n % columns. There is always one
// row more than the full rows need; cells past the last entry are empty and
// cannot be selected.
class TOLVAREDITOR_EXPORT ZTextModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTextModel(QObject* parent = nullptr);

    // Replaces the entries; call it before the model is given to a view.
    void setIconList(const QStringList& list);
    QStringList iconList() const { return m_iconList; }
    // At least 1.
    void setColumnNum(int columns);
    int getColumnNum() const { return m_columnNum; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // Position of the index in the list, or -1 for a cell past the end.
    int entryOf(const QModelIndex& index) const;

    QStringList m_iconList;
    int m_columnNum = 6;
};

#endif
