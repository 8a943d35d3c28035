/*
 * The bar is laid out by sending it resize events of a chosen width, mostly without showing it,
 * and the tests then read back which widgets stand in which row. Test widgets have a maximum width
 * of 20 and take 21 in a row, and a row's sum has to stay strictly below the bar's width. The
 * expected counts, scroll positions and button states follow from that arithmetic. Only the nested
 * layout test shows the bar for real, since it depends on show events.
 */
#include "ztoolbar.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QTest>
#include <QToolButton>

namespace {

// Widgets of the bar are measured by their maximum width.
QWidget* box(int width, const QString& name)
{
    // The object name is what rowNames() reports later, so it has to be unique within a bar.
    auto* w = new QLabel(name);
    w->setObjectName(name);
    w->setMaximumWidth(width);
    return w;
}

void resizeBar(ZToolBar& bar, int width)
{
    // Only the event carries the new width; the bar's real geometry stays as it was. sendEvent()
    // runs the handler before returning, so the rows can be checked right away.
    QResizeEvent event(QSize(width, 40), bar.size());
    QCoreApplication::sendEvent(&bar, &event);
}

// Turns a row into comparable text: a widget gives its object name, or its class name in angle
// brackets when it has none, and a spacer gives "~". An item that is neither, such as a nested
// layout, is left out.
QStringList rowNames(QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            names << (w->objectName().isEmpty() ? QStringLiteral("<%1>").arg(w->metaObject()->className())
                                                : w->objectName());
        else if (item->spacerItem())
            names << QStringLiteral("~");
    }
    return names;
}

void fill(ZToolBar& bar, int count, int width = 20)
{
    for (int i = 0; i < count; ++i)
        bar.addWidget(box(width, QStringLiteral("m%1").arg(i)), 0);
}

// A button whose showing lays its bar out again, as a window laying itself
// out around a freshly shown button does with two editors side by side.
class RelayingBox : public QLabel
{
public:
    RelayingBox(ZToolBar* bar, const QString& name) : QLabel(name), m_bar(bar)
    {
        setObjectName(name);
        setMaximumWidth(20);
    }
    int shows = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        // Counted before the nested call, so a show that happens during reLayout() is added on top
        // of this one.
        ++shows;
        m_bar->reLayout();
    }

private:
    ZToolBar* m_bar;
};

}

class TestZToolBar : public QObject
{
    Q_OBJECT

private slots:
    void emptyBar()
    {
        ZToolBar bar;
        resizeBar(bar, 300);
        QCOMPARE(rowNames(bar.secondRowLayout()), QStringList());
        // With the default two rows, the first row keeps its stretch even when there is nothing to
        // place.
        QCOMPARE(rowNames(bar.firstRowLayout()), QStringList{QStringLiteral("~")});
        QVERIFY(bar.scrollFrame()->isHidden());
    }

    void oneRowAllFit()
    {
        ZToolBar bar;
        bar.setToolRowNum(1);
        fill(bar, 5);
        resizeBar(bar, 300);
        QCOMPARE(bar.scrollStart(), 0);
        // 5 * 21 = 105 is below 300, so nothing needs scrolling.
        QCOMPARE(bar.shownCount(), 5);
        QCOMPARE(rowNames(bar.secondRowLayout()).size(), 5);
        QCOMPARE(rowNames(bar.firstRowLayout()), QStringList());
        QVERIFY(bar.scrollFrame()->isHidden());
    }

    void twoRowsWithSides()
    {
        ZToolBar bar;
        bar.addWidget(box(20, QStringLiteral("f")), 1);
        bar.addWidget(box(20, QStringLiteral("t")), 2);
        bar.addWidget(box(20, QStringLiteral("hidden")), 4);
        fill(bar, 8);
        // 2 side widgets (42) + main widgets of 21 each below 110: 3 in row 1.
        resizeBar(bar, 110);
        // 42 + 3 * 21 = 105 is below 110, while a fourth main widget would make 126.
        QCOMPARE(bar.firstRowCount(), 3);
        // The "<QLabel>" entries are unnamed labels that the bar itself puts between the side
        // widgets and the main ones.
        QCOMPARE(rowNames(bar.firstRowLayout()),
                 (QStringList{"f", "<QLabel>", "~", "m0", "m1", "m2", "~", "<QLabel>", "t"}));
        // The second row starts where the first one stopped. Its five widgets take 105, still
        // below 110, so the scroll buttons stay hidden.
        QCOMPARE(bar.scrollStart(), 3);
        QCOMPARE(rowNames(bar.secondRowLayout()), (QStringList{"m3", "m4", "m5", "m6", "m7"}));
        QVERIFY(bar.scrollFrame()->isHidden());
        // The bar was never shown, so isVisible() would be false for every widget; isVisibleTo()
        // tells whether this one would appear along with the bar.
        QVERIFY(!bar.findChild<QWidget*>(QStringLiteral("hidden"))->isVisibleTo(&bar));
    }

    void pagingForwardAndBack()
    {
        ZToolBar bar;
        bar.setToolRowNum(1);
        fill(bar, 12);
        resizeBar(bar, 100);   // 4 widgets of 21 fit (84 < 100, 105 not)
        QCOMPARE(bar.shownCount(), 4);
        QVERIFY(!bar.scrollFrame()->isHidden());
        QVERIFY(!bar.scrollUpButton()->isEnabled());
        QVERIFY(bar.scrollDownButton()->isEnabled());

        bar.onDownToolBtn();   // from 4, width + 4 each: 4 fit (96 < 100)
        QCOMPARE(bar.scrollStart(), 4);
        QCOMPARE(bar.shownCount(), 4);
        QVERIFY(bar.scrollUpButton()->isEnabled());
        QVERIFY(bar.scrollDownButton()->isEnabled());

        bar.onDownToolBtn();   // reaches the end: anchored there
        QCOMPARE(bar.scrollStart(), 8);
        QCOMPARE(bar.shownCount(), 4);
        QVERIFY(bar.scrollUpButton()->isEnabled());
        QVERIFY(!bar.scrollDownButton()->isEnabled());
        // Only the first four entries are compared, so the check does not depend on what may
        // follow them in the layout.
        QCOMPARE(rowNames(bar.secondRowLayout()).mid(0, 4), (QStringList{"m8", "m9", "m10", "m11"}));

        bar.onDownToolBtn();   // at the end nothing moves
        QCOMPARE(bar.scrollStart(), 8);
        QCOMPARE(bar.shownCount(), 4);

        // Only the end state is checked: wherever the steps in between stop, the start ends at 0,
        // and one more call leaves it there.
        bar.onUpToolBtn();
        bar.onUpToolBtn();
        bar.onUpToolBtn();
        QCOMPARE(bar.scrollStart(), 0);
        QCOMPARE(bar.shownCount(), 4);
        QVERIFY(!bar.scrollUpButton()->isEnabled());
        bar.onUpToolBtn();
        QCOMPARE(bar.scrollStart(), 0);
        QVERIFY(!bar.scrollUpButton()->isEnabled());
    }

    void oneMissingAnchorsAtEnd()
    {
        // Row 1 holds the front widget and m0..m2 (84 < 90); row 2 starts at m3.
        ZToolBar bar2;
        fill(bar2, 9);
        bar2.addWidget(box(20, QStringLiteral("f")), 1);
        resizeBar(bar2, 90);   // row 1: m0..m2; row 2 from 3: m3..m6 fit, m7 m8 left -> not anchored
        // Two widgets are left over here, so the second row keeps its natural start right after
        // m2.
        QCOMPARE(bar2.scrollStart(), 3);
        ZToolBar bar3;
        fill(bar3, 8);
        bar3.addWidget(box(20, QStringLiteral("f")), 1);
        resizeBar(bar3, 90);   // row 2 from 3: m3..m6 fit, m7 alone missing -> anchored at the end
        // Anchoring moves the start from 3 to 8 - 4 = 4. That brings m7 into view at the cost of
        // m3, which is why scrolling up is enabled.
        QCOMPARE(bar3.scrollStart(), 4);
        QCOMPARE(bar3.shownCount(), 4);
        QVERIFY(bar3.scrollUpButton()->isEnabled());
        QVERIFY(!bar3.scrollDownButton()->isEnabled());
        QVERIFY(rowNames(bar3.secondRowLayout()).contains(QStringLiteral("m7")));
    }

    void sameWidthDoesNotRelayout()
    {
        ZToolBar bar;
        bar.setToolRowNum(1);
        fill(bar, 2);
        resizeBar(bar, 200);
        QWidget* late = box(20, QStringLiteral("late"));
        bar.addWidget(late, 0);
        // The width equals the last one laid out, so the event is ignored and the added widget
        // stays out of the rows. addWidget() alone does not place it either; one pixel more does.
        resizeBar(bar, 200);
        QVERIFY(!rowNames(bar.secondRowLayout()).contains(QStringLiteral("late")));
        QVERIFY(!late->isVisibleTo(&bar));
        resizeBar(bar, 201);
        QVERIFY(rowNames(bar.secondRowLayout()).contains(QStringLiteral("late")));
    }

    // Laying out again while a pass fills the rows waits for that pass: each
    // widget stands once in the rows, and the later pass still runs.
    void nestedRelayoutWaits()
    {
        ZToolBar bar;
        bar.setToolRowNum(1);
        fill(bar, 2);
        // It stands in the middle of the list, so its show event can arrive while widgets behind
        // it still have to be placed.
        auto* relaying = new RelayingBox(&bar, QStringLiteral("relay"));
        bar.addWidget(relaying, 0);
        bar.addWidget(box(20, QStringLiteral("after1")), 0);
        bar.addWidget(box(20, QStringLiteral("after2")), 0);
        bar.resize(400, 40);
        bar.show();
        QCoreApplication::processEvents();
        const QStringList names = rowNames(bar.secondRowLayout());
        QCOMPARE(names.count(QStringLiteral("relay")), 1);
        QCOMPARE(names.count(QStringLiteral("after2")), 1);
        // 400 is wide enough for all five widgets, so one missing or standing twice would change
        // the size.
        QCOMPARE(names.size(), 5);
        QVERIFY(relaying->shows >= 1);
    }

    void placementRules()
    {
        ZToolBar bar;
        bar.setToolRowNum(3);
        // A row count above two is cut down to two.
        QCOMPARE(bar.toolRowNum(), 2u);
        bar.setToolRowNum(1);
        QWidget* front = box(20, QStringLiteral("front"));
        bar.addWidget(front, 1);
        // With a single row there are no side groups, so a widget meant for the front goes to the
        // end of the main widgets.
        QCOMPARE(bar.mainWidgets().last(), front);

        // Declared after the bar, the action is destroyed first and then removes itself from the
        // button.
        QAction act(QStringLiteral("act"), nullptr);
        bar.addAction(&act, 0);
        auto* button = qobject_cast<QToolButton*>(bar.mainWidgets().last());
        QVERIFY(button);
        QCOMPARE(button->maximumWidth(), 22);
        QVERIFY(button->actions().contains(&act));
        // The action is attached to the button without being its default action, so the button
        // does not take its text and icon from it.
        QVERIFY(!button->defaultAction());
    }
};

QTEST_MAIN(TestZToolBar)
#include "tst_ztoolbar.moc"
