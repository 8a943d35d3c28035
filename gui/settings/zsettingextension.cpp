#include "zsettingextension.h"

ZSettingExtension::ZSettingExtension(QWidget* parent) : ZSettingPanel(parent)
{
}

ZSettingExtension::~ZSettingExtension() = default;
