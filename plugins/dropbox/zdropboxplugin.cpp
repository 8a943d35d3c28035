#include "zdropboxplugin.h"

#include "zcsdropbox.h"
#include "znoteguibroker.h"

// The plug-in id must equal the "uid" of extension.json: the manager's
// messages reach the plug-in under it.
ZDropboxPlugin::ZDropboxPlugin()
    : ZcsProviderPlugin(ZcsProviderGlue(
          "ZDropboxPlugin", "654315-a840-a368-8532-3eb8e414815a", "Dropbox", ":/dropbox/dropbox.png",
          []() -> ZCloudStorage* { return new ZcsDropbox(QStringLiteral("1")); }))
{
}

void ZDropboxPlugin::onExpandZDropboxPlugin()
{
    ZNoteGuiBroker::getInstance()->openRightPanel(QStringLiteral("zdropboxplugin"));
}
