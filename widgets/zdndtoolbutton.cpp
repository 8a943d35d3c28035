/*
 * Lets a tool button be dragged off its bar while dragging is enabled; otherwise the events go on
 * to QToolButton. The handlers share m_leftPressed: a left press sets it, and a release inside the
 * button, entering, leaving or the start of a drag clears it, so one press starts at most one
 * drag. While dragging is enabled the base class sees none of these events, so the button does not
 * click.
 */
#include "zdndtoolbutton.h"

#include "zdndtoolbar.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

ZDNDToolButton::ZDNDToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setProperty("className", QStringLiteral("ZDNDToolButton"));
    setObjectName(QStringLiteral("ZDNDToolButton"));
    setAutoRaise(true);
    // The cast gives null for a missing parent or one that is no tool bar; such a button follows
    // no bar's style.
    if (auto* bar = qobject_cast<QToolBar*>(parent))
        connect(bar, &QToolBar::toolButtonStyleChanged, this, &QToolButton::setToolButtonStyle);
}

QString ZDNDToolButton::getUid() { return m_uid; }
void ZDNDToolButton::setUid(QString uid) { m_uid = uid; }
QString ZDNDToolButton::getName() { return m_name; }
QString ZDNDToolButton::getIconName() { return m_iconName; }
void ZDNDToolButton::setName(QString name) { m_name = name; }
void ZDNDToolButton::setIconName(QString iconName) { m_iconName = iconName; }
void ZDNDToolButton::loadConfig(QSettings*) {}
void ZDNDToolButton::saveConfig(QSettings*) {}
bool ZDNDToolButton::getContextMenuActions(QList<QAction*>&) { return false; }
void ZDNDToolButton::processContextMenuAction(QAction*) {}

void ZDNDToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    else if (event->button() == Qt::RightButton)
        m_rightPressed = true;
    if (m_draggingEnabled)
        event->accept();
    else
        QToolButton::mousePressEvent(event);
}

void ZDNDToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_mouseInside) {
        if (event->button() == Qt::LeftButton)
            m_leftPressed = false;
        else if (event->button() == Qt::RightButton)
            m_rightPressed = false;
    }
    if (m_draggingEnabled)
        event->accept();
    else
        QToolButton::mouseReleaseEvent(event);
}

void ZDNDToolButton::enterEvent(QEvent* event)
{
    m_mouseInside = true;
    m_leftPressed = false;
    if (m_draggingEnabled)
        event->accept();
    else
        QToolButton::enterEvent(event);
}

void ZDNDToolButton::leaveEvent(QEvent* event)
{
    m_mouseInside = false;
    m_leftPressed = false;
    if (m_draggingEnabled)
        event->accept();
    else
        QToolButton::leaveEvent(event);
}

void ZDNDToolButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_draggingEnabled) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (m_locked || !m_leftPressed)
        return;
    // The button is hidden and shown through its action, so a drag needs a ZDNDToolBar as parent
    // and an action that is on that very bar.
    auto* bar = qobject_cast<ZDNDToolBar*>(parentWidget());
    if (!bar || !m_action || !bar->actions().contains(m_action))
        return;
    // Cleared before exec, which runs its own event loop: the release that ends the drag may not
    // reach this button, and the next move would start another drag.
    m_leftPressed = false;

    // The picture is taken before the action is hidden. A new pixmap has undefined content, hence
    // the fill.
    QPixmap pixmap(size());
    pixmap.fill(Qt::white);
    render(&pixmap);
    m_action->setVisible(false);
    bar->update();

    auto* mime = new QMimeData;
    mime->setData(QStringLiteral(ZDND_TOOLBUTTON_MIME), QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // The pointer holds the picture at the middle of its top edge: a button 40 pixels wide gives
    // (20, 0).
    drag->setHotSpot(QPoint(pixmap.width() / 2, 0));
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    // Nobody took the drop, so the button reappears in its old place. The action is tested again
    // because it can be changed while exec runs.
    if (result == Qt::IgnoreAction && m_action)
        m_action->setVisible(true);
}
