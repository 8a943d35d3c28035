/*
 * Checks ZWebView by sending it events directly and reading back its signals, zoom and network
 * manager. Wheel events go through one helper, and a signal spy shows what the view reported. A
 * test builds its own view, so zoom starts at 100 percent. The manager factory is static and
 * outlives a view, so the test that sets it also clears it.
 */
#include "zwebview.h"

#include "znetworkaccessmanager.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class TestZWebView : public QObject
{
    Q_OBJECT

private:
    // The delta goes in as the angle delta, where 120 is one notch of a common mouse wheel; the
    // pixel delta stays empty. sendEvent delivers at once, so the event can live on the stack and
    // callers can check results right after.
    static void wheel(ZWebView& view, QPoint delta, Qt::KeyboardModifiers mods)
    {
        const QPointF pos(10, 10);
        QWheelEvent event(pos, view.mapToGlobal(pos.toPoint()), QPoint(), delta, Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }

private slots:
    void ctrlWheelZooms()
    {
        ZWebView view;
        QSignalSpy zoom(&view, &ZWebView::zoomView);
        wheel(view, QPoint(0, 120), Qt::ControlModifier);
        QCOMPARE(zoom.count(), 1);
        QCOMPARE(zoom.last().at(0).toInt(), 110);
        QCOMPARE(float(view.zoomFactor()), 1.1f);
        // Two notches down take 20 off the present 110, giving 90.
        wheel(view, QPoint(0, -240), Qt::ControlModifier);
        QCOMPARE(zoom.last().at(0).toInt(), 90);
        QCOMPARE(float(view.zoomFactor()), 0.9f);
        // Less than a notch: unchanged, but still taken and reported.
        wheel(view, QPoint(0, 60), Qt::ControlModifier);
        QCOMPARE(zoom.count(), 3);
        QCOMPARE(zoom.last().at(0).toInt(), 90);
    }

    void otherWheelsScroll_data()
    {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("mods");
        QTest::newRow("plain") << QPoint(0, 120) << int(Qt::NoModifier);
        QTest::newRow("ctrl+shift") << QPoint(0, 120) << int(Qt::ControlModifier | Qt::ShiftModifier);
        // With y at 0 the event must not zoom, even though Ctrl is held.
        QTest::newRow("ctrl horizontal") << QPoint(120, 0) << int(Qt::ControlModifier);
    }

    void otherWheelsScroll()
    {
        QFETCH(QPoint, delta);
        QFETCH(int, mods);
        ZWebView view;
        QSignalSpy zoom(&view, &ZWebView::zoomView);
        wheel(view, delta, Qt::KeyboardModifiers(mods));
        QCOMPARE(zoom.count(), 0);
        QCOMPARE(view.zoomPercentage(), 100);
        QCOMPARE(float(view.zoomFactor()), 1.0f);
    }

    void zoomIsClamped()
    {
        ZWebView view;
        QSignalSpy zoom(&view, &ZWebView::zoomView);
        // Twenty notches down ask for 100 - 200 = -100 percent, which must stop at MinZoom.
        wheel(view, QPoint(0, -120 * 20), Qt::ControlModifier);
        QCOMPARE(view.zoomPercentage(), int(ZWebView::MinZoom));
        QCOMPARE(float(view.zoomFactor()), 0.1f);
        // From 10 percent, a hundred notches ask for 1010, cut to 500; the signal carries the
        // clamped value.
        wheel(view, QPoint(0, 120 * 100), Qt::ControlModifier);
        QCOMPARE(view.zoomPercentage(), int(ZWebView::MaxZoom));
        QCOMPARE(float(view.zoomFactor()), 5.0f);
        QCOMPARE(zoom.last().at(0).toInt(), 500);
    }

    void focusOutIsReported()
    {
        ZWebView view;
        QSignalSpy focus(&view, &ZWebView::focusInOut);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&view, &out);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.last().at(0).toBool(), false);
    }

    void noteManagerByDefault()
    {
        ZWebView view;
        QVERIFY(qobject_cast<ZNetworkAccessManager*>(view.page()->networkAccessManager()));
        // As a child of the view, the manager is deleted with it.
        QCOMPARE(view.page()->networkAccessManager()->parent(), &view);
    }

    void managerFactoryIsUsed()
    {
        QNetworkAccessManager* seenCurrent = nullptr;
        QObject* seenParent = nullptr;
        QNetworkAccessManager* made = nullptr;
        // The lambda refers to the locals above, so the factory must not be called after this
        // function ends.
        ZWebView::setNetworkAccessManagerFactory(
            [&](QNetworkAccessManager* current, QObject* parent) {
                seenCurrent = current;
                seenParent = parent;
                made = new QNetworkAccessManager(parent);
                return made;
            });
        {
            ZWebView view;
            QVERIFY(seenCurrent);
            QCOMPARE(seenParent, &view);
            QCOMPARE(view.page()->networkAccessManager(), made);
        }
        ZWebView::setNetworkAccessManagerFactory({});
    }
};

QTEST_MAIN(TestZWebView)
#include "tst_zwebview.moc"
