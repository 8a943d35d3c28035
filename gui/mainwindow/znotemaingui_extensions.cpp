// Extension menus, selection listeners and messages.
#include "znotemaingui.h"

#include "zcatalogview.h"
#include "zcommandparam.h"
#include "zdockfloatpanel.h"
#include "zitemroles.h"
#include "zmenulistmodel.h"
#include "zmenuview.h"
#include "zexactvariant.h"
#include "zextensionmanager.h"
#include "zlog.h"
#include "ztabwidget.h"
#include "ztagview.h"

namespace {
// A command goes to its extension, which answers only while it runs.
void sendCommand(ZCommandParam* command)
{
    if (command)
        ZExtensionManager::getInstance()->sendMessageById(command->getExtensionId(), command->getName(),
                                                          command->getParams());
}
} // namespace

// Commands are kept by pointer in the order they were registered, and the model is given the whole
// list again each time. A null is dropped, while a command registered twice is listed twice.
void ZNoteMainGui::registExtensionMenu(ZCommandParam* params)
{
    if (!params)
        return;
    m_extensionCommands.append(params);
    m_extensionModel->setList(m_extensionCommands);
    m_extensionMenu->setModel(m_extensionModel, false);
}

// Files the kinds of thing under the extension that wants to hear of them. Refusing a kind it
// already has keeps notifyZThingSelected to one message per extension and selection.
void ZNoteMainGui::registZThingSelectedListener(const QString& extensionId, const QString& typeName)
{
    // The reference writes straight into the map, and operator[] first makes an empty list for an
    // extension not seen before.
    QStringList& kinds = m_selectionListeners[extensionId];
    if (kinds.contains(typeName))
        return;
    kinds.prepend(typeName);
    ZLOG_DEBUG() << "registZThingSelectedListener:" << extensionId + QLatin1Char(' ') + typeName;
}

// The lists are keyed "ZNote", "ZNoteCategory" and "ZTag"; other kinds
// are ignored.
void ZNoteMainGui::registZThingContextMenu(const QString& typeName, ZCommandParam* command)
{
    // initNoteView puts fresh empty lists under these keys, so a command registered before it runs
    // does not stay in the menu.
    QList<ZCommandParam*>* list = m_contextMenus.value(typeName);
    if (command && list)
        list->append(command);
}

// The row is the command's place in its list, so the menu has to show commands in the order they
// were registered. An invalid index has row -1 and sends nothing.
void ZNoteMainGui::sendContextCommand(const QString& kind, int row)
{
    const QList<ZCommandParam*>* list = m_contextMenus.value(kind);
    if (list && row >= 0 && row < list->size())
        sendCommand(list->at(row));
}

// "zthingSelected" from the note list's shortcut menus, the search box and
// the tag strip: the thing is browsed (a note opened in its tab). A category
// with a password is asked for first.
int ZNoteMainGui::onMessage(const QString& msg, const QMap<QString, QVariant>& params)
{
    if (msg != QLatin1String("zthingSelected"))
        return 0;
    const QVariant thing = params.value(QStringLiteral("thing"));
    if (ZNoteCategory* category = zExactPointer<ZNoteCategory>(thing)) {
        // A refused unlock returns before anything is browsed, so the note list and the current
        // left tab stay as they were.
        if (m_catalogView && !m_catalogView->unlockCategory(category))
            return 0;
        onCatalogSelected(category);
        if (m_catalogView)
            m_leftTab->setCurrentWidget(m_catalogView);
    } else if (ZNoteTag* tag = zExactPointer<ZNoteTag>(thing)) {
        onTagBrowse(tag, 0);
        if (m_tagView)
            m_leftTab->setCurrentWidget(m_tagView);
    } else if (ZNote* note = zExactPointer<ZNote>(thing)) {
        openCenterTab(note, QString());
    }
    return 0;
}

void ZNoteMainGui::onLazyDefaultExtension()
{
    if (!m_rightPanel)
        return;
    m_rightPanel->expand(QStringLiteral("TolvarNoteProperty"));
    m_rightPanel->expand(QStringLiteral("ClipBoard"));
}

void ZNoteMainGui::ontExtensionMenuTriggered(const QModelIndex& index)
{
    // The command is read from the model's item rather than looked up by row; sendCommand ignores
    // the null of an index that holds none.
    sendCommand(zExactPointer<ZCommandParam>(m_extensionModel->data(index, ZItemRole)));
}

void ZNoteMainGui::onCustomToolBtnClicked(int index)
{
    if (index >= 0 && index < m_customToolButtons.size())
        sendCommand(m_customToolButtons.at(index));
    ZLOG_DEBUG() << "onCustomToolBtnClicked" << index;
}

// If one extension listens for "ZNote" and "ZTag" and another for "ZTag", a selected tag sends one
// message to each. The message carries the uid but not the kind.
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
    // The signal follows the extension messages and is emitted even when no extension listens for
    // this kind.
    emit zthingSelected(typeName, uid);
}

void ZNoteMainGui::ontCatalogMenuTriggered(const QModelIndex& index)
{
    sendContextCommand(QStringLiteral("ZNoteCategory"), index.row());
}

void ZNoteMainGui::ontNoteMenuTriggered(const QModelIndex& index)
{
    sendContextCommand(QStringLiteral("ZNote"), index.row());
}

void ZNoteMainGui::ontTagMenuTriggered(const QModelIndex& index)
{
    sendContextCommand(QStringLiteral("ZTag"), index.row());
}
