#include "zbaiduplugin.h"

#include "zcsbaidu.h"
#include "zcsprovidermessages.h"
#include "zlog.h"
#include "znoteguibroker.h"

namespace {

// Must equal the "uid" of extension.json: the manager's messages reach the
// plug-in under this id.
const char* const kPluginId = "864315-a840-a368-8532-3eb8e414815a";
const char* const kProvider = "BaiduPCS";
const char* const kIcon = ":/baidu/baidupcs.png";

} // namespace

bool ZBaiduPlugin::install(const QString& path)
{
    ZLOG_DEBUG() << "ZBaiduPlugin install" << path;
    return true;
}

bool ZBaiduPlugin::uninstall()
{
    ZLOG_DEBUG() << "ZBaiduPlugin uninstall";
    return true;
}

bool ZBaiduPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    ZLOG_DEBUG() << "ZBaiduPlugin startup";
    ZNoteGuiBroker::getInstance()->registCloudStorage(QLatin1String(kPluginId), QLatin1String(kProvider));
    return true;
}

bool ZBaiduPlugin::shutdown()
{
    return true;
}

int ZBaiduPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    const ZcsProviderMessages messages(QLatin1String(kProvider), QLatin1String(kIcon),
                                       []() -> ZCloudStorage* { return new ZCSBaidu; });
    return messages.answer(name, args);
}
