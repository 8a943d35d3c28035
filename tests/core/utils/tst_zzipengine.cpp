/*
 * Runs ZZipEngine's calls that write, replace, list and unpack zip entries, and checks that QFile
 * and QFileInfo can open an entry through a path such as notes/u1.znf/index.htm. The handler that
 * makes such paths work is created once in initTestCase(), along with archives in m_fixture that
 * the path tests only read. Tests that write archives do so in the fresh folder set up by init().
 * An entry is read back by two routes: entryBytes() goes through ZZipEngine, while fileBytes() on
 * an entry path goes through the handler.
 */
#include "zipfixture.h"
#include "zlog.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using ZipFixture::fileBytes;

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Loads the whole archive and unpacks from memory, so the result does not depend on entry paths
// being resolved. An archive that cannot be opened is passed on as empty bytes.
QByteArray entryBytes(const QString& archivePath, const QString& entryName)
{
    QByteArray zip = fileBytes(archivePath);
    return ZZipEngine::unCompressContentFromArchive(zip, entryName);
}

const QByteArray kBody("<html><body>the note body</body></html>");
// Lies far enough back that a rewrite of a file stamped with it shows as a changed modification
// time. The even second also survives file systems that keep times in two-second steps.
const QDateTime kOldStamp(QDate(2020, 1, 2), QTime(3, 4, 6), Qt::LocalTime);

} // namespace

class TestZZipEngine : public ZipFixture::ZipTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest finds these slots through the meta-object. ZipTest has no Q_OBJECT, so init() and
    // cleanup() are declared here and forward to the base.
    void init();
    void cleanup();

    // entry operations
    void updateTwiceKeepsOneEntry();
    void appendReplacesOrAdds();
    void profileRoundTripInMemory();
    void appendDirFlattensFolders();
    void missingSourcesAndArchives();
    void unCompressToDirCreatesFolders();

    // file engine
    void pathRule_data();
    void pathRule();
    void openModes();
    void engineReadsWriteNothing();
    void engineReaderClosingAfterWriter();

private:
    ZZipEngineHandler* m_handler = nullptr;
    // Lives as long as the test object, unlike m_dir, which is replaced for every test function
    // and data row. Tests must leave its archives unchanged, since later ones read them too.
    QTemporaryDir m_fixture;
    QString fixture(const QString& name) const { return m_fixture.filePath(name); }
};

void TestZZipEngine::initTestCase()
{
    // Created once and kept, as the session does; it serves the whole process.
    m_handler = new ZZipEngineHandler;
    QVERIFY(m_fixture.isValid());

    // Holds one entry at the top, one in a subfolder and one with a blank in its name, which
    // pathRule() expects to be refused as a path although it is in the archive.
    const QString note = fixture(QStringLiteral("notes/u1.znf"));
    QVERIFY(QDir().mkpath(fixture(QStringLiteral("notes"))));
    QVERIFY(ZZipEngine::updateContentToArchive(note, kBody, QStringLiteral("index.htm")));
    QVERIFY(ZZipEngine::appendContentToArchive(note, QByteArray("PNG"), QStringLiteral("images/a.png")));
    QVERIFY(ZZipEngine::appendContentToArchive(note, QByteArray("blank"), QStringLiteral("my picture.png")));

    // The archive really exists, so when U.ZNF/index.htm is refused the cause is the upper-case
    // name and not a missing file.
    QVERIFY(ZZipEngine::appendContentToArchive(fixture(QStringLiteral("U.ZNF")), kBody, QStringLiteral("index.htm")));
    QVERIFY(ZZipEngine::appendContentToArchive(fixture(QStringLiteral("tpl.znt")), QByteArray("tpl pic"),
                                               QStringLiteral("images/a.png")));
    QVERIFY(ZZipEngine::appendContentToArchive(fixture(QStringLiteral("store.zst")), QByteArray("select 1;"),
                                               QStringLiteral("data.sql")));
    // a.znf is a real folder here, so a.znf/b.znf/c.htm names two possible archives and must
    // resolve to entry c.htm of b.znf.
    QVERIFY(QDir().mkpath(fixture(QStringLiteral("a.znf"))));
    QVERIFY(ZZipEngine::appendContentToArchive(fixture(QStringLiteral("a.znf/b.znf")), QByteArray("nested"),
                                               QStringLiteral("c.htm")));
    // Shaped like an entry path, yet made of a plain folder and file: it has to be read from the
    // normal file system.
    QVERIFY(writeBytes(fixture(QStringLiteral("folder.znf/index.htm")), QByteArray("plain file in a folder")));
    QVERIFY(ZZipEngine::appendContentToArchive(fixture(QStringLiteral("my notes.znf")), kBody,
                                               QStringLiteral("index.htm")));
}

void TestZZipEngine::init()
{
    startTest();
}

void TestZZipEngine::cleanup()
{
    endTest();
}

void TestZZipEngine::updateTwiceKeepsOneEntry()
{
    const QString zip = path(QStringLiteral("n.znf"));
    QVERIFY(!QFileInfo::exists(zip));
    QVERIFY(ZZipEngine::updateContentToArchive(zip, QByteArray("first"), QStringLiteral("index.htm")));
    QVERIFY(ZZipEngine::appendContentToArchive(zip, QByteArray("pic"), QStringLiteral("a.png")));
    QVERIFY(ZZipEngine::updateContentToArchive(zip, QByteArray("second"), QStringLiteral("index.htm")));
    // The list follows the order in the archive: index.htm went in first, but replacing it moves
    // it behind a.png.
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList({QStringLiteral("a.png"), QStringLiteral("index.htm")}));
    QCOMPARE(entryBytes(zip, QStringLiteral("index.htm")), QByteArray("second"));
    QCOMPARE(entryBytes(zip, QStringLiteral("a.png")), QByteArray("pic"));
    QVERIFY(m_log.lines.join('\n').contains(QLatin1String("zip time:")));

    const QString source = path(QStringLiteral("body.htm"));
    QVERIFY(writeBytes(source, QByteArray("from a file")));
    QVERIFY(ZZipEngine::updateFileToArchive(zip, source, QStringLiteral("index.htm")));
    QCOMPARE(entryBytes(zip, QStringLiteral("index.htm")), QByteArray("from a file"));
    QCOMPARE(ZZipEngine::getFileList(zip).size(), 2);
}

void TestZZipEngine::appendReplacesOrAdds()
{
    const QString zip = path(QStringLiteral("n.znf"));
    QVERIFY(ZZipEngine::appendContentToArchive(zip, QByteArray("one"), QStringLiteral("a.txt")));
    QVERIFY(ZZipEngine::appendContentToArchive(zip, QByteArray("two"), QStringLiteral("b.txt")));
    QVERIFY(ZZipEngine::appendContentToArchive(zip, QByteArray("ONE"), QStringLiteral("a.txt")));
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList({QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    QCOMPARE(entryBytes(zip, QStringLiteral("a.txt")), QByteArray("ONE"));
    QCOMPARE(entryBytes(zip, QStringLiteral("b.txt")), QByteArray("two"));
}

void TestZZipEngine::profileRoundTripInMemory()
{
    const QByteArray profile("{ \"storages\" : [ \"box\" ], \"stores\" : [ \"笔记\" ] }");
    // Starts empty, so the first call must build a whole archive; PK are the bytes that zip
    // headers begin with.
    QByteArray zipped;
    QVERIFY(ZZipEngine::compressContentToArchive(zipped, profile, QStringLiteral("profile.json")));
    QVERIFY(zipped.startsWith("PK"));
    const QByteArray before = zipped;
    QCOMPARE(ZZipEngine::unCompressContentFromArchive(zipped, QStringLiteral("profile.json")), profile);
    QCOMPARE(zipped, before);

    QVERIFY(ZZipEngine::unCompressContentFromArchive(zipped, QStringLiteral("other.json")).isEmpty());
    QVERIFY(m_log.lines.join('\n').contains(QLatin1String("error zip:")));
    QCOMPARE(zipped, before);

    // Adding to bytes that already hold a zip keeps its entry; a name it holds is refused.
    QVERIFY(ZZipEngine::compressContentToArchive(zipped, QByteArray("2"), QStringLiteral("second.json")));
    QCOMPARE(ZZipEngine::unCompressContentFromArchive(zipped, QStringLiteral("profile.json")), profile);
    const QByteArray two = zipped;
    // Must be set before the call that warns; the test also fails if the warning never comes. This
    // in-memory call refuses a duplicate name, where appendContentToArchive() replaces the entry.
    QTest::ignoreMessage(QtWarningMsg, "File already exists in the archive!");
    QVERIFY(!ZZipEngine::compressContentToArchive(zipped, QByteArray("x"), QStringLiteral("profile.json")));
    QCOMPARE(zipped, two);
}

void TestZZipEngine::appendDirFlattensFolders()
{
    QVERIFY(writeBytes(path(QStringLiteral("note/a.png")), QByteArray("A")));
    QVERIFY(writeBytes(path(QStringLiteral("note/images/b.png")), QByteArray("B")));
    QVERIFY(writeBytes(path(QStringLiteral("note/deep/er/index.htm")), kBody));
    const QString zip = path(QStringLiteral("out.znf"));
    QVERIFY(ZZipEngine::appendDirToArchive(zip, path(QStringLiteral("note"))));
    QStringList names = ZZipEngine::getFileList(zip);
    // The order in which folders are walked is not fixed, so the names are sorted before
    // comparing. note/deep/er/index.htm ends up as index.htm, with no folder part.
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("index.htm")}));
    QCOMPARE(entryBytes(zip, QStringLiteral("b.png")), QByteArray("B"));
    QCOMPARE(entryBytes(zip, QStringLiteral("index.htm")), kBody);

    // An empty folder adds nothing and leaves the archive as it was.
    const QByteArray before = fileBytes(zip);
    QVERIFY(QDir().mkpath(path(QStringLiteral("empty"))));
    QVERIFY(ZZipEngine::appendDirToArchive(zip, path(QStringLiteral("empty"))));
    QCOMPARE(fileBytes(zip), before);
}

void TestZZipEngine::missingSourcesAndArchives()
{
    const QString zip = path(QStringLiteral("n.znf"));
    QVERIFY(!ZZipEngine::appendFileToArchive(zip, path(QStringLiteral("no-such.png")), QStringLiteral("a.png")));
    QVERIFY(!ZZipEngine::updateFileToArchive(zip, path(QStringLiteral("no-such.png")), QStringLiteral("a.png")));
    // A missing source is turned down without a log line. This is checked before the calls below,
    // which may log.
    QVERIFY(m_log.lines.isEmpty());
    QVERIFY(ZZipEngine::getFileList(zip).isEmpty());
    QVERIFY(!QFileInfo::exists(zip));
    QVERIFY(!ZZipEngine::unCompressToDir(zip, path(QStringLiteral("out"))));
    QVERIFY(!QFileInfo::exists(zip));
}

void TestZZipEngine::unCompressToDirCreatesFolders()
{
    // None of the three folders exists yet. The archive's images folder has to be created below
    // them as well, and the entry with a blank in its name unpacks normally here.
    const QString target = path(QStringLiteral("a/b/c"));
    QVERIFY(ZZipEngine::unCompressToDir(fixture(QStringLiteral("notes/u1.znf")), target));
    QCOMPARE(fileBytes(target + QStringLiteral("/index.htm")), kBody);
    QCOMPARE(fileBytes(target + QStringLiteral("/images/a.png")), QByteArray("PNG"));
    QCOMPARE(fileBytes(target + QStringLiteral("/my picture.png")), QByteArray("blank"));
}

// QtTest calls this before init(), when m_dir is still null, so the rows must use fixture() and
// never path().
void TestZZipEngine::pathRule_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QByteArray>("content"); // null: not readable

    const QString note = fixture(QStringLiteral("notes/u1.znf"));
    QTest::newRow("entry") << note + "/index.htm" << true << false << kBody;
    QTest::newRow("file url") << QUrl::fromLocalFile(note + "/index.htm").toString() << true << false << kBody;
    QTest::newRow("trailing slash") << note + "/index.htm/" << true << false << kBody;
    QTest::newRow("entry in subfolder") << note + "/images/a.png" << true << false << QByteArray("PNG");
    QTest::newRow("template entry") << fixture("tpl.znt/images/a.png") << true << false << QByteArray("tpl pic");
    QTest::newRow("store template entry") << fixture("store.zst/data.sql") << true << false << QByteArray("select 1;");
    QTest::newRow("nested archive name") << fixture("a.znf/b.znf/c.htm") << true << false << QByteArray("nested");
    QTest::newRow("upper-case extension") << fixture("U.ZNF/index.htm") << false << false << QByteArray();
    QTest::newRow("missing entry") << note + "/missing.htm" << false << false << QByteArray();
    // The entry is in the archive, so only the blank causes the refusal; a blank in the archive's
    // own name is accepted, as my notes.znf shows below.
    QTest::newRow("blank in entry") << note + "/my picture.png" << false << false << QByteArray();
    QTest::newRow("missing archive") << fixture("notes/none.znf/index.htm") << false << false << QByteArray();
    QTest::newRow("folder named like an archive") << fixture("folder.znf/index.htm") << true << true
                                                  << QByteArray("plain file in a folder");
    QTest::newRow("archive itself") << note << true << true << fileBytes(note);
    QTest::newRow("blank in archive name") << fixture("my notes.znf/index.htm") << true << false << kBody;
    QTest::newRow("file url, blank in archive name")
        << QUrl::fromLocalFile(fixture("my notes.znf/index.htm")).toString() << true << false << kBody;
    QTest::newRow("newline in entry") << note + "/index.htm\n" << false << false << QByteArray();
    QTest::newRow("archive name without its dot") << fixture("notes/u1znf/index.htm") << false << false
                                                  << QByteArray();
}

void TestZZipEngine::pathRule()
{
    QFETCH(QString, filePath);
    QFETCH(bool, exists);
    QFETCH(bool, isFile);
    QFETCH(QByteArray, content);

    QCOMPARE(QFile::exists(filePath), exists);
    const QFileInfo info(filePath);
    QCOMPARE(info.exists(), exists);
    QCOMPARE(info.isFile(), isFile);
    if (exists && !isFile) {
        // Until it is opened, an entry reports size 0 and counts as neither file nor folder; its
        // real size comes from the opened QFile. For images/a.png that is 0 here and 3 after
        // open().
        QCOMPARE(info.size(), qint64(0));
        QCOMPARE(info.isDir(), false);
        // With a trailing slash section() returns an empty string, so that row skips the name
        // check.
        if (!filePath.endsWith('/'))
            QCOMPARE(info.fileName(), filePath.section('/', -1, -1));
    }

    QFile file(filePath);
    // Tests for null and not for empty, so that a row can still expect an entry that opens but
    // holds no bytes.
    if (content.isNull()) {
        QVERIFY(!file.open(QIODevice::ReadOnly));
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), qint64(content.size()));
    QCOMPARE(file.readAll(), content);
    file.close();
}

void TestZZipEngine::openModes()
{
    const QString entry = fixture(QStringLiteral("notes/u1.znf/index.htm"));
    {
        QFile file(entry);
        QVERIFY(!file.open(QIODevice::ReadOnly | QIODevice::Text));
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QVERIFY(m_log.lines.join('\n').contains(QLatin1String("error zip:")));
    }
    {
        // Read-write opens for reading; writes never reach the entry.
        QFile file(entry);
        // Without a buffer, write() reaches the engine at once and returns -1; the buffered file
        // in the next block accepts the byte and fails only at flush().
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        QCOMPARE(file.readAll(), kBody);
        QCOMPARE(file.write("x"), qint64(-1));
    }
    {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write("x"); // buffered by QFile; the failure shows at flush
        QVERIFY(!file.flush());
    }
    QCOMPARE(entryBytes(fixture(QStringLiteral("notes/u1.znf")), QStringLiteral("index.htm")), kBody);

    // "null" is nobody's archive path.
    QVERIFY(!QFile::exists(QStringLiteral("null")));
}

void TestZZipEngine::engineReadsWriteNothing()
{
    const QString zip = path(QStringLiteral("ro.znf"));
    QVERIFY(ZZipEngine::updateContentToArchive(zip, kBody, QStringLiteral("index.htm")));
    QFile stamp(zip);
    QVERIFY(stamp.open(QIODevice::ReadOnly));
    QVERIFY(stamp.setFileTime(kOldStamp, QFileDevice::FileModificationTime));
    stamp.close();
    const QByteArray bytes = fileBytes(zip);

    // Three uses that must not rewrite the archive: a lookup, a full read and a lookup that
    // misses.
    QVERIFY(QFileInfo(zip + QStringLiteral("/index.htm")).exists());
    QCOMPARE(fileBytes(zip + QStringLiteral("/index.htm")), kBody);
    QVERIFY(!QFileInfo::exists(zip + QStringLiteral("/other.htm")));

    QCOMPARE(fileBytes(zip), bytes);
    // Catches an archive rewritten with the same bytes, which the comparison above would let
    // through.
    QCOMPARE(QFileInfo(zip).lastModified(), kOldStamp);
}

void TestZZipEngine::engineReaderClosingAfterWriter()
{
    const QString zip = path(QStringLiteral("rw.znf"));
    QVERIFY(ZZipEngine::updateContentToArchive(zip, QByteArray("old"), QStringLiteral("index.htm")));
    QFile reader(zip + QStringLiteral("/index.htm"));
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QCOMPARE(reader.readAll(), QByteArray("old"));
    // The archive is updated while reader still has its entry open. Closing reader must not put
    // the old state back, so close() has to stay after the update for this test to mean anything.
    QVERIFY(ZZipEngine::updateContentToArchive(zip, QByteArray("new"), QStringLiteral("index.htm")));
    reader.close();
    QCOMPARE(entryBytes(zip, QStringLiteral("index.htm")), QByteArray("new"));
}

QTEST_GUILESS_MAIN(TestZZipEngine)
#include "tst_zzipengine.moc"
