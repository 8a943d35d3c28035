#ifndef ZMOVEABLETITLE_H
#define ZMOVEABLETITLE_H

#include "tolvarnotewidget_global.h"

#include <QLabel>
#include <QPoint>

// A label that reports drags (as the delta from the press point) and double
// clicks, so that a frameless window can be moved by it. With system move on,
// a press on the title of a top-level window hands the move to the window
// manager, as its own title bar would; drags are reported only where there
// is none to take it.
class TOLVARNOTEWIDGET_EXPORT ZMoveableTitle : public QLabel
{
    Q_OBJECT
public:
    explicit ZMoveableTitle(QWidget* parent = nullptr);
    ~ZMoveableTitle() override;

    void setSystemMove(bool on) { m_systemMove = on; }
    bool isSystemMove() const { return m_systemMove; }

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
    bool m_systemMove = false;
    QPoint m_pressPos;
};

#endif
