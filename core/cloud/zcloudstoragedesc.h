#ifndef ZCLOUDSTORAGEDESC_H
#define ZCLOUDSTORAGEDESC_H

#include <QMetaType>
#include <QString>

// A provider's name and icon, as its plug-in describes it.
struct ZCloudStorageDesc
{
    QString name;   // provider name
    QString icon;   // resource path of the provider icon
    bool flag = false;
};

Q_DECLARE_METATYPE(ZCloudStorageDesc*)

#endif
