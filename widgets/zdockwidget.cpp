/*
 * Builds a dock whose title buttons follow a bit mask, and moves it in two ways: by steps the
 * title reports, and by its own mouse events measured from the press. Both ways need m_enableMove.
 * Leaving the dock unpinned emits closeReq and, with auto-close on, starts a delayed check that
 * may close it.
 */
#include "zdockwidget.h"
#include "zthemeicon.h"

#include "zmoveabletitle.h"
#include "zwindowflags.h"

#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

ZDockWidget::ZDockWidget(int buttons)
    : QDockWidget(nullptr)
{
    m_titleBar = new QGroupBox(this);
    m_titleLayout = new QHBoxLayout(m_titleBar);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->setSpacing(0);
    m_title = new ZMoveableTitle(m_titleBar);
    m_titleLayout->addWidget(m_title);

    // The order of these blocks is the order on screen, since each button is appended to the row.
    // A mask of 3 gives pin and then close, and leaves m_maxButton null.
    if (buttons & PinButton) {
        m_pinButton = addTitleButton(QStringLiteral("pin"), tr("Pin"));
        connect(m_pinButton, &QToolButton::clicked, this, &ZDockWidget::onPinClicked);
    }
    if (buttons & MaxButton) {
        m_maxButton = addTitleButton(QStringLiteral("fullscreen"), tr("Maximize"));
        connect(m_maxButton, &QToolButton::clicked, this, &ZDockWidget::onMaxClicked);
    }
    if (buttons & CloseButton) {
        m_closeButton = addTitleButton(QStringLiteral("close"), tr("Close"));
        connect(m_closeButton, &QToolButton::clicked, this, &ZDockWidget::onCloseClicked);
    }
    setTitleBarWidget(m_titleBar);
    // After the title bar: installing it recomputes the window flags.
    if (buttons & PinButton)
        setWindowFlags(ZWindowFlags::toolFrameOnTop());
    connect(m_title, &ZMoveableTitle::moveReq, this, &ZDockWidget::onMove);
}

ZDockWidget::~ZDockWidget() = default;

QToolButton* ZDockWidget::addTitleButton(const QString& iconName, const QString& toolTip)
{
    auto* button = new QToolButton(m_titleBar);
    button->setIcon(zThemeIcon(iconName));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    m_titleLayout->addWidget(button);
    return button;
}

void ZDockWidget::setTitle(const QString& title)
{
    m_title->setText(title);
}

void ZDockWidget::setNullTitle()
{
    // Null brings back the style's own title bar. The custom row is detached but not deleted, so
    // m_title stays valid for setTitle.
    setTitleBarWidget(nullptr);
    m_titleBar->hide();
}

void ZDockWidget::onPinClicked()
{
    m_userPin = !m_userPin;
}

void ZDockWidget::onMaxClicked()
{
}

void ZDockWidget::onCloseClicked()
{
    close();
}

void ZDockWidget::onMove(const QPoint& delta)
{
    if (m_enableMove)
        move(pos() + delta);
}

void ZDockWidget::onMouseLeaved()
{
    // Looks at the cursor afresh, because it may have come back during the delay started in
    // leaveEvent.
    if (!geometry().contains(QCursor::pos()))
        close();
}

void ZDockWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_enableMove)
        return;
    // Both anchors are in screen terms, because the window moves under the cursor. Window at
    // (100,100), press at (150,120), cursor now at (170,125): the window goes to (120,105).
    m_windowPosAtPress = pos();
    m_pressPos = event->globalPos();
    m_pressed = true;
}

void ZDockWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}

void ZDockWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_enableMove && m_pressed)
        move(m_windowPosAtPress + event->globalPos() - m_pressPos);
}

void ZDockWidget::leaveEvent(QEvent*)
{
    // A leave event can arrive with the cursor still over the dock's rectangle, for instance when
    // a popup opens above it; that does not count as leaving.
    if (m_userPin || geometry().contains(QCursor::pos()))
        return;
    emit closeReq();
    // Passing this as context cancels the call if the dock is destroyed within the half second.
    if (m_autoClose)
        QTimer::singleShot(500, this, &ZDockWidget::onMouseLeaved);
}

void ZDockWidget::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    emit dockResizeEvent(event);
}
