/*
 * Replaces sorting with an empty operation, so rows stay in the order of the given strings whoever
 * calls sort.
 */
#include "zfixedorderlistmodel.h"

ZFixedOrderListModel::ZFixedOrderListModel(const QStringList& strings, QObject* parent)
    : QStringListModel(strings, parent)
{
}

void ZFixedOrderListModel::sort(int column, Qt::SortOrder order)
{
    Q_UNUSED(column);
    Q_UNUSED(order);
}
