#ifndef ZTABLEVIEW_H
#define ZTABLEVIEW_H

#include "tolvarnotewidget_global.h"

#include <QTableView>

// A table view that reports current-cell changes and double clicks as
// signals; the view's own handling of both events does not run.
class TOLVARNOTEWIDGET_EXPORT ZTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ZTableView(QWidget* parent = nullptr);

signals:
    void onTableCurChanged(const QModelIndex& current, const QModelIndex& previous);
    void onMouseDoubleClicked(QMouseEvent* event);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

#endif
