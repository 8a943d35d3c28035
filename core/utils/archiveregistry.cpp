/*
 * Maps each kind number to one creator and forwards questions about the kind to it; an unknown
 * kind gives null, an empty name or false.
 */
#include "archiveregistry.h"

#include "archivecreatorinterface.h"

namespace kavlo {

ArchiveRegistry* ArchiveRegistry::instance()
{
    // Never deleted, so it stays usable while other static objects are destroyed.
    static ArchiveRegistry* registry = new ArchiveRegistry;
    return registry;
}

void ArchiveRegistry::registerCreator(int kind, ArchiveCreatorInterface* creator)
{
    if (!creator)
        return;
    // The registry owns what it is given: the first creator stays, and a later one for the same
    // kind is deleted at once.
    if (m_creators.contains(kind)) {
        delete creator;
        return;
    }
    m_creators.insert(kind, creator);
}

ArchiveImpl* ArchiveRegistry::create(int kind) const
{
    ArchiveCreatorInterface* creator = m_creators.value(kind);
    return creator ? creator->create() : nullptr;
}

QString ArchiveRegistry::name(int kind) const
{
    ArchiveCreatorInterface* creator = m_creators.value(kind);
    return creator ? creator->name() : QString();
}

bool ArchiveRegistry::canHandle(int kind, QIODevice* device) const
{
    ArchiveCreatorInterface* creator = m_creators.value(kind);
    return creator ? creator->canHandle(device) : false;
}

QList<int> ArchiveRegistry::kinds() const
{
    QList<int> result;
    for (ArchiveCreatorInterface* creator : m_creators)
        result << creator->type();
    return result;
}

} // namespace kavlo
