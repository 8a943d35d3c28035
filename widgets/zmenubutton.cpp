#include "zmenubutton.h"

#include <QCursor>
#include <QMenu>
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

void ZMenuButton::tryPopupMenu()
{
    QPointer<ZMenuButton>& last = lastPopped();
    if (last && last != this && last->menu() && last->menu()->isVisible()) {
        last->menu()->hide();
        last.clear();
    }
    QMenu* shown = menu();
    if (!shown || shown->isVisible())
        return;
    last = this;
    m_waitForLeave = false;
    // Decided as the menu hides: the enter event that follows a closing
    // popup comes before the menu's loop returns.
    const QMetaObject::Connection closing =
        connect(shown, &QMenu::aboutToHide, this, [this] { m_waitForLeave = pointerOnButton(); });
    QPointer<ZMenuButton> self(this);
    showMenu(); // returns once the menu has closed
    if (self)
        disconnect(closing);
}

void ZMenuButton::mousePressEvent(QMouseEvent*)
{
    tryPopupMenu();
}

void ZMenuButton::enterEvent(QEvent*)
{
    if (!m_waitForLeave)
        tryPopupMenu();
}

void ZMenuButton::leaveEvent(QEvent* event)
{
    // The window system may send a leave as the popup closes while the
    // pointer stays where it was: only a pointer off the button has left.
    if (!pointerOnButton())
        m_waitForLeave = false;
    QToolButton::leaveEvent(event);
}
