// Names from outside that end up naming files: archive entry names and
// file names made from titles.
#include "zpathguard.h"

#include <QtTest>

class TestZPathGuard : public QObject
{
    Q_OBJECT
private slots:
    void isEntryName_data();
    void isEntryName();
    void fileNameEndsOnWholeCharacter_data();
    void fileNameEndsOnWholeCharacter();
    void numberedNameWithinLimit_data();
    void numberedNameWithinLimit();
};

void TestZPathGuard::isEntryName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "index.htm" << true;
    QTest::newRow("in a folder") << "pics/a.png" << true;
    // Only a whole component of two dots is refused; dots within a longer name are fine. The next
    // four rows place the parent component in the middle, alone, first and last.
    QTest::newRow("dots in a name") << "a..b/c" << true;
    QTest::newRow("parent inside") << "a/../b" << false;
    QTest::newRow("parent alone") << ".." << false;
    QTest::newRow("parent first") << "../x" << false;
    QTest::newRow("parent last") << "a/.." << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // Backslashes and drive letters are refused on every platform, although only Windows gives
    // them a meaning in paths.
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("drive") << "c:/x" << false;
    QTest::newRow("empty") << "" << false;
}

void TestZPathGuard::isEntryName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(ZPathGuard::isEntryName(name), safe);
}

// The name is cut to 240 UTF-8 bytes, never inside a character.
void TestZPathGuard::fileNameEndsOnWholeCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // One character of 4 bytes in UTF-8 and two units in a QString, so a careless cut can split it
    // in either form.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("119 characters and an emoji") << QString(119, QLatin1Char('a')) + emoji
                                                 << QString(119, QLatin1Char('a')) + emoji;
    // 238 + 4 = 242 bytes, and byte 240 falls inside the emoji, so the whole character goes and
    // 238 bytes remain.
    QTest::newRow("an emoji across the limit") << QString(238, QLatin1Char('a')) + emoji << QString(238, QLatin1Char('a'));
    // 236 + 4 = 240 bytes, exactly the limit, so nothing is cut.
    QTest::newRow("an emoji just fitting") << QString(236, QLatin1Char('a')) + emoji
                                           << QString(236, QLatin1Char('a')) + emoji;
    // The c would fit as byte 240 once the emoji is dropped, but the name ends at the cut and
    // later characters do not move up.
    QTest::newRow("an emoji across the limit, more after") << QString(239, QLatin1Char('b')) + emoji + QLatin1Char('c')
                                                           << QString(239, QLatin1Char('b'));
}

void TestZPathGuard::fileNameEndsOnWholeCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString result = ZPathGuard::fileName(name, QStringLiteral("fallback"));
    QCOMPARE(result, expected);
    // A high surrogate at the end would be half a character.
    QVERIFY(!result.at(result.size() - 1).isHighSurrogate());
    // Half a character does not survive the trip through UTF-8, so this comparison catches a split
    // anywhere in the name.
    QCOMPARE(QString::fromUtf8(result.toUtf8()), result);
}

// "<stem>_<n><suffix>" within the 255 bytes a file system allows a name:
// the stem is cut at a whole character, the suffix kept unless it is
// itself too long.
void TestZPathGuard::numberedNameWithinLimit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // A letter of two bytes in UTF-8.
    const QString a4 = QString(QChar(0xe4));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("short") << "report.txt" << 1 << "report_1.txt";
    QTest::newRow("no suffix") << "notes" << 2 << "notes_2";
    // 250 + 4 bytes plus the 2 of _1 make 256, one too many, so the stem gives up one letter: 249
    // + 2 + 4 = 255.
    QTest::newRow("254 bytes") << QString(250, QLatin1Char('a')) + ".txt" << 1 << QString(249, QLatin1Char('a')) + "_1.txt";
    // Again one byte over, but a whole two-byte letter has to go: 248 + 2 + 4 = 254, leaving one
    // byte unused.
    QTest::newRow("254 bytes of two-byte letters") << a4.repeated(125) + ".txt" << 1 << a4.repeated(124) + "_1.txt";
    // The stem is 62 * 4 + 2 = 250 bytes. Dropping the b is enough, so the emoji stay whole: 248 +
    // 1 + 2 + 4 = 255.
    QTest::newRow("an emoji across the limit") << emoji.repeated(62) + "ab.txt" << 1 << emoji.repeated(62) + "a_1.txt";
    // The number's length counts too: _12 takes 3 bytes and leaves 252 for the stem.
    QTest::newRow("a two-digit number") << QString(255, QLatin1Char('x')) << 12 << QString(252, QLatin1Char('x')) + "_12";
    // The suffix alone has 253 bytes, and with _1 it would leave none for the stem. The name is
    // then cut as a whole to 253 bytes and the number goes last.
    QTest::newRow("a suffix too long to keep") << "a." + QString(252, QLatin1Char('b')) << 1
                                               << "a." + QString(251, QLatin1Char('b')) + "_1";
}

void TestZPathGuard::numberedNameWithinLimit()
{
    QFETCH(QString, name);
    QFETCH(int, n);
    QFETCH(QString, expected);
    const QString result = ZPathGuard::numberedName(name, n);
    QCOMPARE(result, expected);
    // Measured in UTF-8 bytes, as the limit is; the QString size would be smaller for non-ASCII
    // names.
    QVERIFY(result.toUtf8().size() <= 255);
    QCOMPARE(QString::fromUtf8(result.toUtf8()), result);
}

QTEST_GUILESS_MAIN(TestZPathGuard)
#include "tst_zpathguard.moc"
