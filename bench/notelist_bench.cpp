// Note list benchmark: search as you type and the object pool.
//
//   notelist_bench [--dir PATH]
//
// Makes (once, kept in PATH) a store of 10,000 notes, 1,000 categories and
// 1,000 tags, named after common words. Then, offscreen:
//  - search as you type: the search box's keyword query for every prefix of
//    a few words, as the box runs it once typing rests; the slowest and the
//    median query beside their floor of 50 ms;
//  - pooling: the store's 10,000 notes added to the object pool in one
//    list, the time it takes and the tiles made (the row makes tiles for
//    what can be scrolled to, not for every note).
#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesearchbox.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestoretransaction.h"
#include "znotetag.h"
#include "zobjectpool.h"
#include "zthinglistmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);

const char* const kWords[] = {"work",  "world", "word",   "wood",   "home",  "house", "holiday", "garden",
                              "green", "great", "plan",   "plant",  "travel", "trip", "tree",    "books",
                              "bread", "brown", "market", "meeting", "music", "money", "month",  "study"};
const int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

QString wordName(int i)
{
    return QString::fromLatin1(kWords[i % kWordCount]) + QLatin1Char(' ') + QString::number(i);
}

bool makeStore(const QString& file)
{
    QDir().mkpath(QFileInfo(file).path());
    ZNoteStore maker;
    if (!(maker.initDb(file) && maker.initDBSchema(QString()) && maker.initDb(file) && maker.loadDb()))
        return false;
    ZNoteStoreTransaction transaction(&maker);
    QList<ZNoteCategory*> categories;
    for (int i = 0; i < 1000; ++i) {
        auto* category = new ZNoteCategory;
        category->setStore(&maker);
        category->setName(wordName(i));
        if (!maker.insertCategory(category, maker.getRootCategory()))
            return false;
        categories << category;
    }
    for (int i = 0; i < 1000; ++i) {
        auto* tag = new ZNoteTag;
        tag->setStore(&maker);
        tag->setName(wordName(i + 7));
        if (!maker.insertTag(tag))
            return false;
    }
    for (int i = 0; i < 10000; ++i) {
        auto* note = new ZNote;
        note->setStore(&maker);
        note->setContentType(1);
        note->setName(wordName(i));
        ZNoteCategory* category = categories.at(i % categories.size());
        note->setCategoryId(category->getUid());
        if (!maker.insertNote(note, category, nullptr, true))
            return false;
    }
    return transaction.commit();
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString dir;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--dir"));
    QTemporaryDir temporary;
    dir = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : temporary.path();
    ZAppSettings::setAppDirPath(dir);
    TolvarNoteData::init();

    const QString file = dir + QStringLiteral("/notelist/index.zns");
    if (!QFileInfo::exists(file)) {
        out << "making the store (10,000 notes, 1,000 categories, 1,000 tags)...\n";
        out.flush();
        if (!makeStore(file)) {
            out << "store not made\n";
            return 1;
        }
    }
    ZNoteStore* store = ZNoteSession::getInstance()->loadStore(file);
    if (!store || !store->loadDb()) {
        out << "store not opened\n";
        return 1;
    }
    ZNoteSession::getInstance()->setCurrCategory(store->getRootCategory());

    // Search as you type: every prefix of a few words, as the box asks.
    ZNoteSearchBox box;
    box.setOptionMenu(nullptr);
    QVector<double> times;
    int rows = 0;
    for (const char* word : {"wo", "work", "world 12", "gr", "holiday 9", "zz", "m", "tree 1"}) {
        const QString text = QString::fromLatin1(word);
        for (int n = 1; n <= text.size(); ++n) {
            box.setText(text.left(n));
            QElapsedTimer timer;
            timer.start();
            box.onTextChanged();
            times << timer.nsecsElapsed() / 1e6;
            rows += box.thingModel()->rowCount();
        }
    }
    const double slowest = *std::max_element(times.begin(), times.end());
    out << "search as you type: " << times.size() << " queries, " << rows << " rows listed\n";
    out << "  median query      " << median(times) << " ms   (floor 50 ms)\n";
    out << "  slowest query     " << slowest << " ms   (floor 50 ms)" << (slowest < 50 ? "  ok" : "  SLOW") << '\n';

    // Pooling every note of the store in one list.
    QMainWindow host;
    ZObjectPool pool(&host);
    QList<ZNote*> notes;
    for (ZNoteCategory* category : store->fetchCategoryByType(0))
        notes += category->fetchNoteList();
    QElapsedTimer timer;
    timer.start();
    pool.add2PoolList(notes);
    const double pooled = timer.nsecsElapsed() / 1e6;
    out << "pooling " << notes.size() << " notes: " << pooled << " ms, " << pool.tilesMade()
        << " tiles made, " << pool.getPoolList().size() << " pooled\n";
    timer.restart();
    pool.add2PoolList(notes);
    out << "pooling them again (all present): " << timer.nsecsElapsed() / 1e6 << " ms\n";
    // One note more, one at a time, to a pool that holds the store already:
    // the cost of an add must not grow with what is pooled.
    ZObjectPool onePool(&host);
    onePool.add2PoolList(notes.mid(0, notes.size() - 10));
    timer.restart();
    for (ZNote* note : notes.mid(notes.size() - 10))
        onePool.add2PoolList(note);
    out << "adding one note to a pool of " << notes.size() - 10 << ": " << timer.nsecsElapsed() / 1e6 / 10
        << " ms\n";
    out.flush();
    ZNoteSession::getInstance()->setCurrCategory(nullptr);
    // Closed here, while the application lives: the store's lock file is
    // let go with it.
    ZNoteSession::getInstance()->closeStore(store);
    return slowest < 50 ? 0 : 1;
}
