// Tags and tag groups: the store's tag list, tag rows, the parent-to-child
// links of the taggroup table and the store's branch of the process-wide
// tag tree.
#include "znotestore.h"

#include "znotecategory.h"
#include "znotetag.h"
#include "zpinyin.h"
#include "zstat.h"
#include "ztagitem.h"
#include "zuid.h"

#include <QMutexLocker>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Fills a tag object from the current row of a "SELECT * FROM tag" query.
void fillTag(ZNoteTag* tag, const QSqlQuery& query, ZNoteStore* store)
{
    const QSqlRecord record = query.record();
    tag->setUid(query.value(record.indexOf(QStringLiteral("uid"))).toString());
    tag->setName(query.value(record.indexOf(QStringLiteral("name"))).toString());
    tag->setDesc(query.value(record.indexOf(QStringLiteral("desc"))).toString());
    tag->setFlag(query.value(record.indexOf(QStringLiteral("flag"))).toInt());
    tag->setStyleValues(query.value(record.indexOf(QStringLiteral("style"))).toString());
    tag->setSeq(query.value(record.indexOf(QStringLiteral("seq"))).toInt());
    tag->setIcon(query.value(record.indexOf(QStringLiteral("icon"))).toString());
    tag->setNoteNum(query.value(record.indexOf(QStringLiteral("noteNum"))).toInt());
    tag->setScript(query.value(record.indexOf(QStringLiteral("script"))).toString());
    tag->setStore(store);
}

// Child uids of a tag, newest link first.
QStringList subTagIds(QSqlDatabase& db, const QString& startId)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT endUid FROM taggroup WHERE startUid =:startId order by seq  DESC"));
    query.bindValue(QStringLiteral(":startId"), startId);
    return ZNoteStore::firstColumn(query);
}

// The children of startId, then each child's own descendants. A tag already
// on the path from the start (a link that closes a cycle) is neither listed
// nor followed, so a cyclic group cannot make the walk endless; a tag reached
// along two separate paths is still listed once per path.
QStringList descendantIds(QSqlDatabase& db, const QString& startId, QSet<QString>& path)
{
    QStringList children;
    const QStringList all = subTagIds(db, startId);
    for (const QString& id : all) {
        if (!path.contains(id))
            children << id;
    }
    QStringList result = children;
    for (const QString& id : qAsConst(children)) {
        path.insert(id);
        result << descendantIds(db, id, path);
        path.remove(id);
    }
    return result;
}

void removeStatEntries(QList<ZStat*>& list, const QString& uid)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) && list.at(i)->getUid() == uid)
            list.removeAt(i);
    }
}

} // namespace

void ZNoteStore::initTagList()
{
    // Tags of the previous load stay alive while views may show them.
    for (ZNoteTag* tag : qAsConst(m_tagList)) {
        if (tag != m_rootTag)
            m_retired.append(tag);
    }
    m_tagList.clear();
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT * FROM tag")))
        return;
    while (query.next()) {
        ZNoteTag* tag = new ZNoteTag;
        fillTag(tag, query, this);
        m_tagList.append(tag);
    }
}

void ZNoteStore::refreshRetiredTags()
{
    QHash<QString, ZNoteTag*> current;
    for (ZNoteTag* tag : qAsConst(m_tagList))
        current.insert(tag->getUid(), tag);
    for (QObject* object : qAsConst(m_retired)) {
        ZNoteTag* old = qobject_cast<ZNoteTag*>(object);
        if (!old)
            continue;
        ZNoteTag* now = current.value(old->getUid());
        if (!now || now == old)
            continue;
        old->setName(now->getName());
        old->setDesc(now->getDesc());
        old->setFlag(now->getFlag());
        // An empty text would keep the old style: an empty map clears it.
        const QString style = now->getStyleValues();
        old->setStyleValues(style.isEmpty() ? QStringLiteral("{}") : style);
        old->setSeq(now->getSeq());
        old->setIcon(now->getIconDirect());
        old->setNoteNum(now->getNoteNum());
        old->setScript(now->getScript());
    }
}

bool ZNoteStore::initTagTree()
{
    getSuperCategory()->addChild(m_rootCategory, -1);
    m_rootTagItem = getSuperTag()->addChild(m_rootTag, -1);
    const QList<ZNoteTag*> tops = fetchTopTags();
    for (ZNoteTag* tag : tops)
        m_rootTagItem->addChild(tag, 0);
    return true;
}

ZNoteTag* ZNoteStore::loadTag(const QString& id)
{
    for (ZNoteTag* tag : qAsConst(m_tagList)) {
        if (tag->getUid() == id)
            return tag;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM tag WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return nullptr;
    ZNoteTag* tag = new ZNoteTag;
    fillTag(tag, query, this);
    tag->setUid(id);
    m_tagList.append(tag);
    return tag;
}

bool ZNoteStore::insertTag(ZNoteTag* tag)
{
    if (!tag)
        return false;
    QMutexLocker locker(&m_mutex);

    int seq = 1;
    QSqlQuery query(m_db);
    const bool bulk = isBulk();
    if (bulk && m_bulkTagSeq > 0)
        seq = m_bulkTagSeq + 1;
    else if (query.exec(QStringLiteral("SELECT max(seq) FROM tag ")) && query.next())
        seq = query.value(0).toInt() + 1;

    tag->setUid(ZUid::create());
    query.prepare(QStringLiteral("insert into tag (uid,name,desc,seq,flag,style,nameabbr) "
                                 "values(:id, :name,:desc,:seq,:flag,:style,:nameabbr )"));
    query.bindValue(QStringLiteral(":id"), tag->getUid());
    query.bindValue(QStringLiteral(":name"), tag->getName());
    query.bindValue(QStringLiteral(":desc"), tag->getDesc());
    query.bindValue(QStringLiteral(":seq"), seq);
    query.bindValue(QStringLiteral(":flag"), tag->getFlag());
    query.bindValue(QStringLiteral(":style"), tag->getStyleValues());
    query.bindValue(QStringLiteral(":nameabbr"), getPinyin(tag->getName()));
    const bool ok = query.exec();
    if (ok && bulk)
        m_bulkTagSeq = seq;
    if (ok) {
        // A tag the store lists already stays one entry, under its new uid.
        if (!m_tagList.contains(tag))
            m_tagList.append(tag);
        emit tagAdded(this, tag);
    }
    return ok;
}

bool ZNoteStore::saveTag(ZNoteTag* tag)
{
    if (!tag)
        return false;
    if (tag->getUid().isEmpty())
        return insertTag(tag);

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM tag WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), tag->getUid());
    if (!query.exec() || !query.next())
        return insertTag(tag);
    query.finish();

    query.prepare(QStringLiteral("update tag set  name=:name,desc=:desc,flag=:flag,style=:style,icon=:icon,"
                                 "script=:script,nameabbr=:nameabbr WHERE uid = :id"));
    query.bindValue(QStringLiteral(":name"), tag->getName());
    query.bindValue(QStringLiteral(":desc"), tag->getDesc());
    query.bindValue(QStringLiteral(":flag"), tag->getFlag());
    query.bindValue(QStringLiteral(":style"), tag->getStyleValues());
    query.bindValue(QStringLiteral(":icon"), tag->getIconDirect());
    query.bindValue(QStringLiteral(":script"), tag->getScript());
    query.bindValue(QStringLiteral(":nameabbr"), getPinyin(tag->getName()));
    query.bindValue(QStringLiteral(":id"), tag->getUid());
    const bool ok = query.exec();
    if (ok) {
        // Saving approves no script: only the user applying one on the
        // property page does.
        emit tagChanged(this, tag);
    }
    return ok;
}

bool ZNoteStore::deleteTag(ZNoteTag* tag)
{
    if (!tag)
        return false;
    const QString uid = tag->getUid();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM tag WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    if (!query.exec())
        return false;

    m_tagList.removeOne(tag);
    emit tagDeleted(this, uid);

    query.prepare(QStringLiteral("DELETE FROM taggroup WHERE startUid =:startId"));
    query.bindValue(QStringLiteral(":startId"), uid);
    query.exec();
    query.prepare(QStringLiteral("DELETE FROM taggroup WHERE endUid =:endUid"));
    query.bindValue(QStringLiteral(":endUid"), uid);
    query.exec();

    if (m_statLists.size() > ZSTAT_RECENT_TAG) {
        removeStatEntries(m_statLists[ZSTAT_TAG], uid);
        removeStatEntries(m_statLists[ZSTAT_RECENT_TAG], uid);
    }
    return true;
}

bool ZNoteStore::deleteTag(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    ZNoteTag* tag = loadTag(id);
    if (!tag)
        return true;
    return deleteTag(tag);
}

QList<ZNoteTag*> ZNoteStore::fetchTagList()
{
    return m_tagList;
}

bool ZNoteStore::addSubTag(const QString& startId, const QString& endId, int flag)
{
    int seq = 1;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT max(seq) FROM taggroup  WHERE startUid= :startId"));
    query.bindValue(QStringLiteral(":startId"), startId);
    if (query.exec() && query.next())
        seq = query.value(0).toInt() + 1;
    query.finish();

    query.prepare(QStringLiteral("insert into taggroup(startUid,endUid,flag,seq) values(:startId, :endId,:flag,:seq)"));
    query.bindValue(QStringLiteral(":startId"), startId);
    query.bindValue(QStringLiteral(":endId"), endId);
    query.bindValue(QStringLiteral(":flag"), flag);
    query.bindValue(QStringLiteral(":seq"), seq);
    return query.exec();
}

bool ZNoteStore::deleteSubTag(const QString& startId, const QString& endId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM taggroup WHERE startUid = :startId and endUid= :endId"));
    query.bindValue(QStringLiteral(":startId"), startId);
    query.bindValue(QStringLiteral(":endId"), endId);
    const bool ok = query.exec();
    if (ok)
        emit relationDeleted(startId, endId);
    return ok;
}

QList<ZNoteTag*> ZNoteStore::fetchSubTags(const QString& startId)
{
    QList<ZNoteTag*> result;
    const QStringList ids = subTagIds(m_db, startId);
    for (const QString& id : ids) {
        if (ZNoteTag* tag = loadTag(id))
            result.append(tag);
    }
    return result;
}

QStringList ZNoteStore::fetchDescendantTagList(const QString& startId)
{
    QSet<QString> path;
    path.insert(startId);
    return descendantIds(m_db, startId, path);
}

QList<ZNoteTag*> ZNoteStore::fetchTopTags()
{
    QList<ZNoteTag*> result;
    // A top-level tag is the child of no link from another tag; the
    // subquery keeps the child uids out of the statement text. A link whose
    // parent is no tag of the store (stores made from an older personal
    // template link their tags to the root id) leaves its child on top.
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("select uid from tag where uid not  in ( select distinct endUid from taggroup "
                                 "where startUid in ( select uid from tag ) )"
                                 "ORDER by seq DESC"));
    const QStringList ids = firstColumn(query);
    query.finish();
    for (const QString& id : qAsConst(ids)) {
        if (ZNoteTag* tag = loadTag(id))
            result.append(tag);
    }
    return result;
}

bool ZNoteStore::moveSubTagBefore(ZNoteTag*, ZNoteTag*, ZNoteTag*)
{
    return true;
}

bool ZNoteStore::moveSubTagAfter(ZNoteTag*, ZNoteTag*, ZNoteTag*)
{
    return true;
}
