/*
 * Checks how ZJournalTextParser reads column names and literal values out of two kinds of text, a
 * names-and-values list and a list of assignments. Each _data method fills a table, and the test
 * named after it runs once per row, parses that row's text and compares the outcome. Values are
 * compared as strings that carry their type, so a number read as text fails even when its digits
 * are right. The last test looks up columns by name in a parsed result.
 */
#include "zjournaltextparser.h"

#include <QtTest>

// Journal texts as the triggers write them, and texts from a patch that do
// not read that way (each fails whole).
class TestZJournalTextParser : public QObject
{
    Q_OBJECT
private slots:
    void valuesForm_data();
    void valuesForm();
    void assignmentForm_data();
    void assignmentForm();
    void indexOfIgnoresCase();
};

namespace {

using Values = ZJournalTextParser::Values;

// Each value with its type: "null", text "t:", blob "b:" (hex), integer
// "i:", real "r:".
QStringList described(const Values& values)
{
    QStringList out;
    for (const QVariant& value : values.values) {
        // A QVariant holding a null QString or QByteArray also answers isNull(), so these two
        // types are let past. An empty text or blob then prints as "t:" or "b:" whichever way it
        // is held, and stays distinct from NULL.
        if (value.isNull() && value.type() != QVariant::String && value.type() != QVariant::ByteArray)
            out << QStringLiteral("null");
        else if (value.type() == QVariant::String)
            out << QStringLiteral("t:") + value.toString();
        else if (value.type() == QVariant::ByteArray)
            out << QStringLiteral("b:") + QString::fromLatin1(value.toByteArray().toHex());
        else if (value.type() == QVariant::LongLong)
            out << QStringLiteral("i:") + QString::number(value.toLongLong());
        else
            out << QStringLiteral("r:") + QString::number(value.toDouble());
    }
    return out;
}

// QtTest needs the columns before the first newRow, so both _data methods call this first. The
// order here is the order of the << values in a row, and the names must match the QFETCH calls.
void addColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");
}

} // namespace

void TestZJournalTextParser::valuesForm_data()
{
    addColumns();
    // A whole number such as 12 must come back as LongLong, while -1.5e3 must come back as a real,
    // printed as -1500.
    QTest::newRow("every literal")
        << "(a,[b],c,d,e) values ('x',NULL,12,-1.5e3,X'00ff')" << true
        << QStringList{"a", "b", "c", "d", "e"}
        << QStringList{"t:x", "null", "i:12", "r:-1500", "b:00ff"};
    // A doubled quote inside a text stands for one quote, and '' alone is an empty text, not NULL.
    QTest::newRow("led by blanks, spaced") << "  ( a , b )  VALUES  ( 'it''s' , '' )  " << true
                                           << QStringList{"a", "b"} << QStringList{"t:it's", "t:"};
    QTest::newRow("empty blob") << "(a) values (X'')" << true << QStringList{"a"} << QStringList{"b:"};
    QTest::newRow("more names than values") << "(a,b) values (1)" << false << QStringList() << QStringList();
    QTest::newRow("trailing statement") << "(a) values (1); drop table note" << false << QStringList()
                                        << QStringList();
    QTest::newRow("unclosed text") << "(a) values ('x)" << false << QStringList() << QStringList();
    // Three hex digits do not fill whole bytes.
    QTest::newRow("odd blob") << "(a) values (X'0f0')" << false << QStringList() << QStringList();
    QTest::newRow("name led by a digit") << "(1a) values (1)" << false << QStringList() << QStringList();
    QTest::newRow("unclosed bracket") << "([a) values (1)" << false << QStringList() << QStringList();
    QTest::newRow("expression") << "(a) values (1+1)" << false << QStringList() << QStringList();
    QTest::newRow("word after values") << "(a) valuesx (1)" << false << QStringList() << QStringList();
}

void TestZJournalTextParser::valuesForm()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    Values parsed;
    QCOMPARE(ZJournalTextParser(text).parseValuesForm(parsed), read);
    // After a rejected text the content of parsed is not compared, so the rows with false carry
    // empty lists just to fill the columns.
    if (read) {
        QCOMPARE(parsed.columns, columns);
        QCOMPARE(described(parsed), values);
    }
}

void TestZJournalTextParser::assignmentForm_data()
{
    addColumns();
    // The blob is written AB but expected as ab, because toHex() gives lower-case digits.
    QTest::newRow("every literal") << "a='x',b=NULL,c=1.5,d=7,e=x'AB'" << true
                                   << QStringList{"a", "b", "c", "d", "e"}
                                   << QStringList{"t:x", "null", "r:1.5", "i:7", "b:ab"};
    // The comma inside the quotes belongs to the value and must not start a new assignment.
    QTest::newRow("spaced, bracketed") << "[a] = 'a,b' , b = null" << true << QStringList{"a", "b"}
                                       << QStringList{"t:a,b", "null"};
    QTest::newRow("missing value") << "a=" << false << QStringList() << QStringList();
    QTest::newRow("trailing comma") << "a=1," << false << QStringList() << QStringList();
    QTest::newRow("number run into a name") << "a=1b" << false << QStringList() << QStringList();
    QTest::newRow("two dots") << "a=1.2.3" << false << QStringList() << QStringList();
    QTest::newRow("function call") << "a=upper('x')" << false << QStringList() << QStringList();
}

void TestZJournalTextParser::assignmentForm()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    Values parsed;
    QCOMPARE(ZJournalTextParser(text).parseAssignmentForm(parsed), read);
    if (read) {
        QCOMPARE(parsed.columns, columns);
        QCOMPARE(described(parsed), values);
    }
}

void TestZJournalTextParser::indexOfIgnoresCase()
{
    Values parsed;
    QVERIFY(ZJournalTextParser(QStringLiteral("startUid=1,endUid=2")).parseAssignmentForm(parsed));
    // Positions count from 0 in the order of the text. The name has to match as a whole: "uid"
    // ends both column names and still gives -1.
    QCOMPARE(parsed.indexOf(QStringLiteral("STARTUID")), 0);
    QCOMPARE(parsed.indexOf(QStringLiteral("enduid")), 1);
    QCOMPARE(parsed.indexOf(QStringLiteral("uid")), -1);
}

// Runs on QCoreApplication, with no GUI. The moc file is included because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZJournalTextParser)
#include "tst_zjournaltextparser.moc"
