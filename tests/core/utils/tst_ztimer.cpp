/*
 * Checks that ZTimer::singleShotP calls a slot by its name, with one QVariant, only after control
 * is back in the event loop. Receiver counts the calls it gets, per object and over all objects,
 * and each test starts its shots and then lets the event loop run so that they can arrive.
 */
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
    // Calls on every receiver, also those deleted since.
    static int allCalls;

public slots:
    int onDeferred(QVariant value)
    {
        ++calls;
        ++allCalls;
        last = value;
        return 0;
    }
    void voidSlot(QVariant) { voidCalled = true; }
};

int Receiver::allCalls = 0;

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
    // No event loop has run since the shot was started, so a direct call would show here.
    QCOMPARE(r.calls, 0);
    QTRY_COMPARE(r.calls, 1);
    QCOMPARE(r.last.isValid(), argument.isValid());
    QCOMPARE(r.last, argument);
    // Waits on, since a repeating timer would call a second time.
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
    Receiver witness;
    // The static count still holds calls from earlier tests, so only its growth is checked: one,
    // from witness.
    const int before = Receiver::allCalls;
    ZTimer::singleShotP(5, r, "onDeferred", QVariant(1));
    ZTimer::singleShotP(5, &witness, "onDeferred", QVariant(2));
    delete r;
    // The call queued for the deleted receiver is dropped; the other runs.
    QTRY_COMPARE(witness.calls, 1);
    QTest::qWait(40);
    QCOMPARE(Receiver::allCalls, before + 1);
}

QTEST_GUILESS_MAIN(TestZTimer)
#include "tst_ztimer.moc"
