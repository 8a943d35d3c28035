/*
 * Runs the JSON reader and writer over tables of values and texts and checks both the result and
 * the success flag they report. The write and read tables each feed one test function per row,
 * while the round trip sends a writer's output back through the reader. The nesting tests build
 * deep input with two helpers, one making text and one making the matching variant, and find the
 * same depth bound on both sides. Tests set the flag to the opposite of the expected outcome
 * before many of the calls, so a call that leaves it untouched is caught.
 */
#include "zjsonparser.h"

#include <QDate>
#include <QPoint>
#include <QUrl>
#include <QtTest>

Q_DECLARE_METATYPE(QVariant)

class TestZJsonParser : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test fills the table from the slot whose name ends in _data and then runs the slot
    // without that ending once per row, so the two names of a pair have to change together.
    void write_data();
    void write();
    void writeFailures();
    void read_data();
    void read();
    void nullAndEmptyText();
    void roundTrip();
    void nesting_data();
    void nesting();
    void writerNesting();
    void manyNestedSideBySide_data();
    void manyNestedSideBySide();
};

void TestZJsonParser::write_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("expected");

    QVariantMap one;
    one[QStringLiteral("a")] = 1;
    QVariantMap nested;
    // Key b goes in before a, yet the expected text has a first: QVariantMap keeps its keys
    // sorted, so output does not depend on insertion order.
    nested[QStringLiteral("b")] = QVariantList{true, QVariant(), 0.5};
    nested[QStringLiteral("a")] = QStringLiteral("x");

    QTest::newRow("map of one int") << QVariant(one) << QByteArray("{ \"a\" : 1 }");
    QTest::newRow("nested, keys ordered") << QVariant(nested)
                                          << QByteArray("{ \"a\" : \"x\", \"b\" : [ true, null, 0.5 ] }");
    // The padding spaces after the opening and before the closing bracket are written even with
    // nothing between them, which is why an empty list or map has two spaces inside.
    QTest::newRow("empty list") << QVariant(QVariantList()) << QByteArray("[  ]");
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray("{  }");
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                 << QByteArray("[ \"a\", \"b\" ]");
    // A whole double keeps a ".0", since a bare 2 would be read back as an integer and change its
    // type.
    QTest::newRow("double 2") << QVariant(2.0) << QByteArray("2.0");
    QTest::newRow("double 0.5") << QVariant(0.5) << QByteArray("0.5");
    // Doubles are written with up to 20 significant digits, so 0.1 shows its binary rounding
    // error, whereas 0.5 is exact and stays short.
    QTest::newRow("double 0.1") << QVariant(0.1) << QByteArray("0.10000000000000000555");
    QTest::newRow("double 1e20") << QVariant(1e20) << QByteArray("1e+20");
    QTest::newRow("true") << QVariant(true) << QByteArray("true");
    QTest::newRow("false") << QVariant(false) << QByteArray("false");
    QTest::newRow("null") << QVariant() << QByteArray("null");
    QTest::newRow("negative int") << QVariant(-7) << QByteArray("-7");
    QTest::newRow("qulonglong max") << QVariant(Q_UINT64_C(18446744073709551615))
                                    << QByteArray("18446744073709551615");
    QTest::newRow("qlonglong") << QVariant(Q_INT64_C(-9000000000)) << QByteArray("-9000000000");
    // Quote, backslash, newline, tab and carriage return are escaped on writing; the slash is left
    // as it is, although the reader also accepts it escaped.
    QTest::newRow("escapes") << QVariant(QStringLiteral("q\"b\\n\nt\tr\rs/"))
                             << QByteArray("\"q\\\"b\\\\n\\nt\\tr\\rs/\"");
    QTest::newRow("non-ascii unescaped") << QVariant(QStringLiteral("笔记 é"))
                                         << QStringLiteral("\"笔记 é\"").toUtf8();
    QTest::newRow("byte array") << QVariant(QByteArray("raw")) << QByteArray("\"raw\"");
    // A type with no JSON form of its own can still be written when it has a text form; QPoint in
    // writeFailures() is a case that cannot.
    QTest::newRow("date as text") << QVariant(QDate(2026, 12, 14)) << QByteArray("\"2026-12-14\"");
    QTest::newRow("url as text") << QVariant(QUrl(QStringLiteral("note://h/a")))
                                 << QByteArray("\"note://h/a\"");
}

void TestZJsonParser::write()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, expected);
    bool ok = false;
    // The comparison has to come before the check of ok, because this call is what sets it.
    QCOMPARE(ZJsonParser::serialize(value, ok), expected);
    QVERIFY(ok);
}

void TestZJsonParser::writeFailures()
{
    bool ok = true;
    // The first item can be written and only the second cannot. The result is still null rather
    // than a partial list, so one bad value deep inside discards the whole output.
    const QByteArray list = ZJsonParser::serialize(QVariantList{1, QVariant(QPoint(1, 2))}, ok);
    QVERIFY(!ok);
    QVERIFY(list.isNull());

    QVariantMap map;
    map[QStringLiteral("p")] = QPoint(3, 4);
    ok = true;
    QVERIFY(ZJsonParser::serialize(map, ok).isNull());
    QVERIFY(!ok);
    // Called without a flag, the null byte array is the only sign of failure.
    QVERIFY(ZJsonParser::serialize(QVariant(QPoint())).isNull());
}

void TestZJsonParser::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariant>("expected");

    // Wraps a value in a map under the key a, the shape shared by many of the rows below.
    auto map1 = [](const QVariant& v) {
        QVariantMap m;
        m[QStringLiteral("a")] = v;
        return QVariant(m);
    };
    // The number's form picks its type: plain digits give qulonglong, a leading minus gives
    // qlonglong, and a fraction or exponent gives double.
    QTest::newRow("unsigned") << "{\"a\":1}" << true << map1(QVariant(qulonglong(1)));
    QTest::newRow("signed") << "{\"a\":-1}" << true << map1(QVariant(qlonglong(-1)));
    QTest::newRow("double") << "{\"a\":1.5}" << true << map1(QVariant(1.5));
    QTest::newRow("exponent is double") << "[1e5, 2E-3]" << true << QVariant(QVariantList{1e5, 2e-3});
    // Commas between items are optional to the reader. They may be absent, trailing or repeated,
    // and a repeated one adds no empty item: [1,,2] has two items, not three.
    QTest::newRow("no commas") << "[1 2]" << true
                               << QVariant(QVariantList{qulonglong(1), qulonglong(2)});
    QTest::newRow("trailing comma") << "[1,2,]" << true
                                    << QVariant(QVariantList{qulonglong(1), qulonglong(2)});
    QTest::newRow("repeated comma") << "[1,,2]" << true
                                    << QVariant(QVariantList{qulonglong(1), qulonglong(2)});
    // Reading stops after the first complete value, so what follows it does not fail the parse.
    QTest::newRow("trailing text") << "{\"a\":true} garbage" << true << map1(QVariant(true));
    QTest::newRow("repeated key keeps last") << "{\"a\":1,\"a\":false}" << true << map1(QVariant(false));
    QTest::newRow("whitespace") << " \t\r\n[ null ]" << true << QVariant(QVariantList{QVariant()});
    QTest::newRow("unicode escape") << "\"\\u0041\\u7b14\"" << true << QVariant(QStringLiteral("A笔"));
    // An unknown escape loses both the backslash and the letter after it, and the parse still
    // succeeds.
    QTest::newRow("unknown escape dropped") << "\"a\\qb\"" << true << QVariant(QStringLiteral("ab"));
    QTest::newRow("simple escapes") << "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"" << true
                                    << QVariant(QStringLiteral("\"\\/\b\f\n\r\t"));
    QTest::newRow("raw non-ascii") << "[\"笔记\"]" << true << QVariant(QVariantList{QStringLiteral("笔记")});
    // A failure inside an object yields an empty map and one inside an array an empty list,
    // without the members read so far: the 1 in the unterminated object below is gone. Failed
    // strings, numbers and words yield an invalid variant.
    QTest::newRow("missing colon") << "{\"a\" 1}" << false << QVariant(QVariantMap());
    QTest::newRow("unterminated object") << "{\"a\":1" << false << QVariant(QVariantMap());
    QTest::newRow("unterminated array") << "[1, 2" << false << QVariant(QVariantList());
    QTest::newRow("unterminated string") << "\"abc" << false << QVariant();
    QTest::newRow("short unicode escape") << "\"\\u00\"" << false << QVariant();
    QTest::newRow("bad token") << "@" << false << QVariant();
    QTest::newRow("bad word") << "nul" << false << QVariant();
    QTest::newRow("bad value in list") << "[1, ?]" << false << QVariant(QVariantList());
    // A valid null and a failed scalar both come back as an invalid variant, so only the flag
    // tells them apart.
    QTest::newRow("null value keeps success") << "null" << true << QVariant();
    // Numbers that do not fit: an integer beyond 64 bits is a double; one
    // no double holds fails the parse.
    QTest::newRow("largest unsigned") << "18446744073709551615" << true
                                      << QVariant(Q_UINT64_C(18446744073709551615));
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal
    // before the minus is applied.
    QTest::newRow("smallest signed") << "-9223372036854775808" << true
                                     << QVariant(Q_INT64_C(-9223372036854775807) - 1);
    QTest::newRow("unsigned beyond 64 bits") << "99999999999999999999999" << true
                                             << QVariant(99999999999999999999999.0);
    // This is 2 to the power 64, one more than the largest unsigned value, and a double holds it
    // exactly.
    QTest::newRow("one past unsigned") << "18446744073709551616" << true << QVariant(18446744073709551616.0);
    QTest::newRow("signed beyond 64 bits") << "-9223372036854775809" << true
                                           << QVariant(-9223372036854775809.0);
    QTest::newRow("largest double") << "1.7976931348623157e308" << true << QVariant(1.7976931348623157e308);
    QTest::newRow("exponent beyond double") << "1e400" << false << QVariant();
    QTest::newRow("negative beyond double") << "-1e400" << false << QVariant();
    // Four hundred nines lie far above the largest double, about 1.8e308, so falling back from
    // integer to double does not help here.
    QTest::newRow("integer beyond double") << QString(400, QLatin1Char('9')) << false << QVariant();
    QTest::newRow("in a list") << "[1, 1e400]" << false << QVariant(QVariantList());
    QTest::newRow("in a map") << "{\"a\": 1e400}" << false << QVariant(QVariantMap());
    QTest::newRow("no digits") << "-" << false << QVariant();
    // Text after a complete value is accepted, but a sign directly behind a digit spoils the
    // number instead of ending it.
    QTest::newRow("two signs") << "1-2" << false << QVariant();
}

void TestZJsonParser::read()
{
    QFETCH(QString, text);
    QFETCH(bool, success);
    QFETCH(QVariant, expected);
    // Starts as the opposite of the expected outcome, so the check below passes only if parse()
    // sets it.
    bool ok = !success;
    const QVariant v = ZJsonParser::parse(text, ok);
    QCOMPARE(ok, success);
    // Comparing variants converts between numeric types, so an unsigned 1 would equal a double
    // 1.0. The type is compared first to catch a number read as the wrong kind.
    QCOMPARE(v.userType(), expected.userType());
    QCOMPARE(v, expected);
}

void TestZJsonParser::nullAndEmptyText()
{
    // Null and empty text both give an invalid variant, but null text counts as success and empty
    // text as failure. Callers that need the difference must look at the flag.
    bool ok = false;
    QVERIFY(!ZJsonParser::parse(QString(), ok).isValid());
    QVERIFY(ok);
    ok = true;
    QVERIFY(!ZJsonParser::parse(QStringLiteral(""), ok).isValid());
    QVERIFY(!ok);
}

void TestZJsonParser::roundTrip()
{
    QVariantMap inner;
    inner[QStringLiteral("title")] = QStringLiteral("Quote \" back\\slash\nnew line 笔记 ✓");
    // The integers are given the types the reader produces, qulonglong for positive and qlonglong
    // for negative, so the final comparison is like with like.
    inner[QStringLiteral("count")] = qulonglong(3);
    inner[QStringLiteral("neg")] = qlonglong(-12);
    inner[QStringLiteral("ratio")] = 0.25;
    inner[QStringLiteral("flags")] = QVariantList{true, false, QVariant()};
    QVariantMap outer;
    outer[QStringLiteral("znote_fontstyle")] = inner;
    outer[QStringLiteral("empty")] = QVariantMap();

    bool ok = false;
    const QByteArray bytes = ZJsonParser::serialize(outer, ok);
    QVERIFY(ok);
    // The writer returns UTF-8 bytes with non-ASCII characters unescaped, so they must be decoded
    // as UTF-8 before parsing.
    const QVariant back = ZJsonParser::parse(QString::fromUtf8(bytes), ok);
    QVERIFY(ok);
    QCOMPARE(back, QVariant(outer));
}

namespace {

// depth arrays or objects, one inside the other, around a 1.
QString nestedText(int depth, bool objects)
{
    // With depth 2 this gives [[1]] for arrays and {"k":{"k":1}} for objects; the closing loop
    // must run as often as the opening one.
    QString text;
    for (int i = 0; i < depth; ++i)
        text += objects ? QStringLiteral("{\"k\":") : QStringLiteral("[");
    text += QLatin1Char('1');
    for (int i = 0; i < depth; ++i)
        text += objects ? QLatin1Char('}') : QLatin1Char(']');
    return text;
}

// Builds the variant counterpart of nestedText() for arrays, from the inside out: each turn wraps
// the value so far in a one-item list, so depth 2 gives [[1]].
QVariant nestedValue(int depth)
{
    QVariant value = 1;
    for (int i = 0; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

} // namespace

void TestZJsonParser::nesting_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("success");

    // The bound is 512 levels for arrays and objects alike. The rows at 512 and 513 pin it from
    // both sides, so changing it means changing these rows and writerNesting() too.
    QTest::newRow("arrays at the limit") << 512 << false << true;
    QTest::newRow("arrays one deeper") << 513 << false << false;
    QTest::newRow("objects at the limit") << 512 << true << true;
    QTest::newRow("objects one deeper") << 513 << true << false;
    // Deep enough to overflow the stack of a reader that recurses freely.
    QTest::newRow("arrays 60000") << 60000 << false << false;
    QTest::newRow("objects 40000") << 40000 << true << false;
}

void TestZJsonParser::nesting()
{
    QFETCH(int, depth);
    QFETCH(bool, objects);
    QFETCH(bool, success);
    bool ok = !success;
    const QVariant value = ZJsonParser::parse(nestedText(depth, objects), ok);
    QCOMPARE(ok, success);
    // Walks down one level per turn and expects the 1 at the bottom. A missing level gives an
    // invalid variant, whose integer value is 0, so lost nesting fails the comparison.
    if (success) {
        QVariant inner = value;
        for (int i = 0; i < depth; ++i)
            inner = objects ? inner.toMap().value(QStringLiteral("k")) : inner.toList().value(0);
        QCOMPARE(inner.toInt(), 1);
    }
}

void TestZJsonParser::writerNesting()
{
    // The writer has the same bound as the reader, so a value it accepts at 512 levels can be read
    // again. Beyond that it returns null and reports failure, both one level over and far over.
    bool ok = false;
    const QByteArray atLimit = ZJsonParser::serialize(nestedValue(512), ok);
    QVERIFY(ok);
    ZJsonParser::parse(QString::fromUtf8(atLimit), ok);
    QVERIFY(ok);

    ok = true;
    QVERIFY(ZJsonParser::serialize(nestedValue(513), ok).isNull());
    QVERIFY(!ok);
    ok = true;
    QVERIFY(ZJsonParser::serialize(nestedValue(10000), ok).isNull());
    QVERIFY(!ok);
}

void TestZJsonParser::manyNestedSideBySide_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("depth");
    // Far more objects and arrays in all than the nesting bound, each
    // closed before the next opens: a large saved transaction or profile.
    QTest::newRow("1000 small objects in a list") << 1000 << 1;
    QTest::newRow("600 pairs of nested lists") << 600 << 2;
    // Two runs close to the bound, one after the other.
    QTest::newRow("two runs 500 deep") << 2 << 500;
}

// The depth counted comes back down as each object or array ends: only
// nesting is bounded, not how many there are.
void TestZJsonParser::manyNestedSideBySide()
{
    QFETCH(int, count);
    QFETCH(int, depth);
    QString text = QStringLiteral("{\"items\":[");
    QVariantList items;
    for (int i = 0; i < count; ++i) {
        // The first placeholder takes the separating comma, empty for item 0, and the second the
        // index. With depth 1, item 1 becomes ,{"n":1,"v":[1]} once the next two lines are added.
        text += QStringLiteral("%1{\"n\":%2,\"v\":").arg(i ? QStringLiteral(",") : QString()).arg(i);
        text += nestedText(depth, false);
        text += QLatin1Char('}');
        // Keeps a variant copy of the same item for the writer half of the test, with the index as
        // the unsigned type the reader returns.
        items << QVariantMap{{QStringLiteral("n"), qulonglong(i)}, {QStringLiteral("v"), nestedValue(depth)}};
    }
    // A further nested member after the long list shows that reading carries on normally once the
    // runs have closed.
    text += QStringLiteral("],\"last\":{\"k\":[true]}}");
    bool ok = false;
    const QVariantMap value = ZJsonParser::parse(text, ok).toMap();
    QVERIFY(ok);
    QCOMPARE(value.value(QStringLiteral("items")).toList().size(), count);
    QCOMPARE(value.value(QStringLiteral("last")), QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{true}}}));

    // The writer counts the same way, and what it writes reads back.
    const QVariantMap document{{QStringLiteral("items"), items}};
    ok = false;
    const QByteArray written = ZJsonParser::serialize(document, ok);
    QVERIFY(ok);
    ok = false;
    const QVariantMap back = ZJsonParser::parse(QString::fromUtf8(written), ok).toMap();
    QVERIFY(ok);
    const QVariantList backItems = back.value(QStringLiteral("items")).toList();
    QCOMPARE(backItems.size(), count);
    // The last index proves that the items came back complete and in order, beyond the count
    // alone.
    QCOMPARE(backItems.last().toMap().value(QStringLiteral("n")).toULongLong(), qulonglong(count - 1));
    QVariant inner = backItems.last().toMap().value(QStringLiteral("v"));
    for (int i = 0; i < depth; ++i)
        inner = inner.toList().value(0);
    QCOMPARE(inner.toInt(), 1);
}

// Runs the tests with a core application only, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestZJsonParser)
#include "tst_zjsonparser.moc"
