#ifndef ZSETTINGGENERAL_H
#define ZSETTINGGENERAL_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

// The general preferences page.
class TOLVARNOTEGUI_EXPORT ZSettingGeneral : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingGeneral(QWidget* parent = nullptr);
    ~ZSettingGeneral() override;
};

#endif
