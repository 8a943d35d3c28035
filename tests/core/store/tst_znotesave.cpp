/*
 * Drives a note store whose notes live partly in SQLite rows and partly in one zip archive per
 * note, and checks that the two never drift apart. Each test starts from the store that init()
 * opened, reaches it through m_open, and reads the result back past the store: the row with Db,
 * the archive with fileBytes() or bodyOf(). The failure cases share one order: save a known state,
 * snapshot row, archive and dirty list, provoke one fault, call the store, then compare with the
 * snapshots. The helpers at the top supply faults: refused commits, tampered archive images and a
 * folder in an archive's place.
 */
#include "archive.h"
#include "entrybound.h"
#include "savefixture.h"
#include "znotestorebulk.h"
#include "storewatch.h"
#include "znotecategory.h"
#include "znotestoretestaccess.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QtEndian>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using SaveFixture::OpenStore;
using SaveFixture::bodyOf;
using SaveFixture::fileBytes;
using SaveFixture::md5;
using StoreFixture::Db;

namespace {

// Fails every commit on a store's own connection while alive (an SQLite
// commit hook returning non-zero turns the commit into a rollback).
class FailingCommits
{
public:
    // Looks up both the raw connection and the hook function at run time. When either lookup fails
    // nothing is installed and ok() answers false, so a test has to check ok() before it relies on
    // commits failing.
    explicit FailingCommits(QSqlDatabase db)
    {
        // For its SQLite driver Qt hands out a QVariant that wraps an sqlite3*. Its data()
        // therefore points at the pointer, not at the connection, which is why the value is
        // dereferenced once.
        const QVariant handle = db.driver()->handle();
        // The type name is compared before the cast, because reading another driver's handle as an
        // sqlite3* would hand the hook function a meaningless address.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<void* const*>(handle.data());
        // The driver's SQLite, already loaded by the plug-in.
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD gives null instead of loading a library that the process does not have yet.
        // The hook must come from the same SQLite that opened the connection, so a fresh copy
        // would be of no use.
        if (library)
            m_hook = reinterpret_cast<Hook>(dlsym(library, "sqlite3_commit_hook"));
        // SQLite keeps one commit hook for each connection, so this touches the given connection
        // and no other. The nullptr is the argument that refuse() gets back.
        if (m_db && m_hook)
            m_hook(m_db, &FailingCommits::refuse, nullptr);
    }
    // Registering a null function takes the hook away, so commits go through again from the end of
    // the scope. The object must go before the connection is closed, since the raw handle is used
    // here once more.
    ~FailingCommits()
    {
        if (ok())
            m_hook(m_db, nullptr, nullptr);
    }
    // Without this check a failed lookup would let the commit succeed, and the test would blame
    // the store for it.
    bool ok() const { return m_db && m_hook; }

private:
    using Hook = void* (*)(void*, int (*)(void*), void*);
    // A value other than 0 is what makes SQLite roll back. The argument is the nullptr from the
    // registration and is of no interest.
    static int refuse(void*) { return 1; }
    // Held as void*, like the first parameter of Hook, so that no SQLite type has to be declared
    // here.
    void* m_db = nullptr;
    Hook m_hook = nullptr;
};

// Swaps two bytes in the middle of an image, as a faulty rebuild would.
void scramble(QByteArray& image)
{
    // Shorter images stay as they are. At the smallest size that passes, 65, the positions are 32
    // and 39, both well inside.
    if (image.size() > 64) {
        const int at = image.size() / 2;
        // Kept aside because the next line overwrites this position before the old value is
        // needed.
        const char first = image.at(at);
        image[at] = image.at(at + 7);
        // The XOR makes sure that the image changes even when both bytes are equal: two bytes 0x41
        // would survive a plain swap, but here the second one becomes 0x1b.
        image[at + 7] = char(first ^ 0x5a);
    }
}

// Puts a whole archive in place of the image, holding another body: one a
// faulty rebuild could make that still reads as a sound zip.
void otherBody(QByteArray& image)
{
    // Built in a separate array, so the image is replaced only when the compression worked. The
    // entry has the usual name index.htm, so the zip structure and its checksums are in order and
    // only a comparison with the intended body can tell the difference.
    QByteArray other;
    if (ZZipEngine::compressContentToArchive(other, "<p>not what was written</p>", QStringLiteral("index.htm")))
        image = other;
}

// Puts a non-empty folder where a note's archive file belongs.
bool blockArchive(const QString& archive)
{
    // A file of that name would stop mkpath() from making the folder. The result is not checked
    // because the archive may not exist; mkpath() below decides whether the place is free.
    QFile::remove(archive);
    // The file inside keeps the folder from being removed as an empty one. Nothing touches the
    // disk until open(), which is why the folder can still be made first in the expression below.
    QFile inside(archive + QStringLiteral("/blocker"));
    return QDir().mkpath(archive) && inside.open(QIODevice::WriteOnly) && inside.write("x") == 1;
}

} // namespace

// Adding notes with their archives, saving bodies and metadata, copying and
// replacing archives. The rule behind the save cases: a body reaches the
// archive only when it was edited, and a failed write changes no row.
class TestZNoteSave : public SaveFixture::OpenStoreTest
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, and init() and cleanup() around each test
    // function and each data row.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test finds the rows of a test by the name of its slot plus _data, so renaming a test
    // means renaming both slots. A pair that no longer matches leaves the test without its
    // columns.
    void insert_data();
    void insert();
    void insertDuplicateUidRefused();
    void insertKeepsBodySetBeforeUid();
    void insertGivesUpWrittenBody();
    void insertIntoCategory();
    void insertFailingCommitLeavesNothing();
    void insertFailedArchiveWriteLeavesNothing_data();
    void insertFailedArchiveWriteLeavesNothing();

    void save_data();
    void save();
    void saveFailedArchiveWriteChangesNothing();
    void saveArchiveOnlyFailure_data();
    void saveArchiveOnlyFailure();
    void saveUnknownUidInserts();
    void saveIntoDamagedArchive();
    void unreadableArchiveNeverTakenForEmpty_data();
    void unreadableArchiveNeverTakenForEmpty();
    void saveIntoDamagedArchiveKeepsPictures_data();
    void saveIntoDamagedArchiveKeepsPictures();

    void copy_data();
    void copy();
    void replace();
    void replaceFailureKeepsOldArchive_data();
    void replaceFailureKeepsOldArchive();
    void openDamagedArchive_data();
    void openDamagedArchive();
    void directoryBitFlipsOpenText();
    void openTooLargePage_data();
    void openTooLargePage();
    void replaceRefusesTooLargeVersion();
    void replaceRefusesDamagedVersion_data();
    void replaceRefusesDamagedVersion();
    void replaceFailureKeepsDigest_data();
    void replaceFailureKeepsDigest();
    void replaceRefusesRemovedNote_data();
    void replaceRefusesRemovedNote();
};

void TestZNoteSave::initTestCase()
{
    setUpApp();
}

// Tests count on starting with no notes of an earlier row: copy() finds its copy as the one uid
// that is not the source's, and several tests list the notes folder and expect a single file.
void TestZNoteSave::init()
{
    openStore();
}

// Runs after a failed check too. QVERIFY and QCOMPARE return from the test function at once, so
// closing the store cannot be left to the end of a test.
void TestZNoteSave::cleanup()
{
    closeStore();
}

void TestZNoteSave::insert_data()
{
    QTest::addColumn<QString>("uid");
    // Fed with 1u and 2u, because Qt Test insists that a value has exactly the type of its column.
    QTest::addColumn<uint>("contentType");
    QTest::addColumn<bool>("import");
    // Also decides whether insert() expects an archive: a note that keeps its own uid is not given
    // one.
    QTest::addColumn<bool>("keepsUid");

    // A valid uid has 34 characters. Cutting off one gives the nearest length that is not valid,
    // and the store must replace it rather than extend or keep it.
    const QString assigned = ZUid::create();
    QTest::newRow("empty uid, archive note") << QString() << 1u << false << false;
    QTest::newRow("33 characters get a new uid") << assigned.left(33) << 1u << false << false;
    QTest::newRow("34 characters kept") << assigned << 1u << false << true;
    // Type 2 has its lowest bit clear, so the hash expected in the row is that of the empty body,
    // although an archive with the empty page is written as well.
    QTest::newRow("plain text note gets an archive too") << QString() << 2u << false << false;
    QTest::newRow("import is silent") << QString() << 1u << true << false;
}

void TestZNoteSave::insert()
{
    QFETCH(QString, uid);
    QFETCH(uint, contentType);
    QFETCH(bool, import);
    QFETCH(bool, keepsUid);

    ZNoteStore& store = m_open->store;
    // The spy must exist before the insert, as it records only what is emitted during its
    // lifetime.
    QSignalSpy added(&store, &ZNoteStore::noteAdded);
    ZNote* note = m_open->newNote(contentType, QStringLiteral("first"));
    note->setUid(uid);
    note->setDigest(QStringLiteral("digest"));
    note->setStyle(QStringLiteral("color"), QStringLiteral("red"));
    // Starts from an empty list, so that the comparison further down sees exactly what this one
    // insert adds.
    store.cloudStorage()->clearDirtyNotes();

    QVERIFY(import ? store.importNote(note) : store.insertNote(note));

    const QString id = note->getUid();
    QCOMPARE(id.size(), 34);
    // For the 33 character uid the two must differ, for the 34 character one they must be equal; a
    // bare length check would not tell these cases apart.
    QCOMPARE(id == uid, keepsUid);
    // Compares pointers: the store must have registered this very object under the uid and not
    // load a second one from the row.
    QCOMPARE(store.loadNote(id), note);
    // An import emits no signal but still marks the note as dirty, as the check of the dirty list
    // shows for both ways.
    QCOMPARE(added.count(), import ? 0 : 1);
    if (!import) {
        QCOMPARE(added.at(0).at(1).value<ZNote*>(), note);
    }
    QCOMPARE(store.cloudStorage()->dirtyNoteList(), QStringList() << id);

    // A note that was given its uid gets the empty page; one that came with a
    // uid keeps whatever archive it has (none here).
    QCOMPARE(QFile::exists(m_open->archive(id)), !keepsUid);
    if (!keepsUid)
        QCOMPARE(bodyOf(m_open->archive(id)), ZNote::emptyNotePage());

    // The row's hash is written with it: the archive's digest for an
    // archive note (none without an archive), the body's for a column note.
    QString hash = QStringLiteral("<null>");
    // Type 1 with a kept uid falls through both branches and keeps the marker text, which stands
    // for a row without a hash.
    if (!(contentType & 1))
        hash = md5(QByteArray());
    else if (!keepsUid)
        hash = md5(fileBytes(m_open->archive(id)));
    // Opened from the file and not through the store, so it shows what was really written and not
    // what the store remembers.
    Db db(m_open->file());
    // For a type 1 note with a new uid the row reads: empty content, title first, root category,
    // sequence 0, the digest, type 1, version 1, the archive's MD5 sum, flag 0. The page itself
    // stays out of the content column.
    QCOMPARE(db.rows(QStringLiteral("SELECT content, title, categoryId, categoryseq, digest, contenttype, ver, hash, noteflag "
                                    "FROM note WHERE uid='%1'").arg(id)),
             QStringList() << QStringLiteral("|first|%1|0|digest|%2|1|%3|0")
                                  .arg(store.getRootCategory()->getUid())
                                  .arg(contentType)
                                  .arg(hash));
    // The object carries the same hash as the row. For a note without an archive it is the null
    // string.
    if (contentType & 1)
        QCOMPARE(note->getMd5sum(), keepsUid ? QString() : hash);
    // Only the value is looked for, so the format in which styles are stored may change without
    // touching this test.
    QVERIFY(db.value(QStringLiteral("SELECT style FROM note WHERE uid='%1'").arg(id)).toString().contains(QLatin1String("red")));
    // Adding never sets the object's own category uid.
    QCOMPARE(note->getCategoryId(), QString());
}

// A second note with a uid that is already taken must fail in both insertNote() and importNote(),
// and must leave row, archive and registered object of the first note alone.
void TestZNoteSave::insertDuplicateUidRefused()
{
    ZNoteStore& store = m_open->store;
    ZNote* first = m_open->inserted(1, QStringLiteral("first"));
    QVERIFY(first);
    // Gives the archive a body other than the empty page. If the refused insert wrote its first
    // page there, the bytes would differ from archiveBefore.
    first->setContent(QStringLiteral("<p>kept</p>"));
    QVERIFY(first->saveNote());
    const QByteArray archiveBefore = fileBytes(m_open->archive(first->getUid()));

    // Created after the first insert, so the signal of that insert is not counted and the expected
    // total is 0.
    QSignalSpy added(&store, &ZNoteStore::noteAdded);
    StoreWatch::LogCapture log;
    for (bool import : {false, true}) {
        ZNote* second = m_open->newNote(1, QStringLiteral("second"));
        second->setUid(first->getUid());
        QVERIFY(!(import ? store.importNote(second) : store.insertNote(second)));
        // One capture serves both rounds. The two messages begin differently, so the line logged
        // in the first round cannot satisfy the second.
        QVERIFY(log.contains(import ? QStringLiteral("importNote error:") : QStringLiteral("insertNote error:")));
        QCOMPARE(store.loadNote(first->getUid()), first);
        // The refused object still belongs to the test. It carries the uid of a live note, so it
        // is cut off from the store before it is deleted.
        second->setStore(nullptr);
        delete second;
    }
    QCOMPARE(added.count(), 0);
    Db db(m_open->file());
    QCOMPARE(db.value(QStringLiteral("SELECT title FROM note WHERE uid='%1'").arg(first->getUid())).toString(),
             QStringLiteral("first"));
    QCOMPARE(fileBytes(m_open->archive(first->getUid())), archiveBefore);
}

// The body is set while the note has no uid of its own yet. insertNote() assigns one and must
// carry the body along, to the archive for type 1 and to the content column for type 0.
void TestZNoteSave::insertKeepsBodySetBeforeUid()
{
    ZNoteStore& store = m_open->store;
    ZNote* archived = m_open->newNote(1);
    archived->setContent(QStringLiteral("<p>typed before the first save</p>"));
    QVERIFY(store.insertNote(archived));
    QCOMPARE(bodyOf(m_open->archive(archived->getUid())), QStringLiteral("<p>typed before the first save</p>"));

    // Type 0 has the lowest bit clear, which makes it a note whose body lives in its row.
    ZNote* column = m_open->newNote(0);
    column->setContent(QStringLiteral("plain body"));
    QVERIFY(store.insertNote(column));
    Db db(m_open->file());
    QCOMPARE(db.value(QStringLiteral("SELECT content FROM note WHERE uid='%1'").arg(column->getUid())).toString(),
             QStringLiteral("plain body"));
}

// Once the archive holds a new note's first page, the object keeps no copy of
// it (reads go through the body cache); inside a bulk run it is given up only
// when the run commits, and a run that rolls back leaves it with the object.
void TestZNoteSave::insertGivesUpWrittenBody()
{
    ZNoteStore& store = m_open->store;
    // Long enough that keeping a second copy in each object would matter, and different from the
    // empty page, so a fallback to that page would show.
    const QString page = QStringLiteral("<p>%1</p>").arg(QString(4096, QLatin1Char('x')));

    ZNote* single = m_open->newNote(1);
    single->setContent(page);
    QVERIFY(store.insertNote(single));
    // getContentDirect() shows what the object itself still holds, getContent() what a caller
    // gets. The first must be empty while the second still returns the whole page.
    QVERIFY(single->getContentDirect().isEmpty());
    QCOMPARE(single->getContent(), page);

    ZNote* committed = m_open->newNote(1);
    committed->setContent(page);
    {
        // The inner scope makes the bulk object go before the checks that follow, so they see the
        // state after the run has ended.
        ZNoteStoreBulk bulk(&store);
        QVERIFY(bulk.isActive());
        QVERIFY(store.insertNote(committed));
        // The insert has already answered true, but the run could still be rolled back, and then
        // the object would hold the only copy.
        QCOMPARE(committed->getContentDirect(), page);
        QVERIFY(bulk.commit());
    }
    QVERIFY(committed->getContentDirect().isEmpty());
    QCOMPARE(committed->getContent(), page);

    ZNote* rolledBack = m_open->newNote(1);
    rolledBack->setContent(page);
    {
        ZNoteStoreBulk bulk(&store);
        QVERIFY(bulk.isActive());
        QVERIFY(store.insertNote(rolledBack));
        bulk.rollback();
    }
    // With the archive gone again the body survives in the object alone; giving it up at the
    // insert would have lost the text.
    QCOMPARE(rolledBack->getContentDirect(), page);
    QVERIFY(!QFile::exists(m_open->archive(rolledBack->getUid())));
}

// The final commit of an insert fails: no row, no archive, not registered,
// no signal; the store writes again once commits go through.
void TestZNoteSave::insertFailingCommitLeavesNothing()
{
    ZNoteStore& store = m_open->store;
    QSignalSpy added(&store, &ZNoteStore::noteAdded);
    ZNote* note = m_open->newNote(1, QStringLiteral("never"));
    // Starts as true, so the check below can pass only through an answer of the store.
    bool inserted = true;
    {
        // The hook belongs to one connection, so it has to be the store's own; a commit on the
        // separate Db connection would not be refused by it.
        FailingCommits failing(ZNoteStoreTestAccess::database(store));
        QVERIFY(failing.ok());
        inserted = store.insertNote(note);
    }
    QVERIFY(!inserted);
    const QString uid = note->getUid();
    // The signal must not be emitted before the commit has gone through, or listeners would hold a
    // note that has no row.
    QCOMPARE(added.count(), 0);
    QCOMPARE(store.loadNote(uid), static_cast<ZNote*>(nullptr));
    Db db(m_open->file());
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM note WHERE uid='%1'").arg(uid)).toInt(), 0);
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    QCOMPARE(QDir(m_open->root() + QStringLiteral("/notes")).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The failed insert must close the write it opened. A depth above 0 would mean that the store
    // still believes it is inside one.
    QCOMPARE(store.writeDepth(), 0);
    // An insert that answers false does not take the note over, so the test deletes it.
    delete note;

    ZNote* later = m_open->inserted(1, QStringLiteral("later"));
    QVERIFY(later);
    // The spy has been running since before the failed insert, so a count of 1 also proves again
    // that the failure emitted nothing.
    QCOMPARE(added.count(), 1);
}

void TestZNoteSave::insertFailedArchiveWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("insertNote") << "insert";
    QTest::newRow("importNote") << "import";
    // Any value other than insert and import takes the branch with the bulk run.
    QTest::newRow("insertNote in a bulk run") << "bulk";
}

// The new note's archive cannot be written (the notes folder cannot take
// files: a file holds its name): the insert answers false and leaves no
// row, no archive, no registered note and no signal.
void TestZNoteSave::insertFailedArchiveWriteLeavesNothing()
{
    QFETCH(QString, how);
    ZNoteStore& store = m_open->store;
    const QString notes = m_open->root() + QStringLiteral("/notes");
    // The folder has to go first, because a file cannot be created under the name of an existing
    // folder.
    QVERIFY(!QFileInfo::exists(notes) || QDir(notes).removeRecursively());
    {
        // The scope closes the file, so its 12 bytes are on disk before the store runs into it.
        // They are compared later to show that nobody replaced the blocker.
        QFile blocker(notes);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QCOMPARE(blocker.write("not a folder"), qint64(12));
    }
    Db db(m_open->file());
    // Counts the whole table and not one uid, so a row left under any uid would be seen.
    const int rowsBefore = db.value(QStringLiteral("SELECT count(*) FROM note")).toInt();
    QSignalSpy added(&store, &ZNoteStore::noteAdded);

    ZNote* note = m_open->newNote(1, QStringLiteral("never"));
    note->setContent(QStringLiteral("<p>first page</p>"));
    bool inserted = true;
    if (how == QLatin1String("insert")) {
        inserted = store.insertNote(note);
    } else if (how == QLatin1String("import")) {
        inserted = store.importNote(note);
    } else {
        ZNoteStoreBulk bulk(&store);
        QVERIFY(bulk.isActive());
        inserted = store.insertNote(note);
        // The run itself must still commit. The insert that failed inside it is undone alone and
        // does not spoil the run for other notes.
        QVERIFY(bulk.commit());
    }
    QVERIFY(!inserted);
    QCOMPARE(added.count(), 0);
    QCOMPARE(store.loadNote(note->getUid()), static_cast<ZNote*>(nullptr));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM note")).toInt(), rowsBefore);
    QCOMPARE(fileBytes(notes), QByteArray("not a folder"));
    // The pattern has a second star behind the suffix, so that temporary names built from an
    // archive's name are caught as well.
    QCOMPARE(QDir(m_open->root()).entryList({QStringLiteral("*.znf*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    // QFileInfo reports size 0 for a file that does not exist, so both an absent and an emptied
    // journal pass; only a leftover entry fails.
    QCOMPARE(QFileInfo(m_open->root() + QStringLiteral("/archive-writes.journal")).size(), qint64(0));
    QCOMPARE(store.writeDepth(), 0);
    delete note;

    // With the folder back the same store adds notes again.
    QVERIFY(QFile::remove(notes));
    QVERIFY(m_open->inserted(1, QStringLiteral("later")));
    // Only the later insert is counted, on a spy that also watched the failed one.
    QCOMPARE(added.count(), 1);
}

void TestZNoteSave::insertIntoCategory()
{
    ZNoteStore& store = m_open->store;
    const QString categoryId = ZUid::create();
    {
        Db db(m_open->file());
        // Written with SQL and not through the store. The inner scope ends this Db before the
        // store is asked to load the category.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO category (uid, parentUid, name, flag, seq) VALUES ('%1', '%2', 'work', 0, 1)")
                            .arg(categoryId, store.getRootCategory()->getUid())));
    }
    ZNoteCategory* category = store.loadCategory(categoryId, true);
    QVERIFY(category);

    ZNote* a = m_open->newNote(1, QStringLiteral("a"));
    QVERIFY(store.insertNote(a, category));
    ZNote* b = m_open->newNote(1, QStringLiteral("b"));
    QVERIFY(store.insertNote(b, category));

    Db db(m_open->file());
    // Sorted by falling sequence the newer note comes first, so b must have been given a higher
    // categoryseq than a.
    QCOMPARE(db.rows(QStringLiteral("SELECT title FROM note WHERE categoryId='%1' ORDER BY categoryseq DESC").arg(categoryId)),
             QStringList() << QStringLiteral("b") << QStringLiteral("a"));
}

// One value for each row of save_data(). The switch in save() turns it into the steps that bring
// the note into that state before the save.
enum SaveCase {
    EditedArchiveNote,
    SameTextSetAgain,
    LoadedUnchanged,
    TitleOnly,
    MissingArchiveNotLoaded,
    MissingArchiveEdited,
    ColumnNote,
    // The body is edited but saveNote() is called with saveContent false, so the edit has to stay
    // pending.
    ContentNotSaved
};
// Lets a SaveCase travel in a QVariant, which is how Qt Test stores its columns. It has to stand
// outside any namespace and before the first use in addColumn.
Q_DECLARE_METATYPE(SaveCase)

void TestZNoteSave::save_data()
{
    QTest::addColumn<SaveCase>("what");
    // An insert writes version 1, so 2 means that the save wrote a body and raised the version
    // once.
    QTest::addColumn<int>("ver");
    QTest::addColumn<bool>("dirty");
    // Says whether the history table grows. It is separate from dirty, since a new title is
    // journalled without marking the note as dirty.
    QTest::addColumn<bool>("journalled");
    // The body expected in the archive afterwards. A null string means that no archive may exist.
    QTest::addColumn<QString>("body");

    const QString empty = ZNote::emptyNotePage();
    QTest::newRow("edited archive note") << EditedArchiveNote << 2 << true << true << "<p>new</p>";
    QTest::newRow("same text set again") << SameTextSetAgain << 1 << false << false << empty;
    QTest::newRow("loaded, unchanged") << LoadedUnchanged << 1 << false << false << empty;
    QTest::newRow("title only") << TitleOnly << 1 << false << true << empty;
    // The hash written with the row at insert goes: the archive is missing.
    QTest::newRow("missing archive, body never loaded") << MissingArchiveNotLoaded << 1 << false << true << QString();
    QTest::newRow("missing archive, edited body") << MissingArchiveEdited << 2 << true << true << "<p>new</p>";
    // The archive keeps the empty page it got at the insert, because the text of a column note
    // goes into its row. The version stays at 1 although the text changed.
    QTest::newRow("column note") << ColumnNote << 1 << false << true << empty;
    QTest::newRow("edited, content not saved") << ContentNotSaved << 1 << false << false << empty;
}

void TestZNoteSave::save()
{
    QFETCH(SaveCase, what);
    QFETCH(int, ver);
    QFETCH(bool, dirty);
    QFETCH(bool, journalled);
    QFETCH(QString, body);

    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(what == ColumnNote ? 0 : 1, QStringLiteral("title"));
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);

    bool saveContent = true;
    switch (what) {
    case EditedArchiveNote:
    case MissingArchiveEdited:
        // Both cases edit the body in the same way; this one has no old archive to start from, so
        // the save must create the file.
        if (what == MissingArchiveEdited)
            QVERIFY(QFile::remove(archive));
        note->setContent(QStringLiteral("<p>new</p>"));
        break;
    case SameTextSetAgain:
        // The text equals the stored one. The save must notice that, write nothing and still clear
        // the edited mark.
        note->setContent(ZNote::emptyNotePage());
        break;
    case LoadedUnchanged:
        // Reading brings the body into the pool without an edit, which must not count as a reason
        // to write.
        QCOMPARE(note->getContent(), ZNote::emptyNotePage());
        break;
    case TitleOnly:
        note->setName(QStringLiteral("renamed"));
        break;
    case MissingArchiveNotLoaded:
        QVERIFY(QFile::remove(archive));
        QCOMPARE(note->getContent(), ZNote::emptyNotePage()); // shown, never written
        break;
    case ColumnNote:
        note->setContent(QStringLiteral("plain text"));
        break;
    case ContentNotSaved:
        note->setContent(QStringLiteral("<p>later</p>"));
        saveContent = false;
        break;
    }

    Db db(m_open->file());
    // The insert's journal row is already there; make the hash equal to the
    // archive's so that only the body decides.
    if (QFile::exists(archive) && what != ColumnNote) {
        // Row and object both get the hash, since a difference in either could itself cause a
        // write. Column notes are left out because their hash is taken from the text and not from
        // the archive.
        const QString hash = md5(fileBytes(archive));
        QVERIFY(db.exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'").arg(hash, uid)));
        note->setMd5sum(hash);
    }
    // Counted after the preparation above, so that only the save itself can raise the number.
    const int historyBefore = db.value(QStringLiteral("SELECT count(*) FROM history")).toInt();
    store.cloudStorage()->clearDirtyNotes();

    QVERIFY(store.saveNote(uid, note, saveContent));

    // A saved body, written or found equal to the stored one, is no longer
    // edited: the pool may drop it again.
    QCOMPARE(store.contentPool().isEdited(uid), what == ContentNotSaved);
    QCOMPARE(db.value(QStringLiteral("SELECT ver FROM note WHERE uid='%1'").arg(uid)).toInt(), ver);
    QCOMPARE(store.cloudStorage()->dirtyNoteList().contains(uid), dirty);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history")).toInt() > historyBefore, journalled);
    // Only the case whose archive is missing and was never edited gets here: the save must not
    // create a file from the page that was merely shown.
    if (body.isNull()) {
        QVERIFY(!QFile::exists(archive));
    } else {
        QCOMPARE(bodyOf(archive), body);
    }

    if (what == ColumnNote) {
        // The row's hash covers the text in the content column, not the bytes of the archive that
        // the note also has.
        QCOMPARE(db.rows(QStringLiteral("SELECT content, hash FROM note WHERE uid='%1'").arg(uid)),
                 QStringList() << QStringLiteral("plain text|") + md5("plain text"));
    } else if (QFile::exists(archive)) {
        // Row, object and file agree after every save.
        const QString hash = md5(fileBytes(archive));
        QCOMPARE(db.value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString(), hash);
        QCOMPARE(note->getMd5sum(), hash);
    }
    if (what == TitleOnly)
        QCOMPARE(db.value(QStringLiteral("SELECT title FROM note WHERE uid='%1'").arg(uid)).toString(),
                 QStringLiteral("renamed"));

    // Saving again without a change writes nothing at all.
    const int historyAfter = db.value(QStringLiteral("SELECT count(*) FROM history")).toInt();
    const QByteArray archiveAfter = fileBytes(archive);
    // Uses the same saveContent as before. In the case that leaves the content out, the pending
    // edit must therefore stay out of the archive a second time.
    QVERIFY(store.saveNote(uid, note, saveContent));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history")).toInt(), historyAfter);
    QCOMPARE(db.value(QStringLiteral("SELECT ver FROM note WHERE uid='%1'").arg(uid)).toInt(), ver);
    QCOMPARE(fileBytes(archive), archiveAfter);
}

void TestZNoteSave::saveFailedArchiveWriteChangesNothing()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    note->setContent(QStringLiteral("<p>version one</p>"));
    QVERIFY(note->saveNote());

    Db db(m_open->file());
    // The modification time is part of the snapshot, so an update that wrote the old values back
    // would most likely still be noticed by its time.
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash, modifytime FROM note WHERE uid='%1'").arg(uid));
    const QByteArray archiveBefore = fileBytes(archive);
    const QString md5Before = note->getMd5sum();
    const int historyBefore = db.value(QStringLiteral("SELECT count(*) FROM history")).toInt();
    store.cloudStorage()->clearDirtyNotes();

    note->setContent(QStringLiteral("<p>version two, %1</p>").arg(QString(4096, QLatin1Char('x'))));
    bool saved = true;
    {
        // The new archive cannot be written: the temporary file may not grow.
        SaveFixture::FileSizeLimit limit(64);
        // A zip with the single entry index.htm takes at least 116 bytes before any data: 30 and 9
        // for the local header and name, 46 and 9 in the directory, 22 for the end record. A limit
        // of 64 therefore cannot be met, however well the body compresses.
        QVERIFY(limit.ok());
        saved = store.saveNote(uid, note, true);
    }
    QVERIFY(!saved);
    // The row is still at version 2, from the save of version one.
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash, modifytime FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history")).toInt(), historyBefore);
    QCOMPARE(fileBytes(archive), archiveBefore);
    QCOMPARE(note->getMd5sum(), md5Before);
    // A note whose save failed must not be marked for synchronising, as there is no new version to
    // send.
    QVERIFY(store.cloudStorage()->dirtyNoteList().isEmpty());
    QCOMPARE(QDir(m_open->root() + QStringLiteral("/notes")).entryList(QDir::Files),
             QStringList() << uid + QStringLiteral(".znf"));

    // The edit is still pending and reaches the archive with the next save.
    QVERIFY(store.contentPool().isEdited(uid));
    QVERIFY(store.saveNote(uid, note, true));
    QVERIFY(bodyOf(archive).startsWith(QLatin1String("<p>version two")));
    // The insert gave version 1, the first save 2 and the failed one nothing, so the retry arrives
    // at 3.
    QCOMPARE(db.value(QStringLiteral("SELECT ver FROM note WHERE uid='%1'").arg(uid)).toInt(), 3);
}

// Only the archive write fails while the database works: the row keeps
// its ver and hash, no journal row is added, the edit stays pending.
void TestZNoteSave::saveArchiveOnlyFailure_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a folder where the archive belongs") << "folder";
    QTest::newRow("the rebuilt image does not read back") << "scrambled";
    QTest::newRow("the rebuilt image holds another body") << "other body";
}

void TestZNoteSave::saveArchiveOnlyFailure()
{
    QFETCH(QString, how);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    note->setContent(QStringLiteral("<p>version one</p>"));
    QVERIFY(note->saveNote());
    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash, modifytime FROM note WHERE uid='%1'").arg(uid));
    const int historyBefore = db.value(QStringLiteral("SELECT count(*) FROM history")).toInt();
    const QString md5Before = note->getMd5sum();
    const QByteArray archiveBefore = fileBytes(archive);

    // The edit is made after all snapshots, so every comparison below measures the failed save
    // alone.
    note->setContent(QStringLiteral("<p>version two</p>"));
    bool saved = true;
    if (how == QLatin1String("folder")) {
        // This removes the old archive itself, which is why the bytes of the archive are compared
        // in the other branch only.
        QVERIFY(blockArchive(archive));
        saved = store.saveNote(uid, note, true);
    } else {
        // The tamper function is set on the class and not on one store, so it is taken away right
        // after the single save; left in place it would spoil archives in later tests. It changes
        // the rebuilt image before the store reads it back.
        ZNoteStore::setArchiveImageTamper(how == QLatin1String("scrambled") ? scramble : otherBody);
        saved = store.saveNote(uid, note, true);
        ZNoteStore::setArchiveImageTamper(nullptr);
        // The faulty image must be caught before it takes the place of the old archive, not after.
        QCOMPARE(fileBytes(archive), archiveBefore);
    }
    QVERIFY(!saved);
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash, modifytime FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history")).toInt(), historyBefore);
    QCOMPARE(note->getMd5sum(), md5Before);
    QVERIFY(store.contentPool().isEdited(uid));
}

void TestZNoteSave::unreadableArchiveNeverTakenForEmpty_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("kind");
    // Every write that reads the archive first: a body saved, a picture or
    // attachment added (through the note's location), and both into a
    // single-note file opened outside a store.
    const QStringList roads{"save", "entry", "single save", "single entry"};
    // What root, too, cannot read: a pipe, a folder, a link that leads
    // round in a loop or to nothing.
    const QStringList kinds{"pipe", "folder", "link loop", "link to nothing"};
    // Four roads times four kinds make 16 rows, named like "save, pipe".
    for (const QString& road : roads) {
        for (const QString& kind : kinds)
            QTest::newRow(qPrintable(road + QStringLiteral(", ") + kind)) << road << kind;
    }
}

// An archive that is there but cannot be read is never taken for an empty
// one: no write puts an archive holding only the new entry in its place,
// and the edit stays pending.
void TestZNoteSave::unreadableArchiveNeverTakenForEmpty()
{
    QFETCH(QString, road);
    QFETCH(QString, kind);
    ZNoteStore& store = m_open->store;
    // Both roads into a single-note file begin with this word, and the flag picks the file they
    // work on.
    const bool single = road.startsWith(QLatin1String("single"));
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    note->setContent(QStringLiteral("<p>version one</p>"));
    QVERIFY(note->saveNote());
    // The single file lies in the store's root and not in its notes folder, so it belongs to no
    // row.
    const QString archive = single ? m_open->root() + QStringLiteral("/opened.znf") : m_open->archive(uid);
    if (single)
        QVERIFY(ZZipEngine::updateContentToArchive(archive, "<p>version one</p>", QStringLiteral("index.htm")));

    // The archive's place taken by what cannot be read.
    const QByteArray name = QFile::encodeName(archive);
    QVERIFY(QFile::remove(archive));
    // A pipe blocks a reader until somebody writes, so a store that opened it without looking at
    // its type would hang here. A link to nothing is the case where QFile::exists() answers false
    // although the place is taken.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(archive));
    else if (kind == QLatin1String("link loop"))
        QCOMPARE(::symlink(name.constData(), name.constData()), 0);
    else
        QCOMPARE(::symlink(QFile::encodeName(archive + QStringLiteral(".gone")).constData(), name.constData()), 0);
    // lstat() looks at the link itself. stat() would follow it and fail for both kinds of link.
    struct stat before;
    QCOMPARE(::lstat(name.constData(), &before), 0);
    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash FROM note WHERE uid='%1'").arg(uid));

    bool written = true;
    if (road == QLatin1String("save")) {
        note->setContent(QStringLiteral("<p>version two</p>"));
        written = store.saveNote(uid, note, true);
        // Checked only here, as the other roads put nothing into the store's pool.
        QVERIFY(store.contentPool().isEdited(uid));
    } else if (road == QLatin1String("entry")) {
        // Adding an entry means rebuilding the archive from its old content. If the unreadable one
        // counted as empty, the result would hold the picture and no body.
        written = store.addNoteArchiveEntry(uid, QStringLiteral("pic.png"), QByteArray("\x89PNG", 4));
    } else if (road == QLatin1String("single save")) {
        written = ZZipEngine::updateContentToArchive(archive, "<p>version two</p>", QStringLiteral("index.htm"));
    } else {
        // This call takes a location as a file URL with a closing slash, the form in which a page
        // refers to its pictures, not a plain path.
        written = ZZipEngine::appendContentToZNF(QUrl::fromLocalFile(archive).toString() + QLatin1Char('/'),
                                                 QByteArray("\x89PNG", 4), QStringLiteral("pic.png"));
    }
    QVERIFY(!written);
    struct stat after;
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // The same inode means that nothing was renamed over the place. A freed inode number can be
    // used again, so the kind of file is compared as well.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    // Nothing new was left beside it either.
    QStringList beside = QDir(QFileInfo(archive).path())
                             .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // The filter keeps each name that contains the archive's name, so temporary files and copies
    // set aside would show up, while the store's other files in the root do not disturb the list.
    beside = beside.filter(QFileInfo(archive).fileName());
    QCOMPARE(beside, QStringList{QFileInfo(archive).fileName()});
}

// The edit reaches a new archive; the damaged one stays beside it.
void TestZNoteSave::saveIntoDamagedArchive()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    note->setContent(QStringLiteral("<p>version one</p>"));
    QVERIFY(note->saveNote());
    QByteArray damaged = fileBytes(archive);
    // An end record without a comment has 22 bytes, so 14 remain: its signature can still be
    // found, but the fields behind it are incomplete.
    damaged.chop(8); // the end of the directory is lost
    {
        QFile file(archive);
        // Overwrites the archive behind the store's back. The scope closes the file, so all bytes
        // are in place before the save reads it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(damaged), qint64(damaged.size()));
    }

    note->setContent(QStringLiteral("<p>version two</p>"));
    QVERIFY(store.saveNote(uid, note, true));
    QCOMPARE(bodyOf(archive), QStringLiteral("<p>version two</p>"));
    // Although the old archive was unusable, the save counts as complete and the edit is no longer
    // pending.
    QVERIFY(!store.contentPool().isEdited(uid));
    const QStringList aside = QDir(m_open->root() + QStringLiteral("/notes"))
                                  .entryList({uid + QStringLiteral(".znf.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The file set aside must be the damaged one byte for byte, so that whatever it still holds
    // can be recovered later.
    QCOMPARE(fileBytes(m_open->root() + QStringLiteral("/notes/") + aside.first()), damaged);
}

// A damaged end record (the rest of the archive sound): the saved archive
// keeps both pictures, read through the local headers, and the damaged file
// stays beside it.
void TestZNoteSave::saveIntoDamagedArchiveKeepsPictures_data()
{
    // The byte position inside the zip end record: 10 is the total number of entries, 12 the size
    // of the directory, 16 its offset. A negative value means that bytes are cut from the end
    // instead.
    QTest::addColumn<int>("field");
    // Added to the field, or the number of bytes to cut when field is negative.
    QTest::addColumn<int>("delta");
    QTest::newRow("entry count one too high") << 10 << 1;
    QTest::newRow("directory size off") << 12 << 3;
    QTest::newRow("directory offset off") << 16 << -5;
    QTest::newRow("end record cut short") << -1 << 6;
}

void TestZNoteSave::saveIntoDamagedArchiveKeepsPictures()
{
    QFETCH(int, field);
    QFETCH(int, delta);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    // Filled by a formula and not at random, so a failing run can be repeated exactly. The largest
    // product, 6999 * 104729, is about 733 million and fits an int.
    QByteArray first(5000, '\0');
    QByteArray second(7000, '\0');
    for (int i = 0; i < first.size(); ++i)
        first[i] = char((i * 7919) >> 3);
    for (int i = 0; i < second.size(); ++i)
        second[i] = char((i * 104729) >> 5);
    QVERIFY(ZZipEngine::appendContentToArchive(archive, first, QStringLiteral("first.png")));
    QVERIFY(ZZipEngine::appendContentToArchive(archive, second, QStringLiteral("second.png")));
    QByteArray damaged = fileBytes(archive);
    // Searched from the back, because the end record comes last and the same four bytes could also
    // occur in the data of an entry.
    const int end = damaged.lastIndexOf(QByteArray("PK\x05\x06", 4));
    QVERIFY(end > 0);
    if (field < 0) {
        damaged.chop(delta);
    } else {
        // The entry count is a field of two bytes, directory size and offset have four.
        const int size = field == 10 ? 2 : 4;
        quint32 value = 0;
        // Zip numbers are stored with the lowest byte first, so reading starts at the highest.
        // Bytes 03 00 give 3; a delta of 1 makes it 4, and the loop below writes 04 00.
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | uchar(damaged.at(end + field + i));
        // Added as a signed 64 bit number, so that a negative delta such as -5 lowers the offset.
        value = quint32(qint64(value) + delta);
        for (int i = 0; i < size; ++i)
            damaged[end + field + i] = char((value >> (8 * i)) & 0xff);
    }
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(damaged), qint64(damaged.size()));
    }
    // Makes sure that the archive really counts as damaged, or the test would prove nothing about
    // the repair. It is closed before the store rewrites the file.
    kavlo::Archive check(archive, kavlo::Archive::ZIP);
    QVERIFY(!check.verify());
    check.close();

    note->setContent(QStringLiteral("<p>after the damage</p>"));
    QVERIFY(store.saveNote(uid, note, true));
    QCOMPARE(bodyOf(archive), QStringLiteral("<p>after the damage</p>"));
    // A path below the archive file names an entry inside it, so this reads the picture out of the
    // rebuilt zip.
    QCOMPARE(fileBytes(archive + QStringLiteral("/first.png")), first);
    QCOMPARE(fileBytes(archive + QStringLiteral("/second.png")), second);
    kavlo::Archive saved(archive, kavlo::Archive::ZIP);
    // The new file must pass the very check that failed above, not merely yield its entries.
    QVERIFY(saved.verify());
    saved.close();
    const QStringList aside = QDir(m_open->root() + QStringLiteral("/notes"))
                                  .entryList({uid + QStringLiteral(".znf.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileBytes(m_open->root() + QStringLiteral("/notes/") + aside.first()), damaged);
    Db db(m_open->file());
    // The hash has to follow the rebuilt archive. A row still naming the old bytes would disagree
    // with the file.
    QCOMPARE(db.value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString(),
             md5(fileBytes(archive)));
}

// saveNote() on a note without a row has to act like an insert, with the signal and the root
// category that belong to one.
void TestZNoteSave::saveUnknownUidInserts()
{
    ZNoteStore& store = m_open->store;
    QSignalSpy added(&store, &ZNoteStore::noteAdded);

    ZNote* fresh = m_open->newNote(1);
    QVERIFY(store.saveNote(QString(), fresh, true));
    QCOMPARE(added.count(), 1);
    QCOMPARE(bodyOf(m_open->archive(fresh->getUid())), ZNote::emptyNotePage());

    // A note that brings its own uid and an edited body: the body is not lost.
    ZNote* brought = m_open->newNote(1);
    // In insert() a note that brings its own uid gets no archive. Here the edited body must force
    // one, or the text would be accepted and then be nowhere.
    brought->setUid(ZUid::create());
    brought->setContent(QStringLiteral("<p>brought along</p>"));
    QVERIFY(store.saveNote(brought->getUid(), brought, true));
    QCOMPARE(added.count(), 2);
    QCOMPARE(bodyOf(m_open->archive(brought->getUid())), QStringLiteral("<p>brought along</p>"));
    Db db(m_open->file());
    QCOMPARE(db.value(QStringLiteral("SELECT categoryId FROM note WHERE uid='%1'").arg(brought->getUid())).toString(),
             store.getRootCategory()->getUid());
}

void TestZNoteSave::copy_data()
{
    QTest::addColumn<bool>("sourceArchive");
    QTest::addColumn<bool>("sourcePooled");
    QTest::addColumn<bool>("sourceEdited");
    // Says whether the copy starts with an unsaved edit. If so, its first save writes an archive
    // and raises its version from 1 to 2.
    QTest::addColumn<bool>("copyWritesOnSave");

    QTest::newRow("saved source") << true << true << false << false;
    QTest::newRow("source with an unsaved edit") << true << true << true << true;
    // The body is neither in an archive nor in the pool, so there is nothing to copy and the copy
    // must not be given an invented page.
    QTest::newRow("source without archive") << false << false << false << false;
    // The body lives on only in the pool: the copy takes it as unsaved.
    QTest::newRow("archive gone, body pooled") << false << true << false << true;
}

void TestZNoteSave::copy()
{
    QFETCH(bool, sourceArchive);
    QFETCH(bool, sourcePooled);
    QFETCH(bool, sourceEdited);
    QFETCH(bool, copyWritesOnSave);

    ZNoteStore& store = m_open->store;
    ZNote* source = m_open->inserted(1, QStringLiteral("source"));
    QVERIFY(source);
    source->setDigest(QStringLiteral("source digest"));
    source->setStyle(QStringLiteral("color"), QStringLiteral("blue"));
    source->setContent(QStringLiteral("<p>saved</p>"));
    QVERIFY(source->saveNote());
    const QString sourceArchivePath = m_open->archive(source->getUid());
    if (!sourceArchive)
        QVERIFY(QFile::remove(sourceArchivePath));
    // Must come after saveNote(), which leaves the body in the pool, and before the edit below,
    // which puts a body there again.
    if (!sourcePooled)
        store.removeContentFromCachePool(source->getUid());
    if (sourceEdited)
        source->setContent(QStringLiteral("<p>unsaved</p>"));

    QSignalSpy added(&store, &ZNoteStore::noteAdded);
    QVERIFY(store.copyNote(source));
    // Copying is silent, unlike insertNote(), so callers learn of the new note only from the
    // result.
    QCOMPARE(added.count(), 0);

    Db db(m_open->file());
    // Works because the store holds just these two notes.
    const QString copyUid = db.value(QStringLiteral("SELECT uid FROM note WHERE uid != '%1'").arg(source->getUid())).toString();
    QCOMPARE(copyUid.size(), 34);
    ZNote* copy = store.loadNote(copyUid);
    QVERIFY(copy && copy != source);
    // The fields read: title source, type 1, empty digest, empty content, version 1. Title and
    // style are taken over, while the digest is not and the version starts anew.
    QCOMPARE(db.rows(QStringLiteral("SELECT title, contenttype, digest, content, ver FROM note WHERE uid='%1'").arg(copyUid)),
             QStringList() << QStringLiteral("source|1|||1"));
    QVERIFY(db.value(QStringLiteral("SELECT style FROM note WHERE uid='%1'").arg(copyUid)).toString().contains(QLatin1String("blue")));

    const QString copyArchive = m_open->archive(copyUid);
    QCOMPARE(QFile::exists(copyArchive), sourceArchive);
    if (sourceArchive) {
        // The copy's file repeats the source's archive, even when the source has an unsaved edit.
        // That edit travels separately, as a pending body of the copy.
        QCOMPARE(fileBytes(copyArchive), fileBytes(sourceArchivePath));
        QCOMPARE(copy->getContent(), sourceEdited ? QStringLiteral("<p>unsaved</p>") : QStringLiteral("<p>saved</p>"));
    }
    QVERIFY(store.cloudStorage()->dirtyNoteList().contains(copyUid));
    QCOMPARE(store.contentPool().isEdited(copyUid), copyWritesOnSave);

    // The source is untouched, and a copy that only repeats its archive has
    // nothing to write.
    QCOMPARE(source->getName(), QStringLiteral("source"));
    // The source went to version 1 at the insert and to 2 at its save; copying must add nothing to
    // that.
    QCOMPARE(db.value(QStringLiteral("SELECT ver FROM note WHERE uid='%1'").arg(source->getUid())).toInt(), 2);
    QVERIFY(store.saveNote(copyUid, copy, true));
    QCOMPARE(store.contentPool().isEdited(copyUid), false);
    // A copy that equals its archive stays at 1, even though saveNote() is asked to save the
    // content.
    QCOMPARE(db.value(QStringLiteral("SELECT ver FROM note WHERE uid='%1'").arg(copyUid)).toInt(),
             copyWritesOnSave ? 2 : 1);
    // When the source's archive was gone but its body was pooled, this first save is what creates
    // the copy's file.
    QCOMPARE(QFile::exists(copyArchive), sourceArchive || copyWritesOnSave);
    if (copyWritesOnSave)
        QCOMPARE(bodyOf(copyArchive), sourceEdited ? QStringLiteral("<p>unsaved</p>") : QStringLiteral("<p>saved</p>"));
}

void TestZNoteSave::replace()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    note->setContent(QStringLiteral("<p>current</p>"));
    QVERIFY(note->saveNote());

    // The counter in the name keeps the files of different tests apart, as they share one
    // temporary folder.
    const QString older = m_dir.path() + QStringLiteral("/older%1.znf").arg(m_counter);
    // The preview is the text of the older body, not its HTML source.
    const QString olderBody = QStringLiteral("<html><head><style>p{}</style></head><body><p>%1</p></body></html>")
                                  .arg(QString(600, QLatin1Char('o')));
    // The body has 600 letters and the digest keeps 500. The rule in the style element must not
    // appear in it, which shows that markup is dropped before the text is cut.
    const QString olderDigest(500, QLatin1Char('o'));
    QVERIFY(ZZipEngine::appendContentToArchive(older, olderBody.toUtf8(), QStringLiteral("index.htm")));
    store.cloudStorage()->clearDirtyNotes();

    QVERIFY(store.replaceNoteWith(note, older));

    const QString archive = m_open->archive(uid);
    // The older file is taken over byte for byte and not packed again, so its hash can be compared
    // with that of the source.
    QCOMPARE(fileBytes(archive), fileBytes(older));
    QCOMPARE(note->getContent(), olderBody);
    QCOMPARE(note->getDigest(), olderDigest);
    QCOMPARE(note->getMd5sum(), md5(fileBytes(archive)));
    QCOMPARE(store.cloudStorage()->dirtyNoteList(), QStringList() << uid);
    Db db(m_open->file());
    // Insert, save and replacement make version 3: going back to an older body still counts as a
    // new version.
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash, digest FROM note WHERE uid='%1'").arg(uid)),
             QStringList() << QStringLiteral("3|%1|%2").arg(md5(fileBytes(archive)), olderDigest));
    // The body now matches the archive: the next save writes nothing.
    QVERIFY(note->saveNote());
    QCOMPARE(db.value(QStringLiteral("SELECT ver FROM note WHERE uid='%1'").arg(uid)).toInt(), 3);
}

void TestZNoteSave::replaceFailureKeepsOldArchive_data()
{
    QTest::addColumn<bool>("missingSource");
    QTest::newRow("source missing") << true;
    QTest::newRow("copy cut short") << false;
}

void TestZNoteSave::replaceFailureKeepsOldArchive()
{
    QFETCH(bool, missingSource);

    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    note->setContent(QStringLiteral("<p>current</p>"));
    QVERIFY(note->saveNote());
    const QString archive = m_open->archive(uid);
    const QByteArray archiveBefore = fileBytes(archive);

    QString source = m_dir.path() + QStringLiteral("/replacement%1.znf").arg(m_counter);
    if (!missingSource) {
        QByteArray big;
        // 2000 ids of 38 characters are 76000 bytes. Each holds 122 random bits, so even a perfect
        // compression leaves about 30 KB, far above the limit of 1024 set below.
        for (int i = 0; i < 2000; ++i)
            big += QUuid::createUuid().toByteArray();
        QVERIFY(ZZipEngine::appendContentToArchive(source, big, QStringLiteral("index.htm")));
    }
    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash, digest FROM note WHERE uid='%1'").arg(uid));
    store.cloudStorage()->clearDirtyNotes();

    StoreWatch::LogCapture log;
    bool replaced = true;
    if (missingSource) {
        replaced = store.replaceNoteWith(note, source);
    } else {
        // Set only now, so that building the source and saving the note are not affected. It ends
        // with the scope, before the checks.
        SaveFixture::FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        replaced = store.replaceNoteWith(note, source);
    }
    QVERIFY(!replaced);
    // Both ways to fail must report the copy. This keeps the test from passing because the
    // replacement was refused for some other reason.
    QVERIFY(log.contains(QStringLiteral("copy failed:")));
    QCOMPARE(fileBytes(archive), archiveBefore);
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash, digest FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    QCOMPARE(note->getContent(), QStringLiteral("<p>current</p>"));
    QVERIFY(store.cloudStorage()->dirtyNoteList().isEmpty());
    // The partly written copy must be gone as well, not only kept out of the archive's place.
    QCOMPARE(QDir(m_open->root() + QStringLiteral("/notes")).entryList(QDir::Files),
             QStringList() << uid + QStringLiteral(".znf"));
}

// A damaged archive opens with what can still be read of it: the body and
// pictures that its local headers hold whole. A body that cannot be read
// shows a page that says so, and that page is never saved over the archive.
void TestZNoteSave::openDamagedArchive_data()
{
    QTest::addColumn<QString>("damage");
    // Decides between two promises: the text comes back and can be edited further, or a notice is
    // shown and the archive stays frozen as it is.
    QTest::addColumn<bool>("readable");
    QTest::newRow("end record missing") << "noend" << true;
    QTest::newRow("directory cut short") << "cutdir" << true;
    QTest::newRow("entry count one too high") << "count" << true;
    QTest::newRow("directory offset off") << "offset" << true;
    // A flipped bit in the directory's copy of the body's name.
    QTest::newRow("body name in directory, i -> h") << "name 0 0" << true;
    QTest::newRow("body name in directory, n -> o") << "name 1 0" << true;
    QTest::newRow("body name in directory, . -> /") << "name 5 1" << true;
    // The second word is the position in the name and the third the bit: position 8 is m, 0x6d,
    // and flipping bit 5 gives 0x4d, M.
    QTest::newRow("body name in directory, m -> M") << "name 8 5" << true;
    QTest::newRow("body data damaged") << "crc" << false;
    QTest::newRow("garbage") << "garbage" << false;
    QTest::newRow("empty file") << "empty" << false;
}

void TestZNoteSave::openDamagedArchive()
{
    QFETCH(QString, damage);
    QFETCH(bool, readable);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    QString body = QStringLiteral("<html><body><p>");
    // Varied numbers keep the compressed body long enough that the byte damaged in the crc case
    // lies within it.
    for (int i = 0; i < 300; ++i)
        body += QString::number((i * 7919) % 10007) + QLatin1Char(' ');
    body += QStringLiteral("</p></body></html>");
    note->setContent(body);
    QVERIFY(note->saveNote());
    QByteArray picture(6000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((i * 104729) >> 5);
    // Adds a second entry, so the test can show that pictures survive as well as the body.
    QVERIFY(ZZipEngine::appendContentToArchive(archive, picture, QStringLiteral("picture.png")));

    QByteArray image = fileBytes(archive);
    const int end = image.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The first directory record is the one for the body, which was written before the picture;
    // the name cases check this before they flip a bit.
    const int directory = image.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(end > 0 && directory > 0);
    // Changes a number stored lowest byte first. The sum wraps in 32 bits, so a delta of -5
    // becomes 4294967291 and the result is still the old value less 5; for a field of two bytes
    // only the low half is written back.
    const auto add = [&](int at, int size, int delta) {
        quint32 value = 0;
        for (int b = 0; b < size; ++b)
            value |= quint32(uchar(image.at(at + b))) << (8 * b);
        value += quint32(delta);
        for (int b = 0; b < size; ++b)
            image[at + b] = char((value >> (8 * b)) & 0xff);
    };
    if (damage == QLatin1String("noend")) {
        // Only the end record goes. The directory is still complete, but nothing points to it any
        // more.
        image.truncate(end);
    } else if (damage == QLatin1String("cutdir")) {
        // Leaves 20 of the 46 fixed bytes of the first directory record, so not even one entry can
        // be read from it.
        image.truncate(directory + 20);
    } else if (damage == QLatin1String("count")) {
        add(end + 10, 2, 1);
    } else if (damage == QLatin1String("offset")) {
        add(end + 16, 4, -5);
    } else if (damage == QLatin1String("crc")) {
        // The first occurrence of the name is in the local header, since the entries come before
        // the directory. The data follows, and 40 bytes on is inside the compressed body; XOR with
        // a value other than 0 is sure to change the byte.
        const int data = image.indexOf("index.htm") + 9;
        image[data + 40] = char(image.at(data + 40) ^ 0x55);
    } else if (damage.startsWith(QLatin1String("name "))) {
        // Confirms that the name starts 46 bytes into the record, so that the flipped bit hits the
        // name and not some other field.
        QCOMPARE(image.mid(directory + 46, 9), QByteArray("index.htm"));
        const int at = directory + 46 + damage.section(QLatin1Char(' '), 1, 1).toInt();
        image[at] = char(image.at(at) ^ (1 << damage.section(QLatin1Char(' '), 2, 2).toInt()));
    } else if (damage == QLatin1String("garbage")) {
        // Keeps the size of the file, so the content alone has to give it away.
        image = QByteArray(image.size(), '\x5a');
    } else {
        image.clear();
    }
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(image), qint64(image.size()));
    }
    // Without this the pool would still answer with the text saved above, and the file on disk
    // would never be read.
    store.removeContentFromCachePool(uid);

    if (readable) {
        QCOMPARE(note->getContent(true), body);
        // A salvaged body is not marked as unreadable. That mark would block the save that
        // follows.
        QVERIFY(!store.isBodyUnreadable(uid));
        QCOMPARE(fileBytes(archive + QStringLiteral("/picture.png")), picture);
        // The next edit goes into a sound archive with the picture in it.
        note->setContent(body + QStringLiteral("<p>more</p>"));
        QVERIFY(store.saveNote(uid, note, true));
        kavlo::Archive saved(archive, kavlo::Archive::ZIP);
        QVERIFY(saved.verify());
        saved.close();
        QCOMPARE(bodyOf(archive), body + QStringLiteral("<p>more</p>"));
        QCOMPARE(fileBytes(archive + QStringLiteral("/picture.png")), picture);
        return;
    }
    QCOMPARE(note->getContent(true), ZNote::unreadableNotePage());
    // Together with the page shown, the store remembers that this is not the note's text; the
    // refused save below depends on it.
    QVERIFY(store.isBodyUnreadable(uid));
    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash FROM note WHERE uid='%1'").arg(uid));
    // Plays a user who types into the notice. The text differs from the notice itself, so
    // comparing with that page alone would not be enough to refuse it.
    note->setContent(ZNote::unreadableNotePage() + QStringLiteral("<p>typed</p>"));
    QVERIFY(!store.saveNote(uid, note, true));
    QCOMPARE(fileBytes(archive), image);
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    // No copy is set aside here, unlike in the cases where a damaged archive is replaced by a
    // rebuilt one: nothing was written at all.
    QCOMPARE(QDir(m_open->root() + QStringLiteral("/notes")).entryList(QDir::Files),
             QStringList() << uid + QStringLiteral(".znf"));
}

// Every single flipped bit of the central directory and its end record (its
// copy of the body's name above all, which leaves the body unnamed): the
// body's local header still holds it whole, so the note opens with its
// text, never as an empty page nor as an unreadable one.
void TestZNoteSave::directoryBitFlipsOpenText()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    const QString body = QStringLiteral("<html><body><p>the text to keep</p></body></html>");
    note->setContent(body);
    QVERIFY(note->saveNote());
    // Gives the directory a second record, so that flips in the record of another entry are
    // covered too.
    QVERIFY(ZZipEngine::appendContentToArchive(archive, QByteArray(500, 'p'), QStringLiteral("picture.png")));
    const QByteArray whole = fileBytes(archive);
    const int directory = whole.indexOf(QByteArray("PK\x01\x02", 4));
    QCOMPARE(whole.mid(directory + 46, 9), QByteArray("index.htm"));

    // Failures are counted and logged instead of ending the test at the first one, so a single run
    // lists each flip that goes wrong.
    int wrong = 0;
    // Runs from the first directory record to the end of the file. With records of at least 46 + 9
    // and 46 + 11 bytes and an end record of 22 that is no less than 134 bytes, or 1072 images.
    for (int i = 0; directory + i < whole.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            // Starts from the undamaged bytes each time, so that every image has exactly one wrong
            // bit.
            QByteArray image = whole;
            image[directory + i] = char(image.at(directory + i) ^ (1 << bit));
            {
                QFile file(archive);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(file.write(image), qint64(image.size()));
            }
            // Needed in each round, or the text read in the round before would be served from
            // memory.
            store.removeContentFromCachePool(uid);
            if (note->getContent(true) != body || store.isBodyUnreadable(uid)) {
                ++wrong;
                qWarning() << "directory byte" << i << "bit" << bit << "does not open the text";
            }
        }
    }
    QCOMPARE(wrong, 0);
}

namespace {

// Sets a stated uncompressed size of the body entry in both the local
// header and the directory record of a zip image.
void stateBodySize(QByteArray& image, quint32 size)
{
    // Takes the first match of each signature, so the body must be the first entry of the image.
    const int local = image.indexOf(QByteArray("PK\x03\x04", 4));
    const int directory = image.indexOf(QByteArray("PK\x01\x02", 4));
    // The uncompressed size stands at offset 22 of the local header and 24 of the directory
    // record. Both are set alike, so the lie cannot be found by comparing the two.
    qToLittleEndian<quint32>(size, image.data() + local + 22);
    qToLittleEndian<quint32>(size, image.data() + directory + 24);
}

} // namespace

// A body larger than an entry read into memory may be opens as a page that
// says so, whether its archive states its size or lies about it; that page
// is never saved over the archive. With the usual bound, an archive stating
// a 1 GiB body is refused from its stated size, before anything inflates.
void TestZNoteSave::openTooLargePage_data()
{
    // The value 0 stands for the usual bound; other values are a number of bytes.
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("pageBytes");
    QTest::addColumn<qint64>("stated"); // -1: the true size
    QTest::addColumn<bool>("tooLarge"); // else the page for a damaged body
    // The page has 1 MiB and the bound is 64 KiB, so its truthful size alone is reason enough to
    // refuse it.
    QTest::newRow("page over a lowered bound") << qint64(64 * 1024) << 1024 * 1024 << qint64(-1) << true;
    // Inflated no further than its stated size, it fails its check.
    QTest::newRow("page stated small, inflating past the bound") << qint64(64 * 1024) << 1024 * 1024
                                                                 << qint64(1000) << false;
    // 1 shifted by 30 is 1073741824, which still fits the 32 bit size field of the zip. The real
    // data is just 1 MiB.
    QTest::newRow("1 GiB stated, usual bound") << qint64(0) << 1024 * 1024 << (qint64(1) << 30) << true;
}

void TestZNoteSave::openTooLargePage()
{
    QFETCH(qint64, bound);
    QFETCH(int, pageBytes);
    QFETCH(qint64, stated);
    QFETCH(bool, tooLarge);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);

    QByteArray image;
    // A single repeated letter compresses to a small fraction of its size, so the size of the file
    // gives no hint of what it inflates to.
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray(pageBytes, 'a'), QStringLiteral("index.htm")));
    if (stated >= 0)
        stateBodySize(image, quint32(stated));
    {
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(image), qint64(image.size()));
    }
    store.removeContentFromCachePool(uid);
    // Set after the image is built and in force until the end of the test, so the save attempt
    // below runs under it as well.
    EntryBound limit(bound);

    const QString page = tooLarge ? ZNote::tooLargeNotePage() : ZNote::unreadableNotePage();
    QCOMPARE(note->getContent(true), page);
    QVERIFY(ZNote::tooLargeNotePage().contains(QStringLiteral("too large to show")));
    QVERIFY(store.isBodyUnreadable(uid));
    // The bound must also hold for a direct read of the entry through its path, not only for
    // loading the note.
    QFile entry(archive + QStringLiteral("/index.htm"));
    QVERIFY(!entry.open(QIODevice::ReadOnly));

    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash FROM note WHERE uid='%1'").arg(uid));
    note->setContent(page + QStringLiteral("<p>typed</p>"));
    QVERIFY(!store.saveNote(uid, note, true));
    // A body too large to show may still be whole, so the archive must keep each byte of it.
    QCOMPARE(fileBytes(archive), image);
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash FROM note WHERE uid='%1'").arg(uid)), rowBefore);
}

// An older version whose body is over the bound never replaces the note.
void TestZNoteSave::replaceRefusesTooLargeVersion()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    note->setContent(QStringLiteral("<p>current</p>"));
    QVERIFY(note->saveNote());
    const QString archive = m_open->archive(uid);
    const QByteArray archiveBefore = fileBytes(archive);

    const QString atBound = m_dir.path() + QStringLiteral("/bound%1.znf").arg(m_counter);
    const QString older = m_dir.path() + QStringLiteral("/large%1.znf").arg(m_counter);
    // This body is exactly 65536 bytes and the next one 65537. The pair pins down that the bound
    // itself is still allowed.
    QVERIFY(ZZipEngine::appendContentToArchive(atBound, QByteArray(64 * 1024, 'b'), QStringLiteral("index.htm")));
    QVERIFY(ZZipEngine::appendContentToArchive(older, QByteArray(64 * 1024 + 1, 'b'), QStringLiteral("index.htm")));
    // Lowered after both archives exist, so that the writing of them is not what gets refused.
    EntryBound limit(64 * 1024);
    QVERIFY(ZNoteStore::isWholeNoteArchive(atBound));
    QVERIFY(!ZNoteStore::isNoteArchiveTooLarge(atBound));
    QVERIFY(ZNoteStore::isNoteArchiveTooLarge(older));
    // Too large also counts as not whole, so asking isWholeNoteArchive() alone is enough to turn
    // such a version away.
    QVERIFY(!ZNoteStore::isWholeNoteArchive(older));

    QVERIFY(!store.replaceNoteWith(note, older));
    QCOMPARE(fileBytes(archive), archiveBefore);
    QCOMPARE(note->getContent(true), QStringLiteral("<p>current</p>"));
}

// An older version that is not a whole archive with a body never replaces
// the note: nothing of the note, its row or its folder changes.
void TestZNoteSave::replaceRefusesDamagedVersion_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty file") << "empty";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("garbage") << "garbage";
    // This one is a sound zip. It is refused because a note without a body entry would have no
    // text.
    QTest::newRow("no index.htm") << "nobody";
    // Stricter than opening: openDamagedArchive() still gets the text out of a note's own archive
    // in this state, but a replacement has to be whole.
    QTest::newRow("end record missing") << "noend";
    QTest::newRow("body entry damaged") << "crc";
}

void TestZNoteSave::replaceRefusesDamagedVersion()
{
    QFETCH(QString, damage);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    note->setDigest(QStringLiteral("the digest before"));
    note->setContent(QStringLiteral("<p>current</p>"));
    QVERIFY(note->saveNote());
    const QString archive = m_open->archive(uid);
    const QByteArray archiveBefore = fileBytes(archive);

    const QString older = m_dir.path() + QStringLiteral("/damaged%1.znf").arg(m_counter);
    QByteArray body = "<html><body><p>";
    for (int i = 0; i < 400; ++i)
        body += QByteArray::number((i * 7919) % 10007) + ' ';
    body += "</p></body></html>";
    // In the case without a body the same text goes in under another name, so the missing
    // index.htm is the only difference.
    QVERIFY(ZZipEngine::appendContentToArchive(older, body, damage == QLatin1String("nobody")
                                                               ? QStringLiteral("picture.png")
                                                               : QStringLiteral("index.htm")));
    // The case without index.htm matches none of the branches below and is written back as it is.
    QByteArray image = fileBytes(older);
    if (damage == QLatin1String("empty")) {
        image.clear();
    } else if (damage == QLatin1String("truncated")) {
        image = image.left(image.size() / 2);
    } else if (damage == QLatin1String("garbage")) {
        image = QByteArray(image.size(), '\x5a');
    } else if (damage == QLatin1String("noend")) {
        const int end = image.lastIndexOf(QByteArray("PK\x05\x06", 4));
        QVERIFY(end > 0);
        image.truncate(end);
    } else if (damage == QLatin1String("crc")) {
        const int data = image.indexOf("index.htm") + 9;
        image[data + 40] = char(image.at(data + 40) ^ 0x55);
    }
    {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(image), qint64(image.size()));
    }
    // Checks the predicate by itself first, so that a failure further down points at the
    // replacement and not at the judgement of the file.
    QVERIFY(!ZNoteStore::isWholeNoteArchive(older));

    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT ver, hash, digest FROM note WHERE uid='%1'").arg(uid));
    store.cloudStorage()->clearDirtyNotes();

    QVERIFY(!store.replaceNoteWith(note, older));
    QCOMPARE(fileBytes(archive), archiveBefore);
    QCOMPARE(db.rows(QStringLiteral("SELECT ver, hash, digest FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    QCOMPARE(note->getContent(), QStringLiteral("<p>current</p>"));
    // The digest of the object would be derived from the older body, so it must not be touched
    // before that version has been accepted.
    QCOMPARE(note->getDigest(), QStringLiteral("the digest before"));
    QVERIFY(store.cloudStorage()->dirtyNoteList().isEmpty());
    QCOMPARE(QDir(m_open->root() + QStringLiteral("/notes")).entryList(QDir::Files),
             QStringList() << uid + QStringLiteral(".znf"));
}

// A replacement that fails leaves the note's digest, MD5 sum and row as
// they were, besides its archive.
void TestZNoteSave::replaceFailureKeepsDigest_data()
{
    // The two faults strike at different halves of a replacement, the row and the file, and
    // neither may leave the other half changed.
    QTest::addColumn<QString>("how");
    QTest::newRow("the row update fails") << "trap";
    QTest::newRow("the archive cannot be put in place") << "folder";
}

void TestZNoteSave::replaceFailureKeepsDigest()
{
    QFETCH(QString, how);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    note->setDigest(QStringLiteral("the digest before"));
    note->setContent(QStringLiteral("<p>current</p>"));
    QVERIFY(note->saveNote());
    // This version is sound, so the failure can come only from the fault that is set up below.
    const QString older = m_dir.path() + QStringLiteral("/older%1.znf").arg(m_counter);
    QVERIFY(ZZipEngine::appendContentToArchive(older, QByteArray("<html><body>older</body></html>"),
                                               QStringLiteral("index.htm")));
    Db db(m_open->file());
    const QStringList rowBefore = db.rows(QStringLiteral("SELECT digest, hash, ver FROM note WHERE uid='%1'").arg(uid));
    const QString md5Before = note->getMd5sum();
    // The trigger aborts each update of the note table from inside SQLite, whatever connection it
    // comes from. It is made after the snapshot and after the last save that has to succeed.
    if (how == QLatin1String("trap"))
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER test_trap BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT,'injected'); END")));
    else
        QVERIFY(blockArchive(m_open->archive(uid)));

    QVERIFY(!store.replaceNoteWith(note, older));
    QCOMPARE(note->getDigest(), QStringLiteral("the digest before"));
    // The hash held by the object is checked apart from the row: rolling back the database does
    // not restore a member that was already set.
    QCOMPARE(note->getMd5sum(), md5Before);
    QCOMPARE(db.rows(QStringLiteral("SELECT digest, hash, ver FROM note WHERE uid='%1'").arg(uid)), rowBefore);
    // The archive is compared in this case only, because in the other the test itself has put a
    // folder in its place.
    if (how == QLatin1String("trap")) {
        QCOMPARE(bodyOf(m_open->archive(uid)), QStringLiteral("<p>current</p>"));
        // Taken away again so that updates work once more when cleanup() closes the store.
        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER test_trap")));
    }
}

// A note removed elsewhere (another copy's removal came in) while the
// history dialog still held it: an older version is not put back into it,
// and no archive is left that no row names.
void TestZNoteSave::replaceRefusesRemovedNote_data()
{
    QTest::addColumn<uint>("contentType");
    QTest::addColumn<bool>("archiveGone");
    // The cast is needed because the column holds uint and Qt Test does not convert between types.
    QTest::newRow("archive note, its archive removed with it") << uint(ZNOTE_TYPE_ZNF) << true;
    QTest::newRow("archive note, its archive still here") << uint(ZNOTE_TYPE_ZNF) << false;
    QTest::newRow("plain text note") << uint(ZNOTE_TYPE_TEXT) << false;
}

void TestZNoteSave::replaceRefusesRemovedNote()
{
    QFETCH(uint, contentType);
    QFETCH(bool, archiveGone);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(contentType);
    QVERIFY(note);
    const QString uid = note->getUid();
    // The lowest bits of the type decide the form of the body: HTML for an archive note, bare text
    // for one whose body lives in its row.
    note->setContent((contentType & ZNOTE_TYPE_ZNF) ? QStringLiteral("<p>current</p>") : QStringLiteral("current"));
    QVERIFY(note->saveNote());
    const QString older = m_dir.path() + QStringLiteral("/older%1.znf").arg(m_counter);
    QVERIFY(ZZipEngine::appendContentToArchive(older, QByteArray("<html><body><p>older</p></body></html>"),
                                               QStringLiteral("index.htm")));

    Db db(m_open->file());
    // Deleted with SQL, so the store is not told and still has the note object registered. It has
    // to look at the row itself to find out.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM note WHERE uid='%1'").arg(uid)));
    const QString archive = m_open->archive(uid);
    if (archiveGone)
        QVERIFY(QFile::remove(archive));
    // Read after the removal, so it describes the state that must last: either the old file or
    // none.
    const QByteArray archiveBefore = fileBytes(archive);
    store.cloudStorage()->clearDirtyNotes();

    StoreWatch::LogCapture log;
    QVERIFY(!store.replaceNoteWith(note, older));
    // Ties the refusal to its reason. The older version is a sound archive, so no complaint about
    // the file would be right.
    QVERIFY(log.contains(QStringLiteral("the note has no row")));
    // Where the archive went with the note, no new one may appear; where it is still there, the
    // refusal is no occasion to delete it.
    QCOMPARE(QFile::exists(archive), !archiveGone);
    QCOMPARE(fileBytes(archive), archiveBefore);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM note WHERE uid='%1'").arg(uid)).toInt(), 0);
    QVERIFY(store.cloudStorage()->dirtyNoteList().isEmpty());
}

// Runs with a QCoreApplication, so no display is needed. The class with Q_OBJECT is declared in
// this source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestZNoteSave)
#include "tst_znotesave.moc"
