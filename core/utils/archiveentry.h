#ifndef ARCHIVEENTRY_H
#define ARCHIVEENTRY_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace kavlo {

// One entry of an archive read into memory: its name as the archive stores
// it (any bytes, a NUL or bytes that are no UTF-8 too), that name as text
// (invalid bytes replaced, a NUL kept) and its data.
struct ArchiveEntry
{
    QByteArray storedName;
    QString name;
    QByteArray data;
};

typedef QList<ArchiveEntry> ArchiveEntries;

} // namespace kavlo

#endif
