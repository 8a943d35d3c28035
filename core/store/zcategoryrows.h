#ifndef ZCATEGORYROWS_H
#define ZCATEGORYROWS_H

#include <QString>

class QSqlDatabase;

// Walks over the rows of a store's category table.
namespace ZCategoryRows {

// True when the row uid lies at or below the row (or the root id)
// ancestorUid, following the parentUid column (a loop in the rows ends the
// walk).
bool isRowAtOrBelow(QSqlDatabase& db, QString uid, const QString& ancestorUid);

} // namespace ZCategoryRows

#endif
