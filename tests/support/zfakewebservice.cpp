/*
 * Plays the web service on top of the fake HTTP server, holding one profile archive in memory.
 * Uploads and setProfile both replace m_archive and raise m_version; downloads send the archive
 * out and profile() unpacks it for the test. The routes exist from construction on, but start()
 * has to succeed before the settings point to this server.
 */
#include "zfakewebservice.h"

#include "zappsettings.h"
#include "zcswebservice.h"
#include "zjsonparser.h"
#include "zzipengine.h"

namespace {

const char* const kEntry = "profile.json";

} // namespace

ZFakeWebService::ZFakeWebService(const QString& user, const QString& password)
    : m_user(user), m_password(password)
{
    // The handlers capture this and read the members at each request, so the object must stay in
    // place while the server runs, and later changes to latestVersion or feedbackStatus take
    // effect at once.
    server.route("GET", QStringLiteral("/znote/get.php"), [this](const ZFakeHttpRequest& request) {
        if (!signedIn(request))
            return ZFakeHttpResponse::withStatus(403, "wrong user or password");
        if (m_archive.isEmpty())
            return ZFakeHttpResponse::withStatus(404, "no profile");
        // The known tag comes as a query item, not as a header; a match answers 304 without the
        // archive.
        if (request.queryValue(QStringLiteral("etag")).toLatin1() == etag())
            return ZFakeHttpResponse::withStatus(304).withHeader("ETag", etag());
        return ZFakeHttpResponse::ok(m_archive, "application/zip").withHeader("ETag", etag());
    });
    server.route("GET", QStringLiteral("/znote/checkuser.php"), [this](const ZFakeHttpRequest& request) {
        // The status is 200 either way; only the body tells the result.
        return ZFakeHttpResponse::ok(signedIn(request) ? "OK" : "NO", "text/plain");
    });
    server.route("POST", QStringLiteral("/znote/put.php"), [this](const ZFakeHttpRequest& request) {
        if (!signedIn(request))
            return ZFakeHttpResponse::withStatus(403, "wrong user or password");
        // Stored as received, without checking that it is an archive.
        m_archive = request.body;
        ++m_version;
        ++m_uploads;
        return ZFakeHttpResponse::ok("saved", "text/plain");
    });
    server.route("GET", QStringLiteral("/znote/ver.php"), [this](const ZFakeHttpRequest&) {
        return ZFakeHttpResponse::ok(latestVersion, "text/plain");
    });
    server.route("POST", QStringLiteral("/user/feedback.php"), [this](const ZFakeHttpRequest&) {
        return ZFakeHttpResponse::withStatus(feedbackStatus, "thanks");
    });
}

bool ZFakeWebService::start()
{
    if (!server.start())
        return false;
    // Written only after the server has started, because the URL contains its port; a failed start
    // leaves the setting alone.
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
    return true;
}

bool ZFakeWebService::signedIn(const ZFakeHttpRequest& request) const
{
    return request.queryValue(QStringLiteral("user")) == m_user
           && request.queryValue(QStringLiteral("passwd")) == m_password;
}

void ZFakeWebService::setProfile(const QVariantMap& profile)
{
    m_archive.clear();
    ZZipEngine::compressContentToArchive(m_archive, ZJsonParser::serialize(profile), QLatin1String(kEntry));
    // Raises the version but not m_uploads, which counts only accepted posts.
    ++m_version;
}

QVariantMap ZFakeWebService::profile() const
{
    QByteArray archive = m_archive;
    const QByteArray json = ZZipEngine::unCompressContentFromArchive(archive, QLatin1String(kEntry));
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(QString::fromUtf8(json), ok);
    // Content that fails to parse gives an empty map, the same result as an empty profile.
    return ok ? parsed.toMap() : QVariantMap();
}
