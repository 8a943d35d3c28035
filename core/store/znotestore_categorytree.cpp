// Category tree of a store: the category list read from the table, the
// children of a node, the trash node under the root, the link copies that
// make up a virtual category, note counts, the default category and the
// membership rows of virtual categories.
#include "znotesession.h"
#include "znotestore.h"

#include "znotecategory.h"
#include "zlog.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

// Column positions of a category row, looked up once per statement.
struct CategoryColumns {
    explicit CategoryColumns(const QSqlRecord& record)
        : parentUid(record.indexOf(QStringLiteral("parentUid")))
        , name(record.indexOf(QStringLiteral("name")))
        , icon(record.indexOf(QStringLiteral("icon")))
        , desc(record.indexOf(QStringLiteral("desc")))
        , flag(record.indexOf(QStringLiteral("flag")))
        , style(record.indexOf(QStringLiteral("style")))
        , passwd(record.indexOf(QStringLiteral("passwd")))
        , noteNum(record.indexOf(QStringLiteral("noteNum")))
        , script(record.indexOf(QStringLiteral("script")))
    {
    }
    int parentUid, name, icon, desc, flag, style, passwd, noteNum, script;
};

// Copies the columns of a category row into an object. The uid is set by
// the caller; seq, userdata and nameabbr stay in the table.
void fillCategory(ZNoteCategory* category, const QSqlQuery& query, const CategoryColumns& c)
{
    category->setParentUid(query.value(c.parentUid).toString());
    category->setName(query.value(c.name).toString());
    category->setIcon(query.value(c.icon).toString());
    category->setDesc(query.value(c.desc).toString());
    category->setFlag(query.value(c.flag).toInt());
    category->setStyleValues(query.value(c.style).toString());
    category->setPasswd(query.value(c.passwd).toString());
    category->setNoteNum(query.value(c.noteNum).toInt());
    category->setScript(query.value(c.script).toString());
}

int countOf(QSqlQuery& query)
{
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

// One category row as a child of its parent.
struct ChildRow {
    int seq;
    qint64 rowid;
    QString uid;
};

// The children of every parent uid in the order the child query returns
// them: seq descending, then the newest row first.
QHash<QString, QStringList> childListsOf(QHash<QString, QList<ChildRow>>& childRows)
{
    QHash<QString, QStringList> lists;
    for (auto it = childRows.begin(); it != childRows.end(); ++it) {
        QList<ChildRow>& rows = it.value();
        std::stable_sort(rows.begin(), rows.end(), [](const ChildRow& a, const ChildRow& b) {
            return a.seq != b.seq ? a.seq > b.seq : a.rowid > b.rowid;
        });
        QStringList uids;
        uids.reserve(rows.size());
        for (const ChildRow& row : qAsConst(rows))
            uids << row.uid;
        lists.insert(it.key(), uids);
    }
    return lists;
}

} // namespace

QStringList ZNoteStore::firstColumn(QSqlQuery& query)
{
    QStringList values;
    if (query.exec()) {
        while (query.next())
            values << query.value(0).toString();
    }
    return values;
}

void ZNoteStore::initCategoryList()
{
    // Objects of the previous load stay alive: views may still show them.
    for (ZNoteCategory* category : qAsConst(m_categoryList)) {
        if (category != m_rootCategory)
            m_retired.append(category);
    }
    m_categoryList.clear();
    m_categoryByUid.clear();
    m_categoryList.append(m_rootCategory);

    // The rows read here also give the children of the first two levels, so
    // building those levels needs no further queries.
    QHash<QString, QList<ChildRow>> childRows;
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT *, rowid AS category_rowid FROM category "))) {
        const int uidColumn = query.record().indexOf(QStringLiteral("uid"));
        const int seqColumn = query.record().indexOf(QStringLiteral("seq"));
        const int rowidColumn = query.record().indexOf(QStringLiteral("category_rowid"));
        const CategoryColumns columns(query.record());
        while (query.next()) {
            ZNoteCategory* category = new ZNoteCategory;
            category->setUid(query.value(uidColumn).toString());
            fillCategory(category, query, columns);
            category->setStore(this);
            m_categoryList.append(category);
            m_categoryByUid.insert(category->getUid(), category);
            childRows[category->getParentUid()].append(
                {query.value(seqColumn).toInt(), query.value(rowidColumn).toLongLong(), category->getUid()});
        }
    }
    query.finish();

    m_childPrefetch = childListsOf(childRows);
    m_childPrefetchValid = true;
    m_rootCategory->fetchSubCategorys();
    const QList<ZNoteCategory*> children = m_rootCategory->getChildList();
    for (ZNoteCategory* child : children)
        fetchSubCategorys(child);
    endChildPrefetch();

    QSqlQuery count(m_db);
    count.prepare(QStringLiteral("SELECT count(*) FROM note WHERE categoryId =:categoryId and noteflag != 1 "));
    count.bindValue(QStringLiteral(":categoryId"), m_rootCategory->getUid());
    if (count.exec() && count.next())
        m_rootCategory->setNoteNum(count.value(0).toInt());
}

void ZNoteStore::refreshRetiredCategories()
{
    for (QObject* object : qAsConst(m_retired)) {
        ZNoteCategory* old = qobject_cast<ZNoteCategory*>(object);
        if (!old)
            continue;
        ZNoteCategory* current = m_categoryByUid.value(old->getUid());
        if (!current || current == old)
            continue;
        // A link copy keeps its own flag and place in the virtual category.
        if (!(old->getFlag() & ZCATEGORY_LINK)) {
            old->setFlag(current->getFlag());
            old->setParentUid(current->getParentUid());
        }
        old->setName(current->getName());
        old->setIcon(current->getIconDirect());
        old->setDesc(current->getDesc());
        old->setPasswd(current->getPasswd());
        old->setNoteNum(current->getNoteNum());
        // An empty text would keep the old style: an empty map clears it.
        const QString style = current->getStyleValues();
        old->setStyleValues(style.isEmpty() ? QStringLiteral("{}") : style);
        old->setScript(current->getScript());
    }
}

void ZNoteStore::beginChildPrefetch()
{
    // In the child query's order (seq descending, then the newest row
    // first), read backwards along the parent index without a sort.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT parentUid, uid FROM category ORDER BY parentUid DESC, seq DESC, rowid DESC"))) {
        // Each category then asks for its children on its own.
        ZLOG_WARN() << "reading the child lists failed:" << query.lastError().text();
        return;
    }
    QHash<QString, QStringList> lists;
    QString parentUid;
    QStringList* children = nullptr;
    while (query.next()) {
        const QString parent = query.value(0).toString();
        if (!children || parent != parentUid) {
            parentUid = parent;
            children = &lists[parentUid];
        }
        children->append(query.value(1).toString());
    }
    query.finish();
    m_childPrefetch = lists;
    m_childPrefetchValid = true;
}

void ZNoteStore::endChildPrefetch()
{
    m_childPrefetchValid = false;
    m_childPrefetch.clear();
}

ZNoteCategory* ZNoteStore::loadCategory(const QString& id, bool forceRefresh)
{
    ZNoteCategory* match = nullptr;
    const auto hit = m_categoryByUid.constFind(id);
    if (hit != m_categoryByUid.constEnd() && hit.value()->getUid() == id) {
        match = hit.value();
    } else {
        // Uids can change after loading (the root follows root_id).
        for (ZNoteCategory* category : qAsConst(m_categoryList)) {
            if (category->getUid() == id) {
                match = category;
                m_categoryByUid.insert(id, category);
                break;
            }
        }
    }
    if (match && !forceRefresh)
        return match;
    // A closed store has nothing more to find.
    if (!m_db.isOpen())
        return match;

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM category WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return match;

    ZNoteCategory* target = match ? match : new ZNoteCategory;
    target->setUid(id);
    fillCategory(target, query, CategoryColumns(query.record()));
    target->setStore(this);
    if (!match) {
        m_categoryList.append(target);
        m_categoryByUid.insert(id, target);
    }
    return target;
}

uint ZNoteStore::fetchSubCategorys(ZNoteCategory* parentCategory)
{
    if (!parentCategory)
        return 0;
    parentCategory->clearChild();

    const int flag = parentCategory->getFlag();
    if (flag != 0 && !(flag & ZCATEGORY_ROOT)) {
        if (flag & ZCATEGORY_VIRTUAL)
            return parentCategory->fetchSubCategorys();
        // Locked categories, link copies and the trash show no children.
        return 0;
    }

    QStringList uids;
    if (m_childPrefetchValid) {
        uids = m_childPrefetch.value(parentCategory->getUid());
    } else {
        QSqlQuery& query =
            cachedQuery(QStringLiteral("SELECT uid FROM category WHERE parentUid = :parentId order by seq DESC"));
        query.bindValue(QStringLiteral(":parentId"), parentCategory->getUid());
        uids = firstColumn(query);
        query.finish();
    }
    for (const QString& uid : qAsConst(uids)) {
        if (ZNoteCategory* child = loadCategory(uid, false))
            parentCategory->addChild(child, 0);
    }

    if (parentCategory == m_rootCategory) {
        if (m_trashCategory)
            m_retired.append(m_trashCategory);
        m_trashCategory = new ZNoteCategory;
        m_trashCategory->setUid(QStringLiteral("trash%1").arg(QDateTime::currentMSecsSinceEpoch()));
        m_trashCategory->setStore(this);
        m_trashCategory->setParentCategory(m_rootCategory);
        m_trashCategory->setName(tr("Trash"));
        m_trashCategory->setFlag(ZCATEGORY_TRASH);
        m_trashCategory->setIcon(QStringLiteral(":/trash.png"));

        QSqlQuery trash(m_db);
        trash.prepare(QStringLiteral("SELECT count(*) FROM note WHERE noteflag =1 "));
        m_trashCategory->setNoteNum(countOf(trash));
        parentCategory->addChild(m_trashCategory, 0);
    }
    return parentCategory->getChildNum();
}

QList<ZNoteCategory*> ZNoteStore::fetchVirtualSubCategorys(ZNoteCategory* parentCategory)
{
    QList<ZNoteCategory*> result;
    if (!parentCategory || !(parentCategory->getFlag() & ZCATEGORY_VIRTUAL))
        return result;

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT endUid FROM relation WHERE startUid =:categoryId  and flag = 1 order by seq  DESC"));
    query.bindValue(QStringLiteral(":categoryId"), parentCategory->getUid());
    const QStringList uids = firstColumn(query);
    query.finish();

    for (const QString& uid : qAsConst(uids)) {
        ZNoteCategory* member = loadCategory(uid, false);
        if (!member)
            continue;
        ZNoteCategory* link = new ZNoteCategory;
        *link = *member;
        link->setParentCategory(parentCategory);
        link->setFlag(ZCATEGORY_LINK);
        // Rebuilds replace link copies while views may still hold the old
        // ones; all of them go with the store.
        m_retired.append(link);
        result.append(link);
    }
    return result;
}

void ZNoteStore::addRootCategory(ZNoteCategory* item)
{
    if (!item)
        return;
    ZNoteCategory* super = getSuperCategory();
    const QList<ZNoteCategory*> roots = super->getChildList();
    for (ZNoteCategory* root : roots) {
        if (root->getUid() == item->getUid())
            return;
    }
    // The trees show the stores in the session's order, also when a root
    // comes back later (a database swapped, a store made before its
    // download): before the roots of the stores that come after its own.
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    const int mine = stores.indexOf(item->getStore());
    int row = roots.size();
    for (int i = 0; mine >= 0 && i < roots.size(); ++i) {
        if (stores.indexOf(roots.at(i)->getStore()) > mine) {
            row = i;
            break;
        }
    }
    // A row of 0 appends; a negative one puts the root first.
    super->addChild(item, row == 0 ? -1 : row);
}

void ZNoteStore::initSuperCategorySetting()
{
    const QList<ZNoteCategory*> roots = fetchCategoryByType(ZCATEGORY_ROOT);
    for (ZNoteCategory* root : roots) {
        root->setParentCategory(getSuperCategory());
        addRootCategory(root);
        root->fetchSubCategorys();
    }
}

QList<ZNoteCategory*> ZNoteStore::fetchCategoryByType(int type)
{
    QList<ZNoteCategory*> result;
    const QList<ZNoteCategory*> categories = m_categoryList;
    for (ZNoteCategory* category : categories) {
        const int flag = category->getFlag();
        if ((type == 0 && flag == 0) || (type != 0 && (flag & type)))
            result.append(category);
    }
    return result;
}

ZNoteCategory* ZNoteStore::getDefaultCategory()
{
    ZNoteCategory* category = loadCategory(getSetting(QStringLiteral("default_category_id")), false);
    return category ? category : m_rootCategory;
}

void ZNoteStore::setDefaultCategory(const QString& uid)
{
    if (!setSetting(QStringLiteral("default_category_id"), uid))
        ZLOG_WARN() << "default category not saved:" << uid;
}

int ZNoteStore::fetchNoteListNum(ZNoteCategory* category)
{
    if (!category || category->getUid().isEmpty() || (category->getFlag() & ZCATEGORY_LOCKED))
        return 0;

    QSqlQuery query(m_db);
    if (category->getFlag() & ZCATEGORY_VIRTUAL) {
        query.prepare(QStringLiteral("SELECT count(*) FROM note where uid in ( select endUid FROM relation "
                                     "WHERE startUid = :categoryId ) and noteflag != 1"));
    } else {
        query.prepare(QStringLiteral("SELECT count(*) FROM note WHERE categoryId =:categoryId and noteflag != 1 "));
    }
    query.bindValue(QStringLiteral(":categoryId"), category->getUid());
    return countOf(query);
}

void ZNoteStore::updateCategoryNoteNum(ZNoteCategory* category)
{
    storeCategoryNoteNum(category);
}

bool ZNoteStore::storeCategoryNoteNum(ZNoteCategory* category)
{
    if (!category)
        return true;
    // The outermost write level writes the counts a bulk run deferred and,
    // when it rolls back, sets the objects back from their rows.
    if (m_writer.isWriting())
        m_pendingCounts.insert(category->getUid(), category);
    // A bulk run counts each category it touched once, before it commits.
    if (isBulk())
        return true;
    return writeCategoryNoteNum(category);
}

bool ZNoteStore::writeCategoryNoteNum(ZNoteCategory* category)
{
    if (!category)
        return true;
    // Operations whose transaction rolls back set the object's count back
    // from the rows, so the object mirrors its row here.
    const int count = fetchNoteListNum(category);
    if (count == category->getNoteNum())
        return true;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE category SET noteNum=:noteNum  WHERE uid = :uid "));
    query.bindValue(QStringLiteral(":noteNum"), count);
    query.bindValue(QStringLiteral(":uid"), category->getUid());
    if (!query.exec()) {
        ZLOG_WARN() << "category note count update error:" << category->getUid() << query.lastError().text();
        return false;
    }
    category->setNoteNum(count);
    return true;
}

bool ZNoteStore::insertRelation(const QString& startId, const QString& endId, int flag)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT max(seq) FROM relation    WHERE startUid= :startId"));
    query.bindValue(QStringLiteral(":startId"), startId);
    const int seq = countOf(query) + 1;
    query.finish();

    query.prepare(QStringLiteral(
        "insert into relation(startUid,endUid,flag,seq) values(:startId, :endId,:flag,:seq)"));
    query.bindValue(QStringLiteral(":startId"), startId);
    query.bindValue(QStringLiteral(":endId"), endId);
    query.bindValue(QStringLiteral(":flag"), flag);
    query.bindValue(QStringLiteral(":seq"), seq);
    const bool ok = query.exec();
    query.finish();
    if (ok)
        emit relationAdded(startId, endId);
    return ok;
}

bool ZNoteStore::deleteRelation(const QString& startId, const QString& endId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM relation WHERE startUid = :startId and endUid= :endId"));
    query.bindValue(QStringLiteral(":startId"), startId);
    query.bindValue(QStringLiteral(":endId"), endId);
    const bool ok = query.exec();
    query.finish();
    if (ok)
        emit relationDeleted(startId, endId);
    return ok;
}

QList<QString> ZNoteStore::queryRelation(const QString& startId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT endUid FROM relation WHERE startUid =:startId order by seq  DESC"));
    query.bindValue(QStringLiteral(":startId"), startId);
    return firstColumn(query);
}
