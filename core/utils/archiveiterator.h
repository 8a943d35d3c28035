#ifndef ARCHIVEITERATOR_H
#define ARCHIVEITERATOR_H

#include "tolvarnotecore_global.h"

#include <QString>

namespace kavlo {

class ArchiveImpl;

// Cursor over the entries of an open archive: the implementation and the
// name of the current entry. The end is reached when the name is empty.
class TOLVARNOTECORE_EXPORT ArchiveIterator
{
public:
    ArchiveIterator(ArchiveImpl* impl = nullptr, const QString& name = QString())
        : m_impl(impl), m_name(name) {}

    ArchiveImpl* impl() const { return m_impl; }
    QString name() const { return m_name; }
    bool atEnd() const { return m_name.isEmpty(); }
    // Moves to the next entry; the name becomes empty when there is none.
    ArchiveIterator& operator++();
    const QString& operator*() const { return m_name; }
    bool operator==(const ArchiveIterator& other) const;
    bool operator!=(const ArchiveIterator& other) const { return !(*this == other); }

private:
    ArchiveImpl* m_impl;
    QString m_name;
};

} // namespace kavlo

#endif
