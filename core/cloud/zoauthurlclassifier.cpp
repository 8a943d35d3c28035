/*
 * Sorts an address met during an OAuth sign-in into a kind of page, first by its host and then by
 * the last segment of its path. Nothing is kept between calls: the caller passes the host lists,
 * which configuredHosts collects from ZcsWebService. Both host tests start with webScheme, so an
 * address that is not http or https matches no list and ends as OtherPage.
 */
#include "zoauthurlclassifier.h"

#include "zcswebservice.h"

namespace {

bool webScheme(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

ZOAuthUrlClassifier::Hosts ZOAuthUrlClassifier::configuredHosts()
{
    Hosts hosts;
    hosts.service = ZcsWebService::serviceHosts();
    hosts.product = ZcsWebService::productHosts();
    hosts.code = ZcsWebService::codeHosts();
    hosts.loopback = ZcsWebService::loopbackNames();
    return hosts;
}

bool ZOAuthUrlClassifier::hostIn(const QUrl& url, const QStringList& hosts)
{
    if (!webScheme(url))
        return false;
    const QString key = ZcsWebService::hostKey(url);
    for (const QString& host : hosts) {
        if (QString::compare(host, key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ZOAuthUrlClassifier::isLoopback(const QUrl& url, const QStringList& names)
{
    if (!webScheme(url))
        return false;
    const QString host = url.host();
    for (const QString& name : names) {
        // An entry "box:81" must equal the whole host key, while "box" is compared with the host
        // alone and so fits whatever the port.
        if (name.contains(QLatin1Char(':'))) {
            if (QString::compare(name, ZcsWebService::hostKey(url), Qt::CaseInsensitive) == 0)
                return true;
        } else if (QString::compare(name, host, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString ZOAuthUrlClassifier::pageName(const QUrl& url)
{
    // "/a/oauth.html" gives "oauth.html"; a path ending in a slash gives an empty name.
    return url.path().section(QLatin1Char('/'), -1);
}

ZOAuthUrlClassifier::Page ZOAuthUrlClassifier::classify(const QUrl& url, const Hosts& hosts)
{
    if (hostIn(url, hosts.service) || hostIn(url, hosts.product) || hostIn(url, hosts.code)) {
        const QString page = pageName(url);
        if (page == QLatin1String("oauth.html"))
            return CallbackPage;
        if (page == QLatin1String("oauthcomplete.html"))
            return CompletionPage;
        return ServicePage;
    }
    // Comes after the other lists, so a host that is in one of them as well is not reported as
    // LoopbackPage.
    if (isLoopback(url, hosts.loopback))
        return LoopbackPage;
    return OtherPage;
}

bool ZOAuthUrlClassifier::isDirectCompletion(const QUrl& url, const Hosts& hosts)
{
    // The service's own completion page is loaded like any other page.
    if (pageName(url) != QLatin1String("oauthcomplete.html") || hostIn(url, hosts.service))
        return false;
    return hostIn(url, hosts.product) || isLoopback(url, hosts.loopback) || hostIn(url, hosts.code);
}
