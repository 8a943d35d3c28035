#ifndef ZMENUMODELROW_H
#define ZMENUMODELROW_H

#include <QIcon>
#include <QModelIndex>

// The checks every menu list model makes before it answers data(): an index
// of a model, with no negative row or column and a row below the row count.
inline bool zMenuModelRow(const QModelIndex& index, int rowCount)
{
    return index.row() >= 0 && index.column() >= 0 && index.model() && index.row() < rowCount;
}

// The icon of an element that has none to give.
inline QIcon zMenuFallbackIcon()
{
    return QIcon(QStringLiteral(":/tolvarnote.png"));
}

#endif
