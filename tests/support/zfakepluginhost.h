#ifndef ZFAKEPLUGINHOST_H
#define ZFAKEPLUGINHOST_H

#include "zcspluginhost.h"

#include <QMap>
#include <QStringList>

#include <functional>

class ZCloudStorage;

// Stands in for the extension host towards the storage manager: answers
// "newinstance" and "desc" for the provider plug-ins added to it, as the
// provider plug-ins do, and records every message. Install it with
// ZcsManager::setPluginHost.
class ZFakePluginHost : public ZcsPluginHost
{
public:
    typedef std::function<ZCloudStorage*()> Factory;

    void addPlugin(const QString& uid, const QString& provider, Factory factory,
                   const QString& icon = QString());
    // A refusing plug-in answers -1 to every message.
    void setRefusing(const QString& uid, bool refusing);
    // A silent plug-in answers 0 and stores nothing.
    void setSilent(const QString& uid, bool silent);

    int sendMessageById(const QString& uid, const QString& name,
                        const QMap<QString, QVariant>& args) override;

    // Every message as "<uid> <name>", in order.
    QStringList messages() const { return m_messages; }
    int messageCount(const QString& uid, const QString& name) const;
    void clearMessages() { m_messages.clear(); }

private:
    struct Plugin
    {
        QString provider;
        QString icon;
        Factory factory;
        bool refusing = false;
        bool silent = false;
    };
    QMap<QString, Plugin> m_plugins;
    QStringList m_messages;
};

#endif
