#ifndef ZCSWEBSERVICE_H
#define ZCSWEBSERVICE_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Addresses of the product web service. Its base address is the setting
// "app.serviceUrl" of Settings.ini (HTTPS by default).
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
    // The address as text with the value of "passwd" written as "***", for logs.
    static QString redacted(const QUrl& url);
};

#endif
