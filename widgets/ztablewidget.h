#ifndef ZTABLEWIDGET_H
#define ZTABLEWIDGET_H

#include "tolvarnotewidget_global.h"

#include <QTableWidget>

// A table widget that hands every key press to its owner.
class TOLVARNOTEWIDGET_EXPORT ZTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit ZTableWidget(QWidget* parent = nullptr);

signals:
    void keyPressed(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

#endif
