#ifndef ZSETTINGHOTKEY_H
#define ZSETTINGHOTKEY_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

// The page of the system-wide hot keys (group "ActionHotKey").
class TOLVARNOTEGUI_EXPORT ZSettingHotKey : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingHotKey(QWidget* parent = nullptr);
    ~ZSettingHotKey() override;
};

#endif
