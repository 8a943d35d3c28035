#ifndef ZTREEVIEW_H
#define ZTREEVIEW_H

#include "tolvarnotewidget_global.h"

#include <QTreeView>

// A tree view whose owner handles its keys and double clicks: every key press
// is reported through keyPressed() first; a key the owner leaves unaccepted
// gets the view's own handling (arrows, paging). The owner's own keys
// (setOwnKeys) win over window shortcuts while the tree has focus.
class TOLVARNOTEWIDGET_EXPORT ZTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit ZTreeView(QWidget* parent = nullptr);

    // Key combinations (key | modifiers) taken before the window's shortcuts.
    void setOwnKeys(const QList<int>& combos) { m_ownKeys = combos; }

signals:
    void mouseSingleClicked();
    void mouseDoubleClicked(QMouseEvent* event);
    void keyPressed(QKeyEvent* event);
    void moveEvent(QMouseEvent* event);
    void moveWheelEvent(QWheelEvent* event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QList<int> m_ownKeys;
};

#endif
