// Category editing: inserting, saving, deleting and moving categories, the
// favourite category, and the salted hashes that category passwords are
// kept as.
#include "znotestore.h"

#include "zcategoryrows.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestoretransaction.h"
#include "zpasswordhashbound.h"
#include "zpinyin.h"
#include "zstat.h"
#include "zuid.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Leading field of a stored hash, which reads prefix$iterations$salt$hash with the last two in
// base64. isPasswordHash goes by this prefix alone; checkPassword then checks the other fields.
const char kHashPrefix[] = "pbkdf2";
// Count used for new hashes only. It is stored with each one and checkPassword reads it back, so
// changing it leaves the passwords already stored usable.
const int kHashIterations = 100000;
// Keep this a multiple of 4: hashPassword fills kSaltBytes / 4 words of 32 bits and then reads
// kSaltBytes bytes out of them.
const int kSaltBytes = 16;
// Equal to one SHA-256 output, so deriving a new hash takes a single block of pbkdf2Sha256.
const int kHashBytes = 32;
// Upper bound for the iteration count read back from a stored hash: a
// larger count (a damaged or hostile row) is refused, never computed.
const int kMaxHashIterations = 10000000;
// The limit in force, applied when a stored hash is checked, not when a new one is made.
int g_maxHashIterations = kMaxHashIterations;

// PBKDF2 with HMAC-SHA256 (RFC 8018).
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    // The password is the HMAC key and is set once; reset() below clears the message data but
    // keeps the key.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    // Block numbers start at 1, as the standard demands, and each block yields 32 bytes. A length
    // of 32 needs one block; a length of 40 needs two, whose 64 bytes are cut to 40 at the end.
    for (quint32 block = 1; derived.size() < length; ++block) {
        // The block number goes in as four bytes, highest first: block 1 is 00 00 00 01. Another
        // byte order would give other hashes and none of the stored ones would match.
        QByteArray index(4, '\0');
        index[0] = char((block >> 24) & 0xff);
        index[1] = char((block >> 16) & 0xff);
        index[2] = char((block >> 8) & 0xff);
        index[3] = char(block & 0xff);
        mac.reset();
        mac.addData(salt);
        mac.addData(index);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the first round is already in t; with iterations at 1 the loop does
        // not run. Each round hashes the previous result and XORs it into t.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t.at(k) ^ u.at(k));
        }
        derived.append(t);
    }
    return derived.left(length);
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(kHashPrefix) + QLatin1Char('$'));
}

// Looks at every byte instead of stopping at the first difference, so the time taken does not show
// how much of the value matched. Only a difference in length returns early.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// Gives the seq after the highest among the parent's children: 1, 2 and 5 give 6. max() returns a
// row even without children, its null reads as 0 and the result is 1; whenNoRow therefore comes
// back only when the query fails.
int nextChildSeq(QSqlDatabase& db, const QString& parentUid, int whenNoRow)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT max(seq) FROM category    WHERE parentUid=:parentUid"));
    query.bindValue(QStringLiteral(":parentUid"), parentUid);
    if (query.exec() && query.next())
        return query.value(0).toInt() + 1;
    return whenNoRow;
}

// True means that the statement ran; a uid without a row changes nothing and still returns true.
bool updateSeq(QSqlDatabase& db, const QString& uid, int seq)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE category SET seq=:seq  WHERE uid = :uid "));
    query.bindValue(QStringLiteral(":seq"), seq);
    query.bindValue(QStringLiteral(":uid"), uid);
    return query.exec();
}

} // namespace

// Climbs from uid through the parentUid column until it meets ancestorUid. A row counts as being
// at or below itself, and an unknown uid or a failed query ends the climb with false.
bool ZCategoryRows::isRowAtOrBelow(QSqlDatabase& db, QString uid, const QString& ancestorUid)
{
    // Rows whose parents form a ring would otherwise keep the loop running for ever.
    QSet<QString> visited;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT parentUid FROM category WHERE uid = :uid"));
    while (!uid.isEmpty() && !visited.contains(uid)) {
        if (uid == ancestorUid)
            return true;
        visited.insert(uid);
        query.bindValue(QStringLiteral(":uid"), uid);
        if (!query.exec() || !query.next())
            return false;
        uid = query.value(0).toString();
        query.finish();
    }
    return false;
}

namespace {

// The same climb over the loaded objects. moveCategoryFunc asks both, since the object tree and
// the rows are separate records of who is below whom.
bool isObjectAtOrBelow(ZNoteCategory* node, ZNoteCategory* ancestor)
{
    QSet<ZNoteCategory*> visited;
    for (; node && !visited.contains(node); node = node->getParentCategory()) {
        if (node == ancestor)
            return true;
        visited.insert(node);
    }
    return false;
}

void removeStatEntries(QList<ZStat*>& list, const QString& uid)
{
    // Runs from the end so that removeAt does not shift entries still to be looked at. The entries
    // leave the list but are not deleted here.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) && list.at(i)->getUid() == uid)
            list.removeAt(i);
    }
}

const char kFavoriteSql[] =
    "INSERT or REPLACE INTO [category] ([uid], [parentUid], [name], [desc], [seq], [flag], [passwd], "
    "[style], [userdata], [icon], [noteNum]) VALUES (:uid, :parentUid, :name, null, 1, 1, null, '', null, "
    "':/favorite.png', 0);";

} // namespace

QString ZNoteStore::hashPassword(const QString& password)
{
    // Held as 32-bit words because fillRange of the system generator fills such words; the salt is
    // then copied out of them as raw bytes.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, kHashIterations, kHashBytes);
    // Base64 has no '$', so splitting the result gives exactly four parts. The 16 salt bytes take
    // 24 characters and the 32 hash bytes 44.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kHashPrefix))
        .arg(kHashIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

void zSetMaxPasswordHashIterations(int iterations)
{
    // Zero or a negative count brings the built-in limit back.
    g_maxHashIterations = iterations > 0 ? iterations : kMaxHashIterations;
}

bool ZNoteStore::checkPassword(const QString& stored, const QString& password)
{
    if (!isPasswordHash(stored)) {
        // A value from before passwords were hashed; it is replaced by its
        // hash the next time the category is saved.
        return equalInConstantTime(stored.toUtf8(), password.toUtf8());
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // Checked before any hashing is done, since the count in the row decides how long the
    // computation takes.
    if (!ok || iterations < 1 || iterations > g_maxHashIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    // An empty expected hash must not pass: zero bytes would be derived for it, and two empty
    // arrays compare equal whatever the password.
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    // Count, salt and length all come from the stored value, so a hash made with other settings
    // than today's still verifies.
    const QByteArray actual = pbkdf2Sha256(password.toUtf8(), salt, iterations, expected.size());
    return equalInConstantTime(actual, expected);
}

// Makes sure that both the favorite_id setting and the category row it names exist. With both in
// place it writes nothing, so it can be called repeatedly.
bool ZNoteStore::initFavoriteCategory()
{
    const QString rootId = getSetting(QStringLiteral("root_id"));
    QString favoriteId = getSetting(QStringLiteral("favorite_id"));
    const QString name = tr("My Favorite");

    QSqlQuery query(m_db);
    bool ok = true;
    bool writeRow = false;
    if (favoriteId.isEmpty()) {
        favoriteId = ZUid::create();
        query.prepare(QStringLiteral("INSERT or REPLACE INTO [setting] ([key], [value]) VALUES ('favorite_id', :value)"));
        query.bindValue(QStringLiteral(":value"), favoriteId);
        ok = query.exec();
        // The in-memory copy follows, so that the new favourite is protected
        // and a second call does not make another one.
        if (ok)
            m_settings.insert(QStringLiteral("favorite_id"), favoriteId);
        query.finish();
        writeRow = true;
    } else {
        query.prepare(QStringLiteral("SELECT count(*) FROM category where uid = :uid"));
        query.bindValue(QStringLiteral(":uid"), favoriteId);
        // A count that cannot be read is treated like a missing row, and the row is written.
        writeRow = !query.exec() || !query.next() || query.value(0).toInt() < 1;
        query.finish();
    }
    if (writeRow) {
        query.prepare(QLatin1String(kFavoriteSql));
        query.bindValue(QStringLiteral(":uid"), favoriteId);
        query.bindValue(QStringLiteral(":parentUid"), rootId);
        query.bindValue(QStringLiteral(":name"), name);
        // The exec stands first so that the row is attempted even when storing the setting failed;
        // the earlier failure still decides the result.
        ok = query.exec() && ok;
    }
    return ok;
}

// Gives the category a fresh uid, writes its row and hangs it under its parent, all in one
// transaction. The object is changed along the way, so its old values are kept and put back on
// failure. Without a parent argument the category's own parentUid is used.
bool ZNoteStore::insertCategory(ZNoteCategory* category, ZNoteCategory* parent)
{
    if (!category)
        return false;
    QMutexLocker locker(&m_mutex);
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;

    const QString oldParentUid = category->getParentUid();
    if (parent)
        category->setParentUid(parent->getUid());
    const int seq = nextChildSeq(m_db, category->getParentUid(), 1);
    const QString oldUid = category->getUid();
    category->setUid(ZUid::create());

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("insert into category (uid,parentUid,name,icon,desc,seq,flag,nameabbr) "
                                 "values(:id, :parentUid,:name,:icon,:desc,:seq,:flag,:nameabbr )"));
    query.bindValue(QStringLiteral(":id"), category->getUid());
    query.bindValue(QStringLiteral(":parentUid"), category->getParentUid());
    query.bindValue(QStringLiteral(":name"), category->getName());
    query.bindValue(QStringLiteral(":icon"), category->getIconDirect());
    query.bindValue(QStringLiteral(":desc"), category->getDesc());
    query.bindValue(QStringLiteral(":seq"), seq);
    query.bindValue(QStringLiteral(":flag"), category->getFlag());
    query.bindValue(QStringLiteral(":nameabbr"), getPinyin(category->getName()));
    // So far only the uid and the parent uid of the object have changed; the store's list and map
    // are untouched.
    if (!query.exec()) {
        category->setUid(oldUid);
        category->setParentUid(oldParentUid);
        return false;
    }
    query.finish();
    // The category is this store's now, whatever the caller set: it lists
    // and exports this store's notes.
    ZNoteStore* oldStore = category->getStore();
    category->setStore(this);

    // An object the store holds already (inserted again, or saved under an
    // id without a row) stays one entry of the list, under its new uid.
    const bool mappedBefore = m_categoryByUid.value(oldUid) == category;
    const bool listedBefore = m_categoryList.contains(category);
    // The old key has to go, or the map would hold the same object under two uids.
    if (mappedBefore)
        m_categoryByUid.remove(oldUid);
    if (!listedBefore)
        m_categoryList.append(category);
    m_categoryByUid.insert(category->getUid(), category);
    // With neither a parent argument nor a loadable parent, there is nothing to attach to and the
    // row alone counts as success.
    ZNoteCategory* parentObject = parent;
    if (!parentObject && !category->getParentUid().isEmpty())
        parentObject = loadCategory(category->getParentUid(), false);
    const bool ok = !parentObject || addCategory2Parent(category, parentObject);
    // Reached with a false ok as well as with a finish that fails, so the steps below undo the
    // memory side for both.
    if (!transaction.finish(ok)) {
        // Nothing of the category remains: rows, list entry and new uid.
        m_categoryByUid.remove(category->getUid());
        if (!listedBefore)
            m_categoryList.removeAll(category);
        category->setUid(oldUid);
        category->setParentUid(oldParentUid);
        category->setStore(oldStore);
        if (mappedBefore)
            m_categoryByUid.insert(oldUid, category);
        // addCategory2Parent refreshed the parent's children while the new row was still there, so
        // they are fetched again without it.
        if (parentObject)
            fetchSubCategorys(parentObject);
        return false;
    }
    emit categoryAdded(this, category);
    return true;
}

bool ZNoteStore::addCategory2Parent(ZNoteCategory* src, ZNoteCategory* parent)
{
    if (!src || !parent)
        return false;
    // When insertCategory calls this, the new row already counts as a child. With siblings at 1
    // and 2 it was inserted at 3 and moves to 4 here.
    const int seq = nextChildSeq(m_db, parent->getUid(), 2);
    const bool ok = updateSeq(m_db, src->getUid(), seq);
    const QString script = parent->getScript();
    // A parent with a script has it applied to the arriving child, before the parent's children
    // are fetched again. The return value covers only the seq update.
    if (!script.isEmpty())
        applyScript(script, src, 1, parent);
    fetchSubCategorys(parent);
    return ok;
}

// Updates the row of an existing category. An empty id, or one without a row, goes to
// insertCategory, which gives the category a new uid instead of using the id passed in.
bool ZNoteStore::saveCategory(QString id, ZNoteCategory* category)
{
    if (!category)
        return false;
    if (id.isEmpty())
        return insertCategory(category, nullptr);

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM category WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec() || !query.next())
        return insertCategory(category, nullptr);
    query.finish();

    // The password is written as a salted hash; a clear value (typed in, or
    // loaded from an older row) is replaced by its hash here.
    QString passwd = category->getPasswd();
    // The hash is set on the object too, so the next save recognises it by its prefix and does not
    // hash it a second time.
    if (!passwd.isEmpty() && !isPasswordHash(passwd)) {
        passwd = hashPassword(passwd);
        category->setPasswd(passwd);
    }

    // seq is left out, so saving does not disturb the order that moving sets. parentUid is written
    // from the object, which must therefore be up to date after a move.
    query.prepare(QStringLiteral("update category"
                                 " set  parentUid=:parentUid,name=:name,icon=:icon,desc=:desc,flag=:flag,"
                                 "style=:style,script=:script,nameabbr=:nameabbr,passwd=:passwd WHERE uid = :id"));
    query.bindValue(QStringLiteral(":parentUid"), category->getParentUid());
    query.bindValue(QStringLiteral(":name"), category->getName());
    query.bindValue(QStringLiteral(":icon"), category->getIconDirect());
    query.bindValue(QStringLiteral(":desc"), category->getDesc());
    query.bindValue(QStringLiteral(":flag"), category->getFlag());
    query.bindValue(QStringLiteral(":style"), category->getStyleValues());
    query.bindValue(QStringLiteral(":script"), category->getScript());
    query.bindValue(QStringLiteral(":nameabbr"), getPinyin(category->getName()));
    // Without a password a null string is bound, so the column becomes NULL and not an empty text.
    query.bindValue(QStringLiteral(":passwd"), passwd.isEmpty() ? QVariant(QVariant::String) : QVariant(passwd));
    query.bindValue(QStringLiteral(":id"), id);
    const bool ok = query.exec();
    if (ok) {
        // Saving approves no script: only the user applying one on the
        // property page does.
        emit categoryChanged(this, category);
    }
    return ok;
}

// Deletes only an empty category. Links, categories with notes or children, uids starting with
// "trash" and the favourite are refused before anything is written.
bool ZNoteStore::deleteCategory(ZNoteCategory* category)
{
    if (!category)
        return false;
    if (category->getFlag() & ZCATEGORY_LINK)
        return false;
    if (!category->fetchNoteList().isEmpty() || category->getChildNum() > 0)
        return false;
    const QString uid = category->getUid();
    if (uid.startsWith(QLatin1String("trash")) || uid == getSetting(QStringLiteral("favorite_id")))
        return false;

    QSqlQuery query(m_db);
    // Children that no view has loaded yet protect the category as well.
    query.prepare(QStringLiteral("SELECT count(*) FROM category WHERE parentUid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    if (!query.exec() || !query.next() || query.value(0).toInt() > 0)
        return false;
    query.finish();

    query.prepare(QStringLiteral("DELETE FROM category WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    const bool ok = query.exec();
    if (ok) {
        m_categoryList.removeOne(category);
        // Searched by object and not by uid, so that no key is left pointing to an object about to
        // go.
        for (auto it = m_categoryByUid.begin(); it != m_categoryByUid.end();) {
            if (it.value() == category)
                it = m_categoryByUid.erase(it);
            else
                ++it;
        }
        emit categoryDeleted(this, uid);
    }

    if (category->getFlag() & ZCATEGORY_VIRTUAL) {
        query.prepare(QStringLiteral("DELETE FROM relation WHERE startUid= :startUid"));
        query.bindValue(QStringLiteral(":startUid"), uid);
        query.exec();
    }

    // The size is checked before the lists are indexed, as m_statLists may be shorter.
    if (m_statLists.size() > ZSTAT_RECENT_CATEGORY) {
        removeStatEntries(m_statLists[ZSTAT_CATEGORY], uid);
        removeStatEntries(m_statLists[ZSTAT_RECENT_CATEGORY], uid);
    }

    // Parent, recent list and current category let go of the object before it is released.
    // deleteLater keeps it alive until control returns to the event loop, so callers still on the
    // stack can finish with it.
    if (ok) {
        if (ZNoteCategory* parent = category->getParentCategory())
            parent->removeChild(category);
        m_recentCategories.take(uid);
        if (m_currCategory == category)
            m_currCategory = nullptr;
        // A view may hand back an object a reload had replaced; it is
        // released here, not again with the store.
        m_retired.removeAll(category);
        category->deleteLater();
    }
    return ok;
}

bool ZNoteStore::deleteCategory(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    ZNoteCategory* category = loadCategory(id, false);
    // An id that loads no category counts as already deleted.
    if (!category)
        return true;
    return deleteCategory(category);
}

bool ZNoteStore::moveCategoryBefore(ZNoteCategory* src, ZNoteCategory* dest)
{
    return moveCategoryFunc(src, dest, true);
}

bool ZNoteStore::moveCategoryAfter(ZNoteCategory* src, ZNoteCategory* dest)
{
    return moveCategoryFunc(src, dest, false);
}

// Puts src next to dest under dest's parent. Siblings are handled in descending seq, so "before"
// means a higher seq than dest and "after" a lower one. The siblings on the far side are
// renumbered from the top to open a gap for src.
bool ZNoteStore::moveCategoryFunc(ZNoteCategory* src, ZNoteCategory* dest, bool before)
{
    if (!src || !dest)
        return false;
    ZNoteCategory* srcParent = src->getParentCategory();
    ZNoteCategory* destParent = dest->getParentCategory();
    ZNoteCategory* super = getSuperCategory();
    // The root and the categories directly under the super category stay where they are, and
    // nothing can be placed beside them.
    if (!srcParent || !destParent || srcParent == super || destParent == super
        || src == m_rootCategory || dest == m_rootCategory)
        return false;
    // The new parent must not be the category itself or lie below it.
    if (isObjectAtOrBelow(destParent, src) || ZCategoryRows::isRowAtOrBelow(m_db, destParent->getUid(), src->getUid()))
        return false;

    QMutexLocker locker(&m_mutex);
    const QString destParentUid = destParent->getUid();

    int destSeq = 1;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT seq FROM category WHERE uid = :uid "));
    query.bindValue(QStringLiteral(":uid"), dest->getUid());
    if (query.exec() && query.next())
        destSeq = query.value(0).toInt();
    query.finish();

    // One above the highest seq in use, so the renumbering starts with a free number.
    int counter = nextChildSeq(m_db, destParentUid, 2);

    QStringList above;
    // Take A1 B2 C3 D4 with X coming from another parent and B as dest. Before: D becomes 5, C
    // becomes 4 and X gets 3, while B keeps 2. After: B is selected as well, so D, C and B become
    // 5, 4 and 3 and X gets 2. This relies on siblings having different seqs.
    query.prepare(before
                      ? QStringLiteral("SELECT uid FROM category WHERE parentUid = :parentId and seq>:destSeq order by seq DESC")
                      : QStringLiteral("SELECT uid FROM category WHERE parentUid = :parentId and seq>=:destSeq order by seq DESC"));
    query.bindValue(QStringLiteral(":parentId"), destParentUid);
    query.bindValue(QStringLiteral(":destSeq"), destSeq);
    // The uids are read out completely before the updates change the seq values the query sorts
    // by.
    above = firstColumn(query);
    query.finish();

    bool ok = true;
    for (const QString& uid : qAsConst(above)) {
        ok = updateSeq(m_db, uid, counter) && ok;
        --counter;
    }

    const bool sameParent = srcParent == destParent;
    // Under the same parent src may have been in the list and renumbered with the others; this
    // write comes last and settles its place.
    if (sameParent) {
        ok = updateSeq(m_db, src->getUid(), counter) && ok;
    } else {
        query.prepare(QStringLiteral("UPDATE category SET parentUid=:parentUid ,seq=:seq  WHERE uid = :uid "));
        query.bindValue(QStringLiteral(":parentUid"), destParentUid);
        query.bindValue(QStringLiteral(":seq"), counter);
        query.bindValue(QStringLiteral(":uid"), src->getUid());
        const bool moved = query.exec();
        ok = moved && ok;
        // The object follows its row, so that a later save keeps the move.
        if (moved)
            src->setParentUid(destParentUid);
    }

    // The root category is not reloaded, only its children are fetched again; other parents get
    // both.
    auto refresh = [this](ZNoteCategory* parent) {
        if (parent != m_rootCategory)
            loadCategory(parent->getUid(), true);
        fetchSubCategorys(parent);
    };
    // Within one parent a single refresh is enough.
    if (!sameParent)
        refresh(srcParent);
    refresh(destParent);

    updateCategoryNoteNum(src);
    updateCategoryNoteNum(dest);
    return ok;
}
