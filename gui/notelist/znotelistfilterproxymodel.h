#ifndef ZNOTELISTFILTERPROXYMODEL_H
#define ZNOTELISTFILTERPROXYMODEL_H

#include "tolvarnotegui_global.h"

#include <QSortFilterProxyModel>

// Sits between the note grid model and its view; the note list sets its
// filter role and pattern. Filters whole grid rows by their first cell.
class TOLVARNOTEGUI_EXPORT ZNoteListFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ZNoteListFilterProxyModel(QObject* parent = nullptr);
};

#endif
