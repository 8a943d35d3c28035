#ifndef ZTREEVIEW_H
#define ZTREEVIEW_H

#include "tolvarnotewidget_global.h"

#include <QTimer>
#include <QTreeView>

// A tree view that reports clicks, double clicks, mouse moves, keys and wheel
// turns as signals. Releases, moves (so that drags start) and wheel turns are
// also handled by the view; double clicks are left to the owner. Every key
// press is reported through keyPressed() first; a key the owner leaves
// unaccepted gets the view's own handling (arrows, paging). The owner's own
// keys (setOwnKeys) win over window shortcuts while the tree has focus.
// The keyboard comes back to the tree when a name editor it held closes,
// and editorClosed() reports the close, however it came (Return, Escape, a
// click on another row).
// A press that turns into a drag ends as a click does (the drag takes the
// release): the row the press made current is reported once, whether the
// drop moved something or the drag ended where it began.
class TOLVARNOTEWIDGET_EXPORT ZTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZTreeView(QWidget* parent = nullptr);

    // Key combinations (key | modifiers) taken before the window's shortcuts.
    void setOwnKeys(const QList<int>& combos) { m_ownKeys = combos; }
    // Expanding many rows one after the other lays the tree out after each
    // (slower with every row shown); with the layout put off until the next
    // event-loop turn or paint, each expand only records its row.
    void deferLayout() { scheduleDelayedItemsLayout(); }
    // Lays out now what deferLayout put off (nothing when nothing is pending).
    void layoutNow() { executeDelayedItemsLayout(); }
    // Whether an editor is open on a row.
    bool isEditing() const { return state() == EditingState; }

signals:
    void mouseSingleClicked();
    void mouseDoubleClicked(QMouseEvent* event);
    void keyPressed(QKeyEvent* event);
    void moveEvent(QMouseEvent* event);
    void moveWheelEvent(QWheelEvent* event);
    // An editor the tree held has closed and been let go.
    void editorClosed();

public slots:
    void onTimeOut();

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QTimer m_timer;
    // A drag ended and was reported as the click: a release the drag hands
    // back afterwards is not reported again.
    bool m_dragReported = false;
    QList<int> m_ownKeys;
};

#endif
