// Writing a user's file whole: the new bytes in place, or the old file byte
// for byte with false and a logged reason; nothing left beside it. A disk
// that fails is played by a file size limit (a full disk) and by this
// program's own fsync (exported, so the writer calls it instead of the C
// library's), which fails for regular files while asked to, as a failing
// disk or a network file system answers.
#include "filesizelimit.h"
#include "zfilewriter.h"
#include "zlogcapture.h"
#include "zregularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

std::atomic<bool> g_failingFileSyncs{false};

} // namespace

extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info;
    if (g_failingFileSyncs && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

class TestZFileWriter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writes_data();
    void writes();
    void failingDiskKeepsOldFile_data();
    void failingDiskKeepsOldFile();
    void onlyRegularFilesReplaced();
    void newFileNeverReplaces();
    void uncommittedWriteLeavesOldFile();
    void storesOwnFileMovedNeverThroughALink_data();
    void storesOwnFileMovedNeverThroughALink();
    void wholeFileMovedOnlyToAFreeName_data();
    void wholeFileMovedOnlyToAFreeName();

private:
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    static QByteArray bytesOf(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static bool put(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }
    QStringList names() const { return QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot); }
    QTemporaryDir* m_dir = nullptr;
};

void TestZFileWriter::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestZFileWriter::cleanup()
{
    delete m_dir;
}

void TestZFileWriter::writes_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new file") << false << false << QByteArray("new text");
    QTest::newRow("over a file") << true << false << QByteArray("new text");
    QTest::newRow("empty over a file") << true << false << QByteArray();
    QTest::newRow("through a link") << true << true << QByteArray("new text");
}

// The bytes are in place; an existing file keeps its permissions, a link
// stays a link to the written file; no temporary file is left.
void TestZFileWriter::writes()
{
    QFETCH(bool, existing);
    QFETCH(bool, link);
    QFETCH(QByteArray, bytes);
    const QString target = path("target.txt");
    QString written = target;
    if (existing) {
        QVERIFY(put(target, "old"));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    if (link) {
        written = path("link.txt");
        QVERIFY(QFile::link(target, written));
    }
    QVERIFY(ZFileWriter::writeFile(written, bytes));
    QCOMPARE(bytesOf(target), bytes);
    if (existing)
        QCOMPARE(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::ReadGroup);
    QCOMPARE(QFileInfo(written).isSymLink(), link);
    QCOMPARE(names(), link ? QStringList({"link.txt", "target.txt"}) : QStringList{"target.txt"});

    // A copy: the same bytes in a new place.
    QVERIFY(ZFileWriter::copyFile(target, path("copy.txt")));
    QCOMPARE(bytesOf(path("copy.txt")), bytes);
}

void TestZFileWriter::failingDiskKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("syncFails"); // else the disk is full
    for (const char* how : {"write", "pieces", "copy", "new"}) {
        QTest::addRow("%s, full disk", how) << QString::fromLatin1(how) << false;
        QTest::addRow("%s, sync fails", how) << QString::fromLatin1(how) << true;
    }
}

// A full disk lets no file grow past 64 bytes; a failing disk answers the
// sync of the written file with an error. Either way the write fails, and
// the old file stays byte for byte with nothing beside it.
void TestZFileWriter::failingDiskKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(bool, syncFails);
    const QByteArray large(1000, 'n');
    const QString source = path("source.bin");
    QVERIFY(put(source, large));
    const QString target = path("target.txt");
    const bool fresh = how == QLatin1String("new");
    if (!fresh)
        QVERIFY(put(target, "old text"));
    const QStringList before = names();
    ZLogCapture log;
    bool written = true;
    {
        QScopedPointer<FileSizeLimit> limit(syncFails ? nullptr : new FileSizeLimit(64));
        QVERIFY(!limit || limit->ok());
        g_failingFileSyncs = syncFails;
        auto syncsAgain = qScopeGuard([] { g_failingFileSyncs = false; });
        if (how == QLatin1String("write")) {
            written = ZFileWriter::writeFile(target, large);
        } else if (how == QLatin1String("copy")) {
            written = ZFileWriter::copyFile(source, target);
        } else if (how == QLatin1String("new")) {
            written = ZFileWriter::writeNewFile(target, large);
        } else {
            ZFileWriter writer(target);
            written = writer.open();
            for (int i = 0; written && i < 20; ++i)
                written = writer.write(large.left(50));
            written = written && writer.commit();
        }
    }
    QVERIFY(!written);
    QCOMPARE(names(), before);
    if (!fresh)
        QCOMPARE(bytesOf(target), QByteArray("old text"));
    QVERIFY2(log.has(ZLogging::WarnLevel, QStringLiteral("file not written:")), qPrintable(log.text()));
    if (syncFails)
        QVERIFY2(log.has(ZLogging::WarnLevel, QStringLiteral("not synced:")), qPrintable(log.text()));
}

// A folder or a pipe of the target's name is never replaced.
void TestZFileWriter::onlyRegularFilesReplaced()
{
    const QString folder = path("folder");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!ZFileWriter::writeFile(folder, "text"));
    QVERIFY(QFileInfo(folder).isDir());
    const QString pipe = path("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!ZFileWriter::writeFile(pipe, "text"));
    QVERIFY(!QFileInfo(pipe).isFile());
    QCOMPARE(names(), (QStringList{"folder", "pipe"}));
}

// A new file is made only where no file or link of its name is.
void TestZFileWriter::newFileNeverReplaces()
{
    const QString target = path("target.txt");
    QVERIFY(ZFileWriter::writeNewFile(target, "first"));
    QVERIFY(!ZFileWriter::writeNewFile(target, "second"));
    QCOMPARE(bytesOf(target), QByteArray("first"));
    const QString link = path("link.txt");
    QVERIFY(QFile::link(path("elsewhere.txt"), link));
    QVERIFY(!ZFileWriter::writeNewFile(link, "through"));
    QVERIFY(!QFileInfo::exists(path("elsewhere.txt")));
}

// A write given up, or never committed, leaves the old file.
void TestZFileWriter::uncommittedWriteLeavesOldFile()
{
    const QString target = path("target.txt");
    QVERIFY(put(target, "old text"));
    {
        ZFileWriter writer(target);
        QVERIFY(writer.open());
        QVERIFY(writer.write(QByteArray("new")));
    }
    {
        ZFileWriter writer(target);
        QVERIFY(writer.open());
        QVERIFY(writer.write(QByteArray("new")));
        writer.cancel();
        QVERIFY(!writer.commit());
    }
    QCOMPARE(bytesOf(target), QByteArray("old text"));
    QCOMPARE(names(), QStringList{"target.txt"});
}

void TestZFileWriter::storesOwnFileMovedNeverThroughALink_data()
{
    QTest::addColumn<QString>("there");  // what stands at the name: "", "link nowhere", "link to a file", "file"
    QTest::addColumn<bool>("otherDisk"); // the file comes from another file system
    QTest::addColumn<bool>("moved");
    QTest::newRow("nothing there") << "" << false << true;
    QTest::newRow("a link leading nowhere") << "link nowhere" << false << true;
    QTest::newRow("a link to a file") << "link to a file" << false << true;
    QTest::newRow("a file") << "file" << false << false;
    QTest::newRow("a link leading nowhere, from another disk") << "link nowhere" << true << true;
    QTest::newRow("a link to a file, from another disk") << "link to a file" << true << true;
}

// A file the store keeps for itself moves into its name: a link standing
// there is replaced (what it leads to is neither made nor written), also
// when the file comes from another file system and is copied; a file
// standing there stays, and so does the file that would have moved.
void TestZFileWriter::storesOwnFileMovedNeverThroughALink()
{
    QFETCH(QString, there);
    QFETCH(bool, otherDisk);
    QFETCH(bool, moved);
    QScopedPointer<QTemporaryDir> elsewhere;
    QString from = path(QStringLiteral("arrived"));
    if (otherDisk) {
        elsewhere.reset(new QTemporaryDir(QStringLiteral("/dev/shm/tst_zfilewriter-XXXXXX")));
        if (!elsewhere->isValid() || QStorageInfo(elsewhere->path()).device() == QStorageInfo(m_dir->path()).device())
            QSKIP("no second file system at hand");
        from = elsewhere->path() + QStringLiteral("/arrived");
    }
    QVERIFY(put(from, "the store's file"));
    const QString name = path(QStringLiteral("own"));
    const QString outside = path(QStringLiteral("users-file"));
    if (there == QLatin1String("link to a file") || there == QLatin1String("file"))
        QVERIFY(put(there == QLatin1String("file") ? name : outside, "the user's file"));
    if (there.startsWith(QLatin1String("link")))
        QVERIFY(QFile::link(outside, name));

    QCOMPARE(ZRegularFile::moveOwn(from, name), moved);
    QCOMPARE(QFileInfo::exists(from), !moved);
    QVERIFY(!QFileInfo(name).isSymLink() || !moved);
    QCOMPARE(bytesOf(name), moved ? QByteArray("the store's file") : QByteArray("the user's file"));
    if (there == QLatin1String("link to a file"))
        QCOMPARE(bytesOf(outside), QByteArray("the user's file"));
    else
        QVERIFY(!QFileInfo::exists(outside));
}

void TestZFileWriter::wholeFileMovedOnlyToAFreeName_data()
{
    QTest::addColumn<QString>("there"); // what stands at the name: "", "file", "link nowhere", "link to a file"
    QTest::addColumn<bool>("moved");
    QTest::newRow("nothing there") << "" << true;
    QTest::newRow("a file") << "file" << false;
    QTest::newRow("a link leading nowhere") << "link nowhere" << false;
    QTest::newRow("a link to a file") << "link to a file" << false;
}

// A whole file (a database set aside, a journal named when whole) moves
// only to a name where nothing stands: what stands there, a link included,
// stays as it was, and so does the file that would have moved.
void TestZFileWriter::wholeFileMovedOnlyToAFreeName()
{
    QFETCH(QString, there);
    QFETCH(bool, moved);
    const QString from = path(QStringLiteral("whole"));
    QVERIFY(put(from, "the whole file"));
    const QString name = path(QStringLiteral("free"));
    const QString outside = path(QStringLiteral("users-file"));
    if (there == QLatin1String("file") || there == QLatin1String("link to a file"))
        QVERIFY(put(there == QLatin1String("file") ? name : outside, "the user's file"));
    if (there.startsWith(QLatin1String("link")))
        QVERIFY(QFile::link(outside, name));

    QCOMPARE(ZRegularFile::moveToFreeName(from, name), moved);
    QCOMPARE(bytesOf(from), moved ? QByteArray() : QByteArray("the whole file"));
    QCOMPARE(QFileInfo::exists(from), !moved);
    QCOMPARE(QFileInfo(name).isSymLink(), there.startsWith(QLatin1String("link")));
    if (moved)
        QCOMPARE(bytesOf(name), QByteArray("the whole file"));
    else if (there == QLatin1String("file") || there == QLatin1String("link to a file"))
        QCOMPARE(bytesOf(name), QByteArray("the user's file"));
    if (there == QLatin1String("link to a file"))
        QCOMPARE(bytesOf(outside), QByteArray("the user's file"));
    else
        QVERIFY(!QFileInfo::exists(outside));
}

QTEST_GUILESS_MAIN(TestZFileWriter)
#include "tst_zfilewriter.moc"
