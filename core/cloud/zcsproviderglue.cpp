/*
 * Answers the calls a provider plug-in's root object gets, using values fixed at construction.
 * startup registers the plug-in's id and provider name through the GUI broker; onMessage builds a
 * storage or a descriptor and writes its address through the caller's pointer. install and
 * uninstall only log and report success.
 */
#include "zcsproviderglue.h"

#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zlog.h"
#include "zmessageparams.h"
#include "znoteguibroker.h"

ZcsProviderGlue::ZcsProviderGlue(const char* className, const char* pluginId, const char* provider,
                                 const char* icon, Factory factory)
    : m_className(className), m_pluginId(QLatin1String(pluginId)), m_provider(QLatin1String(provider)),
      m_icon(QLatin1String(icon)), m_factory(std::move(factory))
{
}

bool ZcsProviderGlue::install(const QString& path) const
{
    ZLOG_DEBUG() << m_className << "install" << path;
    return true;
}

bool ZcsProviderGlue::uninstall() const
{
    ZLOG_DEBUG() << m_className << "uninstall";
    return true;
}

bool ZcsProviderGlue::startup() const
{
    ZLOG_DEBUG() << m_className << "startup";
    ZNoteGuiBroker::getInstance()->registCloudStorage(m_pluginId, m_provider);
    return true;
}

int ZcsProviderGlue::onMessage(const QString& name, const QMap<QString, QVariant>& args) const
{
    const bool newInstance = name == QLatin1String("newinstance");
    if (!newInstance && name != QLatin1String("desc"))
        return -1;
    void* slot = ZMessageParams::pointer<void>(args, QStringLiteral("userdata"));
    if (!slot)
        return -1;

    // The pointer arrives untyped, so the message name alone decides how it is written:
    // newinstance needs a ZCloudStorage* variable behind it, desc a ZCloudStorageDesc* one.
    if (newInstance) {
        ZCloudStorage* storage = m_factory ? m_factory() : nullptr;
        if (!storage)
            return -1;
        *static_cast<ZCloudStorage**>(slot) = storage;
        return 0;
    }
    ZCloudStorageDesc* desc = new ZCloudStorageDesc;
    desc->name = m_provider;
    desc->icon = m_icon;
    desc->flag = true;
    *static_cast<ZCloudStorageDesc**>(slot) = desc;
    return 0;
}
