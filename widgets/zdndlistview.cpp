/*
 * Turns a mouse move with the left button held into a drag of the current row's tool. The press
 * arms m_leftPressed, and the first move after it disarms the flag and starts the drag; a release
 * without a move disarms it too.
 */
#include "zdndlistview.h"

#include "zdndtoolbutton.h"
#include "zdndtoolbuttonpreview.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

ZDNDListView::ZDNDListView(QWidget* parent)
    : QListView(parent)
{
}

QMimeData* ZDNDListView::currentToolMimeData() const
{
    // The cast is unchecked, so the model must keep ZDNDToolButtonPreview pointers in its indexes.
    // An invalid index yields a null pointer here.
    auto* tool = static_cast<ZDNDToolButtonPreview*>(currentIndex().internalPointer());
    if (!currentIndex().isValid() || !tool)
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral(ZDND_TOOLPREVIEW_MIME), tool->getName().toUtf8());
    return mime;
}

void ZDNDListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    QListView::mousePressEvent(event);
}

void ZDNDListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    QListView::mouseReleaseEvent(event);
}

void ZDNDListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_leftPressed || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    // Cleared before exec(), which runs until the drop and may swallow the release, so that one
    // press starts at most one drag.
    m_leftPressed = false;
    QMimeData* mime = currentToolMimeData();
    if (!mime)
        return;
    auto* tool = static_cast<ZDNDToolButtonPreview*>(currentIndex().internalPointer());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(tool->getIcon().pixmap(32, 32));
    drag->setHotSpot(QPoint(16, 0));
    drag->exec(Qt::CopyAction);
}
