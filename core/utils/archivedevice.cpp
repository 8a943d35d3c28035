/*
 * Base for entry devices: open() turns Qt's open flags into an archive mode and leaves the actual
 * work to the subclass's openEntry().
 */
#include "archivedevice.h"

#include "archiveimpl.h"

namespace kavlo {

ArchiveDevice::ArchiveDevice(ArchiveImpl* owner)
    : m_source(nullptr)
    , m_mode(ArchiveImpl::CLOSED)
    , m_position(0)
    , m_owner(owner)
{
}

ArchiveDevice::~ArchiveDevice()
{
}

bool ArchiveDevice::open(OpenMode flags)
{
    if (flags & (QIODevice::Text | QIODevice::Unbuffered))
        return false;

    bool opened;
    // ReadWrite contains the ReadOnly bit, so it opens for reading; writing without Truncate means
    // ADD.
    if (flags & QIODevice::ReadOnly)
        opened = openEntry(ArchiveImpl::DECOMPRESS);
    else if (flags & (QIODevice::WriteOnly | QIODevice::Append))
        opened = openEntry((flags & QIODevice::Truncate) ? ArchiveImpl::CREATE : ArchiveImpl::ADD);
    else
        return false;

    if (opened)
        setOpenMode(flags);
    return opened;
}

void ArchiveDevice::clearEntry()
{
    m_entryName.clear();
    m_dateTime = QDateTime();
    m_source = nullptr;
}

} // namespace kavlo
