#ifndef ZCSADDWIDGET_H
#define ZCSADDWIDGET_H

#include "tolvarnotegui_global.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSslError>
#include <QUrl>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QAction;
class QModelIndex;
class QNetworkReply;
class QToolButton;
class QVBoxLayout;
class QWebView;
class ZCloudStorage;
class ZCSProviderModel;
class ZCSSettingModel;
class ZCStoreMenuModel;
class ZMenuView;

// The cloud storage configuration: the configured accounts, a new account
// for a chosen provider authorised through the provider's pages in the web
// view (or a WebDav address, user and password), renaming, checking,
// deleting, refreshing an authorisation and attaching an account to an open
// store. Shown as a centre tab, or inside ZCSAddDialog (dialog mode, with
// an Apply button).
class TOLVARNOTEGUI_EXPORT ZCSAddWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZCSAddWidget(bool dialogMode, QWidget* parent = nullptr);
    ~ZCSAddWidget() override;

    bool isDialogMode() const { return m_dialogMode; }
    ZCloudStorage* currentStorage() const;
    // Hands the current storage to the caller, who then owns it: the widget
    // forgets it, so that closing or destroying the widget never discards
    // it. Null when there is none.
    ZCloudStorage* takeCurrentStorage();

    // The local help pages: <app>/doc/<language>/<name>, else doc/en/<name>.
    static QUrl helpPage(const QString& name);
    // Whether the cloud manager holds the storage (listed, or bound to an
    // account record): such a storage is never discarded here.
    static bool isHeldByManager(ZCloudStorage* storage);

    QListView* storageView() const { return m_storageView; }
    ZCSSettingModel* settingModel() const { return m_settingModel; }
    ZCSProviderModel* providerModel() const { return m_providerModel; }
    ZCStoreMenuModel* storeMenuModel() const { return m_storeMenuModel; }
    ZMenuView* providerMenu() const { return m_providerMenu; }
    QMenu* itemMenu() const { return m_itemMenu; }
    QWebView* webView() const { return m_webView; }
    QGroupBox* webDavGroup() const { return m_webDavGroup; }
    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLineEdit* urlEdit() const { return m_urlEdit; }
    QLineEdit* userEdit() const { return m_userEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QLabel* providerLabel() const { return m_providerLabel; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QToolButton* newButton() const { return m_newButton; }
    QToolButton* applyButton() const { return m_applyButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    QAction* deleteAction() const { return m_delAct; }
    // The state sent with the running authorisation; empty when none.
    QString pendingState() const { return m_state; }

signals:
    void accepted();
    void rejected();

public slots:
    void onOK();
    void onClose();
    void onSettingClicked(const QModelIndex& index);
    void onSettingDoubleClicked(const QModelIndex& index);
    void showSettingContextMenu(const QPoint& pos);
    void onProviderSelected(const QModelIndex& index);
    void onAddToStoreSelected(const QModelIndex& index);
    void onNameTextEdited(const QString& text);
    void onOpenOauthUrl(QUrl url);
    void onUrlChanged(QUrl url);
    void onlinkClicked(QUrl url);
    void onDelAct();
    void onInfoAct();
    void onOpenAct();
    void onRefreshAct();
    void onSaveWebdav();
    void onCheckProvider();
    void handleSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);

private:
    void buildGui();
    void initWebView();
    void showStorageInfo();
    void showWebDavInfo();
    // Nothing of an account shown: after Delete.
    void clearStorageInfo();
    // Renames the current storage's account (its stores follow); a name
    // that is empty or another account's is refused and the user told
    // (once while typing; again each time tellAgain asks).
    bool renameCurrent(const QString& text, bool tellAgain = false);
    void showWebView(bool web);
    void reloadAccounts();
    void discardNewStorage();
    void settleDisplayName();
    void acceptCallback(const QUrl& url);
    ZCloudStorage* storageAt(const QModelIndex& index) const;
    QUrl withFreshState(const QUrl& url);

    bool m_dialogMode = false;
    bool modified = false;
    bool m_nameRefused = false;
    QVBoxLayout* mainLayout = nullptr;
    QHBoxLayout* infoLayout = nullptr;
    QToolButton* m_newButton = nullptr;
    ZMenuView* m_providerMenu = nullptr;
    QMenu* m_itemMenu = nullptr;
    QAction* m_delAct = nullptr;
    QAction* m_infoAct = nullptr;
    QAction* m_openAct = nullptr;
    QAction* m_refreshAct = nullptr;
    ZMenuView* m_storeMenu = nullptr;
    ZCStoreMenuModel* m_storeMenuModel = nullptr;
    QLabel* m_providerLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_statusLabel = nullptr;
    QToolButton* m_checkButton = nullptr;
    QListView* m_storageView = nullptr;
    ZCSSettingModel* m_settingModel = nullptr;
    ZCSProviderModel* m_providerModel = nullptr;
    QWebView* m_webView = nullptr;
    QGroupBox* m_webDavGroup = nullptr;
    QLineEdit* m_urlEdit = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_applyButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    // Guarded: provider requests wait in nested event loops.
    QPointer<ZCloudStorage> m_currentStorage;
    QString m_state;
};

#endif
