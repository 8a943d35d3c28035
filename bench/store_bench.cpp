// Note store benchmark: times the store's everyday operations on generated
// stores of two sizes and, beside each, the raw cost of the same work done
// directly with SQLite statements, minizip and MD5.
//
//   store_bench [--notes N] [--runs R] [--dir PATH] [--keep] [--writes-only]
//
// N is the small size (default 10000); the large size is ten times N.
// The write figures (one insertNote, one saveNote, notes added in bulk mode)
// come first, each with the number of disk syncs it made.
//
// Like the application, the benchmark keeps the C library from handing freed
// heap back to the system after every archive (each zlib stream frees
// ~300 KB; on virtual machines the page faults that follow dominate the bulk
// figures). BENCH_TRIM=0 in the environment measures without that.
#include "benchstore.h"
#include "zappsettings.h"
#include "zheaptuning.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "znotestorediff.h"
#include "znotetag.h"
#include "zzipengine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

// Disk sync counter: the program exports these, so SQLite, Qt and the store
// call them instead of the C library's, which they forward to.
std::atomic<long> g_syncs{0};

// RTLD_NEXT finds the next definition after this one in the search order, normally the C
// library's; a plain call by name would come back here without end. The lookup is done once, on
// the first call. The counter rises before the call is forwarded, so a sync that fails is counted
// too.
extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    ++g_syncs;
    return real(fd);
}

// Counted into the same total as fsync. A library may use either call to reach the disk, so
// replacing one of them alone would leave the figures too low.
extern "C" int fdatasync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    ++g_syncs;
    return real(fd);
}

// One call flushes a whole file system but counts as one sync. The bulk figures therefore show how
// often the disk was asked to sync, not how much was written.
extern "C" int syncfs(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "syncfs"));
    ++g_syncs;
    return real(fd);
}

namespace {

QTextStream out(stdout);

// Filled from the command line by main. The defaults hold for options that are not given.
struct Options {
    int notes = 10000;
    int runs = 5;
    // Empty means a temporary folder. With a path given, stores generated there are found and used
    // again by a later run.
    QString dir;
    bool keep = false;
    bool writesOnly = false;
};

// One line of the final table. The pair of operation and notes identifies it: main matches the
// small and the large store's figures by the same operation text when it prints the growth.
struct Figure {
    QString operation;
    int notes = 0;
    double ours = 0;
    double floor = 0;
    // Disk syncs per run, where the operation writes; negative otherwise.
    double oursSyncs = -1;
    double floorSyncs = -1;
};

// The list is taken by value, so sorting leaves the caller's order alone. With an even count the
// upper of the two middle values is taken: for 1, 2, 3, 4 the index is 4 / 2 = 2, which gives 3.
// An empty list gives 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// Runs setup (untimed), then body (timed), runs times; the median in ms.
double timeIt(int runs, const std::function<void()>& setup, const std::function<void()>& body,
              const std::function<void()>& teardown = [] {})
{
    QVector<double> times;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        body();
        times << timer.nsecsElapsed() / 1e6;
        // Runs after the time has been taken, so closing stores and deleting objects does not
        // count in the figure.
        teardown();
    }
    return median(times);
}

// Reads the file through the hash in pieces instead of loading it whole. A file that cannot be
// opened gives an empty string, otherwise the result is 32 hex digits.
QString md5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Raw floor helpers: one plain connection on the store file.
class RawDb
{
public:
    explicit RawDb(const QString& file)
    {
        // Qt keeps connections by name, and adding one under a name in use replaces the old one.
        // The counter gives each object its own name, bench-raw-1, bench-raw-2 and so on, so
        // several can be open at once.
        static int counter = 0;
        m_name = QStringLiteral("bench-raw-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~RawDb()
    {
        {
            // The handle lives in an inner block because removeDatabase must run when no
            // QSqlDatabase copy or query still refers to the connection. For the same reason a
            // QSqlQuery on this object has to be gone before the object is. The false argument
            // keeps the lookup from opening the connection again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    int readAll(const QString& sql) const
    {
        QSqlQuery q(db());
        // Rows are only stepped through once, so Qt need not keep the earlier ones in memory.
        q.setForwardOnly(true);
        q.exec(sql);
        const int columns = q.record().count();
        int rows = 0;
        while (q.next()) {
            // Fetches each column as a value although the result is dropped, so that the floor
            // includes reading the data and not merely stepping over rows.
            for (int i = 0; i < columns; ++i)
                q.value(i);
            ++rows;
        }
        return rows;
    }

private:
    QString m_name;
};

// Returns the unpacked bytes of one archive entry. An archive that does not open or an entry that
// is not found gives an empty array; an archive that was opened is closed on both paths.
QByteArray rawReadEntry(const QString& archive, const char* entry)
{
    QByteArray data;
    unzFile zf = unzOpen64(QFile::encodeName(archive).constData());
    if (!zf)
        return data;
    if (unzLocateFile(zf, entry, 0) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        char buf[16384];
        int n;
        // A positive result is the number of bytes placed in the buffer, 0 is the end of the entry
        // and a negative value is an error. An entry of 20,000 bytes thus takes at least two
        // reads, as the buffer holds 16,384.
        while ((n = unzReadCurrentFile(zf, buf, sizeof(buf))) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zf);
    }
    unzClose(zf);
    return data;
}

void rawWriteArchive(const QString& archive, const char* entry, const QByteArray& data)
{
    const QString temp = archive + QStringLiteral(".raw");
    zipFile zf = zipOpen64(QFile::encodeName(temp).constData(), APPEND_STATUS_CREATE);
    zip_fileinfo info = {};
    zipOpenNewFileInZip64(zf, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zf, data.constData(), unsigned(data.size()));
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);
    QFile::remove(archive);
    QFile::rename(temp, archive);
}

// The archive entry written by minizip into a temporary file, synced when
// asked, then renamed into place.
void rawPutArchive(const QString& archive, const char* entry, const QByteArray& data, bool sync)
{
    // The temporary file stands in the archive's own folder, so the rename below stays within one
    // file system and replaces the old archive in one step. A reader sees either the old file or
    // the new one.
    const QString temp = archive + QStringLiteral(".raw");
    zipFile zf = zipOpen64(QFile::encodeName(temp).constData(), APPEND_STATUS_CREATE);
    zip_fileinfo info = {};
    zipOpenNewFileInZip64(zf, entry, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zf, data.constData(), unsigned(data.size()));
    zipCloseFileInZip(zf);
    // Closing writes the archive's central directory at the end of the file. It has to come before
    // the sync, or that part would not be covered by it.
    zipClose(zf, nullptr);
    if (sync) {
        // Minizip has closed its own handle, so the file is opened again just for the sync. A
        // read-only descriptor is enough, since the sync concerns the file and not the descriptor
        // that wrote it. The call goes through the counter above.
        const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(archive).constData());
}

// A rename changes the folder, not the file, so syncing the archive alone does not make its new
// name durable. Called after rawPutArchive where the floor has to match that guarantee.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ::fsync(fd);
    ::close(fd);
}

// Note objects and companions a closed store hands to deleteLater: with no
// event loop in the benchmark they would pile up across the runs.
void releaseDeferred()
{
    // The null receiver means all objects of this thread, and the event type limits delivery to
    // pending deletions; other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Flushes the whole file system that holds the folder. For thousands of archives this one call
// replaces a sync per file, which is how the bulk floor can write them all with sync set to false.
void syncFolderFileSystem(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ::syncfs(fd);
    ::close(fd);
}

// The calls are chained with &&, so the first one that fails ends the sequence and gives false.
// The order matters: initDb opens the file, the schema is made, then initDb runs again before
// loadDb. The local store is destroyed on return, which leaves the file for the caller to open
// anew.
bool makeEmptyStore(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    ZNoteStore store;
    return store.initDb(file) && store.initDBSchema() && store.initDb(file) && store.loadDb();
}

// Builds a note in memory with its store, title, type and body set; the callers then hand it to
// importNote or insertNote. The benchmark does not delete it afterwards.
ZNote* newArchiveNote(ZNoteStore* store, const QString& name, const QString& body)
{
    ZNote* note = new ZNote;
    note->setStore(store);
    note->setName(name);
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setContent(body);
    return note;
}

// The result of one write measurement. Times are in ms per operation for insertNote and saveNote,
// but for the whole run in the bulk figures, and syncs follows the same rule.
struct WriteFigure {
    QString operation;
    double ours = 0;
    double floor = 0;
    double syncs = 0;
};

// One bulk run of count notes into one category of a new store, against the
// same rows in one transaction plus the same archives written by minizip and
// synced once.
WriteFigure measureBulk(const QString& dir, int count)
{
    WriteFigure figure;
    figure.operation = QStringLiteral("bulk %1").arg(count);
    // A fixed seed makes the bodies the same from one run to the next. They are built before
    // either timer starts and used by both sides, so the store and the floor compress identical
    // text.
    QRandomGenerator rng(7);
    QStringList bodies;
    for (int i = 0; i < count; ++i)
        bodies << bodyText(rng, i);

    const QString file = dir + QStringLiteral("/bulk%1/index.zns").arg(count);
    // Whatever an earlier run left in this folder is deleted, so the bulk run starts from an empty
    // store even when the same directory is used again.
    QDir(QFileInfo(file).absolutePath()).removeRecursively();
    makeEmptyStore(file);
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        ZNoteCategory* category = new ZNoteCategory;
        category->setName(QStringLiteral("Imported"));
        store.insertCategory(category, store.getRootCategory());
        // Taken after the category has been inserted, so the syncs of that insert are not charged
        // to the bulk run.
        const long syncs = g_syncs;
        QElapsedTimer timer;
        timer.start();
        // Created inside the timed part, as entering bulk mode belongs to its cost. The notes
        // imported below are finished by commit(), which is timed as well.
        ZNoteStoreBulk bulk(&store);
        for (int i = 0; i < count; ++i)
            store.importNote(newArchiveNote(&store, QStringLiteral("Note %1").arg(i), bodies.at(i)), category);
        if (!bulk.commit())
            out << "  bulk commit failed\n";
        figure.ours = timer.nsecsElapsed() / 1e6;
        figure.syncs = double(g_syncs - syncs);
    }

    // The floor gets a new store of its own, so that both sides fill an empty note table.
    const QString floorFile = dir + QStringLiteral("/bulkfloor%1/index.zns").arg(count);
    QDir(QFileInfo(floorFile).absolutePath()).removeRecursively();
    makeEmptyStore(floorFile);
    const QString notes = QFileInfo(floorFile).absolutePath() + QStringLiteral("/notes");
    QDir().mkpath(notes);
    {
        RawDb raw(floorFile);
        QElapsedTimer timer;
        timer.start();
        raw.db().transaction();
        QSqlQuery insert(raw.db());
        // Prepared once and bound again for each note, so SQLite parses the statement a single
        // time.
        insert.prepare(QStringLiteral("insert into note (uid,contenttype,content,title,categoryId,digest,style,"
                                      "categoryseq) values(:id,:contenttype,'',:title,:categoryId,'','{}',:seq)"));
        for (int i = 0; i < count; ++i) {
            // The text form has 38 characters with its braces. Taking 34 from index 3 drops the
            // opening brace, two hex digits and the closing brace: 6 + 4 + 4 + 4 + 12 digits and
            // four hyphens remain.
            const QString uid = QUuid::createUuid().toString().mid(3, 34);
            rawPutArchive(notes + QLatin1Char('/') + uid + QStringLiteral(".znf"), "index.htm",
                          bodies.at(i).toUtf8(), false);
            insert.bindValue(QStringLiteral(":id"), uid);
            insert.bindValue(QStringLiteral(":contenttype"), int(ZNOTE_TYPE_ZNF));
            insert.bindValue(QStringLiteral(":title"), QStringLiteral("Note %1").arg(i));
            insert.bindValue(QStringLiteral(":categoryId"), QStringLiteral("imported"));
            // Numbers run from 2 for the first note to count + 1 for the last, so 1000 notes get 2
            // to 1001.
            insert.bindValue(QStringLiteral(":seq"), i + 2);
            insert.exec();
        }
        // Done before the commit: once the rows are durable, the archives they stand for are on
        // disk already. The other way round, a crash in between could leave rows without their
        // files.
        syncFolderFileSystem(notes);
        raw.db().commit();
        figure.floor = timer.nsecsElapsed() / 1e6;
    }
    return figure;
}

// insertNote and saveNote one at a time into a category of 1000 notes, each
// against the same row statements in one transaction plus one synced
// archive write; then notes added in bulk mode.
QList<WriteFigure> measureWrites(const QString& dir, int runs)
{
    QList<WriteFigure> figures;
    // Ten operations per run but at least 20, so that the median rests on enough samples: 5 runs
    // give 50 operations, 1 run gives 20 and not 10.
    const int ops = qMax(20, runs * 10);
    const QString file = dir + QStringLiteral("/writes/index.zns");
    QDir(QFileInfo(file).absolutePath()).removeRecursively();
    makeEmptyStore(file);
    QRandomGenerator rng(11);
    // These two outlive the store below. The floor needs the category and the ids of the inserted
    // notes after the store has been closed.
    QString categoryId;
    QStringList savedUids;
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        ZNoteCategory* category = new ZNoteCategory;
        category->setName(QStringLiteral("Work"));
        store.insertCategory(category, store.getRootCategory());
        categoryId = category->getUid();
        {
            // The block ends bulk mode before the single operations are timed, so each of those
            // bears its own full cost.
            ZNoteStoreBulk bulk(&store);
            for (int i = 0; i < 1000; ++i)
                store.importNote(newArchiveNote(&store, QStringLiteral("Note %1").arg(i), bodyText(rng, i)), category);
            bulk.commit();
        }

        WriteFigure insert;
        insert.operation = QStringLiteral("insertNote");
        QVector<double> times;
        long syncs = g_syncs;
        for (int i = 0; i < ops; ++i) {
            // The note is built before the timer starts; the figure holds insertNote alone.
            ZNote* note = newArchiveNote(&store, QStringLiteral("New %1").arg(i), QString());
            QElapsedTimer timer;
            timer.start();
            store.insertNote(note, category);
            times << timer.nsecsElapsed() / 1e6;
            savedUids << note->getUid();
        }
        insert.ours = median(times);
        // The average over the operations, not a median: 150 syncs in 50 inserts are shown as
        // 3.00.
        insert.syncs = double(g_syncs - syncs) / ops;

        WriteFigure save;
        save.operation = QStringLiteral("saveNote");
        times.clear();
        syncs = g_syncs;
        for (int i = 0; i < ops; ++i) {
            // Loading the note, reading its body and setting the new text are all outside the
            // timer. The paragraph carries the loop's number, so the body handed to saveNote
            // differs from the one before, provided it has a closing body tag to replace.
            ZNote* note = store.loadNote(savedUids.at(i));
            QString body = note->getContent();
            body.replace(QStringLiteral("</body>"), QStringLiteral("<p>edit %1</p></body>").arg(i));
            note->setContent(body);
            QElapsedTimer timer;
            timer.start();
            store.saveNote(note->getUid(), note);
            times << timer.nsecsElapsed() / 1e6;
        }
        save.ours = median(times);
        save.syncs = double(g_syncs - syncs) / ops;
        // Closed before the raw connection opens the same file, so the floor does not compete with
        // the store for the database.
        store.closeDb();
        figures << insert << save;
    }

    const QString notes = QFileInfo(file).absolutePath() + QStringLiteral("/notes/");
    // Converted once here, so that the floor's inserts time the archive write and not the making
    // of the page.
    const QByteArray emptyPage = ZNote::emptyNotePage().toUtf8();
    {
        RawDb raw(file);
        QVector<double> times;
        for (int i = 0; i < ops; ++i) {
            const QString uid = QUuid::createUuid().toString().mid(3, 34);
            QElapsedTimer timer;
            timer.start();
            raw.db().transaction();
            // The archive is written and synced inside the open transaction, ahead of the row. The
            // commit comes last and makes the row valid only when its file is in place.
            rawPutArchive(notes + uid + QStringLiteral(".znf"), "index.htm", emptyPage, true);
            QSqlQuery q(raw.db());
            q.prepare(QStringLiteral("insert into note (uid,contenttype,content,title,categoryId,digest,style) "
                                     "values(:id,:contenttype,'',:title,:categoryId,'','{}')"));
            q.bindValue(QStringLiteral(":id"), uid);
            q.bindValue(QStringLiteral(":contenttype"), int(ZNOTE_TYPE_ZNF));
            q.bindValue(QStringLiteral(":title"), QStringLiteral("Raw %1").arg(i));
            q.bindValue(QStringLiteral(":categoryId"), categoryId);
            q.exec();
            // An insert is more than one row statement: the next position in the category is
            // looked up, the note is given that position, and the category's note count is brought
            // up to date.
            q.prepare(QStringLiteral("SELECT max(categoryseq) FROM note WHERE categoryId=:c"));
            q.bindValue(QStringLiteral(":c"), categoryId);
            q.exec();
            const int seq = q.next() ? q.value(0).toInt() + 1 : 2;
            // Resets the SELECT, so that no read cursor is still open when the rows are updated
            // and the transaction is committed.
            q.finish();
            q.prepare(QStringLiteral("UPDATE note SET categoryId=:c,categoryseq=:s WHERE uid = :id"));
            q.bindValue(QStringLiteral(":c"), categoryId);
            q.bindValue(QStringLiteral(":s"), seq);
            q.bindValue(QStringLiteral(":id"), uid);
            q.exec();
            // The count is taken afresh from the note table instead of being raised by one,
            // leaving out notes whose noteflag is 1. Its cost therefore depends on the size of the
            // category.
            q.prepare(QStringLiteral("UPDATE category SET noteNum=(SELECT count(*) FROM note WHERE categoryId=:c "
                                     "and noteflag != 1) WHERE uid = :c2"));
            q.bindValue(QStringLiteral(":c"), categoryId);
            q.bindValue(QStringLiteral(":c2"), categoryId);
            q.exec();
            raw.db().commit();
            times << timer.nsecsElapsed() / 1e6;
        }
        // Goes by position: insert was appended first and save second, so index 0 is insertNote
        // and index 1 is saveNote. A figure put in front of them would receive the wrong floor.
        figures[0].floor = median(times);

        times.clear();
        for (int i = 0; i < ops; ++i) {
            // The floor edits the very notes saved above. There is one id per operation, so the
            // index stays in range.
            const QString uid = savedUids.at(i);
            const QString archive = notes + uid + QStringLiteral(".znf");
            QElapsedTimer timer;
            timer.start();
            raw.db().transaction();
            QByteArray body = rawReadEntry(archive, "index.htm");
            body.replace("</body>", QByteArray("<p>floor ") + QByteArray::number(i) + "</p></body>");
            rawPutArchive(archive, "index.htm", body, true);
            // Hashed after the rename, because the row has to hold the digest of the file as it
            // now stands.
            const QString hash = md5Hex(archive);
            QSqlQuery q(raw.db());
            q.prepare(QStringLiteral("update note set modifytime=DATETIME('NOW'),title=:t,digest=:d,style='{}',"
                                     "hash=:h,ver=ver+1 WHERE uid = :u"));
            // The same title the note was given when it was inserted, so the statement writes the
            // column without changing its value.
            q.bindValue(QStringLiteral(":t"), QStringLiteral("New %1").arg(i));
            q.bindValue(QStringLiteral(":d"), QString());
            q.bindValue(QStringLiteral(":h"), hash);
            q.bindValue(QStringLiteral(":u"), uid);
            q.exec();
            raw.db().commit();
            times << timer.nsecsElapsed() / 1e6;
        }
        figures[1].floor = median(times);
    }

    // The bulk figures come third and fourth, 1000 before 10000. The growth line in main reads
    // them by these positions.
    figures << measureBulk(dir, 1000) << measureBulk(dir, 10000);
    return figures;
}

// Returns the id of the category with the most notes, or an empty string if there are no notes.
// The query is declared after the connection and so is destroyed before it, as RawDb requires.
QString largestCategory(const QString& file)
{
    RawDb raw(file);
    QSqlQuery q(raw.db());
    q.exec(QStringLiteral("SELECT categoryId FROM note GROUP BY categoryId ORDER BY count(1) DESC LIMIT 1"));
    return q.next() ? q.value(0).toString() : QString();
}

QList<Figure> measure(const QString& dir, int notes, int runs)
{
    QList<Figure> figures;
    const QString storeDir = dir + QStringLiteral("/store%1").arg(notes);
    const QString file = storeDir + QStringLiteral("/index.zns");
    QDir().mkpath(storeDir);

    out << "generating a store of " << notes << " notes in " << storeDir << "\n";
    out.flush();
    QElapsedTimer gen;
    gen.start();
    // An existing file is used as it is and nothing is generated; the time printed below is then
    // close to zero. If generation fails, the empty list is returned and this size has no lines in
    // the table.
    if (!QFile::exists(file) && !generateStore(file, notes, out)) {
        out << "could not generate the store\n";
        return figures;
    }
    out << "  done in " << gen.elapsed() / 1000.0 << " s\n";
    out.flush();
    const QString bigCategory = largestCategory(file);

    // Stores the figure for the final table and prints it at once, flushed, so that a long run
    // shows its progress. Leaving out the sync arguments keeps them at -1, which also leaves the
    // sync part off the line.
    auto add = [&](const QString& name, double ours, double floor, double oursSyncs = -1, double floorSyncs = -1) {
        Figure f;
        f.operation = name;
        f.notes = notes;
        f.ours = ours;
        f.floor = floor;
        f.oursSyncs = oursSyncs;
        f.floorSyncs = floorSyncs;
        figures << f;
        out << QStringLiteral("  %1 %2 ms (floor %3 ms)").arg(name, -12).arg(ours, 0, 'f', 2).arg(floor, 0, 'f', 2);
        if (oursSyncs >= 0)
            out << QStringLiteral(" syncs %1 (floor %2)").arg(oursSyncs, 0, 'f', 1).arg(floorSyncs, 0, 'f', 1);
        out << "\n";
        out.flush();
    };

    // 1. Opening.
    {
        ZNoteStore* store = nullptr;
        // Each run has a store object of its own, made before the timer and deleted after it, so
        // that opening is measured without anything loaded by the run before.
        const double ours = timeIt(runs, [&] { store = new ZNoteStore; },
                                   [&] { store->initDb(file); store->loadDb(); },
                                   [&] { delete store; store = nullptr; releaseDeferred(); });
        const double floor = timeIt(runs, [] {}, [&] {
            // Constructed inside the timed body, so the floor includes connecting to the file, as
            // the store's own opening does. Closing the connection falls within the time as well.
            RawDb raw(file);
            raw.readAll(QStringLiteral("SELECT * FROM setting"));
            raw.readAll(QStringLiteral("SELECT * FROM category"));
            raw.readAll(QStringLiteral("SELECT * FROM tag"));
            raw.readAll(QStringLiteral("SELECT * FROM taggroup"));
            raw.readAll(QStringLiteral("SELECT * FROM statdata"));
        });
        add(QStringLiteral("open"), ours, floor);
    }

    // 2. Listing the largest category, on a freshly opened store.
    {
        ZNoteStore* store = nullptr;
        ZNoteCategory* category = nullptr;
        // A new store is opened for every run because a list already fetched might otherwise be at
        // hand. Opening it and looking up the category are setup and not timed.
        const double ours = timeIt(runs, [&] {
            store = new ZNoteStore;
            store->initDb(file);
            store->loadDb();
            category = store->loadCategory(bigCategory);
        }, [&] { store->fetchNoteList(category); }, [&] { delete store; store = nullptr; releaseDeferred(); });
        // Like ours, on a connection opened just before (untimed).
        QScopedPointer<RawDb> raw;
        const double floor = timeIt(runs, [&] { raw.reset(new RawDb(file)); }, [&] {
            QSqlQuery q(raw->db());
            q.setForwardOnly(true);
            // Leaves out notes whose noteflag is 1 and sorts by position, highest first, so the
            // floor pays for the ordering too.
            q.prepare(QStringLiteral("SELECT * FROM note WHERE categoryId = :c AND noteflag != 1 "
                                     "ORDER BY categoryseq DESC"));
            q.bindValue(QStringLiteral(":c"), bigCategory);
            q.exec();
            const int columns = q.record().count();
            while (q.next()) {
                for (int i = 0; i < columns; ++i)
                    q.value(i);
            }
        }, [&] { raw.reset(); });
        add(QStringLiteral("list"), ours, floor);
    }

    // 3. Reading one note body and saving an edited body.
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        ZNoteCategory* category = store.loadCategory(bigCategory);
        const QList<ZNote*> list = store.fetchNoteList(category);
        // A note from the middle of the list: with 1000 notes it is index 500. An empty list gives
        // a null pointer, and the whole section is then skipped without a figure.
        ZNote* note = list.isEmpty() ? nullptr : list.at(list.size() / 2);
        if (note) {
            // Shared by both measurements and raised on every pass, so that each save writes a
            // changed body. With 5 runs the store uses 1 to 5 and the floor goes on from 6.
            int edit = 0;
            long syncs = g_syncs;
            // The setup step drops the note's content from the cache pool, so the text kept by the
            // previous run does not spare this one the read.
            const double ours = timeIt(runs, [&] { store.removeContentFromCachePool(note->getUid()); }, [&] {
                QString body = note->getContent();
                body.replace(QStringLiteral("</body>"), QStringLiteral("<p>edit %1</p></body>").arg(++edit));
                note->setContent(body);
                note->saveNote();
            });
            const double oursSyncs = double(g_syncs - syncs) / runs;
            // The path, and the id below, are copied out before closeDb, because neither the note
            // nor the store is used after it.
            const QString archive = store.getStoreRootPath() + QStringLiteral("/notes/") + note->getUid()
                                    + QStringLiteral(".znf");
            const QString uid = note->getUid();
            store.closeDb();
            // The same durability as ours: the archive synced and renamed
            // into place, its folder synced, the row committed.
            RawDb raw(file);
            const QString folder = QFileInfo(archive).absolutePath();
            // Counted afresh once the raw connection is open. Each floor run makes at least two
            // syncs of its own, one for the archive and one for the folder, besides those of the
            // commit.
            syncs = g_syncs;
            const double floor = timeIt(runs, [] {}, [&] {
                raw.db().transaction();
                QByteArray body = rawReadEntry(archive, "index.htm");
                body.replace("</body>", QByteArray("<p>edit ") + QByteArray::number(++edit) + "</p></body>");
                rawPutArchive(archive, "index.htm", body, true);
                syncFolder(folder);
                const QString hash = md5Hex(archive);
                QSqlQuery q(raw.db());
                q.prepare(QStringLiteral("UPDATE note SET hash = :h, ver = ver + 1 WHERE uid = :u"));
                q.bindValue(QStringLiteral(":h"), hash);
                q.bindValue(QStringLiteral(":u"), uid);
                q.exec();
                q.finish();
                raw.db().commit();
            });
            add(QStringLiteral("read+save"), ours, floor, oursSyncs, double(g_syncs - syncs) / runs);
        }
    }

    // 4. Keyword search.
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        // Compared with a floor that looks for the same text in the names of categories and tags,
        // without touching the notes.
        const double ours = timeIt(runs, [] {}, [&] { store.queryByKeyword(QStringLiteral("12"), 6); });
        // A word of the notes' text, as the search box sends it with the
        // scope "Note Content": a common word (many rows to order) and one
        // that no note holds (every row read).
        const double oursText = timeIt(runs, [] {}, [&] { store.queryByKeyword(QStringLiteral("garden"), 1); });
        const double oursTextNone = timeIt(runs, [] {}, [&] { store.queryByKeyword(QStringLiteral("zebra"), 1); });
        store.closeDb();
        RawDb raw(file);
        const double floor = timeIt(runs, [] {}, [&] {
            raw.readAll(QStringLiteral("SELECT uid, name FROM category WHERE name LIKE '%12%'"));
            raw.readAll(QStringLiteral("SELECT uid, name FROM tag WHERE name LIKE '%12%'"));
        });
        const auto textFloor = [&](const char* word) {
            return timeIt(runs, [] {}, [&] {
                // The first arg fills both places of %1, and the percent signs around it stay as
                // LIKE wildcards: garden becomes '%garden%'. The second sets the row limit from
                // the store's own constant. The inner query picks the newest matching ids and the
                // outer one reads their whole rows.
                raw.readAll(QStringLiteral("SELECT * FROM note WHERE uid IN (SELECT uid FROM note WHERE noteflag != 1 "
                                           "AND (title LIKE '%%1%' OR digest LIKE '%%1%') "
                                           "ORDER BY modifytime DESC LIMIT %2)")
                                .arg(QLatin1String(word)).arg(ZNoteStore::kKeywordNoteLimit));
            });
        };
        add(QStringLiteral("keyword"), ours, floor);
        add(QStringLiteral("keyword-text"), oursText, textFloor("garden"));
        add(QStringLiteral("keyword-none"), oursTextNone, textFloor("zebra"));
    }

    // 5. Exporting a patch of 10,000 journal rows, and applying it to a copy.
    {
        // At most 10,000 rows, fewer only if the store is smaller. With the default sizes both
        // stores change the same number of rows, so the growth shows what the size of the store
        // adds.
        const int changes = qMin(10000, notes);
        QVector<double> exportTimes;
        QVector<double> applyTimes;
        QVector<double> exportFloor;
        QVector<double> applyFloor;
        for (int run = 0; run < runs; ++run) {
            const QString copyDir = dir + QStringLiteral("/copy%1").arg(notes);
            const QString copyFile = copyDir + QStringLiteral("/index.zns");
            QDir(copyDir).removeRecursively();
            QDir().mkpath(copyDir);
            // The copy is taken before the titles change below, so it is in the state the patch
            // starts from. Its folder was removed first because QFile::copy does not overwrite an
            // existing file.
            QFile::copy(file, copyFile);
            {
                RawDb raw(file);
                QSqlQuery q(raw.db());
                // Empties the journal, so that the export holds this run's changes and not those
                // of earlier runs.
                q.exec(QStringLiteral("DELETE FROM history"));
                raw.db().transaction();
                // The run number is added to the end of each title, so every run changes the text:
                // X becomes X (0), then X (0) (1). The changes stay in the generated store.
                q.exec(QStringLiteral("UPDATE note SET title = title || ' (%1)' WHERE rowid IN "
                                      "(SELECT rowid FROM note LIMIT %2)").arg(run).arg(changes));
                raw.db().commit();
            }
            // Raw floor of the export: copy both tables into a new database.
            {
                const QString floorPatch = dir + QStringLiteral("/floor.patch");
                // ATTACH would open a file left by the previous run, and CREATE TABLE would then
                // fail on the tables already in it.
                QFile::remove(floorPatch);
                RawDb raw(file);
                QElapsedTimer t;
                t.start();
                QSqlQuery q(raw.db());
                q.prepare(QStringLiteral("ATTACH DATABASE ? AS patch"));
                q.addBindValue(floorPatch);
                q.exec();
                q.exec(QStringLiteral("CREATE TABLE patch.history AS SELECT * FROM main.history"));
                q.exec(QStringLiteral("CREATE TABLE patch.setting AS SELECT * FROM main.setting"));
                q.exec(QStringLiteral("DETACH DATABASE patch"));
                exportFloor << t.nsecsElapsed() / 1e6;
            }
            // Declared outside the blocks because it links them: the exporting store fills it and
            // is closed before the copy applies it.
            QString patch;
            {
                ZNoteStore store;
                store.initDb(file);
                store.loadDb();
                QElapsedTimer t;
                t.start();
                patch = store.dumpHistory(0);
                exportTimes << t.nsecsElapsed() / 1e6;
            }
            {
                ZNoteStore copy;
                copy.initDb(copyFile);
                copy.loadDb();
                QElapsedTimer t;
                t.start();
                ZNoteStoreDiff* diff = copy.patchHistory(patch);
                applyTimes << t.nsecsElapsed() / 1e6;
                // The caller deletes the returned diff, here after the time has been taken.
                delete diff;
            }
            // Raw floor of the apply: the same row changes as prepared statements.
            {
                RawDb raw(copyFile);
                QElapsedTimer t;
                t.start();
                raw.db().transaction();
                QSqlQuery read(raw.db());
                // Reads the rows through one query while the other updates them on the same
                // connection. This query's limit is the same as that of the update that made the
                // patch.
                read.exec(QStringLiteral("SELECT uid, title FROM note LIMIT %1").arg(changes));
                QSqlQuery write(raw.db());
                write.prepare(QStringLiteral("UPDATE note SET title = :t WHERE uid = :u"));
                while (read.next()) {
                    write.bindValue(QStringLiteral(":t"), read.value(1).toString() + QStringLiteral(" (x)"));
                    write.bindValue(QStringLiteral(":u"), read.value(0).toString());
                    write.exec();
                }
                raw.db().commit();
                applyFloor << t.nsecsElapsed() / 1e6;
            }
        }
        add(QStringLiteral("patch-export"), median(exportTimes), median(exportFloor));
        add(QStringLiteral("patch-apply"), median(applyTimes), median(applyFloor));
        // Both journal operations end by compacting the whole database; this
        // is that step alone, for reading the two lines above.
        const double vacuum = timeIt(runs, [] {}, [&] {
            RawDb raw(file);
            QSqlQuery q(raw.db());
            q.exec(QStringLiteral("VACUUM main"));
        });
        // Passed as both time and floor, as there is nothing to compare it with; its ratio is
        // therefore 1.00.
        add(QStringLiteral("vacuum"), vacuum, vacuum);
    }

    // 6. The integrity check after loading: its first run on a store just
    // opened, then the steady runs. The first also lists the notes folder
    // once, on a worker thread: check-scan is the time until that listing
    // ended (from the start of the check), beside a bare listing.
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        QElapsedTimer firstTimer;
        firstTimer.start();
        store.checkStoreAll();
        const double first = firstTimer.nsecsElapsed() / 1e6;
        // Waits for all work in the global thread pool, including the folder listing started by
        // the check. The same timer goes on running, so the scan time contains the time of the
        // first check.
        QThreadPool::globalInstance()->waitForDone();
        const double scan = firstTimer.nsecsElapsed() / 1e6;
        // Handles events waiting for this thread now that the worker is done, so that they do not
        // fall into the steady runs below.
        QCoreApplication::processEvents();
        const double ours = timeIt(runs, [] {}, [&] { store.checkStoreAll(); });
        const QString root = store.getStoreRootPath();
        store.closeDb();
        RawDb raw(file);
        const double floor = timeIt(runs, [] {}, [&] {
            QSqlQuery q(raw.db());
            // The 100 rows added last, each with its archive hashed in full. This floor is used
            // for both the first check and the steady one.
            q.exec(QStringLiteral("SELECT uid, hash FROM note ORDER BY ROWID DESC LIMIT 100"));
            while (q.next())
                md5Hex(root + QStringLiteral("/notes/") + q.value(0).toString() + QStringLiteral(".znf"));
        });
        // Timed once and not as a median, like the scan it stands beside, which also happens once
        // per opened store.
        QElapsedTimer listTimer;
        listTimer.start();
        for (QDirIterator it(root + QStringLiteral("/notes")); it.hasNext();)
            it.next();
        const double listFloor = listTimer.nsecsElapsed() / 1e6;
        add(QStringLiteral("check-first"), first, floor);
        add(QStringLiteral("check-scan"), scan, listFloor);
        add(QStringLiteral("check"), ours, floor);
    }
    // The stores on the stack above are gone by now. Their pending deletions are carried out here,
    // so that they do not burden the next size.
    releaseDeferred();
    return figures;
}

// Child mode, in a process of its own that does nothing else: the peak
// resident size before and after opening a store and listing its largest
// category, in kB. The process then ends at once: the libraries' teardown
// at a normal exit pages in their finalisers' code (about 1.6 MB), which
// /usr/bin/time -v of this command would otherwise count on top.
int measureMemory(const QString& file)
{
    // The session and one raw database connection are set up before the first reading. What they
    // cost is then part of the base and not of the store's share.
    ZNoteSession::getInstance();
    const QString category = largestCategory(file);
    const long before = peakResidentKb();
    ZNoteStore store;
    store.initDb(file);
    store.loadDb();
    store.fetchNoteList(store.loadCategory(category));
    // Two numbers in kB with one space between them, the final peak first. The parent splits the
    // line at the space and rejects anything but two parts, so no other text may be printed in
    // this mode.
    out << peakResidentKb() << " " << before << "\n";
    // _exit does not flush buffers. Both the text stream and the C library's streams have to be
    // emptied by hand, or the parent would read nothing.
    out.flush();
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace

// Runs the write figures first, then measure for both store sizes, prints the tables and ends with
// the memory figures from child processes. The heap setting comes before the application object so
// that it covers all allocations from there on; any BENCH_TRIM other than 0, or none, switches it
// on.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariable("BENCH_TRIM") != QLatin1String("0"))
        ZHeapTuning::keepFreedHeap();
    QCoreApplication app(argc, argv);
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);

    Options opt;
    const QStringList args = app.arguments();
    // An option that needs a value is ignored if it comes last, and unknown words are skipped. The
    // number of runs is raised to at least 1, so that each median has a sample. --memory takes
    // over at once and returns without reading the rest.
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--notes") && i + 1 < args.size())
            opt.notes = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            opt.runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--dir") && i + 1 < args.size())
            opt.dir = args.at(++i);
        else if (args.at(i) == QLatin1String("--keep"))
            opt.keep = true;
        else if (args.at(i) == QLatin1String("--writes-only"))
            opt.writesOnly = true;
        else if (args.at(i) == QLatin1String("--memory") && i + 1 < args.size())
            return measureMemory(args.at(i + 1));
    }

    QTemporaryDir temp;
    temp.setAutoRemove(!opt.keep && opt.dir.isEmpty());
    const QString dir = opt.dir.isEmpty() ? temp.path() : opt.dir;
    // Set before the session is first asked for below, so that the session starts with this folder
    // as the application's directory.
    ZAppSettings::setAppDirPath(dir);
    ZNoteSession::getInstance();

    out << "note writes (syncs counted per operation; bulk: per run)\n";
    out.flush();
    const QList<WriteFigure> writes = measureWrites(dir, opt.runs);
    for (const WriteFigure& w : writes) {
        out << QStringLiteral("  %1 %2 ms (floor %3 ms, ratio %4) syncs %5\n")
                   .arg(w.operation, -12).arg(w.ours, 0, 'f', 2).arg(w.floor, 0, 'f', 2)
                   .arg(w.floor > 0 ? w.ours / w.floor : 0.0, 0, 'f', 2).arg(w.syncs, 0, 'f', 2);
    }
    // Index 2 is the run of 1000 notes and index 3 that of 10000. Times of 400 ms and 4200 ms
    // would print x10.50, slightly worse than linear. The check for a positive time avoids a
    // division by zero.
    if (writes.size() == 4 && writes.at(2).ours > 0) {
        out << QStringLiteral("  bulk growth 1000 -> 10000 notes: time x%1 (linear: x10)\n")
                   .arg(writes.at(3).ours / writes.at(2).ours, 0, 'f', 2);
    }
    out.flush();
    if (opt.writesOnly)
        return 0;

    QList<Figure> all;
    // Ten times the small size, so the default measures 10,000 and 100,000 notes, and a time ratio
    // near 10 below means linear growth.
    const int sizes[2] = {opt.notes, opt.notes * 10};
    for (int size : sizes)
        all << measure(dir, size, opt.runs);

    // The widths match those of the rows below: a negative width aligns to the left, a positive
    // one to the right. A change to one has to be made in both.
    out << "\n" << QStringLiteral("%1 %2 %3 %4 %5").arg(QStringLiteral("operation"), -13)
                       .arg(QStringLiteral("notes"), 8).arg(QStringLiteral("ours ms"), 11)
                       .arg(QStringLiteral("floor ms"), 11).arg(QStringLiteral("ratio"), 7) << "\n";
    for (const Figure& f : all) {
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(f.operation, -13).arg(f.notes, 8)
                   .arg(f.ours, 11, 'f', 2).arg(f.floor, 11, 'f', 2)
                   .arg(f.floor > 0 ? f.ours / f.floor : 0.0, 7, 'f', 2) << "\n";
    }
    out << "\ngrowth from " << sizes[0] << " to " << sizes[1] << " notes (time ratio):\n";
    // Pairs each small figure with the large one of the same operation. If one side is missing,
    // for example because a store was not generated, no line is printed. From 5 ms to 50 ms gives
    // 10.00.
    for (const Figure& small : all) {
        if (small.notes != sizes[0])
            continue;
        for (const Figure& large : all) {
            if (large.notes == sizes[1] && large.operation == small.operation) {
                out << QStringLiteral("  %1 %2\n").arg(small.operation, -13)
                           .arg(small.ours > 0 ? large.ours / small.ours : 0.0, 0, 'f', 2);
            }
        }
    }

    // Peak memory of opening and listing each store, each in a process of
    // its own (compare: /usr/bin/time -v store_bench --memory <index.zns>).
    out << "\n";
    for (int size : sizes) {
        // A process's peak memory never goes down, so a reading taken here would still contain the
        // benchmarks above. A fresh process per store keeps the sizes apart.
        QProcess child;
        // Starts this same program in memory mode. The path has to agree with the folder name that
        // measure builds, store followed by the number of notes.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory"), dir + QStringLiteral("/store%1/index.zns").arg(size)});
        // Waits up to ten minutes, given in milliseconds, for the large store to be opened and
        // listed.
        child.waitForFinished(600000);
        const QStringList kb = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        // Also catches a child that ended early or printed something else; the size is then
        // reported as not measured and the loop goes on.
        if (child.exitCode() != 0 || kb.size() != 2) {
            out << "peak memory of " << size << " notes: not measured\n";
            continue;
        }
        // From kB to MB: a child that prints 51200 20480 gives a peak of 50.0, 20.0 before opening
        // and a share of 30.0.
        const double peak = kb.at(0).toLong() / 1024.0;
        const double before = kb.at(1).toLong() / 1024.0;
        out << "peak memory, open and list of " << size << " notes: " << QString::number(peak, 'f', 1)
            << " MB (process before opening: " << QString::number(before, 'f', 1) << " MB, the store's share "
            << QString::number(peak - before, 'f', 1) << " MB)\n";
    }
    return 0;
}
