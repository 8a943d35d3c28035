/*
 * Builds a repeatable note store for benchmarks to measure on and reads the process's peak memory.
 * generateStore creates the store, commits categories and tags in one bulk run, then adds notes in
 * further runs, with bodyText supplying each body. One generator, passed by reference, drives body
 * sizes, words, categories and tags, so the order of draws decides the content.
 */
#include "benchstore.h"

#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotestorebulk.h"
#include "znotetag.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QScopedPointer>
#include <QStringList>

QString bodyText(QRandomGenerator& rng, int index)
{
    static const QStringList words = {
        QStringLiteral("note"), QStringLiteral("meeting"), QStringLiteral("project"),
        QStringLiteral("idea"), QStringLiteral("garden"), QStringLiteral("recipe"),
        QStringLiteral("travel"), QStringLiteral("budget"), QStringLiteral("reading"),
        QStringLiteral("笔记"), QStringLiteral("résumé"), QStringLiteral("deadline")};
    // The range is 2048 to 20479, counted in QString's UTF-16 units rather than bytes. The loop
    // below adds whole paragraphs, so a body ends somewhat past the target.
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

bool generateStore(const QString& file, int notes, QTextStream& out, int firstCategoryEvery)
{
    ZNoteStore store;
    if (!store.initDb(file) || !store.initDBSchema() || !store.initDb(file) || !store.loadDb())
        return false;

    // The fixed seed makes runs comparable; an added or removed draw changes everything generated
    // after it.
    QRandomGenerator rng(4242);
    QList<ZNoteCategory*> categories;
    ZNoteStoreBulk setup(&store);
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
    // Categories and tags are committed before the first run of notes begins.
    if (!setup.commit())
        return false;

    // Bulk runs of 1000 notes: one transaction and one file system sync each.
    QElapsedTimer progress;
    progress.start();
    QScopedPointer<ZNoteStoreBulk> bulk;
    for (int i = 0; i < notes; ++i) {
        if (i % 1000 == 0)
            bulk.reset(new ZNoteStoreBulk(&store));
        ZNote* note = new ZNote;
        note->setStore(&store);
        note->setName(QStringLiteral("Note %1 about things").arg(i));
        note->setContentType(ZNOTE_TYPE_ZNF);
        const QString body = bodyText(rng, i);
        note->setContent(body);
        // The plain text start the editors keep as the digest.
        QString text = body;
        // Tags are removed without leaving a space, so the heading runs into the first word: "Note
        // 12" followed by "idea" gives "Note 12idea".
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        note->setDigest(text.left(500));
        // With firstCategoryEvery at 10, notes 0, 10, 20 go to the first category; the others draw
        // an index from 1 to 999, which excludes it. The divisor must not be zero.
        ZNoteCategory* category = i % firstCategoryEvery == 0 ? categories.first()
                                              : categories.at(1 + int(rng.bounded(categories.size() - 1)));
        if (!store.importNote(note, category)) {
            out << "note insert failed at " << i << "\n";
            // Only a note whose import failed is deleted here.
            delete note;
            return false;
        }
        store.tagNote(note, tags.at(int(rng.bounded(tags.size()))));
        if (i % 3 == 0)
            store.tagNote(note, tags.at(int(rng.bounded(tags.size()))));
        // The second condition closes a short last run: 2500 notes commit after 999, 1999 and
        // 2499.
        if ((i % 1000 == 999 || i == notes - 1) && !bulk->commit()) {
            out << "bulk commit failed at " << i << "\n";
            return false;
        }
        if (i % 10000 == 9999) {
            out << "  generated " << (i + 1) << " notes (" << progress.elapsed() / 1000 << " s)\n";
            out.flush();
        }
    }
    store.closeDb();
    return true;
}


long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The prefix is six characters long; "VmHWM:   51200 kB" leaves "51200 kB" after trimming,
        // and the first field gives 51200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
