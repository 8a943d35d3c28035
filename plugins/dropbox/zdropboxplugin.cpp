#include "zdropboxplugin.h"

#include "zcsdropbox.h"
#include "zcsprovidermessages.h"
#include "zlog.h"
#include "znoteguibroker.h"

namespace {

// Must equal the "uid" of extension.json: the manager's messages reach the
// plug-in under this id.
const char* const kPluginId = "654315-a840-a368-8532-3eb8e414815a";
const char* const kProvider = "Dropbox";
const char* const kIcon = ":/dropbox/dropbox.png";

} // namespace

bool ZDropboxPlugin::install(const QString& path)
{
    ZLOG_DEBUG() << "ZDropboxPlugin install" << path;
    return true;
}

bool ZDropboxPlugin::uninstall()
{
    ZLOG_DEBUG() << "ZDropboxPlugin uninstall";
    return true;
}

bool ZDropboxPlugin::startup(const QString& path)
{
    Q_UNUSED(path);
    ZLOG_DEBUG() << "ZDropboxPlugin startup";
    ZNoteGuiBroker::getInstance()->registCloudStorage(QLatin1String(kPluginId), QLatin1String(kProvider));
    return true;
}

bool ZDropboxPlugin::shutdown()
{
    return true;
}

int ZDropboxPlugin::onMessage(const QString& name, const QMap<QString, QVariant>& args)
{
    const ZcsProviderMessages messages(QLatin1String(kProvider), QLatin1String(kIcon),
                                       []() -> ZCloudStorage* { return new ZcsDropbox(QStringLiteral("1")); });
    return messages.answer(name, args);
}

void ZDropboxPlugin::onExpandZDropboxPlugin()
{
    ZNoteGuiBroker::getInstance()->openRightPanel(QStringLiteral("zdropboxplugin"));
}
