// The account manager's actions: construction, the menus, the timer, the
// synchronisation and transfer actions and the pages it opens.
#include "zaccountmanager.h"

#include "zaccountinfo.h"
#include "zappsettings.h"
#include "zclouddialogs.h"
#include "zcsadddialog.h"
#include "zcloudstatusdialog.h"
#include "zcsaddwidget.h"
#include "zcsmanager.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zlog.h"
#include "zmenumanager.h"
#include "znoteguibroker.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zstoreeditors.h"
#include "ztabmetadata.h"
#include "ztipswidget.h"
#include "zutils.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {

// Clears itself when the manager it points to is destroyed, so getInstance then returns null
// rather than a stale address. A manager constructed later takes the place of an earlier one.
QPointer<ZAccountManager> gInstance;
// Held outside the class so that it can be set before a manager exists; the constructor fills it
// only when it is empty.
ZAccountManager::PageFactory gAccountInfoFactory;

QString noStorageTip()
{
    return ZAccountManager::tr("No Available Cloud Storage,Please Check NoteStore Setting");
}

QString syncingTip()
{
    return ZAccountManager::tr("Syncing,please wait until done sync");
}

// A null store, or one without a companion, counts as 0, so callers can add up without checking
// first.
int storageCount(ZNoteStore* store)
{
    ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
    return companion ? companion->storages.size() : 0;
}

// What a forced upload does with versions in the cloud this copy has not
// taken.
enum class NewerVersions { TakeFirst, Replace, Cancel };

// Reads the store only while building the text, because the modal question runs events and the
// store may be gone when it returns. Only an explicit Discard permits replacing; Yes takes the
// cloud's versions, and any other result counts as Cancel.
NewerVersions askAboutNewerVersions(ZNoteStore* store, qint64 newest)
{
    const QString text =
        ZAccountManager::tr("The cloud holds changes to the note store %1 that this copy has not taken yet (version "
                            "%2; this copy is at version %3). A forced upload would replace them with this copy's "
                            "store, and they would be lost on every copy.\n\n"
                            "Take Them First: this copy takes the cloud's changes, keeping its own, and sends its "
                            "own changes after them.\n"
                            "Replace Them: the cloud's changes are replaced by this copy's store.")
            .arg(store->getStoreName())
            .arg(newest)
            .arg(store->getSetting(QStringLiteral("store_ver")));
    QScopedPointer<QMessageBox> box(ZDialogProvider::messageBox(
        QApplication::activeWindow(), ZAccountManager::tr("Force Upload"), text,
        QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Yes));
    // The standard buttons keep their codes and only their captions change, so the answer is still
    // compared with Yes and Discard below.
    box->button(QMessageBox::Yes)->setText(ZAccountManager::tr("Take Them First"));
    box->button(QMessageBox::Discard)->setText(ZAccountManager::tr("Replace Them"));
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::Discard, QMessageBox::Cancel})
        box->button(button)->setIcon(QIcon());
    // Pressing Escape must not pick one of the two transfers, so it is tied to Cancel.
    box->setEscapeButton(QMessageBox::Cancel);
    const int answer = ZDialogProvider::instance()->execDialog(box.data());
    if (answer == QMessageBox::Discard)
        return NewerVersions::Replace;
    return answer == QMessageBox::Yes ? NewerVersions::TakeFirst : NewerVersions::Cancel;
}

} // namespace

// Builds the actions and the timer before publishing the instance, since the static functions
// reach both through getInstance. The registered callbacks capture nothing: the sign-in prompt
// looks the manager up when it runs, and so stays callable after this object is gone.
ZAccountManager::ZAccountManager(QObject* parent) : QObject(parent)
{
    initGui();
    gInstance = this;
    // The pages that attach cloud storages reach the sign-in and the
    // storage dialog through the registry; the account page is ours to open.
    ZCloudDialogs::setLoginPrompt([]() { ceckLoginStatus(); });
    ZCloudDialogs::setStorageDialog([](QWidget* parent) -> ZCloudStorage* {
        ZCSAddDialog dialog(parent);
        ZDialogTheme::apply(&dialog, false);
        if (ZDialogProvider::instance()->execDialog(&dialog) != QDialog::Accepted)
            return nullptr;
        // The caller attaches it after the dialog is gone: the dialog must
        // not discard it on its way out.
        return dialog.takeCloudStorage();
    });
    // A factory set before construction is kept. Clearing it later leaves account information
    // without a page until another manager is constructed and installs the default again.
    if (!gAccountInfoFactory)
        gAccountInfoFactory = []() -> QWidget* { return new ZAccountInfo(nullptr); };
}

// The timer is created without a parent, so no QObject tree deletes it and it has to be deleted
// here.
ZAccountManager::~ZAccountManager()
{
    delete autoSyncTimer;
}

ZAccountManager* ZAccountManager::getInstance()
{
    return gInstance.data();
}

void ZAccountManager::setAccountInfoFactory(const PageFactory& factory)
{
    gAccountInfoFactory = factory;
}

// The slot comes as a SLOT() string and is resolved by name at run time: a misspelt or undeclared
// one still compiles, and the action then triggers nothing but a warning on connecting.
QAction* ZAccountManager::makeAction(const char* name, const QString& text, const QString& icon, const char* slot)
{
    QAction* action = ZUtils::newAction(text, icon, this);
    action->setObjectName(QLatin1String(name));
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
}

// The constructor calls this once. Another call would overwrite the timer and action pointers and
// add a second set of entries to the menus.
void ZAccountManager::initGui()
{
    autoSyncTimer = new QTimer(nullptr);
    connect(autoSyncTimer, &QTimer::timeout, this, &ZAccountManager::autoSyncAllStoragAction);
    // The timer stays idle until checkSyncTimer finds somebody signed in and a usable interval.
    autoSyncTimer->stop();

    actLoginout = makeAction("actLoginout", tr("Login"), QStringLiteral("loginout"), SLOT(onLoginoutAction()));
    actAccountInfo = makeAction("actAccountInfo", tr("Account Info"), QStringLiteral("account"),
                                SLOT(onAccountInfoAction()));
    actSyncStorage = makeAction("actSyncStorage", tr("Sync Storage"), QStringLiteral("sync"),
                                SLOT(onSyncStoragAction()));
    actCloudStorage = makeAction("actCloudStorage", tr("Cloud Storage"), QStringLiteral("cloudstorage"),
                                 SLOT(onCloudStorageAction()));
    actCloudStat = makeAction("actCloudStat", tr("Cloud Stat."), QStringLiteral("stat"), SLOT(onCloudStatAction()));
    actSyncAllStorage = makeAction("actSyncAllStorage", tr("Sync All"), QStringLiteral("syncbig"),
                                   SLOT(onSyncAllStoragAction()));
    actCancelAllSync = makeAction("actCancelAllSync", tr("Cancel Sync"), QString(), SLOT(onCancelAllSyncAction()));
    actUploadForce = makeAction("actUploadForce", tr("Force Upload"), QStringLiteral("upload"),
                                SLOT(onUploadForceAction()));
    actDownloadForce = makeAction("actDownloadForce", tr("Force Download"), QStringLiteral("download"),
                                  SLOT(onDownloadForceAction()));

    // Sync All goes into Menu_Sync, the other actions into Menu_Network in the order of the list,
    // which differs from the order they were created in.
    ZMenuManager* menus = ZMenuManager::getInstance();
    menus->addChildMenu(Menu_Sync, actSyncAllStorage);
    for (QAction* action : {actLoginout, actAccountInfo, actSyncStorage, actCancelAllSync, actUploadForce,
                            actDownloadForce, actCloudStorage, actCloudStat})
        menus->addChildMenu(Menu_Network, action);
}

bool ZAccountManager::isSyncTimerActive() const
{
    return autoSyncTimer->isActive();
}

int ZAccountManager::syncTimerInterval() const
{
    return autoSyncTimer->interval();
}

// Reads the interval from the settings file at every call, so a changed setting takes effect only
// when this runs again. Calling it while the timer runs restarts the countdown from the full
// interval.
void ZAccountManager::checkSyncTimer()
{
    if (!ZNoteSession::getInstance()->isUserLogined()) {
        autoSyncTimer->stop();
        return;
    }
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // A missing or non-numeric value converts to 0 and therefore turns the automatic
    // synchronisation off.
    const int minutes = settings.value(QStringLiteral("Settings/app.autoSyncInterval")).toInt();
    if (minutes < 1) {
        autoSyncTimer->stop();
        return;
    }
    // QTimer takes milliseconds: a setting of 15 gives 15 * 60000 = 900000.
    autoSyncTimer->start(minutes * 60000);
    ZLOG_INFO() << "start autoSyncTimer";
}

// Adds up attachments, not stores: one store with two storages and another with none give 2. Zero
// tells the synchronisation actions that there is nothing to show as busy.
int ZAccountManager::totalStorageCount()
{
    int count = 0;
    for (ZNoteStore* store : qAsConst(ZNoteSession::getInstance()->storeList))
        count += storageCount(store);
    return count;
}

// Runs unattended from the timer, so it neither asks for a sign-in nor shows tips. Every open
// store is still asked to synchronise when no storage is attached; only the busy status is left
// out then.
void ZAccountManager::autoSyncAllStoragAction()
{
    if (totalStorageCount() > 0)
        ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    // Iterates over its own copy, so a change to the session's list during syncAll cannot
    // invalidate the loop.
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        store->syncAll();
}

// Stops with a tip when no open store has a storage, whereas onSyncAllStoragAction goes on to ask
// each store.
void ZAccountManager::onSyncStoragAction()
{
    onCheckLoginAction();
    // Counted after the sign-in step, because signing in can load the profile and bind storages to
    // the open stores.
    if (totalStorageCount() < 1) {
        ZTipsWidget::showTips(noStorageTip(), 3);
        return;
    }
    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
    ZTipsWidget::showTips(syncingTip(), 3);
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        store->syncAll();
}

// Calls syncAll on each store whatever the count is, because its negative result is what reveals a
// store that has no storage to use.
void ZAccountManager::onSyncAllStoragAction()
{
    onCheckLoginAction();
    if (totalStorageCount() > 0) {
        ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
        ZTipsWidget::showTips(syncingTip(), 3);
    }
    // A store without a storage to use is pointed out once per Sync All,
    // also beside stores that are bound; the status stays the bound
    // stores' to tell.
    bool unsynced = false;
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores) {
        // With three stores of which one returns a negative value, the other two still
        // synchronise, and the tip appears once after the loop.
        if (store->syncAll() < 0)
            unsynced = true;
    }
    if (unsynced)
        ZTipsWidget::showTips(noStorageTip(), 3);
}

void ZAccountManager::onCancelAllSyncAction()
{
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        store->cancelSync();
    ZcsManager::getInstance()->showCloudStatus(tr("Canceled"), ZcsManager::StatusFailed);
}

// Signs in if needed, settles the current store's open edits, for an upload asks about newer cloud
// versions, and then starts the transfer. The companion is fetched again through the guard after
// each question, since a pointer taken before it may no longer be valid.
void ZAccountManager::forceTransfer(bool upload)
{
    onCheckLoginAction();
    ZNoteStore* store = ZNoteSession::getInstance()->getCurrStore();
    ZNoteStoreCStorage* companion = store ? store->cloudStorage() : nullptr;
    // Without a current store there is nothing to transfer, and the command ends silently; a store
    // that merely lacks storages gets a tip instead.
    if (!companion)
        return;
    if (companion->storages.isEmpty()) {
        ZTipsWidget::showTips(noStorageTip(), 3);
        return;
    }
    // What the store's editors hold goes with the upload, and is not lost
    // under the database a download puts in place; edits that cannot be
    // written stop the command unless the user discards them.
    const QPointer<ZNoteStore> guard(store);
    const bool ready = upload ? ZStoreEditors::writeOrAsk(store, nullptr) : ZStoreEditors::release(store, nullptr);
    // The question let events through: the store may have gone meanwhile.
    companion = ready && guard ? guard->cloudStorage() : nullptr;
    // The companion is null here when the edits were not settled or the store has gone. The
    // storages are checked again because they may have been detached while the question was open.
    if (!companion || companion->storages.isEmpty())
        return;
    if (upload) {
        // Versions another copy published that this one has not taken are
        // replaced only when the user says so.
        const qint64 newest = companion->newerCloudVersion();
        // A negative version ends the upload without a question, 0 means nothing newer and goes
        // straight to the upload, and a positive number is the version shown to the user.
        if (newest < 0 || !guard)
            return;
        if (newest > 0) {
            const NewerVersions answer = askAboutNewerVersions(guard, newest);
            // The question let events through as well.
            companion = guard ? guard->cloudStorage() : nullptr;
            if (!companion || companion->storages.isEmpty() || answer == NewerVersions::Cancel)
                return;
            // This choice gives up the forced upload: an ordinary synchronisation runs in its
            // place, and the function returns before uploadFullForce.
            if (answer == NewerVersions::TakeFirst) {
                // The round starts once the question has gone from the
                // screen and its window's focus has settled, as a round
                // started from the window does.
                QTimer::singleShot(0, this, [guard]() {
                    // This runs in a later pass of the event loop, so the store is checked once
                    // more. With the manager as context object, the call is dropped if the manager
                    // is destroyed first.
                    if (!guard || !guard->cloudStorage())
                        return;
                    ZcsManager::getInstance()->showCloudStatus(tr("Syncing..."), ZcsManager::StatusBusy);
                    ZTipsWidget::showTips(syncingTip(), 3);
                    guard->syncAll();
                });
                return;
            }
        }
    }
    // Reached by a download, by an upload with nothing newer in the cloud, and by one where the
    // user chose to replace the newer versions.
    ZTipsWidget::showTips(upload ? tr("uploadFullNow") : tr("downloadFullNow"), 3);
    if (upload)
        companion->uploadFullForce();
    else
        companion->downloadFullForce();
}

void ZAccountManager::onUploadForceAction()
{
    forceTransfer(true);
}

void ZAccountManager::onDownloadForceAction()
{
    forceTransfer(false);
}

// Wraps a page built without a parent in tab data and hands it to the broker. The tab data is a
// child of the manager, so it lives no longer than the manager does.
void ZAccountManager::openPageTab(QWidget* page, const QString& name, const QString& icon)
{
    auto* meta = new ZTabMetaData(this);
    meta->setType(ZTabMeta_ToolPage);
    meta->setName(name);
    meta->setIcon(QIcon::fromTheme(icon));
    meta->setWidget(page);
    ZNoteGuiBroker::getInstance()->addTab2Center(meta);
}

void ZAccountManager::onCloudStorageAction()
{
    // The tab opens before the sign-in question, so it is there even when the user declines to
    // sign in.
    openPageTab(new ZCSAddWidget(false, nullptr), tr("Cloud Storage"), QStringLiteral("cloudstorage"));
    onCheckLoginAction();
}

void ZAccountManager::onAccountInfoAction()
{
    // The page reads the profile's store list once, when it is built: the
    // sign-in it may need comes first, so a sign-in here shows its stores.
    onCheckLoginAction();
    // The factory can have been cleared or can return null; either way only a warning is logged
    // and no tab opens.
    QWidget* page = gAccountInfoFactory ? gAccountInfoFactory() : nullptr;
    if (!page) {
        ZLOG_WARN() << "no account information page:" << "Account Info";
        return;
    }
    openPageTab(page, tr("Account Info"), QStringLiteral("account"));
}

void ZAccountManager::onCloudStatAction()
{
    auto* dialog = new ZCloudStatusDialog(nullptr);
    ZDialogTheme::apply(dialog, false);
    ZDialogProvider::instance()->execDialog(dialog);
    // Deletion is left to the event loop, so events still pending for the dialog's current call
    // chain do not meet a deleted object.
    dialog->deleteLater();
}

void ZAccountManager::onLoginSucc()
{
}
