#include "zbaiduplugin.h"

#include "zcsbaidu.h"
#include "zcsproviderglue.h"

namespace {

// The plug-in id must equal the "uid" of extension.json: the manager's
// messages reach the plug-in under it.
const ZcsProviderGlue& glue()
{
    static const ZcsProviderGlue glue(
        "ZBaiduPlugin", "864315-a840-a368-8532-3eb8e414815a", "BaiduPCS", ":/baidu/baidupcs.png",
        []() -> ZCloudStorage* { return new ZCSBaidu; });
    return glue;
}

} // namespace

bool ZBaiduPlugin::install(const QString& path)
{
    return glue().install(path);
}

bool ZBaiduPlugin::uninstall()
{
    return glue().uninstall();
}

bool ZBaiduPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    return glue().startup();
}

bool ZBaiduPlugin::shutdown()
{
    return true;
}

int ZBaiduPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    return glue().onMessage(name, args);
}
