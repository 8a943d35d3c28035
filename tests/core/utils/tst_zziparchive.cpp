/*
 * Tests the zip archive class and the ZZipEngine helpers on files in a temporary folder and on
 * buffers in memory. The usual path is to build an archive with makeArchive, use or change it in a
 * second opening, close it, and compare the result with what was there before. Changes made in an
 * opening are settled by close(), whose result tells whether they were written, so the tests check
 * that result and look at the file only afterwards. To keep the library from vouching for itself,
 * some checks parse the central directory here or ask unzip and Python.
 */
#include "archive.h"
#include "filesizelimit.h"
#include "zipfixture.h"
#include "zlog.h"
#include "zzipengine.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using ZipFixture::fileBytes;
using ZipFixture::le16;
using ZipFixture::le32;
using kavlo::Archive;

namespace {

// One record of a zip's central directory, read straight from the bytes so
// that the checks do not depend on the code under test.
struct CentralRecord
{
    QByteArray name;
    quint16 flags = 0;
    // A zip states an entry's flags twice, in the local header and in the directory; both are
    // kept, as readers may go by either.
    quint16 localFlags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    // The bytes as they stand in the file, still deflated, so that a raw copy can be told from an
    // entry packed again.
    QByteArray compressedData;
};


// Finds the end record, takes from it the number of entries and the directory's offset, and steps
// from record to record. Numbers are little-endian. Without an end record the list is empty; at a
// record with a wrong signature it stops, so the list is shorter than the stated count. Callers
// therefore check the size before they use the records by index. It expects a whole archive, since
// the offsets are followed as they stand.
QList<CentralRecord> centralDirectory(const QByteArray& zip)
{
    QList<CentralRecord> records;
    // Searched from the back because the end record comes last, and the same four bytes may also
    // occur in an entry's data.
    const int eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        return records;
    const int count = le16(zip, eocd + 10);
    int at = int(le32(zip, eocd + 16));
    for (int i = 0; i < count; ++i) {
        // The bytes P, K, 1, 2 read as a little-endian number: the mark of a directory record.
        if (le32(zip, at) != 0x02014b50)
            break;
        CentralRecord r;
        r.flags = le16(zip, at + 8);
        r.method = le16(zip, at + 10);
        r.crc = le32(zip, at + 16);
        r.compressedSize = le32(zip, at + 20);
        const int nameLength = le16(zip, at + 28);
        const int extraLength = le16(zip, at + 30);
        const int commentLength = le16(zip, at + 32);
        const int local = int(le32(zip, at + 42));
        r.name = zip.mid(at + 46, nameLength);
        r.localFlags = le16(zip, local + 6);
        // The data follows the local header, whose extra field may differ in length from the one
        // in the directory, so both lengths are read from the local header. With the name
        // index.htm and no extra field the data starts 30 + 9 + 0 = 39 bytes after the header's
        // start.
        const int dataAt = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        r.compressedData = zip.mid(dataAt, int(r.compressedSize));
        records << r;
        // A record is 46 fixed bytes and three fields of varying length; for index.htm without
        // extra field or comment the step is 55.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return records;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A generator with a fixed start value, so the same size gives the same bytes each time and tests
// call it again for the expected content instead of keeping a copy. A shorter result is the
// beginning of a longer one. The bytes look random, so deflate cannot shrink them much.
QByteArray binaryData(int size)
{
    QByteArray data(size, '\0');
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition. The first step gives 0xD3DC167E, so
        // the first byte is 0xD3.
        x = x * 1103515245u + 12345u;
        // The top eight bits are used because the low bits of such a generator repeat after a
        // short period.
        data[i] = char(x >> 24);
    }
    return data;
}

// Builds an archive with the given entries in order through the library.
bool makeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    Archive archive(path, Archive::ZIP);
    for (const auto& e : entries) {
        if (!archive.add(e.first, e.second))
            return false;
    }
    // Counts as much as the adds: an archive whose entries were all accepted can still fail to
    // reach the disk here.
    return archive.close();
}

// Well in the past, so a file written again during the test shows by its time even if its bytes
// came out the same.
const QDateTime kOldStamp(QDate(2020, 1, 2), QTime(3, 4, 6), Qt::LocalTime);

// A failed QVERIFY leaves only this function: the failure is recorded, but the calling test goes
// on.
void stampFile(const QString& path, const QDateTime& stamp)
{
    QFile f(path);
    // The time can be set only on an open file, and opening it for reading leaves the content
    // alone where WriteOnly would empty it.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
}

} // namespace

// The temporary folder m_dir, path() and the captured log m_log come from the base class, which
// sets up and ends each test through startTest and endTest.
class TestZZipArchive : public ZipFixture::ZipTest
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roundTripKeepsNamesBytesAndOrder();
    void independentReaderAcceptsArchive();
    void extractedFileTakesEntryTime();
    void removalCopiesKeptEntriesRaw();
    void removingLastEntryLeavesEmptyFile();
    void readOnlyUseWritesNothing_data();
    void readOnlyUseWritesNothing();
    void readerClosingAfterWriterKeepsWrite();
    void failedWriteKeepsOldArchive();
    void failedWriteOfNewArchiveReported();
    void failedEntryWriteKeepsOldArchive();
    void extractionOntoFullDiskFails_data();
    void extractionOntoFullDiskFails();
    void discardedChangesWriteNothing();
    void zipSlipRefused_data();
    void zipSlipRefused();
    void entryDeviceRules();
    void duplicateAddRefused();
    void newArchiveDuplicateAddRefused();
};

void TestZZipArchive::init()
{
    startTest();
}

void TestZZipArchive::cleanup()
{
    endTest();
}

// The order is part of the data, as the tests compare by position. The picture is larger than
// 65535 bytes, the most a 16-bit length can state; one entry is empty; and two names of 304
// characters are longer than the 255 bytes that common file systems allow, so such an entry can be
// held in the archive but not be unpacked under its full name.
static QList<QPair<QString, QByteArray>> sampleEntries()
{
    return {
        {QStringLiteral("index.htm"), QByteArray("<html><body>note body</body></html>")},
        {QStringLiteral("images/a.png"), binaryData(70000)},
        {QStringLiteral("笔记 é.txt"), QStringLiteral("非 ASCII 内容").toUtf8()},
        {QStringLiteral("empty.txt"), QByteArray()},
        // Names longer than a file name may be, alike but for their ends.
        {QString(300, QLatin1Char('n')) + QStringLiteral(".png"), QByteArray("long png")},
        {QString(300, QLatin1Char('n')) + QStringLiteral(".jpg"), QByteArray("long jpg")},
    };
}

void TestZZipArchive::roundTripKeepsNamesBytesAndOrder()
{
    const QString zip = path(QStringLiteral("note.znf"));
    const auto entries = sampleEntries();
    QVERIFY(makeArchive(zip, entries));

    // Opened anew, so that names and contents come from the file and not from what the writer
    // still held.
    Archive archive(zip, Archive::ZIP);
    QStringList expectedNames;
    for (const auto& e : entries)
        expectedNames << e.first;
    QCOMPARE(archive.entryList(), expectedNames);
    for (const auto& e : entries) {
        QByteArray out;
        QVERIFY2(archive.extract(e.first, &out), qPrintable(e.first));
        QCOMPARE(out, e.second);
    }
    QVERIFY(archive.close());

    const QList<CentralRecord> records = centralDirectory(fileBytes(zip));
    // Comes before the loop, which uses one index for both lists.
    QCOMPARE(records.size(), entries.size());
    for (int i = 0; i < records.size(); ++i) {
        // The names are stored as UTF-8 although the flag that announces this is clear, so a
        // reader that goes by the flag takes them for another encoding.
        QCOMPARE(records[i].name, entries[i].first.toUtf8());
        QCOMPARE(records[i].flags & 0x800, 0);       // no UTF-8 name flag
        QCOMPARE(records[i].localFlags & 0x800, 0);
        // Holds for the empty entry too, and for the picture, which deflate can hardly shrink.
        QCOMPARE(int(records[i].method), 8);          // deflate
    }
}

void TestZZipArchive::independentReaderAcceptsArchive()
{
    const QString zip = path(QStringLiteral("note.znf"));
    const auto entries = sampleEntries();
    QVERIFY(makeArchive(zip, entries));

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // A missing unzip is passed over, while a missing python3 below marks the test as skipped; the
    // check made here has run by then.
    if (!unzip.isEmpty()) {
        QProcess p;
        p.start(unzip, {QStringLiteral("-t"), zip});
        QVERIFY(p.waitForFinished(30000));
        // unzip gives 1 for mere warnings, so these fail the test as well.
        QCOMPARE(p.exitCode(), 0);
    }

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 not installed");
    // zipfile reads names without the UTF-8 flag as cp437; undo that to get
    // the stored bytes back as UTF-8.
    const QString script = QStringLiteral(
        "import sys, zipfile, json\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "out = []\n"
        "for i in z.infolist():\n"
        "    n = i.filename if i.flag_bits & 0x800 else i.filename.encode('cp437').decode('utf-8')\n"
        "    out.append([n, z.read(i).hex()])\n"
        "print(json.dumps({'bad': z.testzip(), 'entries': out}))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, zip});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonObject result = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // testzip gives None, in JSON null, when all checksums match, and otherwise the name of a bad
    // entry. Output that is no JSON gives an undefined value, which does not count as null and so
    // fails too.
    QVERIFY(result.value(QStringLiteral("bad")).isNull());
    const QJsonArray seen = result.value(QStringLiteral("entries")).toArray();
    QCOMPARE(seen.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonArray e = seen.at(i).toArray();
        QCOMPARE(e.at(0).toString(), entries[i].first);
        // The script sends the contents as hex, since JSON text cannot hold arbitrary bytes.
        QCOMPARE(QByteArray::fromHex(e.at(1).toString().toLatin1()), entries[i].second);
    }
}

void TestZZipArchive::extractedFileTakesEntryTime()
{
    // An entry added from a file keeps the file's time in local DOS form;
    // unpacking gives that time back as the file's modification time.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("src/images")));
    const QString source = path(QStringLiteral("src/images/pic.png"));
    QVERIFY(writeBytes(source, binaryData(1000)));
    // The seconds are even because DOS time counts in steps of two: 10 is stored as 5 and comes
    // back as 10, whereas 11 would also come back as 10 and fail the comparison.
    const QDateTime stamp(QDate(2021, 5, 6), QTime(7, 8, 10), Qt::LocalTime);
    stampFile(source, stamp);

    const QString zip = path(QStringLiteral("t.znt"));
    const QString previous = QDir::currentPath();
    // The entry is named by the path handed to add, so the test goes into src to get
    // images/pic.png without a folder in front.
    QVERIFY(QDir::setCurrent(path(QStringLiteral("src"))));
    {
        Archive archive(zip, Archive::ZIP);
        const bool added = archive.add(QStringLiteral("images/pic.png")); // entry name = path as given
        QVERIFY(archive.close());
        QDir::setCurrent(previous);
        QVERIFY(added);
    }
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList{QStringLiteral("images/pic.png")});

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!python.isEmpty()) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import sys, zipfile; print(list(zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time))"),
                         zip});
        QVERIFY(p.waitForFinished(30000));
        // Looks at the stored time itself; otherwise an error in packing could be undone by the
        // same error in unpacking.
        QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("[2021, 5, 6, 7, 8, 10]"));
    }

    // Neither out nor new exists yet, so unpacking has to create them.
    const QString out = path(QStringLiteral("out/new"));
    QVERIFY(ZZipEngine::unCompressToDir(zip, out));
    const QFileInfo info(out + QStringLiteral("/images/pic.png"));
    QVERIFY(info.exists());
    QCOMPARE(info.lastModified(), stamp);
    QCOMPARE(fileBytes(info.filePath()), binaryData(1000));
}

// Compares the compressed bytes, not only the contents: entries that stay are to be copied as they
// are, not unpacked and deflated again. The removed entry lies in the middle, so the ones behind
// it move forward and their offsets in the directory have to change.
void TestZZipArchive::removalCopiesKeptEntriesRaw()
{
    const QString zip = path(QStringLiteral("note.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("a.txt"), binaryData(5000)},
                              {QStringLiteral("b.txt"), QByteArray("remove me")},
                              {QStringLiteral("c.png"), binaryData(20000)},
                              {QStringLiteral("d.htm"), QByteArray("<p>d</p>")}}));
    const QList<CentralRecord> before = centralDirectory(fileBytes(zip));
    QCOMPARE(before.size(), 4);

    {
        Archive archive(zip, Archive::ZIP);
        QVERIFY(archive.remove(QStringLiteral("b.txt")));
        QVERIFY(archive.close());
    }
    const QList<CentralRecord> after = centralDirectory(fileBytes(zip));
    QCOMPARE(after.size(), 3);
    // Where the kept entries stood before: after[1] is compared with before[2], because b.txt at
    // index 1 is gone.
    const int keptIndex[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        const CentralRecord& old = before[keptIndex[i]];
        QCOMPARE(after[i].name, old.name);
        QCOMPARE(after[i].crc, old.crc);
        QCOMPARE(after[i].compressedSize, old.compressedSize);
        QCOMPARE(after[i].compressedData, old.compressedData);
    }
    QCOMPARE(ZZipEngine::getFileList(zip),
             QStringList({QStringLiteral("a.txt"), QStringLiteral("c.png"), QStringLiteral("d.htm")}));

    // Only some names present: those go, true. None present: false, file as it was.
    {
        Archive archive(zip, Archive::ZIP);
        QVERIFY(archive.remove(QStringList{QStringLiteral("nope"), QStringLiteral("d.htm")}));
        QVERIFY(archive.close());
    }
    const QByteArray twoLeft = fileBytes(zip);
    {
        Archive archive(zip, Archive::ZIP);
        // A.TXT does not match a.txt, since names are compared with their case.
        QVERIFY(!archive.remove(QStringList{QStringLiteral("nope"), QStringLiteral("A.TXT")}));
        // Closing succeeds although the removal found nothing: no change to write is no failure.
        QVERIFY(archive.close());
    }
    QCOMPARE(fileBytes(zip), twoLeft);
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList({QStringLiteral("a.txt"), QStringLiteral("c.png")}));
}

void TestZZipArchive::removingLastEntryLeavesEmptyFile()
{
    const QString zip = path(QStringLiteral("one.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("index.htm"), QByteArray("body")}}));
    {
        Archive archive(zip, Archive::ZIP);
        QVERIFY(archive.remove(QStringLiteral("index.htm")));
        QVERIFY(archive.close());
    }
    QVERIFY(QFileInfo::exists(zip));
    // The file stays and has no bytes at all, not even the 22 of an end record, which would be a
    // valid empty zip.
    QCOMPARE(QFileInfo(zip).size(), qint64(0));
    QVERIFY(ZZipEngine::getFileList(zip).isEmpty());

    // A file of zero bytes has to be taken as an archive without entries, or the note could not be
    // filled again after its last entry went.
    QVERIFY(ZZipEngine::appendContentToArchive(zip, QByteArray("again"), QStringLiteral("new.htm")));
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList{QStringLiteral("new.htm")});
    QByteArray out;
    Archive archive(zip, Archive::ZIP);
    QVERIFY(archive.extract(QStringLiteral("new.htm"), &out));
    QCOMPARE(out, QByteArray("again"));
}

// The ways of using an archive that must leave its file alone, refused changes included. The
// test's switch has a case for each; a value added here needs one there and a row in the data
// function.
enum ReadOnlyUse { ListEntries, ExtractBytes, ExtractAllToFolder, AddExistingName, RemoveMissingName, EntryDeviceRead };
// Needed for the enum to be the type of a test data column and to be fetched with QFETCH.
Q_DECLARE_METATYPE(ReadOnlyUse)

void TestZZipArchive::readOnlyUseWritesNothing_data()
{
    QTest::addColumn<ReadOnlyUse>("use");
    QTest::newRow("list") << ListEntries;
    QTest::newRow("extract bytes") << ExtractBytes;
    QTest::newRow("extract all") << ExtractAllToFolder;
    QTest::newRow("refused add") << AddExistingName;
    QTest::newRow("remove missing") << RemoveMissingName;
    QTest::newRow("entry device read") << EntryDeviceRead;
}

void TestZZipArchive::readOnlyUseWritesNothing()
{
    QFETCH(ReadOnlyUse, use);
    const QString zip = path(QStringLiteral("ro.znf"));
    QVERIFY(makeArchive(zip, sampleEntries()));
    // Set after the archive is built and before it is opened again, so that a later write is the
    // only thing that can change the time.
    stampFile(zip, kOldStamp);
    const QByteArray bytes = fileBytes(zip);

    {
        // The block ends the archive's life before the file is compared, so a write made by the
        // destructor would be noticed too.
        Archive archive(zip, Archive::ZIP);
        switch (use) {
        case ListEntries:
            QCOMPARE(archive.entryList().size(), sampleEntries().size());
            break;
        case ExtractBytes: {
            QByteArray out;
            QVERIFY(archive.extract(QStringLiteral("index.htm"), &out));
            break;
        }
        case ExtractAllToFolder:
            QVERIFY(archive.extractAll(QDir(path(QStringLiteral("out")))));
            break;
        case AddExistingName:
            // Has to come before the call that warns. It also makes the test fail if the warning
            // does not appear.
            QTest::ignoreMessage(QtWarningMsg, "File already exists in the archive!");
            QVERIFY(!archive.add(QStringLiteral("index.htm"), QByteArray("x")));
            break;
        case RemoveMissingName:
            QVERIFY(!archive.remove(QStringLiteral("missing")));
            break;
        case EntryDeviceRead: {
            QIODevice* device = archive.device(QStringLiteral("images/a.png"));
            QVERIFY(device && device->open(QIODevice::ReadOnly));
            QCOMPARE(device->readAll(), binaryData(70000));
            device->close();
            break;
        }
        }
        QVERIFY(archive.close());
    }
    QCOMPARE(fileBytes(zip), bytes);
    QCOMPARE(QFileInfo(zip).lastModified(), kOldStamp);

    // Listing a path where no file is leaves none behind.
    const QString missing = path(QStringLiteral("missing.znf"));
    QVERIFY(ZZipEngine::getFileList(missing).isEmpty());
    QVERIFY(!QFileInfo::exists(missing));
}

void TestZZipArchive::readerClosingAfterWriterKeepsWrite()
{
    const QString zip = path(QStringLiteral("rw.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("index.htm"), QByteArray("old body")},
                              {QStringLiteral("a.png"), binaryData(3000)}}));

    // Stays open while the archive is replaced on disk below, and is closed only after that. It
    // has changed nothing, so its close must not put the older state it read back in place of the
    // new one.
    Archive reader(zip, Archive::ZIP);
    QByteArray seen;
    QVERIFY(reader.extract(QStringLiteral("index.htm"), &seen));
    QCOMPARE(seen, QByteArray("old body"));

    QVERIFY(ZZipEngine::updateContentToArchive(zip, QByteArray("new body"), QStringLiteral("index.htm")));
    QVERIFY(reader.close());

    Archive check(zip, Archive::ZIP);
    QByteArray now;
    QVERIFY(check.extract(QStringLiteral("index.htm"), &now));
    QCOMPARE(now, QByteArray("new body"));
    // The updated entry is now last: its old version was taken out and the new one put at the end,
    // so a.png moved to the front.
    QCOMPARE(check.entryList(), QStringList({QStringLiteral("a.png"), QStringLiteral("index.htm")}));
}

void TestZZipArchive::failedWriteKeepsOldArchive()
{
    // Tests run as root, so a read-only folder would not stop the write.
    // Instead the archive's name is 250 bytes long: the file itself can be
    // read, but the temporary file beside it (name + ".XXXXXX") exceeds the
    // file system's 255-byte name limit, so the write-back cannot start.
    const QString zip = path(QString(246, QLatin1Char('n')) + QStringLiteral(".znf"));
    QByteArray image;
    // Packed in memory and written by the test itself, because the library cannot write a file of
    // this name.
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray("precious body"), QStringLiteral("index.htm")));
    QVERIFY(writeBytes(zip, image));

    QVERIFY(!ZZipEngine::updateContentToArchive(zip, QByteArray("new"), QStringLiteral("index.htm")));
    QCOMPARE(fileBytes(zip), image);
    QVERIFY(!ZZipEngine::appendContentToArchive(zip, QByteArray("pic"), QStringLiteral("a.png")));
    QVERIFY(!ZZipEngine::appendContentToArchive(zip, QByteArray("new"), QStringLiteral("index.htm")));
    QCOMPARE(fileBytes(zip), image);
    {
        Archive archive(zip, Archive::ZIP);
        // The removal succeeds because it does not touch the file yet; the failure comes out only
        // when close tries to write.
        QVERIFY(archive.remove(QStringLiteral("index.htm")));
        QVERIFY(!archive.close());
    }
    QCOMPARE(fileBytes(zip), image);
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList{QStringLiteral("index.htm")});
    QVERIFY(m_log.lines.join('\n').contains(QLatin1String("error zip:")));
}

void TestZZipArchive::failedWriteOfNewArchiveReported()
{
    // The archive's parent "folder" is a regular file, which stops root too.
    const QString parent = path(QStringLiteral("plain-file"));
    QVERIFY(writeBytes(parent, QByteArray("not a folder")));
    const QString zip = parent + QStringLiteral("/x.znf");
    QVERIFY(!ZZipEngine::updateContentToArchive(zip, QByteArray("body"), QStringLiteral("index.htm")));
    QVERIFY(!ZZipEngine::appendContentToArchive(zip, QByteArray("body"), QStringLiteral("index.htm")));
    // The file in the folder's place must not have been opened for writing or replaced on the way.
    QCOMPARE(fileBytes(parent), QByteArray("not a folder"));
}

namespace {

// A source that promises more bytes than it gives.
class ShortSource : public QBuffer
{
public:
    explicit ShortSource(const QByteArray& bytes) { setData(bytes); }
    // For the eight bytes of "new body" this states 108, so the data ends 100 bytes too early and
    // the copy cannot be complete.
    qint64 size() const override { return QBuffer::size() + 100; }
};

} // namespace

// The old entry is removed first and the add in its place then fails. Writing what is left would
// lose the body for good, so one failed add makes close refuse the whole set of changes, the
// removal included.
void TestZZipArchive::failedEntryWriteKeepsOldArchive()
{
    const QString zip = path(QStringLiteral("note.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("index.htm"), QByteArray("old body")},
                              {QStringLiteral("a.png"), QByteArray("picture")}}));
    const QByteArray image = fileBytes(zip);
    {
        Archive archive(zip, Archive::ZIP);
        QVERIFY(archive.remove(QStringLiteral("index.htm")));
        ShortSource source("new body");
        QVERIFY(!archive.add(QStringLiteral("index.htm"), &source));
        QVERIFY(!archive.close());
    }
    QCOMPARE(fileBytes(zip), image);
    // Nothing else stood in the way of the write-back.
    {
        Archive archive(zip, Archive::ZIP);
        QVERIFY(archive.add(QStringLiteral("b.txt"), QByteArray("b")));
        QVERIFY(archive.close());
    }
    // index.htm is still in its first place, so the removal from the failed opening has left no
    // trace.
    QCOMPARE(ZZipEngine::getFileList(zip),
             (QStringList{QStringLiteral("index.htm"), QStringLiteral("a.png"), QStringLiteral("b.txt")}));
}

void TestZZipArchive::extractionOntoFullDiskFails_data()
{
    // False: into a file object that the test supplies. True: into a folder, where the library
    // creates the file itself.
    QTest::addColumn<bool>("toFolder");
    QTest::newRow("into a file") << false;
    QTest::newRow("into a folder") << true;
}

// No file may grow past 64 bytes: an entry of a thousand, small enough to
// wait in the file's buffer until it is closed, does not fit. The extraction
// fails; into a folder it leaves no file cut short.
void TestZZipArchive::extractionOntoFullDiskFails()
{
    QFETCH(bool, toFolder);
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray big(1000, 'b');
    QVERIFY(makeArchive(zip, {{QStringLiteral("big.txt"), big}}));
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString target = out + QStringLiteral("/big.txt");
    bool extracted = true;
    {
        Archive archive(zip, Archive::ZIP);
        QFile file(target);
        // Declared after archive and file, so it ends before they do. The buffered bytes therefore
        // have to be written, and to fail, within extract; left to the destructor of file they
        // would fit, and the loss would go unnoticed.
        FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        extracted = toFolder ? archive.extract(QStringLiteral("big.txt"), QDir(out))
                             : archive.extract(QStringLiteral("big.txt"), &file);
    }
    QVERIFY(!extracted);
    // Checked for the folder alone, as there the library made the file; the other one belongs to
    // the caller.
    if (toFolder)
        QVERIFY(!QFile::exists(target));

    // The same extraction without the limit works, so the limit was the cause of the failure.
    Archive archive(zip, Archive::ZIP);
    QVERIFY(archive.extract(QStringLiteral("big.txt"), QDir(out)));
    QCOMPARE(fileBytes(target), big);
}

void TestZZipArchive::discardedChangesWriteNothing()
{
    const QString zip = path(QStringLiteral("note.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("index.htm"), QByteArray("old body")},
                              {QStringLiteral("a.png"), QByteArray("picture")}}));
    stampFile(zip, kOldStamp);
    const QByteArray image = fileBytes(zip);

    Archive archive(zip, Archive::ZIP);
    QVERIFY(archive.remove(QStringLiteral("a.png")));
    QVERIFY(archive.add(QStringLiteral("b.txt"), QByteArray("b")));
    // Drops the removal and the addition alike. The close after it gives false, so a caller cannot
    // take the archive for written.
    archive.discard();
    QVERIFY(!archive.close());
    QCOMPARE(fileBytes(zip), image);
    QCOMPARE(QFileInfo(zip).lastModified(), kOldStamp);
}

void TestZZipArchive::zipSlipRefused_data()
{
    QTest::addColumn<QString>("badName");
    QTest::addColumn<QString>("linkTo"); // folder a link "link" in the target points to
    QTest::newRow("parent") << QStringLiteral("../x") << QString();
    // The data function runs before init, when this row's temporary folder does not exist yet, so
    // the test puts the path in for %ROOT%.
    QTest::newRow("absolute") << QStringLiteral("%ROOT%/abs") << QString();
    // One step down and two up: it ends one folder above the target, though it does not begin with
    // two dots.
    QTest::newRow("climbing") << QStringLiteral("a/../../x") << QString();
    // On Unix a backslash is an ordinary character and C: an ordinary folder name; both forms are
    // refused there as well.
    QTest::newRow("backslash") << QStringLiteral("..\\x") << QString();
    QTest::newRow("drive") << QStringLiteral("C:/x") << QString();
    QTest::newRow("through symlink") << QStringLiteral("link/x") << QStringLiteral("outside");
    // A sibling whose name starts with the target's is still outside it.
    QTest::newRow("through symlink to a like-named sibling") << QStringLiteral("link/x")
                                                            << QStringLiteral("work/target2");
}

void TestZZipArchive::zipSlipRefused()
{
    QFETCH(QString, badName);
    QFETCH(QString, linkTo);
    const QString root = m_dir->path();
    badName.replace(QLatin1String("%ROOT%"), root);

    const QString zip = path(QStringLiteral("evil.znf"));
    // The bad entry stands between two good ones, so that the last one shows whether unpacking
    // goes on after a refusal.
    QVERIFY(makeArchive(zip, {{QStringLiteral("first.txt"), QByteArray("1")},
                              {badName, QByteArray("evil")},
                              {QStringLiteral("sub/last.txt"), QByteArray("2")}}));
    // Makes sure the archive holds the bad name unchanged; had it been cleaned when added, the
    // rest would test nothing.
    QCOMPARE(ZZipEngine::getFileList(zip).at(1), badName);

    // Two levels below the root, so a file that climbs out by one level lands in work, where the
    // search below finds it.
    const QString target = path(QStringLiteral("work/target"));
    QVERIFY(QDir().mkpath(target));
    const QString outside = path(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    if (!linkTo.isEmpty()) {
        // Needed for work/target2; for outside, which exists already, mkpath simply succeeds.
        QVERIFY(QDir().mkpath(path(linkTo)));
        QVERIFY(QFile::link(path(linkTo), target + QStringLiteral("/link")));
    }

    // True in spite of the refused entry: unpacking a whole archive leaves such an entry out and
    // tells of it in the log alone.
    QVERIFY(ZZipEngine::unCompressToDir(zip, target));
    QCOMPARE(fileBytes(target + QStringLiteral("/first.txt")), QByteArray("1"));
    QCOMPARE(fileBytes(target + QStringLiteral("/sub/last.txt")), QByteArray("2"));
    QVERIFY(m_log.lines.join('\n').contains(QLatin1String("WARN")));

    Archive archive(zip, Archive::ZIP);
    // Asked for by itself, the same entry gives a plain failure.
    QVERIFY(!archive.extract(badName, QDir(target)));
    QVERIFY(archive.close());

    // Nothing was written anywhere but the two good files (the temporary
    // root holds only the archive, the folders and those files).
    QStringList written;
    // Covers the whole root, and so also outside and work/target2. Links to folders are not
    // followed by default, so a file is listed under its real place.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(root).relativeFilePath(it.next());
    // The order in which a folder lists its files is not fixed.
    written.sort();
    QCOMPARE(written, QStringList({QStringLiteral("evil.znf"), QStringLiteral("work/target/first.txt"),
                                   QStringLiteral("work/target/sub/last.txt")}));
}

void TestZZipArchive::entryDeviceRules()
{
    const QString zip = path(QStringLiteral("dev.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("index.htm"), QByteArray("body")}}));
    Archive archive(zip, Archive::ZIP);
    QIODevice* existing = archive.device(QStringLiteral("index.htm"));
    QVERIFY(existing);
    // Text mode would translate line ends and so alter binary content.
    QVERIFY(!existing->open(QIODevice::ReadOnly | QIODevice::Text));
    // An existing entry cannot be written over through its device; changing it takes a removal and
    // a new add.
    QVERIFY(!existing->open(QIODevice::WriteOnly));
    QIODevice* fresh = archive.device(QStringLiteral("images/new.png"));
    QVERIFY(fresh);
    QVERIFY(!fresh->open(QIODevice::ReadOnly)); // a new entry has nothing to read
    // The refused attempt to read has not spoilt the device; it can still be opened for writing.
    QVERIFY(fresh->open(QIODevice::WriteOnly));
    QCOMPARE(fresh->write(QByteArray("png")), qint64(3));
    // Closed before the archive, so that the entry is complete when the archive is written.
    fresh->close();
    QVERIFY(archive.close());
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList({QStringLiteral("index.htm"), QStringLiteral("images/new.png")}));
}

void TestZZipArchive::duplicateAddRefused()
{
    const QString zip = path(QStringLiteral("dup.znf"));
    QVERIFY(makeArchive(zip, {{QStringLiteral("index.htm"), QByteArray("body")}}));
    Archive archive(zip, Archive::ZIP);
    QTest::ignoreMessage(QtWarningMsg, "File already exists in the archive!");
    QVERIFY(!archive.add(QStringLiteral("index.htm"), QByteArray("other")));
    // Names that differ only in case are different entries, so this one is accepted beside
    // index.htm.
    QVERIFY(archive.add(QStringLiteral("Index.htm"), QByteArray("case differs")));
    QVERIFY(archive.close());
    QCOMPARE(ZZipEngine::getFileList(zip), QStringList({QStringLiteral("index.htm"), QStringLiteral("Index.htm")}));
    QByteArray out;
    Archive check(zip, Archive::ZIP);
    QVERIFY(check.extract(QStringLiteral("index.htm"), &out));
    QCOMPARE(out, QByteArray("body"));
}

// A new archive answers which names it holds from what was written to it;
// reads, removals and further adds in the same opening keep that right.
void TestZZipArchive::newArchiveDuplicateAddRefused()
{
    // Holds the archive for both openings: the first block fills it through one buffer, and the
    // check reads it through another.
    QByteArray image;
    {
        QBuffer buffer(&image);
        Archive archive(&buffer, Archive::ZIP);
        QVERIFY(archive.add(QStringLiteral("a.txt"), QByteArray("first")));
        QVERIFY(archive.add(QStringLiteral("b.txt"), binaryData(5000)));
        QTest::ignoreMessage(QtWarningMsg, "File already exists in the archive!");
        QVERIFY(!archive.add(QStringLiteral("a.txt"), QByteArray("second")));
        // Asks for the names in the middle of writing; the refused add after it shows that the
        // entries are still known once the list has been read.
        QCOMPARE(archive.entryList(), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QTest::ignoreMessage(QtWarningMsg, "File already exists in the archive!");
        QVERIFY(!archive.add(QStringLiteral("b.txt"), QByteArray("second")));
        QVERIFY(archive.remove(QStringLiteral("a.txt")));
        // Removing a name frees it again. The new entry goes to the end, which is why a.txt comes
        // after b.txt in the final list.
        QVERIFY(archive.add(QStringLiteral("a.txt"), QByteArray("again")));
        QVERIFY(archive.add(QStringLiteral("c.txt"), QByteArray()));
        QVERIFY(archive.close());
    }
    QBuffer buffer(&image);
    Archive check(&buffer, Archive::ZIP);
    QVERIFY(check.verify());
    QCOMPARE(check.entryList(),
             QStringList({QStringLiteral("b.txt"), QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
    QByteArray out;
    QVERIFY(check.extract(QStringLiteral("a.txt"), &out));
    QCOMPARE(out, QByteArray("again"));
    // out still holds "again" here; extract replaces the content of the array and does not append
    // to it.
    QVERIFY(check.extract(QStringLiteral("b.txt"), &out));
    QCOMPARE(out, binaryData(5000));
}

QTEST_GUILESS_MAIN(TestZZipArchive)
#include "tst_zziparchive.moc"
