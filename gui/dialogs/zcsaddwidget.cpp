// The cloud storage configuration widget: its parts, the account list and
// its actions, WebDav accounts and closing.
#include "zcsaddwidget.h"

#include "zcloudstatusdialog.h"
#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcloudstorageuser.h"
#include "zcsmanager.h"
#include "zcsprovidermodel.h"
#include "zcssettingmodel.h"
#include "zcstoremenumodel.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlog.h"
#include "zmenuview.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zstatetext.h"
#include "ztabwidget.h"
#include "ztimer.h"
#include "ztipswidget.h"
#include "zurlopener.h"
#include "zutils.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebView>

namespace {

// "Enabled" in green or "Disabled" in red, in a shade that reads on the
// widget's colour.
void showEnabled(QLabel* label, bool disabled)
{
    // A free function has no tr() of its own, so the texts are looked up in the translation
    // context of ZCSAddWidget. The last argument is true for the good state, hence the negation.
    ZStateText::show(label, disabled ? ZCSAddWidget::tr("Disabled") : ZCSAddWidget::tr("Enabled"), !disabled);
}

} // namespace

ZCSAddWidget::ZCSAddWidget(bool dialogMode, QWidget* parent) : QFrame(parent), m_dialogMode(dialogMode)
{
    // Runs before buildGui connects anything and before onAddToStoreSelected sends a storage
    // pointer through a QVariant.
    ZCloudStorage::registerMetaTypes();
    buildGui();
}

ZCSAddWidget::~ZCSAddWidget()
{
    // A storage that is still current here, neither held by the manager nor taken by
    // takeCurrentStorage, goes with the widget.
    discardNewStorage();
    // The models were created without this widget as parent, so Qt's clean-up of children does not
    // reach them.
    delete m_settingModel;
    delete m_providerModel;
    delete m_storeMenuModel;
}

// Stacks the account list, the provider row, the web view or WebDav form, and the buttons. The
// models come first because the view and menus are given them on the way, and the signals are
// connected once all the parts they name exist.
void ZCSAddWidget::buildGui()
{
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(5);
    mainLayout->setContentsMargins(5, 5, 5, 5);

    m_settingModel = new ZCSSettingModel(nullptr);
    m_providerModel = new ZCSProviderModel(nullptr);
    m_storeMenuModel = new ZCStoreMenuModel();

    auto* listGroup = new QGroupBox(tr("Cloud Storage List"), this);
    listGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* listLayout = new QHBoxLayout(listGroup);
    m_storageView = new QListView(listGroup);
    m_storageView->setViewMode(QListView::IconMode);
    m_storageView->setMovement(QListView::Static);
    // Without wrapping and with a fixed height the accounts stay in one row that scrolls sideways.
    m_storageView->setWrapping(false);
    m_storageView->setFlow(QListView::LeftToRight);
    m_storageView->setFixedHeight(68);
    m_storageView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_storageView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_storageView->setToolTip(tr("Right Click to popup Context Menu."));
    m_storageView->setModel(m_settingModel);
    m_newButton = ZUtils::textButton(tr("New"), QStringLiteral("addstorage"), listGroup);
    m_newButton->setPopupMode(QToolButton::InstantPopup);
    m_newButton->setMinimumHeight(30);
    m_providerMenu = new ZMenuView(tr("New"), this);
    m_providerMenu->setModel(m_providerModel, false);
    m_newButton->setMenu(m_providerMenu);
    listLayout->addWidget(m_storageView);
    listLayout->addWidget(m_newButton);
    mainLayout->addWidget(listGroup);

    m_storeMenu = new ZMenuView(tr("Add to Store"), this);
    m_storeMenu->setModel(m_storeMenuModel, false);
    m_itemMenu = new QMenu(this);
    m_itemMenu->addMenu(m_storeMenu);
    m_itemMenu->addSeparator();
    m_refreshAct = m_itemMenu->addAction(QIcon::fromTheme(QStringLiteral("refresh")), tr("Refresh Oauth"));
    m_itemMenu->addSeparator();
    m_infoAct = m_itemMenu->addAction(tr("Show Info"));
    m_openAct = m_itemMenu->addAction(QIcon::fromTheme(QStringLiteral("browser")), tr("Open In Browser"));
    m_itemMenu->addSeparator();
    m_delAct = m_itemMenu->addAction(tr("Delete"));

    auto* infoGroup = new QGroupBox(tr("Provider Info."), this);
    infoGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    infoLayout = new QHBoxLayout(infoGroup);
    m_providerLabel = new QLabel(infoGroup);
    m_nameEdit = new QLineEdit(infoGroup);
    // The name takes the room the row leaves: the texts beside it stay
    // whole in a narrow tab.
    m_nameEdit->setMinimumWidth(60);
    m_statusLabel = new QLabel(infoGroup);
    m_statusLabel->setTextFormat(Qt::RichText);
    m_checkButton = ZUtils::textButton(tr("Check Available"), QStringLiteral("refresh"), infoGroup);
    infoLayout->addWidget(new QLabel(tr("Provider:"), infoGroup));
    infoLayout->addWidget(m_providerLabel);
    infoLayout->addWidget(new QLabel(tr("Display Name:"), infoGroup));
    infoLayout->addWidget(m_nameEdit);
    infoLayout->addWidget(new QLabel(tr("Status:"), infoGroup));
    infoLayout->addWidget(m_statusLabel);
    infoLayout->addWidget(m_checkButton);
    mainLayout->addWidget(infoGroup);

    m_webView = new QWebView(this);
    m_webView->setMinimumSize(420, 280);
    mainLayout->addWidget(m_webView, 1);

    m_webDavGroup = new QGroupBox(this);
    auto* davLayout = new QGridLayout(m_webDavGroup);
    davLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_urlEdit = new QLineEdit(m_webDavGroup);
    m_userEdit = new QLineEdit(m_webDavGroup);
    m_passwordEdit = new QLineEdit(m_webDavGroup);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_saveButton = ZUtils::textButton(tr("Save"), QStringLiteral("document-save"), m_webDavGroup);
    davLayout->addWidget(new QLabel(tr("URL:"), m_webDavGroup), 0, 0);
    davLayout->addWidget(m_urlEdit, 0, 1, 1, 3);
    davLayout->addWidget(new QLabel(tr("UserName:"), m_webDavGroup), 1, 0);
    davLayout->addWidget(m_userEdit, 1, 1);
    davLayout->addWidget(new QLabel(tr("Password:"), m_webDavGroup), 1, 2);
    davLayout->addWidget(m_passwordEdit, 1, 3);
    davLayout->addWidget(m_saveButton, 2, 1);
    // The form and the web view both have stretch 1 and a hidden widget takes no room in a layout,
    // so whichever one showWebView shows fills the same place.
    m_webDavGroup->hide();
    mainLayout->addWidget(m_webDavGroup, 1);

    auto* bottom = new QFrame(this);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(6);
    bottomLayout->addStretch(1);
    // Apply exists only in dialog mode. Elsewhere a double click on an account is what emits
    // accepted.
    if (m_dialogMode) {
        m_applyButton = ZUtils::textButton(tr("Apply"), QStringLiteral("document-save"), bottom);
        bottomLayout->addWidget(m_applyButton);
        connect(m_applyButton, &QToolButton::clicked, this, &ZCSAddWidget::onOK);
    }
    m_closeButton = ZUtils::textButton(tr("Close"), QStringLiteral("close"), bottom);
    bottomLayout->addWidget(m_closeButton);
    mainLayout->addWidget(bottom);

    m_currentStorage = nullptr;
    initWebView();

    // textEdited reports typing only, not setText, so showStorageInfo and onProviderSelected can
    // fill the field without renaming an account.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &ZCSAddWidget::onNameTextEdited);
    connect(m_storageView, &QListView::clicked, this, &ZCSAddWidget::onSettingClicked);
    connect(m_storageView, &QListView::doubleClicked, this, &ZCSAddWidget::onSettingDoubleClicked);
    connect(m_storageView, &QListView::customContextMenuRequested, this, &ZCSAddWidget::showSettingContextMenu);
    connect(m_providerMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZCSAddWidget::onProviderSelected);
    connect(m_storeMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZCSAddWidget::onAddToStoreSelected);
    connect(m_delAct, &QAction::triggered, this, &ZCSAddWidget::onDelAct);
    connect(m_infoAct, &QAction::triggered, this, &ZCSAddWidget::onInfoAct);
    connect(m_openAct, &QAction::triggered, this, &ZCSAddWidget::onOpenAct);
    connect(m_refreshAct, &QAction::triggered, this, &ZCSAddWidget::onRefreshAct);
    connect(m_saveButton, &QToolButton::clicked, this, &ZCSAddWidget::onSaveWebdav);
    connect(m_checkButton, &QToolButton::clicked, this, &ZCSAddWidget::onCheckProvider);
    connect(m_closeButton, &QToolButton::clicked, this, &ZCSAddWidget::onClose);

    ZDialogTheme::apply(this, true);
    m_webView->load(helpPage(QStringLiteral("oauthtips.html")));
}

// The manager can refer to a storage from its storage list or from an account record, and both are
// searched, because deleting an object found in either would leave a dangling pointer there. Null
// also answers false, so a caller that deletes on false must check for null first.
bool ZCSAddWidget::isHeldByManager(ZCloudStorage* storage)
{
    if (!storage)
        return false;
    ZcsManager* cloud = ZcsManager::getInstance();
    if (cloud->storages.contains(storage))
        return true;
    for (ZCloudStorageUser* record : qAsConst(cloud->accounts)) {
        if (record && record->storage == storage)
            return true;
    }
    return false;
}

// Does not clear m_currentStorage: a caller that goes on using the widget has to set it to another
// storage or to null afterwards. deleteLater puts the deletion off until control is back in the
// event loop, so the object can still be compared in the running handler.
void ZCSAddWidget::discardNewStorage()
{
    if (m_currentStorage && !isHeldByManager(m_currentStorage.data()))
        m_currentStorage->deleteLater();
}

void ZCSAddWidget::showWebView(bool web)
{
    m_webDavGroup->setVisible(!web);
    m_webView->setVisible(web);
}

void ZCSAddWidget::reloadAccounts()
{
    m_settingModel->reload();
    // The reset also drops the view's current index, so the menu actions find no account until one
    // is picked again.
    m_storageView->reset();
}

// A row holds an account record, not a storage. The storage is asked from the manager by the
// record's display name, so two accounts sharing a name could not be told apart here. Null comes
// back for an invalid index or a row without a record, and callers also allow for an account that
// has no storage.
ZCloudStorage* ZCSAddWidget::storageAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    ZCloudStorageUser* record = zExactPointer<ZCloudStorageUser>(m_settingModel->data(index, ZItemRole));
    if (!record)
        return nullptr;
    return ZcsManager::getInstance()->getCloudStorage(record->displayName);
}

void ZCSAddWidget::showStorageInfo()
{
    if (!m_currentStorage)
        return;
    m_providerLabel->setText(m_currentStorage->getProvider());
    m_nameEdit->setText(m_currentStorage->getDisplayName());
    showEnabled(m_statusLabel, m_currentStorage->isDisabled());
}

void ZCSAddWidget::showWebDavInfo()
{
    if (!m_currentStorage || m_currentStorage->getProviderType() != QLatin1String("WebDav"))
        return;
    showStorageInfo();
    m_urlEdit->setText(m_currentStorage->getProviderUrl());
    // A WebDav account keeps its user name as the user token and its password as the user secret;
    // onSaveWebdav writes them back the same way.
    m_userEdit->setText(m_currentStorage->getUserToken());
    m_passwordEdit->setText(m_currentStorage->getUserSecret());
}

void ZCSAddWidget::onSettingClicked(const QModelIndex& index)
{
    ZCloudStorage* storage = storageAt(index);
    if (!storage)
        return;
    // The former storage is discarded before the pointer to it is replaced, as a new one that was
    // never added would otherwise be lost without being deleted. Clicking the current account
    // again discards nothing.
    if (storage != m_currentStorage)
        discardNewStorage();
    m_currentStorage = storage;
    const QString type = storage->getProviderType();
    if (type == QLatin1String("WebDav")) {
        showWebView(false);
        showWebDavInfo();
    } else if (type == QLatin1String("REST")) {
        showWebView(true);
        showStorageInfo();
    }
}

void ZCSAddWidget::onSettingDoubleClicked(const QModelIndex& index)
{
    ZCloudStorage* storage = storageAt(index);
    if (!storage)
        return;
    if (storage != m_currentStorage)
        discardNewStorage();
    m_currentStorage = storage;
    showStorageInfo();
    // Emitted last, so that whoever reacts to it already finds the chosen account through
    // currentStorage().
    emit accepted();
}

void ZCSAddWidget::showSettingContextMenu(const QPoint& pos)
{
    // The position comes in the viewport's coordinates, not in those of the view with its frame,
    // so the viewport has to map it.
    const QPoint global = m_storageView->viewport()->mapToGlobal(pos);
    // The account under the pointer is the one the menu acts on, also when
    // it was not clicked first: a right press makes it current without the
    // click that shows it.
    const QModelIndex under = m_storageView->indexAt(pos);
    if (under.isValid() && storageAt(under) != m_currentStorage) {
        m_storageView->setCurrentIndex(under);
        onSettingClicked(under);
    }
    // A right click on empty space still opens the account menu while some account is current; the
    // menu of providers appears only when the list has no current row.
    if (m_storageView->currentIndex().isValid()) {
        if (m_currentStorage) {
            // The store menu depends on the account, so its model gets the storage first and is
            // then set on the menu again. With no current storage this is skipped, but the account
            // menu still opens, since onDelAct needs only the record.
            m_storeMenuModel->setStorage(m_currentStorage);
            m_storeMenu->setModel(m_storeMenuModel, false);
        }
        ZDialogProvider::instance()->execMenu(m_itemMenu, global);
        return;
    }
    ZDialogProvider::instance()->execMenu(m_providerMenu, global);
}

void ZCSAddWidget::onProviderSelected(const QModelIndex& index)
{
    ZCloudStorageDesc* desc = zExactPointer<ZCloudStorageDesc>(m_providerModel->data(index, ZItemRole));
    if (!desc)
        return;
    // The new storage is made before the old one is discarded, so when the provider yields none,
    // the current account and the fields stay as they were.
    ZCloudStorage* storage = ZcsManager::getInstance()->newCloudStorageByProvider(desc->name);
    if (!storage)
        return;
    discardNewStorage();
    m_currentStorage = storage;
    showStorageInfo();
    // Replaces the Enabled or Disabled that showStorageInfo has just written, because nothing has
    // been checked for a new account yet.
    m_statusLabel->setText(tr("unknown"));
    // Suggests a name from the provider and the last two digits of the current millisecond: at 347
    // ms the number is 47, at 305 ms it is 5. It only fills the field; for WebDav, onSaveWebdav
    // gives it to the storage through renameCurrent.
    m_nameEdit->setText(storage->getProvider() + QString::number(QTime::currentTime().msec() % 100));
    // The time in milliseconds serves as the uid, so accounts created at different moments get
    // different ones.
    storage->setUserUid(QString::number(QDateTime::currentMSecsSinceEpoch()));
    storage->setTimeOutSetting(8, 60);
    const QString type = storage->getProviderType();
    if (type == QLatin1String("WebDav")) {
        showWebView(false);
        m_urlEdit->clear();
        m_userEdit->clear();
        m_passwordEdit->clear();
    } else if (type == QLatin1String("REST")) {
        // Connected before the request, so that an openOauthUrl emitted while it runs is not
        // missed. UniqueConnection keeps a repeated connect from calling the slot twice.
        connect(storage, &ZCloudStorage::openOauthUrl, this, &ZCSAddWidget::onOpenOauthUrl, Qt::UniqueConnection);
        showWebView(true);
        storage->requestOauthRequesttoken();
    }
}

void ZCSAddWidget::onNameTextEdited(const QString& text)
{
    if (!m_currentStorage)
        return;
    // Runs at each edit, so the account is renamed while the user types and half-typed names are
    // tried as well.
    renameCurrent(text);
}

// Needs a current storage; both callers check for it. The tip appears at the first refusal and
// then stays away while further edits are refused, until a rename succeeds. If "Work" is taken,
// typing it shows the tip, "Work1" is accepted and resets the flag, and going back to "Work" shows
// it again. tellAgain shows the tip regardless, so a refused Save is never silent.
bool ZCSAddWidget::renameCurrent(const QString& text, bool tellAgain)
{
    // The stores bound to the account follow its new name.
    if (ZcsManager::getInstance()->renameCloudStorage(m_currentStorage.data(), text)) {
        m_nameEdit->setToolTip(QString());
        m_nameRefused = false;
        // Makes onClose save the profile.
        modified = true;
        return true;
    }
    const QString why = tr("An account needs a name no other account has: this one keeps the name \"%1\".")
                            .arg(m_currentStorage->getDisplayName());
    m_nameEdit->setToolTip(why);
    if (!m_nameRefused || tellAgain)
        ZTipsWidget::showTips(why, 3);
    m_nameRefused = true;
    return false;
}

void ZCSAddWidget::onSaveWebdav()
{
    if (m_currentStorage) {
        // Saved under a name of its own, or not at all.
        if (!renameCurrent(m_nameEdit->text(), true))
            return;
        QString url = m_urlEdit->text();
        // Takes off one slash: "/dav/" becomes "/dav", and "/dav//" becomes "/dav/". The field is
        // updated too, so it shows what is stored.
        if (url.endsWith(QLatin1Char('/'))) {
            url.chop(1);
            m_urlEdit->setText(url);
        }
        m_currentStorage->setProviderUrl(url);
        m_currentStorage->setUserToken(m_userEdit->text());
        m_currentStorage->setUserSecret(m_passwordEdit->text());
        // Comes after the address, user and password are set, so the manager receives the storage
        // complete.
        ZcsManager::getInstance()->addCloudStorage(m_currentStorage.data(), false);
    }
    reloadAccounts();
    showWebView(true);
}

void ZCSAddWidget::onCheckProvider()
{
    if (!m_currentStorage)
        return;
    m_statusLabel->setText(tr("Checking"));
    // A result that can't be read as a bool counts as not available. The answer goes only to the
    // label; nothing is set on the storage here.
    const bool available = m_currentStorage->checkAvailable().toBool();
    showEnabled(m_statusLabel, !available);
}

void ZCSAddWidget::onDelAct()
{
    const QModelIndex index = m_storageView->currentIndex();
    if (!index.isValid())
        return;
    // The account goes also when no storage can be made for it (its
    // plug-in is missing).
    ZCloudStorageUser* record = zExactPointer<ZCloudStorageUser>(m_settingModel->data(index, ZItemRole));
    if (!record)
        return;
    // The current storage may be a new one that has nothing to do with the deleted row. Setting
    // the pointer to null below would lose it, so it is discarded first. One that belongs to the
    // record itself is not touched here.
    if (m_currentStorage && m_currentStorage->user != record)
        discardNewStorage();
    ZcsManager::getInstance()->removeAccount(record);
    m_currentStorage = nullptr;
    clearStorageInfo();
    // The rows lead to account records, so the list is read again once the record has been
    // removed.
    reloadAccounts();
    // The check starts from the event loop after this handler has returned. With the manager as
    // context object, it still runs when this widget has been closed by then.
    QTimer::singleShot(10, ZcsManager::getInstance(), &ZcsManager::checkAvailable);
}

void ZCSAddWidget::clearStorageInfo()
{
    m_providerLabel->clear();
    m_nameEdit->clear();
    // The tooltip may still hold the reason why a name was refused for the account that has just
    // gone.
    m_nameEdit->setToolTip(QString());
    m_statusLabel->clear();
    m_urlEdit->clear();
    m_userEdit->clear();
    m_passwordEdit->clear();
    showWebView(true);
}

void ZCSAddWidget::onInfoAct()
{
    const QModelIndex index = m_storageView->currentIndex();
    if (!index.isValid() || !zExactPointer<ZCloudStorageUser>(m_settingModel->data(index, ZItemRole)))
        return;
    ZCloudStatusDialog dialog(this);
    if (ZDialogProvider::instance()->execDialog(&dialog) == QDialog::Accepted)
        ZLOG_DEBUG() << "show ZCloudStatusDialog";
}

void ZCSAddWidget::onOpenAct()
{
    ZCloudStorage* storage = storageAt(m_storageView->currentIndex());
    if (!storage)
        return;
    ZLOG_DEBUG() << "url:" << storage->getProviderUrl();
    ZUrlOpener::openUrl(QUrl(storage->getProviderUrl()));
}

void ZCSAddWidget::onAddToStoreSelected(const QModelIndex& index)
{
    ZNoteStore* store = zExactPointer<ZNoteStore>(m_storeMenuModel->data(index, ZItemRole));
    // Needs a store from the menu, a current account, and a store that has a cloud companion;
    // otherwise nothing happens.
    if (!store || !m_currentStorage || !store->cloudStorage())
        return;
    ZNoteStoreCStorage* companion = store->cloudStorage();
    if (companion->addCloudStorage(m_currentStorage)) {
        ZLOG_INFO() << "add storage:" << m_currentStorage->getProvider();
        // The method is named by a string, so the compiler will not notice when it is renamed in
        // ZNoteStoreCStorage; this line has to be changed along with it.
        ZTimer::singleShotP(1, companion, "initStoreCloudPath", QVariant::fromValue(m_currentStorage.data()));
    } else {
        ZLOG_DEBUG() << "add storage failed:" << m_currentStorage->getProvider();
    }
}

void ZCSAddWidget::onOK()
{
    // Saves nothing and does not ask for a current storage, so the receiver has to expect null
    // from currentStorage().
    emit accepted();
}

void ZCSAddWidget::onClose()
{
    if (m_currentStorage) {
        discardNewStorage();
        // discardNewStorage leaves the pointer set, so it is cleared here; otherwise
        // currentStorage() would return an object already due for deletion. An account the manager
        // holds stays current.
        if (!isHeldByManager(m_currentStorage.data()))
            m_currentStorage = nullptr;
        if (modified)
            ZcsManager::getInstance()->saveProfileSetting();
    }
    // In a centre tab the tab goes (and the widget with it).
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* tabs = qobject_cast<ZTabWidget*>(up)) {
            // The index is -1 when this widget sits somewhere inside a tab page and is not the
            // page itself; then no tab is closed. The search ends at the nearest ZTabWidget either
            // way.
            const int index = tabs->indexOf(this);
            if (index >= 0)
                tabs->closeTab(index);
            break;
        }
    }
    // Emitted after closeTab as well, so the widget has to outlive that call.
    emit rejected();
}

ZCloudStorage* ZCSAddWidget::currentStorage() const
{
    return m_currentStorage.data();
}

// Clearing the pointer is what hands the storage over: discardNewStorage, which the destructor
// calls too, then finds nothing to delete. A second call returns null until another account is
// chosen.
ZCloudStorage* ZCSAddWidget::takeCurrentStorage()
{
    ZCloudStorage* storage = m_currentStorage.data();
    m_currentStorage = nullptr;
    return storage;
}
