#ifndef ZREGIONSELECT_H
#define ZREGIONSELECT_H

#include "tolvareditor_global.h"

#include <QDialog>
#include <QPixmap>
#include <QRect>

// A frozen picture of the whole desktop, veiled, on which the user drags
// the rectangle to take: the rectangle shows the screen unveiled, with its
// size and a magnifier at the pointer. A double click or a key accepts (the
// whole desktop when nothing was dragged), Escape cancels.
class TOLVAREDITOR_EXPORT ZRegionSelect : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZRegionSelect(QWidget* parent = nullptr);

    // The desktop picture cut to the selection; all of it before a drag.
    QPixmap selectedPixmap() const;
    QRect selection() const { return m_selection; }

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBackground();

    QRect m_selection;
    QSize m_screenSize = QSize(-1, -1);
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
    bool m_severalScreens = false;
    QPixmap m_background;
    QPixmap m_screen;
};

#endif
