#ifndef STUBPROVIDER_H
#define STUBPROVIDER_H

#include "zcloudstorage.h"
#include "zcswebservice.h"
#include "zfakehttpserver.h"

#include <QUrlQuery>

// A provider for the configuration widget: its authorisation page is on a
// fake provider server, which sends the browser back to the service's
// callback page with a code and the state it was given; the access token
// request takes the code, names the account's uid and announces the
// service's completion page, as the real providers do.
class StubProvider : public ZCloudStorage
{
public:
    // Without an authorisation page nothing is shown; completes makes the
    // access token request name the account and announce the completion.
    explicit StubProvider(const QUrl& authorizePage = QUrl(), bool completes = true)
        : m_authorize(authorizePage), m_completes(completes)
    {
    }

    int requestTokens = 0;
    int accessRequests = 0;
    int refreshRequests = 0;
    int checks = 0;
    bool available = true;
    QString codeSeen;

public slots:
    QString getProvider() override { return QStringLiteral("Stub"); }
    QString getProviderIcon() override { return QStringLiteral(":/sync.png"); }
    QString getAppKey() override { return QStringLiteral("key"); }
    QString getAppSecret() override { return QString(); }
    QString getAppFolderType() override { return QString(); }
    void requestOauthRequesttoken() override
    {
        ++requestTokens;
        if (m_authorize.isEmpty())
            return;
        QUrl page = m_authorize;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("state"), QStringLiteral("fixed"));
        query.addQueryItem(QStringLiteral("redirect_uri"),
                           ZcsWebService::pageUrl(QStringLiteral("/oauth.html")).toString());
        page.setQuery(query);
        emit openOauthUrl(page);
    }
    void requestOauthAccesstoken() override
    {
        ++accessRequests;
        codeSeen = getUserSecret();
        if (m_authorize.isEmpty() || !m_completes)
            return;
        setUserUid(QStringLiteral("4242"));
        setUserToken(QStringLiteral("access-") + codeSeen);
        emit openOauthUrl(ZcsWebService::pageUrl(QStringLiteral("/oauthcomplete.html")));
    }
    void requestOauthRefreshtoken() override { ++refreshRequests; }
    QVariant requestAccountInfo() override { return QVariant(); }
    ZcsAccount* getAccountInfo() override { return nullptr; }
    QVariant checkAvailable() override
    {
        ++checks;
        return available;
    }

private:
    QUrl m_authorize;
    bool m_completes;
};

// The provider's authorisation page: back to the redirect address with a
// code and the state as sent.
inline void routeAuthorize(ZFakeHttpServer& provider, QString* stateSeen)
{
    provider.route("GET", QStringLiteral("/authorize"), [stateSeen](const ZFakeHttpRequest& request) {
        *stateSeen = request.queryValue(QStringLiteral("state"));
        QUrl back(request.queryValue(QStringLiteral("redirect_uri")));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("code"), QStringLiteral("c0de"));
        query.addQueryItem(QStringLiteral("state"), *stateSeen);
        back.setQuery(query);
        return ZFakeHttpResponse::redirect(back.toEncoded());
    });
}

#endif
