/*
 * Tests a dock whose collapsible panels are sorted into named groups: how groups are read from and
 * written to the ini file, how panels are moved, closed and removed, and how the dock switches
 * between its docked and floating forms. init() gives each test an empty application folder, so
 * there is no stored state unless the test writes some. It has to do so before it builds a
 * DockWindow, because the groups are expected to be there before any panel is added. Panels then
 * go in through addPanelWidget(), and the results are checked in the layout, in groups() and in
 * the raw file text.
 */
#include "fakedialogprovider.h"
#include "zappsettings.h"
#include "zcollapsibleframe.h"
#include "zdockfloatpanel.h"
#include "zdockpanel.h"
#include "ztabbar.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// A main window with the dock on its right, in an application folder of its own.
struct DockWindow
{
    // Held by value and parent of the dock, so the end of a DockWindow's scope takes the whole
    // dock down, as closing the application would.
    QMainWindow window;
    ZDockFloatPanel* dock;

    DockWindow()
    {
        dock = new ZDockFloatPanel(&window);
        window.setCentralWidget(new QLabel("centre"));
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.setGeometry(100, 100, 800, 500);
    }
    // Visibility and widths are only meaningful once the window is on screen, so tests that check
    // them call this first and verify the result.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Ids of the frames the dock lays out now, top to bottom.
    QStringList shownIds() const
    {
        // Collects the frame titles, not the panel ids: a panel added as "Calendar" with the id
        // "calendar" appears as "Calendar".
        QStringList out;
        QLayout* layout = dock->panelFrame()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            // Spacers have no widget, and qobject_cast gives null for a null pointer, so such
            // items are skipped along with widgets that are not frames.
            auto* frame = qobject_cast<ZCollapsibleFrame*>(layout->itemAt(i)->widget());
            if (frame)
                out << frame->title();
        }
        return out;
    }
};

// A file that cannot be opened gives an empty string. Text mode turns platform line ends into
// "\n", so the result can be compared with the literals in the tests.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The file is flushed and closed when the QFile goes out of scope, so a dock built afterwards
// reads the complete text.
void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(text.toUtf8());
}

} // namespace

class TestZDockFloatPanel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* m_dir = nullptr;
    // Asked for anew at each use, because the path depends on the folder that init() sets for the
    // current test.
    QString iniPath() const { return ZAppSettings::settingsFilePath(); }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Must come before any DockWindow is built, so that settings are read from and written to
        // the temporary folder.
        ZAppSettings::setAppDirPath(m_dir->path());
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    void firstStartWritesArray()
    {
        {
            // The inner scope destroys the first window before the file is read and before a
            // second one is built, which stands for a restart.
            DockWindow w;
            QVERIFY(w.show());
            // Panels without a group name are shown without any tab, and the same holds after the
            // restart.
            QCOMPARE(w.dock->groupTabs()->count(), 0);
            QVERIFY(w.dock->addPanelWidget("Calendar", "calendar", new QLabel("c"), QString()));
            QVERIFY(w.dock->addPanelWidget("Outline", "outline", new QLabel("o"), QString()));
            // The layout may change only after events have been processed, so the check is
            // repeated until it holds or times out.
            QTRY_COMPARE(w.shownIds(), QStringList({"Calendar", "Outline"}));
            QVERIFY(w.dock->frame("calendar")->isVisible());
        }
        // Compares the raw text to pin down the stored format: array elements count from 1, and
        // the ids are joined by a comma and a space.
        QCOMPARE(readFile(iniPath()),
                 QString("[RightPanelGroup]\n1\\groupname=\n1\\panels=calendar, outline\nsize=1\n"));

        // On the next start the nameless element is skipped and the panels
        // are placed again the same way.
        DockWindow again;
        QVERIFY(again.show());
        QCOMPARE(again.dock->groupTabs()->count(), 0);
        QVERIFY(again.dock->groups().isEmpty());
        again.dock->addPanelWidget("Calendar", "calendar", new QLabel("c"), QString());
        again.dock->addPanelWidget("Outline", "outline", new QLabel("o"), QString());
        QTRY_COMPARE(again.shownIds(), QStringList({"Calendar", "Outline"}));
        // The same text as before, so a restart neither repeats the ids nor adds another nameless
        // element.
        QCOMPARE(readFile(iniPath()),
                 QString("[RightPanelGroup]\n1\\groupname=\n1\\panels=calendar, outline\nsize=1\n"));
    }

    void duplicateIdGivesNull()
    {
        DockWindow w;
        QVERIFY(w.dock->addPanelWidget("Calendar", "calendar", new QLabel, "tools"));
        // A refused widget is not taken over, so the caller still owns it and has to delete it.
        auto* second = new QLabel;
        QVERIFY(!w.dock->addPanelWidget("Calendar", "calendar", second, "tools"));
        delete second;
        QCOMPARE(w.dock->groups().value("tools"), QStringList{"calendar"});
    }

    void restartRestoresGroups()
    {
        writeFile(iniPath(),
                  "[RightPanel]\ndefaultGroup=default\n"
                  "[RightPanelGroup]\n1\\groupname=default\n1\\panels=calendar, outline\n"
                  "2\\groupname=extendsions\n2\\panels=\n"
                  "3\\groupname=default\n3\\panels=other\n"
                  "4\\groupname=\n4\\panels=lost\nsize=4\n");
        // Kept to show further down that adding listed panels leaves the file untouched.
        const QString before = readFile(iniPath());

        DockWindow w;
        QVERIFY(w.show());
        QCOMPARE(w.dock->currentGroup(), QString("default"));
        // A named element with no panels still gives a tab and both entries;
        // a repeated name gives a tab but the first element's panels win.
        ZTabBar* tabs = w.dock->groupTabs();
        // Elements 1, 2 and 3 each give a tab, including the repeated "default"; the nameless
        // fourth gives none.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabData(0).toString(), QString("default"));
        QCOMPARE(tabs->tabData(1).toString(), QString("extendsions"));
        QCOMPARE(w.dock->groups().value("default"), QStringList({"calendar", "outline"}));
        // A group without panels has a tab and a menu entry but no key in groups(), so code that
        // looks it up there must expect it to be missing.
        QVERIFY(!w.dock->groups().contains("extendsions"));
        int moveEntries = 0;
        for (QAction* a : w.dock->moveMenu()->actions())
            moveEntries += a->iconText() == "extendsions" ? 1 : 0;
        QCOMPARE(moveEntries, 1);

        // Listed panels land in their group without saving.
        w.dock->addPanelWidget("Outline", "outline", new QLabel, QString());
        // Added after "Outline" on purpose: the frames still appear in the stored order, not in
        // the order of the calls.
        w.dock->addPanelWidget("Calendar", "calendar", new QLabel, QString());
        QCOMPARE(readFile(iniPath()), before);
        QTRY_COMPARE(w.shownIds(), QStringList({"Calendar", "Outline"}));
        // Red marks the tab of the current group, black the others.
        QCOMPARE(tabs->tabTextColor(0), QColor("red"));
        QCOMPARE(tabs->tabTextColor(1), QColor("black"));

        // An unlisted panel without a group goes to the default group and is saved.
        w.dock->addPanelWidget("Clock", "clock", new QLabel, QString());
        QSettings ini(iniPath(), QSettings::IniFormat);
        // Saving writes the groups that have panels, so four elements shrink to one: the empty
        // group, the repeated name with "other" and the nameless one with "lost" are gone.
        QCOMPARE(ini.beginReadArray("RightPanelGroup"), 1);
        ini.setArrayIndex(0);
        QCOMPARE(ini.value("panels").toStringList(), QStringList({"calendar", "outline", "clock"}));
    }

    void movingBetweenGroupsSaves()
    {
        writeFile(iniPath(),
                  "[RightPanelGroup]\n1\\groupname=alpha\n1\\panels=a, b\n"
                  "2\\groupname=beta\n2\\panels=c\nsize=2\n");
        // Has to exist before a menu is opened, since it answers the menu in place of a user.
        FakeDialogProvider dialogs;
        DockWindow w;
        QVERIFY(w.show());
        ZCollapsibleFrame* frameA = w.dock->addPanelWidget("A", "a", new QLabel, QString());
        w.dock->addPanelWidget("B", "b", new QLabel, QString());
        w.dock->addPanelWidget("C", "c", new QLabel, QString());
        QTRY_COMPARE(w.shownIds(), QStringList({"A", "B"}));

        // The frame's move button opens the move menu; choose "beta".
        dialogs.chooseAction = [](QMenu* menu) -> QAction* {
            // Returns the entry for "beta", or null, as if the menu had been dismissed, when there
            // is none.
            for (QAction* a : menu->actions())
                if (a->iconText() == "beta")
                    return a;
            return nullptr;
        };
        frameA->onMoveFrameAction();
        QCOMPARE(dialogs.lastMenu.data(), w.dock->moveMenu());
        // A move also switches to the target group, so the moved frame stays in view.
        QCOMPARE(w.dock->groupTabs()->currentIndex(), 1);
        // The panel is appended: "a" leaves alpha's list and comes after "c" in beta.
        QCOMPARE(w.shownIds(), QStringList({"C", "A"}));
        QCOMPARE(readFile(iniPath()),
                 QString("[RightPanelGroup]\n1\\groupname=alpha\n1\\panels=b\n"
                         "2\\groupname=beta\n2\\panels=c, a\nsize=2\n"));

        // Moving into the group it is in only shows that group and saves.
        QFile::remove(iniPath());
        frameA->onMoveFrameAction();
        // The order stays c, a: the panel is neither listed twice nor moved to the end again.
        QCOMPARE(w.dock->groups().value("beta"), QStringList({"c", "a"}));
        QVERIFY(QFile::exists(iniPath()));

        // The close entry of the move menu leaves the panel alone.
        dialogs.chooseAction = [&w](QMenu*) { return w.dock->closeAction(); };
        frameA->onMoveFrameAction();
        QVERIFY(w.dock->frame("a"));
    }

    void closingDropsFromGroup()
    {
        writeFile(iniPath(), "[RightPanelGroup]\n1\\groupname=alpha\n1\\panels=a, b\nsize=1\n");
        const QString before = readFile(iniPath());
        DockWindow w;
        QVERIFY(w.show());
        ZCollapsibleFrame* frameA = w.dock->addPanelWidget("A", "a", new QLabel, QString());
        w.dock->addPanelWidget("B", "b", new QLabel, QString());
        QTRY_COMPARE(w.shownIds(), QStringList({"A", "B"}));

        // Closing hides the frame and takes it out of the dock's lookup and its group, but the
        // object stays alive, so frameA can still be used below.
        frameA->closeAction()->trigger();
        QVERIFY(!frameA->isVisible());
        QVERIFY(!w.dock->frame("a"));
        QCOMPARE(w.dock->groups().value("alpha"), QStringList{"b"});
        QCOMPARE(readFile(iniPath()), before); // closing saves nothing
        // Its action stays but finds no open frame.
        w.dock->panelAction("b")->trigger();
        QVERIFY(!w.dock->frame("b")->isCollapsed());

        // Restoring makes the frame visible and findable again but does not put its id back into
        // the group.
        w.dock->restoreAllPanel();
        QVERIFY(frameA->isVisible());
        QVERIFY(w.dock->frame("a"));
        // Lays the first group out again. It still lists just "b", so the restored panel "a" drops
        // out of the layout.
        w.dock->onTabChanged(0);
        QCOMPARE(w.shownIds(), QStringList{"B"});
    }

    void expandPicksFirstGroup()
    {
        // Panel "x" is in both groups. Tabs follow the file, with zeta at 0 and beta at 1, whereas
        // the search for a panel's group goes by sorted name.
        writeFile(iniPath(),
                  "[RightPanelGroup]\n1\\groupname=zeta\n1\\panels=x\n"
                  "2\\groupname=beta\n2\\panels=x, y\nsize=2\n");
        DockWindow w;
        QVERIFY(w.show());
        w.dock->addPanelWidget("X", "x", new QLabel, QString());
        w.dock->addPanelWidget("Y", "y", new QLabel, QString());
        QCOMPARE(w.dock->groupTabs()->currentIndex(), 0);
        // Switches the tab even though the current group also holds "x", because beta is found
        // first.
        w.dock->expand("x");
        QCOMPARE(w.dock->groupTabs()->currentIndex(), 1); // "beta" sorts before "zeta"
        QCOMPARE(w.shownIds(), QStringList({"X", "Y"}));
        QVERIFY(!w.dock->frame("x")->isCollapsed());
        w.dock->collapse("x");
        QVERIFY(w.dock->frame("x")->isCollapsed());
        // An id without a panel has to be tolerated; getting past this call is the check.
        w.dock->expand("unknown");
    }

    void configActionTriggered()
    {
        DockWindow w;
        QAction config("Configure", nullptr);
        QSignalSpy triggered(&config, &QAction::triggered);
        ZCollapsibleFrame* frame = w.dock->addPanelWidget("A", "a", new QLabel, "g", QIcon(), &config);
        // click() works without showing the window, so the signal can be counted straight away.
        frame->configButton()->click();
        QCOMPARE(triggered.count(), 1);
    }

    void removingDeletesWidget()
    {
        DockWindow w;
        QVERIFY(w.show());
        // The guarded pointer turns null when the label is destroyed, which is how the test sees
        // that the dock deletes the content it was given.
        QPointer<QLabel> content = new QLabel("c");
        w.dock->addPanelWidget("A", "a", content, "tools");
        w.dock->addPanelWidget("B", "b", new QLabel, "tools");
        w.dock->switchToTab("tools");
        const int stripActions = w.dock->panelStrip()->actions().size();

        w.dock->removePanelWidget("a");
        // Removing an id that is already gone must do nothing: the strip ends up one action
        // shorter, not two.
        w.dock->removePanelWidget("a");
        QVERIFY(!w.dock->frame("a"));
        QCOMPARE(w.dock->panelStrip()->actions().size(), stripActions - 1);
        // The widget may be deleted a little later through the event loop, so this waits for it.
        QTRY_VERIFY(content.isNull());
        // The id stays listed in its group.
        QCOMPARE(w.dock->groups().value("tools"), QStringList({"a", "b"}));
    }

    void floatToggleAndGeometry()
    {
        DockWindow w;
        QVERIFY(w.show());
        w.dock->addPanelWidget("A", "a", new QLabel("content"), QString());
        QTRY_COMPARE(w.shownIds(), QStringList{"A"});
        QSignalSpy status(w.dock, &ZDockFloatPanel::floatStatusChanged);
        // Taken before the switch, because the dock shrinks to its strip afterwards and the float
        // panel is to take over this width.
        const int dockWidth = w.dock->width();

        w.dock->switchAction()->trigger();
        QVERIFY(w.dock->isFloatFlag());
        // The signal comes once for each real change: the repeated setFloatFlag(true) below adds
        // none, so the count is 2 after switching back.
        QCOMPARE(status.count(), 1);
        QCOMPARE(w.dock->minimumWidth(), 20);
        QCOMPARE(w.dock->floatWidth(), dockWidth);
        QCOMPARE(w.dock->switchAction()->text(), QString("Switch To Panel"));
        // The two forms share one panelFrame. Floating moves it into the float panel and puts the
        // strip in the dock, so the group button also replaces the tabs as title bar.
        QCOMPARE(w.dock->widget(), static_cast<QWidget*>(w.dock->panelStrip()));
        QCOMPARE(w.dock->titleBarWidget(), static_cast<QWidget*>(w.dock->groupButton()));
        QCOMPARE(w.dock->floatPanel()->widget(), static_cast<QWidget*>(w.dock->panelFrame()));
        QVERIFY(!w.dock->floatPanel()->isVisible());
        // A second switch to the same form changes nothing.
        w.dock->setFloatFlag(true);
        QCOMPARE(w.dock->floatWidth(), dockWidth);

        // Opening a panel from the strip pops the float panel up beside the
        // strip, its right edge on the dock's right edge.
        QTRY_VERIFY(w.dock->width() < dockWidth);
        w.dock->panelAction("a")->trigger();
        ZDockPanel* floatPanel = w.dock->floatPanel();
        QVERIFY(floatPanel->isVisible());
        const QPoint dockOrigin = w.dock->mapToGlobal(QPoint(0, 0));
        // Right edges are compared as sums. For example, a dock at x 860 that is 40 wide ends at
        // 900, so a float panel 300 wide has to start at 600.
        QCOMPARE(floatPanel->x() + floatPanel->width(), dockOrigin.x() + w.dock->width());
        QCOMPARE(floatPanel->y(), dockOrigin.y());
        QCOMPARE(floatPanel->width(), dockWidth);
        QVERIFY(!w.dock->frame("a")->isCollapsed());
        QVERIFY(w.dock->frame("a")->isVisible());

        w.dock->onHideFloatAction();
        QVERIFY(!floatPanel->isVisible());

        w.dock->switchAction()->trigger();
        QVERIFY(!w.dock->isFloatFlag());
        QCOMPARE(status.count(), 2);
        // The minimum width changes with the form: 20 leaves room for a narrow strip, 200 applies
        // while the panels sit in the dock.
        QCOMPARE(w.dock->minimumWidth(), 200);
        QCOMPARE(w.dock->switchAction()->text(), QString("Switch To Dock"));
        QCOMPARE(w.dock->widget(), static_cast<QWidget*>(w.dock->panelFrame()));
        QCOMPARE(w.dock->titleBarWidget(), static_cast<QWidget*>(w.dock->groupTabs()));
        // The float panel has to let go of the frame, since a widget has one parent at a time and
        // the dock holds it again.
        QVERIFY(!floatPanel->widget());
        QVERIFY(w.dock->panelFrame()->isVisible());
    }

    // Both forms show the same frame, so a hide request that ignored the current form would blank
    // the docked panels.
    void hideFloatDoesNothingWhileDocked()
    {
        DockWindow w;
        QVERIFY(w.show());
        w.dock->onHideFloatAction();
        QVERIFY(w.dock->panelFrame()->isVisible());
    }
};

QTEST_MAIN(TestZDockFloatPanel)
#include "tst_zdockfloatpanel.moc"
