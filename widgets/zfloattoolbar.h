/*
 * Declares a frame that drags itself and tells others of each step and of double clicks, which it
 * leaves to them to act on.
 */
#ifndef ZFLOATTOOLBAR_H
#define ZFLOATTOOLBAR_H

#include "tolvarnotewidget_global.h"

#include <QFrame>
#include <QPoint>

// A frameless, always-on-top strip that moves itself when dragged.
class TOLVARNOTEWIDGET_EXPORT ZFloatToolBar : public QFrame
{
    Q_OBJECT
public:
    explicit ZFloatToolBar(QWidget* parent = nullptr);
    ~ZFloatToolBar() override;

signals:
    // Emitted before the strip moves; delta is the step still to be made, not the distance since
    // the press.
    void moveReq(const QPoint& delta);
    void doubleClickReq();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    // In the strip's own coordinates.
    QPoint m_pressPos;
};

#endif
