// The staged start-up after the window is built.
#include "znotemaingui.h"
#include "zstorefolderclash.h"

#include "zaccountmanager.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zcommonimporter.h"
#include "zcsmanager.h"
#include "zdateview.h"
#include "zdockfloatpanel.h"
#include "zlabelwithmenu.h"
#include "zmenumanager.h"
#include "znotesession.h"
#include "zsecretstore.h"
#include "zsettingbroker.h"
#include "ztabwidget.h"
#include "ztagview.h"

#include <QMainWindow>
#include <QNetworkProxy>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// What the start-up reads of group "Settings" once, in one go.
struct StartupSettings {
    QString showCloseTab;
    QString previewStyle;
    QString theme;
    QString backgroundImage;
    QString backgroundColor;
    QVariant opacity;
    QString proxyType;
    QString proxyUrl;
    quint16 proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    bool firstTimeRun = false;
    int normalHeight = 0;
    int focusHeight = 0;
};

StartupSettings readStartupSettings()
{
    StartupSettings s;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    s.showCloseTab = settings.value(QStringLiteral("notelist.showCloseTab")).toString();
    s.previewStyle = settings.value(QStringLiteral("notelist.previewStyle")).toString();
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), s.previewStyle);
    s.theme = settings.value(QStringLiteral("app.theme")).toString();
    s.backgroundImage = settings.value(QStringLiteral("app.BackGroundImage")).toString();
    s.backgroundColor = settings.value(QStringLiteral("app.BackGroundColor")).toString();
    s.opacity = settings.value(QStringLiteral("app.Opacity"));
    s.proxyType = settings.value(QStringLiteral("app.proxyType")).toString();
    s.proxyUrl = settings.value(QStringLiteral("app.proxyUrl")).toString();
    s.proxyPort = quint16(settings.value(QStringLiteral("app.proxyPort")).toUInt());
    s.proxyUser = settings.value(QStringLiteral("app.proxyUser")).toString();
    s.proxyPassword = ZSecretStore::takeFromSettings(settings, QStringLiteral("app.proxyPasswd"));
    s.firstTimeRun = settings.value(QStringLiteral("app.firstTimeRun")).toBool();
    s.normalHeight = settings.value(QStringLiteral("notelist.normalHeight")).toInt();
    s.focusHeight = settings.value(QStringLiteral("notelist.focusHeight")).toInt();
    settings.endGroup();

    ZAppSettings::setQuickValue(QStringLiteral("app.theme"), s.theme);
    ZAppSettings::setQuickValue(QStringLiteral("app.BackGroundImage"), s.backgroundImage);
    ZAppSettings::setQuickValue(QStringLiteral("app.BackGroundColor"), s.backgroundColor);
    ZAppSettings::setQuickValue(QStringLiteral("app.Opacity"), s.opacity);
    ZAppSettings::setQuickValue(QStringLiteral("notelist.normalHeight"), s.normalHeight);
    ZAppSettings::setQuickValue(QStringLiteral("notelist.focusHeight"), s.focusHeight);
    return s;
}

} // namespace

bool ZNoteMainGui::applyNetworkProxy(const QString& type, const QString& host, quint16 port,
                                     const QString& user, const QString& password)
{
    QNetworkProxy proxy;
    if (type == QLatin1String("HTTP"))
        proxy.setType(QNetworkProxy::HttpProxy);
    else if (type == QLatin1String("Socket"))
        proxy.setType(QNetworkProxy::Socks5Proxy);
    else
        return false;
    proxy.setHostName(host);
    proxy.setPort(port);
    proxy.setUser(user);
    proxy.setPassword(password);
    QNetworkProxy::setApplicationProxy(proxy);
    return true;
}

void ZNoteMainGui::startStage(int delay, QObject* receiver, const char* slot)
{
    // A stage that comes due after exit began does not run: the window is
    // going away and the stages would work on what is being torn down.
    QPointer<QObject> target(receiver);
    QPointer<ZNoteMainGui> self(this);
    QByteArray name(slot);
    QTimer::singleShot(delay, this, [self, target, name]() {
        if (!self || self->m_exiting || !target)
            return;
        QMetaObject::invokeMethod(target.data(), name.constData());
    });
}

void ZNoteMainGui::doLazyLoadGui()
{
    if (m_exiting || m_lazyLoaded)
        return;
    m_lazyLoaded = true;

    // 1. The stores of Settings.ini, and their signals.
    m_loadingStartupStores = true;
    const bool loaded = loadDefaultNoteStore();
    m_loadingStartupStores = false;
    ZNoteSession* session = ZNoteSession::getInstance();
    const QList<ZNoteStore*> stores = session->storeList;
    for (ZNoteStore* store : stores)
        connectStoreSignals(store);
    const bool noStoreOpen = session->storeList.isEmpty();

    // 2. and 3. The tray icon, where the desktop has a tray (without one the
    // window's close exits); the top label already pops the tray menu up.
    if (!m_trayIcon && trayAvailable()) {
        m_trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/tolvarnote.png")));
        m_trayIcon->setContextMenu(m_trayMenu);
        m_trayIcon->setToolTip(tr("TolvarNote"));
        m_trayIcon->setVisible(true);
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &ZNoteMainGui::onTrayIconActivated);
        connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &ZNoteMainGui::onTrayIconMsgClicked);
    }
    m_topIconLabel->setMenu(m_trayMenu);

    // 4. and 5. The importer keeps itself; the account manager is ours.
    new ZCommonImporter(m_hostWindow);
    if (!m_accountManager)
        m_accountManager = new ZAccountManager(m_hostWindow);

    // 6. The trees show the stores, expanded as they were left.
    if (loaded) {
        m_catalogView->onRefreshAction();
        m_tagView->onRefreshAction();
    }
    m_catalogView->loadTreeViewExpandState();
    m_tagView->loadTreeViewExpandState();
    m_leftTab->setCurrentWidget(m_catalogView);

    // 7. to 9. The settings snapshot, the proxy and the tab close buttons.
    const StartupSettings s = readStartupSettings();
    applyNetworkProxy(s.proxyType, s.proxyUrl, s.proxyPort, s.proxyUser, s.proxyPassword);
    m_centerTab->setTabsClosable(s.showCloseTab == QLatin1String("true"));

    // 10. Every part of the window has registered its menu entries by now.
    ZMenuManager::getInstance()->freshMenuList();

    // 11. The layout the window was left in.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("MainWindow"));
    const bool focusCenterView = settings.value(QStringLiteral("focusCenterView"), false).toBool();
    const bool floatLeftView = settings.value(QStringLiteral("floatLeftView"), false).toBool();
    const bool hideStatusBar = settings.value(QStringLiteral("hideStatusBar"), false).toBool();
    settings.endGroup();

    // 12. The later stages, ordered by their delays.
    if (focusCenterView) {
        startStage(10, this, "onFocusCenterView");
    } else {
        m_leftDocked = !floatLeftView;
        startStage(10, this, "onRefreshLeftPanel");
    }
    if (hideStatusBar)
        startStage(20, this, "onShowHideStatusBar");
    startStage(20, this, "doLazyRightPanel");
    startStage(40, this, "onResetStyleSheet");
    startStage(80, m_rightPanel, "onTabChanged");
    startStage(380, this, "onLazyDefaultExtension");
    startStage(400, m_dateView, "onLazyLoadView");
    // One message after the other: settings that cannot be saved, stores
    // in use elsewhere, then an example store that cannot be unpacked.
    startStage(400, this, noStoreOpen ? "checkSettingsThenLoadExample" : "checkSettingsThenStores");

    // 13. Stores opened from now on reach the category tree this way.
    connect(this, &ZNoteMainGui::storeLoaded, m_catalogView, &ZCatalogView::onStoreLoaded, Qt::UniqueConnection);

    // 14. Network and cloud states go to the status bar.
    ZcsManager* cloud = ZcsManager::getInstance();
    connect(cloud, &ZcsManager::networkStatus, this, &ZNoteMainGui::showNetworkStatus, Qt::UniqueConnection);
    connect(cloud, &ZcsManager::cloudStatus, this, &ZNoteMainGui::showSyncStatus, Qt::UniqueConnection);
    // A store whose cloud folder is another store's: the user chooses.
    if (!m_folderClash)
        m_folderClash = new ZStoreFolderClash(m_hostWindow, this);

    // 15. Scripts reach the window; the extensions load and start, and the
    // provider plug-ins register their cloud storages.
    initScriptEngine(session->getScriptEngine());

    // 16. Setting changes while the program runs.
    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this, &ZNoteMainGui::onSettingChanged,
            Qt::UniqueConnection);

    if (s.firstTimeRun)
        startStage(500, this, "openConfigWizard");
    else
        startStage(500, m_accountManager, "onAutoLoginoutAction");
    startStage(2000, this, "forceRefreshNoteView");
}

void ZNoteMainGui::initSettingPanel()
{
}

void ZNoteMainGui::intToolbarGroup()
{
}
