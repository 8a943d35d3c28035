// The note style dialog: the colour table, the background pictures, the
// custom choosers through the dialog hook, and the values the owner reads.
#include "fakedialogprovider.h"
#include "zappsettings.h"
#include "zcolorlist.h"
#include "zstyleeditor.h"
#include "zstylesheetdialog.h"
#include "zstylesheeteditor.h"
#include "ztableview.h"

#include <QColorDialog>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// The data is written as PNG whatever the extension says, so "sea.jpg" holds lossless pixels and a
// test can look for the exact fill colour later. The result is false when saving fails, which
// callers check with QVERIFY.
bool writePicture(const QString& path, const QColor& colour = Qt::darkCyan)
{
    QImage picture(60, 40, QImage::Format_ARGB32);
    picture.fill(colour);
    // QImage::save() does not create directories, so nested targets such as "more/leaf.png" need
    // their path made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, "PNG");
}

// Moves the current cell through the selection model, which triggers the same change notification
// as a user's choice and needs no mouse position. ClearAndSelect keeps the selection on that one
// cell.
void makeCurrent(ZTableView* table, int row, int column)
{
    table->selectionModel()->setCurrentIndex(table->model()->index(row, column),
                                             QItemSelectionModel::ClearAndSelect);
}

// Looks for one exact match, alpha included, and stops at the first hit. Blended pixels at glyph
// edges do not count, so the colour sought must appear unmixed somewhere.
bool hasPixel(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}
}

// QTest calls init() before and cleanup() after every data row as well as every plain test, so a
// test starts with a new application directory. Functions ending in _data supply the rows that the
// function of the same name reads with QFETCH.
class TestZStyleEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void colourTableShape();
    void colourFromTable_data();
    void colourFromTable();
    void colourDoubleClickClosesWithoutSample();
    void customColour_data();
    void customColour();
    void pictureTable();
    void pictureFromThumbnails();
    void browsedPictureKeepsItsPath();
    void buttonsAndEscapeOnlyHide_data();
    void buttonsAndEscapeOnlyHide();
    void initStyleShowsTitleAndStyle();
    void titleStyleButton_data();
    void titleStyleButton();

private:
    // Owned by the fixture: made in init() and deleted in cleanup(), which also removes the
    // directory from disk.
    QTemporaryDir* m_dir = nullptr;
    QString m_app;
};

void TestZStyleEditor::init()
{
    m_dir = new QTemporaryDir;
    m_app = m_dir->path();
    // The directory has to be set before a test constructs its editor, because the picture table
    // is filled from the thumbnails below it.
    ZAppSettings::setAppDirPath(m_app);
    const QString thumbs = m_app + "/background/thumbnail/";
    QVERIFY(writePicture(thumbs + "sea.jpg", Qt::darkBlue));
    QVERIFY(writePicture(thumbs + "more/leaf.png", Qt::darkGreen));
    // This file and the next are there to be left out: pictureTable() expects just the lower-case
    // .jpg and .png files in the listing, including the one in a subdirectory.
    QVERIFY(writePicture(thumbs + "moving.gif"));
    QVERIFY(writePicture(thumbs + "UPPER.JPG"));
}

void TestZStyleEditor::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestZStyleEditor::colourTableShape()
{
    ZStyleEditor editor;
    QAbstractItemModel* model = editor.colorTable()->model();
    QCOMPARE(model->columnCount(), 15);
    QCOMPARE(model->rowCount(), 10);
    QStringList swatches;
    // The walk goes row by row so that the position in the list equals row * 15 + column, the
    // order in which gColorList is laid out.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 15; ++c) {
            const QVariant v = model->data(model->index(r, c), Qt::UserRole);
            if (v.isValid())
                swatches << v.toString();
        }
    // Nine full rows and one more cell make 9 * 15 + 1 = 136. The last swatch therefore sits at
    // (9, 0), index 135, and the other 14 cells of that row are empty and cannot be selected.
    QCOMPARE(swatches.size(), 136);
    for (int i = 0; i < gColorListSize; ++i)
        QCOMPARE(swatches.at(i), gColorList[i]);
    QCOMPARE(model->data(model->index(9, 0), Qt::UserRole).toString(), QStringLiteral("#F2F9F8"));
    QCOMPARE(model->flags(model->index(9, 1)), Qt::NoItemFlags);
    QCOMPARE(editor.colorTable()->columnWidth(14), 34);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Set Note Style"));
}

// The rows cover both ends of the layout: (0, 4) is index 4, and (9, 0) is index 135, the single
// swatch in the last row.
void TestZStyleEditor::colourFromTable_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("colour");
    QTest::newRow("first row") << 0 << 4 << "#FFA8A8";
    QTest::newRow("last swatch") << 9 << 0 << "#F2F9F8";
}

void TestZStyleEditor::colourFromTable()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, colour);
    ZStyleEditor editor;
    editor.show();
    // Making the cell current is enough to set the style; no click or button is involved. The
    // stored style puts spaces around the colon, while the sample's markup uses an upper-case
    // property without them.
    makeCurrent(editor.colorTable(), row, column);
    QCOMPARE(editor.viewStyle, "background-color : " + colour + ";");
    QVERIFY(editor.colorSample()->text().contains("BACKGROUND-COLOR:" + colour + ";"));
    QVERIFY(editor.colorSample()->text().contains(">Sample<"));
    // The word Sample really stands on that colour.
    QVERIFY(hasPixel(editor.colorSample()->grab().toImage(), QColor(colour)));
}

void TestZStyleEditor::colourDoubleClickClosesWithoutSample()
{
    ZStyleEditor editor;
    editor.show();
    makeCurrent(editor.colorTable(), 0, 4);
    // makeCurrent() has already filled both the sample and the style. Overwriting one and clearing
    // the other lets the checks below see the effect of the double click alone.
    editor.colorSample()->setText("untouched");
    editor.viewStyle.clear();
    // The signal carries a null event, so the colour has to come from the table's current cell.
    emit editor.colorTable()->onMouseDoubleClicked(nullptr);
    QVERIFY(!editor.isVisible());
    QCOMPARE(editor.viewStyle, QStringLiteral("background-color : #FFA8A8;"));
    QCOMPARE(editor.colorSample()->text(), QStringLiteral("untouched"));
}

// The half transparent row expects the same text as plain red, because the style stores #rrggbb
// without alpha. The cancelled row expects the style given to initStyle(), still in its upper-case
// spelling.
void TestZStyleEditor::customColour_data()
{
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("viewStyle");
    QTest::newRow("red") << QColor(255, 0, 0) << true << "background-color : #ff0000;";
    QTest::newRow("red, half transparent") << QColor(255, 0, 0, 128) << true
                                           << "background-color : #ff0000;";
    QTest::newRow("cancelled") << QColor(255, 0, 0) << false << "background-color : #FFA8A8;";
}

void TestZStyleEditor::customColour()
{
    QFETCH(QColor, chosen);
    QFETCH(bool, accept);
    QFETCH(QString, viewStyle);
    FakeDialogProvider provider;
    QColor initial;
    // The provider calls this in place of running the dialog. It captures locals by reference, so
    // they must outlive the click below. A dialog of another type is rejected, which then shows up
    // as a failed comparison.
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<QColorDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        initial = dialog->currentColor();
        // The colour is set even in the cancelled row, so that row proves that the result code
        // decides and not merely that nothing was picked.
        dialog->setCurrentColor(chosen);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ZStyleEditor editor;
    editor.initStyle("t", "", "background-color : #FFA8A8;");
    editor.colorButton()->click();
    QCOMPARE(provider.dialogRuns, 1);
    // The chooser opens on white although the current style is #FFA8A8.
    QCOMPARE(initial, QColor(Qt::white));
    QCOMPARE(editor.viewStyle, viewStyle);
    QCOMPARE(editor.colorSample()->text().contains("#ff0000"), accept);
}

void TestZStyleEditor::pictureTable()
{
    ZStyleEditor editor;
    QStringList listed = editor.listAllResource2(m_app + "/background/thumbnail/");
    // The listing is sorted before comparing because the test does not rely on the order in which
    // directories are walked.
    listed.sort();
    QCOMPARE(listed, (QStringList{m_app + "/background/thumbnail/more/leaf.png",
                                  m_app + "/background/thumbnail/sea.jpg"}));
    QAbstractItemModel* model = editor.imageTable()->model();
    QCOMPARE(model->columnCount(), 10);
    // Two pictures fit into the first row of ten columns, so there is one row.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(editor.imageTable()->columnWidth(9), 52);
    QCOMPARE(editor.imageTable()->rowHeight(0), 52);
    QCOMPARE(editor.imageTable()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(editor.listAllResource2(m_app + "/nowhere"), QStringList());
}

void TestZStyleEditor::pictureFromThumbnails()
{
    ZStyleEditor editor;
    QAbstractItemModel* model = editor.imageTable()->model();
    // The column is searched for, since the order of the thumbnails is not fixed. Empty cells give
    // an empty string and do not match; -1 means not found and stops the test before it is used as
    // a column.
    int sea = -1;
    for (int c = 0; c < 10; ++c)
        if (model->data(model->index(0, c), Qt::UserRole).toString().endsWith("sea.jpg"))
            sea = c;
    QVERIFY(sea >= 0);
    makeCurrent(editor.imageTable(), 0, sea);
    // The style holds a fixed token and the file name instead of the real directory, while the
    // sample below shows the thumbnail by its full path.
    QCOMPARE(editor.viewStyle, QStringLiteral("background-image: url(tolvarnote_backgroundpath/sea.jpg);"));
    const QString thumb = m_app + "/background/thumbnail/sea.jpg";
    QCOMPARE(editor.imageSample()->text(),
             "<img src=\"" + thumb + "\" width=\"24\" height=\"24\" />");
    editor.show();
    QVERIFY(hasPixel(editor.imageSample()->grab().toImage(), QColor(Qt::darkBlue)));
}

// Covers three answers from the file chooser in turn. An empty name means cancelled and leaves
// "keep" in place. A file from the thumbnail directory is stored with its full path, without the
// token used for table picks. A name that is no picture is taken over just the same.
void TestZStyleEditor::browsedPictureKeepsItsPath()
{
    FakeDialogProvider provider;
    ZStyleEditor editor;
    editor.initStyle("t", "", "keep");
    provider.openFileAnswer = QString();
    editor.imageButton()->click();
    QCOMPARE(editor.viewStyle, QStringLiteral("keep"));
    const QString inside = m_app + "/background/thumbnail/sea.jpg";
    provider.openFileAnswer = inside;
    editor.imageButton()->click();
    QCOMPARE(provider.lastCaption, QStringLiteral("Open File..."));
    QCOMPARE(editor.viewStyle, "background-image: url(" + inside + ");");
    provider.openFileAnswer = "/not/a/picture.txt";
    editor.imageButton()->click();
    QCOMPARE(editor.viewStyle, QStringLiteral("background-image: url(/not/a/picture.txt);"));
}

void TestZStyleEditor::buttonsAndEscapeOnlyHide_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Apply") << "Apply";
    QTest::newRow("Close") << "Close";
    QTest::newRow("Escape") << "Escape";
}

// All three ways out behave alike: the window is hidden and the fields keep the latest edits.
// Swatch (0, 0) turns the style into #FF9797, and Close or Escape does not bring back #FFFFFF. It
// is up to the owner to decide what to do with the values.
void TestZStyleEditor::buttonsAndEscapeOnlyHide()
{
    QFETCH(QString, how);
    ZStyleEditor editor;
    editor.initStyle("Title", "color: red;", "background-color : #FFFFFF;");
    editor.show();
    makeCurrent(editor.colorTable(), 0, 0);
    editor.titleEdit->setText("Edited");
    if (how == "Apply")
        editor.applyButton()->click();
    else if (how == "Close")
        editor.closeButton()->click();
    else
        QTest::keyClick(&editor, Qt::Key_Escape);
    QVERIFY(!editor.isVisible());
    // The owner still reads whatever the fields hold.
    QCOMPARE(editor.viewStyle, QStringLiteral("background-color : #FF9797;"));
    QCOMPARE(editor.titleEdit->text(), QStringLiteral("Edited"));
    QCOMPARE(editor.titleStyle, QStringLiteral("color: red;"));
}

void TestZStyleEditor::initStyleShowsTitleAndStyle()
{
    ZStyleEditor editor;
    editor.initStyle("", "", "");
    QCOMPARE(editor.titleEdit->placeholderText(), QStringLiteral("Input Title Here"));
    editor.initStyle("Groceries", "color: #ff0000;", "background-color : #EEEECE;");
    QCOMPARE(editor.titleEdit->text(), QStringLiteral("Groceries"));
    QCOMPARE(editor.titleEdit->styleSheet(), QStringLiteral("color: #ff0000;"));
    QCOMPARE(editor.titleStyle, QStringLiteral("color: #ff0000;"));
    QCOMPARE(editor.viewStyle, QStringLiteral("background-color : #EEEECE;"));
    editor.show();
    // The title line shows red text.
    const QImage title = editor.titleEdit->grab().toImage();
    // The limits are loose because glyph edges blend red with the background. Both loops test the
    // flag, as otherwise the next pixel would overwrite a hit with false.
    bool reddish = false;
    for (int y = 0; y < title.height() && !reddish; ++y)
        for (int x = 0; x < title.width() && !reddish; ++x) {
            const QColor c = title.pixelColor(x, y);
            reddish = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY(reddish);
}

void TestZStyleEditor::titleStyleButton_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("expected");
    QTest::newRow("OK") << true << "color: blue;";
    QTest::newRow("Cancel") << false << "color: red;";
}

void TestZStyleEditor::titleStyleButton()
{
    QFETCH(bool, accept);
    QFETCH(QString, expected);
    FakeDialogProvider provider;
    QString offered;
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<ZStyleSheetDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        offered = dialog->text();
        // The text is changed in the Cancel row too, so keeping "color: red;" there shows that the
        // edit was discarded.
        dialog->editor()->setText("color: blue;");
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ZStyleEditor editor;
    editor.initStyle("T", "color: red;", "");
    editor.titleStyleButton()->click();
    QCOMPARE(offered, QStringLiteral("color: red;"));
    // An accepted style must reach two places, the value the owner reads and the title line
    // itself.
    QCOMPARE(editor.titleStyle, expected);
    QCOMPARE(editor.titleEdit->styleSheet(), expected);
}

QTEST_MAIN(TestZStyleEditor)
#include "tst_zstyleeditor.moc"
