/*
 * Gives settings pages empty handlers, so each overrides only what it needs.
 */
#include "zsettingpanel.h"

ZSettingPanel::ZSettingPanel(QWidget* parent)
    : QFrame(parent)
{
}

ZSettingPanel::~ZSettingPanel() = default;

void ZSettingPanel::settingSave(bool)
{
}

void ZSettingPanel::restoreDefault()
{
}
