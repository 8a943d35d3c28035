#ifndef ZIPSALVAGE_H
#define ZIPSALVAGE_H

#include "tolvarnotecore_global.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kavlo {

// What can still be read from a damaged zip image. The central directory
// is not trusted: the image is walked through its local headers, and an
// entry counts only when its data inflates to the stored length with the
// stored CRC. Encrypted entries, entries whose sizes follow their data,
// unsafe names and second copies of a name are left out. Bounded in entry
// count and in the size of each entry (Archive::maxEntrySize()).
class TOLVARNOTECORE_EXPORT ZipSalvage
{
public:
    struct Entry {
        QString name;
        QByteArray data;
    };

    static QList<Entry> entries(const QByteArray& image);

    static constexpr int kMaxEntries = 65535;
};

} // namespace kavlo

#endif
