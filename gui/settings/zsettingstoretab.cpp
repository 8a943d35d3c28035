#include "zsettingstoretab.h"

ZSettingStoreTab::ZSettingStoreTab(QWidget* parent) : ZSettingPanel(parent)
{
}

ZSettingStoreTab::~ZSettingStoreTab() = default;
