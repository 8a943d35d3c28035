// Note export benchmark: one note whose archive holds many pictures, each
// shown by its page, exported as an HTML page (the page and its files
// beside it) and as a note folder, for 2,500, 5,000 and 10,000 pictures.
//
//   export_bench [--pictures N,N,...] [--runs R] [--dir PATH]
//
// Beside the wall time in milliseconds (the median of R runs), "cpu" is the
// processor time the export itself took (user and system): every file is
// written whole and synced to disk, and on a busy machine those waits vary
// from run to run while the processor time does not. "zip reads" is how
// many reads the zip library made from the archive for one export: the work
// of walking its directory and data. An export that reads the archive in
// one pass grows both about as the pictures do (x2 for twice the pictures);
// looking each entry up by name from the archive's start would grow them as
// their square (x4).
#include "archive.h"
#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "znote.h"
#include "znoteimporter.h"
#include "znotestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <sys/resource.h>

namespace {

QTextStream out(stdout);

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The note's archive: a page showing every picture and the pictures, of
// 1-3 KB each, written in one opening.
bool writeArchive(const QString& path, int pictures)
{
    QFile::remove(path);
    QRandomGenerator rng(2500);
    kavlo::Archive archive(path, kavlo::Archive::ZIP);
    QByteArray page = "<html><body><h1>Pictures</h1>";
    for (int i = 0; i < pictures; ++i) {
        const QString name = QStringLiteral("picture%1.png").arg(i);
        QByteArray data(1024 + int(rng.bounded(2048)), '\0');
        for (int j = 0; j < data.size(); ++j)
            data[j] = char(rng.bounded(256));
        if (!archive.add(name, data))
            return false;
        page += "<p>Picture " + QByteArray::number(i) + " <img src=\"" + name.toUtf8() + "\"></p>";
    }
    page += "</body></html>";
    return archive.add(QStringLiteral("index.htm"), page) && archive.close();
}

// Processor time of this process so far, user and system, in ms.
double cpuMs()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct Figures {
    double ms = -1;
    double cpu = 0;
    qint64 reads = 0;
};

// One export of note into a fresh folder below dir, as a page or as a note
// folder; removed again afterwards.
Figures exportOnce(ZNote* note, const QString& dir, bool page)
{
    const QString target = dir + QStringLiteral("/out");
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    ZNoteImporter importer;
    Figures figures;
    const qint64 before = kavlo::Archive::zipReads();
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    const int result = page ? importer.exportTolvarNote(note, target + QStringLiteral("/page.htm"))
                            : importer.exportNote(note, target, ZNoteImporter::ExportAll);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    figures.cpu = cpuMs() - cpuBefore;
    figures.reads = kavlo::Archive::zipReads() - before;
    if (result == 0)
        figures.ms = ms;
    QDir(target).removeRecursively();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QList<int> sizes{2500, 5000, 10000};
    int runs = 3;
    QString dirArg;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--pictures")) {
            sizes.clear();
            for (const QString& size : args.at(++i).split(QLatin1Char(',')))
                sizes << qMax(1, size.toInt());
        } else if (args.at(i) == QLatin1String("--runs")) {
            runs = qMax(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--dir")) {
            dirArg = args.at(++i);
        }
    }
    if (!dirArg.isEmpty() && !QFileInfo(dirArg).isDir()) {
        out << "export_bench: --dir " << dirArg << " is not a folder\n";
        return 1;
    }
    QTemporaryDir temp;
    const QString dir = dirArg.isEmpty() ? temp.path() : dirArg;
    ZAppSettings::setAppDirPath(dir);
    TolvarNoteData::init();

    const QString storeFile = dir + QStringLiteral("/Store/index.zns");
    QDir().mkpath(QFileInfo(storeFile).path());
    ZNoteStore store;
    if (!store.initDb(storeFile) || !store.initDBSchema() || !store.initDb(storeFile) || !store.loadDb()) {
        out << "export_bench: the store cannot be made\n";
        return 1;
    }
    auto* note = new ZNote;
    note->setStore(&store);
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setName(QStringLiteral("Pictures"));
    note->setContent(QStringLiteral("<p>x</p>"));
    if (!store.insertNote(note, store.getRootCategory())) {
        out << "export_bench: the note cannot be stored\n";
        return 1;
    }
    const QString archive = store.getStoreRootPath() + QStringLiteral("/notes/") + note->getUid()
                            + QStringLiteral(".znf");

    out << "\nNote export, one note with many pictures (median of " << runs << " runs)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(QStringLiteral("pictures"), 9)
               .arg(QStringLiteral("page ms"), 10).arg(QStringLiteral("cpu ms"), 9).arg(QStringLiteral("zip reads"), 10)
               .arg(QStringLiteral("folder ms"), 10).arg(QStringLiteral("cpu ms"), 9)
               .arg(QStringLiteral("zip reads"), 10)
        << "\n";
    double previousPage = 0;
    double previousCpu = 0;
    qint64 previousReads = 0;
    int status = 0;
    for (int size : qAsConst(sizes)) {
        if (!writeArchive(archive, size)) {
            out << "export_bench: the archive of " << size << " pictures cannot be written\n";
            return 1;
        }
        QVector<double> pages, pageCpus, folders, folderCpus;
        qint64 pageReads = 0;
        qint64 folderReads = 0;
        for (int r = 0; r < runs; ++r) {
            const Figures asPage = exportOnce(note, dir, true);
            const Figures asFolder = exportOnce(note, dir, false);
            if (asPage.ms < 0 || asFolder.ms < 0) {
                out << "export_bench: an export of " << size << " pictures failed; no figure\n";
                status = 1;
                break;
            }
            pages << asPage.ms;
            pageCpus << asPage.cpu;
            folders << asFolder.ms;
            folderCpus << asFolder.cpu;
            pageReads = asPage.reads;
            folderReads = asFolder.reads;
        }
        if (status)
            break;
        const double p = median(pages);
        const double c = median(pageCpus);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(size, 9).arg(p, 10, 'f', 1).arg(c, 9, 'f', 1)
                   .arg(pageReads, 10).arg(median(folders), 10, 'f', 1).arg(median(folderCpus), 9, 'f', 1)
                   .arg(folderReads, 10);
        if (previousPage > 0) {
            out << QStringLiteral("   page growth x%1 (cpu x%2, reads x%3)")
                       .arg(p / previousPage, 0, 'f', 2).arg(c / qMax(1.0, previousCpu), 0, 'f', 2)
                       .arg(double(pageReads) / double(qMax<qint64>(1, previousReads)), 0, 'f', 2);
        }
        out << "\n";
        out.flush();
        previousPage = p;
        previousCpu = c;
        previousReads = pageReads;
    }
    store.closeDb();
    return status;
}
