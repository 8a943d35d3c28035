#ifndef ZCONTENTPOOL_H
#define ZCONTENTPOOL_H

#include "tolvarnotecore_global.h"

#include <QHash>
#include <list>
#include <QString>
#include <QStringList>

class ZNoteContent;

// Least-recently-used pool of note bodies, owning its entries. A body that was
// edited and not yet saved is never pushed out: the pool may grow past its
// capacity for as long as such bodies wait to be saved.
class TOLVARNOTECORE_EXPORT ZContentPool
{
public:
    explicit ZContentPool(int capacity = 100);
    ~ZContentPool();

    // The entry of uid, made the most recently used; null when absent.
    ZNoteContent* get(const QString& uid);
    // Takes ownership; replaces and releases an older entry of the same uid.
    // The new entry counts as not edited until setEdited says otherwise.
    void put(const QString& uid, ZNoteContent* content);
    // Drops and releases the entry of uid, if any.
    void remove(const QString& uid);
    // Hands the entry of uid to the caller; null when absent.
    ZNoteContent* take(const QString& uid);

    void setEdited(const QString& uid, bool edited);
    bool isEdited(const QString& uid) const;

    bool contains(const QString& uid) const { return m_entries.contains(uid); }
    int size() const { return m_entries.size(); }
    int capacity() const { return m_capacity; }
    QStringList keys() const;

private:
    struct Entry {
        ZNoteContent* content = nullptr;
        bool edited = false;
        std::list<QString>::iterator order;
    };

    void evict();

    int m_capacity;
    QHash<QString, Entry> m_entries;
    std::list<QString> m_order; // front = least recently used
};

#endif
