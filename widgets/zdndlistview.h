#ifndef ZDNDLISTVIEW_H
#define ZDNDLISTVIEW_H

#include "tolvarnotewidget_global.h"

#include <QListView>

class QMimeData;

// The list of registered tools; dragging its current row onto a tool bar
// adds a button for that tool.
class TOLVARNOTEWIDGET_EXPORT ZDNDListView : public QListView
{
    Q_OBJECT
public:
    explicit ZDNDListView(QWidget* parent = nullptr);

    // The drag data for the current row's tool (its registered name), or
    // null when there is no current tool.
    QMimeData* currentToolMimeData() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_leftPressed = false;
};

#endif
