/*
 * Drives the sync companion of a note store against a storage that is a plain directory, and
 * checks the version numbers, uploaded files, journal rows and status reports that result. A test
 * puts patches and a summary into the cloud folder, sets the store's own number, runs a check-out,
 * a check-in or a whole round, and then reads both sides back. A check-in compares the cloud with
 * what the check-out learnt, so tests that do not call syncAll keep that order or set lastVer and
 * verHistory by hand. Uploads can go on after the call returns, so the outcome in the cloud is
 * read once the companion is idle. The later tests sync two stores through one cloud folder and
 * compare them.
 */
#include "../store/commitrefusal.h"
#include "../store/storefixture.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "zlogcapture.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestorecstorage.h"
#include "znotestorediff.h"
#include "znotetag.h"
#include "znotestoretestaccess.h"
#include "zsyncscenario.h"
#include "zzipengine.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

using StoreFixture::Db;

// A companion whose full transfers are only counted, so that the decisions
// that lead to them can be watched without one.
class CountingCompanion : public ZNoteStoreCStorage
{
    Q_OBJECT
public:
    using ZNoteStoreCStorage::ZNoteStoreCStorage;
    int fullDownloads = 0;
    int fullUploads = 0;
    // The store_ver setting at the moment of the upload call. It shows that the number had moved
    // before the full version was to be packed, which a look after the check-in could not tell.
    uint storeVerAtUpload = 0;

public slots:
    // Reports success without touching the store, so a test that ends here still finds the
    // store_ver it started with. That is why the rows that expect a full download also expect an
    // unchanged version.
    int downloadFull()
    {
        ++fullDownloads;
        return 0;
    }
    // The tasks handed in belong to this call. Nothing will run them here, so they are deleted at
    // once, and no upload shows up in the storage's call log.
    int uploadFull(QList<ZCloudTask*> preTaskList)
    {
        qDeleteAll(preTaskList);
        ++fullUploads;
        storeVerAtUpload = store->getSetting(QStringLiteral("store_ver")).toUInt();
        return 0;
    }
};

// A cloud where another copy publishes right after the first read of the
// summary: the check-in's second read finds the cloud moved on.
class MovingCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    using ZDirCloudStorage::ZDirCloudStorage;
    // The summary's content from the second read on. Null and empty differ: null deletes the file,
    // while an empty but non-null array leaves a file of zero bytes.
    QByteArray next;
    int summaryReads = 0;

public slots:
    // The download is done before the file is changed, so the first reader still gets the old
    // summary and only the next one meets the new state. The counter stands behind the path test
    // in the condition, so other downloads do not raise it, and the swap happens once.
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        const QVariant result = ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
        if (cloudPath.endsWith(QLatin1String("/summary.json")) && ++summaryReads == 1) {
            QFile file(localPath(cloudPath));
            // A null next takes the summary away.
            if (next.isNull())
                file.remove();
            else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(next);
        }
        return result;
    }
};

// A cloud that runs a hook just before it hands out a note archive: the
// moment a copy has taken a version's rows and not yet their archives.
class HookedCloud : public ZDirCloudStorage
{
    Q_OBJECT
public:
    using ZDirCloudStorage::ZDirCloudStorage;
    // May be empty, in which case downloads pass straight through. It runs for each note archive
    // asked for, not just the first.
    std::function<void()> beforeNoteArchive;

public slots:
    QVariant requestDownload(QString cloudPath, QString localFolder, int size) override
    {
        if (beforeNoteArchive && cloudPath.endsWith(QLatin1String(".znf")))
            beforeNoteArchive();
        return ZDirCloudStorage::requestDownload(cloudPath, localFolder, size);
    }
};

namespace {

// A file that cannot be opened gives an empty array, which compares equal to the content of an
// empty file. Tests that depend on a file being there check that with QFile::exists.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way and replaces old content. True only when the whole array was
// accepted, so a short write fails the calling test at its setup.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The uploads of a storage's call log, as "<file name> -> <cloud folder>".
QStringList uploadsOf(const ZDirCloudStorage* storage)
{
    QStringList out;
    for (const QString& call : storage->calls()) {
        if (!call.startsWith(QLatin1String("requestUpload ")))
            continue;
        // The prefix with its blank is 14 characters long, so what is left is the local path, a
        // blank and the cloud folder. For example "requestUpload /tmp/x/4.5.zip /Work/revisions"
        // becomes "4.5.zip -> /Work/revisions". A blank inside the local path would shift the
        // pieces, so the paths used here must have none.
        const QStringList parts = call.mid(14).split(QLatin1Char(' '));
        out << QFileInfo(parts.value(0)).fileName() + QStringLiteral(" -> ") + parts.value(1);
    }
    return out;
}

// The text may stand anywhere in the call: "/Work/revisions/" counts whatever was fetched from
// that folder, ".zip" the version archives, "summary.json" the reads of the summary. Each matching
// call adds one, since the condition is a bool added to an int.
int downloadsOf(const ZDirCloudStorage* storage, const QString& text)
{
    int count = 0;
    for (const QString& call : storage->calls())
        count += call.startsWith(QLatin1String("requestDownload ")) && call.contains(text);
    return count;
}

} // namespace

// The version protocol of a store bound to a directory storage: patch
// names, applying and pruning patches, the summary, check-out and check-in,
// re-entrancy, and two copies that converge under faults.
class tst_ZVersionProtocol : public QObject
{
    Q_OBJECT

private:
    // These three are made anew by init for each test and deleted by cleanup, in an order that
    // matters there. The companion only gets a pointer to m_cloud, which stays owned here.
    QTemporaryDir* m_dir = nullptr;
    ZNoteStore* m_store = nullptr;
    ZDirCloudStorage* m_cloud = nullptr;

    QString root() const { return m_store->getStoreRootPath(); }
    QString revisions() const { return m_cloud->rootDir() + QStringLiteral("/Work/revisions"); }
    uint storeVer() const { return m_store->getSetting(QStringLiteral("store_ver")).toUInt(); }

    // A patch archive in the cloud: entry <from>.<to>, store_ver <to>, the
    // notes named dirty, and one tag row so that the step leaves a trace.
    void putPatch(const QString& name, const QString& dirty = QString())
    {
        // A QVERIFY that fails in this helper marks the test as failed but returns only from the
        // helper, so the caller runs on with a patch that may be half made.
        uint from = 0, to = 0;
        QVERIFY(ZNoteStoreCStorage::parsePatchName(name, &from, &to));
        QString entry = name;
        entry.remove(QStringLiteral(".zip"));
        const QString db = m_dir->filePath(QStringLiteral("patches/") + entry);
        QDir().mkpath(QFileInfo(db).absolutePath());
        // The same step may be written twice in one test, and CREATE TABLE would fail on a
        // database left from the first time.
        QFile::remove(db);
        {
            // The block destroys the connection object before the file is packed below, so that
            // the archive is made from a finished database. The history table gets no rows here:
            // what a test sees of an applied step is store_ver moving to its end number and the
            // names in dirtyNoteList.
            Db patch(db, QStringLiteral("patch-writer"));
            QVERIFY(patch.exec(QStringLiteral(
                "CREATE TABLE history(id INT, tablename TEXT, uuid TEXT, type INT, left TEXT, right TEXT)")));
            QVERIFY(patch.exec(QStringLiteral("CREATE TABLE setting(key TEXT, value TEXT)")));
            QVERIFY(patch.exec(QStringLiteral("INSERT INTO setting VALUES ('store_ver','%1')").arg(to)));
            // The list is a string in which a comma follows each uid, the last one too, as in
            // "n1,n2,". The default argument gives a step that names no notes.
            QVERIFY(patch.exec(QStringLiteral("INSERT INTO setting VALUES ('dirtyNoteList','%1')").arg(dirty)));
        }
        const QString zip = revisions() + QLatin1Char('/') + name;
        // The engine appends to an archive, so an older one is removed first. Otherwise a second
        // call would leave two entries of the same name in it.
        QFile::remove(zip);
        QVERIFY(ZZipEngine::appendFileToArchive(zip, db, entry));
    }
    // Writes a cloud that stands at version last, with history naming its full versions as
    // strings. putSummary(12, {"6"}) therefore describes a cloud that can be reached by the full
    // version 6 and the patches from there to 12. No archive is created, so the patches have to be
    // put there separately.
    void putSummary(uint last, const QStringList& history)
    {
        QVariantMap map;
        map.insert(QStringLiteral("lastVer"), last);
        map.insert(QStringLiteral("datatime"), 0);
        map.insert(QStringLiteral("noteSum"), 0);
        map.insert(QStringLiteral("verHistory"), history);
        QVERIFY(writeBytes(revisions() + QStringLiteral("/summary.json"), ZJsonParser::serialize(map)));
    }
    // A change in the journal: a new category.
    bool journalCategory(const QString& name)
    {
        ZNoteCategory* category = new ZNoteCategory;
        category->setName(name);
        category->setStore(m_store);
        return m_store->insertCategory(category, m_store->getRootCategory());
    }
    // Moves the number alone: no rows are applied or journalled. This is how a test places a store
    // behind, level with or ahead of the cloud without playing the versions in between.
    void setStoreVer(uint version)
    {
        QVERIFY(m_store->setSetting(QStringLiteral("store_ver"), QString::number(version)));
    }
    // Lines of the log holding the text, each cut to what follows it.
    static QStringList after(const ZLogCapture& log, const QString& text)
    {
        // Lines keep the order in which they were logged, so the result also shows the order of
        // the steps. The quotes go because Qt's debug stream puts them around strings: a line
        // ending in apply patch file: "3.4.zip" gives 3.4.zip.
        QStringList out;
        for (const QString& line : log.lines()) {
            const int at = line.indexOf(text);
            if (at >= 0)
                out << line.mid(at + text.size()).trimmed().remove(QLatin1Char('"'));
        }
        return out;
    }
    // All three must hold: no round running, no worker thread left and no publication open. A
    // returned syncAll or checkinCloud does not imply this, as uploads go on through the event
    // loop, so callers poll it with QTRY_VERIFY, which keeps that loop turning.
    bool idle(ZNoteStoreCStorage* cs) const
    {
        return !cs->isSyncing() && cs->threads.isEmpty() && cs->transations.isEmpty();
    }

    // A new store is made once; every test starts on a copy of its database.
    QTemporaryDir m_template;

private slots:
    void initTestCase()
    {
        StoreFixture::initApp(m_template);
        ZNoteSession::getInstance();
        ZNoteStore seed;
        const QString file = m_template.filePath(QStringLiteral("Work/index.zns"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(StoreFixture::createStore(seed, file));
        // Closed before any test copies the file, so that the copy is a complete database and no
        // connection of the seed is left on the template.
        seed.closeDb();
    }
    void init()
    {
        m_dir = new QTemporaryDir;
        // The application is pointed at this test's own directory before the store exists, so that
        // nothing one test writes is met by the next.
        StoreFixture::initApp(*m_dir);
        m_store = new ZNoteStore;
        const QString file = m_dir->filePath(QStringLiteral("Work/index.zns"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(QFile::copy(m_template.filePath(QStringLiteral("Work/index.zns")), file));
        QVERIFY(m_store->initDb(file));
        QVERIFY(m_store->loadDb());
        // The cloud has to exist before the next lines, because revisions() asks it for its root.
        // Its folder is called Work like the folder of the store's database, and the cloud paths
        // in the tests start with /Work.
        m_cloud = new ZDirCloudStorage(m_dir->filePath(QStringLiteral("cloud")));
        QDir().mkpath(revisions());
        QDir().mkpath(m_cloud->rootDir() + QStringLiteral("/Work/notes"));
        m_store->cloudStorage()->storages = {m_cloud};
    }
    void cleanup()
    {
        // The order counts. The database is closed before its store goes, and objects waiting for
        // deleteLater are destroyed while the storage they may have worked with still exists. The
        // directory goes last, since store and cloud both keep their files in it. QtTest calls
        // this after a failed test as well.
        m_store->closeDb();
        delete m_store;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_cloud;
        delete m_dir;
    }

    // A patch name is two positive decimal numbers joined by a dot, with or without ".zip". Both
    // must fit 32 bits: 4294967295 is the largest accepted, and 4294967296 is refused rather than
    // wrapped to 0. The numbers in the refused rows are fillers that are not compared.
    void patchName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::newRow("archive") << "3.4.zip" << true << 3U << 4U;
        QTest::newRow("bare database") << "11.12" << true << 11U << 12U;
        QTest::newRow("leading zero") << "03.4.zip" << true << 3U << 4U;
        QTest::newRow("largest") << "4294967294.4294967295.zip" << true << 4294967294U << 4294967295U;
        QTest::newRow("too large") << "4294967295.4294967296.zip" << false << 0U << 0U;
        QTest::newRow("full version") << "12.zip" << false << 0U << 0U;
        QTest::newRow("summary") << "summary.json" << false << 0U << 0U;
        QTest::newRow("zero from") << "0.4.zip" << false << 0U << 0U;
        QTest::newRow("empty piece") << ".4.zip" << false << 0U << 0U;
        QTest::newRow("sign") << "+3.4.zip" << false << 0U << 0U;
        QTest::newRow("blank") << " 3.4.zip" << false << 0U << 0U;
        QTest::newRow("one piece") << "34" << false << 0U << 0U;
    }
    void patchName()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(uint, from);
        QFETCH(uint, to);
        uint gotFrom = 0, gotTo = 0;
        QCOMPARE(ZNoteStoreCStorage::parsePatchName(name, &gotFrom, &gotTo), ok);
        if (ok) {
            QCOMPARE(gotFrom, from);
            QCOMPARE(gotTo, to);
        }
    }

    // A patch qualifies when it starts at or after from and ends at or before to. With 3 and 5,
    // "2.4.zip" starts too early and "4.6.zip" ends too late, so neither is even downloaded.
    // Downloads counts all qualifying archives, since they are fetched before the chain is known
    // to hold; applied lists the steps that were tried.
    void applyPatch_data()
    {
        QTest::addColumn<QStringList>("cloud");
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<uint>("verAfter");
        QTest::newRow("single") << QStringList{"6.7.zip"} << 6U << 7U << QStringList{"6.7.zip"} << 1 << 7U;
        QTest::newRow("ordering") << QStringList{"3.4.zip", "4.5.zip", "3.5.zip"} << 3U << 5U
                                  << QStringList{"3.4.zip", "3.5.zip", "4.5.zip"} << 3 << 5U;
        QTest::newRow("nothing qualifies")
            << QStringList{"2.4.zip", "4.6.zip", "0.4.zip", "5.zip", "summary.json"} << 3U << 5U << QStringList()
            << 0 << 3U;
        QTest::newRow("from = to") << QStringList{"7.7.zip"} << 7U << 7U << QStringList() << 0 << 7U;
        // Both patches lie within 3 to 6, so both are fetched. The first takes the store to 4; the
        // next one starts at 5, which the store has not reached, so it is not tried and the store
        // stays at 4.
        QTest::newRow("gap stops") << QStringList{"3.4.zip", "5.6.zip"} << 3U << 6U << QStringList{"3.4.zip"} << 2
                                   << 4U;
        // The exclamation mark asks the test to cut the archive short. The log line for 3.4 is
        // written before the step fails, so it is listed as applied although the version stays 3,
        // and 4.5 is not tried after it.
        QTest::newRow("broken first") << QStringList{"!3.4.zip", "4.5.zip"} << 3U << 5U << QStringList{"3.4.zip"} << 2
                                      << 3U;
        // The upper bound may be the largest 32-bit number. The work follows the patches found in
        // the cloud, not the numbers between the bounds, so two downloads are enough and the store
        // ends at 5.
        QTest::newRow("huge lastVer") << QStringList{"3.4.zip", "4.5.zip"} << 3U << 4294967295U
                                      << QStringList{"3.4.zip", "4.5.zip"} << 2 << 5U;
    }
    void applyPatch()
    {
        QFETCH(QStringList, cloud);
        QFETCH(uint, from);
        QFETCH(uint, to);
        QFETCH(QStringList, applied);
        setStoreVer(from);
        // The name is taken by value because the mark is stripped from it. Names that are no patch
        // names get a one-byte file, as putPatch would refuse them.
        for (QString name : cloud) {
            const bool broken = name.startsWith(QLatin1Char('!'));
            name.remove(QLatin1Char('!'));
            if (!ZNoteStoreCStorage::parsePatchName(name))
                QVERIFY(writeBytes(revisions() + QLatin1Char('/') + name, "x"));
            else
                putPatch(name);
            if (broken) {
                const QString path = revisions() + QLatin1Char('/') + name;
                QVERIFY(writeBytes(path, bytesOf(path).left(40)));
            }
        }
        ZLogCapture log;
        // Log and call list start here, after the setup, so that the counts below belong to
        // applyPatch alone.
        m_cloud->clearCalls();
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        // The caller owns the returned diff. It is not null even in the rows where no patch
        // qualifies or a step fails, so the version reached has to be read from the store, not
        // from the pointer.
        QScopedPointer<ZNoteStoreDiff> diff(cs->applyPatch(m_cloud, cs->folder, from, to));
        QVERIFY(diff);
        QCOMPARE(after(log, "apply patch file: "), applied);
        QFETCH(int, downloads);
        QCOMPARE(downloadsOf(m_cloud, "/Work/revisions/"), downloads);
        QFETCH(uint, verAfter);
        QCOMPARE(storeVer(), verAfter);
        QVERIFY(cs->threads.isEmpty());
    }

    void applyPatchMergesNotes()
    {
        setStoreVer(3);
        putPatch("3.4.zip", "n1,n2,");
        putPatch("4.5.zip", "n1,");
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QScopedPointer<ZNoteStoreDiff> diff(cs->applyPatch(m_cloud, cs->folder, 3, 5));
        // n1 is named by both patches and appears once, at its first place, so its archive would
        // not be asked for twice. The unpacked database of the last step is still in the cache
        // when applyPatch returns.
        QCOMPARE(diff->noteList, (QStringList{"n1", "n2"}));
        QVERIFY(QFile::exists(root() + "/cache/4.5"));
    }

    void oldPatchRevs()
    {
        for (const char* name : {"3.4.zip", "11.12.zip", "12.13.zip"})
            putPatch(QLatin1String(name));
        QVERIFY(writeBytes(revisions() + "/12.zip", "full"));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        // A patch is old when it ends at or below lastVer. With 12, both 3.4 and 11.12 are listed,
        // while 12.13 leads past it and 12.zip is a full version, which is no patch. The expected
        // order is that of the names as text, so 11.12 comes before 3.4.
        cs->lastVer = 12;
        QCOMPARE(cs->listOldPatchRevs(), (QStringList{"/Work/revisions/11.12.zip", "/Work/revisions/3.4.zip"}));

        // The local folder follows the same rule, and a bare database such as 3.4 counts as a
        // patch too. A name that does not parse, like x.y, is left alone, as is the full version
        // 12.zip.
        for (const char* name : {"11.12.zip", "12.zip", "12.13.zip", "3.4", "x.y"})
            QVERIFY(writeBytes(root() + "/revisions/" + QLatin1String(name), "x"));
        cs->cleanLocalPatchRevs();
        QDir local(root() + "/revisions");
        QCOMPARE(local.entryList(QDir::Files, QDir::Name), (QStringList{"12.13.zip", "12.zip", "x.y"}));
        cs->storages.clear();
        QVERIFY(cs->listOldPatchRevs().isEmpty());
    }

    // The failing rows expect lastVer 0 and the history {9} that the test put in beforehand: a
    // read that fails clears the number but leaves the known full versions as they were. A good
    // read replaces both, with the history sorted, each version once, and entries that are no
    // positive number dropped.
    void fetchVerHistory_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<int>("result");
        QTest::addColumn<uint>("lastVer");
        QTest::addColumn<QList<uint>>("history");
        QTest::newRow("summary") << QByteArray(R"({"lastVer":12,"datatime":1,"noteSum":3,"verHistory":["6"]})") << 0
                                 << 12U << QList<uint>{6};
        QTest::newRow("sorted, once") << QByteArray(R"({"lastVer":20,"verHistory":["18","6","6"]})") << 0 << 20U
                                      << QList<uint>{6, 18};
        QTest::newRow("numbers accepted") << QByteArray(R"({"lastVer":4294967295,"verHistory":[7,3]})") << 0
                                          << 4294967295U << QList<uint>{3, 7};
        // A summary without lastVer is still a valid one and counts as version 0, unlike a
        // negative number or one past 32 bits, which makes the whole read fail.
        QTest::newRow("no lastVer") << QByteArray(R"({"verHistory":["2"]})") << 0 << 0U << QList<uint>{2};
        QTest::newRow("junk versions skipped") << QByteArray(R"({"lastVer":5,"verHistory":["x","0","5"]})") << 0
                                               << 5U << QList<uint>{5};
        QTest::newRow("missing") << QByteArray() << -1 << 0U << QList<uint>{9};
        QTest::newRow("empty") << QByteArray("") << -1 << 0U << QList<uint>{9};
        QTest::newRow("truncated") << QByteArray("{\"lastVer\":12,\"verHis") << -1 << 0U << QList<uint>{9};
        QTest::newRow("not an object") << QByteArray("[1,2]") << -1 << 0U << QList<uint>{9};
        QTest::newRow("negative") << QByteArray(R"({"lastVer":-3})") << -1 << 0U << QList<uint>{9};
        QTest::newRow("past 32 bits") << QByteArray(R"({"lastVer":4294967296,"verHistory":["6"]})") << -1 << 0U
                                      << QList<uint>{9};
    }
    void fetchVerHistory()
    {
        QFETCH(QByteArray, summary);
        // A null array means that no file is written, which is the "missing" row. The "empty" row
        // is not null and does create a file, of zero bytes.
        if (!summary.isNull())
            QVERIFY(writeBytes(revisions() + "/summary.json", summary));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        // Values that no row expects as a fresh result, so that a field left untouched can be told
        // from one that was set.
        cs->lastVer = 77;
        cs->verHistory = {9};
        QFETCH(int, result);
        QCOMPARE(cs->fetchVerHistoryFromCloud(m_cloud, cs->folder), result);
        QFETCH(uint, lastVer);
        QCOMPARE(cs->lastVer, lastVer);
        QFETCH(QList<uint>, history);
        QCOMPARE(cs->verHistory, history);
    }

    // The results seen here are 1 when patches moved the store, 0 when there was nothing to apply
    // or the full version was taken, and -1 when the check-out failed. Where a full download is
    // expected the version does not move, because the companion only counts it.
    void checkout_data()
    {
        QTest::addColumn<uint>("startVer");
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QStringList>("patches");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("fullDownloads");
        QTest::addColumn<uint>("storeVerAfter");
        const QByteArray none;
        QTest::newRow("empty folder, new store") << 1U << none << QStringList() << 0 << 0 << 1U;
        // A store moved to a storage its first upload never reached: the
        // check-in publishes it there.
        QTest::newRow("empty folder, store_ver 5") << 5U << none << QStringList() << 0 << 0 << 5U;
        // A version archive in the folder shows that the cloud is in use, so a missing summary is
        // a failure here. In an empty folder the same lack just means that nothing was published
        // yet.
        QTest::newRow("versions but no summary, store_ver 5") << 5U << none << QStringList{"4.5.zip"} << -1 << 0
                                                              << 5U;
        QTest::newRow("unreadable summary, new store") << 1U << QByteArray("{") << QStringList() << -1
                                                       << 0 << 1U;
        QTest::newRow("versions but no summary, new store") << 1U << none << QStringList{"1.2.zip"} << -1
                                                            << 0 << 1U;
        QTest::newRow("up to date") << 12U << QByteArray(R"({"lastVer":12,"verHistory":["6"]})") << QStringList()
                                    << 0 << 0 << 12U;
        QTest::newRow("ahead") << 13U << QByteArray(R"({"lastVer":12,"verHistory":["6"]})") << QStringList()
                               << 0 << 0 << 13U;
        QTest::newRow("patches") << 9U << QByteArray(R"({"lastVer":12,"verHistory":["6"]})")
                                 << QStringList{"9.10.zip", "10.11.zip", "11.12.zip"} << 1 << 0 << 12U;
        // The store is 20 versions behind and the newest full version, 18, is newer than its own
        // 2, so the full one is taken.
        QTest::newRow("far behind: full") << 2U << QByteArray(R"({"lastVer":22,"verHistory":["6","18"]})")
                                          << QStringList() << 0 << 1 << 2U;
        // Twelve steps, 18.19 to 29.30. The store is more than ten versions behind, but the newest
        // full version is the 18 it already has, so a full download would gain nothing and the
        // patches are used.
        QStringList chain;
        for (uint v = 18; v < 30; ++v)
            chain << QStringLiteral("%1.%2.zip").arg(v).arg(v + 1);
        QTest::newRow("far behind, has newest full") << 18U
                                                     << QByteArray(R"({"lastVer":30,"verHistory":["6","18"]})")
                                                     << chain << 1 << 0 << 30U;
        // Seven versions behind would be near enough for patches, but the steps from 5 to 10 are
        // gone from the cloud. The full version 10 bridges them, so it is taken without applying
        // anything first.
        QTest::newRow("pruned patches: full") << 5U << QByteArray(R"({"lastVer":12,"verHistory":["10"]})")
                                              << QStringList{"10.11.zip", "11.12.zip"} << 0 << 1 << 5U;
        // The store stays at the last step it reached, and the check-out fails.
        QTest::newRow("gap, no newer full") << 5U << QByteArray(R"({"lastVer":8,"verHistory":["3"]})")
                                            << QStringList{"5.6.zip", "7.8.zip"} << -1 << 0 << 6U;
    }
    void checkout()
    {
        QFETCH(QByteArray, summary);
        QFETCH(uint, startVer);
        setStoreVer(startVer);
        if (!summary.isNull())
            QVERIFY(writeBytes(revisions() + "/summary.json", summary));
        QFETCH(QStringList, patches);
        for (const QString& name : patches)
            putPatch(name);
        // A second companion on the same store takes the place of the store's own one, whose full
        // transfers would really run.
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        QFETCH(int, result);
        QCOMPARE(cs.checkoutCloud(), result);
        QFETCH(int, fullDownloads);
        QCOMPARE(cs.fullDownloads, fullDownloads);
        QFETCH(uint, storeVerAfter);
        QCOMPARE(storeVer(), storeVerAfter);
        // Without a storage a check-out fails whatever the row set up before.
        cs.storages.clear();
        QCOMPARE(cs.checkoutCloud(), -1);
    }

    // Behind a newer full version, a store catches up by patches while it is
    // at most ten versions behind the cloud, and by the full version beyond.
    void checkoutRoadByDistance_data()
    {
        QTest::addColumn<uint>("behind");
        QTest::addColumn<bool>("full");
        QTest::newRow("9 behind: patches") << 9U << false;
        QTest::newRow("10 behind: patches") << 10U << false;
        QTest::newRow("11 behind: full version") << 11U << true;
    }
    void checkoutRoadByDistance()
    {
        // The cloud always holds the full version 6, newer than the store's 5, and an unbroken
        // chain of patches, so distance is the only thing that differs. With 11 behind, last is 16
        // and the full version wins; with 10 it is 15 and ten patches are fetched.
        QFETCH(uint, behind);
        QFETCH(bool, full);
        const uint start = 5;
        const uint last = start + behind;
        setStoreVer(start);
        putSummary(last, {"6"});
        for (uint v = start; v < last; ++v)
            putPatch(QStringLiteral("%1.%2.zip").arg(v).arg(v + 1));
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        m_cloud->clearCalls();
        QCOMPARE(cs.checkoutCloud(), full ? 0 : 1);
        QCOMPARE(cs.fullDownloads, full ? 1 : 0);
        QCOMPARE(downloadsOf(m_cloud, ".zip"), full ? 0 : int(behind));
        QCOMPARE(storeVer(), full ? start : last);
    }

    void checkoutDownloadsNotes()
    {
        // A note the patch names arrives whole; one whose download comes
        // down damaged keeps its old archive and is asked for again.
        ZNote* kept = new ZNote;
        kept->setStore(m_store);
        kept->setContentType(1);
        QVERIFY(m_store->insertNote(kept));
        kept->setContent("<p>old</p>");
        QVERIFY(kept->saveNote());
        const QString keptUid = kept->getUid();
        const QByteArray before = bytesOf(root() + "/notes/" + keptUid + ".znf");
        ZNote* fresh = new ZNote;
        fresh->setStore(m_store);
        fresh->setContentType(1);
        QVERIFY(m_store->insertNote(fresh));
        const QString freshUid = fresh->getUid();
        // The cloud copies: a whole one for fresh, a damaged one for kept.
        QVERIFY(QFile::copy(root() + "/notes/" + freshUid + ".znf",
                            m_cloud->rootDir() + "/Work/notes/" + freshUid + ".znf"));
        QVERIFY(writeBytes(m_cloud->rootDir() + "/Work/notes/" + keptUid + ".znf", before.left(30)));
        // The local archive goes, so that finding it after the check-out proves that it was
        // downloaded. The other note keeps its archive, whose bytes are compared with those saved
        // above.
        QFile::remove(root() + "/notes/" + freshUid + ".znf");
        // Saving the notes above put them on the list of changed notes. Emptied, the list makes
        // them count as unchanged here, so that the patch alone decides what is fetched.
        m_store->cloudStorage()->clearDirtyNotes();

        setStoreVer(3);
        putPatch("3.4.zip", keptUid + "," + freshUid + ",");
        putSummary(4, {"3"});
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        // The result is 2 with a patch that names notes, where patches naming none give 1. A
        // damaged archive does not turn it into a failure; the note stays in pendingDownloads
        // instead, and the temporary incoming folder is gone from the cache.
        QCOMPARE(cs.checkoutCloud(), 2);
        QVERIFY(QFile::exists(root() + "/notes/" + freshUid + ".znf"));
        QCOMPARE(bytesOf(root() + "/notes/" + keptUid + ".znf"), before);
        QCOMPARE(cs.pendingDownloads(), QStringList{keptUid});
        QVERIFY(QDir(root() + "/cache").entryList({"incoming*"}, QDir::Dirs).isEmpty());

        // Next time the whole archive is there, and a version names it.
        {
            // An archive is taken only when its MD5 matches the hash in the note's row. The row of
            // the damaged note is therefore given the hash of the other note's archive, which is
            // then offered under its uid. The block destroys the connection before the store works
            // on.
            Db rows(m_store->getStoreFileFullName(), "named");
            QVERIFY(rows.exec(QStringLiteral("UPDATE note SET hash='%1' WHERE uid='%2'")
                                  .arg(QString::fromLatin1(QCryptographicHash::hash(
                                           bytesOf(root() + "/notes/" + freshUid + ".znf"), QCryptographicHash::Md5)
                                                               .toHex()),
                                       keptUid)));
        }
        QVERIFY(QFile::copy(root() + "/notes/" + freshUid + ".znf",
                            m_cloud->rootDir() + "/Work/notes/" + keptUid + ".znf.new"));
        // Neither QFile::copy nor QFile::rename replaces an existing file, so the damaged archive
        // is removed before the whole one takes its name.
        QFile::remove(m_cloud->rootDir() + "/Work/notes/" + keptUid + ".znf");
        QFile::rename(m_cloud->rootDir() + "/Work/notes/" + keptUid + ".znf.new",
                      m_cloud->rootDir() + "/Work/notes/" + keptUid + ".znf");
        QCOMPARE(cs.checkoutCloud(), 0); // up to date, the archive is asked for again
        QVERIFY(cs.pendingDownloads().isEmpty());
        QCOMPARE(bytesOf(root() + "/notes/" + keptUid + ".znf"), bytesOf(root() + "/notes/" + freshUid + ".znf"));
    }

    void checkinNewStore()
    {
        // store_ver 1 with journal rows on an empty cloud folder: version 2
        // goes up as a full version, numbered so inside; no patch is uploaded.
        QVERIFY(journalCategory("c"));
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        QCOMPARE(cs.checkoutCloud(), 0);
        QCOMPARE(cs.checkinCloud(), 0);
        QCOMPARE(cs.lastVer, 2U);
        QCOMPARE(cs.verHistory, QList<uint>{2});
        QCOMPARE(cs.fullUploads, 1);
        QCOMPARE(cs.storeVerAtUpload, 2U);
        QCOMPARE(storeVer(), 2U);
        // Full uploads are only counted by this companion, so an upload in the log could only come
        // from a patch or a summary sent beside the full version.
        QVERIFY(uploadsOf(m_cloud).isEmpty());
        QVERIFY(cs.transations.isEmpty());
    }

    void checkinNothingChanged()
    {
        // Store and cloud are both at 1, the journal is empty and the newest full version is 1 as
        // well, so there is neither a patch nor a full version to make. The round still has to end
        // with the report that it is in step.
        putSummary(1, {"1"});
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(cs->checkoutCloud(), 0);
        QCOMPARE(cs->checkinCloud(), 0);
        QCOMPARE(cs->lastVer, 1U);
        QVERIFY(cs->transations.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QVERIFY(uploadsOf(m_cloud).isEmpty());
    }

    void checkinThreeDirtyNotes()
    {
        putSummary(4, {"1"});
        setStoreVer(4);
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        cs->clearDirtyNotes();
        QStringList uids;
        for (int i = 0; i < 3; ++i) {
            ZNote* note = new ZNote;
            note->setStore(m_store);
            note->setContentType(1);
            QVERIFY(m_store->insertNote(note));
            note->setContent(QStringLiteral("<p>%1</p>").arg(i));
            QVERIFY(note->saveNote());
            uids << note->getUid();
        }
        // Notes are listed in the order in which they were saved, and the archives below are
        // expected to go up in that same order.
        QCOMPARE(cs->dirtyNoteList(), uids);
        m_cloud->clearCalls();
        QCOMPARE(cs->checkoutCloud(), 0);
        QCOMPARE(cs->checkinCloud(), 0);
        QCOMPARE(cs->lastVer, 5U);
        // The number has moved and the list of changed notes is empty as soon as the check-in
        // returns, before the uploads are waited for. If one of them failed, the store would
        // already stand at a version the cloud does not have, which later rounds have to undo.
        QCOMPARE(storeVer(), 5U);
        QVERIFY(cs->dirtyNoteList().isEmpty());
        QTRY_VERIFY(idle(cs));
        // The summary goes last because it is what announces version 5 to other copies. Sent
        // earlier, it could lead one of them to a patch or an archive that is not in the cloud
        // yet.
        QStringList expected{"4.5.zip -> /Work/revisions"};
        for (const QString& uid : uids)
            expected << uid + ".znf -> /Work/notes";
        expected << "summary.json -> /Work/revisions";
        QCOMPARE(uploadsOf(m_cloud), expected);

        bool ok = false;
        const QVariantMap summary =
            ZJsonParser::parse(QString::fromUtf8(bytesOf(revisions() + "/summary.json")), ok).toMap();
        QVERIFY(ok);
        QCOMPARE(summary.value("lastVer").toUInt(), 5U);
        QCOMPARE(summary.value("verHistory").toList(), QVariantList{QVariant("1")});
        QCOMPARE(summary.value("noteSum").toUInt(), m_store->getNoteCount());
        // The time is in milliseconds since 1970, and the bound lies in September 2020. A value
        // written in seconds would be about a thousand times too small and fail here.
        QVERIFY(summary.value("datatime").toLongLong() > 1600000000000LL);
        QCOMPARE(ZZipEngine::getFileList(revisions() + "/4.5.zip"), QStringList{"4.5"});
        // Once the version is out, nothing of the publication is left in the cache.
        QVERIFY(QDir(root() + "/cache").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    // A broken step in the middle of the chain: the store keeps the last
    // version it reached, applies nothing after it, publishes nothing and
    // the round reports failure.
    void failingMiddlePatch_data()
    {
        // Each row gets a little further before it breaks: the archive cannot be opened, its entry
        // is no database, the database has no journal table, and finally everything is readable
        // but the checksum does not match.
        QTest::addColumn<QString>("broken");
        QTest::newRow("does not extract") << "no archive";
        QTest::newRow("extracts, not a database") << "not a database";
        QTest::newRow("extracts, no journal table") << "no journal";
        QTest::newRow("whole entry, wrong CRC") << "wrong CRC";
    }
    void failingMiddlePatch()
    {
        QFETCH(QString, broken);
        setStoreVer(3);
        putPatch("3.4.zip");
        putPatch("5.6.zip");
        const QString middle = revisions() + "/4.5.zip";
        if (broken == QLatin1String("no archive")) {
            QVERIFY(writeBytes(middle, "PK\x03\x04 no archive at all"));
        } else if (broken == QLatin1String("wrong CRC")) {
            // A patch that unpacks whole but not as it was packed: its
            // database must not be taken for the step.
            putPatch("4.5.zip");
            // A ZIP archive keeps the CRC-32 of an entry twice: 14 bytes into the local header and
            // 16 bytes into the central directory record. One byte of it is changed the same way
            // in both, so the headers still agree with each other and only the data contradicts
            // them. XOR with a value other than zero is certain to change the byte.
            QByteArray bytes = bytesOf(middle);
            const int local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
            const int central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
            QVERIFY(local >= 0 && central > local);
            bytes[local + 14] = char(bytes.at(local + 14) ^ 0x5a);
            bytes[central + 16] = char(bytes.at(central + 16) ^ 0x5a);
            QVERIFY(writeBytes(middle, bytes));
        } else {
            const QString db = m_dir->filePath(QStringLiteral("patches/4.5"));
            QDir().mkpath(QFileInfo(db).absolutePath());
            QFile::remove(db);
            if (broken == QLatin1String("not a database")) {
                QVERIFY(writeBytes(db, "not an SQLite file, but a whole archive entry"));
            } else {
                // A valid database that already claims store_ver 5 but has no history table. The
                // version must not be taken over from it without the journal.
                Db patch(db, QStringLiteral("patch-writer"));
                QVERIFY(patch.exec(QStringLiteral("CREATE TABLE setting(key TEXT, value TEXT)")));
                QVERIFY(patch.exec(QStringLiteral("INSERT INTO setting VALUES ('store_ver','5')")));
            }
            QVERIFY(ZZipEngine::appendFileToArchive(middle, db, QStringLiteral("4.5")));
        }
        putSummary(6, {"1"});
        // A local change gives the check-in something to publish, so that the missing upload below
        // is due to the failed check-out. The row must still be in the journal at the end.
        QVERIFY(journalCategory("local"));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        ZLogCapture log;
        // syncAll answers 0 for a round that ran, even if it failed; the failure is told by the
        // last cloudStatus report. The step 4.5 shows up in the log because it was tried, 5.6 does
        // not, and the store stays at 4.
        QCOMPARE(cs->syncAll(), 0);
        QTRY_VERIFY(idle(cs));
        QCOMPARE(after(log, "apply patch file: "), (QStringList{"3.4.zip", "4.5.zip"}));
        QCOMPARE(storeVer(), 4U);
        QVERIFY(uploadsOf(m_cloud).isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QVERIFY2(status.last().at(0).toString().startsWith(QLatin1String("Sync failed: ")),
                 qPrintable(status.last().at(0).toString()));
        Db db(m_store->getStoreFileFullName());
        QVERIFY(db.value("SELECT count(*) FROM history").toInt() > 0);
    }

    // The check-in's dump fails at the commit of the patch, while the
    // commit that empties the journal and moves the number would go
    // through: the round fails with the journal and the version as they
    // were and nothing sent. The next round publishes those very rows.
    void checkinPatchNotCommitted()
    {
        putSummary(4, {"1"});
        setStoreVer(4);
        QVERIFY(journalCategory("kept"));
        const QString history = QStringLiteral("SELECT * FROM history ORDER BY id");
        const QStringList journal = Db(m_store->getStoreFileFullName()).rows(history);
        QVERIFY(!journal.isEmpty());
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        m_cloud->clearCalls();
        {
            // The refusal lasts only for this block, so the second round below commits normally.
            // The count of one shows that the round really met the refused commit and did not fail
            // for some other reason.
            CommitRefusal refusal(ZNoteStoreTestAccess::database(m_store), "patch");
            QVERIFY(refusal.ok());
            QCOMPARE(cs->syncAll(), 0);
            QTRY_VERIFY(idle(cs));
            QCOMPARE(refusal.refused(), 1);
        }
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        QCOMPARE(storeVer(), 4U);
        QCOMPARE(Db(m_store->getStoreFileFullName()).rows(history), journal);
        QVERIFY(uploadsOf(m_cloud).isEmpty());
        QVERIFY(!QFile::exists(revisions() + "/4.5.zip"));

        status.clear();
        QCOMPARE(cs->syncAll(), 0);
        QTRY_VERIFY(idle(cs));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QCOMPARE(storeVer(), 5U);
        QCOMPARE(uploadsOf(m_cloud),
                 (QStringList{"4.5.zip -> /Work/revisions", "summary.json -> /Work/revisions"}));
        // The published database is taken out of the archive and written to a file of its own, so
        // that it can be opened and queried. The rows are compared with all their columns, ids
        // included: the retry has to send the rows that were there before the failure, not new
        // ones made from them.
        QByteArray zip = bytesOf(revisions() + "/4.5.zip");
        const QString patch = m_dir->filePath(QStringLiteral("published-4.5"));
        QVERIFY(writeBytes(patch, ZZipEngine::unCompressContentFromArchive(zip, QStringLiteral("4.5"))));
        QCOMPARE(Db(patch, QStringLiteral("published")).rows(history), journal);
    }

    // A store behind the cloud numbers nothing on top of what it lacks.
    void checkinBehindCloud()
    {
        setStoreVer(3);
        QVERIFY(journalCategory("c"));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        // What a check-out would have learnt is set by hand, since a real one would first bring
        // the store up to date. With the cloud at 5 and the store at 3, a new version 4 would
        // collide with one the cloud already has, so the check-in fails and keeps the journal.
        cs->lastVer = 5;
        cs->verHistory = {1};
        m_cloud->clearCalls();
        QCOMPARE(cs->checkinCloud(), -1);
        QVERIFY(uploadsOf(m_cloud).isEmpty());
        QVERIFY(cs->transations.isEmpty());
        QCOMPARE(storeVer(), 3U);
        Db db(m_store->getStoreFileFullName());
        QVERIFY(db.value("SELECT count(*) FROM history").toInt() > 0);
    }

    // Ten versions past the newest full one a patch still goes up; eleven
    // make the next version a full one.
    void fullVersionGap_data()
    {
        QTest::addColumn<uint>("gap");
        QTest::addColumn<bool>("full");
        QTest::newRow("9") << 9U << false;
        QTest::newRow("10") << 10U << false;
        QTest::newRow("11") << 11U << true;
        QTest::newRow("12") << 12U << true;
    }
    void fullVersionGap()
    {
        QFETCH(uint, gap);
        QFETCH(bool, full);
        // The newest full version is 3 and the store stands gap versions past it. With 10 it is at
        // 13 and sends 13.14.zip; with 11 it is at 14 and the next version, 15, becomes a full one
        // and joins the history.
        putSummary(3 + gap, {"3"});
        setStoreVer(3 + gap);
        QVERIFY(journalCategory("c"));
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        QCOMPARE(cs.checkoutCloud(), 0);
        QCOMPARE(cs.checkinCloud(), 0);
        QCOMPARE(cs.fullUploads, full ? 1 : 0);
        QCOMPARE(cs.lastVer, 4 + gap);
        QCOMPARE(cs.verHistory, full ? (QList<uint>{3, 4 + gap}) : QList<uint>{3});
        // Only the patch opens a publication here, as the full upload is counted and not run. It
        // is still open when the check-in returns, before the event loop had a chance to finish
        // it.
        QCOMPARE(cs.transations.size(), full ? 0 : 1);
        QTRY_VERIFY(idle(&cs));
        QCOMPARE(uploadsOf(m_cloud).contains(QStringLiteral("%1.%2.zip -> /Work/revisions").arg(3 + gap).arg(4 + gap)),
                 !full);
    }

    void checkinFullDue()
    {
        // Eleven versions past the newest full one, nothing journalled: the
        // next version is a full one and its database says so.
        putSummary(12, {"1"});
        // The journal is as empty as in checkinNothingChanged; the difference is the distance of
        // 11 to the full version 1. That alone is enough to make a new version.
        setStoreVer(12);
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        QCOMPARE(cs.checkoutCloud(), 0);
        QCOMPARE(cs.checkinCloud(), 0);
        QCOMPARE(cs.fullUploads, 1);
        QCOMPARE(cs.lastVer, 13U);
        QCOMPARE(cs.verHistory, (QList<uint>{1, 13}));
        QCOMPARE(cs.storeVerAtUpload, 13U);
        QVERIFY(uploadsOf(m_cloud).isEmpty());
    }

    void checkinDeferredWhenCloudMoved()
    {
        putSummary(3, {"1"});
        setStoreVer(3);
        QVERIFY(journalCategory("c"));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QCOMPARE(cs->checkoutCloud(), 0);
        putSummary(4, {"1"}); // another copy published meanwhile
        // The check-in reads the summary again and finds 4 where the check-out saw 3. It puts
        // itself off without an error, so the result is 0 and only the unchanged number and the
        // kept journal rows show that nothing was published.
        QCOMPARE(cs->checkinCloud(), 0);
        QCOMPARE(storeVer(), 3U);
        QVERIFY(cs->transations.isEmpty());
        Db db(m_store->getStoreFileFullName());
        QVERIFY(db.value("SELECT count(*) FROM history").toInt() > 0);
    }

    // A check-in put off because the cloud moved on, or because its summary
    // can no longer be read, leaves its changes in the journal, publishes
    // nothing and the round reports that it is not finished.
    void deferredCheckinIsNotSynced_data()
    {
        QTest::addColumn<QByteArray>("next"); // the summary the check-in finds
        QTest::newRow("cloud moved on") << QByteArray(R"({"lastVer":4,"verHistory":["1"]})");
        QTest::newRow("summary unreadable") << QByteArray("{\"lastVer\":3,\"verHis");
        QTest::newRow("summary empty") << QByteArray("");
        QTest::newRow("summary gone") << QByteArray();
    }
    void deferredCheckinIsNotSynced()
    {
        QFETCH(QByteArray, next);
        putSummary(3, {"1"});
        setStoreVer(3);
        // Works on the same folder as the fixture's cloud, so the summary written above is what
        // its first read returns.
        MovingCloud moving(m_cloud->rootDir());
        moving.next = next;
        QVERIFY(journalCategory("c"));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        cs->storages = {&moving};
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(cs->syncAll(), 0);
        QTRY_VERIFY(idle(cs));
        // One read by the check-out and one by the check-in. Had the check-in not looked again,
        // the replaced summary would have gone unnoticed and the version would have been
        // published.
        QCOMPARE(moving.summaryReads, 2);
        QCOMPARE(storeVer(), 3U);
        QVERIFY(uploadsOf(&moving).isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        // Every report of the round is looked at, not just the last, since a "Synced" shown in
        // between would mislead as well.
        for (const QList<QVariant>& report : status)
            QVERIFY(report.at(0).toString() != QLatin1String("Synced"));
        Db db(m_store->getStoreFileFullName());
        QVERIFY(db.value("SELECT count(*) FROM history").toInt() > 0);
        // The storage used above is a local object that ends with this function, so the companion
        // is handed the fixture's storage again before it goes.
        cs->storages = {m_cloud};
    }

    // Two check-ins fail to publish one after the other. The next round puts
    // both versions back into the journal, the older one's rows first, with
    // the rows made since after them, and publishes everything as the next
    // version from where the cloud stands.
    void failedPublicationsReturnInOrder()
    {
        putSummary(3, {"1"});
        setStoreVer(3);
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        Db db(m_store->getStoreFileFullName(), QStringLiteral("journal-reader"));
        const QString journal = QStringLiteral("SELECT tablename,uuid,type,left,right FROM history ORDER BY id");
        QStringList made;
        QCOMPARE(cs->checkoutCloud(), 0);
        // Each pass makes a change, notes its rows and lets the upload of its patch fail: 3.4.zip
        // first, then 4.5.zip. The store counts on to 4 and 5 and its journal is emptied each
        // time, so the rows then have to come back from what the companion kept of the failed
        // publications.
        for (uint version : {4U, 5U}) {
            QVERIFY(journalCategory(QStringLiteral("made for %1").arg(version)));
            const QStringList rows = db.rows(journal);
            QVERIFY(!rows.isEmpty());
            made << rows;
            m_cloud->addFailingPath(QStringLiteral("/Work/revisions/%1.%2.zip").arg(version - 1).arg(version));
            QCOMPARE(cs->checkinCloud(), 0);
            QTRY_VERIFY(idle(cs));
            QCOMPARE(storeVer(), version);
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history")).toInt(), 0);
        }
        QVERIFY(QDir(revisions()).entryList({"*.*.zip"}, QDir::Files).isEmpty());
        QVERIFY(journalCategory(QStringLiteral("made since")));
        made << db.rows(journal);
        m_cloud->clearFailingPaths();

        QCOMPARE(cs->syncAll(), 0);
        QTRY_VERIFY(idle(cs));
        // The number goes back from 5 to 4. The cloud never got past 3, so everything is published
        // as the single step 3.4.
        QCOMPARE(storeVer(), 4U);
        QCOMPARE(QDir(revisions()).entryList({"*.*.zip"}, QDir::Files), QStringList{"3.4.zip"});
        const QString unpacked = m_dir->filePath(QStringLiteral("published"));
        QVERIFY(ZZipEngine::unCompressToDir(revisions() + "/3.4.zip", unpacked));
        Db patch(unpacked + "/3.4", QStringLiteral("published-reader"));
        // The query leaves out the ids and sorts by them. So the order of the rows is checked,
        // those made for 4, then for 5, then since, while the numbers they carry after their
        // return do not matter.
        QCOMPARE(patch.rows(journal), made);
        bool ok = false;
        const QVariantMap summary =
            ZJsonParser::parse(QString::fromUtf8(bytesOf(revisions() + "/summary.json")), ok).toMap();
        QVERIFY(ok);
        QCOMPARE(summary.value("lastVer").toUInt(), 4U);
    }

    // A full upload that failed goes out again only while the cloud is still
    // below its version. Once another copy published that number or a later
    // one, it is dropped (the cloud's own version stays) and the store takes
    // the cloud's newest full version instead.
    void pendingFullUpload_data()
    {
        QTest::addColumn<uint>("cloudVersion");
        QTest::addColumn<bool>("republished");
        QTest::newRow("cloud below it") << 3U << true;
        QTest::newRow("cloud at its version") << 4U << false;
        QTest::newRow("cloud past it") << 5U << false;
    }
    void pendingFullUpload()
    {
        QFETCH(uint, cloudVersion);
        QFETCH(bool, republished);
        putSummary(3, {"1"});
        setStoreVer(3);
        CountingCompanion cs(m_store);
        cs.storages = {m_cloud};
        m_cloud->addFailingPath(QStringLiteral("/Work/revisions/4.zip"));
        // Unlike the counted transfers, this one really packs 4.zip and tries to send it. The
        // failure leaves the store at 4 and a record of the open upload in cache/4.log, which the
        // next round picks up.
        QCOMPARE(cs.uploadFullForce(), 0);
        QTRY_VERIFY(idle(&cs));
        QCOMPARE(storeVer(), 4U);
        QVERIFY(QFile::exists(root() + "/cache/4.log"));
        m_cloud->clearFailingPaths();

        // Meanwhile the cloud reaches cloudVersion.
        putSummary(cloudVersion, {"1", QString::number(cloudVersion)});
        const QByteArray theirs = bytesOf(revisions() + "/summary.json");
        m_cloud->clearCalls();
        QCOMPARE(cs.syncAll(), 0);
        QTRY_VERIFY(idle(&cs));
        // The cloud at 3 still lacks version 4, so the upload is repeated. At 4 or 5 the number is
        // taken: sending 4.zip would put this store's content under a version that another copy
        // has already announced.
        QCOMPARE(uploadsOf(m_cloud).contains(QStringLiteral("4.zip -> /Work/revisions")), republished);
        QVERIFY(!QFile::exists(root() + "/cache/4.log"));
        bool ok = false;
        const QVariantMap summary =
            ZJsonParser::parse(QString::fromUtf8(bytesOf(revisions() + "/summary.json")), ok).toMap();
        QVERIFY(ok);
        if (republished) {
            QCOMPARE(summary.value("lastVer").toUInt(), 4U);
            QCOMPARE(cs.fullDownloads, 0);
        } else {
            // The summary is compared byte for byte, so that even a rewrite with the same versions
            // would be noticed. The full download is expected even when both sides stand at 4,
            // because the two versions of that number have different content.
            QCOMPARE(bytesOf(revisions() + "/summary.json"), theirs);
            QVERIFY(!QFile::exists(revisions() + "/4.zip"));
            QCOMPARE(cs.fullDownloads, 1);
        }
    }

    void syncAllResults()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        m_cloud->setOffline(true);
        // Two different answers: -2 when storages are bound but none answers, -1 when none is
        // bound at all. The first counts as a failed round, the second is reported as done.
        QCOMPARE(cs->syncAll(), -2);
        // Storages there but none answering: a round that failed.
        QCOMPARE(status.last().at(0).toString(),
                 QStringLiteral("Sync failed: no cloud storage of the store answers. Check the network connection, "
                                "then sync again."));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
        // Bound to nothing (its last account went), the store no longer
        // carries that failure: it says that it has no storage.
        status.clear();
        cs->storages.clear();
        QCOMPARE(cs->syncAll(), -1);
        QVERIFY(!ZcsManager::getInstance()->hasFailedRound());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("No Available Cloud Storage"));
        // And so at every later round.
        status.clear();
        QCOMPARE(cs->syncAll(), -1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("No Available Cloud Storage"));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        // The one call comes from the offline round. The two later rounds had no storage, so
        // nothing may have reached this one.
        QVERIFY(m_cloud->calls().size() == 1);
    }

    void failedCheckoutSkipsCheckin()
    {
        putSummary(3, {"1"});
        setStoreVer(3);
        // Replaces the good summary with one that is cut off. Store and cloud are level and a
        // change is waiting, so the check-in would have something to send if the failed check-out
        // did not stop the round.
        QVERIFY(writeBytes(revisions() + "/summary.json", "{\"lastVer\":"));
        QVERIFY(journalCategory("c"));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QCOMPARE(cs->syncAll(), 0);
        QTRY_VERIFY(idle(cs));
        QCOMPARE(storeVer(), 3U);
        QVERIFY(uploadsOf(m_cloud).isEmpty());
        QVERIFY2(status.last().at(0).toString().startsWith(QLatin1String("Sync failed: ")),
                 qPrintable(status.last().at(0).toString()));
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));
    }

    void syncDuringDelayedCall()
    {
        putSummary(1, {"1"});
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        m_cloud->setDelay(40);
        // A value syncAll does not return in these tests, so that a timer that never fired would
        // show.
        int inner = -9;
        bool wasSyncing = false;
        // With a delay of 40 ms on the storage and a timer at 20 ms, the two inner calls arrive
        // while the outer round waits for its first answer. They must not start a round inside it;
        // both together ask for one more round afterwards.
        QTimer::singleShot(20, [&]() {
            wasSyncing = cs->isSyncing();
            inner = cs->syncAll();
            cs->syncAll();
        });
        QCOMPARE(cs->syncAll(), 0);
        QCOMPARE(inner, 0);
        QVERIFY(wasSyncing);
        // Four reads would also be met on the way to a third round. So the test waits another 200
        // ms after that point and then asks for exactly four.
        QTRY_VERIFY_WITH_TIMEOUT(idle(cs) && downloadsOf(m_cloud, "summary.json") >= 4, 5000);
        QTest::qWait(200);
        QVERIFY(idle(cs));
        // Two rounds, each reading the summary at check-out and check-in.
        QCOMPARE(downloadsOf(m_cloud, "summary.json"), 4);
    }

    // The integrity check runs while a sync has taken a version's rows and
    // its archives are still on their way: it leaves those rows alone, and
    // afterwards both copies agree on every hash.
    void checkBetweenRowAndArchive()
    {
        // Both storages work on one folder, but each store has its own, so the hook touches only
        // the downloads of B. It is declared before the scenario because locals are destroyed in
        // reverse order: the stores go first, while their storages still exist.
        HookedCloud forB(m_cloud->rootDir());
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(m_cloud, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        QCOMPARE(scenario.differences(), QStringList());

        int checks = 0;
        // Runs the check on B at the worst moment: its row for the note already carries the hash
        // of the new archive while the file on disk is still the old one.
        forB.beforeNoteArchive = [&]() {
            ++checks;
            b->checkStoreAll();
        };
        QVERIFY(scenario.editNote(a, uid, "<p>one, edited on A</p>"));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        // Guards the test itself: if no archive had been asked for, the hook would not have run
        // and the comparisons below would prove nothing.
        QVERIFY(checks > 0);
        forB.beforeNoteArchive = nullptr;
        Db rows(b->getStoreFileFullName(), "check-b");
        // The row must hold the MD5 of the archive that B ended up with. Had the check written the
        // hash of the old file into the row, the two copies would no longer agree on it.
        QCOMPARE(rows.value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytesOf(b->noteArchivePath(uid)), QCryptographicHash::Md5).toHex()));
        QCOMPARE(scenario.differences(), QStringList());
    }

    // A copy's upload of a note archive lands in the cloud but its version
    // is never published (the reply was cut). A copy that reads the version
    // before does not take that archive for the one the version names; it
    // asks for the note again, says the round failed, and takes the archive
    // once the version that names it is out.
    void unpublishedArchiveNotTaken()
    {
        ZDirCloudStorage forB(m_cloud->rootDir());
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(m_cloud, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        const QString uid = scenario.addNoteOnBoth("first", "<p>one</p>");
        QVERIFY(!uid.isEmpty());
        const QByteArray published = bytesOf(b->noteArchivePath(uid));

        // A publishes an edit, edits again, and its upload of the second
        // edit is applied without a version naming it.
        QVERIFY(scenario.editNote(a, uid, "<p>one, published</p>"));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.editNote(a, uid, "<p>one, not published yet</p>"));
        const QString cloudArchive = m_cloud->rootDir() + "/Work/notes/" + uid + ".znf";
        // The published archive has to go first, since QFile::copy does not overwrite. From here
        // on the cloud holds the second edit while its newest version names the hash of the first.
        QFile::remove(cloudArchive);
        QVERIFY(QFile::copy(a->noteArchivePath(uid), cloudArchive));

        QSignalSpy status(ZcsManager::getInstance(), &ZcsManager::cloudStatus);
        QVERIFY(scenario.sync(b));
        QVERIFY(bytesOf(b->noteArchivePath(uid)) != bytesOf(cloudArchive));
        // B keeps the archive from before both edits. The first edit is no longer in the cloud and
        // the second is not named by any version, so neither can be taken, and the note stays on
        // the list to be asked for again.
        QCOMPARE(bytesOf(b->noteArchivePath(uid)), published);
        QCOMPARE(b->cloudStorage()->pendingDownloads(), QStringList{uid});
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusFailed));

        // A publishes its edit; B then takes the archive and is in step.
        QVERIFY(scenario.sync(a));
        status.clear();
        QVERIFY(scenario.sync(b));
        QCOMPARE(bytesOf(b->noteArchivePath(uid)), bytesOf(a->noteArchivePath(uid)));
        QVERIFY(b->cloudStorage()->pendingDownloads().isEmpty());
        QCOMPARE(status.last().at(1).toInt(), int(ZcsManager::StatusDone));
        QCOMPARE(scenario.differences(), QStringList());
    }

    void converge()
    {
        // One folder seen through two storages, so that a fault can be set for A or B alone. It
        // has to outlive the scenario, whose stores use it, and is therefore declared first.
        ZDirCloudStorage forB(m_cloud->rootDir());
        ZSyncScenario scenario(m_dir->filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(m_cloud, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();

        // A starts: a category, notes, a tag.
        ZNoteCategory* work = scenario.addCategory(a, "Work 'n' play");
        QVERIFY(work);
        ZNote* n1 = scenario.addNote(a, "first", "<p>one</p>", work);
        ZNote* n2 = scenario.addNote(a, "second", "<p>two</p>", work);
        QVERIFY(n1 && n2);
        const QString n1Uid = n1->getUid();
        const QString n2Uid = n2->getUid();
        ZNoteTag* red = scenario.addTag(a, "red");
        QVERIFY(red && a->tagNote(n1, red));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        // Both sides edit different things before either syncs.
        QVERIFY(scenario.editNote(b, n1Uid, "<p>one, edited on B</p>"));
        ZNote* n3 = scenario.addNote(b, "third", "<p>three from B</p>");
        QVERIFY(n3);
        QVERIFY(b->deleteNote(n2Uid));
        // The category is loaded from B by its uid. The object in work belongs to A's store, and
        // changing it would not be an edit on B.
        ZNoteCategory* workOnB = b->loadCategory(work->getUid());
        QVERIFY(workOnB);
        workOnB->setName("Renamed on B");
        QVERIFY(b->saveCategory(workOnB->getUid(), workOnB));
        ZNote* n4 = scenario.addNote(a, "fourth", "<p>four from A</p>");
        QVERIFY(n4);
        QVERIFY(scenario.addTag(a, "blue"));
        QVERIFY(a->deleteTag(red->getUid()));
        // Three syncs are needed: B publishes its changes, A takes them and publishes its own on
        // top, and B then takes those.
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        // A patch upload fails: nothing reaches the cloud's summary, the
        // next sync of A publishes the version, B then takes it.
        QVERIFY(scenario.editNote(a, n4->getUid(), "<p>four, again</p>"));
        // syncAll returns with the upload still to be done, so going offline right after it hits
        // the upload and not the check-out. The event loop first runs again in the wait below, and
        // the storage is back before B syncs.
        QVERIFY(a->cloudStorage()->syncAll() == 0);
        m_cloud->setOffline(true);
        QTRY_VERIFY(idle(a->cloudStorage()));
        m_cloud->setOffline(false);
        const QByteArray summaryBefore = bytesOf(revisions() + "/summary.json");
        QVERIFY(scenario.sync(b));
        // B's sync goes through but has nothing to take, as the version is not announced in the
        // cloud. The copies have to differ here, or the failed upload was not a failed one.
        QVERIFY(!scenario.differences().isEmpty());
        QVERIFY(scenario.sync(a));
        QVERIFY(bytesOf(revisions() + "/summary.json") != summaryBefore);
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        // Truncated downloads on B while it has changes of its own: B stays
        // at its version, publishes nothing, and completes next time.
        const uint bVer = b->getSetting("store_ver").toUInt();
        QVERIFY(scenario.editNote(a, n1Uid, "<p>one, edited on A with a longer body to be cut</p>"));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.addNote(b, "fifth", "<p>five from B</p>"));
        forB.setTruncatedDownloads(300);
        // The scenario's sync answers true although the round could take nothing, so the failure
        // is read from the version, which must not have moved. A limit of -1 turns the cutting off
        // again.
        QVERIFY(scenario.sync(b));
        QCOMPARE(b->getSetting("store_ver").toUInt(), bVer);
        forB.setTruncatedDownloads(-1);
        // Two syncs are enough this time: A's edit is already in the cloud, so B takes it and
        // publishes its own note in one round, and A then takes that.
        QVERIFY(scenario.sync(b));
        QVERIFY(scenario.sync(a));
        QCOMPARE(scenario.differences(), QStringList());

        // An unreadable summary: A syncs nothing and keeps its journal.
        const QByteArray good = bytesOf(revisions() + "/summary.json");
        // Half of a summary is no valid JSON, which must not be mistaken for a cloud without
        // versions: A would otherwise start to number anew. The good bytes are put back
        // afterwards, and the waiting category goes out with the next round.
        QVERIFY(writeBytes(revisions() + "/summary.json", good.left(good.size() / 2)));
        QVERIFY(scenario.addCategory(a, "Late"));
        const uint aVer = a->getSetting("store_ver").toUInt();
        QVERIFY(scenario.sync(a));
        QCOMPARE(a->getSetting("store_ver").toUInt(), aVer);
        QVERIFY(writeBytes(revisions() + "/summary.json", good));
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));
        QCOMPARE(scenario.differences(), QStringList());

        // Every version from the start is in the cloud as one unbroken chain.
        QStringList names = QDir(revisions()).entryList({"*.*.zip"}, QDir::Files);
        QList<QPair<uint, uint>> steps;
        for (const QString& name : names) {
            uint from = 0, to = 0;
            QVERIFY(ZNoteStoreCStorage::parsePatchName(name, &from, &to));
            steps << qMakePair(from, to);
        }
        // Sorted as numbers, because by name 10.11 would come before 2.3. Each step must then
        // start where the one before ended: 1.2 and 2.3 take reached from 1 to 2 and 3. A missing
        // step and two steps from the same version both break the comparison, and the last end has
        // to be A's own number.
        std::sort(steps.begin(), steps.end());
        uint reached = 1;
        for (const auto& step : steps) {
            QCOMPARE(step.first, reached);
            reached = step.second;
        }
        QCOMPARE(reached, a->getSetting("store_ver").toUInt());
    }
};

// Classes with Q_OBJECT are defined in this source file itself, so the code that moc generates for
// them has to be included at its end, after their definitions.
QTEST_MAIN(tst_ZVersionProtocol)
#include "tst_zversionprotocol.moc"
