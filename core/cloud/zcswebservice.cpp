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
