/*
 * Two tables check the pure geometry functions: which edges a point lies on, and what rectangle a
 * drag gives. The last test attaches the helper to a real window and drives it with hand-made
 * mouse events, so hover, press, move and release go through its event handling in the order a
 * user would cause them.
 */
#include "zwindowedges.h"

#include <QMouseEvent>
#include <QtTest>

// The edges of a frameless window: which edge a point is on, the geometry a
// drag makes, and a drag by hand where no window manager takes it.
class TestZWindowEdges : public QObject
{
    Q_OBJECT

private slots:
    void edgesAt_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(50, 50) << 0;
        QTest::newRow("left") << QPoint(2, 50) << int(Qt::LeftEdge);
        // The last column of a rectangle 200 wide is 199, so 197 is two pixels from the edge and
        // inside the border of 5.
        QTest::newRow("right") << QPoint(197, 50) << int(Qt::RightEdge);
        QTest::newRow("top") << QPoint(50, 0) << int(Qt::TopEdge);
        QTest::newRow("bottom") << QPoint(50, 99) << int(Qt::BottomEdge);
        QTest::newRow("top left") << QPoint(1, 1) << int(Qt::TopEdge | Qt::LeftEdge);
        QTest::newRow("bottom right") << QPoint(199, 98) << int(Qt::BottomEdge | Qt::RightEdge);
        // Offsets 0 to 4 belong to the border, so 5 is the first one inside.
        QTest::newRow("just inside the border") << QPoint(5, 5) << 0;
        // A point beyond the right side is on no edge, although it lies past the border.
        QTest::newRow("outside") << QPoint(250, 50) << 0;
    }
    void edgesAt()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, edges);
        QCOMPARE(int(ZWindowEdges::edgesAt(QRect(0, 0, 200, 100), pos, 5)), edges);
    }

    void resized_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        const QRect start(100, 100, 400, 300);
        // The vertical part of the drag is ignored because only the right edge is held.
        QTest::newRow("wider to the right") << int(Qt::RightEdge) << QPoint(50, 9) << QRect(100, 100, 450, 300);
        QTest::newRow("left edge in") << int(Qt::LeftEdge) << QPoint(30, 0) << QRect(130, 100, 370, 300);
        QTest::newRow("top left out") << int(Qt::TopEdge | Qt::LeftEdge) << QPoint(-20, -10)
                                      << QRect(80, 90, 420, 310);
        // The drag would leave 10 x 10, so both sides stop at the minimum of 200 x 150.
        QTest::newRow("not below the minimum") << int(Qt::RightEdge | Qt::BottomEdge) << QPoint(-390, -290)
                                               << QRect(100, 100, 200, 150);
        // The right side lies at 100 + 400 = 500 and must not move. With a minimum width of 200
        // the left edge therefore stops at 300 instead of following the mouse to 490.
        QTest::newRow("left stops, right stays") << int(Qt::LeftEdge) << QPoint(390, 0)
                                                 << QRect(300, 100, 200, 300);
    }
    void resized()
    {
        QFETCH(int, edges);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        // The rectangle repeats start from resized_data(), so the two have to be changed together.
        QCOMPARE(ZWindowEdges::resized(QRect(100, 100, 400, 300), Qt::Edges(edges), delta, QSize(200, 150)),
                 expected);
    }

    // Without a window manager to take the resize, the window follows the
    // mouse itself; a press inside the window is left to its contents.
    void dragByHand()
    {
        QWidget window;
        window.setWindowFlag(Qt::FramelessWindowHint);
        new ZWindowEdges(&window, 6);
        // The margins keep the contents off the border strip, so mouse events there reach the
        // window itself.
        QCOMPARE(window.contentsMargins(), QMargins(6, 6, 6, 6));
        window.setMinimumSize(200, 150);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        // A move event names no button of its own and reports the held ones in buttons; a release
        // is sent with none held. The global position is worked out from where the window is at
        // that moment.
        const auto send = [&window](QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
            QMouseEvent event(type, local, window.mapToGlobal(local),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&window, &event);
        };
        // A press in the middle followed by a move of 60 pixels must leave the geometry untouched.
        send(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(260, 150), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPoint(260, 150), Qt::NoButton);
        QCOMPARE(window.geometry(), before);

        // Two pixels from the right side, within the border of 6, and halfway down, so no corner
        // is involved.
        const QPoint edge(before.width() - 2, 150);
        send(QEvent::MouseMove, edge, Qt::NoButton);
        QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
        send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
        send(QEvent::MouseMove, edge + QPoint(80, 40), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, edge + QPoint(80, 40), Qt::NoButton);
        // Only the right edge is held: the width grows by 80, and the 40 pixels downwards have no
        // effect.
        QCOMPARE(window.geometry(), QRect(before.topLeft(), before.size() + QSize(80, 0)));
    }
};

QTEST_MAIN(TestZWindowEdges)
#include "tst_zwindowedges.moc"
