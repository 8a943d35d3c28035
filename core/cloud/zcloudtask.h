#ifndef ZCLOUDTASK_H
#define ZCLOUDTASK_H

#include "tolvarnotecore_global.h"

#include <QString>
#include <QVariant>

class ZCloudStorage;

// One transfer between the store folder and a cloud storage.
struct TOLVARNOTECORE_EXPORT ZCloudTask
{
    enum Type { Upload = 0, Download = 1, Delete = 3, Share = 4 };

    int type = Upload;
    int fileSize = 0;           // download: size handed to the provider
    // Download: the file is taken only when it came whole as the cloud
    // lists it: its size, and its MD5 digest where the listing tells one.
    bool checkWhole = false;
    QString localPath;          // upload: local file; download: local folder
    QString cloudPath;          // upload: cloud folder; otherwise the cloud item
    ZCloudStorage* storage = nullptr; // not owned
    QVariant data;

    // Download: the local file it writes, the cloud file's name in the
    // local folder.
    QString downloadTarget() const;

    // Runs the transfer once on `storage`: 0 when the provider reports
    // success (and a checked download came whole), -1 otherwise (also
    // without a storage).
    int execute();

private:
    int downloadWhole();
};

#endif
