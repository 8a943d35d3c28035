/*
 * Forwards each plug-in message unchanged to the extension manager and hands its result code back
 * to the caller.
 */
#include "zcsextensionhost.h"

#include "zextensionmanager.h"

ZcsExtensionHost* ZcsExtensionHost::getInstance()
{
    static ZcsExtensionHost instance;
    return &instance;
}

int ZcsExtensionHost::sendMessageById(const QString& uid, const QString& name, const QMap<QString, QVariant>& args)
{
    return ZExtensionManager::getInstance()->sendMessageById(uid, name, args);
}
