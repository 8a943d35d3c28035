#ifndef ZCLOUDSTORAGESTAT_H
#define ZCLOUDSTORAGESTAT_H

#include <QtGlobal>

// Status and traffic figures of one storage, kept by its provider.
struct ZCloudStorageStat
{
    bool disabled = false;      // the last availability check failed
    uint totalRequest = 0;
    uint errorRequest = 0;
    float uploadKBytes = 0;
    float downloadKBytes = 0;
    float uploadMSecs = 0;
    float downloadMSecs = 0;
};

#endif
