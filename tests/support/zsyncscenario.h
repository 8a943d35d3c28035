#ifndef ZSYNCSCENARIO_H
#define ZSYNCSCENARIO_H

#include <QString>
#include <QSet>
#include <QStringList>

#include <functional>

class QRandomGenerator;
class ZCloudStorage;
class ZNote;
class ZNoteCategory;
class ZNoteStore;
class ZNoteStoreCStorage;
class ZNoteTag;

// Two copies A and B of one store named Work, in <base>/A/Work and
// <base>/B/Work (withThird: and a third, C, in <base>/C/Work), each bound
// to a storage object of its own over one cloud, with the cloud folder
// holding their common starting version. Edits go through the store's own
// operations; differences() compares the two databases (every content
// table and the settings) and the note archives.
class ZSyncScenario
{
public:
    explicit ZSyncScenario(const QString& base, bool withThird = false);
    ~ZSyncScenario();

    bool ok() const { return m_ok; }
    ZNoteStore* a() const { return m_a; }
    ZNoteStore* b() const { return m_b; }
    ZNoteStore* c() const { return m_c; }

    // Closes A, so that another process may open its store (at fileA());
    // reopenA() opens it again, bound to the storage. A is null in between.
    void closeA();
    bool reopenA(ZCloudStorage* forA);
    QString fileA() const;

    // Binds each copy to its storage (forC: the third's, when there is one),
    // makes the cloud folders and publishes version 1 as the newest full
    // version. The storages stay the caller's.
    bool bind(ZCloudStorage* forA, ZCloudStorage* forB, ZCloudStorage* forC = nullptr);
    // One synchronisation of a copy, waited for until it and everything it
    // started (uploads, a queued re-run) have ended.
    bool sync(ZNoteStore* store, int timeoutMs = 15000);
    // Waits until everything the copy's cloud companion started (a full
    // upload, a check-in, a queued re-run) has ended.
    bool settle(ZNoteStore* store, int timeoutMs = 15000);
    // For a round run in a child process: turns the event loop until
    // nothing the cloud companion started has run for five turns. False when
    // something still runs after timeoutMs.
    static bool runToQuiet(ZNoteStoreCStorage* cs, int timeoutMs = 30000);
    // Child mode of a kill test: opens the store file bound to the storage
    // alone, lets start() begin its work and runs it to its end. 0 when it
    // ended by itself, 2 when the store did not open, 3 when it still ran
    // after the time runToQuiet() gives it.
    static int runInChild(const QString& file, ZCloudStorage* storage,
                          const std::function<void(ZNoteStoreCStorage*)>& start);

    static ZNoteCategory* addCategory(ZNoteStore* store, const QString& name);
    static ZNote* addNote(ZNoteStore* store, const QString& title, const QString& body,
                          ZNoteCategory* category = nullptr);
    static bool editNote(ZNoteStore* store, const QString& uid, const QString& body);
    // A note made on A, synced to the cloud and then to B, the start of a
    // test that changes it on both; its uid, empty when a step failed.
    QString addNoteOnBoth(const QString& title, const QString& body);
    ZNoteTag* addTag(ZNoteStore* store, const QString& name);

    // What differs between A and B, one line per difference.
    QStringList differences() const;
    // The same between any two of the copies.
    QStringList differences(ZNoteStore* first, ZNoteStore* second) const;

    // The provider round both ways: notes in a category, a tag, an edit, a
    // delete and a removed tag on both copies, synced back and forth until
    // they are equal at version 4. Steps are checked with QtTest; a failed
    // step shows as QTest::currentTestFailed().
    void editBothSidesAndConverge();
    // Its two halves. startBothSides: A makes notes in a category and a tag,
    // both sync and are equal. editBothSides: an edit, a new note and a
    // delete on B, a new tag, a removed tag and a new note on A, unsynced.
    void startBothSides();
    void editBothSides();
    // The body a note's archive holds; null when it cannot be read.
    QString bodyOf(ZNoteStore* store, const QString& uid) const;
    // Every note of the copy (trashed ones included) as "<title>: <body>",
    // sorted.
    QStringList notesOf(ZNoteStore* store) const;
    // One note edited on both copies before either syncs; A syncs, then B,
    // then A. B's edit, published second, keeps the note; A's is kept beside
    // it as a conflicting copy in its category; the status says so once;
    // both copies end equal and at rest. Checked with QtTest. With
    // mayRetryB, a round of B that failed is run once more.
    void editSameNoteOnBoth(bool mayRetryB = false);

    // Both copies append words to the bodies of the same few notes (made
    // on A and synced first) and sync, for some rounds: in each, each copy
    // in turn (in random order) appends none to two words to random notes
    // and syncs once; beforeSync runs before each sync (a test changes the
    // cloud's faults there). A round may fail; one that ends on "Synced"
    // leaves the copy at rest at the version cloudVersion reads. The words
    // written, each once.
    QSet<QString> appendWordsAndSync(QRandomGenerator& random, int notes, int rounds,
                                     const std::function<void()>& beforeSync,
                                     const std::function<uint()>& cloudVersion);
    // Clean rounds of A and then B until both are equal and at rest (at
    // most six); then every word written is in a note of both. Checked
    // with QtTest.
    void convergeKeepingWords(const QSet<QString>& written);
    // Words of every note body of a copy, trashed notes included.
    QSet<QString> wordsOf(ZNoteStore* store) const;

    // Whether the copy is at rest in step with the cloud it read last: an
    // empty journal, no version waiting to go out, no archive waiting to
    // come down, its version the one the cloud's summary names, and every
    // note archive the one its row's hash names.
    bool atRest(ZNoteStore* store, uint cloudVersion) const;

private:
    ZNoteStore* open(const QString& file);

    QString m_base;
    QString m_shelf;
    QString m_first;
    QString m_second;
    QString m_red;
    ZNoteStore* m_a = nullptr;
    ZNoteStore* m_b = nullptr;
    ZNoteStore* m_c = nullptr;
    bool m_ok = false;
};

#endif
