// Note store benchmark: times the store's everyday operations on generated
// stores of two sizes and, beside each, the raw cost of the same work done
// directly with SQLite statements, minizip and MD5.
//
//   store_bench [--notes N] [--runs R] [--dir PATH] [--keep]
//
// N is the small size (default 10000); the large size is ten times N.
#include "zappsettings.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "znotetag.h"
#include "zzipengine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <unzip.h>
#include <zip.h>

namespace {

QTextStream out(stdout);

struct Options {
    int notes = 10000;
    int runs = 5;
    QString dir;
    bool keep = false;
};

struct Figure {
    QString operation;
    int notes = 0;
    double ours = 0;
    double floor = 0;
};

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
        teardown();
    }
    return median(times);
}

QString bodyText(QRandomGenerator& rng, int index)
{
    static const QStringList words = {
        QStringLiteral("note"), QStringLiteral("meeting"), QStringLiteral("project"),
        QStringLiteral("idea"), QStringLiteral("garden"), QStringLiteral("recipe"),
        QStringLiteral("travel"), QStringLiteral("budget"), QStringLiteral("reading"),
        QStringLiteral("笔记"), QStringLiteral("résumé"), QStringLiteral("deadline")};
    const int target = 2048 + int(rng.bounded(18 * 1024));
    QString html = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                                  "content=\"text/html; charset=UTF-8\"></head><body>");
    html += QStringLiteral("<h1>Note %1</h1>").arg(index);
    while (html.size() < target) {
        html += QStringLiteral("<p>");
        for (int w = 0; w < 24; ++w)
            html += words.at(int(rng.bounded(words.size()))) + QLatin1Char(' ');
        html += QStringLiteral("</p>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}

// Builds a store through the store's own operations: 1000 categories, 100
// tags, `notes` notes (a tenth of them in the first category), each with an
// HTML body of 2-20 KB and one or two tags.
bool generateStore(const QString& file, int notes)
{
    ZNoteStore store;
    if (!store.initDb(file) || !store.initDBSchema() || !store.initDb(file) || !store.loadDb())
        return false;

    QRandomGenerator rng(4242);
    QList<ZNoteCategory*> categories;
    store.database().transaction();
    for (int i = 0; i < 1000; ++i) {
        ZNoteCategory* category = new ZNoteCategory;
        category->setName(QStringLiteral("Category %1 %2").arg(i).arg(i % 7 ? QStringLiteral("work") : QStringLiteral("home")));
        store.insertCategory(category, store.getRootCategory());
        categories << category;
    }
    QList<ZNoteTag*> tags;
    for (int i = 0; i < 100; ++i) {
        ZNoteTag* tag = new ZNoteTag;
        tag->setName(QStringLiteral("tag%1").arg(i));
        store.insertTag(tag);
        tags << tag;
    }
    store.database().commit();

    QElapsedTimer progress;
    progress.start();
    for (int i = 0; i < notes; ++i) {
        if (i % 1000 == 0)
            store.database().transaction();
        ZNote* note = new ZNote;
        note->setStore(&store);
        note->setName(QStringLiteral("Note %1 about things").arg(i));
        note->setContentType(ZNOTE_TYPE_ZNF);
        note->setContent(bodyText(rng, i));
        ZNoteCategory* category = i % 10 == 0 ? categories.first()
                                              : categories.at(1 + int(rng.bounded(categories.size() - 1)));
        if (!store.importNote(note, category)) {
            out << "note insert failed at " << i << "\n";
            delete note;
            store.database().commit();
            return false;
        }
        store.tagNote(note, tags.at(int(rng.bounded(tags.size()))));
        if (i % 3 == 0)
            store.tagNote(note, tags.at(int(rng.bounded(tags.size()))));
        if (i % 1000 == 999 || i == notes - 1)
            store.database().commit();
        if (i % 10000 == 9999) {
            out << "  generated " << (i + 1) << " notes (" << progress.elapsed() / 1000 << " s)\n";
            out.flush();
        }
    }
    store.closeDb();
    return true;
}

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
        static int counter = 0;
        m_name = QStringLiteral("bench-raw-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~RawDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    int readAll(const QString& sql) const
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        q.exec(sql);
        const int columns = q.record().count();
        int rows = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                q.value(i);
            ++rows;
        }
        return rows;
    }

private:
    QString m_name;
};

QByteArray rawReadEntry(const QString& archive, const char* entry)
{
    QByteArray data;
    unzFile zf = unzOpen64(QFile::encodeName(archive).constData());
    if (!zf)
        return data;
    if (unzLocateFile(zf, entry, 0) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        char buf[16384];
        int n;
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
    if (!QFile::exists(file) && !generateStore(file, notes)) {
        out << "could not generate the store\n";
        return figures;
    }
    out << "  done in " << gen.elapsed() / 1000.0 << " s\n";
    out.flush();
    const QString bigCategory = largestCategory(file);

    auto add = [&](const QString& name, double ours, double floor) {
        Figure f;
        f.operation = name;
        f.notes = notes;
        f.ours = ours;
        f.floor = floor;
        figures << f;
        out << QStringLiteral("  %1 %2 ms (floor %3 ms)\n").arg(name, -12).arg(ours, 0, 'f', 2).arg(floor, 0, 'f', 2);
        out.flush();
    };

    // 1. Opening.
    {
        ZNoteStore* store = nullptr;
        const double ours = timeIt(runs, [&] { store = new ZNoteStore; },
                                   [&] { store->initDb(file); store->loadDb(); },
                                   [&] { delete store; store = nullptr; });
        const double floor = timeIt(runs, [] {}, [&] {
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
        const double ours = timeIt(runs, [&] {
            store = new ZNoteStore;
            store->initDb(file);
            store->loadDb();
            category = store->loadCategory(bigCategory);
        }, [&] { store->fetchNoteList(category); }, [&] { delete store; store = nullptr; });
        RawDb raw(file);
        const double floor = timeIt(runs, [] {}, [&] {
            QSqlQuery q(raw.db());
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT * FROM note WHERE categoryId = :c AND noteflag != 1 "
                                     "ORDER BY categoryseq DESC"));
            q.bindValue(QStringLiteral(":c"), bigCategory);
            q.exec();
            const int columns = q.record().count();
            while (q.next()) {
                for (int i = 0; i < columns; ++i)
                    q.value(i);
            }
        });
        add(QStringLiteral("list"), ours, floor);
    }

    // 3. Reading one note body and saving an edited body.
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        ZNoteCategory* category = store.loadCategory(bigCategory);
        const QList<ZNote*> list = store.fetchNoteList(category);
        ZNote* note = list.isEmpty() ? nullptr : list.at(list.size() / 2);
        if (note) {
            int edit = 0;
            const double ours = timeIt(runs, [&] { store.removeContentFromCachePool(note->getUid()); }, [&] {
                QString body = note->getContent();
                body.replace(QStringLiteral("</body>"), QStringLiteral("<p>edit %1</p></body>").arg(++edit));
                note->setContent(body);
                note->saveNote();
            });
            const QString archive = store.getStoreRootPath() + QStringLiteral("/notes/") + note->getUid()
                                    + QStringLiteral(".znf");
            const QString uid = note->getUid();
            store.closeDb();
            RawDb raw(file);
            const double floor = timeIt(runs, [] {}, [&] {
                QByteArray body = rawReadEntry(archive, "index.htm");
                body.replace("</body>", QByteArray("<p>edit ") + QByteArray::number(++edit) + "</p></body>");
                rawWriteArchive(archive, "index.htm", body);
                const QString hash = md5Hex(archive);
                QSqlQuery q(raw.db());
                q.prepare(QStringLiteral("UPDATE note SET hash = :h, ver = ver + 1 WHERE uid = :u"));
                q.bindValue(QStringLiteral(":h"), hash);
                q.bindValue(QStringLiteral(":u"), uid);
                q.exec();
            });
            add(QStringLiteral("read+save"), ours, floor);
        }
    }

    // 4. Keyword search.
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        const double ours = timeIt(runs, [] {}, [&] { store.queryByKeyword(QStringLiteral("12"), 0xff); });
        store.closeDb();
        RawDb raw(file);
        const double floor = timeIt(runs, [] {}, [&] {
            raw.readAll(QStringLiteral("SELECT uid, name FROM category WHERE name LIKE '%12%'"));
            raw.readAll(QStringLiteral("SELECT uid, name FROM tag WHERE name LIKE '%12%'"));
        });
        add(QStringLiteral("keyword"), ours, floor);
    }

    // 5. Exporting a patch of 10,000 journal rows, and applying it to a copy.
    {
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
            QFile::copy(file, copyFile);
            {
                RawDb raw(file);
                QSqlQuery q(raw.db());
                q.exec(QStringLiteral("DELETE FROM history"));
                raw.db().transaction();
                q.exec(QStringLiteral("UPDATE note SET title = title || ' (%1)' WHERE rowid IN "
                                      "(SELECT rowid FROM note LIMIT %2)").arg(run).arg(changes));
                raw.db().commit();
            }
            // Raw floor of the export: copy both tables into a new database.
            {
                const QString floorPatch = dir + QStringLiteral("/floor.patch");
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
                delete diff;
            }
            // Raw floor of the apply: the same row changes as prepared statements.
            {
                RawDb raw(copyFile);
                QElapsedTimer t;
                t.start();
                raw.db().transaction();
                QSqlQuery read(raw.db());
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
        add(QStringLiteral("vacuum"), vacuum, vacuum);
    }

    // 6. The integrity check after loading.
    {
        ZNoteStore store;
        store.initDb(file);
        store.loadDb();
        const double ours = timeIt(runs, [] {}, [&] { store.checkStoreAll(); });
        const QString root = store.getStoreRootPath();
        store.closeDb();
        RawDb raw(file);
        const double floor = timeIt(runs, [] {}, [&] {
            QSqlQuery q(raw.db());
            q.exec(QStringLiteral("SELECT uid, hash FROM note ORDER BY ROWID DESC LIMIT 100"));
            while (q.next())
                md5Hex(root + QStringLiteral("/notes/") + q.value(0).toString() + QStringLiteral(".znf"));
        });
        add(QStringLiteral("check"), ours, floor);
    }
    return figures;
}

// Child mode: open a store and list its largest category, then report the
// peak resident size.
int measureMemory(const QString& file)
{
    const QString category = largestCategory(file);
    ZNoteStore store;
    store.initDb(file);
    store.loadDb();
    store.fetchNoteList(store.loadCategory(category));
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    out << usage.ru_maxrss / 1024 << "\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);

    Options opt;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--notes") && i + 1 < args.size())
            opt.notes = args.at(++i).toInt();
        else if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            opt.runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--dir") && i + 1 < args.size())
            opt.dir = args.at(++i);
        else if (args.at(i) == QLatin1String("--keep"))
            opt.keep = true;
        else if (args.at(i) == QLatin1String("--memory") && i + 1 < args.size()) {
            ZNoteSession::getInstance();
            return measureMemory(args.at(i + 1));
        }
    }

    QTemporaryDir temp;
    temp.setAutoRemove(!opt.keep && opt.dir.isEmpty());
    const QString dir = opt.dir.isEmpty() ? temp.path() : opt.dir;
    ZAppSettings::setAppDirPath(dir);
    ZNoteSession::getInstance();

    QList<Figure> all;
    const int sizes[2] = {opt.notes, opt.notes * 10};
    for (int size : sizes)
        all << measure(dir, size, opt.runs);

    out << "\n" << QStringLiteral("%1 %2 %3 %4 %5").arg(QStringLiteral("operation"), -13)
                       .arg(QStringLiteral("notes"), 8).arg(QStringLiteral("ours ms"), 11)
                       .arg(QStringLiteral("floor ms"), 11).arg(QStringLiteral("ratio"), 7) << "\n";
    for (const Figure& f : all) {
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(f.operation, -13).arg(f.notes, 8)
                   .arg(f.ours, 11, 'f', 2).arg(f.floor, 11, 'f', 2)
                   .arg(f.floor > 0 ? f.ours / f.floor : 0.0, 7, 'f', 2) << "\n";
    }
    out << "\ngrowth from " << sizes[0] << " to " << sizes[1] << " notes (time ratio):\n";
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

    // Peak memory of opening and listing the large store, in a child process.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), dir + QStringLiteral("/store%1/index.zns").arg(sizes[1])});
    child.waitForFinished(600000);
    out << "\npeak memory, open and list of " << sizes[1] << " notes: "
        << QString::fromLatin1(child.readAllStandardOutput()).trimmed() << " MB\n";
    return 0;
}
