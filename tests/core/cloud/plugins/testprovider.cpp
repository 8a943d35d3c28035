// A provider plug-in for the storage manager's tests: registers the provider
// "TestDir" through the GUI broker at start-up and answers "desc" and
// "newinstance" with directory storages kept below its extension folder.
#include "tolvarnoteplugininterface.h"
#include "zcloudstoragedesc.h"
#include "zdircloudstorage.h"
#include "zmessageparams.h"
#include "znoteguibroker.h"

#include <QObject>

namespace {
// Has to match the uid that the end-to-end test writes into extension.json and later expects in
// the manager's provider map.
const char* const kPluginId = "7e4315-a840-a368-8532-3eb8e414815a";
}

class TestProviderPlugin : public QObject, public TolvarNotePluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TolvarNotePluginInterface_iid)
    Q_INTERFACES(TolvarNotePluginInterface)
public:
    bool install(const QString&) override { return true; }
    bool uninstall() override { return true; }
    bool startup(const QString& folder) override
    {
        // Kept because "newinstance" builds its storage path from it later, so startup() has to
        // come first.
        m_folder = folder;
        ZNoteGuiBroker::getInstance()->registCloudStorage(QLatin1String(kPluginId), QStringLiteral("TestDir"));
        return true;
    }
    bool shutdown() override { return true; }
    int onMessage(const QString& name, const QMap<QString, QVariant>& args) override
    {
        // The caller passes the address of its own pointer variable; the answer is written through
        // that address, and the return value only tells 0 for answered from -1 for not answered.
        void* slot = ZMessageParams::pointer<void>(args, QStringLiteral("userdata"));
        if (!slot)
            return -1;
        if (name == QLatin1String("newinstance")) {
            *static_cast<ZCloudStorage**>(slot) =
                new ZDirCloudStorage(m_folder + QStringLiteral("/cloud"), QStringLiteral("TestDir"));
            return 0;
        }
        if (name == QLatin1String("desc")) {
            // No pointer to the descriptor stays in the plug-in, so freeing it falls to the
            // receiving side.
            ZCloudStorageDesc* desc = new ZCloudStorageDesc;
            desc->name = QStringLiteral("TestDir");
            desc->icon = QStringLiteral(":/testdir.png");
            desc->flag = true;
            *static_cast<ZCloudStorageDesc**>(slot) = desc;
            return 0;
        }
        return -1;
    }

private:
    QString m_folder;
};

#include "testprovider.moc"
