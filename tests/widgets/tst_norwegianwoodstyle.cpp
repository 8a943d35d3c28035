// Renders the standard controls in the wood style; with TOLVARNOTE_SHOT_DIR
// set, saves a picture of them there (tools/screenshots.sh).
#include "norwegianwoodstyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Three of the test slots build a style of their own and ask it directly, and one calls a static
// path helper. The last slot makes the style the application's, draws a window of controls and
// samples pixels from the grabbed picture, so it alone changes state shared by the whole process
// and has to put another style back at its end.
class TestNorwegianWoodStyle : public QObject
{
    Q_OBJECT
private slots:
    void palette();
    void metricsAndHints();
    void roundRectPath();
    void hoverOnButtonsOnly();
    void rendersStandardControls();
};

void TestNorwegianWoodStyle::palette()
{
    NorwegianWoodStyle style;
    // The palette goes through both steps, standardPalette() and then polish(), before a colour is
    // read, so the checks hold for their combined result and don't tell which of the two set a
    // value.
    QPalette pal = style.standardPalette();
    style.polish(pal);
    QCOMPARE(pal.color(QPalette::Active, QPalette::Base), QColor(236, 182, 120));
    QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::darkGreen));
    QCOMPARE(pal.color(QPalette::Active, QPalette::BrightText), QColor(Qt::white));
    QCOMPARE(pal.color(QPalette::Active, QPalette::Button), QColor(212, 140, 95));
    // The textures of the resource bundle.
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        // The disabled group is left out of the texture checks; the active and inactive groups
        // must both carry pictures.
        if (g == QPalette::Disabled)
            continue;
        // texture() answers a null pixmap for a brush that has a plain colour and no picture, so a
        // texture that failed to load is caught here although the colour checks above would still
        // pass.
        QVERIFY(!pal.brush(QPalette::ColorGroup(g), QPalette::Window).texture().isNull());
        QVERIFY(!pal.brush(QPalette::ColorGroup(g), QPalette::Button).texture().isNull());
        QVERIFY(!pal.brush(QPalette::ColorGroup(g), QPalette::Mid).texture().isNull());
    }
    QCOMPARE(pal.brush(QPalette::Active, QPalette::Window).texture().size(), QSize(96, 96));
    // The disabled texts are a darker wood.
    const QColor disabled = pal.color(QPalette::Disabled, QPalette::ButtonText);
    // value() is the V of HSV, the largest of the three channels: 212 for the button colour (212,
    // 140, 95). A disabled text therefore needs its red, green and blue all below 212.
    QVERIFY(disabled.value() < QColor(212, 140, 95).value());
    QCOMPARE(pal.color(QPalette::Disabled, QPalette::Text), disabled);
}

void TestNorwegianWoodStyle::metricsAndHints()
{
    NorwegianWoodStyle style;
    QCOMPARE(style.objectName(), QStringLiteral("NorwegianWood"));
    QCOMPARE(style.pixelMetric(QStyle::PM_ComboBoxFrameWidth), 8);
    // Measured against the base style instead of a fixed number, since the scroll bar extent
    // underneath differs between platforms and base styles.
    QCOMPARE(style.pixelMetric(QStyle::PM_ScrollBarExtent),
             style.baseStyle()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    QCOMPARE(style.styleHint(QStyle::SH_EtchDisabledText), 1);
    QCOMPARE(style.styleHint(QStyle::SH_DitherDisabledText), 0);
}

void TestNorwegianWoodStyle::roundRectPath()
{
    // The rectangle starts at the origin, so the points below read as distances from its left and
    // top edges.
    const QPainterPath path = NorwegianWoodStyle::roundRectPath(QRect(0, 0, 100, 30));
    QVERIFY(path.contains(QPointF(50, 15)));
    QVERIFY(!path.contains(QPointF(1, 1)));   // the corners are round
    // Mirrors the check at (1, 1): the far corner of the outline is (99, 29), and this point lies
    // one unit in from it both ways.
    QVERIFY(!path.contains(QPointF(98, 28)));
    // Sets a limit to the rounding: 15 units along and 2 units below the top edge the path must
    // already cover the point.
    QVERIFY(path.contains(QPointF(15, 2)));
    // The outline spans one unit less than the rectangle each way. QRect(0, 0, 100, 30) has
    // right() 99 and bottom() 29, and a path ending there keeps a one pixel pen on the last column
    // and row of pixels.
    QCOMPARE(path.boundingRect().toRect(), QRect(0, 0, 99, 29));
}

void TestNorwegianWoodStyle::hoverOnButtonsOnly()
{
    NorwegianWoodStyle style;
    QPushButton button;
    QComboBox combo;
    QLineEdit edit;
    // polish() is called by hand, so the style needn't be installed in the application for this
    // test. The line edit goes through the same call to show that the hover attribute depends on
    // the kind of widget.
    style.polish(&button);
    style.polish(&combo);
    style.polish(&edit);
    QVERIFY(button.testAttribute(Qt::WA_Hover));
    QVERIFY(combo.testAttribute(Qt::WA_Hover));
    QVERIFY(!edit.testAttribute(Qt::WA_Hover));
    // What polish() switched on must be taken back, or a widget would keep the hover attribute
    // after changing to another style.
    style.unpolish(&button);
    QVERIFY(!button.testAttribute(Qt::WA_Hover));
}

void TestNorwegianWoodStyle::rendersStandardControls()
{
    // The application takes ownership of the style and deletes it when another is set, so it has
    // to come from the heap.
    QApplication::setStyle(new NorwegianWoodStyle);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Wood"));
    // The layout belongs to the window and gives it the widgets added below as children. They are
    // created without a parent and need no delete: they go when the window leaves scope.
    auto* grid = new QGridLayout(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* pressed = new QPushButton(QStringLiteral("Checked"));
    // Must come before setChecked(), which does nothing on a button that isn't checkable.
    pressed->setCheckable(true);
    pressed->setChecked(true);
    auto* disabled = new QPushButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto* flat = new QPushButton(QStringLiteral("Flat"));
    flat->setFlat(true);
    grid->addWidget(ok, 0, 0);
    grid->addWidget(pressed, 0, 1);
    grid->addWidget(disabled, 0, 2);
    grid->addWidget(flat, 0, 3);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Walnut"), QStringLiteral("Oak")});
    grid->addWidget(combo, 1, 0);
    grid->addWidget(new QLineEdit(QStringLiteral("line edit")), 1, 1);
    grid->addWidget(new QSpinBox, 1, 2);
    auto* tool = new QToolButton;
    tool->setText(QStringLiteral("Tool"));
    grid->addWidget(tool, 1, 3);
    auto* check = new QCheckBox(QStringLiteral("Check"));
    check->setChecked(true);
    grid->addWidget(check, 2, 0);
    grid->addWidget(new QRadioButton(QStringLiteral("Radio")), 2, 1);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    grid->addWidget(slider, 2, 2);
    auto* progress = new QProgressBar;
    progress->setValue(60);
    grid->addWidget(progress, 2, 3);
    auto* tabs = new QTabWidget;
    tabs->addTab(new QTextEdit(QStringLiteral("Some text in a text edit.")), QStringLiteral("Text"));
    tabs->addTab(new QLabel(QStringLiteral("label")), QStringLiteral("Label"));
    grid->addWidget(tabs, 3, 0, 1, 2);
    auto* list = new QListWidget;
    for (int i = 0; i < 20; ++i)
        list->addItem(QStringLiteral("Item %1").arg(i));
    list->setCurrentRow(1);
    grid->addWidget(list, 3, 2);
    auto* box = new QGroupBox(QStringLiteral("Group"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(new QDial);
    grid->addWidget(box, 3, 3);
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    auto* top = new QTreeWidgetItem(tree, {QStringLiteral("Folder"), QStringLiteral("3")});
    new QTreeWidgetItem(top, {QStringLiteral("Note"), QStringLiteral("1")});
    // Called once the child item exists, so that the picture shows a branch with an open row under
    // it.
    tree->expandAll();
    grid->addWidget(tree, 4, 0, 1, 4);

    window.resize(560, 480);
    window.show();
    // By now the layout has placed the controls. The geometry of the OK button read further down
    // depends on that.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Pixels are looked up below by widget coordinates, which match the image where one logical
    // pixel is one image pixel.
    const QImage image = window.grab().toImage();
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/woodstyle.png"));

    // The window shows the wood background, the OK button its lighter
    // texture inside the round outline.
    const QColor background = image.pixelColor(window.width() - 3, window.height() - 3);
    // Wood is told from a neutral grey by its tint: red must lead blue by more than 30, while a
    // grey has the two about equal.
    QVERIFY2(background.red() > background.blue() + 30, qPrintable(background.name()));
    // Moved a quarter of the width to the right of the centre, to sample the face beside the
    // centred caption and not a letter of it. On a button 80 wide that is 20 pixels.
    const QPoint centre = ok->geometry().center() + QPoint(ok->width() / 4, 0);
    const QColor face = image.pixelColor(centre);
    QVERIFY2(face.red() > 180 && face.red() > face.blue(), qPrintable(face.name()));
    // The top left pixel of the button's rectangle lies outside the round outline. It may be
    // darker than the face by any amount, but not lighter by 40 or more.
    QVERIFY(QColor(image.pixel(ok->geometry().topLeft())).lightness() < face.lightness() + 40);
    // Setting a new style deletes the wood style. The window still exists at this point and is
    // moved over to Fusion before it is destroyed.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

QTEST_MAIN(TestNorwegianWoodStyle)
#include "tst_norwegianwoodstyle.moc"
