#include "zbaiduplugin.h"

#include "zcsbaidu.h"

// The plug-in id must equal the "uid" of extension.json: the manager's
// messages reach the plug-in under it.
ZBaiduPlugin::ZBaiduPlugin()
    : ZcsProviderPlugin(ZcsProviderGlue(
          "ZBaiduPlugin", "864315-a840-a368-8532-3eb8e414815a", "BaiduPCS", ":/baidu/baidupcs.png",
          []() -> ZCloudStorage* { return new ZCSBaidu; }))
{
}
