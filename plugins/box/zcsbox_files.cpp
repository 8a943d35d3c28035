// File transfers and changes of the Box provider: download, upload and
// update, copy, delete, shares and folder creation.
#include "zcsbox.h"

#include "zfilewriter.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>

namespace {

const QByteArray kFormType = "application/x-www-form-urlencoded";

// "/a/b.txt" gives "b.txt" and "/a/" gives an empty string, so a folder path should go through
// keyOf first.
QString lastSegment(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an empty string. The root is
// its own parent, so a loop that climbs with this has to stop at "/" itself.
QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());
}

// Cuts the body at its first zero byte, so binary data after it does not end up in logs or error
// texts.
QString bodyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

// Box expects a parent as an object and not as a bare id, as in "parent":{"id":"0"}.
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
    // An item is cached only with both values. An id without an etag would make uploadVersion send
    // its next version without If-Match, and so without the check for changes made elsewhere.
    if (!id.isEmpty() && !etag.isEmpty())
        remember(path, id, etag, isFolder);
}

// Resolves the path to an id, opens the local writer, fetches the content, following one redirect
// by hand, and commits the file at the end. A missing id answers an empty string, other failures
// an invalid value, and each of them counts as an error.
QVariant ZCSBox::requestDownload(QString cloudPath, QString localFolder, int size)
{
    stat->totalRequest++;
    const QString path = rooted(cloudPath);
    const QString id = resolve(path, "box get no FileId:", true);
    if (id.isEmpty()) {
        // Nothing to download is a failed download for the task runners,
        // which judge a transfer that answers nothing by the error count.
        stat->errorRequest++;
        return QVariant(QString());
    }
    // The folder "/tmp" and the folder "/tmp/" both give "/tmp/a.txt" for a cloud file named
    // a.txt.
    const QString target = (localFolder.endsWith(QLatin1Char('/')) ? localFolder : localFolder + QLatin1Char('/'))
                           + lastSegment(cloudPath);
    // The old local file is replaced only by a complete download that is
    // on disk.
    ZFileWriter file(target);
    if (!file.open()) {
        ZLOG_WARN() << "box download: cannot write" << target;
        stat->errorRequest++;
        return QVariant();
    }
    ZLOG_DEBUG() << "box download:" << cloudPath << " => " << target << " readSize " << size;

    QNetworkRequest request = apiRequest(apiBase(), QStringLiteral("/2.0/files/%1/content").arg(id), kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    QElapsedTimer clock;
    clock.start();
    // send takes -1 to mean that this is no download and then skips its file checks. A negative
    // size is therefore raised to 0, which stands for an unknown size.
    Reply reply = send("GET", request, QByteArray(), qMax(size, 0));
    // Only one redirect is followed: a second 302 fails the test for status 200 below. From here
    // on the reply is that of the redirect target.
    if (reply.complete && reply.status == 302 && reply.redirect.isValid()) {
        // A new request starts without the Authorization header, so the token is absent unless it
        // is added on purpose.
        QNetworkRequest next(reply.redirect);
        next.setHeader(QNetworkRequest::ContentTypeHeader, kFormType);
        // The bearer token goes only to Box's own hosts.
        if (isBoxHost(reply.redirect))
            addAccessTokenHead(&next);
        ZLOG_DEBUG() << "possibleRedirectUrl" << reply.redirect.adjusted(QUrl::RemoveQuery).toString();
        reply = send("GET", next, QByteArray(), qMax(size, 0));
    }

    qint64 written = 0;
    bool done = false;
    // Only 200 will do. A 206 is a success status too, but it carries just a part of the file.
    const bool received = reply.complete && reply.status == 200;
    // The order matters: commit, which puts the new file in place of the old one, runs only after
    // the whole body was written.
    if (received && file.write(reply.body) && file.commit()) {
        written = reply.body.size();
        done = true;
        ZLOG_DEBUG() << "box requestDownload succ" << reply.status << " " << written;
    } else if (received) {
        // Came whole but could not be written (a full disk): a failed
        // download all the same.
        ZLOG_WARN() << "box download: cannot write" << target << file.errorString();
        stat->errorRequest++;
    } else {
        file.cancel();
        // The body may be file content: only its size is logged.
        ZLOG_WARN() << "box error:" << cloudPath << reply.body.size() << reply.status;
        // The cached id no longer leads to a file. Dropping it makes the next attempt look the
        // path up again.
        if (reply.status == 404)
            forget(path);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
    }
    // Failed downloads add their time as well but no bytes, because written is still 0. Uploads
    // add to the statistics only on success.
    stat->downloadMSecs += clock.elapsed();
    // The factor is 1/1024, so 2048 bytes add 2.
    stat->downloadKBytes += written * 0.0009765625;
    return done ? QVariant(true) : QVariant();
}

void ZCSBox::cacheUploadReply(const QString& path, const QByteArray& body, const char* line)
{
    bool ok = false;
    // The item sits in a list, as in {"entries":[{"id":"7","etag":"1"}]}. Each step yields an
    // empty value when its key or element is absent, so an empty list ends in an empty map and not
    // in an error.
    const QVariantMap entry = ZJsonParser::parse(QString::fromUtf8(body), ok)
                                  .toMap()
                                  .value(QStringLiteral("entries"))
                                  .toList()
                                  .value(0)
                                  .toMap();
    // A reply that cannot be used leaves the caches as they were. The upload itself still counts
    // as done.
    if (ok && !entry.isEmpty())
        cacheReplyItem(path, entry, line, false);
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

QVariant ZCSBox::requestUploadIfMatch(QString localFile, QString cloudFolder, QString etag)
{
    // Without an etag the caller takes the file to be new. It is uploaded only if the name is
    // free, and a file found there is left alone.
    if (etag.isEmpty())
        return uploadNew(localFile, cloudFolder, false, false);
    if (QFile::exists(localFile) && getFileId(rootedUpload(localFile, cloudFolder)).isEmpty()) {
        // Gone since its etag was read: changed all the same.
        ZLOG_WARN() << "box update refused, the file is gone:" << localFile << cloudFolder;
        stat->errorRequest++;
        return QVariant(false);
    }
    // No retry here: after a 404 uploadVersion would otherwise send the file as a new one, hiding
    // from the caller that the file it knew has gone.
    return uploadVersion(localFile, cloudFolder, true, false, etag);
}

QVariant ZCSBox::requestUpdate(QString localFile, QString cloudFolder, bool overwrite)
{
    return uploadVersion(localFile, cloudFolder, overwrite, true);
}

// Works in a pair with uploadVersion: a name that already has an id goes there, and a name without
// one comes here. mayRetry bounds the exchange after a refusal by the server, since the second
// attempt is made with false and cannot bounce back again.
QVariant ZCSBox::uploadNew(const QString& localFile, const QString& cloudFolder, bool overwrite, bool mayRetry)
{
    stat->totalRequest++;
    // A missing local file ends the call before anything is sent, and it is not counted as an
    // error.
    if (!QFile::exists(localFile))
        return QVariant();
    const QString path = rootedUpload(localFile, cloudFolder);
    const QString id = getFileId(path);
    if (!id.isEmpty()) {
        ZLOG_DEBUG() << "box Upload FileId:" << id;
        if (!overwrite) {
            ZLOG_WARN() << "box upload refused, the name is taken:" << path;
            stat->errorRequest++;
            // A refusal answers false, while a request that failed answers an invalid value, so a
            // caller can tell the two apart.
            return QVariant(false);
        }
        return uploadVersion(localFile, cloudFolder, overwrite, mayRetry);
    }
    const QString parent = parentOf(path);
    // Box places a new file by its folder's id, so the folder has to exist already; it is not
    // created here.
    const QString parentId = resolve(parent, "box get no parentId:", true);
    if (parentId.isEmpty()) {
        // Nowhere to put the file: a failed upload for the task runners.
        stat->errorRequest++;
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
        // Comes before the status is sorted out, so a 409 counts as an error even when the retry
        // below succeeds.
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
        if (reply.status == 404) {
            // The only id in this request is the folder's, so a 404 means that the folder is gone.
            // What was cached below it goes too.
            forget(parent);
        } else if (reply.status == 409) {
            // The name exists after all: learn its id and send a new version,
            // once, unless the name was to be free.
            forgetListing(parent);
            // With the folder's listing forgotten, getFileId has to list it again and can find the
            // file that caused the 409. For example, a file added from another device gets its id
            // here, and the upload goes on as its new version.
            if (overwrite && mayRetry && !getFileId(path).isEmpty())
                return uploadVersion(localFile, cloudFolder, overwrite, false);
        }
        return QVariant();
    }
    // The size is that of the whole multipart body, so it is a little more than the file's own.
    addUploadStats(clock.elapsed(), body.size());
    cacheUploadReply(path, reply.body, "box update ret:");
    return QVariant(true);
}

QVariant ZCSBox::uploadVersion(const QString& localFile, const QString& cloudFolder, bool overwrite, bool mayRetry,
                               const QString& ifMatch)
{
    stat->totalRequest++;
    if (!QFile::exists(localFile))
        return QVariant();
    const QString path = rootedUpload(localFile, cloudFolder);
    const QString id = getFileId(path);
    if (id.isEmpty())
        return uploadNew(localFile, cloudFolder, overwrite, mayRetry);
    // The caller's etag wins because it names the version the caller has seen. The cache may have
    // picked up a newer one from a listing since, and sending that would overwrite the change
    // unnoticed.
    const QString etag = ifMatch.isEmpty() ? etags.value(path) : ifMatch;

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
        // A 2xx status whose reply was cut short arrives here too, because succeeded() also asks
        // for completeness. It is counted as an error although Box may hold the new version.
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
        if (reply.status == 404) {
            // The file is gone at Box: upload it as a new file, once.
            forget(path);
            if (mayRetry)
                return uploadNew(localFile, cloudFolder, overwrite, false);
        } else if (reply.status == 412) {
            // Changed at Box since we saw it: the next attempt lists afresh.
            forget(path);
        } else if (reply.status >= 200 && reply.status <= 299) {
            // Box took the new version but its reply was cut: the etag we
            // hold is stale, and the next attempt reads it afresh rather
            // than send one that can only be refused.
            forget(path);
        }
        return QVariant();
    }
    addUploadStats(clock.elapsed(), body.size());
    // The new etag replaces the one just used. Without it the next version would be sent on an
    // outdated etag and refused with 412.
    cacheUploadReply(path, reply.body, "update ret:");
    return QVariant(true);
}

QString ZCSBox::resolve(const QString& path, const char* missingLine, bool warn)
{
    // An unchanged counter after the lookup means that no folder was listed and the answer came
    // from the caches. If a listing did run, the absence is fresh and asking again would gain
    // nothing.
    const int listingsBefore = m_listings;
    QString id = getFileId(path);
    if (id.isEmpty() && m_listings == listingsBefore) {
        // The item must exist for this request, and its absence was only
        // remembered from an earlier listing, which may be out of date:
        // another session may have made it since. The nearest known folder
        // above it is listed once more.
        QString known = keyOf(path);
        // Climbs to the nearest path with a known id. With only "/TolvarNote" cached,
        // "/TolvarNote/a/b.txt" goes to "/TolvarNote/a" and then stops at "/TolvarNote".
        while (!known.isEmpty() && known != QLatin1String("/") && !fileIds.contains(known))
            known = parentOf(known);
        // remove answers true only if the folder was marked as listed. Otherwise no remembered
        // listing stood behind the absence, and a second lookup is pointless.
        if (listedFolders.remove(known))
            id = getFileId(path);
    }
    if (id.isEmpty()) {
        if (warn)
            ZLOG_WARN() << missingLine << path;
        else
            ZLOG_DEBUG() << missingLine << path;
    }
    return id;
}

ZCSBox::Reply ZCSBox::sendToApi(const QByteArray& verb, const QString& endpoint, const QByteArray& body,
                                const char* errorLine, bool warn, const QString& staleOn404)
{
    QNetworkRequest request = apiRequest(apiBase(), endpoint, kFormType);
    addAccessTokenHead(&request);
    ZLOG_DEBUG() << "box reqUrl:" << request.url().toString();
    const Reply reply = send(verb, request, body);
    if (!reply.succeeded()) {
        if (warn)
            ZLOG_WARN() << errorLine << bodyText(reply.body) << reply.status;
        else
            ZLOG_DEBUG() << errorLine << bodyText(reply.body) << reply.status;
        // The caller names the path whose id the request relied on: the source of a copy, the item
        // to delete or the parent of a new folder. Once dropped, it is resolved afresh on the next
        // attempt.
        if (reply.status == 404 && !staleOn404.isEmpty())
            forget(staleOn404);
        onNetworkErrorRcved(reply.status, bodyText(reply.body));
    }
    return reply;
}

// The second path is the folder that receives the copy, not the copy's full path. No name is sent,
// so the copy keeps the name of its source. Both ids are resolved before anything is changed at
// Box.
QVariant ZCSBox::requestCopy(QString from, QString to)
{
    stat->totalRequest++;
    const QString source = rooted(from);
    const QString id = resolve(source, "box get no FileId:", false);
    if (id.isEmpty())
        return QVariant(QString());
    const QString destination = rooted(to);
    const QString folderId = resolve(destination, "box get no FolderId:", false);
    if (folderId.isEmpty())
        return QVariant(QString());
    QVariantMap json;
    json.insert(QStringLiteral("parent"), parentObject(folderId));
    const Reply reply = sendToApi("POST", QStringLiteral("/2.0/files/%1/copy").arg(id), ZJsonParser::serialize(json),
                                  "box requestCopy error:", false, source);
    if (!reply.succeeded())
        return QVariant(QString());
    ZLOG_DEBUG() << "box requestCopy succ" << reply.status;
    // The copy's id is learnt from the next listing of its folder.
    forgetListing(keyOf(destination));
    return QVariant(true);
}

QVariant ZCSBox::requestDelete(QString cloudPath)
{
    stat->totalRequest++;
    const QString path = rooted(cloudPath);
    const QString id = resolve(path, "box get no FileId:", true);
    if (id.isEmpty())
        return QVariant(QString());
    const QString key = keyOf(path);
    // Files and folders have separate endpoints, so the kind must be settled first. A trailing
    // slash marks a folder, and so does an entry in the folder cache: "/TolvarNote/a" counts as
    // one after a listing showed it as such.
    const bool folder = path.endsWith(QLatin1Char('/')) || folders.contains(key);
    // Box refuses to delete a folder that still has content unless recursive is set.
    const QString endpoint = folder ? QStringLiteral("/2.0/folders/%1?recursive=true") : QStringLiteral("/2.0/files/%1?recursive=true");
    // The key is passed and not the path, because the caches hold folders without their trailing
    // slash.
    const Reply reply = sendToApi("DELETE", endpoint.arg(id), QByteArray(), "box Delete error:", true, key);
    if (!reply.succeeded())
        return QVariant(QString());
    ZLOG_DEBUG() << "box requestDelete succ" << reply.status << " " << bodyText(reply.body);
    // The item is certainly gone, so the parent's listing stays valid once the entry is dropped
    // and need not be fetched again.
    forget(key, true);
    return QVariant(true);
}

QVariant ZCSBox::requestShares(QString cloudPath)
{
    stat->totalRequest++;
    const QString path = rooted(cloudPath);
    const QString id = resolve(path, "box get no fileId:", true);
    if (id.isEmpty())
        return QVariant(QString());
    const QString key = keyOf(path);
    const bool folder = folders.contains(key);
    // The body sent is {"shared_link":{"access":"open"}}; in Box's terms "open" lets anyone who
    // has the link see the item.
    QVariantMap link;
    link.insert(QStringLiteral("access"), QStringLiteral("open"));
    QVariantMap json;
    json.insert(QStringLiteral("shared_link"), link);
    const QString endpoint = folder ? QStringLiteral("/2.0/folders/%1") : QStringLiteral("/2.0/files/%1");
    const Reply reply = sendToApi("PUT", endpoint.arg(id), ZJsonParser::serialize(json), "box error Shares:", true, key);
    if (!reply.succeeded())
        return QVariant(QString());
    bool ok = false;
    const QVariantMap item = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
    // Takes over the etag from the reply. If sharing changed it, a version sent on the old one
    // would be refused with 412.
    if (ok)
        cacheReplyItem(key, item, "box Shares ret:", folder);
    return QVariant(true);
}

// Makes one level per call. A parent that does not exist ends the call, so nested folders have to
// be created from the top down.
QVariant ZCSBox::requestCreateFolder(QString cloudPath)
{
    stat->totalRequest++;
    // keyOf removes the trailing slash first: "/a/b/" gives the name "b", where the raw path would
    // give an empty one.
    const QString name = lastSegment(keyOf(cloudPath));
    const QString key = keyOf(rooted(cloudPath));
    const int slash = key.lastIndexOf(QLatin1Char('/'));
    // For the key "/TolvarNote/a/b" the parent is "/TolvarNote/a".
    const QString parent = slash > 0 ? key.left(slash) : QString();
    const QString parentId = resolve(parent, "box get no parentId:", false);
    if (parentId.isEmpty())
        return QVariant(QString());
    QVariantMap json;
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("parent"), parentObject(parentId));
    const Reply reply = sendToApi("POST", QStringLiteral("/2.0/folders"), ZJsonParser::serialize(json),
                                  "box CreateFolder error:", false, parent);
    if (!reply.succeeded()) {
        // 409: the folder exists although the parent's listing lacked it.
        if (reply.status == 409)
            forgetListing(parent);
        return QVariant(QString());
    }
    bool ok = false;
    const QVariantMap item = ZJsonParser::parse(QString::fromUtf8(reply.body), ok).toMap();
    if (ok) {
        // Caches nothing when the reply lacks an id or etag. The test that follows then keeps the
        // folder from being marked as listed while its id is unknown.
        cacheReplyItem(key, item, "box CreateFolder ret:", true);
        // A folder made just now is empty: nothing needs listing in it.
        if (fileIds.contains(key))
            listedFolders.insert(key);
    }
    return QVariant(true);
}
