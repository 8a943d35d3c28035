// Scripts that do not end: the engine lets events through while one runs,
// so a stop asked from the event loop ends it, and the engine stays usable.
#include "zscriptrunner.h"

#include <QScriptEngine>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Runs for at most the given seconds: long enough that only a stop from the
// event loop ends it early, bounded so a fault fails rather than hangs.
QString busyFor(int seconds)
{
    return QStringLiteral("var end = Date.now() + %1; while (Date.now() < end) {} ranThrough = true;")
        .arg(seconds * 1000);
}

} // namespace

class TestZScriptRunner : public QObject
{
    Q_OBJECT

private slots:
    void stopEndsRunningScript_data();
    void stopEndsRunningScript();
    void stopWithNothingRunning();
};

void TestZScriptRunner::stopEndsRunningScript_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("evaluated text") << "evaluate";
    QTest::newRow("called function") << "call";
    QTest::newRow("script run from a script") << "nested";
}

void TestZScriptRunner::stopEndsRunningScript()
{
    QFETCH(QString, road);

    QScriptEngine engine;
    ZScriptRunner* runner = ZScriptRunner::instance();
    QSignalSpy started(runner, &ZScriptRunner::started);
    QSignalSpy finished(runner, &ZScriptRunner::finished);
    bool runningWhenAsked = false;
    QTimer::singleShot(100, runner, [&]() {
        runningWhenAsked = runner->isRunning();
        runner->stop();
    });

    if (road == QLatin1String("evaluate")) {
        runner->evaluate(&engine, busyFor(20));
    } else if (road == QLatin1String("call")) {
        const QScriptValue fn = engine.evaluate(QStringLiteral("(function () { ") + busyFor(20)
                                                + QStringLiteral(" })"));
        runner->call(&engine, fn, QScriptValue());
    } else {
        // The inner run is what loops; the stop ends the outer one too.
        QObject inner;
        engine.globalObject().setProperty(QStringLiteral("inner"), engine.newQObject(&inner));
        QScriptValue native = engine.newFunction([](QScriptContext*, QScriptEngine* e) -> QScriptValue {
            return ZScriptRunner::instance()->evaluate(e, busyFor(20));
        });
        engine.globalObject().setProperty(QStringLiteral("runInner"), native);
        runner->evaluate(&engine, QStringLiteral("runInner(); ") + busyFor(20));
    }

    QVERIFY(runningWhenAsked);
    QVERIFY(!engine.globalObject().property(QStringLiteral("ranThrough")).toBool());
    QVERIFY(runner->wasStopped());
    QVERIFY(!runner->isRunning());
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(!engine.hasUncaughtException());

    // The engine runs the next script as usual.
    QCOMPARE(runner->evaluate(&engine, QStringLiteral("6 * 7")).toInt32(), 42);
    QVERIFY(!runner->wasStopped());
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
}

void TestZScriptRunner::stopWithNothingRunning()
{
    QScriptEngine engine;
    ZScriptRunner* runner = ZScriptRunner::instance();
    runner->stop();
    QCOMPARE(runner->evaluate(&engine, QStringLiteral("1 + 2")).toInt32(), 3);
    QVERIFY(!runner->wasStopped());
}

QTEST_GUILESS_MAIN(TestZScriptRunner)
#include "tst_zscriptrunner.moc"
