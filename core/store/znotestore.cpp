// Store object: construction, loading, closing, folders, backup and the
// database swap. Schema creation lives in znotestore_schema.cpp, settings in
// znotestore_settings.cpp; the other store operations have files of their own.
#include "znotestore.h"

#include "zbackuptarget.h"
#include "zfilewriter.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotestorecstorage.h"
#include "znotetag.h"
#include "zregularfile.h"
#include "zstat.h"
#include "zstoppoint.h"
#include "zstorelock.h"
#include "ztagitem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

ZNoteCategory* superCategory()
{
    static ZNoteCategory* category = new ZNoteCategory;
    return category;
}

ZTagItem* superTag()
{
    static ZTagItem* item = new ZTagItem;
    return item;
}

void waitWithEvents(int msec, int slice)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < msec)
        QCoreApplication::processEvents(QEventLoop::AllEvents, slice);
}

// Notes an entry of the store folder the backup leaves out: counted, named
// (with why) up to a bound, logged as it is named.
void leaveOut(ZNoteStore::BackupReport& report, const QString& entry, const QString& why)
{
    ++report.leftOutCount;
    if (report.leftOut.size() >= ZNoteStore::kBackupNamedLeftOut)
        return;
    const QString named = QStringLiteral("%1 (%2)").arg(entry, why);
    report.leftOut.append(named);
    ZLOG_WARN() << "backup left out:" << named;
}

// Copies a folder tree file by file. A file already in the target is kept
// when its size and modification time match the source, else replaced;
// copies take the source's modification time. Only regular files and
// folders are copied: links, hidden entries and what is no regular file (a
// pipe would keep the copy waiting) are left out and reported, and so is a
// folder that is the copy's own target (reached through a mount), which
// the copy never enters. Files named in skipped are passed over in the top
// folder (the database, copied apart), as is every lock file (it belongs to
// the process that holds the original). relative is source's path in the
// store folder, for the report.
bool copyDirectoryTree(const QString& source, const QString& target, const QString& ownTarget,
                       ZNoteStore::BackupReport& report, const QStringList& skipped = QStringList(),
                       const QString& relative = QString())
{
    bool ok = true;
    if (!QDir().mkpath(target)) {
        ZLOG_ERROR() << "backup folder cannot be made:" << target;
        return false;
    }
    const QDir src(source);
    const QFileInfoList entries =
        src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (entries.isEmpty() && !src.exists()) {
        ZLOG_ERROR() << "backup source folder cannot be read:" << source;
        return false;
    }
    QFileInfoList dirs;
    for (const QFileInfo& info : entries) {
        const QString entry = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        if (info.fileName() == QLatin1String("store.lock") || skipped.contains(info.fileName()))
            continue;
        if (info.isSymLink()) {
            leaveOut(report, entry, QStringLiteral("a link"));
            continue;
        }
        if (info.isHidden()) {
            leaveOut(report, entry, QStringLiteral("hidden"));
            continue;
        }
        if (info.isDir()) {
            dirs.append(info);
            continue;
        }
        if (!info.isFile()) {
            leaveOut(report, entry, QStringLiteral("no regular file"));
            continue;
        }
        const QString dest = target + QLatin1Char('/') + info.fileName();
        const QFileInfo destInfo(dest);
        if (destInfo.exists() && destInfo.size() == info.size() && destInfo.lastModified() == info.lastModified())
            continue;
        // A copy that fails keeps the earlier backup's file.
        if (!ZFileWriter::copyFile(info.absoluteFilePath(), dest)) {
            ZLOG_ERROR() << "backup copy error:" << info.absoluteFilePath() << dest;
            ok = false;
            continue;
        }
        QFile copy(dest);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    }
    for (const QFileInfo& info : qAsConst(dirs)) {
        const QString entry = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        if (info.canonicalFilePath() == ownTarget) {
            leaveOut(report, entry, QStringLiteral("the backup's own folder"));
            continue;
        }
        ok = copyDirectoryTree(info.absoluteFilePath(), target + QLatin1Char('/') + info.fileName(), ownTarget, report,
                               QStringList(), entry)
             && ok;
    }
    return ok;
}

// The files SQLite keeps for the database file named name.
QStringList databaseFileNames(const QString& name)
{
    return {name, name + QStringLiteral("-wal"), name + QStringLiteral("-shm"), name + QStringLiteral("-journal")};
}

// Writes a consistent copy of the open database to dest through SQLite
// itself. The database files are never opened here: closing any handle of
// this process on them would drop the locks SQLite holds on them, and the
// next program to read the store would then take itself for the last
// reader and remove the write-ahead log this process still writes into.
bool copyOpenDatabase(QSqlDatabase& db, const QString& dest)
{
    const QString partial = dest + QStringLiteral(".partial");
    const QFileInfo partialInfo(partial);
    if ((partialInfo.exists() || partialInfo.isSymLink()) && !QFile::remove(partial)) {
        ZLOG_ERROR() << "backup database copy cannot be started:" << partial;
        return false;
    }
    QSqlQuery copy(db);
    copy.prepare(QStringLiteral("VACUUM main INTO :file"));
    copy.bindValue(QStringLiteral(":file"), partial);
    const bool copied = copy.exec();
    const QString error = copy.lastError().text();
    copy.finish();
    if (!copied) {
        ZLOG_ERROR() << "backup database copy error:" << dest << error;
        QFile::remove(partial);
        return false;
    }
    const QByteArray partialName = QFile::encodeName(partial);
    const int fd = ::open(partialName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        ZLOG_ERROR() << "backup database copy not written:" << partial;
        QFile::remove(partial);
        return false;
    }
    // An earlier backup's log beside the new copy would be replayed into it.
    for (const QString& name : databaseFileNames(dest).mid(1)) {
        const QFileInfo stale(name);
        if ((stale.exists() || stale.isSymLink()) && !QFile::remove(name)) {
            ZLOG_ERROR() << "backup database copy: an old log cannot be removed:" << name;
            QFile::remove(partial);
            return false;
        }
    }
    if (::rename(partialName.constData(), QFile::encodeName(dest).constData()) != 0) {
        ZLOG_ERROR() << "backup database copy cannot be put in place:" << dest << ::strerror(errno);
        QFile::remove(partial);
        return false;
    }
    return true;
}

// Moves what the write-ahead log holds into the database file, on the
// store's own connection while it is still open: 0 when done; DiskFull when
// the disk has no room for its pages, DatabaseInUse when a reader of another
// program keeps part of it, -1 when it failed otherwise.
int flushLog(QSqlDatabase& db)
{
    QSqlQuery checkpoint(db);
    if (!checkpoint.exec(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"))) {
        const QSqlError error = checkpoint.lastError();
        ZLOG_ERROR() << "database log not moved into the database:" << db.databaseName() << error.text();
        // SQLITE_FULL
        return error.nativeErrorCode() == QLatin1String("13") ? ZNoteStore::DiskFull : -1;
    }
    if (checkpoint.next() && checkpoint.value(0).toInt() != 0) {
        ZLOG_ERROR() << "database in use, its log not moved into it:" << db.databaseName();
        return ZNoteStore::DatabaseInUse;
    }
    return 0;
}

QString lastError()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

// SQLite opens any file lazily; a store database is one whose setting table
// can be read and holds the root id.
bool hasSettingTable(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT value FROM setting WHERE key = 'root_id'")) && query.next();
}

} // namespace

ZNoteStore::ZNoteStore() : QObject(nullptr), m_writer(*this, m_db), m_cachedQueries(m_db), m_contentPool(100)
{
    initWriter();
    m_rootCategory = new ZNoteCategory;
    m_rootCategory->setStore(this);
    m_rootCategory->setName(QStringLiteral("TolvarNote"));
    m_rootCategory->setUid(QStringLiteral("root"));
    m_rootCategory->setFlag(ZCATEGORY_ROOT);
    m_rootCategory->setIcon(QStringLiteral(":16x16/addstore.png"));

    m_rootTag = new ZNoteTag;
    m_rootTag->setStore(this);
    m_rootTag->setName(QStringLiteral("TolvarNote"));
    m_rootTag->setUid(QStringLiteral("root"));
    m_rootTag->setIcon(QStringLiteral(":16x16/tags.png"));

    for (int i = 0; i < 6; ++i)
        m_statLists.append(QList<ZStat*>());
}

ZNoteStore::~ZNoteStore()
{
    // A store going away tells no one of its closing: it is no longer whole.
    disconnect(this, &ZNoteStore::dbClosing, nullptr, nullptr);
    disconnect(this, &ZNoteStore::dbClosed, nullptr, nullptr);
    closeDb();
    if (m_cloudStorage) {
        // Released at the next turn of the event loop, as a slot of the
        // companion may be what is destroying the store; with no event loop
        // running there is no such slot, and nothing would ever release it.
        if (QThread::currentThread()->loopLevel() > 0)
            m_cloudStorage->deleteLater();
        else
            delete m_cloudStorage;
        m_cloudStorage = nullptr;
    }
    // An object can have been retired more than once (closed, then reloaded).
    const QSet<QObject*> retired(m_retired.begin(), m_retired.end());
    m_retired.clear();
    qDeleteAll(retired);
    // The root tag is this store's alone (closing took it out of the tag tree).
    delete m_rootTag;
    m_rootTag = nullptr;
}

ZNoteCategory* ZNoteStore::getSuperCategory()
{
    return superCategory();
}

ZTagItem* ZNoteStore::getSuperTag()
{
    return superTag();
}

bool ZNoteStore::loadDb()
{
    if (m_loaded)
        return false;

    // A file that is no note store, or a damaged one, has no readable
    // category table; such a store does not load.
    {
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM category"))) {
            ZLOG_WARN() << "not a note store:" << m_storeFile;
            return false;
        }
    }

    QElapsedTimer timer;
    timer.start();
    QMutexLocker locker(&m_mutex);
    initCategoryList();
    initTagList();
    initSuperCategorySetting();
    loadAllStat();
    ZLOG_DEBUG() << "loadStore time:" << timer.elapsed();

    if (!m_cloudStorage)
        m_cloudStorage = new ZNoteStoreCStorage(this, nullptr);
    m_loaded = true;
    return true;
}

int ZNoteStore::loadCloudStorageSetting()
{
    if (!m_cloudStorage)
        m_cloudStorage = new ZNoteStoreCStorage(this, nullptr);
    const int result = m_cloudStorage->loadSetting();
    queueStoreCheck();
    return result;
}

void ZNoteStore::queueStoreCheck()
{
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    const quint64 opening = m_closings;
    QTimer::singleShot(1000, this, [this, opening] {
        if (opening != m_closings)
            return;
        m_checkQueued = false;
        if (m_db.isOpen())
            checkStoreAll();
    });
}

bool ZNoteStore::closeDb()
{
    const bool shown = m_loaded && !m_swappingDb;
    if (shown)
        emit dbClosing(this);
    {
        QMutexLocker locker(&m_mutex);

        // Every root this store hung under the super category goes with it.
        for (ZNoteCategory* child : superCategory()->getChildList()) {
            if (child == m_rootCategory || child->getStore() == this)
                superCategory()->removeChild(child);
        }
        superTag()->removeChild(m_rootTag);
        m_rootTagItem = nullptr;

        for (const QString& uid : m_contentPool.keys()) {
            if (ZNoteContent* content = m_contentPool.take(uid))
                content->deleteLater();
        }

        // Note objects go at the next event-loop turn; views may still hold
        // them until then, but they no longer reach back into this store.
        for (ZNote* note : qAsConst(m_noteMap)) {
            if (note) {
                note->setStore(nullptr);
                note->deleteLater();
            }
        }
        m_noteMap.clear();

        // Views may still hold category and tag objects; they stay alive
        // until the store itself goes.
        for (ZNoteCategory* category : qAsConst(m_categoryList)) {
            if (category != m_rootCategory)
                m_retired.append(category);
        }
        for (ZNoteTag* tag : qAsConst(m_tagList)) {
            if (tag != m_rootTag)
                m_retired.append(tag);
        }
        m_categoryList.clear();
        m_categoryByUid.clear();
        m_tagList.clear();

        for (QList<ZStat*>& list : m_statLists) {
            qDeleteAll(list);
            list.clear();
        }

        // A write transaction still open (a bulk run never ended) goes back.
        while (m_writer.isWriting())
            m_writer.popWriteLevel(false);
        m_heldScripts.clear();
        // Only now that no write is left open do the rows say which notes
        // are gone for good.
        if (!m_swappingDb)
            removeArchivesAwaitingEditors();
        clearCachedQueries();
        if (m_db.isValid()) {
            const QString name = m_db.connectionName();
            m_db.close();
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        m_writer.releaseLock();
        m_awaitedArchives.clear();
        m_supersededArchives.clear();
        m_writer.clearReadOnly();
        // What was queued for this opening does not run.
        ++m_closings;
        m_checkQueued = false;
        ZLOG_DEBUG() << getStoreName() << ":closeDb OK.";
    }
    m_loaded = false;
    // Closed for good, the store no longer waits to open its own database.
    if (!m_swappingDb)
        setOwnDatabaseDue(false);
    if (shown)
        emit dbClosed(this);
    return true;
}

QString ZNoteStore::getStoreRootPath()
{
    if (!m_rootPath.isEmpty())
        return m_rootPath;
    QString path = m_storeFile;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1String(".zns"), Qt::CaseInsensitive))
        path = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (path.isEmpty())
        return path;
    if (!QDir(path).exists())
        QDir().mkpath(path);
    m_rootPath = path;
    return m_rootPath;
}

QString ZNoteStore::getStoreName()
{
    QString name = getStoreRootPath();
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    ZLOG_DEBUG() << "getStoreName:" << name;
    return name;
}

QString ZNoteStore::getStoreFileFullName() const
{
    return m_storeFile;
}

int ZNoteStore::getStoreVer()
{
    return m_storeVer;
}

bool ZNoteStore::backupDb(const QString& fileName)
{
    return backupDb(fileName, nullptr);
}

bool ZNoteStore::backupDb(const QString& fileName, BackupReport* report)
{
    BackupReport own;
    BackupReport& told = report ? *report : own;
    told = BackupReport();
    if (!QFile::exists(m_storeFile)) {
        ZLOG_ERROR() << "root path error:" << m_storeFile;
        return false;
    }
    const QString root = getStoreRootPath();
    const QFileInfo database(m_storeFile);
    // Where the copy really goes decides, not the folder as it was named.
    auto refused = [&]() {
        const ZBackupTarget target(fileName, root, database.fileName(), getSetting(QStringLiteral("root_id")));
        told.target = target.path();
        told.refusal = target.refusal();
        if (told.refusal.isEmpty())
            return false;
        ZLOG_ERROR() << "backup refused:" << fileName << told.refusal;
        return true;
    };
    if (refused())
        return false;

    QSqlQuery vacuum(m_db);
    vacuum.exec(QStringLiteral("VACUUM main"));
    vacuum.finish();
    waitWithEvents(100, 10);
    // What ran meanwhile may have opened a store there.
    if (refused())
        return false;

    const QString target = told.target;
    if (!QDir().mkpath(target)) {
        ZLOG_ERROR() << "backup error: folder cannot be made:" << target;
        return false;
    }
    // The database goes through SQLite; its own files are not copied.
    const bool inRoot = QDir(database.absolutePath()) == QDir(root);
    const QStringList skipped = inRoot ? databaseFileNames(database.fileName()) : QStringList();
    bool ok = copyDirectoryTree(root, target, QFileInfo(target).canonicalFilePath(), told, skipped);
    if (told.leftOutCount > told.leftOut.size())
        ZLOG_WARN() << "backup left out" << told.leftOutCount << "entries in all";
    // Copied as a full version's database is: what is committed, on a
    // connection of its own.
    if (!copyDatabase(target + QLatin1Char('/') + database.fileName()))
        ok = false;
    if (!ok) {
        ZLOG_ERROR() << "backup error:" << target;
        return false;
    }
    return true;
}

bool ZNoteStore::copyDatabase(const QString& path)
{
    if (!m_db.isOpen()) {
        ZLOG_ERROR() << "database copy of a closed store:" << m_storeFile;
        return false;
    }
    // Rows of a write still open are not the store's yet; SQLite would
    // refuse the copy on that connection anyway.
    if (m_writer.isWriting()) {
        ZLOG_WARN() << "database not copied while a write is open:" << m_storeFile;
        return false;
    }
    // The copy is made on a connection of its own, which runs nothing else:
    // no statement of the store's left running can make SQLite refuse it.
    // It reads what is committed, the write-ahead log included.
    static int copies = 0;
    const QString name = QStringLiteral("%1#copy-%2").arg(m_db.connectionName()).arg(++copies);
    bool copied = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_storeFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open())
            copied = copyOpenDatabase(db, path);
        else
            ZLOG_ERROR() << "database copy cannot read the store:" << m_storeFile << db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return copied;
}

void ZNoteStore::checkpointDatabase()
{
    QSqlQuery checkpoint(m_db);
    checkpoint.exec(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"));
    checkpoint.finish();
}

int ZNoteStore::changeDBFile(const QString& dbFileName)
{
    if (!QFile::exists(dbFileName))
        return -1;

    // The log goes into the database file while the store is still open:
    // one that cannot (no room on the disk for it) keeps the store open on
    // its own database, as it was.
    if (m_db.isOpen() && !m_writer.isWriting()) {
        const int flushed = flushLog(m_db);
        if (flushed != 0)
            return flushed;
    }

    // Archives kept for open editors stay for the rows of the database
    // that comes in to decide on.
    const QScopedValueRollback<bool> swapping(m_swappingDb, true);
    const QString storeFile = m_storeFile;
    const QString bakFile = storeFile + QStringLiteral(".bak");
    const QString oldBak = bakFile + QStringLiteral(".old");
    const bool checkQueued = m_checkQueued;
    // The folder stays locked through the swap: no other program takes the
    // store in between, and reopening it writes no lock file (the disk may
    // have no room for one).
    const QString root = getStoreRootPath();
    const bool keepsLock = ZStoreLock::isHeld(root) && ZStoreLock::acquire(root);
    const auto lock = qScopeGuard([&]() {
        if (keepsLock)
            ZStoreLock::release(root);
    });
    closeDb();
    // The swap is no closing of the store: a check it had queued still
    // runs, on whichever database the store ends up with.
    --m_closings;
    m_checkQueued = checkQueued;

    // Whatever fails, the store goes back to the database it had. Every
    // rename of the way back is checked: where one fails (no room for it),
    // or the database cannot be opened again yet, the store stays closed
    // on no database and goes back at the next chance.
    auto restore = [&](bool newFileInPlace, int failure) {
        const bool back = (!newFileInPlace || discardSwappedInDatabase(dbFileName)) && openOwnDatabaseAgain();
        if (!back) {
            ZLOG_ERROR() << "database swap failed, the store's own database not back in place yet:" << storeFile;
            setOwnDatabaseDue(true);
            failure = OwnDatabaseDue;
        }
        emit categoriesReloaded(this);
        emit dbSwapped(this);
        return failure;
    };

    // Closed as its last connection, the database is all in its file: SQLite
    // has moved its write-ahead log in and removed it. A log still there
    // (another program holds the database open, or the log could not be
    // moved in) holds changes the file lacks, which the kept database would
    // not have, and it would be replayed into the new file: the database
    // stays until it can be replaced whole.
    for (const QString& log : databaseFileNames(storeFile).mid(1)) {
        if (QFileInfo::exists(log)) {
            ZLOG_ERROR() << "database in use, not replaced:" << log;
            return restore(false, DatabaseInUse);
        }
    }

    // A link standing at a backup's name is no backup of this store: it goes
    // (the link itself, never what it leads to), so that no rename below
    // writes the database through it.
    for (const QString& name : {bakFile, oldBak}) {
        if (QFileInfo(name).isSymLink())
            QFile::remove(name);
    }
    // The previous backup is set aside until the new file is in place.
    QFile::remove(oldBak);
    if (QFile::exists(bakFile) && !ZRegularFile::moveToFreeName(bakFile, oldBak)) {
        ZLOG_ERROR() << "backup db file error:" << bakFile << lastError();
        return restore(false, -1);
    }
    ZStopPoint::reach("db-backup-aside");
    if (!ZRegularFile::moveToFreeName(storeFile, bakFile)) {
        ZLOG_ERROR() << "backup db file error:" << storeFile << lastError();
        return restore(false, -1);
    }
    // Ended here, the store has no database in place: its next opening puts
    // this one back (initDb).
    ZStopPoint::reach("db-set-aside");
    if (!ZRegularFile::moveToFreeName(dbFileName, storeFile)) {
        ZLOG_ERROR() << "move db file error:" << dbFileName << lastError();
        return restore(false, -1);
    }
    ZStopPoint::reach("db-in-place");
    m_loaded = false;
    if (!initDb(storeFile) || !hasSettingTable(m_db) || !loadDb()) {
        ZLOG_ERROR() << "initDb  error:" << storeFile;
        closeDb();
        --m_closings;
        m_checkQueued = checkQueued;
        return restore(true, -1);
    }
    QFile::remove(oldBak);
    ZStopPoint::reach("db-opened");
    // Objects views still hold describe the rows of the new file.
    refreshRetiredCategories();
    refreshRetiredTags();
    ZLOG_INFO() << "load db file succ:" << storeFile;
    emit categoriesReloaded(this);
    emit dbSwapped(this);
    return 0;
}

bool ZNoteStore::isSetAsideBySwap(const QString& storeFile)
{
    // A swap sets aside only a store's own database, index.zns: "X.zns.bak"
    // beside an old single-file store is the backup its move into its
    // folder kept.
    if (QFileInfo(storeFile).fileName() != QLatin1String("index.zns"))
        return false;
    const QFileInfo database(storeFile);
    const QFileInfo setAside(storeFile + QStringLiteral(".bak"));
    return !storeFile.isEmpty() && !database.exists() && !database.isSymLink() && setAside.isFile()
           && !setAside.isSymLink();
}

bool ZNoteStore::discardSwappedInDatabase(const QString& dbFileName)
{
    m_swappedInLeft = true;
    // Its logs are its own: none may be taken for the store's database's.
    for (const QString& log : databaseFileNames(m_storeFile).mid(1)) {
        const QFileInfo info(log);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(log)) {
            ZLOG_ERROR() << "database swap failed, a log of the new database not removed:" << log;
            return false;
        }
    }
    const QFileInfo placed(m_storeFile);
    if (!placed.exists() && !placed.isSymLink()) {
        m_swappedInLeft = false;
        return true;
    }
    // Back where it came from; with no room for that, it goes: it is a copy
    // of a version the cloud holds.
    if (!dbFileName.isEmpty() && ZRegularFile::moveToFreeName(m_storeFile, dbFileName)) {
        m_swappedInLeft = false;
        return true;
    }
    if (!QFile::remove(m_storeFile)) {
        ZLOG_ERROR() << "database swap failed, the new database not moved from the store's name:" << m_storeFile;
        return false;
    }
    ZLOG_WARN() << "database swap failed, the new database removed from the store's name:" << m_storeFile;
    m_swappedInLeft = false;
    return true;
}

bool ZNoteStore::openOwnDatabaseAgain()
{
    if (m_swappedInLeft && !discardSwappedInDatabase(QString()))
        return false;
    // Puts the database set aside back first; fails while it cannot.
    if (!initDb(m_storeFile))
        return false;
    m_loaded = false;
    // Opened, but not read (no room for the log's index): closed again.
    if (!loadDb()) {
        ZLOG_ERROR() << "the store's own database not read again:" << m_storeFile;
        const QScopedValueRollback<bool> swapping(m_swappingDb, true);
        const quint64 closings = m_closings;
        const bool checkQueued = m_checkQueued;
        closeDb();
        m_closings = closings;
        m_checkQueued = checkQueued;
        return false;
    }
    // Objects views still hold describe the rows reloaded.
    refreshRetiredCategories();
    refreshRetiredTags();
    return true;
}

void ZNoteStore::setOwnDatabaseDue(bool due)
{
    if (due == m_ownDatabaseDue)
        return;
    m_ownDatabaseDue = due;
    const QString root = getStoreRootPath();
    if (due) {
        // The folder stays this program's: no other takes the store while
        // its database is set aside.
        m_ownDatabaseError = QStringLiteral("its database could not be put back in place after a failed update "
                                            "(is the disk full?); it is put back as soon as there is room");
        m_ownDatabaseLock = ZStoreLock::isHeld(root) && ZStoreLock::acquire(root);
        if (!m_ownDatabaseRetry) {
            m_ownDatabaseRetry = new QTimer(this);
            connect(m_ownDatabaseRetry, &QTimer::timeout, this, [this]() {
                // Tried less often the longer there is no room.
                if (!reopenOwnDatabase() && m_ownDatabaseRetry)
                    m_ownDatabaseRetry->setInterval(qMin(m_ownDatabaseRetry->interval() * 2, 60000));
            });
        }
        m_ownDatabaseRetry->start(3000);
        return;
    }
    m_ownDatabaseError.clear();
    if (m_ownDatabaseRetry)
        m_ownDatabaseRetry->stop();
    if (m_ownDatabaseLock)
        ZStoreLock::release(root);
    m_ownDatabaseLock = false;
}

bool ZNoteStore::reopenOwnDatabase()
{
    if (!m_ownDatabaseDue)
        return true;
    if (!openOwnDatabaseAgain())
        return false;
    setOwnDatabaseDue(false);
    ZLOG_WARN() << "the store's own database is back in place after a failed swap:" << m_storeFile;
    // Its rows name the archives here: none listed for the database that
    // did not come is awaited.
    stillAwaitedArchives();
    emit categoriesReloaded(this);
    emit dbSwapped(this);
    queueStoreCheck();
    return true;
}

bool ZNoteStore::putBackSetAsideDatabase()
{
    const QString bakFile = m_storeFile + QStringLiteral(".bak");
    const QString oldBak = bakFile + QStringLiteral(".old");
    // The backup a swap set aside before it began goes back too.
    auto putBackOldBackup = [&]() {
        const QFileInfo old(oldBak);
        if (old.isFile() && !old.isSymLink() && !QFileInfo::exists(bakFile) && !ZRegularFile::moveToFreeName(oldBak, bakFile))
            ZLOG_ERROR() << "earlier database backup not put back:" << oldBak;
    };
    if (!isSetAsideBySwap(m_storeFile)) {
        if (QFileInfo::exists(m_storeFile))
            putBackOldBackup();
        return true;
    }
    // A swap closed the database (its log moved in) before it set it aside:
    // a log found at its name now is no log of it, and it is not replayed
    // into it, only kept beside it.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (const QString& log : databaseFileNames(m_storeFile).mid(1)) {
        const QFileInfo info(log);
        if (!info.exists() && !info.isSymLink())
            continue;
        const QString kept = log + QStringLiteral(".left-") + stamp;
        if (!ZRegularFile::moveToFreeName(log, kept)) {
            ZLOG_ERROR() << "database swap cut short, a log of no database is in the way:" << log;
            return false;
        }
        ZLOG_WARN() << "database swap cut short, a log of no database kept as:" << kept;
    }
    if (!ZRegularFile::moveToFreeName(bakFile, m_storeFile)) {
        ZLOG_ERROR() << "database swap cut short, the database set aside not put back:" << bakFile << lastError();
        return false;
    }
    ZLOG_WARN() << "database swap cut short, the database it set aside is back:" << m_storeFile;
    putBackOldBackup();
    return true;
}

bool ZNoteStore::RemoveDirectory(QDir dir)
{
    if (!dir.exists())
        return false;
    bool failed = false;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        if (failed)
            break;
        if (info.isDir() && !info.isSymLink())
            failed = RemoveDirectory(QDir(info.absoluteFilePath()));
        else
            failed = !QFile::remove(info.absoluteFilePath());
    }
    if (!dir.rmdir(dir.absolutePath()))
        failed = true;
    return failed;
}

bool ZNoteStore::checkConflict(const QString&)
{
    return false;
}

bool ZNoteStore::notifyNote(ZNote* note)
{
    if (note)
        emit noteChanged(this, note);
    return true;
}

bool ZNoteStore::notifyCategory(ZNoteCategory* category)
{
    if (category)
        emit categoryChanged(this, category);
    return true;
}

bool ZNoteStore::notifyTag(ZNoteTag* tag)
{
    if (tag)
        emit tagChanged(this, tag);
    return true;
}

ZNoteCategory* ZNoteStore::getRootCategory()
{
    return m_rootCategory;
}

ZNoteTag* ZNoteStore::getRootTag()
{
    return m_rootTag;
}

int ZNoteStore::syncAll()
{
    return m_cloudStorage ? m_cloudStorage->syncAll() : 0;
}

int ZNoteStore::uploadAll()
{
    return m_cloudStorage ? m_cloudStorage->uploadFull(QList<ZCloudTask*>()) : 0;
}

int ZNoteStore::downloadAll()
{
    return m_cloudStorage ? m_cloudStorage->downloadFull() : 0;
}

int ZNoteStore::cancelSync()
{
    return m_cloudStorage ? m_cloudStorage->cancelAllTask() : 0;
}

QSqlQuery& ZNoteStore::cachedQuery(const QString& sql)
{
    return m_cachedQueries.query(sql);
}

void ZNoteStore::clearCachedQueries()
{
    m_cachedQueries.clear();
    m_writer.clearCachedQueries();
}
