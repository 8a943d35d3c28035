/*
 * Signs requests for one Dropbox provider and carries its authorisation through. The provider's
 * keys and tokens are read afresh for each signature, so tokens stored by one step are used by the
 * next. The order is request token, the user's consent in the browser, access token, then account
 * data. The send methods return their replies unfinished, and handleNetworkReply later recognises
 * a reply by its address, stores what it brought and opens the consent page where needed.
 */
#include "zcsdropboxoauth.h"

#include "zcsaccount.h"
#include "zcsdropbox.h"
#include "zlog.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

// Installs itself as the provider's signer, replacing the pointer held there, so the provider must
// not be null. The provider is kept as a plain pointer and has to outlive this object's use of it.
ZcsDropboxOAuth::ZcsDropboxOAuth(ZcsDropbox* provider) : ZcsOAuth(nullptr), storage(provider)
{
    provider->oauth = this;
}

QByteArray ZcsDropboxOAuth::percentEncode(const QString& text)
{
    // RFC 5849 3.6: the unreserved characters, "~" among them, stay.
    return text.toUtf8().toPercentEncoding();
}

QString ZcsDropboxOAuth::baseUri(const QUrl& url)
{
    // The path is decoded first so that nothing is encoded twice: "/1/a%20b" becomes "/1/a b" and
    // then "/1/a%20b" again, not "/1/a%2520b". The empty segment before the first slash restores
    // that slash when joining.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString& segment : segments)
        encoded << QString::fromLatin1(percentEncode(segment));
    return url.scheme() + QStringLiteral("://") + url.host() + encoded.join(QLatin1Char('/'));
}

// Query items and protocol parameters go into one list, since the server sorts them together as
// well.
QByteArray ZcsDropboxOAuth::signatureBaseString(const QString& method, const QUrl& url, const Params& protocolParams)
{
    QList<QPair<QString, QString>> pairs;
    const Params items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items)
        pairs << qMakePair(item.first, QString::fromLatin1(percentEncode(item.second)));
    for (const auto& item : protocolParams)
        pairs << qMakePair(item.first, QString::fromLatin1(percentEncode(item.second)));
    // Sorting comes after encoding because the order is defined on the encoded values; pairs
    // compare by name first and by value for equal names.
    std::sort(pairs.begin(), pairs.end());

    QStringList normalised;
    for (const auto& pair : qAsConst(pairs))
        normalised << pair.first + QLatin1Char('=') + pair.second;
    // The joined parameters are encoded a second time as one piece. A path "/a b" is first
    // "path=%2Fa%20b" and ends up as "path%3D%252Fa%2520b".
    return method.toLatin1() + '&' + percentEncode(baseUri(url)) + '&'
           + percentEncode(normalised.join(QLatin1Char('&')));
}

QByteArray ZcsDropboxOAuth::signature(const QByteArray& baseString, const QString& consumerSecret,
                                      const QString& tokenSecret)
{
    // The "&" stays in the key even when no token secret has been stored yet.
    const QByteArray key = (consumerSecret + QLatin1Char('&') + tokenSecret).toUtf8();
    return QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
}

void ZcsDropboxOAuth::signRequest(const QString& method, QNetworkRequest* request)
{
    const qint64 now = m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
    // The default nonce is a random 32-bit number in decimal, drawn from the system's generator.
    const QString nonce = m_nonce ? m_nonce() : QString::number(QRandomGenerator::system()->generate());
    signRequestAt(method, request, now, nonce);
}

void ZcsDropboxOAuth::signRequestAt(const QString& method, QNetworkRequest* request, qint64 timestamp,
                                    const QString& nonce)
{
    if (!request)
        return;
    // The same list feeds both the header and the base string. They must agree, because the server
    // rebuilds the base string from what the header says. The signature is appended last and is
    // not part of what is signed.
    const Params params = {
        {QStringLiteral("oauth_timestamp"), QString::number(timestamp)},
        {QStringLiteral("oauth_nonce"), nonce},
        {QStringLiteral("oauth_consumer_key"), storage->getAppKey()},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_token"), storage->getUserToken()},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
    };
    QString header = QStringLiteral("OAuth ");
    for (const auto& param : params)
        header += param.first + QStringLiteral("=\"") + param.second + QStringLiteral("\",");
    const QByteArray base = signatureBaseString(method, request->url(), params);
    header += QStringLiteral("oauth_signature=\"")
              + QString::fromLatin1(signature(base, storage->getAppSecret(), storage->getUserSecret()))
              + QStringLiteral("\"");
    request->setRawHeader("Authorization", header.toUtf8());
}

QString ZcsDropboxOAuth::replyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? body : body.left(zero));
}

// Splits a body such as "oauth_token_secret=s&oauth_token=t&uid=7" and stores the values it
// recognises. Pieces without "=" are skipped, and a value that is absent leaves the stored one
// unchanged.
void ZcsDropboxOAuth::parseTokenReply(ZCloudStorage* storage, const QByteArray& body, bool accessReply)
{
    const QStringList pieces = replyText(body).split(QLatin1Char('&'));
    for (const QString& piece : pieces) {
        if (!piece.contains(QLatin1Char('=')))
            continue;
        const QString value = piece.section(QLatin1Char('='), 1, 1);
        // Must be tested before "oauth_token", which is contained in this name; in the other order
        // the secret would be stored as the token.
        if (piece.contains(QLatin1String("oauth_token_secret")))
            storage->setUserSecret(value);
        else if (piece.contains(QLatin1String("oauth_token")))
            storage->setUserToken(value);
        else if (accessReply && piece.contains(QLatin1String("uid")))
            storage->setUserUid(value);
    }
}

QNetworkReply* ZcsDropboxOAuth::sendSigned(int api)
{
    QNetworkRequest request(storage->apiToUrl(api));
    signRequest(QStringLiteral("GET"), &request);
    return storage->getNetworkAccessManager()->get(request);
}

QNetworkReply* ZcsDropboxOAuth::requestOauthRequesttoken()
{
    return sendSigned(ZcsDropbox::ApiRequestToken);
}

QNetworkReply* ZcsDropboxOAuth::requestOauthAccesstoken()
{
    return sendSigned(ZcsDropbox::ApiAccessToken);
}

QNetworkReply* ZcsDropboxOAuth::requestAccountInfo()
{
    return sendSigned(ZcsDropbox::ApiAccountInfo);
}

// Never waits: until handleNetworkReply has seen an account reply, a call sends a request and
// returns null, so the caller has to ask again later. The object returned stays owned by this
// signer's side.
ZcsAccount* ZcsDropboxOAuth::getAccountInfo()
{
    if (account)
        return account;
    requestAccountInfo();
    return nullptr;
}

// True means that the address was one of the three handled here, not that the content was usable.
// The reply is read but not deleted, so it stays with the caller.
bool ZcsDropboxOAuth::handleNetworkReply(QNetworkReply* networkReply)
{
    if (!networkReply)
        return false;
    const int api = storage->urlToApi(networkReply->url());
    switch (api) {
    case ZcsDropbox::ApiRequestToken: {
        parseTokenReply(storage, networkReply->readAll(), false);
        QUrl page = storage->apiToUrl(ZcsDropbox::ApiAuthorize);
        QUrlQuery query;
        // The token is encoded beforehand so that a "&" in it travels as "%26" and does not split
        // the query.
        query.addQueryItem(QStringLiteral("oauth_token"),
                           QString::fromLatin1(percentEncode(storage->getUserToken())));
        page.setQuery(query);
        QDesktopServices::openUrl(page);
        return true;
    }
    case ZcsDropbox::ApiAccessToken:
        parseTokenReply(storage, networkReply->readAll(), true);
        return true;
    case ZcsDropbox::ApiAccountInfo: {
        const QString text = replyText(networkReply->readAll());
        // Created once and filled again by later replies, so a pointer handed out by
        // getAccountInfo stays valid.
        if (!account)
            account = new ZcsAccount(nullptr);
        if (account->parseFromJson(text))
            logAccount(*account, ZLogging::TraceLevel);
        return true;
    }
    default:
        return false;
    }
}

void ZcsDropboxOAuth::logAccount(const ZcsAccount& account, ZLogging::Level level)
{
    ZLOG_AT(level) << "dropbox Account : quota" << account.quota() << "normal" << account.quotaNormal() << "shared"
                   << account.quotaShared();
}
