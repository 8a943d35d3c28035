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
#include "znotecategory.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetemplate.h"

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
#include <QSharedPointer>
#include <QSqlDatabase>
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
    void noteTemplatesShip_data();
    void noteTemplatesShip();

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
void TestZInstalledLook::noteTemplatesShip_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed tree") << true;
    QTest::newRow("build tree") << false;
}

// The note templates that ship are found where the program looks for them,
// in the installed tree (through the list the New Note From Templates menu
// shows) and in the build's folder, and each makes a note with its page,
// today's date in its title, written to the store.
void TestZInstalledLook::noteTemplatesShip()
{
    QFETCH(bool, installed);
    ZNoteSession::getInstance();
    QList<ZNoteTemplate*> templates;
    QList<QSharedPointer<ZNoteTemplate>> owned;
    if (installed) {
        QVERIFY2(ZAppSettings::folderPath(ZAppSettings::NoteTemplates).startsWith(m_prefix + QStringLiteral("/share/")),
                 qPrintable(ZAppSettings::folderPath(ZAppSettings::NoteTemplates)));
        templates = ZNoteTemplate::GetTempleList();
    } else {
        const QDir folder(kBuildDir + QStringLiteral("/app/NoteTemplates/en"));
        for (const QString& name : folder.entryList({QStringLiteral("*.znt")}, QDir::Files, QDir::Name)) {
            QSharedPointer<ZNoteTemplate> temple(new ZNoteTemplate(nullptr));
            QVERIFY2(temple->loadFromfile(folder.filePath(name)), qPrintable(name));
            owned << temple;
            templates << temple.data();
        }
    }

    const QDate today = QDate::currentDate();
    const QString day = today.toString(Qt::ISODate);
    // Name -> a heading of its page, its title.
    const QMap<QString, QPair<QString, QString>> expected{
        {QStringLiteral("Meeting"), {QStringLiteral("<h2>Action items</h2>"), QStringLiteral("Meeting ") + day}},
        {QStringLiteral("To-Do List"), {QStringLiteral("<h2>This week</h2>"), QStringLiteral("To-Do ") + day}},
        {QStringLiteral("Journal Day"),
         {QStringLiteral("<h2>Grateful for</h2>"), QLocale::c().toString(today, QStringLiteral("dddd, d MMMM yyyy"))}},
    };
    QStringList names;
    for (ZNoteTemplate* temple : templates)
        names << temple->templeName;
    names.sort();
    QCOMPARE(names, QStringList(expected.keys()));

    const QString storeFile = m_dir->path() + QStringLiteral("/templates-%1/index.zns").arg(installed);
    QVERIFY(QDir().mkpath(QFileInfo(storeFile).path()));
    QMap<QString, QString> made; // uid -> template name
    {
        ZNoteStore store;
        QVERIFY(store.initDb(storeFile) && store.initDBSchema() && store.initDb(storeFile) && store.loadDb());
        auto* category = new ZNoteCategory;
        category->setName(QStringLiteral("Work"));
        category->setStore(&store);
        QVERIFY(store.insertCategory(category));
        for (ZNoteTemplate* temple : templates) {
            QVERIFY2(temple->templePath.startsWith(installed ? m_prefix : kBuildDir), qPrintable(temple->templePath));
            QVERIFY2(!QIcon(temple->templeIcon).pixmap(16, 16).isNull(), qPrintable(temple->templeIcon));
            // As the menu's New Note From Templates makes it.
            auto* note = new ZNote;
            note->setContentType(ZNOTE_TYPE_ZNF);
            note->setStore(&store);
            note->setName(QString());
            note->setCategoryId(category->getUid());
            QVERIFY(store.insertNote(note, category, nullptr, true));
            QVERIFY2(note->fromTemplate(temple), qPrintable(temple->templeName));
            made.insert(note->getUid(), temple->templeName);
        }
        store.closeDb();
    }
    QSqlDatabase::removeDatabase(storeFile);

    // What the store holds once opened again.
    ZNoteStore again;
    QVERIFY(again.initDb(storeFile) && again.loadDb());
    for (auto it = made.constBegin(); it != made.constEnd(); ++it) {
        ZNote* note = again.loadNote(it.key());
        QVERIFY(note);
        const QString body = note->getContent();
        QVERIFY2(body.contains(expected.value(it.value()).first), qPrintable(it.value() + QStringLiteral(": ") + body));
        QVERIFY2(!body.contains(QLatin1String("tolvarnote_")), qPrintable(body));
        QCOMPARE(note->getName(), expected.value(it.value()).second);
    }
    again.closeDb();
}

#include "tst_zinstalledlook.moc"
