#include "znetworkaccessmanager.h"

#include "znotereply.h"

#include <QNetworkProxy>
#include <QNetworkRequest>

ZNetworkAccessManager::ZNetworkAccessManager(QNetworkAccessManager* oldManager, QObject* parent)
    : QNetworkAccessManager(parent)
{
    if (!oldManager)
        return;
    setCache(oldManager->cache());
    setCookieJar(oldManager->cookieJar());
    // The old manager keeps (and deletes) its proxy factory, so only its
    // proxy is taken over; setting a null factory here would drop that proxy.
    setProxy(oldManager->proxy());
}

ZNetworkAccessManager::~ZNetworkAccessManager()
{
}

QNetworkReply* ZNetworkAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                    QIODevice* outgoingData)
{
    if (op == GetOperation && request.url().scheme() == QLatin1String("note"))
        return new ZNoteReply(request.url());
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
