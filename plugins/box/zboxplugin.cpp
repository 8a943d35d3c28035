#include "zboxplugin.h"

#include "zcsbox.h"
#include "zcsproviderglue.h"

namespace {

// The plug-in id must equal the "uid" of extension.json: the manager's
// messages reach the plug-in under it.
const ZcsProviderGlue& glue()
{
    static const ZcsProviderGlue glue(
        "ZBoxPlugin", "b04315-a840-a368-8532-3eb8e414815a", "Box", ":/box/box.png",
        []() -> ZCloudStorage* { return new ZCSBox; });
    return glue;
}

} // namespace

bool ZBoxPlugin::install(const QString& path)
{
    return glue().install(path);
}

bool ZBoxPlugin::uninstall()
{
    return glue().uninstall();
}

bool ZBoxPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    return glue().startup();
}

bool ZBoxPlugin::shutdown()
{
    return true;
}

int ZBoxPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    return glue().onMessage(name, args);
}
