// The cloud storage configuration widget and its dialog.
#include "../navigation/catalogfixture.h"
#include "accountsfixture.h"
#include "stubprovider.h"
#include "zcloudstoragedesc.h"
#include "zcloudstorageuser.h"
#include "zcsadddialog.h"
#include "zcsprovidermodel.h"
#include "zcsaddwidget.h"
#include "zcssettingmodel.h"
#include "zcstoremenumodel.h"
#include "zfakepluginhost.h"
#include "zfakewebservice.h"
#include "zinkmeter.h"
#include "zitemroles.h"
#include "zlogcapture.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "ztabwidget.h"
#include "zwholetext.h"
#include "zdialogtheme.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMainWindow>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

using namespace AccountsFixture;

namespace {

// A finished reply that records whether it was told to ignore SSL errors.
class RecordingReply : public QNetworkReply
{
public:
    // `setUrl` is protected in QNetworkReply, so the subclass has to set the address itself.
    // Opening read-only makes the reply a valid device, and `readData` answers -1 because there is
    // no body to read.
    explicit RecordingReply(const QUrl& url)
    {
        setUrl(url);
        open(QIODevice::ReadOnly);
    }
    // Pure virtual in QNetworkReply, so it needs a body even though nothing is in flight to stop.
    void abort() override {}
    // Overrides the virtual slot without arguments, so the flag records a call of that slot.
    void ignoreSslErrors() override { ignored = true; }
    bool ignored = false;

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

// Qt Test runs the private slots as tests on one shared object. `init` and `cleanup` run around
// each test and around each row of a `_data` table, so a field changed by one test has to be reset
// before the next. The fields steer the provider stub that `init` registers, and the tests reach
// it through `chooseStub`.
class TestZCSAddWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void endToEndAuthorisation();
    void callbackHandling_data();
    void callbackHandling();
    void storageLifetime();
    void storageBoundToRecordSurvives();
    void webDavSave();
    void deleteAndRefresh_data();
    void deleteAndRefresh();
    void renameKeepsStores();
    void deleteAccountWithoutPlugin();
    void checkAvailable();
    void stateReadsOnItsGround_data();
    void stateReadsOnItsGround();
    void infoRowWholeInTab_data();
    void infoRowWholeInTab();
    void addToStoreFromRightClick();
    void addToStore();
    void dialogAndTabModes();
    void sslErrorsNeverIgnored();
    void javascriptOnlyInThisView();
    void helpPages();

private:
    ZCloudStorage* chooseStub(ZCSAddWidget& widget);
    App* m_app = nullptr;
    // A member rather than a local of `init`, because the manager is only given its address and
    // uses it throughout a test.
    ZFakePluginHost m_host;
    // The host the manager had before the test, which `cleanup` puts back.
    ZcsPluginHost* m_previousHost = nullptr;
    ZFakeWebService* m_service = nullptr;
    ZFakeHttpServer* m_provider = nullptr;
    QString m_stateSeen;
    QList<QPointer<StubProvider>> m_made;
    // The plug-in's factory reads this flag, `m_webDav` and `m_authorize` when it makes a storage,
    // so a test has to set them before it calls `chooseStub`.
    bool m_withPages = false;
    bool m_webDav = false;
    QUrl m_authorize;
};

// Builds the world of one test from the bottom up: the application and its directory, the help
// pages, the two local servers, the signed-in user, and last the plug-in host with its single
// provider, "Stub". `cleanup` takes it down again.
void TestZCSAddWidget::init()
{
    // Comes first, since the help pages below are written into its directory.
    m_app = new App;
    // The fake provider is on 127.0.0.1 too: only "localhost" is this machine.
    App::setService(QStringLiteral("loopbackNames"), QStringLiteral("localhost"));
    QDir().mkpath(m_app->dir.path() + QStringLiteral("/doc/en"));
    // Each page has its own file name as its text, so a test can tell from the view's plain text
    // which one was loaded.
    for (const char* page : {"oauthtips.html", "oauthcomplete.html"}) {
        QFile file(m_app->dir.path() + QStringLiteral("/doc/en/") + QLatin1String(page));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<html><body>") + page + "</body></html>");
    }
    m_service = new ZFakeWebService(QStringLiteral("alice"), QStringLiteral("0011"));
    QVERIFY(m_service->start());
    // The pages on the web service that an authorisation comes back to. Without these routes the
    // web view would have nothing to load after the provider's redirect.
    m_service->server.route("GET", QStringLiteral("/oauth.html"), ZFakeHttpResponse::ok("<p>back</p>", "text/html"));
    m_service->server.route("GET", QStringLiteral("/oauthcomplete.html"),
                            ZFakeHttpResponse::ok("<p>done</p>", "text/html"));
    // The same name and secret the fake service was made with, so that the session's requests
    // match the account it knows.
    ZNoteSession::getInstance()->setCurrUser(QStringLiteral("alice"), QStringLiteral("0011"));
    m_provider = new ZFakeHttpServer;
    QVERIFY(m_provider->start());
    // The server writes the state it receives into `m_stateSeen`, where `endToEndAuthorisation`
    // compares it with the one the provider had set.
    routeAuthorize(*m_provider, &m_stateSeen);
    // Back to the defaults, as the test object is shared: no served pages, no WebDAV, and an empty
    // authorisation address.
    m_withPages = false;
    m_webDav = false;
    m_authorize = QUrl();
    m_made.clear();

    ZcsManager* cloud = ZcsManager::getInstance();
    m_previousHost = cloud->pluginHost();
    cloud->setPluginHost(&m_host);
    // The factory captures `this` and looks at the flags at each call, so one registration serves
    // every test. With `m_withPages` the authorisation address points at the fake provider,
    // otherwise it is `m_authorize`, whatever the test put there.
    m_host.addPlugin(QStringLiteral("stub-uid"), QStringLiteral("Stub"), [this]() -> ZCloudStorage* {
        auto* stub = new StubProvider(m_withPages ? m_provider->url(QStringLiteral("/authorize")) : m_authorize,
                                      m_withPages);
        // With this type the widget shows the WebDAV form in place of the web view.
        if (m_webDav)
            stub->setProviderType(QStringLiteral("WebDav"));
        m_made << stub;
        return stub;
    }, QStringLiteral(":/sync.png"));
    // The name given here is the key under which `cleanup` removes the provider and its
    // description, so the two have to agree.
    cloud->registerCloudStorage(QStringLiteral("stub-uid"), QStringLiteral("Stub"));
}

// Takes down what `init` built and what a test left in the manager. The manager is a singleton
// that outlives the test, so a leftover storage or account would show up in the next one. The
// servers and the application go last, after everything that may still use them.
void TestZCSAddWidget::cleanup()
{
    // Open stores can hold pointers to storages, so they are closed before the storages are
    // deleted.
    CatalogFixture::closeAllStores();
    ZcsManager* cloud = ZcsManager::getInstance();
    cloud->setPluginHost(m_previousHost);
    cloud->providers.remove(QStringLiteral("Stub"));
    // `take` gives a null pointer when the entry is already gone, and deleting null does nothing.
    delete cloud->descs.take(QStringLiteral("Stub"));
    // Works on a copy and empties the manager's list first, so the list holds no dangling pointers
    // while the storages are destroyed.
    const QList<ZCloudStorage*> storages = cloud->storages;
    cloud->storages.clear();
    qDeleteAll(storages);
    cloud->accounts.clear();
    // `deleteLater` only takes effect when its event is delivered. Delivering those events here
    // ends such objects while the servers and the application still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_provider;
    delete m_service;
    delete m_app;
}

// Selects row 0, the only provider registered, as a user would in the list, and returns the
// storage the widget made for it. Each call makes a new storage. The widget drops the previous one
// unless the manager holds it, so a test that wants to keep two adds the first to the manager
// before calling again.
ZCloudStorage* TestZCSAddWidget::chooseStub(ZCSAddWidget& widget)
{
    widget.onProviderSelected(widget.providerModel()->index(0, 0));
    return widget.currentStorage();
}

// Runs the whole authorisation against the local servers: the provider's page, the redirect with a
// code, the access request, and the saved account. It rests on real page loads in the web view, so
// the outcome is waited for instead of checked at once.
void TestZCSAddWidget::endToEndAuthorisation()
{
    // Set before `chooseStub`, because the factory reads it when the storage is made.
    m_withPages = true;
    ZCSAddWidget widget(false, nullptr);
    widget.resize(800, 600);
    widget.show();
    QCOMPARE(widget.providerModel()->rowCount(), 1);
    ZCloudStorage* storage = chooseStub(widget);
    QVERIFY(storage);
    // Runs the event loop for up to ten seconds. The account's name is the provider's name with
    // the uid in brackets, so uid 4242 gives "Stub(4242)".
    QTRY_VERIFY_WITH_TIMEOUT(ZcsManager::getInstance()->accounts.contains(QStringLiteral("Stub(4242)")), 10000);
    QTRY_VERIFY(widget.webView()->url().toString().endsWith(QStringLiteral("doc/en/oauthcomplete.html")));

    // The cast holds because the factory in `init` makes nothing but StubProvider objects.
    auto* stub = static_cast<StubProvider*>(storage);
    QCOMPARE(stub->codeSeen, QStringLiteral("c0de"));
    QCOMPARE(stub->accessRequests, 1);
    // The provider got a fresh state, not the one it put there.
    QVERIFY(!m_stateSeen.isEmpty());
    QVERIFY(m_stateSeen != QLatin1String("fixed"));
    // Added once, profile saved once, listed.
    QCOMPARE(ZcsManager::getInstance()->storages, QList<ZCloudStorage*>{storage});
    QCOMPARE(m_service->uploads(), 1);
    QCOMPARE(widget.settingModel()->rowCount(), 1);
    QCOMPARE(widget.settingModel()->index(0, 0).data().toString(), QStringLiteral("Stub(4242)"));
    QCOMPARE(widget.nameEdit()->text(), QStringLiteral("Stub(4242)"));
    // The text `init` wrote into the page, which shows that the page was really loaded and not
    // just its address set.
    QVERIFY(widget.webView()->page()->mainFrame()->toPlainText().contains(QStringLiteral("oauthcomplete")));
}

// Each row is one address the web view arrives at. `accessRequests` tells whether it was taken as
// the answer to the authorisation (1) or passed over (0). The uid and the secret show which parts
// of the address were used.
void TestZCSAddWidget::callbackHandling_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("uidTaken");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("accessRequests");
    // A placeholder, because Qt Test fills the table before `init` starts the service, so its
    // address is not known yet.
    const QString service = QStringLiteral("SERVICE");
    // The test sets the request token to "req-tok". Here the address carries the same token, so
    // its uid 77 replaces the temporary one. In the next row the token is "other": the uid is
    // kept, yet access is still requested.
    QTest::newRow("token matches: uid taken") << service + "/oauth.html?oauth_token=req-tok&uid=77" << true << ""
                                              << 1;
    QTest::newRow("token differs: uid kept") << service + "/oauth.html?oauth_token=other&uid=77" << false << ""
                                             << 1;
    QTest::newRow("code goes to the secret") << service + "/oauth.html?code=abc" << false << "abc" << 1;
    QTest::newRow("foreign state refused") << service + "/oauth.html?code=abc&state=nope" << false << "" << 0;
    // "localhost" is named as this machine in `init`, so the address is accepted although its path
    // is not the service's callback page.
    QTest::newRow("loopback with code") << "http://localhost:53682/cb?code=xyz" << false << "xyz" << 1;
    QTest::newRow("other page on service") << service + "/index.html?code=abc" << false << "" << 0;
    // The host only begins with the digits of a local address, so it has to be compared whole and
    // not by its start. In the next row "oauth.html" stands in the query, which does not count as
    // the path.
    QTest::newRow("look-alike host") << "http://127.0.0.1.evil.test/oauth.html?code=abc" << false << "" << 0;
    QTest::newRow("page name in query") << "http://evil.test/x?u=oauth.html&code=abc" << false << "" << 0;
}

void TestZCSAddWidget::callbackHandling()
{
    QFETCH(QString, url);
    QFETCH(bool, uidTaken);
    QFETCH(QString, secret);
    QFETCH(int, accessRequests);
    url.replace(QStringLiteral("SERVICE"), m_service->url().toString());
    // An authorisation page nobody answers: the widget sends a state of its own.
    m_authorize = QUrl(QStringLiteral("http://127.0.0.1:1/authorize"));
    ZCSAddWidget widget(false, nullptr);
    auto* stub = static_cast<StubProvider*>(chooseStub(widget));
    QVERIFY(stub);
    // Set before the address arrives, as the token in the address is compared with this one.
    stub->setUserToken(QStringLiteral("req-tok"));
    // The uid the storage has before any answer. Rows that do not take a uid expect exactly this
    // one afterwards.
    const QString tempUid = stub->getUserUid();
    QVERIFY(!widget.pendingState().isEmpty());
    widget.onUrlChanged(QUrl(url));
    QCOMPARE(stub->accessRequests, accessRequests);
    QCOMPARE(stub->getUserUid(), uidTaken ? QStringLiteral("77") : tempUid);
    QCOMPARE(stub->getUserSecret(), secret);
    // Holds for accepted addresses too: `onUrlChanged` asks for access, but the storage is not
    // listed by the time it returns.
    QVERIFY(ZcsManager::getInstance()->storages.isEmpty());
    // An accepted answer names the storage after its uid, so the first row ends as "Stub(77)" and
    // the others carry the temporary uid.
    if (accessRequests)
        QCOMPARE(stub->getDisplayName(), QStringLiteral("Stub(%1)").arg(stub->getUserUid()));
}

// A storage that was chosen but never added belongs to the widget: it goes when another is chosen
// and when the widget is closed. QPointer turns null when its object is deleted, which is how the
// test sees it.
void TestZCSAddWidget::storageLifetime()
{
    QPointer<ZCloudStorage> first;
    {
        ZCSAddWidget widget(false, nullptr);
        QSignalSpy rejected(&widget, &ZCSAddWidget::rejected);
        first = chooseStub(widget);
        QVERIFY(first);
        // Before any authorisation the name offered is the provider's name and a number of one or
        // two digits, for example "Stub7".
        QVERIFY(QRegularExpression(QStringLiteral("^Stub\\d{1,2}$")).match(widget.nameEdit()->text()).hasMatch());
        QCOMPARE(widget.statusLabel()->text(), QStringLiteral("unknown"));
        QPointer<ZCloudStorage> second = chooseStub(widget);
        QVERIFY(second && second != first);
        // The old storage is deleted later, not inside the selection, so the event has to be
        // delivered before the pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(widget.currentStorage(), second.data());
        // A typed name renames the storage.
        QTest::keyClicks(widget.nameEdit(), QStringLiteral("X"));
        QVERIFY(second->getDisplayName().endsWith(QLatin1Char('X')));

        // Closing emits `rejected` once and lets go of the current storage, which is deleted when
        // its event is delivered.
        widget.onClose();
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!widget.currentStorage());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!second);
    }
}

void TestZCSAddWidget::storageBoundToRecordSurvives()
{
    // A storage the manager lists outlives the widget.
    ZcsManager* cloud = ZcsManager::getInstance();
    QPointer<ZCloudStorage> listed;
    {
        ZCSAddWidget widget(false, nullptr);
        listed = chooseStub(widget);
        listed->setUserUid(QStringLiteral("9"));
        listed->setDisplayName(QStringLiteral("Mine"));
        cloud->addCloudStorage(listed, false);
        // The question that decides whether the widget may delete a storage. It is true for one in
        // the manager's list, and further down for one that only an account record points to.
        QVERIFY(ZCSAddWidget::isHeldByManager(listed));
        widget.onClose();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(listed);

    // A storage only an account record refers to (not listed) is held too.
    QPointer<ZCloudStorage> bound;
    // Made outside the block, since it has to outlive the widget that is closed inside it.
    auto* record = new ZCloudStorageUser;
    {
        ZCSAddWidget widget(false, nullptr);
        bound = chooseStub(widget);
        record->displayName = QStringLiteral("Bound");
        record->storage = bound;
        cloud->accounts.insert(record->displayName, record);
        QVERIFY(!cloud->storages.contains(bound));
        QVERIFY(ZCSAddWidget::isHeldByManager(bound));
        widget.onClose();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(bound);
    QVERIFY(listed);
    // The storage is not in the manager's list, so `cleanup` would not reach it. The record is
    // taken out before it is deleted, so that the account map keeps no dangling pointer.
    cloud->accounts.remove(record->displayName);
    delete record;
    delete bound.data();
}

// A WebDAV account has no web authorisation: the form's fields go straight into the storage.
// Saving adds the account and brings the web view back, and a click on the account in the list
// opens the form again.
void TestZCSAddWidget::webDavSave()
{
    m_webDav = true;
    ZCSAddWidget widget(false, nullptr);
    // `isVisible` is false for every child of a window that is not shown, so the checks below need
    // this.
    widget.show();
    ZCloudStorage* storage = chooseStub(widget);
    QVERIFY(storage);
    QVERIFY(widget.webDavGroup()->isVisible());
    QVERIFY(!widget.webView()->isVisible());
    QCOMPARE(widget.passwordEdit()->echoMode(), QLineEdit::Password);
    widget.nameEdit()->setText(QStringLiteral("My Dav"));
    // Ends in two slashes on purpose. Saving leaves exactly one, in the field as well as in the
    // storage.
    widget.urlEdit()->setText(QStringLiteral("https://dav.example/notes//"));
    widget.userEdit()->setText(QStringLiteral("bob"));
    widget.passwordEdit()->setText(QStringLiteral("dav-pw"));
    widget.onSaveWebdav();
    QCOMPARE(widget.urlEdit()->text(), QStringLiteral("https://dav.example/notes/"));
    QCOMPARE(storage->getProviderUrl(), QStringLiteral("https://dav.example/notes/"));
    // The user name is kept as the token and the password as the secret.
    QCOMPARE(storage->getUserToken(), QStringLiteral("bob"));
    QCOMPARE(storage->getUserSecret(), QStringLiteral("dav-pw"));
    QVERIFY(ZcsManager::getInstance()->accounts.contains(QStringLiteral("My Dav")));
    QCOMPARE(widget.settingModel()->rowCount(), 1);
    QVERIFY(widget.webView()->isVisible());
    QVERIFY(!widget.webDavGroup()->isVisible());

    // Shown again from the list, the form is filled in.
    widget.urlEdit()->clear();
    widget.onSettingClicked(widget.settingModel()->index(0, 0));
    QVERIFY(widget.webDavGroup()->isVisible());
    QCOMPARE(widget.urlEdit()->text(), QStringLiteral("https://dav.example/notes/"));
}

// The two rows sit on either side of the limit: a refresh token of 10 characters is too short to
// be used, so a new authorisation starts, and one of 11 is used for a refresh.
void TestZCSAddWidget::deleteAndRefresh_data()
{
    QTest::addColumn<QString>("refreshToken");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<int>("newAuthorisations");
    QTest::newRow("10 characters: authorise again") << "0123456789" << 0 << 1;
    QTest::newRow("11 characters: refreshed") << "0123456789a" << 1 << 0;
}

void TestZCSAddWidget::deleteAndRefresh()
{
    QFETCH(QString, refreshToken);
    QFETCH(int, refreshes);
    QFETCH(int, newAuthorisations);
    ZCSAddWidget widget(false, nullptr);
    auto* stub = static_cast<StubProvider*>(chooseStub(widget));
    stub->setDisplayName(QStringLiteral("Acc"));
    stub->setUserRefreshToken(refreshToken);
    ZcsManager::getInstance()->addCloudStorage(stub, false);
    // The storage was added through the manager and not through the widget, so the list has to be
    // read again to have a row for it.
    widget.settingModel()->reload();
    // The slots are called directly, without a mouse event, so the test sets the view's current
    // row itself.
    widget.storageView()->setCurrentIndex(widget.settingModel()->index(0, 0));
    widget.onSettingClicked(widget.settingModel()->index(0, 0));
    QCOMPARE(widget.currentStorage(), static_cast<ZCloudStorage*>(stub));

    // Choosing the provider may already have asked for a request token, so only the difference is
    // compared.
    const int before = stub->requestTokens;
    widget.onRefreshAct();
    QCOMPARE(stub->refreshRequests, refreshes);
    QCOMPARE(stub->requestTokens - before, newAuthorisations);

    const int uploads = m_service->uploads();
    widget.onDelAct();
    QVERIFY(!widget.currentStorage());
    // Nothing of the deleted account is shown any more.
    QVERIFY(widget.providerLabel()->text().isEmpty());
    QVERIFY(widget.nameEdit()->text().isEmpty());
    QVERIFY(widget.statusLabel()->text().isEmpty());
    QVERIFY(ZcsManager::getInstance()->accounts.isEmpty());
    QVERIFY(ZcsManager::getInstance()->storages.isEmpty());
    QCOMPARE(widget.settingModel()->rowCount(), 0);
    QCOMPARE(m_service->uploads(), uploads + 1);
    // Deleting the account took the storage out of the manager's list but left the object alive,
    // so neither the widget nor `cleanup` will delete it.
    delete stub;
}

// The name of an account changed in the tab: the stores bound to it, open
// or not, stay bound under the new name, in the profile saved at Close and
// after it is loaded again. A name another account has is refused.
void TestZCSAddWidget::renameKeepsStores()
{
    ZNoteStore* open = CatalogFixture::openNewStore(m_app->dir, QStringLiteral("one"));
    QVERIFY(open && open->cloudStorage());
    ZcsManager* cloud = ZcsManager::getInstance();
    ZCSAddWidget widget(false, nullptr);
    ZCloudStorage* other = chooseStub(widget);
    other->setDisplayName(QStringLiteral("Other"));
    other->setUserUid(QStringLiteral("2"));
    // Has to come before the second `chooseStub`. Once the manager holds this storage, choosing
    // another no longer deletes it.
    cloud->addCloudStorage(other, false);
    ZCloudStorage* storage = chooseStub(widget);
    storage->setDisplayName(QStringLiteral("Acc"));
    storage->setUserUid(QStringLiteral("1"));
    cloud->addCloudStorage(storage, false);
    QVERIFY(open->cloudStorage()->addCloudStorage(storage));
    // A store that is not open exists only as this entry, bound to accounts by name, so a rename
    // has to change the text here. "Acc" is second in the list and not the default, which shows
    // that each place is handled separately.
    cloud->storeList << QVariantMap{{QStringLiteral("folder"), QStringLiteral("/Closed")},
                                    {QStringLiteral("uid"), QStringLiteral("c")},
                                    {QStringLiteral("default"), QStringLiteral("Other")},
                                    {QStringLiteral("storagelist"), QStringList{"Other", "Acc"}}};
    widget.settingModel()->reload();
    QModelIndex index;
    // Looks the row up by name, so the test does not depend on the order of the list.
    for (int row = 0; row < widget.settingModel()->rowCount(); ++row) {
        if (widget.settingModel()->index(row, 0).data().toString() == QLatin1String("Acc"))
            index = widget.settingModel()->index(row, 0);
    }
    QVERIFY(index.isValid());
    widget.storageView()->setCurrentIndex(index);
    widget.onSettingClicked(index);
    QCOMPARE(widget.currentStorage(), storage);

    // Typed as a user does: every keystroke renames.
    widget.nameEdit()->selectAll();
    QTest::keyClicks(widget.nameEdit(), QStringLiteral("Work"));
    QCOMPARE(storage->getDisplayName(), QStringLiteral("Work"));
    // "Other" belongs to the second account, so the name stays "Work" and one tip says so. The
    // empty name further down is passed over as well.
    widget.onNameTextEdited(QStringLiteral("Other"));
    QCOMPARE(storage->getDisplayName(), QStringLiteral("Work"));
    QCOMPARE(App::tips().size(), 1);
    QVERIFY(App::tips().first().contains(QStringLiteral("Work")));
    widget.onNameTextEdited(QString());
    QCOMPARE(storage->getDisplayName(), QStringLiteral("Work"));
    QCOMPARE(other->getDisplayName(), QStringLiteral("Other"));

    // Counted just before closing, so that the one upload expected is the one `onClose` makes.
    const int uploads = m_service->uploads();
    widget.onClose();
    QCOMPARE(m_service->uploads(), uploads + 1);
    // Puts a store's default account and its list into one text, such as "Other Other,Work", so
    // that a single comparison checks both. A folder that is not found gives an empty text, which
    // fails the comparison.
    auto binding = [](const QVariantList& stores, const QString& folder) {
        for (const QVariant& store : stores) {
            const QVariantMap map = store.toMap();
            if (map.value(QStringLiteral("folder")).toString() == folder)
                return map.value(QStringLiteral("default")).toString() + QLatin1Char(' ')
                       + map.value(QStringLiteral("storagelist")).toStringList().join(QLatin1Char(','));
        }
        return QString();
    };
    const QVariantList saved = m_service->profile().value(QStringLiteral("storeList")).toList();
    QCOMPARE(binding(saved, QStringLiteral("/one")), QStringLiteral("Work Work"));
    QCOMPARE(binding(saved, QStringLiteral("/Closed")), QStringLiteral("Other Other,Work"));

    // The next load keeps the bindings, and the open store its storage.
    cloud->etag.clear();
    QVERIFY(cloud->loadProfileSetting());
    QCOMPARE(binding(cloud->storeList, QStringLiteral("/one")), QStringLiteral("Work Work"));
    QCOMPARE(binding(cloud->storeList, QStringLiteral("/Closed")), QStringLiteral("Other Other,Work"));
    QCOMPARE(open->cloudStorage()->loadSetting(), 0);
    // Compares pointers, so the loaded profile has to lead back to the same storage object and not
    // to a second one with the same name.
    QCOMPARE(open->cloudStorage()->storages, QList<ZCloudStorage*>{storage});
    // `cleanup` does not empty this list, so the test does.
    cloud->storeList.clear();
}

// An account whose provider's plug-in is missing is listed and can be
// deleted: it leaves the profile with its bindings.
void TestZCSAddWidget::deleteAccountWithoutPlugin()
{
    ZcsManager* cloud = ZcsManager::getInstance();
    // A record without a storage object. Its provider, "Vanished", is registered nowhere, so no
    // storage can be made for it.
    auto* record = new ZCloudStorageUser;
    record->providerType = QStringLiteral("REST");
    record->provider = QStringLiteral("Vanished");
    record->uid = QStringLiteral("7");
    record->token = QStringLiteral("t");
    record->displayName = QStringLiteral("Lost");
    cloud->accounts.insert(record->displayName, record);
    cloud->storeList << QVariantMap{{QStringLiteral("folder"), QStringLiteral("/Closed")},
                                    {QStringLiteral("uid"), QStringLiteral("c")},
                                    {QStringLiteral("default"), QStringLiteral("Lost")},
                                    {QStringLiteral("storagelist"), QStringList{"Lost"}}};
    ZCSAddWidget widget(false, nullptr);
    QCOMPARE(widget.settingModel()->rowCount(), 1);
    // The row is made current but not clicked, so the deletion has to find the account through the
    // view, with no current storage.
    widget.storageView()->setCurrentIndex(widget.settingModel()->index(0, 0));
    const int uploads = m_service->uploads();
    widget.onDelAct();
    QVERIFY(cloud->accounts.isEmpty());
    QCOMPARE(m_service->uploads(), uploads + 1);
    QCOMPARE(widget.settingModel()->rowCount(), 0);
    const QVariantMap store = cloud->getStoreSetting(QStringLiteral("Closed")).toMap();
    QVERIFY(!store.contains(QStringLiteral("storagelist")));
    QVERIFY(!store.contains(QStringLiteral("default")));
    cloud->storeList.clear();
    // The deletion only took the record out of the map, so the test still has to free it.
    delete record;
}

void TestZCSAddWidget::checkAvailable()
{
    ZCSAddWidget widget(false, nullptr);
    auto* stub = static_cast<StubProvider*>(chooseStub(widget));
    widget.onCheckProvider();
    QVERIFY(widget.statusLabel()->text().contains(QStringLiteral("Enabled")));
    // In a green.
    const QColor enabled(
        QRegularExpression(QStringLiteral("COLOR:(#[0-9a-f]{6})")).match(widget.statusLabel()->text()).captured(1));
    QVERIFY2(enabled.hue() >= 90 && enabled.hue() <= 150, qPrintable(widget.statusLabel()->text()));
    stub->available = false;
    widget.onCheckProvider();
    QVERIFY(widget.statusLabel()->text().contains(QStringLiteral("Disabled")));
    QCOMPARE(stub->checks, 2);
}

void TestZCSAddWidget::stateReadsOnItsGround_data()
{
    QTest::addColumn<QString>("ground");
    QTest::addColumn<bool>("available");
    // The themes' own colours (graphite's tab ground among them), and light
    // and dark colours the user picked.
    for (const char* ground : {"#f4f5f7", "#23272e", "#2b3038", "#303060", "#9999ff", "#ffffff"}) {
        // Both states are tried on each ground, since a green and a red that read on white may
        // vanish on a dark or a blue one.
        QTest::addRow("enabled on %s", ground) << QString::fromLatin1(ground) << true;
        QTest::addRow("disabled on %s", ground) << QString::fromLatin1(ground) << false;
    }
}

// The Provider Info. group tells a storage's check as "Enabled" or
// "Disabled" in a colour that reads on the widget's colour.
void TestZCSAddWidget::stateReadsOnItsGround()
{
    QFETCH(QString, ground);
    QFETCH(bool, available);
    ZCSAddWidget widget(false, nullptr);
    // The group box and the labels are made transparent, so the text stands directly on the colour
    // under test.
    widget.setStyleSheet(
        QStringLiteral("ZCSAddWidget { background-color: %1; } QGroupBox, QLabel { background: transparent; }")
            .arg(ground));
    widget.resize(800, 600);
    widget.show();
    // The contrast is measured from what is drawn, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    auto* stub = static_cast<StubProvider*>(chooseStub(widget));
    QVERIFY(stub);
    stub->available = available;
    widget.onCheckProvider();
    QVERIFY(widget.statusLabel()->text().contains(available ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    QString colours;
    // The ratio between the text as drawn and its ground. It has to reach 4.5 to 1, the usual
    // minimum for text of normal size. The colours found go into the failure message.
    const qreal ratio = ZInkMeter::inkContrast(widget.statusLabel(), &colours);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));
}

void TestZCSAddWidget::infoRowWholeInTab_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("available");
    for (const char* theme : {"default", "graphite"}) {
        QTest::addRow("%s, enabled", theme) << QString::fromLatin1(theme) << true;
        QTest::addRow("%s, disabled", theme) << QString::fromLatin1(theme) << false;
    }
}

// In the Cloud Storage tab, as wide as the main window's centre is when it
// opens at its first size (about 620 pixels on a 1280 pixel screen), the
// Provider Info. row shows each of its texts whole: "Check Available" among
// them, beside a provider's name and its state.
void TestZCSAddWidget::infoRowWholeInTab()
{
    QFETCH(QString, theme);
    QFETCH(bool, available);
    const QString sheet = themeSheet(theme, QStringLiteral("mainWindow.qss"));
    QVERIFY(!sheet.isEmpty());
    // The tab's page is laid out in the room the centre has, whatever it
    // asks for.
    QMainWindow host;
    // The desktop's font, as the program has it on X11 (offscreen, Qt
    // takes a larger one).
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    // Puts the application's font back when the function is left, also when a failed check returns
    // early. The font is global and would otherwise change the tests that follow.
    struct FontBack {
        QFont font;
        ~FontBack() { QApplication::setFont(font); }
    } fontBack{before};
    host.setStyleSheet(sheet);
    auto* centre = new QWidget(&host);
    host.setCentralWidget(centre);
    auto* widget = new ZCSAddWidget(false, centre);
    // The parent has no layout, so this size stands even if the widget asks for more, and a row
    // that is too wide gets cut here instead of widening the page.
    widget->setGeometry(0, 0, 620, 580);
    host.resize(640, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* stub = static_cast<StubProvider*>(chooseStub(*widget));
    QVERIFY(stub);
    stub->setDisplayName(QStringLiteral("Local Cloud"));
    stub->available = available;
    widget->onCheckProvider();
    QVERIFY(widget->statusLabel()->text().contains(available ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    // The provider's name as long as the longest one shipped.
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->text() == stub->getProvider())
            label->setText(QStringLiteral("BaiduPCS"));
    }
    // Once the new text is laid out, nothing is cut.
    QTRY_VERIFY2(ZWholeText::cutTexts(widget).isEmpty(),
                 qPrintable(ZWholeText::cutTexts(widget).join(QStringLiteral("; "))));
}

void TestZCSAddWidget::addToStore()
{
    ZNoteStore* store = CatalogFixture::openNewStore(m_app->dir, QStringLiteral("one"));
    QVERIFY(store && store->cloudStorage());
    ZCSAddWidget widget(false, nullptr);
    ZCloudStorage* storage = chooseStub(widget);
    storage->setDisplayName(QStringLiteral("Acc"));
    ZcsManager::getInstance()->addCloudStorage(storage, false);
    ZCStoreMenuModel* model = widget.storeMenuModel();
    // Fills the menu with the open stores that do not have this storage yet, so the one new store
    // is its only row.
    model->setStorage(storage);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data(ZItemRole).value<ZNoteStore*>(), store);
    // Has to exist before the call below, as it catches what is logged from then on.
    ZLogCapture log;
    widget.onAddToStoreSelected(model->index(0, 0));
    QVERIFY(store->cloudStorage()->storages.contains(storage));
    QVERIFY(log.has(ZLogging::InfoLevel, QStringLiteral("add storage:")));
    // Attached: not offered again.
    model->setStorage(storage);
    QCOMPARE(model->rowCount(), 0);
}

// A right click on an account that was never clicked offers the stores it
// can be added to, as one after a click does.
void TestZCSAddWidget::addToStoreFromRightClick()
{
    ZNoteStore* store = CatalogFixture::openNewStore(m_app->dir, QStringLiteral("one"));
    QVERIFY(store && store->cloudStorage());
    {
        // This widget only makes the account. The storage outlives it because the manager lists
        // it, so the widget under test starts with an account it has never selected.
        ZCSAddWidget maker(false, nullptr);
        ZCloudStorage* storage = chooseStub(maker);
        storage->setDisplayName(QStringLiteral("Acc"));
        ZcsManager::getInstance()->addCloudStorage(storage, false);
    }
    ZCSAddWidget widget(false, nullptr);
    widget.resize(800, 600);
    widget.show();
    QListView* view = widget.storageView();
    // Forces the layout now, because the position of the row is asked for right below.
    view->doItemsLayout();
    QCOMPARE(view->model()->rowCount(), 1);
    QVERIFY(!widget.currentStorage());
    CatalogFixture::Dialogs dialogs;
    const QRect item = view->visualRect(view->model()->index(0, 0));
    // The press makes the row current, as a real right click would. A simulated press brings no
    // context menu event, so the menu's slot is called separately with the same position.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, item.center());
    widget.showSettingContextMenu(item.center());
    QCOMPARE(dialogs.menuRuns, 1);
    QVERIFY(widget.currentStorage());
    QCOMPARE(widget.storeMenuModel()->rowCount(), 1);
    QCOMPARE(widget.storeMenuModel()->index(0, 0).data(ZItemRole).value<ZNoteStore*>(), store);
}

// The widget's first argument chooses between two uses. In a dialog it has an Apply button, and
// Apply and Close end the dialog as accepted or rejected. In a tab it has no Apply button, and
// Close removes the tab that holds it.
void TestZCSAddWidget::dialogAndTabModes()
{
    {
        ZCSAddDialog dialog;
        QVERIFY(dialog.addWidget()->isDialogMode());
        QVERIFY(dialog.addWidget()->applyButton());
        ZCloudStorage* storage = chooseStub(*dialog.addWidget());
        dialog.addWidget()->applyButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Apply hands over even a storage that was never added.
        QCOMPARE(dialog.getCloudStorage(), storage);
    }
    {
        ZCSAddDialog dialog;
        chooseStub(*dialog.addWidget());
        dialog.addWidget()->closeButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // After Close the dialog hands over nothing, although a provider had been chosen.
        QVERIFY(!dialog.getCloudStorage());
    }
    ZTabWidget tabs;
    auto* page = new ZCSAddWidget(false, nullptr);
    QVERIFY(!page->applyButton());
    tabs.addTab(new QLabel(QStringLiteral("other")), QStringLiteral("other"));
    tabs.addTab(page, QStringLiteral("Cloud Storage"));
    QSignalSpy closed(&tabs, &ZTabWidget::tabClosed);
    // The page finds the tab widget around it and closes its own tab, so the count falls from two
    // to one and `tabClosed` comes once.
    page->closeButton()->click();
    QCOMPARE(tabs.count(), 1);
    QCOMPARE(closed.count(), 1);
    // Removing a tab does not delete its page, so the test does.
    delete page;
}

void TestZCSAddWidget::sslErrorsNeverIgnored()
{
    ZCSAddWidget widget(false, nullptr);
    // The address carries a code, to show that the warning about the certificate masks it before
    // it is logged.
    RecordingReply reply(QUrl(QStringLiteral("https://p.example/cb?code=secret-code&x=1")));
    ZLogCapture log;
    widget.handleSslErrors(&reply, {QSslError(QSslError::SelfSignedCertificate)});
    QVERIFY(!reply.ignored);
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("SslErrors:")));
    // The value is replaced but the name of the parameter stays, so the log still shows what kind
    // of address it was.
    QVERIFY(log.contains(QStringLiteral("code=***")));
    QVERIFY(!log.contains(QStringLiteral("secret-code")));
}

void TestZCSAddWidget::javascriptOnlyInThisView()
{
    QWebSettings* global = QWebSettings::globalSettings();
    const bool before = global->testAttribute(QWebSettings::JavascriptEnabled);
    // A view without a setting of its own takes the global one. With the global one off,
    // JavaScript can only be on in the view because the widget switched it on there.
    global->setAttribute(QWebSettings::JavascriptEnabled, false);
    {
        ZCSAddWidget widget(false, nullptr);
        QVERIFY(widget.webView()->settings()->testAttribute(QWebSettings::JavascriptEnabled));
        QVERIFY(!widget.webView()->settings()->testAttribute(QWebSettings::JavascriptCanOpenWindows));
        QVERIFY(!global->testAttribute(QWebSettings::JavascriptEnabled));
    }
    // The global settings belong to the whole process, so the earlier value goes back for the
    // tests that follow.
    global->setAttribute(QWebSettings::JavascriptEnabled, before);
}

// A help page is looked up in the directory of the chosen language, with the English one as the
// fallback. The choice is made for each page, so a language with only some of the pages translated
// still shows the rest in English.
void TestZCSAddWidget::helpPages()
{
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
    QVERIFY(ZCSAddWidget::helpPage(QStringLiteral("oauthtips.html")).toLocalFile().endsWith("/doc/en/oauthtips.html"));
    QDir().mkpath(m_app->dir.path() + QStringLiteral("/doc/de_DE"));
    // An empty file is enough, since only its presence decides which path is returned. The other
    // page is left out on purpose, to test the fallback.
    QFile de(m_app->dir.path() + QStringLiteral("/doc/de_DE/oauthtips.html"));
    QVERIFY(de.open(QIODevice::WriteOnly));
    de.close();
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("de_DE"));
    QVERIFY(ZCSAddWidget::helpPage(QStringLiteral("oauthtips.html")).toLocalFile().endsWith("/doc/de_DE/oauthtips.html"));
    QVERIFY(ZCSAddWidget::helpPage(QStringLiteral("oauthcomplete.html")).toLocalFile().endsWith("/doc/en/oauthcomplete.html"));
    // A value that would climb out of the help directory is not used as part of the path, and the
    // English page is returned.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("../../etc"));
    QVERIFY(ZCSAddWidget::helpPage(QStringLiteral("oauthtips.html")).toLocalFile().endsWith("/doc/en/oauthtips.html"));
    // Replaces the last value with an invalid QVariant, so that the path tried above does not stay
    // behind as the language.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QVariant());
}

// Makes the application object and runs the slots of the class. The moc file is included below
// because a class with Q_OBJECT that is declared in a source file needs its generated code in that
// same file.
QTEST_MAIN(TestZCSAddWidget)
#include "tst_zcsaddwidget.moc"
