/*
 * Runs the menu label and the menu bar in shown windows and checks what a user would see: which
 * popup opens, where, with which entries, and when none may open. initTestCase() points the
 * settings and the icon lookup at a temporary folder that the tests share. The bar tests then call
 * setupMenu(), addChildMenu() and freshMenuList() in that order before showing the window. Where a
 * click or hover has to open a menu, a timer armed beforehand inspects the popup and closes it, so
 * that the test can go on.
 */
#include "zappsettings.h"
#include "zlabelwithmenu.h"
#include "zmenumanager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A small icon theme with the four tool bar pictures, so the bar shows
// icons whatever the desktop's own theme holds.
void writeIconTheme(const QString& root)
{
    // The part below "harness" has to equal the Directories entry written into index.theme, or the
    // pictures are not found. Making this path also makes the folder index.theme goes into.
    const QString dir = root + "/harness/22x22/actions";
    QDir().mkpath(dir);
    QFile index(root + "/harness/index.theme");
    index.open(QIODevice::WriteOnly);
    index.write("[Icon Theme]\nName=harness\nDirectories=22x22/actions\n\n"
                "[22x22/actions]\nSize=22\nType=Fixed\n");
    index.close();
    const struct { const char* name; QColor colour; } icons[] = {
        {"newnote", QColor("#3B82F6")}, {"orgnize", QColor("#F59E0B")},
        {"share", QColor("#10B981")}, {"syncbig", QColor("#F43F5E")}};
    for (const auto& icon : icons) {
        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so the corners outside the rounded square have
        // to be cleared.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(icon.colour.darker(130));
        p.setBrush(icon.colour);
        // The half-pixel offset puts the one pixel outline on whole pixels. The middle stays plain
        // icon.colour, which harnessToolBar() reads back from the painted bar.
        p.drawRoundedRect(QRectF(2.5, 2.5, 17, 17), 4, 4);
        p.end();
        image.save(dir + "/" + icon.name + ".png");
    }
}

// Saves a picture where TOLVARNOTE_SHOT_DIR points, when it is set.
void keepShot(const QPixmap& shot, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    shot.save(dir + "/" + name);
}

// Separators become "|", so one comparison covers both the entries and where they are divided, as
// in {"Paste", "|", "Copy", "Cut"}.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

} // namespace

class TestZMainMenuBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void labelWithoutMenu();
    void labelOpensMenuAtItsPlace();
    void harnessToolBar();
    void entryChosenOverMenuButton();

private:
    // Lives as long as the test object, so the theme's files stay on disk for all tests and go
    // with it.
    QTemporaryDir m_dir;
};

void TestZMainMenuBar::initTestCase()
{
    ZAppSettings::setAppDirPath(m_dir.path());
    writeIconTheme(m_dir.path() + "/icons");
    // The test folder goes in front of the existing search paths, so its "harness" theme is found
    // first. The files are written before the theme is selected, as Qt reads index.theme when it
    // loads a theme.
    QIcon::setThemeSearchPaths(QStringList{m_dir.path() + "/icons"} + QIcon::themeSearchPaths());
    QIcon::setThemeName("harness");
}

void TestZMainMenuBar::labelWithoutMenu()
{
    QWidget window;
    auto* label = new ZLabelWithMenu(&window);
    label->setText("TolvarNote");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* popup = nullptr;
    // Fires in the first event loop that runs: one a popup opens during the clicks, or else
    // qWait() below, which also lets it finish while the captured local still exists.
    QTimer::singleShot(0, [&] { popup = QApplication::activePopupWidget(); });
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseDClick(label, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(!popup);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(label->text(), QString("TolvarNote"));
}

void TestZMainMenuBar::labelOpensMenuAtItsPlace()
{
    QWidget window;
    window.setGeometry(200, 150, 300, 120);
    auto* label = new ZLabelWithMenu(&window);
    label->setText("TolvarNote");
    label->setGeometry(40, 30, 100, 24);
    QMenu menu;
    menu.addAction("Show Main Window");
    menu.addAction("Exit TolvarNote");
    label->setMenu(&menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPoint opened(-1, -1);
    QWidget* popup = nullptr;
    // Armed before the press, because popup is compared right after it with no wait: the press has
    // to last until the menu closes. The timer notes the position while the menu is still up, then
    // closes it.
    QTimer::singleShot(100, [&] {
        popup = QApplication::activePopupWidget();
        if (popup) {
            opened = popup->geometry().topLeft();
            popup->close();
        }
    });
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(popup, static_cast<QWidget*>(&menu));
    // The label's offset in its parent counts twice, as mapToGlobal(pos()) does.
    QCOMPARE(opened, label->mapToGlobal(label->pos()) - QPoint(8, 0));
    // In numbers: the label lies at (40, 30), so x is 40 + 40 - 8 = 72 and y is 30 + 30 = 60 from
    // the window's corner. The pressed point (5, 5) plays no part.
    QCOMPARE(opened, window.mapToGlobal(QPoint(80 - 8, 60)));
}

void TestZMainMenuBar::harnessToolBar()
{
    QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    ini.setValue("MainMenu/Edit", QStringList{"actPaste", "separator", "actCopy"});
    // Puts the order into the file now, before the manager exists, instead of leaving it to a
    // later event loop. The value stays there for the test that follows.
    ini.sync();

    QWidget window;
    window.setWindowTitle("TolvarNote");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(&window);
    layout->addWidget(bar);
    layout->addStretch();
    ZMenuManager manager;
    manager.setupMenu(bar);

    // The object name is what the saved order refers to; the text is what menuTexts() returns. The
    // window owns the actions and is declared before the manager, so they outlive it.
    auto act = [&window](const QString& name, const QString& text) {
        auto* a = new QAction(text, &window);
        a->setObjectName(name);
        return a;
    };
    manager.addChildMenu(Menu_File, act("actNewStore", "New Note Store"));
    manager.addChildMenu(Menu_File, act("actOpenStore", "Open Note Store"));
    manager.addChildMenu(Menu_File, act("actHide", "Hide Main Window"));
    manager.addChildMenu(Menu_File, act("actExit", "Exit TolvarNote"));
    manager.addChildMenu(Menu_Edit, act("actCopy", "Copy"));
    manager.addChildMenu(Menu_Edit, act("actCut", "Cut"));
    manager.addChildMenu(Menu_Edit, act("actPaste", "Paste"));
    auto* recent = new QMenu("Recent Stores", &window);
    recent->setObjectName("menuRecent");
    recent->addAction("Notes.zns");
    manager.addChildMenu(Menu_File, recent);
    for (TolvarNote_Menu_t id : {Menu_Create, Menu_Organize, Menu_Share})
        manager.addChildMenu(id, act("act" + manager.menuName(id), manager.menuTitle(id) + "…"));
    QAction* sync = act("actSync", "Sync");
    sync->setIcon(QIcon::fromTheme("syncbig"));
    manager.addChildMenu(Menu_Sync, sync);
    manager.freshMenuList();

    // No order was saved for File, so its entries stand as they were added, the submenu under its
    // title.
    QCOMPARE(menuTexts(manager.topMenu(Menu_File)),
             QStringList({"New Note Store", "Open Note Store", "Hide Main Window", "Exit TolvarNote",
                          "Recent Stores"}));
    // Added as Copy, Cut, Paste, but saved as actPaste, separator, actCopy: the saved entries come
    // first, and Cut, which the saved list lacks, follows them.
    QCOMPARE(menuTexts(manager.topMenu(Menu_Edit)), QStringList({"Paste", "|", "Copy", "Cut"}));

    window.resize(760, 80);
    window.move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);

    // Every button is wide enough for its text and the icon buttons show icons.
    for (int id = 0; id <= Menu_Sync; ++id) {
        QToolButton* button = manager.menuButton(TolvarNote_Menu_t(id));
        QVERIFY(button->isVisible());
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                 qPrintable(button->text()));
        if (id >= Menu_Create)
            QVERIFY(!button->icon().isNull());
    }
    const QPixmap barShot = window.grab();
    keepShot(barShot, "menubar.png");
    // The Create button's icon is drawn in its colour.
    QToolButton* create = manager.menuButton(Menu_Create);
    const QImage barImage = barShot.toImage();
    // The icon sits at the button's left, so its centre is about half the height in: a button 30
    // high gives (17, 15). A few pixels either way still hit the filled square. Widget coordinates
    // serve as image pixels here, which holds at a device pixel ratio of 1.
    const QPoint iconCentre = create->mapTo(&window, QPoint(create->height() / 2 + 2, create->height() / 2));
    QCOMPARE(barImage.pixelColor(iconCentre).name(), QString("#3b82f6"));

    // Hovering a text button opens its menu, as the user sees it.
    QToolButton* edit = manager.menuButton(Menu_Edit);
    QWidget* popup = nullptr;
    // The screen is grabbed because window.grab() would leave out the popup, a window of its own.
    QTimer::singleShot(150, [&] {
        popup = QApplication::activePopupWidget();
        keepShot(QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 260), "menubar_edit.png");
        if (popup)
            popup->close();
    });
    // The event is sent straight to the button without moving the pointer, and with no other menu
    // closing it has to count as a hover.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(edit, &enter);
    QCOMPARE(popup, static_cast<QWidget*>(manager.topMenu(Menu_Edit)));
}

// The title row's menu (the tray menu) lies over the bar's Edit button; its
// New Note is clicked there. As the menu goes, the window system tells the
// button the pointer entered it: that is no hover, and Edit's menu stays
// closed, so the keys typed next reach the new note.
void TestZMainMenuBar::entryChosenOverMenuButton()
{
    QWidget window;
    window.setWindowTitle("TolvarNote");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(&window);
    layout->addWidget(bar);
    layout->addStretch();
    ZMenuManager manager;
    manager.setupMenu(bar);
    auto* copy = new QAction("Copy", &window);
    copy->setObjectName("actCopy");
    manager.addChildMenu(Menu_Edit, copy);
    manager.freshMenuList();
    window.resize(760, 200);
    window.move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QToolButton* edit = manager.menuButton(Menu_Edit);
    QMenu* editMenu = manager.topMenu(Menu_Edit);
    QVERIFY(edit && editMenu);
    int editShows = 0;
    // Hides Edit's menu at once should it open, so it cannot hold up the test; the counter still
    // tells. The hiding waits for a zero timer because aboutToShow comes before the menu is
    // visible.
    connect(editMenu, &QMenu::aboutToShow, [&] {
        ++editShows;
        QTimer::singleShot(0, editMenu, [editMenu] { editMenu->hide(); });
    });
    // Proves that the button really got an Enter event; without that, a menu that stayed closed
    // would show nothing. Returning false lets the event go on to the button.
    struct EnterWatch : QObject {
        bool entered = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Enter)
                entered = true;
            return false;
        }
    } enterWatch;
    edit->installEventFilter(&enterWatch);

    const QPoint onEdit = edit->mapToGlobal(edit->rect().center());
    // Parks the pointer inside the window but away from the bar, so the later move onto Edit is a
    // real one. The window system moves it in its own time, hence the waiting comparison.
    QCursor::setPos(window.mapToGlobal(QPoint(700, 150)));
    QTRY_COMPARE(QCursor::pos(), window.mapToGlobal(QPoint(700, 150)));
    QMenu tray;
    QAction* newNote = tray.addAction("New Note");
    tray.addAction("Hide Main Window");
    int chosen = 0;
    connect(newNote, &QAction::triggered, [&] { ++chosen; });
    // Puts the menu's point (20, 8) over the centre of Edit, which the check below confirms to be
    // within New Note.
    tray.popup(onEdit - QPoint(20, 8));
    QVERIFY(QTest::qWaitForWindowExposed(&tray));
    QVERIFY(tray.actionGeometry(newNote).contains(tray.mapFromGlobal(onEdit)));
    QCursor::setPos(onEdit);
    QTRY_COMPARE(QCursor::pos(), onEdit);
    // Forgets any Enter seen so far, so that the one awaited below comes after the click.
    enterWatch.entered = false;
    QTest::mouseClick(&tray, Qt::LeftButton, Qt::NoModifier, tray.mapFromGlobal(onEdit));
    QCOMPARE(chosen, 1);
    QTRY_VERIFY(!tray.isVisible());
    // The filter runs just before the button handles the same event, so once this wait ends the
    // button has had its chance to open the menu.
    QTRY_VERIFY(enterWatch.entered);
    QCOMPARE(editShows, 0);
    QVERIFY(!editMenu->isVisible());
}

QTEST_MAIN(TestZMainMenuBar)
#include "tst_zmainmenubar_x11.moc"
