#include "zboxplugin.h"

#include "zcsbox.h"
#include "zcsprovidermessages.h"
#include "zlog.h"
#include "znoteguibroker.h"

namespace {

// Must equal the "uid" of extension.json: the manager's messages reach the
// plug-in under this id.
const char* const kPluginId = "b04315-a840-a368-8532-3eb8e414815a";
const char* const kProvider = "Box";
const char* const kIcon = ":/box/box.png";

} // namespace

bool ZBoxPlugin::install(const QString& path)
{
    ZLOG_DEBUG() << "ZBoxPlugin install" << path;
    return true;
}

bool ZBoxPlugin::uninstall()
{
    ZLOG_DEBUG() << "ZBoxPlugin uninstall";
    return true;
}

bool ZBoxPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    ZLOG_DEBUG() << "ZBoxPlugin startup";
    ZNoteGuiBroker::getInstance()->registCloudStorage(QLatin1String(kPluginId), QLatin1String(kProvider));
    return true;
}

bool ZBoxPlugin::shutdown()
{
    return true;
}

int ZBoxPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    const ZcsProviderMessages messages(QLatin1String(kProvider), QLatin1String(kIcon),
                                       []() -> ZCloudStorage* { return new ZCSBox; });
    return messages.answer(name, args);
}
