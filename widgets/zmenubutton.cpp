#include "zmenubutton.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {
// The button whose menu was opened last; reads as null once it is destroyed.
QPointer<ZMenuButton>& lastPopped()
{
    static QPointer<ZMenuButton> button;
    return button;
}
}

ZMenuButton::ZMenuButton(QWidget* parent)
    : QToolButton(parent)
{
}

ZMenuButton::~ZMenuButton() = default;

bool ZMenuButton::pointerOnButton() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

bool ZMenuButton::onButton(const QPoint& globalPos) const
{
    return rect().contains(mapFromGlobal(globalPos));
}

void ZMenuButton::tryPopupMenu()
{
    popupMenu(false);
}

void ZMenuButton::popupMenu(bool byHover)
{
    QPointer<ZMenuButton>& last = lastPopped();
    if (last && last != this && last->menu() && last->menu()->isVisible()) {
        last->menu()->hide();
        last.clear();
    }
    QMenu* shown = menu();
    // An enter event the window system sends while the menu is on its way
    // up (before it is visible) does not open it a second time.
    if (!shown || shown->isVisible() || m_opening)
        return;
    last = this;
    m_waitForLeave = false;
    // Decided as the menu hides: the enter event that follows a closing
    // popup comes before the menu's loop returns.
    const QMetaObject::Connection closing =
        connect(shown, &QMenu::aboutToHide, this, [this] { m_waitForLeave = pointerOnButton(); });
    m_hoverFresh = byHover;
    m_swallowRelease = false;
    shown->installEventFilter(this);
    QPointer<ZMenuButton> self(this);
    QPointer<QMenu> watched(shown);
    m_opening = true;
    showMenu(); // returns once the menu has closed
    if (watched)
        watched->removeEventFilter(self);
    if (self) {
        m_opening = false;
        disconnect(closing);
        m_hoverFresh = false;
        m_swallowRelease = false;
    }
}

bool ZMenuButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != menu())
        return QToolButton::eventFilter(watched, event);
    // The open menu takes every mouse event; positions are the screen's.
    switch (event->type()) {
    case QEvent::Show:
        m_opening = false;
        break;
    case QEvent::MouseMove:
        if (m_hoverFresh && !onButton(static_cast<QMouseEvent*>(event)->globalPos()))
            m_hoverFresh = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_hoverFresh && onButton(static_cast<QMouseEvent*>(event)->globalPos())) {
            // Later clicks on the button close the menu, as on any menu
            // button.
            m_hoverFresh = false;
            m_swallowRelease = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QToolButton::eventFilter(watched, event);
}

void ZMenuButton::mousePressEvent(QMouseEvent*)
{
    tryPopupMenu();
}

void ZMenuButton::enterEvent(QEvent*)
{
    if (!m_waitForLeave)
        popupMenu(true);
}

void ZMenuButton::leaveEvent(QEvent* event)
{
    // The window system may send a leave as the popup closes while the
    // pointer stays where it was: only a pointer off the button has left.
    if (!pointerOnButton())
        m_waitForLeave = false;
    QToolButton::leaveEvent(event);
}
