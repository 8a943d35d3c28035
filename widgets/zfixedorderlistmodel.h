#ifndef ZFIXEDORDERLISTMODEL_H
#define ZFIXEDORDERLISTMODEL_H

#include "tolvarnotewidget_global.h"

#include <QStringListModel>

// A string list that keeps its order: menus over item models sort their
// model before they open, and some lists (script globals) have an order of
// their own.
class TOLVARNOTEWIDGET_EXPORT ZFixedOrderListModel : public QStringListModel
{
    Q_OBJECT
public:
    explicit ZFixedOrderListModel(const QStringList& strings, QObject* parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
};

#endif
