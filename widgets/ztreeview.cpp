#include "ztreeview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

ZTreeView::ZTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setMouseTracking(true);
}

bool ZTreeView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && state() != QAbstractItemView::EditingState) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int mods = int(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                 | Qt::MetaModifier));
        if (m_ownKeys.contains(key->key() | mods)) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void ZTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base view gives the tree the keyboard back only from the editor
    // widget itself; from a field inside it the keyboard would move on to
    // the next widget of the window as the editor goes, and what is typed
    // next (a command key among it) would land there.
    const QWidget* focus = QApplication::focusWidget();
    if (editor && focus && editor->isAncestorOf(focus) && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    QTreeView::closeEditor(editor, hint);
    // Also when the view closed it itself (a click on another row), which
    // the delegate does not announce.
    emit editorClosed();
}

void ZTreeView::onTimeOut()
{
    emit mouseSingleClicked();
}

void ZTreeView::mousePressEvent(QMouseEvent* event)
{
    m_dragReported = false;
    QTreeView::mousePressEvent(event);
}

void ZTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (m_dragReported) {
        m_dragReported = false;
        return;
    }
    emit mouseSingleClicked();
}

void ZTreeView::startDrag(Qt::DropActions supportedActions)
{
    QTreeView::startDrag(supportedActions);
    // The drag's own loop took the release: the press ends here, as a
    // click, so that what the tree marks is what its owner shows.
    m_dragReported = true;
    emit mouseSingleClicked();
}

void ZTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit mouseDoubleClicked(event);
}

void ZTreeView::mouseMoveEvent(QMouseEvent* event)
{
    emit moveEvent(event);
    QTreeView::mouseMoveEvent(event);
}

void ZTreeView::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    emit keyPressed(event);
    if (!event->isAccepted())
        QTreeView::keyPressEvent(event);
}

void ZTreeView::wheelEvent(QWheelEvent* event)
{
    emit moveWheelEvent(event);
    QAbstractScrollArea::wheelEvent(event);
    event->accept();
}
