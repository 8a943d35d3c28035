// The look of an installed program: with the tree `cmake --install` makes,
// the appearance page lists the shipped window and icon themes, a theme
// chosen there applies, and a note background picture from the user's
// background folder shows on the note's cell, its pool tile and the note
// list page's picture sample alike.
#include "zappsettings.h"
#include "zdialogtheme.h"
#include "ziconlistmodel.h"
#include "zitemroles.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "znotepreview.h"
#include "zobjectpool.h"
#include "zsettingmainstyle.h"
#include "zsettingnoteview.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kBuildDir = QStringLiteral(TOLVARNOTE_BUILD_DIR);
const QString kCMake = QStringLiteral(TOLVARNOTE_CMAKE_COMMAND);
const char kPictureStyle[] = "background-image: url( tolvarnote_backgroundpath/paper.png );";
const QColor kPaper(0xf5, 0xe6, 0xc8);

// The share of an image's pixels in the paper's colour.
qreal paperShare(const QImage& image)
{
    int paper = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            paper += QColor(image.pixel(x, y)) == kPaper;
    }
    return image.isNull() ? 0 : qreal(paper) / (image.width() * image.height());
}

} // namespace

class TestZInstalledLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void themeListsFilled();
    void themeApplies();
    void backgroundOnCellsAndTiles();

private:
    QTemporaryDir* m_dir = nullptr;
    QString m_prefix;
    QString m_picture;
};

void TestZInstalledLook::initTestCase()
{
    // Beside the build: the install is a copy of what the build made.
    m_dir = new QTemporaryDir(kBuildDir + QStringLiteral("/tst_zinstalledlook-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_prefix = m_dir->path() + QStringLiteral("/prefix");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(kCMake, {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"), m_prefix});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());

    // The program as started from the installed launcher, on a fresh home.
    const QString home = m_dir->path() + QStringLiteral("/home");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    ZAppSettings::setAppDirPath(m_prefix + QStringLiteral("/bin"), false);
    QVERIFY(!ZAppSettings::isPortable());
    QVERIFY2(ZAppSettings::folderPath(ZAppSettings::Themes).startsWith(m_prefix + QStringLiteral("/share/")),
             qPrintable(ZAppSettings::folderPath(ZAppSettings::Themes)));
    QVERIFY(!QFileInfo::exists(m_prefix + QStringLiteral("/bin/themes")));

    // A picture the user put into the background folder.
    const QString backgrounds = ZAppSettings::folderPath(ZAppSettings::Backgrounds);
    QVERIFY(backgrounds.startsWith(home));
    QVERIFY(QDir().mkpath(backgrounds));
    m_picture = backgrounds + QStringLiteral("/paper.png");
    QImage paper(32, 32, QImage::Format_RGB32);
    paper.fill(kPaper);
    QVERIFY(paper.save(m_picture));
}

void TestZInstalledLook::cleanupTestCase()
{
    delete m_dir;
}

void TestZInstalledLook::themeListsFilled()
{
    ZSettingMainStyle page;
    QVERIFY2(page.themeNames.contains(QStringLiteral("default")) && page.themeNames.contains(QStringLiteral("graphite")),
             qPrintable(page.themeNames.join(QLatin1Char(','))));
    QCOMPARE(page.themeModel->rowCount(), page.themeNames.size());
    for (const QString& preview : page.themeIcons)
        QVERIFY2(QFileInfo(preview).isFile() && preview.startsWith(m_prefix), qPrintable(preview));
    QVERIFY(page.iconThemeBox->count() > 0);
    QVERIFY(page.iconThemeBox->findText(QStringLiteral("silk")) >= 0);
}

void TestZInstalledLook::themeApplies()
{
    ZSettingMainStyle page;
    const int graphite = page.themeNames.indexOf(QStringLiteral("graphite"));
    QVERIFY(graphite >= 0);
    page.onThemeListClicked(page.themeModel->index(graphite, 0));
    QCOMPARE(ZDialogTheme::currentTheme(), QStringLiteral("graphite"));
    // The page wears the theme's dialog sheet, its pictures from the
    // installed theme folder.
    QVERIFY(!page.styleSheet().isEmpty());
    QString sheet;
    QVERIFY(ZDialogTheme::readSheet(ZDialogTheme::themeFolder(QStringLiteral("graphite")), QStringLiteral("dialog.qss"),
                                    QString(), QString(), &sheet));
    QVERIFY(ZDialogTheme::themeFolder(QStringLiteral("graphite")).startsWith(m_prefix));
    QVERIFY(!sheet.contains(QLatin1String("tolvarnote_themepath")));
}

void TestZInstalledLook::backgroundOnCellsAndTiles()
{
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QLatin1String(kPictureStyle));
    ZNote note;
    note.setName(QStringLiteral("Paper"));

    const QString cell = ZNoteCellDelegate::cellStyle(&note);
    QVERIFY2(cell.contains(m_picture), qPrintable(cell));

    // The cell as the list paints it: mostly paper.
    QStandardItemModel model;
    auto* item = new QStandardItem;
    item->setData(QVariant::fromValue<ZNote*>(&note), ZItemRole);
    model.appendRow(item);
    QTableView table;
    ZNoteCellDelegate delegate(&table);
    QImage painted(240, 160, QImage::Format_ARGB32);
    painted.fill(Qt::black);
    {
        QPainter painter(&painted);
        QStyleOptionViewItem option;
        option.initFrom(&table);
        option.rect = painted.rect();
        delegate.paint(&painter, option, model.index(0, 0));
    }
    QVERIFY2(paperShare(painted) > 0.5, qPrintable(QString::number(paperShare(painted))));

    // The pool's tile: the same picture, and it shows.
    ZObjectPool pool;
    pool.add2PoolList(&note);
    ZNotePreview* tile = pool.tileOf(&note);
    QVERIFY(tile);
    QVERIFY2(tile->styleSheet().contains(m_picture), qPrintable(tile->styleSheet()));
    tile->resize(160, 100);
    const QImage shown = tile->grab().toImage();
    QVERIFY2(paperShare(shown) > 0.5, qPrintable(QString::number(paperShare(shown))));

    ZSettingNoteView page;
    QVERIFY(page.imageRadio->isChecked());
    QVERIFY(!page.imageSample->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(ZSettingNoteView::imagePathOf(QLatin1String(kPictureStyle)), m_picture);
    QCOMPARE(ZSettingNoteView::imageStyleFor(m_picture), QStringLiteral("background-image: url( tolvarnote_backgroundpath/paper.png );"));
    pool.clearPoolList();
}

QTEST_MAIN(TestZInstalledLook)
#include "tst_zinstalledlook.moc"
