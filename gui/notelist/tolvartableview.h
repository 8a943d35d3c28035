#ifndef TOLVARTABLEVIEW_H
#define TOLVARTABLEVIEW_H

#include "tolvarnotegui_global.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>
#include <QWheelEvent>

// The note grid's table view. Hands its input to the note list as signals
// (a key the receiver accepts gets no further handling), and tells the cell delegate before
// its cells go away so that the shared editor frames survive. The owner's own
// keys (setOwnKeys) win over window shortcuts while the grid or one of its
// cells has the focus; they arrive as key presses.
class TOLVARNOTEGUI_EXPORT TolvarTableView : public QTableView
{
    Q_OBJECT
public:
    explicit TolvarTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The picture under the pointer while cells are dragged: a small label
    // with the first note's icon and title (and how many more), so that the
    // drop target stays in sight.
    QPixmap dragPicture(const QModelIndexList& indexes) const;

    // Key combinations (key | modifiers) taken before the window's shortcuts.
    void setOwnKeys(const QList<int>& combos) { m_ownKeys = combos; }
    // Whether an editor in a cell has the keyboard of the grid's window: the
    // keys it leaves alone are then the grid's only when they are its own
    // keys (its commands); moving between cells, Delete and Return are not.
    bool editorHasKeys() const;

signals:
    void onTableCurChanged(const QModelIndex& current, const QModelIndex& previous);
    void onMouseReleaseEvent(QMouseEvent* event);
    void onMouseDoubleClicked(QMouseEvent* event);
    void onKeyPressed(QKeyEvent* event);
    void moveEvent(QMouseEvent* event);
    void moveWheelEvent(QWheelEvent* event);

public slots:
    void reset() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Notes are dragged as copies: where they land, the store moves them
    // itself (a Move would make the base view clear the dragged cells).
    void startDrag(Qt::DropActions supportedActions) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    // At the end of the list the rows start at a row's top edge; returns
    // how far the rows moved (0 when they already did).
    int alignTopRow();
    void beforeReset();
    // The cell delegate puts back an editor whose edits the reset could
    // not take.
    void afterReset();
    bool isOwnKey(const QKeyEvent* event) const;
    // Tags dropped on notes are copies: the tag stays where it was.
    bool tagDropAsCopy(QDropEvent* event);

    QList<int> m_ownKeys;
};

#endif
