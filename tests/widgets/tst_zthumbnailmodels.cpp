// The tile grid models and their delegates: model shapes, and the delegates
// painted into images (selection square, swatch inset, stretched picture).
#include "zappsettings.h"
#include "zcolordelegate.h"
#include "zcolorlist.h"
#include "zicontablemodel.h"
#include "ziconlistmodel.h"
#include "zthumbnaildelegate.h"
#include "zthumbnailmodel.h"
#include "zutils.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Each name carries its list position, so the data of a cell shows which entry the model mapped to
// it.
QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("item%1").arg(i));
    return list;
}

// Paints one cell of the model with the delegate into a white image of the
// cell's size, at the origin.
QImage paintCell(QStyledItemDelegate& delegate, const QModelIndex& index, const QSize& size,
                 bool selected)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. White is what the tests below read as "not painted".
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    delegate.paint(&painter, option, index);
    // Painting has to be finished before the image is returned, since the painter is otherwise
    // still active on it at that point.
    painter.end();
    return image;
}

// Returns the path, or an empty string when saving fails, so callers can tell a failed write from
// a delegate that did not draw.
QString savePicture(const QString& path, const QSize& size, const QColor& colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture.save(path) ? path : QString();
}
}

class TestZThumbnailModels : public QObject
{
    Q_OBJECT
private slots:
    void gridShape_data();
    void gridShape();
    void gridDataAndFlags();
    void listModel();
    void iconTableModel();
    void pictureTile_data();
    void pictureTile();
    void pictureTileScalesFastOnlyAboveSixtyFour();
    void relativePicturePathsLoadFromTheAppFolder();
    void colourSwatch_data();
    void colourSwatch();
    void sizeHints();
    void colourList();

private:
    // Shared by the picture tests and removed with the test object. No test may save a missing.png
    // here, because the "no picture" rows rely on its absence.
    QTemporaryDir m_dir;
};

void TestZThumbnailModels::gridShape_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRowUsed");
    // The row count is items / columns + 1 in whole numbers, and the last row holds items %
    // columns cells. So 136 over 15 gives 9 + 1 = 10 rows with 1 cell used, while 12 over 6 gives
    // 3 rows, the last of them empty. Even an empty list has one row.
    QTest::newRow("empty") << 0 << 6 << 1 << 0;
    QTest::newRow("12 over 6") << 12 << 6 << 3 << 0;
    QTest::newRow("13 over 6") << 13 << 6 << 3 << 1;
    QTest::newRow("12 over 12") << 12 << 12 << 2 << 0;
    QTest::newRow("136 over 14") << 136 << 14 << 10 << 10;
    QTest::newRow("136 over 15") << 136 << 15 << 10 << 1;
}

void TestZThumbnailModels::gridShape()
{
    QFETCH(int, items);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, lastRowUsed);
    ZThumbnailModel model(nullptr);
    QCOMPARE(model.getColumnNum(), 6);
    QStringList list = names(items);
    model.setIconList(list);
    // The column count is changed after the list is set, so the shape must follow the new value
    // and not the default of 6.
    model.setColumnNum(columns);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), columns);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        const QModelIndex cell = model.index(rows - 1, c);
        const bool inside = model.flags(cell) == (Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Flags and data must agree on every cell of the last row: one that can be selected has a
        // value, and one past the list has neither.
        QCOMPARE(inside, model.data(cell, Qt::UserRole).isValid());
        used += inside ? 1 : 0;
    }
    QCOMPARE(used, lastRowUsed);
}

void TestZThumbnailModels::gridDataAndFlags()
{
    ZThumbnailModel model(nullptr);
    QStringList list = names(8);
    model.setIconList(list);
    model.setColumnNum(3);
    // Reading order: row by row.
    QCOMPARE(model.data(model.index(1, 2), Qt::UserRole).toString(), QStringLiteral("item5"));
    QCOMPARE(model.data(model.index(2, 1), Qt::UserRole).toString(), QStringLiteral("item7"));
    // No display or decoration data: the delegates draw everything.
    QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    // This cell maps to 2 * 3 + 2 = 8, the first position past the eight entries, although the
    // grid does contain it.
    QCOMPARE(model.flags(model.index(2, 2)), Qt::NoItemFlags);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // The list is copied: changing the caller's list later changes nothing.
    list.clear();
    // Eight entries over 3 columns give 8 / 3 + 1 = 3 rows. A model still tied to the caller's
    // list would now report 1.
    QCOMPARE(model.rowCount(), 3);
}

void TestZThumbnailModels::listModel()
{
    ZIconListModel model(nullptr);
    QStringList icons = {QStringLiteral(":/category.png"), QStringLiteral(":/tags.png")};
    model.setIconList(icons);
    // One name for two icons: the row count follows the icons, and the names may be fewer.
    model.nameList = QStringList{QStringLiteral("Category")};
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Category"));
    QCOMPARE(model.data(model.index(1), Qt::UserRole).toString(), QStringLiteral(":/tags.png"));
    // A row past the names has no text but still its picture.
    QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
    const QVariant decoration = model.data(model.index(1), Qt::DecorationRole);
    // The type is checked before unpacking, because value<QIcon>() turns an unsuitable variant
    // into a null icon and would hide the cause.
    QCOMPARE(decoration.userType(), int(QMetaType::QIcon));
    QVERIFY(!decoration.value<QIcon>().isNull());
    QVERIFY(!model.data(model.index(0), Qt::ToolTipRole).isValid());
}

void TestZThumbnailModels::iconTableModel()
{
    ZIconTableModel model;
    model.setItemList({QStringLiteral(":/category.png"), QStringLiteral("plain"),
                       QStringLiteral("a/b/c.png"), QStringLiteral("d.png"),
                       QStringLiteral("e.png"), QStringLiteral("f.png"),
                       QStringLiteral("g.png"), QStringLiteral("h.png")});
    // Eight entries fill two rows of 4 exactly, and one empty row still follows: 8 / 4 + 1 = 3.
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.rowCount(), 3);
    // The text shown is the part after the last slash, or the whole entry if there is none. The
    // user role keeps the full path.
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("category.png"));
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("plain"));
    QCOMPARE(model.data(model.index(0, 2), Qt::UserRole).toString(), QStringLiteral("a/b/c.png"));
    // This is position 1 * 4 + 3 = 7, the last entry. Used cells here are enabled but not
    // selectable, unlike those of the thumbnail model.
    QCOMPARE(model.flags(model.index(1, 3)), Qt::ItemIsEnabled);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(model.flags(model.index(2, c)), Qt::NoItemFlags);
        QVERIFY(!model.data(model.index(2, c), Qt::UserRole).isValid());
    }
}

void TestZThumbnailModels::pictureTile_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("loads");
    QTest::newRow("picture") << false << true;
    QTest::newRow("picture selected") << true << true;
    QTest::newRow("no picture") << false << false;
    QTest::newRow("no picture selected") << true << false;
}

void TestZThumbnailModels::pictureTile()
{
    QFETCH(bool, selected);
    QFETCH(bool, loads);
    // A tall 16 x 48 red picture is stretched into the 32-pixel square.
    const QString red = savePicture(m_dir.filePath("tall.png"), QSize(16, 48), Qt::red);
    // Without this check a failed save would look like a delegate that cannot load pictures.
    QVERIFY(!red.isEmpty());
    ZThumbnailModel model(nullptr);
    QStringList list = {loads ? red : m_dir.filePath("missing.png")};
    model.setIconList(list);
    ZThumbnailDelegate delegate;
    QCOMPARE(delegate.iconSize, 32);
    // The cell is larger than the tile, 40 pixels against 33, which leaves a margin where stray
    // painting would show.
    const QImage image = paintCell(delegate, model.index(0, 0), QSize(40, 40), selected);

    if (loads) {
        // The picture covers (1,1) to (32,32): stretched, not letterboxed.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
        // With its 1:3 shape kept, the picture would be only about 11 pixels wide at a height of
        // 32, so these corner points could not all be red.
        QCOMPARE(image.pixelColor(32, 32), QColor(Qt::red));
        QCOMPARE(image.pixelColor(32, 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(1, 16), QColor(Qt::red));
    } else {
        // A picture that cannot be loaded leaves just the background: light grey for a selected
        // cell, the untouched white otherwise.
        QCOMPARE(image.pixelColor(16, 16), selected ? QColor(Qt::lightGray) : QColor(Qt::white));
    }
    // Outside the 33-pixel square the cell is never painted.
    QCOMPARE(image.pixelColor(36, 36), QColor(Qt::white));
    QCOMPARE(image.pixelColor(36, 10), QColor(Qt::white));
    // The selection square is outlined with the painter's pen on its edge.
    QCOMPARE(image.pixelColor(0, 20), selected ? QColor(Qt::black) : QColor(Qt::white));
}

void TestZThumbnailModels::pictureTileScalesFastOnlyAboveSixtyFour()
{
    // A picture of two halves, black and white: smooth scaling blends their
    // seam into grey, fast scaling keeps pure black and white.
    auto halves = [&](int width) {
        QImage picture(width, 8, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so painting is complete
        // before the picture is saved.
        QPainter(&picture).fillRect(0, 0, width / 2, 8, Qt::black);
        const QString path = m_dir.filePath(QStringLiteral("halves%1.png").arg(width));
        return picture.save(path) ? path : QString();
    };
    auto greyCount = [&](const QString& path) {
        ZThumbnailModel model(nullptr);
        QStringList list = {path};
        model.setIconList(list);
        ZThumbnailDelegate delegate;
        // An odd size puts the seam inside a pixel: half of 5 is 2.5, the middle of the third
        // column. Smooth scaling must mix black and white there, whereas an even size could hide
        // the difference.
        delegate.iconSize = 5;
        const QImage image = paintCell(delegate, model.index(0, 0), QSize(7, 7), false);
        int grey = 0;
        // Columns 1 to 5 hold the picture, behind the one-pixel margin, and row 3 is its middle.
        for (int x = 1; x <= 5; ++x) {
            // On a black, white or grey pixel all channels are equal, so red alone gives the
            // brightness. The bounds leave a little room for rounding near 0 and 255.
            const int v = image.pixelColor(x, 3).red();
            grey += (v > 10 && v < 245) ? 1 : 0;
        }
        return grey;
    };
    // A width of 64 still belongs to the smooth side of the limit. The next width tried is 66 and
    // not 65, so that the two halves stay equal.
    QVERIFY(greyCount(halves(64)) > 0);
    QCOMPARE(greyCount(halves(66)), 0);
}

void TestZThumbnailModels::relativePicturePathsLoadFromTheAppFolder()
{
    // Pictures under the application folder are listed relative to it; the
    // tile finds them whatever the working folder is.
    QVERIFY(QDir().mkpath(m_dir.filePath("CustomIcons")));
    QVERIFY(!savePicture(m_dir.filePath("CustomIcons/g.png"), QSize(8, 8), Qt::green).isEmpty());
    // This has to be set before the cell is painted, since the relative path is resolved against
    // it.
    ZAppSettings::setAppDirPath(m_dir.path());
    // If the working folder were this one, the relative path would load anyway and the test would
    // prove nothing.
    QVERIFY(QDir::current() != QDir(m_dir.path()));
    ZThumbnailModel model(nullptr);
    QStringList list = {QStringLiteral("CustomIcons/g.png")};
    model.setIconList(list);
    ZThumbnailDelegate delegate;
    const QImage image = paintCell(delegate, model.index(0, 0), QSize(34, 34), false);
    QCOMPARE(image.pixelColor(16, 16), QColor(Qt::green));
}

void TestZThumbnailModels::colourSwatch_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("selected");
    QTest::newRow("swatch") << "#FFA8A8" << false;
    QTest::newRow("swatch selected") << "#FFA8A8" << true;
    QTest::newRow("blank") << "" << false;
    QTest::newRow("blank selected") << "" << true;
}

void TestZThumbnailModels::colourSwatch()
{
    QFETCH(QString, colour);
    QFETCH(bool, selected);
    ZThumbnailModel model(nullptr);
    QStringList list;
    // Blank rows use an empty list. The model still has one row then, so cell (0, 0) exists but
    // carries no colour.
    if (!colour.isEmpty())
        list.append(colour);
    model.setIconList(list);
    ZColorDelegate delegate;
    const QImage image = paintCell(delegate, model.index(0, 0), QSize(34, 34), selected);

    const QColor centre = image.pixelColor(17, 17);
    if (!colour.isEmpty())
        QCOMPARE(centre, QColor(colour));
    else
        QCOMPARE(centre, selected ? QColor(Qt::lightGray) : QColor(Qt::white));
    // The swatch is inset by one pixel: its outline sits on (1,1), the cell's
    // own edge is only painted (outlined) for a selected cell.
    if (!colour.isEmpty())
        QCOMPARE(image.pixelColor(1, 17), QColor(Qt::black));
    // Column 0 lies outside the swatch, so it turns black only through the outline of the
    // selection.
    QCOMPARE(image.pixelColor(0, 17), selected ? QColor(Qt::black) : QColor(Qt::white));
}

void TestZThumbnailModels::sizeHints()
{
    ZThumbnailDelegate pictures;
    ZColorDelegate colours;
    const QStyleOptionViewItem option;
    // The hint is the icon size plus one pixel on each side: 32 + 2 = 34, and 48 + 2 = 50 below.
    // It needs no valid index, as it does not depend on the cell.
    QCOMPARE(pictures.sizeHint(option, QModelIndex()), QSize(34, 34));
    pictures.iconSize = 48;
    QCOMPARE(pictures.sizeHint(option, QModelIndex()), QSize(50, 50));
    QCOMPARE(colours.sizeHint(option, QModelIndex()), QSize(34, 34));
}

void TestZThumbnailModels::colourList()
{
    QStringList first = ZUtils::listAllColor();
    QCOMPARE(first.size(), 136);
    QCOMPARE(first.first(), QStringLiteral("#FF9797"));
    QCOMPARE(first.last(), QStringLiteral("#F2F9F8"));
    // Comparing by position checks the order as well as the content, which matters because the
    // grid lays the colours out in reading order.
    for (int i = 0; i < gColorListSize; ++i)
        QCOMPARE(first.at(i), gColorList[i]);
    // Changing the returned list must not reach later callers, so the next call has to give all
    // 136 entries again.
    first.clear();
    first.append(QStringLiteral("#000000"));
    const QStringList again = ZUtils::listAllColor();
    QCOMPARE(again.size(), 136);
    // The list contains a repeated colour, so a colour does not identify its position: a search by
    // value finds the earlier one.
    QCOMPARE(again.at(104), again.at(112));
}

// The macro creates a QApplication before the tests run, which Qt needs for the icons and pixmaps
// used here.
QTEST_MAIN(TestZThumbnailModels)
#include "tst_zthumbnailmodels.moc"
