/*
 * Answers the newinstance and desc messages for one provider, with no registration or logging. The
 * factory and names given to the constructor supply what is made. The result goes out through the
 * pointer under userdata, and nothing here keeps it.
 */
#include "zcsprovidermessages.h"

#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zmessageparams.h"

ZcsProviderMessages::ZcsProviderMessages(const QString& provider, const QString& icon, Factory factory)
    : m_provider(provider), m_icon(icon), m_factory(std::move(factory))
{
}

int ZcsProviderMessages::answer(const QString& name, const QMap<QString, QVariant>& args) const
{
    const bool newInstance = name == QLatin1String("newinstance");
    if (!newInstance && name != QLatin1String("desc"))
        return -1;
    void* slot = ZMessageParams::pointer<void>(args, QStringLiteral("userdata"));
    if (!slot)
        return -1;

    if (newInstance) {
        // An empty factory or a null result gives -1 and leaves the caller's variable untouched.
        ZCloudStorage* storage = m_factory ? m_factory() : nullptr;
        if (!storage)
            return -1;
        *static_cast<ZCloudStorage**>(slot) = storage;
        return 0;
    }
    ZCloudStorageDesc* desc = new ZCloudStorageDesc;
    desc->name = m_provider;
    desc->icon = m_icon;
    desc->flag = true;
    *static_cast<ZCloudStorageDesc**>(slot) = desc;
    return 0;
}
