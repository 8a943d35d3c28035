/*
 * Matches each successful beginWrite() with a single endWrite(), made by whichever of commit(),
 * rollback() or the destructor comes first.
 */
#include "znotestoretransaction.h"

#include "znotestore.h"
#include "zlog.h"

ZNoteStoreTransaction::ZNoteStoreTransaction(ZNoteStore* store)
    : m_store(store), m_active(store && store->beginWrite())
{
}

ZNoteStoreTransaction::~ZNoteStoreTransaction()
{
    rollback();
}

bool ZNoteStoreTransaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before endWrite(), so after a failed commit the destructor does not end an enclosing
    // level too.
    m_active = false;
    return m_store->endWrite(true);
}

void ZNoteStoreTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_store->endWrite(false))
        ZLOG_ERROR() << "write transaction not rolled back cleanly";
}

bool ZNoteStoreTransaction::finish(bool ok)
{
    if (ok)
        return commit();
    rollback();
    return false;
}
