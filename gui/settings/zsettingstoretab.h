#ifndef ZSETTINGSTORETAB_H
#define ZSETTINGSTORETAB_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

// The page of the open note stores' own settings.
class TOLVARNOTEGUI_EXPORT ZSettingStoreTab : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingStoreTab(QWidget* parent = nullptr);
    ~ZSettingStoreTab() override;
};

#endif
