#include "zdropboxplugin.h"

#include "zcsdropbox.h"
#include "zcsproviderglue.h"
#include "znoteguibroker.h"

namespace {

// The plug-in id must equal the "uid" of extension.json: the manager's
// messages reach the plug-in under it.
const ZcsProviderGlue& glue()
{
    static const ZcsProviderGlue glue(
        "ZDropboxPlugin", "654315-a840-a368-8532-3eb8e414815a", "Dropbox", ":/dropbox/dropbox.png",
        []() -> ZCloudStorage* { return new ZcsDropbox(QStringLiteral("1")); });
    return glue;
}

} // namespace

bool ZDropboxPlugin::install(const QString& path)
{
    return glue().install(path);
}

bool ZDropboxPlugin::uninstall()
{
    return glue().uninstall();
}

bool ZDropboxPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    return glue().startup();
}

bool ZDropboxPlugin::shutdown()
{
    return true;
}

int ZDropboxPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    return glue().onMessage(name, args);
}

void ZDropboxPlugin::onExpandZDropboxPlugin()
{
    ZNoteGuiBroker::getInstance()->openRightPanel(QStringLiteral("zdropboxplugin"));
}
