/*
 * Builds a proxy that keeps QSortFilterProxyModel's stock filtering and sorting, overriding
 * nothing.
 */
#include "znotelistfilterproxymodel.h"

ZNoteListFilterProxyModel::ZNoteListFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}
