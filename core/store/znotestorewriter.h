#ifndef ZNOTESTOREWRITER_H
#define ZNOTESTOREWRITER_H

#include "tolvarnotecore_global.h"
#include "zquerycache.h"
#include "zstorewritejournal.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

class ZNoteStore;

// The write state of one open store: its nested write levels (SQLite
// savepoints), the note archives written inside them, the write journal
// that names those writes until they are committed or rolled back, and the
// store folder's lock with what opening it decided (writable, read-only or
// refused). At the next opening for writing it puts right the archive
// writes a crash interrupted. The store owns one and hands its write
// operations on to it.
class TOLVARNOTECORE_EXPORT ZNoteStoreWriter : public QObject
{
    Q_OBJECT

public:
    enum BusyPolicy { RefuseWhenBusy, ReadOnlyWhenBusy };

    // What the store does at the edges of a write level.
    struct Hooks {
        // Before a level is opened.
        std::function<void()> beforeLevel;
        // Right after a level is taken off the stack, before anything of it
        // is committed or rolled back: the commit that is still to be made
        // (false once anything the store writes last has failed).
        std::function<bool(bool outermost, bool commit)> levelTaken;
        // Once the outermost level has been committed (true) or rolled back.
        std::function<void(bool committed)> outermostEnded;
    };

    ZNoteStoreWriter(ZNoteStore& store, QSqlDatabase& db);

    void setHooks(const Hooks& hooks) { m_hooks = hooks; }

    // Test seam: whether what stores write is synced to disk (on unless a
    // test turns it off). Off, SQLite commits without a sync, archives and
    // the notes folder are not synced, and a bulk run does not sync the file
    // system before its commit: for tests whose stores live in a temporary
    // folder and which do not look at syncs.
    static void setDiskSyncs(bool on);
    static bool diskSyncs();

    // --- lock and opening ------------------------------------------------
    void setBusyPolicy(BusyPolicy policy) { m_busyPolicy = policy; }
    bool isReadOnly() const { return m_readOnly; }
    void clearReadOnly() { m_readOnly = false; }
    QString openError() const { return m_openError; }
    QString busyHolder() const { return m_busyHolder; }
    // Takes the lock of the folder of storeFile for writing, or decides
    // read-only or refusal; false when the store must not be opened.
    bool lockForWriting(const QString& storeFile);
    void releaseLock();

    // --- write levels ----------------------------------------------------
    bool pushWriteLevel(bool bulk);
    bool popWriteLevel(bool commit);
    bool endBulk(bool commit);
    bool isBulk() const;
    int writeDepth() const { return m_writeLevels.size(); }
    bool isWriting() const { return !m_writeLevels.isEmpty(); }
    bool putArchive(const QString& path, const QByteArray& bytes);

    // --- recovery ---------------------------------------------------------
    // Puts right the files and rows of the archive writes the write journal
    // names (a crash interrupted them): each note's archive and row agree
    // again, wholly old or wholly new; an archive whose note has no row is
    // set aside. Only with the lock held and no write in progress. Appends
    // the uids whose row or archive it changed to changed; true when it went
    // through the whole journal (and emptied it).
    bool recoverArchiveWrites(QStringList* changed);
    // Removes "<name>.XXXXXX" files an interrupted archive write left in
    // notes/; only while this process holds the store's lock and writes
    // nothing, so never a file of a live writer.
    void removeWriteLeftovers();
    // The next removeWriteLeftovers lists the folder again.
    void rescanLeftovers() { m_leftoversScanned = false; }

    // Prepared statements are kept until the connection closes.
    void clearCachedQueries();
    // Lowercase hexadecimal MD5 of a whole file; null when it cannot be read.
    static QString archiveMd5(const QString& path);

private:
    struct WriteLevel {
        bool bulk = false;
        // The write journal's length when the level opened: the archive
        // writes of the level are the lines after it.
        qint64 archiveMark = 0;
        QString savepoint;
    };
    // SQLite's page cache while a bulk run is open, in KiB.
    static constexpr int BulkCacheKiB = 2048;
    void setBulkCache(bool bulk);
    void revertArchives(qint64 mark);
    void removeKeptArchives(qint64 mark);
    bool syncFileSystem();
    QString notesFolder();
    QSqlQuery& cachedQuery(const QString& sql);
    bool execWriteStatement(const QString& sql);

    ZNoteStore& m_store;
    QSqlDatabase& m_db;
    Hooks m_hooks;
    BusyPolicy m_busyPolicy = RefuseWhenBusy;
    bool m_readOnly = false;
    QString m_openError;
    QString m_busyHolder;
    // The folder whose lock this store holds; empty when none.
    QString m_lockedRoot;
    // Whether the folder scan for write leftovers ran in this opening.
    bool m_leftoversScanned = false;
    ZStoreWriteJournal m_writeJournal;
    QList<WriteLevel> m_writeLevels;
    bool m_archivesUnsynced = false;
    // Whether a write of the open levels replaced an archive, whose second
    // name goes once the outermost level commits.
    bool m_archivesKept = false;
    ZQueryCache m_cachedQueries;
};

#endif
