#ifndef ZNOTESTORETRANSACTION_H
#define ZNOTESTORETRANSACTION_H

#include "tolvarnotecore_global.h"

class ZNoteStore;

// One write transaction of a note store, held for the life of the guard.
// Statements and note archive writes made while it is active commit together
// on commit(); without commit() (an early return, a failure) everything is
// rolled back when the guard goes. Guards nest: inside another transaction
// or a bulk run the guard joins it, and commit() commits nothing on its own
// while a failure rolls back only what this guard covered.
class TOLVARNOTECORE_EXPORT ZNoteStoreTransaction
{
public:
    explicit ZNoteStoreTransaction(ZNoteStore* store);
    ~ZNoteStoreTransaction();

    // False when the transaction could not be begun; nothing should be
    // written then.
    bool isActive() const { return m_active; }
    // Commits (or, nested, hands over to the enclosing transaction); false
    // when the commit failed and everything was rolled back.
    [[nodiscard]] bool commit();
    void rollback();
    // Convenience for the last step of an operation: commit() when ok,
    // rollback() otherwise; the result is whether the operation succeeded.
    [[nodiscard]] bool finish(bool ok);

private:
    Q_DISABLE_COPY(ZNoteStoreTransaction)
    ZNoteStore* m_store;
    bool m_active;
};

#endif
