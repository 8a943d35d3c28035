#include "znotestoretransaction.h"

#include "znotestore.h"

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
    m_active = false;
    return m_store->endWrite(true);
}

void ZNoteStoreTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_store->endWrite(false);
}

bool ZNoteStoreTransaction::finish(bool ok)
{
    if (ok)
        return commit();
    rollback();
    return false;
}
