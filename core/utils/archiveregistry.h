#ifndef ARCHIVEREGISTRY_H
#define ARCHIVEREGISTRY_H

#include <QList>
#include <QMap>
#include <QString>

class QIODevice;

namespace kavlo {

class ArchiveCreatorInterface;
class ArchiveImpl;

// Process-wide map from archive kind to its creator, kept until exit.
class ArchiveRegistry
{
public:
    static ArchiveRegistry* instance();

    // Takes the creator; a kind already present keeps its first creator.
    void registerCreator(int kind, ArchiveCreatorInterface* creator);
    ArchiveImpl* create(int kind) const;
    QString name(int kind) const;
    bool canHandle(int kind, QIODevice* device) const;
    QList<int> kinds() const;

private:
    ArchiveRegistry() {}
    QMap<int, ArchiveCreatorInterface*> m_creators;
};

} // namespace kavlo

#endif
