// The preferences window as the main window builds it: Apply and OK on any
// page the user did not change leave Settings.ini as it was, byte for byte,
// and a page shows the values in effect, also for keys the file lacks;
// Escape closes it as Cancel does.
#include "settingsfixture.h"

#include "zdialogprovider.h"
#include "zsettingextension.h"
#include "zsettinggeneral.h"
#include "zsettinghotkey.h"
#include "zsettingmainstyle.h"
#include "zsettingnoteview.h"
#include "zsettingstoretab.h"
#include "zsettingview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace SettingsFixture;

namespace {

// Stands in for the application's dialogs while a test runs. A dialog asked for through the
// provider comes back as Rejected without being opened, so no modal loop waits for a user who is
// not there.
class Dialogs : public ZDialogProvider
{
public:
    // The registration lasts as long as the object, and the destructor clears it so that no
    // pointer to a dead provider stays behind. It clears whatever is registered, so keep to one
    // Dialogs at a time.
    Dialogs() { ZDialogProvider::setInstance(this); }
    ~Dialogs() override { ZDialogProvider::setInstance(nullptr); }
    int execDialog(QDialog*) override { return QDialog::Rejected; }
};

// A file that cannot be opened gives the marker text instead of empty bytes, so a test can tell a
// Settings.ini that was never made from one that exists but is empty.
QByteArray fileBytes()
{
    QFile file(ZAppSettings::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The pages in the order the main window adds them.
struct Window {
    // The page pointers are kept only for pages whose controls the tests reach into. The tests
    // also count on the order: row 0 has to be the general page, and the row count is compared
    // with the five calls here.
    Window()
    {
        view.addSetting(QStringLiteral("General Setting"), QIcon(), general = new ZSettingGeneral(nullptr));
        view.addSetting(QStringLiteral("Custom UI"), QIcon(), style = new ZSettingMainStyle(nullptr));
        view.addSetting(QStringLiteral("Key Setting"), QIcon(), new ZSettingHotKey(nullptr));
        view.addSetting(QStringLiteral("NoteStore Setting"), QIcon(), new ZSettingStoreTab(nullptr));
        view.addSetting(QStringLiteral("Extensions"), QIcon(), new ZSettingExtension(nullptr));
    }
    ZSettingView view;
    ZSettingGeneral* general = nullptr;
    ZSettingMainStyle* style = nullptr;
};

} // namespace

class TestZSettingWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void idleApplyKeepsTheFile_data();
    void idleApplyKeepsTheFile();
    void pagesShowWhatIsInEffect();
    void oneChangeWritesOneKey();
    void escapeClosesLikeCancel_data();
    void escapeClosesLikeCancel();

private:
    AppFolder* m_dir = nullptr;
    Dialogs* m_dialogs = nullptr;
};

// QtTest calls this before each data row as well as before each test, so every row starts in a
// folder of its own.
void TestZSettingWindow::init()
{
    m_dir = new AppFolder;
    QVERIFY(m_dir->isValid());
    // Settings live for the whole process, so a value that an earlier row left under one of these
    // keys is replaced here by an invalid QVariant before the next window reads it.
    for (const char* key : {"app.language", "notelist.previewStyle", "notelist.randomStyle", "notelist.focusHeight",
                            "notelist.normalHeight", "app.theme", "app.Opacity", "app.BackGroundColor"})
        ZAppSettings::setQuickValue(QLatin1String(key), QVariant());
    m_dialogs = new Dialogs;
}

// Undoes init() in reverse. The Window is a local of the test function and is already destroyed by
// now, so the pages do not outlive the provider or the folder.
void TestZSettingWindow::cleanup()
{
    delete m_dialogs;
    m_dialogs = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void TestZSettingWindow::idleApplyKeepsTheFile_data()
{
    // The text of Settings.ini before the window is built. A null string, unlike an empty one,
    // means that no file is written, and the test tells the two apart with isNull().
    QTest::addColumn<QString>("ini");
    // No file at all: nothing makes one.
    QTest::newRow("no file") << QString();
    QTest::newRow("empty group") << QStringLiteral("[Settings]\n");
    // As a first start leaves it, and keys in an order of their own.
    QTest::newRow("first start")
        << QStringLiteral("[Settings]\napp.firstTimeRun=false\napp.theme=graphite\n"
                          "app.defaultStoreFile=/home/u/.local/share/TolvarNote/example/index.zns\n"
                          "notelist.normalHeight=160\nnotelist.focusHeight=320\n"
                          "notelist.previewStyle=\"background-color: azure;\"\n");
    // Both groups are present and the keys are not in alphabetical order, so a save that merely
    // sorts or regroups the lines already counts as a change.
    QTest::newRow("every page's keys")
        << QStringLiteral("[ActionHotKey]\nnewNoteShortcut=Meta+N\nhideShowWinShortcut=Ctrl+Alt+H\n\n"
                          "[Settings]\napp.locale=Norway\napp.language=nb_NO\napp.appAutoRun=false\n"
                          "app.appAutoLogin=true\napp.autoSyncInterval=15\napp.proxyType=HTTP\n"
                          "app.proxyUrl=proxy.example\napp.proxyPort=3128\napp.proxyUser=me\n"
                          "app.BackGroundColor=#336699\napp.Opacity=90\napp.uistyle=Fusion\n"
                          "app.icon_theme=missing\napp.font=Sans\napp.fontsize=12\n"
                          "notelist.showCloseTab=true\nnotelist.lockTable=false\nnotelist.listmode=thumbnail\n"
                          "notelist.columnNum=3\nnotelist.columnWidth=250\nnotelist.fishEyeMode=true\n"
                          "notelist.focusHeight=400\nnotelist.normalHeight=180\nnotelist.autoSave=true\n"
                          "notelist.saveinterval=60\ntreeview.showNoteNum=true\ntreeview.lockTree=false\n"
                          "notelist.previewStyle=\"background-image: url( tolvarnote_backgroundpath/sea.jpg );\"\n"
                          "notelist.randomStyle=true\n");
    // Values a control cannot show as they are: it shows them in range,
    // which is no reason to write.
    QTest::newRow("out of range")
        << QStringLiteral("[Settings]\nnotelist.focusHeight=150\nnotelist.normalHeight=20\n"
                          "notelist.columnWidth=5000\nnotelist.saveinterval=1\nnotelist.columnNum=9\n"
                          "app.fontsize=40\napp.Opacity=400\napp.proxyType=gopher\napp.language=xx\n"
                          "app.defaultStoreFile=/gone/index.zns\n");
}

void TestZSettingWindow::idleApplyKeepsTheFile()
{
    QFETCH(QString, ini);
    if (!ini.isNull())
        writeIni(ini);
    // Taken before the window exists, so a page that writes while it is being built fails the test
    // too.
    const QByteArray before = fileBytes();

    Window window;
    Announcements heard;
    QListWidget* pages = window.view.pageList();
    QCOMPARE(pages->count(), 5);
    // The second round comes back to each page after all of them have been shown and applied once,
    // which catches a page that takes its own earlier Apply for a change. That makes ten clicks on
    // Apply before the one on OK.
    for (int round = 0; round < 2; ++round) {
        for (int row = 0; row < pages->count(); ++row) {
            pages->setCurrentRow(row);
            window.view.applyButton()->click();
            QVERIFY2(fileBytes() == before, qPrintable(QStringLiteral("after Apply on %1:\n%2")
                                                           .arg(pages->item(row)->text(),
                                                                QString::fromUtf8(fileBytes()))));
        }
    }
    window.view.okButton()->click();
    QCOMPARE(fileBytes(), before);
    QCOMPARE(heard.list, QStringList());
}

// Without stored values the pages show what the program runs with: the note
// list's row heights and column width, the font in use.
void TestZSettingWindow::pagesShowWhatIsInEffect()
{
    Window window;
    // The note view sits somewhere inside the general page; findChild searches the whole tree
    // below it, so the nesting does not matter.
    auto* notes = window.general->findChild<ZSettingNoteView*>();
    QVERIFY(notes);
    QCOMPARE(notes->focusHeightBox->value(), 320);
    QCOMPARE(notes->normalHeightBox->value(), 160);
    QCOMPARE(notes->columnWidthBox->value(), 300);
    // The box is expected to hold sizes from 10 to 20, so a 9 point font shows as 10. A font set
    // in pixels reports a point size of -1 and is expected as 10 as well.
    QCOMPARE(window.style->fontSizeBox->value(), qBound(10, QApplication::font().pointSize(), 20));
    QCOMPARE(window.style->fontBox->currentFont().family(), QApplication::font().family());
}

// A change writes its own key and leaves every other line as it was.
void TestZSettingWindow::oneChangeWritesOneKey()
{
    writeIni(QStringLiteral("[Settings]\napp.theme=graphite\nnotelist.previewStyle=\"background-color: azure;\"\n"));
    const QByteArray before = fileBytes();
    Window window;
    auto* notes = window.general->findChild<ZSettingNoteView*>();
    QVERIFY(notes);
    // The value must differ from the 320 in effect when the key is missing, or there would be no
    // change to save.
    notes->focusHeightBox->setValue(330);
    Announcements heard;
    window.view.pageList()->setCurrentRow(0);
    window.view.applyButton()->click();
    QCOMPARE(heard.list, QStringList{QStringLiteral("notelist.focusHeight=330")});
    // Where the new line lands in the file is left open: both sides are split and sorted before
    // they are compared. Here that is the group line, three keys and the empty piece after the
    // last newline, five entries on each side.
    QList<QByteArray> expected = (before + "notelist.focusHeight=330\n").split('\n');
    QList<QByteArray> lines = fileBytes().split('\n');
    std::sort(expected.begin(), expected.end());
    std::sort(lines.begin(), lines.end());
    QCOMPARE(lines, expected);
    // The first Apply has made 330 the stored value, so a second one must find nothing to
    // announce.
    window.view.applyButton()->click();
    QCOMPARE(heard.list.size(), 1);
}

void TestZSettingWindow::escapeClosesLikeCancel_data()
{
    QTest::addColumn<QString>("place");
    // Each name is both the row's title and the key to the if chain in the test. A name without a
    // branch of its own there ends up at the OK button, so a new place needs a new branch.
    for (const char* place : {"page list", "line edit", "spin box", "combo box", "check box", "OK button"})
        QTest::newRow(place) << QString::fromLatin1(place);
}

// Escape typed wherever the keyboard is in the window closes it as Cancel
// does: nothing is saved, not even a value changed on the page shown.
void TestZSettingWindow::escapeClosesLikeCancel()
{
    QFETCH(QString, place);
    writeIni(QStringLiteral("[Settings]\napp.theme=graphite\n"));
    const QByteArray before = fileBytes();
    Window window;
    window.view.pageList()->setCurrentRow(0);
    window.view.show();
    // Keyboard focus is only given inside an active window, so the test waits for activation
    // before it places the focus.
    QApplication::setActiveWindow(&window.view);
    QVERIFY(QTest::qWaitForWindowActive(&window.view));
    auto* notes = window.general->findChild<ZSettingNoteView*>();
    QVERIFY(notes);
    // Leaves an unsaved change on the page. Without it, an Escape that saved would go unnoticed,
    // as there would be nothing to write.
    notes->focusHeightBox->setValue(330);
    Announcements heard;
    QSignalSpy saved(&window.view, &ZSettingView::settingSave);

    // The first one the user can reach on the page shown.
    const auto shown = [&window](const QMetaObject& kind) -> QWidget* {
        // Subclasses count as the kind asked for, so a QSpinBox is found as a QAbstractSpinBox.
        // Hidden and disabled widgets are passed over because they cannot take the focus.
        for (QWidget* widget : window.general->findChildren<QWidget*>()) {
            if (!widget->metaObject()->inherits(&kind) || !widget->isVisible() || !widget->isEnabled())
                continue;
            // A spin box's or combo box's own line.
            if (qobject_cast<QAbstractSpinBox*>(widget->parentWidget())
                || qobject_cast<QComboBox*>(widget->parentWidget()))
                continue;
            return widget;
        }
        // A null result stops the test at the check below, which prints the name of the place.
        return nullptr;
    };
    QWidget* at = nullptr;
    if (place == QLatin1String("page list"))
        at = window.view.pageList();
    else if (place == QLatin1String("line edit"))
        at = shown(QLineEdit::staticMetaObject);
    else if (place == QLatin1String("spin box"))
        at = shown(QAbstractSpinBox::staticMetaObject);
    else if (place == QLatin1String("combo box"))
        at = shown(QComboBox::staticMetaObject);
    else if (place == QLatin1String("check box"))
        at = shown(QCheckBox::staticMetaObject);
    else
        at = window.view.okButton();
    QVERIFY2(at, qPrintable(place));
    at->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), at);
    // The key goes to the focused control, not to the window, so it has to get past whatever that
    // control does with Escape itself.
    QTest::keyClick(at, Qt::Key_Escape);
    QVERIFY(window.view.isHidden());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(heard.list, QStringList());
    QCOMPARE(fileBytes(), before);
}

QTEST_MAIN(TestZSettingWindow)
#include "tst_zsettingwindow.moc"
