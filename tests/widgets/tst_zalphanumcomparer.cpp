/*
 * Checks the text order in which runs of digits count as numbers, through a static less-than
 * function whose third argument turns the order round. A table of pairs fixes the answer in both
 * directions. A cross product of awkward texts then checks the rules std::sort relies on, and two
 * real sorts show the resulting lists.
 */
#include "zalphanumcomparer.h"

#include <QtTest>

class TestZAlphanumComparer : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void symmetry();
    void sortsAList();
};

void TestZAlphanumComparer::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("before");  // sort(a, b, false)
    QTest::addColumn<bool>("after");   // sort(a, b, true)

    // Character by character "a10" would come first, as 1 is less than 2; as numbers 2 is less
    // than 10.
    QTest::newRow("a2 a10") << "a2" << "a10" << true << false;
    QTest::newRow("a10 a9") << "a10" << "a9" << false << true;
    QTest::newRow("note 2 note 10") << "note 2" << "note 10" << true << false;
    QTest::newRow("prefix") << "a" << "a1" << true << false;
    QTest::newRow("longer") << "a1" << "a" << false << true;
    QTest::newRow("empty first") << "" << "x" << true << false;
    QTest::newRow("empty empty") << "" << "" << false << false;
    QTest::newRow("equal") << "abc 12" << "abc 12" << false << false;
    // Both runs have the value 1. With nothing else to tell the texts apart, the one without the
    // leading zero goes first.
    QTest::newRow("1 before 01") << "1" << "01" << true << false;
    // The tie between 01 and 1 is put off until the rest has been compared: b against c decides.
    // Settled at once by the leading zero, the answer would be the opposite.
    QTest::newRow("run tie then digit") << "a01b" << "a1c" << true << false;
    // Not the order of the character codes, where "!" comes before "1".
    QTest::newRow("digit before punctuation") << "!" << "1" << false << true;
    QTest::newRow("upper before lower") << "x" << "X" << false << true;
    QTest::newRow("B before a") << "B" << "a" << true << false;
    // Needs exact integers: as doubles both numbers would round to 123456789012345680 and tie.
    QTest::newRow("18 digits") << "n123456789012345678" << "n123456789012345679" << true << false;
    QTest::newRow("18 digits by value") << "99999999999999999" << "100000000000000000" << true << false;
    QTest::newRow("several runs") << "v1.2.10" << "v1.2.9" << false << true;
    // The digits are 2 against 10 in another script, so digit values have to come from Unicode and
    // not from the range 0 to 9 of ASCII.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("a\u0662") << QString::fromUtf8("a\u0661\u0660")
                                         << true << false;
}

void TestZAlphanumComparer::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, before);
    QFETCH(bool, after);
    QCOMPARE(ZAlphanumComparer::sort(a, b, false), before);
    QCOMPARE(ZAlphanumComparer::sort(a, b, true), after);
}

// The reverse answer is always the forward answer with the texts swapped,
// and no pair sorts both ways.
void TestZAlphanumComparer::symmetry()
{
    // The long run of nines is beyond the range of a 64 bit integer, so the rules are also tried
    // on a number that cannot be converted.
    const QStringList list = {"", "a", "A", "a1", "a01", "a1b", "a01b", "a1c", "a2", "a10", "a9z",
                              "10", "9", "!", "1", "01", "x", "X", "note 2", "note 10",
                              "b 007 c", "b 7 d", "99999999999999999999", "z"};
    for (const QString& a : list) {
        for (const QString& b : list) {
            const bool forward = ZAlphanumComparer::sort(a, b, false);
            // Swapping is not the same as negating: equal texts must answer false both ways, where
            // a negated answer would be true and break the strict order std::sort requires.
            QCOMPARE(ZAlphanumComparer::sort(a, b, true), ZAlphanumComparer::sort(b, a, false));
            QVERIFY2(!(forward && ZAlphanumComparer::sort(b, a, false)),
                     qPrintable(a + QStringLiteral(" | ") + b));
        }
        QVERIFY(!ZAlphanumComparer::sort(a, a, false));
        QVERIFY(!ZAlphanumComparer::sort(a, a, true));
    }
}

void TestZAlphanumComparer::sortsAList()
{
    QStringList titles = {"note 10", "note 2", "Note 1", "note 1", "note", "note 02b"};
    std::sort(titles.begin(), titles.end(),
              [](const QString& a, const QString& b) { return ZAlphanumComparer::sort(a, b, false); });
    // "Note 1" leads because capitals sort before small letters. "note 2" and "note 02b" tie on
    // the number 2, and then the text that ends first wins.
    QCOMPARE(titles, QStringList({"Note 1", "note", "note 1", "note 2", "note 02b", "note 10"}));
    std::sort(titles.begin(), titles.end(),
              [](const QString& a, const QString& b) { return ZAlphanumComparer::sort(a, b, true); });
    QCOMPARE(titles, QStringList({"note 10", "note 02b", "note 2", "note 1", "note", "Note 1"}));
}

// Only strings are compared, so no application object is created.
QTEST_APPLESS_MAIN(TestZAlphanumComparer)
#include "tst_zalphanumcomparer.moc"
