/*
 * Builds the addresses of the web service and the site, supplies the host and name lists set
 * beside them, and masks the secrets in an address that is to be shown. A service base comes from
 * the application setting, then from the Service group of the settings file, then from a built-in
 * default; withPath puts a page path on it, and pageUrl adds a query. The lists come from the same
 * group through listValue. Nothing is kept here between calls: each one looks the settings up
 * again.
 */
#include "zcswebservice.h"

#include "zappsettings.h"

#include <QSettings>

namespace {

QStringList listValue(const QString& key, const QStringList& fallback)
{
    // Only an empty value brings the fallback. A value of "," is not empty but holds no items, so
    // it gives an empty list.
    const QString text = ZcsWebService::serviceValue(key);
    if (text.isEmpty())
        return fallback;
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    return items;
}

// The address with path appended to its own path; query and fragment dropped.
QUrl withPath(QUrl url, const QString& path)
{
    // Trailing slashes go first because path brings its own leading one: a base path of "/app/"
    // with "/znote/ver.php" gives "/app/znote/ver.php", and a base of "/" leaves just the path.
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool isSecretItem(const QString& name)
{
    // Names are matched whole, in either case. An address built with a secret under another name
    // needs that name here, or redacted shows its value.
    static const QStringList secrets = {QStringLiteral("passwd"), QStringLiteral("code"),
                                        QStringLiteral("oauth_token"), QStringLiteral("access_token"),
                                        QStringLiteral("refresh_token")};
    return secrets.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString ZcsWebService::settingKey()
{
    return QStringLiteral("app.serviceUrl");
}

QString ZcsWebService::defaultBaseUrl()
{
    return QStringLiteral("https://www.tolvarnote.com");
}

QString ZcsWebService::serviceValue(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("Service/") + key);
    // A list written by QSettings itself comes back as a list.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString().trimmed();
}

QUrl ZcsWebService::configuredUrl(const QString& settingKey, const QString& serviceKey, const QString& fallback)
{
    // Each source is trimmed before the test, so a setting of blanks counts as unset and the next
    // source is tried.
    QString text = ZAppSettings::getQuickValue(settingKey).toString().trimmed();
    if (text.isEmpty())
        text = serviceValue(serviceKey);
    if (text.isEmpty())
        text = fallback;
    return QUrl(text);
}

QUrl ZcsWebService::baseUrl()
{
    return configuredUrl(settingKey(), QStringLiteral("baseUrl"), defaultBaseUrl());
}

QUrl ZcsWebService::pageUrl(const QString& path, const QList<QPair<QString, QString>>& query)
{
    QUrl url = withPath(baseUrl(), path);
    if (!query.isEmpty()) {
        QStringList items;
        for (const auto& item : query) {
            // Name and value are encoded separately before joining, so a password "a&b=c" travels
            // as "a%26b%3Dc" and stays one item. The query is then set in strict mode, as text
            // that is already encoded.
            items << QString::fromLatin1(QUrl::toPercentEncoding(item.first)) + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(item.second));
        }
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

// The result carries the password in its query; redacted gives the form of it to show or log.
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

QUrl ZcsWebService::checkUserUrl(const QString& user, const QString& encodedPassword)
{
    return pageUrl(QStringLiteral("/znote/checkuser.php"),
                   {{QStringLiteral("user"), user}, {QStringLiteral("passwd"), encodedPassword}});
}

QUrl ZcsWebService::signupUrl()
{
    // This value is a complete address and is used as it stands, without the service base or a
    // page path.
    const QString text = serviceValue(QStringLiteral("signupUrl"));
    if (!text.isEmpty())
        return QUrl(text);
    return pageUrl(QStringLiteral("/signup.html"));
}

QString ZcsWebService::zhSettingKey()
{
    return QStringLiteral("app.serviceUrlZh");
}

QString ZcsWebService::defaultZhBaseUrl()
{
    return QStringLiteral("https://www.tolvarnote.cn");
}

QUrl ZcsWebService::zhBaseUrl()
{
    return configuredUrl(zhSettingKey(), QStringLiteral("zhBaseUrl"), defaultZhBaseUrl());
}

QUrl ZcsWebService::signupUrl(const QString& language)
{
    // Matches "zh_CN" and "zh_TW" but not a bare "zh". On this branch the signupUrl value of the
    // settings file is not consulted.
    if (language.contains(QLatin1String("zh_")))
        return withPath(zhBaseUrl(), QStringLiteral("/signup.html"));
    return signupUrl();
}

int ZcsWebService::checkTimeoutMsecs()
{
    bool ok = false;
    const int msecs = serviceValue(QStringLiteral("checkTimeoutMs")).toInt(&ok);
    // Text that is no whole number, such as "30s", and zero or negative values all give 30000.
    return ok && msecs > 0 ? msecs : 30000;
}

QString ZcsWebService::hostKey(const QUrl& url)
{
    const QString host = url.host().toLower();
    const int port = url.port();
    // The scheme's usual port is left out so that both spellings of a host give one key: https
    // with port 443 gives the bare host, while https with port 8080 gives the host and ":8080". A
    // scheme other than https is measured against 80.
    const int standard = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (port < 0 || port == standard)
        return host;
    return host + QLatin1Char(':') + QString::number(port);
}

QStringList ZcsWebService::serviceHosts()
{
    // The default follows the configured base address. Once the list is set it stands alone, so
    // the base's own host has to be named in it to be included.
    return listValue(QStringLiteral("serviceHosts"), {hostKey(baseUrl())});
}

QStringList ZcsWebService::productHosts()
{
    return listValue(QStringLiteral("productHosts"), {QStringLiteral("www.tolvarnote.com")});
}

QStringList ZcsWebService::codeHosts()
{
    return listValue(QStringLiteral("codeHosts"), {});
}

QStringList ZcsWebService::loopbackNames()
{
    // A configured list replaces both defaults and does not add to them.
    return listValue(QStringLiteral("loopbackNames"), {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")});
}

QStringList ZcsWebService::completionProviders()
{
    return listValue(QStringLiteral("completionProviders"), {QStringLiteral("Kuaipan")});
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
    // Unlike the service base, the site has no entry in the Service group: it is this setting or
    // the built-in address.
    const QString text = ZAppSettings::getQuickValue(siteSettingKey()).toString().trimmed();
    return QUrl(text.isEmpty() ? QStringLiteral("https://www.tolvarnote.com") : text);
}

QUrl ZcsWebService::siteHomeUrl(bool chinese)
{
    return withPath(siteBaseUrl(), chinese ? QStringLiteral("/zh/") : QStringLiteral("/"));
}

QUrl ZcsWebService::wikiUrl(bool chinese)
{
    return withPath(siteBaseUrl(), chinese ? QStringLiteral("/zh/wiki/") : QStringLiteral("/wiki/"));
}

QUrl ZcsWebService::downloadUrl()
{
    return withPath(siteBaseUrl(), QStringLiteral("/download/"));
}

QString ZcsWebService::redacted(const QUrl& url)
{
    QUrl shown = url;
    // Split while still encoded, so that a "%26" inside a value does not end its item. The order
    // of the items is kept: "user=ann&passwd=x1" becomes "user=ann&passwd=***".
    const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    if (!items.isEmpty()) {
        QStringList kept;
        for (const QString& item : items) {
            // The name is decoded before the comparison, so "%63ode=1" is recognised as "code" and
            // masked. An item without "=" is all name: a lone "code" becomes "code=***".
            const QString name = QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toLatin1());
            if (isSecretItem(name))
                kept << item.section(QLatin1Char('='), 0, 0) + QStringLiteral("=***");
            else
                kept << item;
        }
        shown.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    // Drops a user name and password written before the host, which the query loop does not see.
    shown.setUserInfo(QString());
    // A fragment may carry an access token (implicit grants).
    if (shown.hasFragment())
        shown.setFragment(QStringLiteral("***"));
    return shown.toString(QUrl::FullyEncoded);
}
