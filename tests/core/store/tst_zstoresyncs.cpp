// Disk syncs of the store's writes, counted by this program's own fsync,
// fdatasync and syncfs (exported, so SQLite, Qt and the store call them
// instead of the C library's, to which they forward): an insert or a save
// syncs its archive and the notes folder, a bulk run syncs the file system
// once before its commit and nothing per note, also with nested guards; a
// bulk run whose sync fails commits nothing.
#include "savefixture.h"
#include "znotestorebulk.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_archiveSyncs{0};
std::atomic<int> g_folderSyncs{0};
std::atomic<int> g_otherSyncs{0};
std::atomic<int> g_fileSystemSyncs{0};
// While above zero, syncfs fails (as on an I/O error) and counts it down.
std::atomic<int> g_failingFileSystemSyncs{0};

void countSync(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ++g_folderSyncs;
        return;
    }
    char path[4096];
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), path,
                                      sizeof(path) - 1);
    const QByteArray name(path, length > 0 ? int(length) : 0);
    if (name.contains("/notes/") && name.contains(".znf"))
        ++g_archiveSyncs;
    else
        ++g_otherSyncs;
}

} // namespace

extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    countSync(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    countSync(fd);
    return real(fd);
}

extern "C" int syncfs(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "syncfs"));
    ++g_fileSystemSyncs;
    if (g_failingFileSystemSyncs > 0) {
        --g_failingFileSystemSyncs;
        errno = EIO;
        return -1;
    }
    return real(fd);
}

class TestZStoreSyncs : public SaveFixture::OpenStoreTest
{
    Q_OBJECT
private slots:
    void initTestCase() { setUpApp(); }
    void init() { openStore(); }
    void cleanup() { closeStore(); }

    void syncsPerWrite_data();
    void syncsPerWrite();
    void failedSyncCommitsNothing_data();
    void failedSyncCommitsNothing();
};

// archive, folder, fileSystem: the syncs expected of each kind; the
// database's own (its log) are counted apart and must be at least one.
void TestZStoreSyncs::syncsPerWrite_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("archive");
    QTest::addColumn<int>("folder");
    QTest::addColumn<int>("fileSystem");
    QTest::newRow("insertNote") << "insert" << 1 << 1 << 0;
    QTest::newRow("saveNote with a body") << "save" << 1 << 1 << 0;
    QTest::newRow("bulk import of 20 notes") << "bulk" << 0 << 0 << 1;
    QTest::newRow("bulk import of 20 notes in nested guards") << "nested" << 0 << 0 << 1;
}

void TestZStoreSyncs::syncsPerWrite()
{
    QFETCH(QString, operation);
    QFETCH(int, archive);
    QFETCH(int, folder);
    QFETCH(int, fileSystem);
    ZNoteStore& store = m_open->store;
    ZNote* saved = m_open->inserted(1);
    QVERIFY(saved);
    auto import = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ZNote* note = m_open->newNote(1, QStringLiteral("imported %1").arg(i));
            note->setContent(QStringLiteral("<p>imported %1</p>").arg(i));
            if (!store.importNote(note))
                return false;
        }
        return true;
    };

    g_archiveSyncs = g_folderSyncs = g_otherSyncs = g_fileSystemSyncs = 0;
    if (operation == QLatin1String("insert")) {
        QVERIFY(m_open->inserted(1));
    } else if (operation == QLatin1String("save")) {
        saved->setContent(QStringLiteral("<p>edited</p>"));
        QVERIFY(store.saveNote(saved->getUid(), saved, true));
    } else if (operation == QLatin1String("bulk")) {
        ZNoteStoreBulk bulk(&store);
        QVERIFY(import(20));
        QVERIFY(bulk.commit());
    } else {
        ZNoteStoreBulk outer(&store);
        QVERIFY(import(10));
        {
            ZNoteStoreBulk inner(&store);
            QVERIFY(import(10));
            QVERIFY(inner.commit());
        }
        QCOMPARE(g_fileSystemSyncs.load(), 0);
        QVERIFY(outer.commit());
    }
    QCOMPARE(g_archiveSyncs.load(), archive);
    QCOMPARE(g_folderSyncs.load(), folder);
    QCOMPARE(g_fileSystemSyncs.load(), fileSystem);
    QVERIFY(g_otherSyncs.load() >= 1);
    QVERIFY(g_otherSyncs.load() <= 2);
}

void TestZStoreSyncs::failedSyncCommitsNothing_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("one guard") << false;
    QTest::newRow("nested guards") << true;
}

// The file system cannot be synced once, before the commit of a bulk run
// that imports notes and saves an existing one: the commit answers false,
// the tables and the notes folder are as before the run, and the next run
// commits.
void TestZStoreSyncs::failedSyncCommitsNothing()
{
    QFETCH(bool, nested);
    ZNoteStore& store = m_open->store;
    ZNote* saved = m_open->inserted(1);
    QVERIFY(saved);
    saved->setContent(QStringLiteral("<p>before the run</p>"));
    QVERIFY(store.saveNote(saved->getUid(), saved, true));
    const StoreFixture::Db db(m_open->file());
    const QStringList before = StoreFixture::snapshot(db, m_open->root());
    const int notesBefore = db.value(QStringLiteral("SELECT count(*) FROM note")).toInt();
    auto run = [&](const QString& body) {
        for (int i = 0; i < 3; ++i) {
            ZNote* note = m_open->newNote(1, QStringLiteral("imported %1").arg(i));
            note->setContent(QStringLiteral("<p>imported %1</p>").arg(i));
            if (!store.importNote(note)) {
                delete note;
                return false;
            }
        }
        saved->setContent(body);
        return store.saveNote(saved->getUid(), saved, true);
    };

    bool committed = true;
    g_failingFileSystemSyncs = 1;
    {
        ZNoteStoreBulk outer(&store);
        QVERIFY(outer.isActive());
        if (nested) {
            ZNoteStoreBulk inner(&store);
            QVERIFY(run(QStringLiteral("<p>in the run</p>")));
            QVERIFY(inner.commit());
        } else {
            QVERIFY(run(QStringLiteral("<p>in the run</p>")));
        }
        committed = outer.commit();
    }
    QCOMPARE(g_failingFileSystemSyncs.load(), 0);
    QVERIFY(!committed);
    QCOMPARE(store.writeDepth(), 0);
    QCOMPARE(StoreFixture::snapshot(db, m_open->root()), before);
    QCOMPARE(SaveFixture::bodyOf(m_open->archive(saved->getUid())), QStringLiteral("<p>before the run</p>"));

    {
        ZNoteStoreBulk bulk(&store);
        QVERIFY(run(QStringLiteral("<p>second run</p>")));
        QVERIFY(bulk.commit());
    }
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM note")).toInt(), notesBefore + 3);
    QCOMPARE(SaveFixture::bodyOf(m_open->archive(saved->getUid())), QStringLiteral("<p>second run</p>"));
}

QTEST_GUILESS_MAIN(TestZStoreSyncs)
#include "tst_zstoresyncs.moc"
