/*
 * Runs one set of tests against whatever storage the factory makes, so that every provider is held
 * to the same behaviour. Before each test init() makes a fresh storage, a local temporary folder
 * and an empty cloud folder named after the test; cleanup() takes them away again. The tests act
 * through storage requests and check the outcome mostly with list() and child(), whose items
 * belong to the suite. The ZWholeDownload helpers at the end supply the content, rows and check
 * for downloads from a server that cuts or alters its answers.
 */
#include "zcloudstorageconformance.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcsfileinfo.h"
#include "zfakehttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parent of the tests' cloud folders. Cleanup removes only the folder of the test, so this one
// stays on the storage.
const char* const kRoot = "/zcs-conformance";

// A file that cannot be opened reads as empty, so a download that never arrived fails the
// comparison with its expected content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ZCloudStorageConformance::ZCloudStorageConformance(Factory factory, QObject* parent)
    : QObject(parent), m_factory(factory)
{
}

ZCloudStorageConformance::ZCloudStorageConformance(Factory factory, const ZCloudStorageConformanceOptions& options,
                                                   QObject* parent)
    : QObject(parent), m_factory(factory), m_options(options)
{
}

int ZCloudStorageConformance::run(Factory factory, const QStringList& arguments)
{
    return run(factory, ZCloudStorageConformanceOptions(), arguments);
}

int ZCloudStorageConformance::run(Factory factory, const ZCloudStorageConformanceOptions& options,
                                  const QStringList& arguments)
{
    ZCloudStorageConformance suite(factory, options);
    QStringList args = arguments;
    // QTest::qExec takes the first argument for the program's name, so an empty list needs a
    // placeholder there.
    if (args.isEmpty())
        args << QStringLiteral("conformance");
    return QTest::qExec(&suite, args);
}

// Gives each test function its own folder, such as /zcs-conformance/createFolder. The rows of a
// data-driven test share one folder, which init() empties between them.
QString ZCloudStorageConformance::base() const
{
    return QLatin1String(kRoot) + QLatin1Char('/') + QString::fromLatin1(QTest::currentTestFunction());
}

// Requests take the plain cloud path, while listings may report it below a root of the provider's.
// Compare listed paths only with the result of this method.
QString ZCloudStorageConformance::listed(const QString& cloudPath) const
{
    return m_options.listingRoot + cloudPath;
}

// Runs before every test function and every data row. What it allocates is freed in cleanup().
void ZCloudStorageConformance::init()
{
    m_storage = m_factory();
    QVERIFY2(m_storage, "the factory made no storage");
    m_local = new QTemporaryDir;
    QVERIFY(m_local->isValid());
    // Clears what an interrupted earlier run may have left, since the tests count the items in
    // this folder. The folders are then made from the top down, as a provider need not make
    // missing parents.
    m_storage->requestDelete(base());
    m_storage->requestCreateFolder(QLatin1String(kRoot));
    m_storage->requestCreateFolder(base());
}

void ZCloudStorageConformance::cleanup()
{
    releaseListing();
    // The cloud folder has to be deleted while the storage still exists.
    if (m_storage)
        m_storage->requestDelete(base());
    delete m_storage;
    m_storage = nullptr;
    delete m_local;
    m_local = nullptr;
}

QString ZCloudStorageConformance::writeLocal(const QString& name, const QByteArray& bytes)
{
    const QString path = m_local->filePath(QStringLiteral("src/") + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void ZCloudStorageConformance::releaseListing()
{
    qDeleteAll(m_listing);
    m_listing.clear();
}

// Takes ownership of the items the storage returns and frees those of the call before. Pointers
// from an earlier listing, or from child() on it, must not be used after the next call. An answer
// that is not a list comes out as an empty listing.
QList<ZcsFileInfo*> ZCloudStorageConformance::list(const QString& cloudPath)
{
    releaseListing();
    const QVariantList items = m_storage->requestMetadata(cloudPath).toList();
    for (const QVariant& item : items)
        m_listing << item.value<ZcsFileInfo*>();
    return m_listing;
}

// The search starts at 1 because item zero is the listed folder itself. Returns null when no child
// has the path.
ZcsFileInfo* ZCloudStorageConformance::child(const QList<ZcsFileInfo*>& listing, const QString& path) const
{
    for (int i = 1; i < listing.size(); ++i) {
        if (listing.at(i) && listing.at(i)->path() == listed(path))
            return listing.at(i);
    }
    return nullptr;
}

void ZCloudStorageConformance::available()
{
    QVERIFY(m_storage->checkAvailable().toBool());
    QVERIFY(!m_storage->isDisabled());
}

void ZCloudStorageConformance::createFolder()
{
    m_storage->requestCreateFolder(base() + QStringLiteral("/sub"));
    const QList<ZcsFileInfo*> listing = list(base());
    // Two items are the folder itself and "sub".
    QCOMPARE(listing.size(), 2);
    ZcsFileInfo* sub = child(listing, base() + QStringLiteral("/sub"));
    QVERIFY(sub);
    QVERIFY(sub->isDir());

    // This call frees the first listing, so "sub" must not be used from here on. An empty folder
    // still lists itself, hence the one item.
    const QList<ZcsFileInfo*> own = list(base() + QStringLiteral("/sub"));
    QCOMPARE(own.size(), 1);
    QCOMPARE(own.at(0)->path(), listed(base() + QStringLiteral("/sub")));
    QVERIFY(own.at(0)->isDir());
}

// Making a folder that exists must neither add a second entry nor lose the first: the count stays
// at 2.
void ZCloudStorageConformance::createFolderTwice()
{
    m_storage->requestCreateFolder(base() + QStringLiteral("/sub"));
    m_storage->requestCreateFolder(base() + QStringLiteral("/sub"));
    const QList<ZcsFileInfo*> listing = list(base());
    QCOMPARE(listing.size(), 2);
    QVERIFY(child(listing, base() + QStringLiteral("/sub")));
}

void ZCloudStorageConformance::uploadAndList()
{
    // 13 characters repeated 100 times, so a provider that lists sizes must report 1300 bytes.
    const QByteArray bytes = QByteArray("note archive ").repeated(100);
    m_storage->requestUpload(writeLocal(QStringLiteral("a.znf"), bytes), base(), true);
    const QList<ZcsFileInfo*> listing = list(base());
    ZcsFileInfo* file = child(listing, base() + QStringLiteral("/a.znf"));
    QVERIFY(file);
    QVERIFY(!file->isDir());
    if (m_options.listsSizes)
        QCOMPARE(file->bytes(), qint64(bytes.size()));
}

void ZCloudStorageConformance::uploadOverwrite()
{
    m_storage->requestUpload(writeLocal(QStringLiteral("v.json"), "first"), base(), true);
    m_storage->requestUpload(writeLocal(QStringLiteral("v.json"), "second, longer"), base(), true);

    const QList<ZcsFileInfo*> listing = list(base());
    // A count of 2 shows that the second upload replaced the first instead of being stored beside
    // it. The download then shows which content was kept.
    QCOMPARE(listing.size(), 2);
    const QString out = m_local->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    m_storage->requestDownload(base() + QStringLiteral("/v.json"), out, 0);
    QCOMPARE(fileBytes(out + QStringLiteral("/v.json")), QByteArray("second, longer"));
}

// Item zero must be the listed folder itself, followed by its children. The children are looked up
// by path, so their order is left open.
void ZCloudStorageConformance::listingItemZeroAndChildren()
{
    m_storage->requestCreateFolder(base() + QStringLiteral("/notes"));
    m_storage->requestUpload(writeLocal(QStringLiteral("summary.json"), "{}"), base(), true);

    const QList<ZcsFileInfo*> listing = list(base());
    QCOMPARE(listing.size(), 3);
    QVERIFY(listing.at(0));
    QCOMPARE(listing.at(0)->path(), listed(base()));
    QVERIFY(listing.at(0)->isDir());
    QVERIFY(child(listing, base() + QStringLiteral("/notes")));
    QVERIFY(child(listing, base() + QStringLiteral("/notes"))->isDir());
    ZcsFileInfo* summary = child(listing, base() + QStringLiteral("/summary.json"));
    QVERIFY(summary);
    if (m_options.listsSizes)
        QCOMPARE(summary->bytes(), qint64(2));
}

// A missing folder gives no items at all, not even item zero, which is how it differs from an
// empty folder.
void ZCloudStorageConformance::listingOfMissingFolderIsEmpty()
{
    QVERIFY(list(base() + QStringLiteral("/missing")).isEmpty());
}

// Asked of one file, the service answers with that file alone; asked of a
// file that is not there, it answers with nothing, which is no failure.
void ZCloudStorageConformance::metadataOfFileOrNothing()
{
    m_storage->requestUpload(writeLocal(QStringLiteral("a.znf"), "archive"), base(), true);

    const QList<ZcsFileInfo*> listing = list(base() + QStringLiteral("/a.znf"));
    QCOMPARE(listing.size(), 1);
    QVERIFY(listing.at(0));
    QCOMPARE(listing.at(0)->path(), listed(base() + QStringLiteral("/a.znf")));
    QVERIFY(!listing.at(0)->isDir());
    if (m_options.listsSizes)
        QCOMPARE(listing.at(0)->bytes(), qint64(7));

    // The count is compared with its value just before the request, so that errors from earlier
    // requests do not matter.
    const uint errorsBefore = m_storage->errorCount();
    QVERIFY(list(base() + QStringLiteral("/gone.znf")).isEmpty());
    QCOMPARE(m_storage->errorCount(), errorsBefore);
}

void ZCloudStorageConformance::downloadUnderLastSegment_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("top") << QString() << QStringLiteral("1.zip");
    QTest::newRow("nested") << QStringLiteral("/notes/deep") << QStringLiteral("0a1b-note.znf");
    QTest::newRow("blank in name") << QStringLiteral("/attachments") << QStringLiteral("my picture.png");
}

void ZCloudStorageConformance::downloadUnderLastSegment()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // The name is part of the content, so each row has its own: "1.zip" makes 3005 bytes.
    const QByteArray bytes = QByteArray(3000, 'x') + name.toUtf8();
    const QString cloudFolder = base() + folder;
    // Folders are made one level at a time: not every provider makes parents.
    QString made = base();
    // For "/notes/deep" this makes base()/notes and then base()/notes/deep. The empty folder of
    // the "top" row has no segments, so nothing is made.
    for (const QString& segment : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        m_storage->requestCreateFolder(made += QLatin1Char('/') + segment);
    m_storage->requestUpload(writeLocal(name, bytes), cloudFolder, true);

    const QString out = m_local->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    m_storage->requestDownload(cloudFolder + QLatin1Char('/') + name, out, bytes.size());
    QCOMPARE(fileBytes(out + QLatin1Char('/') + name), bytes);
    // Nothing else is left in the folder (no temporary file).
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList(name));
}

void ZCloudStorageConformance::downloadOfMissingFileWritesNothing()
{
    const QString out = m_local->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The target folder exists beforehand, so an empty one at the end means that not even an empty
    // file was created.
    m_storage->requestDownload(base() + QStringLiteral("/missing.zip"), out, 0);
    QVERIFY(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void ZCloudStorageConformance::copyKeepsName()
{
    m_storage->requestCreateFolder(base() + QStringLiteral("/src"));
    m_storage->requestCreateFolder(base() + QStringLiteral("/snap"));
    m_storage->requestUpload(writeLocal(QStringLiteral("3.zip"), "full"), base() + QStringLiteral("/src"), true);
    m_storage->requestCopy(base() + QStringLiteral("/src/3.zip"), base() + QStringLiteral("/snap"));

    // The copy must arrive under its old name and the source must remain. Each listing is used up
    // within its own statement, before the next list() frees its items.
    QVERIFY(child(list(base() + QStringLiteral("/snap")), base() + QStringLiteral("/snap/3.zip")));
    QVERIFY(child(list(base() + QStringLiteral("/src")), base() + QStringLiteral("/src/3.zip")));
}

void ZCloudStorageConformance::moveKeepsName()
{
    m_storage->requestCreateFolder(base() + QStringLiteral("/src"));
    m_storage->requestCreateFolder(base() + QStringLiteral("/dst"));
    m_storage->requestUpload(writeLocal(QStringLiteral("1.2.zip"), "patch"), base() + QStringLiteral("/src"), true);
    m_storage->requestMove(base() + QStringLiteral("/src/1.2.zip"), base() + QStringLiteral("/dst"));

    // A storage that cannot move must leave everything as it was: the target lists only itself and
    // the source keeps its file.
    if (!m_options.canMove) {
        QCOMPARE(list(base() + QStringLiteral("/dst")).size(), 1);
        QVERIFY(child(list(base() + QStringLiteral("/src")), base() + QStringLiteral("/src/1.2.zip")));
        return;
    }
    QVERIFY(child(list(base() + QStringLiteral("/dst")), base() + QStringLiteral("/dst/1.2.zip")));
    // Only the folder itself is left, so the file was moved and not copied.
    QCOMPARE(list(base() + QStringLiteral("/src")).size(), 1);
}

void ZCloudStorageConformance::deleteFile()
{
    m_storage->requestUpload(writeLocal(QStringLiteral("gone.txt"), "x"), base(), true);
    m_storage->requestUpload(writeLocal(QStringLiteral("kept.txt"), "y"), base(), true);
    m_storage->requestDelete(base() + QStringLiteral("/gone.txt"));
    const QList<ZcsFileInfo*> listing = list(base());
    // The folder itself and kept.txt: the deletion must not touch the neighbouring file.
    QCOMPARE(listing.size(), 2);
    QVERIFY(child(listing, base() + QStringLiteral("/kept.txt")));
}

void ZCloudStorageConformance::deleteFolder()
{
    m_storage->requestCreateFolder(base() + QStringLiteral("/old"));
    m_storage->requestCreateFolder(base() + QStringLiteral("/old/inner"));
    m_storage->requestUpload(writeLocal(QStringLiteral("f.txt"), "x"), base() + QStringLiteral("/old/inner"), true);
    // One request on the top folder has to take the nested folder and its file along.
    m_storage->requestDelete(base() + QStringLiteral("/old"));
    QCOMPARE(list(base()).size(), 1);
    QVERIFY(list(base() + QStringLiteral("/old")).isEmpty());
}

// Both rows would resolve to /zcs-conformance/zcs-escape, outside the test's folder. In the
// second, the first ".." only cancels "x" and the next one leaves base().
void ZCloudStorageConformance::parentSegmentsRefused_data()
{
    QTest::addColumn<QString>("escape");
    QTest::newRow("one up") << QStringLiteral("/../zcs-escape");
    QTest::newRow("two up") << QStringLiteral("/x/../../zcs-escape");
}

void ZCloudStorageConformance::parentSegmentsRefused()
{
    QFETCH(QString, escape);
    m_storage->requestCreateFolder(base() + escape);
    m_storage->requestUpload(writeLocal(QStringLiteral("evil.txt"), "x"), base() + escape, true);
    // Looks where the path would lead if ".." were followed, and then where it would lead if the
    // ".." were simply dropped. Neither place may exist, and a listing through ".." must be empty
    // as well.
    QVERIFY(list(QLatin1String(kRoot) + QStringLiteral("/zcs-escape")).isEmpty());
    QVERIFY(list(base() + QStringLiteral("/zcs-escape")).isEmpty());
    QVERIFY(list(base() + QStringLiteral("/..")).isEmpty());

    // A download through ".." writes nothing.
    m_storage->requestUpload(writeLocal(QStringLiteral("inside.txt"), "x"), base(), true);
    const QString out = m_local->filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Resolved, this path names the file just uploaded. An empty target folder therefore shows
    // that the path was refused, not that there was nothing to fetch.
    m_storage->requestDownload(base() + QStringLiteral("/../") + QString::fromLatin1(QTest::currentTestFunction())
                                   + QStringLiteral("/inside.txt"),
                               out, 0);
    QVERIFY(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

namespace ZWholeDownload {

// Builds the same 10690 bytes on every call, so the content can be compared without being stored.
// The numbered lines make each part of it distinct.
QByteArray bytes()
{
    QByteArray data;
    for (int i = 0; i < 400; ++i)
        data += "line " + QByteArray::number(i) + " of the attachment\n";
    return data;
}

// Makes 14 rows, each of the seven faults once per kind of download, with names such as "checked,
// whole". The fault travels as an int, the form in which check() takes it. The last column tells
// whether the download must be accepted, and it is the same for both kinds.
void addRows()
{
    QTest::addColumn<bool>("checked"); // the sync's checked download; else the provider's, told the size
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("taken");
    const QList<QPair<const char*, QPair<ZFakeHttpFault, bool>>> faults = {
        {"whole", {ZFakeHttpFault::None, true}},
        {"gzip coding cut short", {ZFakeHttpFault::GzipCutBody, false}},
        {"deflate coding cut short", {ZFakeHttpFault::DeflateCutBody, false}},
        {"gzip coding nobody asked for", {ZFakeHttpFault::GzipBody, false}},
        {"no length, connection closed early", {ZFakeHttpFault::UnannouncedCutBody, false}},
        {"no length, whole", {ZFakeHttpFault::UnannouncedBody, true}},
        {"another size than listed", {ZFakeHttpFault::LongerBody, false}},
    };
    for (const bool checked : {false, true}) {
        for (const auto& row : faults)
            QTest::addRow("%s, %s", checked ? "checked" : "provider", row.first)
                << checked << int(row.second.first) << row.second.second;
    }
}

// Downloads cloudPath through a task and compares the outcome with the row. The server must offer
// the content of bytes() under that path. A failed comparison returns from this function only, so
// a caller with further steps has to look at the test's state itself.
void check(ZCloudStorage* storage, const ZFakeHttpServer& server, const QString& cloudPath, const QString& out,
           bool checked, int fault, bool taken)
{
    const QByteArray data = bytes();
    QVERIFY(QDir().mkpath(out));
    ZCloudTask task;
    task.type = ZCloudTask::Download;
    task.cloudPath = cloudPath;
    task.localPath = out;
    task.storage = storage;
    task.checkWhole = checked;
    // The checked download is given no size here, while the provider's own is told the real one,
    // 10690.
    task.fileSize = checked ? 0 : data.size();
    QCOMPARE(task.execute(), taken ? 0 : -1);
    // Unless the row has no fault, the server must have served one. Otherwise the result would say
    // nothing about how the fault is handled.
    QVERIFY(fault == int(ZFakeHttpFault::None) || server.faultedRequests() > 0);
    if (taken)
        QCOMPARE(fileBytes(task.downloadTarget()), data);
    else if (!checked)
        QVERIFY(!QFileInfo::exists(task.downloadTarget()));
}

} // namespace ZWholeDownload
