#include "zsettingmainstyle.h"

ZSettingMainStyle::ZSettingMainStyle(QWidget* parent) : ZSettingPanel(parent)
{
}

ZSettingMainStyle::~ZSettingMainStyle() = default;
