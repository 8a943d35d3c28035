// The side panels and view modes: the left panel docked or floating, the
// right panel, focus mode, the status bar and the object pool.
#include "znotemaingui.h"

#include "zappsettings.h"
#include "zcatalogview.h"
#include "zdockfloatpanel.h"
#include "zdockpanel.h"
#include "znotelistview.h"
#include "zobjectpool.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"

#include <QAction>
#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

namespace {

// A changed panel layout settles before the grid is measured again; a dock
// being dragged wider is measured a little sooner.
const int kLayoutDelayMs = 300;
const int kDockResizeDelayMs = 200;
// The left panel is never narrower than the least width, and wide enough
// for its tab titles up to the widest it is made for them; past that its
// tab bar scrolls.
const int kLeftPanelLeast = 220;
const int kLeftPanelWidestForTabs = 360;
const int kLeftTabBarMargin = 4;

void writeMainWindowKey(const QString& key, bool value)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(key, value);
}

// One toggle of the left panel between the dock and the floating panel;
// rememberedWidth is the width the dock had when this caller last floated it.
void toggleLeftPanel(bool& docked, bool& focusMode, int& rememberedWidth, QMainWindow* host, ZDockPanel* dock,
                     ZDockPanel* floatPanel, QFrame* frame, QAction* switchAction)
{
    const bool wasDocked = docked;
    docked = !docked;
    if (wasDocked) {
        rememberedWidth = dock->width();
        const QPoint target = host->mapToGlobal(dock->pos());
        const QSize size = dock->size();
        dock->setPanelWidget(nullptr);
        dock->setMaximumWidth(42);
        floatPanel->setPanelWidget(frame);
        floatPanel->move(target);
        floatPanel->resize(size);
        floatPanel->hide();
        switchAction->setText(ZNoteMainGui::tr("Switch To Dock"));
    } else {
        focusMode = false;
        const QSize size(rememberedWidth, dock->height());
        floatPanel->hide();
        floatPanel->setPanelWidget(nullptr);
        dock->setPanelWidget(frame);
        dock->setMaximumWidth(880);
        dock->resize(size);
        frame->resize(size);
        dock->show();
        // A dock's own resize does not move the main window's splitter: the
        // dock would come back at its minimum, its tab titles cut off. The
        // splitter moves once the dock's new limits are laid out.
        if (rememberedWidth > 0) {
            const int width = rememberedWidth;
            QPointer<QDockWidget> docked(dock);
            QTimer::singleShot(0, host, [host, docked, width]() {
                if (docked && docked->isVisible() && docked->maximumWidth() > width)
                    host->resizeDocks({docked.data()}, {width}, Qt::Horizontal);
            });
        }
        switchAction->setText(ZNoteMainGui::tr("Switch To Float"));
    }
}

int gDockFloatWidth = 0;
int gRefreshWidth = 0;

} // namespace

void ZNoteMainGui::fitLeftPanelToTabs()
{
    const int tabs = m_leftTab->tabBar()->sizeHint().width() + kLeftTabBarMargin;
    m_leftFrame->setMinimumWidth(qBound(kLeftPanelLeast, tabs, kLeftPanelWidestForTabs));
}

void ZNoteMainGui::onDockFloatLeftPanel()
{
    toggleLeftPanel(m_leftDocked, m_focusMode, gDockFloatWidth, m_hostWindow, m_leftDock, m_leftFloat,
                    m_leftFrame, m_floatSwitchAction);
    remeasureAfter(kLayoutDelayMs);
    if (m_leftDocked) {
        writeMainWindowKey(QStringLiteral("floatLeftView"), false);
        writeMainWindowKey(QStringLiteral("focusCenterView"), false);
    } else {
        writeMainWindowKey(QStringLiteral("floatLeftView"), true);
    }
}

void ZNoteMainGui::onRefreshLeftPanel()
{
    for (int pass = 0; pass < 2; ++pass) {
        toggleLeftPanel(m_leftDocked, m_focusMode, gRefreshWidth, m_hostWindow, m_leftDock, m_leftFloat,
                        m_leftFrame, m_floatSwitchAction);
    }
    remeasureAfter(kLayoutDelayMs);
}

void ZNoteMainGui::onFocusCenterView()
{
    m_focusMode = true;
    m_leftDocked = true;
    onDockFloatLeftPanel();
    if (m_rightPanel) {
        m_rightPanel->setFloatFlag(true);
        m_rightPanel->setMinimumWidth(10);
    }
    remeasureAfter(kLayoutDelayMs);
    writeMainWindowKey(QStringLiteral("focusCenterView"), true);
}

void ZNoteMainGui::onNormalView()
{
    m_focusMode = false;
    m_leftDocked = false;
    onDockFloatLeftPanel();
    if (m_rightPanel) {
        m_rightPanel->setFloatFlag(false);
        m_rightPanel->setMinimumWidth(220);
    }
    remeasureAfter(kLayoutDelayMs);
    writeMainWindowKey(QStringLiteral("focusCenterView"), false);
}

void ZNoteMainGui::onCenterMaxMinTabReq()
{
    if (m_focusMode)
        onNormalView();
    else
        onFocusCenterView();
}

void ZNoteMainGui::onShowHideRightPanel()
{
    if (!m_rightPanel)
        return;
    m_rightPanel->setFloatFlag(!m_rightPanel->isFloatFlag());
    m_rightPanel->show();
    if (m_rightPanel->isFloatFlag()) {
        m_rightPanel->setMinimumWidth(36);
    } else {
        m_focusMode = false;
        m_rightPanel->setMinimumWidth(220);
    }
    remeasureAfter(kLayoutDelayMs);
    onRightPanelFloatChanged();
}

void ZNoteMainGui::onRightPanelFloatChanged()
{
    if (!m_rightPanel)
        return;
    const bool floating = m_rightPanel->isFloatFlag();
    writeMainWindowKey(QStringLiteral("floatRightView"), floating);
    if (!floating)
        writeMainWindowKey(QStringLiteral("focusCenterView"), false);
}

void ZNoteMainGui::doLazyRightPanel()
{
    if (!m_rightPanel)
        return;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const bool floating = settings.value(QStringLiteral("MainWindow/floatRightView"), false).toBool();
    m_rightPanel->setFloatFlag(floating);
    if (floating) {
        m_rightPanel->setMinimumWidth(36);
        m_rightPanel->onHideFloatAction();
    } else {
        m_rightPanel->setMinimumWidth(220);
    }
    // The panel's room comes out of the centre, not out of the left panel.
    const int leftWidth = m_leftDock ? m_leftDock->width() : 0;
    m_rightPanel->show();
    if (m_hostWindow && m_leftDocked && leftWidth > 0)
        m_hostWindow->resizeDocks({static_cast<QDockWidget*>(m_leftDock)}, {leftWidth}, Qt::Horizontal);
}

void ZNoteMainGui::onShowHideStatusBar()
{
    QStatusBar* bar = m_hostWindow->statusBar();
    bar->setVisible(!bar->isVisible());
    writeMainWindowKey(QStringLiteral("hideStatusBar"), !bar->isVisible());
}

void ZNoteMainGui::onShowHidePoolDock()
{
    if (!m_objectPool)
        return;
    m_objectPool->setVisible(!m_objectPool->isVisible());
}

void ZNoteMainGui::onShowHideMenuBar()
{
}

void ZNoteMainGui::onLeftSwitchDock(const QString& name)
{
    for (ZTabMetaData* meta : qAsConst(m_leftTabs)) {
        if (!meta || meta->getName() != name)
            continue;
        m_leftTab->setCurrentWidget(meta->getWidget());
        if (!m_leftDocked) {
            m_leftFloat->move(m_hostWindow->mapToGlobal(m_leftDock->pos()));
            m_leftFloat->resize(m_leftFloat->width(), m_leftDock->height());
            m_leftFloat->show();
        }
    }
}

void ZNoteMainGui::onLeftTabChanged(int index)
{
    QTabBar* bar = m_leftTab->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, QColor(i == index ? QStringLiteral("red") : QStringLiteral("black")));
    // Back at the category tree after a tag's or a day's notes: the list
    // shows what the category the tree marks holds.
    if (m_catalogView && m_leftTab->widget(index) == m_catalogView && m_browsedOtherList) {
        if (ZNoteCategory* category = getCurrCategory())
            onCatalogSelected(category);
    }
}

void ZNoteMainGui::onResizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    m_centerWidth = m_centerTab->width();
    remeasureAfter(0);
}

void ZNoteMainGui::onLeftDockResizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    m_centerWidth = m_centerTab->width();
    remeasureAfter(kDockResizeDelayMs);
}

void ZNoteMainGui::onDockResizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    m_centerWidth = m_centerTab->width();
    remeasureAfter(kDockResizeDelayMs);
}

void ZNoteMainGui::onLeftFloatResizeEvent(QResizeEvent* event)
{
    Q_UNUSED(event);
    if (m_noteListView)
        m_noteListView->freshNoteTableWidth(m_centerTab->width());
}
