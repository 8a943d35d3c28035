// Themes and setting reactions of the main window, its settings window, the
// status boxes and what a double click on them opens.
#include "storesfixture.h"

#include "zaccountmanager.h"
#include "zcatalogview.h"
#include "zcloudstatusdialog.h"
#include "zcsaddwidget.h"
#include "zcsmanager.h"
#include "zdateview.h"
#include "zdircloudstorage.h"
#include "zdialogtheme.h"
#include "zdockfloatpanel.h"
#include "tolvareditorabs.h"
#include "zinkmeter.h"
#include "zlabelstatus.h"
#include "zreadabletext.h"
#include "zlogcapture.h"
#include "znoteeditor.h"
#include "znotelistview.h"
#include "zsettingbroker.h"
#include "zsettingview.h"
#include "ztabwidget.h"
#include "ztagview.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedLayout>
#include <QToolBar>
#include <QToolButton>

using namespace StoresFixture;

// Drives a real main window through its theme, settings and status slots and reads the result back
// from style sheets, opacity, label text, tab counts and grabbed pixels. QtTest runs init and
// cleanup around each data row, so a row starts with a fresh temporary folder and a fresh window.
// The helpers put theme files and settings into place first, then a test calls the gui slot or
// emits the signal that picks them up. The login flag and the cloud manager's status text live in
// singletons that outlast the window, which is why both init and cleanup reset them.
class TestZThemeStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void themeSheetsExact();
    void missingSheetKeepsArea();
    void missingThemeChangesNothing();
    void resetReadsSettings_data();
    void resetReadsSettings();
    void settingChanged_data();
    void settingChanged();
    void autoSyncIntervalRestartsTimer();

    void noteWindowsLookAlike_data();
    void noteWindowsLookAlike();

    void settingWindowBuiltOnce();
    void settingWindowRereadsTheme();
    void settingWindowPosition_data();
    void settingWindowPosition();
    void settingWindowOnScreen();

    void networkStatusText_data();
    void networkStatusText();
    void networkBoxShowsManagerState();
    void networkBoxShowsFailures();
    void syncStatus_data();
    void syncStatus();
    void syncTextWhole_data();
    void syncTextWhole();

    void syncDetailOpensThemedStatistics();
    void statisticsFigures_data();
    void statisticsFigures();
    void networkDetail_data();
    void networkDetail();

private:
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    void writeFile(const QString& name, const QByteArray& bytes);
    void writeTheme(const QString& theme);
    void setValue(const QString& key, const QVariant& value);
    ZLabelStatus* box(const QString& name) const;

    // Owned here, made in init and deleted last in cleanup; path() dereferences it, so it is valid
    // only between the two.
    QTemporaryDir* m_dir = nullptr;
    Dialogs* m_dialogs = nullptr;
    Window* m_win = nullptr;
    // One entry per dialog that asked for an answer, as class name, a bar and the style sheet it
    // had at that moment. Filled by the handler set in init.
    QStringList m_shown;
};

// The order counts: the temporary folder must exist before the application is set up on it, and
// the dialog handler is in place before the window is built, so a dialog raised during
// construction is recorded as well.
void TestZThemeStatus::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    CatalogFixture::initApp(*m_dir);
    m_dialogs = new Dialogs;
    m_shown.clear();
    // Notes the dialog's class and sheet, then answers 0, which is QDialog::Rejected, so a test
    // that opens a dialog goes on without a user.
    m_dialogs->answer = [this](QDialog* dialog) {
        m_shown << QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char('|') + dialog->styleSheet();
        return 0;
    };
    m_win = new Window;
    ZNoteSession::getInstance()->loginFlag = 0;
    ZcsManager::getInstance()->statusText.clear();
}

// Takes things down roughly in reverse: the window first, then the stores, then the dialog
// handler. Widgets handed to deleteLater are destroyed by the explicit DeferredDelete pass instead
// of living on into the next row, and the folder is removed only after all of them.
void TestZThemeStatus::cleanup()
{
    delete m_win;
    m_win = nullptr;
    CatalogFixture::closeAllStores();
    delete m_dialogs;
    m_dialogs = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNoteSession::getInstance()->loginFlag = 0;
    ZcsManager::getInstance()->statusText.clear();
    delete m_dir;
    m_dir = nullptr;
}

// Creates missing parent folders and truncates an existing file, so a second call with the same
// name replaces a sheet. The file is closed when the local QFile goes out of scope, so its bytes
// are on disk when the caller continues. A failed QVERIFY leaves only this helper; the row is
// marked failed but the calling test runs on.
void TestZThemeStatus::writeFile(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A theme whose every sheet names its own file, the theme path and both
// markers.
void TestZThemeStatus::writeTheme(const QString& theme)
{
    for (const char* file : {"mainWindow", "categoryView", "tagView", "dateView", "noteListView", "rightPanel",
                             "dialog"}) {
        writeFile(QStringLiteral("themes/%1/%2.qss").arg(theme, QLatin1String(file)),
                  QByteArray("/*") + file + "*/ QWidget{color:%1;border-image:url(tolvarnote_themepath/%2);}");
    }
}

// Writes straight to the ini file under the Settings group, past any setter of the program, so
// nothing is announced. The local QSettings object saves when it is destroyed at the end of the
// call; code that reads the file afterwards finds the new value.
void TestZThemeStatus::setValue(const QString& key, const QVariant& value)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/") + key, value);
}

// Searches the whole widget tree of the host by object name and returns null when there is no such
// box. The tests use statusBox3 for the network and statusBox4 for the sync state.
ZLabelStatus* TestZThemeStatus::box(const QString& name) const
{
    return m_win->host->findChild<ZLabelStatus*>(name);
}

// Compares whole sheets, not fragments: with colour #123456 and picture sky.png, both markers and
// the theme path placeholder must be replaced in every area. The gui and its host both get the
// mainWindow sheet.
void TestZThemeStatus::themeSheetsExact()
{
    writeTheme(QStringLiteral("fix"));
    ZNoteMainGui* gui = m_win->gui;
    gui->onSetStyleSheet(QStringLiteral("fix"), QStringLiteral("#123456"), QStringLiteral("sky.png"), 0.8f);

    const QString folder = path(QStringLiteral("themes/fix"));
    const auto expected = [&](const char* file) {
        return QStringLiteral("/*%1*/ QWidget{color:#123456;border-image:url(%2/sky.png);}")
            .arg(QLatin1String(file), folder);
    };
    QCOMPARE(gui->styleSheet(), expected("mainWindow"));
    QCOMPARE(m_win->host->styleSheet(), expected("mainWindow"));
    QCOMPARE(gui->catalogView()->styleSheet(), expected("categoryView"));
    QCOMPARE(gui->tagView()->styleSheet(), expected("tagView"));
    QCOMPARE(gui->dateView()->styleSheet(), expected("dateView"));
    QCOMPARE(gui->noteListView()->styleSheet(), expected("noteListView"));
    QCOMPARE(gui->rightPanel()->styleSheet(), expected("rightPanel"));
    // QWidget keeps opacity in steps of 1/255, so a value read back can differ slightly from the
    // one set. 0.7, for example, comes back as 178/255, about 0.698; hence the tolerance here and
    // in the other opacity checks.
    QVERIFY(qAbs(m_win->host->windowOpacity() - 0.8) < 0.01);
}

// A theme folder that holds only some of the sheets is still applied: an area without a file keeps
// the sheet it had, the others change, and the opacity is set all the same.
void TestZThemeStatus::missingSheetKeepsArea()
{
    ZNoteMainGui* gui = m_win->gui;
    gui->tagView()->setStyleSheet(QStringLiteral("QWidget{color:blue;}"));
    // This one file also creates the theme folder, which makes "partial" an existing theme with
    // the tag view's sheet absent.
    writeFile(QStringLiteral("themes/partial/dateView.qss"), "QWidget{color:%2;}");
    gui->onSetStyleSheet(QStringLiteral("partial"), QStringLiteral("red"), QStringLiteral("sky.png"), 0.9f);
    QCOMPARE(gui->tagView()->styleSheet(), QStringLiteral("QWidget{color:blue;}"));
    // The only marker, %2, takes the colour.
    QCOMPARE(gui->dateView()->styleSheet(), QStringLiteral("QWidget{color:red;}"));
    QVERIFY(qAbs(m_win->host->windowOpacity() - 0.9) < 0.01);
}

// Unlike a theme that lacks one sheet, a theme without a folder is refused as a whole: a warning
// is logged and neither sheet nor opacity is touched, although the call asks for 1.0.
void TestZThemeStatus::missingThemeChangesNothing()
{
    ZNoteMainGui* gui = m_win->gui;
    m_win->host->setStyleSheet(QStringLiteral("QWidget{color:green;}"));
    m_win->host->setWindowOpacity(0.7);
    // The capture has to exist before the call, since it is the call that logs the warning.
    ZLogCapture log;
    gui->onSetStyleSheet(QStringLiteral("gone"), QStringLiteral("red"), QString(), 1.0f);
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no such theme: \"gone\"")));
    QCOMPARE(m_win->host->styleSheet(), QStringLiteral("QWidget{color:green;}"));
    QVERIFY(qAbs(m_win->host->windowOpacity() - 0.7) < 0.01);
}

// The setting is a percentage. 50 is expected as 0.501 and 30 as 0.301, a thousandth above the
// plain fraction, which the 0.01 tolerance would not tell apart from 0.5 and 0.3. What the rows do
// pin down are the ends: 0 gives 0.1, so the window can't vanish, and a setting that is absent
// gives 1.0.
void TestZThemeStatus::resetReadsSettings_data()
{
    QTest::addColumn<QVariant>("opacity");
    QTest::addColumn<double>("expected");
    QTest::newRow("100") << QVariant(100) << 1.0;
    QTest::newRow("50") << QVariant(50) << 0.501;
    QTest::newRow("missing") << QVariant() << 1.0;
    QTest::newRow("0 is held at the least opacity") << QVariant(0) << 0.1;
    QTest::newRow("30") << QVariant(30) << 0.301;
}

// Unlike themeSheetsExact, which passes the theme's values as arguments, this goes through
// onResetStyleSheet, which takes theme, colour, picture and opacity from the settings file. They
// must therefore be written before the call.
void TestZThemeStatus::resetReadsSettings()
{
    QFETCH(QVariant, opacity);
    QFETCH(double, expected);
    writeTheme(QStringLiteral("fix"));
    setValue(QStringLiteral("app.theme"), QStringLiteral("fix"));
    setValue(QStringLiteral("app.BackGroundColor"), QStringLiteral("#abcdef"));
    setValue(QStringLiteral("app.BackGroundImage"), QStringLiteral("wood.png"));
    // An invalid QVariant stands for the "missing" row: the key is left out of the file instead of
    // being written empty.
    if (opacity.isValid())
        setValue(QStringLiteral("app.Opacity"), opacity);
    m_win->gui->onResetStyleSheet();
    QVERIFY(m_win->host->styleSheet().contains(QStringLiteral("color:#abcdef;")));
    QVERIFY(m_win->host->styleSheet().contains(QStringLiteral("/themes/fix/wood.png")));
    QVERIFY(qAbs(m_win->host->windowOpacity() - expected) < 0.01);
}

// The columns iconTheme and closable give the state after the change; "before" and false are the
// starting values, so a row with both expects no effect. An icon theme is taken only if its folder
// exists, and close buttons come on only for the exact text "true": "True" leaves them off.
void TestZThemeStatus::settingChanged_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("iconFolder");
    QTest::addColumn<QString>("iconTheme");
    QTest::addColumn<bool>("closable");

    QTest::newRow("icon theme with its folder") << "app.icon_theme" << "fresh" << true << "fresh" << false;
    QTest::newRow("icon theme without a folder") << "app.icon_theme" << "fresh" << false << "before" << false;
    QTest::newRow("close buttons on") << "notelist.showCloseTab" << "true" << false << "before" << true;
    QTest::newRow("close buttons: letter case counts") << "notelist.showCloseTab" << "True" << false << "before"
                                                       << false;
    QTest::newRow("close buttons off") << "notelist.showCloseTab" << "false" << false << "before" << false;
    // The folder is made for this row as well, so the icon theme stays "before" because of the
    // key, not because a folder is lacking. The same goes for the upper-case key below.
    QTest::newRow("theme: nothing") << "app.theme" << "fresh" << true << "before" << false;
    QTest::newRow("opacity: nothing") << "app.Opacity" << "20" << false << "before" << false;
    QTest::newRow("key case counts") << "APP.ICON_THEME" << "fresh" << true << "before" << false;
    QTest::newRow("unknown key") << "notelist.listmode" << "thumbnail" << false << "before" << false;
}

void TestZThemeStatus::settingChanged()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, iconFolder);
    QFETCH(QString, iconTheme);
    QFETCH(bool, closable);
    if (iconFolder)
        QVERIFY(QDir().mkpath(path(QStringLiteral("icons/") + value)));
    // The icon theme name belongs to the whole application and may still hold what an earlier test
    // set, so a known value is put there first. The tab and opacity settings below get known
    // starting values for the same reason.
    QIcon::setThemeName(QStringLiteral("before"));
    m_win->gui->centerTabWidget()->setTabsClosable(false);
    m_win->host->setWindowOpacity(0.6);

    // As the settings pages announce it.
    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, m_win->gui.data(),
            &ZNoteMainGui::onSettingChanged, Qt::UniqueConnection);
    // The change is announced through the broker without being written to the settings file, so
    // the reactions checked below come from the announced key and value.
    ZSettingBroker::getInstance()->setChanged(key, value);

    QCOMPARE(QIcon::themeName(), iconTheme);
    QCOMPARE(m_win->gui->centerTabWidget()->tabsClosable(), closable);
    QVERIFY(qAbs(m_win->host->windowOpacity() - 0.6) < 0.01);
    // The host never had a sheet in this test; an empty one shows that announcing app.theme or
    // app.Opacity does not by itself restyle the window.
    QCOMPARE(m_win->host->styleSheet(), QString());
}

// Announcing the interval must start the timer for 5 and stop it for 0. The number is written to
// the settings and then announced, in that order, so file and argument agree when the slot runs.
void TestZThemeStatus::autoSyncIntervalRestartsTimer()
{
    // Lives on the stack and so is gone before cleanup deletes the gui it was given.
    ZAccountManager accounts(m_win->gui);
    // The timer is checked for a signed-in user; init has set the flag to 0.
    ZNoteSession::getInstance()->loginFlag = 1;
    setValue(QStringLiteral("app.autoSyncInterval"), 5);
    m_win->gui->onSettingChanged(QStringLiteral("app.autoSyncInterval"), QStringLiteral("5"));
    QVERIFY(accounts.isSyncTimerActive());
    setValue(QStringLiteral("app.autoSyncInterval"), 0);
    m_win->gui->onSettingChanged(QStringLiteral("app.autoSyncInterval"), QStringLiteral("0"));
    QVERIFY(!accounts.isSyncTimerActive());
}

// Two themes times three roads make six rows, named like "graphite: Open In Window".
void TestZThemeStatus::noteWindowsLookAlike_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("road");
    for (const char* theme : {"default", "graphite"}) {
        // The list's Open In Window, and the window's own road (a note file,
        // the tray's New Note and the new-note hot key) with the window
        // shown and hidden in the tray.
        for (const char* road : {"Open In Window", "main window shown", "main window in the tray"})
            QTest::addRow("%s: %s", theme, road) << QString::fromLatin1(theme) << QString::fromLatin1(road);
    }
}

// A note's own window looks the same whichever road made it, in each theme
// the program ships: styled like the main window, its title row painted,
// and the tool buttons of its editor showing their icons.
void TestZThemeStatus::noteWindowsLookAlike()
{
    QFETCH(QString, theme);
    QFETCH(QString, road);
    // The theme as the build ships it.
    const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/themes/") + theme);
    const QStringList files = shipped.entryList(QDir::Files);
    // Guards against an empty or wrong source folder: without it the copy loop would do nothing
    // and the failure would show up only later, as a window without style.
    QVERIFY2(files.contains(QStringLiteral("mainWindow.qss")), qPrintable(shipped.path()));
    for (const QString& file : files) {
        QFile source(shipped.filePath(file));
        QVERIFY(source.open(QIODevice::ReadOnly));
        writeFile(QStringLiteral("themes/%1/%2").arg(theme, file), source.readAll());
    }
    // Set after the sheets are copied and before any note window is made, so the theme it names is
    // complete when it is looked up.
    setValue(QStringLiteral("app.theme"), theme);

    const bool tray = road == QLatin1String("main window in the tray");
    // The tray check is a static hook shared by every main window. The guard takes it away on each
    // way out, also when a QVERIFY returns early, so that later tests do not run with a pretended
    // tray.
    const auto noTray = qScopeGuard([]() { ZNoteMainGui::setTrayCheck(nullptr); });
    if (tray) {
        // The window from init was built without the hook, so it is replaced by one made while the
        // hook answers true.
        delete m_win;
        ZNoteMainGui::setTrayCheck([]() { return true; });
        m_win = new Window;
    }
    m_win->host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win->host));
    // The account manager is not necessarily there right after the window is shown, so the test
    // waits for it before loading a store.
    QTRY_VERIFY(m_win->host->findChild<ZAccountManager*>());
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(path(QStringLiteral("look"))));
    QVERIFY(store);
    // The note is given its store, type, name and content before insertNote, and is not deleted
    // here.
    auto* note = new ZNote;
    note->setStore(store);
    note->setContentType(ZNOTE_TYPE_ZNF);
    note->setName(QStringLiteral("Look"));
    note->setContent(QStringLiteral("<p>Look</p>"));
    QVERIFY(store->insertNote(note, store->getRootCategory()));

    if (road == QLatin1String("Open In Window")) {
        // What the note list's action opens.
        ZNoteEditor::openInWindow(note);
    } else {
        if (tray) {
            // The icon is waited for before hiding; the check after onHideMainGui makes sure that
            // the note really opens while the main window is out of sight.
            QTRY_VERIFY(m_win->gui->hasTrayIcon());
            m_win->gui->onHideMainGui();
            QVERIFY(!m_win->host->isVisible());
        }
        m_win->gui->onOpenNote(note);
    }
    ZNoteEditor* window = nullptr;
    // onOpenNote hands back no window, so for all three roads the window is found among the
    // top-level widgets by the note it shows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* each = qobject_cast<ZNoteEditor*>(widget);
        if (each && each->getNote() == note)
            window = each;
    }
    QVERIFY(window);
    // Runs before the tray guard and before cleanup, so the note window is gone while its store
    // and the main window still exist, whichever check ends the test.
    const auto closeWindow = qScopeGuard([window]() { delete window; });
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The text arriving in the editor is the sign that the page has loaded; a picture taken
    // earlier could show a half-built window.
    QTRY_VERIFY(window->frame()->getEditor()->htmlDigestString().contains(QStringLiteral("Look")));

    QApplication::processEvents();
    // Both pixel checks below use this one picture of the window, taken from the widget itself, so
    // other windows on the desktop cannot disturb it.
    const QImage picture = window->grab().toImage();
    // The title row is painted: nothing of it lets the desktop show through.
    QToolBar* titleRow = window->findChild<QToolBar*>(QStringLiteral("noteWindowToolBar"));
    QVERIFY(titleRow);
    const QRect row = titleRow->geometry();
    int seeThrough = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        // A pixel counts when its alpha is below 255, so even slight transparency is reported.
        // Problems are collected in a list and not checked at once, which lets one failure message
        // name the title row and the buttons together.
        for (int x = row.left(); x <= row.right(); ++x)
            seeThrough += qAlpha(picture.pixel(x, y)) < 255;
    }
    QStringList faults;
    if (seeThrough)
        faults << QStringLiteral("%1 pixels of the title row let the desktop through").arg(seeThrough);
    // Each tool button of the editor shows its icon on its ground.
    QStringList blank;
    int buttons = 0;
    for (QToolButton* button : window->frame()->findChildren<QToolButton*>()) {
        // Hidden buttons, buttons without an icon and text-only ones have no picture to judge and
        // are not counted.
        if (!button->isVisible() || button->icon().isNull() || button->toolButtonStyle() == Qt::ToolButtonTextOnly)
            continue;
        ++buttons;
        QString colours;
        // Leaves out two pixels on every side, so that a button's border is not taken for its
        // icon: a 24 by 24 button is measured on the 20 by 20 area in its middle.
        const QRect area(button->mapTo(window, QPoint(2, 2)), button->size() - QSize(4, 4));
        if (ZInkMeter::inkContrast(picture, area, &colours) < 3.0)
            blank << QStringLiteral("%1 (%2)").arg(button->toolTip(), colours);
    }
    // Keeps the loop from passing by finding nothing: if the editor's buttons were missing or
    // hidden, the list of blank ones would be empty too.
    QVERIFY(buttons > 20);
    if (!blank.isEmpty())
        faults << QStringLiteral("blank tool buttons: ") + blank.join(QStringLiteral(", "));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // The same sheet as the main window's.
    QString expected;
    QVERIFY(ZDialogTheme::mainWindowStyleSheet(&expected));
    QCOMPARE(window->styleSheet(), expected);
}

// The settings window is made on first use and kept: opening it again after hiding shows the same
// object with the same pages. The first call passes an extension name that fits no page, and the
// usual five pages are expected all the same.
void TestZThemeStatus::settingWindowBuiltOnce()
{
    ZNoteMainGui* gui = m_win->gui;
    QVERIFY(!gui->settingView());
    gui->onOpenSettingViewAction(QStringLiteral("some extension"));
    ZSettingView* view = gui->settingView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->windowTitle(), QStringLiteral("TolvanNote Preference"));
    QCOMPARE(view->minimumSize(), QSize(750, 520));

    const QStringList titles{"General Setting", "Custom UI", "Key Setting", "NoteStore Setting", "Extensions"};
    // Parallel to the titles: entry i of the list on the left must belong to page i of the stack,
    // so a page added or moved needs both lists changed together.
    const QStringList classes{"ZSettingGeneral", "ZSettingMainStyle", "ZSettingHotKey", "ZSettingStoreTab",
                              "ZSettingExtension"};
    // A QCOMPARE that fails in here returns from the lambda only. The failure is recorded, but the
    // test itself carries on.
    const auto check = [&]() {
        QCOMPARE(view->pageList()->count(), titles.size());
        for (int i = 0; i < titles.size(); ++i) {
            QCOMPARE(view->pageList()->item(i)->text(), titles.at(i));
            QCOMPARE(QString::fromLatin1(view->pageStack()->widget(i)->metaObject()->className()), classes.at(i));
        }
        QCOMPARE(gui->settingPanels().keys().size(), titles.size());
    };
    check();
    // Remembered so that the second opening can be told from one that builds new pages of the same
    // classes.
    QWidget* first = view->pageStack()->widget(0);

    view->hide();
    gui->onOpenSettingViewAction();
    QCOMPARE(gui->settingView(), view);
    QCOMPARE(view->pageStack()->widget(0), first);
    QVERIFY(view->isVisible());
    check();
}

// The window object is kept between openings, but its look is not: theme, colour, opacity and the
// sheet file are read at each opening. The last step changes only the file's contents, with the
// theme name as before, and so rules out a sheet remembered by name.
void TestZThemeStatus::settingWindowRereadsTheme()
{
    ZNoteMainGui* gui = m_win->gui;
    // No theme yet: no sheet and the window stays opaque.
    gui->onOpenSettingViewAction();
    QCOMPARE(gui->settingView()->styleSheet(), QString());
    QCOMPARE(gui->settingView()->windowOpacity(), 1.0);

    writeFile(QStringLiteral("themes/fix/dialog.qss"), "QWidget{background:%1;}");
    setValue(QStringLiteral("app.theme"), QStringLiteral("fix"));
    setValue(QStringLiteral("app.BackGroundColor"), QStringLiteral("#102030"));
    // 60 per cent is expected as 0.601, by the same rule as the main window's opacity.
    setValue(QStringLiteral("app.Opacity"), 60);
    gui->onOpenSettingViewAction();
    QCOMPARE(gui->settingView()->styleSheet(), QStringLiteral("QWidget{background:#102030;}"));
    QVERIFY(qAbs(gui->settingView()->windowOpacity() - 0.601) < 0.01);

    writeFile(QStringLiteral("themes/fix/dialog.qss"), "QWidget{background:white;}");
    gui->onOpenSettingViewAction();
    QCOMPARE(gui->settingView()->styleSheet(), QStringLiteral("QWidget{background:white;}"));
}

// The window is centred over the main window and then held inside the area. First row: x is 64 +
// (1152 - 820) / 2 = 230 and y is 132 + (760 - 640) / 2 = 192. Second row: y would be 600 + (400 -
// 640) / 2 = 480, but the lowest place that fits is 1024 - 640 = 384.
void TestZThemeStatus::settingWindowPosition_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    const QSize size(820, 640);
    QTest::newRow("centred over the main window")
        << QRect(0, 0, 1280, 1024) << QRect(64, 132, 1152, 760) << size << QPoint(230, 192);
    QTest::newRow("main window low: kept on the area")
        << QRect(0, 0, 1280, 1024) << QRect(100, 600, 800, 400) << size << QPoint(90, 384);
    QTest::newRow("no main window: centred on the area")
        << QRect(100, 50, 1280, 1024) << QRect() << size << QPoint(330, 242);
    // Centring gives x = 1200 + (300 - 820) / 2 = 940 and y = 100 + (300 - 640) / 2 = -70, both
    // before the area's start, so they are raised to 1280 and 0.
    QTest::newRow("second screen: moved onto it")
        << QRect(1280, 0, 1280, 1024) << QRect(1200, 100, 300, 300) << size << QPoint(1280, 0);
    // Here the limits cross: the right edge asks for x = 700 - 820 = -120, the left edge for 0.
    // The left and top limits have to win, so that the title and the first controls stay
    // reachable.
    QTest::newRow("larger than the area: its top left")
        << QRect(0, 0, 700, 500) << QRect(0, 0, 700, 500) << size << QPoint(0, 0);
}

void TestZThemeStatus::settingWindowPosition()
{
    QFETCH(QRect, area);
    QFETCH(QRect, over);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    QCOMPARE(ZNoteMainGui::settingViewPosition(area, over, size), expected);
}

// The window opens whole on the screen, however low the main window sits.
void TestZThemeStatus::settingWindowOnScreen()
{
    QMainWindow* host = m_win->host;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the main window in the lower half of the screen. On one 1024 high, a 640 high window
    // centred over it would start near 448 and end near 1088, past the bottom, so it has to be
    // moved up.
    host->setGeometry(screen.x() + 40, screen.y() + screen.height() / 2, screen.width() / 2, screen.height() / 2);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    m_win->gui->onOpenSettingViewAction();
    ZSettingView* view = m_win->gui->settingView();
    QVERIFY(screen.contains(view->frameGeometry()));
    // A screen smaller than the window's own size gets a smaller window.
    QVERIFY(view->width() <= 820 && view->height() <= 640);
    QVERIFY(view->width() >= view->minimumWidth() && view->height() >= view->minimumHeight());
    // Ties the real window to the function tested by the table above. Frame sizes are used on both
    // sides, since the window manager's borders must fit on the screen as well.
    QCOMPARE(view->pos(), ZNoteMainGui::settingViewPosition(screen, host->frameGeometry(), view->frameGeometry().size()));
    view->close();
}

// An empty manager text leaves the user name alone, whatever text and state say. Otherwise state 0
// is green and the other states are red, and state 2 replaces the text with "Synced". The ground
// colour picks the shade, so the same state has a different colour value on white, dark blue and
// lilac.
void TestZThemeStatus::networkStatusText_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("expected");
    const QString gap = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    QTest::newRow("nothing reported") << "" << "Login..." << 1 << "#ffffff" << "ann";
    QTest::newRow("state 0 green") << "Online" << "Online" << 0 << "#ffffff"
                                   << "ann" + gap + "<font color=\"#1a7f37\">Online</font>";
    QTest::newRow("state 1 red") << "Login..." << "Login..." << 1 << "#ffffff"
                                 << "ann" + gap + "<font color=\"#c62828\">Login...</font>";
    QTest::newRow("state -1 red") << "Account Error" << "Account Error" << -1 << "#ffffff"
                                  << "ann" + gap + "<font color=\"#c62828\">Account Error</font>";
    QTest::newRow("state 2 Synced in red") << "x" << "whatever" << 2 << "#ffffff"
                                           << "ann" + gap + "<font color=\"#c62828\">Synced</font>";
    QTest::newRow("texts escaped") << "x" << "<b>bad & co</b>" << 0 << "#ffffff"
                                   << "ann" + gap + "<font color=\"#1a7f37\">&lt;b&gt;bad &amp; co&lt;/b&gt;</font>";
    // On a dark ground light shades, on a light lilac near-black ones.
    QTest::newRow("green on dark blue") << "Online" << "Online" << 0 << "#303060"
                                        << "ann" + gap + "<font color=\"#8fdc8f\">Online</font>";
    QTest::newRow("red on dark blue") << "x" << "Login..." << 1 << "#303060"
                                      << "ann" + gap + "<font color=\"#ffa8a0\">Login...</font>";
    QTest::newRow("green on lilac") << "Online" << "Online" << 0 << "#9999ff"
                                    << "ann" + gap + "<font color=\"#06300f\">Online</font>";
    QTest::newRow("red on lilac") << "x" << "Login..." << 1 << "#9999ff"
                                  << "ann" + gap + "<font color=\"#4d0808\">Login...</font>";
}

void TestZThemeStatus::networkStatusText()
{
    QFETCH(QString, manager);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, ground);
    QFETCH(QString, expected);
    QCOMPARE(ZNoteMainGui::networkStatusText(QStringLiteral("ann"), manager, text, state, QColor(ground)), expected);
}

// The box is built from the signed-in name in the settings and the manager's own status text. Once
// the latter is cleared, only the name is left, even though the call still passes "Online". The
// name contains markup on purpose: it has to appear escaped.
void TestZThemeStatus::networkBoxShowsManagerState()
{
    setValue(QStringLiteral("app.lastUser"), QStringLiteral("<i>ann</i>"));
    ZcsManager::getInstance()->statusText = QStringLiteral("Profile Error");
    m_win->gui->showNetworkStatus(QStringLiteral("Profile Error"), -1);
    // The expected red is worked out from the box's actual ground, so the test does not depend on
    // the colours of the desktop it runs on.
    const QString red = ZReadableText::stateColor(false, box(QStringLiteral("statusBox3"))->ground()).name();
    QCOMPARE(box(QStringLiteral("statusBox3"))->text(),
             "&lt;i&gt;ann&lt;/i&gt;&nbsp;&nbsp;&nbsp;<font color=\"" + red + "\">Profile Error</font>");
    ZcsManager::getInstance()->statusText.clear();
    m_win->gui->showNetworkStatus(QStringLiteral("Online"), 0);
    QCOMPARE(box(QStringLiteral("statusBox3"))->text(), QStringLiteral("&lt;i&gt;ann&lt;/i&gt;"));
}

// What the account check and the storages report reaches the network box,
// escaped once: a refused automatic sign-in says why, and a provider that
// cannot be reached is named in red until it answers again.
void TestZThemeStatus::networkBoxShowsFailures()
{
    setValue(QStringLiteral("app.lastUser"), QStringLiteral("alice"));
    ZcsManager* cloud = ZcsManager::getInstance();
    connect(cloud, &ZcsManager::networkStatus, m_win->gui.data(), &ZNoteMainGui::showNetworkStatus,
            Qt::UniqueConnection);
    const QString gap = QStringLiteral("&nbsp;&nbsp;&nbsp;");
    const QString red = ZReadableText::stateColor(false, box(QStringLiteral("statusBox3"))->ground()).name();

    cloud->showNetworkStatus(ZAccountManager::loginFailedText(ZAccountManager::LoginRefused),
                             ZcsManager::StatusFailed);
    QCOMPARE(box(QStringLiteral("statusBox3"))->text(),
             "alice" + gap + "<font color=\"" + red + "\">Login failed: wrong user name or password</font>");

    // Lives on the stack while the manager's list holds a bare pointer to it. The guard below is
    // declared later and so runs first, taking the pointer out before the storage is destroyed.
    ZDirCloudStorage storage(path(QStringLiteral("cloud")), QStringLiteral("Box"));
    QVERIFY(QDir().mkpath(storage.rootDir()));
    storage.setOffline(true);
    cloud->storages << &storage;
    auto unlist = qScopeGuard([cloud, &storage]() { cloud->storages.removeAll(&storage); });
    // The change reaches the box by way of the networkStatus signal connected above; the test does
    // not call the gui here.
    cloud->checkAvailable();
    QCOMPARE(box(QStringLiteral("statusBox3"))->text(), "alice" + gap + "<font color=\"" + red + "\">Box</font>");
    storage.setOffline(false);
    cloud->checkAvailable();
    QCOMPARE(box(QStringLiteral("statusBox3"))->text(), QStringLiteral("alice"));
}

// State 2 shows "Synced" in place of an empty text or "Done", but lets through the two messages
// the user has to see. State 3 has the other icon. An empty icon column means that the animation
// is expected.
void TestZThemeStatus::syncStatus_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("icon");
    QTest::newRow("done, no text") << "" << 2 << "Synced" << "sync";
    QTest::newRow("done replaces the text") << "Done" << 2 << "Synced" << "sync";
    QTest::newRow("done without a storage says so")
        << "No Available Cloud Storage" << 2 << "No Available Cloud Storage" << "sync";
    QTest::newRow("done with conflicting copies tells them")
        << "Synced. A note was changed on two copies: the other version is kept beside it as a conflicting copy" << 2
        << "Synced. A note was changed on two copies: the other version is kept beside it as a conflicting copy"
        << "sync";
    QTest::newRow("failed") << "Stopped" << 3 << "Stopped" << "badsync";
    QTest::newRow("busy animates") << "Syncing..." << 1 << "Syncing..." << "";
}

void TestZThemeStatus::syncStatus()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, shown);
    QFETCH(QString, icon);
    // An icon theme whose two status pictures differ in colour.
    writeFile(QStringLiteral("icons/fixicons/index.theme"),
              "[Icon Theme]\nName=fixicons\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\n");
    QVERIFY(QDir().mkpath(path(QStringLiteral("icons/fixicons/16x16/actions"))));
    const QPair<const char*, Qt::GlobalColor> pictures[] = {{"sync", Qt::green}, {"badsync", Qt::red}};
    for (const auto& picture : pictures) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(picture.second);
        QVERIFY(image.save(path(QStringLiteral("icons/fixicons/16x16/actions/%1.png").arg(QLatin1String(picture.first)))));
    }
    // The theme's index and pictures are written before the theme is named, so that it is complete
    // when Qt looks it up.
    QIcon::setThemeSearchPaths({path(QStringLiteral("icons"))});
    QIcon::setThemeName(QStringLiteral("fixicons"));

    ZLabelStatus* sync = box(QStringLiteral("statusBox4"));
    QVERIFY(sync);
    m_win->gui->showSyncStatus(text, state);
    QCOMPARE(sync->text(), shown);
    if (icon.isEmpty()) {
        QCOMPARE(sync->iconLabel()->movie(), sync->syncMovie());
    } else {
        const QImage shownIcon = sync->iconLabel()->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(!shownIcon.isNull());
        // One pixel is enough, as each picture is filled with a single colour; the middle is taken
        // to stay clear of any blending at the edges when the icon is scaled.
        const QColor centre = shownIcon.pixelColor(shownIcon.width() / 2, shownIcon.height() / 2);
        QCOMPARE(centre, QColor(icon == QLatin1String("sync") ? Qt::green : Qt::red));
    }
}

void TestZThemeStatus::syncTextWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("synced") << "Synced" << 2;
    QTest::newRow("busy") << "Syncing..." << 1;
    QTest::newRow("no storage") << "No Available Cloud Storage" << 2;
    QTest::newRow("failed") << "Sync failed" << 3;
    QTest::newRow("a long text") << "Downloading the newest full version of the store and every note archive" << 1;
}

// The sync box keeps its width: a text that does not fit is cut with an
// ellipsis inside the box and shown whole on hover; one that fits is shown
// as it is.
void TestZThemeStatus::syncTextWhole()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    ZLabelStatus* sync = box(QStringLiteral("statusBox4"));
    QVERIFY(sync);
    m_win->gui->showSyncStatus(text, state);
    // text() gives back the whole text even when the label inside shows a cut one; the two are
    // compared separately below.
    QCOMPARE(sync->text(), text);
    QCOMPARE(sync->width(), 180);
    // Adds up what the contents ask for: icon, gap and text label. If the sum exceeded the space
    // inside the box, the layout would clip the text without an ellipsis.
    const int used = sync->iconLabel()->sizeHint().width() + sync->layout()->spacing()
                     + sync->textLabel()->sizeHint().width();
    QVERIFY2(used <= sync->contentsRect().width(), qPrintable(QString::number(used)));
    const QString shown = sync->textLabel()->text();
    if (shown == text) {
        QVERIFY(sync->toolTip().isEmpty());
    } else {
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // chopped(1) drops the ellipsis; what remains must be the unaltered beginning of the text.
        QVERIFY(text.startsWith(shown.chopped(1)));
        QCOMPARE(sync->toolTip(), text);
    }
}

// Emitting showDetail stands for the double click on the box. The recorded entry proves that
// exactly one dialog came up and that it already had its themed sheet when it was run.
void TestZThemeStatus::syncDetailOpensThemedStatistics()
{
    writeFile(QStringLiteral("themes/fix/dialog.qss"), "QDialog{background:%1;}");
    setValue(QStringLiteral("app.theme"), QStringLiteral("fix"));
    setValue(QStringLiteral("app.BackGroundColor"), QStringLiteral("navy"));
    ZLabelStatus* sync = box(QStringLiteral("statusBox4"));
    emit sync->showDetail();
    QCOMPARE(m_shown, QStringList{QStringLiteral("ZCloudStatusDialog|QDialog{background:navy;}")});
    // The dialog goes once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_win->host->findChildren<ZCloudStatusDialog*>().isEmpty());
}

// Speed is kilobytes per second: 3 k in 2 ms is 3 / 2 * 1000 = 1500. A time of 1 ms or 0 gives
// "0.0", which also keeps a zero time from being divided by.
void TestZThemeStatus::statisticsFigures_data()
{
    QTest::addColumn<float>("kbytes");
    QTest::addColumn<float>("msecs");
    QTest::addColumn<QString>("speed");
    QTest::newRow("1 ms is no time") << 3.0f << 1.0f << "0.0";
    QTest::newRow("3 k in 2 ms") << 3.0f << 2.0f << "1500";
    QTest::newRow("no time") << 0.0f << 0.0f << "0.0";
}

void TestZThemeStatus::statisticsFigures()
{
    QFETCH(float, kbytes);
    QFETCH(float, msecs);
    QFETCH(QString, speed);
    QCOMPARE(ZCloudStatusDialog::speedText(kbytes, msecs), speed);
    // Amounts in the general format with six significant digits.
    QCOMPARE(QString::number(1234567.8f, 'g', 6), QStringLiteral("1.23457e+06"));
    ZCloudStatusDialog dialog;
    QCOMPARE(dialog.providerBox()->count(), ZcsManager::getInstance()->storages.size());
    // After a reset the counters read "0" and the speeds "0.0", the same text speedText gives for
    // no time.
    dialog.onResetStat();
    QCOMPARE(dialog.totalRequestEdit()->text(), QStringLiteral("0"));
    QCOMPARE(dialog.uploadSpeedEdit()->text(), QStringLiteral("0.0"));
}

// newTabs is the number after two double clicks: none when signed out, two when signed in, as an
// open tab is not reused.
void TestZThemeStatus::networkDetail_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("newTabs");
    QTest::newRow("signed out: no tab") << false << 0;
    QTest::newRow("signed in: a tab per double click") << true << 2;
}

void TestZThemeStatus::networkDetail()
{
    QFETCH(bool, signedIn);
    QFETCH(int, newTabs);
    ZNoteSession::getInstance()->loginFlag = signedIn ? 1 : 0;
    ZTabWidget* centre = m_win->gui->centerTabWidget();
    // Counted beforehand, because the check is on tabs added and the window may open with some of
    // its own.
    const int before = centre->count();
    ZLabelStatus* network = box(QStringLiteral("statusBox3"));
    emit network->showDetail();
    emit network->showDetail();
    QCOMPARE(centre->count(), before + newTabs);
    if (newTabs) {
        // The newest tab must be in front, and its page must be in the form meant for a tab, not
        // for a dialog.
        QVERIFY(qobject_cast<ZCSAddWidget*>(centre->currentWidget()));
        QVERIFY(!qobject_cast<ZCSAddWidget*>(centre->currentWidget())->isDialogMode());
        QCOMPARE(centre->tabText(centre->currentIndex()), QStringLiteral("Cloud Storage"));
    }
}

QTEST_MAIN(TestZThemeStatus)
#include "tst_zthemestatus.moc"
