/*
 * Finds a statement by its exact SQL text or prepares it; clear() invalidates returned references.
 */
#include "zquerycache.h"

QSqlQuery& ZQueryCache::query(const QString& sql)
{
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        QSqlQuery query(m_db);
        query.prepare(sql);
        it = m_queries.insert(sql, query);
    }
    return it.value();
}
