// Category tree benchmark: how long the category tree takes to restore the
// rows a user left expanded, against the size of the tree.
//
//   nav_bench [--runs R]
//
// Builds two stores of nested categories (groups of ten under groups of
// ten): 2,500 and 5,000 categories. In each, the first 1,000 and 2,000 rows
// in walking order (every parent before its children) are saved as
// expanded, and the category view restores them offscreen. The floor is the
// same rows expanded straight by their indexes, already known. Prints the
// median of R runs (default 5) beside its floor; restoring stays linear when
// doubling the tree and the list doubles the time, not quadruples it.
#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zitemroles.h"
#include "znotecatalogtreemodel.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztreeview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

QTextStream out(stdout);

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// A store with `count` categories, ten children to a parent, breadth first.
ZNoteStore* makeStore(const QString& file, int count)
{
    QDir().mkpath(QFileInfo(file).path());
    {
        ZNoteStore maker;
        if (!(maker.initDb(file) && maker.initDBSchema(QString()) && maker.initDb(file)))
            return nullptr;
        maker.closeDb();
    }
    ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
    if (!store || !store->loadDb())
        return nullptr;
    QList<ZNoteCategory*> parents {store->getRootCategory()};
    int made = 0;
    if (!store->beginBulk())
        return nullptr;
    for (int p = 0; made < count && p < parents.size(); ++p) {
        for (int c = 0; c < 10 && made < count; ++c, ++made) {
            auto* category = new ZNoteCategory;
            category->setStore(store);
            category->setName(QStringLiteral("Category %1").arg(made));
            if (!store->insertCategory(category, parents.at(p))) {
                if (!store->endBulk(false))
                    qWarning("nav_bench: the failed run was not rolled back");
                return nullptr;
            }
            parents << category;
        }
    }
    if (!store->endBulk(true))
        return nullptr;
    return store;
}

// The first `count` rows in walking order, loading each as it goes.
QModelIndexList walk(ZNoteCatalogTreeModel* model, int count)
{
    QModelIndexList rows;
    QModelIndexList queue {model->index(0, 0)};
    while (!queue.isEmpty() && rows.size() < count) {
        const QModelIndex index = queue.takeFirst();
        rows << index;
        for (int r = 0; r < model->rowCount(index); ++r)
            queue << model->index(r, 0, index);
    }
    return rows;
}

struct Figures
{
    double restore = 0;
    double floor = 0;
};

Figures measure(ZCatalogView& view, int saved, int runs)
{
    Figures f;
    QVector<double> restores, floors;
    for (int run = 0; run < runs; ++run) {
        view.treeModel()->reload();
        const QModelIndexList rows = walk(view.treeModel(), saved);
        QStringList ids;
        for (const QModelIndex& index : rows)
            ids << index.data(ZUidRole).toString();
        {
            QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("CatalogTreeView/ExpandedItems"), ids);
        }
        view.treeView()->collapseAll();
        QElapsedTimer timer;
        timer.start();
        view.loadTreeViewExpandState();
        restores << timer.nsecsElapsed() / 1e6;

        view.treeView()->collapseAll();
        timer.restart();
        view.treeView()->setUpdatesEnabled(false);
        for (const QModelIndex& index : rows)
            view.treeView()->expand(index);
        view.treeView()->setUpdatesEnabled(true);
        floors << timer.nsecsElapsed() / 1e6;
    }
    f.restore = median(restores);
    f.floor = median(floors);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at > 0 && at + 1 < args.size())
        runs = qMax(1, args.at(at + 1).toInt());

    QTemporaryDir dir;
    ZAppSettings::setAppDirPath(dir.path());
    TolvarNoteData::init();

    out << "category tree: restoring expanded rows (median of " << runs << " runs)\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("categories"), 10)
               .arg(QStringLiteral("saved ids"), 10)
               .arg(QStringLiteral("restore ms"), 11)
               .arg(QStringLiteral("floor ms"), 9);
    QVector<double> times;
    for (int size : {2500, 5000}) {
        ZNoteStore* store = makeStore(dir.filePath(QStringLiteral("s%1/index.zns").arg(size)), size);
        if (!store) {
            out << "could not build the store\n";
            return 1;
        }
        ZNoteSession::getInstance()->setDefaultStore(store);
        ZCatalogView view;
        view.resize(300, 600);
        const int saved = size * 2 / 5;
        const Figures f = measure(view, saved, runs);
        times << f.restore;
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(size, 10)
                   .arg(saved, 10)
                   .arg(f.restore, 11, 'f', 2)
                   .arg(f.floor, 9, 'f', 2);
        out.flush();
        ZNoteSession::getInstance()->closeStore(store);
    }
    out << QStringLiteral("doubling tree and list: x%1 (linear: about 2, quadratic: about 4)\n")
               .arg(times.at(0) > 0 ? times.at(1) / times.at(0) : 0.0, 0, 'f', 2);
    return 0;
}
