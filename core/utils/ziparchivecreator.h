#ifndef ZIPARCHIVECREATOR_H
#define ZIPARCHIVECREATOR_H

#include "archivecreatorinterface.h"

namespace kavlo {

// Factory of the zip kind (kind 1). A device is zip when it starts with
// "PK"; a file name when it ends with "zip" in any case.
class ZipArchiveCreator : public ArchiveCreatorInterface
{
public:
    int type() const override;
    ArchiveImpl* create() const override;
    bool canHandle(QIODevice* device) const override;
    QString name() const override;
};

} // namespace kavlo

#endif
