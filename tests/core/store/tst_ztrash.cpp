/*
 * Trashes, restores and destroys notes through a store on a real database file, then checks three
 * places against each other: the rows read back with plain SQL, the objects the store hands out,
 * and the files on disk. Notes are made through the store, while categories, relations and
 * refusing triggers are written straight into the database by SQL. A deleted note's object goes by
 * a deferred delete, so tests that need it gone send those events themselves before they go on.
 * Several tests compare pointers, not only uids, because the store must keep handing out the same
 * object. The counts and lists expected here rely on a store that starts without other notes.
 */
#include "savefixture.h"
#include "storewatch.h"
#include "znotecategory.h"
#include "zstat.h"
#include "zuid.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>

using SaveFixture::OpenStore;
using StoreFixture::Db;

// Moving notes to the trash and back, destroying them with their rows,
// relations, files and statistics, and emptying the trash.
class TestZTrash : public SaveFixture::OpenStoreTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void trashRoundTrip();
    void deleteByUid();
    void deleteFailureKeepsObject();
    void restoreEdgeCases();
    void restoredNoteListedAfterTrashList();
    void restoreIntoGoneCategory_data();
    void restoreIntoGoneCategory();
    void moveOutOfGoneCategory();
    void destroy_data();
    void destroy();
    void destroyLegacyFolderFailure();
    void destroyRefusesPathUid_data();
    void destroyRefusesPathUid();
    void emptyTrash();
    void emptyTrashKeepsRefusedNote();
    void destroyedWhileHeld_data();
    void destroyedWhileHeld();

private:
    QString addCategory(int flag);
    ZNote* noteIn(const QString& categoryId, const QString& title);
};

void TestZTrash::initTestCase()
{
    setUpApp();
}

// Qt Test runs this before each test function and again before each data row, so the rows of a
// table share no notes, categories or statistics.
void TestZTrash::init()
{
    openStore();
}

void TestZTrash::cleanup()
{
    closeStore();
}

// Inserts the row by SQL, under the root category, and returns its uid; callers reach the object
// afterwards through loadCategory(). The flag is 0 for a category that owns notes and 1 for those
// that destroy() ties to notes by relation rows. The row starts with noteNum 0, so a later 1 or 2
// there comes from the store's own recount.
QString TestZTrash::addCategory(int flag)
{
    const QString uid = ZUid::create();
    Db db(m_open->file());
    db.exec(QStringLiteral("INSERT INTO category (uid, parentUid, name, flag, seq, noteNum) VALUES ('%1', '%2', 'c', %3, 1, 0)")
                .arg(uid, m_open->store.getRootCategory()->getUid())
                .arg(flag));
    return uid;
}

// Loads the category, then inserts a new note into it. QVERIFY cannot be used here, since on
// failure it does a plain return and this method returns a value; a failure comes back as nullptr
// and the caller has to check it.
ZNote* TestZTrash::noteIn(const QString& categoryId, const QString& title)
{
    ZNoteCategory* category = m_open->store.loadCategory(categoryId, true);
    if (!category)
        return nullptr;
    ZNote* note = m_open->newNote(1, title);
    // A refused insert leaves the note with this method, which deletes it before reporting the
    // failure.
    if (!m_open->store.insertNote(note, category)) {
        delete note;
        return nullptr;
    }
    return note;
}

void TestZTrash::trashRoundTrip()
{
    ZNoteStore& store = m_open->store;
    const QString categoryId = addCategory(0);
    ZNote* kept = noteIn(categoryId, QStringLiteral("kept"));
    ZNote* trashed = noteIn(categoryId, QStringLiteral("trashed"));
    QVERIFY(kept && trashed);
    const QString uid = trashed->getUid();
    // Content is set and saved so that the pool holds an entry for the uid; without it the later
    // check that the delete drops the entry would prove nothing.
    trashed->setContent(QStringLiteral("<p>body</p>"));
    QVERIFY(trashed->saveNote());
    QVERIFY(store.contentPool().contains(uid));
    // Made current so that the delete has a current note to clear.
    store.setCurrNote(trashed);

    Db db(m_open->file());
    // Read before the delete: trashing must leave the modification time as it was.
    const QString modified = db.value(QStringLiteral("SELECT modifytime FROM note WHERE uid='%1'").arg(uid)).toString();
    QSignalSpy deleted(&store, &ZNoteStore::noteDeleted);
    // A QPointer turns null when its object is destroyed, which the raw pointer could not show.
    QPointer<ZNote> watch(trashed);

    QVERIFY(store.deleteNote(trashed));

    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(1).toString(), uid);
    // rows() joins the columns with a bar, so a trashed note reads as 1, a bar and the old time.
    QCOMPARE(db.rows(QStringLiteral("SELECT noteflag, modifytime FROM note WHERE uid='%1'").arg(uid)),
             QStringList() << QStringLiteral("1|") + modified);
    QVERIFY(!store.contentPool().contains(uid));
    QCOMPARE(store.getCurrNote(), static_cast<ZNote*>(nullptr));
    QVERIFY(store.getTrashCategory());
    QCOMPARE(store.getTrashCategory()->getNoteNum(), 1);
    // The category was recounted, in memory and in its row.
    ZNoteCategory* category = store.loadCategory(categoryId, false);
    // Two notes went in and one was trashed, so 1 is left, both here and in the row.
    QCOMPARE(category->getNoteNum(), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(categoryId)).toInt(), 1);
    // The lists hold pointers, so this also asks for the very object that was inserted.
    QCOMPARE(store.fetchNoteList(category), QList<ZNote*>() << kept);

    // The object goes at the next turn of the event loop.
    QVERIFY(watch);
    // No event loop runs in a test function, so deferred deletes have to be sent by hand; a null
    // receiver means those of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watch);

    // Back from the trash: no signal; the trash and the category recounted,
    // as a delete recounts them.
    QVERIFY(store.restoreNote(uid));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(store.getTrashCategory()->getNoteNum(), 0);
    // The category pointer fetched before the restore is still in use, so the recount has to reach
    // that same object.
    QCOMPARE(category->getNoteNum(), 2);
    QCOMPARE(db.value(QStringLiteral("SELECT noteflag FROM note WHERE uid='%1'").arg(uid)).toInt(), 0);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(categoryId)).toInt(), 2);
    // The first object is destroyed and the pool entry dropped, so this content can only come from
    // what saveNote() stored.
    ZNote* again = store.loadNote(uid);
    QVERIFY(again);
    QCOMPARE(again->getContent(), QStringLiteral("<p>body</p>"));
}

void TestZTrash::deleteByUid()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    QSignalSpy deleted(&store, &ZNoteStore::noteDeleted);

    // A uid that names no note gives false and no signal, unlike restoreNote(), which answers true
    // for one.
    QVERIFY(!store.deleteNote(ZUid::create()));
    QCOMPARE(deleted.count(), 0);

    QVERIFY(store.deleteNote(uid));
    QCOMPARE(deleted.count(), 1);
    Db db(m_open->file());
    QCOMPARE(db.value(QStringLiteral("SELECT noteflag FROM note WHERE uid='%1'").arg(uid)).toInt(), 1);
}

// A delete the database refuses must change nothing in memory: the object lives on, stays the one
// the store returns and keeps text that was not yet saved.
void TestZTrash::deleteFailureKeepsObject()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    // Set but not saved, so the text would be lost if the store dropped this object and loaded the
    // note again.
    note->setContent(QStringLiteral("<p>unsaved</p>"));
    QPointer<ZNote> watch(note);
    QSignalSpy deleted(&store, &ZNoteStore::noteDeleted);

    {
        // Every update of a note row fails while this trigger exists.
        Db db(m_open->file());
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON note "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(!store.deleteNote(note));
        // Dropped before the checks, so that a failing check cannot leave the store with a note
        // table that refuses updates.
        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER refuse_update")));
    }
    // Had the failed delete still posted a deferred delete, it would run here and the watch below
    // would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch);
    QCOMPARE(deleted.count(), 0);
    // Compares pointers: the store must return the old object, not a second one for the same uid.
    QCOMPARE(store.loadNote(uid), note);
    QCOMPARE(note->getContent(), QStringLiteral("<p>unsaved</p>"));
}

void TestZTrash::restoreEdgeCases()
{
    ZNoteStore& store = m_open->store;
    // A uid without a row: true, nothing recounted.
    QVERIFY(store.restoreNote(ZUid::create()));

    // A note whose category is gone: the flag is cleared all the same (where
    // it lands is restoreIntoGoneCategory's).
    const QString categoryId = addCategory(0);
    ZNote* note = noteIn(categoryId, QStringLiteral("orphan"));
    QVERIFY(note);
    const QString uid = note->getUid();
    QVERIFY(store.deleteNote(note));
    Db db(m_open->file());
    // The row is removed by SQL and not through deleteCategory(), so only the database loses the
    // category.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM category WHERE uid='%1'").arg(categoryId)));
    QVERIFY(store.restoreNote(uid));
    QCOMPARE(db.value(QStringLiteral("SELECT noteflag FROM note WHERE uid='%1'").arg(uid)).toInt(), 0);
}

// The trash list loads the trashed note's object; after a restore the note
// shows in its category at the first listing, as that very object.
void TestZTrash::restoredNoteListedAfterTrashList()
{
    ZNoteStore& store = m_open->store;
    const QString categoryId = addCategory(0);
    ZNote* note = noteIn(categoryId, QStringLiteral("restored"));
    QVERIFY(note);
    const QString uid = note->getUid();
    QVERIFY(store.deleteNote(note));
    // The first object must be gone, so that the trash list has to load a new one for the note.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(store.getTrashCategory());
    const QList<ZNote*> trash = store.fetchNoteList(store.getTrashCategory());
    QCOMPARE(trash.size(), 1);
    ZNote* trashed = trash.first();
    QCOMPARE(trashed->getUid(), uid);
    // The flag is tested as a bit: 1 means trashed, and other bits would not disturb the check.
    QCOMPARE(trashed->getNoteflag() & 1, 1);

    QVERIFY(store.restoreNote(uid));
    // The restore is given only a uid, yet an object already loaded for it must lose the flag as
    // well; otherwise the row and the object would disagree.
    QCOMPARE(trashed->getNoteflag() & 1, 0);
    ZNoteCategory* category = store.loadCategory(categoryId, false);
    QVERIFY(category);
    QCOMPARE(store.fetchNoteList(category), QList<ZNote*>() << trashed);
    QCOMPARE(category->getNoteNum(), 1);
    // The same object must not show in both lists: once the category has it, the trash is empty.
    QVERIFY(store.fetchNoteList(store.getTrashCategory()).isEmpty());
}

// A note whose category was deleted while it lay in the trash comes back
// into a category that exists: the default one, else the store's root.
void TestZTrash::restoreIntoGoneCategory_data()
{
    // With defaultSet the note should land in the named default, without it in the root. With
    // listedFirst the trash list has already loaded the note's object, which must then move along
    // with the row.
    QTest::addColumn<bool>("defaultSet");
    QTest::addColumn<bool>("listedFirst");
    QTest::newRow("into the default category") << true << false;
    QTest::newRow("into the root without a default") << false << false;
    QTest::newRow("the trash list's object follows") << true << true;
}

void TestZTrash::restoreIntoGoneCategory()
{
    QFETCH(bool, defaultSet);
    QFETCH(bool, listedFirst);
    ZNoteStore& store = m_open->store;
    const QString goneId = addCategory(0);
    const QString homeId = addCategory(0);
    // Without a default, the setting is a new uid that names no category, so the store has to
    // notice that the default does not exist and fall back to the root.
    store.setDefaultCategory(defaultSet ? homeId : ZUid::create());
    ZNote* note = noteIn(goneId, QStringLiteral("orphan"));
    QVERIFY(note);
    const QString uid = note->getUid();
    QVERIFY(store.deleteNote(note));
    // Clears the first object away, so that only the trash list can supply one, and only in the
    // row that asks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNoteCategory* gone = store.loadCategory(goneId, false);
    QVERIFY(gone);
    QVERIFY(store.deleteCategory(gone));
    // The category must be gone from the store's own view too, or the restore could still put the
    // note back there.
    QVERIFY(!store.loadCategory(goneId, false));
    ZNote* listed = nullptr;
    if (listedFirst) {
        const QList<ZNote*> trash = store.fetchNoteList(store.getTrashCategory());
        QCOMPARE(trash.size(), 1);
        listed = trash.first();
    }

    Db db(m_open->file());
    // Inserting and trashing the note may already have journalled rows for it, so the count is
    // taken now and only its growth is checked.
    const int journalled = db.value(QStringLiteral("SELECT count(*) FROM history WHERE tablename='note' AND uuid='%1'")
                                        .arg(uid)).toInt();
    QVERIFY(store.restoreNote(uid));

    ZNoteCategory* home = defaultSet ? store.loadCategory(homeId, false) : store.getRootCategory();
    QVERIFY(home);
    // Flag and category are read in one row, so a note that is restored but still names the gone
    // category fails here.
    QCOMPARE(db.rows(QStringLiteral("SELECT noteflag, categoryId FROM note WHERE uid='%1'").arg(uid)),
             QStringList() << QStringLiteral("0|") + home->getUid());
    const QList<ZNote*> notes = store.fetchNoteList(home);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first()->getUid(), uid);
    QCOMPARE(notes.first()->getCategoryId(), home->getUid());
    // Pointer comparison: the object seen in the trash must be the one now listed in its new home.
    if (listed)
        QCOMPARE(notes.first(), listed);
    QCOMPARE(home->getNoteNum(), 1);
    QVERIFY(store.fetchNoteList(store.getTrashCategory()).isEmpty());
    // One journal row, flag and category together: another copy replays
    // the restore whole.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history WHERE tablename='note' AND uuid='%1'")
                          .arg(uid)).toInt(),
             journalled + 1);
    // The brackets quote a column name that is also an SQL keyword. The highest id is the newest
    // entry, the one the restore wrote.
    const QString right = db.value(QStringLiteral("SELECT [RIGHT] FROM history WHERE tablename='note' AND uuid='%1' "
                                                  "ORDER BY id DESC LIMIT 1").arg(uid)).toString();
    // An update entry carries the other columns as well, so only the two assignments that matter
    // are looked for; on failure the whole text is printed.
    QVERIFY2(right.contains(QStringLiteral("categoryId='%1'").arg(home->getUid()))
                 && right.contains(QStringLiteral("noteflag=0")),
             qPrintable(right));
}

// A note whose category is gone has none to leave: a move only places it;
// a note whose category exists must name it.
void TestZTrash::moveOutOfGoneCategory()
{
    ZNoteStore& store = m_open->store;
    const QString goneId = addCategory(0);
    const QString targetId = addCategory(0);
    ZNote* note = noteIn(goneId, QStringLiteral("orphan"));
    ZNoteCategory* target = store.loadCategory(targetId, true);
    QVERIFY(note && target);
    // The source category is passed as null although the note's category exists, so the move is
    // refused and the note keeps its category id.
    QVERIFY(!store.moveNote2Category(note, nullptr, target));
    QCOMPARE(note->getCategoryId(), goneId);

    // The note as a restore left it before: its category id names nothing.
    Db db(m_open->file());
    const QString nowhere = ZUid::create();
    // Row and object are both given the dead id, so the store meets it whichever of the two it
    // asks.
    QVERIFY(db.exec(QStringLiteral("UPDATE note SET categoryId='%1' WHERE uid='%2'").arg(nowhere, note->getUid())));
    note->setCategoryId(nowhere);
    QVERIFY(store.moveNote2Category(note, nullptr, target));
    QCOMPARE(note->getCategoryId(), targetId);
    QCOMPARE(db.value(QStringLiteral("SELECT categoryId FROM note WHERE uid='%1'").arg(note->getUid())).toString(),
             targetId);
    // Besides the row and the id, the target's list must hold the note, again as the same object.
    QCOMPARE(store.fetchNoteList(target), QList<ZNote*>() << note);
}

void TestZTrash::destroy_data()
{
    // The rows vary whether the note has a database row, whether it went through the trash first,
    // and whether an old folder lies under notes. The last one has no note row at all: files,
    // relations and statistics that name the uid must go all the same.
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<bool>("trashedFirst");
    QTest::addColumn<bool>("legacyFolder");

    QTest::newRow("trashed note") << true << true << false;
    QTest::newRow("live note") << true << false << false;
    QTest::newRow("with legacy folder") << true << true << true;
    QTest::newRow("uid without row") << false << false << true;
}

void TestZTrash::destroy()
{
    QFETCH(bool, hasRow);
    QFETCH(bool, trashedFirst);
    QFETCH(bool, legacyFolder);

    ZNoteStore& store = m_open->store;
    const QString home = addCategory(0);
    const QString virtualA = addCategory(1);
    const QString virtualB = addCategory(1);
    // A bystander in the same category: its relation row, archive and statistics entry must
    // outlive the destroyed note.
    ZNote* other = noteIn(home, QStringLiteral("other"));
    QVERIFY(other);

    // Stays as it is in the data row without a note; otherwise the inserted note's uid replaces
    // it.
    QString uid = ZUid::create();
    if (hasRow) {
        ZNote* note = noteIn(home, QStringLiteral("doomed"));
        QVERIFY(note);
        uid = note->getUid();
        if (trashedFirst)
            QVERIFY(store.deleteNote(note));
    }

    const QString root = m_open->root();
    const QString archive = m_open->archive(uid);
    const QString thumbnail = root + QStringLiteral("/thumbnails/") + uid + QStringLiteral(".png");
    const QString legacy = root + QStringLiteral("/notes/") + uid;
    QDir().mkpath(root + QStringLiteral("/thumbnails"));
    for (const QString& path : {archive, thumbnail}) {
        QFile file(path);
        // A file that already exists is left as it is, and only a missing one gets a dummy byte.
        // Either way both paths exist before the destroy, so their absence later means something.
        if (!file.exists()) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    if (legacyFolder) {
        // The file sits one level down, so removing the folder has to work through subfolders.
        QVERIFY(QDir().mkpath(legacy + QStringLiteral("/sub")));
        QFile inner(legacy + QStringLiteral("/sub/a.png"));
        QVERIFY(inner.open(QIODevice::WriteOnly));
    }

    Db db(m_open->file());
    for (const QString& category : {virtualA, virtualB}) {
        // The starting count is set by hand, so a drop to 4 shows one step down from 5 and not a
        // recount of the relation rows.
        QVERIFY(db.exec(QStringLiteral("UPDATE category SET noteNum=5 WHERE uid='%1'").arg(category)));
        // Two rows to one category lower its count once.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO relation (startUid, endUid, flag, seq) VALUES ('%1', '%2', 0, 1)").arg(category, uid)));
    }
    // A second row from virtualA to the same note: its count must go from 5 to 4, not to 3.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO relation (startUid, endUid, flag, seq) VALUES ('%1', '%2', 0, 2)").arg(virtualA, uid)));
    // This row belongs to the bystander and is the one relation that must be left afterwards.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO relation (startUid, endUid, flag, seq) VALUES ('%1', '%2', 0, 3)").arg(virtualA, other->getUid())));
    // Taken just before the destroy, which must leave the home category's stored count alone,
    // whether or not the note was trashed first.
    const int homeCount = db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(home)).toInt();

    ZNote* statNote = hasRow ? store.loadNote(uid) : nullptr;
    if (statNote) {
        // Making a note current enters it in the statistics. Going on to the other note gives two
        // entries and leaves the doomed note no longer current.
        store.setCurrNote(statNote);
        store.setCurrNote(other);
    } else {
        // Without a note there is nothing to make current, so an entry with the uid is put into
        // the list by hand.
        store.getStatList(ZSTAT_NOTE)->append(new ZStat);
        store.getStatList(ZSTAT_NOTE)->last()->setUid(uid);
    }

    // Takes only the uid, which is why it can also clear up after a note that has no row.
    QVERIFY(store.destoryNote(uid));

    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM note WHERE uid='%1'").arg(uid)).toInt(), 0);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM relation WHERE endUid='%1'").arg(uid)).toInt(), 0);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM relation WHERE endUid='%1'").arg(other->getUid())).toInt(), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(virtualA)).toInt(), 4);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(virtualB)).toInt(), 4);
    QCOMPARE(db.value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(home)).toInt(), homeCount);
    // The trash counts what is left in it.
    QVERIFY(store.getTrashCategory());
    // This holds in all the data rows: the one trashed note is destroyed, or none was ever in the
    // trash.
    QCOMPARE(store.getTrashCategory()->getNoteNum(), 0);
    QVERIFY(!QFile::exists(archive));
    QVERIFY(!QFile::exists(thumbnail));
    QVERIFY(!QDir(legacy).exists());
    QVERIFY(!store.contentPool().contains(uid));
    // The uid must be missing from both the note list and the recent list.
    for (int type : {int(ZSTAT_NOTE), int(ZSTAT_RECENT_NOTE)}) {
        for (ZStat* stat : *store.getStatList(type))
            QVERIFY(stat->getUid() != uid);
    }
    // Two entries were made by the two setCurrNote() calls; the bystander's is left.
    if (statNote)
        QCOMPARE(store.getStatList(ZSTAT_NOTE)->size(), 1);
    QVERIFY(QFile::exists(m_open->archive(other->getUid())));
    delete statNote; // left to its holders by the store
}

// An old folder that cannot be removed stops the destroy, and the archive and the statistics entry
// stay. The test skips where chattr cannot be started or is refused, since execute() then returns
// something other than 0.
void TestZTrash::destroyLegacyFolderFailure()
{
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1);
    QVERIFY(note);
    const QString uid = note->getUid();
    // Gives the note a statistics entry, which must still be there after the failure.
    store.setCurrNote(note);
    const QString legacy = m_open->root() + QStringLiteral("/notes/") + uid;
    QVERIFY(QDir().mkpath(legacy));
    {
        // The file object ends with this block and closes the file before the folder is marked
        // immutable.
        QFile inner(legacy + QStringLiteral("/locked.txt"));
        QVERIFY(inner.open(QIODevice::WriteOnly));
    }
    // An immutable folder cannot be emptied, not even by root.
    if (QProcess::execute(QStringLiteral("chattr"), QStringList() << QStringLiteral("+i") << legacy) != 0)
        QSKIP("the file system cannot mark a folder immutable here");

    StoreWatch::LogCapture log;
    // The result is kept and checked only after the mark is taken off: a failing QVERIFY returns
    // at once, and the immutable folder would then block removal of the temporary directory.
    const bool destroyed = store.destoryNote(uid);
    QProcess::execute(QStringLiteral("chattr"), QStringList() << QStringLiteral("-i") << legacy);

    QVERIFY(!destroyed);
    QVERIFY(log.contains(QStringLiteral("rmpath error:")));
    QVERIFY(QFile::exists(m_open->archive(uid)));
    QCOMPARE(store.getStatList(ZSTAT_NOTE)->size(), 1);
    delete note;
}

// Each value would lead out of the note's own folder if it were appended to the notes path: two
// dots give the store's root, the longer path a folder beside the root, and the empty one the
// notes folder itself.
void TestZTrash::destroyRefusesPathUid_data()
{
    QTest::addColumn<QString>("uid");
    QTest::newRow("parent folder") << QStringLiteral("..");
    QTest::newRow("path") << QStringLiteral("../../victim");
    QTest::newRow("empty") << QString();
}

void TestZTrash::destroyRefusesPathUid()
{
    QFETCH(QString, uid);
    const QString victim = m_dir.path() + QStringLiteral("/victim");
    QVERIFY(QDir().mkpath(victim));
    // The unnamed QFile closes again at the end of the statement and leaves an empty file behind.
    QFile(victim + QStringLiteral("/keep.txt")).open(QIODevice::WriteOnly);

    QVERIFY(!m_open->store.destoryNote(uid));
    QVERIFY(QFile::exists(victim + QStringLiteral("/keep.txt")));
    // The notes folder must survive as well; the empty uid and the two dots would take it along.
    QVERIFY(QDir(m_open->root() + QStringLiteral("/notes")).exists());
}

void TestZTrash::emptyTrash()
{
    ZNoteStore& store = m_open->store;
    QVERIFY(store.emptyTrash()); // an empty trash

    ZNote* live = m_open->inserted(1, QStringLiteral("live"));
    ZNote* first = m_open->inserted(1, QStringLiteral("first"));
    ZNote* second = m_open->inserted(0, QStringLiteral("second"));
    QVERIFY(live && first && second);
    // The uids are copied before the deletes, since the note objects do not outlast them for long.
    const QStringList trashed = QStringList() << first->getUid() << second->getUid();
    QVERIFY(store.deleteNote(first));
    QVERIFY(store.deleteNote(second));

    QVERIFY(store.emptyTrash());

    Db db(m_open->file());
    // The trashed notes must lose their rows, not just their flag, and the live note must stay.
    QCOMPARE(db.rows(QStringLiteral("SELECT title FROM note")), QStringList() << QStringLiteral("live"));
    for (const QString& uid : trashed)
        QVERIFY(!QFile::exists(m_open->archive(uid)));
    QVERIFY(QFile::exists(m_open->archive(live->getUid())));
    // Joining the uids a and b gives a','b, which the outer quotes turn into the list 'a','b'.
    // Type 3 is a journalled row delete, and two are expected, one for each trashed note.
    QCOMPARE(db.rows(QStringLiteral("SELECT type FROM history WHERE uuid IN ('%1') ORDER BY id").arg(trashed.join(QStringLiteral("','")))).count(QStringLiteral("3")), 2);
}

// A trashed note whose row cannot be removed stays in the trash with its
// archive, the others go, and emptying the trash reports the failure.
void TestZTrash::emptyTrashKeepsRefusedNote()
{
    ZNoteStore& store = m_open->store;
    ZNote* held = m_open->inserted(1, QStringLiteral("held"));
    ZNote* gone = m_open->inserted(1, QStringLiteral("gone"));
    QVERIFY(held && gone);
    const QString heldUid = held->getUid();
    const QString goneUid = gone->getUid();
    QVERIFY(store.deleteNote(held));
    QVERIFY(store.deleteNote(gone));
    Db db(m_open->file());
    // The condition on the title makes the database refuse one of the two notes, so the test can
    // see that the other is still destroyed.
    QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER test_keep BEFORE DELETE ON note WHEN old.title = 'held' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    QVERIFY(!store.emptyTrash());

    // The refused note is the one trashed row left, still flagged, so a later attempt can find it
    // again.
    QCOMPARE(db.rows(QStringLiteral("SELECT title FROM note WHERE noteflag = 1")), QStringList{QStringLiteral("held")});
    QVERIFY(QFile::exists(m_open->archive(heldUid)));
    QVERIFY(!QFile::exists(m_open->archive(goneUid)));
}

// The archive is expected to survive only the swap, because the database swapped in was copied
// before the destroy and still has the note's row.
void TestZTrash::destroyedWhileHeld_data()
{
    QTest::addColumn<QString>("road"); // how the store's database goes while an editor holds the note
    QTest::addColumn<bool>("archiveKept");
    QTest::newRow("store closed, editor lets go after") << "closed" << false;
    QTest::newRow("store released with the editor holding") << "released" << false;
    QTest::newRow("database swapped for one naming the note") << "swapped" << true;
}

// A note an editor holds is trashed and destroyed: its archive waits for the
// editor. Closing the store does the waiting removal; the release of the
// editor after that finds no row and no open database to ask. A swap of
// the database leaves the decision to the rows that come in.
void TestZTrash::destroyedWhileHeld()
{
    QFETCH(QString, road);
    QFETCH(bool, archiveKept);
    ZNoteStore& store = m_open->store;
    ZNote* note = m_open->inserted(1, QStringLiteral("held"));
    ZNote* other = m_open->inserted(1, QStringLiteral("other"));
    QVERIFY(note && other);
    for (ZNote* n : {note, other}) {
        n->setContent(QStringLiteral("<p>%1</p>").arg(n->getName()));
        QVERIFY(n->saveNote(true));
    }
    // These strings are read up front: one road ends with closeStore(), and the checks after the
    // roads use only them and a second store.
    const QString uid = note->getUid();
    const QString archive = m_open->archive(uid);
    const QString otherArchive = m_open->archive(other->getUid());
    const QString file = m_open->file();
    // QFile::copy() does not overwrite, so the copy needs a name that no earlier data row has
    // used.
    const QString before = m_dir.filePath(QStringLiteral("before-%1.zns").arg(m_counter));
    // The copy takes the main database file alone, so the checkpoint has to come first: the note's
    // row must be in the copy for the swapped road to find it.
    store.checkpointDatabase();
    QVERIFY(QFile::copy(file, before));

    // The hold comes before the delete and the destroy, so the archive is already claimed when its
    // row goes.
    store.holdNoteArchive(uid);
    QVERIFY(store.deleteNote(uid));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(store.destoryNote(uid));
    // The destroy reports success although the file is still there: its removal is only put off.
    QVERIFY(QFile::exists(archive));

    if (road == QLatin1String("closed")) {
        QVERIFY(store.closeDb());
        // Checked before the release, which shows that closing the database did the removal.
        QCOMPARE(QFile::exists(archive), archiveKept);
        store.releaseNoteArchive(uid);
    } else if (road == QLatin1String("released")) {
        // The hold is never released on this road. cleanup() calls closeStore() again afterwards,
        // so a second call must do no harm.
        closeStore();
    } else {
        // 0 means the swap succeeded. The row is back with the copied database, so the archive
        // belongs to a note again and the release must leave it in place.
        QCOMPARE(store.changeDBFile(before), 0);
        QVERIFY(store.hasNoteRow(uid));
        QVERIFY(QFile::exists(archive));
        store.releaseNoteArchive(uid);
        QVERIFY(store.closeDb());
    }
    QCOMPARE(QFile::exists(archive), archiveKept);
    QVERIFY(QFile::exists(otherArchive));

    // A second store on the same path shows that the outcome lasts. After the swap it finds the
    // note's row there, so the copied rows must have taken the place of the old ones in that file.
    ZNoteStore again;
    QVERIFY(again.initDb(file) && again.loadDb());
    QCOMPARE(again.hasNoteRow(uid), archiveKept);
    QCOMPARE(QFile::exists(archive), archiveKept);
    QVERIFY(again.closeDb());
}

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestZTrash)
#include "tst_ztrash.moc"
