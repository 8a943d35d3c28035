#ifndef ZQUERYCACHE_H
#define ZQUERYCACHE_H

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Prepared statements of one connection, kept by their SQL text so that a
// statement run often is prepared once. Cleared before the connection closes.
class ZQueryCache
{
public:
    explicit ZQueryCache(QSqlDatabase& db) : m_db(db) {}

    QSqlQuery& query(const QString& sql);
    void clear() { m_queries.clear(); }

private:
    QSqlDatabase& m_db;
    QHash<QString, QSqlQuery> m_queries;
};

#endif
