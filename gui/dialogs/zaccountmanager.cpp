#include "zaccountmanager.h"

#include "zappsettings.h"
#include "zlog.h"
#include "znotesession.h"

#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {
QPointer<ZAccountManager> gInstance;
}

ZAccountManager::ZAccountManager(QObject* parent) : QObject(parent)
{
    m_syncTimer = new QTimer(this);
    gInstance = this;
}

ZAccountManager::~ZAccountManager() = default;

ZAccountManager* ZAccountManager::getInstance()
{
    return gInstance.data();
}

void ZAccountManager::checkSyncTimer()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const int minutes = settings.value(QStringLiteral("Settings/app.autoSyncInterval")).toInt();
    if (!ZNoteSession::getInstance()->isUserLogined() || minutes < 1) {
        m_syncTimer->stop();
        return;
    }
    m_syncTimer->start(minutes * 60000);
}

bool ZAccountManager::isSyncTimerActive() const
{
    return m_syncTimer->isActive();
}

void ZAccountManager::onAutoLoginoutAction()
{
    ZLOG_DEBUG() << "ZAccountManager::onAutoLoginoutAction";
}

void ZAccountManager::onCheckLoginAction()
{
    if (ZNoteSession::getInstance()->isUserLogined())
        return;
    onLoginoutAction();
}

void ZAccountManager::onLoginoutAction()
{
    ZLOG_DEBUG() << "ZAccountManager::onLoginoutAction";
}
