// The trash: moving notes there, restoring them, and destroying them with
// their relations, files and statistics.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestoretransaction.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Runs one statement on the note row named by :id; a failure is logged with
// the given text.
bool execOnNote(QSqlDatabase& db, const QString& sql, const QString& id, const char* failure)
{
    QSqlQuery query(db);
    query.prepare(sql);
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec()) {
        ZLOG_ERROR() << failure << id << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool ZNoteStore::deleteNote(const QString& id)
{
    QMutexLocker locker(&m_mutex);
    ZNote* note = loadNote(id);
    if (!note)
        return false;
    return deleteNote(note);
}

bool ZNoteStore::deleteNote(ZNote* note)
{
    if (!note)
        return false;
    const QString uid = note->getUid();

    // On failure the rows, the object and its map entry stay as they are.
    ZNoteCategory* category = loadCategory(note->getCategoryId(), false);
    {
        ZNoteStoreTransaction transaction(this);
        if (!transaction.isActive())
            return false;
        const bool ok = execOnNote(m_db, QStringLiteral("UPDATE note SET noteflag = 1 where uid = :id"), uid,
                                   "delete note error:")
                        && storeCategoryNoteNum(category);
        if (!transaction.finish(ok)) {
            if (category)
                category->setNoteNum(fetchNoteListNum(category));
            return false;
        }
    }

    removeContentFromCachePool(uid);
    if (m_noteMap.value(uid) == note)
        m_noteMap.remove(uid);

    emit noteDeleted(this, uid);

    recountTrash();

    if (m_currNote == note)
        m_currNote = nullptr;
    if (m_heldArchives.contains(uid)) {
        // An open editor works on it: the object stays with its store until
        // the store goes, so that what the editor holds can still be saved.
        if (!note->parent())
            note->setParent(this);
        return true;
    }
    // Released at the next turn of the event loop; cut from the store first
    // so its destructor cannot drop the pooled body of a newer object of
    // the same uid.
    note->setStore(nullptr);
    note->deleteLater();
    return true;
}

bool ZNoteStore::restoreNote(const QString& id)
{
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;

    QSqlQuery select(m_db);
    select.prepare(QStringLiteral("SELECT categoryId FROM note WHERE uid = :id"));
    select.bindValue(QStringLiteral(":id"), id);
    bool hasRow = false;
    QString categoryId;
    if (select.exec() && select.next()) {
        hasRow = true;
        categoryId = select.value(QStringLiteral("categoryId")).toString();
    }
    select.finish();
    ZNoteCategory* category = loadCategory(categoryId, false);

    // A note whose category was deleted while it lay in the trash comes
    // back into the store's default category: with an id that names no
    // category it would show in no category at all. The flag and the
    // category change in one statement, so the journal holds one row that
    // other copies replay as it is.
    ZNoteCategory* home = nullptr;
    if (hasRow && !category) {
        home = getDefaultCategory();
        if (home && home->getFlag() != 0)
            home = m_rootCategory;
    }
    QSqlQuery update(m_db);
    if (home) {
        update.prepare(QStringLiteral("UPDATE note SET noteflag = 0, categoryId = :categoryId, "
                                      "categoryseq = :categoryseq where uid = :id"));
        update.bindValue(QStringLiteral(":categoryId"), home->getUid());
        update.bindValue(QStringLiteral(":categoryseq"), getInsertNoteSeq(home, nullptr, true));
    } else {
        update.prepare(QStringLiteral("UPDATE note SET noteflag = 0 where uid = :id"));
    }
    update.bindValue(QStringLiteral(":id"), id);
    if (!update.exec()) {
        ZLOG_ERROR() << "restore note error:" << id << update.lastError().text();
        return false;
    }
    update.finish();
    if (home)
        category = home;

    if (!transaction.finish(storeCategoryNoteNum(category))) {
        if (category)
            category->setNoteNum(fetchNoteListNum(category));
        return false;
    }
    // An object loaded while the note was in the trash (by the trash list)
    // still carries the trash flag; the next listing of its category would
    // take it for trashed and leave the restored note out.
    if (ZNote* loaded = m_noteMap.value(id)) {
        loaded->setNoteflag(loaded->getNoteflag() & ~1);
        if (home)
            loaded->setCategoryId(home->getUid());
    }
    recountTrash();
    return true;
}

void ZNoteStore::recountTrash()
{
    if (!m_trashCategory)
        return;
    QSqlQuery count(m_db);
    if (count.exec(QStringLiteral("SELECT count(*) FROM note WHERE noteflag =1 ")) && count.next())
        m_trashCategory->setNoteNum(count.value(0).toInt());
}

bool ZNoteStore::destoryNote(const QString& id)
{
    // The uid names files and a folder that are removed below.
    const QString archive = noteArchivePath(id);
    if (archive.isEmpty()) {
        ZLOG_WARN() << "note uid is not a file name:" << id;
        return false;
    }

    {
        ZNoteStoreTransaction transaction(this);
        if (!transaction.isActive())
            return false;
        if (!execOnNote(m_db, QStringLiteral("DELETE FROM note WHERE uid = :id"), id, "destroy note error:"))
            return false;
        QSqlQuery counts(m_db);
        counts.prepare(QStringLiteral("update category set [notenum] = [notenum] - 1 where uid in "
                                      "(select startuid from relation where enduid = :uid)"));
        counts.bindValue(QStringLiteral(":uid"), id);
        QSqlQuery relations(m_db);
        relations.prepare(QStringLiteral("delete from relation where enduid = :uid"));
        relations.bindValue(QStringLiteral(":uid"), id);
        if (!transaction.finish(counts.exec() && relations.exec())) {
            ZLOG_ERROR() << "destroy note error:" << id;
            return false;
        }
    }

    removeContentFromCachePool(id);
    m_noteMap.remove(id);
    recountTrash();

    const QString root = getStoreRootPath();
    const QString folder = root + QStringLiteral("/notes/") + id;
    if (QDir(folder).exists() && RemoveDirectory(QDir(folder))) {
        ZLOG_WARN() << "rmpath error:" << folder;
        return false;
    }
    if (m_heldArchives.contains(id)) {
        // An open editor may still save the note back with it; it goes when
        // the editor lets go of the note unsaved.
        m_removalsAwaitingEditors.insert(id);
    } else if (QFile::exists(archive)) {
        QFile::remove(archive);
    }
    const QString thumbnail = root + QStringLiteral("/thumbnails/") + id + QStringLiteral(".png");
    if (QFile::exists(thumbnail))
        QFile::remove(thumbnail);

    for (int type : {int(ZSTAT_NOTE), int(ZSTAT_RECENT_NOTE)}) {
        QList<ZStat*>& list = m_statLists[type];
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i)->getUid() == id)
                delete list.takeAt(i);
        }
    }
    return true;
}

bool ZNoteStore::isNoteRowTrashed(const QString& uid, QString* categoryId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT noteflag, categoryId FROM note WHERE uid = :id"));
    query.bindValue(QStringLiteral(":id"), uid);
    if (!query.exec() || !query.next() || !(query.value(0).toInt() & 1))
        return false;
    if (categoryId)
        *categoryId = query.value(1).toString();
    return true;
}

bool ZNoteStore::emptyTrash()
{
    QStringList uids;
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT uid FROM note WHERE noteflag = 1"))) {
        while (query.next())
            uids.append(query.value(QStringLiteral("uid")).toString());
    }
    bool ok = true;
    for (const QString& uid : qAsConst(uids)) {
        if (!destoryNote(uid)) {
            ZLOG_WARN() << "emptyTrash: note kept:" << uid;
            ok = false;
        }
    }
    return ok;
}
