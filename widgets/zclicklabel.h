/*
 * Declares a QLabel that overrides the double-click handler to emit a signal.
 */
#ifndef ZCLICKLABEL_H
#define ZCLICKLABEL_H

#include "tolvarnotewidget_global.h"

#include <QLabel>

// A label that reports double clicks.
class TOLVARNOTEWIDGET_EXPORT ZClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZClickLabel(QWidget* parent = nullptr);

signals:
    // The event lives only during delivery, so receivers need a direct connection.
    void dblClickEvent(QMouseEvent* event);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

#endif
