/*
 * Recognises a zip device by its first two bytes, makes the ZipImpl that handles it, and registers
 * itself as the factory for Archive::ZIP.
 */
#include "ziparchivecreator.h"

#include "archive.h"
#include "archiveregistry.h"
#include "zipimpl.h"

#include <QIODevice>

namespace kavlo {

int ZipArchiveCreator::type() const
{
    return Archive::ZIP;
}

ArchiveImpl* ZipArchiveCreator::create() const
{
    return new ZipImpl;
}

bool ZipArchiveCreator::canHandle(QIODevice* device) const
{
    if (!device)
        return false;
    const bool wasOpen = device->isOpen();
    if (!wasOpen && !device->open(QIODevice::ReadOnly))
        return false;
    // peek does not move the read position, so a device that came open stays where it was; it is
    // judged from that position, not from its start.
    const QByteArray head = device->peek(2);
    if (!wasOpen)
        device->close();
    return head.size() == 2 && head.at(0) == 'P' && head.at(1) == 'K';
}

QString ZipArchiveCreator::name() const
{
    return QStringLiteral("zip");
}

namespace {

// Registers the zip kind when the library is loaded.
struct ZipKindRegistration
{
    ZipKindRegistration()
    {
        ArchiveRegistry::instance()->registerCreator(Archive::ZIP, new ZipArchiveCreator);
    }
};

const ZipKindRegistration zipKindRegistration;

} // namespace

} // namespace kavlo
