/*
 * Drives floating, docking and title widgets with synthetic events and checks the signals,
 * geometry and visibility that result. Two helpers build mouse and leave events and deliver them
 * with sendEvent, which returns after the handler has run, so the next line can check its effect.
 * Each test builds its own widgets on the stack and shares nothing with the others, while the
 * _data slots supply rows to the test of the same name. Where a result depends on the window
 * really being on screen, the test waits for exposure first.
 */
#include "zdockpanel.h"
#include "zdockwidget.h"
#include "zfloattoolbar.h"
#include "zmoveabletitle.h"
#include "zsplitter.h"
#include "ztitleeditor.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The global point is worked out from where the widget is now, so the same local point maps
// elsewhere once the widget has moved. A move names no button of its own, as Qt expects; what is
// held down is told by buttons alone.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A leave event carries no position. The auto-close tests therefore place the real cursor before
// calling this.
void sendLeave(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

} // namespace

class TestZDockShells : public QObject
{
    Q_OBJECT

private slots:
    void moveableTitleReportsDelta()
    {
        ZMoveableTitle title;
        title.resize(100, 20);
        QSignalSpy moves(&title, &ZMoveableTitle::moveReq);

        sendMouse(&title, QEvent::MouseMove, QPoint(10, 10), Qt::LeftButton);
        QCOMPARE(moves.count(), 0); // no press on the label first

        sendMouse(&title, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
        sendMouse(&title, QEvent::MouseMove, QPoint(15, 13), Qt::LeftButton);
        QCOMPARE(moves.count(), 1);
        // The signal carries the offset from the press point, not a position: (15, 13) minus (10,
        // 10) is (5, 3).
        QCOMPARE(moves.at(0).at(0).toPoint(), QPoint(5, 3));

        sendMouse(&title, QEvent::MouseButtonRelease, QPoint(15, 13), Qt::NoButton);
        // The release must end the drag, so this later move leaves the count at 1.
        sendMouse(&title, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton);
        QCOMPARE(moves.count(), 1);

        QSignalSpy doubles(&title, &ZMoveableTitle::doubleClickReq);
        QTest::mouseDClick(&title, Qt::LeftButton);
        QCOMPARE(doubles.count(), 1);
    }

    void floatToolBarMovesItself()
    {
        ZFloatToolBar bar;
        QVERIFY(bar.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(bar.frameShape(), QFrame::Panel);
        bar.setGeometry(100, 100, 50, 20);
        QSignalSpy moves(&bar, &ZFloatToolBar::moveReq);
        sendMouse(&bar, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        sendMouse(&bar, QEvent::MouseMove, QPoint(12, 9), Qt::LeftButton);
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.at(0).at(0).toPoint(), QPoint(7, 4));
        // The bar applies the offset itself, with nobody but the spy listening: (100, 100) plus
        // (7, 4) is (107, 104).
        QCOMPARE(bar.pos(), QPoint(107, 104));
    }

    void dockPanelToolBar()
    {
        ZDockPanel panel;
        // Masking first keeps window flags outside these three from affecting the comparison.
        QCOMPARE(panel.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint), Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
        QCOMPARE(panel.titleBarWidget()->objectName(), QString("floattitle"));
        QAction a("one", nullptr);
        panel.addToolAction(&a);
        // Null does not leave the panel empty: its own tool bar becomes the content.
        panel.setPanelWidget(nullptr);
        QCOMPARE(panel.widget(), static_cast<QWidget*>(panel.toolBar()));
        QCOMPARE(panel.toolBar()->orientation(), Qt::Vertical);
        QCOMPARE(panel.toolBar()->actions().size(), 1);
        // Null acts as a reset here too: the bar held one action and must now hold none.
        panel.addToolWidget(nullptr);
        QVERIFY(panel.toolBar()->actions().isEmpty());

        auto* content = new QLabel("x");
        panel.setPanelWidget(content);
        QCOMPARE(panel.widget(), static_cast<QWidget*>(content));
    }

    // Closing takes both conditions, auto-close on and the cursor outside; the last two rows each
    // drop one of them.
    void dockPanelAutoClose_data()
    {
        QTest::addColumn<bool>("autoClose");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<bool>("closed");
        QTest::newRow("outside") << true << "outside" << true;
        QTest::newRow("on the edge") << true << "edge" << false;
        QTest::newRow("auto-close off") << false << "outside" << false;
    }

    void dockPanelAutoClose()
    {
        QFETCH(bool, autoClose);
        QFETCH(QString, cursor);
        QFETCH(bool, closed);
        ZDockPanel panel;
        panel.setAutoClose(autoClose);
        panel.setGeometry(200, 200, 120, 80);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Read back after exposure, because a window manager may place the window elsewhere than
        // asked.
        const QRect g = panel.geometry();
        // QRect::bottomRight() is the last point still inside. For a 120 by 80 panel at (200, 200)
        // it is (319, 279), so the edge row must stay open, while (349, 309) lies outside.
        QCursor::setPos(cursor == "edge" ? g.bottomRight() : g.bottomRight() + QPoint(30, 30));
        sendLeave(&panel);
        QCOMPARE(panel.isVisible(), !closed);
    }

    void dockPanelShowsNoContextMenu()
    {
        ZDockPanel panel;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1));
        // A new event starts out accepted. Clearing the flag makes the check below depend on how
        // the panel handles the event.
        event.ignore();
        QCoreApplication::sendEvent(&panel, &event);
        QVERIFY(event.isAccepted());
    }

    // The number works as a set of bits: 1 brings the pin button, and 6 (4 + 2) brings the other
    // two without it. Staying on top goes with the pin button in these rows.
    void dockWidgetButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("pin");
        QTest::addColumn<bool>("max");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("6") << 6 << false << true << true << false;
        QTest::newRow("7") << 7 << true << true << true << true;
        QTest::newRow("1") << 1 << true << false << false << true;
    }

    void dockWidgetButtons()
    {
        QFETCH(int, buttons);
        QFETCH(bool, pin);
        QFETCH(bool, max);
        QFETCH(bool, close);
        QFETCH(bool, onTop);
        ZDockWidget dock(buttons);
        // A button that was not asked for is null, so callers must check before using it.
        QCOMPARE(dock.pinButton() != nullptr, pin);
        QCOMPARE(dock.maxButton() != nullptr, max);
        QCOMPARE(dock.closeButton() != nullptr, close);
        QCOMPARE(bool(dock.windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        if (pin)
            QCOMPARE(dock.pinButton()->toolTip(), QString("Pin"));
    }

    void pinnedDockWidgetStaysOnLeave()
    {
        ZDockWidget dock(7);
        dock.setAutoClose(true);
        dock.setGeometry(200, 200, 120, 80);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        // The cursor stays outside for both leaves below, so the pin is all that differs between
        // them.
        QCursor::setPos(dock.geometry().bottomRight() + QPoint(40, 40));
        QSignalSpy closeReq(&dock, &ZDockWidget::closeReq);

        dock.pinButton()->click();
        sendLeave(&dock);
        QCOMPARE(closeReq.count(), 0);
        QVERIFY(dock.isVisible());

        // A second click unpins, and the same leave event now closes the dock.
        dock.pinButton()->click();
        sendLeave(&dock);
        QCOMPARE(closeReq.count(), 1);
        QTRY_VERIFY(!dock.isVisible());
    }

    void dockWidgetMovesByTitle()
    {
        ZDockWidget dock(2);
        dock.setGeometry(100, 100, 120, 80);
        // Emitted by hand to test the dock's reaction without mouse events. Moving is off until
        // setEnableMove(true), so the first request is dropped and the second moves the dock by
        // (5, 3).
        emit dock.titleLabel()->moveReq(QPoint(5, 3));
        QCOMPARE(dock.pos(), QPoint(100, 100));
        dock.setEnableMove(true);
        emit dock.titleLabel()->moveReq(QPoint(5, 3));
        QCOMPARE(dock.pos(), QPoint(105, 103));
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        dock.closeButton()->click();
        QVERIFY(!dock.isVisible());
    }

    void titleEditorLeaveSaves()
    {
        ZTitleEditor editor;
        editor.setTitle("Old title");
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.editor()->setPlainText("New title");
        QSignalSpy saved(&editor, &ZTitleEditor::saveEvent);
        sendLeave(&editor);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QString("New title"));
        // The save happens during the leave event but the hiding comes later, hence the polling
        // below. That late hide must not save a second time.
        QVERIFY(editor.isVisible());
        QTRY_VERIFY(!editor.isVisible());
        QCOMPARE(saved.count(), 1);
    }

    void titleEditorButtons()
    {
        ZTitleEditor editor;
        editor.setTitle("Title");
        QSignalSpy saved(&editor, &ZTitleEditor::saveEvent);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.closeButton()->click();
        QVERIFY(!editor.isVisible());
        // Closing by the button discards: nothing is saved. The title survives the hide, so OK
        // after the second show still reports it.
        QCOMPARE(saved.count(), 0);

        editor.show();
        editor.okButton()->click();
        QVERIFY(!editor.isVisible());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QString("Title"));
    }

    void splitterReportsResize()
    {
        ZSplitter splitter;
        QSignalSpy resized(&splitter, &ZSplitter::onResized);
        splitter.resize(200, 100);
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        // How many resize events arrive depends on the platform, so only a lower bound is checked.
        QVERIFY(resized.count() >= 1);
    }
};

QTEST_MAIN(TestZDockShells)
#include "tst_zdockshells.moc"
