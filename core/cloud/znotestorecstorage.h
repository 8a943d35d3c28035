#ifndef ZNOTESTORECSTORAGE_H
#define ZNOTESTORECSTORAGE_H

#include "tolvarnotecore_global.h"
#include "znotestore.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class ZNoteStore;
class ZStoreSnapshot;
class ZCloudStorage;
class ZCloudThread;
class ZcsTransation;
class ZNoteStoreDiff;
struct ZCloudTask;

// The cloud companion of one loaded store: the storages bound to it
// (default first), its cloud folder, the task runners and transactions
// running for it and the notes whose archives the next check-in uploads.
class TOLVARNOTECORE_EXPORT ZNoteStoreCStorage : public QObject
{
    Q_OBJECT
public:
    ZNoteStoreCStorage(ZNoteStore* store, QObject* parent = nullptr);
    ~ZNoteStoreCStorage() override;

    QString getStoreRootPath() const;
    // The store's root id: which binding of the profile is the store's.
    QString rootId() const;
    QMap<QString, QVariant> updateStorageSetting();
    // Binds a storage to the store; false when nothing was bound (that very
    // storage, or the same provider's account with the same credentials, is
    // bound already): the caller starts no upload and keeps the storage.
    bool addCloudStorage(ZCloudStorage* storage);
    // Binds the store, bound to nothing yet, to the storages under a cloud
    // folder of another name than its own (its own name's folder is
    // another store's); false, with nothing changed, when that folder is
    // another store's too. The caller makes the folders and uploads.
    bool bindUnderFolder(const QString& cloudFolder, const QList<ZCloudStorage*>& storages);
    bool removeCloudStorage(ZCloudStorage* storage);
    bool makeDefaultCloudStorage(ZCloudStorage* storage);
    // The snapshot and note history operations are virtual so that the
    // dialogs can be driven against a stand-in companion.
    virtual int removeSnapshot(const QString& name);
    // Titles of the notes whose changes here the last switch to a snapshot
    // or back to the cloud's version kept over the version it put in place.
    virtual QStringList keptOverVersion() const { return m_keptOver; }

    // Runners are listed here and started by a 1 ms timer.
    void startThread(ZCloudThread* thread);
    // Logs the transaction, lists it and starts it by a 1 ms timer.
    void startTransation(ZcsTransation* transation);
    // Re-runs the transactions whose logs were left pending in cache/ by a
    // failure or an exit; returns how many were started.
    int runPendingLogs();

    // Asked before an attachment file goes up into the cloud's attachments
    // folder (znotestorecstorage_attach.cpp): 1 to send it as it is; 0 when
    // nothing is to be sent (the cloud holds another file of its name, so
    // the file went to a free name, sent on an upload of its own, and the
    // records naming it follow; or no record names it); -1 when the cloud
    // could not be asked or the file not moved: the upload waits.
    int claimAttachmentName(ZCloudStorage* storage, const QString& localPath);
    // Asked around the upload of a version's summary (before it, and once
    // it is up): whether the version is still this copy's to publish. A
    // forced version is not once another copy published a version since it
    // was numbered: its summary does not go up, or, up already, does not
    // make the number this copy's; the store takes its number back, and a
    // round takes what was published before the version is made again.
    bool versionStillOwn(ZCloudStorage* storage, const QString& title, bool summaryUp);
    // Runs one task of a version's transaction on the storage
    // (znotestorecstorage_forcecheck.cpp): 1 done, -1 failed, 0 not run
    // because the version is no longer this copy's (it was taken back). A
    // forced version's archive and note archives go over nothing another
    // copy published since the cloud was read before the first of them.
    int sendVersionFile(ZCloudStorage* storage, const QString& title, ZCloudTask* task);

    void addDirtyNote(const QString& uid);
    // Notes whose archives changed since the last check-in, in order of
    // first change. They are kept in a file ("logs/dirtynotes.txt"), which
    // is read each time they are asked for: a store that never synced lists
    // every note it ever wrote, and no part of that is held in memory.
    QStringList dirtyNoteList();
    void clearDirtyNotes();
    // Takes the notes given (as uid and the digest their archive had when
    // it went up) off the list, each only while its archive is still the
    // one that went up: a note saved since stays.
    void dropDirtyNotes(const QHash<QString, QString>& sent);

    void downloadFiles(QList<QString> uids);
    // The archives the integrity check found not to be the ones their rows
    // name: each comes down and goes in when it is the row's; otherwise the
    // row keeps waiting for it (another copy sends it again) and a text
    // here that neither holds is kept beside the note.
    void fetchNamedArchives(const QStringList& uids);
    // Uids whose archive downloads were requested and not yet started.
    QStringList pendingDownloads() const { return m_pendingDownloads; }

    // Version protocol and patch archives (znotestorecstorage_version.cpp,
    // znotestorecstorage_patch.cpp).
    // A patch archive name "<from>.<to>[.…]": both numbers decimal, not 0.
    static bool parsePatchName(const QString& name, uint* from = nullptr, uint* to = nullptr);
    // With withOwnChanges, notes this copy changed too are settled: its
    // change keeps the note, the other version is kept beside it. The diff
    // is failed, with no patch applied, when what that needs did not come
    // down. A chain that ends before to fails the round, unless chainEnded
    // is given: then it is told there for the caller to judge, and none of
    // it goes in when it ends below the newest full version (verHistory's
    // last). rehome as for ZNoteStore::patchHistory.
    ZNoteStoreDiff* applyPatch(ZCloudStorage* storage, QString cloudFolder, uint from, uint to,
                               bool withOwnChanges = false, bool* chainEnded = nullptr, bool rehome = true);
    QStringList listOldPatchRevs();
    void cleanLocalPatchRevs();
    int fetchVerHistoryFromCloud(ZCloudStorage* storage, QString cloudFolder);
    // The newest version the cloud holds that this copy has not taken
    // (another copy published it): 0 when there is none, -1 when the
    // cloud's version cannot be read, which the user is told.
    qint64 newerCloudVersion();
    int checkoutCloud();
    int checkinCloud();
    // A synchronisation is running or its check-in is still uploading.
    bool isSyncing() const { return m_syncing || m_publishing > 0 || m_roundDue; }
    // The store's database was swapped for a full version or a snapshot,
    // and what goes over its rows (the patches after it, the changes this
    // copy kept unsent) is not all in yet: a note made since that version
    // may not be there until swapSettled.
    bool isSettlingSwap() const { return m_settlingSwap; }
    // Whether changes to the note that this copy kept unsent when its
    // database was replaced wait to be put back (they could not go back
    // over the new one): the note is not gone, the next round brings it
    // back with them; nothing may be stored in its place meanwhile.
    bool putsBackLater(const QString& uid) const;

    QString cloudFolder() const { return folder; }
    bool hasStorage() const { return !storages.isEmpty() || !m_storageNames.isEmpty(); }
    // Bound to a storage, here or by the store's binding in the profile
    // (also when none of its storages could be had).
    bool isBound() const;
    // Display names of the storages bound to the store, default first.
    QStringList storageNames() const;
    void setStorageNames(const QStringList& names) { m_storageNames = names; }
    // The path of the file that keeps the dirty notes across restarts.
    QString dirtyNotesFile() const;

    ZNoteStore* store;
    QString folder;
    QList<ZCloudStorage*> storages;
    QList<ZCloudThread*> threads;
    QList<ZcsTransation*> transations;
    ZStoreSnapshot* snapshot = nullptr;
    uint lastVer = 0;
    QList<uint> verHistory;

signals:
    // The road that swapped the store's database (or tried to) is done
    // with its rows: the patches after the version and the changes kept
    // unsent are back in, or, when they could not go back, kept for the
    // next round. Its note archives may still be on their way.
    void swapSettled(ZNoteStore* store);

public slots:
    int loadSetting();
    int checkAvailable();
    int syncAll();
    int cancelAllTask();
    int uploadFull(QList<ZCloudTask*> preTaskList);
    int downloadFull();
    int initStoreCloudPath(QVariant data);
    int thumbnailNoteStore(QVariant data);
    int loadStoreAndThumbnail(QVariant data);
    int beforeSyncStore(QVariant data);
    int addAttachFile(const QString& fileName);
    int removeAttachFile(const QString& fileName);

    // Full versions, snapshots and note history
    // (znotestorecstorage_full.cpp, znotestorecstorage_snapshot.cpp).
    int uploadFull(ZCloudStorage* storage);
    int uploadFullForce();
    int downloadFullForce();
    virtual int back2Current();
    virtual int addSnapshot();
    virtual QStringList listSnapshot();
    virtual int switch2Snapshot(const QString& name);
    virtual int downloadSnapshot(const QString& name, const QString& dir);
    virtual int downloadNoteHistory(const QString& uid, QStringList versions);

private slots:
    void onThreadFinished();
    void onTransationFinished();

private:
    // Full transfers (znotestorecstorage_full.cpp).
    // The summary goes into summaryFolder, a folder of the upload's own.
    // The summary names the full versions of history.
    QList<ZCloudTask*> fullUploadTasks(uint ver, ZCloudStorage* storage, const QString& summaryFolder,
                                       bool* published, const QList<uint>& history);
    // Whether the archives of these notes can go up: false, with the round
    // failed and the user told which note, when something that is no file
    // stands in an archive's place (a link that leads nowhere): no version
    // may name an archive the other copies would never get.
    bool archivesSendable(const QStringList& uids);
    // Where a full version comes from: the store's own cloud folder (the
    // missing attachments come with it) or one of its snapshots.
    enum class FullVersionSource { Cloud, Snapshot };
    int installFullVersion(const QString& base, FullVersionSource source, const char* followUp,
                           const QString& followUpArg);
    int replaceByFullVersion(const QString& base, FullVersionSource source, const char* followUp,
                             const QString& followUpArg, ZCloudThread** archives = nullptr);
    int abandonFullVersion();
    bool keepUnsentJournal(QString* kept);
    // This copy's unsent journal as it stood when the store last left the
    // cloud's version for a snapshot: the versions its changes were made on.
    QString snapshotBaseJournal() const;
    // Marks the store as showing a snapshot: until the cloud's version is in
    // place again (Back to Last, or the next round), a round takes the
    // cloud's full version as the way back does.
    QString showingSnapshotMark() const;
    bool showsSnapshot() const;
    void noteKeptOverVersion(const QSet<QString>& uids);
    QSet<QString> replayUnsentJournal(bool onlyChanged);
    // Kept journals that cannot be read are renamed aside (never removed)
    // and the round that finds them tells where they are.
    void setAsideDamagedJournals();
    // The journals kept aside for it, oldest first.
    QStringList unsentJournalFiles() const;
    // Whether a kept journal waits to be put back: one whose rows the
    // database lacks (it was replaced after the journal was kept, and the
    // rows did not go back in). Those whose rows the database still holds
    // (kept by a road that ended before it replaced anything) go.
    bool owesKeptJournals();
    void keepDatabaseCopy(const QString& file);

    // Reports once no runner is left: a round (aside false) for this store,
    // work beside the rounds (aside true) for no store.
    void finishIfIdle(bool mayClean, bool aside = false);
    // A synchronisation or a full version asked on its own is done: its
    // outcome is told once no runner is left, and a synchronisation asked
    // for meanwhile runs.
    void endSyncing();
    // A synchronisation asked of a store with no storage to use: a failed
    // round when the store is bound to storages none of which could be had.
    void reportNoStorage();
    // A runner of work that is no round of the store (a snapshot download).
    void startAsideThread(ZCloudThread* thread);
    void cleanCache();
    QStringList pendingLogTitles(const QString& root, QSet<QString>* files) const;
    QSet<QString> pendingLogFiles() const;
    // Writes the one entry of an archive to target; nothing else of it is
    // unpacked.
    static bool extractArchiveEntry(const QString& archivePath, const QString& entry, const QString& target);
    void startAttachTransation(ZCloudTask* task);
    QString freeAttachTitle() const;

    // Dirty notes whose line could not be written to the file.
    QStringList m_dirtyNotes;
    // The uids this companion wrote to the file last, and the file's size
    // after the last of them: a file found shorter has been emptied.
    static constexpr int RecentDirtyNotes = 64;
    QStringList m_recentDirty;
    qint64 m_dirtyFileSize = 0;
    QStringList m_storageNames;
    QStringList m_pendingDownloads;
    QMap<QString, QStringList> m_pendingAttachments; // of those, the ones the file could not be written with
    QSet<QString> m_namedFetches; // asked for by fetchNamedArchives, not settled yet
    QStringList m_keptHere;       // conflicting copies of texts here whose notes' archives could not be had
    QSet<QString> m_sizeSuspects; // "uid:cloud size:version" of archives the last round found in another size
    QSet<QString> m_heldInCloud;  // "uid:digest" of archives the cloud gave as their rows' when asked
    QString m_heldWhere;          // the storage and folder m_heldInCloud speaks of
    bool m_askMore = false;       // archives the round had no turn to ask of the cloud
    bool m_roundDue = false;      // the round that asks them is about to start
    bool m_cancelled = false;     // Cancel Sync was asked since the round started: no round follows it
    // Whether Cancel Sync came while the round waited for the cloud: then it
    // takes no further step, and ends told as canceled, not done.
    bool roundCancelled();
    // A Force Upload waiting for a round that stops before it runs goes
    // with it: left, a later round's end would start it unasked.
    void dropDueForce();
    QSet<QString> m_pendingSet;
    QStringList m_absentAttachments; // named by a record, neither here nor in the cloud
    bool m_failed = false;        // a runner failed since the last report
    QString m_failReason;         // told with the failed round, when the user can act on it
    // Each storage's failed requests when the round began: those the round
    // added tell that the cloud did not answer.
    QHash<ZCloudStorage*, uint> m_roundErrors;
    void beginRoundErrors();
    // Why a round that failed did, told with it when no step said so.
    QString failedRoundReason() const;
    static QString storeInUseText();
    static QString diskFullText();
    static QString ownDatabaseDueText();
    // Whether the store is open on its own database: after a failed swap
    // that could not put it back, that is tried again first. False, with
    // the reason kept for the user, while it is still not back.
    bool ownDatabaseInPlace();
    // Whether the disk of the store folder has (next to) no room left.
    bool storeDiskFull() const;
    // Work beside the rounds, and what ended since the last report.
    QSet<ZCloudThread*> m_asideThreads;
    bool m_roundEnded = false;
    bool m_asideEnded = false;
    bool m_asideFailed = false;
    bool m_cleanPending = false;  // a transaction ended while runners were busy
    QStringList m_keptOver;

    // Version protocol state.
    // Where an upload keeps the summary it publishes until it is up: a
    // folder of its own below cache/, so that a fetch never overwrites it.
    static QString outgoingFolder(const QString& root, const QString& title);
    // Names a version this copy numbered that another copy published
    // first: until the cloud's full version is in, the store's number names
    // another content.
    QString fullVersionDuePath() const;
    bool readSummary(ZCloudStorage* storage, const QString& cloudFolder, uint* last, QList<uint>* history);
    // What the storage's cloud folder holds: 1 its summary was read, 0 it
    // holds no summary (last is then the newest version its revisions name,
    // 0 for none), -1 unknown (a summary that did not come down or read
    // whole, or a listing that failed).
    int readCloudVersions(ZCloudStorage* storage, uint* last, QList<uint>* history);
    void tellCloudVersionUnknown();
    static bool numberable(uint last, const QList<uint>& history);
    bool keepUnpublished(const QString& out, uint from, uint to, const QString& journal, const QStringList& notes);
    bool recordUnpublished(uint from, uint to, const QString& journal, const QStringList& notes);
    void dropUnpublished(const QString& title);
    void leaveForReturn(const QString& title);
    bool returnUnpublishedVersions();
    bool mayRepublish(const QString& title);
    bool writeSummary(const QString& path);
    void watchPublish(ZcsTransation* transation);
    // wantedBy: for an attachment file name, the records whose new rows
    // asked for it.
    QStringList downloadNotes(ZCloudStorage* storage, const QStringList& uids, const QStringList& attachments,
                              const QHash<QString, QStringList>& wantedBy = {});
    // Archives this copy holds as their rows name them, which the cloud
    // lacks or holds in another size (cut, damaged, stale): sent again on a
    // transaction of their own. The number of archives sent; -1, with
    // nothing sent, when the store was unloaded or stopped using the
    // storage while the cloud answered.
    int resendLostArchives(ZCloudStorage* storage);
    // After a failed round: the user is told which notes' archives could
    // not be had. Whether there were any to tell.
    bool reportMissingArchives();
    // After a round that succeeded: the user is told which attachment files
    // records name that neither this copy nor the cloud holds.
    void reportAbsentAttachments();
    // Archives that did not come down whole: asked for again at the next check-out.
    void keepPendingDownloads(const QStringList& uids);
    // Attachment files not had: asked for again at the next check-out, also
    // after a restart, with the records that asked for them (wantedBy).
    // They are listed in a file ("logs/pendingattachments.txt") until each
    // is here.
    void keepPendingAttachments(const QStringList& names, const QHash<QString, QStringList>& wantedBy = {});
    QString pendingAttachmentsFile() const;
    // File name -> uids of the records that asked for it.
    QMap<QString, QStringList> pendingAttachments() const;
    // Replaces the list whole (the file written under another name first).
    void setPendingAttachments(const QMap<QString, QStringList>& pending);
    // The file names the store's attachment records name, one a record.
    QStringList attachmentRecordNames() const;
    // Of the attachment files an earlier round could not bring down, those
    // this copy holds another file of the name of that a record which asked
    // for them still waits for (added to wantedBy). Those a record still
    // names and this copy lacks stay listed too, and are left to
    // missingAttachments (their waiting records added to wantedBy); the
    // others leave the list.
    QStringList takePendingAttachments(QHash<QString, QStringList>* wantedBy = nullptr);
    // The files the store's attachment records name that are neither here
    // nor among wanted, which the cloud holds: a round fetches them, listed
    // or not, whatever a kill left of the list. Those the cloud holds no
    // file of are told when the round ends (m_absentAttachments) and asked
    // for again at the next; a cloud that does not answer fails the round.
    QStringList missingAttachments(ZCloudStorage* storage, const QStringList& wanted);
    // Downloads each cloud path (with its size, 0 when unknown) into
    // localFolder on a listed runner, run here and now.
    void downloadNow(ZCloudStorage* storage, const QList<QPair<QString, qint64>>& files, const QString& localFolder);
    void runThreadNow(ZCloudThread* thread);
    // Note archives and attachments come down into an intake folder of their
    // own and go in through the store's adoption (znotestorecstorage_version.cpp).
    QString newIntakeFolder();
    QList<ZCloudTask*> intakeTasks(ZCloudStorage* storage, const QString& base, const QStringList& uids,
                                   const QStringList& attachments, const QString& intake) const;
    QStringList adoptDownloaded(const QString& intake, const QStringList& uids, const QStringList& attachments,
                                const QStringList& failedDownloads, const QHash<QString, QStringList>& wantedBy = {});
    // Attachment names (znotestorecstorage_attach.cpp).
    // A file that came down goes to attachments/ under its name; when
    // another file of that name is here, under a free name that the records
    // of wantedBy still naming it follow. False when it was not placed.
    bool placeArrivedAttachment(const QString& got, const QString& name, const QStringList& wantedBy);
    // "<stem>_<n><suffix>" that no file here and no record has, nor, with a
    // storage, the cloud; empty when none (failed set when the cloud did
    // not answer).
    QString freeAttachmentName(const QString& name, ZCloudStorage* storage, bool* failed);
    int attachmentInCloud(ZCloudStorage* storage, const QString& name, qint64* size);
    QStringList recordsNamingAttachment(const QString& name) const;
    bool relinkAttachment(const QStringList& recordUids, const QString& from, const QString& to);
    static bool sameFileBytes(const QString& first, const QString& second);
    // The same on a runner started by a 1 ms timer, which is given back;
    // followUp (a slot of this object, or none) runs after the adoption.
    ZCloudThread* startArchiveDownload(ZCloudStorage* storage, const QString& base, const QStringList& uids,
                                       const QStringList& attachments, const char* followUp,
                                       const QString& followUpArg);
    // Notes changed on two copies (znotestorecstorage_patch.cpp).
    bool prepareConflicts(ZCloudStorage* storage, const QString& cloudFolder,
                          const QList<ZNoteStore::NoteConflict>& conflicts, QString* intake);
    void settleConflicts(const QList<ZNoteStore::NoteConflict>& conflicts, const QString& intake,
                         ZNoteStoreDiff* diff);
    // Notes on the list of archives to send whose archive here is not the
    // one their row names (znotestorecstorage_archivelag.cpp): none goes
    // up over the cloud's. Each leaves the list, the row's archive is asked
    // for and awaited, and a text here that no note holds is kept beside
    // the note first. Their uids.
    QStringList askLaggingArchives();
    // One of them, with the other version's archive at archive (empty for
    // none); when it cannot be settled both archives are kept aside and the
    // round fails. The uid of the conflicting copy made here, empty when
    // none was made: its archive is this copy's, not the cloud's.
    QString settleOneConflict(const ZNoteStore::NoteConflict& conflict, const QString& archive);
    void keepConflictFile(const QString& path, const QString& uid);
    // After a round that succeeded: archives of the notes its patches and
    // settled conflicts touched that no row names any more go, here and,
    // for notes this copy removed whose other version it settled, in the
    // cloud.
    void removeUnnamedArchives();
    int m_conflictCopies = 0;     // made since the last round reported done
    // Notes and categories moved home since the last round reported done,
    // their category having been deleted on another copy; where they went.
    int m_rehomed = 0;
    QString m_rehomedTo;
    // Categories moved home out of a loop of categories since then (their
    // names), and where they went.
    QStringList m_unlooped;
    QString m_unloopedTo;
    void countRehomed(const ZNoteStoreDiff* diff);
    QSet<QString> m_roundNotes;   // notes whose rows the rounds' patches or conflicts touched
    QSet<QString> m_staleInCloud; // of those, notes removed here while changed on another copy
    int m_intakes = 0;
    bool m_syncing = false;       // inside syncAll
    bool m_settlingSwap = false;  // between the swap of the database and the changes back over it
    bool m_syncAgain = false;     // a syncAll arrived meanwhile
    int m_publishing = 0;         // check-in transactions still running
    bool m_publishFailed = false;
    bool m_summaryRead = false;   // the last fetch read a summary
    bool m_fullDownloadDue = false; // another copy took this store's version number
    // Force Upload asked while a round ran or published: it follows it.
    bool m_forceDue = false;
    // A forced version another copy published over: its round is about to start.
    bool m_forceRedo = false;
    // Forced versions made again in a row because other copies published meanwhile.
    int m_forceRetries = 0;
    static constexpr int kForceRetries = 3;
    // The Force Upload starting now waited for a round.
    bool m_forceFollows = false;
    // A round takes what other copies published; a Force Upload follows it.
    void forceAfterRound();
    // Forced versions going up, by title: the newest version the cloud held
    // when each was numbered, and the store's version before it.
    // Also the revision files above base no summary named when it was
    // numbered, by name with their size: left over, as long as they stay so.
    struct ForcedVersion
    {
        uint base = 0;
        QString before;
        QHash<QString, qint64> leftovers;
    };
    QHash<QString, ForcedVersion> m_forced;
    // What the last check of a forced version found published over it.
    QStringList m_forceBlockers;
    // Revision files in the storage numbered above from and at most upTo
    // that are not the file named own, nor one of leftovers still in its
    // size (found gets them, by name with their size): -1 when the listing
    // failed.
    int foreignRevisions(ZCloudStorage* storage, uint from, uint upTo, const QString& own,
                         const QHash<QString, qint64>& leftovers = {}, QHash<QString, qint64>* found = nullptr);
    // A forced version taken back: its outgoing folder here and its archive
    // in the cloud, while that is the one sent from here, go.
    void dropTakenBackFiles(ZCloudStorage* storage, const QString& title);
    // The revision file of the storage named as localFile goes while it is
    // the one sent from there (of its size); with unnamedFrom, only while
    // the cloud's summary names no version from that number on.
    void dropOwnRevision(ZCloudStorage* storage, const QString& localFile, uint unnamedFrom);
    // A forced version not published whose number the store could not give
    // back: its number names no version of its own, so the cloud's full
    // version comes at the next round, this copy's changes kept over it.
    // The round fails.
    void numberNotPutBack(const QString& title);
    // Runs a Force Upload that waited for a round, once nothing runs.
    void startDueForce();
    // Forced versions going up, by title: the note archives the cloud held
    // before their first file left (file name -> what tells its state).
    QHash<QString, QHash<QString, QString>> m_forcedTags;
    // Forced versions one of whose files would have gone over another
    // copy's: not this copy's any more.
    QSet<QString> m_overtaken;
    // Version archives this copy sent ("<storage>/<name>"), with what told
    // their state once up: a version taken back and made again under its
    // number goes over its own archive only.
    QHash<QString, QString> m_sentArchives;
    static QString sentArchiveKey(ZCloudStorage* storage, const QString& name);
    // The files of a cloud folder, by name, with what tells each one's
    // state; false when it could not be listed.
    bool readCloudFileTags(ZCloudStorage* storage, const QString& cloudFolder, QHash<QString, QString>* tags);
    // Uploads the task's file only over the cloud's file whose state tag
    // names (empty: over none): 1 sent, 0 not sent because the cloud's file
    // is another, -1 failed.
    int uploadOverTag(ZCloudStorage* storage, ZCloudTask* task, const QString& tag);
};

#endif
