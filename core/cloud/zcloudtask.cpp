/*
 * Carries out one cloud task against its storage and reduces the outcome to 0 or -1. execute()
 * picks the request by type, and hands a download marked checkWhole to downloadWhole(), which
 * compares the received file with the cloud's listing. Both read the storage's error count before
 * a request, since the reply alone may not tell whether it worked.
 */
#include "zcloudtask.h"

#include "zcloudstorage.h"
#include "zcsfileinfo.h"
#include "zlog.h"
#include "zregularfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>

// For a download localPath is a folder, and the file takes the last part of cloudPath: "/tmp/in"
// with "/notes/a.txt" gives "/tmp/in/a.txt". Without a slash lastIndexOf() gives -1, so the whole
// cloudPath is the name.
QString ZCloudTask::downloadTarget() const
{
    return QDir::cleanPath(localPath + QLatin1Char('/') + cloudPath.mid(cloudPath.lastIndexOf(QLatin1Char('/')) + 1));
}

int ZCloudTask::execute()
{
    if (!storage)
        return -1;
    // For an upload localPath is the file itself, checked before any request is sent.
    if (type == Upload && !QFileInfo(localPath).isFile()) {
        ZLOG_WARN() << "task failed:" << type << localPath << cloudPath;
        return -1;
    }
    if (type == Download && checkWhole)
        return downloadWhole();
    const uint errorsBefore = storage->errorCount();
    QVariant reply;
    switch (type) {
    case Upload:
        reply = storage->requestUpload(localPath, cloudPath, true);
        break;
    case Download:
        reply = storage->requestDownload(cloudPath, localPath, fileSize);
        break;
    case Delete:
        reply = storage->requestDelete(cloudPath);
        break;
    case Share:
        storage->requestShares(cloudPath);
        return 0;
    default:
        return -1;
    }
    if (storage->succeeded(reply, errorsBefore))
        return 0;
    ZLOG_WARN() << "task failed:" << type << localPath << cloudPath;
    return -1;
}

// A return of -1 can leave a received file at downloadTarget(), so its presence there does not
// mean that it passed.
int ZCloudTask::downloadWhole()
{
    // What the cloud lists for the file: its size (0 when the provider
    // tells none) and the digest it tells, if any. False when the cloud
    // did not answer.
    bool listed = false;
    qint64 listedSize = 0;
    QString digest;
    auto readListing = [&]() {
        const uint errorsBefore = storage->errorCount();
        // A reply that is no list becomes an empty one, which leaves listed false.
        const QVariantList listing = storage->requestMetadata(cloudPath).toList();
        for (int i = 0; i < listing.size(); ++i) {
            // Only item 0 describes the file, but the loop visits every item because each must be
            // deleted here.
            ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
            if (i == 0 && info && !info->isDir() && !info->isDeleted()) {
                listed = true;
                listedSize = info->bytes();
                digest = info->revisionHash().toLower();
            }
            delete info;
        }
        // True means that the cloud answered, not that it knows the file; listed tells that.
        return storage->errorCount() == errorsBefore;
    };
    // Asked first, so that the provider knows the size it is to receive.
    if (!readListing()) {
        ZLOG_WARN() << "cloud not answering about a download, not taken:" << cloudPath;
        return -1;
    }
    const uint errorsBefore = storage->errorCount();
    // The task's own size wins over the listed one. A listed 3000000000 is passed as INT_MAX,
    // while the check after the transfer uses the full value.
    const int size = fileSize > 0 ? fileSize : int(qBound<qint64>(0, listedSize, INT_MAX));
    if (!storage->succeeded(storage->requestDownload(cloudPath, localPath, size), errorsBefore)) {
        ZLOG_WARN() << "task failed:" << type << localPath << cloudPath;
        return -1;
    }
    // A listing the provider kept from before the file came knows it only
    // now.
    if (!listed && (!readListing() || !listed)) {
        ZLOG_WARN() << "download not listed by the cloud, not taken:" << cloudPath;
        return -1;
    }
    // Whatever the transfer said, the file is judged by what came.
    QFile got;
    if (!ZRegularFile::open(got, downloadTarget())) {
        ZLOG_WARN() << "download not found where it came:" << downloadTarget();
        return -1;
    }
    // A listed size of 0 counts as unknown and skips this check; otherwise 900 bytes of 1200 are
    // refused.
    if (listedSize > 0 && got.size() != listedSize) {
        ZLOG_WARN() << "download not whole, not taken:" << cloudPath << got.size() << "of" << listedSize;
        return -1;
    }
    // A digest in another form, or none, cannot be compared with an MD5 sum, so the content check
    // is skipped.
    static const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));
    if (md5.match(digest).hasMatch()) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        // toHex() writes lower case, which is why readListing lowers the digest.
        if (!hash.addData(&got) || QString::fromLatin1(hash.result().toHex()) != digest) {
            ZLOG_WARN() << "download not the file the cloud lists, not taken:" << cloudPath;
            return -1;
        }
    }
    return 0;
}
