/*
 * Prepares a table view for thumbnails once and then fills it through the same refresh that
 * callers use after changing the model's list.
 */
#include "zthumbnailgrid.h"

#include "zthumbnailmodel.h"
#include "ztableview.h"

#include <QHeaderView>

void zSetupThumbnailGrid(ZTableView* view, ZThumbnailModel* model, QAbstractItemDelegate* delegate,
                         int cellSize, int minimumHeight)
{
    view->setItemDelegate(delegate);
    view->setGridStyle(Qt::NoPen);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(cellSize);
    view->horizontalHeader()->setMinimumSectionSize(1);
    view->setMinimumHeight(minimumHeight);
    zRefreshThumbnailGrid(view, model, cellSize);
}

void zRefreshThumbnailGrid(ZTableView* view, ZThumbnailModel* model, int cellSize)
{
    // A Qt item view ignores a model it already has, so null goes in between to make it start
    // over. The widths follow the model because the columns exist only then.
    view->setModel(nullptr);
    view->setModel(model);
    for (int i = 0; i < model->getColumnNum(); ++i)
        view->setColumnWidth(i, cellSize);
}
