/*
 * Turns a few keys of a completion list into signals and leaves the others to QListView.
 */
#include "ztextcompletelist.h"

#include <QKeyEvent>

ZTextCompleteList::ZTextCompleteList(QWidget* parent)
    : QListView(parent)
{
}

void ZTextCompleteList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
        // The index is invalid when no row is current, so receivers must check it.
        emit pressed(currentIndex());
        event->accept();
        return;
    case Qt::Key_Left:
        emit escList();
        return;
    case Qt::Key_Up:
        if (!currentIndex().isValid() || currentIndex().row() == 0) {
            emit escList();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}
