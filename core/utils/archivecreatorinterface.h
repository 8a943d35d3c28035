#ifndef ARCHIVECREATORINTERFACE_H
#define ARCHIVECREATORINTERFACE_H

#include <QString>

class QIODevice;

namespace kavlo {

class ArchiveImpl;

// Factory of one archive kind, registered in the ArchiveRegistry.
class ArchiveCreatorInterface
{
public:
    virtual ~ArchiveCreatorInterface() {}
    virtual int type() const = 0;
    // A new implementation, owned by the caller.
    virtual ArchiveImpl* create() const = 0;
    virtual bool canHandle(QIODevice* device) const = 0;
    // Short kind name, also the file name ending of the kind.
    virtual QString name() const = 0;
};

} // namespace kavlo

#endif
