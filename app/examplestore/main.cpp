// Builds the example store that a first start opens, through the store API,
// and packs it as the archive the main window unpacks:
//
//     tolvarnote_examplestore <output zip>
//
// Every picture is drawn here; nothing is copied from elsewhere.
#include "archive.h"
#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotestoretransaction.h"
#include "znotetag.h"
#include "zuid.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// The buffer writes straight into `bytes`, so the whole PNG file is built in memory and can go
// into a note archive without a temporary file.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage canvas(int w, int h)
{
    // A new QImage holds uninitialised memory, so the fill in the next step is needed before
    // anything is painted. Where a drawing leaves gaps, as around the notebook, the picture stays
    // transparent.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A mountain lake at sunset.
QImage drawLandscape()
{
    QImage image = canvas(480, 270);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Gradient points are in image coordinates, not relative to the filled rectangle, so the span
    // 0 to 170 has to match the height of the sky below.
    QLinearGradient sky(0, 0, 0, 170);
    sky.setColorAt(0, QColor("#2b4c7e"));
    sky.setColorAt(0.6, QColor("#f2a65a"));
    sky.setColorAt(1, QColor("#f7d488"));
    p.fillRect(QRect(0, 0, 480, 170), sky);
    QRadialGradient sun(330, 150, 46);
    sun.setColorAt(0, QColor("#fff4c2"));
    // The outer stop has zero alpha, so the sun fades into the sky instead of ending in a visible
    // rim.
    sun.setColorAt(1, QColor(255, 220, 120, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(330, 150), 46, 46);

    // Each ridge starts and ends at the bottom corners, so its fill reaches the lower edge of the
    // picture. That also covers the strip between the sky, which ends at y 170, and the lake,
    // which starts at 195.
    const auto ridge = [&p](const QVector<QPointF>& points, const QColor& color) {
        QPainterPath path(QPointF(0, 270));
        for (const QPointF& point : points)
            path.lineTo(point);
        path.lineTo(480, 270);
        path.closeSubpath();
        p.fillPath(path, color);
    };
    // The scene is painted from back to front: far ridge, snow, near ridge, lake, trees. Moving a
    // step changes what hides what.
    ridge({{0, 150}, {70, 80}, {130, 130}, {200, 60}, {290, 140}, {360, 95}, {480, 150}}, QColor("#5b6d8c"));
    // Snow caps.
    p.setBrush(QColor("#f4f6fb"));
    // The first point of each cap repeats a peak of the far ridge, (70, 80) here and (200, 60)
    // next, so a moved peak needs its cap moved too.
    p.drawPolygon(QPolygonF({{70, 80}, {58, 95}, {74, 92}, {84, 98}}));
    p.drawPolygon(QPolygonF({{200, 60}, {183, 82}, {202, 76}, {218, 84}}));
    ridge({{0, 190}, {90, 140}, {170, 175}, {260, 130}, {350, 170}, {420, 150}, {480, 175}}, QColor("#34495e"));
    QLinearGradient lake(0, 190, 0, 270);
    lake.setColorAt(0, QColor("#3d6e8f"));
    lake.setColorAt(1, QColor("#1d3850"));
    p.fillRect(QRect(0, 195, 480, 75), lake);
    p.setPen(QPen(QColor(255, 230, 170, 160), 2));
    // The glints narrow with depth around x 330, the sun's centre: the first runs from 300 to 360
    // at y 205, the last from 320 to 340 at y 255.
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(300 + i * 4, 205 + i * 10), QPointF(360 - i * 4, 205 + i * 10));
    // Pines along the shore.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#1f3a2c"));
    for (int x = 12; x < 200; x += 26) {
        // The remainder varies the heights without random numbers, so every run draws the same
        // trees: x 12 gives 40 + 84 % 25 = 49, x 38 gives 40 + 266 % 25 = 56. Heights stay between
        // 40 and 64.
        const int h = 40 + (x * 7) % 25;
        p.drawPolygon(QPolygonF({{qreal(x), 198.0 - h}, {x - 11.0, 198}, {x + 11.0, 198}}));
    }
    return image;
}

// A lattice-topped pie on a checked cloth.
QImage drawPie()
{
    QImage image = canvas(360, 260);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor("#fbf3e4"));
    p.setPen(Qt::NoPen);
    for (int y = 0; y < 260; y += 40) {
        // Odd rows start one square further right: row 0 fills x 0, 80, 160 and so on, row 1 fills
        // 40, 120, 200. The last row starts at y 240 and is cut off by the image edge.
        for (int x = (y / 40) % 2 * 40; x < 360; x += 80)
            p.fillRect(QRect(x, y, 40, 40), QColor(214, 69, 65, 60));
    }
    p.setBrush(QColor("#e9e4dc"));
    p.drawEllipse(QPointF(180, 135), 135, 100);
    p.setBrush(QColor("#c98a3d"));
    p.drawEllipse(QPointF(180, 130), 110, 80);
    p.setBrush(QColor("#9b3b2a"));
    p.drawEllipse(QPointF(180, 130), 92, 65);
    p.setPen(QPen(QColor("#e2ad5f"), 11, Qt::SolidLine, Qt::RoundCap));
    // The clip is the bounding box of the filling's ellipse, centre (180, 130) with radii 92 and
    // 65, so the strips, which run from y 60 to 200, end at the edge of the filling.
    p.setClipRegion(QRegion(QRect(88, 65, 184, 130), QRegion::Ellipse));
    // Nine strips lean each way, 24 apart. Each moves 140 across while it goes 140 down, so the
    // two sets cross at right angles; for i = 0 they run between x 110 and 250.
    for (int i = -4; i <= 4; ++i) {
        p.drawLine(QPointF(180 + i * 24 - 70, 60), QPointF(180 + i * 24 + 70, 200));
        p.drawLine(QPointF(180 + i * 24 + 70, 60), QPointF(180 + i * 24 - 70, 200));
    }
    // The rim has radii 98 and 70 and so lies outside the clip; with clipping still on it would
    // not appear.
    p.setClipping(false);
    p.setPen(QPen(QColor("#b87830"), 6));
    // Without this the ellipse would be filled with the brush of the filling and hide the lattice.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(180, 130), 98, 70);
    return image;
}

// Boxes and arrows of a small plan.
QImage drawDiagram()
{
    QImage image = canvas(440, 240);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), QColor("#f7f9fc"));
    p.setPen(QPen(QColor("#dde3ec"), 1));
    for (int x = 0; x < 440; x += 20)
        p.drawLine(x, 0, x, 240);
    for (int y = 0; y < 240; y += 20)
        p.drawLine(0, y, 440, y);

    const QList<QPair<QRectF, QColor>> boxes = {
        {QRectF(20, 90, 100, 60), QColor("#4a90d9")},
        {QRectF(170, 30, 100, 60), QColor("#50b27a")},
        {QRectF(170, 150, 100, 60), QColor("#e6a23c")},
        {QRectF(320, 90, 100, 60), QColor("#9b59b6")},
    };
    p.setPen(QPen(QColor("#55606e"), 3));
    // The head is two strokes of 12 pixels going back from the tip, 0.45 radians to either side of
    // the shaft. For a shaft pointing right the angle is 0 and the strokes end about 10.8 pixels
    // left of the tip and 5.2 below and above it. atan2 also copes with a vertical shaft.
    const auto arrow = [&p](QPointF a, QPointF b) {
        p.drawLine(a, b);
        const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
        const QPointF l(b.x() - 12 * std::cos(angle - 0.45), b.y() - 12 * std::sin(angle - 0.45));
        const QPointF r(b.x() - 12 * std::cos(angle + 0.45), b.y() - 12 * std::sin(angle + 0.45));
        p.drawLine(b, l);
        p.drawLine(b, r);
    };
    // The end points are written out by hand from the box rectangles: each arrow starts on a box's
    // right edge and stops 2 pixels short of the next box, such as 168 against 170. Moving a box
    // means changing its arrows.
    arrow({120, 110}, {168, 65});
    arrow({120, 130}, {168, 175});
    arrow({270, 60}, {318, 108});
    arrow({270, 180}, {318, 132});
    for (const auto& box : boxes) {
        p.setPen(Qt::NoPen);
        p.setBrush(box.second);
        p.drawRoundedRect(box.first, 10, 10);
        p.setBrush(QColor(255, 255, 255, 190));
        // Two pale bars take the place of lettering, because text would need fonts and the program
        // runs without a GUI application object. In a box of 100 by 60 they are 72 and 46 wide and
        // 10 high.
        p.drawRoundedRect(box.first.adjusted(14, 16, -14, -34), 3, 3);
        p.drawRoundedRect(box.first.adjusted(14, 32, -40, -18), 3, 3);
    }
    return image;
}

// An open notebook with a pen, for the welcome note.
QImage drawNotebook()
{
    QImage image = canvas(300, 200);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shadow is the cover's rectangle moved by 8 and 10, and must be painted before the cover.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(QRectF(28, 34, 252, 156), 10, 10);
    p.setBrush(QColor("#3a6ea5"));
    p.drawRoundedRect(QRectF(20, 24, 252, 156), 10, 10);
    p.setBrush(QColor("#fffdf6"));
    p.drawRect(QRectF(32, 34, 112, 136));
    p.drawRect(QRectF(148, 34, 112, 136));
    p.setPen(QPen(QColor("#b7cbe0"), 1.5));
    for (int y = 54; y < 165; y += 14) {
        p.drawLine(QPointF(42, y), QPointF(136, y));
        p.drawLine(QPointF(156, y), QPointF(250, y));
    }
    p.setPen(QPen(QColor("#2c3e50"), 2));
    // The written lines sit 3 pixels above the first four rulings, at y 51, 65, 79 and 93, and
    // each is 12 shorter than the one before.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(44, 51 + i * 14), QPointF(120 - i * 12, 51 + i * 14));
    p.setPen(QPen(QColor("#8a9bb0"), 3));
    p.drawLine(QPointF(146, 34), QPointF(146, 170));
    // The pen.
    p.translate(210, 120);
    p.rotate(-35);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#e0b43a"));
    p.drawRoundedRect(QRectF(-8, -70, 16, 100), 4, 4);
    p.setBrush(QColor("#f3d9a0"));
    p.drawPolygon(QPolygonF({{-8, 30}, {8, 30}, {0, 48}}));
    p.setBrush(QColor("#333333"));
    p.drawPolygon(QPolygonF({{-3, 41}, {3, 41}, {0, 48}}));
    return image;
}

// The body is inserted as it stands, without escaping, so callers pass finished HTML. The charset
// named here has to agree with the toUtf8() call in richNote().
QString page(const QString& body)
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + body
           + QStringLiteral("</body></html>");
}

// Creates categories, tags and notes in a store that is already open and loaded. Errors are not
// thrown: each method reports its failure through fail(), which makes ok() false for good, and the
// caller looks at ok() at points of its choosing.
class ExampleBuilder
{
public:
    explicit ExampleBuilder(ZNoteStore* store) : m_store(store) {}

    ZNoteCategory* category(const QString& name, ZNoteCategory* parent = nullptr)
    {
        // No parent means a place directly below the root. The parent's uid is copied into the new
        // category, so a parent has to be inserted before its children.
        if (!parent)
            parent = m_store->getRootCategory();
        auto* category = new ZNoteCategory;
        category->setStore(m_store);
        category->setName(name);
        category->setDesc(name);
        category->setFlag(0);
        category->setParentUid(parent->getUid());
        if (!m_store->insertCategory(category, parent)) {
            fail("category " + name);
            return nullptr;
        }
        return category;
    }

    // The tag is returned even when the insertion failed, so ok() is the test for success here,
    // not the pointer; category() differs and returns null.
    ZNoteTag* tag(const QString& name)
    {
        auto* tag = new ZNoteTag;
        tag->setStore(m_store);
        tag->setName(name);
        if (!m_store->insertTag(tag))
            fail("tag " + name);
        return tag;
    }

    // A rich note: its page and pictures in the note archive.
    ZNote* richNote(ZNoteCategory* category, const QString& title, const QString& digest, const QString& body,
                    const QMap<QString, QImage>& pictures = {})
    {
        // The map sorts by name, so the archive gets its entries in a fixed order whatever order
        // the pictures were passed in. A picture's key is its entry name and must equal the `src`
        // used in the page.
        QMap<QString, QByteArray> entries;
        entries.insert(QStringLiteral("index.htm"), page(body).toUtf8());
        for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it)
            entries.insert(it.key(), png(it.value()));

        QByteArray image;
        {
            QBuffer buffer(&image);
            kavlo::Archive archive(&buffer, kavlo::Archive::ZIP);
            for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
                if (!archive.add(it.key(), it.value()))
                    fail("archive entry " + it.key());
            }
            if (!archive.close())
                fail("archive of " + title);
        }

        // The note gets its uid in newNote(), which is why its archive path can be asked for below
        // before the note has been imported.
        ZNote* note = newNote(category, title, digest, ZNOTE_TYPE_ZNF);
        // The row carries the archive's digest, as after a save.
        note->setMd5sum(QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex()));
        ZNoteStoreTransaction transaction(m_store);
        // The steps run in this order and stop at the first failure: archive, note row, save,
        // commit. A failed step therefore skips the commit, and the transaction object goes out of
        // scope uncommitted.
        if (!transaction.isActive() || !m_store->putArchive(m_store->noteArchivePath(note->getUid()), image)
            || !m_store->importNote(note, category, nullptr, true) || !note->saveNote(false)
            || !transaction.commit())
            fail("note " + title);
        return note;
    }

    // A plain text note: its text in the note's row.
    ZNote* textNote(ZNoteCategory* category, const QString& title, const QString& text)
    {
        // The digest is simply the first 120 characters; shorter texts are taken whole. For the
        // packing list it runs through the items and breaks off inside the closing sentence.
        ZNote* note = newNote(category, title, text.left(120), ZNOTE_TYPE_TEXT);
        note->setContent(text);
        if (!m_store->importNote(note, category, nullptr, true))
            fail("note " + title);
        return note;
    }

    // Both objects must already be in the store, so call this after the note and the tag have been
    // created.
    void tagNote(ZNote* note, ZNoteTag* tag)
    {
        if (!m_store->tagNote(note, tag))
            fail("tagging " + note->getName());
    }

    bool ok() const { return m_ok; }

private:
    // Fills a note in memory only; nothing reaches the store until the caller imports it. The
    // category must not be null, since its uid is read here.
    ZNote* newNote(ZNoteCategory* category, const QString& title, const QString& digest, uint type)
    {
        auto* note = new ZNote;
        note->setStore(m_store);
        note->setContentType(type);
        note->setUid(ZUid::create());
        note->setName(title);
        note->setDigest(digest);
        note->setCategoryId(category->getUid());
        return note;
    }

    // Only records the failure and lets the caller go on, so one run can report several problems
    // on standard error. Nothing sets `m_ok` back to true.
    void fail(const QString& what)
    {
        std::fprintf(stderr, "example store: %s failed\n", qPrintable(what));
        m_ok = false;
    }

    // Borrowed from the caller, and must outlive the builder.
    ZNoteStore* m_store;
    bool m_ok = true;
};

// Tags and categories come first because the notes need their pointers. The store must be loaded,
// as top-level categories hang from its root.
bool fillStore(ZNoteStore* store)
{
    ExampleBuilder b(store);
    if (!store->setSetting(QStringLiteral("root_name"), QStringLiteral("Example Notes")))
        return false;

    ZNoteTag* welcome = b.tag(QStringLiteral("Welcome"));
    ZNoteTag* food = b.tag(QStringLiteral("Food"));
    ZNoteTag* travel = b.tag(QStringLiteral("Travel"));
    ZNoteTag* todo = b.tag(QStringLiteral("To do"));
    ZNoteTag* pictures = b.tag(QStringLiteral("Pictures"));

    // Created in reverse: the newest note and category come first in lists.
    ZNoteCategory* ideas = b.category(QStringLiteral("Ideas"));
    ZNoteCategory* travelCategory = b.category(QStringLiteral("Travel"));
    ZNoteCategory* recipes = b.category(QStringLiteral("Recipes"));
    // Should "Recipes" have failed, `recipes` is null and this one would go below the root; the
    // check of ok() that follows ends the run in that case.
    ZNoteCategory* baking = b.category(QStringLiteral("Baking"), recipes);
    ZNoteCategory* start = b.category(QStringLiteral("Getting Started"));
    // This check cannot wait until the end: a failed category is a null pointer, and creating a
    // note in it would dereference that.
    if (!b.ok())
        return false;

    ZNote* plan = b.richNote(
        ideas, QStringLiteral("Garden project plan"), QStringLiteral("Four steps from idea to harvest."),
        QStringLiteral("<h2>Garden project plan</h2>"
                       "<p>Sketch the idea, then split it in two tracks that meet again at the end.</p>"
                       "<p><img src=\"plan.png\" alt=\"plan\"></p>"
                       "<ol><li>Measure the beds</li><li>Order seeds</li><li>Build the frames</li>"
                       "<li>Plant and water</li></ol>"),
        {{QStringLiteral("plan.png"), drawDiagram()}});
    // No check is needed between creating and tagging, because richNote() returns a note even
    // after a failure and the final ok() reports it.
    b.tagNote(plan, todo);
    b.tagNote(plan, pictures);

    ZNote* packing = b.textNote(travelCategory, QStringLiteral("Packing list"),
                                QStringLiteral("Packing list\n\n- Passport and tickets\n- Rain jacket\n"
                                               "- Walking shoes\n- Charger and adapter\n- Camera\n\n"
                                               "This is a plain text note: it opens in the text editor."));
    b.tagNote(packing, travel);
    b.tagNote(packing, todo);

    ZNote* trip = b.richNote(
        travelCategory, QStringLiteral("Mountain lake weekend"),
        QStringLiteral("Two days by the lake, the ridge walk and the evening light."),
        QStringLiteral("<h2>Mountain lake weekend</h2>"
                       "<p><img src=\"lake.png\" alt=\"lake\"></p>"
                       "<p><b>Saturday:</b> the ridge walk, 14 km, four hours up and back.</p>"
                       "<p><b>Sunday:</b> canoe on the lake, picnic on the east shore.</p>"
                       "<table border=\"1\" cellpadding=\"4\" style=\"border-collapse:collapse\">"
                       "<tr><th>Day</th><th>Distance</th><th>Weather</th></tr>"
                       "<tr><td>Saturday</td><td>14 km</td><td>Sunny</td></tr>"
                       "<tr><td>Sunday</td><td>6 km</td><td>Clouds</td></tr></table>"),
        {{QStringLiteral("lake.png"), drawLandscape()}});
    b.tagNote(trip, travel);
    b.tagNote(trip, pictures);

    // Without pictures the note's archive holds index.htm alone.
    b.richNote(recipes, QStringLiteral("Tomato soup"), QStringLiteral("Quick soup for a cold evening."),
               QStringLiteral("<h2>Tomato soup</h2><ul><li>1 kg ripe tomatoes</li><li>1 onion, 2 cloves of "
                              "garlic</li><li>500 ml vegetable stock</li><li>Basil, salt, pepper</li></ul>"
                              "<p>Soften the onion and garlic, add tomatoes and stock, simmer 20 minutes, "
                              "blend and season.</p>"));

    ZNote* pie = b.richNote(
        baking, QStringLiteral("Apple pie"), QStringLiteral("Grandmother's apple pie with a lattice top."),
        QStringLiteral("<h2>Apple pie</h2><p><img src=\"pie.png\" alt=\"pie\"></p>"
                       "<h3>Ingredients</h3><ul><li>300 g flour, 200 g butter, 1 egg</li>"
                       "<li>6 apples, 80 g sugar, cinnamon</li></ul>"
                       "<h3>Method</h3><p>Rest the dough for an hour. Line the dish, fill with sliced "
                       "apples, weave the lattice and bake 45 minutes at 190 &deg;C.</p>"),
        {{QStringLiteral("pie.png"), drawPie()}});
    b.tagNote(pie, food);
    b.tagNote(pie, pictures);

    b.richNote(start, QStringLiteral("Categories, tags and dates"),
               QStringLiteral("Three ways to find a note again."),
               QStringLiteral("<h2>Categories, tags and dates</h2>"
                              "<p><b>Categories</b> form a tree: a note lives in one category.</p>"
                              "<p><b>Tags</b> cut across the tree: a note can carry any number of them. "
                              "Try the tag <i>Pictures</i> in the Tag panel.</p>"
                              "<p><b>Dates</b> list notes by the day they were written.</p>"));

    ZNote* hello = b.richNote(
        start, QStringLiteral("Welcome to TolvarNote"),
        QStringLiteral("This example store shows what a note store holds."),
        QStringLiteral("<h1>Welcome to TolvarNote</h1><p><img src=\"notebook.png\" alt=\"notebook\"></p>"
                       "<p>This is the <b>example store</b>. Browse its categories on the left, open a "
                       "note with a double click and edit it as you like: changes are saved as you go.</p>"
                       "<p>To keep your own notes, create a store of your own from the category tree's "
                       "menu and close this one when you no longer need it.</p>"),
        {{QStringLiteral("notebook.png"), drawNotebook()}});
    b.tagNote(hello, welcome);
    // Covers the notes and taggings since the check after the categories; a single failure among
    // them rejects the whole store.
    return b.ok();
}

// Call this only after the store's database is closed, since the database file is read as it lies
// on disk.
bool packFolder(const QString& folder, const QString& zipPath)
{
    // Clears the output of an earlier run. The result is ignored because a missing file is the
    // usual case.
    QFile::remove(zipPath);
    kavlo::Archive archive(zipPath, kavlo::Archive::ZIP);
    QStringList entries;
    // The iterator yields files only, so an empty folder leaves no entry in the archive. Paths are
    // made relative to `folder`, which puts index.zns at the top level of the archive.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes the order of entries the same on every file
    // system.
    entries.sort();
    for (const QString& entry : qAsConst(entries)) {
        // The database is closed and checkpointed: its side files are gone
        // or stale.
        if (entry.endsWith(QLatin1String("-wal")) || entry.endsWith(QLatin1String("-shm")))
            continue;
        // Logs (the notes not yet synchronised among them) belong to this
        // machine; an unpacked example starts without any.
        if (entry.startsWith(QLatin1String("logs/")))
            continue;
        QFile file(folder + QLatin1Char('/') + entry);
        if (!archive.add(entry, &file)) {
            std::fprintf(stderr, "example store: packing %s failed\n", qPrintable(entry));
            return false;
        }
    }
    // Closing finishes the ZIP, so an error may show up only here and its result decides the whole
    // call.
    return archive.close();
}

} // namespace

// A sanitizer build reports the blocks the script engine's runtime allocates
// once for the process and never frees, even after the engine is deleted:
// they are the script library's, not leaks of this program. (Its frames
// carry no function names in a quick stack walk, so the library is named.)
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker's runtime finds this function by its exact C name; an ordinary build never
    // calls it.
    return "leak:libQt5Script.so\n";
}

int main(int argc, char** argv)
{
    // Pictures are painted on images alone (no text, no screen): no window
    // system is needed.
    QCoreApplication app(argc, argv);
    // Exit code 2 means wrong usage and 1 means that the work failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output zip>\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    // The folder and its contents are deleted when `work` goes out of scope, so it has to outlive
    // the packing.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // Set before init() and before the store exists, so that code asking for the application
    // folder from then on gets the temporary one.
    ZAppSettings::setAppDirPath(work.path());
    TolvarNoteData::init();

    // The store has a subfolder of its own, so files that land directly in the application folder
    // are not packed with it.
    const QString folder = work.path() + QStringLiteral("/example");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/index.zns");
    bool ok = false;
    {
        ZNoteStore store;
        // The chain stops at the first step that fails, and fillStore() runs only on a loaded
        // store. closeDb() is called either way.
        ok = store.initDb(file) && store.initDBSchema() && store.initDb(file) && store.loadDb();
        ok = ok && fillStore(&store);
        store.closeDb();
    }
    // Qt wants no user of a connection left when it is removed, hence the block that ends the
    // store first. The store file's path is passed as the connection name.
    QSqlDatabase::removeDatabase(file);
    // Loading the store made the session (and its script engine); it goes
    // as at the end of the program.
    delete ZNoteSession::getInstance();
    // Tested only after the clean-up, so a failed build also closes the store and deletes the
    // session.
    if (!ok) {
        std::fprintf(stderr, "example store: building the store failed\n");
        return 1;
    }
    // For a bare file name absolutePath() gives the current directory, so an output without a
    // folder works too.
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!packFolder(folder, output)) {
        std::fprintf(stderr, "example store: writing %s failed\n", qPrintable(output));
        return 1;
    }
    return 0;
}
