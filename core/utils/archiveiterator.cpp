/*
 * Steps through an archive by moving the implementation's own cursor, so two iterators over one
 * archive disturb each other.
 */
#include "archiveiterator.h"

#include "archivedevice.h"
#include "archiveimpl.h"

namespace kavlo {

ArchiveIterator& ArchiveIterator::operator++()
{
    if (m_impl && m_impl->next() && m_impl->entryDevice())
        m_name = m_impl->entryDevice()->fileName();
    else
        m_name = QString();
    return *this;
}

bool ArchiveIterator::operator==(const ArchiveIterator& other) const
{
    // End iterators are equal whatever their implementation, since end() carries none.
    if (atEnd() || other.atEnd())
        return atEnd() == other.atEnd();
    return m_impl == other.m_impl && m_name == other.m_name;
}

} // namespace kavlo
