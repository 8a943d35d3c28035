// Store writes as transactions: a failure at the last statement of an
// operation leaves tables and archives as they were, bulk runs commit or
// leave nothing, nested operations join the run, interrupted archive writes
// are cleaned up, and a writer killed at random leaves a sound store.
#include "notefixture.h"
#include "storefixture.h"
#include "zappsettings.h"
#include "storewatch.h"
#include "zlog.h"
#include "znotestoretestaccess.h"
#include "zplantedlink.h"
#include "zstorelock.h"
#include "zstorewritejournal.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestorebulk.h"
#include "znotestorediff.h"
#include "znotestoretransaction.h"
#include "znotetag.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <cstdio>

using StoreFixture::Db;
using StoreFixture::snapshot;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void writeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("partial");
}

// Holds the application's thread pool (where the store lists its folder)
// until openAndWait(): work started meanwhile waits behind it.
class PoolGate
{
public:
    PoolGate() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~PoolGate()
    {
        openAndWait();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    // Lets the pool run and waits for all it was given.
    void openAndWait()
    {
        if (!m_open)
            m_gate.release();
        m_open = true;
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    }

private:
    QSemaphore m_gate;
    int m_threads;
    bool m_open = false;
};

// The store's folder scan of the opening, listed and handled.
void settleFolderScan()
{
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::processEvents();
}

QString bodyOf(const QString& archive)
{
    QFile entry(archive + QStringLiteral("/index.htm"));
    return entry.open(QIODevice::ReadOnly) ? QString::fromUtf8(entry.readAll()) : QString();
}

ZNote* newNote(ZNoteStore* store, const QString& name, const QString& body = QString())
{
    ZNote* note = new ZNote;
    note->setStore(store);
    note->setName(name);
    note->setContentType(ZNOTE_TYPE_ZNF);
    if (!body.isEmpty())
        note->setContent(body);
    return note;
}

QString randomBody(QRandomGenerator& rng, int i)
{
    QString body = QStringLiteral("<html><body>");
    const int paragraphs = 20 + int(rng.bounded(400));
    for (int p = 0; p < paragraphs; ++p)
        body += QStringLiteral("<p>paragraph %1 of note %2 %3</p>").arg(p).arg(i).arg(rng.generate());
    body += QStringLiteral("</body></html>");
    return body;
}

// Child mode: writes notes in a loop until killed: inserts, saves, bulk
// imports and bulk saves, copies, archive replacements and pictures put into
// a note's archive as the editor puts them (by the note's location), keeping
// the store near 40 notes so that every kill can be checked in full. The
// store is opened through the session, as the program opens it, so that
// note locations name it.
int runWriter(const QString& file)
{
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);
    const QString appDir = QFileInfo(file).absolutePath() + QStringLiteral("/../writer-app");
    QDir().mkpath(appDir);
    ZAppSettings::setAppDirPath(appDir);
    ZNoteStore* opened = ZNoteSession::getInstance()->createStore(file);
    if (!opened || !opened->loadDb())
        return 2;
    ZNoteStore& store = *opened;
    const QString picture = appDir + QStringLiteral("/picture-%1.png").arg(QCoreApplication::applicationPid());
    {
        QFile out(picture);
        QByteArray bytes;
        QRandomGenerator pictureBytes(7);
        for (int k = 0; k < 20000; ++k)
            bytes.append(char(pictureBytes.bounded(256)));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 2;
    }
    ZNoteCategory* category = store.loadCategory(store.getSetting(QStringLiteral("default_category_id")));
    if (!category)
        category = store.getRootCategory();
    QRandomGenerator rng(uint(QCoreApplication::applicationPid()));
    const QString replacement = QFileInfo(file).absolutePath() + QStringLiteral("/../replacement-%1.znf")
                                                                    .arg(QCoreApplication::applicationPid());
    for (int i = 0;; ++i) {
        QList<ZNote*> notes = store.fetchNoteList();
        static const int kKeepingCount[] = {1, 2, 3, 4, 6};
        const int kind = notes.size() < 40 ? int(rng.bounded(7)) : kKeepingCount[rng.bounded(5)];
        ZNote* some = notes.isEmpty() ? nullptr : notes.at(int(rng.bounded(notes.size())));
        if (kind == 0 || !some) {
            ZNote* note = newNote(&store, QStringLiteral("Note %1").arg(i), randomBody(rng, i));
            if (!store.insertNote(note, category))
                return 3;
            note->setContent(randomBody(rng, i) + QStringLiteral("<!-- saved -->"));
            if (!store.saveNote(note->getUid(), note))
                return 4;
        } else if (kind == 1) {
            some->setContent(randomBody(rng, i));
            if (!store.saveNote(some->getUid(), some))
                return 4;
        } else if (kind == 2) {
            ZNoteStoreBulk bulk(&store);
            for (int k = 0; k < 3; ++k) {
                ZNote* other = notes.at(int(rng.bounded(notes.size())));
                other->setContent(randomBody(rng, i));
                if (!store.saveNote(other->getUid(), other))
                    return 5;
            }
            if (notes.size() < 40 && !store.importNote(newNote(&store, QStringLiteral("Bulk %1").arg(i),
                                                               randomBody(rng, i)), category))
                return 5;
            if (!bulk.commit())
                return 5;
        } else if (kind == 3) {
            QFile::remove(replacement);
            if (!QFile::copy(store.noteArchivePath(notes.at(int(rng.bounded(notes.size())))->getUid()), replacement)
                || !store.replaceNoteWith(some, replacement))
                return 6;
        } else if (kind == 4) {
            some->setName(QStringLiteral("Renamed %1").arg(i));
            if (!store.saveNote(some->getUid(), some, false))
                return 7;
        } else if (kind == 6) {
            if (!ZZipEngine::appendFileToZNF(some->getContentResPath(), picture,
                                             QStringLiteral("picture%1.png").arg(i)))
                return 9;
        } else if (!store.copyNote(some, category)) {
            return 8;
        }
        if (i == 0) {
            // The parent starts its random wait once a note is in.
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}

// Child mode: holds the store open for writing until killed.
int runHolder(const QString& file)
{
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);
    ZNoteStore store;
    if (!store.initDb(file) || !store.loadDb())
        return 2;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// Child mode: opens the store for writing and ends without closing it, as
// a program does whose stores live as long as it.
int runLeftOpen(const QString& file)
{
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);
    ZNoteStore* store = new ZNoteStore;
    if (!store->initDb(file) || !store->loadDb())
        return 2;
    return 0;
}

// Child mode: opens the store for writing, removes its folder and ends
// without closing the store.
int runFolderGone(const QString& file)
{
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);
    ZNoteStore* store = new ZNoteStore;
    if (!store->initDb(file) || !store->loadDb())
        return 2;
    return QDir(QFileInfo(file).path()).removeRecursively() ? 0 : 3;
}

// What a crash must never leave: a temporary file in notes/, a row whose
// hash is not its archive's digest, an archive without a row. Empty when
// the store is sound.
QStringList unsoundParts(const QString& file)
{
    QStringList problems;
    const QString root = QFileInfo(file).absolutePath();
    StoreFixture::Db db(file, QStringLiteral("soundness"));
    QSet<QString> rows;
    for (const QString& line : db.rows(QStringLiteral("SELECT uid, hash, contenttype FROM note"))) {
        const QStringList fields = line.split(QLatin1Char('|'));
        rows.insert(fields.at(0));
        if (!(fields.at(2).toInt() & ZNOTE_TYPE_ZNF))
            continue;
        QFile archive(root + QStringLiteral("/notes/") + fields.at(0) + QStringLiteral(".znf"));
        if (!archive.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("no archive: %1").arg(fields.at(0));
            continue;
        }
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Md5).toHex());
        if (digest != fields.at(1))
            problems << QStringLiteral("hash differs: %1").arg(fields.at(0));
    }
    static const QRegularExpression temporary(QStringLiteral("\\.znf\\.[A-Za-z0-9]{6}$"));
    const QDir notes(root + QStringLiteral("/notes"));
    for (const QString& name : notes.entryList(QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch())
            problems << QStringLiteral("temporary file: %1").arg(name);
        else if (name.endsWith(QLatin1String(".znf")) && !rows.contains(name.chopped(4)))
            problems << QStringLiteral("archive without row: %1").arg(name);
    }
    return problems;
}

} // namespace

class TestZStoreWrites : public StoreFixture::LoadedStoreTest
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApp(); }
    void init() { openStore(QStringLiteral("writes-test")); }
    void cleanup()
    {
        closeStore();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void failureAtLastStatementChangesNothing_data();
    void failureAtLastStatementChangesNothing();
    void bulkRunCommitsOnce();
    void bulkRunFailingHalfwayLeavesNothing();
    void nestedOperationJoinsBulkRun();
    void failedSaveKeepsOldArchive();
    void writeJournalNeverWrittenThroughALink_data();
    void writeJournalNeverWrittenThroughALink();
    void integrityCheckRemovesWriteLeftovers();
    void openingRepairsInterruptedWrite_data();
    void openingRepairsInterruptedWrite();
    void journalLineOfForeignNames_data();
    void journalLineOfForeignNames();
    void folderScanSparesOpenWrite();
    void folderScanOfClosedStoreRemovesNothing();
    void killedWriterLeavesSoundStore();
    void lockKeepsSecondProcessOff();
    void storeLeftOpenGivesLockUpAtExit();
    void copiedLockTakenOver();
    void lockOfRemovedFolder();

private:
    ZNoteCategory* category(const QString& name)
    {
        ZNoteCategory* c = new ZNoteCategory;
        c->setName(name);
        return m_store->insertCategory(c, m_store->getRootCategory()) ? c : nullptr;
    }
    QString root() const { return QFileInfo(m_file).absolutePath(); }
    // The page cache size of the store's own connection.
    int pageCacheSize()
    {
        QSqlQuery query(ZNoteStoreTestAccess::database(m_store));
        return query.exec(QStringLiteral("PRAGMA cache_size")) && query.next() ? query.value(0).toInt() : 0;
    }
    QString archive(const QString& uid) const { return root() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf"); }
    void trap(const QString& event, const QString& when = QString())
    {
        QVERIFY(m_db->exec(QStringLiteral("CREATE TRIGGER test_trap %1 %2 BEGIN SELECT RAISE(ABORT,'injected'); END")
                               .arg(event, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when)));
    }
};

void TestZStoreWrites::failureAtLastStatementChangesNothing_data()
{
    // The trap fires on the statement each operation runs last.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("event");
    QTest::newRow("insertNote") << "insertNote" << "AFTER UPDATE ON category";
    QTest::newRow("saveNote") << "saveNote" << "AFTER UPDATE ON note";
    QTest::newRow("deleteNote") << "deleteNote" << "AFTER UPDATE ON category";
    QTest::newRow("moveNote2Category") << "moveNote2Category" << "AFTER UPDATE OF noteNum ON category";
    QTest::newRow("insertCategory") << "insertCategory" << "AFTER UPDATE OF seq ON category";
    QTest::newRow("tagNote") << "tagNote" << "AFTER UPDATE ON tag";
    QTest::newRow("patch application") << "patch" << "AFTER UPDATE ON setting";
}

void TestZStoreWrites::failureAtLastStatementChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, event);

    ZNoteCategory* from = category(QStringLiteral("From"));
    ZNoteCategory* to = category(QStringLiteral("To"));
    QVERIFY(from && to);
    ZNote* note = newNote(m_store, QStringLiteral("first"), QStringLiteral("<p>first body</p>"));
    QVERIFY(m_store->insertNote(note, from));
    ZNoteTag* tag = new ZNoteTag;
    tag->setName(QStringLiteral("tag"));
    QVERIFY(m_store->insertTag(tag));

    // A patch from a second store that renames the note and sets a setting.
    QString patch;
    QScopedPointer<ZNoteStore> other;
    if (operation == QLatin1String("patch")) {
        const QString otherFile = m_dir.path() + QStringLiteral("/Other%1/index.zns").arg(m_count);
        QDir().mkpath(QFileInfo(otherFile).path());
        other.reset(new ZNoteStore);
        QVERIFY(StoreFixture::createStore(*other, otherFile));
        QVERIFY(other->loadDb());
        QVERIFY(other->setSetting(QStringLiteral("root_name"), QStringLiteral("Patched")));
        ZNote* remote = newNote(other.data(), QStringLiteral("remote"));
        QVERIFY(other->insertNote(remote));
        patch = other->dumpHistory(0);
        QVERIFY(QFile::exists(patch));
    }

    if (operation == QLatin1String("saveNote"))
        note->setContent(QStringLiteral("<p>edited body</p>"));
    trap(event, operation == QLatin1String("moveNote2Category")
                    ? QStringLiteral("new.uid = '%1'").arg(to->getUid())
                    : QString());
    const QStringList before = snapshot(*m_db, root());
    const int fromCount = from->getNoteNum();

    bool ok = true;
    if (operation == QLatin1String("insertNote")) {
        ZNote* added = newNote(m_store, QStringLiteral("second"));
        ok = m_store->insertNote(added, from);
        delete added;
    } else if (operation == QLatin1String("saveNote")) {
        ok = m_store->saveNote(note->getUid(), note);
    } else if (operation == QLatin1String("deleteNote")) {
        ok = m_store->deleteNote(note);
    } else if (operation == QLatin1String("moveNote2Category")) {
        ok = m_store->moveNote2Category(note, from, to);
        QCOMPARE(note->getCategoryId(), from->getUid());
    } else if (operation == QLatin1String("insertCategory")) {
        ZNoteCategory* c = new ZNoteCategory;
        c->setName(QStringLiteral("third"));
        ok = m_store->insertCategory(c, m_store->getRootCategory());
        QVERIFY(!m_store->loadCategory(c->getUid()));
    } else if (operation == QLatin1String("tagNote")) {
        ok = m_store->tagNote(note, tag);
    } else {
        QScopedPointer<ZNoteStoreDiff> diff(m_store->patchHistory(patch));
        ok = !diff->failed;
    }
    QVERIFY(!ok);
    QCOMPARE(snapshot(*m_db, root()), before);
    QCOMPARE(from->getNoteNum(), fromCount);
    QCOMPARE(m_store->writeDepth(), 0);

    // With the trap gone the same store writes again.
    QVERIFY(m_db->exec(QStringLiteral("DROP TRIGGER test_trap")));
    ZNote* later = newNote(m_store, QStringLiteral("later"));
    QVERIFY(m_store->insertNote(later, from));
}

void TestZStoreWrites::bulkRunCommitsOnce()
{
    ZNoteCategory* target = category(QStringLiteral("Imported"));
    QVERIFY(target);
    QStringList uids;
    {
        ZNoteStoreBulk bulk(m_store);
        QVERIFY(bulk.isActive());
        QVERIFY(m_store->isBulk());
        for (int i = 0; i < 20; ++i) {
            ZNote* note = newNote(m_store, QStringLiteral("n%1").arg(i), QStringLiteral("<p>body %1</p>").arg(i));
            QVERIFY(m_store->importNote(note, target));
            uids << note->getUid();
        }
        QVERIFY(bulk.commit());
    }
    QVERIFY(!m_store->isBulk());
    QCOMPARE(pageCacheSize(), 8096);
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note WHERE categoryId='%1'").arg(target->getUid())).toInt(), 20);
    QCOMPARE(m_db->value(QStringLiteral("SELECT noteNum FROM category WHERE uid='%1'").arg(target->getUid())).toInt(), 20);
    QCOMPARE(target->getNoteNum(), 20);
    QCOMPARE(bodyOf(archive(uids.at(7))), QStringLiteral("<p>body 7</p>"));
    // Positions stay distinct, newest on top.
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(DISTINCT categoryseq) FROM note WHERE categoryId='%1'")
                             .arg(target->getUid())).toInt(), 20);
}

void TestZStoreWrites::bulkRunFailingHalfwayLeavesNothing()
{
    ZNoteCategory* target = category(QStringLiteral("Imported"));
    ZNote* existing = newNote(m_store, QStringLiteral("existing"), QStringLiteral("<p>old</p>"));
    QVERIFY(target && m_store->insertNote(existing, target));
    trap(QStringLiteral("BEFORE INSERT ON note"), QStringLiteral("new.title = 'bad'"));
    const QStringList before = snapshot(*m_db, root());

    {
        ZNoteStoreBulk bulk(m_store);
        // Written twice in the run: the rollback gives back what it was
        // before the first write, not the first write.
        existing->setContent(QStringLiteral("<p>changed in the run</p>"));
        QVERIFY(m_store->saveNote(existing->getUid(), existing));
        existing->setContent(QStringLiteral("<p>changed again</p>"));
        QVERIFY(m_store->saveNote(existing->getUid(), existing));
        // A long run keeps SQLite's page cache small.
        QCOMPARE(pageCacheSize(), -2048);
        bool failed = false;
        for (int i = 0; i < 6 && !failed; ++i) {
            ZNote* note = newNote(m_store, i == 3 ? QStringLiteral("bad") : QStringLiteral("n%1").arg(i),
                                  QStringLiteral("<p>%1</p>").arg(i));
            if (!m_store->importNote(note, target)) {
                failed = true;
                delete note;
            }
        }
        QVERIFY(failed);
        // The importer gives up: the guard goes without a commit.
    }
    QCOMPARE(m_store->writeDepth(), 0);
    QCOMPARE(snapshot(*m_db, root()), before);
    QCOMPARE(bodyOf(archive(existing->getUid())), QStringLiteral("<p>old</p>"));
    QCOMPARE(pageCacheSize(), 8096);

    // endBulk(false) is the same as a guard going.
    QVERIFY(m_db->exec(QStringLiteral("DROP TRIGGER test_trap")));
    QVERIFY(m_store->beginBulk());
    QVERIFY(m_store->importNote(newNote(m_store, QStringLiteral("gone")), target));
    QVERIFY(!m_store->endBulk(false));
    QCOMPARE(snapshot(*m_db, root()), before);
}

void TestZStoreWrites::nestedOperationJoinsBulkRun()
{
    ZNoteCategory* target = category(QStringLiteral("Target"));
    QVERIFY(target);
    const int rowsBefore = m_db->value(QStringLiteral("SELECT count(*) FROM note")).toInt();
    {
        ZNoteStoreBulk bulk(m_store);
        ZNote* note = newNote(m_store, QStringLiteral("inside"));
        QVERIFY(m_store->insertNote(note, target));
        {
            ZNoteStoreTransaction inner(m_store);
            QVERIFY(inner.isActive());
            QCOMPARE(m_store->writeDepth(), 2);
            QVERIFY(m_store->setSetting(QStringLiteral("inner"), QStringLiteral("1")));
            QVERIFY(inner.commit());
        }
        // Neither the operation nor the inner guard committed: another
        // connection still sees the store as before the run.
        QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note")).toInt(), rowsBefore);
        QVERIFY(m_db->value(QStringLiteral("SELECT value FROM setting WHERE key='inner'")).isNull());

        // An inner failure takes back only its own part.
        {
            ZNoteStoreTransaction inner(m_store);
            QVERIFY(m_store->importNote(newNote(m_store, QStringLiteral("dropped")), target));
            inner.rollback();
        }
        QVERIFY(bulk.commit());
    }
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM note")).toInt(), rowsBefore + 1);
    QCOMPARE(m_db->value(QStringLiteral("SELECT title FROM note WHERE categoryId='%1'").arg(target->getUid())).toString(),
             QStringLiteral("inside"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT value FROM setting WHERE key='inner'")).toString(), QStringLiteral("1"));
    QCOMPARE(QDir(root() + QStringLiteral("/notes")).entryList(QDir::Files).size(), rowsBefore + 1);
}

void TestZStoreWrites::failedSaveKeepsOldArchive()
{
    ZNote* note = newNote(m_store, QStringLiteral("note"), QStringLiteral("<p>one</p>"));
    QVERIFY(m_store->insertNote(note));
    note->setContent(QStringLiteral("<p>two</p>"));
    QVERIFY(m_store->saveNote(note->getUid(), note));
    QCOMPARE(bodyOf(archive(note->getUid())), QStringLiteral("<p>two</p>"));
    const QString hash = m_db->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(note->getUid())).toString();
    QCOMPARE(note->getMd5sum(), hash);

    // The row cannot be written (as with a full disk): archive, row and
    // object stay as they were, and the body stays unsaved.
    trap(QStringLiteral("BEFORE UPDATE ON note"));
    note->setContent(QStringLiteral("<p>three</p>"));
    QVERIFY(!m_store->saveNote(note->getUid(), note));
    QCOMPARE(bodyOf(archive(note->getUid())), QStringLiteral("<p>two</p>"));
    QCOMPARE(note->getMd5sum(), hash);
    QVERIFY(m_store->contentPool().isEdited(note->getUid()));
    QCOMPARE(QDir(root() + QStringLiteral("/notes")).entryList(QDir::Files).size(), 1);

    QVERIFY(m_db->exec(QStringLiteral("DROP TRIGGER test_trap")));
    QVERIFY(m_store->saveNote(note->getUid(), note));
    QCOMPARE(bodyOf(archive(note->getUid())), QStringLiteral("<p>three</p>"));
}

void TestZStoreWrites::writeJournalNeverWrittenThroughALink_data()
{
    ZPlantedLink::addRows();
}

// A link stands where the store notes its archive writes: saves go on and
// note their writes in a file of the store in the link's place; what the
// link leads to is neither made nor written.
void TestZStoreWrites::writeJournalNeverWrittenThroughALink()
{
    QFETCH(bool, toFile);
    const QString journal = root() + QStringLiteral("/archive-writes.journal");
    const ZPlantedLink link(journal, root() + QStringLiteral("-users-file.txt"), toFile);
    QVERIFY(link.plant());

    ZNote* note = newNote(m_store, QStringLiteral("note"), QStringLiteral("<p>one</p>"));
    QVERIFY(m_store->insertNote(note));
    note->setContent(QStringLiteral("<p>two</p>"));
    QVERIFY(m_store->saveNote(note->getUid(), note));
    QCOMPARE(bodyOf(archive(note->getUid())), QStringLiteral("<p>two</p>"));
    QVERIFY(!QFileInfo(journal).isSymLink());
    link.checkOutsideUntouched();
}

void TestZStoreWrites::openingRepairsInterruptedWrite_data()
{
    // What a crash left of one archive write: which of the new archive, its
    // temporary file and the old archive's kept name are on disk, whether
    // the new archive is torn, and what the row says; then the body the
    // archive must hold after the opening ("" for no archive).
    QTest::addColumn<bool>("newInPlace");
    QTest::addColumn<bool>("temporaryLeft");
    // The old archive's second name was made (it is noted in any case).
    QTest::addColumn<bool>("keptLeft");
    QTest::addColumn<bool>("torn");
    QTest::addColumn<QString>("rowHash"); // "old", "new", "cloud" (another copy's) or "none" (no row)
    // The row came from the cloud ahead of its archive, which a round awaits.
    QTest::addColumn<bool>("awaited");
    // The note had an archive before the write (else the write made it).
    QTest::addColumn<bool>("archiveBefore");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("named"); // the archive the row names after the opening
    QTest::newRow("save rolled back after the rename") << true << false << true << false << "old" << false << true << "<p>old</p>" << "old";
    QTest::newRow("save cut before the rename") << false << true << true << false << "old" << false << true << "<p>old</p>" << "old";
    QTest::newRow("save committed") << true << false << true << false << "new" << false << true << "<p>new</p>" << "new";
    QTest::newRow("insert rolled back") << true << false << false << false << "none" << false << false << "" << "none";
    QTest::newRow("insert rolled back, its archive torn") << true << false << false << true << "none" << false << false << "" << "none";
    QTest::newRow("awaited archive's write cut before the rename")
        << false << true << true << false << "cloud" << true << true << "<p>old</p>" << "cloud";
    QTest::newRow("edit of a note awaiting its archive cut after the rename")
        << true << false << true << false << "cloud" << true << true << "<p>new</p>" << "new";
    QTest::newRow("awaited archive's write cut before its temporary file")
        << false << false << false << false << "cloud" << true << true << "<p>old</p>" << "cloud";
    QTest::newRow("awaited archive's write cut before the old one's second name")
        << false << true << false << false << "cloud" << true << true << "<p>old</p>" << "cloud";
    // No archive of the note here yet: its first save makes one.
    QTest::newRow("first save of a note awaiting its archive cut after the rename")
        << true << false << false << false << "cloud" << true << false << "<p>new</p>" << "new";
    QTest::newRow("first save of a note awaiting its archive cut before the rename")
        << false << true << false << false << "cloud" << true << false << "" << "cloud";
}

// A fixed crash: the write journal names an archive write, the files are as
// the crash left them and the rows as the database kept them. Opening the
// store for writing puts the archive the row names back in place, removes
// the temporary and kept files and empties the journal. The archive of an
// insert never committed goes like the rows; only a torn one is set aside
// as damaged, byte for byte.
void TestZStoreWrites::openingRepairsInterruptedWrite()
{
    QFETCH(bool, newInPlace);
    QFETCH(bool, temporaryLeft);
    QFETCH(bool, keptLeft);
    QFETCH(bool, torn);
    QFETCH(QString, rowHash);
    QFETCH(bool, awaited);
    QFETCH(bool, archiveBefore);
    QFETCH(QString, body);
    QFETCH(QString, named);

    ZNote* note = newNote(m_store, QStringLiteral("note"), QStringLiteral("<p>old</p>"));
    QVERIFY(m_store->insertNote(note));
    const QString uid = note->getUid();
    const QString path = archive(uid);
    const QByteArray oldImage = fileBytes(path);
    QCOMPARE(bodyOf(path), QStringLiteral("<p>old</p>"));
    QVERIFY(m_store->closeDb());
    QByteArray newImage;
    QVERIFY(ZZipEngine::compressContentToArchive(newImage, "<p>new</p>", QStringLiteral("index.htm")));
    if (torn)
        newImage.chop(newImage.size() / 2);

    const QString newHash = QString::fromLatin1(QCryptographicHash::hash(newImage, QCryptographicHash::Md5).toHex());
    const QString cloudHash = QString::fromLatin1(QCryptographicHash::hash("cloud", QCryptographicHash::Md5).toHex());
    const QHash<QString, QString> hashes{{QStringLiteral("old"), QString::fromLatin1(QCryptographicHash::hash(oldImage, QCryptographicHash::Md5).toHex())},
                                         {QStringLiteral("new"), newHash},
                                         {QStringLiteral("cloud"), cloudHash}};
    const QString temporary = path + QStringLiteral(".Tmp0a1");
    const QString kept = archiveBefore ? path + QStringLiteral(".Kpt0b2") : QString();
    if (!archiveBefore)
        QVERIFY(QFile::remove(path));
    if (rowHash == QLatin1String("none"))
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM note WHERE uid='%1'").arg(uid)));
    else if (rowHash != QLatin1String("old"))
        QVERIFY(m_db->exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'").arg(hashes.value(rowHash), uid)));
    if (awaited)
        QVERIFY(writeBytes(root() + QStringLiteral("/logs/awaited-archives"), uid.toLatin1()));
    if (!kept.isEmpty() && keptLeft)
        QVERIFY(writeBytes(kept, oldImage));
    if (newInPlace)
        QVERIFY(writeBytes(path, newImage));
    if (temporaryLeft)
        QVERIFY(writeBytes(temporary, newImage));
    // Lines that are not ours, one far longer than any of ours, and a last
    // line torn by the crash are passed over.
    const QByteArray line = (QFileInfo(path).fileName() + QLatin1Char('\t') + QFileInfo(temporary).fileName()
                             + QLatin1Char('\t') + (kept.isEmpty() ? QString() : QFileInfo(kept).fileName()))
                                .toUtf8();
    QVERIFY(writeBytes(root() + QStringLiteral("/archive-writes.journal"),
                       "not\tours\n" + QByteArray(10000, 'x') + "\n" + line + "\n" + line.left(20)));

    {
        ZNoteStore store;
        QVERIFY2(store.initDb(m_file) && store.loadDb(), qPrintable(store.openError()));
        settleFolderScan();
        QCOMPARE(QFileInfo(root() + QStringLiteral("/archive-writes.journal")).size(), qint64(0));
        // A row naming an archive that is not here still awaits it.
        QCOMPARE(store.awaitsArchive(uid), named == QLatin1String("cloud"));
        QSqlQuery row(ZNoteStoreTestAccess::database(&store));
        QVERIFY(row.exec(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)));
        QCOMPARE(row.next() ? row.value(0).toString() : QStringLiteral("none"), hashes.value(named, named));
    }
    if (body.isEmpty())
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(bodyOf(path), body);
    const QStringList aside = QDir(root() + QStringLiteral("/notes"))
                                  .entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), torn ? 1 : 0);
    if (torn)
        QCOMPARE(fileBytes(root() + QStringLiteral("/notes/") + aside.first()), newImage);
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(kept.isEmpty() || !QFile::exists(kept));
    if (named != QLatin1String("cloud"))
        QCOMPARE(unsoundParts(m_file), QStringList());
}

void TestZStoreWrites::journalLineOfForeignNames_data()
{
    // The temporary and kept names of a journal line, with <A> and <B> for
    // the file names of two notes' archives: each names a file that is not
    // the archive's own.
    QTest::addColumn<QString>("temporary");
    QTest::addColumn<QString>("kept");
    QTest::newRow("temporary outside notes/") << "../outside.txt" << "";
    QTest::newRow("temporary is another note's archive") << "<B>" << "";
    QTest::newRow("kept outside notes/") << "<A>.Tmp0a1" << "../outside.txt";
    QTest::newRow("kept is another note's archive") << "<A>.Tmp0a1" << "<B>";
    QTest::newRow("kept in a folder") << "<A>.Tmp0a1" << "sub/<A>.Kpt0b2";
    QTest::newRow("temporary in a folder") << "sub/<A>.Tmp0a1" << "";
}

// The reader passes over a line whose temporary or kept name is not
// "<archive>.XXXXXX": recovery at the next opening never removes or moves a
// file it names, in notes/ or outside.
void TestZStoreWrites::journalLineOfForeignNames()
{
    QFETCH(QString, temporary);
    QFETCH(QString, kept);
    ZNote* a = newNote(m_store, QStringLiteral("a"), QStringLiteral("<p>a</p>"));
    ZNote* b = newNote(m_store, QStringLiteral("b"), QStringLiteral("<p>b</p>"));
    QVERIFY(m_store->insertNote(a) && m_store->insertNote(b));
    const QString nameA = QFileInfo(archive(a->getUid())).fileName();
    const QString nameB = QFileInfo(archive(b->getUid())).fileName();
    temporary.replace(QLatin1String("<A>"), nameA).replace(QLatin1String("<B>"), nameB);
    kept.replace(QLatin1String("<A>"), nameA).replace(QLatin1String("<B>"), nameB);
    QVERIFY(m_store->closeDb());

    const QString notes = root() + QStringLiteral("/notes/");
    QVERIFY(QDir().mkpath(notes + QStringLiteral("sub")));
    // Both archives and every foreign file the line names are there, with
    // bytes of their own.
    QMap<QString, QByteArray> files;
    for (const QString& name : {nameA, nameB, temporary, kept}) {
        if (name.isEmpty() || ZStoreWriteJournal::isSiblingName(nameA, name))
            continue;
        const QString path = QDir::cleanPath(notes + name);
        if (!QFile::exists(path))
            QVERIFY(writeBytes(path, "bytes of " + name.toUtf8()));
        files.insert(path, fileBytes(path));
    }
    const QString journal = root() + QStringLiteral("/archive-writes.journal");
    const QByteArray line = (nameA + QLatin1Char('\t') + temporary + QLatin1Char('\t') + kept + QLatin1Char('\n')).toUtf8();
    QVERIFY(writeBytes(journal, line));
    ZStoreWriteJournal reader;
    reader.setPath(journal);
    QCOMPARE(reader.entries().size(), 0);

    {
        ZNoteStore store;
        QVERIFY2(store.initDb(m_file) && store.loadDb(), qPrintable(store.openError()));
        settleFolderScan();
    }
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        QVERIFY2(fileBytes(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(bodyOf(archive(a->getUid())), QStringLiteral("<p>a</p>"));
    QCOMPARE(bodyOf(archive(b->getUid())), QStringLiteral("<p>b</p>"));
    QCOMPARE(QFileInfo(journal).size(), qint64(0));
}

void TestZStoreWrites::integrityCheckRemovesWriteLeftovers()
{
    ZNote* note = newNote(m_store, QStringLiteral("note"));
    QVERIFY(m_store->insertNote(note));
    const QString uid = note->getUid();
    const QStringList leftovers = {archive(uid) + QStringLiteral(".Ab12xZ"), archive(ZUid::create()) + QStringLiteral(".000000")};
    const QStringList kept = {archive(uid), root() + QStringLiteral("/notes/readme.txt"),
                              archive(uid) + QStringLiteral(".toolong7")};
    for (const QString& path : leftovers + kept.mid(1)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }
    m_store->checkStoreAll();
    for (const QString& path : leftovers)
        QTRY_VERIFY2(!QFile::exists(path), qPrintable(path));
    for (const QString& path : kept)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

// The notes folder is listed on a worker thread while this one goes on
// writing. A name the listing saw that belongs to a write still open here
// (the replaced archive a rollback puts back) is left alone; the real
// leftovers go once no write is open.
void TestZStoreWrites::folderScanSparesOpenWrite()
{
    ZNote* note = newNote(m_store, QStringLiteral("note"), QStringLiteral("<p>old</p>"));
    QVERIFY(m_store->insertNote(note));
    const QString leftover = archive(ZUid::create()) + QStringLiteral(".Zz9Yy8");
    writeFile(leftover);

    PoolGate gate;
    m_store->checkStoreAll();
    {
        ZNoteStoreBulk bulk(m_store);
        note->setContent(QStringLiteral("<p>new</p>"));
        QVERIFY(m_store->saveNote(note->getUid(), note));
        QStringList inFlight = QDir(root() + QStringLiteral("/notes")).entryList({QStringLiteral("*.znf.*")}, QDir::Files);
        inFlight.removeOne(QFileInfo(leftover).fileName());
        QCOMPARE(inFlight.size(), 1);
        // The listing runs now and sees both; its result arrives while the
        // run is still open.
        gate.openAndWait();
        QTest::qWait(500);
        QVERIFY(QFile::exists(leftover));
        QVERIFY(QFile::exists(root() + QStringLiteral("/notes/") + inFlight.first()));
    }
    QCOMPARE(bodyOf(archive(note->getUid())), QStringLiteral("<p>old</p>"));
    QTRY_VERIFY(!QFile::exists(leftover));
    QCOMPARE(unsoundParts(m_file), QStringList());
}

// A store closed before the listing ended no longer holds the folder (the
// next writer may): what was listed stays.
void TestZStoreWrites::folderScanOfClosedStoreRemovesNothing()
{
    const QString leftover = archive(ZUid::create()) + QStringLiteral(".Qq1Ww2");
    writeFile(leftover);
    PoolGate gate;
    m_store->checkStoreAll();
    QVERIFY(m_store->closeDb());
    gate.openAndWait();
    QTest::qWait(300);
    QVERIFY(QFile::exists(leftover));
}

// TOLVARNOTE_KILLS sets the number of kills (24 by default).
void TestZStoreWrites::killedWriterLeavesSoundStore()
{
    QVERIFY(m_store->closeDb());
    const int rounds = qEnvironmentVariableIsSet("TOLVARNOTE_KILLS") ? qEnvironmentVariableIntValue("TOLVARNOTE_KILLS")
                                                                      : 24;
    QRandomGenerator rng(99);
    int kills = 0;
    int repaired = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), m_file});
        QVERIFY(child.waitForStarted());
        // Start-up time varies with the machine's load; the kill falls at a
        // random moment of the writing itself.
        QVERIFY(child.waitForReadyRead(60000));
        QTest::qWait(int(rng.bounded(300)));
        if (child.state() == QProcess::Running) {
            child.kill(); // SIGKILL
            ++kills;
        }
        QVERIFY(child.waitForFinished());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("writer ended by itself with code %1").arg(child.exitCode())));

        // Opening the store for writing puts right what the kill cut short.
        const bool interrupted = QFileInfo(root() + QStringLiteral("/archive-writes.journal")).size() > 0;
        {
            ZNoteStore store;
            QVERIFY2(store.initDb(m_file) && store.loadDb(), qPrintable(store.openError()));
            QSqlQuery check(ZNoteStoreTestAccess::database(store));
            QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            settleFolderScan();
        }
        repaired += interrupted ? 1 : 0;
        const QStringList problems = unsoundParts(m_file);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(round + 1).arg(problems.join(QStringLiteral(", ")))));
    }
    QVERIFY(kills >= rounds * 5 / 6);
    qInfo("%d kills, %d of them inside an archive write", kills, repaired);

    const QStringList uids = StoreFixture::Db(m_file, QStringLiteral("writes-check")).rows(QStringLiteral("SELECT uid FROM note"));
    QVERIFY(!uids.isEmpty());
    QStringList archives;
    QDir notes(root() + QStringLiteral("/notes"));
    for (const QString& name : notes.entryList({QStringLiteral("*.znf")}, QDir::Files))
        archives << notes.filePath(name);
    QProcess python;
    const QStringList pythonArgs = QStringList{QStringLiteral("-c"),
                                               QStringLiteral("import sys, zipfile\n"
                                                              "bad = [p for p in sys.argv[1:] if not zipfile.is_zipfile(p) "
                                                              "or zipfile.ZipFile(p).testzip() is not None]\n"
                                                              "print('\\n'.join(bad)); sys.exit(1 if bad else 0)\n")}
                                   + archives;
    python.start(QStringLiteral("python3"), pythonArgs);
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardOutput().constData());
    // Each note holds a body it was written with, never something else.
    for (const QString& path : archives)
        QVERIFY2(bodyOf(path).startsWith(QLatin1String("<html><body>")) || bodyOf(path) == ZNote::emptyNotePage(), qPrintable(path));
}

// Two processes on one store: the second is refused, or reads without
// writing; its integrity check never removes a file of the live writer,
// whose saves all go through. Once the writer is gone its lock is taken
// over and its leftovers removed.
void TestZStoreWrites::lockKeepsSecondProcessOff()
{
    QVERIFY(m_store->closeDb());
    const QString inFlight = root() + QStringLiteral("/notes/") + ZUid::create() + QStringLiteral(".znf.Ab12Cd");
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), m_file});
    QVERIFY(writer.waitForStarted());
    QVERIFY(writer.waitForReadyRead(60000));
    {
        QFile file(inFlight);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a write in flight");
    }

    ZNoteStore refused;
    QVERIFY(!refused.initDb(m_file));
    QVERIFY2(refused.openError().contains(QLatin1String("open for writing in another program")),
             qPrintable(refused.openError()));

    ZNoteStore reader;
    reader.setBusyPolicy(ZNoteStore::ReadOnlyWhenBusy);
    QVERIFY(reader.initDb(m_file));
    QVERIFY(reader.isReadOnly());
    QVERIFY(reader.loadDb());
    for (int i = 0; i < 20; ++i) {
        reader.checkStoreAll();
        QTest::qWait(10);
    }
    QVERIFY(QFile::exists(inFlight));
    QVERIFY(!reader.insertNote(newNote(&reader, QStringLiteral("not written"))));
    QVERIFY(!reader.setSetting(QStringLiteral("reader"), QStringLiteral("1")));
    // The writer's saves all went through while the checks ran.
    QCOMPARE(writer.state(), QProcess::Running);
    writer.kill();
    QVERIFY(writer.waitForFinished());
    reader.closeDb();

    ZNoteStore next;
    QVERIFY2(next.initDb(m_file) && next.loadDb(), qPrintable(next.openError()));
    QVERIFY(!next.isReadOnly());
    next.checkStoreAll();
    QTRY_VERIFY(!QFile::exists(inFlight));
    next.closeDb();
    QVERIFY(unsoundParts(m_file).isEmpty());

    // A process merely holding the store keeps it too.
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--holder"), m_file});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(60000));
    ZNoteStore again;
    QVERIFY(!again.initDb(m_file));
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(again.initDb(m_file));
}

// A process ending with a store still open ends cleanly and gives the
// store's lock up.
void TestZStoreWrites::storeLeftOpenGivesLockUpAtExit()
{
    QVERIFY(m_store->closeDb());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--left-open"), m_file});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(!QFile::exists(ZStoreLock::lockFilePath(root())));
    ZNoteStore next;
    QVERIFY2(next.initDb(m_file), qPrintable(next.openError()));
    QVERIFY(!next.isReadOnly());
}

// A store folder copied while its store was open here holds a lock file
// naming this very process, which holds no lock of the copy: the copy opens
// for writing, and the original keeps its lock.
void TestZStoreWrites::copiedLockTakenOver()
{
    const QString original = ZStoreLock::lockFilePath(root());
    QVERIFY(QFile::exists(original));
    const QString copyRoot = root() + QStringLiteral("-copy");
    QVERIFY(QDir().mkpath(copyRoot));
    for (const QString& name : QDir(root()).entryList(QDir::Files)) {
        QVERIFY(QFile::copy(root() + QLatin1Char('/') + name, copyRoot + QLatin1Char('/') + name));
    }
    QVERIFY(QFile::exists(copyRoot + QStringLiteral("/store.lock")));

    {
        ZNoteStore copy;
        QVERIFY2(copy.initDb(copyRoot + QStringLiteral("/index.zns")), qPrintable(copy.openError()));
        QVERIFY(!copy.isReadOnly());
        QVERIFY(ZStoreLock::isHeld(copyRoot));
        QVERIFY(copy.setSetting(QStringLiteral("copy"), QStringLiteral("1")));
        QVERIFY(copy.closeDb());
    }
    QVERIFY(!QFile::exists(copyRoot + QStringLiteral("/store.lock")));
    QVERIFY(QFile::exists(original));
    QVERIFY(ZStoreLock::isHeld(root()));

    // Under another spelling of its folder the open store is joined, never
    // taken over.
    const QString link = root() + QStringLiteral("-link");
    QVERIFY(QFile::link(root(), link));
    {
        ZNoteStore again;
        QVERIFY2(again.initDb(link + QStringLiteral("/index.zns")), qPrintable(again.openError()));
        QVERIFY(again.closeDb());
    }
    QVERIFY(QFile::exists(original));
    QVERIFY(ZStoreLock::isHeld(root()));
    QDir(copyRoot).removeRecursively();
    QFile::remove(link);
}

// A store whose folder went while it was open gives its lock up quietly,
// when it closes and at exit.
void TestZStoreWrites::lockOfRemovedFolder()
{
    const QString folder = root() + QStringLiteral("-gone");
    const QString file = folder + QStringLiteral("/index.zns");
    QVERIFY(QDir().mkpath(folder));
    {
        ZNoteStore maker;
        QVERIFY(StoreFixture::createStore(maker, file));
    }
    StoreWatch::QtMessages messages;
    {
        ZNoteStore store;
        QVERIFY2(store.initDb(file), qPrintable(store.openError()));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(store.closeDb());
    }
    QVERIFY(!ZStoreLock::isHeld(folder));
    QCOMPARE(messages.holding(QStringLiteral("lock file")), QStringList());

    QVERIFY(QDir().mkpath(folder));
    {
        ZNoteStore maker;
        QVERIFY(StoreFixture::createStore(maker, file));
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--folder-gone"), file});
    QVERIFY(child.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(!errors.contains(QLatin1String("lock file")), qPrintable(errors));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--holder") == 0)
        return runHolder(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--left-open") == 0)
        return runLeftOpen(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--folder-gone") == 0)
        return runFolderGone(QString::fromLocal8Bit(argv[2]));
    TestZStoreWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zstorewrites.moc"
