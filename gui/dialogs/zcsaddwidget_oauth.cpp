// The cloud storage configuration widget: the authorisation pages in its web
// view, the callback and completion pages, and certificate errors.
#include "zcsaddwidget.h"

#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcsmanager.h"
#include "zcssettingmodel.h"
#include "zcswebservice.h"
#include "zlog.h"
#include "zoauthurlclassifier.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

// Sign-in progress is followed only through urlChanged, so that connection must exist before a
// provider page is loaded. Both connections belong to the current page and its network manager; if
// the view were given another page or manager, certificate errors would no longer reach
// handleSslErrors().
void ZCSAddWidget::initWebView()
{
    // This page runs the providers' sign-in pages: scripts on (they need
    // them), nothing else a page could use to reach further.
    QWebSettings* settings = m_webView->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    // The help pages shown in this view are local files, and this keeps them from fetching
    // anything remote.
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    connect(m_webView, &QWebView::urlChanged, this, &ZCSAddWidget::onUrlChanged);
    connect(m_webView->page()->networkAccessManager(), &QNetworkAccessManager::sslErrors, this,
            &ZCSAddWidget::handleSslErrors);
}

// Builds the path for the configured language and falls back to English. With language "de" and
// name "oauthtips.html" it tries doc/de/oauthtips.html, then uses doc/en/oauthtips.html if the
// first does not exist. The English file itself is not checked for existence.
QUrl ZCSAddWidget::helpPage(const QString& name)
{
    // Beside the shipped themes: the application folder, or the program's
    // data folder when installed.
    const QString doc = QFileInfo(ZAppSettings::folderPath(ZAppSettings::Themes)).absolutePath()
                        + QStringLiteral("/doc/");
    const QString language = ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
    QString file = doc + language + QLatin1Char('/') + name;
    // The language becomes a folder name in the path, so an empty value or one containing ".." is
    // turned down before the file is looked up.
    if (language.isEmpty() || language.contains(QLatin1String("..")) || !QFileInfo::exists(file))
        file = doc + QStringLiteral("en/") + name;
    return QUrl::fromLocalFile(file);
}

// Each call replaces m_state, even when the URL is returned unchanged, so a callback carrying the
// state of an earlier page no longer matches in acceptCallback().
QUrl ZCSAddWidget::withFreshState(const QUrl& url)
{
    // OAuth 2 providers return the state with the callback; one that
    // does not match is not this authorisation's.
    m_state = QString::number(QRandomGenerator::system()->generate64(), 16)
              + QString::number(QRandomGenerator::system()->generate64(), 16);
    QUrlQuery query(url);
    // A URL with neither parameter is loaded as it came. One with response_type=code&state=abc
    // keeps its response_type, while abc gives way to m_state.
    if (!query.hasQueryItem(QStringLiteral("state")) && !query.hasQueryItem(QStringLiteral("response_type")))
        return url;
    // addQueryItem() appends rather than replaces, so without this removal the query would hold
    // two states.
    query.removeAllQueryItems(QStringLiteral("state"));
    query.addQueryItem(QStringLiteral("state"), m_state);
    QUrl shown = url;
    shown.setQuery(query);
    return shown;
}

// Reached by a storage's openOauthUrl signal, which is why the storage is taken from sender(). A
// URL that already completes the authorisation skips the web view and goes straight to
// onUrlChanged(), which works on the storage already held in m_currentStorage.
void ZCSAddWidget::onOpenOauthUrl(QUrl url)
{
    auto* storage = qobject_cast<ZCloudStorage*>(sender());
    const ZOAuthUrlClassifier::Hosts hosts = ZOAuthUrlClassifier::configuredHosts();
    if (ZOAuthUrlClassifier::isDirectCompletion(url, hosts)) {
        onUrlChanged(url);
        return;
    }
    if (!storage)
        return;
    // Logged through redacted() because these URLs can carry codes and tokens in their query.
    ZLOG_DEBUG() << "onOpenOauthUrl:" << ZcsWebService::redacted(url);
    const ZOAuthUrlClassifier::Page page = ZOAuthUrlClassifier::classify(url, hosts);
    // Only pages the classifier does not recognise get a fresh state; the query of a recognised
    // page is left untouched.
    if (page == ZOAuthUrlClassifier::OtherPage)
        url = withFreshState(url);
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "TolvarNoteAgent");
    request.setRawHeader("Accept-Language", "en ,*");
    // Set before the load, since onUrlChanged() does nothing while no storage is current.
    m_currentStorage = storage;
    m_webView->load(request, QNetworkAccessManager::GetOperation, QByteArray());
}

// Needs a current storage, so callers check the pointer after any request. An existing name is
// kept; an empty one becomes provider and uid, such as "Name(42)". The fields are refreshed in
// both cases.
void ZCSAddWidget::settleDisplayName()
{
    if (m_currentStorage->getDisplayName().isEmpty()) {
        m_currentStorage->setDisplayName(
            QStringLiteral("%1(%2)").arg(m_currentStorage->getProvider(), m_currentStorage->getUserUid()));
    }
    showStorageInfo();
}

void ZCSAddWidget::acceptCallback(const QUrl& url)
{
    const QUrlQuery query(url);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // A mismatch ends the callback before the code is stored or a token requested. m_state is
    // kept, so the matching callback can still arrive afterwards.
    if (query.hasQueryItem(QStringLiteral("state")) && !m_state.isEmpty() && state != m_state) {
        ZLOG_WARN() << "oauth callback with a foreign state:" << ZcsWebService::redacted(url);
        return;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // The code is handed over as the user secret before the token request below; a callback
    // without one leaves the secret as it was.
    if (!code.isEmpty())
        m_currentStorage->setUserSecret(code);
    m_currentStorage->requestOauthAccesstoken();
    // The request may wait in a nested event loop in which the storage is deleted; the guarded
    // pointer is then null.
    if (m_currentStorage)
        settleDisplayName();
}

// Drives the authorisation from the address the view has reached: a callback or loopback page
// leads to the token request, and a completion page registers the account. It also runs when
// onOpenOauthUrl() passes on a URL that was never loaded.
void ZCSAddWidget::onUrlChanged(QUrl url)
{
    ZLOG_DEBUG() << "onUrlChanged:" << ZcsWebService::redacted(url);
    const ZOAuthUrlClassifier::Page page = ZOAuthUrlClassifier::classify(url, ZOAuthUrlClassifier::configuredHosts());
    if (!m_currentStorage)
        return;
    switch (page) {
    case ZOAuthUrlClassifier::CallbackPage: {
        const QUrlQuery query(url);
        const QString token = query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded);
        // The uid is taken only from a callback whose oauth_token equals the token this storage
        // holds, and before acceptCallback(), whose default display name uses it.
        if (!token.isEmpty() && token == m_currentStorage->getUserToken())
            m_currentStorage->setUserUid(query.queryItemValue(QStringLiteral("uid"), QUrl::FullyDecoded));
        acceptCallback(url);
        break;
    }
    case ZOAuthUrlClassifier::CompletionPage: {
        // For these providers the access token is requested on the completion page itself; for
        // others this step goes directly to registering the account.
        if (ZcsWebService::completionProviders().contains(m_currentStorage->getProvider())) {
            m_currentStorage->requestOauthAccesstoken();
            if (!m_currentStorage)
                return;
            settleDisplayName();
        }
        ZLOG_DEBUG() << "oauthcomplete:" << ZcsWebService::redacted(url);
        // The authorisation is over, so pendingState() reports none from here on.
        m_state.clear();
        m_webView->load(helpPage(QStringLiteral("oauthcomplete.html")));
        // Added before reloadAccounts(), so that the list is read with the new account in it.
        ZcsManager::getInstance()->addCloudStorage(m_currentStorage.data(), false);
        reloadAccounts();
        break;
    }
    case ZOAuthUrlClassifier::LoopbackPage:
        acceptCallback(url);
        break;
    case ZOAuthUrlClassifier::ServicePage:
    case ZOAuthUrlClassifier::OtherPage:
        break;
    }
}

void ZCSAddWidget::onlinkClicked(QUrl url)
{
    ZLOG_DEBUG() << "linkClicked:" << ZcsWebService::redacted(url);
}

void ZCSAddWidget::onRefreshAct()
{
    m_webView->load(helpPage(QStringLiteral("oauthtips.html")));
    // The tips page is loaded before this check, but the view is brought forward only for a REST
    // storage.
    if (!m_currentStorage || m_currentStorage->getProviderType() != QLatin1String("REST"))
        return;
    // Connected before the requests below so that a page they ask for is opened. The unique
    // connection keeps a second refresh of the same storage from handling each URL twice.
    connect(m_currentStorage, &ZCloudStorage::openOauthUrl, this, &ZCSAddWidget::onOpenOauthUrl,
            Qt::UniqueConnection);
    showWebView(true);
    m_currentStorage->setTimeOutSetting(8, 60);
    // A refresh token of 10 characters or fewer counts as none, and the authorisation starts again
    // from the request token.
    if (m_currentStorage->getUserRefreshToken().size() > 10)
        m_currentStorage->requestOauthRefreshtoken();
    else
        m_currentStorage->requestOauthRequesttoken();
}

// ignoreSslErrors() is not called on the reply, and without it Qt breaks off the connection. Each
// error writes six lines, so two errors on one reply give twelve.
void ZCSAddWidget::handleSslErrors(QNetworkReply* reply, const QList<QSslError>& errors)
{
    // Logged for the user's support; the page does not load.
    for (const QSslError& error : errors) {
        const QSslCertificate certificate = error.certificate();
        ZLOG_WARN() << "reply:" << (reply ? ZcsWebService::redacted(reply->url()) : QString());
        ZLOG_WARN() << "SslErrors:" << error.errorString();
        ZLOG_WARN() << "effectiveDate:" << certificate.effectiveDate().toString(Qt::ISODate);
        ZLOG_WARN() << "expiryDate:" << certificate.expiryDate().toString(Qt::ISODate);
        ZLOG_WARN() << "subjectInfo:" << certificate.subjectInfo(QSslCertificate::Organization).join(QLatin1Char(','));
        ZLOG_WARN() << "issuerInfo:" << certificate.issuerInfo(QSslCertificate::Organization).join(QLatin1Char(','));
    }
}
