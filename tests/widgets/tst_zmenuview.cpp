#include "zmenubutton.h"
#include "zmenuview.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimer>
#include <QtTest>

namespace {

// Opens the menu, lets its entries be built, and closes it again; returns
// what was built as one line: texts, "|" for separators, ">" before sub-menus.
QString openAndRead(QMenu* menu)
{
    emit menu->aboutToShow();
    QStringList parts;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            parts << QStringLiteral("|");
        else
            parts << (a->menu() ? QStringLiteral(">") : QString()) + a->text();
    }
    return parts.join(QLatin1Char(','));
}

void closeAndFlush(QMenu* menu)
{
    emit menu->aboutToHide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStandardItem* item(const QString& text, Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable)
{
    auto* it = new QStandardItem(text);
    it->setFlags(flags);
    return it;
}

// A bar of 200 x 40 with one menu button A at (10, 5), 50 x 30, its menu
// holding "in a"; shown.
struct OneButtonBar {
    OneButtonBar()
        : a(&bar)
    {
        bar.resize(200, 40);
        a.setGeometry(10, 5, 50, 30);
        menuA.addAction("in a");
        a.setMenu(&menuA);
        bar.show();
    }
    // Screen positions: the button's centre, and a place on the bar beside it.
    QPoint onButton() const { return a.mapToGlobal(a.rect().center()); }
    QPoint away() const { return a.mapToGlobal(QPoint(150, 20)); }
    QWidget bar;
    ZMenuButton a;
    QMenu menuA;
};

} // namespace

class TestZMenuView : public QObject
{
    Q_OBJECT
private slots:
    void separators_data();
    void separators();
    void emptyModelThenRows();
    void noModelOpensEmpty();
    void rebuildOnlyWhenEmpty();
    void flagsIconsAndTips();
    void sortsModelEveryOpening();
    void treeForm();
    void flatFormHidesChildren();
    void triggeredAndHovered();
    void indexForActionOfOthers();
    void triggeredAfterClose();

    void buttonHidesOtherMenu();
    void buttonWithoutMenu();
    void buttonOwnMenuVisible();
    void buttonClosedUnderPointer_data();
    void buttonClosedUnderPointer();
    void buttonClickAfterHover_data();
    void buttonClickAfterHover();
    void buttonOpensAgainAlongTheBar();
    void buttonUncoveredByPopup_data();
    void buttonUncoveredByPopup();
};

void TestZMenuView::separators_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QList<int>() << "A,B,C";
    QTest::newRow("after first and last") << QList<int>{1, 3} << "A,|,B,C,|";
    QTest::newRow("zero and beyond") << QList<int>{0, 4, 9} << "A,B,C";
    QTest::newRow("repeated") << QList<int>{2, 2} << "A,B,|,C";
}

void TestZMenuView::separators()
{
    QFETCH(QList<int>, positions);
    QFETCH(QString, expected);
    QStringListModel model({"A", "B", "C"});
    ZMenuView menu("m");
    menu.setModel(&model, false);
    menu.setSeparators(positions);
    QCOMPARE(openAndRead(&menu), expected);
}

void TestZMenuView::emptyModelThenRows()
{
    QStringListModel model;
    ZMenuView menu("m");
    menu.setModel(&model, false);
    QCOMPARE(openAndRead(&menu), QString());
    closeAndFlush(&menu);
    model.setStringList({"x", "y"});
    QCOMPARE(openAndRead(&menu), QString("x,y"));
    closeAndFlush(&menu);
    QVERIFY(menu.isEmpty());
}

void TestZMenuView::noModelOpensEmpty()
{
    ZMenuView menu("m");
    QCOMPARE(openAndRead(&menu), QString());
}

void TestZMenuView::rebuildOnlyWhenEmpty()
{
    QStringListModel model({"a"});
    ZMenuView menu("m");
    menu.setModel(&model, false);
    QCOMPARE(openAndRead(&menu), QString("a"));
    // A second opening before the old entries are gone keeps them.
    model.setStringList({"a", "b"});
    QCOMPARE(openAndRead(&menu), QString("a"));
    closeAndFlush(&menu);
    QCOMPARE(openAndRead(&menu), QString("a,b"));
}

void TestZMenuView::flagsIconsAndTips()
{
    QStandardItemModel model;
    QStandardItem* checked = item("1checked", Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    checked->setData(Qt::Checked, Qt::CheckStateRole);
    QStandardItem* partly = item("2partly", Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    partly->setData(Qt::PartiallyChecked, Qt::CheckStateRole);
    QStandardItem* notCheckable = item("3plain");
    notCheckable->setData(Qt::Checked, Qt::CheckStateRole);
    QStandardItem* disabled = item("4disabled", Qt::ItemIsSelectable);
    QPixmap red(8, 8);
    red.fill(Qt::red);
    QStandardItem* withIcon = item("5icon");
    withIcon->setData(QIcon(red), Qt::DecorationRole);
    withIcon->setData("tip", Qt::ToolTipRole);
    withIcon->setData("what", Qt::WhatsThisRole);
    withIcon->setData("status", Qt::StatusTipRole);
    QStandardItem* withPixmap = item("6pixmap");
    withPixmap->setData(red, Qt::DecorationRole);
    for (QStandardItem* it : {checked, partly, notCheckable, disabled, withIcon, withPixmap})
        model.appendRow(it);

    ZMenuView menu("m");
    menu.setModel(&model, false);
    emit menu.aboutToShow();
    const QList<QAction*> a = menu.actions();
    QCOMPARE(a.size(), 6);
    QVERIFY(a[0]->isCheckable() && a[0]->isChecked());
    QVERIFY(a[1]->isCheckable() && !a[1]->isChecked());
    QVERIFY(!a[2]->isCheckable());
    QVERIFY(a[0]->isEnabled());
    QVERIFY(!a[3]->isEnabled());
    QVERIFY(!a[4]->icon().isNull());
    QCOMPARE(a[4]->toolTip(), QString("tip"));
    QCOMPARE(a[4]->whatsThis(), QString("what"));
    QCOMPARE(a[4]->statusTip(), QString("status"));
    QVERIFY(a[5]->icon().isNull());
}

void TestZMenuView::sortsModelEveryOpening()
{
    QStandardItemModel model;
    model.appendRow(item("b"));
    model.appendRow(item("a"));
    ZMenuView menu("m");
    menu.setModel(&model, false);
    QCOMPARE(openAndRead(&menu), QString("a,b"));
    model.item(0)->setText("c"); // "a" turned "c": out of order again
    emit menu.aboutToShow();      // still filled: nothing built, but sorted
    QCOMPARE(model.item(0)->text(), QString("b"));
}

void TestZMenuView::treeForm()
{
    QStandardItemModel model;
    QStandardItem* parent = item("p");
    parent->appendRow(item("child"));
    model.appendRow(parent);
    model.appendRow(item("q"));
    ZMenuView menu("m");
    menu.setModel(&model, true);
    QSignalSpy spy(&menu, SIGNAL(triggered(QModelIndex)));
    QCOMPARE(openAndRead(&menu), QString(">p,q"));

    QAction* subEntry = menu.actions().at(0);
    QVERIFY(!menu.indexForAction(subEntry).isValid());
    subEntry->trigger();
    QCOMPARE(spy.count(), 0);

    // The sub-menu is filled only when it opens; its leaf reports its index.
    QMenu* sub = subEntry->menu();
    QVERIFY(sub->isEmpty());
    QCOMPARE(openAndRead(sub), QString("child"));
    sub->actions().at(0)->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>().data().toString(), QString("child"));

    // Closing the top menu deletes the sub-menu's entry, not the sub-menu.
    QPointer<QMenu> keep(sub);
    closeAndFlush(&menu);
    QVERIFY(menu.isEmpty());
    QVERIFY(keep);
}

void TestZMenuView::flatFormHidesChildren()
{
    QStandardItemModel model;
    QStandardItem* parent = item("p");
    parent->appendRow(item("child"));
    model.appendRow(parent);
    ZMenuView menu("m");
    menu.setModel(&model, false);
    QCOMPARE(openAndRead(&menu), QString("p"));
}

void TestZMenuView::triggeredAndHovered()
{
    QStringListModel model({"a", "b"});
    ZMenuView menu("m");
    menu.setModel(&model, false);
    QSignalSpy trig(&menu, SIGNAL(triggered(QModelIndex)));
    QSignalSpy hov(&menu, SIGNAL(hovered(QModelIndex)));
    emit menu.aboutToShow();
    menu.actions().at(1)->trigger();
    menu.actions().at(0)->hover();
    QCOMPARE(trig.count(), 1);
    QCOMPARE(trig.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(hov.count(), 1);
    QCOMPARE(hov.at(0).at(0).value<QModelIndex>().row(), 0);
}

void TestZMenuView::indexForActionOfOthers()
{
    QStringListModel model({"a", "b"});
    ZMenuView menu("m");
    menu.setModel(&model, false);
    menu.setSeparators({1});
    emit menu.aboutToShow();
    QCOMPARE(menu.indexForAction(menu.actions().at(0)).row(), 0);
    QVERIFY(menu.actions().at(1)->isSeparator());
    QVERIFY(!menu.indexForAction(menu.actions().at(1)).isValid());
    QAction foreign(nullptr);
    QVERIFY(!menu.indexForAction(&foreign).isValid());
    QVERIFY(!menu.indexForAction(nullptr).isValid());
}

void TestZMenuView::triggeredAfterClose()
{
    // Entries are deleted later, so the chosen one still reports after the
    // menu closed; once deleted it is forgotten.
    QStringListModel model({"a"});
    ZMenuView menu("m");
    menu.setModel(&model, false);
    QSignalSpy trig(&menu, SIGNAL(triggered(QModelIndex)));
    emit menu.aboutToShow();
    QPointer<QAction> chosen = menu.actions().at(0);
    QAction* raw = chosen;
    emit menu.aboutToHide();
    chosen->trigger();
    QCOMPARE(trig.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!chosen);
    QVERIFY(menu.isEmpty());
    QVERIFY(!menu.indexForAction(raw).isValid());
}

void TestZMenuView::buttonHidesOtherMenu()
{
    QWidget bar;
    ZMenuButton a(&bar), b(&bar);
    b.move(60, 0);
    QMenu menuA, menuB;
    menuA.addAction("in a");
    menuB.addAction("in b");
    a.setMenu(&menuA);
    b.setMenu(&menuB);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    bool aOpenBeforeB = false, aHiddenAfterB = false, bOpen = false;
    // showMenu() runs the menu's own loop, so the checks run from timers.
    QTimer::singleShot(50, [&] {
        aOpenBeforeB = menuA.isVisible();
        QTimer::singleShot(50, [&] {
            aHiddenAfterB = !menuA.isVisible();
            bOpen = menuB.isVisible();
            menuB.hide();
        });
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&b, &enter);
    });
    QTest::mousePress(&a, Qt::LeftButton);
    QVERIFY(aOpenBeforeB);
    QVERIFY(aHiddenAfterB);
    QVERIFY(bOpen);
    QVERIFY(!a.isDown()); // the base press handling never ran
}

void TestZMenuView::buttonWithoutMenu()
{
    QWidget bar;
    ZMenuButton a(&bar), empty(&bar);
    QMenu menuA;
    menuA.addAction("in a");
    a.setMenu(&menuA);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy clicked(&empty, &QAbstractButton::clicked);
    bool hidden = false;
    QTimer::singleShot(50, [&] {
        empty.tryPopupMenu(); // no menu of its own, still closes a's
        hidden = !menuA.isVisible();
        menuA.hide();
    });
    a.tryPopupMenu();
    QVERIFY(hidden);
    QTest::mouseClick(&empty, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
}

void TestZMenuView::buttonOwnMenuVisible()
{
    QWidget bar;
    ZMenuButton a(&bar);
    QMenu menuA;
    menuA.addAction("in a");
    a.setMenu(&menuA);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    int shows = 0;
    connect(&menuA, &QMenu::aboutToShow, [&] { ++shows; });
    bool stillOpen = false;
    QTimer::singleShot(50, [&] {
        a.tryPopupMenu(); // already open: nothing happens
        stillOpen = menuA.isVisible();
        menuA.hide();
    });
    a.tryPopupMenu();
    QVERIFY(stillOpen);
    QCOMPARE(shows, 1);
}

// A menu closed while the pointer rests on its button (Escape, a click
// outside) stays closed when the pointer enters the button again without
// having left it; leaving and coming back, or a press, opens it. A menu left
// with the pointer elsewhere opens on the next entering.
void TestZMenuView::buttonClosedUnderPointer_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<bool>("pointerOnButton");
    QTest::addColumn<int>("opensOnEnter");
    QTest::newRow("escape, pointer on button") << true << true << 0;
    QTest::newRow("click outside, pointer on button") << false << true << 0;
    QTest::newRow("escape, pointer elsewhere") << true << false << 1;
}

void TestZMenuView::buttonClosedUnderPointer()
{
    QFETCH(bool, byEscape);
    QFETCH(bool, pointerOnButton);
    QFETCH(int, opensOnEnter);
    OneButtonBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.bar));
    ZMenuButton& a = bar.a;
    QMenu& menuA = bar.menuA;
    const QPoint onButton = bar.onButton();
    const QPoint away = bar.away();
    QPoint closeAt = pointerOnButton ? onButton : away;
    int shows = 0;
    // showMenu() runs the menu's own loop: each opening is closed from a
    // timer, with the pointer at closeAt.
    connect(&menuA, &QMenu::aboutToShow, [&] {
        ++shows;
        QTimer::singleShot(0, &menuA, [&] {
            QCursor::setPos(closeAt);
            if (byEscape) {
                QTest::keyClick(&menuA, Qt::Key_Escape);
            } else {
                const QPoint outside = menuA.mapFromGlobal(away);
                QTest::mouseClick(&menuA, Qt::LeftButton, Qt::NoModifier, outside);
            }
            menuA.hide();
        });
    });
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCursor::setPos(onButton);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, 1);

    // The enter event that follows the popup's closing (the pointer rested
    // on the button, or is on its way back).
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, 1 + opensOnEnter);
    if (!opensOnEnter) {
        // A leave event while the pointer is still on the button (the window
        // system sends one as the popup goes) is no leaving.
        QApplication::sendEvent(&a, &leave);
        QApplication::sendEvent(&a, &enter);
        QCOMPARE(shows, 1);
    }

    // Leaving and coming back opens it; so does a press.
    closeAt = onButton;
    QCursor::setPos(away);
    QApplication::sendEvent(&a, &leave);
    QCursor::setPos(onButton);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, 2 + opensOnEnter);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, 2 + opensOnEnter);
    QTest::mousePress(&a, Qt::LeftButton);
    QCOMPARE(shows, 3 + opensOnEnter);
}

// A click on the button whose menu the hover has just opened keeps the menu
// open (it is the click meant to open it); a second click closes it. Once
// the pointer has been into the menu, a click on the button closes it, as
// does a click elsewhere.
void TestZMenuView::buttonClickAfterHover_data()
{
    QTest::addColumn<bool>("intoMenuFirst");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<int>("clicksToClose");
    QTest::newRow("click on the button at once") << false << true << 2;
    QTest::newRow("click after a visit to the menu") << true << true << 1;
    QTest::newRow("click elsewhere") << false << false << 1;
}

void TestZMenuView::buttonClickAfterHover()
{
    QFETCH(bool, intoMenuFirst);
    QFETCH(bool, onButton);
    QFETCH(int, clicksToClose);
    OneButtonBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.bar));
    ZMenuButton& a = bar.a;
    QMenu& menuA = bar.menuA;
    const QPoint buttonCentre = bar.onButton();
    const QPoint target = onButton ? buttonCentre : bar.away();
    int clicks = 0;
    int shows = 0;
    // showMenu() runs the menu's own loop: the clicks come from a timer,
    // each as the open menu gets it (it takes every mouse event).
    connect(&menuA, &QMenu::aboutToShow, [&] {
        ++shows;
        QTimer::singleShot(0, &menuA, [&] {
            if (intoMenuFirst) {
                const QPoint inside = menuA.rect().center();
                QMouseEvent move(QEvent::MouseMove, inside, menuA.mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(&menuA, &move);
                const QPoint back = menuA.mapFromGlobal(buttonCentre);
                QMouseEvent moveBack(QEvent::MouseMove, back, buttonCentre, Qt::NoButton, Qt::NoButton,
                                     Qt::NoModifier);
                QApplication::sendEvent(&menuA, &moveBack);
            }
            while (menuA.isVisible() && clicks < 3) {
                QTest::mouseClick(&menuA, Qt::LeftButton, Qt::NoModifier, menuA.mapFromGlobal(target));
                ++clicks;
            }
            menuA.hide();
        });
    });
    QCursor::setPos(buttonCentre);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, 1);
    QCOMPARE(clicks, clicksToClose);
}

// Along a row of buttons, A's menu, then B's, then A's again: a menu that
// is up (also one whose loop has not returned yet) never keeps its button
// from opening it again.
void TestZMenuView::buttonOpensAgainAlongTheBar()
{
    QWidget bar;
    bar.resize(200, 40);
    ZMenuButton a(&bar), b(&bar);
    a.setGeometry(0, 0, 50, 30);
    b.setGeometry(60, 0, 50, 30);
    QMenu menuA, menuB;
    menuA.addAction("in a");
    menuB.addAction("in b");
    a.setMenu(&menuA);
    b.setMenu(&menuB);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The pointer is nowhere near: no menu waits for it to leave.
    QCursor::setPos(bar.mapToGlobal(QPoint(180, 35)));
    int showsA = 0, showsB = 0;
    connect(&menuA, &QMenu::aboutToShow, [&] {
        ++showsA;
        QTimer::singleShot(0, &menuA, [&] {
            if (showsA > 1) {
                menuA.hide();
                return;
            }
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&b, &enter);
        });
    });
    connect(&menuB, &QMenu::aboutToShow, [&] {
        ++showsB;
        QTimer::singleShot(0, &menuB, [&] {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&a, &enter);
        });
    });
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(showsB, 1);
    QCOMPARE(showsA, 2);
    QVERIFY(!menuA.isVisible() && !menuB.isVisible());
}

// Another popup (a context menu lying over the bar) closes with the pointer
// resting on a button, its entry chosen by a click there or by Return: the
// enter event its going brings is no hover, and the button's menu stays
// closed until the pointer has left and come back. A pointer that moved onto
// the button meanwhile opens it.
void TestZMenuView::buttonUncoveredByPopup_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<bool>("movedOn");
    QTest::newRow("entry clicked over the button") << true << false;
    QTest::newRow("entry chosen by Return over the button") << false << false;
    QTest::newRow("pointer moved on the button after") << true << true;
}

void TestZMenuView::buttonUncoveredByPopup()
{
    QFETCH(bool, byClick);
    QFETCH(bool, movedOn);
    OneButtonBar bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.bar));
    ZMenuButton& a = bar.a;
    int shows = 0;
    connect(&bar.menuA, &QMenu::aboutToShow, [&] {
        ++shows;
        QTimer::singleShot(0, &bar.menuA, [&] { bar.menuA.hide(); });
    });
    QCursor::setPos(bar.away());
    QMenu context;
    QAction* entry = context.addAction(QStringLiteral("New Note"));
    int chosen = 0;
    connect(entry, &QAction::triggered, [&] { ++chosen; });
    const QPoint onButton = bar.onButton();
    context.popup(onButton - QPoint(10, 5));
    QVERIFY(QTest::qWaitForWindowExposed(&context));
    QCursor::setPos(onButton);
    const QPoint inMenu = context.mapFromGlobal(onButton);
    if (byClick) {
        QTest::mouseMove(&context, inMenu);
        QTest::mouseClick(&context, Qt::LeftButton, Qt::NoModifier, inMenu);
    } else {
        context.setActiveAction(entry);
        QTest::keyClick(&context, Qt::Key_Return);
    }
    QCOMPARE(chosen, 1);
    QTRY_VERIFY(!context.isVisible());
    if (movedOn)
        QCursor::setPos(onButton + QPoint(3, 1));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, movedOn ? 1 : 0);
    // Leaving and coming back opens it.
    QCursor::setPos(bar.away());
    QApplication::sendEvent(&a, &leave);
    QCursor::setPos(onButton);
    QApplication::sendEvent(&a, &enter);
    QCOMPARE(shows, movedOn ? 2 : 1);
}

QTEST_MAIN(TestZMenuView)
#include "tst_zmenuview.moc"
