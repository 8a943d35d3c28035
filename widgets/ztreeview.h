#ifndef ZTREEVIEW_H
#define ZTREEVIEW_H

#include "tolvarnotewidget_global.h"

#include <QTimer>
#include <QTreeView>

// A tree view that reports clicks, double clicks, mouse moves, keys and wheel
// turns as signals. Releases and wheel turns are also handled by the view;
// double clicks, moves and keys are left to the owner.
class TOLVARNOTEWIDGET_EXPORT ZTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZTreeView(QWidget* parent = nullptr);

signals:
    void mouseSingleClicked();
    void mouseDoubleClicked(QMouseEvent* event);
    void keyPressed(QKeyEvent* event);
    void moveEvent(QMouseEvent* event);
    void moveWheelEvent(QWheelEvent* event);

public slots:
    void onTimeOut();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QTimer m_timer;
};

#endif
