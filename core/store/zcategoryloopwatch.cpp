#include "zcategoryloopwatch.h"

#include "zlog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool ZCategoryLoopWatch::start(const QSqlDatabase& db)
{
    m_db = db;
    m_parentOf.clear();
    m_setByRows.clear();
    m_loops.clear();
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT uid, parentUid FROM category"))) {
        ZLOG_WARN() << "category rows not read for loops:" << query.lastError().text();
        return false;
    }
    while (query.next())
        m_parentOf.insert(query.value(0).toString(), query.value(1).toString());
    return true;
}

void ZCategoryLoopWatch::rowReplayed(const QString& uid)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT parentUid FROM category WHERE uid = :uid"));
    query.bindValue(QStringLiteral(":uid"), uid);
    if (!query.exec())
        return;
    if (!query.next()) {
        m_parentOf.remove(uid);
        return;
    }
    const QString parent = query.value(0).toString();
    const auto known = m_parentOf.constFind(uid);
    if (known != m_parentOf.constEnd() && known.value() == parent)
        return;
    m_parentOf.insert(uid, parent);
    m_setByRows.insert(uid);

    // A walk up from the row moved: back at it, the rows closed a loop.
    // Every row is passed at most once.
    QSet<QString> path;
    QString at = uid;
    while (!path.contains(at)) {
        path.insert(at);
        const auto up = m_parentOf.constFind(at);
        if (up == m_parentOf.constEnd())
            return;
        at = up.value();
    }
    // Back at another row: a loop above, not through this one.
    if (at != uid)
        return;
    Loop loop;
    for (const QString& member : qAsConst(path)) {
        loop.parents.insert(member, m_parentOf.value(member));
        // This row's own category has its place from the rows.
        if (!m_setByRows.contains(member))
            loop.ownPlaces.insert(member);
    }
    m_loops << loop;
}

QMap<QString, QString> ZCategoryLoopWatch::movedOut(const QString& rootId, const QString& rootName,
                                                    QString* home) const
{
    QMap<QString, QString> out;
    for (const Loop& loop : m_loops) {
        for (auto it = loop.parents.cbegin(); it != loop.parents.cend(); ++it) {
            const auto now = m_parentOf.constFind(it.key());
            // Moved out of the loop by a later row, from a place of this
            // copy's; one deleted is gone, not moved.
            if (now == m_parentOf.constEnd() || now.value() == it.value() || !loop.ownPlaces.contains(it.key()))
                continue;
            if (home && out.isEmpty())
                *home = now.value() == rootId ? rootName : nameOf(now.value());
            out.insert(it.key(), nameOf(it.key()));
        }
    }
    return out;
}

QString ZCategoryLoopWatch::nameOf(const QString& uid) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT name FROM category WHERE uid = :uid"));
    query.bindValue(QStringLiteral(":uid"), uid);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}
