#ifndef ZWINDOWEDGES_H
#define ZWINDOWEDGES_H

#include "tolvarnotewidget_global.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;

// Lets a frameless top-level window be resized by its edges, as a window
// manager's frame would: the window keeps a thin margin of its own round its
// contents, the cursor shows the resize shape there, and a press starts the
// window manager's resize (or, where there is none, resizes by hand).
class TOLVARNOTEWIDGET_EXPORT ZWindowEdges : public QObject
{
    Q_OBJECT
public:
    explicit ZWindowEdges(QWidget* window, int border = 5);

    // The edges a point of a window-local rectangle is on, within border.
    static Qt::Edges edgesAt(const QRect& rect, const QPoint& pos, int border);
    // The geometry a drag by delta of the given edges makes of geometry, never
    // smaller than minimum.
    static QRect resized(const QRect& geometry, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    int m_border;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

#endif
