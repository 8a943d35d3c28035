#ifndef ZCSPLUGINHOST_H
#define ZCSPLUGINHOST_H

#include "tolvarnotecore_global.h"

#include <QMap>
#include <QString>
#include <QVariant>

// Where the storage manager sends its messages to provider plug-ins
// ("newinstance", "desc"): the extension host in the application.
class TOLVARNOTECORE_EXPORT ZcsPluginHost
{
public:
    virtual ~ZcsPluginHost();
    // 0 when the plug-in took the message, anything else when it was not
    // delivered or refused.
    virtual int sendMessageById(const QString& uid, const QString& name,
                                const QMap<QString, QVariant>& args) = 0;
};

#endif
