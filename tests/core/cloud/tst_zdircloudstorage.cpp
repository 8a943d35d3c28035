/*
 * Runs the shared conformance suite on storages over one temporary directory, then a set of tests
 * of its own, and returns the failures of both as the exit status. Each of these tests gets a
 * fresh storage rooted at cloud/root in a temporary directory, with a folder /store in it.
 * Requests give their result directly, and the tests compare it with the files on disk, the
 * counters in stat and the call log. Faults such as offline, failing paths, truncation and delay
 * are switched on by the test and end with its storage.
 */
#include "zcloudstorageconformance.h"
#include "zcsfileinfo.h"
#include "zdircloudstorage.h"
#include "zlogcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The directory-backed test storage: the contract suite, then its fault hooks.
class TestZDirCloudStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nothingLeavesTheRoot_data();
    void nothingLeavesTheRoot();
    void offline();
    void failingPaths();
    void truncatedDownload();
    void delayRunsOtherTimers();
    void callLogAndStatistics();
    void uploadNeedsFolderAndOverwrite();
    void uploadIfMatchRefusesChangedFile();

private:
    QByteArray bytesOf(const QString& path) const;
    QString local(const QString& name, const QByteArray& bytes);

    QTemporaryDir* m_dir = nullptr;
    ZDirCloudStorage* m_storage = nullptr;
};

// A file that cannot be opened gives empty bytes, so a missing file fails a comparison with any
// expected content instead of stopping the test.
QByteArray TestZDirCloudStorage::bytesOf(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a source file for uploads, under local/ and so outside the storage's root. A second call
// with the same name replaces the content. The file is closed when the function returns, so the
// bytes are on disk before the path is used.
QString TestZDirCloudStorage::local(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(QStringLiteral("local/") + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void TestZDirCloudStorage::init()
{
    m_dir = new QTemporaryDir;
    // The root lies two levels down so that there is room above it, inside the temporary
    // directory, to see whether something got out.
    m_storage = new ZDirCloudStorage(m_dir->filePath(QStringLiteral("cloud/root")));
    m_storage->requestCreateFolder(QStringLiteral("/store"));
    // Empties the call log but not the request counter, which keeps counting the folder just made.
    m_storage->clearCalls();
}

void TestZDirCloudStorage::cleanup()
{
    // The storage goes first, while the directory it works on still exists.
    delete m_storage;
    delete m_dir;
}

void TestZDirCloudStorage::nothingLeavesTheRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("parent") << QStringLiteral("/../outside");
    QTest::newRow("inner parent") << QStringLiteral("/store/../../outside");
    // This path would stay inside the root, yet it must be refused too: a dot part is not
    // accepted, wherever it leads.
    QTest::newRow("dot") << QStringLiteral("/./outside");
    // A backslash separates folders on some systems and is a plain character on others; the path
    // must be refused on both.
    QTest::newRow("backslash") << QStringLiteral("/..\\outside");
    QTest::newRow("relative") << QStringLiteral("outside");
}

void TestZDirCloudStorage::nothingLeavesTheRoot()
{
    QFETCH(QString, path);
    ZLogCapture log;
    QVERIFY(!m_storage->requestCreateFolder(path).toBool());
    // The source file exists, so the refusal cannot come from there.
    QVERIFY(!m_storage->requestUpload(local(QStringLiteral("f.txt"), "x"), path, true).toBool());
    QVERIFY(!m_storage->requestDelete(path).toBool());
    // Where both "/../outside" and "/store/../../outside" would end up, seen from cloud/root.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("cloud/outside"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("outside"))));
    // The refused delete must not have taken the root itself.
    QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("cloud/root"))).isDir());
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("dir error:")));
}

void TestZDirCloudStorage::offline()
{
    // Uploaded while still online, so that the failed download below is due to the offline state
    // and not to a missing file.
    m_storage->requestUpload(local(QStringLiteral("a.txt"), "abc"), QStringLiteral("/store"), true);
    m_storage->setOffline(true);
    QVERIFY(!m_storage->checkAvailable().toBool());
    QVERIFY(m_storage->isDisabled());
    QVERIFY(m_storage->requestMetadata(QStringLiteral("/store")).toList().isEmpty());
    const QString out = m_dir->filePath(QStringLiteral("out"));
    // The target folder exists, so it cannot be the reason why no file appears.
    QDir().mkpath(out);
    m_storage->requestDownload(QStringLiteral("/store/a.txt"), out, 3);
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/a.txt")));

    m_storage->setOffline(false);
    QVERIFY(m_storage->checkAvailable().toBool());
    QVERIFY(!m_storage->isDisabled());
    // Requests turned away while offline do not count as errors.
    QCOMPARE(m_storage->stat->errorRequest, 0u);
}

void TestZDirCloudStorage::failingPaths()
{
    m_storage->requestCreateFolder(QStringLiteral("/store/notes"));
    // Shares its first letters with the failing folder: /store/notes must cover itself and
    // /store/notes/sub, but not /store/notesX. Comparing bare prefixes would block all three.
    m_storage->requestCreateFolder(QStringLiteral("/store/notesX"));
    m_storage->addFailingPath(QStringLiteral("/store/notes"));
    QVERIFY(!m_storage->requestUpload(local(QStringLiteral("n.znf"), "n"), QStringLiteral("/store/notes"), true).toBool());
    QVERIFY(!m_storage->requestCreateFolder(QStringLiteral("/store/notes/sub")).toBool());
    // A sibling whose name only starts the same is not affected.
    QVERIFY(m_storage->requestUpload(local(QStringLiteral("n.znf"), "n"), QStringLiteral("/store/notesX"), true).toBool());
    QVERIFY(m_storage->requestUpload(local(QStringLiteral("s.json"), "s"), QStringLiteral("/store"), true).toBool());
    // The refused upload and the refused folder; the two uploads that went through add nothing.
    QCOMPARE(m_storage->stat->errorRequest, 2u);
    m_storage->clearFailingPaths();
    QVERIFY(m_storage->requestUpload(local(QStringLiteral("n.znf"), "n"), QStringLiteral("/store/notes"), true).toBool());
}

void TestZDirCloudStorage::truncatedDownload()
{
    m_storage->requestUpload(local(QStringLiteral("7.zip"), QByteArray(1000, 'z')), QStringLiteral("/store"), true);
    m_storage->setTruncatedDownloads(100);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The full size of 1000 is asked for, yet only the first 100 bytes arrive, as with a
    // connection that breaks off. Callers have to notice the short file themselves.
    m_storage->requestDownload(QStringLiteral("/store/7.zip"), out, 1000);
    QCOMPARE(bytesOf(out + QStringLiteral("/7.zip")), QByteArray(100, 'z'));
}

void TestZDirCloudStorage::delayRunsOtherTimers()
{
    m_storage->setDelay(50);
    bool fired = false;
    // A zero timer fires only when an event loop runs, and the test starts none itself. If it has
    // fired by the end, the delayed request ran the loop while it waited, so other code may run in
    // the middle of a request.
    QTimer::singleShot(0, this, [&fired]() { fired = true; });
    QVERIFY(m_storage->requestCreateFolder(QStringLiteral("/store/later")).toBool());
    QVERIFY(fired);
}

void TestZDirCloudStorage::callLogAndStatistics()
{
    // 2048 bytes are exactly 2 KB at 1024 bytes each, so the float counters can be compared
    // without a tolerance.
    const QByteArray bytes(2048, 'b');
    m_storage->requestUpload(local(QStringLiteral("2.zip"), bytes), QStringLiteral("/store"), false);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    m_storage->requestDownload(QStringLiteral("/store/2.zip"), out, 2048);
    m_storage->setTimeOutSetting(10, 60);
    // An entry is the method's name and its arguments, separated by blanks, in the order of the
    // calls. The time-out setting is logged here but is not among the three requests counted
    // below.
    QCOMPARE(m_storage->calls(),
             QStringList({QStringLiteral("requestUpload ") + m_dir->filePath(QStringLiteral("local/2.zip"))
                              + QStringLiteral(" /store false"),
                          QStringLiteral("requestDownload /store/2.zip ") + out + QStringLiteral(" 2048"),
                          QStringLiteral("setTimeOutSetting 10 60")}));
    QCOMPARE(m_storage->stat->totalRequest, 3u); // the folder made in init() counts too
    QCOMPARE(m_storage->stat->uploadKBytes, 2.0f);
    QCOMPARE(m_storage->stat->downloadKBytes, 2.0f);
    QCOMPARE(m_storage->minTimeOut(), 10);
    QCOMPARE(m_storage->maxTimeOut(), 60);
}

void TestZDirCloudStorage::uploadNeedsFolderAndOverwrite()
{
    const QString file = local(QStringLiteral("x.txt"), "one");
    QVERIFY(!m_storage->requestUpload(file, QStringLiteral("/missing"), true).toBool());
    QVERIFY(m_storage->requestUpload(file, QStringLiteral("/store"), false).toBool());
    // The same local file now holds "two", so finding "one" in the storage afterwards shows that
    // the refused upload changed nothing.
    QVERIFY(!m_storage->requestUpload(local(QStringLiteral("x.txt"), "two"), QStringLiteral("/store"), false).toBool());
    QCOMPARE(bytesOf(m_storage->localPath(QStringLiteral("/store/x.txt"))), QByteArray("one"));
}

// Matched to an etag (a listing's), an upload goes only over the file the
// etag names; with conditional uploads off, the storage says it refuses
// nothing and writes what it is asked.
void TestZDirCloudStorage::uploadIfMatchRefusesChangedFile()
{
    QVERIFY(m_storage->refusesTakenName() && m_storage->refusesChangedFile());
    QVERIFY(m_storage->requestUpload(local(QStringLiteral("n.znf"), "first"), QStringLiteral("/store"), true).toBool());
    const QVariantList listing = m_storage->requestMetadata(QStringLiteral("/store/n.znf")).toList();
    QCOMPARE(listing.size(), 1);
    // The etag is copied out before the entry is deleted; the listing hands over plain pointers,
    // which the caller has to free.
    const QString etag = listing.first().value<ZcsFileInfo*>()->etag();
    delete listing.first().value<ZcsFileInfo*>();
    QVERIFY(!etag.isEmpty());
    // Another copy's version lands: the etag read before no longer matches.
    QVERIFY(m_storage->requestUpload(local(QStringLiteral("n.znf"), "theirs"), QStringLiteral("/store"), true).toBool());
    // Read just before the refused upload, so the check is for exactly one more error and does not
    // depend on the total so far.
    const uint errors = m_storage->errorCount();
    QVERIFY(!m_storage->requestUploadIfMatch(local(QStringLiteral("n.znf"), "mine"), QStringLiteral("/store"), etag)
                 .toBool());
    QCOMPARE(m_storage->errorCount(), errors + 1);
    QCOMPARE(bytesOf(m_storage->localPath(QStringLiteral("/store/n.znf"))), QByteArray("theirs"));
    // Nor over nothing: a file gone is a changed one.
    QVERIFY(!m_storage->requestUploadIfMatch(local(QStringLiteral("m.znf"), "mine"), QStringLiteral("/store"), etag)
                 .toBool());
    QVERIFY(!QFile::exists(m_storage->localPath(QStringLiteral("/store/m.znf"))));

    m_storage->setConditionalUploads(false);
    QVERIFY(!m_storage->refusesTakenName() && !m_storage->refusesChangedFile());
    // The same outdated etag that was refused above; now it is ignored and "mine" replaces
    // "theirs".
    QVERIFY(m_storage->requestUploadIfMatch(local(QStringLiteral("n.znf"), "mine"), QStringLiteral("/store"), etag)
                .toBool());
    QCOMPARE(bytesOf(m_storage->localPath(QStringLiteral("/store/n.znf"))), QByteArray("mine"));
}

int main(int argc, char** argv)
{
    // Must exist before the tests, since timers and the delay need an application object for their
    // event loop.
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    // The suite gets a function and not a storage, so it can make new ones itself. All of them
    // share one root, so files written through one are there for the next.
    int failures = ZCloudStorageConformance::run([&root]() { return new ZDirCloudStorage(root.path()); });
    TestZDirCloudStorage tests;
    // qExec() returns the number of failed tests, so the sum is zero only if both parts passed.
    failures += QTest::qExec(&tests, argc, argv);
    return failures;
}

#include "tst_zdircloudstorage.moc"
