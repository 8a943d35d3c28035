#ifndef ZSCROLLBTN_H
#define ZSCROLLBTN_H

#include "tolvarnotewidget_global.h"

#include <QToolButton>

// A button that reports drags: while pressed, every mouse move emits the
// distance travelled since the press. It never emits clicked().
class TOLVARNOTEWIDGET_EXPORT ZScrollBtn : public QToolButton
{
    Q_OBJECT
public:
    explicit ZScrollBtn(QWidget* parent = nullptr);

signals:
    void moveReq(const QPoint& delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    int m_pressX = 0;
    int m_pressY = 0;
};

#endif
