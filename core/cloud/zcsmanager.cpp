#include "zcsmanager.h"

#include "znotesession.h"

ZcsManager* ZcsManager::getInstance()
{
    static ZcsManager* instance = nullptr;
    if (!instance)
        instance = new ZcsManager;
    return instance;
}

ZcsManager::ZcsManager() : QObject(nullptr)
{
}

void ZcsManager::registerCloudStorage(const QString& extId, const QString& provider)
{
    m_providers.insert(provider, extId);
}

bool ZcsManager::loadProfileSetting()
{
    ZNoteSession* session = ZNoteSession::getInstance();
    if (session->getCurrUserName().isEmpty() || session->getCurrPassword().isEmpty())
        return false;
    // No profile service is reachable yet: there is no profile to load.
    return false;
}
