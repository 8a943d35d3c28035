// File transfers and changes of the Box provider: download, upload and
// update, copy, delete, shares and folder creation.
#include "zcsbox.h"

#include "zjsonparser.h"
#include "zlog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

const QByteArray kFormType = "application/x-www-form-urlencoded";

QString lastSegment(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
}

QString bodyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

QVariantMap parentObject(const QString& id)
{
    QVariantMap parent;
    parent.insert(QStringLiteral("id"), id);
    return parent;
}

} // namespace

void ZCSBox::cacheReplyItem(const QString& path, const QVariantMap& item, const char* line, bool isFolder)
{
    const QString id = item.value(QStringLiteral("id")).toString();
    const QString etag = item.value(QStringLiteral("etag")).toString();
    ZLOG_DEBUG() << line << id << "  " << etag;
    if (!id.isEmpty() && !etag.isEmpty())
        remember(path, id, etag, isFolder);
}

QVariant ZCSBox::requestDownload(QString cloudPath, QString localFolder, int size)
{
    stat->totalRequest++;
    const QString path = rooted(cloudPath);
    const QString id = getFileId(path);
    if (id.isEmpty()) {
        ZLOG_WARN() << "box get no FileId:" << path;
        return QVariant(QString());
    }
    const QString target = (localFolder.endsWith(QLatin1Char('/')) ? localFolder : localFolder + QLatin1Char('/'))
                           + lastSegment(cloudPath);
    // The old local file is replaced only by a complete download.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return QVariant();
    ZLOG_DEBUG() << "box download:" << cloudPath << " => " << target << " readSize " << size;

    QNetworkRequest request = apiRequest(apiBase(), QStringLiteral("/2.0/files/%1/content").arg(id), kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    QElapsedTimer clock;
    clock.start();
    Reply reply = send("GET", request);
    if (reply.complete && reply.status == 302 && reply.redirect.isValid()) {
        QNetworkRequest next(reply.redirect);
        next.setHeader(QNetworkRequest::ContentTypeHeader, kFormType);
        // The bearer token goes only to Box's own hosts.
        if (isBoxHost(reply.redirect))
            addAccessTokenHead(&next);
        ZLOG_DEBUG() << "possibleRedirectUrl" << reply.redirect.adjusted(QUrl::RemoveQuery).toString();
        reply = send("GET", next);
    }

    qint64 written = 0;
    bool done = false;
    if (reply.complete && reply.status == 200 && file.write(reply.body) == reply.body.size() && file.commit()) {
        written = reply.body.size();
        done = true;
        ZLOG_DEBUG() << "box requestDownload succ" << reply.status << " " << written;
    } else {
        file.cancelWriting();
        // The body may be file content: only its size is logged.
        ZLOG_WARN() << "box error:" << cloudPath << reply.body.size() << reply.status;
        if (reply.status == 404)
            forget(path);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
    }
    stat->downloadMSecs += clock.elapsed();
    stat->downloadKBytes += written * 0.0009765625;
    return done ? QVariant(true) : QVariant();
}

void ZCSBox::addUploadStats(qint64 msecs, qint64 bytes)
{
    stat->uploadMSecs += msecs;
    stat->uploadKBytes += bytes * 0.0009765625;
}

QVariant ZCSBox::requestUpload(QString localFile, QString cloudFolder, bool overwrite)
{
    return uploadNew(localFile, cloudFolder, overwrite, true);
}

QVariant ZCSBox::requestUpdate(QString localFile, QString cloudFolder, bool overwrite)
{
    return uploadVersion(localFile, cloudFolder, overwrite, true);
}

QVariant ZCSBox::uploadNew(const QString& localFile, const QString& cloudFolder, bool overwrite, bool mayRetry)
{
    stat->totalRequest++;
    if (!QFile::exists(localFile))
        return QVariant();
    const QString path = rootedUpload(localFile, cloudFolder);
    const QString id = getFileId(path);
    if (!id.isEmpty()) {
        ZLOG_DEBUG() << "box Upload FileId:" << id;
        return uploadVersion(localFile, cloudFolder, overwrite, mayRetry);
    }
    const QString parent = parentOf(path);
    const QString parentId = getFileId(parent);
    if (parentId.isEmpty()) {
        ZLOG_WARN() << "box get no parentId:" << parent;
        return QVariant(QString());
    }

    QNetworkRequest request = apiRequest(uploadBase(), QStringLiteral("/api/2.0/files/content"), QByteArray());
    addAccessTokenHead(&request);
    QByteArray body;
    buildUploadMultiPart(&request, body, localFile, parentId);
    QElapsedTimer clock;
    clock.start();
    const Reply reply = send("POST", request, body);
    ZLOG_DEBUG() << "box upload:" << localFile << " => " << cloudFolder << "  " << reply.status;
    if (!reply.succeeded()) {
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
        if (reply.status == 404) {
            forget(parent);
        } else if (reply.status == 409) {
            // The name exists after all: learn its id and send a new version, once.
            forgetListing(parent);
            if (mayRetry && !getFileId(path).isEmpty())
                return uploadVersion(localFile, cloudFolder, overwrite, false);
        }
        return QVariant();
    }
    addUploadStats(clock.elapsed(), body.size());
    bool ok = false;
    const QVariantMap reply0 = ZJsonParser::parse(QString::fromUtf8(reply.body), ok)
                                   .toMap()
                                   .value(QStringLiteral("entries"))
                                   .toList()
                                   .value(0)
                                   .toMap();
    if (ok && !reply0.isEmpty())
        cacheReplyItem(path, reply0, "box update ret:", false);
    return QVariant(true);
}

QVariant ZCSBox::uploadVersion(const QString& localFile, const QString& cloudFolder, bool overwrite, bool mayRetry)
{
    stat->totalRequest++;
    if (!QFile::exists(localFile))
        return QVariant();
    const QString path = rootedUpload(localFile, cloudFolder);
    const QString id = getFileId(path);
    if (id.isEmpty())
        return uploadNew(localFile, cloudFolder, overwrite, mayRetry);
    const QString etag = etags.value(path);

    QNetworkRequest request =
        apiRequest(uploadBase(), QStringLiteral("/api/2.0/files/%1/content").arg(id), QByteArray());
    addAccessTokenHead(&request);
    // Without a known etag the new version is sent unconditionally.
    if (!etag.isEmpty())
        request.setRawHeader("If-Match", etag.toLatin1());
    QByteArray body;
    buildUpdateMultiPart(&request, body, localFile);
    QElapsedTimer clock;
    clock.start();
    const Reply reply = send("POST", request, body);
    ZLOG_DEBUG() << "box update:" << localFile << " => " << cloudFolder << "  " << reply.status;
    if (!reply.succeeded()) {
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
        if (reply.status == 404) {
            // The file is gone at Box: upload it as a new file, once.
            forget(path);
            if (mayRetry)
                return uploadNew(localFile, cloudFolder, overwrite, false);
        } else if (reply.status == 412) {
            // Changed at Box since we saw it: the next attempt lists afresh.
            forget(path);
        }
        return QVariant();
    }
    addUploadStats(clock.elapsed(), body.size());
    bool ok = false;
    const QVariantMap reply0 = ZJsonParser::parse(QString::fromUtf8(reply.body), ok)
                                   .toMap()
                                   .value(QStringLiteral("entries"))
                                   .toList()
                                   .value(0)
                                   .toMap();
    if (ok && !reply0.isEmpty())
        cacheReplyItem(path, reply0, "update ret:", false);
    return QVariant(true);
}

QVariant ZCSBox::requestCopy(QString from, QString to)
{
    stat->totalRequest++;
    const QString source = rooted(from);
    const QString id = getFileId(source);
    if (id.isEmpty()) {
        ZLOG_DEBUG() << "box get no FileId:" << source;
        return QVariant(QString());
    }
    const QString destination = rooted(to);
    const QString folderId = getFileId(destination);
    if (folderId.isEmpty()) {
        ZLOG_DEBUG() << "box get no FolderId:" << destination;
        return QVariant(QString());
    }
    QVariantMap json;
    json.insert(QStringLiteral("parent"), parentObject(folderId));
    QNetworkRequest request = apiRequest(apiBase(), QStringLiteral("/2.0/files/%1/copy").arg(id), kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    const Reply reply = send("POST", request, ZJsonParser::serialize(json));
    if (!reply.succeeded()) {
        ZLOG_DEBUG() << "box requestCopy error:" << bodyText(reply.body) << reply.status;
        if (reply.status == 404)
            forget(source);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
    } else {
        ZLOG_DEBUG() << "box requestCopy succ" << reply.status;
        // The copy's id is learnt from the next listing of its folder.
        forgetListing(destination.endsWith(QLatin1Char('/')) ? destination.left(destination.size() - 1)
                                                             : destination);
        return QVariant(true);
    }
    return QVariant(QString());
}

QVariant ZCSBox::requestDelete(QString cloudPath)
{
    stat->totalRequest++;
    const QString path = rooted(cloudPath);
    const QString id = getFileId(path);
    if (id.isEmpty()) {
        ZLOG_WARN() << "box get no FileId:" << path;
        return QVariant(QString());
    }
    const QString key = path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
    const bool folder = path.endsWith(QLatin1Char('/')) || folders.contains(key);
    QNetworkRequest request =
        apiRequest(apiBase(),
                   (folder ? QStringLiteral("/2.0/folders/%1?recursive=true") : QStringLiteral("/2.0/files/%1?recursive=true"))
                       .arg(id),
                   kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    const Reply reply = send("DELETE", request);
    if (!reply.succeeded()) {
        ZLOG_WARN() << "box Delete error:" << bodyText(reply.body) << reply.status;
        if (reply.status == 404)
            forget(key);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
    } else {
        ZLOG_DEBUG() << "box requestDelete succ" << reply.status << " " << bodyText(reply.body);
        forget(key, true);
        return QVariant(true);
    }
    return QVariant(QString());
}

QVariant ZCSBox::requestShares(QString cloudPath)
{
    stat->totalRequest++;
    const QString path = rooted(cloudPath);
    const QString id = getFileId(path);
    if (id.isEmpty()) {
        ZLOG_WARN() << "box get no fileId:" << path;
        return QVariant(QString());
    }
    const QString key = path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
    const bool folder = folders.contains(key);
    QVariantMap link;
    link.insert(QStringLiteral("access"), QStringLiteral("open"));
    QVariantMap json;
    json.insert(QStringLiteral("shared_link"), link);
    QNetworkRequest request =
        apiRequest(apiBase(), (folder ? QStringLiteral("/2.0/folders/%1") : QStringLiteral("/2.0/files/%1")).arg(id),
                   kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    const Reply reply = send("PUT", request, ZJsonParser::serialize(json));
    if (!reply.succeeded()) {
        ZLOG_WARN() << "box error Shares:" << bodyText(reply.body) << reply.status;
        if (reply.status == 404)
            forget(key);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
        return QVariant(QString());
    }
    bool ok = false;
    const QVariantMap item = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
    if (ok)
        cacheReplyItem(key, item, "box Shares ret:", folder);
    return QVariant(true);
}

QVariant ZCSBox::requestCreateFolder(QString cloudPath)
{
    stat->totalRequest++;
    const QString trimmed = cloudPath.endsWith(QLatin1Char('/')) ? cloudPath.left(cloudPath.size() - 1) : cloudPath;
    const QString name = lastSegment(trimmed);
    const QString path = rooted(cloudPath);
    const QString key = path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash > 0 ? key.left(slash) : QString();
    const QString parentId = getFileId(parent);
    if (parentId.isEmpty()) {
        ZLOG_DEBUG() << "box get no parentId:" << parent;
        return QVariant(QString());
    }
    QVariantMap json;
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("parent"), parentObject(parentId));
    QNetworkRequest request = apiRequest(apiBase(), QStringLiteral("/2.0/folders"), kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    const Reply reply = send("POST", request, ZJsonParser::serialize(json));
    if (!reply.succeeded()) {
        ZLOG_DEBUG() << "box CreateFolder error:" << bodyText(reply.body) << reply.status;
        // 409: the folder exists although the parent's listing lacked it.
        if (reply.status == 409)
            forgetListing(parent);
        else if (reply.status == 404)
            forget(parent);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
        return QVariant(QString());
    }
    bool ok = false;
    const QVariantMap item = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
    if (ok) {
        ZLOG_DEBUG() << "box CreateFolder ret:" << item.value(QStringLiteral("id")).toString() << "  "
                     << item.value(QStringLiteral("etag")).toString();
        const QString id = item.value(QStringLiteral("id")).toString();
        const QString etag = item.value(QStringLiteral("etag")).toString();
        if (!id.isEmpty() && !etag.isEmpty()) {
            remember(key, id, etag, true);
            // A folder made just now is empty: nothing needs listing in it.
            listedFolders.insert(key);
        }
    }
    return QVariant(true);
}
