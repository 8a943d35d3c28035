// The account manager's sign-in: the account check, the interactive and the
// automatic sign-in, sign-out and the profile load that follows a sign-in.
#include "zaccountmanager.h"

#include "zaccountcredentials.h"
#include "zappsettings.h"
#include "zcsmanager.h"
#include "zcsreplywaiter.h"
#include "zcswebservice.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zlog.h"
#include "zlogindialog.h"
#include "znotesession.h"
#include "znotestore.h"

#include <QAction>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopedPointer>
#include <QSettings>
#include <QTimer>

namespace {

// Empty means that scheduleSync uses a real single-shot timer.
ZAccountManager::SyncScheduler gSyncScheduler;

// Hands the call to the replacement scheduler if one is set. Otherwise the store is the timer's
// context object, so a store closed before the delay is over is not synchronised.
void scheduleSync(ZNoteStore* store, int delay)
{
    if (gSyncScheduler) {
        gSyncScheduler(store, delay);
        return;
    }
    QPointer<ZNoteStore> guard(store);
    QTimer::singleShot(delay, store, [guard]() {
        if (guard)
            guard->syncAll();
    });
}

struct RememberedLogin
{
    bool autoLogin = false;
    QString user;
    QString password;
};

// Reads the settings file and the stored credentials afresh at each sign-in. The password is
// passed on to checkUser as it is, so it has to be stored in the encoded form that function
// expects.
RememberedLogin readRemembered()
{
    RememberedLogin remembered;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    remembered.autoLogin = settings.value(QStringLiteral("Settings/app.appAutoLogin")).toBool();
    remembered.user = ZAccountCredentials::storedUser();
    remembered.password = ZAccountCredentials::storedPassword();
    return remembered;
}

} // namespace

void ZAccountManager::setSyncScheduler(const SyncScheduler& scheduler)
{
    gSyncScheduler = scheduler;
}

bool ZAccountManager::isSignedIn()
{
    return ZNoteSession::getInstance()->isUserLogined();
}

QString ZAccountManager::currentUser()
{
    return ZNoteSession::getInstance()->getCurrUserName();
}

// Folds a refusal and a missing answer into false; callers that must tell the user which it was
// use checkUser.
bool ZAccountManager::doLoginReq(const QString& user, const QString& encodedPassword)
{
    return checkUser(user, encodedPassword) == LoginAccepted;
}

// Meant for failed checks only: every value other than LoginRefused, LoginAccepted included,
// yields the text about a missing answer.
QString ZAccountManager::loginFailureReason(LoginCheck check)
{
    return check == LoginRefused ? tr("wrong user name or password") : tr("no answer from the service");
}

QString ZAccountManager::loginFailedText(LoginCheck check)
{
    return tr("Login failed") + QStringLiteral(": ") + loginFailureReason(check);
}

// Waits for the reply or the time-out before returning, so callers get the result directly. The
// reply is declared after the network manager and is therefore destroyed before it.
ZAccountManager::LoginCheck ZAccountManager::checkUser(const QString& user, const QString& encodedPassword)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QUrl url = ZcsWebService::checkUserUrl(user, encodedPassword);
    ZLOG_DEBUG() << "checkuser:" << ZcsWebService::redacted(url);

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Redirects are not followed, so the credentials in the request go to no other address. A 302
    // then counts as no answer, just as a 503 does, while a 403 counts as a refusal.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QScopedPointer<QNetworkReply> reply(manager.get(request));
    const bool finished = ZcsReplyWaiter::wait(reply.data(), ZcsWebService::checkTimeoutMsecs());
    const int status = ZcsReplyWaiter::httpStatus(reply.data());
    ZLOG_DEBUG() << "checkuser: " << status << "  time: " << stopwatch.elapsed();
    if (!finished)
        ZLOG_WARN() << "checkuser timed out:" << ZcsWebService::redacted(url);
    const QByteArray body = reply->readAll();
    // A client error is the service turning the user away; no reply, a
    // time-out or a failing service is not an answer.
    if (status != 200)
        return status >= 400 && status < 500 ? LoginRefused : LoginNoAnswer;
    // The answer is text up to its first zero byte.
    const int end = body.indexOf('\0');
    // A body of "OK", a zero byte and further bytes is accepted; an "OK" that comes only after the
    // zero byte is not. The comparison is case-sensitive.
    return (end < 0 ? body : body.left(end)).contains("OK") ? LoginAccepted : LoginRefused;
}

// Loads the profile; when it loaded (or is unchanged), binds the open stores
// to their storages and starts their synchronisation 200 ms apart.
static bool loadCloudAndSync(bool showProgress)
{
    ZcsManager* cloud = ZcsManager::getInstance();
    // An unchanged profile makes the load return false as well; the flag tells that case from a
    // failure, so the stores are still bound and synchronised.
    if (!cloud->loadProfileSetting() && !cloud->profileUnchanged)
        return false;
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    if (stores.isEmpty()) {
        // Nothing will report the end of a synchronisation, and nothing is
        // synced: no store is open (none could be opened), so none is bound.
        if (showProgress)
            cloud->reportUnboundStore(nullptr, false);
        return true;
    }
    // All stores are bound before the availability check and before the first synchronisation is
    // scheduled.
    for (ZNoteStore* store : stores)
        store->loadCloudStorageSetting();
    if (showProgress)
        cloud->showCloudStatus(ZAccountManager::tr("Syncing..."), ZcsManager::StatusBusy);
    cloud->checkAvailable();
    // Three stores start after 0, 200 and 400 ms. Even the first waits for the event loop when the
    // timer is used.
    for (int i = 0; i < stores.size(); ++i)
        scheduleSync(stores.at(i), 200 * i);
    return true;
}

// The quiet variant: no status is shown and userLogined is not emitted.
bool ZAccountManager::onLoadCloudSetting()
{
    return loadCloudAndSync(false);
}

bool ZAccountManager::startCloudAfterLogin()
{
    const bool loaded = loadCloudAndSync(true);
    if (!loaded) {
        ZcsManager* cloud = ZcsManager::getInstance();
        cloud->showNetworkStatus(tr("Load Profile failed"), ZcsManager::StatusFailed);
        cloud->showCloudStatus(tr("Stopped"), ZcsManager::StatusFailed);
    }
    // Emitted even when the profile failed to load, because the account check has passed by then;
    // the return value tells only about the profile.
    if (ZAccountManager* manager = getInstance())
        emit manager->userLogined();
    return loaded;
}

// Keeps the session flag and the action's caption in step. The timer is not touched, so callers
// stop it or check it themselves.
void ZAccountManager::setSignedIn(bool signedIn)
{
    ZNoteSession::getInstance()->loginFlag = signedIn ? 1 : 0;
    actLoginout->setText(signedIn ? tr("Logout") : tr("Login"));
}

// Without a manager there is no caption or timer to follow, and only the session flag is set.
void ZAccountManager::markSignedIn(bool signedIn)
{
    ZAccountManager* manager = getInstance();
    if (!manager) {
        ZNoteSession::getInstance()->loginFlag = signedIn ? 1 : 0;
        return;
    }
    manager->setSignedIn(signedIn);
    manager->checkSyncTimer();
}

// The dialog is filled in only when automatic sign-in is on. Closing it without signing in marks
// the session signed out. Starting the timer is left to the caller.
bool ZAccountManager::doLogin()
{
    const RememberedLogin remembered = readRemembered();
    ZLoginDialog dialog(nullptr);
    ZDialogTheme::apply(&dialog, false);
    if (remembered.autoLogin)
        dialog.setUserInfo(remembered.user, remembered.password);
    ZDialogProvider::instance()->execDialog(&dialog);
    // The dialog's Login has loaded the profile and started the
    // synchronisation already; it is not done a second time.
    setSignedIn(dialog.isLoginOk());
    return dialog.isLoginOk();
}

bool ZAccountManager::doLogout()
{
    // Read before the flag is cleared, so that signing out twice emits userLogouted only once. The
    // signal comes last, when the password is forgotten and the timer has stopped.
    const bool wasSignedIn = isSignedIn();
    setSignedIn(false);
    autoSyncTimer->stop();
    ZNoteSession::getInstance()->forgetCurrPassword();
    if (wasSignedIn)
        emit userLogouted();
    return true;
}

void ZAccountManager::onLoginoutAction()
{
    if (isSignedIn()) {
        doLogout();
        return;
    }
    if (!doLogin()) {
        autoSyncTimer->stop();
        return;
    }
    // A timer that is already running keeps its countdown; checkSyncTimer would start it over.
    if (!autoSyncTimer->isActive())
        checkSyncTimer();
}

void ZAccountManager::onCheckLoginAction()
{
    if (isSignedIn())
        return;
    onLoginoutAction();
}

// Without a manager no prompt can be shown, and the result is simply the present state.
bool ZAccountManager::ceckLoginStatus()
{
    ZAccountManager* manager = getInstance();
    if (!isSignedIn() && manager)
        manager->onLoginoutAction();
    return isSignedIn();
}

// Anything missing from the remembered sign-in leads to the dialog. Otherwise the stored
// credentials are checked without one, and failures appear only in the status and the log.
void ZAccountManager::onAutoLoginoutAction()
{
    const RememberedLogin remembered = readRemembered();
    if (!remembered.autoLogin || remembered.user.isEmpty() || remembered.password.isEmpty()) {
        if (doLogin())
            checkSyncTimer();
        return;
    }

    ZcsManager* cloud = ZcsManager::getInstance();
    cloud->showCloudStatus(tr("Login..."), ZcsManager::StatusBusy);
    // The session holds the user while the check runs; a failed check has to clear it again below.
    ZNoteSession::getInstance()->setCurrUser(remembered.user, remembered.password);
    const LoginCheck check = checkUser(remembered.user, remembered.password);
    if (check != LoginAccepted) {
        ZLOG_DEBUG() << "onLoginAction failed";
        ZLOG_WARN() << "sign-in failed:" << loginFailureReason(check);
        // Nobody is signed in: the session holds no user of its own.
        ZNoteSession::getInstance()->setCurrUser(QString(), QString());
        cloud->showNetworkStatus(loginFailedText(check), ZcsManager::StatusFailed);
        cloud->showCloudStatus(tr("Stopped"), ZcsManager::StatusFailed);
        return;
    }
    // Set before the profile load, so that receivers of userLogined already find the session
    // signed in.
    setSignedIn(true);
    ZLOG_DEBUG() << "onLoginAction succ";
    // When the profile does not load, the user stays signed in but the timer is left as it was.
    if (startCloudAfterLogin())
        checkSyncTimer();
}
