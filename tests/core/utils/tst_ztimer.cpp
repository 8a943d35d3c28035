#include "ztimer.h"

#include <QPointer>
#include <QtTest>

class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    QVariant last;
    bool voidCalled = false;

public slots:
    int onDeferred(QVariant value)
    {
        ++calls;
        last = value;
        return 0;
    }
    void voidSlot(QVariant) { voidCalled = true; }
};

class TestZTimer : public QObject
{
    Q_OBJECT
private slots:
    void calledOnLaterTurn_data();
    void calledOnLaterTurn();
    void slotWithoutIntResultNotCalled();
    void destroyedReceiverIsSkipped();
};

void TestZTimer::calledOnLaterTurn_data()
{
    QTest::addColumn<QVariant>("argument");
    QTest::newRow("text") << QVariant(QStringLiteral("store-key"));
    QTest::newRow("invalid") << QVariant();
    QVariantMap m;
    m[QStringLiteral("k")] = 5;
    QTest::newRow("map") << QVariant(m);
}

void TestZTimer::calledOnLaterTurn()
{
    QFETCH(QVariant, argument);
    Receiver r;
    ZTimer::singleShotP(1, &r, "onDeferred", argument);
    QCOMPARE(r.calls, 0);
    QTRY_COMPARE(r.calls, 1);
    QCOMPARE(r.last.isValid(), argument.isValid());
    QCOMPARE(r.last, argument);
    QTest::qWait(20);
    QCOMPARE(r.calls, 1);
}

void TestZTimer::slotWithoutIntResultNotCalled()
{
    Receiver r;
    ZTimer::singleShotP(1, &r, "voidSlot", QVariant(1));
    QTest::qWait(30);
    QVERIFY(!r.voidCalled);
}

void TestZTimer::destroyedReceiverIsSkipped()
{
    Receiver* r = new Receiver;
    ZTimer::singleShotP(5, r, "onDeferred", QVariant(1));
    delete r;
    // Nothing to observe but the absence of a crash once the timer fires.
    QTest::qWait(40);
}

QTEST_GUILESS_MAIN(TestZTimer)
#include "tst_ztimer.moc"
