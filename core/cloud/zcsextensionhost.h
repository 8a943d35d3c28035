#ifndef ZCSEXTENSIONHOST_H
#define ZCSEXTENSIONHOST_H

#include "zcspluginhost.h"

// The storage manager's messages to provider plug-ins, delivered by the
// extension manager to started extensions.
class TOLVARNOTECORE_EXPORT ZcsExtensionHost : public ZcsPluginHost
{
public:
    static ZcsExtensionHost* getInstance();
    int sendMessageById(const QString& uid, const QString& name,
                        const QMap<QString, QVariant>& args) override;
};

#endif
