// One note changed on two copies before they synced. A replayed row changes
// only the columns its copy changed, but a body is more than one column:
// taken apart, the note would name an archive no copy holds. Before another
// copy's patches go in, the notes both journals change are found; after
// they went in, this copy's body keeps the note and the other version, when
// its body differs, is kept as a note of its own beside it.
#include "znotestore.h"

#include "zjournaltextparser.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotestorecstorage.h"
#include "znotestoretransaction.h"
#include "zregularfile.h"
#include "zuid.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The columns that come with a note's body: whoever's body the note keeps,
// these are that body's.
const char* const kBodyColumns[] = {"content", "digest", "hash", "ver", "contenttype"};

// What one journal says about one note: its first and its last row.
struct NoteJournal
{
    int firstType = 0;
    QString firstLeft;
    int lastType = 0;
    QString lastLeft;
    QString lastRight;
};

using NoteJournals = QHash<QString, NoteJournal>;

// The note rows of a journal table, in id order, folded per uid (only those
// of the notes in only, when given). Rows of several patches fold in the
// order the patches are given.
bool readNoteJournal(QSqlQuery& query, NoteJournals& journals, const QSet<QString>* only = nullptr)
{
    while (query.next()) {
        const QString uid = query.value(0).toString();
        if (!ZUid::isFileName(uid) || (only && !only->contains(uid)))
            continue;
        const int type = query.value(1).toInt();
        if (type < 1 || type > 3)
            continue;
        auto it = journals.find(uid);
        if (it == journals.end()) {
            it = journals.insert(uid, NoteJournal());
            it->firstType = type;
            it->firstLeft = query.value(2).toString();
        }
        it->lastType = type;
        it->lastLeft = query.value(2).toString();
        it->lastRight = query.value(3).toString();
    }
    return query.lastError().type() == QSqlError::NoError;
}

const char kNoteRows[] = "SELECT uuid, type, [left], [right] FROM %1 WHERE tablename='note' ORDER BY id";

// A journal text as column -> value, each column in the table's own
// spelling; columns the table does not have are left out. Empty when the
// text does not read.
QVariantMap rowOf(const QString& text, bool valuesForm, const QStringList& tableColumns)
{
    ZJournalTextParser::Values values;
    ZJournalTextParser parser(text);
    if (!(valuesForm ? parser.parseValuesForm(values) : parser.parseAssignmentForm(values)))
        return QVariantMap();
    QVariantMap row;
    for (int i = 0; i < values.columns.size(); ++i) {
        for (const QString& name : tableColumns) {
            if (name.compare(values.columns.at(i), Qt::CaseInsensitive) == 0 && name != QLatin1String("uid")) {
                row.insert(name, values.values.at(i));
                break;
            }
        }
    }
    return row;
}

// The row a note has after the journal's last row of it; empty when that
// row deletes it or does not read.
QVariantMap lastRowOf(const NoteJournal& journal, const QStringList& tableColumns)
{
    if (journal.lastType == 3)
        return QVariantMap();
    return rowOf(journal.lastRight, journal.lastType == 1, tableColumns);
}

// The note's hash before the journal's first row of it; a null text when
// the journal starts by inserting the note or its text does not read.
QString baseHashOf(const NoteJournal& journal, const QStringList& tableColumns)
{
    if (journal.firstType == 1)
        return QString();
    const QVariantMap before = rowOf(journal.firstLeft, journal.firstType == 3, tableColumns);
    if (!before.contains(QStringLiteral("hash")))
        return QString();
    return before.value(QStringLiteral("hash")).toString();
}

QString hashOf(const QVariantMap& row)
{
    return row.value(QStringLiteral("hash")).toString();
}

// The part of a conflicting copy's title taken from the other version's:
// another copy's row, so any text at all. Control characters become
// blanks, runs of blanks one, and it is cut to a length a title shows.
const int kCopyTitleChars = 200;

QString copyTitleOf(const QString& theirs)
{
    QString title;
    for (const QChar c : theirs) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            if (!title.isEmpty() && !title.endsWith(QLatin1Char(' ')))
                title += QLatin1Char(' ');
        } else {
            title += c;
        }
        if (title.size() > kCopyTitleChars)
            break;
    }
    if (title.size() > kCopyTitleChars) {
        int cut = kCopyTitleChars;
        // A character written as two halves stays whole or goes whole.
        if (title.at(cut - 1).isHighSurrogate())
            --cut;
        title.truncate(cut);
    }
    return title.trimmed();
}

} // namespace

bool ZNoteStore::NoteConflict::needsCopy() const
{
    if (cloudRow.isEmpty() || !cloudBody)
        return false;
    return localRow.isEmpty() || (localBody && hashOf(localRow) != hashOf(cloudRow));
}

bool ZNoteStore::NoteConflict::copiesArchive() const
{
    return needsCopy() && (cloudRow.value(QStringLiteral("contenttype")).toInt() & ZNOTE_TYPE_ZNF);
}

bool ZNoteStore::NoteConflict::takesCloudBody() const
{
    return !localRow.isEmpty() && !cloudRow.isEmpty() && !localBody;
}

namespace {

QStringList noteColumns(const QSqlDatabase& db)
{
    QStringList columns;
    QSqlQuery info(db);
    if (info.exec(QStringLiteral("PRAGMA main.table_info(note)"))) {
        const int name = info.record().indexOf(QStringLiteral("name"));
        while (info.next())
            columns << info.value(name).toString();
    }
    return columns;
}

// The note rows of the journals of patch databases, read through a
// connection of their own, in the order given.
void readJournalFiles(const QStringList& paths, NoteJournals& journals, const QSet<QString>* only = nullptr)
{
    static int connections = 0;
    for (const QString& path : paths) {
        const QString name = QStringLiteral("conflicts-%1").arg(++connections);
        {
            QSqlDatabase patch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            patch.setDatabaseName(path);
            patch.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            bool read = patch.open();
            if (read) {
                QSqlQuery query(patch);
                read = query.exec(QString::fromLatin1(kNoteRows).arg(QStringLiteral("history")))
                       && readNoteJournal(query, journals, only);
            }
            if (!read)
                ZLOG_WARN() << "journal unreadable for conflicts:" << path;
            patch.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// The note's row in the store, without its uid; empty when there is none.
QVariantMap liveRow(const QSqlDatabase& db, const QString& uid, bool* ok)
{
    QVariantMap values;
    QSqlQuery row(db);
    row.prepare(QStringLiteral("SELECT * FROM note WHERE uid = :uid"));
    row.bindValue(QStringLiteral(":uid"), uid);
    *ok = row.exec();
    if (!*ok) {
        ZLOG_WARN() << "note row unreadable for conflicts:" << uid << row.lastError().text();
        return values;
    }
    if (row.next()) {
        const QSqlRecord record = row.record();
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i) != QLatin1String("uid"))
                values.insert(record.fieldName(i), record.value(i));
        }
    }
    return values;
}

// Which body each side changed, against the note's hash before this copy's
// first change (unknown without a journal of its own: both then count). A
// body the other side's row names too is no change of this copy's: this
// copy agrees with the cloud on it, whatever its journal wrote on the way.
void judgeBodies(ZNoteStore::NoteConflict& conflict, const NoteJournal& own, const QStringList& columns)
{
    const bool baseKnown = own.firstType != 0;
    const QString base = baseKnown ? baseHashOf(own, columns) : QString();
    const bool unknown = !baseKnown || base.isNull();
    const bool agreed = !conflict.localRow.isEmpty() && !conflict.cloudRow.isEmpty()
                        && !hashOf(conflict.localRow).isEmpty() && hashOf(conflict.localRow) == hashOf(conflict.cloudRow);
    conflict.localBody = !conflict.localRow.isEmpty() && !agreed && (unknown || hashOf(conflict.localRow) != base);
    conflict.cloudBody = !conflict.cloudRow.isEmpty() && (unknown || hashOf(conflict.cloudRow) != base);
}

} // namespace

QList<ZNoteStore::NoteConflict> ZNoteStore::findNoteConflicts(const QStringList& patchPaths)
{
    QList<NoteConflict> conflicts;
    const QStringList tableColumns = noteColumns(m_db);

    NoteJournals local;
    {
        QSqlQuery query(m_db);
        if (!query.exec(QString::fromLatin1(kNoteRows).arg(QStringLiteral("main.history")))
            || !readNoteJournal(query, local)) {
            ZLOG_WARN() << "own journal unreadable for conflicts:" << query.lastError().text();
        }
    }
    // Notes whose archives changed with no journal row of their own (their
    // row's change went out already, or was this copy's bookkeeping): their
    // hash before the change is not known.
    QStringList dirty;
    if (m_cloudStorage)
        dirty = m_cloudStorage->dirtyNoteList();
    if (local.isEmpty() && dirty.isEmpty())
        return conflicts;

    QStringList uids;
    for (auto it = local.constBegin(); it != local.constEnd(); ++it)
        uids << it.key();
    for (const QString& uid : qAsConst(dirty)) {
        if (!local.contains(uid))
            uids << uid;
    }
    std::sort(uids.begin(), uids.end());

    // Of the patches' rows only those of notes this copy changed are held.
    const QSet<QString> changedHere(uids.constBegin(), uids.constEnd());
    NoteJournals cloud;
    readJournalFiles(patchPaths, cloud, &changedHere);
    for (const QString& uid : qAsConst(uids)) {
        if (!cloud.contains(uid) || !ZUid::isFileName(uid))
            continue;
        const NoteJournal own = local.value(uid);
        // A note this copy made is no other copy's.
        if (own.firstType == 1)
            continue;
        NoteConflict conflict;
        conflict.uid = uid;
        bool ok = false;
        conflict.localRow = liveRow(m_db, uid, &ok);
        if (!ok)
            continue;
        conflict.cloudRow = lastRowOf(cloud.value(uid), tableColumns);
        if (conflict.localRow.isEmpty() && conflict.cloudRow.isEmpty())
            continue;
        judgeBodies(conflict, own, tableColumns);
        ZLOG_INFO() << "note changed on two copies:" << uid << (conflict.localBody ? "own body" : "own row")
                    << (conflict.cloudBody ? "their body" : "their row");
        conflicts << conflict;
    }
    return conflicts;
}

QList<ZNoteStore::NoteConflict> ZNoteStore::findUnsentConflicts(const QStringList& unsentPaths,
                                                               const QString& basePath)
{
    QList<NoteConflict> conflicts;
    const QStringList tableColumns = noteColumns(m_db);
    NoteJournals local;
    readJournalFiles(unsentPaths, local);
    if (!basePath.isEmpty() && !local.isEmpty()) {
        const QList<QString> changed = local.keys();
        const QSet<QString> only(changed.constBegin(), changed.constEnd());
        NoteJournals base;
        readJournalFiles(QStringList() << basePath, base, &only);
        for (auto it = base.constBegin(); it != base.constEnd(); ++it) {
            NoteJournal& own = local[it.key()];
            own.firstType = it->firstType;
            own.firstLeft = it->firstLeft;
        }
    }
    QStringList uids = local.keys();
    std::sort(uids.begin(), uids.end());
    for (const QString& uid : qAsConst(uids)) {
        const NoteJournal own = local.value(uid);
        if (own.firstType == 1 || !ZUid::isFileName(uid))
            continue;
        NoteConflict conflict;
        conflict.uid = uid;
        conflict.localRow = lastRowOf(own, tableColumns);
        bool ok = false;
        conflict.cloudRow = liveRow(m_db, uid, &ok);
        if (!ok || (conflict.localRow.isEmpty() && conflict.cloudRow.isEmpty()))
            continue;
        judgeBodies(conflict, own, tableColumns);
        // Rows the cloud left as they were are this copy's alone: its
        // journal, replayed, puts them back.
        if (!conflict.cloudRow.isEmpty() && !conflict.cloudBody)
            continue;
        ZLOG_INFO() << "note changed here and in the full version:" << uid
                    << (conflict.localBody ? "own body" : "own row") << (conflict.cloudRow.isEmpty() ? "removed there" : "their body");
        conflicts << conflict;
    }
    return conflicts;
}

void ZNoteStore::keepWhenItArrives(const QString& uid, const QString& hash)
{
    if (!ZUid::isFileName(uid) || hash.isEmpty())
        return;
    m_awaitedArchives.insert(uid);
    archiveReplacedUnseen(uid, hash);
}

bool ZNoteStore::settleNoteConflict(const NoteConflict& conflict, const QString& cloudArchive, QString* copyUid)
{
    if (copyUid)
        copyUid->clear();
    const QString uid = conflict.uid;
    if (!ZUid::isFileName(uid))
        return false;

    const QStringList tableColumns = noteColumns(m_db);
    if (tableColumns.isEmpty())
        return false;

    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    bool ok = true;

    QString copy;
    bool added = false;
    if (conflict.needsCopy()) {
        QByteArray image;
        if (conflict.copiesArchive()) {
            QFile file(cloudArchive);
            if (file.open(QIODevice::ReadOnly))
                image = file.readAll();
        }
        copy = keptConflictCopy(conflict.cloudRow, image);
        if (copy.isEmpty()) {
            ok = addConflictCopy(conflict.cloudRow, image, &copy);
            added = ok;
        } else {
            ZLOG_INFO() << "note changed on two copies, the other version kept already as:" << copy << "beside"
                        << uid;
        }
    }

    if (ok && !conflict.localRow.isEmpty()) {
        // The note keeps one body whole: this copy's, or the patches' when
        // only they changed it. Its other columns are as the replay left
        // them, each with the change of the copy that changed it (this
        // copy's journal still holds its own and publishes them). A note
        // the patches removed goes in again whole, journalled: the next
        // check-in publishes it.
        QVariantMap row = conflict.localRow;
        if (conflict.takesCloudBody()) {
            for (const char* column : kBodyColumns) {
                const QString name = QLatin1String(column);
                if (conflict.cloudRow.contains(name))
                    row.insert(name, conflict.cloudRow.value(name));
            }
        }
        QSqlQuery exists(m_db);
        exists.prepare(QStringLiteral("SELECT count(*) FROM note WHERE uid = :uid"));
        exists.bindValue(QStringLiteral(":uid"), uid);
        ok = exists.exec() && exists.next();
        const bool present = ok && exists.value(0).toInt() > 0;
        exists.finish();
        if (ok && !present) {
            QSqlQuery insert(m_db);
            insert.prepare(QStringLiteral("INSERT INTO note (uid) VALUES (:uid)"));
            insert.bindValue(QStringLiteral(":uid"), uid);
            ok = insert.exec();
        }
        QSet<QString> body;
        for (const char* column : kBodyColumns)
            body.insert(QLatin1String(column));
        QStringList sets;
        QVariantList values;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (!tableColumns.contains(it.key()) || it.key() == QLatin1String("uid"))
                continue;
            if (present && !body.contains(it.key()))
                continue;
            sets << QLatin1Char('"') + it.key() + QStringLiteral("\"=?");
            values << it.value();
        }
        if (ok && !sets.isEmpty()) {
            QSqlQuery update(m_db);
            ok = update.prepare(QStringLiteral("UPDATE note SET %1 WHERE uid=?").arg(sets.join(QLatin1Char(','))));
            for (const QVariant& value : qAsConst(values))
                update.addBindValue(value);
            update.addBindValue(uid);
            ok = ok && update.exec();
            if (!ok)
                ZLOG_ERROR() << "note row not put back:" << uid << update.lastError().text();
        }
    }

    if (!transaction.finish(ok)) {
        ZLOG_ERROR() << "note changed on two copies not settled:" << uid;
        return false;
    }
    // Loaded objects and bodies read before are no longer what the rows say.
    if (ZNote* note = m_noteMap.take(uid)) {
        // Views may still hold it: it stays until the store goes.
        if (!note->parent())
            note->setParent(this);
    }
    if (m_contentPool.contains(uid) && !m_contentPool.isEdited(uid))
        m_contentPool.remove(uid);
    if (m_cloudStorage) {
        // The archive this copy keeps goes up with the row that names it.
        if (!conflict.localRow.isEmpty() && !conflict.takesCloudBody())
            m_cloudStorage->addDirtyNote(uid);
        if (!copy.isEmpty())
            m_cloudStorage->addDirtyNote(copy);
    }
    // The version the patches bring is the newest the other copies have.
    m_supersededArchives.remove(uid);
    if (added) {
        ZLOG_WARN() << "note changed on two copies, the other version kept as:" << copy << "beside" << uid;
        if (ZNote* note = loadNote(copy))
            emit noteAdded(this, note);
    }
    if (copyUid)
        *copyUid = copy;
    return true;
}

QString ZNoteStore::keptConflictCopy(const QVariantMap& theirs, const QByteArray& image)
{
    const int type = theirs.value(QStringLiteral("contenttype")).toInt();
    const bool archived = type & ZNOTE_TYPE_ZNF;
    if (archived && image.isEmpty())
        return QString();
    const QString categoryId = theirs.value(QStringLiteral("categoryId")).toString();
    ZNoteCategory* category = ZUid::isFileName(categoryId) ? loadCategory(categoryId) : nullptr;
    if (!category)
        category = m_rootCategory;
    if (!category)
        return QString();
    // The title up to its stamp.
    QString pattern = QCoreApplication::translate("ZNoteStore", "%1 (conflicting copy %2)");
    const int stamp = pattern.indexOf(QLatin1String("%2"));
    if (stamp < 0 || pattern.indexOf(QLatin1String("%1")) > stamp)
        return QString();
    pattern.truncate(stamp);
    const QString prefix = pattern.arg(copyTitleOf(theirs.value(QStringLiteral("title")).toString()));
    QSqlQuery same(m_db);
    same.prepare(QStringLiteral("SELECT uid FROM note WHERE categoryId=:categoryId AND contenttype=:type AND "
                                "noteflag=0 AND substr(title,1,length(:prefix))=:prefix AND %1 ORDER BY uid LIMIT 1")
                     .arg(archived ? QStringLiteral("hash=:body") : QStringLiteral("content=:body")));
    same.bindValue(QStringLiteral(":categoryId"), category->getUid());
    same.bindValue(QStringLiteral(":type"), type);
    same.bindValue(QStringLiteral(":prefix"), prefix);
    same.bindValue(QStringLiteral(":body"),
                   archived ? QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex())
                            : theirs.value(QStringLiteral("content")).toString());
    if (!same.exec() || !same.next())
        return QString();
    const QString uid = same.value(0).toString();
    // Its archive is there and holds that version.
    if (archived && !QFileInfo(noteArchivePath(uid)).isFile())
        return QString();
    return uid;
}

bool ZNoteStore::addConflictCopy(const QVariantMap& theirs, const QByteArray& image, QString* copyUid)
{
    const QString copy = ZUid::create();
    const int type = theirs.value(QStringLiteral("contenttype")).toInt();
    QString hash = hashOf(theirs);
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    if (type & ZNOTE_TYPE_ZNF) {
        if (!archiveImageReadsWhole(image)) {
            ZLOG_ERROR() << "conflicting version's archive unreadable";
            return false;
        }
        if (!putArchive(noteArchivePath(copy), image)) {
            ZLOG_ERROR() << "conflicting copy's archive not written:" << copy;
            return false;
        }
        hash = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
    }
    ZNoteCategory* category = nullptr;
    const QString categoryId = theirs.value(QStringLiteral("categoryId")).toString();
    if (ZUid::isFileName(categoryId))
        category = loadCategory(categoryId);
    if (!category)
        category = m_rootCategory;
    int seq = theirs.value(QStringLiteral("categoryseq")).toInt();
    if (category) {
        QSqlQuery top(m_db);
        top.prepare(QStringLiteral("SELECT max(categoryseq) FROM note WHERE categoryId=:categoryId"));
        top.bindValue(QStringLiteral(":categoryId"), category->getUid());
        if (top.exec() && top.next())
            seq = top.value(0).toInt() + 1;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString title = QCoreApplication::translate("ZNoteStore", "%1 (conflicting copy %2)")
                              .arg(copyTitleOf(theirs.value(QStringLiteral("title")).toString()), stamp);
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral(
        "INSERT INTO note (uid,content,digest,title,contenttype,style,categoryId,categoryseq,createtime,"
        "modifytime,userdata,hash,noteflag,nameabbr) VALUES (:uid,:content,:digest,:title,:contenttype,"
        ":style,:categoryId,:categoryseq,:createtime,:modifytime,:userdata,:hash,:noteflag,:nameabbr)"));
    insert.bindValue(QStringLiteral(":uid"), copy);
    insert.bindValue(QStringLiteral(":content"), theirs.value(QStringLiteral("content")));
    insert.bindValue(QStringLiteral(":digest"), theirs.value(QStringLiteral("digest")));
    insert.bindValue(QStringLiteral(":title"), title);
    insert.bindValue(QStringLiteral(":contenttype"), type);
    insert.bindValue(QStringLiteral(":style"), theirs.value(QStringLiteral("style")));
    insert.bindValue(QStringLiteral(":categoryId"), category ? category->getUid() : categoryId);
    insert.bindValue(QStringLiteral(":categoryseq"), seq);
    insert.bindValue(QStringLiteral(":createtime"), theirs.value(QStringLiteral("createtime")));
    insert.bindValue(QStringLiteral(":modifytime"), theirs.value(QStringLiteral("modifytime")));
    insert.bindValue(QStringLiteral(":userdata"), theirs.value(QStringLiteral("userdata")));
    insert.bindValue(QStringLiteral(":hash"), hash.isEmpty() ? QVariant(QVariant::String) : QVariant(hash));
    insert.bindValue(QStringLiteral(":noteflag"), theirs.value(QStringLiteral("noteflag")).toInt());
    insert.bindValue(QStringLiteral(":nameabbr"), theirs.value(QStringLiteral("nameabbr")));
    if (!insert.exec()) {
        ZLOG_ERROR() << "conflicting copy not added:" << insert.lastError().text();
        return false;
    }
    insert.finish();
    if (!transaction.commit())
        return false;
    if (m_cloudStorage)
        m_cloudStorage->addDirtyNote(copy);
    if (copyUid)
        *copyUid = copy;
    return true;
}

QString ZNoteStore::unseenArchive(const QString& uid, const QString& named)
{
    // Only an archive that has not come down yet is replaced unseen.
    if (named.isEmpty() || !m_awaitedArchives.contains(uid))
        return QString();
    if (ZNoteStoreWriter::archiveMd5(noteArchivePath(uid)) == named)
        return QString();
    return named;
}

void ZNoteStore::archiveReplacedUnseen(const QString& uid, const QString& named)
{
    if (named.isEmpty() || m_supersededArchives.contains(uid))
        return;
    ZLOG_WARN() << "note edited before its archive came down, that version is kept when it does:" << uid;
    m_supersededArchives.insert(uid, named);
}

bool ZNoteStore::keepSupersededArchive(const QString& uid, const QByteArray& image)
{
    QString copy;
    if (!addCopyOfRow(uid, image, &copy))
        return false;
    m_supersededArchives.remove(uid);
    ZLOG_WARN() << "note edited before its archive came down, that version kept as:" << copy << "beside" << uid;
    return true;
}

bool ZNoteStore::keepConflictingCopy(const QString& uid, QString* copyUid)
{
    if (!ZUid::isFileName(uid))
        return false;
    // Only an archive note's copy takes the image; a missing or damaged
    // archive of one makes no copy.
    QByteArray image;
    QFile file;
    if (QFileInfo::exists(noteArchivePath(uid)) && ZRegularFile::open(file, noteArchivePath(uid)))
        image = file.readAll();
    QString copy;
    if (!addCopyOfRow(uid, image, &copy))
        return false;
    ZLOG_WARN() << "note written by two editors, the version stored first kept as:" << copy << "beside" << uid;
    if (copyUid)
        *copyUid = copy;
    return true;
}

bool ZNoteStore::keepArchiveHere(const QString& uid, const QString& cloudDigest, QString* copyUid)
{
    if (copyUid)
        copyUid->clear();
    const QString path = noteArchivePath(uid);
    if (path.isEmpty())
        return false;
    const QString digest = ZNoteStoreWriter::archiveMd5(path);
    if (digest.isNull() || digest == cloudDigest)
        return false;
    bool ok = false;
    const QVariantMap row = liveRow(m_db, uid, &ok);
    if (!ok || row.isEmpty() || !(row.value(QStringLiteral("contenttype")).toInt() & ZNOTE_TYPE_ZNF)
        || hashOf(row) == digest)
        return false;
    // Once: a note (the copy made before) holding this very archive keeps
    // its text already.
    QSqlQuery kept(m_db);
    kept.prepare(QStringLiteral("SELECT count(*) FROM note WHERE hash = :hash AND uid <> :uid"));
    kept.bindValue(QStringLiteral(":hash"), digest);
    kept.bindValue(QStringLiteral(":uid"), uid);
    if (!kept.exec() || !kept.next() || kept.value(0).toInt() > 0)
        return false;
    kept.finish();
    QByteArray image;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        image = file.readAll();
    file.close();
    QString copy;
    if (!archiveImageReadsWhole(image) || !addCopyOfRow(uid, image, &copy))
        return false;
    ZLOG_WARN() << "note archive not had from the cloud, the text here kept as:" << copy << "beside" << uid;
    if (copyUid)
        *copyUid = copy;
    return true;
}

bool ZNoteStore::addCopyOfRow(const QString& uid, const QByteArray& image, QString* copyUid)
{
    bool ok = false;
    const QVariantMap row = liveRow(m_db, uid, &ok);
    if (!ok || row.isEmpty())
        return false;
    if (!addConflictCopy(row, image, copyUid))
        return false;
    if (ZNote* note = loadNote(*copyUid))
        emit noteAdded(this, note);
    return true;
}
