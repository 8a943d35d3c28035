/*
 * Looks up the addressed plug-in by uid and lets its flags decide the outcome of a message. The
 * return value only tells success (0) from failure (-1); the object asked for is written through
 * the caller's pointer, passed in args under "userdata".
 */
#include "zfakepluginhost.h"

#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zmessageparams.h"

void ZFakePluginHost::addPlugin(const QString& uid, const QString& provider, Factory factory, const QString& icon)
{
    Plugin plugin;
    plugin.provider = provider;
    plugin.icon = icon;
    plugin.factory = factory;
    // Replaces the whole entry, so adding a uid again also resets its refusing and silent flags.
    m_plugins.insert(uid, plugin);
}

void ZFakePluginHost::setRefusing(const QString& uid, bool refusing)
{
    // An unknown uid gets an entry here, with no provider and no factory.
    m_plugins[uid].refusing = refusing;
}

void ZFakePluginHost::setSilent(const QString& uid, bool silent)
{
    m_plugins[uid].silent = silent;
}

int ZFakePluginHost::sendMessageById(const QString& uid, const QString& name, const QMap<QString, QVariant>& args)
{
    // Logged before the lookup, so messageCount also counts refused messages and those to unknown
    // uids.
    m_messages << uid + QLatin1Char(' ') + name;
    auto it = m_plugins.constFind(uid);
    if (it == m_plugins.constEnd() || it->refusing)
        return -1;
    void* userdata = ZMessageParams::pointer<void>(args, QStringLiteral("userdata"));
    if (!userdata)
        return -1;
    if (name == QLatin1String("newinstance")) {
        if (!it->silent)
            *static_cast<ZCloudStorage**>(userdata) = it->factory ? it->factory() : nullptr;
        return 0;
    }
    if (name == QLatin1String("desc")) {
        if (!it->silent) {
            // A new object for each request; the host keeps no pointer to it.
            ZCloudStorageDesc* desc = new ZCloudStorageDesc;
            desc->name = it->provider;
            desc->icon = it->icon;
            desc->flag = true;
            *static_cast<ZCloudStorageDesc**>(userdata) = desc;
        }
        return 0;
    }
    return -1;
}

int ZFakePluginHost::messageCount(const QString& uid, const QString& name) const
{
    return int(m_messages.count(uid + QLatin1Char(' ') + name));
}
