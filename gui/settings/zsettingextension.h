#ifndef ZSETTINGEXTENSION_H
#define ZSETTINGEXTENSION_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

// The page that lists the extensions and switches them on and off.
class TOLVARNOTEGUI_EXPORT ZSettingExtension : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingExtension(QWidget* parent = nullptr);
    ~ZSettingExtension() override;
};

#endif
