#ifndef ZCSDROPBOXOAUTH_H
#define ZCSDROPBOXOAUTH_H

#include "zcsdropbox_global.h"
#include "zcsoauth.h"
#include "zlog.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <functional>

class ZCloudStorage;
class ZcsAccount;
class ZcsDropbox;

// OAuth 1.0 (HMAC-SHA1) signer of one Dropbox provider: signs every request
// in its Authorization header and sends the three token and account requests.
class ZCSDROPBOX_EXPORT ZcsDropboxOAuth : public ZcsOAuth
{
    Q_OBJECT
public:
    typedef QList<QPair<QString, QString>> Params;

    explicit ZcsDropboxOAuth(ZcsDropbox* provider);

    ZcsAccount* getAccountInfo() override;
    void signRequest(const QString& method, QNetworkRequest* request) override;

    // Signing with a given clock reading and nonce (the seam for tests).
    void signRequestAt(const QString& method, QNetworkRequest* request, qint64 timestamp, const QString& nonce);
    // Replaces the clock (seconds since 1970 UTC) and the nonce source;
    // empty functions restore the system ones.
    void setClock(std::function<qint64()> clock) { m_clock = clock; }
    void setNonceSource(std::function<QString()> nonce) { m_nonce = nonce; }

    // UTF-8 percent-encoding keeping only A-Z a-z 0-9 - . _ ~ (upper-case hex).
    static QByteArray percentEncode(const QString& text);
    // The scheme and host followed by the path, each segment encoded.
    static QString baseUri(const QUrl& url);
    // method & encoded base URI & encoded normalised parameters.
    static QByteArray signatureBaseString(const QString& method, const QUrl& url, const Params& protocolParams);
    // Base64 HMAC-SHA1 of the base string under consumerSecret&tokenSecret.
    static QByteArray signature(const QByteArray& baseString, const QString& consumerSecret,
                                const QString& tokenSecret);

    // Stores the pieces of a token reply in the provider's account record;
    // a uid is taken only from an access-token reply.
    static void parseTokenReply(ZCloudStorage* storage, const QByteArray& body, bool accessReply);
    // The body as 8-bit text up to the first zero byte.
    static QString replyText(const QByteArray& body);
    // Logs what an account reply told, without the user's name, e-mail
    // address or referral link.
    static void logAccount(const ZcsAccount& account, ZLogging::Level level);

public slots:
    bool handleNetworkReply(QNetworkReply* networkReply);
    QNetworkReply* requestOauthRequesttoken() override;
    QNetworkReply* requestOauthAccesstoken() override;
    QNetworkReply* requestAccountInfo() override;

private:
    QNetworkReply* sendSigned(int api);

    ZcsDropbox* storage;
    ZcsAccount* account = nullptr;
    std::function<qint64()> m_clock;
    std::function<QString()> m_nonce;
};

#endif
