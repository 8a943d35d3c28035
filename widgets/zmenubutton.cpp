#include "zmenubutton.h"

#include <QApplication>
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

// Where the pointer rested when a popup (any menu) last closed. A button
// entered there was uncovered by the popup's going; the pointer did not
// come onto it.
class PopupCloseWatch : public QObject
{
public:
    static PopupCloseWatch* instance()
    {
        static QPointer<PopupCloseWatch> watch;
        if (!watch && qApp) {
            watch = new PopupCloseWatch(qApp);
            qApp->installEventFilter(watch);
        }
        return watch;
    }
    // Whether such a popup closed with the pointer at globalPos and no
    // button was entered since.
    bool closedAt(const QPoint& globalPos) const { return m_valid && m_restPoint == globalPos; }
    void forget() { m_valid = false; }
    // The menu a button is showing: its closing is that button's to judge.
    void setButtonMenu(QWidget* menu) { m_buttonMenu = menu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() == Qt::Popup && widget != m_buttonMenu) {
                m_restPoint = QCursor::pos();
                m_valid = true;
            }
        }
        return false;
    }

private:
    using QObject::QObject;
    QPoint m_restPoint;
    bool m_valid = false;
    QPointer<QWidget> m_buttonMenu;
};
}

ZMenuButton::ZMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    PopupCloseWatch::instance();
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
    if (PopupCloseWatch* watch = PopupCloseWatch::instance())
        watch->setButtonMenu(shown);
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
    // A popup that closed with the pointer resting here (an entry chosen
    // from a context menu lying over the bar) is no hover: as after this
    // button's own menu, it opens again once the pointer has left.
    if (PopupCloseWatch* watch = PopupCloseWatch::instance()) {
        if (watch->closedAt(QCursor::pos()) && pointerOnButton())
            m_waitForLeave = true;
        watch->forget();
    }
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
