/*
 * Hands install, uninstall, startup and messages to the glue object kept from construction;
 * startup drops its path, and shutdown does no work and reports success.
 */
#include "zcsproviderplugin.h"

ZcsProviderPlugin::ZcsProviderPlugin(const ZcsProviderGlue& glue)
    : m_glue(glue)
{
}

bool ZcsProviderPlugin::install(const QString& path)
{
    return m_glue.install(path);
}

bool ZcsProviderPlugin::uninstall()
{
    return m_glue.uninstall();
}

bool ZcsProviderPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    return m_glue.startup();
}

bool ZcsProviderPlugin::shutdown()
{
    return true;
}

int ZcsProviderPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    return m_glue.onMessage(name, args);
}
