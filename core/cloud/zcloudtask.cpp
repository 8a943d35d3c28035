#include "zcloudtask.h"

#include "zcloudstorage.h"
#include "zlog.h"

#include <QFileInfo>

int ZCloudTask::execute()
{
    if (!storage)
        return -1;
    if (type == Upload && !QFileInfo(localPath).isFile()) {
        ZLOG_WARN() << "task failed:" << type << localPath << cloudPath;
        return -1;
    }
    // Providers answer a transfer with a boolean or with nothing; a failure
    // always counts in their statistics block.
    const uint errorsBefore = storage->stat ? storage->stat->errorRequest : 0;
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
    const bool ok = reply.type() == QVariant::Bool
                        ? reply.toBool()
                        : !storage->stat || storage->stat->errorRequest == errorsBefore;
    if (ok)
        return 0;
    ZLOG_WARN() << "task failed:" << type << localPath << cloudPath;
    return -1;
}
