#ifndef ZOAUTHURLCLASSIFIER_H
#define ZOAUTHURLCLASSIFIER_H

#include "tolvarnotecore_global.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Tells which page of an OAuth authorisation an address in the web view is.
// Hosts match exactly ("host" or "host:port" where the port is not the
// scheme's default; a loopback name without a port matches any port), and
// the page is the last segment of the path: a look-alike host or a page
// name in the query is no match.
class TOLVARNOTECORE_EXPORT ZOAuthUrlClassifier
{
public:
    enum Page {
        OtherPage,       // any other address: the user browses freely
        ServicePage,     // another page on a service, product or code host
        CallbackPage,    // "oauth.html" on a service, product or code host
        CompletionPage,  // "oauthcomplete.html" on those hosts
        LoopbackPage     // a redirect to this machine
    };

    struct Hosts
    {
        QStringList service;
        QStringList product;
        QStringList code;
        QStringList loopback;
    };

    // The hosts of the service configuration.
    static Hosts configuredHosts();

    // What the web view reached.
    static Page classify(const QUrl& url, const Hosts& hosts);
    // Whether a page a provider asks to show is the completion page on a
    // host that is shown without loading it (product, loopback or code host).
    static bool isDirectCompletion(const QUrl& url, const Hosts& hosts);

    static bool hostIn(const QUrl& url, const QStringList& hosts);
    static bool isLoopback(const QUrl& url, const QStringList& names);
    static QString pageName(const QUrl& url);
};

#endif
