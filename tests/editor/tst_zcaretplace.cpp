// Where a caret goes again in a note loaded again with other edits in it.
#include "zcaretplace.h"

#include <QTest>

// A ZCaretPlace is made from a text and an offset in it, and is then asked for the matching offset
// in another text.
class TestZCaretPlace : public QObject
{
    Q_OBJECT

private slots:
    void offsetIn_data();
    void offsetIn();
    void keptThroughVariant();
};

void TestZCaretPlace::offsetIn_data()
{
    // The caret stood where "|" is.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("now");
    // Where it goes in now, marked with "|".
    QTest::addColumn<QString>("expected");

    QTest::newRow("same text") << "Two days| by the lake" << "Two days by the lake" << "Two days| by the lake";
    QTest::newRow("a line added before it")
        << "Two days by the lake\nThe ridge| walk" << "Early start\nTwo days by the lake\nThe ridge walk"
        << "Early start\nTwo days by the lake\nThe ridge| walk";
    QTest::newRow("words added after it") << "The ridge| walk" << "The ridge walk, 14 km" << "The ridge| walk, 14 km";
    // The caret stays with the word before it, at 7, and does not move to the new end at 16.
    QTest::newRow("words added right after it")
        << "tabline|" << "tabline cellword" << "tabline| cellword";
    // The text after the caret finds the place here, moving it from 20 to 21.
    QTest::newRow("the words before it changed")
        << "Two days by the lake|\nThe ridge walk" << "Three days by the sea\nThe ridge walk"
        << "Three days by the sea|\nThe ridge walk";
    QTest::newRow("at the start") << "|Two days" << "Early start. Two days" << "Early start. |Two days";
    QTest::newRow("at the end") << "Two days|" << "Early start. Two days" << "Early start. Two days|";
    // The old offset of 36 is cut to the new length, 5.
    QTest::newRow("its words gone: where it stood, within the text")
        << "abcdefghijklmnopqrstuvwxyz0123456789|" << "short" << "short|";
    // "walk." ends at 5, 11, 17 and 23; the caret stood at 17, so the third is taken.
    QTest::newRow("the same words twice: the nearer")
        << "walk. walk. walk.| walk." << "walk. walk. walk. walk." << "walk. walk. walk.| walk.";
    QTest::newRow("empty text") << "|" << "" << "|";
}

void TestZCaretPlace::offsetIn()
{
    QFETCH(QString, before);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    // The marker must occur once in each text, as only the first is removed.
    const int at = before.indexOf(QLatin1Char('|'));
    const QString text = QString(before).remove(at, 1);
    const ZCaretPlace place(text, at);
    QVERIFY(place.isValid());
    QVERIFY(place.matchesAt(text, at));
    const int placed = place.offsetIn(now);
    QString shown = now;
    // Comparing marked texts makes a failure readable, and a wrong offset shows where the caret
    // went.
    shown.insert(placed, QLatin1Char('|'));
    QCOMPARE(shown, expected);
}

void TestZCaretPlace::keptThroughVariant()
{
    const ZCaretPlace place(QStringLiteral("Two days by the lake"), 8);
    const ZCaretPlace back = ZCaretPlace::fromVariant(place.toVariant());
    QCOMPARE(back.offset(), 8);
    // "Early. " adds 7 characters in front, so 8 becomes 15.
    QCOMPARE(back.offsetIn(QStringLiteral("Early. Two days by the lake")), 15);
    QVERIFY(!ZCaretPlace::fromVariant(QVariant()).isValid());
    // A place that was never set answers -1, so callers must check before using the offset.
    QCOMPARE(ZCaretPlace().offsetIn(QStringLiteral("text")), -1);
}

QTEST_GUILESS_MAIN(TestZCaretPlace)
#include "tst_zcaretplace.moc"
