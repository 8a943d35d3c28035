/*
 * Keeps note bodies by uid in a hash for lookup and a linked list for age, each entry holding the
 * iterator of its own place in the list. Both must change together, or an iterator would point at
 * an erased element. A body that is used moves to the back, and room is made from the front,
 * passing over edited ones.
 */
#include "zcontentpool.h"

#include "znotecontent.h"

ZContentPool::ZContentPool(int capacity) : m_capacity(capacity) {}

ZContentPool::~ZContentPool()
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        delete it.value().content;
}

ZNoteContent* ZContentPool::get(const QString& uid)
{
    auto it = m_entries.find(uid);
    if (it == m_entries.end())
        return nullptr;
    // List iterators survive changes to other elements, so the uid is moved without a search.
    m_order.erase(it.value().order);
    it.value().order = m_order.insert(m_order.end(), uid);
    return it.value().content;
}

void ZContentPool::put(const QString& uid, ZNoteContent* content)
{
    auto old = m_entries.find(uid);
    if (old != m_entries.end()) {
        // The same pointer may be put again; deleting it here would leave the new entry dangling.
        if (old.value().content != content)
            delete old.value().content;
        m_order.erase(old.value().order);
        m_entries.erase(old);
    }
    while (m_entries.size() >= m_capacity) {
        const int before = m_entries.size();
        evict();
        if (m_entries.size() == before)
            break; // only edited bodies left
    }
    Entry entry;
    entry.content = content;
    entry.order = m_order.insert(m_order.end(), uid);
    m_entries.insert(uid, entry);
}

void ZContentPool::evict()
{
    for (auto it = m_order.begin(); it != m_order.end(); ++it) {
        auto entry = m_entries.find(*it);
        if (entry.value().edited)
            continue;
        // Ends any pointer that get() gave out for this body.
        delete entry.value().content;
        m_entries.erase(entry);
        m_order.erase(it);
        // The iterator was just erased, so the loop must not step on from it.
        return;
    }
}

void ZContentPool::remove(const QString& uid)
{
    // For an unknown uid take() gives null, and deleting null does nothing.
    delete take(uid);
}

ZNoteContent* ZContentPool::take(const QString& uid)
{
    auto it = m_entries.find(uid);
    if (it == m_entries.end())
        return nullptr;
    ZNoteContent* content = it.value().content;
    m_order.erase(it.value().order);
    m_entries.erase(it);
    return content;
}

void ZContentPool::setEdited(const QString& uid, bool edited)
{
    auto it = m_entries.find(uid);
    if (it != m_entries.end())
        it.value().edited = edited;
}

bool ZContentPool::isEdited(const QString& uid) const
{
    auto it = m_entries.constFind(uid);
    return it != m_entries.constEnd() && it.value().edited;
}

QStringList ZContentPool::keys() const
{
    QStringList result;
    for (const QString& uid : m_order)
        result << uid;
    return result;
}
