/*
 * Drives a frame that folds its content away, by mouse gestures on its arrow and caption and by
 * direct calls, and compares the collapsed state with what the content area and the arrow show.
 * Further tests cover the signals behind its buttons and close action, the caption kept apart from
 * the title, and the ownership of added widgets. A last subject is the label class with a hover
 * signal, tested without a frame. The tests share no state, as each builds its own objects.
 */
#include "zcollapsibleframe.h"
#include "zextendedqlabel.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestZCollapsibleFrame : public QObject
{
    Q_OBJECT

private slots:
    void startsCollapsed()
    {
        // Declared before the frame, so it is destroyed after it and the owner pointer stays valid
        // for the frame's whole life.
        QObject owner;
        ZCollapsibleFrame frame(&owner, "Notes");
        frame.addWidget(new QLabel("content"));
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.isCollapsed());
        QVERIFY(!frame.contentArea()->isVisible());
        QCOMPARE(frame.arrowLabel()->toolTip(), QString("Open"));
        QVERIFY(frame.arrowLabel()->styleSheet().contains(":/closed.png"));
        QCOMPARE(frame.owner(), &owner);
        QCOMPARE(frame.arrowLabel()->size(), QSize(22, 22));
        QCOMPARE(frame.moveButton()->toolTip(), QString("Move to"));
        QCOMPARE(frame.configButton()->toolTip(), QString("Config"));
    }

    // Mouse gestures on the arrow and the caption, and the collapsed state after them.
    void toggling_data()
    {
        QTest::addColumn<bool>("onArrow");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("collapsedAfter");
        QTest::newRow("arrow click") << true << "click" << false;
        // A new frame is collapsed. One click on the arrow opens it, and a double click leaves it
        // collapsed again, as two toggles would.
        QTest::newRow("arrow double click") << true << "dclick" << true;
        // The caption answers to a double click alone: after a single one the frame is still
        // collapsed.
        QTest::newRow("caption click") << false << "click" << true;
        QTest::newRow("caption double click") << false << "dclick" << false;
    }

    void toggling()
    {
        QFETCH(bool, onArrow);
        QFETCH(QString, gesture);
        QFETCH(bool, collapsedAfter);

        ZCollapsibleFrame frame(nullptr, "Notes");
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Both labels are handled as plain widgets, so the same mouse calls below serve either.
        QWidget* target = onArrow ? static_cast<QWidget*>(frame.arrowLabel()) : frame.captionLabel();
        if (gesture == "click") {
            QTest::mouseClick(target, Qt::LeftButton);
        } else {
            // A real double click: press, release, double-click, release.
            QTest::mouseClick(target, Qt::LeftButton);
            QTest::mouseDClick(target, Qt::LeftButton);
            QTest::mouseRelease(target, Qt::LeftButton);
        }
        QCOMPARE(frame.isCollapsed(), collapsedAfter);
        // isVisible() is also false for a child of a window that isn't shown, so this check
        // depends on the frame having been exposed above.
        QCOMPARE(frame.contentArea()->isVisible(), !collapsedAfter);
        QCOMPARE(frame.arrowLabel()->toolTip(), collapsedAfter ? QString("Open") : QString("Close"));
    }

    void expandCollapse()
    {
        ZCollapsibleFrame frame(nullptr, "Notes");
        frame.expand();
        QVERIFY(!frame.isCollapsed());
        // The frame is never shown here, so isVisible() would be false in either state. isHidden()
        // tells whether the content area itself was hidden.
        QVERIFY(!frame.contentArea()->isHidden());
        QVERIFY(frame.arrowLabel()->styleSheet().contains(":/open.png"));
        frame.changeState();
        QVERIFY(frame.isCollapsed());
        QVERIFY(frame.contentArea()->isHidden());
    }

    void buttonsAreSignalled()
    {
        ZCollapsibleFrame frame(nullptr, "Notes");
        // The spies have to be connected before the clicks, because they count just the signals
        // sent after their creation.
        QSignalSpy moved(&frame, &ZCollapsibleFrame::moveFrame);
        QSignalSpy configured(&frame, &ZCollapsibleFrame::configFrame);
        QSignalSpy closed(&frame, &ZCollapsibleFrame::closeFrame);
        frame.moveButton()->click();
        frame.configButton()->click();
        frame.closeAction()->trigger();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(configured.count(), 1);
        QCOMPARE(closed.count(), 1);
    }

    void captionKeepsTitle()
    {
        ZCollapsibleFrame frame(nullptr, "Notes");
        frame.setCaption("Renamed");
        // Renaming changes the caption alone; title() still answers the text given to the
        // constructor.
        QCOMPARE(frame.caption(), QString("Renamed"));
        QCOMPARE(frame.title(), QString("Notes"));
    }

    void hoverOnEveryMove()
    {
        ZExtendedQLabel label("x");
        label.resize(40, 20);
        QSignalSpy hover(&label, &ZExtendedQLabel::hover);
        for (int i = 0; i < 3; ++i) {
            // The left button is held during the move: without a pressed button, a widget receives
            // moves only when it has mouse tracking on.
            QMouseEvent move(QEvent::MouseMove, QPointF(5 + i, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&label, &move);
        }
        // Three moves inside the label give three signals, so hover isn't limited to the moment of
        // entering.
        QCOMPARE(hover.count(), 3);
    }

    void destructorTakesContent()
    {
        // A QPointer turns null when its object is destroyed, which lets the test look at the
        // label after the frame is gone.
        QPointer<QLabel> content = new QLabel("content");
        auto* frame = new ZCollapsibleFrame(nullptr, "Notes");
        frame->addWidget(content);
        delete frame;
        QVERIFY(content.isNull());
    }
};

QTEST_MAIN(TestZCollapsibleFrame)
#include "tst_zcollapsibleframe.moc"
