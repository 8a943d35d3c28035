/*
 * Keeps one ZSettingStorePanel in a tab for each store of the session and passes a save on to them
 * all. fillTabs() and dropTabs() work as a pair around showing and hiding, and keep the tabs and
 * the panels list in step.
 */
#include "zsettingstoretab.h"

#include "znotesession.h"
#include "znotestore.h"
#include "zsettingstorepanel.h"
#include "ztabwidget.h"

#include <QIcon>
#include <QVBoxLayout>

ZSettingStoreTab::ZSettingStoreTab(QWidget* parent) : ZSettingPanel(parent)
{
    setObjectName(QStringLiteral("settingStoreTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs = new ZTabWidget(nullptr);
    tabs->setTabsClosable(false);
    layout->addWidget(tabs);
    fillTabs();
}

ZSettingStoreTab::~ZSettingStoreTab() = default;

void ZSettingStoreTab::fillTabs()
{
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores) {
        auto* panel = new ZSettingStorePanel(this, false);
        const QString title = store->getSetting(QStringLiteral("root_name"));
        const QString icon = store->getSetting(QStringLiteral("root_icon"));
        panel->setNoteStore(store);
        tabs->addTab(panel, QIcon(icon), title);
        panels << panel;
    }
}

void ZSettingStoreTab::dropTabs()
{
    // Runs from the last tab down, so that a removal does not shift the indexes still to come.
    for (int i = tabs->count() - 1; i >= 0; --i)
        tabs->removeTab(i);
    for (ZSettingStorePanel* panel : qAsConst(panels)) {
        panel->hide();
        panel->deleteLater();
    }
    panels.clear();
}

void ZSettingStoreTab::showEvent(QShowEvent* event)
{
    // The constructor has already filled the tabs, so they are dropped first; otherwise the first
    // show would list each store twice.
    dropTabs();
    fillTabs();
    ZSettingPanel::showEvent(event);
}

void ZSettingStoreTab::hideEvent(QHideEvent* event)
{
    dropTabs();
    ZSettingPanel::hideEvent(event);
}

void ZSettingStoreTab::settingSave(bool apply)
{
    if (!apply)
        return;
    // While the page is hidden the list is empty, and a save writes nothing.
    for (ZSettingStorePanel* panel : qAsConst(panels))
        panel->settingSave(true);
}

void ZSettingStoreTab::restoreDefault() {}
