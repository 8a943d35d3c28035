#ifndef ZTHUMBNAILGRID_H
#define ZTHUMBNAILGRID_H

#include "tolvarnotewidget_global.h"

class QAbstractItemDelegate;
class ZTableView;
class ZThumbnailModel;

// Sets a table view up as a grid of square tiles: no grid lines, single
// selection, no headers, the model and delegate, and every column and row
// `cellSize` pixels.
TOLVARNOTEWIDGET_EXPORT void zSetupThumbnailGrid(ZTableView* view, ZThumbnailModel* model,
                                                 QAbstractItemDelegate* delegate, int cellSize,
                                                 int minimumHeight);
// Sets the model on the view again (the way the grid re-reads its list) and
// sizes the columns.
TOLVARNOTEWIDGET_EXPORT void zRefreshThumbnailGrid(ZTableView* view, ZThumbnailModel* model,
                                                   int cellSize);

#endif
