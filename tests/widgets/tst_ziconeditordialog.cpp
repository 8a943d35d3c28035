// The icon picker dialog and the icon chooser dock over a fixture
// application folder: picture listing rules, the picker's results through the
// dialog hook, and the themed dialog look from Settings.ini.
#include "fakedialogprovider.h"
#include "zappsettings.h"
#include "zdialogtheme.h"
#include "ziconeditor.h"
#include "ziconeditordialog.h"
#include "ztableview.h"
#include "zthumbnailmodel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every file gets PNG data because the format is passed by name, so "a.jpeg" and "b.gif" differ
// from "star.png" in suffix only. Missing parent folders are made first, since save() does not
// create them. Returns false if the picture could not be saved.
bool writePicture(const QString& path)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    // A new QImage of a given size holds uninitialised pixels until it is filled.
    picture.fill(Qt::blue);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return picture.save(path, "PNG");
}

// Replaces the whole file, as WriteOnly truncates it, and makes missing parent folders first. A
// short write counts as a failure, just like a file that cannot be opened.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Reads the paths under Qt::UserRole row by row, left to right, and skips cells without a valid
// value. With 12 columns and blanks only at the end, entry i of the result is the cell at row i /
// 12, column i % 12; the click tests below rely on this.
QStringList gridItems(ZThumbnailModel* model)
{
    QStringList items;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QVariant v = model->data(model->index(r, c), Qt::UserRole);
            if (v.isValid())
                items.append(v.toString());
        }
    }
    return items;
}

// The point is in viewport coordinates, so clicks aimed with it have to be sent to
// view->viewport(), not to the view itself.
QPoint cellCentre(ZTableView* view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
}
}

// Qt Test runs init() and cleanup() around each test method, and around each data row of
// openGetIconFile() and themeLook(), so a Settings.ini or theme written by one run never reaches
// the next.
class TestZIconEditorDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsPicturesBySuffix();
    void subFolderPicturesStayTogether();
    void builtInPicturesComeFirst();
    void twelvePicturesLeaveABlankRow();
    void openGetIconFile_data();
    void openGetIconFile();
    void focusFollowsThePointer();
    void themeLook_data();
    void themeLook();
    void missingThemeKeepsDefaultLook();
    void dockTilesAndSignals();

private:
    // Held by pointer so that each run gets a new folder; deleting the object removes the folder
    // from disk.
    QTemporaryDir* m_dir = nullptr;
    QString m_app;
};

// Builds an application folder with seven pictures and one text file. Five of the pictures carry a
// suffix the listing accepts; "Logo.PNG", "photo.bmp" and "notes.txt" are there to be left out. A
// failed check here keeps the test method from running.
void TestZIconEditorDialog::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_app = m_dir->path();
    // Has to come before a dialog or dock is built: relative picture paths, Settings.ini and the
    // themes folder are all looked up from this path.
    ZAppSettings::setAppDirPath(m_app);
    const QString icons = m_app + "/CustomIcons/";
    QVERIFY(writePicture(icons + "star.png"));
    QVERIFY(writePicture(icons + "a.jpeg"));
    QVERIFY(writePicture(icons + "b.gif"));
    QVERIFY(writePicture(icons + "Logo.PNG"));
    QVERIFY(writePicture(icons + "photo.bmp"));
    QVERIFY(writePicture(icons + "sub/inner.png"));
    QVERIFY(writePicture(icons + "sub/deeper/last.jpg"));
    QVERIFY(writeText(icons + "notes.txt", "not a picture"));
}

void TestZIconEditorDialog::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestZIconEditorDialog::listsPicturesBySuffix()
{
    ZIconEditorDialog dialog;
    QStringList listed = dialog.listAllResource(m_app + "/CustomIcons/");
    // Sorted because only the set of paths matters here; which pictures stand next to each other
    // is checked in subFolderPicturesStayTogether().
    listed.sort();
    // Relative to the application folder; upper-case and other suffixes
    // get no tile.
    QCOMPARE(listed, (QStringList{"CustomIcons/a.jpeg", "CustomIcons/b.gif", "CustomIcons/star.png",
                                  "CustomIcons/sub/deeper/last.jpg", "CustomIcons/sub/inner.png"}));
    // A folder outside the application folder keeps absolute paths.
    QTemporaryDir outside;
    QVERIFY(writePicture(outside.path() + "/x.png"));
    QCOMPARE(dialog.listAllResource(outside.path()), QStringList{outside.path() + "/x.png"});
    // A single picture file is listed as itself; other entries give nothing.
    QCOMPARE(dialog.listAllResource(":/tags.png"), QStringList{":/tags.png"});
    // The suffix rule holds for a file named directly too: the file exists, but its upper-case
    // suffix gives an empty list.
    QCOMPARE(dialog.listAllResource(m_app + "/CustomIcons/Logo.PNG"), QStringList());
    QCOMPARE(dialog.listAllResource(m_app + "/nowhere/"), QStringList());
}

void TestZIconEditorDialog::subFolderPicturesStayTogether()
{
    ZIconEditorDialog dialog;
    const QStringList listed = dialog.listAllResource(m_app + "/CustomIcons/");
    // The sub-folder's pictures (and its own sub-folder's) come as one run.
    const int inner = listed.indexOf("CustomIcons/sub/inner.png");
    const int last = listed.indexOf("CustomIcons/sub/deeper/last.jpg");
    // Needed before the distance check: indexOf() gives -1 for a missing path, and -1 beside a
    // found index 0 would also be 1 apart.
    QVERIFY(inner >= 0 && last >= 0);
    QCOMPARE(qAbs(inner - last), 1);
}

void TestZIconEditorDialog::builtInPicturesComeFirst()
{
    ZIconEditorDialog dialog;
    dialog.setResList({":/category.png", ":/tags.png", ":/custom/", m_app + "/CustomIcons/"});
    const QStringList items = gridItems(dialog.gridModel());
    // Two single pictures and the five accepted ones from CustomIcons make at least 7; ":/custom/"
    // may add more. This also guards the at() calls below.
    QVERIFY(items.size() >= 7);
    QCOMPARE(items.at(0), QStringLiteral(":/category.png"));
    QCOMPARE(items.at(1), QStringLiteral(":/tags.png"));
    for (int i = 2; i < items.size(); ++i)
        QVERIFY2(items.at(i).startsWith(":/custom/") || items.at(i).startsWith("CustomIcons/"),
                 qPrintable(items.at(i)));
    QCOMPARE(items.last().startsWith("CustomIcons/"), true);
    // The view shows the new list: 12 columns, one row more than full rows.
    QCOMPARE(dialog.gridView()->model()->columnCount(), 12);
    // Integer division: 7 pictures give 7 / 12 + 1 = 1 row, 12 give 2 and 23 still give 2.
    QCOMPARE(dialog.gridView()->model()->rowCount(), items.size() / 12 + 1);
    QCOMPARE(dialog.gridView()->columnWidth(11), 34);
}

// Twelve is the edge case of the row rule: 12 / 12 + 1 = 2, so the second row exists but has no
// picture in it.
void TestZIconEditorDialog::twelvePicturesLeaveABlankRow()
{
    QTemporaryDir twelve;
    for (int i = 0; i < 12; ++i)
        QVERIFY(writePicture(twelve.path() + QStringLiteral("/p%1.png").arg(i)));
    ZIconEditorDialog dialog;
    dialog.setResList({twelve.path()});
    QAbstractItemModel* model = dialog.gridView()->model();
    QCOMPARE(model->rowCount(), 2);
    for (int c = 0; c < 12; ++c)
        QCOMPARE(model->flags(model->index(1, c)), Qt::NoItemFlags);
    // A blank cell holds no path.
    dialog.onIconPressed(model->index(0, 3));
    QVERIFY(!dialog.getIconFile().isEmpty());
    // The press on a filled cell came first on purpose: the empty path now shows that a blank cell
    // clears an earlier choice, not merely that nothing was ever chosen.
    dialog.onIconPressed(model->index(1, 3));
    QCOMPARE(dialog.getIconFile(), QString());
}

// "action" is a list of steps separated by spaces, "browsed" is the fake file dialog's answer,
// with "" for a cancelled one, and an "expected" ending in "/" is compared as a prefix only.
void TestZIconEditorDialog::openGetIconFile_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("browsed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("click, OK") << "click OK" << "" << ":/tags.png";
    QTest::newRow("double click") << "double" << "" << ":/tags.png";
    QTest::newRow("click CustomIcons, OK") << "click-custom OK" << "" << "CustomIcons/";
    QTest::newRow("browse, OK") << "browse OK" << "\"/elsewhere/pic.png\"" << "/elsewhere/pic.png";
    QTest::newRow("browse cancelled, OK") << "browse OK" << "" << "";
    QTest::newRow("OK without choice") << "OK" << "" << "";
    QTest::newRow("click blank, OK") << "click-blank OK" << "" << "";
    QTest::newRow("click, Cancel") << "click Cancel" << "" << "";
    QTest::newRow("click, Escape") << "click Escape" << "" << "";
    QTest::newRow("click, close window") << "click close" << "" << "";
}

// The provider's answer hook plays the user: it gets the dialog that OpenGetIconFile() wants to
// run, carries out the steps on it and returns the result code. The checks after the call then
// look at the returned path, the signals caught and the dialog's lifetime.
void TestZIconEditorDialog::openGetIconFile()
{
    QFETCH(QString, action);
    QFETCH(QString, browsed);
    QFETCH(QString, expected);
    FakeDialogProvider provider;
    provider.openFileAnswer = browsed;
    QPointer<ZIconEditorDialog> seen;
    QStringList saved;
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<ZIconEditorDialog*>(d);
        // The cast to int matches dialog->result() below; a lambda without a stated return type
        // needs the same type from each return.
        if (!dialog)
            return int(QDialog::Rejected);
        seen = dialog;
        connect(dialog, &ZIconEditorDialog::saveEvent, [&](const QString& p) { saved << p; });
        // Shown before the steps, so that the grid is laid out for cellCentre() and the widgets
        // can take mouse and key events.
        dialog->show();
        ZTableView* view = dialog->gridView();
        // Places the last picture and a blank cell. With 14 pictures the last is at row 13 / 12 =
        // 1, column 13 % 12 = 1. Column 11 of row 14 / 12 = 1 is blank, and is so for any count,
        // because the last row holds at most 11 pictures.
        const int items = gridItems(dialog->gridModel()).size();
        for (const QString& step : action.split(' ')) {
            if (step == "click")
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 0, 1));
            else if (step == "click-custom")
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  cellCentre(view, (items - 1) / 12, (items - 1) % 12));
            else if (step == "click-blank")
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  cellCentre(view, items / 12, 11));
            else if (step == "double") {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 0, 1));
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 0, 1));
            } else if (step == "browse")
                dialog->browseButton()->click();
            else if (step == "OK")
                dialog->okButton()->click();
            else if (step == "Cancel")
                dialog->cancelButton()->click();
            else if (step == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (step == "close")
                dialog->close();
        }
        return dialog->result();
    };
    const QString result = ZIconEditorDialog::OpenGetIconFile(
        {":/category.png", ":/tags.png", ":/custom/", m_app + "/CustomIcons/"}, nullptr);
    QCOMPARE(provider.dialogRuns, 1);
    QCOMPARE(provider.lastDialogTitle, QStringLiteral("Select Icon..."));
    // Which CustomIcons picture comes last is left open, so only its folder is checked, and that
    // the path is relative to the application folder.
    if (expected.endsWith('/'))
        QVERIFY2(result.startsWith(expected) && !result.contains(m_app), qPrintable(result));
    else
        QCOMPARE(result, expected);
    // The dialog lives on the function's stack only.
    QVERIFY(seen.isNull());
    if (action.contains("browse")) {
        QCOMPARE(provider.lastCaption, QStringLiteral("Open File..."));
        QCOMPARE(provider.lastFilter, QStringLiteral("Image-Files (*.png *.jpg);;All Files (*)"));
    }
    // OK and a double click announce the choice, the others do not.
    const bool announces = action.contains("OK") || action == "double";
    // OK announces even an empty choice: "OK without choice" and a cancelled browse each give one
    // signal carrying "", which a receiver has to expect.
    QCOMPARE(saved.size(), announces ? 1 : 0);
    if (announces)
        QCOMPARE(saved.first(), result);
}

// The enter event is sent by hand, so the real pointer's place does not matter. hasFocus() needs
// an active window, which may come late; hence the wait for exposure and the retrying check.
void TestZIconEditorDialog::focusFollowsThePointer()
{
    ZIconEditorDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&dialog, &enter);
    QTRY_VERIFY(dialog.okButton()->hasFocus());
}

void TestZIconEditorDialog::themeLook_data()
{
    QTest::addColumn<QString>("opacityLine");
    QTest::addColumn<double>("opacity");
    QTest::newRow("no opacity key") << "" << 1.0;
    QTest::newRow("opacity 0 is held at the least opacity") << "app.Opacity=0" << 0.1;
    QTest::newRow("opacity 50") << "app.Opacity=50" << 0.501;
    QTest::newRow("opacity 100") << "app.Opacity=100" << 1.0;
}

// Both files are written before the dialog is built, because it takes its look in the constructor:
// the sheet and opacity are checked without showing it. In the sheet, %1 becomes the background
// colour, %2 the image name, and tolvarnote_themepath the theme's folder.
void TestZIconEditorDialog::themeLook()
{
    QFETCH(QString, opacityLine);
    QFETCH(double, opacity);
    QVERIFY(writeText(m_app + "/themes/dark/dialog.qss",
                      "QDialog { background: %1; } QGroupBox { border-image: "
                      "url(tolvarnote_themepath/frame.png); } /* %2 */"));
    QVERIFY(writeText(m_app + "/Settings.ini",
                      "[Settings]\napp.theme=dark\napp.BackGroundColor=#123456\n"
                      "app.BackGroundImage=sky.png\n"
                          + opacityLine.toUtf8() + "\n"));
    // Tight enough to tell the expected 0.501 for a setting of 50 from a plain 0.5.
    QVERIFY(qAbs(ZDialogTheme::opacity() - opacity) < 1e-6);
    ZIconEditorDialog dialog;
    const QString sheet = dialog.styleSheet();
    QVERIFY2(sheet.contains("background: #123456;"), qPrintable(sheet));
    QVERIFY2(sheet.contains("url(" + m_app + "/themes/dark/frame.png)"), qPrintable(sheet));
    QVERIFY2(sheet.contains("/* sky.png */"), qPrintable(sheet));
    // A wider tolerance than above, since Qt keeps a window's opacity in steps of 1/255 and gives
    // back only a value near the one set.
    QVERIFY(qAbs(dialog.windowOpacity() - opacity) < 0.01);
}

// Opacity goes with the theme: although Settings.ini asks for 30, the window stays fully opaque as
// long as no style sheet can be loaded.
void TestZIconEditorDialog::missingThemeKeepsDefaultLook()
{
    QVERIFY(writeText(m_app + "/Settings.ini", "[Settings]\napp.theme=gone\napp.Opacity=30\n"));
    ZIconEditorDialog dialog;
    QCOMPARE(dialog.styleSheet(), QString());
    QCOMPARE(dialog.windowOpacity(), 1.0);
    // A theme folder without dialog.qss is the same.
    QVERIFY(QDir().mkpath(m_app + "/themes/gone"));
    QString sheet;
    QVERIFY(!ZDialogTheme::styleSheet(&sheet));
    QVERIFY(!ZDialogTheme::apply(&dialog, true));
    QCOMPARE(dialog.windowOpacity(), 1.0);
}

// The steps share one dock and one signal spy, so their order matters: takeFirst() empties the spy
// after each announcement, and the next count starts from 0 again.
void TestZIconEditorDialog::dockTilesAndSignals()
{
    FakeDialogProvider provider;
    ZIconEditor dock;
    const QStringList items = gridItems(dock.gridModel());
    QVERIFY(items.size() >= 7);
    // The dock brings its own list, with these two the other way round than in the picker tests,
    // so cell (0, 1) is ":/category.png" here.
    QCOMPARE(items.at(0), QStringLiteral(":/tags.png"));
    QCOMPARE(items.at(1), QStringLiteral(":/category.png"));
    QVERIFY(items.contains("CustomIcons/sub/inner.png"));
    QVERIFY(!items.contains("CustomIcons/Logo.PNG"));
    QCOMPARE(dock.features(), QDockWidget::DockWidgetFloatable);

    QSignalSpy saved(&dock, &ZIconEditor::saveEvent);
    dock.show();
    // OK without a choice announces "" and the dock stays open.
    dock.okButton()->click();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.takeFirst().at(0).toString(), QString());
    QVERIFY(dock.isVisible());
    // A double click announces the current picture and keeps the dock open.
    ZTableView* view = dock.gridView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 0, 1));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 0, 1));
    // A count of 1 after both lines also shows that the single click before the double click
    // announced nothing.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.takeFirst().at(0).toString(), QStringLiteral(":/category.png"));
    QVERIFY(dock.isVisible());
    QVERIFY(!dock.previewLabel()->pixmap(Qt::ReturnByValue).isNull());
    // Browsing drops double quotes; Escape and Cancel hide without a signal.
    provider.openFileAnswer = "\"/x/y.png\"";
    dock.browseButton()->click();
    QCOMPARE(dock.iconFile(), QStringLiteral("/x/y.png"));
    QTest::keyClick(&dock, Qt::Key_Escape);
    QVERIFY(!dock.isVisible());
    dock.show();
    dock.cancelButton()->click();
    QVERIFY(!dock.isVisible());
    // Covers everything since the double click: browsing, Escape and Cancel.
    QCOMPARE(saved.count(), 0);
}

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestZIconEditorDialog)
#include "tst_ziconeditordialog.moc"
