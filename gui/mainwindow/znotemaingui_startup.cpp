// The staged start-up after the window is built, and the themes.
#include "znotemaingui.h"

#include "zmenumanager.h"

void ZNoteMainGui::doLazyLoadGui()
{
    // Every part of the window has registered its menu entries by now.
    ZMenuManager::getInstance()->freshMenuList();
}

void ZNoteMainGui::onResetStyleSheet()
{
}

void ZNoteMainGui::onSetStyleSheet(const QString& theme, const QString& color, const QString& image, float opacity)
{
    Q_UNUSED(theme);
    Q_UNUSED(color);
    Q_UNUSED(image);
    Q_UNUSED(opacity);
}

void ZNoteMainGui::onSettingChanged(const QString& key, const QString& value)
{
    Q_UNUSED(key);
    Q_UNUSED(value);
}

void ZNoteMainGui::initSettingPanel()
{
}

void ZNoteMainGui::intToolbarGroup()
{
}
