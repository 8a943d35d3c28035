// The main window shell: its build, the icon theme and title rules, and the
// GUI services as the core and the plug-ins reach them through the broker.
#include "../notelist/framefixture.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zdateview.h"
#include "zdockfloatpanel.h"
#include "zdockpanel.h"
#include "zfeedback.h"
#include "zlog.h"
#include "zmenumanager.h"
#include "znote.h"
#include "znotelistview.h"
#include "znoteguibroker.h"
#include "znotemaingui.h"
#include "zobjectpool.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztagview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Collects the lines the logger writes.
class RecordingDestination : public ZLogging::Destination
{
public:
    // The level is dropped, so a line is kept whatever its severity and a test picks its lines out
    // by their text alone.
    void write(const QString& message, ZLogging::Level level) override
    {
        Q_UNUSED(level);
        lines.append(message);
    }
    QStringList lines;
};

// Builds a descriptor on the heap for the add calls of the window. The id stays empty unless
// given; only the right-panel test passes one, because panels there are looked up and removed by
// id.
ZTabMetaData* descriptor(const QString& name, QWidget* widget, const QString& id = QString())
{
    auto* meta = new ZTabMetaData();
    meta->setName(name);
    meta->setId(id);
    meta->setWidget(widget);
    return meta;
}

} // namespace

// One window serves the whole run. Qt Test calls the private slots in the order they are declared,
// and what a test adds to the window stays for the next ones: build() counts three left tabs, then
// leftTabs() adds a fourth. Moving a slot can therefore change the counts another one sees.
class TestZNoteMainGui : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void build_data();
    void build();
    void statusBarOrder();
    void viewMenuOrder();
    void titleButtons_data();
    void titleButtons();
    void titleRowTakesNoKeyboard();
    void shortcuts_data();
    void shortcuts();

    void iconTheme_data();
    void iconTheme();
    void title_data();
    void title();

    void leftTabs();
    void centerTabs();
    void feedbackTakesKeysAtOnce();
    void ctrlDigitFollowsFocus_data();
    void ctrlDigitFollowsFocus();
    void rightWidgets();
    void guiStyle();
    void acceptsNull();
    void pasteText();
    void pasteTextIntoNoteTab_data();
    void pasteTextIntoNoteTab();
    void preChangeStore();
    void pool();
    void invokableByName();

private:
    // Held as a member so that the directory outlives the window, which is deleted in
    // cleanupTestCase(); the directory is removed when the test object itself goes.
    QTemporaryDir m_appDir;
    QMainWindow* m_host = nullptr;
    // The shell object drives the host window but is never shown itself; build() checks that it
    // stays invisible.
    ZNoteMainGui* m_gui = nullptr;
};

void TestZNoteMainGui::initTestCase()
{
    QVERIFY(m_appDir.isValid());
    // This must come before the window is constructed, so that its set-up already sees the
    // temporary directory as the application directory and does not touch a real one.
    ZAppSettings::setAppDirPath(m_appDir.path());
    m_host = new QMainWindow;
    auto* central = new QWidget(m_host);
    auto* layout = new QVBoxLayout(central);
    m_host->setCentralWidget(central);
    // The shell gets both the host and the layout of its central widget, which is why most widgets
    // are later found below the host and not below the shell.
    m_gui = new ZNoteMainGui(m_host, layout);
    m_gui->initDataView();
    m_host->resize(1000, 700);
    m_host->show();
    // The later tests map button positions, read widths and send keys, which need a window that is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
    // The start-up fills the menus 100 ms after the views exist.
    QTRY_VERIFY(!ZMenuManager::getInstance()->topMenu(Menu_View)->actions().isEmpty());
}

void TestZNoteMainGui::cleanupTestCase()
{
    // The shell goes first, while the window and the layout it was given still exist.
    delete m_gui;
    delete m_host;
}

// Each row pairs an object name with the exact class expected under it. These names act as a
// contract: renaming a widget in the window breaks the lookup in build().
void TestZNoteMainGui::build_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::newRow("tool bar") << "topToolBar" << "QToolBar";
    QTest::newRow("top label") << "topIconLbl" << "ZLabelWithMenu";
    QTest::newRow("spacer") << "topSpacerLbl" << "ZMoveableTitle";
    QTest::newRow("spacer 2") << "topSpacerLbl2" << "ZMoveableTitle";
    QTest::newRow("right frame") << "topRightFrame" << "QFrame";
    QTest::newRow("left dock") << "leftDockWidget" << "ZDockPanel";
    QTest::newRow("left float") << "leftFloatWidget" << "ZDockPanel";
    QTest::newRow("left frame") << "leftFloatFrame" << "QFrame";
    QTest::newRow("centre") << "centerTab" << "ZTabWidget";
    QTest::newRow("tag view") << "tagView" << "ZTagView";
    QTest::newRow("date view") << "dateView" << "ZDateView";
    QTest::newRow("note list") << "noteListView" << "ZNoteListView";
    QTest::newRow("right panel") << "rightPanel" << "ZDockFloatPanel";
    QTest::newRow("pool") << "bottomDockWidget" << "ZObjectPool";
    QTest::newRow("status 2") << "statusBox2" << "ZLabelStatus";
    QTest::newRow("status 3") << "statusBox3" << "ZLabelStatus";
    QTest::newRow("status 4") << "statusBox4" << "ZLabelStatus";
}

// Runs once per row: the first part looks at the named widget, the rest repeats the same checks of
// the whole window each time.
void TestZNoteMainGui::build()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    // Everything visible lives in the host window.
    QWidget* w = m_host->findChild<QWidget*>(name);
    if (!w)
        w = m_gui->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    // The meta-object names the most derived class that has Q_OBJECT, so a subclass put in place
    // of the expected widget fails here even though it would behave the same.
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    // isAncestorOf() stops at window borders, so a widget that became a top-level window of its
    // own would fail even with the host as its parent. The floating left panel is exempt because
    // it may be such a window.
    QVERIFY(m_host->isAncestorOf(w) || name == "leftFloatWidget");

    QCOMPARE(m_host->windowTitle(), QStringLiteral("TolvarNote"));
    QVERIFY(!m_gui->isVisible());
    // The right panel is built hidden; the staged start-up shows it 20 ms
    // into its run, so whether it is visible here depends on the timers.
    QVERIFY(!m_gui->objectPool()->isVisible());
    QCOMPARE(m_host->dockWidgetArea(m_gui->leftDock()), Qt::LeftDockWidgetArea);
    // The count holds only as long as no earlier test adds a left tab.
    QCOMPARE(m_gui->leftTabWidget()->count(), 3);
    QCOMPARE(m_gui->leftTabWidget()->tabText(0), QStringLiteral("Category"));
    QCOMPARE(m_gui->leftTabWidget()->tabText(1), QStringLiteral("Tag"));
    QCOMPARE(m_gui->leftTabWidget()->tabText(2), QStringLiteral("Date"));
    QCOMPARE(m_gui->centerTabWidget()->tabText(0), QStringLiteral("Note ListView"));
    // The whole list is compared, so the order of the kinds counts as well as their presence.
    QCOMPARE(m_gui->contextMenuKinds(), (QList<QString>{"ZNote", "ZNoteCategory", "ZTag"}));
}

// Checks the order seen on screen, not the order of creation: the boxes are sorted by their x
// position before their names are compared.
void TestZNoteMainGui::statusBarOrder()
{
    QList<QWidget*> boxes;
    // Only direct children are taken, so a widget nested inside a status box cannot slip into the
    // list.
    for (QWidget* w : m_host->statusBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->objectName().startsWith(QLatin1String("statusBox")))
            boxes.append(w);
    }
    std::sort(boxes.begin(), boxes.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList names;
    for (QWidget* w : boxes)
        names << w->objectName();
    QCOMPARE(names, (QStringList{"statusBox2", "statusBox3", "statusBox4"}));
    // Index 2 is in range because the comparison above leaves the function unless there are
    // exactly three boxes.
    QCOMPARE(boxes.at(2)->width(), 180);
    // The whole window is searched here, not just the status bar, so a first box placed elsewhere
    // would be noticed too.
    QVERIFY(!m_host->findChild<QWidget*>(QStringLiteral("statusBox1")));
}

// Compares the complete list of entries, so adding, dropping or moving one means changing this
// test. A separator is an action as well and would show up as an entry of its own.
void TestZNoteMainGui::viewMenuOrder()
{
    QStringList names;
    for (QAction* action : ZMenuManager::getInstance()->topMenu(Menu_View)->actions())
        names << action->objectName();
    QCOMPARE(names, (QStringList{"actFocusCenterView", "actNormalView", "actFloatLeftPanel",
                                 "actShowHideRightPanel", "actShowHideStatusBar", "actShowHidePoolDock",
                                 "actShowHideMenuBar", "actCloseCurrTab", "actGotoNoteListView"}));
}

void TestZNoteMainGui::titleButtons_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1100 px") << 1100;
    QTest::newRow("1000 px") << 1000;
    QTest::newRow("900 px") << 900;
    // Zero stands for the smallest width the window allows; titleButtons() raises it to the
    // minimum size hint.
    QTest::newRow("narrowest") << 0;
}

// However narrow the window, minimise, maximise and close stay on the title
// row at its right end; what does not fit folds into the menus' "»".
void TestZNoteMainGui::titleButtons()
{
    QFETCH(int, width);
    // A width below the minimum hint is lifted to it: with a hint of 640, a row of 0 gives 640 and
    // a row of 900 stays 900.
    width = qMax(width, m_host->minimumSizeHint().width());
    // Only the layouts run: the staged start-up's timers stay for later.
    auto relayout = [this](int w) {
        m_host->resize(w, 700);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    relayout(width);
    QRect row;
    for (const char* name : {"topMinButton", "topMaxMinButton", "topCloseButton"}) {
        auto* button = m_host->findChild<QToolButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(button->isVisible(), name);
        // Each position is mapped to the host's coordinates, because a button's own position is
        // relative to its parent and could not be compared with the window's edges.
        const QRect rect(button->mapTo(m_host, QPoint(0, 0)), button->size());
        QVERIFY2(m_host->rect().contains(rect), name);
        // The buttons must follow each other from left to right. QRect::right() is left plus width
        // minus one, so after a button at x 900 that is 30 wide, the next may start at 929 or
        // later. The first button has nothing to its left, as the row is still null.
        QVERIFY2(row.isNull() || rect.left() >= row.right(), name);
        row |= rect;
    }
    // The last button may end at most a small margin before the window's edge: in a window 1000
    // wide, the right end of the row must be at 976 or beyond.
    QVERIFY(row.right() >= m_host->width() - 24);
    // Puts back the width set in initTestCase() for the tests that follow.
    relayout(1000);
}

// Nothing in the title row takes the keyboard, neither by a click nor as
// the next widget when the one holding it goes away: Space there would
// minimise, maximise or close the window, and a menu button's entries would
// be live twice.
void TestZNoteMainGui::titleRowTakesNoKeyboard()
{
    int buttons = 0;
    for (const char* bar : {"topToolBar", "topButtonBar"}) {
        auto* row = m_host->findChild<QToolBar*>(QLatin1String(bar));
        QVERIFY2(row, bar);
        // The search goes down through all levels, so it also meets widgets that Qt adds to a tool
        // bar by itself, such as its extension button, and ones that are hidden at the moment.
        for (QWidget* widget : row->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(widget))
                ++buttons;
            // Checked for every widget and not only for buttons, since a label or spacer with a
            // focus policy could take the keyboard just as well.
            QVERIFY2(widget->focusPolicy() == Qt::NoFocus,
                     qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()),
                                                            widget->objectName())));
        }
    }
    // Guards against an empty pass: if the bars held too few buttons, the loop above would find
    // nothing wrong. Three of them are the minimise, maximise and close buttons.
    QVERIFY(buttons >= 3 + 11);
}

// An empty text means the label is not compared, and an empty key means the action must have no
// shortcut. An application shortcut works from any window of the program, a window shortcut only
// while the host window is active.
void TestZNoteMainGui::shortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("context");
    const int app = Qt::ApplicationShortcut;
    const int win = Qt::WindowShortcut;
    QTest::newRow("hide") << "actShowHideMain" << "Hide Main Window" << QKeySequence("Ctrl+Q") << app;
    QTest::newRow("exit") << "actMainExit" << "Exit TolvarNote" << QKeySequence("Alt+F4") << app;
    QTest::newRow("script") << "scriptEditorAction" << "Script Editor" << QKeySequence() << win;
    QTest::newRow("focus") << "actFocusCenterView" << "Focus Center View" << QKeySequence("F11") << app;
    QTest::newRow("normal") << "actNormalView" << "Normal View" << QKeySequence("F12") << app;
    QTest::newRow("left") << "actFloatLeftPanel" << "Switch Left Panel" << QKeySequence("F9") << app;
    QTest::newRow("right") << "actShowHideRightPanel" << "Switch Right Panel" << QKeySequence("F10") << app;
    QTest::newRow("status") << "actShowHideStatusBar" << "Switch StatusBar" << QKeySequence("F8") << app;
    QTest::newRow("pool") << "actShowHidePoolDock" << "Switch Pool Panel" << QKeySequence("F7") << app;
    QTest::newRow("menu") << "actShowHideMenuBar" << "Switch MenuBar" << QKeySequence("F6") << app;
    QTest::newRow("settings") << "actOpenSettingView" << "Preference" << QKeySequence() << win;
    QTest::newRow("new note") << "actNewNote" << "New Note" << QKeySequence("Ctrl+N") << win;
    QTest::newRow("goto list") << "actGotoNoteListView" << "Goto Note ListView" << QKeySequence("F5") << win;
    // The standard close key differs between platforms, so the row asks Qt for it instead of
    // spelling it out.
    QTest::newRow("close tab") << "actCloseCurrTab" << QString() << QKeySequence(QKeySequence::Close) << win;
}

void TestZNoteMainGui::shortcuts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, key);
    QFETCH(int, context);
    QAction* action = nullptr;
    // Only actions attached to the host itself are looked at. That is what keeps a shortcut
    // working when the menu bar is hidden, so an action that sits in a menu alone would not be
    // found.
    for (QAction* a : m_host->actions()) {
        if (a->objectName() == name)
            action = a;
    }
    QVERIFY2(action, qPrintable(name));
    if (!text.isEmpty())
        QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), key);
    QCOMPARE(int(action->shortcutContext()), context);
}

// The first two rows tell a key that is absent from one that is stored empty: the former yields
// the default theme, the latter an empty theme name.
void TestZNoteMainGui::iconTheme_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("key absent") << false << QString() << "silk";
    QTest::newRow("key empty") << true << QString() << "";
    QTest::newRow("other theme") << true << "plain" << "plain";
}

void TestZNoteMainGui::iconTheme()
{
    QFETCH(bool, present);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString oldTheme = QIcon::themeName();
    {
        // The inner block ends before the theme is applied, so the settings object is destroyed
        // and its change is written to the file that applyIconTheme() is to see.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        // Removing the key first gives each row the same start; the row for the absent key depends
        // on it.
        settings.remove(QStringLiteral("Settings/app.icon_theme"));
        if (present)
            settings.setValue(QStringLiteral("Settings/app.icon_theme"), value);
    }
    // A platform theme that already has the common names does not stop ours.
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    ZNoteMainGui::applyIconTheme();
    QCOMPARE(QIcon::themeName(), expected);
    QVERIFY(QIcon::themeSearchPaths().contains(ZAppSettings::appDirPath() + "/icons"));
    // Removing the group name takes all keys below it, so no theme choice is left for later rows
    // and tests.
    QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("Settings"));
    QIcon::setThemeName(oldTheme);
}

// Two languages have a picture of their own; the other three rows, the empty name among them, must
// end at the English one.
void TestZNoteMainGui::title_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("picture");
    QTest::newRow("en") << "en" << ":/title_en.png";
    QTest::newRow("zh_CN") << "zh_CN" << ":/title_zh_CN.png";
    QTest::newRow("de falls back") << "de" << ":/title_en.png";
    QTest::newRow("C falls back") << "C" << ":/title_en.png";
    QTest::newRow("empty falls back") << "" << ":/title_en.png";
}

void TestZNoteMainGui::title()
{
    QFETCH(QString, language);
    QFETCH(QString, picture);
    // The full markup is compared, including the icon in front, the quotes and the lack of a space
    // between the two images.
    QCOMPARE(ZNoteMainGui::titleHtml(language),
             QStringLiteral("<img src=':/tolvarnote.png'/><img src='%1'/>").arg(picture));
}

// Adds a page that stays for the rest of the run, so the left panel has four tabs from here on.
void TestZNoteMainGui::leftTabs()
{
    ZNoteGui* broker = ZNoteGuiBroker::getInstance();
    QCOMPARE(m_gui->addTab2Left(nullptr), -1);

    auto* page = new QTextEdit;
    ZTabMetaData* meta = descriptor("Extra", page);
    // The direct call answers the index of the new tab, which is 3 behind the Category, Tag and
    // Date tabs, and the new tab becomes current.
    QCOMPARE(m_gui->addTab2Left(meta), 3);
    QCOMPARE(m_gui->leftTabWidget()->currentWidget(), page);
    // Adding the tab also gives the descriptor an action, and this same action must appear both in
    // the panel's menu and on the dock's tool bar.
    QVERIFY(meta->getConfigAction());
    QVERIFY(m_gui->leftPanelMenu()->actions().contains(meta->getConfigAction()));
    QVERIFY(m_gui->leftDock()->toolBar()->actions().contains(meta->getConfigAction()));

    // The same descriptor again: refused, one tab kept; the broker answers 0.
    QCOMPARE(m_gui->addTab2Left(meta), -1);
    QCOMPARE(broker->addTab2Left(meta), 0);
    QCOMPARE(m_gui->leftTabWidget()->count(), 4);
    QCOMPARE(m_gui->leftTabs().count(meta), 1);

    // Choosing its entry shows its page again.
    m_gui->leftTabWidget()->setCurrentIndex(0);
    meta->getConfigAction()->trigger();
    QCOMPARE(m_gui->leftTabWidget()->currentWidget(), page);
    m_gui->leftTabWidget()->setCurrentIndex(0);
}

void TestZNoteMainGui::centerTabs()
{
    ZNoteGui* broker = ZNoteGuiBroker::getInstance();
    QCOMPARE(m_gui->addTab2Center(nullptr), -1);
    auto* page = new QTextEdit;
    ZTabMetaData* meta = descriptor("Page", page);
    // The count is taken fresh because the number of centre tabs depends on what ran before.
    const int before = m_gui->centerTabWidget()->count();
    // The broker answers 0 for success and not the tab's index, so the new tab is checked through
    // the count and the current page.
    QCOMPARE(broker->addTab2Center(meta), 0);
    QCOMPARE(m_gui->centerTabWidget()->count(), before + 1);
    QCOMPARE(m_gui->centerTabWidget()->currentWidget(), page);
    QCOMPARE(m_gui->centerTabs().last(), meta);
    // The list of descriptors begins with the note list, which holds the first centre tab.
    QCOMPARE(m_gui->centerTabs().first()->getWidget(), m_gui->noteListView());
    m_gui->onToNoteListView();
    QCOMPARE(m_gui->centerTabWidget()->currentWidget(), m_gui->noteListView());
}

// Help > Feedback opens its form in a centre tab with the keyboard in the
// message: keys typed at once on the window are the message.
void TestZNoteMainGui::feedbackTakesKeysAtOnce()
{
    QAction* feedback = m_host->findChild<QAction*>(QStringLiteral("actFeedback"));
    QVERIFY(feedback);
    m_host->activateWindow();
    // Keys reach the focus widget only in an active window, so the test waits for that before it
    // opens the form.
    QVERIFY(QTest::qWaitForWindowActive(m_host));
    feedback->trigger();
    auto* form = qobject_cast<ZFeedBack*>(m_gui->centerTabWidget()->currentWidget());
    QVERIFY(form);
    for (const char key : QByteArray("it works"))
        QTest::keyClick(m_host->windowHandle(), key);
    QCOMPARE(form->messageEdit()->toPlainText(), QStringLiteral("it works"));
    QVERIFY(form->emailEdit()->text().isEmpty());
    m_gui->onToNoteListView();
}

// The left panel and the centre are both tab widgets: Ctrl+1 ... Ctrl+0
// choose a tab of the one holding the focus and leave the other alone.
void TestZNoteMainGui::ctrlDigitFollowsFocus_data()
{
    QTest::addColumn<bool>("focusLeft");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("left, Ctrl+3") << true << int(Qt::Key_3) << 2;
    QTest::newRow("left, Ctrl+2") << true << int(Qt::Key_2) << 1;
    QTest::newRow("centre, Ctrl+2") << false << int(Qt::Key_2) << 1;
    QTest::newRow("centre, Ctrl+3") << false << int(Qt::Key_3) << 2;
}

void TestZNoteMainGui::ctrlDigitFollowsFocus()
{
    QFETCH(bool, focusLeft);
    QFETCH(int, key);
    QFETCH(int, expected);
    ZTabWidget* left = m_gui->leftTabWidget();
    ZTabWidget* center = m_gui->centerTabWidget();
    // Earlier tests may have left any number of centre tabs, so pages are added until index 2
    // exists. If adding fails, the check leaves the function and the loop cannot run on forever.
    while (center->count() < 3)
        QVERIFY(m_gui->addTab2Center(descriptor(QStringLiteral("Page %1").arg(center->count()), new QTextEdit)) > 0);
    QVERIFY(left->count() >= 3);
    left->setCurrentIndex(0);
    // Both widgets start at index 0, so a key handled by the wrong one shows up as a change there.
    center->setCurrentIndex(0);
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host));

    ZTabWidget* focused = focusLeft ? left : center;
    ZTabWidget* other = focusLeft ? center : left;
    focused->currentWidget()->setFocus(Qt::OtherFocusReason);
    // A page may pass the focus on to a widget inside it, so the key is sent to whatever really
    // holds the focus, after checking that it lies within the intended tab widget.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target && focused->isAncestorOf(target));
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(focused->currentIndex(), expected);
    QCOMPARE(other->currentIndex(), 0);
    m_gui->onToNoteListView();
    left->setCurrentIndex(0);
}

void TestZNoteMainGui::rightWidgets()
{
    ZNoteGui* broker = ZNoteGuiBroker::getInstance();
    QCOMPARE(m_gui->addTab2Right(nullptr), -1);
    QCOMPARE(m_gui->addWidget2Right(nullptr), -1);

    auto* first = new QTextEdit;
    auto* second = new QTextEdit;
    ZTabMetaData* a = descriptor("Props", first, "props");
    ZTabMetaData* b = descriptor("Props again", second, "props");
    // The id is the key of a right-hand panel, and the two descriptors share one on purpose to
    // show what happens with a duplicate.
    QCOMPARE(broker->addWidget2Right(a), 0);
    QVERIFY(m_gui->rightPanel()->frame("props"));
    QCOMPARE(first->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // A second descriptor with the same id adds no panel but is listed.
    QCOMPARE(m_gui->addTab2Right(b), 0);
    // Only the last two entries are compared, because others may stand before them: with five
    // entries, mid(3) gives the fourth and fifth.
    QCOMPARE(m_gui->rightWidgets().mid(m_gui->rightWidgets().size() - 2), (QList<ZTabMetaData*>{a, b}));
    QCOMPARE(m_gui->openRightPanel("props"), 0);
    // An unknown id is answered with 0 as well, so the result does not tell a caller whether a
    // panel was opened.
    QCOMPARE(m_gui->openRightPanel("nothing"), 0);

    // Removing takes the panel and only the first descriptor.
    QCOMPARE(broker->removeWidget2Right("props"), 0);
    QVERIFY(!m_gui->rightPanel()->frame("props"));
    QVERIFY(!m_gui->rightWidgets().contains(a));
    QVERIFY(m_gui->rightWidgets().contains(b));
    QCOMPARE(m_gui->removeWidget2Right("unknown"), 0);
    // This page was never put into a panel, so the test frees it itself.
    delete second;
}

// An empty or unknown style name must leave the current style alone. The change to Fusion at the
// end is not taken back and holds for the later tests.
void TestZNoteMainGui::guiStyle()
{
    ZNoteGui* broker = ZNoteGuiBroker::getInstance();
    const QString before = QApplication::style()->objectName();
    broker->changeGuiStyle(QString());
    QCOMPARE(QApplication::style()->objectName(), before);
    broker->changeGuiStyle("NoSuchStyle");
    QCOMPARE(QApplication::style()->objectName(), before);
    broker->changeGuiStyle("Fusion");
    // Compared in lower case so that the spelling of the style's own name does not matter.
    QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
}

// Much of this test is that the calls return at all when given null; the checks between them show
// what the window looks like afterwards.
void TestZNoteMainGui::acceptsNull()
{
    ZNoteGui* broker = ZNoteGuiBroker::getInstance();
    const int leftCount = m_gui->leftTabWidget()->count();
    broker->addMainMenu(nullptr);
    broker->registEditorMenu(nullptr);
    broker->addToolAction(nullptr);
    // Null is answered with 0 here, unlike the calls that add tabs, which answer -1.
    QCOMPARE(m_gui->addCustomToolButton(nullptr), 0);
    // The menu and the action live on the stack. Qt takes an action out of its widgets when it is
    // destroyed, so they leave the window at the end of this function.
    QMenu menu;
    QAction action(nullptr);
    broker->addMainMenu(&menu);
    broker->addToolAction(&action);
    broker->addStatusWidget(nullptr);
    QCOMPARE(m_gui->leftTabWidget()->count(), leftCount);
    QCOMPARE(broker->getStatusBar(), m_host->statusBar());
    QVERIFY(!m_gui->getCustomToolBar());
    QVERIFY(!m_gui->getCustomToolButton("any"));

    QIcon icon;
    // A null panel is accepted and its name is listed all the same.
    QCOMPARE(broker->addSettingPanel("Extension", icon, nullptr), 0);
    QVERIFY(m_gui->settingPanels().contains("Extension"));

    // The tag view is not shown while another left tab is current.
    m_gui->leftTabWidget()->setCurrentIndex(0);
    QVERIFY(!m_gui->getCurrTag());
}

// The call answers 0 whether or not the current page can take the text, so the log is what tells
// the two cases apart.
void TestZNoteMainGui::pasteText()
{
    RecordingDestination recorder;
    // The logger is handed the address of a local object, so it has to be taken out again before
    // the function ends.
    ZLogging::gStaticLog.addDestination(&recorder);
    ZLogging::gStaticLog.setLoggingLevel(ZLogging::InfoLevel);

    // The note list tab takes the text without a warning.
    m_gui->onToNoteListView();
    QCOMPARE(ZNoteGuiBroker::getInstance()->pasteText("abc"), 0);
    QVERIFY(recorder.lines.filter("widget Selected").isEmpty());

    // Another page only logs its class.
    auto* page = new QTextEdit;
    // Adding a centre tab makes it current, which turns this page into the target of the next
    // paste.
    m_gui->addTab2Center(descriptor("Other", page));
    QCOMPARE(m_gui->pasteText("abc"), 0);
    QCOMPARE(recorder.lines.filter("widget Selected").size(), 1);
    QVERIFY(recorder.lines.filter("widget Selected").first().contains("QTextEdit"));
    QVERIFY(page->toPlainText().isEmpty());
    ZLogging::gStaticLog.removeDestination(&recorder);
}

// A note tab takes pasted text into its editor, at the caret, in either
// kind of note; the edit is then waiting to be saved.
void TestZNoteMainGui::pasteTextIntoNoteTab_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("body");
    QTest::newRow("rich note") << uint(ZNOTE_TYPE_ZNF) << "<p>before</p>";
    QTest::newRow("plain text note") << uint(ZNOTE_TYPE_TEXT) << "before";
}

void TestZNoteMainGui::pasteTextIntoNoteTab()
{
    QFETCH(uint, type);
    QFETCH(QString, body);
    // The fixture supplies the category and the note; it has to outlive the tab that shows the
    // note.
    FrameFixture f;
    QVERIFY(f.ok);
    ZNote* note = f.note(type, QStringLiteral("paste target"), body, f.category(QStringLiteral("Paste")));
    QVERIFY(note);
    QCOMPARE(m_gui->openCenterTab(note, QString()), 0);
    auto* frame = qobject_cast<ZNoteCellEditor*>(m_gui->centerTabWidget()->currentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), note);
    // The editor must start unchanged, or the dirty check after the paste would say nothing about
    // the paste.
    QVERIFY(!frame->getEditor()->isDirty());

    QCOMPARE(ZNoteGuiBroker::getInstance()->pasteText(QStringLiteral("pasted words")), 0);
    if (TolvarTextEditor* plain = textEditor(*frame)) {
        // The caret of a freshly opened note stands at the start, so the pasted words come
        // directly before the old text with no space between: "pasted words" plus "before".
        QCOMPARE(plain->textEdit()->toPlainText(), QStringLiteral("pasted wordsbefore"));
    } else {
        // The rich editor wraps its text in markup, so only the presence of both pieces is checked
        // and not the exact string.
        QVERIFY(htmlEditor(*frame)->htmlString().contains(QLatin1String("pasted words")));
        QVERIFY(htmlEditor(*frame)->htmlString().contains(QLatin1String("before")));
    }
    QVERIFY(frame->getEditor()->isDirty());

    // A save writes the pasted text to the note.
    frame->saveData();
    QVERIFY(!frame->getEditor()->isDirty());
    QVERIFY(note->getContent(true).contains(QLatin1String("pasted words")));
    m_gui->onCenterTabCloseRequested(m_gui->centerTabWidget()->currentIndex());
    // Runs any deletion that closing the tab has put off now, while the fixture and the note still
    // exist. Left in the queue, it would happen after both are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestZNoteMainGui::preChangeStore()
{
    // The note is a local object whose address goes into the list view. The view must be empty
    // again before the function ends, which is just what the call under test has to achieve.
    ZNote note;
    QList<ZNote*> shown{&note};
    m_gui->noteListView()->setModelData(shown, false);
    auto* page = new QTextEdit;
    m_gui->addTab2Center(descriptor("Elsewhere", page));
    // Makes sure the note list is not current beforehand, so that the last check really shows a
    // switch back to it.
    QVERIFY(m_gui->centerTabWidget()->currentWidget() != m_gui->noteListView());

    ZNoteGuiBroker::getInstance()->preChangeStore(nullptr);
    QVERIFY(m_gui->noteListView()->modelData().isEmpty());
    QCOMPARE(m_gui->centerTabWidget()->currentWidget(), m_gui->noteListView());
}

void TestZNoteMainGui::pool()
{
    ZNoteGui* broker = ZNoteGuiBroker::getInstance();
    ZNote a, b, c;
    broker->add2PoolList(&a);
    // The first note is in the pool already, so adding both leaves two entries and not three, in
    // the order they first came in.
    broker->add2PoolList(QList<ZNote*>{&a, &b});
    QCOMPARE(broker->getPoolList(), (QList<ZThing*>{&a, &b}));
    // Setting the list replaces the content, whereas the add calls extend it.
    m_gui->setPoolList({&c});
    QCOMPARE(m_gui->getPoolList(), (QList<ZThing*>{&c}));
    // The notes are local, so the pool must let go of their addresses before the function returns.
    broker->clearPoolList();
    QVERIFY(broker->getPoolList().isEmpty());
}

// Scripts and plug-ins can call the window by name through Qt's meta-object, so renaming an
// operation, changing its parameter types or dropping its invokable mark would break them without
// a compile error. This list catches that.
void TestZNoteMainGui::invokableByName()
{
    // A name may appear with several parameter lists, as onTagBrowse does. Each form has its own
    // entry in the meta-object and is looked up separately.
    const QStringList operations = {
        "addMainMenu(QMenu*)", "registExtensionMenu(ZCommandParam*)", "registEditorMenu(ZCommandParam*)",
        "registZThingSelectedListener(QString,QString)", "registZThingContextMenu(QString,ZCommandParam*)",
        "registCloudStorage(QString,QString)", "addCustomToolButton(ZCommandParam*)", "addToolAction(QAction*)",
        "addTab2Left(ZTabMetaData*)", "addTab2Center(ZTabMetaData*)", "addTab2Right(ZTabMetaData*)",
        "addWidget2Right(ZTabMetaData*)", "removeWidget2Right(QString)", "getStatusBar()",
        "addStatusWidget(QWidget*)", "runScript(QString)", "runScriptFile(QString)",
        "openCenterTab(ZThing*,QString)", "switchCenterTab(ZThing*)", "openRightPanel(QString)",
        "pasteText(QString)", "addSettingPanel(QString,QIcon,ZSettingPanel*)", "loadNoteStore(QString)",
        "closeNoteStore(ZNoteStore*)", "preChangeStore(ZNoteStore*)", "thumbnailNoteStore(ZNoteStore*)",
        "getCurrCategory()", "getCurrNote()", "getCurrTag()", "add2PoolList(ZThing*)",
        "add2PoolList(QList<ZNote*>)", "clearPoolList()", "getPoolList()", "changeGuiStyle(QString)",
        "onMessage(QString,QMap<QString,QVariant>)",
        "getCustomToolBar()", "getCustomToolButton(QString)", "switchCenterTab()", "closeCenterTab(ZThing*)",
        "setPoolList(QList<ZNote*>)",
        "doLazyLoadGui()", "onMainAppMsg(QString)", "onTrayIconActivated(QSystemTrayIcon::ActivationReason)",
        "onTrayIconMsgClicked()", "onMainIconMove(QPoint)", "onWinCloseEvent(QCloseEvent*)",
        "onMainExitAction()", "onMainMaxMinAction()", "onTopbarMenuReqed(QPoint)", "onShowHideMainGui()",
        "onHideMainGui()", "onMinMainGui()", "onBring2Top()", "onResetStyleSheet()",
        "onSetStyleSheet(QString,QString,QString,float)", "onSettingChanged(QString,QString)",
        "showMainStatus(QString)", "showEditStatus(QString)", "showNetworkStatus(QString,int)",
        "showSyncStatus(QString,int)", "onShowMainDetail()", "onShowEditDetail()", "onShowNetworkDetail()",
        "onShowSyncDetail()", "onOpenSettingViewAction(QString)", "onOpenSettingViewAction()",
        "doLazyRightPanel()", "onResizeEvent(QResizeEvent*)", "onLeftDockResizeEvent(QResizeEvent*)",
        "onLeftFloatResizeEvent(QResizeEvent*)", "onDockResizeEvent(QResizeEvent*)", "onLeftTabChanged(int)",
        "onLeftSwitchDock(QString)", "onCenterMaxMinTabReq()", "onFocusCenterView()", "onNormalView()",
        "onRefreshLeftPanel()", "onDockFloatLeftPanel()", "onShowHideRightPanel()",
        "onRightPanelFloatChanged()", "onShowHideStatusBar()", "onShowHidePoolDock()", "onShowHideMenuBar()",
        "onLazyDefaultExtension()", "ontExtensionMenuTriggered(QModelIndex)", "onCustomToolBtnClicked(int)",
        "notifyZThingSelected(QString,QString)", "ontCatalogMenuTriggered(QModelIndex)",
        "ontNoteMenuTriggered(QModelIndex)", "ontTagMenuTriggered(QModelIndex)", "onOpenScriptEditor()",
        "doLoadExampleStore()", "openConfigWizard()", "onOpenNoteFile(QString)",
        "onCatalogSelected(ZNoteCategory*)", "onTagBrowse(ZNoteTag*,int)", "onTagBrowse(ZNoteTag*)",
        "onTagSelected(ZNoteTag*)", "onNoteListBrowse(QList<ZNote*>)",
        "onCenterTabListMenuTriggered(QModelIndex)", "onCenterTabChanged(int)",
        "onCenterTabCloseRequested(int)", "onCenterTabClosed(QWidget*)",
        "onCenterTabbarChanged(QVariant,uint,QString)", "freshNoteViewWidth()", "forceRefreshNoteView()",
        "onCatalogRefresh()", "onCatalogNodeRefresh()", "oncategoryChanged(ZNoteStore*,ZNoteCategory*)",
        "onCatalogDeleteed(ZNoteStore*,QString)", "onToNoteListView()", "onNewNoteWin()", "onOpenNote(ZNote*)",
        "onTestBtn1()", "onTestBtn2()", "onTestBtn3()"};
    const QMetaObject* meta = m_gui->metaObject();
    for (const QString& signature : operations) {
        // Normalising removes spaces as well as const and reference marks, so the entry
        // "pasteText(QString)" also matches a method that takes a const QString reference. A
        // signature that is not found gives -1.
        const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(qPrintable(signature)));
        QVERIFY2(index >= 0, qPrintable(signature));
        // Checked separately because the lookup finds protected and private slots too.
        QVERIFY(meta->method(index).access() == QMetaMethod::Public);
    }
    // A script reaches an operation by its name.
    int answer = -1;
    QVERIFY(QMetaObject::invokeMethod(m_gui, "pasteText", Q_RETURN_ARG(int, answer), Q_ARG(QString, "x")));
    QCOMPARE(answer, 0);
}

// Creates the application object, which widgets need, and runs the slots. The moc output is
// included below because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestZNoteMainGui)
#include "tst_znotemaingui.moc"
