#include "zsettinggeneral.h"

ZSettingGeneral::ZSettingGeneral(QWidget* parent) : ZSettingPanel(parent)
{
}

ZSettingGeneral::~ZSettingGeneral() = default;
