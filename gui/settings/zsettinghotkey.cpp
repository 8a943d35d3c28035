#include "zsettinghotkey.h"

ZSettingHotKey::ZSettingHotKey(QWidget* parent) : ZSettingPanel(parent)
{
}

ZSettingHotKey::~ZSettingHotKey() = default;
