// ENEX import benchmark: imports generated ENEX files of two sizes (each
// note with a picture) into fresh stores and shows the time beside the
// floor: the same note rows inserted in one transaction plus the same
// archives written with minizip, synced once.
//
//   enex_bench [--notes N] [--runs R] [--dir PATH] [--elements E] [--pages-only]
//
// N is the small size (default 1000); the large size is ten times N. Beside
// the wall time, "ours cpu" is the processor time the import itself took
// (user and system): on a busy machine the disk waits of the wall time vary
// from run to run, the processor time does not. "peak MB" is how far the
// resident memory rose above its size before the import, at its highest, and
// "sqlite MB" how much of that SQLite's heap took (its page cache, which a
// bulk run keeps small). Each import runs in a process of its own, so the
// figures of one run do not depend on the heap an earlier run left. The peak
// stays about the same as the file grows: the file is streamed, no note is
// kept once it is written, and the pages a run writes spill to the
// write-ahead log. A file of one note with a 30 MB body shows the peak
// against the body's size: the body is written again while it is read,
// without a document tree, so the peak stays a few times the body; the same
// for bodies of markup without text, of plain text and nested deep, in an
// ENEX file or as a page or text file of a folder. Pages of E and 4E empty
// elements that hold no text (style sheets, scripts, titles, some among
// comments; E defaults to 16000) show the page digest's time against their
// number: read once, four times the elements take about four times as
// long (the median of R runs). --pages-only runs these pages alone.
#include "zappsettings.h"
#include "zheaptuning.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znoteimporter.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zuid.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <sys/resource.h>
#include <dlfcn.h>
#include <unistd.h>
#include <zip.h>

namespace {

QTextStream out(stdout);

struct GeneratedNote {
    QString title;
    QByteArray body;    // the page as stored
    QByteArray picture;
    QString pictureMd5;
};

// Notes of 1-4 KB of text with one picture of 8-24 KB each.
QList<GeneratedNote> generateNotes(int count)
{
    QRandomGenerator rng(777);
    QList<GeneratedNote> notes;
    for (int i = 0; i < count; ++i) {
        GeneratedNote note;
        note.title = QStringLiteral("Imported note %1").arg(i);
        note.picture.resize(8192 + int(rng.bounded(16384)));
        for (int j = 0; j < note.picture.size(); j += 4) {
            const quint32 value = rng.generate();
            memcpy(note.picture.data() + j, &value, qMin(4, note.picture.size() - j));
        }
        note.pictureMd5 = QString::fromLatin1(QCryptographicHash::hash(note.picture, QCryptographicHash::Md5).toHex());
        QByteArray text;
        const int words = 150 + int(rng.bounded(500));
        for (int w = 0; w < words; ++w)
            text += (w % 12 == 11 ? "meeting&nbsp;notes " : "words of the note ");
        note.body = "<div>" + text + "<en-media hash=\"" + note.pictureMd5.toLatin1()
                    + "\" type=\"image/jpeg\" width=\"300\"/></div>";
        notes << note;
    }
    return notes;
}

QByteArray enexOf(const QList<GeneratedNote>& notes)
{
    QByteArray enex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE en-export SYSTEM \"http://xml.evernote.com/pub/evernote-export3.dtd\">\n"
                      "<en-export application=\"Evernote\" version=\"10\">\n";
    for (int i = 0; i < notes.size(); ++i) {
        const GeneratedNote& note = notes.at(i);
        enex += "<note><title>" + note.title.toUtf8() + "</title><content><![CDATA[\n"
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>"
                + note.body + "</en-note>]]></content>"
                "<tag>tag" + QByteArray::number(i % 50) + "</tag>"
                "<resource><data encoding=\"base64\">\n" + note.picture.toBase64() + "\n</data>"
                "<mime>image/jpeg</mime></resource></note>\n";
    }
    enex += "</en-export>\n";
    return enex;
}

bool makeStore(ZNoteStore& store, const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/index.zns");
    return store.initDb(file) && store.initDBSchema() && store.initDb(file) && store.loadDb();
}

void writeArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        zip_fileinfo info = {};
        zipOpenNewFileInZip64(zf, entry.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zf, entry.second.constData(), unsigned(entry.second.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
}

// The same rows in one transaction and the same archives, synced once.
double floorTime(const QList<GeneratedNote>& notes, const QString& folder)
{
    ZNoteStore store;
    makeStore(store, folder);
    const QString root = store.getStoreRootPath();
    const QString category = store.getRootCategory()->getUid();
    store.closeDb();

    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("enex-floor"));
        db.setDatabaseName(folder + QStringLiteral("/index.zns"));
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO note (uid, contenttype, content, title, categoryId, digest, style) "
                                      "VALUES (?, 1, '', ?, ?, '', '')"));
        for (const GeneratedNote& note : notes) {
            const QString uid = ZUid::create();
            writeArchive(root + QStringLiteral("/notes/") + uid + QStringLiteral(".znf"),
                         {{"index.htm", note.body}, {note.pictureMd5.toLatin1() + ".jpg", note.picture}});
            insert.addBindValue(uid);
            insert.addBindValue(note.title);
            insert.addBindValue(category);
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("enex-floor"));
    ::sync();
    return timer.nsecsElapsed() / 1e6;
}

// Processor time of this process so far, user and system, in ms.
double cpuMs()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// SQLite's own heap in MB (its page cache above all, bounded by the store's
// cache size): the current figure, or the highest since the last reset.
// SQLite is loaded by Qt's driver; its status call is looked up there.
double sqliteMb(bool resetPeak, bool peak = false)
{
    using Status = int (*)(int, long long*, long long*, int);
    static Status status = [] {
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<Status>(dlsym(library, "sqlite3_status64")) : nullptr;
    }();
    long long current = 0;
    long long highest = 0;
    if (!status || status(0 /* SQLITE_STATUS_MEMORY_USED */, &current, &highest, resetPeak ? 1 : 0) != 0)
        return 0;
    return (peak ? highest : current) / 1048576.0;
}

// Starts the resident peak over again at the current size (Linux).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double importTime(const QString& enexFile, const QString& folder, int expected, double* cpu, double* peakMb,
                  double* sqlitePeakMb)
{
    ZNoteStore store;
    makeStore(store, folder);
    resetPeak();
    const long residentBefore = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    const double sqliteBefore = sqliteMb(false);
    sqliteMb(true);
    ZNoteImporter importer;
    if (enexFile.endsWith(QLatin1String(".enex"))) {
        importer.importEverNoteFile(enexFile, store.getRootCategory());
    } else {
        QFileInfo file(enexFile);
        importer.importFile(file, store.getRootCategory(), 0);
    }
    *cpu = cpuMs() - cpuStart;
    const long peak = statusKb("VmHWM");
    *peakMb = residentBefore >= 0 && peak >= 0 ? (peak - residentBefore) / 1024.0 : -1;
    *sqlitePeakMb = qMax(0.0, sqliteMb(false, true) - sqliteBefore);
    ::sync();
    const double ms = timer.nsecsElapsed() / 1e6;
    const int imported = store.getRootCategory()->fetchNoteList().size();
    store.closeDb();
    if (imported != expected) {
        out << "  imported " << imported << " notes, expected " << expected << "\n";
        return -1;
    }
    return ms;
}

struct ImportFigures {
    double ms = -1;
    double cpu = 0;
    double peakMb = 0;
    double sqliteMb = 0;
};

// Runs one import in a process of its own: the heap a run frees stays with
// its process (the allocator keeps it), and in a shared process it would
// hide the growth of the runs after it.
ImportFigures importInChild(const QString& enexFile, const QString& folder, int expected, const QString& dir)
{
    ImportFigures figures;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--import-run"), enexFile, folder, QString::number(expected), QStringLiteral("--dir"), dir});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        out << "  the import process did not end normally\n";
        return figures;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 5 && fields.at(0) == "figures") {
            figures.ms = fields.at(1).toDouble();
            figures.cpu = fields.at(2).toDouble();
            figures.peakMb = fields.at(3).toDouble();
            figures.sqliteMb = fields.at(4).toDouble();
        } else if (!line.isEmpty()) {
            out << line << "\n";
        }
    }
    if (child.exitCode() != 0)
        figures.ms = -1;
    return figures;
}

// The time to import one note carrying `tags` new tags, in ms; -1 when the
// note did not arrive with all of them.
double manyTagsTime(const QString& dir, int tags)
{
    QByteArray enex = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export><note><title>Tagged</title>"
                      "<content><![CDATA[<en-note><p>tagged</p></en-note>]]></content>";
    for (int i = 0; i < tags; ++i)
        enex += "<tag>tag " + QByteArray::number(i) + "</tag>";
    enex += "</note></en-export>\n";
    const QString enexFile = dir + QStringLiteral("/tags%1.enex").arg(tags);
    QFile file(enexFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(enex) != enex.size() || !file.flush())
        return -1;
    file.close();
    const QString folder = dir + QStringLiteral("/tags%1").arg(tags);
    double ms = -1;
    {
        ZNoteStore store;
        makeStore(store, folder);
        QElapsedTimer timer;
        timer.start();
        ZNoteImporter importer;
        importer.importEverNoteFile(enexFile, store.getRootCategory());
        ms = timer.nsecsElapsed() / 1e6;
        const QList<ZNote*> notes = store.getRootCategory()->fetchNoteList();
        if (notes.size() != 1 || store.getNoteTagList(notes.first()).size() != tags)
            ms = -1;
        store.closeDb();
    }
    QDir(folder).removeRecursively();
    QFile::remove(enexFile);
    return ms;
}

// A page of about `bytes`: paragraphs of text with inline formatting, as a
// long page has them.
QByteArray paragraphsPage(int bytes)
{
    QByteArray body;
    body.reserve(bytes + 256);
    for (int i = 0; body.size() < bytes; ++i)
        body += "<div>Paragraph " + QByteArray::number(i) + ": words of the note with <b>bold</b> and <i>italic"
                "</i> parts, meeting&nbsp;notes and a <a href=\"http://example.com/\">link</a>.</div>";
    return body;
}

// `piece` repeated to about `bytes`.
QByteArray repeatedTo(const QByteArray& piece, int bytes)
{
    return piece.repeated(qMax(1, bytes / piece.size()));
}

// Lines of plain text, about `bytes`.
QByteArray textLines(int bytes)
{
    return repeatedTo("words of a note written without any markup, line after line\n", bytes);
}

// A page nested `depth` elements deep around a few words.
QByteArray nestedPage(int depth)
{
    return QByteArray("<div>").repeated(depth) + "deep words" + QByteArray("</div>").repeated(depth);
}

// An ENEX file of one note whose body is `body`.
QByteArray largeBodyEnex(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export><note><title>Large</title><content><![CDATA["
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<en-note>"
           + body + "</en-note>]]></content></note></en-export>\n";
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// Writes `bytes` to `file`; false when it cannot.
bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile writing(file);
    return writing.open(QIODevice::WriteOnly) && writing.write(bytes) == bytes.size() && writing.flush();
}

// Imports pages of `elements` and four times as many empty elements that
// hold no text, each page as a file of a folder, and prints the times.
bool hostilePages(const QString& dir, int elements, int runs)
{
    out << "\nImport of a page of many empty elements, then a paragraph\n";
    out << QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("element"), -32).arg(QStringLiteral("count"), 8)
               .arg(QStringLiteral("KB"), 8).arg(QStringLiteral("ours ms"), 11) << "\n";
    const QList<QByteArray> shapes{"<style></style>", "<script></script>", "<title></title>",
                                   "<script></script><!-- c -->", "<style><!-- c --></style>"};
    for (const QByteArray& shape : shapes) {
        double previous = 0;
        for (int count : {elements, elements * 4}) {
            const QString file = dir + QStringLiteral("/elements.html");
            const QByteArray page = shape.repeated(count) + "<p>The paragraph after them.</p>";
            if (!writeFile(file, page)) {
                out << "enex_bench: cannot write " << file << "\n";
                return false;
            }
            QVector<double> times;
            for (int r = 0; r < runs; ++r) {
                const ImportFigures run = importInChild(file, dir + QStringLiteral("/elements"), 1, dir);
                QDir(dir + QStringLiteral("/elements")).removeRecursively();
                if (run.ms < 0) {
                    out << "enex_bench: the page did not arrive; no figure\n";
                    QFile::remove(file);
                    return false;
                }
                times << run.ms;
            }
            QFile::remove(file);
            const double ms = median(times);
            out << QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(shape), -32).arg(count, 8)
                       .arg(page.size() / 1024, 8).arg(ms, 11, 'f', 1);
            if (previous > 0)
                out << QStringLiteral("   growth x%1").arg(ms / previous, 0, 'f', 2);
            out << "\n";
            out.flush();
            previous = ms;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // As in the application (see ZHeapTuning).
    ZHeapTuning::keepFreedHeap();
    // As in the application: the preview text of each page is read through
    // Qt's rich text, which asks the application's palette for the colour
    // of a link. Offscreen: nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::ErrorLevel);

    int small = 1000;
    int runs = 3;
    int elements = 16000;
    QString dirArg;
    const QStringList args = app.arguments();
    const bool pagesOnly = args.contains(QLatin1String("--pages-only"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--notes"))
            small = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--dir"))
            dirArg = args.at(++i);
        else if (args.at(i) == QLatin1String("--elements"))
            elements = qMax(1, args.at(++i).toInt());
    }
    if (!dirArg.isEmpty() && !QFileInfo(dirArg).isDir()) {
        out << "enex_bench: --dir " << dirArg << " is not a folder\n";
        return 1;
    }
    QTemporaryDir temp;
    const QString dir = dirArg.isEmpty() ? temp.path() : dirArg;
    ZAppSettings::setAppDirPath(dir);
    ZNoteSession::getInstance();

    // One import, run by the benchmark in a process of its own.
    if (args.size() >= 5 && args.at(1) == QLatin1String("--import-run")) {
        ImportFigures figures;
        figures.ms = importTime(args.at(2), args.at(3), args.at(4).toInt(), &figures.cpu, &figures.peakMb,
                                &figures.sqliteMb);
        out << "figures " << figures.ms << ' ' << figures.cpu << ' ' << figures.peakMb << ' ' << figures.sqliteMb
            << "\n";
        out.flush();
        return figures.ms < 0 ? 1 : 0;
    }

    if (pagesOnly)
        return hostilePages(dir, elements, runs) ? 0 : 1;

    out << "\nENEX import, each note with one picture\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(QStringLiteral("notes"), 8).arg(QStringLiteral("ours ms"), 11)
               .arg(QStringLiteral("floor ms"), 11).arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("ours cpu ms"), 12).arg(QStringLiteral("peak MB"), 9)
               .arg(QStringLiteral("sqlite MB"), 10) << "\n";
    double previous = 0;
    double previousCpu = 0;
    double previousPeak = 0;
    double previousOwn = 0;
    for (int size : {small, small * 10}) {
        const QList<GeneratedNote> notes = generateNotes(size);
        const QString enexFile = dir + QStringLiteral("/export%1.enex").arg(size);
        {
            QFile file(enexFile);
            const QByteArray enex = enexOf(notes);
            if (!file.open(QIODevice::WriteOnly) || file.write(enex) != enex.size() || !file.flush()) {
                out << "enex_bench: cannot write " << enexFile << "\n";
                return 1;
            }
        }
        QVector<double> ours, floors, cpus, peaks, sqlitePeaks;
        for (int r = 0; r < runs; ++r) {
            const ImportFigures run = importInChild(enexFile, dir + QStringLiteral("/ours%1").arg(size), size, dir);
            const double time = run.ms;
            const double cpu = run.cpu;
            const double peak = run.peakMb;
            const double sqlitePeak = run.sqliteMb;
            if (time < 0) {
                out << "enex_bench: the import failed; no figure\n";
                return 1;
            }
            ours << time;
            cpus << cpu;
            peaks << peak;
            sqlitePeaks << sqlitePeak;
            floors << floorTime(notes, dir + QStringLiteral("/floor%1").arg(size));
        }
        const double o = median(ours);
        const double f = median(floors);
        const double c = median(cpus);
        const double m = *std::max_element(peaks.constBegin(), peaks.constEnd());
        const double q = *std::max_element(sqlitePeaks.constBegin(), sqlitePeaks.constEnd());
        // The import's own memory: the resident peak less SQLite's heap.
        const double own = qMax(0.0, m - q);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(size, 8).arg(o, 11, 'f', 1).arg(f, 11, 'f', 1)
                   .arg(f > 0 ? o / f : 0.0, 7, 'f', 2).arg(c, 12, 'f', 1).arg(m, 9, 'f', 1).arg(q, 10, 'f', 1);
        if (previous > 0) {
            out << QStringLiteral("   growth x%1 (cpu x%2); peak memory x%3 (floor: at most x2), of which not "
                                  "SQLite's %4 -> %5 MB")
                       .arg(o / previous, 0, 'f', 2).arg(c / previousCpu, 0, 'f', 2)
                       .arg(previousPeak > 0 ? m / previousPeak : 0.0, 0, 'f', 2)
                       .arg(previousOwn, 0, 'f', 1).arg(own, 0, 'f', 1);
        }
        out << "\n";
        out.flush();
        previous = o;
        previousCpu = c;
        previousPeak = m;
        previousOwn = own;
        QDir(dir + QStringLiteral("/ours%1").arg(size)).removeRecursively();
        QDir(dir + QStringLiteral("/floor%1").arg(size)).removeRecursively();
    }

    // One large body: the peak stays within a few times its size (its text,
    // the page written from it and the note's archive), whatever the body
    // holds: markup without text, no markup at all, deep nesting; and the
    // same for a page or text file imported from a folder.
    out << "\nImport of one note with a large body\n";
    out << QStringLiteral("%1 %2 %3 %4 %5").arg(QStringLiteral("body"), -28).arg(QStringLiteral("MB"), 6)
               .arg(QStringLiteral("ours ms"), 11).arg(QStringLiteral("peak MB"), 9)
               .arg(QStringLiteral("peak/body"), 10) << "\n";
    const int large = 30 << 20;
    const QList<QPair<QString, QByteArray>> bodies{
        {QStringLiteral("paragraphs.enex"), largeBodyEnex(paragraphsPage(large))},
        {QStringLiteral("empty-elements.enex"), largeBodyEnex(repeatedTo("<b></b>", large))},
        {QStringLiteral("text.enex"), largeBodyEnex(textLines(large))},
        {QStringLiteral("empty-paragraphs.html"), repeatedTo("<p></p>", large)},
        {QStringLiteral("nested-100000.html"), nestedPage(100000)},
        {QStringLiteral("text.txt"), textLines(large)},
    };
    for (const auto& body : bodies) {
        const QString file = dir + QLatin1Char('/') + body.first;
        {
            QFile writing(file);
            if (!writing.open(QIODevice::WriteOnly) || writing.write(body.second) != body.second.size()
                || !writing.flush()) {
                out << "enex_bench: cannot write " << file << "\n";
                return 1;
            }
        }
        const ImportFigures run = importInChild(file, dir + QStringLiteral("/large"), 1, dir);
        if (run.ms < 0) {
            out << "enex_bench: the large note did not arrive; no figure\n";
            return 1;
        }
        const double megabytes = body.second.size() / 1048576.0;
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(body.first, -28).arg(megabytes, 6, 'f', 1)
                   .arg(run.ms, 11, 'f', 1).arg(run.peakMb, 9, 'f', 1).arg(run.peakMb / megabytes, 10, 'f', 1)
            << "\n";
        out.flush();
        QDir(dir + QStringLiteral("/large")).removeRecursively();
        QFile::remove(file);
    }

    // Each new tag is numbered after the others without looking through
    // the tag table again: ten times the tags take about ten times as long.
    out << "\nENEX import, one note with many new tags\n";
    out << QStringLiteral("%1 %2").arg(QStringLiteral("tags"), 8).arg(QStringLiteral("ours ms"), 11) << "\n";
    double previousTags = 0;
    for (int tags : {2000, 20000}) {
        const double ms = manyTagsTime(dir, tags);
        if (ms < 0) {
            out << "enex_bench: the tagged note did not arrive whole; no figure\n";
            return 1;
        }
        out << QStringLiteral("%1 %2").arg(tags, 8).arg(ms, 11, 'f', 1);
        if (previousTags > 0)
            out << QStringLiteral("   growth x%1").arg(ms / previousTags, 0, 'f', 2);
        out << "\n";
        out.flush();
        previousTags = ms;
    }
    return hostilePages(dir, elements, runs) ? 0 : 1;
}
