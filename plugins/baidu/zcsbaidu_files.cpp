/*
 * Carries out the account's file operations over the PCS REST interface: listing, transfers,
 * delete, folder creation, copy and share. Operations refuse a cloud path with a ".." segment,
 * then get their address from fileUrl, which adds the current token. Listings hand new ZcsFileInfo
 * objects with cloud paths to the caller. Simple commands share simpleFileop, while transfers
 * handle their own requests and return an empty QVariant whatever the outcome, reporting through
 * the counters in stat.
 */
#include "zcsbaidu.h"

#include "zcsfileinfo.h"
#include "zcsreplywaiter.h"
#include "zfilewriter.h"
#include "zlog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text. "/a/b.txt" gives
// "b.txt", and a path ending in a slash gives an empty name.
QString lastSegment(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Keeps the root from doubling its slash: "/" and "x" give "/x", just as "/a" and "x" give "/a/x".
QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The service's error code for a path that is not there.
const int kFileDoesNotExist = 31066;

} // namespace

// A cloud path holding a ".." segment would leave the application's folder.
bool ZCSBaidu::escapes(const QString& cloudPath)
{
    // Whole segments are compared, so "/a/../b" is refused while a name such as "..b" passes.
    return cloudPath.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The token is read at each call, so a refreshed one is used from the next request on. As the
// address contains it, log the address only through redacted.
QUrl ZCSBaidu::fileUrl(const QString& method, const ZcsBaiduQuery& query) const
{
    ZcsBaiduQuery items;
    items << qMakePair(QStringLiteral("method"), method) << qMakePair(QStringLiteral("access_token"), getUserToken());
    items += query;
    return composeUrl(pcsBase(), QStringLiteral("/rest/2.0/pcs/file"), items);
}

QVariant ZCSBaidu::checkAvailable()
{
    stat->errorRequest = 0;
    // A successful listing holds at least the folder itself, so an account without files still
    // counts as available. A failure comes back as a string, which toList turns into an empty
    // list.
    const QVariantList listing = requestMetadata(QStringLiteral("/")).toList();
    if (listing.isEmpty()) {
        stat->disabled = true;
        ZLOG_DEBUG() << "BaiduPCS checkAvailable failed.";
        return QVariant(false);
    }
    for (const QVariant& item : listing) {
        // The listing's objects belong to its receiver, and only their presence mattered here.
        if (ZcsFileInfo* info = item.value<ZcsFileInfo*>())
            info->deleteLater();
    }
    stat->disabled = false;
    ZLOG_DEBUG() << "BaiduPCS checkAvailable OK.";
    return QVariant(true);
}

// Stores the path as the service reports it; callers convert it with cloudPathOf afterwards. The
// parent path is not used.
void ZCSBaidu::parseFileFromMap(ZcsFileInfo* info, const QMap<QString, QVariant>& map, const QString&)
{
    if (!info)
        return;
    info->m_path = map.value(QStringLiteral("path")).toString();
    info->m_revisionHash = map.value(QStringLiteral("md5")).toString();
    info->m_bytes = qint64(map.value(QStringLiteral("size")).toULongLong());
    // The flag is only ever set, never cleared, so info should be a fresh object.
    if (map.value(QStringLiteral("isdir")).toUInt() != 0)
        info->m_isDir = true;
}

// Both the 404 status and the error code in a JSON body are needed: a 404 with some other body
// stays an ordinary failure.
bool ZCSBaidu::notThere(const Reply& reply)
{
    bool isJson = false;
    const QVariantMap map = reply.status == 404 ? jsonObject(reply.body, &isJson) : QVariantMap();
    return isJson && map.value(QStringLiteral("error_code")).toInt() == kFileDoesNotExist;
}

// Has three outcomes: an empty list when nothing is there, a list of one record, or an empty
// string after a failure. The path must be a cloud path with a leading slash, since the folder is
// simply put in front.
QVariant ZCSBaidu::metaOf(const QString& path)
{
    const QUrl url = fileUrl(QStringLiteral("meta"), {{QStringLiteral("path"), appFolder() + path}});
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);
    const Reply reply = get(url);
    QVariantList listing;
    // Nothing there is an answer, not a failure.
    if (notThere(reply))
        return listing;
    bool isJson = false;
    const QVariantList found = reply.ok() ? jsonObject(reply.body, &isJson).value(QStringLiteral("list")).toList()
                                          : QVariantList();
    // A good status without a usable record is counted as a failure too.
    if (found.isEmpty() || found.first().toMap().isEmpty()) {
        failed(reply);
        return QVariant(QString());
    }
    auto* info = new ZcsFileInfo;
    parseFileFromMap(info, found.first().toMap(), path);
    info->m_path = cloudPathOf(info->m_path);
    listing << QVariant::fromValue(info);
    return listing;
}

QVariant ZCSBaidu::requestMetadata(QString path)
{
    registerMetaTypes();
    if (escapes(path)) {
        // Nothing is sent for a refused path, so get does not count it and it is counted here.
        ++stat->totalRequest;
        return QVariant(QString());
    }
    // Asks for the entries sorted by time in descending order.
    const QUrl url = fileUrl(QStringLiteral("list"), {{QStringLiteral("path"), appFolder() + path},
                                                      {QStringLiteral("by"), QStringLiteral("time")},
                                                      {QStringLiteral("order"), QStringLiteral("desc")}});
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);
    const Reply reply = get(url);
    if (!reply.ok()) {
        // The service lists folders only and answers a file's path, like a
        // missing one's, "file does not exist": the path itself is asked.
        if (notThere(reply))
            return metaOf(path);
        failed(reply);
        return QVariant(QString());
    }
    // A good status with a body that is no JSON object gives an empty listing, which
    // checkAvailable reads as unavailable.
    bool isJson = false;
    const QVariantMap map = jsonObject(reply.body, &isJson);
    QVariantList listing;
    if (!isJson)
        return listing;
    // The first item stands for the listed folder itself, so a folder with two files gives three
    // items.
    auto* folder = new ZcsFileInfo;
    folder->m_path = path;
    folder->m_isDir = true;
    listing << QVariant::fromValue(folder);
    for (const QVariant& entry : map.value(QStringLiteral("list")).toList()) {
        const QVariantMap item = entry.toMap();
        // An entry that is not an object turns into an empty map and is left out.
        if (item.isEmpty())
            continue;
        auto* info = new ZcsFileInfo;
        parseFileFromMap(info, item, path);
        // Callers work with cloud paths, not with the service's full paths.
        info->m_path = cloudPathOf(info->m_path);
        ZLOG_DEBUG() << "baidu file:" << info->m_path << info->m_bytes;
        // The object has no parent; whoever receives the listing must delete it.
        listing << QVariant::fromValue(info);
    }
    return listing;
}

QVariant ZCSBaidu::requestDownload(QString cloudPath, QString localFolder, int size)
{
    // Counted by hand, because the transfer goes straight to the network manager and not through
    // get.
    ++stat->totalRequest;
    if (escapes(cloudPath)) {
        // Refused, not done: the transfer fails like one the service refused.
        ++stat->errorRequest;
        return QVariant();
    }
    const QString localPath = joined(localFolder, lastSegment(cloudPath));
    // The transfer goes to a temporary file beside the target, every piece
    // written through at once, and takes its place only when the whole file
    // arrived and is on disk.
    ZFileWriter file(localPath);
    // Opened before the request, so a target that cannot be written costs no network traffic.
    if (!file.open()) {
        ++stat->errorRequest;
        return QVariant();
    }
    ZLOG_DEBUG() << "baidu download:" << cloudPath << " => " << localFolder << " readSize " << size;
    const QUrl url = fileUrl(QStringLiteral("download"), {{QStringLiteral("path"), pcsPath(cloudPath)}});
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);

    QNetworkRequest request(url);
    ZcsReplyWaiter::askPlainBody(&request);
    QNetworkReply* reply = getNetworkAccessManager()->get(request);
    bool writeFailed = false;
    qint64 received = 0;
    // Each call drains what the reply has buffered, so no byte is taken twice. It overwrites
    // writeFailed, which is why both callers check that flag first: a later good write would hide
    // an earlier failure.
    auto take = [&]() {
        const QByteArray piece = reply->readAll();
        received += piece.size();
        writeFailed = !file.write(piece);
    };
    // The status check keeps the body of an error answer out of the file. The lambda refers to
    // local variables, so the connection must be cut before this method returns.
    const QMetaObject::Connection pieces = connect(reply, &QNetworkReply::readyRead, reply, [&]() {
        if (ZcsReplyWaiter::httpStatus(reply) == 200 && !writeFailed)
            take();
    });
    QElapsedTimer clock;
    clock.start();
    const bool finished = ZcsReplyWaiter::wait(reply, downloadTimeOut(size));
    const int status = ZcsReplyWaiter::httpStatus(reply);
    // Stricter than Reply::ok: a 302 is no file, and a transfer that timed out or broke off does
    // not count either.
    bool complete = finished && status == 200 && reply->error() == QNetworkReply::NoError;
    // Picks up bytes still buffered after the last readyRead was handled.
    if (complete && !writeFailed)
        take();
    // Only the file's bytes, all of them, are the file.
    if (complete && !ZcsReplyWaiter::fileBodyWhole(reply, received, size)) {
        ZLOG_WARN() << "baidu download not whole:" << cloudPath << received;
        complete = false;
    }
    disconnect(pieces);
    reply->deleteLater();

    // commit runs only when the transfer is complete and all writes succeeded, because it puts the
    // file in its final place. In all other cases, a failed commit included, the temporary file is
    // given up.
    if (!complete || writeFailed || !file.commit()) {
        file.cancel();
        // If complete is still true, the network part succeeded and the local write is the cause.
        if (complete)
            ZLOG_WARN() << "baidu download: cannot write" << localPath << file.errorString();
        ++stat->errorRequest;
        return QVariant();
    }
    ZLOG_DEBUG() << "baidu downloadMsec:" << stat->downloadMSecs;
    stat->downloadMSecs += clock.elapsed();
    // Whole kilobytes only: a file of 2560 bytes adds 2, one of 1000 bytes adds nothing.
    stat->downloadKBytes += QFileInfo(localPath).size() / 1024;
    ZLOG_DEBUG() << "baidu download(k):" << stat->downloadKBytes;
    return QVariant();
}

QVariant ZCSBaidu::requestUpload(QString localFile, QString cloudFolder, bool)
{
    ++stat->totalRequest;
    {
        // The inner block closes the probe before buildMultiPart opens the file again.
        QFile probe(localFile);
        if (!probe.open(QIODevice::ReadOnly))
            return QVariant();
    }
    // The cloud name is taken from the local file: "/tmp/a.txt" sent to "/docs" becomes
    // "/docs/a.txt".
    const QString target = joined(cloudFolder, lastSegment(localFile));
    // Checked after joining, so folder and file name are covered together.
    if (escapes(target)) {
        ++stat->errorRequest;
        return QVariant();
    }
    const QUrl url = fileUrl(QStringLiteral("upload"), {{QStringLiteral("ondup"), QStringLiteral("overwrite")},
                                                        {QStringLiteral("path"), pcsPath(target)}});
    QNetworkRequest request(url);
    // Holds only until buildMultiPart has read the file and sets the multipart type with its
    // boundary.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    QByteArray body;
    buildMultiPart(&request, body, localFile);
    // Measures the whole body, so uploadKBytes includes the multipart framing as well as the file.
    const int bodySize = body.size();

    QElapsedTimer clock;
    clock.start();
    // finish waits for the reply and disposes of it, as it does for a GET, but the request was
    // counted at the top of this method.
    const Reply reply = finish(getNetworkAccessManager()->post(request, body), MaxTimeOutMSec);
    if (reply.status == 200) {
        ZLOG_DEBUG() << "baidu upload:" << localFile << " => " << cloudFolder;
        stat->uploadMSecs += clock.elapsed();
        stat->uploadKBytes += bodySize / 1024;
    } else {
        ZLOG_DEBUG() << "baidu upload error:" << bodyText(reply.body);
        ++stat->errorRequest;
    }
    return QVariant();
}

// Returns the same empty string for success and failure; only a rise in errorRequest tells them
// apart. The request is counted by get.
QVariant ZCSBaidu::simpleFileop(const QString& method, const ZcsBaiduQuery& query)
{
    const QUrl url = fileUrl(method, query);
    ZLOG_DEBUG() << "baidu reqUrl:" << redacted(url);
    const Reply reply = get(url);
    if (reply.ok()) {
        if (method != QLatin1String("copy"))
            ZLOG_DEBUG() << "baidu succ:" << bodyText(reply.body) << reply.status;
        return QVariant(QString());
    }
    // For a delete, a JSON error_code of 31061 passes as success and leaves errorRequest alone.
    // The same code for another method is a failure.
    if (method == QLatin1String("delete")) {
        bool isJson = false;
        const QVariantMap map = jsonObject(reply.body, &isJson);
        if (isJson && map.value(QStringLiteral("error_code")).toUInt() == 31061) {
            ZLOG_DEBUG() << "baidu succ:" << bodyText(reply.body) << reply.status;
            return QVariant(QString());
        }
    }
    failed(reply);
    return QVariant(QString());
}

QVariant ZCSBaidu::requestDelete(QString cloudPath)
{
    if (escapes(cloudPath)) {
        ++stat->totalRequest;
        return QVariant(QString());
    }
    return simpleFileop(QStringLiteral("delete"), {{QStringLiteral("path"), pcsPath(cloudPath)}});
}

QVariant ZCSBaidu::requestCreateFolder(QString cloudPath)
{
    if (escapes(cloudPath)) {
        ++stat->totalRequest;
        return QVariant(QString());
    }
    return simpleFileop(QStringLiteral("mkdir"), {{QStringLiteral("path"), pcsPath(cloudPath)}});
}

// The target is the folder to copy into, and the source's name is appended: copying "/a/x.txt" to
// "/b" asks for "/b/x.txt" inside the application's folder.
QVariant ZCSBaidu::requestCopy(QString from, QString to)
{
    // Both ends are checked before anything is sent, and a refusal counts as one request.
    if (escapes(from) || escapes(to)) {
        ++stat->totalRequest;
        return QVariant(QString());
    }
    return simpleFileop(QStringLiteral("copy"), {{QStringLiteral("from"), pcsPath(from)},
                                                 {QStringLiteral("to"), pcsPath(to) + QLatin1Char('/') + lastSegment(from)}});
}

// Gives the caller an empty string like the other simple commands; on success the service's answer
// goes to the debug log.
QVariant ZCSBaidu::requestShares(QString cloudPath)
{
    if (escapes(cloudPath)) {
        ++stat->totalRequest;
        return QVariant(QString());
    }
    return simpleFileop(QStringLiteral("share"), {{QStringLiteral("path"), pcsPath(cloudPath)}});
}
