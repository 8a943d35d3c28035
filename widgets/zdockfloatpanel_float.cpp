// ZDockFloatPanel: switching between the docked and the floating form.
#include "zdockfloatpanel.h"

#include "zdockpanel.h"
#include "ztabbar.h"

#include <QAction>
#include <QFrame>
#include <QToolBar>
#include <QToolButton>

QPoint ZDockFloatPanel::dockScreenPos() const
{
    return mapToGlobal(QPoint(0, 0));
}

void ZDockFloatPanel::placeFloatPanel()
{
    // The float panel stands with its right edge on the dock's right edge,
    // as wide as the dock was when it started floating.
    const QPoint origin = dockScreenPos();
    m_floatPanel->move(origin.x() + width() - m_floatWidth, origin.y());
    m_floatPanel->resize(m_floatWidth, height());
    m_floatPanel->show();
}

void ZDockFloatPanel::setFloatFlag(bool floating)
{
    // Switching to the form already shown would take the strip's width as
    // the float width; nothing to do.
    if (floating == m_floating)
        return;
    m_floating = floating;

    if (floating) {
        hide();
        const QPoint origin = dockScreenPos();
        const QSize size = this->size();
        m_floatWidth = size.width();
        setTitleBarWidget(m_groupButton);
        m_groupButton->show();
        setWidget(m_panelStrip);
        m_panelStrip->show();
        m_floatPanel->setPanelWidget(m_panelFrame);
        m_floatPanel->move(origin);
        m_floatPanel->resize(size);
        m_switchAction->setText(tr("Switch To Panel"));
        m_switchAction->setToolTip(tr("Switch To Panel"));
        show();
    } else {
        m_switchAction->setText(tr("Switch To Dock"));
        m_switchAction->setToolTip(tr("Switch To Dock"));
        m_floatPanel->hide();
        m_floatPanel->setWidget(nullptr);
        setTitleBarWidget(m_groupTabs);
        m_groupTabs->show();
        setWidget(m_panelFrame);
        m_panelFrame->show();
    }
}

void ZDockFloatPanel::onSwitchFloatAction()
{
    setFloatFlag(!m_floating);
    setMinimumWidth(m_floating ? 20 : 200);
    emit floatStatusChanged();
}

void ZDockFloatPanel::onHideFloatAction()
{
    if (!m_floating)
        return;
    // The float panel goes with its content; an empty frameless window
    // would otherwise stay on the screen.
    m_panelFrame->hide();
    m_floatPanel->hide();
}

void ZDockFloatPanel::onSwitchToDockAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (m_floating) {
        placeFloatPanel();
        m_panelFrame->show();
        setMinimumWidth(20);
    } else {
        setMinimumWidth(200);
    }
    if (action)
        expand(action->data().toString());
}
