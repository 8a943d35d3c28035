#ifndef ZTHUMBNAILMODEL_H
#define ZTHUMBNAILMODEL_H

#include "tolvarnotewidget_global.h"

#include <QAbstractTableModel>
#include <QStringList>

// A flat list of strings (picture paths or colour names) laid out row by row
// over a fixed number of columns. Each cell hands its string to the view under
// Qt::UserRole; the delegates draw everything. There is always one row more
// than the full rows. Changing the list emits no model signal: callers set the
// model on their view again afterwards.
class TOLVARNOTEWIDGET_EXPORT ZThumbnailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZThumbnailModel(QObject* parent = nullptr);

    void setIconList(QStringList& list);
    QStringList iconList() const { return m_items; }
    void setColumnNum(int columns);
    int getColumnNum() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list position of a cell of a grid laid out row by row, or -1 for an
    // invalid cell or one past the end of the list.
    static int cellItem(const QModelIndex& index, int columns, int count);

private:

    QStringList m_items;
    int m_columns = 6;
};

#endif
