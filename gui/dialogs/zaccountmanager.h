#ifndef ZACCOUNTMANAGER_H
#define ZACCOUNTMANAGER_H

#include "tolvarnotegui_global.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTimer;
class QWidget;
class ZNoteStore;

// Signs the user in to the web service and out again, loads the user's
// cloud profile after a sign-in, synchronises the open stores on sign-in, by
// hand and on a timer, forces full transfers, cancels them, and opens the
// cloud storage and account information tabs and the cloud statistics. The
// main window makes one at start-up; the newest one is what getInstance
// returns.
class TOLVARNOTEGUI_EXPORT ZAccountManager : public QObject
{
    Q_OBJECT
public:
    explicit ZAccountManager(QObject* parent = nullptr);
    ~ZAccountManager() override;

    static ZAccountManager* getInstance();

    void initGui();

    // Interactive sign-in through the login dialog; true when it signed in.
    bool doLogin();
    bool doLogout();
    bool isSyncTimerActive() const;
    int syncTimerInterval() const;

    // The account state for pages that show it.
    static bool isSignedIn();
    // The user signed in (or last signed in); empty when none is known.
    static QString currentUser();

    // Loads the profile and starts the synchronisation of every open store;
    // the result of the profile load (an unchanged profile counts as loaded).
    static bool onLoadCloudSetting();
    // After a successful account check: onLoadCloudSetting with the
    // progress shown ("Syncing..."), or the failure ("Load Profile failed",
    // "Stopped") when the profile did not load.
    static bool startCloudAfterLogin();
    // Opens the login dialog when nobody is signed in; whether somebody is
    // signed in afterwards.
    static bool ceckLoginStatus();
    // The account check at the product web service.
    static bool doLoginReq(const QString& user, const QString& encodedPassword);
    // The same, telling a refusal from a service that did not answer.
    enum LoginCheck { LoginAccepted, LoginRefused, LoginNoAnswer };
    static LoginCheck checkUser(const QString& user, const QString& encodedPassword);
    // Why a check failed, for the user: "wrong user name or password" or
    // "no answer from the service".
    static QString loginFailureReason(LoginCheck check);
    // "Login failed: <reason>" for the network status.
    static QString loginFailedText(LoginCheck check);
    // For pages that check the account themselves (the first-run wizard):
    // the session signed in or out as after the login dialog, with the
    // Login/Logout action and the synchronisation timer following.
    static void markSignedIn(bool signedIn);

    // The storages attached to the open stores, over all of them.
    static int totalStorageCount();

    // How a store's synchronisation is started delay ms from now; tests
    // record the calls instead. Empty restores the single-shot timer.
    typedef std::function<void(ZNoteStore*, int)> SyncScheduler;
    static void setSyncScheduler(const SyncScheduler& scheduler);
    // The page of the "Account Info" tab, made by whoever provides it.
    typedef std::function<QWidget*()> PageFactory;
    static void setAccountInfoFactory(const PageFactory& factory);

    QAction* actLoginout = nullptr;
    QAction* actAccountInfo = nullptr;
    QAction* actSyncStorage = nullptr;
    QAction* actSyncAllStorage = nullptr;
    QAction* actCancelAllSync = nullptr;
    QAction* actUploadForce = nullptr;
    QAction* actDownloadForce = nullptr;
    QAction* actCloudStorage = nullptr;
    QAction* actCloudStat = nullptr;

signals:
    // Somebody signed in (after the account check passed) or signed out.
    void userLogined();
    void userLogouted();

public slots:
    // Asks for a sign-in only when nobody is signed in.
    void onCheckLoginAction();
    // Signs in silently when automatic sign-in is on and a user and password
    // are kept; else asks for them.
    void onAutoLoginoutAction();
    // Signs out when signed in, else asks for a sign-in.
    void onLoginoutAction();
    void onAccountInfoAction();
    void onSyncStoragAction();
    void onSyncAllStoragAction();
    void onCancelAllSyncAction();
    void onUploadForceAction();
    void onDownloadForceAction();
    void onCloudStorageAction();
    void onCloudStatAction();
    void onLoginSucc();
    // Stops the automatic synchronisation when nobody is signed in or
    // app.autoSyncInterval is below 1; else runs it every that many minutes.
    void checkSyncTimer();
    void autoSyncAllStoragAction();

private:
    QAction* makeAction(const char* name, const QString& text, const QString& icon, const char* slot);
    void setSignedIn(bool signedIn);
    void openPageTab(QWidget* page, const QString& name, const QString& icon);
    void forceTransfer(bool upload);

    QTimer* autoSyncTimer = nullptr;
};

#endif
