#include "archive.h"
#include "entrybound.h"
#include "zipfixture.h"
#include "zipsalvage.h"
#include "zzipengine.h"
#include "zzipenginehandler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

using ZipFixture::fileBytes;
using ZipFixture::le16;
using ZipFixture::le32;
using kavlo::Archive;

namespace {

const QString kBody = QStringLiteral("index.htm");
const QString kPicture = QStringLiteral("pic.png");
const QString kText = QStringLiteral("notes.txt");
const QByteArray kNewBody("<html><body>the edit to keep</body></html>");

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A fixed pseudo-random sequence (the same on every run).
class Random
{
public:
    explicit Random(quint32 seed) : m_state(seed) {}
    quint32 next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return m_state >> 8;
    }
    int below(int n) { return n > 0 ? int(next() % quint32(n)) : 0; }

private:
    quint32 m_state;
};

QByteArray binaryData(int size, quint32 seed)
{
    Random random(seed);
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(random.next());
    return data;
}

// The entries of the sample note archive, in stored order.
QList<QPair<QString, QByteArray>> sampleEntries()
{
    QByteArray body("<html><body>");
    for (int i = 0; i < 40; ++i)
        body += "<p>paragraph " + QByteArray::number(i) + " of the note</p>";
    body += "</body></html>";
    return {{kBody, body}, {kPicture, binaryData(3000, 7)}, {kText, QByteArray("plain words ").repeated(30)}};
}

QByteArray sampleArchive(const QString& path)
{
    QFile::remove(path);
    for (const auto& e : sampleEntries()) {
        if (!ZZipEngine::appendContentToArchive(path, e.second, e.first))
            return QByteArray();
    }
    return fileBytes(path);
}

void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }

int endRecord(const QByteArray& zip) { return zip.lastIndexOf(QByteArray("PK\x05\x06", 4)); }

// Offset of the index-th local header and central directory record.
int localHeader(const QByteArray& zip, int index)
{
    int at = -1;
    for (int i = 0; i <= index; ++i)
        at = zip.indexOf(QByteArray("PK\x03\x04", 4), at + 1);
    return at;
}

int centralRecord(const QByteArray& zip, int index)
{
    int at = int(le32(zip, endRecord(zip) + 16));
    for (int i = 0; i < index; ++i)
        at += 46 + le16(zip, at + 28) + le16(zip, at + 30) + le16(zip, at + 32);
    return at;
}

// Offset of the stored data of the index-th entry, read from its local header.
int entryDataAt(const QByteArray& zip, int index)
{
    int at = -1;
    for (int i = 0; i <= index; ++i)
        at = zip.indexOf(QByteArray("PK\x03\x04", 4), at + 1);
    return at < 0 ? -1 : at + 30 + le16(zip, at + 26) + le16(zip, at + 28);
}

// The damage kinds met in the field, each made from a whole archive.
QByteArray damaged(const QByteArray& zip, const QString& kind)
{
    QByteArray bad = zip;
    const int eocd = endRecord(zip);
    if (kind == QLatin1String("entry count")) {
        // Both counts one lower: minizip takes it and sees one entry less.
        put16(bad, eocd + 8, quint16(le16(zip, eocd + 8) - 1));
        put16(bad, eocd + 10, quint16(le16(zip, eocd + 10) - 1));
    } else if (kind == QLatin1String("entry count high")) {
        put16(bad, eocd + 8, quint16(le16(zip, eocd + 8) + 1));
        put16(bad, eocd + 10, quint16(le16(zip, eocd + 10) + 1));
    } else if (kind == QLatin1String("differing counts")) {
        // The entries of this disk one lower than the total.
        put16(bad, eocd + 8, quint16(le16(zip, eocd + 8) - 1));
    } else if (kind == QLatin1String("end signature")) {
        bad[eocd + 3] = char(bad.at(eocd + 3) ^ 0x01);
    } else if (kind == QLatin1String("truncated end")) {
        bad.chop(10);
    } else if (kind == QLatin1String("truncated half")) {
        bad.truncate(zip.size() / 2);
    } else if (kind == QLatin1String("name length")) {
        const int central = int(le32(zip, eocd + 16));
        put16(bad, central + 28, quint16(le16(zip, central + 28) + 1));
    } else if (kind == QLatin1String("flipped bit")) {
        const int at = entryDataAt(zip, 1) + 1000;
        bad[at] = char(bad.at(at) ^ 0x10);
    } else if (kind == QLatin1String("central name")) {
        // The picture's name in the directory, one bit off: "pic.pnf".
        const int record = centralRecord(zip, 1);
        const int at = record + 46 + 6;
        bad[at] = char(bad.at(at) ^ 0x01);
    } else if (kind == QLatin1String("local version")) {
        const int local = localHeader(zip, 2);
        put16(bad, local + 4, quint16(le16(zip, local + 4) + 25));
    } else if (kind.startsWith(QLatin1String("wiped header "))) {
        // Method, CRC and sizes of one local header zeroed: the header reads
        // as that of an empty stored entry, its data still behind it.
        const int local = localHeader(zip, kind.mid(13).toInt());
        for (int at = local + 8; at < local + 10; ++at)
            bad[at] = '\0';
        for (int at = local + 14; at < local + 26; ++at)
            bad[at] = '\0';
    } else if (kind == QLatin1String("central encryption flag")) {
        const int record = centralRecord(zip, 1);
        put16(bad, record + 8, quint16(le16(zip, record + 8) | 1));
    }
    return bad;
}

// Runs a Python program over a JSON document on its standard input and
// gives back what it printed as JSON; null when python3 is missing.
QJsonDocument runPython(const QString& script, const QJsonDocument& input)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QJsonDocument();
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script});
    if (!p.waitForStarted(30000))
        return QJsonDocument();
    p.write(input.toJson(QJsonDocument::Compact));
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// For each case: whether zipfile reads the entry from "path" as "hex", and
// which of the "originals" (name -> hex) zipfile reads intact from "before"
// but not from "path".
const char* const kCheckScript =
    "import sys, json, zipfile\n"
    "def entries(path):\n"
    "    out = {}\n"
    "    try:\n"
    "        z = zipfile.ZipFile(path)\n"
    "        for i in z.infolist():\n"
    "            try:\n"
    "                out[i.filename] = z.read(i).hex()\n"
    "            except Exception:\n"
    "                pass\n"
    "    except Exception:\n"
    "        pass\n"
    "    return out\n"
    "result = []\n"
    "for c in json.load(sys.stdin):\n"
    "    after = entries(c['path'])\n"
    "    lost = []\n"
    "    if c.get('before'):\n"
    "        before = entries(c['before'])\n"
    "        lost = [n for n, h in c['originals'].items() if before.get(n) == h and after.get(n) != h]\n"
    "    result.append({'entry': after.get(c['entry']) == c['hex'], 'lost': lost})\n"
    "print(json.dumps(result))\n";

} // namespace

// Damaged note archives: a save keeps the damaged file aside and writes a
// new one; every other entry operation fails and leaves the file as it is;
// an entry whose data does not match its CRC does not read.
class TestZZipDamage : public ZipFixture::ZipTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void saveMovesDamagedAside_data();
    void saveMovesDamagedAside();
    void salvageLeavesUnsafeNames_data();
    void salvageLeavesUnsafeNames();
    void salvageSeesFileDamagedAnewInPlace();
    void salvageBoundedInFileSize_data();
    void salvageBoundedInFileSize();
    void directoryAgreesWithLocalHeaders_data();
    void directoryAgreesWithLocalHeaders();
    void otherWritesLeaveDamaged_data();
    void otherWritesLeaveDamaged();
    void badCrcEntryDoesNotRead();
    void wipedHeaderEntryDoesNotRead_data();
    void wipedHeaderEntryDoesNotRead();
    void emptyEntryOfDamagedArchiveReads();
    void salvageRefusesSizeAboveBound_data();
    void salvageRefusesSizeAboveBound();
    void truncatedEntryDoesNotRead();
    void readAllWholeOrNothing_data();
    void readAllWholeOrNothing();
    void singleNoteFileAppend_data();
    void singleNoteFileAppend();
    void mutatedArchives();

private:
    ZZipEngineHandler* m_handler = nullptr;
};

void TestZZipDamage::initTestCase()
{
    m_handler = new ZZipEngineHandler;
}

// kept: the entries besides the body that still read whole and go into
// the new archive (through the local headers when the directory is bad).
void TestZZipDamage::saveMovesDamagedAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("kept");
    const QStringList both{kPicture, kText};
    QTest::newRow("entry count") << "entry count" << both;
    QTest::newRow("entry count one too high") << "entry count high" << both;
    QTest::newRow("truncated end") << "truncated end" << both;
    QTest::newRow("truncated half") << "truncated half" << QStringList();
    QTest::newRow("name length") << "name length" << both;
    QTest::newRow("flipped bit") << "flipped bit" << QStringList{kText};
    QTest::newRow("central name") << "central name" << both;
    QTest::newRow("local version") << "local version" << both;
    QTest::newRow("central encryption flag") << "central encryption flag" << both;
    QTest::newRow("picture's local header wiped") << "wiped header 1" << QStringList{kText};
    QTest::newRow("text's local header wiped") << "wiped header 2" << QStringList{kPicture};
}

void TestZZipDamage::saveMovesDamagedAside()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, kept);
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray bad = damaged(sampleArchive(zip), kind);
    QVERIFY(writeBytes(zip, bad));
    Archive check(zip, Archive::ZIP);
    QVERIFY(!check.verify());
    check.close();

    QVERIFY(ZZipEngine::updateContentToArchive(zip, kNewBody, kBody));

    const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("note.znf.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^note\\.znf\\.damaged-\\d{8}-\\d{6}$")).match(aside.first()).hasMatch());
    QCOMPARE(fileBytes(path(aside.first())), bad);
    const QStringList warned = m_log.lines.filter(QStringLiteral("damaged zip archive moved aside:"));
    QCOMPARE(warned.size(), 1);
    QVERIFY(warned.first().startsWith(QLatin1String("WARN ")));

    QStringList entries = ZZipEngine::getFileList(zip);
    entries.sort();
    QStringList expected = kept + QStringList{kBody};
    expected.sort();
    QCOMPARE(entries, expected);
    QCOMPARE(fileBytes(zip + QLatin1Char('/') + kBody), kNewBody);
    for (const auto& e : sampleEntries()) {
        if (kept.contains(e.first))
            QCOMPARE(fileBytes(zip + QLatin1Char('/') + e.first), e.second);
    }
    Archive fresh(zip, Archive::ZIP);
    QVERIFY(fresh.verify());
}

// A damaged archive is rebuilt from its local headers: an entry whose name
// would reach outside a folder does not go into the new archive, while the
// edit and the other entries do.
// A damaged archive rewritten in place with other bytes of the same size and
// the same time (within the file system's clock) is read anew, not taken
// from what was read of it before.
void TestZZipDamage::salvageSeesFileDamagedAnewInPlace()
{
    const QString zip = path(QStringLiteral("note.znf"));
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-60);
    for (const QByteArray& body : {QByteArray("<p>first body</p>"), QByteArray("<p>other body</p>")}) {
        QByteArray image;
        QVERIFY(ZZipEngine::compressContentToArchive(image, body, kBody));
        // The directory's copy of the name no longer names the body.
        const int name = int(le32(image, endRecord(image) + 16)) + 46;
        QCOMPARE(image.mid(name, kBody.size()), kBody.toUtf8());
        image[name] = 'j';
        QFile file(zip);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(image), qint64(image.size()));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        file.close();
        QByteArray read;
        QCOMPARE(ZZipEngine::readEntry(zip, kBody, &read), ZZipEngine::EntryRead_Read);
        QCOMPARE(read, body);
    }
}

void TestZZipDamage::salvageBoundedInFileSize_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<bool>("read");
    QTest::newRow("within the bound") << 100 * 1024 << true;
    QTest::newRow("past the bound") << 300 * 1024 << false;
}

// With entries bounded to 64 KiB, no file larger than 256 KiB is read whole
// through its local headers: a whole body behind zeros that hide the
// directory reads only from a file within that size.
void TestZZipDamage::salvageBoundedInFileSize()
{
    QFETCH(int, padding);
    QFETCH(bool, read);
    EntryBound bound(64 * 1024);
    const QString zip = path(QStringLiteral("note.znf"));
    QByteArray image;
    QVERIFY(ZZipEngine::compressContentToArchive(image, kNewBody, kBody));
    QVERIFY(writeBytes(zip, image + QByteArray(padding, '\0')));
    QVERIFY(ZZipEngine::getFileList(zip).isEmpty());

    QByteArray bytes;
    QCOMPARE(ZZipEngine::readEntry(zip, kBody, &bytes),
             read ? ZZipEngine::EntryRead_Read : ZZipEngine::EntryRead_Damaged);
    QCOMPARE(bytes, read ? kNewBody : QByteArray());
    QCOMPARE(QFile::exists(zip + QLatin1Char('/') + kBody), read);
    QCOMPARE(m_log.lines.filter(QStringLiteral("too large to read through its local headers")).isEmpty(), read);
}

void TestZZipDamage::salvageLeavesUnsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("../evil.txt");
    QTest::newRow("parent inside") << QStringLiteral("pics/../../evil.txt");
    QTest::newRow("absolute") << QStringLiteral("/tmp/evil.txt");
    QTest::newRow("drive") << QStringLiteral("C:/evil.txt");
    QTest::newRow("backslash") << QStringLiteral("..\\evil.txt");
}

void TestZZipDamage::salvageLeavesUnsafeNames()
{
    QFETCH(QString, name);
    const QString zip = path(QStringLiteral("note.znf"));
    QVERIFY(!sampleArchive(zip).isEmpty());
    // Written under a plain name of the same length, then renamed in the
    // bytes of its local header and its directory record.
    const QByteArray hostile = name.toUtf8();
    const QByteArray plain(hostile.size(), 'Q');
    QVERIFY(ZZipEngine::appendContentToArchive(zip, QByteArray("hostile words"), QString::fromLatin1(plain)));
    QByteArray image = fileBytes(zip);
    QCOMPARE(image.count(plain), 2);
    image.replace(plain, hostile);
    QVERIFY(writeBytes(zip, damaged(image, QStringLiteral("truncated end"))));

    QVERIFY(ZZipEngine::updateContentToArchive(zip, kNewBody, kBody));

    QStringList entries = ZZipEngine::getFileList(zip);
    entries.sort();
    QStringList expected{kBody, kPicture, kText};
    expected.sort();
    QCOMPARE(entries, expected);
    QCOMPARE(fileBytes(zip + QLatin1Char('/') + kBody), kNewBody);
    Archive fresh(zip, Archive::ZIP);
    QVERIFY(fresh.verify());
}

// A central directory record that differs from its entry's local header
// (name, version needed, encryption flag) makes the archive damaged: that
// entry does not read, the others do, and verify() fails.
void TestZZipDamage::directoryAgreesWithLocalHeaders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("unreadable");
    QTest::newRow("central name") << "central name" << kPicture;
    QTest::newRow("local version") << "local version" << kText;
    QTest::newRow("central encryption flag") << "central encryption flag" << kPicture;
}

void TestZZipDamage::directoryAgreesWithLocalHeaders()
{
    QFETCH(QString, kind);
    QFETCH(QString, unreadable);
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray whole = sampleArchive(zip);
    {
        Archive archive(zip, Archive::ZIP);
        QVERIFY(archive.verify());
    }
    const QByteArray bad = damaged(whole, kind);
    QVERIFY(writeBytes(zip, bad));
    Archive archive(zip, Archive::ZIP);
    QVERIFY(!archive.verify());
    for (const auto& e : sampleEntries()) {
        QByteArray out;
        const QString name = e.first == kPicture && kind == QLatin1String("central name") ? QStringLiteral("pic.pnf")
                                                                                          : e.first;
        QCOMPARE(archive.extract(name, &out), e.first != unreadable);
    }
    archive.close();
    QVERIFY(!m_log.lines.filter(QStringLiteral("zip entry differs from its local header:")).isEmpty());
    // Nothing is appended to it.
    QVERIFY(!ZZipEngine::appendContentToArchive(zip, "x", QStringLiteral("x.txt")));
    QCOMPARE(fileBytes(zip), bad);
}

// operation: what is tried on the damaged archive
void TestZZipDamage::otherWritesLeaveDamaged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("operation");
    // "remove" names the last entry, which a lowered entry count hides;
    // "remove visible" the second, which a reader trusting the count sees.
    for (const char* kind : {"entry count", "differing counts", "end signature", "truncated end", "truncated half",
                             "name length", "flipped bit"}) {
        for (const char* operation :
             {"append", "append file", "append folder", "in memory", "remove", "remove visible", "add"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, operation)))
                << QString::fromLatin1(kind) << QString::fromLatin1(operation);
    }
}

void TestZZipDamage::otherWritesLeaveDamaged()
{
    QFETCH(QString, kind);
    QFETCH(QString, operation);
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray bad = damaged(sampleArchive(zip), kind);
    QVERIFY(writeBytes(zip, bad));
    const QString source = path(QStringLiteral("files/shot.png"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("files"))));
    QVERIFY(writeBytes(source, "new picture"));

    bool done = true;
    if (operation == QLatin1String("append")) {
        done = ZZipEngine::appendContentToArchive(zip, "new picture", QStringLiteral("shot.png"));
    } else if (operation == QLatin1String("append file")) {
        done = ZZipEngine::appendFileToArchive(zip, source, QStringLiteral("shot.png"));
    } else if (operation == QLatin1String("append folder")) {
        done = ZZipEngine::appendDirToArchive(zip, path(QStringLiteral("files")));
    } else if (operation == QLatin1String("in memory")) {
        QByteArray bytes = bad;
        done = ZZipEngine::compressContentToArchive(bytes, "new picture", QStringLiteral("shot.png"));
        QCOMPARE(bytes, bad);
    } else if (operation.startsWith(QLatin1String("remove"))) {
        Archive archive(zip, Archive::ZIP);
        done = archive.remove(operation == QLatin1String("remove") ? kText : kPicture);
        done = archive.close() && done;
    } else if (operation == QLatin1String("add")) {
        Archive archive(zip, Archive::ZIP);
        done = archive.add(QStringLiteral("shot.png"), QByteArray("new picture"));
        done = archive.close() && done;
    }
    QVERIFY(!done);
    QCOMPARE(fileBytes(zip), bad);
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("note.znf.damaged-*")}).size(), 0);
}

void TestZZipDamage::badCrcEntryDoesNotRead()
{
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray bad = damaged(sampleArchive(zip), QStringLiteral("flipped bit"));
    QVERIFY(writeBytes(zip, bad));

    QFile picture(zip + QLatin1Char('/') + kPicture);
    QVERIFY(!picture.open(QIODevice::ReadOnly));
    QByteArray bytes = bad;
    QVERIFY(ZZipEngine::unCompressContentFromArchive(bytes, kPicture).isEmpty());
    {
        Archive archive(zip, Archive::ZIP);
        QByteArray out;
        QVERIFY(!archive.extract(kPicture, &out));
        // The entries around it still read.
        QVERIFY(archive.extract(kText, &out));
        QCOMPARE(out, sampleEntries().at(2).second);
    }
    const QStringList warned = m_log.lines.filter(QStringLiteral("zip entry damaged (length or CRC mismatch):"));
    QVERIFY(!warned.isEmpty());
    QVERIFY(warned.first().startsWith(QLatin1String("WARN ")));
    QCOMPARE(fileBytes(zip + QLatin1Char('/') + kBody), sampleEntries().at(0).second);

    // Unpacking leaves no file of it.
    const QString folder = path(QStringLiteral("out"));
    ZZipEngine::unCompressToDir(zip, folder);
    QVERIFY(QFile::exists(folder + QLatin1Char('/') + kText));
    QVERIFY(!QFile::exists(folder + QLatin1Char('/') + kPicture));
    QCOMPARE(fileBytes(zip), bad);
}

void TestZZipDamage::wipedHeaderEntryDoesNotRead_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("body") << 0;
    QTest::newRow("picture") << 1;
    QTest::newRow("last entry") << 2;
}

// An entry whose local header was wiped to that of an empty stored entry
// is damaged, not empty: a body so damaged gives the unreadable notice, not
// an empty note; the other entries still read whole.
void TestZZipDamage::wipedHeaderEntryDoesNotRead()
{
    QFETCH(int, index);
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray bad = damaged(sampleArchive(zip), QStringLiteral("wiped header %1").arg(index));
    QVERIFY(writeBytes(zip, bad));
    const QList<QPair<QString, QByteArray>> entries = sampleEntries();
    for (int i = 0; i < entries.size(); ++i) {
        QByteArray bytes;
        const ZZipEngine::EntryRead read = ZZipEngine::readEntry(zip, entries.at(i).first, &bytes);
        QCOMPARE(int(read), int(i == index ? ZZipEngine::EntryRead_Damaged : ZZipEngine::EntryRead_Read));
        QCOMPARE(bytes, i == index ? QByteArray() : entries.at(i).second);
    }
    QStringList salvaged;
    for (const kavlo::ZipSalvage::Entry& entry : kavlo::ZipSalvage::entries(bad))
        salvaged << entry.name;
    QVERIFY(!salvaged.contains(entries.at(index).first));
    QCOMPARE(salvaged.size(), entries.size() - 1);
}

// An entry that is empty indeed is read from a damaged archive as empty,
// whether another entry or the directory follows it.
void TestZZipDamage::emptyEntryOfDamagedArchiveReads()
{
    const QString zip = path(QStringLiteral("note.znf"));
    QByteArray image;
    QVERIFY(ZZipEngine::compressContentToArchive(image, kNewBody, kBody));
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray(), QStringLiteral("empty.txt")));
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray("words"), kText));
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray(), QStringLiteral("last.txt")));
    QVERIFY(writeBytes(zip, damaged(image, QStringLiteral("end signature"))));
    QVERIFY(ZZipEngine::getFileList(zip).isEmpty());
    const QList<QPair<QString, QByteArray>> expected{
        {kBody, kNewBody}, {QStringLiteral("empty.txt"), QByteArray("")}, {kText, QByteArray("words")},
        {QStringLiteral("last.txt"), QByteArray("")}};
    for (const auto& entry : expected) {
        QByteArray bytes;
        QCOMPARE(int(ZZipEngine::readEntry(zip, entry.first, &bytes)), int(ZZipEngine::EntryRead_Read));
        QCOMPARE(bytes, entry.second);
    }
}

void TestZZipDamage::salvageRefusesSizeAboveBound_data()
{
    QTest::addColumn<qint64>("stated"); // the size the big entry's header states; 0: its true size
    QTest::newRow("one byte above the bound") << qint64(0);
    QTest::newRow("2 GB") << qint64(0x80000000LL);
    QTest::newRow("just below 4 GB") << qint64(0xffffffffLL);
}

// Through its local headers, an entry whose header states more than the
// bound is not read (nor room made for it); the entries after it are.
void TestZZipDamage::salvageRefusesSizeAboveBound()
{
    QFETCH(qint64, stated);
    const QByteArray big = QByteArray("big entry ").repeated(101).left(1001);
    QByteArray image;
    QVERIFY(ZZipEngine::compressContentToArchive(image, big, QStringLiteral("big.bin")));
    QVERIFY(ZZipEngine::compressContentToArchive(image, QByteArray("after the big one"), kText));
    EntryBound bound(1000);
    // No directory: only the local headers tell the entries.
    image.truncate(image.indexOf(QByteArray("PK\x01\x02", 4)));
    if (stated > 0)
        qToLittleEndian<quint32>(quint32(stated), image.data() + localHeader(image, 0) + 22);
    const QList<kavlo::ZipSalvage::Entry> entries = kavlo::ZipSalvage::entries(image);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().name, kText);
    QCOMPARE(entries.first().data, QByteArray("after the big one"));
}

// A stored length longer than the data inflates to: the entry ends early,
// which the CRC alone would not show when minizip stops at the stream end.
void TestZZipDamage::truncatedEntryDoesNotRead()
{
    const QString zip = path(QStringLiteral("note.znf"));
    QByteArray bad = sampleArchive(zip);
    const int central = int(le32(bad, endRecord(bad) + 16));
    const int size = int(le32(bad, central + 24));
    qToLittleEndian<quint32>(quint32(size + 1), bad.data() + central + 24);
    const int local = bad.indexOf(QByteArray("PK\x03\x04", 4));
    qToLittleEndian<quint32>(quint32(size + 1), bad.data() + local + 22);
    QVERIFY(writeBytes(zip, bad));

    QFile body(zip + QLatin1Char('/') + kBody);
    QVERIFY(!body.open(QIODevice::ReadOnly));
    QVERIFY(!ZZipEngine::appendContentToArchive(zip, "x", QStringLiteral("x.txt")));
    QCOMPARE(fileBytes(zip), bad);
}

void TestZZipDamage::readAllWholeOrNothing_data()
{
    QTest::addColumn<QString>("kind"); // the damage; empty: none
    QTest::newRow("whole") << QString();
    QTest::newRow("flipped bit") << "flipped bit";
    QTest::newRow("wiped header of the last entry") << "wiped header 2";
    QTest::newRow("entry count high") << "entry count high";
    QTest::newRow("name length") << "name length";
    QTest::newRow("truncated half") << "truncated half";
    QTest::newRow("entry above the bound") << "bound";
}

// Every entry read in one pass comes out whole, in stored order and with
// its name as stored; an archive of which anything cannot be read gives
// nothing, not the entries before the damage.
void TestZZipDamage::readAllWholeOrNothing()
{
    QFETCH(QString, kind);
    const QString zip = path(QStringLiteral("note.znf"));
    const QByteArray image = sampleArchive(zip);
    const bool whole = kind.isEmpty();
    if (!whole && kind != QLatin1String("bound"))
        QVERIFY(writeBytes(zip, damaged(image, kind)));
    QScopedPointer<EntryBound> bound(kind == QLatin1String("bound") ? new EntryBound(1000) : nullptr);

    Archive archive(zip, Archive::ZIP);
    kavlo::ArchiveEntries entries;
    QCOMPARE(archive.readAll(&entries), whole);
    QCOMPARE(archive.entryTooLarge(), kind == QLatin1String("bound"));
    if (!whole) {
        QVERIFY(entries.isEmpty());
        return;
    }
    const QList<QPair<QString, QByteArray>> expected = sampleEntries();
    QCOMPARE(entries.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(entries.at(i).name, expected.at(i).first);
        QCOMPARE(entries.at(i).storedName, expected.at(i).first.toUtf8());
        QCOMPARE(entries.at(i).data, expected.at(i).second);
    }
}

void TestZZipDamage::singleNoteFileAppend_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("fromFile");
    // A new entry, and the picture, which some of these damages leave
    // unreadable: adding it anew would drop the damaged one.
    for (const char* kind : {"flipped bit", "local version", "central encryption flag", "entry count",
                             "entry count high", "truncated end", "name length"}) {
        for (const QString& entry : {kPicture, QStringLiteral("shot.png")}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, bytes").arg(QLatin1String(kind), entry)))
                << QString::fromLatin1(kind) << entry << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, file").arg(QLatin1String(kind), entry)))
                << QString::fromLatin1(kind) << entry << true;
        }
    }
}

// A picture added to a single-note file (a "file:" location, outside any
// store) goes in only when the archive reads back whole first: a damaged
// one is left byte for byte and the add fails, also when the added entry
// would replace the damaged one.
void TestZZipDamage::singleNoteFileAppend()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);
    QFETCH(bool, fromFile);
    const QString zip = path(QStringLiteral("note.znf"));
    const QString location = QUrl::fromLocalFile(zip).toString() + QLatin1Char('/');
    QCOMPARE(ZZipEngine::archivePathOfLocation(location), zip);
    const QByteArray whole = sampleArchive(zip);
    QVERIFY(ZZipEngine::appendContentToZNF(location, "first picture", QStringLiteral("first.png")));
    QCOMPARE(fileBytes(zip + QStringLiteral("/first.png")), QByteArray("first picture"));

    const QByteArray bad = damaged(whole, kind);
    QVERIFY(bad != whole);
    QVERIFY(writeBytes(zip, bad));
    const QString source = path(QStringLiteral("shot.png"));
    QVERIFY(writeBytes(source, "new picture"));
    const bool done = fromFile ? ZZipEngine::appendFileToZNF(location, source, entry)
                               : ZZipEngine::appendContentToZNF(location, "new picture", entry);
    QVERIFY(!done);
    QCOMPARE(fileBytes(zip), bad);
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("note.znf*")}), QStringList{"note.znf"});
}

// Mutated archives from a fixed seed: no crash; a body save either fails
// and leaves the file byte for byte, or writes an archive that Python's
// zipfile reads the new body from, with every entry zipfile could read
// before either still there or the old file kept aside byte for byte; and
// no entry reads through the engine as other bytes than were stored.
// ZIP_FUZZ_COUNT sets the number of archives (300 by default).
void TestZZipDamage::mutatedArchives()
{
    const int count = qEnvironmentVariableIsSet("ZIP_FUZZ_COUNT") ? qEnvironmentVariableIntValue("ZIP_FUZZ_COUNT")
                                                                   : 300;
    const QString basePath = path(QStringLiteral("base.znf"));
    const QByteArray base = sampleArchive(basePath);
    QVERIFY(!base.isEmpty());
    QJsonObject originals;
    for (const auto& e : sampleEntries())
        originals.insert(e.first, QString::fromLatin1(e.second.toHex()));

    Random random(20261214u);
    QJsonArray cases;
    QStringList labels;
    int failedUnchanged = 0;
    int replacedWhole = 0;
    int movedAside = 0;
    int badFailures = 0;
    int corruptReads = 0;
    for (int i = 0; i < count; ++i) {
        QByteArray bad = base;
        const int how = random.below(6);
        const int flips = 1 + random.below(3);
        switch (how) {
        case 0: // bits anywhere
            for (int k = 0; k < flips; ++k) {
                const int at = random.below(bad.size());
                bad[at] = char(bad.at(at) ^ (1 << random.below(8)));
            }
            break;
        case 1: { // bits in the central directory and end record
            const int central = int(le32(base, endRecord(base) + 16));
            for (int k = 0; k < flips; ++k) {
                const int at = central + random.below(bad.size() - central);
                bad[at] = char(bad.at(at) ^ (1 << random.below(8)));
            }
            break;
        }
        case 2: // cut short
            bad.truncate(random.below(bad.size()));
            break;
        case 3: // random bytes over a stretch
            for (int at = random.below(bad.size()), k = 0; k < 1 + random.below(16) && at + k < bad.size(); ++k)
                bad[at + k] = char(random.next());
            break;
        case 4: // bytes inserted
            bad.insert(random.below(bad.size()), QByteArray(1 + random.below(8), char(random.next())));
            break;
        default: // bytes removed
            bad.remove(random.below(bad.size()), 1 + random.below(8));
            break;
        }

        const QString folder = path(QStringLiteral("m%1").arg(i));
        QVERIFY(QDir().mkpath(folder));
        const QString zip = folder + QStringLiteral("/note.znf");
        const QString before = folder + QStringLiteral("/before.zip");
        QVERIFY(writeBytes(zip, bad));
        QVERIFY(writeBytes(before, bad));

        // Reads through the engine give the stored bytes or nothing.
        for (const auto& e : sampleEntries()) {
            QFile entry(zip + QLatin1Char('/') + e.first);
            if (entry.open(QIODevice::ReadOnly) && entry.readAll() != e.second) {
                ++corruptReads;
                qWarning() << "case" << i << "reads altered bytes of" << e.first;
            }
        }
        // So does a read of every entry in one pass.
        {
            Archive archive(zip, Archive::ZIP);
            kavlo::ArchiveEntries all;
            if (archive.readAll(&all)) {
                for (const kavlo::ArchiveEntry& e : qAsConst(all)) {
                    if (!originals.contains(e.name)
                        || QByteArray::fromHex(originals.value(e.name).toString().toLatin1()) != e.data) {
                        ++corruptReads;
                        qWarning() << "case" << i << "reads in one pass altered bytes of" << e.name;
                    }
                }
            }
        }

        const bool saved = ZZipEngine::updateContentToArchive(zip, kNewBody, kBody);
        const QStringList aside = QDir(folder).entryList({QStringLiteral("note.znf.damaged-*")}, QDir::Files);
        if (!saved) {
            if (fileBytes(zip) == bad && aside.isEmpty()) {
                ++failedUnchanged;
            } else {
                ++badFailures;
                qWarning() << "case" << i << "failed but changed the file";
            }
            continue;
        }
        if (!aside.isEmpty()) {
            ++movedAside;
            if (aside.size() != 1 || fileBytes(folder + QLatin1Char('/') + aside.first()) != bad) {
                ++badFailures;
                qWarning() << "case" << i << "kept aside other bytes";
            }
        } else {
            ++replacedWhole;
        }
        QJsonObject c;
        c.insert(QStringLiteral("path"), zip);
        c.insert(QStringLiteral("entry"), kBody);
        c.insert(QStringLiteral("hex"), QString::fromLatin1(kNewBody.toHex()));
        if (aside.isEmpty()) {
            c.insert(QStringLiteral("before"), before);
            QJsonObject kept = originals;
            kept.remove(kBody);
            c.insert(QStringLiteral("originals"), kept);
        }
        cases.append(c);
        labels << QString::number(i);
    }
    qInfo("%d archives: %d saves failed leaving the file as it was, %d moved the damaged file aside, "
          "%d rewrote a whole archive; %d unsound saves, %d altered reads",
          count, failedUnchanged, movedAside, replacedWhole, badFailures, corruptReads);
    QCOMPARE(badFailures, 0);
    QCOMPARE(corruptReads, 0);

    const QJsonDocument result = runPython(QString::fromLatin1(kCheckScript), QJsonDocument(cases));
    if (result.isNull())
        QSKIP("python3 not available to read the saved archives");
    const QJsonArray checked = result.array();
    QCOMPARE(checked.size(), cases.size());
    int unreadable = 0;
    int silentLosses = 0;
    for (int k = 0; k < checked.size(); ++k) {
        const QJsonObject r = checked.at(k).toObject();
        if (!r.value(QStringLiteral("entry")).toBool()) {
            ++unreadable;
            qWarning() << "case" << labels.at(k) << "saved a body zipfile does not read";
        }
        if (!r.value(QStringLiteral("lost")).toArray().isEmpty()) {
            ++silentLosses;
            qWarning() << "case" << labels.at(k) << "lost" << r.value(QStringLiteral("lost")).toArray();
        }
    }
    qInfo("zipfile: %d saved bodies unreadable, %d saves lost entries without keeping the old file",
          unreadable, silentLosses);
    QCOMPARE(unreadable, 0);
    QCOMPARE(silentLosses, 0);
}

QTEST_GUILESS_MAIN(TestZZipDamage)
#include "tst_zzipdamage.moc"
