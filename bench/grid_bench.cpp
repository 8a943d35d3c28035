// Note grid benchmark: how long the grid takes to repaint while a user
// scrolls through a large list of notes.
//
//   grid_bench [--notes N] [--columns C]
//
// Builds N notes (default 10000) in memory with a few different preview
// styles, shows them in the grid's table view with its cell delegate over C
// columns (default 3), then scrolls from top to bottom one page step at a
// time and back, repainting the viewport at every step. Prints the time per
// repaint (mean, 95th percentile, worst) for the first pass (cells never seen)
// and the second, for small scrolls over cells just painted, and in
// thumbnail mode without thumbnail files (the text look as fallback).
#include "tolvartableview.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "znotetablemodel.h"
#include "zuid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextStream>
#include <algorithm>

namespace {

struct Figures
{
    double mean = 0;
    double p95 = 0;
    double worst = 0;
    int frames = 0;
};

Figures scrollPass(TolvarTableView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    QVector<double> times;
    for (int value = bar->minimum(); value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        QElapsedTimer timer;
        timer.start();
        view.viewport()->repaint();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    Figures f;
    if (times.isEmpty())
        return f;
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    f.frames = times.size();
    f.mean = sum / times.size();
    f.p95 = times.at(qMin(times.size() - 1, int(times.size() * 0.95)));
    f.worst = times.last();
    return f;
}

void print(const QString& what, const Figures& f)
{
    QTextStream(stdout) << QStringLiteral("%1: %2 repaints, mean %3 ms, p95 %4 ms, worst %5 ms\n")
                               .arg(what, -34)
                               .arg(f.frames)
                               .arg(f.mean, 0, 'f', 2)
                               .arg(f.p95, 0, 'f', 2)
                               .arg(f.worst, 0, 'f', 2);
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 10000;
    int columns = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--notes"))
            count = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--columns"))
            columns = qMax(1, args.at(i + 1).toInt());
    }

    const QStringList styles{QStringLiteral("background-color :#fff2b3"), QStringLiteral("background-color :#d9f0ff"),
                             QStringLiteral("background-color :#e3f7d4"), QString()};
    QList<ZNote*> notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i) {
        ZNote* note = new ZNote;
        note->setUid(ZUid::create());
        note->setName(QStringLiteral("Note %1").arg(i + 1));
        note->setDigest(QStringLiteral("Shopping list for the weekend: milk, bread, coffee and a few apples; "
                                       "call the plumber about the kitchen tap. Item %1.").arg(i));
        note->setStyle(QStringLiteral("znote_preview_style"), styles.at(i % styles.size()));
        notes.append(note);
    }

    TolvarTableView view;
    ZNoteTableModel model;
    ZNoteCellDelegate* delegate = new ZNoteCellDelegate(&view);
    view.setItemDelegate(delegate);
    model.setColumnNum(uint(columns));
    model.setNoteList(notes, false);
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(int(delegate->cellNormalHeight()));
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view.resize(1000, 800);
    view.show();
    app.processEvents();
    view.setCurrentIndex(model.index(0, 0));

    QTextStream(stdout) << count << " notes, " << columns << " columns, " << model.rowCount() << " rows\n";
    print(QStringLiteral("text cells, first pass"), scrollPass(view));
    print(QStringLiteral("text cells, second pass"), scrollPass(view));
    {
        // Small back-and-forth scrolls over cells just painted.
        QScrollBar* bar = view.verticalScrollBar();
        QVector<double> times;
        for (int i = 0; i < 200; ++i) {
            bar->setValue(bar->maximum() / 2 + (i % 2) * bar->singleStep() * 3);
            QElapsedTimer timer;
            timer.start();
            view.viewport()->repaint();
            times.append(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        Figures f;
        f.frames = times.size();
        for (double t : times)
            f.mean += t / times.size();
        f.p95 = times.at(int(times.size() * 0.95));
        f.worst = times.last();
        print(QStringLiteral("text cells, small scrolls"), f);
    }
    delegate->thumbnailMode = 1; // no thumbnail files: falls back to the text look
    print(QStringLiteral("thumbnail mode (no files), pass"), scrollPass(view));
    qDeleteAll(notes);
    return 0;
}
