// The status boxes and the settings window.
#include "znotemaingui.h"

#include "zlabelstatus.h"

void ZNoteMainGui::showMainStatus(const QString& text)
{
    m_statusBox1->setText(text);
}

void ZNoteMainGui::showEditStatus(const QString& text)
{
    // An editor clears its text (a link no longer hovered, a page loaded):
    // the box shows the browsed category again rather than nothing.
    m_statusBox2->setText(text.isEmpty() ? m_categorySummary : text);
}

void ZNoteMainGui::showNetworkStatus(const QString& text, int state)
{
    Q_UNUSED(text);
    Q_UNUSED(state);
}

void ZNoteMainGui::showSyncStatus(const QString& text, int state)
{
    m_statusBox4->showSyncStatus(state == 2 ? tr("Synced") : text, state);
}

void ZNoteMainGui::onShowMainDetail()
{
}

void ZNoteMainGui::onShowEditDetail()
{
}

void ZNoteMainGui::onShowNetworkDetail()
{
}

void ZNoteMainGui::onShowSyncDetail()
{
}

void ZNoteMainGui::onOpenSettingViewAction(const QString& name)
{
    Q_UNUSED(name);
}

void ZNoteMainGui::onOpenSettingViewAction()
{
    onOpenSettingViewAction(QString());
}
