#ifndef ZSETTINGSTORETAB_H
#define ZSETTINGSTORETAB_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QList>

class ZSettingStorePanel;
class ZTabWidget;

// The page of the open note stores' own settings: one store settings panel
// per open store, in the order the stores were opened. The tabs are built
// afresh each time the page is shown, so stores opened or closed meanwhile
// appear or go; unsaved edits go with the panels when the page is hidden.
class TOLVARNOTEGUI_EXPORT ZSettingStoreTab : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingStoreTab(QWidget* parent = nullptr);
    ~ZSettingStoreTab() override;

    void settingSave(bool apply) override;
    void restoreDefault() override;

    ZTabWidget* tabWidget() const { return tabs; }
    QList<ZSettingStorePanel*> storePanels() const { return panels; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillTabs();
    void dropTabs();

    ZTabWidget* tabs = nullptr;
    QList<ZSettingStorePanel*> panels;
};

#endif
