// File operations of the Dropbox provider: listing, transfers and fileops.
#include "zcsdropbox.h"

#include "zcsdropboxoauth.h"
#include "zcsfileinfo.h"
#include "zcsreplywaiter.h"
#include "zfilewriter.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

typedef QList<QPair<QString, QString>> Query;

// A cloud path holding a ".." segment would address something outside
// the folder it names; such requests are never sent.
bool escapes(const QString& cloudPath)
{
    // The comparison is by whole segment: "/a/../b" is caught, while "/a..b" and "/a/..b" pass
    // because dots inside a longer name are harmless there.
    return cloudPath.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text. "/docs/a.txt" gives
// "a.txt", and a path that ends in a slash gives an empty name.
QString lastSegment(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Avoids a doubled slash when the folder is the root: "/" and "a.txt" give "/a.txt", while "/docs"
// gives "/docs/a.txt".
QString intoFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Cuts the body at its first zero byte, so "abc\0def" reads as "abc"; a body without one is taken
// whole.
QString bodyText(const QByteArray& body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

} // namespace

// Turns a size in bytes into the milliseconds one download attempt may last. 60000 bytes allow
// 60000 ms and 200000 bytes allow 100000 ms; below 5000 bytes the fixed minimum applies, which
// also covers zero and negative sizes. The qMin keeps the halved size of a very large file within
// the int that QTimer takes.
int ZcsDropbox::downloadTimeOut(qint64 size)
{
    if (size > 100000)
        return int(qMin<qint64>(size / 2, INT_MAX));
    if (size < 5000)
        return MinTimeOutMSec;
    return int(size);
}

// A key absent from the map yields an invalid QVariant, so its field becomes an empty string, 0 or
// false instead of keeping an earlier value. A null info is ignored.
void ZcsDropbox::parseFileFromMap(ZcsFileInfo* info, const QMap<QString, QVariant>& map, const QString&)
{
    if (!info)
        return;
    info->m_path = map.value(QStringLiteral("path")).toString();
    info->m_modified = map.value(QStringLiteral("modified")).toString();
    info->m_bytes = qint64(map.value(QStringLiteral("bytes")).toULongLong());
    info->m_isDir = map.value(QStringLiteral("is_dir")).toBool();
    info->m_isDeleted = map.value(QStringLiteral("is_deleted")).toBool();
}

// Builds a flat list: the addressed item itself first, then its contents. A folder with two files
// gives three items. Callers rely on that first place, and on the list being empty exactly when
// parsing failed. The ok pointer is written unconditionally and must not be null.
QVariant ZcsDropbox::parseListing(const QByteArray& body, bool* ok)
{
    registerMetaTypes();
    bool parsed = false;
    const QVariantMap top = ZJsonParser::parse(ZcsDropboxOAuth::replyText(body), parsed).toMap();
    *ok = parsed;
    QVariantList items;
    if (!parsed)
        return items;
    // The objects have no parent and travel as raw pointers inside the QVariants, so whoever takes
    // the list has to delete them. Dropping the list alone frees nothing.
    auto* folder = new ZcsFileInfo(nullptr);
    parseFileFromMap(folder, top, QString());
    items << QVariant::fromValue(folder);
    const QVariantList contents = top.value(QStringLiteral("contents")).toList();
    for (const QVariant& entry : contents) {
        auto* info = new ZcsFileInfo(nullptr);
        parseFileFromMap(info, entry.toMap(), QString());
        items << QVariant::fromValue(info);
    }
    return items;
}

// Waits for the answer and returns parseListing's items, which the caller then owns. An empty list
// stands for a refused path, a missing item or a failure alike; only the failure raises
// errorRequest, so a caller that must tell them apart compares that counter before and after.
QVariant ZcsDropbox::requestMetadata(QString path)
{
    stat->totalRequest++;
    if (escapes(path))
        return QVariantList();
    QNetworkRequest request(requestUrl(ApiMetadata, path,
                                       {{QStringLiteral("list"), QStringLiteral("true")},
                                        {QStringLiteral("include_deleted"), QStringLiteral("false")}}));
    oauth->signRequest(QStringLiteral("GET"), &request);
    QNetworkReply* reply = getNetworkAccessManager()->get(request);
    waitFor(reply);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // "Not found" is an answer: nothing is there. Anything else failed.
    if (status == 404)
        return QVariantList();
    // Any status but 200 leaves ok false without parsing the body, so an HTTP failure and an
    // unreadable listing are counted at the same place.
    bool ok = false;
    const QVariant listing = status == 200 ? parseListing(body, &ok) : QVariant(QVariantList());
    if (!ok)
        stat->errorRequest++;
    return listing;
}

// Probes the account by listing the root. Even an empty root yields one item, the root itself, so
// an empty list can only mean that the request did not succeed.
QVariant ZcsDropbox::checkAvailable()
{
    const QVariantList items = requestMetadata(QStringLiteral("/")).toList();
    // The check starts the count afresh; its own failure is told by the
    // disabled flag.
    stat->errorRequest = 0;
    if (items.isEmpty()) {
        stat->disabled = true;
        ZLOG_DEBUG() << "Dropbox checkAvailable failed.";
        return QVariant(false);
    }
    // Only the presence of items matters here, so the objects received from requestMetadata are
    // freed at once.
    for (const QVariant& item : items)
        delete item.value<ZcsFileInfo*>();
    stat->disabled = false;
    ZLOG_DEBUG() << "Dropbox checkAvailable OK.";
    return QVariant(true);
}

// Shared by move and copy. Both paths are checked before anything is sent, and a refused pair
// counts as one request and one error. The target must be a full path including the name, which is
// why the callers build it with intoFolder.
bool ZcsDropbox::sendFileop(int api, const QString& from, const QString& to, const char* what)
{
    stat->totalRequest++;
    if (escapes(from) || escapes(to)) {
        stat->errorRequest++;
        return false;
    }
    QNetworkRequest request(requestUrl(api, QString(),
                                       {{QStringLiteral("root"), getAppFolderType()},
                                        {QStringLiteral("from_path"), from},
                                        {QStringLiteral("to_path"), to}}));
    // The signature covers the query, so the address has to be complete before this call; changing
    // a parameter afterwards would invalidate it.
    oauth->signRequest(QStringLiteral("GET"), &request);
    QNetworkReply* reply = getNetworkAccessManager()->get(request);
    waitFor(reply);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (status == 200)
        return true;
    stat->errorRequest++;
    ZLOG_WARN() << "dropbox" << what << "error:" << bodyText(body) << status;
    return false;
}

// The second argument is the destination folder, not the new path: moving "/a/b.txt" to "/c" asks
// for "/c/b.txt". The result is invalid on success and failure alike; failures show in the error
// count and the log.
QVariant ZcsDropbox::requestMove(QString from, QString to)
{
    sendFileop(ApiMove, from, intoFolder(to, lastSegment(from)), "move");
    return QVariant();
}

QVariant ZcsDropbox::requestCopy(QString from, QString to)
{
    sendFileop(ApiCopy, from, intoFolder(to, lastSegment(from)), "copy");
    return QVariant();
}

// Common path of delete, create folder and share. They differ in the address, the log lines and
// the reply key named by succKey, whose value is logged. The returned QVariant is invalid on every
// path, so callers cannot read the outcome from it.
QVariant ZcsDropbox::postFileop(int api, const QString& cloudPath, const char* succLine, const char* failLine,
                                const char* succKey, bool failIsWarn)
{
    stat->totalRequest++;
    if (escapes(cloudPath)) {
        stat->errorRequest++;
        ZLOG_WARN() << failLine << cloudPath;
        return QVariant();
    }
    const Query query = {{QStringLiteral("root"), getAppFolderType()}, {QStringLiteral("path"), cloudPath}};
    QUrl url;
    if (api == ApiShares) {
        // The share address always carries version 1.
        ZcsDropbox v1(QStringLiteral("1"));
        // The temporary provider serves only to build the address. Signing and sending below still
        // go through this provider's own oauth and network manager. Shares carry the cloud path in
        // the address itself, whereas the other operations pass it as a parameter.
        url = v1.requestUrl(ApiShares, cloudPath, query);
    } else {
        url = requestUrl(api, QString(), query);
    }
    QNetworkRequest request(url);
    oauth->signRequest(QStringLiteral("POST"), &request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QMap<QString, QString> form;
    form.insert(QStringLiteral("root"), getAppFolderType());
    form.insert(QStringLiteral("path"), cloudPath);
    QNetworkReply* reply = getNetworkAccessManager()->post(request, buildRequestBody(form));
    waitFor(reply);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (status != 200 && body.isEmpty()) {
        if (failIsWarn)
            ZLOG_WARN() << failLine << bodyText(body) << status;
        else
            ZLOG_DEBUG() << failLine << bodyText(body) << status;
        stat->errorRequest++;
        return QVariant();
    }
    bool ok = false;
    const QVariantMap map = ZJsonParser::parse(bodyText(body), ok).toMap();
    if (ok)
        ZLOG_DEBUG() << succLine << map.value(QString::fromLatin1(succKey)).toString();
    return QVariant();
}

QVariant ZcsDropbox::requestDelete(QString cloudPath)
{
    return postFileop(ApiDelete, cloudPath, "dropbox delete succ:", "dropbox delete error:", "path", true);
}

QVariant ZcsDropbox::requestCreateFolder(QString cloudPath)
{
    return postFileop(ApiCreateFolder, cloudPath, "dropbox CreateFolder succ:", "dropbox CreateFolder error:",
                      "path", false);
}

QVariant ZcsDropbox::requestShares(QString cloudPath)
{
    return postFileop(ApiShares, cloudPath, "dropbox Share succ:", "dropbox Share error:", "url", true);
}

// Streams the local file to the cloud folder under its own name and waits for the end. The file is
// opened before the address is built, so an unreadable file never leads to a request on the
// network.
QVariant ZcsDropbox::requestUpload(QString localFile, QString cloudFolder, bool overwrite)
{
    stat->totalRequest++;
    QFile* file = new QFile(localFile);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return QVariant();
    }
    const QString name = lastSegment(localFile);
    // The root already ends in a slash: "/" and "a.txt" give "/a.txt", and "/docs" gives
    // "/docs/a.txt".
    const QString cloudPath = cloudFolder == QLatin1String("/") ? cloudFolder + name
                                                                : cloudFolder + QLatin1Char('/') + name;
    if (escapes(cloudPath)) {
        // No reply exists yet to own the file, so this early exit has to delete it by hand.
        delete file;
        stat->errorRequest++;
        ZLOG_WARN() << "dropbox upload refused:" << cloudPath;
        return QVariant();
    }
    // Not to overwrite, the upload is refused (409) over a taken name
    // rather than put under another one.
    Query query = {{QStringLiteral("overwrite"), overwrite ? QStringLiteral("true") : QStringLiteral("false")}};
    if (!overwrite)
        query.append({QStringLiteral("autorename"), QStringLiteral("false")});
    QNetworkRequest request(requestUrl(ApiFilesPut, cloudPath, query));
    oauth->signRequest(QStringLiteral("PUT"), &request);
    request.setRawHeader("Content-Length", QByteArray::number(file->size()));

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = getNetworkAccessManager()->put(request, file);
    // The reply reads the file for as long as it lives, even after it
    // finished (a request for more data may still be queued): it owns it.
    file->setParent(reply);
    waitFor(reply);
    const int status = ZcsReplyWaiter::httpStatus(reply);
    // The size is read while the reply, and with it the file, is still alive; deleteLater below
    // destroys both once control returns to the event loop.
    const qint64 size = file->size();
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    stat->uploadMSecs += clock.elapsed();
    // The factor is 1/1024, so 2048 bytes add 2 to the total.
    stat->uploadKBytes += size * 0.0009765625;
    if (status != 200) {
        stat->errorRequest++;
        ZLOG_WARN() << "dropbox upload error:" << bodyText(body) << status;
    }
    ZLOG_INFO() << "dropbox upload:" << localFile << " => " << cloudFolder;
    return QVariant();
}

// Runs one transfer inside a local event loop and reports three things: the return value for
// success, received for the bytes taken, and status for the HTTP answer, 0 if none came. It never
// commits the file; requestDownload does that after a true result, so a failed attempt cannot
// replace the target.
bool ZcsDropbox::downloadAttempt(const QUrl& url, ZFileWriter* file, qint64 size, qint64* received, int* status)
{
    QNetworkRequest request(url);
    oauth->signRequest(QStringLiteral("GET"), &request);
    ZcsReplyWaiter::askPlainBody(&request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timer is not restarted when data arrives, so it limits the whole attempt rather than the
    // pause between two pieces.
    timer.start(downloadTimeOut(size));
    QNetworkReply* reply = getNetworkAccessManager()->get(request);
    connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // Every attempt writes a file of its own: nothing of an earlier one
    // stays. Each piece is written through at once (a full disk shows here).
    *received = 0;
    bool writeFailed = false;
    // Each wake-up has one of three causes: data, the end of the reply or the timeout. The
    // conditions are tested again after every one, and a write error also ends the loop so that no
    // more is fetched for a file that cannot be stored.
    while (!reply->isFinished() && timer.isActive() && !writeFailed) {
        loop.exec();
        // Until the status is 200 nothing is read, which keeps the text of an error answer out of
        // the file.
        if (ZcsReplyWaiter::httpStatus(reply) != 200)
            continue;
        const QByteArray chunk = reply->readAll();
        writeFailed = !file->write(chunk);
        *received += chunk.size();
    }
    // Taken before abort(), because an aborted reply counts as finished too.
    const bool finished = reply->isFinished();
    if (!finished)
        reply->abort();
    *status = ZcsReplyWaiter::httpStatus(reply);
    if (*status == 200 && !writeFailed) {
        // Collects what is still buffered when the loop ends, for instance when the reply had
        // finished before the loop was entered.
        const QByteArray rest = reply->readAll();
        writeFailed = !file->write(rest);
        *received += rest.size();
    }
    bool ok = finished && reply->error() == QNetworkReply::NoError && *status == 200 && !writeFailed;
    if (!ok) {
        ZLOG_WARN() << "dropbox download error:" << url.path() << *status << reply->errorString();
    } else if (!ZcsReplyWaiter::fileBodyWhole(reply, *received, size)) {
        // Not the file's bytes, or not all of them: a broken transfer.
        ZLOG_WARN() << "dropbox download not whole:" << url.path() << *received;
        ok = false;
    }
    reply->deleteLater();
    return ok;
}

// A size below 1 means that the caller does not know it. It is then asked for with
// requestMetadata, which counts as a request of its own, so such a download adds two to
// totalRequest. The size matters twice later: it sets the timeout and is handed to the
// completeness check.
QVariant ZcsDropbox::requestDownload(QString cloudPath, QString localFolder, int size)
{
    stat->totalRequest++;
    if (escapes(cloudPath)) {
        stat->errorRequest++;
        ZLOG_WARN() << "dropbox download refused:" << cloudPath;
        return QVariant();
    }
    qint64 expected = size;
    if (expected < 1) {
        const auto errorsBefore = stat->errorRequest;
        const QVariantList items = requestMetadata(cloudPath).toList();
        if (items.isEmpty()) {
            ZLOG_DEBUG() << "dropbox requestMetadata null1:" << cloudPath;
            // Nothing to download is a failed download, counted once.
            if (stat->errorRequest == errorsBefore)
                stat->errorRequest++;
            return QVariant();
        }
        // The first item describes the addressed path itself; the loop below frees the whole list,
        // so the size has to be copied out before it.
        if (ZcsFileInfo* info = items.first().value<ZcsFileInfo*>())
            expected = info->bytes();
        for (const QVariant& item : items)
            delete item.value<ZcsFileInfo*>();
    }
    ZLOG_DEBUG() << "dropbox requestMetadata size:" << expected;

    const QString target = localFolder + QLatin1Char('/') + lastSegment(cloudPath);
    const QUrl url = requestUrl(ApiFiles, cloudPath);

    QElapsedTimer clock;
    clock.start();
    // An empty file needs no transfer.
    bool ok = expected < 1 && ZFileWriter::writeFile(target, QByteArray());
    // A failed write of the empty file is marked as a write error, which keeps the loop below from
    // starting a transfer.
    bool writeFailed = expected < 1 && !ok;
    qint64 received = 0;
    // Zero stands for "no answer yet" and lets the first attempt run. A connection lost before any
    // answer leaves it at 0 and one broken midway leaves 200, so both are retried, while a 404
    // ends the loop.
    int status = 0;
    // A refusal (an HTTP status other than 200) is final, and so is a file
    // that cannot be written; a stalled or broken transfer is tried again, up
    // to three attempts in all. The old file is replaced only by a complete
    // download that is on disk.
    for (int attempt = 0; attempt < 3 && !ok && !writeFailed && (status == 0 || status == 200); ++attempt) {
        ZFileWriter file(target);
        if (!file.open()) {
            writeFailed = true;
            break;
        }
        ok = downloadAttempt(url, &file, expected, &received, &status);
        ZLOG_DEBUG() << "dropbox download:" << cloudPath << " => " << localFolder << " readSize " << received;
        if (ok)
            ok = file.commit();
        // The writer's error text tells the two kinds of failure apart. It is filled when writing
        // or committing failed, which ends the loop; if it is empty, the transfer was at fault and
        // another attempt may help.
        writeFailed = !file.errorString().isEmpty();
    }
    stat->downloadMSecs += clock.elapsed();
    if (!ok) {
        if (writeFailed)
            ZLOG_WARN() << "dropbox download cannot write:" << target;
        stat->errorRequest++;
        return QVariant();
    }
    // Measured on the file now on disk, so bytes received by failed attempts do not enter the
    // total.
    stat->downloadKBytes += QFileInfo(target).size() * 0.0009765625;
    return QVariant();
}

// Asynchronous counterpart of requestMetadata for a reply that has already arrived. The signal
// carries the folder and its contents separately, and the ZcsFileInfo objects pass to the
// receivers as raw pointers.
void ZcsDropbox::handleMetadata(QNetworkReply* networkReply, int api)
{
    if (!networkReply)
        return;
    bool ok = false;
    QVariantList items = parseListing(networkReply->readAll(), &ok).toList();
    if (!ok)
        return;
    // A successful parse guarantees at least the folder item, so takeFirst never meets an empty
    // list here.
    const QVariant folder = items.takeFirst();
    emit networkReplyRcved(api, folder, items);
    networkReply->deleteLater();
}

void ZcsDropbox::handleShares(QNetworkReply* networkReply, int api)
{
    if (!networkReply)
        return;
    bool ok = false;
    const QVariantMap map = ZJsonParser::parse(ZcsDropboxOAuth::replyText(networkReply->readAll()), ok).toMap();
    if (!ok)
        return;
    const QVariant url = map.value(QStringLiteral("url"));
    // The clipboard belongs to a GUI application. Under a plain QCoreApplication the cast gives
    // null and the address is only emitted.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::clipboard()->setText(url.toString(), QClipboard::Clipboard);
    emit networkReplyRcved(api, url, QVariant());
    networkReply->deleteLater();
}

void ZcsDropbox::handleDownloadReadyRead()
{
    if (!sender())
        ZLOG_WARN() << "dropbox invalid downloadNetworkReply";
}
