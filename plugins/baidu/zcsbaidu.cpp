/*
 * Signs one BaiduPCS account in through OAuth and supplies what its HTTP calls share: settings,
 * addresses, JSON replies, error counting and upload bodies. Sign-in runs in order:
 * requestOauthRequesttoken emits the consent page's address, requestOauthAccesstoken trades the
 * code kept as user secret for tokens, and getAccountInfo uses the new token to fill in name and
 * uid. Plain GETs go through get and finish, which wait for the reply and return its status and
 * body. The counters in stat are shared with the file operations.
 */
#include "zcsbaidu.h"

#include "zappsettings.h"
#include "zcsreplywaiter.h"
#include "zcswebservice.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

// Both are milliseconds and static, so they hold for all instances at once. The first is the wait
// for small downloads, the second the inactivity limit of GETs and uploads.
int ZCSBaidu::MinTimeOutMSec = 6000;
int ZCSBaidu::MaxTimeOutMSec = 60000;

namespace {

// An empty stored value counts as unset, so a default cannot be switched off by blanking its
// setting. The lookup is repeated at each call; nothing is kept here.
QString setting(const char* key, const QString& fallback)
{
    const QString value = ZAppSettings::getQuickValue(QString::fromLatin1(key)).toString();
    return value.isEmpty() ? fallback : value;
}

// Sent with both the authorisation and the refresh request; composeUrl turns the space into %20.
const char* const kScope = "basic netdisk";

} // namespace

ZCSBaidu::ZCSBaidu(QObject* parent) : ZCloudStorage(parent)
{
    // stat is dereferenced at once, so the base constructor must already have created it.
    stat->totalRequest = 0;
    stat->errorRequest = 0;
    stat->uploadKBytes = 0;
    stat->downloadKBytes = 0;
    stat->uploadMSecs = 0;
    stat->downloadMSecs = 0;
}

ZCSBaidu::~ZCSBaidu() = default;

QUrl ZCSBaidu::oauthBase() { return QUrl(setting("baidu.oauthUrl", QStringLiteral("https://openapi.baidu.com"))); }

QUrl ZCSBaidu::pcsBase() { return QUrl(setting("baidu.pcsUrl", QStringLiteral("https://pcs.baidu.com"))); }

QString ZCSBaidu::appFolder()
{
    // Escaped UTF-8 bytes keep the name independent of the source file's encoding. The default has
    // no trailing slash, because the paths put behind it begin with one.
    return setting("baidu.appFolder", QString::fromUtf8("/apps/\xe6\x89\x98\xe7\x93\xa6\xe7\xac\x94\xe8\xae\xb0"));
}

QUrl ZCSBaidu::redirectPage() { return ZcsWebService::pageUrl(QStringLiteral("/oauth.html")); }

QUrl ZCSBaidu::completionPage() { return ZcsWebService::pageUrl(QStringLiteral("/oauthcomplete.html")); }

QString ZCSBaidu::getProvider() { return QStringLiteral("BaiduPCS"); }

QString ZCSBaidu::getProviderIcon() { return QStringLiteral(":/baidu/baidupcs.png"); }

QString ZCSBaidu::getAppKey() { return setting("baidu.appKey", QStringLiteral("Gm4WbK8dHq2NvZ6rTf3LyC9e")); }

QString ZCSBaidu::getAppSecret()
{
    return setting("baidu.appSecret", QStringLiteral("Pw7KdM2qRz9TbF4xLc8VhN3gYs6JmE1k"));
}

QString ZCSBaidu::getAppFolderType() { return QString(); }

QString ZCSBaidu::getProviderUrl() { return QStringLiteral("https://pan.baidu.com/"); }

// A path already inside the folder comes back unchanged, so a second call does no harm. No slash
// is inserted: the cloud path must bring its own, as in "/a.txt".
QString ZCSBaidu::pcsPath(const QString& cloudPath)
{
    const QString folder = appFolder();
    return cloudPath.startsWith(folder) ? cloudPath : folder + cloudPath;
}

// Undoes pcsPath. With the folder "/apps/x", "/apps/x/a/b" becomes "/a/b" and the folder itself
// becomes "/". The slash in the comparison keeps a neighbour such as "/apps/x2/a" from being cut.
QString ZCSBaidu::cloudPathOf(const QString& path)
{
    const QString folder = appFolder();
    if (path == folder)
        return QStringLiteral("/");
    return path.startsWith(folder + QLatin1Char('/')) ? path.mid(folder.size()) : path;
}

QUrl ZCSBaidu::composeUrl(const QUrl& base, const QString& path, const ZcsBaiduQuery& query)
{
    QUrl url = base;
    QString prefix = url.path();
    // The base may carry a path of its own: "/api/" followed by "/rest" must give "/api/rest",
    // without a double slash.
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    QByteArray text;
    for (const auto& item : query) {
        if (!text.isEmpty())
            text += '&';
        // Encoding each name and value before joining keeps an '&', '=' or '+' inside a value from
        // being read as query syntax.
        text += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    // The text is already encoded and pure ASCII, so Latin-1 loses nothing and strict parsing
    // keeps the escapes as written.
    url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    return url;
}

QString ZCSBaidu::redacted(const QUrl& url)
{
    static const QStringList secretKeys = {QStringLiteral("access_token"), QStringLiteral("refresh_token"),
                                           QStringLiteral("client_secret"), QStringLiteral("code")};
    QUrl copy = url;
    // Splitting the encoded form is reliable, since an '&' inside a value is still %26 there.
    // "code=abc&path=%2Fa" becomes "code=***&path=%2Fa".
    QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq > 0 && secretKeys.contains(item.left(eq)))
            item = item.left(eq) + QStringLiteral("=***");
    }
    if (url.hasQuery())
        copy.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return copy.toString(QUrl::FullyEncoded);
}

// The byte count itself serves as milliseconds: 20000 bytes allow 20000 ms of silence. Above
// 100000 it is halved, so 300000 bytes allow 150000 ms. Sizes below 5000, zero included, get
// MinTimeOutMSec.
int ZCSBaidu::downloadTimeOut(qint64 size)
{
    // The cap is applied in 64 bits before the cast, as half of a very large size would not fit an
    // int.
    if (size > 100000)
        return int(qMin<qint64>(size >> 1, std::numeric_limits<int>::max()));
    if (size >= 5000)
        return int(size);
    return MinTimeOutMSec;
}

// Changes the limits for all instances. Each argument must stay at or below 2147483, so that the
// product fits an int.
void ZCSBaidu::setTimeOutSetting(int minSeconds, int maxSeconds)
{
    MinTimeOutMSec = minSeconds * 1000;
    MaxTimeOutMSec = maxSeconds * 1000;
}

// The text ends at the first zero byte; a body without one is taken whole.
QString ZCSBaidu::bodyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

// Arrays, plain values and unparsable text all give an empty map with the flag false. Callers must
// test the flag, and isJson must not be null because it is written unconditionally.
QVariantMap ZCSBaidu::jsonObject(const QByteArray& body, bool* isJson)
{
    bool success = false;
    const QVariant value = ZJsonParser::parse(bodyText(body), success);
    *isJson = success && value.type() == QVariant::Map;
    return *isJson ? value.toMap() : QVariantMap();
}

// Takes over the reply: the body is read before deleteLater is called, and callers must not touch
// the reply afterwards.
ZCSBaidu::Reply ZCSBaidu::finish(QNetworkReply* reply, int inactivityMsecs)
{
    ZcsReplyWaiter::wait(reply, inactivityMsecs);
    Reply result;
    result.status = ZcsReplyWaiter::httpStatus(reply);
    result.body = reply->readAll();
    reply->deleteLater();
    return result;
}

// Counts the request before it is sent, so callers must not count it again; an error is added
// separately by failed.
ZCSBaidu::Reply ZCSBaidu::get(const QUrl& url)
{
    ++stat->totalRequest;
    return finish(getNetworkAccessManager()->get(QNetworkRequest(url)), MaxTimeOutMSec);
}

// Adds one error per call, so a failed reply must pass through here only once.
void ZCSBaidu::failed(const Reply& reply)
{
    const int zero = reply.body.indexOf('\0');
    ZLOG_WARN() << "baidu error:" << QString::fromLatin1(zero < 0 ? reply.body : reply.body.left(zero))
                << reply.status;
    ++stat->errorRequest;
}

QString ZCSBaidu::buildReqTknUrl()
{
    return composeUrl(oauthBase(), QStringLiteral("/oauth/2.0/authorize"),
                      {{QStringLiteral("response_type"), QStringLiteral("code")},
                       {QStringLiteral("client_id"), getAppKey()},
                       {QStringLiteral("redirect_uri"), redirectPage().toString()},
                       {QStringLiteral("scope"), QString::fromLatin1(kScope)}})
        .toString(QUrl::FullyEncoded);
}

// Sends nothing itself: the address goes out by signal. The code obtained from that page must be
// stored as user secret before requestOauthAccesstoken runs.
void ZCSBaidu::requestOauthRequesttoken()
{
    ++stat->totalRequest;
    const QUrl url(buildReqTknUrl(), QUrl::StrictMode);
    ZLOG_DEBUG() << "baidu reqTokenUrl:" << redacted(url);
    emit openOauthUrl(url);
}

void ZCSBaidu::requestOauthAccesstoken()
{
    // OAuth requires the redirect_uri to equal the one in the authorisation request, so both take
    // it from redirectPage.
    const QUrl url = composeUrl(oauthBase(), QStringLiteral("/oauth/2.0/token"),
                                {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                 {QStringLiteral("code"), getUserSecret()},
                                 {QStringLiteral("client_id"), getAppKey()},
                                 {QStringLiteral("client_secret"), getAppSecret()},
                                 {QStringLiteral("redirect_uri"), redirectPage().toString()}});
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);
    const Reply reply = get(url);
    if (!reply.ok()) {
        failed(reply);
        return;
    }
    ZLOG_DEBUG() << "baidu succ:" << reply.status;
    bool isJson = false;
    const QVariantMap map = jsonObject(reply.body, &isJson);
    if (!isJson)
        return;
    setUserToken(map.value(QStringLiteral("access_token")).toString());
    setUserRefreshToken(map.value(QStringLiteral("refresh_token")).toString());
    // Overwrites the authorisation code, which has served its purpose, with the session secret.
    setUserSecret(map.value(QStringLiteral("session_secret")).toString());
    // Has to follow setUserToken, since the lookup sends the token just stored.
    getAccountInfo();
    emit openOauthUrl(completionPage());
}

void ZCSBaidu::requestOauthRefreshtoken()
{
    const QUrl url = composeUrl(oauthBase(), QStringLiteral("/oauth/2.0/token"),
                                {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                 {QStringLiteral("refresh_token"), getUserRefreshToken()},
                                 {QStringLiteral("client_id"), getAppKey()},
                                 {QStringLiteral("client_secret"), getAppSecret()},
                                 {QStringLiteral("scope"), QString::fromLatin1(kScope)}});
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);
    const Reply reply = get(url);
    bool isJson = false;
    if (reply.ok()) {
        ZLOG_DEBUG() << "baidu requestOauthRefreshtoken:" << reply.status;
        const QVariantMap map = jsonObject(reply.body, &isJson);
        if (!isJson)
            return;
        // The account stays the same one: its uid is kept.
        setUserToken(map.value(QStringLiteral("access_token")).toString());
        // The next refresh must send the token from this reply, so it replaces the one just used.
        setUserRefreshToken(map.value(QStringLiteral("refresh_token")).toString());
        setUserSecret(map.value(QStringLiteral("session_secret")).toString());
        emit openOauthUrl(completionPage());
        return;
    }
    // Only "expired_token" restarts sign-in at the consent page. Any other 400 ends here with the
    // stored tokens untouched.
    if (reply.status == 400) {
        ZLOG_DEBUG() << "baidu succ:" << bodyText(reply.body) << reply.status;
        const QVariantMap map = jsonObject(reply.body, &isJson);
        if (isJson && map.value(QStringLiteral("error")).toString() == QLatin1String("expired_token"))
            requestOauthRequesttoken();
        return;
    }
    failed(reply);
}

QVariant ZCSBaidu::requestAccountInfo() { return QVariant(QString()); }

// Returns null on success too: the result is the display name and uid set on this object. A failed
// or non-JSON reply leaves both as they were.
ZcsAccount* ZCSBaidu::getAccountInfo()
{
    const QUrl url = composeUrl(oauthBase(), QStringLiteral("/rest/2.0/passport/users/getLoggedInUser"),
                                {{QStringLiteral("access_token"), getUserToken()}});
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);
    const Reply reply = get(url);
    if (!reply.ok()) {
        failed(reply);
        return nullptr;
    }
    ZLOG_DEBUG() << "baidu getAccountInfo:" << bodyText(reply.body) << reply.status;
    bool isJson = false;
    const QVariantMap map = jsonObject(reply.body, &isJson);
    if (isJson) {
        setDisplayName(map.value(QStringLiteral("uname")).toString());
        setUserUid(map.value(QStringLiteral("uid")).toString());
    }
    return nullptr;
}

QVariant ZCSBaidu::requestMove(QString, QString) { return QVariant(QString()); }

void ZCSBaidu::buildMultiPart(QNetworkRequest* request, QByteArray& body, const QString& localFile)
{
    // An empty file is sent like any other, as a file part without bytes;
    // only a file that cannot be read leaves the body empty.
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    // readAll gives no sign of a read error and may return part of the file, so the error state is
    // checked before anything is put into the body.
    if (file.error() != QFileDevice::NoError)
        return;
    file.close();
    // Seeded from the clock: two bodies built within the same millisecond
    // of a minute share their boundary.
    const QTime now = QTime::currentTime();
    // At 12.345 seconds past the minute the seed is 345 + 12000 = 12345.
    QRandomGenerator random(quint32(now.msec() + 1000 * now.second()));
    const QByteArray boundary = "--------Veltrik" + QByteArray::number(random.bounded(RAND_MAX));
    // Within the body the boundary gets two extra leading dashes, and the closing one two trailing
    // dashes as well; the header names it bare.
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\""
            + QFileInfo(localFile).fileName().toUtf8() + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n";
    body += "\r\n";
    body += content;
    // The line break before the closing boundary belongs to the delimiter, not to the file's
    // bytes.
    body += "\r\n--" + boundary + "--\r\n";
    // Replaces the content type the caller set. The length is taken last because it must cover the
    // closing boundary.
    request->setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=") + boundary);
    request->setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
}
