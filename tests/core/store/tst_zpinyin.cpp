/*
 * Checks two functions that turn Chinese characters into the first letter of their pinyin. The
 * function get_pinyin takes UTF-8 bytes and gives a one-letter string for the first character, or
 * null when it has none, while getPinyin converts a whole QString and keeps what it cannot
 * convert. Single characters and the edges of the range are data rows, and a loop then covers the
 * range completely.
 */
#include "zpinyin.h"

#include <QSet>
#include <QtTest>

// Pinyin initials of the characters U+4E00..U+9FA5.
class TestZPinyin : public QObject
{
    Q_OBJECT
private slots:
    void initial_data();
    void initial();
    void wholeTable();
    void text_data();
    void text();
};

// The rows include both ends of the range and the code points directly outside them, so that a
// bound that is off by one shows up.
void TestZPinyin::initial_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("letter");   // empty: not found
    QTest::newRow("U+4E00 first") << 0x4E00u << "y";
    QTest::newRow("U+4E01") << 0x4E01u << "d";
    QTest::newRow("U+4E2D") << 0x4E2Du << "z";
    QTest::newRow("U+6587") << 0x6587u << "w";
    QTest::newRow("U+7B14") << 0x7B14u << "b";
    QTest::newRow("U+8BB0") << 0x8BB0u << "j";
    QTest::newRow("U+4E8C") << 0x4E8Cu << "e";
    QTest::newRow("U+5076") << 0x5076u << "o";
    QTest::newRow("U+9FA5 last") << 0x9FA5u << "y";
    QTest::newRow("U+9FA6 after") << 0x9FA6u << "";
    QTest::newRow("U+4DFF before") << 0x4DFFu << "";
    QTest::newRow("U+3400 other block") << 0x3400u << "";
    QTest::newRow("latin") << uint('a') << "";
}

void TestZPinyin::initial()
{
    QFETCH(uint, code);
    QFETCH(QString, letter);
    const QByteArray bytes = QString(QChar(code)).toUtf8();
    const char* result = get_pinyin(bytes.constData());
    if (letter.isEmpty()) {
        QVERIFY(!result);
    } else {
        QVERIFY(result);
        QCOMPARE(QString::fromLatin1(result), letter);
        QCOMPARE(qstrlen(result), 1u);
    }
}

void TestZPinyin::wholeTable()
{
    QVERIFY(!get_pinyin(nullptr));
    QVERIFY(!get_pinyin(""));
    // Only the first character counts.
    QCOMPARE(QString::fromLatin1(get_pinyin(QStringLiteral("\u4E2D\u6587").toUtf8().constData())),
             QStringLiteral("z"));
    // A cut-off character matches nothing.
    QVERIFY(!get_pinyin(QString(QChar(0x4E00)).toUtf8().left(2).constData()));

    QSet<QChar> letters;
    // Covers 20902 characters. On failure the code point is printed in hex.
    for (uint code = 0x4E00; code <= 0x9FA5; ++code) {
        // The UTF-8 buffer is a temporary that is gone after this statement, while the result is
        // read further down. The returned pointer must therefore not point into the input.
        const char* result = get_pinyin(QString(QChar(code)).toUtf8().constData());
        QVERIFY2(result, qPrintable(QString::number(code, 16)));
        const QChar letter = QLatin1Char(result[0]);
        QVERIFY2(letter >= QLatin1Char('a') && letter <= QLatin1Char('z') && result[1] == 0,
                 qPrintable(QString::number(code, 16)));
        letters.insert(letter);
    }
    // Mandarin has no initial i or v.
    QVERIFY(!letters.contains(QLatin1Char('i')));
    QVERIFY(!letters.contains(QLatin1Char('v')));
    // With i and v ruled out, 24 letters are possible, and at least 22 must occur. A table that
    // maps large parts of the range to a few letters would fail here.
    QVERIFY(letters.size() >= 22);
}

void TestZPinyin::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("latin only") << "Hello, World" << "Hello, World";
    QTest::newRow("chinese then latin") << QStringLiteral("\u4E2D\u6587abc") << "zwabc";
    QTest::newRow("mixed in place") << QStringLiteral("a\u7B14-\u8BB0 1") << "ab-j 1";
    // Only the middle character lies in the range, so it becomes y and its neighbours stay.
    // Characters are replaced one for one, and none is dropped.
    QTest::newRow("outside the range kept") << QStringLiteral("\u3400\u4E00\u9FA6") << QStringLiteral("\u3400y\u9FA6");
    QTest::newRow("only outside the range") << QStringLiteral("\u3400\u9FA6") << QStringLiteral("\u3400\u9FA6");
}

void TestZPinyin::text()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(getPinyin(text), expected);
}

QTEST_GUILESS_MAIN(TestZPinyin)
#include "tst_zpinyin.moc"
