/*
 * Gives a dock an empty frame for a title bar and switches its content between a caller's widget
 * and an internal vertical tool bar. Presses, releases and context-menu requests are accepted
 * here, so they do not travel on to the parent widget. With auto-close on, a leave event leads to
 * a check of the cursor position, which closes the dock once the cursor is outside.
 */
#include "zdockpanel.h"

#include "zwindowflags.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QToolBar>

ZDockPanel::ZDockPanel(QWidget* parent)
    : QDockWidget(parent)
{
    auto* emptyTitle = new QFrame(this);
    emptyTitle->setObjectName(QStringLiteral("floattitle"));
    setTitleBarWidget(emptyTitle);
    // After the title bar: installing it recomputes the window flags.
    setWindowFlags(ZWindowFlags::toolFrame());
    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->hide();
}

ZDockPanel::~ZDockPanel() = default;

void ZDockPanel::setPanelWidget(QWidget* widget)
{
    if (widget) {
        setWidget(widget);
    } else {
        setWidget(m_toolBar);
        // The constructor hid the bar, and QDockWidget does not show a widget set while the dock
        // is already visible.
        m_toolBar->show();
    }
}

void ZDockPanel::addToolAction(QAction* action)
{
    m_toolBar->addAction(action);
}

void ZDockPanel::addToolWidget(QWidget* widget)
{
    // This also drops the actions that addToolAction put there.
    m_toolBar->clear();
    if (widget)
        m_toolBar->addWidget(widget);
}

void ZDockPanel::onMouseLeaved()
{
    // Edges count as inside: QRect::contains is inclusive.
    if (!geometry().contains(QCursor::pos()))
        close();
}

void ZDockPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ZDockPanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ZDockPanel::leaveEvent(QEvent*)
{
    if (m_autoClose)
        onMouseLeaved();
}

void ZDockPanel::resizeEvent(QResizeEvent* event)
{
    emit dockResizeEvent(event);
}

void ZDockPanel::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
