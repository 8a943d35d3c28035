// Notes and categories whose category another copy deleted: after the rows
// of two copies met, a note filed (or a category made) on one copy in a
// category the other deleted names a parent that is gone, and would show in
// no category of the tree. They go where a note restored from the trash
// goes whose category is gone: the store's default category, else its root.
//
// The copy that finds them moves them with journalled statements, so the
// other copy replays the moves with its rows and both end equal.
#include "znotestore.h"

#include "zcategoryrows.h"
#include "zlog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

QString settingRow(const QSqlDatabase& db, const char* key)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT value FROM setting WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), QLatin1String(key));
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

QStringList column(QSqlQuery& query, bool* ok)
{
    QStringList values;
    if (!query.exec()) {
        ZLOG_ERROR() << "reading rows without a category failed:" << query.lastError().text();
        *ok = false;
        return values;
    }
    while (query.next())
        values << query.value(0).toString();
    query.finish();
    return values;
}

// Runs sql (an update naming :home, :top and :uid) for each of uids, with
// home for both :home and :top.
bool moveEach(QSqlDatabase& db, const QString& sql, const QString& home, const QStringList& uids)
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QString& uid : uids) {
        query.bindValue(QStringLiteral(":home"), home);
        query.bindValue(QStringLiteral(":top"), home);
        query.bindValue(QStringLiteral(":uid"), uid);
        if (!query.exec()) {
            ZLOG_ERROR() << "moving a row without a category failed:" << uid << query.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

int ZNoteStore::rehomeOrphans(QString* homeName)
{
    // The rows are read, not the loaded objects: these still show the store
    // as it was before the rows that orphaned anything came in.
    const QString rootId = settingRow(m_db, "root_id");
    if (rootId.isEmpty())
        return 0;
    // A parent is gone when no category row and not the root has its uid.
    // Trashed notes keep theirs: restoring one brings it home.
    QSqlQuery query(m_db);
    bool ok = true;
    query.prepare(QStringLiteral("SELECT uid FROM category c WHERE ifnull(c.parentUid, '') != '' "
                                 "AND c.parentUid != :root "
                                 "AND NOT EXISTS (SELECT 1 FROM category p WHERE p.uid = c.parentUid) ORDER BY uid"));
    query.bindValue(QStringLiteral(":root"), rootId);
    const QStringList categories = column(query, &ok);
    query.prepare(QStringLiteral("SELECT uid FROM note n WHERE (ifnull(n.noteflag, 0) & 1) = 0 "
                                 "AND ifnull(n.categoryId, '') != '' AND n.categoryId != :root "
                                 "AND NOT EXISTS (SELECT 1 FROM category p WHERE p.uid = n.categoryId) ORDER BY uid"));
    query.bindValue(QStringLiteral(":root"), rootId);
    const QStringList notes = column(query, &ok);
    if (!ok)
        return -1;
    if (categories.isEmpty() && notes.isEmpty())
        return 0;

    // The default category when it is a plain category in the tree (not
    // one of those moved here, whose parent is gone), else the root.
    QString home = rootId;
    QString name = settingRow(m_db, "root_name");
    const QString defaultId = settingRow(m_db, "default_category_id");
    query.prepare(QStringLiteral("SELECT name FROM category WHERE uid = :uid AND ifnull(flag, 0) = 0"));
    query.bindValue(QStringLiteral(":uid"), defaultId);
    if (!defaultId.isEmpty() && query.exec() && query.next() && ZCategoryRows::isRowAtOrBelow(m_db, defaultId, rootId)) {
        home = defaultId;
        name = query.value(0).toString();
    }
    query.finish();

    // Each goes to the top of home's rows, as a restored note does.
    if (!moveEach(m_db,
                  QStringLiteral("UPDATE category SET parentUid = :home, seq = "
                                 "(SELECT ifnull(max(seq), 0) + 1 FROM category WHERE parentUid = :top) WHERE uid = :uid"),
                  home, categories)
        || !moveEach(m_db,
                     QStringLiteral("UPDATE note SET categoryId = :home, categoryseq = (SELECT ifnull(max(categoryseq), 0) "
                                    "+ 1 FROM note WHERE categoryId = :top) WHERE uid = :uid"),
                     home, notes))
        return -1;
    if (!notes.isEmpty() && home != rootId) {
        query.prepare(QStringLiteral("UPDATE category SET noteNum = (SELECT count(*) FROM note WHERE categoryId = :category "
                                     "AND noteflag != 1) WHERE uid = :home"));
        query.bindValue(QStringLiteral(":category"), home);
        query.bindValue(QStringLiteral(":home"), home);
        if (!query.exec()) {
            ZLOG_ERROR() << "note count of the category rows went to failed:" << home << query.lastError().text();
            return -1;
        }
    }
    ZLOG_WARN() << "rows whose category is gone moved to:" << home << "categories" << categories.size() << "notes"
                << notes.size();
    if (homeName)
        *homeName = name.isEmpty() ? m_rootCategory->getName() : name;
    return categories.size() + notes.size();
}
