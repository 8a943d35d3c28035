#include "savefixture.h"
#include "storewatch.h"
#include "znoteimporter.h"
#include "zpipewatch.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QDir>

#include <sys/stat.h>

using SaveFixture::OpenStore;
using SaveFixture::bodyOf;
using SaveFixture::fileBytes;
using SaveFixture::md5;
using StoreFixture::Db;

// The integrity check: archives against the hashes of their rows, the
// repair of mismatches and the download request for missing archives.
class TestZIntegrity : public SaveFixture::OpenStoreTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void foldersMade();
    void mismatchFoundAnywhere_data();
    void mismatchFoundAnywhere();
    void mismatchesRepaired_data();
    void mismatchesRepaired();
    void missingArchivesRequested();
    void uidNamingNoArchiveNotRequested_data();
    void uidNamingNoArchiveNotRequested();
    void noStorageNoRequest();
    void queuedCheck_data();
    void queuedCheck();
    void pipeInNotesNeverRead_data();
    void pipeInNotesNeverRead();
    void positionNeverWrittenThroughALink_data();
    void positionNeverWrittenThroughALink();

private:
    // Notes with archives and matching hashes, inserted in this order.
    QStringList addNotes(int count);
    QString hashOf(const QString& uid);
};

void TestZIntegrity::initTestCase()
{
    setUpApp();
}

void TestZIntegrity::init()
{
    openStore();
    if (QTest::currentTestFailed())
        return;
    m_open->store.cloudStorage()->setStorageNames(QStringList() << QStringLiteral("fake"));
}

void TestZIntegrity::cleanup()
{
    closeStore();
}

QStringList TestZIntegrity::addNotes(int count)
{
    QStringList uids;
    Db db(m_open->file());
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i) {
        const QString uid = ZUid::create();
        const QString archive = m_open->archive(uid);
        ZZipEngine::appendContentToArchive(archive, QStringLiteral("<p>%1</p>").arg(i).toUtf8(),
                                           QStringLiteral("index.htm"));
        db.exec(QStringLiteral("INSERT INTO note (uid, title, contenttype, hash) VALUES ('%1', 't%2', 1, '%3')")
                    .arg(uid)
                    .arg(i)
                    .arg(md5(fileBytes(archive))));
        uids << uid;
    }
    db.exec(QStringLiteral("COMMIT"));
    return uids;
}

QString TestZIntegrity::hashOf(const QString& uid)
{
    Db db(m_open->file());
    return db.value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString();
}

void TestZIntegrity::foldersMade()
{
    const QString root = m_open->root();
    QDir(root + QStringLiteral("/cache")).removeRecursively();
    QDir(root + QStringLiteral("/revisions")).removeRecursively();
    StoreWatch::LogCapture log;
    QCOMPARE(m_open->store.checkStoreAll(), 0);
    QVERIFY(QDir(root + QStringLiteral("/cache")).exists());
    QVERIFY(QDir(root + QStringLiteral("/revisions")).exists());
    QVERIFY(log.contains(QStringLiteral(":checkStoreAll time=>")));
    QVERIFY(!log.contains(QStringLiteral("HashError:")));
}

// Each run checks the newest hundred rows and the next hundred of a slice
// that moves down with every run and starts again at the top: a mismatch is
// found wherever its row is, after a bounded number of runs.
void TestZIntegrity::mismatchFoundAnywhere_data()
{
    QTest::addColumn<int>("broken");
    QTest::addColumn<int>("runs"); // the run that finds it
    QTest::newRow("newest") << 349 << 1;
    QTest::newRow("250th, among the newest hundred") << 250 << 1;
    QTest::newRow("249th, in the first slice") << 249 << 1;
    QTest::newRow("150th, end of the first slice") << 150 << 1;
    QTest::newRow("149th, in the second slice") << 149 << 2;
    QTest::newRow("oldest, in the third slice") << 0 << 3;
}

void TestZIntegrity::mismatchFoundAnywhere()
{
    QFETCH(int, broken);
    QFETCH(int, runs);
    // Without a cloud, where the row of a mismatch is repaired at once.
    m_open->store.cloudStorage()->setStorageNames(QStringList());

    const QStringList uids = addNotes(350);
    // A connection of the test's own for each statement: hashOf opens one too.
    const auto exec = [this](const QString& sql) { return Db(m_open->file()).exec(sql); };
    for (int run = 1; run <= runs; ++run) {
        // Broken before every run: a run that does not look at it leaves it.
        QVERIFY(exec(QStringLiteral("UPDATE note SET hash='00' WHERE uid='%1'").arg(uids.at(broken))));
        StoreWatch::LogCapture log;
        QCOMPARE(m_open->store.checkStoreAll(), 0);
        QCOMPARE(log.contains(QStringLiteral("HashError:")), run == runs);
        QCOMPARE(hashOf(uids.at(broken)),
                 run == runs ? md5(fileBytes(m_open->archive(uids.at(broken)))) : QStringLiteral("00"));
        if (run < runs)
            QVERIFY(exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'")
                                .arg(md5(fileBytes(m_open->archive(uids.at(broken)))), uids.at(broken))));
    }

    // After the oldest row the slice starts again below the newest hundred.
    if (runs == 3) {
        QVERIFY(exec(QStringLiteral("UPDATE note SET hash='00' WHERE uid='%1'").arg(uids.at(249))));
        StoreWatch::LogCapture log;
        QCOMPARE(m_open->store.checkStoreAll(), 0);
        QVERIFY(log.contains(QStringLiteral("HashError:")));
    }
}

// Without a cloud every mismatch is repaired. With one, an archive whose row
// names another is asked for first: the cloud may hold the row's (the row
// is repaired only when it holds another, see tst_zfullversion); a row that
// names no archive takes the one in place at once.
void TestZIntegrity::mismatchesRepaired_data()
{
    QTest::addColumn<bool>("bound");
    QTest::newRow("no cloud") << false;
    QTest::newRow("bound to a cloud") << true;
}

void TestZIntegrity::mismatchesRepaired()
{
    QFETCH(bool, bound);
    ZNoteStore& store = m_open->store;
    if (!bound)
        store.cloudStorage()->setStorageNames(QStringList());
    QStringList uids = addNotes(4);
    // A note saved by the store, and one with no hash yet.
    ZNote* saved = m_open->inserted(1);
    QVERIFY(saved);
    saved->setContent(QStringLiteral("<p>saved</p>"));
    QVERIFY(saved->saveNote());
    ZNote* unsaved = m_open->inserted(1);
    QVERIFY(unsaved);

    Db db(m_open->file());
    QVERIFY(db.exec(QStringLiteral("UPDATE note SET hash='bad' WHERE uid='%1'").arg(uids.at(1))));
    QVERIFY(db.exec(QStringLiteral("UPDATE note SET hash=NULL WHERE uid='%1'").arg(uids.at(3))));
    const QString savedHash = hashOf(saved->getUid());
    QCOMPARE(savedHash, md5(fileBytes(m_open->archive(saved->getUid()))));
    // A connection of its own: hashOf opens and drops the test's one.
    const Db journal(m_open->file(), QStringLiteral("journal"));
    const QStringList journalBefore = journal.rows(QStringLiteral("SELECT * FROM history ORDER BY id"));
    QVERIFY(!journalBefore.isEmpty());

    StoreWatch::LogCapture log;
    QCOMPARE(store.checkStoreAll(), 0);
    // The repair is this copy's own bookkeeping: the change journal, which
    // the next sync publishes, gains no row from it.
    QCOMPARE(journal.rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journalBefore);

    // One line for the first mismatch in uid order, then every row repaired.
    QCOMPARE(log.lines.filter(QStringLiteral("HashError:")).size(), 1);
    uids << saved->getUid() << unsaved->getUid();
    for (const QString& uid : uids) {
        if (bound && uid == uids.at(1))
            QCOMPARE(hashOf(uid), QStringLiteral("bad"));
        else
            QCOMPARE(hashOf(uid), md5(fileBytes(m_open->archive(uid))));
    }
    QVERIFY(!log.contains(QStringLiteral(":checkStoreAll time=>")));
    QCOMPARE(store.cloudStorage()->pendingDownloads(), bound ? QStringList{uids.at(1)} : QStringList());
    QCOMPARE(store.awaitsArchive(uids.at(1)), bound);

    // A second run finds nothing: the archive asked for is awaited.
    StoreWatch::LogCapture second;
    store.checkStoreAll();
    QVERIFY(!second.contains(QStringLiteral("HashError:")));
    QCOMPARE(store.cloudStorage()->pendingDownloads(), bound ? QStringList{uids.at(1)} : QStringList());
    QCOMPARE(hashOf(uids.at(1)), bound ? QStringLiteral("bad") : md5(fileBytes(m_open->archive(uids.at(1)))));
}

void TestZIntegrity::missingArchivesRequested()
{
    ZNoteStore& store = m_open->store;
    const QStringList uids = addNotes(120);
    // Missing: one old note beyond the newest hundred, two new ones, and one
    // note whose local edits are not uploaded yet.
    const QStringList missing = QStringList() << uids.at(3) << uids.at(110) << uids.at(115);
    for (const QString& uid : missing)
        QVERIFY(QFile::remove(m_open->archive(uid)));
    const QString dirty = uids.at(118);
    QVERIFY(QFile::remove(m_open->archive(dirty)));
    store.cloudStorage()->addDirtyNote(dirty);

    QCOMPARE(store.checkStoreAll(), 0);

    QStringList requested = store.cloudStorage()->pendingDownloads();
    requested.sort();
    QStringList expected = missing;
    expected.sort();
    QCOMPARE(requested, expected);
}

// Note rows arrive through patches from other copies: a uid that is not a
// plain file name would make the download land outside the notes folder.
void TestZIntegrity::uidNamingNoArchiveNotRequested_data()
{
    QTest::addColumn<QString>("uid");
    QTest::newRow("parent folder") << QStringLiteral("../outside");
    QTest::newRow("far up") << QStringLiteral("../../../../tmp/outside");
    QTest::newRow("sub folder") << QStringLiteral("sub/inside");
    QTest::newRow("backslash") << QStringLiteral("..\\outside");
}

void TestZIntegrity::uidNamingNoArchiveNotRequested()
{
    QFETCH(QString, uid);
    ZNoteStore& store = m_open->store;
    const QStringList uids = addNotes(2);
    QVERIFY(QFile::remove(m_open->archive(uids.at(0))));
    Db db(m_open->file());
    QVERIFY(db.exec(QStringLiteral("INSERT INTO note (uid, title, contenttype) VALUES ('%1', 'x', 1)").arg(uid)));

    QCOMPARE(store.checkStoreAll(), 0);
    QCOMPARE(store.cloudStorage()->pendingDownloads(), QStringList() << uids.at(0));
}

void TestZIntegrity::noStorageNoRequest()
{
    ZNoteStore& store = m_open->store;
    store.cloudStorage()->setStorageNames(QStringList());
    const QStringList uids = addNotes(3);
    QVERIFY(QFile::remove(m_open->archive(uids.at(1))));
    StoreWatch::LogCapture log;
    QCOMPARE(store.checkStoreAll(), 0);
    QVERIFY(store.cloudStorage()->pendingDownloads().isEmpty());
    QVERIFY(log.contains(QStringLiteral(":checkStoreAll time=>")));
}

// The check queued with the cloud settings runs once however often it is
// queued meanwhile, and never on a store that closed meanwhile, even when
// that store opened again.
void TestZIntegrity::queuedCheck_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("runs");
    QTest::newRow("left open") << "" << 1;
    QTest::newRow("queued three times") << "queue" << 1;
    QTest::newRow("closed") << "close" << 0;
    QTest::newRow("closed and opened again") << "reopen" << 0;
    QTest::newRow("database replaced") << "replace" << 1;
}

void TestZIntegrity::queuedCheck()
{
    QFETCH(QString, then);
    QFETCH(int, runs);
    ZNoteStore& store = m_open->store;
    addNotes(2);
    StoreWatch::QtMessages messages;
    StoreWatch::LogCapture log;
    store.loadCloudStorageSetting();
    if (then == QLatin1String("queue")) {
        store.loadCloudStorageSetting();
        store.queueStoreCheck();
    } else if (then == QLatin1String("close") || then == QLatin1String("reopen")) {
        QVERIFY(store.closeDb());
        if (then == QLatin1String("reopen"))
            QVERIFY(store.initDb(m_open->file()));
    } else if (then == QLatin1String("replace")) {
        const QString replacement = m_open->root() + QStringLiteral("/replacement.zns");
        {
            Db db(m_open->file());
            QVERIFY(db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        QVERIFY(QFile::copy(m_open->file(), replacement));
        QCOMPARE(store.changeDBFile(replacement), 0);
    }
    QTest::qWait(1300);
    QCOMPARE(log.lines.filter(QStringLiteral(":checkStoreAll time=>")).size(), runs);
    QCOMPARE(messages.holding(QStringLiteral("database not open")), QStringList());
}


// A store folder from elsewhere with a named pipe among its note archives:
// no road that reads a store's files opens it (a read would wait for a
// writer for ever), and each road goes on with the other notes.
void TestZIntegrity::pipeInNotesNeverRead_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("integrity check") << "check";
    QTest::newRow("entry through the archive file engine") << "entry";
    QTest::newRow("entry looked for") << "exists";
    QTest::newRow("archive listing") << "list";
    QTest::newRow("backup") << "backup";
    QTest::newRow("export as page") << "page";
    QTest::newRow("export as archive") << "archive";
}

void TestZIntegrity::pipeInNotesNeverRead()
{
    QFETCH(QString, road);
    const QStringList uids = addNotes(2);
    ZNote* note = m_open->store.loadNote(uids.first());
    QVERIFY(note);
    const QString pipe = m_open->archive(uids.first());
    QVERIFY(QFile::remove(pipe));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString other = m_open->archive(uids.last());
    const QByteArray otherBytes = fileBytes(other);

    ZPipeWatch watch(pipe);
    QVERIFY(watch.isValid());
    if (road == QLatin1String("check")) {
        StoreWatch::LogCapture log;
        QCOMPARE(m_open->store.checkStoreAll(), 0);
        QVERIFY(!log.contains(QStringLiteral("HashError:")));
    } else if (road == QLatin1String("entry")) {
        QFile entry(pipe + QStringLiteral("/index.htm"));
        QVERIFY(!entry.open(QIODevice::ReadOnly));
        QCOMPARE(bodyOf(other), QStringLiteral("<p>1</p>"));
    } else if (road == QLatin1String("exists")) {
        QVERIFY(!QFile::exists(pipe + QStringLiteral("/index.htm")));
        QVERIFY(QFile::exists(other + QStringLiteral("/index.htm")));
    } else if (road == QLatin1String("list")) {
        QVERIFY(ZZipEngine::getFileList(pipe).isEmpty());
        QCOMPARE(ZZipEngine::getFileList(other), QStringList(QStringLiteral("index.htm")));
    } else if (road == QLatin1String("backup")) {
        const QString target = m_dir.path() + QStringLiteral("/pipe-backup%1").arg(m_counter);
        QVERIFY(m_open->store.backupDb(target));
        const QString copy = target + QLatin1Char('/') + QFileInfo(m_open->root()).fileName();
        QCOMPARE(fileBytes(copy + QStringLiteral("/notes/") + QFileInfo(other).fileName()), otherBytes);
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral("/notes/") + QFileInfo(pipe).fileName()));
    } else {
        ZNoteImporter importer;
        const QString ending = road == QLatin1String("page") ? QStringLiteral(".htm") : QStringLiteral(".znf");
        const QString target = m_dir.path() + QStringLiteral("/pipe-export%1").arg(m_counter) + ending;
        QCOMPARE(importer.exportTolvarNote(note, target), -1);
        QVERIFY(!QFileInfo::exists(target));
    }
    QVERIFY2(!watch.read(), "the pipe was opened");
    QCOMPARE(fileBytes(other), otherBytes);
}

void TestZIntegrity::positionNeverWrittenThroughALink_data()
{
    QTest::addColumn<bool>("toFile"); // the link leads to a file of the user's; else nowhere
    QTest::newRow("leading nowhere") << false;
    QTest::newRow("leading to a file") << true;
}

// A link stands where the check keeps how far its slice went: the check
// keeps it as a file of the store in the link's place, and what the link
// leads to is neither made nor written.
void TestZIntegrity::positionNeverWrittenThroughALink()
{
    QFETCH(bool, toFile);
    addNotes(250);
    const QString outside = m_dir.path() + QStringLiteral("/users-file%1.txt").arg(++m_counter);
    const QByteArray userBytes("the user's own file\n");
    if (toFile) {
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(userBytes), qint64(userBytes.size()));
    }
    const QString position = m_open->root() + QStringLiteral("/cache/check-position");
    QVERIFY(QDir().mkpath(QFileInfo(position).absolutePath()));
    QFile::remove(position);
    QVERIFY(QFile::link(outside, position));

    QCOMPARE(m_open->store.checkStoreAll(), 0);
    QVERIFY(QFileInfo(position).isFile() && !QFileInfo(position).isSymLink());
    QVERIFY(fileBytes(position).toLongLong() > 0);
    if (toFile)
        QCOMPARE(fileBytes(outside), userBytes);
    else
        QVERIFY(!QFileInfo::exists(outside));
}

QTEST_GUILESS_MAIN(TestZIntegrity)
#include "tst_zintegrity.moc"
