#ifndef ZNOTESTOREBULK_H
#define ZNOTESTOREBULK_H

#include "tolvarnotecore_global.h"

class ZNoteStore;

// Bulk write mode of a note store for the life of the guard: for importers,
// templates, pasting many notes and downloads that add or save notes in
// numbers.
//
//     ZNoteStoreBulk bulk(store);
//     for (...) if (!store->importNote(note, category)) return false;
//     return bulk.commit();
//
// Everything written while it is active is one transaction. Note archives
// are written without a disk sync each (still through a temporary file and a
// rename, so none is ever torn); the store's file system is synced once
// before the commit. Without commit(), or when the commit fails, the rows
// are rolled back, the archives written during the run are removed and the
// archives it replaced come back. Store operations called inside join the
// run; ZNoteStoreTransaction guards inside it commit nothing on their own.
// The same mode is available as ZNoteStore::beginBulk()/endBulk(bool).
class TOLVARNOTECORE_EXPORT ZNoteStoreBulk
{
public:
    explicit ZNoteStoreBulk(ZNoteStore* store);
    ~ZNoteStoreBulk();

    bool isActive() const { return m_active; }
    // Syncs the archives and commits; false when anything failed, in which
    // case nothing of the run remains.
    [[nodiscard]] bool commit();
    void rollback();

private:
    Q_DISABLE_COPY(ZNoteStoreBulk)
    ZNoteStore* m_store;
    bool m_active;
};

#endif
