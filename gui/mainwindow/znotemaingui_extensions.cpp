// Extension menus, selection listeners, messages and scripts.
#include "znotemaingui.h"

#include "zextensionmanager.h"
#include "zlog.h"

void ZNoteMainGui::registExtensionMenu(ZCommandParam* params)
{
    Q_UNUSED(params);
}

void ZNoteMainGui::registZThingSelectedListener(const QString& extensionId, const QString& typeName)
{
    QStringList& kinds = m_selectionListeners[extensionId];
    if (kinds.contains(typeName))
        return;
    kinds.prepend(typeName);
    ZLOG_DEBUG() << "registZThingSelectedListener:" << extensionId + QLatin1Char(' ') + typeName;
}

void ZNoteMainGui::registZThingContextMenu(const QString& typeName, ZCommandParam* command)
{
    Q_UNUSED(typeName);
    Q_UNUSED(command);
}

int ZNoteMainGui::onMessage(const QString& msg, const QMap<QString, QVariant>& params)
{
    Q_UNUSED(msg);
    Q_UNUSED(params);
    return 0;
}

void ZNoteMainGui::onLazyDefaultExtension()
{
}

void ZNoteMainGui::ontExtensionMenuTriggered(const QModelIndex& index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::onCustomToolBtnClicked(int index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::notifyZThingSelected(const QString& typeName, const QString& uid)
{
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("uid"), uid);
    for (auto it = m_selectionListeners.constBegin(); it != m_selectionListeners.constEnd(); ++it) {
        for (const QString& kind : it.value()) {
            if (kind == typeName)
                ZExtensionManager::getInstance()->sendMessageById(it.key(), QStringLiteral("zthingSelected"), params);
        }
    }
    emit zthingSelected(typeName, uid);
}

void ZNoteMainGui::ontCatalogMenuTriggered(const QModelIndex& index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::ontNoteMenuTriggered(const QModelIndex& index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::ontTagMenuTriggered(const QModelIndex& index)
{
    Q_UNUSED(index);
}

int ZNoteMainGui::runScript(const QString& scriptStr)
{
    Q_UNUSED(scriptStr);
    return 0;
}

int ZNoteMainGui::runScriptFile(const QString& scriptFileStr)
{
    Q_UNUSED(scriptFileStr);
    return 0;
}

void ZNoteMainGui::onOpenScriptEditor()
{
}
