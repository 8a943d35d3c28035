// Extension data of notes (links and attachments, rows of "extdata"), the
// store's free key-value user data, and handing attachment files to the
// cloud companion.
#include "znotestore.h"

#include "zextdata.h"
#include "znotestorecstorage.h"
#include "zuid.h"

#include <QMutexLocker>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Binds the five columns that the insert and the update have in common. The uid is left to the
// callers, and both statements must keep exactly these placeholder names. extData must not be
// null, which both callers check first.
void bindRecord(QSqlQuery& query, ZExtData* extData)
{
    query.bindValue(QStringLiteral(":name"), extData->getName());
    query.bindValue(QStringLiteral(":src"), extData->getSrc());
    query.bindValue(QStringLiteral(":dest"), extData->getDest());
    query.bindValue(QStringLiteral(":type"), extData->getType());
    query.bindValue(QStringLiteral(":style"), extData->getStyleDirect());
}

// A new record from the current row of a "SELECT * FROM extdata" query.
ZExtData* recordFromRow(const QSqlQuery& query, const QString& id, ZNoteStore* store)
{
    // The query must already stand on a row. Columns are found by name, so their order in the
    // table does not matter. The uid comes from the caller, whose WHERE clause matched it. The
    // object is made with new and given no parent here.
    const QSqlRecord record = query.record();
    ZExtData* extData = new ZExtData;
    extData->setUid(id);
    extData->setName(query.value(record.indexOf(QStringLiteral("name"))).toString());
    extData->setSrc(query.value(record.indexOf(QStringLiteral("src"))).toString());
    extData->setDest(query.value(record.indexOf(QStringLiteral("dest"))).toString());
    extData->setType(query.value(record.indexOf(QStringLiteral("type"))).toUInt());
    extData->setStyle(query.value(record.indexOf(QStringLiteral("style"))).toString());
    extData->setStore(store);
    return extData;
}

} // namespace

// Gives the record a fresh uid even if it had one, so a record whose row has gone comes back under
// a different uid. The uid is set before the statement runs and stays on the record if the insert
// fails. A later saveExtData then finds no row for it and inserts again.
bool ZNoteStore::insertExtData(ZExtData* extData)
{
    if (!extData)
        return false;
    QMutexLocker locker(&m_mutex);
    const QString uid = ZUid::create();
    extData->setUid(uid);

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "insert into extdata (uid,name,src,dest,type,style) values(:id, :name,:src,:dest,:type,:style )"));
    query.bindValue(QStringLiteral(":id"), uid);
    bindRecord(query, extData);
    const bool result = query.exec();
    query.finish();
    if (result)
        emit extDataAdded(this, uid);
    return result;
}

// Chooses between insert and update: a record without a uid, or with one that has no row, goes to
// insertExtData, which announces it as added. Only a row found here is updated and announced as
// changed.
bool ZNoteStore::saveExtData(ZExtData* extData)
{
    if (!extData)
        return false;
    const QString uid = extData->getUid();
    if (uid.isEmpty())
        return insertExtData(extData);

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM extdata WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    const bool exists = query.exec() && query.next();
    // Ends the lookup before the table is written and before the same query object is prepared
    // again.
    query.finish();
    if (!exists)
        return insertExtData(extData);

    query.prepare(QStringLiteral(
        "update extdata set  name=:name,src=:src,dest=:dest,type=:type,style=:style WHERE uid = :id"));
    bindRecord(query, extData);
    // bindRecord does not cover the uid, so the WHERE value is bound here.
    query.bindValue(QStringLiteral(":id"), uid);
    const bool result = query.exec();
    query.finish();
    if (result)
        emit extDataChanged(this, uid);
    return result;
}

// True means the statement ran, not that a row existed: deleting an unknown id also succeeds and
// emits extDataDeleted.
bool ZNoteStore::deleteExtData(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM extdata WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    const bool result = query.exec();
    query.finish();
    if (result)
        emit extDataDeleted(this, id);
    return result;
}

// Returns nullptr both for an unknown uid and for a failed query. Each successful call builds a
// new object, so two loads of one uid do not share later edits.
ZExtData* ZNoteStore::loadExtData(const QString& id)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM extdata WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return nullptr;
    return recordFromRow(query, id, this);
}

// An empty srcid and a type of 0 each mean "do not filter by this". For example, an empty srcid
// with type 6 takes the third branch and finds the rows of type 6 from every source, newest first.
QList<ZExtData*> ZNoteStore::queryExtDataBySrc(const QString& srcid, int type)
{
    QSqlQuery query(m_db);
    if (!srcid.isEmpty() && type != 0) {
        query.prepare(QStringLiteral(
            "SELECT uid FROM extdata WHERE src = :id and type= :type order by createtime  DESC"));
        query.bindValue(QStringLiteral(":id"), srcid);
        query.bindValue(QStringLiteral(":type"), type);
    } else if (!srcid.isEmpty()) {
        query.prepare(QStringLiteral("SELECT uid FROM extdata WHERE src = :id  order by createtime  DESC"));
        query.bindValue(QStringLiteral(":id"), srcid);
    } else if (type != 0) {
        query.prepare(QStringLiteral("SELECT uid FROM extdata WHERE type= :type order by createtime  DESC"));
        query.bindValue(QStringLiteral(":type"), type);
    } else {
        query.prepare(QStringLiteral("SELECT uid FROM extdata order by createtime  DESC"));
    }

    // The uids are gathered and the query finished before loadExtData runs a query of its own for
    // each. A uid that no longer loads is left out, so the result holds no null pointers.
    const QStringList uids = firstColumn(query);
    query.finish();

    QList<ZExtData*> result;
    for (const QString& uid : qAsConst(uids)) {
        if (ZExtData* extData = loadExtData(uid))
            result << extData;
    }
    return result;
}

// Unlike the search by src, destid is compared even when empty, so an empty one does not widen the
// search. Only type 0 lifts a filter, and no order is promised.
QList<ZExtData*> ZNoteStore::queryExtDataByDest(const QString& destid, int type)
{
    QSqlQuery query(m_db);
    if (type != 0) {
        query.prepare(QStringLiteral("SELECT uid FROM extdata WHERE dest = :id and type= :type"));
        query.bindValue(QStringLiteral(":type"), type);
    } else {
        query.prepare(QStringLiteral("SELECT uid FROM extdata WHERE dest = :id "));
    }
    query.bindValue(QStringLiteral(":id"), destid);

    const QStringList uids = firstColumn(query);
    query.finish();

    QList<ZExtData*> result;
    // One prepared select serves all uids: each pass binds the next uid, and finish() frees the
    // result but keeps the statement prepared.
    QSqlQuery row(m_db);
    row.prepare(QStringLiteral("SELECT * FROM extdata WHERE uid = :id"));
    for (const QString& uid : qAsConst(uids)) {
        row.bindValue(QStringLiteral(":id"), uid);
        if (row.exec() && row.next())
            result << recordFromRow(row, uid, this);
        row.finish();
    }
    return result;
}

// A missing key, a failed query and a stored empty text all give an empty string.
QString ZNoteStore::getUserData(const QString& key)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM userdata WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

bool ZNoteStore::setUserData(const QString& key, const QString& value)
{
    // Held from the lookup to the write, so that two calls for the same new key cannot both find
    // it missing and both insert it.
    QMutexLocker locker(&m_mutex);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM userdata WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    const bool exists = query.exec() && query.next();
    query.finish();

    if (exists)
        query.prepare(QStringLiteral("UPDATE userdata SET value=:value WHERE key =:key"));
    else
        query.prepare(QStringLiteral("INSERT INTO userdata (key,value) VALUES (:key,:value)"));
    // Both statements use the same two names, so one pair of binds fits either, although the
    // placeholders stand in a different order.
    query.bindValue(QStringLiteral(":key"), key);
    query.bindValue(QStringLiteral(":value"), value);
    const bool result = query.exec();
    query.finish();
    return result;
}

void ZNoteStore::delUserData(const QString& key)
{
    QMutexLocker locker(&m_mutex);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM userdata WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    query.exec();
}

// Without a cloud companion nothing is handed over and the result is 0. removeAttachFile keeps the
// same rule.
int ZNoteStore::addAttachFile(const QString& fileName)
{
    return m_cloudStorage ? m_cloudStorage->addAttachFile(fileName) : 0;
}

int ZNoteStore::removeAttachFile(const QString& fileName)
{
    return m_cloudStorage ? m_cloudStorage->removeAttachFile(fileName) : 0;
}
