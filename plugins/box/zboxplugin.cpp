#include "zboxplugin.h"

#include "zcsbox.h"

// The plug-in id must equal the "uid" of extension.json: the manager's
// messages reach the plug-in under it.
ZBoxPlugin::ZBoxPlugin()
    : ZcsProviderPlugin(ZcsProviderGlue(
          "ZBoxPlugin", "b04315-a840-a368-8532-3eb8e414815a", "Box", ":/box/box.png",
          []() -> ZCloudStorage* { return new ZCSBox; }))
{
}
