/*
 * Checks how ZMenuManager builds a tool bar of menu buttons and fills their menus. The filling
 * tests set up a MenuFixture, register actions and submenus with addChildMenu, then call
 * freshMenuList, which moves the entries into the menus. An order list, where one is wanted, is
 * written to the settings file before that call. Sync differs: its actions go straight to the
 * button. The fixture turns a menu into one comma separated string, so order, separators and
 * submenus are compared in one step.
 */
#include "zappsettings.h"
#include "zmenubutton.h"
#include "zmenumanager.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// One manager over one tool bar, with Settings.ini in a folder of its own.
struct MenuFixture {
    // Members are destroyed in reverse order: the actions and submenus in owned go first, then the
    // manager, the tool bar and at last the folder.
    QTemporaryDir dir;
    QToolBar bar;
    ZMenuManager manager;
    std::vector<std::unique_ptr<QObject>> owned;

    MenuFixture()
    {
        // Comes first so that the settings path points into the temporary folder before the
        // manager is set up.
        ZAppSettings::setAppDirPath(dir.path());
        manager.setupMenu(&bar);
    }

    void writeOrder(const QString& key, const QStringList& order)
    {
        // The local QSettings writes its changes out when it is destroyed, so the file is complete
        // when this returns.
        QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        ini.setValue("MainMenu/" + key, order);
    }

    QAction* action(const QString& name)
    {
        // No parent is given: owned deletes the action, and callers must not. Text and object name
        // are equal; read() reports the object name.
        auto* a = new QAction(name, nullptr);
        a->setObjectName(name);
        owned.emplace_back(a);
        return a;
    }

    QMenu* submenu(const QString& name)
    {
        auto* m = new QMenu(name);
        m->setObjectName(name);
        owned.emplace_back(m);
        return m;
    }

    // The entries of a menu: object names, "|" for separators, ">" before submenus.
    QString read(TolvarNote_Menu_t id) const
    {
        QStringList parts;
        for (QAction* a : manager.topMenu(id)->actions()) {
            if (a->isSeparator())
                parts << "|";
            else if (a->menu())
                parts << ">" + a->menu()->objectName();
            else
                parts << a->objectName();
        }
        return parts.join(',');
    }
};

QStringList split(const QString& s)
{
    // Splitting an empty string would give a list with one empty name, not an empty list.
    return s.isEmpty() ? QStringList() : s.split(',');
}

} // namespace

class TestZMenuManager : public QObject
{
    Q_OBJECT
private slots:
    void ordering_data();
    void ordering();
    void orderKeysPerMenu();
    void toolBarLayout();
    void syncButton();
    void topMenus();
    void registrationsAfterFill();
    void fillRunsOnce();
    void instanceIsShared();
};

// Listed actions come first, in list order, and unlisted ones follow as registered: the list
// "x,b,y" over a and b gives b,a. Submenus keep their registration order, and a listed submenu is
// placed only if it is the next one due. The list counts no further once the last action is
// placed, and the submenus left over close the menu.
void TestZMenuManager::ordering_data()
{
    QTest::addColumn<bool>("hasGroup");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("menus");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no group: registration order, then submenus")
        << false << "" << "b,c,a" << "s1,s2" << "b,c,a,>s1,>s2";
    QTest::newRow("empty key: registration order")
        << true << "" << "b,c,a" << "s1" << "b,c,a,>s1";
    QTest::newRow("separators") << true << "a,separator,b" << "b,c,a" << "" << "a,|,b,c";
    QTest::newRow("leading separator") << true << "separator,c" << "a,c" << "" << "|,c,a";
    QTest::newRow("only a submenu: before all actions") << true << "s1" << "a,b" << "s1" << ">s1,a,b";
    // s1 is due first, so the entry s2 matches nothing and both submenus go to the end.
    QTest::newRow("only the second submenu: not its turn")
        << true << "s2" << "a,b" << "s1,s2" << "a,b,>s1,>s2";
    QTest::newRow("submenu between actions") << true << "b,s1,a" << "a,b" << "s1,s2" << "b,>s1,a,>s2";
    QTest::newRow("no actions: list ignored")
        << true << "separator,s2,s1" << "" << "s1,s2" << ">s1,>s2";
    QTest::newRow("unknown names skipped") << true << "x,b,y" << "a,b" << "" << "b,a";
    QTest::newRow("duplicate name: first match") << true << "a,a,b" << "b,a" << "" << "a,b";
    QTest::newRow("entries after the last action ignored")
        << true << "a,separator,s1" << "a" << "s1" << "a,>s1";
    // Both actions named a share one list entry and stay together ahead of b, while c is unlisted
    // and comes last.
    QTest::newRow("two actions of one name") << true << "a,b" << "a,c,b,a" << "" << "a,a,b,c";
}

void TestZMenuManager::ordering()
{
    QFETCH(bool, hasGroup);
    QFETCH(QString, order);
    QFETCH(QString, actions);
    QFETCH(QString, menus);
    QFETCH(QString, expected);

    MenuFixture f;
    // Without this call the file has no MainMenu group at all, which differs from a group whose
    // File list is empty; both must give registration order.
    if (hasGroup)
        f.writeOrder("File", split(order));
    for (const QString& name : split(actions))
        f.manager.addChildMenu(Menu_File, f.action(name));
    for (const QString& name : split(menus))
        f.manager.addChildMenu(Menu_File, f.submenu(name));
    f.manager.freshMenuList();
    QCOMPARE(f.read(Menu_File), expected);
}

void TestZMenuManager::orderKeysPerMenu()
{
    MenuFixture f;
    // Only Edit has a key, so File and Share keep registration order although the MainMenu group
    // exists.
    f.writeOrder("Edit", {"b", "a"});
    for (TolvarNote_Menu_t id : {Menu_File, Menu_Edit, Menu_Share}) {
        f.manager.addChildMenu(id, f.action("a"));
        f.manager.addChildMenu(id, f.action("b"));
    }
    f.manager.freshMenuList();
    QCOMPARE(f.read(Menu_File), QString("a,b"));
    QCOMPARE(f.read(Menu_Edit), QString("b,a"));
    QCOMPARE(f.read(Menu_Share), QString("a,b"));
}

void TestZMenuManager::toolBarLayout()
{
    MenuFixture f;
    const QList<QAction*> entries = f.bar.actions();
    QCOMPARE(entries.size(), 12);
    QVERIFY(entries.at(7)->isSeparator());

    const QStringList titles{"File", "Edit", "Network", "Tools", "Extensions", "View", "Help",
                             "Create", "Organize", "Share", "Sync"};
    for (int id = 0; id <= Menu_Sync; ++id) {
        QToolButton* button = f.manager.menuButton(TolvarNote_Menu_t(id));
        QVERIFY(button);
        // The separator takes entry 7, so ids from 7 up are shifted by one: id 6 is entry 6, id 7
        // is entry 8 and id 10 is entry 11.
        QCOMPARE(f.bar.widgetForAction(entries.at(id < 7 ? id : id + 1)), button);
        QCOMPARE(button->text(), titles.at(id));
        QCOMPARE(f.manager.menuName(TolvarNote_Menu_t(id)), titles.at(id));
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QVERIFY(button->autoRaise());
        const bool textButton = id < Menu_Create;
        QCOMPARE(dynamic_cast<ZMenuButton*>(button) != nullptr, textButton);
        QCOMPARE(button->toolButtonStyle(),
                 textButton ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        // Sync has a top menu, whose parent is read below, but that menu is not attached to its
        // button.
        QCOMPARE(button->menu(), id == Menu_Sync ? nullptr : f.manager.topMenu(TolvarNote_Menu_t(id)));
        QCOMPARE(f.manager.topMenu(TolvarNote_Menu_t(id))->parent(), &f.bar);
    }
    QCOMPARE(f.manager.menuName(Menu_End), QString("UNDIFE"));
    QCOMPARE(f.manager.menuTitle(Menu_End), QString("UNDIFE"));
}

void TestZMenuManager::syncButton()
{
    MenuFixture f;
    QAction* first = f.action("sync1");
    QAction* second = f.action("sync2");
    f.manager.addChildMenu(Menu_Sync, first);
    f.manager.addChildMenu(Menu_Sync, second);
    QToolButton* button = f.manager.menuButton(Menu_Sync);
    QCOMPARE(button->defaultAction(), second);
    QVERIFY(!button->menu());
    // The replaced action must leave the button's action list too, not merely stop being the
    // default.
    QCOMPARE(button->actions(), QList<QAction*>{second});
    QSignalSpy triggered(second, &QAction::triggered);
    QSignalSpy triggeredFirst(first, &QAction::triggered);
    button->click();
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(triggeredFirst.count(), 0);
}

void TestZMenuManager::topMenus()
{
    MenuFixture f;
    QMenu extensions("Extensions");
    f.manager.setTopMenu(Menu_Extensions, &extensions);
    QCOMPARE(f.manager.topMenu(Menu_Extensions), &extensions);
    QCOMPARE(f.manager.menuButton(Menu_Extensions)->menu(), &extensions);

    QMenu syncMenu;
    f.manager.setTopMenu(Menu_Sync, &syncMenu);
    QCOMPARE(f.manager.topMenu(Menu_Sync), &syncMenu);
    QVERIFY(!f.manager.menuButton(Menu_Sync)->menu());

    // Ids outside the main menus change nothing.
    QMenu stray;
    QMenu* const fileMenu = f.manager.topMenu(Menu_File);
    f.manager.setTopMenu(Menu_End, &stray);
    f.manager.setTopMenu(TolvarNote_Menu_t(-1), &stray);
    f.manager.setTopMenu(TolvarNote_Menu_t(42), &stray);
    f.manager.addChildMenu(Menu_End, f.action("x"));
    f.manager.addChildMenu(TolvarNote_Menu_t(-1), f.submenu("y"));
    QVERIFY(!f.manager.topMenu(Menu_End));
    QCOMPARE(f.manager.topMenu(Menu_File), fileMenu);
    for (int id = 0; id <= Menu_Sync; ++id)
        QVERIFY(f.manager.menuButton(TolvarNote_Menu_t(id))->menu() != &stray);

    // The replacing menu is the one that gets filled.
    f.manager.addChildMenu(Menu_Extensions, f.action("ext"));
    f.manager.freshMenuList();
    QCOMPARE(f.read(Menu_Extensions), QString("ext"));
}

void TestZMenuManager::registrationsAfterFill()
{
    MenuFixture f;
    f.manager.addChildMenu(Menu_File, f.action("a"));
    f.manager.freshMenuList();
    f.manager.addChildMenu(Menu_File, f.action("late"));
    f.manager.addChildMenu(Menu_File, f.submenu("lateMenu"));
    // The fill has already happened, so later actions and submenus do not show.
    QCOMPARE(f.read(Menu_File), QString("a"));

    // These two take effect at once.
    QAction* sync = f.action("sync");
    f.manager.addChildMenu(Menu_Sync, sync);
    QCOMPARE(f.manager.menuButton(Menu_Sync)->defaultAction(), sync);
    QMenu help("Help");
    f.manager.setTopMenu(Menu_Help, &help);
    QCOMPARE(f.manager.menuButton(Menu_Help)->menu(), &help);
}

void TestZMenuManager::fillRunsOnce()
{
    MenuFixture f;
    // Nothing registered yet: nothing to fill, and the one fill is still to come.
    f.manager.freshMenuList();
    f.manager.addChildMenu(Menu_File, f.action("a"));
    f.manager.addChildMenu(Menu_Create, f.submenu("s"));
    // This is the one real fill; it covers File and Create together, so the b added next does not
    // show.
    f.manager.freshMenuList();
    f.manager.addChildMenu(Menu_File, f.action("b"));
    f.manager.freshMenuList();
    QCOMPARE(f.read(Menu_File), QString("a"));
    QCOMPARE(f.read(Menu_Create), QString(">s"));
}

void TestZMenuManager::instanceIsShared()
{
    ZMenuManager* one = ZMenuManager::getInstance();
    QVERIFY(one);
    QCOMPARE(ZMenuManager::getInstance(), one);
    QVERIFY(!one->parent());
    // setupMenu is not called on the shared instance here, so it has no menus; the fixtures use
    // managers of their own.
    QVERIFY(!one->topMenu(Menu_File));
}

QTEST_MAIN(TestZMenuManager)
#include "tst_zmenumanager.moc"
