/*
 * Drives a tab widget through its public calls, actions, shortcuts and mouse input, then checks
 * which signals come out, in what order, and which tabs are left. Tests build their own widgets,
 * so no tabs carry over from one to the next, and they mostly compare tab labels, which stand for
 * the pages. Data-driven tests take their rows from the function of the same name ending in _data,
 * which Qt Test runs first. Context menu tests create a fake dialog provider before they request a
 * menu; it counts the menu runs and can be told which entry to pick.
 */
#include "fakedialogprovider.h"
#include "ztabbar.h"
#include "ztabwidget.h"

#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A page that records how often it was asked to return to its normal view.
class FixedPage : public QLabel
{
    Q_OBJECT
public:
    int normalViewCalls = 0;
public slots:
    // Being a slot, this can be invoked by name through the meta-object, without the caller
    // knowing the page type.
    void onNormalView() { ++normalViewCalls; }
};

} // namespace

class TestZTabWidget : public QObject
{
    Q_OBJECT

private:
    // A tab widget with the given tab labels; pages are labels named after them.
    static void fill(ZTabWidget& tabs, const QStringList& labels)
    {
        // addTab() makes the tab widget the owner of the new label, so pages still in it when a
        // test ends are deleted with it.
        for (const QString& label : labels)
            tabs.addTab(new QLabel(label), label);
    }
    static QStringList labels(const ZTabWidget& tabs)
    {
        QStringList out;
        for (int i = 0; i < tabs.count(); ++i)
            out << tabs.tabText(i);
        return out;
    }

private slots:
    void closeTabSignals_data()
    {
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("closedLabel");
        QTest::addColumn<QString>("changedText");
        QTest::addColumn<bool>("lastClosed");
        QTest::addColumn<QStringList>("left");

        // The changed text is the label that has moved into the closed position, not that of the
        // current tab. Closing index 1 of a, b, c gives "c" although "a" stays current; closing
        // index 2 leaves nothing at that position, so the text is empty. An index of -1 closes the
        // current tab.
        const QStringList three{"a", "b", "c"};
        QTest::newRow("last of three") << three << 0 << 2 << "c" << "" << false << QStringList{"a", "b"};
        QTest::newRow("first of three") << three << 0 << 0 << "a" << "b" << false << QStringList{"b", "c"};
        QTest::newRow("middle of three") << three << 0 << 1 << "b" << "c" << false << QStringList{"a", "c"};
        QTest::newRow("current by -1") << three << 1 << -1 << "b" << "c" << false << QStringList{"a", "c"};
        QTest::newRow("only tab") << QStringList{"a"} << 0 << 0 << "a" << "" << true << QStringList{};
    }

    void closeTabSignals()
    {
        QFETCH(QStringList, tabs);
        QFETCH(int, current);
        QFETCH(int, index);
        QFETCH(QString, closedLabel);
        QFETCH(QString, changedText);
        QFETCH(bool, lastClosed);
        QFETCH(QStringList, left);

        ZTabWidget w;
        fill(w, tabs);
        w.setCurrentIndex(current);

        // Record the order of the three notifications.
        QStringList events;
        QString closedText;
        connect(&w, &ZTabWidget::tabClosed, this, [&](QWidget* page) {
            // The tab is still there while tabClosed runs.
            QVERIFY(w.indexOf(page) >= 0);
            // The label is copied here, inside the handler, so the later comparison shows which
            // page the signal carried.
            closedText = qobject_cast<QLabel*>(page)->text();
            events << "tabClosed";
        });
        connect(&w, &ZTabWidget::tabsChanged, this, [&](const QString& text) { events << "tabsChanged:" + text; });
        connect(&w, &ZTabWidget::lastTabClosed, this, [&] { events << "lastTabClosed"; });

        // The page has to be fetched before the close, because afterwards the index leads to
        // another tab or to none. A negative index is resolved to the current tab, as closeTab()
        // does.
        QWidget* page = w.widget(index < 0 ? current : index);
        w.closeTab(index);

        QCOMPARE(closedText, closedLabel);
        QStringList expected{"tabClosed", "tabsChanged:" + changedText};
        if (lastClosed)
            expected << "lastTabClosed";
        // Comparing the whole list catches a missing, repeated or misplaced signal. For the only
        // tab it is tabClosed, tabsChanged with an empty text, then lastTabClosed.
        QCOMPARE(events, expected);
        QCOMPARE(labels(w), left);
        // The page is the receiver's to delete.
        delete page;
    }

    void closeTabIgnoresBadIndexes()
    {
        ZTabWidget w;
        QSignalSpy closed(&w, &ZTabWidget::tabClosed);
        w.closeTab(-1); // no current tab
        fill(w, {"a"});
        // With one tab only index 0 exists, so 1 is just past the end and 5 is well beyond it.
        w.closeTab(1);
        w.closeTab(5);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(w.count(), 1);
    }

    void fixedPageAskedForNormalView()
    {
        ZTabWidget w;
        auto* fixed = new FixedPage;
        w.addTab(fixed, "list");
        fill(w, {"b"});
        w.setFixTab(fixed);
        // Marking the page a second time must not undo the first mark, and a single close request
        // must still lead to a single call of onNormalView().
        w.setFixTab(fixed);
        QSignalSpy closed(&w, &ZTabWidget::tabClosed);
        QSignalSpy changed(&w, &ZTabWidget::tabsChanged);

        w.closeTab(0);
        QCOMPARE(w.count(), 2);
        QCOMPARE(closed.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(fixed->normalViewCalls, 0); // deferred
        // QTRY_COMPARE keeps the event loop running until the value matches or a timeout expires,
        // which lets the deferred call arrive. A plain QCOMPARE would still see 0.
        QTRY_COMPARE(fixed->normalViewCalls, 1);
        QVERIFY(!w.isCloseabled(0));
        QVERIFY(w.isCloseabled(1));
        // An index without a tab counts as closeable, since no fixed page is found there.
        QVERIFY(w.isCloseabled(7));

        // clear() takes fixed tabs too, silently, and keeps the fixed list.
        w.clear();
        QCOMPARE(w.count(), 0);
        QCOMPARE(closed.count(), 0);
        // The page object survives clear(), so the same pointer can be added again. It is still
        // fixed without another setFixTab().
        w.addTab(fixed, "list");
        QVERIFY(!w.isCloseabled(0));
    }

    void closeOtherTabsKeepsFixed()
    {
        ZTabWidget w;
        fill(w, {"t0", "t1", "t2"});
        auto* fixed = new FixedPage;
        w.addTab(fixed, "t3");
        w.setFixTab(fixed);

        w.closeOtherTabs(1);
        // Tab 1 stays because it is the one named, and t3 because it is fixed; t0 and t2 go.
        QCOMPARE(labels(w), QStringList({"t1", "t3"}));

        w.closeOtherTabs(-1);
        QCOMPARE(w.count(), 2);
    }

    void windowCloseRequested()
    {
        ZTabWidget w;
        fill(w, {"a"});
        // A sole tab must survive the request. Once there are two, the current one is closed, here
        // "b" at index 1.
        w.windowCloseRequested();
        QCOMPARE(w.count(), 1);
        fill(w, {"b"});
        w.setCurrentIndex(1);
        w.windowCloseRequested();
        QCOMPARE(labels(w), QStringList{"a"});
    }

    void nextPreviousWrap_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from first") << 0 << true << 1;
        // With three tabs, stepping on from 2 gives (2 + 1) % 3 = 0, and stepping back from 0
        // gives (0 - 1 + 3) % 3 = 2.
        QTest::newRow("next from last wraps") << 2 << true << 0;
        QTest::newRow("previous from last") << 2 << false << 1;
        QTest::newRow("previous from first wraps") << 0 << false << 2;
    }

    void nextPreviousWrap()
    {
        QFETCH(int, current);
        QFETCH(bool, next);
        QFETCH(int, expected);
        ZTabWidget w;
        fill(w, {"a", "b", "c"});
        w.setCurrentIndex(current);
        if (next)
            w.nextTabAction()->trigger();
        else
            w.previousTabAction()->trigger();
        QCOMPARE(w.currentIndex(), expected);
    }

    void actions()
    {
        ZTabWidget w;
        QVERIFY(!w.newTabAction());
        QCOMPARE(w.closeTabAction()->text(), QString("Close Current Tab"));
        // Only the last shortcut is compared, so other key sequences may come before it in the
        // list.
        QCOMPARE(w.nextTabAction()->shortcuts().last(), QKeySequence(Qt::CTRL | Qt::Key_Less));
        QCOMPARE(w.previousTabAction()->shortcuts().last(), QKeySequence(Qt::CTRL | Qt::Key_Greater));
        fill(w, {"a", "b"});
        // The first tab added became current and stayed so, which is why "a" is the one that
        // closes.
        w.closeTabAction()->trigger();
        QCOMPARE(labels(w), QStringList{"b"});
    }

    void newTabEmitsCurrentChangedAgain()
    {
        ZTabWidget w;
        QStringList events;
        connect(&w, &QTabWidget::currentChanged, this, [&](int i) { events << QString("current:%1").arg(i); });
        connect(&w, &ZTabWidget::tabsChanged, this, [&](const QString& t) { events << "tabs:" + t; });
        w.newTab(new QLabel, "first");
        // Adding a tab to an empty widget already makes it current, which gives the first signal.
        // Selecting index 0 again would be silent in Qt, so the second signal is an explicit
        // repeat.
        QCOMPARE(events, QStringList({"current:0", "current:0", "tabs:first"}));
        events.clear();
        w.newTab(new QLabel, "second");
        // Here adding leaves tab 0 current and the switch to 1 gives the signal, so no repeat is
        // expected.
        QCOMPARE(events, QStringList({"current:1", "tabs:second"}));
        QCOMPARE(w.currentIndex(), 1);
    }

    void ctrlDigitSelectsTab_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << 0;
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << 4;
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << 8;
        QTest::newRow("Ctrl+0 is the tenth") << int(Qt::Key_0) << 9;
    }

    void ctrlDigitSelectsTab()
    {
        QFETCH(int, key);
        QFETCH(int, expected);
        ZTabWidget w;
        QStringList many;
        // Eleven tabs leave index 10 out of reach of the ten digits. Starting there means every
        // row has to move the current tab to pass.
        for (int i = 0; i < 11; ++i)
            many << QString::number(i);
        fill(w, many);
        w.setCurrentIndex(10);
        w.show();
        // Qt delivers keyboard shortcuts only in an active window, so the key press has to wait
        // for this.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(w.currentIndex(), expected);
    }

    void ctrlDigitBeyondTabsChangesNothing()
    {
        ZTabWidget w;
        fill(w, {"a", "b"});
        w.setCurrentIndex(1);
        const QList<QShortcut*>& shortcuts = w.getTabBar()->shortcuts();
        QCOMPARE(shortcuts.size(), 10);
        QCOMPARE(shortcuts.at(9)->key(), QKeySequence("Ctrl+0"));
        // Emitting the signal directly needs no visible window. Entry 4 is Ctrl+5, which asks for
        // index 4 while only 0 and 1 exist; entry 0 shows that the same route does work.
        emit shortcuts.at(4)->activated();
        QCOMPARE(w.currentIndex(), 1);
        emit shortcuts.at(0)->activated();
        QCOMPARE(w.currentIndex(), 0);
    }

    void contextMenuDisablesCloseOnFixed()
    {
        FakeDialogProvider dialogs;
        ZTabWidget w;
        auto* fixed = new FixedPage;
        w.addTab(fixed, "list");
        fill(w, {"b", "c"});
        w.setFixTab(fixed);
        QMenu menu;
        menu.addAction("Own entry");
        w.setTabContextMenu(&menu, true);
        QCOMPARE(menu.actions().size(), 5); // own, separator, two close entries, separator
        ZTabBar* bar = w.getTabBar();

        w.setCurrentIndex(0);
        // The signal stands in for a right click. The fixed page is current, so its close entry
        // must be disabled.
        emit bar->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(dialogs.menuRuns, 1);
        QCOMPARE(dialogs.lastMenu.data(), &menu);
        QVERIFY(!bar->closeCurrentAction()->isEnabled());

        // Close entries act on the current tab.
        w.setCurrentIndex(2);
        dialogs.chooseAction = [bar](QMenu*) { return bar->closeOthersAction(); };
        emit bar->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(bar->closeCurrentAction()->isEnabled());
        // "c" was current and "list" is fixed, so only "b" is closed.
        QCOMPARE(labels(w), QStringList({"list", "c"}));

        dialogs.chooseAction = [bar](QMenu*) { return bar->closeCurrentAction(); };
        emit bar->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(labels(w), QStringList({"list"}));
    }

    void contextMenuWithoutCloseEntries()
    {
        FakeDialogProvider dialogs;
        ZTabBar bar;
        QMenu menu;
        bar.setContextMenu(&menu, false);
        QVERIFY(menu.actions().isEmpty());
        emit bar.customContextMenuRequested(QPoint());
        QCOMPARE(dialogs.menuRuns, 1);
        // Without a menu the request must be ignored, even with the close entries asked for, so
        // the count stays at 1.
        bar.setContextMenu(nullptr, true);
        emit bar.customContextMenuRequested(QPoint());
        QCOMPARE(dialogs.menuRuns, 1);
    }

    void doubleClicksRequestMaxMin()
    {
        ZTabWidget w;
        fill(w, {"a"});
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy maxMin(&w, &ZTabWidget::maxMinTabReq);
        QTest::mouseDClick(w.getTabBar(), Qt::LeftButton, {}, w.getTabBar()->tabRect(0).center());
        QCOMPARE(maxMin.count(), 1);
        // This point lies near the right edge, at x = 295 for a width of 300, beyond the single
        // short tab. It covers the empty strip beside the tabs.
        QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(w.width() - 5, 5));
        QCOMPARE(maxMin.count(), 2);
    }

    void updateTabText()
    {
        ZTabWidget w;
        fill(w, {"a", "b"});
        w.updateTabText(w.widget(1), "renamed");
        // This label was never added as a page, so renaming it must leave both tabs as they are.
        QLabel stray;
        w.updateTabText(&stray, "x");
        QCOMPARE(labels(w), QStringList({"a", "renamed"}));
    }
};

// The macro supplies main() with a QApplication, which widgets need. The moc file has to be
// included below because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestZTabWidget)
#include "tst_ztabwidget.moc"
