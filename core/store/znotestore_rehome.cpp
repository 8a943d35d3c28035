// Notes and categories whose category another copy deleted: after the rows
// of two copies met, a note filed (or a category made) on one copy in a
// category the other deleted names a parent that is gone, and would show in
// no category of the tree. They go where a note restored from the trash
// goes whose category is gone: the store's default category, else its root.
//
// Categories whose parents lead round in a loop: one copy moved a category
// under another while a second copy, not synced since, moved that one
// (or one below it) under the first. No parent of theirs reaches the root,
// and they would show nowhere either. Of each loop the category with the
// least uid goes home as an orphan does: a rule of the rows alone, so
// whichever copy meets the loop, and whichever move it took first, the
// loop is broken alike.
//
// The copy that finds them moves them with journalled statements, so the
// other copy replays the moves with its rows and both end equal.
#include "znotestore.h"

#include "zcategoryrows.h"
#include "zlog.h"
#include "znotestorediff.h"
#include "znotestoretransaction.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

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

// Of each loop in the category rows, the category with the least uid. A
// walk up from each row ends at the root, at a parent that is no row, at a
// row an earlier walk settled, or back on its own path: a loop. Every row
// is walked once, however the rows are laid.
QStringList loopBreakers(QSqlDatabase& db, const QString& rootId, bool* ok)
{
    QHash<QString, QString> parentOf;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT uid, parentUid FROM category"))) {
        ZLOG_ERROR() << "reading the category rows failed:" << query.lastError().text();
        *ok = false;
        return QStringList();
    }
    while (query.next())
        parentOf.insert(query.value(0).toString(), query.value(1).toString());
    query.finish();

    QStringList starts = parentOf.keys();
    starts.sort();
    QSet<QString> settled;
    QStringList breakers;
    for (const QString& start : qAsConst(starts)) {
        QHash<QString, int> onPath;
        QStringList path;
        QString uid = start;
        while (uid != rootId && parentOf.contains(uid) && !settled.contains(uid) && !onPath.contains(uid)) {
            onPath.insert(uid, path.size());
            path << uid;
            uid = parentOf.value(uid);
        }
        if (onPath.contains(uid)) {
            const QStringList loop = path.mid(onPath.value(uid));
            breakers << *std::min_element(loop.begin(), loop.end());
        }
        for (const QString& walked : qAsConst(path))
            settled.insert(walked);
    }
    breakers.sort();
    return breakers;
}

QString categoryName(QSqlDatabase& db, const QString& uid)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM category WHERE uid = :uid"));
    query.bindValue(QStringLiteral(":uid"), uid);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

} // namespace

bool ZNoteStore::rehomeOrphans(ZNoteStoreDiff* diff)
{
    // The rows are read, not the loaded objects: these still show the store
    // as it was before the rows that orphaned anything came in.
    const QString rootId = settingRow(m_db, "root_id");
    if (rootId.isEmpty())
        return true;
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
    const QStringList looped = ok ? loopBreakers(m_db, rootId, &ok) : QStringList();
    if (!ok)
        return false;
    if (categories.isEmpty() && notes.isEmpty() && looped.isEmpty())
        return true;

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
    QStringList loopedNames;
    for (const QString& uid : looped)
        loopedNames << categoryName(m_db, uid);
    if (!moveEach(m_db,
                  QStringLiteral("UPDATE category SET parentUid = :home, seq = "
                                 "(SELECT ifnull(max(seq), 0) + 1 FROM category WHERE parentUid = :top) WHERE uid = :uid"),
                  home, categories + looped)
        || !moveEach(m_db,
                     QStringLiteral("UPDATE note SET categoryId = :home, categoryseq = (SELECT ifnull(max(categoryseq), 0) "
                                    "+ 1 FROM note WHERE categoryId = :top) WHERE uid = :uid"),
                     home, notes))
        return false;
    if (!notes.isEmpty() && home != rootId) {
        query.prepare(QStringLiteral("UPDATE category SET noteNum = (SELECT count(*) FROM note WHERE categoryId = :category "
                                     "AND noteflag != 1) WHERE uid = :home"));
        query.bindValue(QStringLiteral(":category"), home);
        query.bindValue(QStringLiteral(":home"), home);
        if (!query.exec()) {
            ZLOG_ERROR() << "note count of the category rows went to failed:" << home << query.lastError().text();
            return false;
        }
    }
    ZLOG_WARN() << "rows whose category is gone moved to:" << home << "categories" << categories.size() << "notes"
                << notes.size() << "categories out of a loop" << looped.size();
    diff->rehomed = categories.size() + notes.size();
    diff->unlooped = loopedNames;
    diff->rehomedTo = name.isEmpty() ? m_rootCategory->getName() : name;
    return true;
}

ZNoteStoreDiff* ZNoteStore::rehomeUnreachable()
{
    ZNoteStoreDiff* diff = new ZNoteStoreDiff;
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive() || !rehomeOrphans(diff) || !transaction.commit()) {
        ZLOG_ERROR() << "rows that reach no root not moved home:" << getStoreFileFullName();
        diff->rehomed = 0;
        diff->unlooped.clear();
        diff->failed = true;
        return diff;
    }
    if (diff->rehomed > 0 || !diff->unlooped.isEmpty()) {
        initCategoryList();
        refreshRetiredCategories();
        emit categoriesReloaded(this);
    }
    return diff;
}
