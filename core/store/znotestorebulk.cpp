/*
 * Opens a bulk level on the store and closes it once, by commit or rollback.
 */
#include "znotestorebulk.h"

#include "znotestore.h"
#include "zlog.h"

ZNoteStoreBulk::ZNoteStoreBulk(ZNoteStore* store)
    : m_store(store), m_active(store && store->beginBulk())
{
}

ZNoteStoreBulk::~ZNoteStoreBulk()
{
    rollback();
}

bool ZNoteStoreBulk::commit()
{
    if (!m_active)
        return false;
    // Cleared first, so the destructor cannot end the level again after a failed commit.
    m_active = false;
    return m_store->endBulk(true);
}

void ZNoteStoreBulk::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_store->endBulk(false))
        ZLOG_ERROR() << "bulk write not rolled back cleanly";
}
