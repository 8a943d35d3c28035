// The tree and note list pages, the hot key and extension pages and the
// autostart entry.
#include "settingsfixture.h"

#include "filesizelimit.h"
#include "zappautorunn.h"
#include "zcolordialog.h"
#include "zdialogprovider.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zlineedit.h"
#include "zsettingextension.h"
#include "zsettinghotkey.h"
#include "zsettingnoteview.h"
#include "zsettingtreepanel.h"
#include "ztablewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

using namespace SettingsFixture;

namespace {

// Answers the colour dialog with a fixed colour and the picture picker by
// choosing nothing.
class Dialogs : public ZDialogProvider
{
public:
    // Installs itself for its lifetime and leaves no provider behind, so one object at a time is
    // meant to exist.
    Dialogs() { ZDialogProvider::setInstance(this); }
    ~Dialogs() override { ZDialogProvider::setInstance(nullptr); }
    int execDialog(QDialog* dialog) override
    {
        if (auto* colors = qobject_cast<QColorDialog*>(dialog)) {
            colors->setCurrentColor(color);
            return color.isValid() ? QDialog::Accepted : QDialog::Rejected;
        }
        return QDialog::Rejected;
    }
    QColor color;
};

// An extension as the manager loads it, without a library.
class NamedExtension : public ZExtension
{
public:
    NamedExtension(const QString& uid, const QString& name)
    {
        setUid(uid);
        setName(name);
    }
};

} // namespace

// Most tests follow one pattern: write an INI file, build the page, change a widget, start an
// Announcements object, save, and compare what was announced with what the file holds. Entries
// read key=value. Several tests save a second time, which must stay silent because the page then
// has nothing new to report.
class TestZSettingPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void treeSave_data();
    void treeSave();
    void treeRestoreAndNoSave();

    void noteViewEmptyProfile();
    void noteViewSave_data();
    void noteViewSave();
    void noteViewFishEyeAnnouncesFocusHeight_data();
    void noteViewFishEyeAnnouncesFocusHeight();
    void noteViewPreviewStyle_data();
    void noteViewPreviewStyle();
    void noteViewLoadsPreviewStyle_data();
    void noteViewLoadsPreviewStyle();
    void noteViewColumnOutOfRange();
    void announceBeforeWrite();

    void autostartEntry();
    void autostartOntoFullDisk_data();
    void autostartOntoFullDisk();
    void autostartQuoting_data();
    void autostartQuoting();

    void hotKeyCaptureAndSave();
    void hotKeyEmptyGroup();
    void hotKeyDefaultsShown_data();
    void hotKeyDefaultsShown();
    void hotKeyOnlyKeysTaken_data();
    void hotKeyOnlyKeysTaken();
    void hotKeyBeforeShortcuts();
    void hotKeyStoredTextNoKey_data();
    void hotKeyStoredTextNoKey();

    void disableListTransitions_data();
    void disableListTransitions();
    void extensionSwitch();
    void tableColumnsReadWhole_data();
    void tableColumnsReadWhole();

private:
    AppFolder* m_dir = nullptr;
    Dialogs* m_dialogs = nullptr;
};

void TestZSettingPages::init()
{
    m_dir = new AppFolder;
    QVERIFY(m_dir->isValid());
    // These two are set through ZAppSettings rather than through the file, and some tests here
    // change them. They start out empty and off, as noteViewEmptyProfile expects when it finds no
    // radio button checked.
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
    ZAppSettings::setQuickValue(QStringLiteral("notelist.randomStyle"), false);
    m_dialogs = new Dialogs;
}

void TestZSettingPages::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// --- Tree page ------------------------------------------------------------------

void TestZSettingPages::treeSave_data()
{
    // ini is the file before the page opens, check the key of the box to set (empty: none), on its
    // new state, and announced the exact list the first save must report.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("announced");
    // An unticked box and a missing key count as equal, so nothing is written just because the key
    // is absent.
    QTest::newRow("absent keys, untouched") << "" << "" << false << QStringList();
    QTest::newRow("lock tag alone") << "" << "treeview.lockTag" << true << QStringList{"treeview.lockTag=true"};
    QTest::newRow("turned off") << "[Settings]\ntreeview.showNoteNum=true\n" << "treeview.showNoteNum" << false
                                << QStringList{"treeview.showNoteNum=false"};
    // Setting a box to the state it already has is no change, even though the key is present.
    QTest::newRow("already stored") << "[Settings]\ntreeview.autorefreshdate=true\n" << "treeview.autorefreshdate"
                                    << true << QStringList();
}

void TestZSettingPages::treeSave()
{
    QFETCH(QString, ini);
    QFETCH(QString, check);
    QFETCH(bool, on);
    QFETCH(QStringList, announced);
    writeIni(ini);
    ZSettingTreePanel page;
    if (!check.isEmpty())
        page.checkBox(check)->setChecked(on);
    // Starts after the box was set, so a page that announced on the tick instead of on the save
    // would miss the expected entry.
    Announcements heard;
    page.settingSave(true);
    QCOMPARE(heard.list, announced);
    for (const QString& entry : announced)
        QCOMPARE(stored(entry.section(QLatin1Char('='), 0, 0)).toBool(), on);
    // An empty INI may leave no file at all or an empty one, so both are accepted as long as the
    // key is absent.
    if (announced.isEmpty() && ini.isEmpty())
        QVERIFY(!QFile::exists(ZAppSettings::settingsFilePath()) || !isStored(QStringLiteral("treeview.lockTag")));
    // A second save without a change says nothing.
    heard.list.clear();
    // The first save has to move the page's idea of the stored state forward; otherwise the same
    // change would be announced again.
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
}

void TestZSettingPages::treeRestoreAndNoSave()
{
    // app.replacefont is not touched in this test; it shows that a save leaves an unrelated key
    // alone.
    writeIni(QStringLiteral("[Settings]\ntreeview.lockTree=true\napp.replacefont=Serif\n"));
    ZSettingTreePanel page;
    QVERIFY(page.checkBox(QStringLiteral("treeview.lockTree"))->isChecked());
    page.checkBox(QStringLiteral("treeview.lockTree"))->setChecked(false);
    page.checkBox(QStringLiteral("treeview.showTagNoteNum"))->setChecked(true);
    Announcements heard;
    // A save of false must write nothing: the stored lockTree=true is still there for
    // restoreDefault to go back to.
    page.settingSave(false);
    // Default here means the state before the edits: lockTree is ticked again as stored, and
    // showTagNoteNum, which has no key, is unticked. The save that follows therefore finds no
    // difference.
    page.restoreDefault();
    QVERIFY(page.checkBox(QStringLiteral("treeview.lockTree"))->isChecked());
    QVERIFY(!page.checkBox(QStringLiteral("treeview.showTagNoteNum"))->isChecked());
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
    QCOMPARE(stored(QStringLiteral("app.replacefont")).toString(), QStringLiteral("Serif"));
}

// --- Note list page -------------------------------------------------------------

// An empty profile shows what the note list runs with, and a save of it
// writes nothing.
void TestZSettingPages::noteViewEmptyProfile()
{
    ZSettingNoteView page;
    QCOMPARE(page.columnWidthBox->value(), 300);
    QCOMPARE(page.focusHeightBox->value(), 320);
    QCOMPARE(page.normalHeightBox->value(), 160);
    QCOMPARE(page.saveIntervalBox->value(), 10);
    QVERIFY(!page.randomRadio->isChecked() && !page.colorRadio->isChecked() && !page.imageRadio->isChecked());
    Announcements heard;
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
    QVERIFY(!isStored(QStringLiteral("notelist.focusHeight")));
    QVERIFY(!isStored(QStringLiteral("notelist.showCloseTab")));
    // A height the user then chooses is written, and only once.
    page.focusHeightBox->setValue(200);
    // 200 differs from the 320 shown before, so this one height is announced and written to both
    // the file and the quick values; the other defaults are not announced.
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList{QStringLiteral("notelist.focusHeight=200")});
    QCOMPARE(stored(QStringLiteral("notelist.focusHeight")).toString(), QStringLiteral("200"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.focusHeight")).toInt(), 200);
    heard.list.clear();
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
}

void TestZSettingPages::noteViewSave_data()
{
    // change names the one widget the test moves; announced is the whole expected list, so a
    // second entry caused by the same move fails the row.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("announced");
    QTest::newRow("close tab") << "closeTab" << "notelist.showCloseTab=true";
    QTest::newRow("lock table") << "lockTable" << "notelist.lockTable=true";
    // The list mode is stored as a word, not as the index 1 picked in the box.
    QTest::newRow("thumbnail") << "listMode" << "notelist.listmode=thumbnail";
    QTest::newRow("two col to auto") << "columnAuto" << "notelist.columnNum=0";
    QTest::newRow("column width") << "columnWidth" << "notelist.columnWidth=250";
    QTest::newRow("normal height") << "normalHeight" << "notelist.normalHeight=150";
    QTest::newRow("auto save") << "autoSave" << "notelist.autoSave=true";
}

void TestZSettingPages::noteViewSave()
{
    QFETCH(QString, change);
    QFETCH(QString, announced);
    // Where a row sets a number, the file holds another one: width 100 against 250, normal height
    // 100 against 150. Without that difference the save would have nothing to announce.
    writeIni(QStringLiteral("[Settings]\nnotelist.columnNum=2\nnotelist.columnWidth=100\nnotelist.focusHeight=200\n"
                            "notelist.normalHeight=100\nnotelist.saveinterval=10\n"));
    ZSettingNoteView page;
    QCOMPARE(page.columnNumBox->currentIndex(), 2);
    if (change == QLatin1String("closeTab"))
        page.closeTabBox->setChecked(true);
    else if (change == QLatin1String("lockTable"))
        page.lockTableBox->setChecked(true);
    else if (change == QLatin1String("listMode"))
        page.listModeBox->setCurrentIndex(1);
    else if (change == QLatin1String("columnAuto"))
        page.columnNumBox->setCurrentIndex(0);
    else if (change == QLatin1String("columnWidth"))
        page.columnWidthBox->setValue(250);
    else if (change == QLatin1String("normalHeight"))
        page.normalHeightBox->setValue(150);
    else if (change == QLatin1String("autoSave"))
        page.autoSaveBox->setChecked(true);
    Announcements heard;
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList{announced});
    const QString key = announced.section(QLatin1Char('='), 0, 0);
    QCOMPARE(stored(key).toString(), announced.section(QLatin1Char('='), 1));
    heard.list.clear();
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
}

void TestZSettingPages::noteViewFishEyeAnnouncesFocusHeight_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QStringList>("announced");
    // Switching fish eye on announces the focus height along with it, even when the height stays
    // 200.
    QTest::newRow("height unchanged") << 200
                                      << QStringList{"notelist.fishEyeMode=true", "notelist.focusHeight=200"};
    // With a new height the entry appears twice: once sent along with fish eye, and once for the
    // change of the height itself.
    QTest::newRow("height changed too")
        << 300 << QStringList{"notelist.fishEyeMode=true", "notelist.focusHeight=300", "notelist.focusHeight=300"};
}

void TestZSettingPages::noteViewFishEyeAnnouncesFocusHeight()
{
    QFETCH(int, focus);
    QFETCH(QStringList, announced);
    writeIni(QStringLiteral("[Settings]\nnotelist.columnWidth=100\nnotelist.focusHeight=200\n"
                            "notelist.normalHeight=100\nnotelist.saveinterval=10\n"));
    ZSettingNoteView page;
    page.fishEyeBox->setChecked(true);
    page.focusHeightBox->setValue(focus);
    Announcements heard;
    page.settingSave(true);
    QCOMPARE(heard.list, announced);
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.fishEyeMode")).toBool(), true);
}

void TestZSettingPages::noteViewPreviewStyle_data()
{
    // steps is a comma-separated list of actions run in order. style is what the save must store;
    // the cancel row does not use it, since there the style loaded at the start must remain.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("style");
    QTest::newRow("colour") << "color" << "background-color: #102030;";
    // Going to random and back must bring the chosen #102030 back, not the #aaaaaa loaded at the
    // start.
    QTest::newRow("colour, random, colour again") << "color,random,colorRadio" << "background-color: #102030;";
    QTest::newRow("random empties") << "color,random" << "";
    QTest::newRow("cancelled colour") << "cancel" << "";
}

void TestZSettingPages::noteViewPreviewStyle()
{
    QFETCH(QString, steps);
    QFETCH(QString, style);
    {
        // Written by QSettings: a ";" in a hand-written INI value starts a comment.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/notelist.previewStyle"), QStringLiteral("background-color: #aaaaaa;"));
    }
    // The page chooses its radio button from the quick value, while the save is checked in the
    // file, so both start with the same style.
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("background-color: #aaaaaa;"));
    ZSettingNoteView page;
    QVERIFY(page.colorRadio->isChecked());
    for (const QString& step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("color")) {
            m_dialogs->color = QColor(QStringLiteral("#102030"));
            page.onCustomColorBtn();
        } else if (step == QLatin1String("cancel")) {
            m_dialogs->color = QColor();
            page.onCustomColorBtn();
        } else if (step == QLatin1String("random")) {
            // click() sends clicked() as a user's click does; setChecked() would send only
            // toggled().
            page.randomRadio->click();
        } else if (step == QLatin1String("colorRadio")) {
            page.colorRadio->click();
        }
    }
    Announcements heard;
    page.settingSave(true);
    const QString before = QStringLiteral("background-color: #aaaaaa;");
    // For the colour row the style goes from #aaaaaa to #102030, for random to an empty text, and
    // for cancel it stays, in which case no announcement of it is allowed.
    const QString expected = steps == QLatin1String("cancel") ? before : style;
    QCOMPARE(stored(QStringLiteral("notelist.previewStyle")).toString(), expected);
    QCOMPARE(heard.list.filter(QStringLiteral("previewStyle")),
             expected == before ? QStringList() : QStringList{QStringLiteral("notelist.previewStyle=") + expected});
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString(), expected);
    // Even after random was clicked, the save leaves no randomStyle key in the file.
    QVERIFY(!isStored(QStringLiteral("notelist.randomStyle")));
}

void TestZSettingPages::noteViewLoadsPreviewStyle_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("random");
    QTest::addColumn<QString>("radio");
    QTest::newRow("colour form") << "background-color: #ff0000;" << false << "color";
    QTest::newRow("picture form") << "background-image: url( tolvarnote_backgroundpath/sky.png );" << false
                                  << "image";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("random wins") << "background-color: #ff0000;" << true << "random";
}

void TestZSettingPages::noteViewLoadsPreviewStyle()
{
    QFETCH(QString, style);
    QFETCH(bool, random);
    QFETCH(QString, radio);
    // The INI file gets neither value, so what the page shows here comes from the quick values.
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), style);
    ZAppSettings::setQuickValue(QStringLiteral("notelist.randomStyle"), random);
    // The picture has to exist before the page is built, since the sample is checked right after
    // construction.
    QDir().mkpath(m_dir->path() + QStringLiteral("/background"));
    QImage sky(8, 8, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    QVERIFY(sky.save(m_dir->path() + QStringLiteral("/background/sky.png")));
    ZSettingNoteView page;
    QCOMPARE(page.colorRadio->isChecked(), radio == QLatin1String("color"));
    QCOMPARE(page.imageRadio->isChecked(), radio == QLatin1String("image"));
    QCOMPARE(page.randomRadio->isChecked(), radio == QLatin1String("random"));
    if (radio == QLatin1String("color"))
        QVERIFY(page.colorSample->text().contains(QStringLiteral("BACKGROUND-COLOR:#ff0000;")));
    if (radio == QLatin1String("image")) {
        // The 8 x 8 picture is scaled to the sample's 48 x 48, so the size also tells a loaded
        // picture from an empty label.
        QCOMPARE(page.imageSample->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
    }
    // Both fields take over the loaded text whatever its form, so the fields alone do not tell a
    // colour from a picture; the radio button does.
    QCOMPARE(page.colorStyle, style);
    QCOMPARE(page.imageStyle, style);
    // Picture paths inside the background folder are kept by the word.
    QCOMPARE(ZSettingNoteView::imageStyleFor(m_dir->path() + QStringLiteral("/background/sky.png")),
             QStringLiteral("background-image: url( tolvarnote_backgroundpath/sky.png );"));
    QCOMPARE(ZSettingNoteView::imageStyleFor(QStringLiteral("/elsewhere/sky.png")),
             QStringLiteral("background-image: url( /elsewhere/sky.png );"));
}

void TestZSettingPages::noteViewColumnOutOfRange()
{
    // 9 is no entry of the column box, which falls back to index 0.
    writeIni(QStringLiteral("[Settings]\nnotelist.columnNum=9\n"));
    ZSettingNoteView page;
    QCOMPARE(page.columnNumBox->currentIndex(), 0);
    // Shown as "auto" but not chosen: an idle save keeps the file.
    Announcements heard;
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
    QCOMPARE(stored(QStringLiteral("notelist.columnNum")).toString(), QStringLiteral("9"));
    page.columnNumBox->setCurrentIndex(1);
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList{QStringLiteral("notelist.columnNum=1")});
    QCOMPARE(stored(QStringLiteral("notelist.columnNum")).toString(), QStringLiteral("1"));
}

void TestZSettingPages::announceBeforeWrite()
{
    // Both boxes start from a stored false, so the listener reads false for an old value rather
    // than an empty text.
    writeIni(QStringLiteral("[Settings]\nnotelist.lockTable=false\ntreeview.lockTag=false\nnotelist.columnWidth=100\n"
                            "notelist.focusHeight=200\nnotelist.normalHeight=100\nnotelist.saveinterval=10\n"));
    ZSettingNoteView notes;
    ZSettingTreePanel tree;
    notes.lockTableBox->setChecked(true);
    tree.checkBox(QStringLiteral("treeview.lockTag"))->setChecked(true);
    Announcements heard;
    notes.settingSave(true);
    tree.settingSave(true);
    QCOMPARE(heard.list, (QStringList{"notelist.lockTable=true", "treeview.lockTag=true"}));
    // The listener saw the old values in the file.
    QCOMPARE(heard.fileAtAnnouncement, (QStringList{"false", "false"}));
    // After the save the new value is there, so the write did follow the announcement.
    QVERIFY(stored(QStringLiteral("notelist.lockTable")).toBool());
}

// --- Start with the system ---------------------------------------------------------

void TestZSettingPages::autostartEntry()
{
    // The blank and the quotes in the folder name check that the path is used as it is and needs
    // no escaping of its own.
    const QString config = m_dir->path() + QStringLiteral("/my config \"home\"");
    // The autostart folder is looked up under this variable, so it must be set before linkPath()
    // or setAutoRun() is called.
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    ZAppAutoRunn::setProgramPath(QStringLiteral("/opt/tolvar note/tolvarnote"));
    const QString entry = config + QStringLiteral("/autostart/tolvarnote.desktop");
    QCOMPARE(ZAppAutoRunn::linkPath(), entry);

    QVERIFY(!ZAppAutoRunn::isAutoRun());
    ZAppAutoRunn::setAutoRun(true);
    QVERIFY(QFile::exists(entry));
    QVERIFY(ZAppAutoRunn::isAutoRun());
    // Beside the desktop file the switch keeps app.autorun in the settings; the two have to agree.
    QVERIFY(stored(QStringLiteral("app.autorun")).toBool());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The program path contains a blank and therefore has to stand in double quotes to count as
    // one argument.
    QVERIFY(text.contains("Exec=\"/opt/tolvar note/tolvarnote\"\n"));

    // Turning it on again replaces the entry.
    ZAppAutoRunn::setProgramPath(QStringLiteral("/usr/bin/tolvarnote"));
    ZAppAutoRunn::setAutoRun(true);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Exec=\"/usr/bin/tolvarnote\"\n"));
    file.close();

    ZAppAutoRunn::setAutoRun(false);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!ZAppAutoRunn::isAutoRun());
    QVERIFY(!stored(QStringLiteral("app.autorun")).toBool());
    // Removing what is not there changes nothing.
    ZAppAutoRunn::setAutoRun(false);
    QVERIFY(!QFile::exists(entry));

    // Program path and environment belong to the process and would reach later tests, and the
    // variable names a folder that cleanup deletes.
    ZAppAutoRunn::setProgramPath(QString());
    qunsetenv("XDG_CONFIG_HOME");
}

void TestZSettingPages::autostartOntoFullDisk_data()
{
    QTest::addColumn<bool>("oldEntry");
    QTest::newRow("over an entry") << true;
    QTest::newRow("no entry before") << false;
}

// An entry the disk cannot hold is reported, the old entry (or none) stays
// byte for byte, and isAutoRun tells what is on disk.
void TestZSettingPages::autostartOntoFullDisk()
{
    QFETCH(bool, oldEntry);
    const QString config = m_dir->path() + QStringLiteral("/config");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const QString entry = ZAppAutoRunn::linkPath();
    QByteArray before;
    // The old entry is made before the limit is in force, and its bytes are kept for the
    // comparison at the end.
    if (oldEntry) {
        ZAppAutoRunn::setProgramPath(QStringLiteral("/usr/bin/tolvarnote"));
        QVERIFY(ZAppAutoRunn::setAutoRun(true));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        QVERIFY(!before.isEmpty());
    }
    // Longer than any file may grow meanwhile, and than the old entry.
    ZAppAutoRunn::setProgramPath(QStringLiteral("/opt/") + QString(400, QLatin1Char('p')));
    bool written = true;
    {
        // The path alone has 5 + 400 = 405 characters, more than the 256 bytes allowed, so writing
        // the entry must fail. The block ends the limit before the checks, which should run under
        // normal conditions.
        FileSizeLimit limit(256);
        QVERIFY(limit.ok());
        written = ZAppAutoRunn::setAutoRun(true);
    }
    QVERIFY(!written);
    QCOMPARE(QFile::exists(entry), oldEntry);
    if (oldEntry) {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    // The request was to switch on, but the answer follows the file: true with the old entry,
    // false without one.
    QCOMPARE(ZAppAutoRunn::isAutoRun(), oldEntry);
    QCOMPARE(stored(QStringLiteral("app.autorun")).toBool(), oldEntry);
    // Hidden files are listed too, so a temporary file left beside the entry by the failed write
    // would show up here.
    QCOMPARE(QDir(QFileInfo(entry).path()).entryList(QDir::Files | QDir::Hidden),
             oldEntry ? QStringList{QFileInfo(entry).fileName()} : QStringList());

    ZAppAutoRunn::setProgramPath(QString());
    qunsetenv("XDG_CONFIG_HOME");
}

void TestZSettingPages::autostartQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain") << "/usr/bin/tolvarnote" << QByteArray("Exec=\"/usr/bin/tolvarnote\"");
    QTest::newRow("blank") << "/opt/a b/t" << QByteArray("Exec=\"/opt/a b/t\"");
    // Two layers of escaping add up. Inside the quotes of Exec a double quote, backtick, dollar
    // sign or backslash gets a backslash; then the string rule of desktop files doubles each
    // backslash. So a"b becomes first a\"b and then a\\"b.
    QTest::newRow("quote") << "/opt/a\"b/t" << QByteArray("Exec=\"/opt/a\\\\\"b/t\"");
    QTest::newRow("dollar and backtick") << "/opt/$x`y`/t" << QByteArray("Exec=\"/opt/\\\\$x\\\\`y\\\\`/t\"");
    // One backslash becomes two by the first rule and four by the second; the C++ literal needs
    // eight.
    QTest::newRow("backslash") << "/opt/a\\b/t" << QByteArray("Exec=\"/opt/a\\\\\\\\b/t\"");
    // A percent sign starts a field code in Exec, so a literal one is written twice.
    QTest::newRow("percent") << "/opt/100%/t" << QByteArray("Exec=\"/opt/100%%/t\"");
    // A line break would end the Exec value; with it removed the rest of the name stays on the
    // same line.
    QTest::newRow("new line dropped") << "/opt/a\nExec=evil" << QByteArray("Exec=\"/opt/aExec=evil\"");
}

void TestZSettingPages::autostartQuoting()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    // The text is checked line by line: each line that begins with Exec= is collected, and
    // comparing the list with one element rules out a second such line.
    const QList<QByteArray> lines = ZAppAutoRunn::entryText(program).split('\n');
    QList<QByteArray> execLines;
    for (const QByteArray& line : lines) {
        if (line.startsWith("Exec="))
            execLines << line;
    }
    QCOMPARE(execLines, QList<QByteArray>{exec});
}

// --- Hot keys ----------------------------------------------------------------------

void TestZSettingPages::hotKeyCaptureAndSave()
{
    writeIni(QStringLiteral("[ActionHotKey]\nnewNoteShortcut=Meta+N\nhideShowWinShortcut=Alt+Z\nother=F5\n"));
    ZSettingHotKey page;
    QCOMPARE(page.keyTable->rowCount(), 3);
    int row = -1;
    // Column 0 holds the name, column 2 the hot key being edited and column 3 the value the page
    // started with; on loading, 2 and 3 are the same.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(page.keyTable->item(i, 2)->text(), page.keyTable->item(i, 3)->text());
        if (page.keyTable->item(i, 0)->text() == QLatin1String("newNoteShortcut"))
            row = i;
    }
    QVERIFY(row >= 0);
    // Selecting a row copies its hot key into the capture field, and a later key press goes to
    // that row.
    page.keyTable->setCurrentCell(row, 0);
    QCOMPARE(page.keyEdit->text(), QStringLiteral("Meta+N"));

    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    // Emitting the signal reaches the page without focus or a shown window; hotKeyOnlyKeysTaken
    // sends key events instead.
    emit page.keyEdit->keyPressed(&press);
    QCOMPARE(page.keyEdit->text(), QStringLiteral("Ctrl+Alt+N"));
    QCOMPARE(page.keyTable->item(row, 2)->text(), QStringLiteral("Ctrl+Alt+N"));
    QCOMPARE(page.keyTable->item(row, 3)->text(), QStringLiteral("Meta+N"));
    // An arrow key in the table is captured, not a move.
    QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    emit page.keyTable->keyPressed(&arrow);
    QCOMPARE(page.keyTable->currentRow(), row);
    QCOMPARE(page.keyTable->item(row, 2)->text(), QStringLiteral("Down"));
    // Puts Ctrl+Alt+N back over the Down just captured, since that is the value the save is
    // checked for.
    emit page.keyEdit->keyPressed(&press);

    page.settingSave(false);
    QSettings before(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(before.value(QStringLiteral("ActionHotKey/newNoteShortcut")).toString(), QStringLiteral("Meta+N"));
    page.settingSave(true);
    QSettings after(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(after.value(QStringLiteral("ActionHotKey/newNoteShortcut")).toString(), QStringLiteral("Ctrl+Alt+N"));
    QCOMPARE(after.value(QStringLiteral("ActionHotKey/hideShowWinShortcut")).toString(), QStringLiteral("Alt+Z"));
    QCOMPARE(after.value(QStringLiteral("ActionHotKey/other")).toString(), QStringLiteral("F5"));
}

// A fresh install has no group: the page still lists the keys in effect,
// with their defaults, and saving writes them.
void TestZSettingPages::hotKeyEmptyGroup()
{
    ZSettingHotKey page;
    // Two rows without any file: the program's own keys in a fixed order, each with its default.
    QCOMPARE(page.keyTable->rowCount(), 2);
    QCOMPARE(page.keyTable->item(0, 0)->text(), QStringLiteral("newNoteShortcut"));
    QCOMPARE(page.keyTable->item(0, 2)->text(), QStringLiteral("Meta+N"));
    QCOMPARE(page.keyTable->item(1, 0)->text(), QStringLiteral("hideShowWinShortcut"));
    QCOMPARE(page.keyTable->item(1, 2)->text(), QStringLiteral("Alt+Z"));
    page.keyTable->setCurrentCell(1, 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    emit page.keyEdit->keyPressed(&press);
    QCOMPARE(page.keyEdit->text(), QStringLiteral("Ctrl+K"));
    page.settingSave(true);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ActionHotKey"));
    // The key left at its default is not written; the changed one is.
    QVERIFY(!settings.contains(QStringLiteral("newNoteShortcut")));
    QCOMPARE(settings.value(QStringLiteral("hideShowWinShortcut")).toString(), QStringLiteral("Ctrl+K"));
}

// Keys the program uses come first, the file's value where it has one, the
// default where not; the group's other keys follow.
void TestZSettingPages::hotKeyDefaultsShown_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("rows"); // name=hot key=default column
    // A null QString means that no file is written; an empty text would still go through writeIni.
    QTest::newRow("no file") << QString()
                             << QStringList{"newNoteShortcut=Meta+N=Meta+N", "hideShowWinShortcut=Alt+Z=Alt+Z"};
    // The last column shows the file's value where there is one, here Ctrl+F1, and not the
    // built-in Alt+Z.
    QTest::newRow("one set") << "[ActionHotKey]\nhideShowWinShortcut=Ctrl+F1\n"
                             << QStringList{"newNoteShortcut=Meta+N=Meta+N",
                                            "hideShowWinShortcut=Ctrl+F1=Ctrl+F1"};
    // other stands first in the file but comes last in the table, after the program's own keys.
    QTest::newRow("other key") << "[ActionHotKey]\nother=F5\nnewNoteShortcut=Alt+N\n"
                               << QStringList{"newNoteShortcut=Alt+N=Alt+N", "hideShowWinShortcut=Alt+Z=Alt+Z",
                                              "other=F5=F5"};
}

void TestZSettingPages::hotKeyDefaultsShown()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, rows);
    if (!ini.isNull())
        writeIni(ini);
    ZSettingHotKey page;
    QStringList shown;
    // Joins columns 0, 2 and 3 into the name=hot key=default form of the data, so one comparison
    // covers order, values and row count.
    for (int row = 0; row < page.keyTable->rowCount(); ++row) {
        shown << page.keyTable->item(row, 0)->text() + QLatin1Char('=') + page.keyTable->item(row, 2)->text()
                     + QLatin1Char('=') + page.keyTable->item(row, 3)->text();
    }
    QCOMPARE(shown, rows);
}

void TestZSettingPages::hotKeyOnlyKeysTaken_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("taken"); // empty: the press records nothing
    const int alt = int(Qt::AltModifier);
    const int ctrl = int(Qt::ControlModifier);
    const int shift = int(Qt::ShiftModifier);
    // In these first rows the key is itself a modifier; such a press is the first half of a
    // combination and must not be recorded.
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << alt << QString();
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << QString();
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << QString();
    QTest::newRow("Meta alone") << int(Qt::Key_Meta) << int(Qt::MetaModifier) << QString();
    QTest::newRow("AltGr alone") << int(Qt::Key_AltGr) << int(Qt::GroupSwitchModifier) << QString();
    QTest::newRow("Alt while Ctrl is held") << int(Qt::Key_Alt) << (ctrl | alt) << QString();
    QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << 0 << QString();
    QTest::newRow("unknown key") << int(Qt::Key_unknown) << alt << QString();
    QTest::newRow("code with no name") << 0x0120ffff << alt << QString();
    QTest::newRow("Alt+N") << int(Qt::Key_N) << alt << QStringLiteral("Alt+N");
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << (ctrl | shift) << QStringLiteral("Ctrl+Shift+K");
    QTest::newRow("F5 alone") << int(Qt::Key_F5) << 0 << QStringLiteral("F5");
}

// Only a real key, with the modifiers held, is shown and written; a
// modifier pressed on its way to a combination leaves the row as it was.
void TestZSettingPages::hotKeyOnlyKeysTaken()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, taken);
    // Alt+Q is none of the expected results, so an ignored press and a recorded one can be told
    // apart.
    writeIni(QStringLiteral("[ActionHotKey]\nnewNoteShortcut=Alt+Q\n"));
    ZSettingHotKey page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.keyTable->item(0, 0)->text(), QStringLiteral("newNoteShortcut"));
    page.keyTable->setCurrentCell(0, 0);
    // Sent as the window system sends it (QTest's key names do not cover
    // every key).
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // Goes through the widget's own event handling rather than emitting keyPressed directly, so
    // that part of the way is tested as well.
    QApplication::sendEvent(page.keyEdit, &press);
    const QString shown = taken.isEmpty() ? QStringLiteral("Alt+Q") : taken;
    QCOMPARE(page.keyEdit->text(), shown);
    QCOMPARE(page.keyTable->item(0, 2)->text(), shown);
    // A new event, because the first one keeps the accepted state from its delivery.
    QKeyEvent again(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(page.keyTable, &again);
    QCOMPARE(page.keyTable->item(0, 2)->text(), shown);
    page.settingSave(true);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("ActionHotKey/newNoteShortcut")).toString(), shown);
}

// A combination that is also a shortcut of the window (Alt+N makes a note)
// is captured by the page, not run, whether the capture field or the table
// has the focus.
void TestZSettingPages::hotKeyBeforeShortcuts()
{
    writeIni(QStringLiteral("[ActionHotKey]\nnewNoteShortcut=Alt+Q\n"));
    QWidget window;
    auto* page = new ZSettingHotKey(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(page);
    QAction newNote(QStringLiteral("New Note"), &window);
    newNote.setShortcut(QKeySequence(QStringLiteral("Alt+N")));
    // This context lets the shortcut fire whichever widget of the application has the focus, the
    // hardest case for the page.
    newNote.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&newNote);
    QSignalSpy triggered(&newNote, &QAction::triggered);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    page->keyTable->setCurrentCell(0, 0);
    for (QWidget* target : {static_cast<QWidget*>(page->keyEdit), static_cast<QWidget*>(page->keyTable)}) {
        // Reset for each pass, or the second would pass on the Alt+N captured by the first.
        page->keyTable->item(0, 2)->setText(QStringLiteral("Alt+Q"));
        target->setFocus();
        // Qt first offers a key to the focused widget as a ShortcutOverride event and runs a
        // matching shortcut if it is not accepted. Zero triggers and a changed cell together show
        // that the page took the key.
        QTest::keyClick(target, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(page->keyTable->item(0, 2)->text(), QStringLiteral("Alt+N"));
    }
}

void TestZSettingPages::hotKeyStoredTextNoKey_data()
{
    QTest::addColumn<QString>("stored"); // as the settings file holds it
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    // Alt pressed alone, once written as a key whose code has no name.
    QTest::newRow("code with no name") << "Alt+\\x17c0\\xdc23" << "Meta+N" << "Meta+N";
    QTest::newRow("modifier alone") << "Alt+" << "Meta+N" << "Meta+N";
    // The quotes are INI syntax: QSettings would read an unquoted comma as a list separator and
    // return a string list.
    QTest::newRow("two keys") << "\"Ctrl+A, Ctrl+B\"" << "Meta+N" << "Meta+N";
    QTest::newRow("a word") << "hello" << "Meta+N" << "Meta+N";
    QTest::newRow("a key") << "Ctrl+Shift+K" << "Ctrl+Shift+K" << "Ctrl+Shift+K";
}

// A stored text that names no key is refused when the page reads it: the
// key's default stands in its place, and only a key is written back.
void TestZSettingPages::hotKeyStoredTextNoKey()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    // arg() fills both places, so the same text is tried for a key with a default and for one
    // without.
    writeIni(QStringLiteral("[ActionHotKey]\nnewNoteShortcut=%1\nother=%1\n").arg(stored));
    const QString otherBefore =
        QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).value(QStringLiteral("ActionHotKey/other")).toString();
    ZSettingHotKey page;
    QMap<QString, QString> rows;
    for (int row = 0; row < page.keyTable->rowCount(); ++row)
        rows.insert(page.keyTable->item(row, 0)->text(), page.keyTable->item(row, 2)->text());
    QCOMPARE(rows.value(QStringLiteral("newNoteShortcut")), shown);
    // With no default to fall back on, the cell may be empty, but it may not show text that is no
    // key.
    QVERIFY(rows.value(QStringLiteral("other")).isEmpty() || ZSettingHotKey::isKeyText(rows.value(QStringLiteral("other"))));
    page.settingSave(true);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("ActionHotKey/newNoteShortcut")).toString(), written);
    // A key the program does not use has no default: it is left as it is.
    const QString other = settings.value(QStringLiteral("ActionHotKey/other")).toString();
    QVERIFY2(other == otherBefore || ZSettingHotKey::isKeyText(other), qPrintable(other));
}

// --- Extensions --------------------------------------------------------------------

void TestZSettingPages::disableListTransitions_data()
{
    // In the list each uid has a comma before it, so one entry is ,a and two are ,b,a. The
    // functions work on this text alone.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("after");
    QTest::newRow("stop, list absent") << "" << true << ",a";
    QTest::newRow("stop, appended") << ",b" << true << ",b,a";
    QTest::newRow("start, only entry") << ",a" << false << "";
    // Besides a, the empty piece between the two commas goes: ,b,,a,c gives ,b,c.
    QTest::newRow("start, empty piece dropped") << ",b,,a,c" << false << ",b,c";
    // One entry is removed per call, the first: from ,a,b,a the last a stays.
    QTest::newRow("start, listed twice") << ",a,b,a" << false << ",b,a";
    QTest::newRow("start, not listed") << ",b" << false << ",b";
    QTest::newRow("start, case counts") << ",A" << false << ",A";
}

void TestZSettingPages::disableListTransitions()
{
    QFETCH(QString, before);
    QFETCH(bool, stop);
    QFETCH(QString, after);
    QCOMPARE(stop ? ZSettingExtension::withUid(before, QStringLiteral("a"))
                  : ZSettingExtension::withoutUid(before, QStringLiteral("a")),
             after);
}

void TestZSettingPages::extensionSwitch()
{
    ZExtensionManager* manager = ZExtensionManager::getInstance();
    // The manager is shared by the whole process. Its list is put back at the end, because it
    // points to extension objects on this function's stack.
    const QList<ZExtension*> saved = manager->extensions;
    NamedExtension running(QStringLiteral("a"), QStringLiteral("Alpha"));
    // The texts checked below give the meaning: status 2 is shown as Running, 1 as Ready and 0 as
    // Disabled.
    running.setStatus(2);
    NamedExtension loaded(QStringLiteral("b"), QStringLiteral("Beta"));
    loaded.setStatus(1);
    manager->extensions = {&running, &loaded};

    ZSettingExtension page;
    QCOMPARE(page.table()->rowCount(), 2);
    QCOMPARE(page.table()->item(0, 0)->text(), QStringLiteral("Alpha"));
    QCOMPARE(page.table()->item(0, 1)->text(), QStringLiteral("Running"));
    QCOMPARE(page.table()->item(1, 1)->text(), QStringLiteral("Ready"));
    // Nothing chosen yet: the button does nothing.
    QCOMPARE(page.switchButton()->text(), QStringLiteral("Stop"));
    page.switchButton()->click();
    QCOMPARE(running.getStatus(), 2);

    // An extension that is loaded but not running offers nothing to switch, so the button is
    // disabled for it.
    page.table()->setCurrentCell(1, 0);
    QVERIFY(!page.switchButton()->isEnabled());
    page.table()->setCurrentCell(0, 0);
    QVERIFY(page.switchButton()->isEnabled());
    // The click takes effect at once, without settingSave: status 2 becomes 0, uid a goes into
    // disableList as ,a, and the button offers the way back.
    page.switchButton()->click();
    QCOMPARE(running.getStatus(), 0);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Extensions/disableList")).toString(), QStringLiteral(",a"));
    QCOMPARE(page.switchButton()->text(), QStringLiteral("Startup"));
    QCOMPARE(page.table()->item(0, 1)->text(), QStringLiteral("Disabled"));

    page.switchButton()->click();
    QCOMPARE(running.getStatus(), 2);
    // Re-reads the file, since this QSettings object was created before the second click.
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("Extensions/disableList")).toString(), QString());
    QCOMPARE(page.switchButton()->text(), QStringLiteral("Stop"));
    // Key presses change no cell.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    emit page.table()->keyPressed(&press);
    QCOMPARE(page.table()->item(0, 0)->text(), QStringLiteral("Alpha"));
    manager->extensions = saved;
}

// The names and descriptions of the hot key and extension pages read whole
// at the room the settings window gives a page, in a theme's larger font; a
// made-up one too long for any screen stays within bounds.
void TestZSettingPages::tableColumnsReadWhole_data()
{
    QTest::addColumn<bool>("keys");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("hot keys: name and description") << true << QList<int>{0, 1};
    QTest::newRow("extensions: name and description") << false << QList<int>{0, 2};
}

void TestZSettingPages::tableColumnsReadWhole()
{
    QFETCH(bool, keys);
    QFETCH(QList<int>, columns);
    const QString huge(2000, QLatin1Char('w'));
    writeIni(QStringLiteral("[ActionHotKey]\n%1=F5\n").arg(huge));
    ZExtensionManager* manager = ZExtensionManager::getInstance();
    const QList<ZExtension*> saved = manager->extensions;
    // A guard rather than a last line, because a failing QVERIFY returns from the function early.
    const auto restore = qScopeGuard([manager, saved]() { manager->extensions = saved; });
    ZExtension property;
    QMap<QString, QVariant> map{{"uid", "p"},
                                {"name", "TolvarNoteProperty"},
                                {"desc", "Tags, links and attachments of the selected note in the right panel"}};
    property.parseFromFile(map);
    ZExtension made;
    map = {{"uid", "m"}, {"name", huge}, {"desc", huge}};
    made.parseFromFile(map);
    manager->extensions = {&property, &made};

    // Declared after the extensions, so the page is destroyed before the objects it lists. The
    // casts give both branches one type.
    QScopedPointer<QWidget> page(keys ? static_cast<QWidget*>(new ZSettingHotKey(nullptr))
                                      : static_cast<QWidget*>(new ZSettingExtension(nullptr)));
    // Set before the page is shown, so that the column widths are worked out with this larger
    // font.
    page->setStyleSheet(QStringLiteral("QTableWidget { font-size: 12pt; }"));
    page->resize(650, 560);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.data()));
    const auto* table = page->findChild<ZTableWidget*>();
    QVERIFY(table);
    const QAbstractItemView* view = table;
    for (int column : columns) {
        const int width = table->columnWidth(column);
        // Under the 650 of the page, so even the 2000-letter text cannot make a column wider than
        // the page.
        QVERIFY(width <= 640);
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = table->item(row, column)->text();
            // The long text is exempt, as its column is meant to be cut off at the limit. Each
            // other text must get at least the width the view asks for.
            if (text != huge)
                QVERIFY2(width >= view->sizeHintForIndex(table->model()->index(row, column)).width(), qPrintable(text));
        }
    }
}

QTEST_MAIN(TestZSettingPages)
#include "tst_zsettingpages.moc"
