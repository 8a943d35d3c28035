#ifndef ZNOTESTORETESTACCESS_H
#define ZNOTESTORETESTACCESS_H

#include "znotestore.h"

#include <QSqlDatabase>

// The store's own database connection, for tests that read rows the store
// wrote or plant rows (a damaged one, many at once) it would never write
// itself. The product reaches the database only through the store's
// operations.
class ZNoteStoreTestAccess
{
public:
    static QSqlDatabase& database(ZNoteStore& store) { return store.database(); }
    static QSqlDatabase& database(ZNoteStore* store) { return store->database(); }
};

#endif
