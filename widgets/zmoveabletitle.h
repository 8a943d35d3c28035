#ifndef ZMOVEABLETITLE_H
#define ZMOVEABLETITLE_H

#include "tolvarnotewidget_global.h"

#include <QLabel>
#include <QPoint>

// A label that reports drags (as the delta from the press point) and double
// clicks, so that a frameless window can be moved by it.
class TOLVARNOTEWIDGET_EXPORT ZMoveableTitle : public QLabel
{
    Q_OBJECT
public:
    explicit ZMoveableTitle(QWidget* parent = nullptr);
    ~ZMoveableTitle() override;

signals:
    void moveReq(const QPoint& delta);
    void doubleClickReq();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    QPoint m_pressPos;
};

#endif
