#ifndef ZNOTESTORE_H
#define ZNOTESTORE_H

#include "tolvarnotecore_global.h"
#include "zcontentpool.h"
#include "zstat.h"
#include "znotestorewriter.h"

#include <QCache>
#include <QHash>
#include <QSet>
#include <QDir>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTimer;
class QScriptEngine;
class QSqlRecord;
class ZExtData;
class ZNote;
class ZNoteCategory;
class ZNoteContent;
class ZNoteCounter;
class ZNoteStoreCStorage;
class ZNoteStoreDiff;
class ZNoteTag;
class ZTagItem;
class ZThing;
struct ZNoteFields;

// One open note store: a folder with an SQLite database (index.zns), one zip
// archive per note and folders for thumbnails, attachments, cache, logs and
// revisions. Owns the note objects it loaded, its body pool and its cloud
// companion; category and tag objects stay valid after the store is closed.
class TOLVARNOTECORE_EXPORT ZNoteStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint noteCount READ getNoteCount)

public:
    ZNoteStore();
    ~ZNoteStore() override;

    // --- lifecycle, folder and database -------------------------------
    // What initDb does when another process holds the store open for
    // writing: refuse (the default), or open it read-only.
    enum BusyPolicy { RefuseWhenBusy, ReadOnlyWhenBusy };
    void setBusyPolicy(BusyPolicy policy) { m_writer.setBusyPolicy(ZNoteStoreWriter::BusyPolicy(policy)); }
    // Opens (or creates) the database file on the connection named by its
    // path and loads the settings. Writing needs the store's lock file
    // (ZStoreLock), held until closeDb; with it, archive writes a crash
    // interrupted are put right first (each note wholly as before or wholly
    // as after its write). When another process holds the lock the store is
    // refused or opened read-only, as the busy policy says, and openError()
    // tells why.
    Q_INVOKABLE bool initDb(const QString& storeFile);
    // Whether the database of storeFile lies set aside by a swap that was
    // cut short (a crash between its two renames): the file is missing and
    // its ".bak" is there. initDb puts it back. Only a store's own
    // index.zns is ever set aside so.
    static bool isSetAsideBySwap(const QString& storeFile);
    bool isReadOnly() const { return m_writer.isReadOnly(); }
    QString openError() const { return m_ownDatabaseError.isEmpty() ? m_writer.openError() : m_ownDatabaseError; }
    // What holds the store when the last initDb found it in use elsewhere
    // (program, process and host, as its lock file names them); empty when
    // it was not.
    QString busyHolder() const { return m_writer.busyHolder(); }
    // Fills a new, empty database: tables, indexes, default settings, a new
    // root id, named rootName ("My NoteStore" when empty) and the default
    // category, the favourite category, the rows of the optional template
    // data file and the journalling triggers; then makes the store folders.
    [[nodiscard]] Q_INVOKABLE bool initDBSchema(const QString& extraSchemaFile = QString(),
                                                const QString& rootName = QString());
    Q_INVOKABLE bool loadDb();
    Q_INVOKABLE bool closeDb();
    Q_INVOKABLE static ZNoteCategory* getSuperCategory();
    Q_INVOKABLE static ZTagItem* getSuperTag();
    Q_INVOKABLE QString getStoreRootPath();
    Q_INVOKABLE QString getStoreName();
    Q_INVOKABLE QString getStoreFileFullName() const;
    Q_INVOKABLE int getStoreVer();
    [[nodiscard]] Q_INVOKABLE bool backupDb(const QString& fileName);
    // What a backup tells beyond its result: the folder it writes, why it
    // was refused (nothing was written then), and the entries of the store
    // folder it left out (links, pipes, devices, sockets, hidden entries):
    // all counted, the first kBackupNamedLeftOut named by their path in the
    // store folder.
    struct BackupReport {
        QString target;
        QString refusal;
        QStringList leftOut;
        int leftOutCount = 0;
    };
    static constexpr int kBackupNamedLeftOut = 200;
    [[nodiscard]] bool backupDb(const QString& fileName, BackupReport* report);
    Q_INVOKABLE bool notifyNote(ZNote* note);
    Q_INVOKABLE bool notifyCategory(ZNoteCategory* category);
    Q_INVOKABLE bool notifyTag(ZNoteTag* tag);
    Q_INVOKABLE ZNoteCategory* getRootCategory();
    Q_INVOKABLE ZNoteTag* getRootTag();
    bool RemoveDirectory(QDir dir);
    bool checkConflict(const QString& value);
    // Whether the store's database connection is open (from initDb until
    // closeDb).
    bool isDatabaseOpen() const { return m_db.isOpen(); }
    // Whether the note table has a row of uid; false also when it cannot be
    // asked.
    bool hasNoteRow(const QString& uid);
    // Whether the note's row is in the trash (note flag 1); its category
    // goes to categoryId. False without a row or when it cannot be asked.
    bool isNoteRowTrashed(const QString& uid, QString* categoryId = nullptr);
    // Moves every committed change from the write-ahead log into the
    // database file, so that a copy of that file holds them.
    void checkpointDatabase();
    // Writes a consistent copy of the open database to path through SQLite;
    // the database's own files are never opened (closing a handle of this
    // process on them would drop the locks SQLite holds). False, logged,
    // when it fails.
    bool copyDatabase(const QString& path);
    // Runs a prepared query; the first column of its rows as text, none when
    // it fails.
    static QStringList firstColumn(QSqlQuery& query);
    // The note list's preview of a body: what the editors store on saving,
    // the first 500 characters of the plain text (the whole text of a plain
    // text note).
    static QString bodyDigest(const QString& body, uint contentType);
    bool isLoaded() const { return m_loaded; }
    ZNoteStoreCStorage* cloudStorage() const { return m_cloudStorage; }

    // --- write transactions and bulk mode ------------------------------
    // Bulk write mode: everything until endBulk is one transaction; note
    // archives are written without a sync each and the store's file system
    // is synced once before the commit. endBulk(false), or a commit that
    // fails, rolls the rows back, removes the archives written since
    // beginBulk and puts back those it replaced. Operations called inside
    // join the run. ZNoteStoreBulk is the guard form; nests like beginWrite.
    [[nodiscard]] bool beginBulk();
    [[nodiscard]] bool endBulk(bool commit);
    bool isBulk() const;
    // One nestable write transaction (a savepoint; the outermost level
    // commits). ZNoteStoreTransaction is the guard form every store
    // operation that writes more than one statement uses.
    [[nodiscard]] bool beginWrite();
    [[nodiscard]] bool endWrite(bool commit);
    int writeDepth() const;
    // Puts bytes in place as the file at path (a file of this store) through
    // a temporary file beside it and a rename; recorded with the current
    // write transaction, whose rollback removes it or puts the replaced file
    // back. Outside bulk mode the file and its folder are synced. Only valid
    // inside a write transaction.
    [[nodiscard]] bool putArchive(const QString& path, const QByteArray& bytes);

    // --- settings -------------------------------------------------------
    Q_INVOKABLE void setStoreRootPath(const QString& path);
    Q_INVOKABLE void loadSetting();
    Q_INVOKABLE QString getSetting(const QString& key);
    [[nodiscard]] Q_INVOKABLE bool setSetting(const QString& key, const QString& value);
    Q_INVOKABLE QStringList getIncompatibleFonts();

    // --- scripts --------------------------------------------------------
    // Runs script (a function expression, or statements) with object as
    // `this` and count further QObject* arguments. Inside a write
    // transaction the script is held until the outermost one has committed
    // (true then), and dropped when its part is rolled back.
    bool applyScript(QString script, QObject* object, int count, ...);
    // Scripts that arrived from elsewhere run only once approved here.
    Q_INVOKABLE QStringList pendingScripts();
    [[nodiscard]] Q_INVOKABLE bool approveScript(const QString& script);
    bool isScriptApproved(const QString& script);

    // --- category tree --------------------------------------------------
    void initCategoryList();
    Q_INVOKABLE void initSuperCategorySetting();
    Q_INVOKABLE static void addRootCategory(ZNoteCategory* item);
    Q_INVOKABLE ZNoteCategory* loadCategory(const QString& id, bool forceRefresh = false);
    [[nodiscard]] Q_INVOKABLE bool insertRelation(const QString& startId, const QString& endId, int flag = 0);
    [[nodiscard]] Q_INVOKABLE bool deleteRelation(const QString& startId, const QString& endId);
    Q_INVOKABLE QList<QString> queryRelation(const QString& startId);
    Q_INVOKABLE ZNoteCategory* getDefaultCategory();
    Q_INVOKABLE void setDefaultCategory(const QString& uid);
    Q_INVOKABLE int fetchNoteListNum(ZNoteCategory* category);
    Q_INVOKABLE void updateCategoryNoteNum(ZNoteCategory* category);
    Q_INVOKABLE QList<ZNoteCategory*> fetchCategoryByType(int type);
    Q_INVOKABLE uint fetchSubCategorys(ZNoteCategory* parentCategory);
    // Reads the child lists of every category in one query, for a caller
    // about to load the children of many (a tree restoring its expanded
    // rows): until endChildPrefetch, fetchSubCategorys answers from them
    // instead of one query per category. The next write ends them early.
    void beginChildPrefetch();
    void endChildPrefetch();
    Q_INVOKABLE QList<ZNoteCategory*> fetchVirtualSubCategorys(ZNoteCategory* parentCategory);
    ZNoteCategory* getTrashCategory() const { return m_trashCategory; }

    // --- category editing ------------------------------------------------
    [[nodiscard]] Q_INVOKABLE bool initFavoriteCategory();
    [[nodiscard]] Q_INVOKABLE bool saveCategory(QString id, ZNoteCategory* category);
    [[nodiscard]] Q_INVOKABLE bool insertCategory(ZNoteCategory* category, ZNoteCategory* parent = nullptr);
    [[nodiscard]] Q_INVOKABLE bool deleteCategory(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool deleteCategory(ZNoteCategory* category);
    [[nodiscard]] Q_INVOKABLE bool addCategory2Parent(ZNoteCategory* src, ZNoteCategory* parent);
    [[nodiscard]] Q_INVOKABLE bool moveCategoryBefore(ZNoteCategory* src, ZNoteCategory* dest);
    [[nodiscard]] Q_INVOKABLE bool moveCategoryAfter(ZNoteCategory* src, ZNoteCategory* dest);
    [[nodiscard]] bool moveCategoryFunc(ZNoteCategory* src, ZNoteCategory* dest, bool before);
    // Category passwords are kept as salted hashes.
    static QString hashPassword(const QString& password);
    static bool checkPassword(const QString& stored, const QString& password);

    // --- keyword search ---------------------------------------------------
    // Bit 2 categories, bit 4 tags (by name and pinyin initials), bit 1
    // notes (by title and text, at most kKeywordNoteLimit): in that order.
    static const int kKeywordNoteLimit = 50;
    Q_INVOKABLE QList<ZThing*> queryByKeyword(const QString& keyword, int things);

    // --- notes: loading, listing and body pool ----------------------------
    Q_INVOKABLE ZNote* loadNote(const QString& id);
    Q_INVOKABLE uint getNoteCount();
    Q_INVOKABLE QList<ZNote*> fetchNoteList(ZNoteCategory* category);
    Q_INVOKABLE QList<ZNote*> fetchNoteList();
    Q_INVOKABLE QList<ZNote*> fetchNoteListByWhere(const QString& whereClause);
    // Notes whose creation time starts with prefix ("2012", "2012-03",
    // "2012-03-05"; "" for every dated note), newest first, trashed notes
    // left out. The prefix reaches SQL as a bound value only.
    Q_INVOKABLE QList<ZNote*> fetchNotesCreatedWithPrefix(const QString& prefix);
    void initNoteList();
    QList<ZNote*> makeTopNoteList(QList<ZNote*>& list);
    ZNoteContent* getContentFromCachePool(const QString& uid);
    bool putContent2CachePool(const QString& uid, ZNoteContent* content);
    void removeContentFromCachePool(const QString& uid);
    // Marks the pooled body of uid as edited and not yet saved.
    void markContentEdited(const QString& uid);
    // Notes whose archive is there but whose body could not be read when it
    // was last loaded: the page shown instead is never saved over it.
    void setBodyUnreadable(const QString& uid, bool unreadable);
    bool isBodyUnreadable(const QString& uid) const { return m_unreadableBodies.contains(uid); }
    ZContentPool& contentPool() { return m_contentPool; }

    // --- notes: creation, saving and replacement ---------------------------
    // Writes the fields changed through note since it last read or wrote
    // its row (title, style values, digest with the body, the body), each
    // over the row as stored now; the other fields keep the row's values,
    // and the object (with the store's own object of the note) takes them.
    [[nodiscard]] Q_INVOKABLE bool saveNote(const QString& id, ZNote* note, bool saveContent = true);
    // The note's body as stored now: for a note kept in its row the row's
    // (an object a view still holds may have cached an older one); for any
    // other note what getContent(true) reads, the pooled or archived body.
    Q_INVOKABLE QString storedNoteBody(ZNote* note);
    [[nodiscard]] Q_INVOKABLE bool insertNote(ZNote* note, ZNoteCategory* category = nullptr,
                                ZNote* destNote = nullptr, bool before = true);
    [[nodiscard]] Q_INVOKABLE bool importNote(ZNote* note, ZNoteCategory* category = nullptr,
                                ZNote* destNote = nullptr, bool before = true);
    // Deletes the object of a note just imported whose row and archive are
    // written and which nobody was told of: later listings make a fresh one
    // from its row. A long import so keeps no object per note.
    void releaseImportedNote(ZNote* note);
    [[nodiscard]] Q_INVOKABLE bool copyNote(ZNote* note, ZNoteCategory* category = nullptr,
                              ZNote* destNote = nullptr, bool before = true);
    // Adds (or replaces) an entry of a note's archive, a picture inserted in
    // the editor for one, in one write with the hash of the note's row (a
    // new archive when the note has none yet; a damaged one is rebuilt from
    // what still reads and kept beside it).
    [[nodiscard]] bool addNoteArchiveEntry(const QString& uid, const QString& entryName, const QByteArray& bytes);
    // Puts the note archive fileName (an older version) in place of the
    // note's; refused, with nothing changed, when it is not a whole archive
    // holding a body (see isWholeNoteArchive).
    [[nodiscard]] Q_INVOKABLE bool replaceNoteWith(ZNote* note, const QString& fileName);
    // Whether the file is a note archive that reads back whole and holds a
    // body (index.htm) no larger than an entry read into memory may be
    // (kavlo::Archive::maxEntrySize()).
    static bool isWholeNoteArchive(const QString& path);
    // Whether the note archive's body states or inflates to more than that.
    static bool isNoteArchiveTooLarge(const QString& path);
    // Whether an archive image reads back whole (entries, lengths, CRCs);
    // false for an empty one.
    static bool archiveImageReadsWhole(const QByteArray& image);
    // The body of such an archive held in image; false when it is not one
    // (tooLarge then tells whether its body is too large).
    static bool noteImageBody(const QByteArray& image, QByteArray* body, bool* tooLarge = nullptr);
    [[nodiscard]] bool addNoteFunc(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before);
    // Test seam: called with every rebuilt note archive image just before
    // it is read back for checking; null (the default) for none.
    using ImageTamper = void (*)(QByteArray& image);
    static void setArchiveImageTamper(ImageTamper tamper);

    // --- trash --------------------------------------------------------------
    [[nodiscard]] Q_INVOKABLE bool deleteNote(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool deleteNote(ZNote* note);
    [[nodiscard]] Q_INVOKABLE bool restoreNote(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool destoryNote(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool emptyTrash();

    // --- note placement -----------------------------------------------------
    int getInsertNoteSeq(ZNoteCategory* category, ZNote* destNote, bool before);
    [[nodiscard]] bool moveNoteFunc(ZNote* note, ZNote* destNote, bool before);
    [[nodiscard]] Q_INVOKABLE bool addNote2Category(ZNote* note, ZNoteCategory* category,
                                      ZNote* destNote = nullptr, bool before = true);
    [[nodiscard]] Q_INVOKABLE bool removeNoteOfCategory(ZNote* note, ZNoteCategory* category);
    [[nodiscard]] Q_INVOKABLE bool moveNote2Category(ZNote* note, ZNoteCategory* fromCategory,
                                       ZNoteCategory* destCategory);
    // Choose category: the note leaves its category (a gone one is only
    // left behind) for destCategory and, when it lies in the trash, the
    // trash too, in one transaction. A refused step leaves the note where
    // it was, in the trash if it lay there. The object follows its row.
    [[nodiscard]] bool chooseNoteCategory(ZNote* note, ZNoteCategory* destCategory);
    [[nodiscard]] Q_INVOKABLE bool moveNoteBefore(ZNote* srcNote, ZNote* destNote);
    [[nodiscard]] Q_INVOKABLE bool moveNoteAfter(ZNote* srcNote, ZNote* destNote);
    [[nodiscard]] Q_INVOKABLE bool moveNote2Top(ZNote* srcNote);
    [[nodiscard]] Q_INVOKABLE bool moveNoteTop2Normal(ZNote* srcNote);
    Q_INVOKABLE void updateNotePosition(ZNote* note, int position);

    // --- change journal -------------------------------------------------------
    // What changeDBFile gives when another program holds the database open.
    static constexpr int DatabaseInUse = -2;
    // What changeDBFile gives when the disk has no room for what the
    // database's log holds.
    static constexpr int DiskFull = -3;
    // What changeDBFile gives when, the swap failed, the store's own
    // database could not be put back in place or opened again now (a
    // rename or a write failed for want of room): see ownDatabaseDue().
    static constexpr int OwnDatabaseDue = -4;
    QString dumpHistory(int lastVer);
    // Empties the journal: the rows it holds were written while the store
    // was made or unpacked (or as it takes another copy's whole store), its
    // starting state, no change of this copy's to publish. False when it
    // could not be emptied.
    [[nodiscard]] bool clearJournal();
    // The id of the newest journal row: 0 when the journal is empty, -1
    // when it cannot be read.
    qint64 lastJournalRow();
    // A digest of the journal rows up to row: the same rows give the same
    // digest. Empty when the journal cannot be read.
    QByteArray journalDigest(qint64 row);
    // Removes the journal rows up to row (those a published full version
    // holds already), keeping the rows journalled since.
    [[nodiscard]] bool clearJournalThrough(qint64 row);
    // Makes uid the store's root id (an empty uid keeps it; the categories
    // and notes under the old id move under the new one) and empties the
    // journal, in one write: a store that starts anew (the example unpacked,
    // a store made for the cloud's) has nothing of its own to send, and a
    // failure or a kill part way leaves neither done.
    [[nodiscard]] bool adoptRootId(const QString& uid);
    // Replays another copy's patch database: an update row sets only the
    // columns that copy changed, and none this copy changed in its own
    // journal (not published yet, it goes out after the patch's). With
    // rehome, what the rows leave without a parent goes home
    // (rehomeOrphans); a snapshot's rows, which go back with the changes
    // made on it, are left as they are.
    ZNoteStoreDiff* patchHistory(const QString& patchPath, bool rehome = true);
    // Moves home what no parent of its leads to the root (rehomeOrphans),
    // journalled, in a write of its own: for a database another copy
    // packed whole, whose rows no replay went over. What moved in the
    // result, owned by the caller; failed, with nothing moved, when the
    // write failed.
    ZNoteStoreDiff* rehomeUnreachable();
    // Writes the journal's rows and the settings into a new patch database
    // at path, leaving the store as it is: the number of rows, 0 when the
    // journal is empty (no file), -1 on failure (no file).
    [[nodiscard]] int exportHistory(const QString& path);
    // Whether the journal still holds every row of such a patch database
    // (the same rows under the same ids): it was written from this very
    // database, which no other has replaced since. False also when it
    // cannot be read.
    bool journalHolds(const QString& patchPath);
    // Replays a patch database of this store's own unsent changes (see
    // exportHistory) journalled, and without its settings, so that the next
    // check-in publishes them again. With onlyChanged an update row sets only
    // the columns it changed (its old values are those of the version the
    // change was made on), and what the rows leave without a parent goes
    // home (rehomeOrphans); otherwise it sets its whole row.
    ZNoteStoreDiff* replayHistory(const QString& patchPath, bool onlyChanged = false);
    // Puts the journal rows of a patch database this store wrote itself
    // (dumpHistory) back into the journal, ahead of the rows journalled
    // since, leaving the content tables as they are: for a version this copy
    // numbered but never published. False, with the journal unchanged, when
    // the patch cannot be read or the journal cannot be written. With
    // storeVer, the setting store_ver takes that value in the same commit.
    [[nodiscard]] bool restoreHistory(const QString& patchPath, const QString& storeVer = QString());

    // --- tags and tag groups ----------------------------------------------
    void initTagList();
    Q_INVOKABLE bool initTagTree();
    Q_INVOKABLE ZNoteTag* loadTag(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool saveTag(ZNoteTag* tag);
    [[nodiscard]] Q_INVOKABLE bool insertTag(ZNoteTag* tag);
    [[nodiscard]] Q_INVOKABLE bool deleteTag(const QString& id);
    [[nodiscard]] Q_INVOKABLE bool deleteTag(ZNoteTag* tag);
    Q_INVOKABLE QList<ZNoteTag*> fetchTagList();
    [[nodiscard]] Q_INVOKABLE bool addSubTag(const QString& startId, const QString& endId, int flag = 0);
    [[nodiscard]] Q_INVOKABLE bool deleteSubTag(const QString& startId, const QString& endId);
    Q_INVOKABLE QList<ZNoteTag*> fetchTopTags();
    Q_INVOKABLE QList<ZNoteTag*> fetchSubTags(const QString& startId);
    Q_INVOKABLE QStringList fetchDescendantTagList(const QString& startId);
    [[nodiscard]] Q_INVOKABLE bool moveSubTagBefore(ZNoteTag* src, ZNoteTag* dest, ZNoteTag* parentTag);
    [[nodiscard]] Q_INVOKABLE bool moveSubTagAfter(ZNoteTag* src, ZNoteTag* dest, ZNoteTag* parentTag);
    ZTagItem* getRootTagItem() const { return m_rootTagItem; }

    // --- tag-note links -------------------------------------------------------
    Q_INVOKABLE QList<ZNote*> fetchNoteOfTagList(ZNoteTag* tag, int queryMode = 0);
    Q_INVOKABLE uint getTaggedNoteCount(const QString& tagId);
    Q_INVOKABLE QList<ZNoteTag*> getNoteTagList(ZNote* note);
    [[nodiscard]] Q_INVOKABLE bool tagNote(ZNote* note, ZNoteTag* tag);
    [[nodiscard]] Q_INVOKABLE bool detagNote(ZNote* note, ZNoteTag* tag);
    void updateTagNoteNum(ZNoteTag* tag);

    // --- extension data and user data ---------------------------------------
    Q_INVOKABLE ZExtData* loadExtData(const QString& id);
    Q_INVOKABLE QList<ZExtData*> queryExtDataBySrc(const QString& srcid, int type);
    Q_INVOKABLE QList<ZExtData*> queryExtDataByDest(const QString& destid, int type);
    [[nodiscard]] Q_INVOKABLE bool saveExtData(ZExtData* extData);
    [[nodiscard]] Q_INVOKABLE bool insertExtData(ZExtData* extData);
    [[nodiscard]] Q_INVOKABLE bool deleteExtData(const QString& id);
    Q_INVOKABLE QString getUserData(const QString& key);
    [[nodiscard]] Q_INVOKABLE bool setUserData(const QString& key, const QString& value);
    Q_INVOKABLE void delUserData(const QString& key);

    // --- usage statistics and current selection -------------------------------
    void setCurrCategory(ZNoteCategory* category);
    void setCurrTag(ZNoteTag* tag);
    void setCurrNote(ZNote* note);
    ZNoteCategory* getCurrCategory() { return m_currCategory; }
    ZNoteTag* getCurrTag() { return m_currTag; }
    ZNote* getCurrNote() { return m_currNote; }
    void updateThingStat(ZThing* thing, ZStatType_t type);
    Q_INVOKABLE bool loadAllStat();
    Q_INVOKABLE QList<ZStat*>* getStatList(int type);
    [[nodiscard]] Q_INVOKABLE bool saveStatData();
    Q_INVOKABLE QList<ZNoteCounter*> fetchNoteCounter();
    Q_INVOKABLE QList<ZNote*> getRecentNote();
    Q_INVOKABLE QList<ZNoteCategory*> getRecentCategory();

signals:
    void noteAdded(ZNoteStore* store, ZNote* note);
    void noteDeleted(ZNoteStore* store, const QString& id);
    void noteChanged(ZNoteStore* store, ZNote* note);
    // The stored body of a note changed (an editor's save, an older version
    // put back), or a save found it changed since the saving object read it
    // and that object took it; editors showing it compare it with what they
    // loaded.
    void noteBodyWritten(ZNoteStore* store, const QString& uid);
    void categoryAdded(ZNoteStore* store, ZNoteCategory* category);
    void categoryDeleted(ZNoteStore* store, const QString& id);
    void categoryChanged(ZNoteStore* store, ZNoteCategory* category);
    void tagAdded(ZNoteStore* store, ZNoteTag* tag);
    void tagDeleted(ZNoteStore* store, const QString& id);
    void tagChanged(ZNoteStore* store, ZNoteTag* tag);
    void taggedAdded(const QString& tagId, const QString& endId);
    void taggedDeleted(const QString& tagId, const QString& endId);
    void relationAdded(const QString& startId, const QString& endId);
    void relationDeleted(const QString& startId, const QString& endId);
    void extDataAdded(ZNoteStore* store, const QString& id);
    void extDataDeleted(ZNoteStore* store, const QString& id);
    void extDataChanged(ZNoteStore* store, const QString& id);
    void storeStatus(const QString& desc, int flag);
    void cloudStatus(const QString& desc, int flag);
    // A loaded store's database is being closed (not swapped for another
    // file): before, its notes, categories and tags are still in place; after,
    // its roots are gone from the super category and tag and it is no longer
    // loaded. Views showing its rows let go of them.
    void dbClosing(ZNoteStore* store);
    void dbClosed(ZNoteStore* store);
    // The database was swapped for another file, or kept after a failed
    // swap (changeDBFile): the store stays loaded, but its tag nodes were
    // made anew and the old ones are on their way out. Views showing them
    // read them again before the event loop has its turn.
    void dbSwapped(ZNoteStore* store);
    // The category objects were made anew from the database (a patch
    // applied, the database swapped or kept after a failed swap): the root
    // stays, every other category a view holds is an old one on its way
    // out. Views showing them read the tree again.
    void categoriesReloaded(ZNoteStore* store);

public slots:
    int loadCloudStorageSetting();
    // Queues checkStoreAll 1000 ms later, as loadCloudStorageSetting does.
    // A check queued already is not queued twice, and one queued while the
    // store was open never runs once it has been closed.
    void queueStoreCheck();
    int checkStoreAll();
    int syncAll();
    int uploadAll();
    int downloadAll();
    int cancelSync();
    // Replaces the store database by the file dbFileName: 0 when done;
    // otherwise the store keeps its own database and the result is
    // DatabaseInUse when another program holds it open, DiskFull when its
    // log could not be moved into it for want of room (the store is not
    // closed then), OwnDatabaseDue when its own database could not be put
    // back in place or opened again yet, -1 for any other failure.
    int changeDBFile(const QString& dbFileName);
    // After a failed swap that could not put the store's own database back
    // in place, or open it again (no room for a rename or a write), the
    // store is closed, holds its folder's lock, and tries again every few
    // seconds and whenever reopenOwnDatabase() is called (a round does):
    // nothing works on a database the store does not hold meanwhile.
    bool ownDatabaseDue() const { return m_ownDatabaseDue; }
    // Puts the store's own database back in place and opens it again when
    // that is due: true when the store is open on it (or nothing was due).
    bool reopenOwnDatabase();
    int addAttachFile(const QString& fileName);
    int removeAttachFile(const QString& fileName);
    // <root>/notes/<uid>.znf; empty when uid is not a plain file name, so a
    // uid from outside never names a file beyond the notes folder.
    QString noteArchivePath(const QString& uid);

public:
    // Archives that come from the cloud (znotestore_adopt.cpp). Rows taken
    // from another copy name archives that arrive after them: until each
    // one is adopted, the integrity check neither judges nor repairs the
    // row's hash, nor asks for the archive itself.
    void awaitArchives(const QStringList& uids);
    void endAwaiting(const QStringList& uids);
    bool awaitsArchive(const QString& uid) const { return m_awaitedArchives.contains(uid); }
    // The uids of every note that keeps its body in an archive, trashed
    // ones included; *ok false (and none) when they could not be read.
    QStringList archiveNotes(bool* ok = nullptr);
    // Every archive note of the store (after its database was replaced);
    // then only those whose archives were asked for.
    void awaitAllArchives();
    void awaitOnly(const QStringList& uids);
    // The archives a sync awaits are kept in a file of the store as they
    // are asked for (and when a download ends): the next start knows them.
    // The uids of those awaited (also since before a restart) that are not
    // in place yet; the others are no longer awaited.
    // False when the list could not be written (it stays as it was); a
    // name that is no regular file of the store is left alone, the list
    // then kept for this run only.
    bool keepAwaitedArchives();
    // Every archive note of the database file databaseFile (one about to
    // replace the store's) is awaited, and the list written, before its rows
    // are in place: a program ended at any step after asks at its next start
    // for each archive this copy lacks or holds older than its row names.
    // False when the file could not be read or the list not written.
    bool awaitArchivesOf(const QString& databaseFile);
    // <root>/logs/awaited-archives, where that list is kept.
    QString awaitedArchivesFile();
    QStringList stillAwaitedArchives();
    enum AdoptResult {
        ArchiveAdopted,  // in place, or the one in place is already the one its row names
        ArchiveKeptAsCopy, // the version an edit here replaced unseen: kept beside the note
        ArchiveNotNamed, // its digest is not the one its row names: fetched again later
        ArchiveAdoptFailed
    };
    // The one way a downloaded archive becomes a note's archive: its bytes
    // go in place at noteArchivePath(uid) through the store's write journal,
    // synced, in one transaction with the row's hash. An archive whose
    // digest differs from the hash its row already names is not taken: the
    // cloud holds a copy no published version names (yet).
    AdoptResult adoptNoteArchive(const QString& uid, const QString& downloaded);
    // The archive the note's row names could not be had (the cloud answered
    // with another, a damaged one or none): the archive here, when it holds
    // a text that neither the row's archive nor the cloud's (cloudDigest)
    // is, becomes a conflicting copy beside the note, once; the note keeps
    // waiting for the row's. True when a copy was made (its uid in
    // *copyUid).
    bool keepArchiveHere(const QString& uid, const QString& cloudDigest, QString* copyUid = nullptr);
    // The archive in place is the one the note's row names, and no version
    // an edit here replaced unseen is still to come.
    bool holdsNamedArchive(const QString& uid);
    // uid -> the hash its row names, of every archive note.
    QHash<QString, QString> archiveNoteHashes();
    // After another copy's change took the note's row away: its archive,
    // which no row names any more, goes. One a row names, whose body an
    // editor holds unsaved, or that an open editor holds, stays. True when
    // no row names the note and no archive of it is left.
    bool removeUnnamedArchive(const QString& uid);
    // An open editor works on the archive of uid (its pictures, the body it
    // loaded): while any holds it, no removal takes it away, so that a save
    // from that editor brings the note back whole. Counted; the last
    // release removes an archive whose removal waited for it, when no row
    // names it by then.
    void holdNoteArchive(const QString& uid);
    void releaseNoteArchive(const QString& uid);
    bool isNoteArchiveHeld(const QString& uid) const { return m_heldArchives.contains(uid); }

    // A note that this copy's unsent changes and another copy's patches both
    // change (znotestore_conflict.cpp). The rows are what the journals say:
    // this copy's row before the patches go in (empty when this copy deleted
    // the note) and the columns the patches' last row gives it (empty when
    // they delete it). A body counts as changed when its hash is not the one
    // the note had before this copy's first change.
    struct NoteConflict
    {
        QString uid;
        QVariantMap localRow;
        QVariantMap cloudRow;
        bool localBody = false;
        bool cloudBody = false;

        // The patches' version is kept beside the note as a copy of its own.
        bool needsCopy() const;
        // That copy is of an archive note: the patches' archive of the note
        // has to come down before the copy can be made.
        bool copiesArchive() const;
        // The note ends with the body the patches name, and its archive
        // comes down as usual; otherwise this copy's archive stays.
        bool takesCloudBody() const;
    };
    // Reads the journals of the patch databases (in the order they go in)
    // and this copy's own journal, before the patches are replayed.
    QList<NoteConflict> findNoteConflicts(const QStringList& patchPaths);
    // The same after the store database was replaced by the cloud's: this
    // copy's side is the journal it kept aside (unsentPaths, replayed after
    // this), the other side the rows now in place. A note basePath's journal
    // changes too is judged against its hash before that journal's first
    // row of it (the version this copy's change was made on).
    QList<NoteConflict> findUnsentConflicts(const QStringList& unsentPaths, const QString& basePath = QString());
    // The archive of uid with that hash is on its way: when it comes down,
    // it is kept beside the note (see hasSupersededArchives).
    void keepWhenItArrives(const QString& uid, const QString& hash);
    // After the patches went in: this copy's body, the one published
    // second, keeps the note (the patches' when only they changed it); the
    // other columns keep what the replay left, each copy's change of its
    // own. A note the patches removed goes in again, journalled, so that
    // it is published. The patches' version, when its body differs, becomes
    // a new note in its category titled "<title> (conflicting copy <date>)",
    // with the archive at cloudArchive for an archive note. The copy's uid
    // in *copyUid (empty when none was made); false when a write failed.
    bool settleNoteConflict(const NoteConflict& conflict, const QString& cloudArchive, QString* copyUid);
    // Notes edited here while the archive their row named had not come down
    // (the edit was made on the archive before it): that archive, once it
    // does, is kept beside the note as a conflicting copy. Until then
    // nothing this copy changed is published.
    bool hasSupersededArchives() const { return !m_supersededArchives.isEmpty(); }
    // An edit is about to go into a note whose stored body is not the one
    // the edit started from (another editor wrote it meanwhile): the note as
    // it is stored now, archive and row, is kept beside it as a new note
    // titled "<title> (conflicting copy <date>)". The copy's uid in
    // *copyUid; false when it could not be made.
    bool keepConflictingCopy(const QString& uid, QString* copyUid);

private:
    ZNoteStoreDiff* replayPatch(const QString& patchPath, bool fromCloud, bool onlyChanged, bool rehome);
    // Moves every note (out of the trash) and category whose category row
    // is gone (deleted on another copy while this one filed them there),
    // and of each loop of categories whose parents never reach the root the
    // one with the least uid, to the default category, or the root when
    // that is no plain category in the tree, with journalled statements.
    // What moved and where to in diff (rehomed, unlooped, rehomedTo); false
    // when a statement failed (the caller's transaction then takes
    // everything back).
    bool rehomeOrphans(ZNoteStoreDiff* diff);
    // A new note beside another from its row's values (title marked as a
    // conflicting copy) and, for an archive note, the archive image.
    bool addConflictCopy(const QVariantMap& theirs, const QByteArray& image, QString* copyUid);
    // The live conflicting copy that already holds that other version (the
    // same title, category and body): one made when the version came by a
    // patch, and journalled here, meets the same version again when a full
    // version comes in the same round. Empty when there is none.
    QString keptConflictCopy(const QVariantMap& theirs, const QByteArray& image);
    // Before an edit replaces the archive of uid, whose row names the
    // archive named: named when that archive has not come down yet. After
    // the edit was written, archiveReplacedUnseen records it.
    QString unseenArchive(const QString& uid, const QString& named);
    void archiveReplacedUnseen(const QString& uid, const QString& named);
    bool keepSupersededArchive(const QString& uid, const QByteArray& image);
    // A conflicting copy of the note's row as it is now, with the archive
    // image for an archive note, loaded and announced (noteAdded).
    bool addCopyOfRow(const QString& uid, const QByteArray& image, QString* copyUid);
    // Category and tag objects of earlier loads that views may still hold
    // take the values of the current rows, so that saving one of them later
    // writes nothing old back.
    void refreshRetiredCategories();
    void refreshRetiredTags();
    bool execSchemaResource(QSqlQuery& query, const QString& resource, bool& ok);
    ZNote* noteFromRow(const QSqlQuery& query, const QString& id);
    // A statement prepared once on the store's connection and kept until the
    // connection closes; for statements run many times in a row.
    QSqlQuery& cachedQuery(const QString& sql);
    void clearCachedQueries();
    void execTemplateData(QSqlQuery& query, const QString& fileName, const QString& rootId);
    // Lookup indexes for listings and counts; they change no stored format.
    void ensureLookupIndexes();
    // Note objects for the uids in column of an executed query, each once;
    // objects flagged as trashed are dropped from the note map unless
    // keepTrashed.
    QList<ZNote*> collectNotes(QSqlQuery& query, const QString& column, bool keepTrashed);
    // addNoteFunc, then the object goes into the note map; failure is logged
    // with the caller's text.
    // Where a note saved without a row (its row went while an editor had it
    // open) goes back: the category it was in, when that is still there and
    // holds notes of its own; else none (the root).
    ZNoteCategory* homeOfRowlessNote(ZNote* note);
    // After a save of note whose row read row (as it was before the
    // update) and holds saved and hash now: the object, and the store's own
    // object of the note when that is another one, hold what is stored.
    void noteTakesRow(ZNote* note, const ZNoteFields& saved, const QSqlRecord& row, const QString& hash);
    // Closing: the archives whose removal waited for open editors go, when
    // no row names them; no editor saves into a closed store.
    void removeArchivesAwaitingEditors();
    bool addMappedNote(ZNote* note, ZNoteCategory* category, ZNote* destNote, bool before,
                       const char* failure);
    // Runs an approved script in engine; applyScript passes the session's.
    static bool runScript(QScriptEngine* engine, const QString& script, QObject* object,
                          const QList<QObject*>& args);
    // A script asked for inside a write transaction. A running script lets
    // events through, and what they write (an autosave from a timer) would
    // join the open transaction and go with its rollback: so the script runs
    // only once the outermost level has committed.
    struct HeldScript {
        QString script;
        QPointer<QObject> object;
        QList<QPointer<QObject>> args;
        // The write depth it was asked at.
        int depth = 0;
    };
    // After a write level ended (ok: committed, or handed to the level
    // around it): the held scripts of a level rolled back go, those of a
    // level handed up belong to the level around it, and once no level is
    // open the held scripts run.
    void afterWriteLevel(bool ok);
    friend class TestZScripts;
    // Tests read and plant rows directly on the store's connection.
    friend class ZNoteStoreTestAccess;
    QSqlDatabase& database() { return m_db; }

    // Gives the writer the store's part of a write level.
    void initWriter();
    // The outermost level about to commit writes the note counts it
    // deferred; the commit still to be made.
    bool writeLevelTaken(bool outermost, bool commit);
    // After the outermost level: the bodies written are released, or the
    // objects follow their rows again.
    void outermostWriteEnded(bool committed);
    // Puts right the archive writes the write journal names (a crash
    // interrupted them): each note's archive and row agree again, wholly
    // old or wholly new; an archive whose note has no row is set aside.
    // Only with the lock held and no write in progress. The uids whose row
    // or archive it changed.
    QStringList recoverArchiveWrites();
    // Brings the hash of every archive note's row in line with its archive,
    // in one transaction and without journal rows; false when it failed.
    bool repairHashes();
    // Archive notes (not awaited) whose archive is there and is not the one
    // their row names: uid -> the archive's digest; with named, uid -> the
    // row's hash.
    QHash<QString, QString> archiveMismatches(QHash<QString, QString>* named = nullptr);
    // Rows (uid -> digest) take the digests given, as repairHashes does.
    bool writeArchiveHashes(const QHash<QString, QString>& repaired);
    // Writes the category's note count to its row when it differs from the
    // stored one; false when that write failed.
    bool storeCategoryNoteNum(ZNoteCategory* category);
    bool writeCategoryNoteNum(ZNoteCategory* category);
    // The trash category counts the notes in the trash again.
    void recountTrash();
    bool storeTagNoteNum(ZNoteTag* tag);
    bool writeTagNoteNum(ZNoteTag* tag);

    QSqlDatabase m_db;
    // Write levels, archive writes and their journal, the folder's lock.
    ZNoteStoreWriter m_writer;
    QSet<QString> m_unreadableBodies;
    // Counts the closings: a queued check belongs to the opening it was
    // queued in.
    quint64 m_closings = 0;
    bool m_checkQueued = false;
    // Notes whose rows came from the cloud ahead of their archives.
    QSet<QString> m_awaitedArchives;
    void restoreAwaitedArchives();
    QHash<QString, QString> m_supersededArchives; // uid -> hash of the archive an edit replaced unseen
    QHash<QString, int> m_heldArchives;           // uid -> open editors working on its archive
    QSet<QString> m_removalsAwaitingEditors;      // archives without a row kept for an open editor
    // Set while changeDBFile swaps the database: the closing it makes is no
    // closing of the store.
    bool m_swappingDb = false;
    // A database a swap set aside and did not replace goes back in place:
    // false when it is still set aside (it could not be moved), and the
    // store is then not opened (that would make an empty database).
    bool putBackSetAsideDatabase();
    // The swap's own steps to go back to the store's database.
    bool discardSwappedInDatabase(const QString& dbFileName);
    bool openOwnDatabaseAgain();
    void setOwnDatabaseDue(bool due);
    bool m_ownDatabaseDue = false;
    // The swap's new database still stands at the store's name.
    bool m_swappedInLeft = false;
    QString m_ownDatabaseError;
    QTimer* m_ownDatabaseRetry = nullptr;
    // The folder's lock is held for the store meanwhile.
    bool m_ownDatabaseLock = false;
    // Categories whose note count the open write transaction changed (a bulk
    // run writes them just before it commits).
    QHash<QString, QPointer<ZNoteCategory>> m_pendingCounts;
    // The same for tags: a bulk run counts each tag it touched once.
    QHash<QString, QPointer<ZNoteTag>> m_pendingTagCounts;
    // The highest tag position a bulk run has given so far (0: not looked
    // up yet): the run's tags are numbered on from it, without looking for
    // the highest position of the whole table at each one.
    int m_bulkTagSeq = 0;
    // New archive-backed notes whose first page still sits in the object:
    // it is given up once the outermost write commits and the archive is the
    // only copy needed (a rollback keeps it, as the archive went back).
    QList<QPointer<ZNote>> m_pendingBodyReleases;
    QList<HeldScript> m_heldScripts;
    // Set by getInsertNoteSeq when it could not renumber the notes above the
    // insertion point; read by the placement that asked.
    bool m_placementFailed = false;
    ZQueryCache m_cachedQueries;
    bool m_loaded = false;
    int m_storeVer = -1;
    // Recursive: a slot or script run while an operation holds the lock may
    // call back into the store.
    QRecursiveMutex m_mutex;
    QString m_storeFile;
    QString m_rootPath;
    QMap<QString, ZNote*> m_noteMap;
    ZContentPool m_contentPool;
    QCache<QString, ZNote> m_recentNotes;
    QCache<QString, ZNoteCategory> m_recentCategories;
    QMap<ZNote*, int> m_notePositions;
    ZNoteCategory* m_rootCategory = nullptr;
    ZNoteCategory* m_trashCategory = nullptr;
    ZNoteTag* m_rootTag = nullptr;
    ZTagItem* m_rootTagItem = nullptr;
    QList<ZNoteCategory*> m_categoryList;
    // Lookup of m_categoryList by uid; kept in step with the list.
    QHash<QString, ZNoteCategory*> m_categoryByUid;
    // Children by parent uid, valid only while the category list is built
    // and between beginChildPrefetch and endChildPrefetch.
    QHash<QString, QStringList> m_childPrefetch;
    bool m_childPrefetchValid = false;
    QList<ZNoteTag*> m_tagList;
    ZNoteCategory* m_currCategory = nullptr;
    ZNoteTag* m_currTag = nullptr;
    ZNote* m_currNote = nullptr;
    QList<QList<ZStat*>> m_statLists;
    bool m_statChanged = false;
    // Set once loadAllStat has filled the statistics lists.
    bool m_statLoaded = false;
    QMap<QString, QString> m_settings;
    ZNoteStoreCStorage* m_cloudStorage = nullptr;
    // Category and tag objects a reload replaced; views may still hold them,
    // so they are released only with the store.
    QList<QObject*> m_retired;
};

Q_DECLARE_METATYPE(ZNoteStore*)

#endif
