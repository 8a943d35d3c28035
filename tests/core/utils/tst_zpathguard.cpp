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
};

void TestZPathGuard::isEntryName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "index.htm" << true;
    QTest::newRow("in a folder") << "pics/a.png" << true;
    QTest::newRow("dots in a name") << "a..b/c" << true;
    QTest::newRow("parent inside") << "a/../b" << false;
    QTest::newRow("parent alone") << ".." << false;
    QTest::newRow("parent first") << "../x" << false;
    QTest::newRow("parent last") << "a/.." << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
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
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("119 characters and an emoji") << QString(119, QLatin1Char('a')) + emoji
                                                 << QString(119, QLatin1Char('a')) + emoji;
    QTest::newRow("an emoji across the limit") << QString(238, QLatin1Char('a')) + emoji << QString(238, QLatin1Char('a'));
    QTest::newRow("an emoji just fitting") << QString(236, QLatin1Char('a')) + emoji
                                           << QString(236, QLatin1Char('a')) + emoji;
    QTest::newRow("an emoji across the limit, more after") << QString(239, QLatin1Char('b')) + emoji + QLatin1Char('c')
                                                           << QString(239, QLatin1Char('b'));
}

void TestZPathGuard::fileNameEndsOnWholeCharacter()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString result = ZPathGuard::fileName(name, QStringLiteral("fallback"));
    QCOMPARE(result, expected);
    QVERIFY(!result.at(result.size() - 1).isHighSurrogate());
    QCOMPARE(QString::fromUtf8(result.toUtf8()), result);
}

QTEST_GUILESS_MAIN(TestZPathGuard)
#include "tst_zpathguard.moc"
