// Change journal: moving the history table into a numbered patch database
// for check-in, and replaying a patch of another copy of the store.
//
// A patch is outside input. Its journal texts are never executed: each row
// is parsed (ZJournalTextParser) as the literal lists the triggers write
// (SQLite quote() values), its table and column names are checked against
// this store's own tables, and the statement is rebuilt from those names
// with bound values.
//
// An update row carries the row's old values beside its new ones: replayed
// over rows another copy changed, it changes only the columns its own copy
// changed, so that changes two copies made to different columns of one row
// both stay.
// Columns this copy changed itself and has not published yet stay as they
// are here: this copy publishes after the patch's, and its value is the one
// every copy ends with.
#include "znotestore.h"

#include "zcategoryloopwatch.h"
#include "zjournaltextparser.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "zstoppoint.h"
#include "zstylemap.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotestorecstorage.h"
#include "znotestorediff.h"
#include "znotestoretransaction.h"
#include "znotetag.h"
#include "zuid.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

const char kScriptSeparator[] = ";@$";

// The tables the triggers journal; nothing else is replayed.
const QStringList& journalledTables()
{
    static const QStringList tables = {
        QStringLiteral("category"), QStringLiteral("tag"), QStringLiteral("note"),
        QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata"),
        QStringLiteral("extdata")};
    return tables;
}

// Link tables whose integer uids are given out by each copy on its own: a
// row is named by its (startUid, endUid) pair there.
bool isPairTable(const QString& table)
{
    return table == QLatin1String("taggroup") || table == QLatin1String("relation")
           || table == QLatin1String("metadata");
}

using JournalValues = ZJournalTextParser::Values;

// One row of a patch's journal.
struct JournalRow
{
    qlonglong id = 0;
    QString table;
    int type = 0;
    QString uuid;
    QString left;
    QString right;
};

// Column names of the store's own tables, read once per replay.
class TableColumns
{
public:
    explicit TableColumns(const QSqlDatabase& db) : m_db(db) {}

    QStringList of(const QString& table)
    {
        auto it = m_columns.constFind(table);
        if (it != m_columns.constEnd())
            return it.value();
        QStringList names;
        // The table name was checked against the journalled tables.
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("PRAGMA main.table_info(%1)").arg(table))) {
            const int nameColumn = query.record().indexOf(QStringLiteral("name"));
            while (query.next())
                names << query.value(nameColumn).toString();
        }
        m_columns.insert(table, names);
        return names;
    }

private:
    QSqlDatabase m_db;
    QHash<QString, QStringList> m_columns;
};

// Replaces each parsed column by the table's own spelling of it; false for a
// name the table does not have or a name given twice.
bool resolveColumns(JournalValues& values, const QStringList& tableColumns, QString& reason)
{
    QSet<QString> seen;
    for (QString& column : values.columns) {
        QString known;
        for (const QString& name : tableColumns) {
            if (name.compare(column, Qt::CaseInsensitive) == 0) {
                known = name;
                break;
            }
        }
        if (known.isEmpty()) {
            reason = QStringLiteral("unknown column ") + column;
            return false;
        }
        if (seen.contains(known)) {
            reason = QStringLiteral("column given twice ") + column;
            return false;
        }
        seen.insert(known);
        column = known;
    }
    return true;
}

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The (startUid, endUid) pair named by a link row's old values.
bool pairOf(const JournalValues& values, QVariant& start, QVariant& end)
{
    const int s = values.indexOf(QStringLiteral("startUid"));
    const int e = values.indexOf(QStringLiteral("endUid"));
    if (s < 0 || e < 0 || values.values.at(s).isNull() || values.values.at(e).isNull())
        return false;
    start = values.values.at(s);
    end = values.values.at(e);
    return true;
}

// Columns holding the uid of a note, category, tag or attachment record.
bool isUidColumn(const QString& column)
{
    return column.endsWith(QLatin1String("uid"), Qt::CaseInsensitive)
           || column.compare(QLatin1String("categoryId"), Qt::CaseInsensitive) == 0;
}

// Uids name files of the store (note archives, thumbnails, attachments):
// every uid a row names or writes must be a plain file name. Empty values
// are left to the table (a top-level category has no parent).
bool uidsArePlain(const JournalRow& row, const JournalValues& values, QString& reason)
{
    if (!ZUid::isFileName(row.uuid)) {
        reason = QStringLiteral("uid is not a plain name");
        return false;
    }
    for (int i = 0; i < values.columns.size(); ++i) {
        if (!isUidColumn(values.columns.at(i)))
            continue;
        const QString value = values.values.at(i).toString();
        if (!value.isEmpty() && !ZUid::isFileName(value)) {
            reason = QStringLiteral("uid is not a plain name in ") + values.columns.at(i);
            return false;
        }
    }
    return true;
}

// Two journal values are the same value: both NULL, or of one kind and equal.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.userType() == b.userType() && a == b;
}

// The columns (in lower case) whose new value differs from the old one, or
// that the old values do not name.
QSet<QString> changedColumns(const JournalValues& before, const JournalValues& after)
{
    QSet<QString> changed;
    for (int i = 0; i < after.columns.size(); ++i) {
        const int old = before.indexOf(after.columns.at(i));
        if (old < 0 || !sameValue(before.values.at(old), after.values.at(i)))
            changed.insert(after.columns.at(i).toLower());
    }
    return changed;
}

// The row an update names on every copy: its uid, or for a link table the
// (startUid, endUid) pair of its old values. Empty when there is none.
QString rowIdentity(const QString& table, const QString& uuid, const JournalValues& old)
{
    if (!isPairTable(table))
        return table + QLatin1Char('\n') + uuid;
    QVariant start;
    QVariant end;
    if (!pairOf(old, start, end))
        return QString();
    return table + QLatin1Char('\n') + start.toString() + QLatin1Char('\n') + end.toString();
}

// Tables whose style column holds a style map: a change of it is a change
// of the keys it sets, changes or drops.
bool hasStyleMap(const QString& table)
{
    return table == QLatin1String("note") || table == QLatin1String("category") || table == QLatin1String("tag");
}

// The style map a journal value holds: true for NULL, empty text or a JSON
// object (map then holds it), false for anything else.
bool styleMapOf(const QVariant& value, QVariantMap& map)
{
    map.clear();
    if (!value.isValid() || value.isNull())
        return true;
    const QString text = value.toString();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(text, ok);
    if (!ok || parsed.type() != QVariant::Map)
        return false;
    map = parsed.toMap();
    return true;
}

// The keys one map sets, changes or drops against the other.
QSet<QString> changedKeys(const QVariantMap& before, const QVariantMap& after)
{
    QSet<QString> keys;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            keys.insert(it.key());
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (!before.contains(it.key()))
            keys.insert(it.key());
    }
    return keys;
}

// The value of a column in parsed journal values; invalid when not named.
QVariant valueOf(const JournalValues& values, const QString& column)
{
    const int i = values.indexOf(column);
    return i < 0 ? QVariant() : values.values.at(i);
}

// This copy's own journal, not published yet: per row the columns it
// changed, per style map the keys it changed (a style it changed into or
// from no map counts whole, as a column), and per link whether its last
// row of it puts the link in.
struct OwnChanges
{
    QHash<QString, QSet<QString>> columns;
    QHash<QString, QSet<QString>> styleKeys;
    QHash<QString, bool> links;
};

OwnChanges readOwnChanges(const QSqlDatabase& db)
{
    OwnChanges own;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT tablename, uuid, [left], [right], type FROM main.history WHERE type IN (1, 2, 3) ORDER BY id"))) {
        ZLOG_WARN() << "own journal unreadable for replay:" << query.lastError().text();
        return own;
    }
    while (query.next()) {
        const QString table = query.value(0).toString();
        const int type = query.value(4).toInt();
        if (type != 2) {
            // Links put in or taken out here.
            if (!isPairTable(table))
                continue;
            JournalValues values;
            if (!ZJournalTextParser(query.value(type == 1 ? 3 : 2).toString()).parseValuesForm(values))
                continue;
            const QString identity = rowIdentity(table, QString(), values);
            if (!identity.isEmpty())
                own.links.insert(identity, type == 1);
            continue;
        }
        JournalValues before;
        JournalValues after;
        if (!ZJournalTextParser(query.value(2).toString()).parseAssignmentForm(before)
            || !ZJournalTextParser(query.value(3).toString()).parseAssignmentForm(after))
            continue;
        const QString identity = rowIdentity(table, query.value(1).toString(), before);
        if (identity.isEmpty())
            continue;
        const QSet<QString> changed = changedColumns(before, after);
        QSet<QString>& columns = own.columns[identity];
        for (const QString& column : changed) {
            QVariantMap oldStyle;
            QVariantMap newStyle;
            if (column == QLatin1String("style") && hasStyleMap(table)
                && styleMapOf(valueOf(before, QStringLiteral("style")), oldStyle)
                && styleMapOf(valueOf(after, QStringLiteral("style")), newStyle))
                own.styleKeys[identity].unite(changedKeys(oldStyle, newStyle));
            else
                columns.insert(column);
        }
    }
    return own;
}

// The style a row of table has here after another copy's change of it from
// oldValue to newValue, key by key: each key that copy set, changed or
// dropped, less those this copy changed itself (ownKeys), over the row's
// style here. False when either value or the row's style is no style map,
// or the row cannot be read: the column is then judged whole. merged is
// left invalid when the row keeps its style.
bool mergedStyle(const QSqlDatabase& db, const QString& table, const QString& uid, const QVariant& oldValue,
                 const QVariant& newValue, const QSet<QString>& ownKeys, QVariant* merged)
{
    *merged = QVariant();
    QVariantMap before;
    QVariantMap after;
    if (!styleMapOf(oldValue, before) || !styleMapOf(newValue, after))
        return false;
    // The table name was checked against the journalled tables.
    QSqlQuery current(db);
    current.prepare(QStringLiteral("SELECT style FROM %1 WHERE uid=?").arg(table));
    current.addBindValue(uid);
    if (!current.exec() || !current.next())
        return false;
    const QVariant hereValue = current.value(0);
    QVariantMap here;
    if (!styleMapOf(hereValue, here))
        return false;
    QVariantMap result = here;
    for (const QString& key : changedKeys(before, after)) {
        if (ownKeys.contains(key))
            continue;
        if (after.contains(key))
            result.insert(key, after.value(key));
        else
            result.remove(key);
    }
    if (result == here)
        return true;
    *merged = result.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(ZStyleMap::toText(result));
    return true;
}

// Runs a replay statement with its values; false when it cannot be
// prepared. Rows of one kind share their statement text: each text is
// prepared once. Whether it succeeds is not checked (see replayRow).
bool runReplayStatement(const QSqlDatabase& db, QHash<QString, QSqlQuery>& statements, const QString& sql,
                        const QVariantList& bound, QString& reason)
{
    auto prepared = statements.find(sql);
    if (prepared == statements.end()) {
        QSqlQuery query(db);
        if (!query.prepare(sql)) {
            reason = QStringLiteral("statement refused");
            return false;
        }
        prepared = statements.insert(sql, query);
    }
    QSqlQuery& query = prepared.value();
    for (int i = 0; i < bound.size(); ++i)
        query.bindValue(i, bound.at(i));
    query.exec();
    return true;
}

// Builds and runs the statement of one journal row; with own, an update sets
// only the columns it changed, less those own names for its row. False when
// the row does not read as the triggers write it; such a row changes
// nothing. Whether the statement itself succeeds is not checked: a change
// that no longer fits this copy (a row already there or already gone) is
// passed over.
bool replayRow(const QSqlDatabase& db, TableColumns& columns, QHash<QString, QSqlQuery>& statements,
               const OwnChanges* own, const JournalRow& row, QString& reason)
{
    if (!journalledTables().contains(row.table)) {
        reason = QStringLiteral("table not journalled");
        return false;
    }
    const QStringList tableColumns = columns.of(row.table);
    const bool pairTable = isPairTable(row.table);

    QString sql;
    QVariantList bound;
    switch (row.type) {
    case 1: {
        JournalValues values;
        if (!ZJournalTextParser(row.right).parseValuesForm(values)) {
            reason = QStringLiteral("unreadable values");
            return false;
        }
        if (!resolveColumns(values, tableColumns, reason) || !uidsArePlain(row, values, reason))
            return false;
        QStringList names;
        QStringList marks;
        for (const QString& column : qAsConst(values.columns)) {
            names << quotedName(column);
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(row.table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        bound = values.values;
        QVariant start;
        QVariant end;
        if (pairTable && pairOf(values, start, end)) {
            // One row per link on every copy: a link put in here as well is
            // not put in twice. It takes the values of the copy that
            // published it later, unless this copy put it in and has not
            // sent it yet (its own values go out after these).
            if (!own || !own->links.value(rowIdentity(row.table, row.uuid, values))) {
                QStringList sets;
                QStringList differs;
                QVariantList taken = values.values;
                for (const QString& name : qAsConst(names)) {
                    sets << name + QStringLiteral("=?");
                    differs << name + QStringLiteral(" IS NOT ?");
                }
                taken << start << end << values.values;
                // Only a row that differs: an update leaves a journal row
                // where the replay is journalled.
                const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE startUid=? AND endUid=? AND (%3)")
                                           .arg(row.table, sets.join(QLatin1Char(',')),
                                                differs.join(QStringLiteral(" OR ")));
                if (!runReplayStatement(db, statements, update, taken, reason))
                    return false;
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS "
                                 "(SELECT 1 FROM %1 WHERE startUid=? AND endUid=?)")
                      .arg(row.table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            bound << start << end;
        }
        break;
    }
    case 2: {
        JournalValues values;
        if (!ZJournalTextParser(row.right).parseAssignmentForm(values)) {
            reason = QStringLiteral("unreadable assignments");
            return false;
        }
        if (!resolveColumns(values, tableColumns, reason) || !uidsArePlain(row, values, reason))
            return false;
        // A row sets the columns it changed (none changed here and not
        // sent, for another copy's row); one whose old values do not read,
        // or replayed whole, sets every column it names.
        JournalValues old;
        const bool oldRead = ZJournalTextParser(row.left).parseAssignmentForm(old);
        const bool onlyChanged = own && oldRead;
        const QSet<QString> changed = onlyChanged ? changedColumns(old, values) : QSet<QString>();
        const QString identity = onlyChanged ? rowIdentity(row.table, row.uuid, old) : QString();
        const QSet<QString> keptHere = onlyChanged ? own->columns.value(identity) : QSet<QString>();
        QStringList sets;
        for (int i = 0; i < values.columns.size(); ++i) {
            const QString column = values.columns.at(i).toLower();
            if (onlyChanged && !changed.contains(column))
                continue;
            // A style map changes key by key: the keys this row changed,
            // less those changed here and not sent.
            QVariant style;
            if (onlyChanged && column == QLatin1String("style") && hasStyleMap(row.table) && !keptHere.contains(column)
                && mergedStyle(db, row.table, row.uuid, valueOf(old, values.columns.at(i)), values.values.at(i),
                               own->styleKeys.value(identity), &style)) {
                if (style.isValid()) {
                    sets << quotedName(values.columns.at(i)) + QStringLiteral("=?");
                    bound << style;
                }
                continue;
            }
            // Judged whole, a style whose keys were changed here stays too.
            if (onlyChanged
                && (keptHere.contains(column)
                    || (column == QLatin1String("style") && own->styleKeys.contains(identity))))
                continue;
            sets << quotedName(values.columns.at(i)) + QStringLiteral("=?");
            bound << values.values.at(i);
        }
        if (sets.isEmpty())
            return true; // nothing of this row changes here
        if (pairTable) {
            QVariant start;
            QVariant end;
            if (!oldRead || !pairOf(old, start, end)) {
                reason = QStringLiteral("old values name no link");
                return false;
            }
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE startUid=? AND endUid=?")
                      .arg(row.table, sets.join(QLatin1Char(',')));
            bound << start << end;
        } else {
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE uid=?").arg(row.table, sets.join(QLatin1Char(',')));
            bound << row.uuid;
        }
        break;
    }
    case 3: {
        if (!uidsArePlain(row, JournalValues(), reason))
            return false;
        if (pairTable) {
            JournalValues old;
            QVariant start;
            QVariant end;
            if (!ZJournalTextParser(row.left).parseValuesForm(old) || !pairOf(old, start, end)) {
                reason = QStringLiteral("old values name no link");
                return false;
            }
            // A link put in here and not sent stays: one row of it is kept.
            if (own && own->links.value(rowIdentity(row.table, row.uuid, old))) {
                sql = QStringLiteral("DELETE FROM %1 WHERE startUid=? AND endUid=? AND uid NOT IN "
                                     "(SELECT min(uid) FROM %1 WHERE startUid=? AND endUid=?)")
                          .arg(row.table);
                bound << start << end << start << end;
            } else {
                sql = QStringLiteral("DELETE FROM %1 WHERE startUid=? AND endUid=?").arg(row.table);
                bound << start << end;
            }
        } else {
            sql = QStringLiteral("DELETE FROM %1 WHERE uid=?").arg(row.table);
            bound << row.uuid;
        }
        break;
    }
    default:
        return true; // other kinds carry no change
    }

    return runReplayStatement(db, statements, sql, bound, reason);
}

// Runs every statement of a trigger resource; failing statements (a trigger
// that exists already, one that is not there) are passed over.
void execTriggerResource(const QSqlDatabase& db, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    stream.setCodec("utf-8");
    const QString text = stream.readAll();
    file.close();
    for (const QString& part : text.split(QLatin1String(kScriptSeparator), Qt::SkipEmptyParts)) {
        if (part.isEmpty())
            continue;
        QSqlQuery query(db);
        query.exec(part);
    }
}

bool attachPatch(const QSqlDatabase& db, const QString& path, QSqlError& error)
{
    QSqlQuery detach(db);
    detach.exec(QStringLiteral("DETACH DATABASE 'patch'"));
    detach.finish();

    QSqlQuery attach(db);
    bool ok = attach.prepare(QStringLiteral("ATTACH DATABASE ? AS patch"));
    if (ok) {
        attach.addBindValue(path);
        ok = attach.exec();
    }
    error = attach.lastError();
    return ok && error.type() == QSqlError::NoError;
}

bool detachPatch(const QSqlDatabase& db, QSqlError& error)
{
    QSqlQuery detach(db);
    const bool ok = detach.exec(QStringLiteral("DETACH DATABASE 'patch'"));
    error = detach.lastError();
    return ok;
}

void vacuum(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("VACUUM main"));
}


// The changed notes in order of first appearance, each once.
class NoteList
{
public:
    void append(const QString& uid)
    {
        if (m_seen.contains(uid))
            return;
        if (!ZUid::isFileName(uid)) {
            ZLOG_WARN() << "patchHistory skips note uid:" << uid;
            return;
        }
        m_seen.insert(uid);
        m_list.append(uid);
    }
    QStringList list() const { return m_list; }

private:
    QSet<QString> m_seen;
    QStringList m_list;
};

} // namespace

bool ZNoteStore::clearJournal()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("DELETE FROM history")))
        return true;
    ZLOG_ERROR() << "journal not emptied:" << getStoreRootPath() << query.lastError().text();
    return false;
}

qint64 ZNoteStore::lastJournalRow()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT max(id) FROM history")) && query.next())
        return query.value(0).toLongLong();
    ZLOG_ERROR() << "journal not read:" << getStoreRootPath() << query.lastError().text();
    return -1;
}

QByteArray ZNoteStore::journalDigest(qint64 row)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT id, tablename, uuid, type, [left], [right] FROM history WHERE id<=? ORDER BY id"));
    query.addBindValue(row);
    if (!query.exec()) {
        ZLOG_ERROR() << "journal not read:" << getStoreRootPath() << query.lastError().text();
        return QByteArray();
    }
    QCryptographicHash digest(QCryptographicHash::Sha1);
    while (query.next()) {
        for (int column = 0; column < 6; ++column) {
            const QByteArray value = query.value(column).toString().toUtf8();
            digest.addData(QByteArray::number(value.size()) + ':' + value);
        }
    }
    if (query.lastError().type() != QSqlError::NoError)
        return QByteArray();
    return digest.result();
}

bool ZNoteStore::clearJournalThrough(qint64 row)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM history WHERE id<=?"));
    query.addBindValue(row);
    if (query.exec())
        return true;
    ZLOG_ERROR() << "journal rows not removed:" << getStoreRootPath() << query.lastError().text();
    return false;
}

bool ZNoteStore::adoptRootId(const QString& uid)
{
    const QString oldId = m_rootCategory->getUid();
    if (!beginWrite())
        return false;
    const bool made = (uid.isEmpty() || setSetting(QStringLiteral("root_id"), uid)) && clearJournal();
    if (endWrite(made) && made)
        return true;
    // Rolled back: what is loaded follows the rows again.
    if (!uid.isEmpty() && m_rootCategory->getUid() == uid) {
        for (ZNoteCategory* category : qAsConst(m_categoryList)) {
            if (category != m_rootCategory && category->getParentUid() == uid)
                category->setParentUid(oldId);
        }
        m_rootCategory->setUid(oldId);
        m_rootTag->setUid(oldId);
        m_settings.insert(QStringLiteral("root_id"), oldId);
    }
    ZLOG_ERROR() << "root id not taken:" << getStoreRootPath();
    return false;
}

QString ZNoteStore::dumpHistory(int lastVer)
{
    const uint last = static_cast<uint>(lastVer);
    uint cur = getSetting(QStringLiteral("store_ver")).toUInt();
    if (cur == 0)
        cur = 1;

    {
        QSqlQuery count(m_db);
        if (count.exec(QStringLiteral("select count(*) from history")) && count.next()) {
            const int rows = count.value(QStringLiteral("count(*)")).toString().toInt();
            count.finish();
            if (rows < 1) {
                if (cur < last) {
                    QSqlQuery update(m_db);
                    update.prepare(QStringLiteral("update setting set  value=:value where key='store_ver'"));
                    update.bindValue(QStringLiteral(":value"), last);
                    update.exec();
                }
                vacuum(m_db);
                return QString();
            }
        }
    }

    const uint next = qMax(cur, last) + 1;
    const QString path = getStoreRootPath() + QStringLiteral("/cache/%1.%2").arg(cur).arg(next);
    // SQLite makes the patch where its name leads: a link standing there
    // (one that leads nowhere too) goes, and what it leads to stays. The
    // patch's own journal is made beside it.
    for (const QString& name : {path, path + QStringLiteral("-journal")}) {
        if (QFile::exists(name) || QFileInfo(name).isSymLink())
            QFile::remove(name);
    }

    QElapsedTimer timer;
    timer.start();

    // A dump that fails part-way leaves the journal and the version as they
    // were and no patch file; the path of the missing file tells the caller.
    auto abandon = [&]() {
        QSqlError error;
        detachPatch(m_db, error);
        QFile::remove(path);
        return path;
    };

    QSqlError error;
    if (!attachPatch(m_db, path, error)) {
        ZLOG_ERROR() << "ATTACH  failed:" << path;
        ZLOG_ERROR() << int(error.type()) << " " << error.text();
        return abandon();
    }
    if (!m_db.transaction()) {
        ZLOG_ERROR() << "dumpHistory transaction failed:" << m_db.lastError().text();
        return abandon();
    }

    const QString oldVer = m_settings.value(QStringLiteral("store_ver"));
    const bool hadVer = m_settings.contains(QStringLiteral("store_ver"));
    auto rollback = [&]() {
        m_db.rollback();
        if (hadVer)
            m_settings.insert(QStringLiteral("store_ver"), oldVer);
        else
            m_settings.remove(QStringLiteral("store_ver"));
        return abandon();
    };

    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("create table patch.history as select * from history"))) {
            ZLOG_WARN() << int(query.lastError().type()) << query.lastError().text();
            query.finish();
            return rollback();
        }
        if (!query.exec(QStringLiteral("create table patch.setting as select * from setting"))) {
            ZLOG_WARN() << int(query.lastError().type()) << query.lastError().text();
            query.finish();
            return rollback();
        }
        QString dirty = QStringLiteral("");
        if (m_cloudStorage) {
            for (const QString& uid : m_cloudStorage->dirtyNoteList())
                dirty += uid + QLatin1Char(',');
        }
        query.prepare(QStringLiteral("insert into patch.setting (key,value)  values('dirtyNoteList',:value)"));
        query.bindValue(QStringLiteral(":value"), dirty);
        if (!query.exec()) {
            ZLOG_WARN() << int(query.lastError().type()) << query.lastError().text();
            query.finish();
            return rollback();
        }
        query.finish();

        query.prepare(QStringLiteral("update patch.setting set  value=:value where key='store_ver'"));
        query.bindValue(QStringLiteral(":value"), next);
        if (!query.exec()) {
            ZLOG_WARN() << int(query.lastError().type()) << query.lastError().text();
            query.finish();
            return rollback();
        }
        query.finish();
    }
    // The patch is committed whole before the journal lets its rows go: a
    // commit that spans the store (write-ahead logged) and the patch is not
    // atomic across the two files, so each goes in a commit of its own.
    if (!m_db.commit()) {
        ZLOG_ERROR() << "dumpHistory commit failed:" << m_db.lastError().text();
        return rollback();
    }
    ZStopPoint::reach("dump-written");
    if (!m_db.transaction()) {
        ZLOG_ERROR() << "dumpHistory transaction failed:" << m_db.lastError().text();
        return abandon();
    }
    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("delete from history"))) {
            ZLOG_DEBUG() << int(query.lastError().type()) << query.lastError().text();
            query.finish();
            return rollback();
        }
        query.finish();
        if (!setSetting(QStringLiteral("store_ver"), QStringLiteral("%1").arg(next)))
            return rollback();
    }
    if (!m_db.commit()) {
        ZLOG_ERROR() << "dumpHistory commit failed:" << m_db.lastError().text();
        return rollback();
    }

    for (int attempt = 0; attempt < 3; ++attempt) {
        if (detachPatch(m_db, error))
            break;
        ZLOG_WARN() << "DETACH  failed:" << path;
        ZLOG_WARN() << int(error.type()) << error.text();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }

    vacuum(m_db);
    ZLOG_INFO() << "dumpHistory time:" << timer.elapsed();
    return path;
}

int ZNoteStore::exportHistory(const QString& path)
{
    int rows = -1;
    {
        QSqlQuery count(m_db);
        if (count.exec(QStringLiteral("select count(*) from history")) && count.next())
            rows = count.value(0).toInt();
    }
    if (rows <= 0)
        return rows;
    QFile::remove(path);

    QSqlError error;
    auto fail = [&](const QString& what) {
        ZLOG_ERROR() << "exportHistory failed:" << what << path;
        QSqlError detachError;
        detachPatch(m_db, detachError);
        QFile::remove(path);
        return -1;
    };
    if (!attachPatch(m_db, path, error))
        return fail(error.text());
    ZStopPoint::reach("unsent-journal-writing");
    {
        QSqlQuery query(m_db);
        for (const char* sql : {"create table patch.history as select * from history",
                                "create table patch.setting as select * from setting"}) {
            if (!query.exec(QLatin1String(sql))) {
                const QString text = query.lastError().text();
                query.finish();
                return fail(text);
            }
        }
    }
    if (!detachPatch(m_db, error))
        return fail(error.text());
    return rows;
}

bool ZNoteStore::journalHolds(const QString& patchPath)
{
    QSqlError error;
    if (!attachPatch(m_db, patchPath, error)) {
        ZLOG_WARN() << "kept journal not read:" << patchPath << error.text();
        return false;
    }
    bool holds = false;
    {
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("SELECT count(*), count(m.id) FROM patch.history p LEFT JOIN main.history m "
                                      "ON m.id = p.id AND m.tablename IS p.tablename AND m.uuid IS p.uuid "
                                      "AND m.type IS p.type AND m.[left] IS p.[left] AND m.[right] IS p.[right]"))
            && query.next())
            holds = query.value(0).toLongLong() > 0 && query.value(0).toLongLong() == query.value(1).toLongLong();
        else
            ZLOG_WARN() << "kept journal not read:" << patchPath << query.lastError().text();
    }
    detachPatch(m_db, error);
    return holds;
}

bool ZNoteStore::restoreHistory(const QString& patchPath, const QString& storeVer)
{
    if (patchPath.isEmpty() || !QFile::exists(patchPath))
        return false;
    QSqlError error;
    if (!attachPatch(m_db, patchPath, error)) {
        ZLOG_ERROR() << "restoreHistory cannot read patch:" << patchPath << error.text();
        return false;
    }
    bool ok = m_db.transaction();
    if (ok) {
        // The rows keep their order; those journalled since follow them.
        QSqlQuery query(m_db);
        for (const char* sql :
             {"CREATE TEMP TABLE restore_later AS SELECT tablename,uuid,type,[left],[right] FROM main.history ORDER BY id",
              "DELETE FROM main.history",
              "INSERT INTO main.history (tablename,uuid,type,[left],[right]) "
              "SELECT tablename,uuid,type,[left],[right] FROM patch.history ORDER BY id",
              "INSERT INTO main.history (tablename,uuid,type,[left],[right]) "
              "SELECT tablename,uuid,type,[left],[right] FROM temp.restore_later ORDER BY rowid",
              "DROP TABLE temp.restore_later"}) {
            if (!query.exec(QLatin1String(sql))) {
                ZLOG_ERROR() << "restoreHistory failed:" << query.lastError().text() << patchPath;
                ok = false;
                break;
            }
        }
        query.finish();
        // The version goes back with the rows: a store never holds them
        // both in its journal and in the version that numbered them.
        const QString oldVer = m_settings.value(QStringLiteral("store_ver"));
        const bool hadVer = m_settings.contains(QStringLiteral("store_ver"));
        if (ok && !storeVer.isEmpty())
            ok = setSetting(QStringLiteral("store_ver"), storeVer);
        if (ok)
            ok = m_db.commit();
        if (!ok) {
            if (hadVer)
                m_settings.insert(QStringLiteral("store_ver"), oldVer);
            else
                m_settings.remove(QStringLiteral("store_ver"));
            m_db.rollback();
            QSqlQuery drop(m_db);
            drop.exec(QStringLiteral("DROP TABLE IF EXISTS temp.restore_later"));
        }
    }
    detachPatch(m_db, error);
    if (ok)
        ZLOG_INFO() << "journal restored from:" << patchPath;
    return ok;
}

ZNoteStoreDiff* ZNoteStore::patchHistory(const QString& patchPath, bool rehome)
{
    return replayPatch(patchPath, true, true, rehome);
}

ZNoteStoreDiff* ZNoteStore::replayHistory(const QString& patchPath, bool onlyChanged)
{
    return replayPatch(patchPath, false, onlyChanged, onlyChanged);
}

ZNoteStoreDiff* ZNoteStore::replayPatch(const QString& patchPath, bool fromCloud, bool onlyChanged, bool rehome)
{
    ZNoteStoreDiff* diff = new ZNoteStoreDiff;
    if (patchPath.isEmpty() || !QFile::exists(patchPath))
        return diff;

    ZLOG_INFO() << (fromCloud ? "begin patchHistory :" : "begin replayHistory :") << patchPath;
    QElapsedTimer timer;
    timer.start();

    QSqlError error;
    if (!attachPatch(m_db, patchPath, error)) {
        ZLOG_ERROR() << "ATTACH  failed:" << patchPath;
        ZLOG_ERROR() << int(error.type()) << " " << error.text();
        diff->failed = true;
        return diff;
    }

    // Everything is read before the store changes, so that a patch that
    // cannot be read leaves the store as it was.
    QList<JournalRow> rows;
    QList<QPair<QString, QString>> settings;
    bool readable = true;
    {
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("select id,tablename,type,uuid,left,right from patch.history ORDER BY id ASC"))) {
            while (query.next()) {
                JournalRow row;
                row.id = query.value(0).toLongLong();
                row.table = query.value(1).toString();
                row.type = query.value(2).toInt();
                row.uuid = query.value(3).toString();
                row.left = query.value(4).toString();
                row.right = query.value(5).toString();
                rows << row;
            }
        }
        readable = query.lastError().type() == QSqlError::NoError;
        query.finish();
        if (readable && query.exec(QStringLiteral("select key,value from patch.setting"))) {
            while (query.next())
                settings << qMakePair(query.value(0).toString(), query.value(1).toString());
        }
        readable = readable && query.lastError().type() == QSqlError::NoError;
        query.finish();
    }
    auto fail = [&](const QString& what) {
        ZLOG_ERROR() << what << patchPath;
        QSqlError detachError;
        detachPatch(m_db, detachError);
        diff->failed = true;
        return diff;
    };
    if (!readable)
        return fail(QStringLiteral("patchHistory cannot read patch:"));
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return fail(QStringLiteral("patchHistory transaction failed:"));

    // A patch from another copy was journalled there and must not be
    // journalled a second time; the journal of this copy's own unsent
    // changes is replayed journalled, so that they are published again.
    if (fromCloud)
        execTriggerResource(m_db, QStringLiteral(":/delete_trigger.sql"));

    TableColumns columns(m_db);
    NoteList notes;
    ZCategoryLoopWatch loops;
    {
        // Another copy's patch meets this copy's unsent changes; this
        // copy's own journal is all its own.
        const OwnChanges own = fromCloud ? readOwnChanges(m_db) : OwnChanges();
        // Another copy's rows may close a loop with this copy's moves and
        // open it again (that copy broke it): this copy's move is undone.
        const bool watchLoops = fromCloud && loops.start(m_db);
        QHash<QString, QSqlQuery> statements;
        for (const JournalRow& row : qAsConst(rows)) {
            QString reason;
            if (!replayRow(m_db, columns, statements, onlyChanged ? &own : nullptr, row, reason))
                ZLOG_WARN() << "patchHistory skips journal row:" << row.id << row.table << reason;
            if (row.table == QLatin1String("note"))
                notes.append(row.uuid);
            else if (watchLoops && row.table == QLatin1String("category"))
                loops.rowReplayed(row.uuid);
        }
    }

    QString dirtyNotes;
    bool settingsStored = true;
    if (fromCloud) {
        QSqlQuery update(m_db);
        update.prepare(QStringLiteral("UPDATE setting SET value=:value where key=:key "));
        for (const auto& setting : qAsConst(settings)) {
            if (setting.first == QLatin1String("dirtyNoteList"))
                dirtyNotes = setting.second;
            update.bindValue(QStringLiteral(":value"), setting.second);
            update.bindValue(QStringLiteral(":key"), setting.first);
            if (!update.exec()) {
                ZLOG_ERROR() << "patchHistory setting update failed:" << setting.first << update.lastError().text();
                settingsStored = false;
            }
        }
    }

    if (fromCloud)
        execTriggerResource(m_db, QStringLiteral(":/create_trigger.sql"));

    if (!settingsStored) {
        transaction.rollback();
        return fail(QStringLiteral("patchHistory rolled back:"));
    }
    // One copy deleted a category while the other filed a note or made a
    // category in it, or the two moved categories into each other:
    // whichever rows came second, what reaches no root goes home,
    // journalled, in the same commit as the rows.
    if (rehome && !rehomeOrphans(diff)) {
        diff->rehomed = 0;
        diff->unlooped.clear();
        transaction.rollback();
        return fail(QStringLiteral("patchHistory rolled back:"));
    }
    for (const QString& uid : dirtyNotes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        notes.append(uid);
    // Their archives come down after the rows: they are listed as awaited
    // before the rows are in, so that a program ended at any step after
    // asks for them at its next start. Not listed, the rows stay out.
    QStringList listed;
    if (fromCloud) {
        for (const QString& uid : notes.list()) {
            if (!m_awaitedArchives.contains(uid))
                listed << uid;
        }
        awaitArchives(listed);
        if (!keepAwaitedArchives()) {
            endAwaiting(listed);
            diff->rehomed = 0;
            diff->unlooped.clear();
            transaction.rollback();
            return fail(QStringLiteral("patchHistory rolled back, its archives could not be listed:"));
        }
    }
    if (!transaction.commit()) {
        // The rows here still name the archives here.
        endAwaiting(listed);
        keepAwaitedArchives();
        diff->rehomed = 0;
        diff->unlooped.clear();
        return fail(QStringLiteral("patchHistory commit failed:"));
    }
    ZStopPoint::reach("patch-committed");
    diff->noteList = notes.list();
    if (fromCloud) {
        diff->movedOutOfLoop = loops.movedOut(m_settings.value(QStringLiteral("root_id")),
                                              m_rootCategory->getName(), &diff->movedOutTo);
        diff->movedCategories = loops.moved();
    }

    {
        QSqlQuery query(m_db);
        query.exec(QStringLiteral(
            "select uid from extdata where type = 6 and uid in ( select uuid from patch.history where tablename='extdata' )"));
        while (query.next()) {
            const QString uid = query.value(QStringLiteral("uid")).toString();
            if (!ZUid::isFileName(uid)) {
                ZLOG_WARN() << "attachList skips name:" << uid;
                continue;
            }
            if (!diff->attachList.contains(uid)) {
                diff->attachList.append(uid);
                ZLOG_INFO() << "attachList file: " << uid;
            }
        }
    }

    ZLOG_INFO() << "patchHistory time:" << timer.elapsed();
    if (!detachPatch(m_db, error)) {
        ZLOG_ERROR() << "DETACH  failed:" << patchPath;
        ZLOG_ERROR() << int(error.type()) << " " << error.text();
    }

    loadSetting();
    initCategoryList();
    initTagList();
    refreshRetiredCategories();
    refreshRetiredTags();
    for (const QString& uid : m_contentPool.keys()) {
        if (ZNoteContent* content = m_contentPool.take(uid))
            content->deleteLater();
    }
    // Views may still hold the loaded notes: they stay alive until the store
    // goes (as its children, so that any other release of them is safe too),
    // and later loads make fresh objects from the new rows.
    for (ZNote* note : qAsConst(m_noteMap)) {
        if (note && !note->parent())
            note->setParent(this);
    }
    m_noteMap.clear();

    vacuum(m_db);
    emit categoriesReloaded(this);
    return diff;
}
