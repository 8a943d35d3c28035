/*
 * Builds and recognises the URLs of the Dropbox REST API, runs the sign-in and account requests,
 * and turns finished replies into signals. An API number becomes a URL through kApis and
 * apiToUrl(); urlToApi() goes the other way, so that handleNetworkReply() can tell from the URL
 * alone which request a reply answers. Sign-in goes from a request token to the authorisation page
 * and then to an access token, with the requests created by the object in oauth. The sign-in and
 * account calls wait for their reply before they return.
 */
#include "zcsdropbox.h"

#include "zappsettings.h"
#include "zcsaccount.h"
#include "zcsdropboxoauth.h"
#include "zcsreplywaiter.h"
#include "zcswebservice.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <algorithm>

// Both limits are in milliseconds and static: setTimeOutSetting() takes seconds and changes them
// for all instances at once.
int ZcsDropbox::MinTimeOutMSec = 6000;
int ZcsDropbox::MaxTimeOutMSec = 60000;

namespace {

QString setting(const char* key, const char* fallback)
{
    const QString value = ZAppSettings::getQuickValue(QString::fromLatin1(key)).toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

struct ApiRow
{
    const char* path;   // after the version segment
    char host;          // W web, A api, C content
};

// The rows must stay in the order of the Api enum, which starts at 1: ApiMetadata is 5 and reads
// row 4, "/metadata/sandbox". A value added to the enum needs its row at the same position, or the
// values after it get the wrong path and host.
const ApiRow kApis[] = {
    {"/oauth/authorize", 'W'},      {"/oauth/request_token", 'A'},   {"/oauth/access_token", 'A'},
    {"/account/info", 'A'},         {"/metadata/sandbox", 'A'},      {"/revisions/sandbox", 'A'},
    {"/restore/sandbox", 'A'},      {"/search/sandbox", 'A'},        {"/shares/sandbox", 'A'},
    {"/media/sandbox", 'A'},        {"/fileops/copy", 'A'},          {"/fileops/create_folder", 'A'},
    {"/fileops/delete", 'A'},       {"/fileops/move", 'A'},          {"/files/sandbox", 'C'},
    {"/files_put/sandbox", 'C'},    {"/thumbnails/sandbox", 'C'},
};

} // namespace

ZcsDropbox::ZcsDropbox(const QString& version) : ZCloudStorage(nullptr), apiVersion(version)
{
    new ZcsDropboxOAuth(this);
    setDisplayName(QStringLiteral("Dropbox"));
}

ZcsDropbox::~ZcsDropbox()
{
    delete oauth;
    delete account;
}

QUrl ZcsDropbox::webBase() { return QUrl(setting("dropbox.webUrl", "https://www.dropbox.com")); }

QUrl ZcsDropbox::apiBase() { return QUrl(setting("dropbox.apiUrl", "https://api.dropbox.com")); }

QUrl ZcsDropbox::contentBase() { return QUrl(setting("dropbox.contentUrl", "https://api-content.dropbox.com")); }

QUrl ZcsDropbox::completionPage() { return ZcsWebService::pageUrl(QStringLiteral("/oauthcomplete.html")); }

QUrl ZcsDropbox::callbackPage() { return ZcsWebService::pageUrl(QStringLiteral("/oauth.html")); }

QString ZcsDropbox::getProvider() { return QStringLiteral("Dropbox"); }

QString ZcsDropbox::getProviderIcon() { return QStringLiteral(":/dropbox/dropbox.png"); }

QString ZcsDropbox::getAppKey() { return setting("dropbox.consumerKey", "e3rj9tf2wl7nk4s"); }

QString ZcsDropbox::getAppSecret() { return setting("dropbox.consumerSecret", "h4kq2mw9sd8yb6c"); }

QString ZcsDropbox::getAppFolderType() { return QStringLiteral("sandbox"); }

QString ZcsDropbox::getProviderUrl()
{
    QUrl url = webBase();
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/"));
    return url.toString();
}

QString ZcsDropbox::apiPath(int api) const
{
    return QLatin1Char('/') + apiVersion + QString::fromLatin1(kApis[api - 1].path);
}

// The base may have a path of its own: "/box/" loses its last slash, so metadata in version 1 gets
// the path "/box/1/metadata/sandbox". The range check keeps the index within kApis, and a number
// outside it gives an empty URL.
QUrl ZcsDropbox::apiToUrl(int api) const
{
    if (api < ApiAuthorize || api > ApiThumbnails)
        return QUrl();
    const char host = kApis[api - 1].host;
    QUrl url = host == 'W' ? webBase() : host == 'A' ? apiBase() : contentBase();
    QString prefix = url.path();
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + apiPath(api));
    return url;
}

// Tells two kinds of mismatch apart: -1 means the URL does not belong to this base and another may
// be tried, while 0 means it belongs here but names no known API, which ends the search in
// urlToApi().
int ZcsDropbox::apiOfPath(const QUrl& base, const QUrl& url, const QList<QPair<QString, int>>& prefixes) const
{
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port())
        return -1;
    QString prefix = base.path();
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    QString path = url.path();
    if (!path.startsWith(prefix))
        return -1;
    path = path.mid(prefix.size());
    const QString version = QLatin1Char('/') + apiVersion;
    if (!path.startsWith(version + QLatin1Char('/')))
        return 0;
    path = path.mid(version.size());
    for (const auto& candidate : prefixes) {
        if (path.startsWith(candidate.first))
            return candidate.second;
    }
    return 0;
}

int ZcsDropbox::urlToApi(const QUrl& url) const
{
    typedef QList<QPair<QString, int>> Prefixes;
    const Prefixes web = {{QStringLiteral("/oauth/authorize"), ApiAuthorize}};
    const Prefixes api = {
        {QStringLiteral("/oauth/request_token"), ApiRequestToken}, {QStringLiteral("/oauth/access_token"), ApiAccessToken},
        {QStringLiteral("/account/info"), ApiAccountInfo},         {QStringLiteral("/metadata"), ApiMetadata},
        {QStringLiteral("/revisions"), ApiRevisions},              {QStringLiteral("/restore"), ApiRestore},
        {QStringLiteral("/search"), ApiSearch},                    {QStringLiteral("/shares"), ApiShares},
        {QStringLiteral("/media"), ApiMedia},                      {QStringLiteral("/fileops/copy"), ApiCopy},
        {QStringLiteral("/fileops/create_folder"), ApiCreateFolder}, {QStringLiteral("/fileops/delete"), ApiDelete},
        {QStringLiteral("/fileops/move"), ApiMove},
    };
    // "/files_put" has to come before "/files", because the first matching prefix wins and
    // "/files_put/sandbox" also starts with "/files".
    const Prefixes content = {{QStringLiteral("/files_put"), ApiFilesPut},
                              {QStringLiteral("/files"), ApiFiles},
                              {QStringLiteral("/thumbnails"), ApiThumbnails}};
    // The longest base first, so hosts that share an origin stay apart.
    QList<QPair<QUrl, const Prefixes*>> hosts = {{webBase(), &web}, {apiBase(), &api}, {contentBase(), &content}};
    // With bases on one origin at "" and "/content", trying "" first would find no version at the
    // start of "/content/1/files", return 0 and stop before the content base is tried.
    std::sort(hosts.begin(), hosts.end(), [](const QPair<QUrl, const Prefixes*>& a, const QPair<QUrl, const Prefixes*>& b) {
        return a.first.path().size() > b.first.path().size();
    });
    for (const auto& host : hosts) {
        const int found = apiOfPath(host.first, url, *host.second);
        if (found >= 0)
            return found;
    }
    return 0;
}

// The pairs come out sorted by key, as QMap iterates in that order: b=2 and a=1 give "a=1&b=2". An
// empty map gives an empty body.
QByteArray ZcsDropbox::buildRequestBody(const QMap<QString, QString>& params)
{
    QList<QByteArray> pairs;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        pairs << ZcsDropboxOAuth::percentEncode(it.key()) + '=' + ZcsDropboxOAuth::percentEncode(it.value());
    QByteArray body;
    for (int i = 0; i < pairs.size(); ++i)
        body += (i ? "&" : "") + pairs.at(i);
    return body;
}

QString ZcsDropbox::filePathFromUrl(const QUrl& url) const
{
    return url.path().remove(apiPath(ApiFiles));
}

QString ZcsDropbox::metaDataPathFromUrl(const QUrl& url) const
{
    return url.path().remove(apiPath(ApiMetadata));
}

QUrl ZcsDropbox::requestUrl(int api, const QString& cloudPath, const QList<QPair<QString, QString>>& query) const
{
    QUrl url = apiToUrl(api);
    // DecodedMode takes the cloud path literally, so a percent sign in a file name is a plain
    // character and not the start of an escape.
    url.setPath(url.path() + cloudPath, QUrl::DecodedMode);
    QStringList items;
    for (const auto& item : query)
        items << QString::fromLatin1(ZcsDropboxOAuth::percentEncode(item.first) + '='
                                     + ZcsDropboxOAuth::percentEncode(item.second));
    if (!items.isEmpty())
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

void ZcsDropbox::setTimeOutSetting(int minSeconds, int maxSeconds)
{
    MinTimeOutMSec = minSeconds * 1000;
    MaxTimeOutMSec = maxSeconds * 1000;
}

bool ZcsDropbox::waitFor(QNetworkReply* reply)
{
    return ZcsReplyWaiter::wait(reply, MaxTimeOutMSec);
}

void ZcsDropbox::requestOauthRequesttoken()
{
    QNetworkReply* reply = oauth->requestOauthRequesttoken();
    waitFor(reply);
    if (ZcsReplyWaiter::httpStatus(reply) == 200)
        ZcsDropboxOAuth::parseTokenReply(this, reply->readAll(), false);
    else
        ZLOG_WARN() << "dropbox request token error:" << ZcsReplyWaiter::httpStatus(reply);
    reply->deleteLater();

    QUrl page = apiToUrl(ApiAuthorize);
    page.setQuery(QStringLiteral("oauth_token=") + QString::fromLatin1(ZcsDropboxOAuth::percentEncode(getUserToken()))
                      + QStringLiteral("&oauth_callback=")
                      + QString::fromLatin1(ZcsDropboxOAuth::percentEncode(callbackPage().toString())),
                  QUrl::StrictMode);
    emit openOauthUrl(page);
}

void ZcsDropbox::requestOauthAccesstoken()
{
    QNetworkReply* reply = oauth->requestOauthAccesstoken();
    waitFor(reply);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    const QString text = ZcsDropboxOAuth::replyText(reply->readAll());
    reply->deleteLater();
    // Both parts are required before the reply is parsed into the provider. Splitting at "&" and
    // anchoring the pattern makes "oauth_token=" count only at the start of a field:
    // "oauth_token_secret=s&uid=1" has the secret but no token and is refused.
    const bool complete = status == 200 && text.contains(QLatin1String("oauth_token_secret="))
                          && text.split(QLatin1Char('&')).filter(QRegExp(QStringLiteral("^oauth_token="))).size() > 0;
    if (!complete) {
        ZLOG_WARN() << "dropbox access token error:" << status;
        return;
    }
    ZcsDropboxOAuth::parseTokenReply(this, text.toLatin1(), true);
    emit openOauthUrl(completionPage());
}

// Starts the whole sign-in again with a new request token, so openOauthUrl() is emitted for the
// authorisation page once more.
void ZcsDropbox::requestOauthRefreshtoken()
{
    requestOauthRequesttoken();
}

// The account object is created once and reused, so the variant holds the same pointer that
// getAccountInfo() returns. The provider deletes it in its destructor, so a receiver must not.
QVariant ZcsDropbox::requestAccountInfo()
{
    registerMetaTypes();
    QNetworkReply* reply = oauth->requestAccountInfo();
    waitFor(reply);
    const QString text = ZcsDropboxOAuth::replyText(reply->readAll());
    if (!account)
        account = new ZcsAccount(nullptr);
    if (account->parseFromJson(text))
        ZcsDropboxOAuth::logAccount(*account, ZLogging::DebugLevel);
    reply->deleteLater();
    return QVariant::fromValue(account);
}

// Sends a request only while there is no account object; requestAccountInfo() is the call that
// asks the service again.
ZcsAccount* ZcsDropbox::getAccountInfo()
{
    if (!account)
        requestAccountInfo();
    return account;
}

void ZcsDropbox::handleNetworkReply(QNetworkReply* networkReply)
{
    if (!networkReply)
        return;
    const int api = urlToApi(networkReply->url());
    if (api == ApiMetadata) {
        handleMetadata(networkReply, api);
        return;
    }
    if (api == ApiShares) {
        handleShares(networkReply, api);
        return;
    }
    // Relies on the four file operations being neighbours in the enum, from ApiCopy at 11 to
    // ApiMove at 14.
    if (api >= ApiCopy && api <= ApiMove) {
        handleFileops(networkReply, api);
        return;
    }
    // A cancelled request is not reported as an error: it goes out through networkReplyRcved()
    // like a success. Replies whose URL is not recognised also end up here, with api 0.
    if (networkReply->error() != QNetworkReply::NoError && networkReply->error() != QNetworkReply::OperationCanceledError)
        emit networkErrorRcved(api, ZcsDropboxOAuth::replyText(networkReply->readAll()));
    else
        emit networkReplyRcved(api, QVariant(), QVariant());
    networkReply->deleteLater();
}

// Listeners get the API number with both variants empty. The reply is released by deleteLater()
// after the signal, so it still exists while directly connected slots run, and a null reply still
// produces the signal.
void ZcsDropbox::handleFileops(QNetworkReply* networkReply, int api)
{
    emit networkReplyRcved(api, QVariant(), QVariant());
    if (networkReply)
        networkReply->deleteLater();
}
