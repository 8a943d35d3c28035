// Shows the picker and style dialogs as a user meets them, checks a few
// things of their layout, and with TOLVARNOTE_SHOT_DIR set to a folder saves
// pictures of them there (tools/screenshots.sh).
#include "zappsettings.h"
#include "zgradientdialog.h"
#include "zgradientmanager.h"
#include "ziconeditor.h"
#include "ziconeditordialog.h"
#include "zstyleeditor.h"
#include "zstylesheetdialog.h"
#include "zstylesheeteditor.h"
#include "ztableview.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {
// Does nothing while the variable is unset or empty, so the checks run without writing files. The
// folder must already exist, because saving a pixmap does not create it. QVERIFY returns from this
// helper only: a failed save marks the test as failed, but the calling slot carries on.
void shoot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

// A small picture: a rounded tile of the colour with a letter on it.
bool writeIcon(const QString& path, const QColor& colour, const QString& letter, int size = 32)
{
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    // The half pixels put the one-pixel outline exactly on whole pixels. With size 32 the path
    // runs from 1.5 to 30.5, so the pen covers 1 to 31 and one transparent pixel stays free on
    // each side.
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(size / 2);
    f.setBold(true);
    p.setFont(f);
    p.drawText(picture.rect(), Qt::AlignCenter, letter);
    p.end();
    // QImage::save does not create folders. The result of mkpath is not looked at, since a folder
    // that could not be made shows up as false from the save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, "PNG");
}

bool writeBackground(const QString& path, const QColor& a, const QColor& b)
{
    QImage picture(96, 64, QImage::Format_ARGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 96, 64);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(picture.rect(), g);
    p.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, "PNG");
}

// Makes the cell current and the only selected one through the selection model, without a mouse
// click, so the cell need not be in view. Row and column count from 0.
void select(ZTableView* table, int row, int column)
{
    table->selectionModel()->setCurrentIndex(table->model()->index(row, column),
                                             QItemSelectionModel::ClearAndSelect);
}
}

class TestZPickerGallery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void iconPicker();
    void iconPickerThemed();
    void iconDock();
    void styleSheetDialog();
    void styleEditor();
    void gradientPicker();

private:
    // Stands in for the application folder in all slots: icons, thumbnails, the theme and
    // Settings.ini go below it. It is removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestZPickerGallery::initTestCase()
{
    // Qt Test runs this slot once before the others, so the path is set before the first dialog is
    // built.
    ZAppSettings::setAppDirPath(m_dir.path());
    const QString icons = m_dir.path() + "/CustomIcons/";
    const QList<QColor> colours = {QColor("#3465a4"), QColor("#73d216"), QColor("#f57900"),
                                   QColor("#cc0000"), QColor("#75507b"), QColor("#c4a000"),
                                   QColor("#06989a")};
    // Makes icon00.png to icon16.png with the letters A to Q. The two-digit number keeps name
    // order equal to number order, and the modulo starts the seven colours again at icon07.
    for (int i = 0; i < 17; ++i) {
        QVERIFY(writeIcon(icons + QStringLiteral("icon%1.png").arg(i, 2, 10, QLatin1Char('0')),
                          colours.at(i % colours.size()), QString(QChar('A' + i))));
    }
    // A picture of another size, 128 pixels against 32, one folder deeper than the rest.
    QVERIFY(writeIcon(icons + "big/photo.png", QColor("#555753"), "P", 128));
    const QString thumbs = m_dir.path() + "/background/thumbnail/";
    QVERIFY(writeBackground(thumbs + "sea.png", QColor("#a8d8ff"), QColor("#1f5f9f")));
    QVERIFY(writeBackground(thumbs + "sand.png", QColor("#fff1c6"), QColor("#d6a85b")));
    QVERIFY(writeBackground(thumbs + "leaf.png", QColor("#e3fbe9"), QColor("#4e9a06")));
}

void TestZPickerGallery::iconPicker()
{
    ZIconEditorDialog dialog;
    // Mixes single resource files with a resource folder and a folder on disk; the folders end in
    // a slash.
    dialog.setResList({":/category.png", ":/tags.png", ":/custom/", m_dir.path() + "/CustomIcons/"});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ZTableView* view = dialog.gridView();
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // view itself. The window has to be exposed first, so that the cells have their final places.
    // The target is the third cell of the first row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 2)).center());
    QVERIFY(!dialog.getIconFile().isEmpty());
    // All twelve columns fit: no horizontal scrolling in the picker.
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    // Tiles are square: a 32-pixel picture is not cut off at the bottom.
    QCOMPARE(view->rowHeight(0), 34);
    shoot(&dialog, "iconpicker");
}

void TestZPickerGallery::iconPickerThemed()
{
    const QString theme = m_dir.path() + "/themes/blue/";
    QDir().mkpath(theme);
    QFile qss(theme + "dialog.qss");
    QVERIFY(qss.open(QIODevice::WriteOnly));
    // The %1 goes into the file as it stands; nothing in this slot fills it in.
    qss.write("QDialog { background-color: %1; }\n"
              "QGroupBox { border: 1px solid #7a9cc6; border-radius: 4px; margin-top: 8px; }\n"
              "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: #204a87; }\n"
              "QPushButton { background: #e8f0fb; border: 1px solid #7a9cc6; padding: 4px 12px; }\n");
    // Closing flushes the buffered text to disk. Both this file and Settings.ini must be complete
    // before the dialog is built.
    qss.close();
    QFile ini(m_dir.path() + "/Settings.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The theme value matches the folder name made above, and an opacity of 100 goes with the
    // window opacity of 1.0 compared below.
    ini.write("[Settings]\napp.theme=blue\napp.BackGroundColor=#dce8f7\napp.Opacity=100\n");
    ini.close();
    ZIconEditorDialog dialog;
    dialog.setResList({":/category.png", ":/tags.png", m_dir.path() + "/CustomIcons/"});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowOpacity(), 1.0);
    shoot(&dialog, "iconpicker-themed");
    // The folder is shared, so the settings are taken away again before the next slots run.
    QFile::remove(m_dir.path() + "/Settings.ini");
}

void TestZPickerGallery::iconDock()
{
    ZIconEditor dock;
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    shoot(&dock, "icondock");
}

void TestZPickerGallery::styleSheetDialog()
{
    ZStyleSheetDialog dialog;
    dialog.setText("color: #204a87;\nbackground-color: #EEEECE;\nfont: 600 12pt \"DejaVu Sans\";");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    shoot(&dialog, "stylesheetdialog");
    // The preview shows the sample on the background colour.
    const QImage preview = dialog.previewLabel()->grab().toImage();
    // Samples one pixel in from the right edge at half height, where background is expected and
    // not the sample text.
    QCOMPARE(preview.pixelColor(preview.width() - 2, preview.height() / 2), QColor("#EEEECE"));
    // The tool bar shows every insert action in full.
    QToolBar* bar = dialog.editor()->toolBar();
    // A tool bar narrower than its size hint moves the actions that do not fit behind an extension
    // button.
    QVERIFY(bar->sizeHint().width() <= bar->width());
}

void TestZPickerGallery::styleEditor()
{
    ZStyleEditor editor;
    editor.initStyle("Groceries for the weekend", "color: #204a87; font-weight: bold;", "");
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    select(editor.colorTable(), 2, 7);
    select(editor.imageTable(), 0, 1);
    shoot(&editor, "styleeditor");
    // The whole colour table is in sight: 10 rows, no vertical scrolling.
    QVERIFY(!editor.colorTable()->verticalScrollBar()->isVisible());
}

void TestZPickerGallery::gradientPicker()
{
    // Declared before the dialog that gets its address, so it is destroyed after it.
    ZGradientManager manager;
    QFile xml(":/defaultgradients.xml");
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QVERIFY(manager.restoreState(QString::fromUtf8(xml.readAll())));
    ZGradientDialog dialog(&manager);
    dialog.setWindowTitle("Select Gradient");
    dialog.selectGradient("Czech");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The list is filled from the gradients restored above, so a change to their number in the XML
    // needs a change here.
    QCOMPARE(dialog.listWidget()->count(), 19);
    shoot(&dialog, "gradientpicker");
}

QTEST_MAIN(TestZPickerGallery)
#include "tst_zpickergallery.moc"
