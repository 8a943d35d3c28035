/*
 * Tests a button that shows HTML, a layout that wraps its items into lines, and an item delegate
 * that paints HTML entries. The layout tests mostly use boxes of a fixed size hint, so that
 * positions and heights can be worked out by hand. The painting tests grab a widget or paint into
 * an image, then count or sample pixels. Slots ending in _data supply rows to the slot of the same
 * name, which Qt Test runs once per row. The slots share no state, as each builds its own objects,
 * and windows are grabbed only after they are exposed.
 */
#include "zflowlayout.h"
#include "zhtmlbutton.h"
#include "zlabelviewdelegate.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// A widget of a fixed size hint, for exact layout arithmetic.
class Box : public QWidget
{
public:
    Box(int w, int h) : m_hint(w, h) {}
    QSize sizeHint() const override { return m_hint; }
    // Equal to the size hint, so the minimum and the preferred size of a box agree. The
    // minimumSize check in flowHeightForWidth counts on this.
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

// The name must carry its extension, which selects the picture format. The result of the save is
// ignored, so a picture that cannot be written does not fail a test.
void saveShot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

class TestZRichWidgets : public QObject
{
    Q_OBJECT
private slots:
    void htmlText();
    void htmlSizeHint_data();
    void htmlSizeHint();
    void htmlSignals();
    void htmlPaintsTextNotStyleText();
    void htmlTextOnceUnderStyleSheet();
    void flowWrap_data();
    void flowWrap();
    void flowHeightForWidth();
    void flowStyleSpacings();
    void flowItems();
    void delegateSelectionAndIcon();
};

void TestZRichWidgets::htmlText()
{
    ZHtmlButton button;
    QVERIFY(button.isFlat());
    QCOMPARE(button.showMode, int(ZHtmlButton::IconAndText));
    QVERIFY(!button.userData.isValid());
    button.setHtml(QStringLiteral("<b>Tag</b>"));
    QVERIFY(button.isHtmlMode());
    QCOMPARE(button.text(), QStringLiteral("Tag"));
    // The plain text stays set as the button's text, but its palette colour is fully transparent,
    // so a style that draws it with the palette leaves nothing visible under the HTML.
    QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText).alpha(), 0);
    QCOMPARE(button.getStyleOption().text, QStringLiteral("Tag"));
    // setText leaves HTML mode, and the tag is then kept as literal characters.
    button.setText(QStringLiteral("plain <b>"));
    QVERIFY(!button.isHtmlMode());
    QCOMPARE(button.text(), QStringLiteral("plain <b>"));
}

void TestZRichWidgets::htmlSizeHint_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("extra"); // width beyond the text, -1 for exactly 22

    QTest::newRow("icon and text with icon") << 4 << ":/tag.png" << 22;
    QTest::newRow("icon and text without icon") << 4 << "" << 0;
    QTest::newRow("icon only") << 1 << ":/tag.png" << -1;
    QTest::newRow("icon only without icon") << 1 << "" << -1;
    QTest::newRow("text only") << 2 << ":/tag.png" << 0;
}

void TestZRichWidgets::htmlSizeHint()
{
    QFETCH(int, mode);
    QFETCH(QString, icon);
    QFETCH(int, extra);
    ZHtmlButton button;
    button.setHtml(QStringLiteral("<b>Project notes</b>"));
    // Measured before the icon and the mode are set, so it is the width of the text alone. The
    // rows add to it: with an icon, mode 4 expects textWidth + 22, while mode 2 expects textWidth
    // unchanged although an icon is set.
    const int textWidth = button.sizeHint().width();
    button.setIconStr(icon);
    button.showMode = mode;
    // A negative value marks the icon-only rows, whose width is 22 whatever the text is, with or
    // without an icon.
    if (extra < 0)
        QCOMPARE(button.sizeHint().width(), 22);
    else
        QCOMPARE(button.sizeHint().width(), textWidth + extra);
    QVERIFY(button.sizeHint().height() > 0);
}

void TestZRichWidgets::htmlSignals()
{
    ZHtmlButton button;
    button.setHtml(QStringLiteral("work"));
    // This value must come back as an argument of both the menu and the double-click signal, so
    // that a receiver can tell which entry was meant.
    button.userData = QStringLiteral("tag-42");
    button.resize(80, 24);
    QSignalSpy pressed(&button, &QPushButton::pressed);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QSignalSpy released(&button, &QPushButton::released);
    QSignalSpy menu(&button, &ZHtmlButton::zcontextMenuRequested);
    QSignalSpy doubled(&button, &ZHtmlButton::btnDoubleClicked);

    // A full left click emits pressed only. Code that reacts to this button has to connect to
    // pressed, as clicked and released do not arrive, and the button must not stay down
    // afterwards.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(released.count(), 0);
    QVERIFY(!button.isDown());

    // The signal carries the position in the button's own coordinates, the same point as clicked
    // here, and then the user data.
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(12, 7));
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.at(0).at(0).toPoint(), QPoint(12, 7));
    QCOMPARE(menu.at(0).at(1), QVariant(QStringLiteral("tag-42")));

    // The simulated double click also sends ordinary press and release events; even so, clicked
    // must still be at zero after the whole sequence.
    QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0).at(0), QVariant(QStringLiteral("tag-42")));
    QCOMPARE(clicked.count(), 0);
}

// The HTML is painted (dark text on the light button) and nothing is painted
// in icon-only mode without an icon.
void TestZRichWidgets::htmlPaintsTextNotStyleText()
{
    QWidget strip;
    auto* layout = new ZFlowLayout(&strip, 4, 4, 4);
    auto* button = new ZHtmlButton(&strip);
    button->setHtml(QStringLiteral("<span style='color:#000000'>MMMMMMMM</span>"));
    layout->addWidget(button);
    auto* empty = new ZHtmlButton(&strip);
    empty->setHtml(QStringLiteral("<span style='color:#000000'>MMMMMMMM</span>"));
    // Has HTML but no icon, so in this mode there is nothing to paint, yet it still takes up 22
    // pixels of width.
    empty->showMode = ZHtmlButton::IconOnly;
    layout->addWidget(empty);
    auto* tagged = new ZHtmlButton(&strip);
    tagged->setHtml(QStringLiteral("<i>with</i> picture"));
    tagged->setIconStr(QStringLiteral(":/tag.png"));
    layout->addWidget(tagged);
    strip.resize(400, 40);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    saveShot(&strip, QStringLiteral("htmlbuttons.png"));

    // Counts pixels with a grey value below 80 of 255; each comparison adds 0 or 1. The limits
    // used below are loose on purpose of font differences: more than 20 proves that text is there,
    // and fewer than 5 tolerates a few dark edge pixels.
    auto darkPixels = [](QWidget* w) {
        const QImage img = w->grab().toImage();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 80;
        return dark;
    };
    QVERIFY(darkPixels(button) > 20);
    QCOMPARE(empty->sizeHint().width(), 22);
    QVERIFY(darkPixels(empty) < 5);
}

// A theme's style sheet gives push buttons a text colour of its own, which
// the style uses in place of the button's palette: the plain text must not be
// drawn under the HTML all the same.
void TestZRichWidgets::htmlTextOnceUnderStyleSheet()
{
    QWidget strip;
    strip.setStyleSheet(QStringLiteral("QPushButton { color: #ff0000; padding: 4px 14px; }"));
    auto* layout = new ZFlowLayout(&strip, 4, 4, 4);
    auto* button = new ZHtmlButton(&strip);
    button->setHtml(QStringLiteral("<span style='color:#0000ff'>Welcome</span>"));
    layout->addWidget(button);
    strip.resize(200, 40);
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    saveShot(&strip, QStringLiteral("htmlbutton-stylesheet.png"));

    const QImage img = button->grab().toImage();
    // The style sheet's text is red and the HTML is blue, so a single red pixel shows that the
    // plain text was drawn too. The limits pass over smoothed edges: blue mixed half with white is
    // about (128, 128, 255), and its green is not below 100.
    int red = 0;
    int blue = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    }
    QVERIFY(blue > 20);
    QCOMPARE(red, 0);
}

void TestZRichWidgets::flowWrap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<QPoint>>("positions");

    // margin 4, spacings 4, heights 20
    QTest::newRow("one line") << 200 << QList<int>{50, 50, 50}
                              << QList<QPoint>{{4, 4}, {58, 4}, {112, 4}};
    // The right margin counts: 4 + 50 + 4 + 50 + 4 = 112, so the second box just fits.
    QTest::newRow("exact fit") << 112 << QList<int>{50, 50}
                               << QList<QPoint>{{4, 4}, {58, 4}};
    // One pixel less and the second box, which would end at 108, passes the limit of 107. It moves
    // to y = 4 + 20 + 4 = 28, and the third box follows it at x = 4 + 50 + 4 = 58.
    QTest::newRow("wraps at the first overflow") << 111 << QList<int>{50, 50, 10}
                                                 << QList<QPoint>{{4, 4}, {4, 28}, {58, 28}};
    // Only 92 pixels lie between the margins, so the box of 150 starts a line of its own and
    // sticks out. It keeps its width, and the next box wraps to y = 52.
    QTest::newRow("too wide stays alone") << 100 << QList<int>{30, 150, 30}
                                          << QList<QPoint>{{4, 4}, {4, 28}, {4, 52}};
}

void TestZRichWidgets::flowWrap()
{
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    QFETCH(QList<QPoint>, positions);
    QWidget host;
    auto* layout = new ZFlowLayout(&host, 4, 4, 4);
    QList<QWidget*> boxes;
    for (int w : widths) {
        // Made without a parent; addWidget hands the box to the host widget, which deletes it.
        boxes << new Box(w, 20);
        layout->addWidget(boxes.last());
    }
    // Called directly, so the boxes are placed at once without showing the host.
    layout->setGeometry(QRect(0, 0, width, 500));
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(boxes.at(i)->geometry(), QRect(positions.at(i), QSize(widths.at(i), 20)));
    // The height needed is the bottom of the last line plus the margin, not the 500 given above.
    // In the last row that is 52 + 20 + 4 = 76.
    const int lastBottom = positions.last().y() + 20;
    QCOMPARE(layout->heightForWidth(width), lastBottom + 4);
}

void TestZRichWidgets::flowHeightForWidth()
{
    QWidget host;
    // Margin 2, horizontal spacing 6, vertical spacing 3: three different values, so that a mix-up
    // changes the sums below. The boxes are 10 to 15 high, and a line is as high as its highest
    // box.
    auto* layout = new ZFlowLayout(&host, 2, 6, 3);
    for (int i = 0; i < 6; ++i)
        layout->addWidget(new Box(40, 10 + i));
    QVERIFY(layout->hasHeightForWidth());
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
    // 6 in a row: 2 + 6*40 + 5*6 + 2 = 274
    QCOMPARE(layout->heightForWidth(274), 2 + 15 + 2);
    // three per line: lines of max heights 12 and 15
    QCOMPARE(layout->heightForWidth(2 + 3 * 40 + 2 * 6 + 2), 2 + 12 + 3 + 15 + 2);
    // one per line
    QCOMPARE(layout->heightForWidth(30), 2 + (10 + 11 + 12 + 13 + 14 + 15) + 5 * 3 + 2);
    // The minimum holds the largest box and the margins, not all boxes in a row.
    QCOMPARE(layout->minimumSize(), QSize(40 + 4, 15 + 4));
    QCOMPARE(layout->sizeHint(), layout->minimumSize());
    // The height grows as the width shrinks, in a real window.
    host.resize(274, 100);
    // At 120 two boxes fit per line, which gives 2 + 11 + 3 + 13 + 3 + 15 + 2 = 49 against 19 at
    // 274.
    QCOMPARE(host.heightForWidth(120) > host.heightForWidth(274), true);
}

void TestZRichWidgets::flowStyleSpacings()
{
    // A spacing of -1 means that none was set. With no parent to ask, the getters hand the -1
    // back, and the gap has to come from the style of the items.
    ZFlowLayout orphan(0, -1, -1);
    QCOMPARE(orphan.horizontalSpacing(), -1);
    QCOMPARE(orphan.verticalSpacing(), -1);
    QWidget holder; // the items live in a widget the layout does not manage
    auto* a = new Box(10, 10);
    auto* b = new Box(10, 10);
    a->setParent(&holder);
    b->setParent(&holder);
    orphan.addWidget(a);
    orphan.addWidget(b);
    orphan.setGeometry(QRect(0, 0, 300, 100));
    const int gap = a->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                              Qt::Horizontal);
    // With no margin the first box covers x from 0 to 9, so the second starts at 10 plus the
    // style's gap.
    QCOMPARE(b->x(), 10 + gap);

    QWidget host;
    // Declared after its parent, so it is destroyed first and the host does not delete it a second
    // time.
    ZFlowLayout withParent(&host, -1, -1, -1);
    QCOMPARE(withParent.horizontalSpacing(),
             host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
}

void TestZRichWidgets::flowItems()
{
    ZFlowLayout layout(0, 0, 0);
    QCOMPARE(layout.count(), 0);
    // An index out of range, also a negative one, gives null.
    QVERIFY(!layout.itemAt(0));
    QVERIFY(!layout.takeAt(-1));
    Box box(5, 5);
    layout.addWidget(&box);
    QCOMPARE(layout.count(), 1);
    QVERIFY(!layout.itemAt(1));
    // takeAt passes the item to the caller, who must delete it. Deleting a widget item leaves its
    // widget alone, which matters because the box lives on the stack.
    QLayoutItem* item = layout.takeAt(0);
    QCOMPARE(item->widget(), &box);
    delete item;
    QCOMPARE(layout.count(), 0);
}

void TestZRichWidgets::delegateSelectionAndIcon()
{
    QStandardItemModel model;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    model.appendRow(new QStandardItem(QIcon(red), QStringLiteral("<b>Work</b> &amp; life")));
    model.appendRow(new QStandardItem(QStringLiteral("<i>Plain</i>")));
    QListView view;
    ZLabelViewDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(200, 80);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(model.index(0, 0));
    saveShot(&view, QStringLiteral("labeldelegate.png"));

    QStyleOptionViewItem option;
    // Much wider than the text, so that the check below shows the hint following the content and
    // not this rectangle.
    option.rect = QRect(0, 0, 300, 20);
    const QSize hint = delegate.sizeHint(option, model.index(0, 0));
    QVERIFY(hint.width() > 20 && hint.width() < 300);
    QVERIFY(hint.height() > 10);

    QImage image(200, 24, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem paintOption;
    // Painting straight into an image at a known place gives pixels that can be checked without
    // the view's own frame and scrolling. A 16-pixel icon centred in 24 rows covers rows 4 to 19,
    // so row 12 hits it.
    paintOption.rect = QRect(0, 0, 200, 24);
    paintOption.state = QStyle::State_Selected | QStyle::State_Enabled;
    // Green differs from both the white ground and the red icon, so each sampled pixel names its
    // source.
    paintOption.palette.setColor(QPalette::Highlight, QColor(0, 128, 0));
    delegate.paint(&painter, paintOption, model.index(0, 0));
    painter.end();
    // The icon at the left, vertically centred; the rounded highlight behind.
    QCOMPARE(QColor(image.pixel(8, 12)), QColor(Qt::red));
    // Column 150 lies to the right of the short text, so the highlight shows there in row 12. Row
    // 0 must still be white, as the highlight does not reach the top edge.
    QCOMPARE(QColor(image.pixel(150, 12)), QColor(0, 128, 0));
    QCOMPARE(QColor(image.pixel(150, 0)), QColor(Qt::white));
}

QTEST_MAIN(TestZRichWidgets)
#include "tst_zrichwidgets.moc"
