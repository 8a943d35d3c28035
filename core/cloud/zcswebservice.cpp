#include "zcswebservice.h"

#include "zappsettings.h"

#include <QStringList>

QString ZcsWebService::settingKey()
{
    return QStringLiteral("app.serviceUrl");
}

QString ZcsWebService::defaultBaseUrl()
{
    return QStringLiteral("https://www.tolvarnote.com");
}

QUrl ZcsWebService::baseUrl()
{
    QString text = ZAppSettings::getQuickValue(settingKey()).toString().trimmed();
    if (text.isEmpty())
        text = defaultBaseUrl();
    return QUrl(text);
}

QUrl ZcsWebService::pageUrl(const QString& path, const QList<QPair<QString, QString>>& query)
{
    QUrl url = baseUrl();
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    if (!query.isEmpty()) {
        QStringList items;
        for (const auto& item : query) {
            items << QString::fromLatin1(QUrl::toPercentEncoding(item.first)) + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(item.second));
        }
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QUrl ZcsWebService::profileUploadUrl(const QString& user, const QString& password)
{
    return pageUrl(QStringLiteral("/znote/put.php"),
                   {{QStringLiteral("user"), user}, {QStringLiteral("passwd"), password}});
}

QUrl ZcsWebService::profileDownloadUrl(const QString& user, const QString& password, const QString& etag)
{
    return pageUrl(QStringLiteral("/znote/get.php"), {{QStringLiteral("user"), user},
                                                      {QStringLiteral("passwd"), password},
                                                      {QStringLiteral("etag"), etag}});
}

QUrl ZcsWebService::versionCheckUrl()
{
    return pageUrl(QStringLiteral("/znote/ver.php"), {{QStringLiteral("platform"), QStringLiteral("linux")}});
}

QUrl ZcsWebService::feedbackUrl()
{
    return pageUrl(QStringLiteral("/user/feedback.php"));
}

QString ZcsWebService::siteSettingKey()
{
    return QStringLiteral("app.siteUrl");
}

QUrl ZcsWebService::siteBaseUrl()
{
    const QString text = ZAppSettings::getQuickValue(siteSettingKey()).toString().trimmed();
    return QUrl(text.isEmpty() ? QStringLiteral("https://www.tolvarnote.com") : text);
}

namespace {

QUrl sitePage(const QString& path)
{
    QUrl url = ZcsWebService::siteBaseUrl();
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace

QUrl ZcsWebService::siteHomeUrl(bool chinese)
{
    return sitePage(chinese ? QStringLiteral("/zh/") : QStringLiteral("/"));
}

QUrl ZcsWebService::wikiUrl(bool chinese)
{
    return sitePage(chinese ? QStringLiteral("/zh/wiki/") : QStringLiteral("/wiki/"));
}

QUrl ZcsWebService::downloadUrl()
{
    return sitePage(QStringLiteral("/download/"));
}

QString ZcsWebService::redacted(const QUrl& url)
{
    QUrl shown = url;
    const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    if (!items.isEmpty()) {
        QStringList kept;
        for (const QString& item : items) {
            if (item.startsWith(QLatin1String("passwd=")))
                kept << QStringLiteral("passwd=***");
            else
                kept << item;
        }
        shown.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    shown.setPassword(QString());
    return shown.toString(QUrl::FullyEncoded);
}
