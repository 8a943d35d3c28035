/*
 * Signs the Box account in, keeps its tokens and supplies the request helpers that the provider's
 * transfers and changes run on. A request is built by apiRequest, gets its bearer header from
 * addAccessTokenHead and goes through send, which waits for the reply and hands back a plain Reply
 * value. Sign-in opens the authorisation page first; the code it yields is then read through
 * getUserSecret and traded for tokens by requestTokens. A later 401 or 403 leads to a refresh, and
 * a refresh rejected with a 4xx status leads back to the authorisation page. The tokens and the
 * error count are inherited state, shared by these steps.
 */
#include "zcsbox.h"

#include "zappsettings.h"
#include "zcsfileinfo.h"
#include "zcsmanager.h"
#include "zcsreplywaiter.h"
#include "zcswebservice.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// Both are milliseconds, while setTimeOutSetting takes seconds: 6 and 60 would give these
// defaults. They are static, so a change applies to each ZCSBox at once.
int ZCSBox::MinTimeOutMSec = 6000;
int ZCSBox::MaxTimeOutMSec = 60000;

namespace {

QString setting(const char* key, const char* fallback)
{
    // An empty value counts as unset, so clearing a setting brings back the built-in default
    // instead of leaving a host or client id blank.
    const QString value = ZAppSettings::getQuickValue(QString::fromLatin1(key)).toString();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// The names of a JSON reply's keys, for logs that must not show values.
QString keyNames(const QByteArray& body)
{
    // The keys come out in sorted order: {"b":1,"a":2} gives "a,b". A body that does not parse, or
    // is not an object, gives an empty string.
    bool ok = false;
    const QVariantMap map = ZJsonParser::parse(QString::fromUtf8(body), ok).toMap();
    return ok ? QStringList(map.keys()).join(QLatin1Char(',')) : QString();
}

// Compares scheme, host and port but not the path. A port left out counts as the scheme's default,
// so an https address with ":443" equals the same one without it, while http and https on one host
// differ.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("http") ? 80 : 443)
                  == b.port(b.scheme() == QLatin1String("http") ? 80 : 443);
}

} // namespace

ZCSBox::ZCSBox() : ZCloudStorage(nullptr)
{
    // The id of Box's root folder is "0", so path resolution has a known folder to start from
    // before anything has been listed.
    fileIds.insert(QStringLiteral("/"), QStringLiteral("0"));
    folders.insert(QStringLiteral("/"));
}

ZCSBox::~ZCSBox() = default;

QUrl ZCSBox::webBase() { return QUrl(setting("box.webUrl", "https://www.box.com")); }

QUrl ZCSBox::apiBase() { return QUrl(setting("box.apiUrl", "https://api.box.com")); }

QUrl ZCSBox::uploadBase() { return QUrl(setting("box.uploadUrl", "https://upload.box.com")); }

// Decides whether a redirect target may receive the bearer token. It follows the configured hosts,
// so a changed "box.apiUrl" is accepted in place of the default.
bool ZCSBox::isBoxHost(const QUrl& url)
{
    return sameOrigin(url, webBase()) || sameOrigin(url, apiBase()) || sameOrigin(url, uploadBase());
}

QUrl ZCSBox::completionPage() { return ZcsWebService::pageUrl(QStringLiteral("/oauthcomplete.html")); }

QString ZCSBox::getProvider() { return QStringLiteral("Box"); }

QString ZCSBox::getProviderIcon() { return QStringLiteral(":/box/box.png"); }

QString ZCSBox::getAppKey() { return setting("box.clientId", "k2e3c1xt3bz1us1cl6mn9zq0oc0xq6ej"); }

QString ZCSBox::getAppSecret() { return setting("box.clientSecret", "Rk3pWq8ZtLm2Xv9BcN4sHd7Yj6Fg1Ae5"); }

QString ZCSBox::getAppFolderType() { return QString(); }

QString ZCSBox::getProviderUrl()
{
    QUrl url = webBase();
    // A path in the base is kept and its final slash dropped before joining: "/box/" gives
    // "/box/login/", not "/box//login/".
    QString prefix = url.path();
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + QStringLiteral("/login/"));
    return url.toString();
}

void ZCSBox::setTimeOutSetting(int minSeconds, int maxSeconds)
{
    MinTimeOutMSec = minSeconds * 1000;
    MaxTimeOutMSec = maxSeconds * 1000;
}

QVariant ZCSBox::requestAccountInfo() { return QVariant(QString()); }

QVariant ZCSBox::requestMove(QString, QString) { return QVariant(QString()); }

QNetworkRequest ZCSBox::apiRequest(const QUrl& base, const QString& path, const QByteArray& contentType)
{
    QUrl url = base;
    QString prefix = url.path();
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    // The query is split off because setPath would encode the "?" as part of the path.
    // "/2.0/folders/7?recursive=true" becomes the path "/2.0/folders/7" and the query
    // "recursive=true".
    const int query = path.indexOf(QLatin1Char('?'));
    url.setPath(prefix + (query < 0 ? path : path.left(query)));
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    QNetworkRequest request(url);
    // Uploads pass an empty type here and get their header, with the boundary, from
    // finishMultipart.
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return request;
}

ZCSBox::Reply ZCSBox::send(const QByteArray& verb, QNetworkRequest request, const QByteArray& body, qint64 fileSize)
{
    // Redirects are ours to follow: the bearer header must not travel to
    // a host that is not Box's.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The size of a download is checked further down, so its bytes must arrive as they are stored
    // and not compressed for the transfer.
    if (fileSize != -1)
        ZcsReplyWaiter::askPlainBody(&request);
    QNetworkAccessManager* manager = getNetworkAccessManager();
    QNetworkReply* reply = nullptr;
    if (verb == "GET")
        reply = manager->get(request);
    else if (verb == "POST")
        reply = manager->post(request, body);
    else if (verb == "PUT")
        reply = manager->put(request, body);
    else if (verb == "DELETE")
        reply = manager->deleteResource(request);
    else
        reply = manager->sendCustomRequest(request, verb, body);
    const bool finished = ZcsReplyWaiter::wait(reply, MaxTimeOutMSec);

    Reply result;
    result.status = ZcsReplyWaiter::httpStatus(reply);
    // Reading a closed device gives nothing but a Qt warning, so a reply closed by now leaves the
    // body empty.
    if (reply->isOpen())
        result.body = reply->readAll();
    // A success status counts only when the whole reply arrived; a failure
    // status is a failure however much of its body came.
    const bool successStatus = result.status >= 200 && result.status <= 299;
    // A time-out or a missing HTTP status makes any reply incomplete. Beyond that a 404 with half
    // its body is complete, whereas a 200 that ended in a network error or came up short is not.
    // Callers can therefore act on a failure status without looking at its body.
    result.complete = finished && result.status != 0
                      && (!successStatus
                          || (reply->error() == QNetworkReply::NoError
                              && !ZcsReplyWaiter::cutShort(reply, result.body.size())
                              && (fileSize == -1
                                  || ZcsReplyWaiter::fileBodyWhole(reply, result.body.size(), fileSize))));
    if (finished && successStatus && !result.complete && reply->error() == QNetworkReply::NoError)
        ZLOG_WARN() << "box reply cut short:" << request.url().path() << result.body.size() << "of"
                    << reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (result.status >= 300 && result.status < 400) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // The Location header may be relative, so it is resolved against the address just
        // requested; the caller gets an absolute one.
        if (target.isValid() && !target.isEmpty())
            result.redirect = request.url().resolved(target);
    }
    // Everything needed has been copied into the result by now. deleteLater leaves the object
    // alive for events still being delivered to it.
    reply->deleteLater();
    return result;
}

// Keys and values are both percent-encoded, so separators inside a value cannot split the form:
// the value "a b&c" is sent as "a%20b%26c". The pairs follow the map's key order, and an empty map
// gives an empty body.
QByteArray ZCSBox::buildRequestBody(const QMap<QString, QString>& params)
{
    QByteArray body;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        if (it != params.constBegin())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return body;
}

void ZCSBox::addAccessTokenHead(QNetworkRequest* request)
{
    // The token is read at this moment. A request prepared before a refresh still carries the old
    // one, so it has to be built anew afterwards.
    request->setRawHeader("Authorization", QStringLiteral("Bearer %1").arg(getUserToken()).toLatin1());
}

QString ZCSBox::buildReqTknUrl()
{
    const QUrl page = apiRequest(webBase(), QStringLiteral("/api/oauth2/authorize"), QByteArray()).url();
    return page.toString() + QStringLiteral("?response_type=code&client_id=")
           + QString::fromLatin1(QUrl::toPercentEncoding(getAppKey())) + QStringLiteral("&state=authenticated");
}

// The Content-Type header and the parts must name the same boundary, or the server finds no parts
// in the body. Inside the body each delimiter is this text with "--" in front, and the last one
// has "--" behind it too.
QByteArray ZCSBox::multipartBoundary() { return "---------------------------723690991551375881941828999"; }

namespace {

// Ends with the closing delimiter, so whatever else belongs in the body has to be appended before
// this.
QByteArray fileParts(const QString& localFile, const QByteArray& content)
{
    const QByteArray delimiter = "--" + ZCSBox::multipartBoundary() + "\r\n";
    // "/tmp/a.txt" gives "a.txt". Without a slash lastIndexOf answers -1, and the whole string is
    // the name.
    const QString name = localFile.mid(localFile.lastIndexOf(QLatin1Char('/')) + 1);
    QByteArray part;
    part += delimiter;
    // The first line break ends the header, the second is the blank line after the headers, and
    // the third closes an empty value.
    part += "Content-Disposition: form-data; name=\"action\"\r\n\r\n\r\n";
    part += delimiter;
    // The name as a JSON string: UTF-8, quotes and backslashes escaped.
    part += "Content-Disposition: form-data; name=\"file\"; filename=" + ZJsonParser::serialize(QVariant(name))
            + "\r\n";
    part += "Content-Type: application/octet-stream\r\n\r\n";
    part += content + "\r\n";
    part += "--" + ZCSBox::multipartBoundary() + "--\r\n";
    return part;
}

// The file's content; false when it cannot be read (an empty file reads).
bool readAllOf(const QString& localFile, QByteArray* content)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    // readAll gives an empty array for an empty file and for a failed read alike, so the error
    // state has to tell them apart.
    return file.error() == QFileDevice::NoError;
}

// Call this last: the content length is taken from the body as it stands, and bytes appended later
// would not be covered.
void finishMultipart(QNetworkRequest* request, const QByteArray& body)
{
    request->setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArray("multipart/form-data; boundary=") + ZCSBox::multipartBoundary());
    request->setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
}

} // namespace

void ZCSBox::buildUploadMultiPart(QNetworkRequest* request, QByteArray& body, const QString& localFile,
                                  const QString& parentId)
{
    // An empty file is sent like any other, as a file part without bytes.
    QByteArray content;
    if (!readAllOf(localFile, &content))
        return;
    body += "--" + multipartBoundary() + "\r\n";
    body += "Content-Disposition: form-data; name=\"parent_id\"\r\n";
    body += "Content-Type: text/plain\r\n\r\n";
    body += parentId.toLatin1() + "\r\n";
    body += fileParts(localFile, content);
    finishMultipart(request, body);
}

// No parent id is sent, since the address already names the file by its id and a new version stays
// in its folder.
void ZCSBox::buildUpdateMultiPart(QNetworkRequest* request, QByteArray& body, const QString& localFile)
{
    QByteArray content;
    if (!readAllOf(localFile, &content))
        return;
    body += fileParts(localFile, content);
    finishMultipart(request, body);
}

void ZCSBox::parseFileFromMap(ZcsFileInfo* info, const QMap<QString, QVariant>& map, const QString& parentPath)
{
    if (!info)
        return;
    // The id and etag are overwritten even when the map lacks them, but a missing name or type
    // leaves the path or folder flag as it was.
    info->m_id = map.value(QStringLiteral("id")).toString();
    info->m_etag = map.value(QStringLiteral("etag")).toString();
    const QString name = map.value(QStringLiteral("name")).toString();
    if (!name.isEmpty())
        info->m_path = parentPath.endsWith(QLatin1Char('/')) ? parentPath + name : parentPath + QLatin1Char('/') + name;
    const QString type = map.value(QStringLiteral("type")).toString();
    if (!type.isEmpty())
        info->m_isDir = type == QLatin1String("folder");
}

void ZCSBox::onNetworkErrorRcved(int code, const QString& errorStr)
{
    Q_UNUSED(errorStr)
    stat->errorRequest++;
    // The new token serves later requests; the one that failed is not sent again from here. Other
    // codes, 0 for no answer included, are only counted.
    if (code == 401 || code == 403)
        requestOauthRefreshtoken();
}

void ZCSBox::onSSLErrorRcved(const QList<QSslError>& errors)
{
    // TLS errors are never ignored: the reply fails on its own.
    Q_UNUSED(errors)
}

// Authorisation.

void ZCSBox::requestOauthRequesttoken()
{
    const QString address = buildReqTknUrl();
    // The client id stays out of the log.
    ZLOG_DEBUG() << "box reqTokenUrl:" << QUrl(address).adjusted(QUrl::RemoveQuery).toString();
    // The address is already percent-encoded, and fromEncoded takes it so instead of encoding it a
    // second time.
    emit openOauthUrl(QUrl::fromEncoded(address.toLatin1()));
}

// Serves both the first exchange and the refresh. A failed first exchange just answers false,
// while the refresh flag chooses a follow-up for a failed refresh.
bool ZCSBox::requestTokens(const QMap<QString, QString>& form, const char* succLine, bool refresh)
{
    QNetworkRequest request =
        apiRequest(webBase(), QStringLiteral("/api/oauth2/token"), "application/x-www-form-urlencoded");
    const Reply reply = send("POST", request, buildRequestBody(form));
    if (!reply.complete || (reply.status != 200 && reply.status != 302)) {
        // Token replies are logged by status, key names and size only.
        ZLOG_WARN() << "box error:" << keyNames(reply.body) << reply.body.size() << reply.status;
        // A complete 4xx means the refresh token itself was turned down, so the user must
        // authorise again. A time-out or a 503 says nothing about the token: it is counted as an
        // error and the stored tokens stay.
        if (refresh && reply.complete && reply.status >= 400 && reply.status <= 499) {
            requestOauthRequesttoken();
        } else if (refresh) {
            onNetworkErrorRcved(reply.status, QString::fromUtf8(reply.body));
        }
        return false;
    }
    ZLOG_DEBUG() << succLine << keyNames(reply.body) << reply.body.size() << reply.status;
    bool ok = false;
    const QVariantMap map = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
    const QString access = map.value(QStringLiteral("access_token")).toString();
    // Nothing has been stored up to here, so a reply without an access token leaves the old tokens
    // in place.
    if (!ok || access.isEmpty()) {
        if (ok)
            ZLOG_WARN() << "box error: no access token in" << keyNames(reply.body);
        return false;
    }
    setUserToken(access);
    // Box issues a new refresh token with each refresh and retires the one used, so the new one
    // has to be kept for the next time.
    setUserRefreshToken(map.value(QStringLiteral("refresh_token")).toString());
    // After the first exchange this replaces the authorisation code, which is good for a single
    // use.
    setUserSecret(map.value(QStringLiteral("session_secret")).toString());
    return true;
}

void ZCSBox::requestOauthAccesstoken()
{
    QMap<QString, QString> form;
    form.insert(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    // The user secret must hold the authorisation code by the time this runs.
    form.insert(QStringLiteral("code"), getUserSecret());
    form.insert(QStringLiteral("client_id"), getAppKey());
    form.insert(QStringLiteral("client_secret"), getAppSecret());
    if (!requestTokens(form, "box succ:", false))
        return;
    // Called for what it stores, the display name and uid. It needs the access token that
    // requestTokens has just saved.
    getAccountInfo();
    emit openOauthUrl(completionPage());
}

void ZCSBox::requestOauthRefreshtoken()
{
    // A refresh that fails with 401 starts authorisation again instead of
    // refreshing once more; this guard keeps it from nesting regardless.
    if (m_refreshing)
        return;
    m_refreshing = true;
    QMap<QString, QString> form;
    form.insert(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.insert(QStringLiteral("refresh_token"), getUserRefreshToken());
    form.insert(QStringLiteral("client_id"), getAppKey());
    form.insert(QStringLiteral("client_secret"), getAppSecret());
    // Read before the exchange, so that the check afterwards compares against the account as it
    // was.
    const QString uid = getUserUid();
    const bool stored = requestTokens(form, "box requestOauthRefreshtoken:", true);
    // Reset ahead of the early return; otherwise one failed refresh would block all later ones.
    m_refreshing = false;
    if (!stored)
        return;
    // The account stays the same account.
    if (getUserUid() != uid)
        setUserUid(uid);
    emit openOauthUrl(completionPage());
}

// The result is what it stores through setDisplayName and setUserUid; the returned pointer is null
// on success and failure alike. A failure keeps the stored values and is not passed to
// onNetworkErrorRcved, so it neither counts as an error nor starts a refresh.
ZcsAccount* ZCSBox::getAccountInfo()
{
    QNetworkRequest request = apiRequest(apiBase(), QStringLiteral("/2.0/users/me"), QByteArray());
    addAccessTokenHead(&request);
    const Reply reply = send("GET", request);
    if (!reply.complete || (reply.status != 200 && reply.status != 302)) {
        ZLOG_WARN() << "box error:" << QString::fromUtf8(reply.body) << reply.status;
        return nullptr;
    }
    ZLOG_DEBUG() << "box getAccountInfo:" << keyNames(reply.body) << reply.status;
    bool ok = false;
    const QVariantMap map = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
    if (ok) {
        setDisplayName(map.value(QStringLiteral("name")).toString());
        setUserUid(map.value(QStringLiteral("id")).toString());
    }
    return nullptr;
}

QVariant ZCSBox::checkAvailable()
{
    stat->errorRequest = 0;
    // The refresh comes first so that the listing, which is the actual test, runs with a fresh
    // token. An empty listing counts as unavailable.
    requestOauthRefreshtoken();
    const QVariantList items = requestMetadata(QStringLiteral("/")).toList();
    if (items.isEmpty()) {
        stat->disabled = true;
        ZLOG_DEBUG() << "box Box checkAvailable failed.";
        return QVariant(false);
    }
    // The listing served only as a test, so the info objects it returned are released here.
    for (const QVariant& item : items) {
        if (ZcsFileInfo* info = item.value<ZcsFileInfo*>())
            info->deleteLater();
    }
    stat->disabled = false;
    ZLOG_DEBUG() << "box Box checkAvailable OK.";
    ZcsManager::getInstance()->addCloudStorage(this, true);
    return QVariant(true);
}
