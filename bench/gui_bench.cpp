// Interface benchmark: how fast the main window becomes usable on a store
// and how fast it browses and opens notes, beside the store work alone.
//
//   gui_bench [--runs R] [--dir PATH]
//
// Generates (once, kept in PATH) two stores like the store benchmark's, of
// 1,000 and 10,000 notes, all notes in their first category. For each store
// it starts itself twice, offscreen:
//  - as the program: the main window with the store in Settings.ini, until
//    the category tree shows the store and the first grid is painted with the
//    store's big category; then selecting that category again until the grid
//    is painted, opening a note in a centre tab until its editor holds the
//    body, switching between two open notes, and the peak resident memory;
//  - as the floor: the same store work without a window (loading the store
//    and its categories, fetching the category's notes, reading a note's
//    body, reading two cached bodies), and its peak resident memory.
// Start-up is timed by the parent from starting the process to the child's
// "ready" line. Every other figure is the median of R runs (default 7).
#include "benchstore.h"
#include "tolvarnotedata.h"
#include "tolvareditorabs.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zdialogprovider.h"
#include "zheaptuning.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znotelistview.h"
#include "znotemaingui.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztabwidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTextStream out(stdout);

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

double ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

long peakRssKb()
{
    return peakResidentKb();
}

void emitFigure(const char* key, double value)
{
    out << key << ' ' << value << '\n';
    out.flush();
}

// The store's first own category: the one holding the notes.
ZNoteCategory* bigCategory(ZNoteStore* store)
{
    ZNoteCategory* root = store ? store->getRootCategory() : nullptr;
    if (!root)
        return nullptr;
    if (root->getChildNum() == 0)
        root->fetchSubCategorys();
    ZNoteCategory* best = nullptr;
    for (uint i = 0; i < root->getChildNum(); ++i) {
        ZNoteCategory* child = root->getChild(i);
        if (child && child->getFlag() == 0 && child->getName().startsWith(QLatin1String("Category 0 ")))
            return child;
        if (!best && child && child->getFlag() == 0)
            best = child;
    }
    return best;
}

// Waits, serving events, until done() holds or the limit passes.
bool waitFor(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// --- The floor: the store work alone ----------------------------------------

int runFloor(const QString& file, int runs)
{
    ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
    if (!store || !store->loadDb())
        return 1;
    ZNoteCategory* category = bigCategory(store);
    if (!category)
        return 1;
    QList<ZNote*> notes = category->fetchNoteList();
    out << "ready\n";
    out.flush();

    QVector<double> select, open, switching;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        notes = category->fetchNoteList();
        select << ms(timer);
    }
    for (int i = 0; i < runs && i + 2 < notes.size(); ++i) {
        ZNote* note = notes.at(notes.size() / 2 + i);
        QElapsedTimer timer;
        timer.start();
        note->getContent(true);
        open << ms(timer);
    }
    ZNote* a = notes.at(1);
    ZNote* b = notes.at(2);
    a->getContent(true);
    b->getContent(true);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        b->getContent(false);
        a->getContent(false);
        switching << ms(timer) / 2;
    }
    emitFigure("notes", notes.size());
    emitFigure("select", median(select));
    emitFigure("open", median(open));
    emitFigure("switch", median(switching));
    emitFigure("rss", peakRssKb() / 1024.0);
    return 0;
}

// --- The program --------------------------------------------------------------

QAbstractItemView* gridOf(ZNoteMainGui* gui)
{
    return gui->noteListView()->findChild<QAbstractItemView*>();
}

void paintGrid(ZNoteMainGui* gui)
{
    QCoreApplication::processEvents();
    if (QAbstractItemView* grid = gridOf(gui))
        grid->viewport()->repaint();
    else
        gui->noteListView()->repaint();
}

bool showsBody(ZNoteCellEditor* frame, const QString& marker)
{
    return frame && frame->getEditor() && frame->getEditor()->htmlString().contains(marker);
}

ZNoteCellEditor* currentFrame(ZNoteMainGui* gui)
{
    return qobject_cast<ZNoteCellEditor*>(gui->centerTabWidget()->currentWidget());
}

// The program runs unattended: every dialog it would open (the sign-in at
// start above all) is declined at once instead of waiting for a person.
class DecliningDialogs : public ZDialogProvider
{
public:
    QAction* execMenu(QMenu*, const QPoint&) override { return nullptr; }
    int execDialog(QDialog*) override { return QDialog::Rejected; }
    void showDialog(QDialog* dialog) override
    {
        if (dialog)
            dialog->reject();
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) override { return QString(); }
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString getExistingDirectory(QWidget*, const QString&, const QString&) override { return QString(); }
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString&, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        return QMessageBox::Cancel;
    }
};

int runProgram(const QString& file, int runs)
{
    static DecliningDialogs dialogs;
    ZDialogProvider::setInstance(&dialogs);

    QElapsedTimer sinceMain;
    sinceMain.start();

    QTemporaryDir appDir;
    ZAppSettings::setAppDirPath(appDir.path());
    TolvarNoteData::init();
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.firstTimeRun"), false);
        settings.beginWriteArray(QStringLiteral("NoteStores"), 1);
        settings.setArrayIndex(0);
        settings.setValue(QStringLiteral("storefile"), file);
        settings.endArray();
    }

    QMainWindow host;
    auto* central = new QWidget(&host);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    host.setCentralWidget(central);
    auto* gui = new ZNoteMainGui(&host, layout);
    gui->initDataView();
    host.resize(1280, 900);
    host.show();

    // Usable: the tree shows the store, its big category is selected and the
    // grid painted with it.
    ZNoteCategory* category = nullptr;
    const bool usable = waitFor([&] {
        const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
        if (stores.isEmpty())
            return false;
        category = bigCategory(stores.first());
        return category && gui->catalogView()->selectCatalog(category);
    });
    if (!usable)
        return 1;
    paintGrid(gui);
    out << "ready\n";
    out.flush();
    emitFigure("window", ms(sinceMain));

    QVector<double> select;
    for (int i = 0; i < runs; ++i) {
        gui->onToNoteListView();
        QElapsedTimer timer;
        timer.start();
        gui->catalogView()->selectCatalog(category);
        paintGrid(gui);
        select << ms(timer);
    }
    const QList<ZNote*> notes = category->fetchNoteList();
    emitFigure("notes", notes.size());
    emitFigure("select", median(select));

    // Each run opens a note not opened before and closes it again.
    QVector<double> open;
    for (int i = 0; i < runs && i + 2 < notes.size(); ++i) {
        ZNote* note = notes.at(notes.size() / 2 + i);
        const QString marker = QStringLiteral("Note ") + note->getName().section(QLatin1Char(' '), 1, 1);
        QElapsedTimer timer;
        timer.start();
        gui->openCenterTab(note, QString());
        if (!waitFor([&] { return showsBody(currentFrame(gui), marker); }))
            return 1;
        currentFrame(gui)->repaint();
        open << ms(timer);
        gui->closeCenterTab(note);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    emitFigure("open", median(open));

    ZNote* a = notes.at(1);
    ZNote* b = notes.at(2);
    gui->openCenterTab(a, QString());
    gui->openCenterTab(b, QString());
    waitFor([&] { return showsBody(currentFrame(gui), QStringLiteral("<h1>")); });
    QVector<double> switching;
    for (int i = 0; i < runs; ++i) {
        for (ZNote* to : {a, b}) {
            QElapsedTimer timer;
            timer.start();
            gui->switchCenterTab(to);
            QCoreApplication::processEvents();
            currentFrame(gui)->repaint();
            switching << ms(timer);
        }
    }
    emitFigure("switch", median(switching));
    emitFigure("rss", peakRssKb() / 1024.0);

    // Leave without tearing the window down: it is not measured.
    out.flush();
    _exit(0);
}

// --- The parent ---------------------------------------------------------------

struct Run {
    bool ok = false;
    double startup = 0;
    QMap<QString, double> figures;
};

Run runChild(const QString& mode, const QString& file, int runs)
{
    Run run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), mode, file, QStringLiteral("--runs"), QString::number(runs)});
    QByteArray buffer;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(50);
        buffer += child.readAllStandardOutput();
        int newline;
        while ((newline = buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(buffer.left(newline)).trimmed();
            buffer.remove(0, newline + 1);
            if (line == QLatin1String("ready")) {
                run.startup = ms(timer);
                continue;
            }
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() == 2)
                run.figures.insert(parts.at(0), parts.at(1).toDouble());
        }
        if (timer.elapsed() > 600000) {
            child.kill();
            break;
        }
    }
    child.waitForFinished();
    run.ok = child.exitCode() == 0 && run.startup > 0 && run.figures.contains(QStringLiteral("rss"));
    return run;
}

QString cell(double value, int precision = 1)
{
    return QString::number(value, 'f', precision);
}

void printRow(const QString& name, double gui1, double floor1, double gui10, double floor10, const QString& unit)
{
    // A floor below 10 us is no work to compare with.
    const auto ratio = [](double a, double b) { return b >= 0.01 ? cell(a / b) + QLatin1Char('x') : QStringLiteral("-"); };
    // A figure without a floor of its own shows none.
    const auto floorCell = [&](double value) { return value > 0 ? cell(value, 2) + unit : QStringLiteral("-"); };
    out << name.leftJustified(26) << (cell(gui1, 2) + unit).rightJustified(11) << floorCell(floor1).rightJustified(11)
        << ratio(gui1, floor1).rightJustified(9) << (cell(gui10, 2) + unit).rightJustified(11)
        << floorCell(floor10).rightJustified(11) << ratio(gui10, floor10).rightJustified(9)
        << (gui1 > 0 ? cell(gui10 / gui1, 2) + QLatin1Char('x') : QStringLiteral("-")).rightJustified(9) << '\n';
}

} // namespace

int main(int argc, char* argv[])
{
    // As the application does.
    ZHeapTuning::keepFreedHeap();

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int runs = 7;
    const int runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt >= 0 && runsAt + 1 < args.size())
        runs = qMax(1, args.at(runsAt + 1).toInt());

    const int childAt = args.indexOf(QStringLiteral("--child"));
    if (childAt >= 0 && childAt + 2 < args.size()) {
        ZLogging::gStaticLog.setLoggingLevel(ZLogging::WarnLevel);
        const QString mode = args.at(childAt + 1);
        const QString file = args.at(childAt + 2);
        if (mode == QLatin1String("floor")) {
            QCoreApplication app(argc, argv);
            return runFloor(file, runs);
        }
        QApplication app(argc, argv);
        return runProgram(file, runs);
    }

    QCoreApplication app(argc, argv);
    QString dir = QDir::tempPath() + QStringLiteral("/tolvarnote-gui-bench");
    const int dirAt = args.indexOf(QStringLiteral("--dir"));
    if (dirAt >= 0 && dirAt + 1 < args.size())
        dir = args.at(dirAt + 1);

    out << "Interface benchmark (offscreen, median of " << runs << " runs; stores in " << dir << ")\n";
    QMap<int, Run> program, floor;
    for (int notes : {1000, 10000}) {
        const QString folder = dir + QStringLiteral("/store%1").arg(notes);
        const QString file = folder + QStringLiteral("/index.zns");
        if (!QFile::exists(file)) {
            out << "  generating a store of " << notes << " notes ...\n";
            out.flush();
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            if (!generateStore(file, notes, out, 1)) {
                out << "store generation failed\n";
                return 1;
            }
        }
        floor[notes] = runChild(QStringLiteral("floor"), file, runs);
        program[notes] = runChild(QStringLiteral("program"), file, runs);
        if (!floor[notes].ok || !program[notes].ok) {
            out << "the " << notes << "-note run failed\n";
            return 1;
        }
    }

    const Run& p1 = program[1000];
    const Run& f1 = floor[1000];
    const Run& p10 = program[10000];
    const Run& f10 = floor[10000];
    out << "\n" << QStringLiteral("figure").leftJustified(26) << QStringLiteral("1,000").rightJustified(11)
        << QStringLiteral("floor").rightJustified(11) << QStringLiteral("ratio").rightJustified(9)
        << QStringLiteral("10,000").rightJustified(11) << QStringLiteral("floor").rightJustified(11)
        << QStringLiteral("ratio").rightJustified(9) << QStringLiteral("growth").rightJustified(9) << '\n';
    const auto f = [](const Run& r, const char* key) { return r.figures.value(QLatin1String(key)); };
    printRow(QStringLiteral("start-up to usable window"), p1.startup, f1.startup, p10.startup, f10.startup,
             QStringLiteral("ms"));
    printRow(QStringLiteral("  (from main)"), f(p1, "window"), 0, f(p10, "window"), 0, QStringLiteral("ms"));
    printRow(QStringLiteral("select category, painted"), f(p1, "select"), f(f1, "select"), f(p10, "select"),
             f(f10, "select"), QStringLiteral("ms"));
    printRow(QStringLiteral("open note in a tab"), f(p1, "open"), f(f1, "open"), f(p10, "open"), f(f10, "open"),
             QStringLiteral("ms"));
    printRow(QStringLiteral("switch two open notes"), f(p1, "switch"), f(f1, "switch"), f(p10, "switch"),
             f(f10, "switch"), QStringLiteral("ms"));
    printRow(QStringLiteral("peak resident memory"), f(p1, "rss"), f(f1, "rss"), f(p10, "rss"), f(f10, "rss"),
             QStringLiteral("MB"));
    out << "(categories of " << f(p1, "notes") << " and " << f(p10, "notes") << " notes; growth is the 10,000-note "
        << "figure over the 1,000-note one, 10.0x being linear)\n";

    const bool startupOk = p10.startup < 1500;
    const bool switchOk = f(p10, "switch") < 50;
    out << "target start-up < 1500 ms on 10,000 notes: " << (startupOk ? "met" : "MISSED") << '\n';
    out << "target note switch < 50 ms on 10,000 notes: " << (switchOk ? "met" : "MISSED") << '\n';
    return 0;
}
