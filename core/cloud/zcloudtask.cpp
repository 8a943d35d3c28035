#include "zcloudtask.h"

#include "zcloudstorage.h"
#include "zlog.h"

#include <QDir>
#include <QFileInfo>

QString ZCloudTask::downloadTarget() const
{
    return QDir::cleanPath(localPath + QLatin1Char('/') + cloudPath.mid(cloudPath.lastIndexOf(QLatin1Char('/')) + 1));
}

int ZCloudTask::execute()
{
    if (!storage)
        return -1;
    if (type == Upload && !QFileInfo(localPath).isFile()) {
        ZLOG_WARN() << "task failed:" << type << localPath << cloudPath;
        return -1;
    }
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
