#ifndef ZCSWEBSERVICE_H
#define ZCSWEBSERVICE_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// Addresses of the product web service and everything the account and cloud
// dialogs need to know about it, kept in group "Service" of Settings.ini:
//   baseUrl        the service (HTTPS by default; the older key
//                  "app.serviceUrl" of group "Settings" wins when set)
//   zhBaseUrl      the service's host for Chinese ("zh_...") languages
//                  (HTTPS by default; "app.serviceUrlZh" of group
//                  "Settings" wins when set)
//   signupUrl      the sign-up page (default: <baseUrl>/signup.html)
//   checkTimeoutMs how long an account check may stay silent (30000)
//   serviceHosts   hosts (with port where not the default) that serve the
//                  OAuth callback and completion pages (default: the host of
//                  baseUrl)
//   productHosts   the product web site's hosts
//   codeHosts      hosts of the code-hosting site serving callback pages
//   loopbackNames  names of this machine a provider may redirect to
//   completionProviders  providers whose access token is requested on the
//                  completion page
// Lists are comma separated.
class TOLVARNOTECORE_EXPORT ZcsWebService
{
public:
    static QString settingKey();
    static QString defaultBaseUrl();
    static QUrl baseUrl();
    // The base address with path appended, and the query items with every
    // value percent-encoded.
    static QUrl pageUrl(const QString& path,
                        const QList<QPair<QString, QString>>& query = QList<QPair<QString, QString>>());
    static QUrl profileUploadUrl(const QString& user, const QString& password);
    static QUrl profileDownloadUrl(const QString& user, const QString& password, const QString& etag);
    static QUrl checkUserUrl(const QString& user, const QString& encodedPassword);
    static QUrl signupUrl();
    // The service's host for Chinese languages, set like the main one.
    static QString zhSettingKey();
    static QString defaultZhBaseUrl();
    static QUrl zhBaseUrl();
    // The sign-up page for the language: "/signup.html" of the Chinese host
    // when the language name contains "zh_", else signupUrl().
    static QUrl signupUrl(const QString& language);
    static int checkTimeoutMsecs();

    static QStringList serviceHosts();
    static QStringList productHosts();
    static QStringList codeHosts();
    static QStringList loopbackNames();
    static QStringList completionProviders();

    // The version check, "/znote/ver.php" for the platform "linux".
    static QUrl versionCheckUrl();
    // The feedback form's target, "/user/feedback.php"; the message goes in
    // the body of a POST, never in the address.
    static QUrl feedbackUrl();
    // The product web site: setting "app.siteUrl", HTTPS by default.
    static QString siteSettingKey();
    static QUrl siteBaseUrl();
    // Its start page, its wiki (both in Chinese when asked) and its download page.
    static QUrl siteHomeUrl(bool chinese);
    static QUrl wikiUrl(bool chinese);
    static QUrl downloadUrl();

    // A value of group "Service"; empty when unset.
    static QString serviceValue(const QString& key);
    // The URL the Settings value settingKey names, else the one serviceKey
    // of group "Service" names, else fallback.
    static QUrl configuredUrl(const QString& settingKey, const QString& serviceKey, const QString& fallback);
    // "host" or "host:port" as the host lists name an address (the port
    // only where it is not the scheme's default).
    static QString hostKey(const QUrl& url);

    // The address as text for logs: the values of "passwd", "code",
    // "oauth_token", "access_token" and "refresh_token" written as "***",
    // user name and password of the address left out.
    static QString redacted(const QUrl& url);
};

#endif
