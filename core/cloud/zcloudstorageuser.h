#ifndef ZCLOUDSTORAGEUSER_H
#define ZCLOUDSTORAGEUSER_H

#include <QMetaType>
#include <QString>

class ZCloudStorage;

// One cloud storage account: who it is at which provider and its tokens.
// The record is shared between the storage bound to it and the manager's
// table of accounts.
struct ZCloudStorageUser
{
    QString providerType;   // "REST" for the provider plug-ins
    QString provider;       // provider name, as ZCloudStorage::getProvider()
    QString providerUrl;    // only meaningful for a type other than "REST"
    QString token;
    QString refreshToken;
    QString secret;
    QString uid;            // the provider's id of the account
    QString displayName;    // the name the account is known by
    ZCloudStorage* storage = nullptr;
};

// The account record as the dialogs name it.
typedef ZCloudStorageUser ZCloudSetting;

Q_DECLARE_METATYPE(ZCloudStorageUser*)

#endif
