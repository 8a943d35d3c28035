// The profile side of the storage manager: the user's accounts and store
// bindings kept as a zipped profile.json by the product web service.
#include "zcsmanager.h"

#include "zcloudstorage.h"
#include "zcsreplywaiter.h"
#include "zcswebservice.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "znotesession.h"
#include "zzipengine.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Both directions use this entry name: saveProfileToCloud packs the JSON under it and
// loadProfileFromCloud unpacks only it. If it changes, archives already stored no longer match,
// and their load ends in an empty text.
const char* const kProfileEntry = "profile.json";

// A missing key gives a null QVariant and so an empty string; callers see absent and empty fields
// alike.
QString text(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toString();
}

// The first reply header named exactly "ETag"; empty when there is none.
QString replyEtag(QNetworkReply* reply)
{
    const QList<QNetworkReply::RawHeaderPair> headers = reply->rawHeaderPairs();
    for (const auto& header : headers) {
        if (header.first == "ETag")
            return QString::fromLatin1(header.second);
    }
    return QString();
}

// Only what the record holds: a type that was never read is not written,
// and neither is an address that goes with no type.
QVariantMap accountObject(const ZCloudStorageUser& record)
{
    QVariantMap object;
    if (!record.providerType.isEmpty()) {
        object.insert(QStringLiteral("providerType"), record.providerType);
        if (record.providerType != QLatin1String("REST"))
            object.insert(QStringLiteral("providerUrl"), record.providerUrl);
    }
    object.insert(QStringLiteral("provider"), record.provider);
    object.insert(QStringLiteral("token"), record.token);
    object.insert(QStringLiteral("refreshToken"), record.refreshToken);
    object.insert(QStringLiteral("secret"), record.secret);
    // A record without a uid is saved with its refresh token as uid, and the next load puts that
    // value into the record's uid field.
    object.insert(QStringLiteral("uid"), record.uid.isEmpty() ? record.refreshToken : record.uid);
    object.insert(QStringLiteral("name"), record.displayName);
    return object;
}

} // namespace

QString ZcsManager::currentUserName()
{
    return ZNoteSession::getInstance()->getCurrUserName();
}

QString ZcsManager::currentPassword()
{
    return ZNoteSession::getInstance()->getCurrPassword();
}

// Builds the whole profile from accounts and storeList, serializes it and hands the bytes to
// saveProfileToCloud. Nothing is merged here with what the service holds: an account or binding
// absent from memory is absent from the profile sent. False means that serializing or sending
// failed.
bool ZcsManager::saveProfileSetting()
{
    ZLOG_INFO() << "saveProfileSetting...";
    ZLOG_DEBUG() << "cloudStorageSetting size:" << accounts.size();
    ZLOG_DEBUG() << "cloudStorageList size:" << storages.size();
    ZLOG_DEBUG() << "storeDatas size:" << storeList.size();

    QVariantList accountList;
    for (auto it = accounts.constBegin(); it != accounts.constEnd(); ++it) {
        if (it.value())
            accountList << accountObject(*it.value());
    }
    QVariantMap profile;
    // loadProfileSetting looks the list up under this exact spelling, so both must change
    // together, and profiles already saved still carry it.
    profile.insert(QStringLiteral("CloundStorage"), accountList);
    profile.insert(QStringLiteral("storeList"), storeList);

    bool ok = true;
    const QByteArray json = ZJsonParser::serialize(profile, ok);
    if (!ok) {
        ZLOG_WARN() << "saveProfileSetting error:";
        return false;
    }
    if (saveProfileToCloud(json)) {
        ZLOG_DEBUG() << "saveProfileToCloud succ.";
        return true;
    }
    ZLOG_WARN() << "saveProfileToCloud error.";
    return false;
}

// Sends the JSON as a zip archive and returns true on status 200 alone; a 201 or 204 counts as
// failure. The etag kept from the last load goes along when there is one, and the upload does not
// change it.
bool ZcsManager::saveProfileToCloud(const QByteArray& text)
{
    // The profile carries every account's tokens: without a signed-in user
    // it has no owner at the service and is not sent.
    if (currentUserName().isEmpty() || currentPassword().isEmpty()) {
        ZLOG_WARN() << "saveProfileToCloud: nobody signed in";
        return false;
    }
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QUrl url = ZcsWebService::profileUploadUrl(currentUserName(), currentPassword());
    ZLOG_DEBUG() << ZcsWebService::redacted(url);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    if (!etag.isEmpty())
        request.setRawHeader("ETag", etag.toLatin1());

    QByteArray archive;
    if (!ZZipEngine::compressContentToArchive(archive, text, QLatin1String(kProfileEntry))) {
        ZLOG_DEBUG() << "compressContentToArchive error: " << archive.size();
        return false;
    }

    QNetworkReply* reply = networkAccessManager->post(request, archive);
    ZcsReplyWaiter::wait(reply, m_requestTimeout);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    if (status != 200) {
        ZLOG_WARN() << "saveProfileToCloud: " << status << " = > " << QString::fromUtf8(reply->readAll())
                    << ZcsWebService::redacted(url);
    }
    reply->deleteLater();
    ZLOG_DEBUG() << "saveProfileToCloud: " << status << "  time: " << stopwatch.elapsed();
    return status == 200;
}

// True means that the service's ETag differs from the one kept, and the caller goes on to parse
// profileText. False covers two cases that profileUnchanged tells apart: when set, the service
// holds the profile already known; when clear, the request failed.
bool ZcsManager::loadProfileFromCloud()
{
    profileUnchanged = false;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QUrl url = ZcsWebService::profileDownloadUrl(currentUserName(), currentPassword(), etag);
    QNetworkReply* reply = networkAccessManager->get(QNetworkRequest(url));
    ZcsReplyWaiter::wait(reply, m_requestTimeout);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    // Deletion waits until control is back in the event loop, so the body and headers can still be
    // read below.
    reply->deleteLater();
    ZLOG_DEBUG() << "loadProfileFromCloud: " << status << "  time(ms): " << stopwatch.elapsed();

    if (status > 399) {
        reportNetworkStatus(tr("Account Error"), -1);
        ZLOG_WARN() << ZcsWebService::redacted(url);
        return false;
    }
    if (status == 200) {
        QByteArray body = reply->readAll();
        const QString received = replyEtag(reply);
        reportNetworkStatus(QString(), 0);
        // A 200 whose ETag equals the one kept is treated like a 304 with the same ETag: its body
        // is not unpacked.
        if (received == etag) {
            profileUnchanged = true;
            return false;
        }
        etag = received;
        const QByteArray content = ZZipEngine::unCompressContentFromArchive(body, QLatin1String(kProfileEntry));
        if (content.isEmpty())
            ZLOG_WARN() << "unCompressContentFromArchive nulll: ";
        // Empty content is passed on as an empty text, which loadProfileSetting refuses with a
        // profile error.
        profileText = QString::fromUtf8(content);
        ZLOG_DEBUG() << "ETag: " << etag;
        return true;
    }
    if (status == 304) {
        const QString received = replyEtag(reply);
        reportNetworkStatus(QString(), 0);
        if (received != etag) {
            etag = received;
            ZLOG_WARN() << "ETag updated: " << etag;
            return true;
        }
        profileUnchanged = true;
        return false;
    }
    // Statuses below 400 other than 200 and 304, such as a 302, end here.
    reportNetworkStatus(tr("Unkown Error"), -1);
    ZLOG_DEBUG() << ZcsWebService::redacted(url);
    return false;
}

// Merges the downloaded profile into accounts by name and replaces storeList outright. Accounts
// that the profile does not list stay in accounts. It returns false before changing either one
// when nobody is signed in, nothing new came, the request failed or the text does not parse.
bool ZcsManager::loadProfileSetting()
{
    profileUnchanged = false;
    if (currentUserName().isEmpty() || currentPassword().isEmpty())
        return false;
    if (!loadProfileFromCloud())
        return false;

    // An empty text (a reply without the profile entry) is no profile: it
    // must not wipe the accounts' store bindings.
    bool ok = !profileText.isEmpty();
    const QVariant profile = ok ? ZJsonParser::parse(profileText, ok) : QVariant();
    if (!ok) {
        reportNetworkStatus(tr("Profile Error"), -1);
        return false;
    }

    // Cleared only after the parse succeeded, so a bad download leaves the bindings in memory as
    // they were.
    storeList.clear();
    const QVariantMap map = profile.toMap();
    const QVariantList accountList = map.value(QStringLiteral("CloundStorage")).toList();
    for (const QVariant& item : accountList) {
        const QVariantMap entry = item.toMap();
        if (entry.isEmpty())
            continue;
        const QString token = text(entry, "token");
        // An entry without a token is passed over, and a record of that name already in memory
        // keeps its values.
        if (token.isEmpty())
            continue;
        const QString name = text(entry, "name");
        const QString providerType = text(entry, "providerType");
        const QString refreshToken = text(entry, "refreshToken");
        const QString secret = text(entry, "secret");

        // A known record is updated in place, so pointers to it stay valid, and its storage
        // object, if it has one, gets the new tokens at once.
        ZCloudStorageUser* record = accounts.value(name);
        if (record) {
            if (ZCloudStorage* storage = record->storage) {
                storage->setUserRefreshToken(refreshToken);
                storage->setUserToken(token);
                storage->setUserSecret(secret);
            }
        } else {
            record = new ZCloudStorageUser;
        }
        record->providerType = providerType;
        if (providerType != QLatin1String("REST"))
            record->providerUrl = text(entry, "providerUrl");
        record->provider = text(entry, "provider");
        record->token = token;
        record->refreshToken = refreshToken;
        record->secret = secret;
        record->uid = text(entry, "uid");
        record->displayName = name;
        accounts.insert(name, record);
    }
    // The bindings follow the accounts loop because dropUnknownBindings compares them with
    // accounts; checked earlier, a binding to an account new in this profile would be dropped.
    storeList << map.value(QStringLiteral("storeList")).toList();
    // Bindings to accounts the profile no longer has (removed by an older
    // run, or never authorised) can never be used: the stores are not bound
    // to them, and the next profile saved no longer lists them.
    dropUnknownBindings();
    ZLOG_DEBUG() << "storage Setting size:" << accounts.size();
    return true;
}
