// The account manager: menus, timer, automatic sign-in, synchronisation
// actions and the pages it opens.
#include "../navigation/catalogfixture.h"
#include "accountsfixture.h"
#include "zaccountcredentials.h"
#include "zaccountinfo.h"
#include "zaccountmanager.h"
#include "zconfigwizard.h"
#include "zdircloudstorage.h"
#include "zfakenotegui.h"
#include "zfakewebservice.h"
#include "zjsonparser.h"
#include "zlogindialog.h"
#include "zmenumanager.h"
#include "ztabmetadata.h"
#include "znotestore.h"
#include "znotestorecstorage.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace AccountsFixture;

// Drives one account manager through its menu actions, its timer check and its sign-in paths, and
// reads the outcome from recorded status lines, tips, dialogs and tabs. The manager and its tool
// bar are made once and shared by the tests, so cleanup() closes the stores, signs out and empties
// the record of scheduled syncs after each of them. Syncs that follow a profile load go to a
// recording scheduler and do not run; rounds started from Sync All or Force Upload do run, against
// a storage kept in a local directory. Status lines are compared as text, a slash and a level,
// such as "Synced/2".
class TestZAccountManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void actionsInMenus();
    void timerRule_data();
    void timerRule();
    void autoSignIn_data();
    void autoSignIn();
    void autoSignInFallsBackToPrefilledDialog();
    void autoSignInWithoutStore();
    void staggeredSync();
    void manualSync();
    void offlineSyncAllFails();
    void syncAllBoundAndLocal_data();
    void syncAllBoundAndLocal();
    void syncAllNeverAuthorised();
    void forceActions();
    void forceUploadOverNewerVersions_data();
    void forceUploadOverNewerVersions();
    void cancelSync();
    void tabsOpened();
    void accountInfoAfterSignIn();
    void logoutAndSignals();
    void signedInByWizard();

private:
    // Sets the session flag alone: no request goes out, no profile is loaded and the manager is
    // not told. Tests that need the timer, the signals or the Logout text sign in through the
    // service instead.
    void signIn() { ZNoteSession::getInstance()->loginFlag = 1; }
    QToolBar* m_bar = nullptr;
    ZAccountManager* m_manager = nullptr;
    // Store name and delay of each sync the manager asked for, in the order it asked; filled by
    // the scheduler set in initTestCase().
    QList<QPair<QString, int>> m_scheduled;
};

void TestZAccountManager::initTestCase()
{
    // The order matters: the menus are set up before the manager is built, and the menu list is
    // freshened once the manager exists, so that actionsInMenus() finds its actions there.
    m_bar = new QToolBar;
    ZMenuManager::getInstance()->setupMenu(m_bar);
    m_manager = new ZAccountManager(nullptr);
    ZMenuManager::getInstance()->freshMenuList();
    // Replaces the real start of a sync by a note of what was asked, so tests can check which
    // stores would sync and when, without waiting for the delays. The lambda holds this object,
    // which is why cleanupTestCase() takes it out again.
    ZAccountManager::setSyncScheduler([this](ZNoteStore* store, int delay) {
        m_scheduled << qMakePair(store->getStoreName(), delay);
    });
}

void TestZAccountManager::cleanupTestCase()
{
    // An empty scheduler removes the lambda before this object goes. The manager was built without
    // a parent, so it is deleted by hand, ahead of the tool bar its menus were set up on.
    ZAccountManager::setSyncScheduler(ZAccountManager::SyncScheduler());
    delete m_manager;
    delete m_bar;
}

void TestZAccountManager::cleanup()
{
    CatalogFixture::closeAllStores();
    // Also undoes signIn(), which leaves the session flag set. The record is emptied last, so
    // nothing noted while closing or signing out reaches the next test.
    m_manager->doLogout();
    m_scheduled.clear();
}

void TestZAccountManager::actionsInMenus()
{
    QCOMPARE(ZAccountManager::getInstance(), m_manager);
    QStringList network;
    for (QAction* action : ZMenuManager::getInstance()->topMenu(Menu_Network)->actions())
        network << action->objectName();
    const QStringList expected{"actLoginout", "actAccountInfo", "actSyncStorage", "actCancelAllSync",
                               "actUploadForce", "actDownloadForce", "actCloudStorage", "actCloudStat"};
    // Compares a run of eight neighbouring actions starting at actLoginout: other actions may
    // stand before or after them in the menu, but none between. Were actLoginout absent, indexOf()
    // would give -1 and the slice would hold at most seven names, so the comparison would fail.
    QCOMPARE(network.mid(network.indexOf("actLoginout"), expected.size()), expected);
    QVERIFY(ZMenuManager::getInstance()->topMenu(Menu_Sync)->actions().contains(m_manager->actSyncAllStorage));
    QCOMPARE(m_manager->actLoginout->text(), QStringLiteral("Login"));
    QCOMPARE(m_manager->actSyncAllStorage->text(), QStringLiteral("Sync All"));
    QVERIFY(m_manager->actCancelAllSync->icon().isNull());
}

void TestZAccountManager::timerRule_data()
{
    QTest::addColumn<bool>("signedIn");
    // A QVariant rather than an int, so that a row can leave the setting unwritten, which differs
    // from writing 0.
    QTest::addColumn<QVariant>("interval");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("msecs");
    // The setting counts minutes and the timer milliseconds: 5 * 60 * 1000 = 300000. Rows that
    // expect no timer carry 0 in the last column, which timerRule() does not compare.
    QTest::newRow("signed in, 5") << true << QVariant(5) << true << 300000;
    QTest::newRow("signed in, 10") << true << QVariant(10) << true << 600000;
    QTest::newRow("signed in, 0") << true << QVariant(0) << false << 0;
    QTest::newRow("signed in, negative") << true << QVariant(-3) << false << 0;
    QTest::newRow("signed in, unset") << true << QVariant() << false << 0;
    QTest::newRow("signed out, 5") << false << QVariant(5) << false << 0;
}

void TestZAccountManager::timerRule()
{
    QFETCH(bool, signedIn);
    QFETCH(QVariant, interval);
    QFETCH(bool, active);
    QFETCH(int, msecs);
    App app;
    if (interval.isValid())
        App::set(QStringLiteral("app.autoSyncInterval"), interval);
    // Setting the flag directly does not start or stop the timer, so checkSyncTimer() is called by
    // hand. It has to weigh both the sign-in and the interval: 5 minutes while signed out gives no
    // timer.
    ZNoteSession::getInstance()->loginFlag = signedIn ? 1 : 0;
    m_manager->checkSyncTimer();
    QCOMPARE(m_manager->isSyncTimerActive(), active);
    if (active)
        QCOMPARE(m_manager->syncTimerInterval(), msecs);
    // Back to 0 stops a running timer.
    App::set(QStringLiteral("app.autoSyncInterval"), 0);
    m_manager->checkSyncTimer();
    QVERIFY(!m_manager->isSyncTimerActive());
}

void TestZAccountManager::autoSignIn_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<bool>("passwordKept");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("profile");
    // Whether the login dialog is expected. It appears when automatic sign-in is off or no
    // password is kept; a kept password that the service refuses ends in a status line and no
    // dialog.
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("signedIn");
    // The whole sequence of cloud status lines, compared exactly, while the network column names
    // lines that must be among those reported.
    QTest::addColumn<QStringList>("cloud");
    QTest::addColumn<QStringList>("network");
    QTest::addColumn<bool>("timer");
    // Number of syncs handed to the scheduler. One store is open in each row, so it is 1 when the
    // profile is loaded or unchanged, else 0.
    QTest::addColumn<int>("syncs");
    const QStringList none;
    QTest::newRow("automatic sign-in off") << false << true << "secret" << "loaded" << true << false << none << none
                                           << false << 0;
    QTest::newRow("no password kept") << true << false << "secret" << "loaded" << true << false << none << none
                                      << false << 0;
    QTest::newRow("refused") << true << true << "wrong" << "loaded" << false << false
                             << QStringList{"Login.../1", "Stopped/3"} << QStringList{"Login failed: wrong user name or password/3"} << false << 0;
    QTest::newRow("profile loaded") << true << true << "secret" << "loaded" << false << true
                                    << QStringList{"Login.../1", "Syncing.../1"} << none << true << 1;
    QTest::newRow("profile unchanged") << true << true << "secret" << "unchanged" << false << true
                                       << QStringList{"Login.../1", "Syncing.../1"} << none << true << 1;
    // Signing in and loading the profile are separate steps: here the user stays signed in though
    // the profile fails, but neither the timer nor a sync starts.
    QTest::newRow("profile failed") << true << true << "secret" << "failed" << false << true
                                    << QStringList{"Login.../1", "Stopped/3"} << QStringList{"Load Profile failed/3"}
                                    << false << 0;
}

void TestZAccountManager::autoSignIn()
{
    QFETCH(bool, autoLogin);
    QFETCH(bool, passwordKept);
    QFETCH(QString, password);
    QFETCH(QString, profile);
    QFETCH(bool, dialog);
    QFETCH(bool, signedIn);
    QFETCH(QStringList, cloud);
    QFETCH(QStringList, network);
    QFETCH(bool, timer);
    QFETCH(int, syncs);
    App app;
    // The service knows one account and compares encoded passwords, so the kept password below is
    // encoded with the same user name. In the "refused" row the encoding of "wrong" does not
    // match.
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    // Without a profile set, the service accepts the sign-in but the load that follows fails,
    // which is what the "failed" row needs.
    if (profile != QLatin1String("failed"))
        service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    // Pretends that the profile was fetched before, by giving the manager a version tag to start
    // with. The result must equal that of a fresh load, with a timer and one sync.
    if (profile == QLatin1String("unchanged"))
        ZcsManager::getInstance()->etag = QStringLiteral("v1");
    App::set(QStringLiteral("app.appAutoLogin"), autoLogin);
    App::set(QStringLiteral("app.lastUser"), QStringLiteral("alice"));
    App::set(QStringLiteral("app.autoSyncInterval"), 5);
    if (passwordKept)
        ZAccountCredentials::storePassword(ZLoginDialog::encodePassword("alice", password));
    // The sync count depends on this store: with none open nothing would be scheduled, as
    // autoSignInWithoutStore() shows.
    QVERIFY(CatalogFixture::openNewStore(app.dir, QStringLiteral("one")));
    // Both recorders are made just before the action, so that what they hold comes from the
    // sign-in and not from the preparation.
    Dialogs dialogs;
    Reports reports;

    m_manager->onAutoLoginoutAction();

    QCOMPARE(dialogs.shown, dialog ? QStringList{"ZLoginDialog"} : QStringList());
    QCOMPARE(ZAccountManager::isSignedIn(), signedIn);
    QCOMPARE(m_manager->actLoginout->text(), signedIn ? QStringLiteral("Logout") : QStringLiteral("Login"));
    QCOMPARE(reports.cloud, cloud);
    for (const QString& line : network)
        QVERIFY2(reports.network.contains(line), qPrintable(reports.network.join(',')));
    QCOMPARE(m_manager->isSyncTimerActive(), timer);
    QCOMPARE(m_scheduled.size(), syncs);
    // The known tag does not spare the request: the profile is asked for exactly once.
    if (profile == QLatin1String("unchanged") && signedIn)
        QCOMPARE(service.server.requestsTo(QStringLiteral("/znote/get.php")).size(), 1);
}

// The start-up signs in while no store is open (none could be opened, its
// disk full): nothing is synced, and the status never says "Synced".
void TestZAccountManager::autoSignInWithoutStore()
{
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    App::set(QStringLiteral("app.appAutoLogin"), true);
    App::set(QStringLiteral("app.lastUser"), QStringLiteral("alice"));
    ZAccountCredentials::storePassword(ZLoginDialog::encodePassword("alice", "secret"));
    // A precondition: a store left open would get a sync scheduled and change the status lines
    // checked below.
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
    Dialogs dialogs;
    Reports reports;

    m_manager->onAutoLoginoutAction();

    QVERIFY(ZAccountManager::isSignedIn());
    // The sign-in itself succeeds, and the second line stands where a start with an open store
    // reports "Syncing.../1".
    QCOMPARE(reports.cloud, (QStringList{"Login.../1", "No Available Cloud Storage/2"}));
    QVERIFY(m_scheduled.isEmpty());
}

void TestZAccountManager::autoSignInFallsBackToPrefilledDialog()
{
    // Automatic sign-in is on and the user is known, but no password is stored, so the manager has
    // nothing to send and opens the dialog. No web service is started, as no request is expected.
    App app;
    App::set(QStringLiteral("app.appAutoLogin"), true);
    App::set(QStringLiteral("app.lastUser"), QStringLiteral("alice"));
    Dialogs dialogs;
    QString user;
    QString pass;
    // Reads the fields while the dialog is up and keeps copies for the checks after it. Returning
    // 0 equals QDialog::Rejected, so the dialog ends without a sign-in.
    dialogs.answer = [&](QDialog* dialog) {
        auto* login = qobject_cast<ZLoginDialog*>(dialog);
        user = login->userEdit()->text();
        pass = login->passwordEdit()->text();
        return 0;
    };
    m_manager->onAutoLoginoutAction();
    QCOMPARE(user, QStringLiteral("alice"));
    // The password field is prefilled with six asterisks though no password was kept, so its text
    // says nothing about whether one is stored.
    QCOMPARE(pass, QStringLiteral("******"));
    QVERIFY(!ZAccountManager::isSignedIn());
}

void TestZAccountManager::staggeredSync()
{
    App app;
    ZFakeWebService service(QStringLiteral("alice"), QStringLiteral("0011"));
    QVERIFY(service.start());
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    // Puts the user and the encoded password straight into the session, matching what the service
    // was given, so that onLoadCloudSetting() can fetch the profile without a dialog.
    ZNoteSession::getInstance()->setCurrUser(QStringLiteral("alice"), QStringLiteral("0011"));
    for (const char* name : {"a", "b", "c"})
        QVERIFY(CatalogFixture::openNewStore(app.dir, QLatin1String(name)));
    QVERIFY(ZAccountManager::onLoadCloudSetting());
    QCOMPARE(m_scheduled.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_scheduled.at(i).first, ZNoteSession::getInstance()->storeList.at(i)->getStoreName());
        // Starts are spread out by 200 per store in the order of the session's list: stores a, b
        // and c get 0, 200 and 400.
        QCOMPARE(m_scheduled.at(i).second, 200 * i);
    }
    // No store open: nothing scheduled, still loaded.
    CatalogFixture::closeAllStores();
    m_scheduled.clear();
    // The result tells whether the profile was loaded, not whether something was scheduled, so it
    // stays true with no store open.
    QVERIFY(ZAccountManager::onLoadCloudSetting());
    QVERIFY(m_scheduled.isEmpty());
}

void TestZAccountManager::manualSync()
{
    App app;
    signIn();
    ZNoteStore* store = CatalogFixture::openNewStore(app.dir, QStringLiteral("one"));
    // The store does have a cloud storage object, but one with no storage in it. That empty
    // object, not a null pointer, is what leads to the tip.
    QVERIFY(store && store->cloudStorage());
    Reports reports;
    m_manager->actSyncAllStorage->trigger();
    QCOMPARE(App::tips(), QStringList{"No Available Cloud Storage,Please Check NoteStore Setting"});
    QVERIFY(!reports.cloud.contains(QStringLiteral("Syncing.../1")));

    // Signed out, Sync Storage asks for a sign-in first and goes on anyway.
    ZNoteSession::getInstance()->loginFlag = 0;
    // No answer is set for the dialog and the flag stays 0, so the action goes on while still
    // signed out.
    Dialogs dialogs;
    m_manager->actSyncStorage->trigger();
    QCOMPARE(dialogs.shown, QStringList{"ZLoginDialog"});
    // Tips add up over the test: one came from Sync All, the second from Sync Storage.
    QCOMPARE(App::tips().count(QStringLiteral("No Available Cloud Storage,Please Check NoteStore Setting")), 2);
}

// Sync All while the one bound store's storage does not answer: the round
// fails and the status says so, whatever the other (unbound) store reports
// after it, until a later round of that store ends well.
void TestZAccountManager::offlineSyncAllFails()
{
    App app;
    signIn();
    ZNoteStore* bound = CatalogFixture::openNewStore(app.dir, QStringLiteral("one"));
    ZNoteStore* unbound = CatalogFixture::openNewStore(app.dir, QStringLiteral("two"));
    QVERIFY(bound && bound->cloudStorage() && unbound);
    // Declared before the guard below on purpose. The store's list holds a bare pointer to this
    // local object, and locals are destroyed in reverse order, so the guard empties the list
    // before the storage goes.
    ZDirCloudStorage cloud(app.dir.filePath(QStringLiteral("cloud")));
    // Makes the folders of store "one" in the cloud by hand; the empty entry stands for the
    // store's own folder. Store "two" gets no folder and no storage.
    for (const char* sub : {"", "/notes", "/revisions", "/snapshots", "/attachments"})
        QVERIFY(QDir().mkpath(cloud.rootDir() + QStringLiteral("/one") + QLatin1String(sub)));
    ZNoteStoreCStorage* cs = bound->cloudStorage();
    cs->storages = {&cloud};
    auto unbind = qScopeGuard([cs]() { cs->storages.clear(); });
    // A round is over when the store no longer syncs and both its threads and its queued work are
    // gone. Testing one of the three alone could let a check run, or the storage be removed, in
    // the middle of a round.
    auto idle = [cs]() { return !cs->isSyncing() && cs->threads.isEmpty() && cs->transations.isEmpty(); };
    // The unbound store must come last in the session's list, so that it is reached after the
    // bound one and would have the chance to overwrite the failure in the status.
    QCOMPARE(ZNoteSession::getInstance()->storeList.last(), unbound);

    Reports reports;
    cloud.setOffline(true);
    m_manager->actSyncAllStorage->trigger();
    QTRY_VERIFY(idle());
    QVERIFY(!reports.cloud.isEmpty());
    // The last line is what the user is left with, so the failure has to be there and not merely
    // somewhere among the reports.
    QCOMPARE(reports.cloud.last(), QStringLiteral("Sync failed: no cloud storage of the store answers. Check the "
                                                  "network connection, then sync again./3"));
    QVERIFY(!reports.cloud.contains(QStringLiteral("Synced/2")));
    QVERIFY(!reports.cloud.contains(QStringLiteral("No Available Cloud Storage/2")));

    // The unbound store alone changes nothing.
    reports.cloud.clear();
    // A store without storage answers -1 to its caller and writes no status line, which is why it
    // cannot hide the result of another store.
    QCOMPARE(unbound->syncAll(), -1);
    QCOMPARE(reports.cloud, QStringList());

    // Back online: a clean round of the bound store, and only then "Synced".
    cloud.setOffline(false);
    // Dropped so that the "Synced/2" found below can come only from the round that follows.
    reports.cloud.clear();
    m_manager->actSyncAllStorage->trigger();
    QTRY_VERIFY(idle());
    QVERIFY(reports.cloud.contains(QStringLiteral("Synced/2")));
    QVERIFY(!reports.cloud.contains(QStringLiteral("Sync failed/3")));
    QCOMPARE(reports.cloud.last(), QStringLiteral("Synced/2"));
}

void TestZAccountManager::syncAllBoundAndLocal_data()
{
    QTest::addColumn<bool>("timer");
    QTest::newRow("Sync All") << false;
    QTest::newRow("the timer") << true;
}

// Sync All (or the timer) over a store bound to a storage that answers and
// a store bound to nothing: the round ends on "Synced", twice in a row, and
// the status never says there is no storage. Sync All points out the store
// without storage in one tip; the timer shows none.
void TestZAccountManager::syncAllBoundAndLocal()
{
    QFETCH(bool, timer);
    App app;
    signIn();
    ZNoteStore* bound = CatalogFixture::openNewStore(app.dir, QStringLiteral("one"));
    ZNoteStore* local = CatalogFixture::openNewStore(app.dir, QStringLiteral("two"));
    QVERIFY(bound && bound->cloudStorage() && local && local->cloudStorage());
    ZDirCloudStorage cloud(app.dir.filePath(QStringLiteral("cloud")));
    for (const char* sub : {"", "/notes", "/revisions", "/snapshots", "/attachments"})
        QVERIFY(QDir().mkpath(cloud.rootDir() + QStringLiteral("/one") + QLatin1String(sub)));
    ZNoteStoreCStorage* cs = bound->cloudStorage();
    // Binds the store by filling the list directly, with no profile or authorisation involved. The
    // guard on the next line must empty it again before the local storage object is destroyed.
    cs->storages = {&cloud};
    auto unbind = qScopeGuard([cs]() { cs->storages.clear(); });
    auto idle = [cs]() { return !cs->isSyncing() && cs->threads.isEmpty() && cs->transations.isEmpty(); };

    // The second pass starts from what the first one left in the store and in the cloud, so a
    // status that is right just for a first round would show here.
    for (int round = 0; round < 2; ++round) {
        Reports reports;
        // Tips are top-level windows and one from the first round may still exist in the second,
        // so the windows present beforehand are left out of the count.
        const QWidgetList before = QApplication::topLevelWidgets();
        if (timer)
            m_manager->autoSyncAllStoragAction();
        else
            m_manager->actSyncAllStorage->trigger();
        // Gathered before waiting for the round to end: the tip has to be there by the time the
        // action returns.
        QStringList newTips;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* tip = qobject_cast<ZTipsWidget*>(widget);
            if (tip && !before.contains(widget))
                newTips << tip->text();
        }
        QTRY_VERIFY(idle());
        QVERIFY(!reports.cloud.isEmpty());
        QCOMPARE(reports.cloud.last(), QStringLiteral("Synced/2"));
        QVERIFY2(!reports.cloud.contains(QStringLiteral("No Available Cloud Storage/2")),
                 qPrintable(reports.cloud.join(' ')));
        // The tip answers a user's own command, once for the one unbound store. A timer that
        // showed it would repeat it at each interval.
        QCOMPARE(newTips.count(QStringLiteral("No Available Cloud Storage,Please Check NoteStore Setting")),
                 timer ? 0 : 1);
    }
}

// A store whose one storage was never authorised: the profile keeps no
// account for it, so after a restart the store has no storage it can use.
// Sync All says so in the tip, and the status says the store is not synced.
void TestZAccountManager::syncAllNeverAuthorised()
{
    App app;
    signIn();
    ZNoteStore* store = CatalogFixture::openNewStore(app.dir, QStringLiteral("one"));
    QVERIFY(store && store->cloudStorage());
    ZcsManager* cloud = ZcsManager::getInstance();
    // A profile entry for the store's folder that names one storage, as its default and in its
    // list, with nothing between the brackets.
    QVariantMap entry;
    entry.insert(QStringLiteral("folder"), QStringLiteral("/one"));
    entry.insert(QStringLiteral("default"), QStringLiteral("Box()"));
    entry.insert(QStringLiteral("storagelist"), QStringList{"Box()"});
    cloud->storeList = {entry};
    // The profile list belongs to a manager shared by the whole program, so it is emptied however
    // this test ends, a failed check included.
    auto forget = qScopeGuard([cloud]() { cloud->storeList.clear(); });
    // Loading succeeds with 0 and still leaves the list of storages empty: the result alone does
    // not tell that the store can sync.
    QCOMPARE(store->cloudStorage()->loadSetting(), 0);
    QVERIFY(store->cloudStorage()->storages.isEmpty());

    Reports reports;
    m_manager->actSyncAllStorage->trigger();
    QCOMPARE(App::tips(), QStringList{"No Available Cloud Storage,Please Check NoteStore Setting"});
    QVERIFY2(!reports.cloud.contains(QStringLiteral("Synced/2")), qPrintable(reports.cloud.join(' ')));
    QVERIFY(!reports.cloud.contains(QStringLiteral("No Available Cloud Storage/2")));
    // value() gives an empty string for an index outside the list, so with no report at all this
    // comparison fails with a message, where last() would need a list that is not empty.
    QCOMPARE(reports.cloud.value(reports.cloud.size() - 1), QStringLiteral("Sync failed/3"));
}

void TestZAccountManager::forceActions()
{
    App app;
    signIn();
    Reports reports;
    // No current store: nothing.
    m_manager->actUploadForce->trigger();
    QVERIFY(App::tips().isEmpty());
    ZNoteStore* store = CatalogFixture::openNewStore(app.dir, QStringLiteral("one"));
    // The session has no current store until a category is chosen; the store follows from the
    // category. Both force actions work on that store.
    ZNoteSession::getInstance()->setCurrCategory(store->getRootCategory());
    QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), store);
    m_manager->actUploadForce->trigger();
    m_manager->actDownloadForce->trigger();
    // One tip from each of the two actions, and no "Syncing" line, since nothing was started.
    QCOMPARE(App::tips().count(QStringLiteral("No Available Cloud Storage,Please Check NoteStore Setting")), 2);
    QVERIFY(!reports.cloud.contains(QStringLiteral("Syncing.../1")));
}

void TestZAccountManager::forceUploadOverNewerVersions_data()
{
    // The value the question returns: Yes stands for taking the cloud's versions first, Discard
    // for replacing them. Cancel and closing the window must both leave everything as it was.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Take Them First") << int(QMessageBox::Yes) << "round";
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << "nothing";
    QTest::newRow("closed") << int(QDialog::Rejected) << "nothing";
    QTest::newRow("Replace Them") << int(QMessageBox::Discard) << "upload";
    // The answer in this row is not used, as no question may appear when the cloud's version
    // cannot be read.
    QTest::newRow("summary unreadable") << int(QMessageBox::Discard) << "told";
}

// Force Upload while the cloud holds a version this copy has not taken:
// the question says so, its default keeps the cloud's versions, and each
// answer does what it says. When the cloud's version cannot be read,
// nothing is asked or sent, and the user is told.
void TestZAccountManager::forceUploadOverNewerVersions()
{
    QFETCH(int, answer);
    QFETCH(QString, outcome);
    App app;
    signIn();
    ZNoteStore* store = CatalogFixture::openNewStore(app.dir, QStringLiteral("one"));
    QVERIFY(store && store->cloudStorage());
    // Force Upload acts on the current store, which is taken from the current category.
    ZNoteSession::getInstance()->setCurrCategory(store->getRootCategory());
    ZDirCloudStorage cloud(app.dir.filePath(QStringLiteral("cloud")));
    for (const char* sub : {"", "/notes", "/revisions", "/snapshots", "/attachments"})
        QVERIFY(QDir().mkpath(cloud.rootDir() + QStringLiteral("/one") + QLatin1String(sub)));
    ZNoteStoreCStorage* cs = store->cloudStorage();
    cs->storages = {&cloud};
    auto unbind = qScopeGuard([cs]() { cs->storages.clear(); });
    auto idle = [cs]() { return !cs->isSyncing() && cs->threads.isEmpty() && cs->transations.isEmpty(); };
    // A normal round first, so that this copy has published a version and the cloud holds a
    // summary to be overtaken.
    QCOMPARE(cs->syncAll(), 0);
    QTRY_VERIFY(idle());
    const uint mine = store->getSetting(QStringLiteral("store_ver")).toUInt();
    QVERIFY(mine > 0);

    // Another copy has published two versions since.
    const QString summary = cloud.rootDir() + QStringLiteral("/one/revisions/summary.json");
    // With mine = 1, theirs is 3 and a forced upload has to publish 4. Leaving a gap of two tells
    // "one above the cloud's" apart from "one above this copy's", which would be 2.
    const uint theirs = mine + 2;
    {
        // Rewrites the summary in place, as if another copy had published. Only the number moves
        // ahead; no files of newer versions are added.
        QVariantMap object;
        object.insert(QStringLiteral("lastVer"), theirs);
        object.insert(QStringLiteral("verHistory"), QStringList{QString::number(mine)});
        QFile file(summary);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ZJsonParser::serialize(object));
    }
    // Added after the first round, which needed to read and write the summary. From here on
    // requests for this path fail.
    if (outcome == QLatin1String("told"))
        cloud.addFailingPath(QStringLiteral("/one/revisions/summary.json"));
    // Reads the number from the file on disk each time it is called, past the storage object, so
    // it shows what the cloud really holds. A summary that cannot be opened gives 0.
    auto summaryVer = [&summary]() {
        QFile file(summary);
        return file.open(QIODevice::ReadOnly)
                   ? ZJsonParser::parse(QString::fromUtf8(file.readAll())).toMap().value("lastVer").toUInt()
                   : 0U;
    };

    Dialogs dialogs;
    QString asked;
    QString byDefault;
    // Notes the wording and the default button while the question is up, then gives the row's
    // answer. Another kind of dialog leaves both texts empty, and the checks below would then
    // fail.
    dialogs.answer = [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box) {
            asked = box->text();
            byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
        }
        return answer;
    };
    Reports reports;
    // Forgets the uploads of the preparing round, so that those counted below belong to Force
    // Upload.
    cloud.clearCalls();
    m_manager->actUploadForce->trigger();
    QTRY_VERIFY(idle());
    QStringList uploads;
    for (const QString& call : cloud.calls()) {
        if (call.startsWith(QLatin1String("requestUpload")))
            uploads << call;
    }
    const uint ver = store->getSetting(QStringLiteral("store_ver")).toUInt();
    if (outcome == QLatin1String("told")) {
        QCOMPARE(dialogs.shown, QStringList());
        QVERIFY(!reports.cloud.isEmpty());
        // The status names the reason, and this copy's version number stays as it was, so a later
        // attempt starts from the same state.
        QVERIFY2(reports.cloud.last().startsWith(QLatin1String("Sync failed: the cloud's version")),
                 qPrintable(reports.cloud.join(' ')));
        QCOMPARE(uploads, QStringList());
        QCOMPARE(ver, mine);
        return;
    }
    QCOMPARE(dialogs.shown, QStringList{"QMessageBox"});
    QVERIFY2(asked.contains(QStringLiteral("version %1").arg(theirs)), qPrintable(asked));
    // Pressing Enter without reading must not replace the cloud's versions, so the default has to
    // be the button that takes them first.
    QCOMPARE(byDefault, QStringLiteral("Take Them First"));
    if (outcome == QLatin1String("upload")) {
        // Above every version the cloud holds.
        QCOMPARE(ver, theirs + 1);
        // The summary, the archive's name and the store's own number must agree: with theirs = 3
        // all of them say 4.
        QCOMPARE(summaryVer(), theirs + 1);
        QVERIFY(QFile::exists(cloud.rootDir() + QStringLiteral("/one/revisions/%1.zip").arg(theirs + 1)));
        return;
    }
    // The cloud's versions stay, and nothing of this copy's replaces them.
    QCOMPARE(uploads, QStringList());
    QCOMPARE(summaryVer(), theirs);
    QCOMPARE(ver, mine);
    // Taken first: a round, which reads what the cloud holds, once the
    // question has gone.
    if (outcome == QLatin1String("round")) {
        QTRY_VERIFY2(reports.cloud.contains(QStringLiteral("Syncing.../1")), qPrintable(reports.cloud.join(' ')));
    } else {
        // Lets queued calls run first. A round is started only after the question has closed, so
        // checking at once would find no "Syncing" line even if one were on its way.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY2(!reports.cloud.contains(QStringLiteral("Syncing.../1")), qPrintable(reports.cloud.join(' ')));
    }
}

void TestZAccountManager::cancelSync()
{
    App app;
    Reports reports;
    Dialogs dialogs;
    // An open store with no round running: cancelling still reports "Canceled/3" and needs neither
    // a sign-in nor a question.
    QVERIFY(CatalogFixture::openNewStore(app.dir, QStringLiteral("one")));
    m_manager->actCancelAllSync->trigger();
    QCOMPARE(reports.cloud, QStringList{"Canceled/3"});
    QVERIFY(dialogs.shown.isEmpty());
}

void TestZAccountManager::tabsOpened()
{
    App app;
    ZFakeNoteGui gui;
    Dialogs dialogs;
    m_manager->actCloudStorage->trigger();
    QCOMPARE(gui.calls(), QStringList{"addTab2Center Cloud Storage ZCSAddWidget"});
    // Signed out: the login dialog opens over the new tab.
    QCOMPARE(dialogs.shown, QStringList{"ZLoginDialog"});

    gui.clearCalls();
    dialogs.shown.clear();
    signIn();
    ZAccountManager::setAccountInfoFactory([]() {
        auto* page = new QLabel;
        page->setObjectName(QStringLiteral("info"));
        return page;
    });
    m_manager->actAccountInfo->trigger();
    ZAccountManager::setAccountInfoFactory(ZAccountManager::PageFactory());
    QCOMPARE(gui.calls(), QStringList{"addTab2Center Account Info QLabel"});
    QVERIFY(dialogs.shown.isEmpty());

    m_manager->actCloudStat->trigger();
    QCOMPARE(dialogs.shown, QStringList{"ZCloudStatusDialog"});
}

// Signed out, "Account Info" asks for the sign-in before it builds the page,
// so the page lists the stores of the profile that sign-in loaded.
void TestZAccountManager::accountInfoAfterSignIn()
{
    App app;
    ZFakeNoteGui gui;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    // One store in the profile and none open here, so the page must list it by its folder name
    // without the slash, "Work".
    const QVariantMap work{{QStringLiteral("folder"), QStringLiteral("/Work")},
                           {QStringLiteral("uid"), QStringLiteral("0123456789abcdef0123456789abcdef01")}};
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList{work}}});
    Dialogs dialogs;
    // Plays the user: fills both fields, signs in against the service, then confirms.
    // onLoginAction() has to come first, since it is the step that checks the account.
    dialogs.answer = [](QDialog* dialog) {
        auto* login = qobject_cast<ZLoginDialog*>(dialog);
        login->userEdit()->setText(QStringLiteral("alice"));
        login->passwordEdit()->setText(QStringLiteral("secret"));
        login->onLoginAction();
        login->onOkAction();
        return int(QDialog::Accepted);
    };
    // The real page this time, because the test depends on when it is built: made before the
    // sign-in, it would have found no profile and listed nothing.
    ZAccountManager::setAccountInfoFactory([]() -> QWidget* { return new ZAccountInfo(nullptr); });
    m_manager->actAccountInfo->trigger();
    ZAccountManager::setAccountInfoFactory(ZAccountManager::PageFactory());
    QCOMPARE(dialogs.shown, QStringList{"ZLoginDialog"});
    QVERIFY(ZAccountManager::isSignedIn());
    QCOMPARE(gui.calls(), QStringList{"addTab2Center Account Info ZAccountInfo"});
    auto* page = qobject_cast<ZAccountInfo*>(gui.centerTabs.value(0)->getWidget());
    QVERIFY(page);
    QCOMPARE(page->unloadedList()->count(), 1);
    QCOMPARE(page->unloadedList()->item(0)->text(), QStringLiteral("Work"));
    // The same action signs out once the user is signed in.
    m_manager->actLoginout->trigger();
    QVERIFY(!ZAccountManager::isSignedIn());
}

void TestZAccountManager::logoutAndSignals()
{
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    App::set(QStringLiteral("app.autoSyncInterval"), 10);
    // The spies are set up before the first action, as a signal sent earlier would not be counted.
    QSignalSpy logined(m_manager, &ZAccountManager::userLogined);
    QSignalSpy logouted(m_manager, &ZAccountManager::userLogouted);
    Dialogs dialogs;
    dialogs.answer = [](QDialog* dialog) {
        auto* login = qobject_cast<ZLoginDialog*>(dialog);
        login->userEdit()->setText(QStringLiteral("alice"));
        login->passwordEdit()->setText(QStringLiteral("secret"));
        login->onLoginAction();
        login->onOkAction();
        return int(QDialog::Accepted);
    };
    m_manager->actLoginout->trigger();
    QVERIFY(ZAccountManager::isSignedIn());
    QCOMPARE(ZAccountManager::currentUser(), QStringLiteral("alice"));
    QCOMPARE(m_manager->actLoginout->text(), QStringLiteral("Logout"));
    QVERIFY(m_manager->isSyncTimerActive());
    // The sign-in starts the timer by itself: 10 minutes are 600000 ms, and checkSyncTimer() is
    // not called here.
    QCOMPARE(m_manager->syncTimerInterval(), 600000);
    QCOMPARE(logined.count(), 1);
    // One profile load per sign-in.
    QCOMPARE(service.server.requestsTo(QStringLiteral("/znote/get.php")).size(), 1);

    m_manager->actLoginout->trigger();
    QVERIFY(!ZAccountManager::isSignedIn());
    QCOMPARE(m_manager->actLoginout->text(), QStringLiteral("Login"));
    QVERIFY(!m_manager->isSyncTimerActive());
    QCOMPARE(logouted.count(), 1);
    // Still the one dialog from the sign-in: signing out asks nothing.
    QCOMPARE(dialogs.shown.size(), 1);
}

// The first-run wizard's sign-in leaves the account as the login dialog
// would: signed in, the action offering Logout, the timer running; a failed
// check there signs out again.
void TestZAccountManager::signedInByWizard()
{
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    App::set(QStringLiteral("app.autoSyncInterval"), 10);
    // Listens to the manager, although the test talks to the wizard alone: the checks show that
    // the manager follows a sign-in it did not start.
    QSignalSpy logined(m_manager, &ZAccountManager::userLogined);
    ZConfigWizard wizard;
    wizard.userField()->setText(QStringLiteral("alice"));
    wizard.passwordField()->setText(QStringLiteral("secret"));
    wizard.onLoginAction();
    QVERIFY(ZAccountManager::isSignedIn());
    QCOMPARE(ZAccountManager::currentUser(), QStringLiteral("alice"));
    QCOMPARE(m_manager->actLoginout->text(), QStringLiteral("Logout"));
    QVERIFY(m_manager->isSyncTimerActive());
    QCOMPARE(logined.count(), 1);

    // The user name stays "alice"; the wrong password alone makes the check fail. It starts from a
    // signed-in state, so the failure has to undo the action's text and the timer as well.
    wizard.passwordField()->setText(QStringLiteral("wrong"));
    wizard.onLoginAction();
    QVERIFY(!ZAccountManager::isSignedIn());
    QCOMPARE(m_manager->actLoginout->text(), QStringLiteral("Login"));
    QVERIFY(!m_manager->isSyncTimerActive());
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated meta-object code, required because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestZAccountManager)
#include "tst_zaccountmanager.moc"
