/*
 * Checks the store's value classes on their own: no test here opens a database, so what ZUserData
 * and ZExtData answer is their behaviour without a store. QtTest runs the private slots in order,
 * and styleMapText once for each row that styleMapText_data lists. The tests share no fixture, but
 * the default style of ZExtData is static and outlives its objects, so extDataStyle clears it at
 * its end.
 */
#include "zextdata.h"
#include "znotecontent.h"
#include "zstylemap.h"
#include "zthing.h"
#include "zuid.h"
#include "zuserdata.h"

#include <QRegularExpression>
#include <QtTest>

// Identifiers, style maps and the small records of the store.
class TestZEntities : public QObject
{
    Q_OBJECT
private slots:
    void uidShape();
    void styleMapText_data();
    void styleMapText();
    void styleMapValues();
    void thingDefaults();
    void extDataStyle();
    void noteContent();
};

void TestZEntities::uidShape()
{
    // Lower case only. The groups add up to 6+4+4+4+12 = 30 digits, and four dashes make the 34
    // characters compared below; the dashes fall at 6, 11, 16 and 21.
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{6}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString a = ZUid::create();
    const QString b = ZUid::create();
    QCOMPARE(a.length(), 34);
    QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
    for (int i : {6, 11, 16, 21})
        QCOMPARE(a.at(i), QLatin1Char('-'));
    QVERIFY(a != b);
    QVERIFY(ZUid::isAssigned(a));
    QVERIFY(!ZUid::isAssigned(QStringLiteral("root")));
    // One digit short, so isAssigned has to look at more than the start of the text.
    QVERIFY(!ZUid::isAssigned(a.left(33)));
}

// previous map, text given to fromText, resulting map
void TestZEntities::styleMapText_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("after");
    const QVariantMap old{{"znote_fontstyle", "old"}};
    QTest::newRow("empty text keeps the map") << old << "" << old;
    // The old key must go: fromText replaces and does not merge. The 2 is an int here, but
    // QVariant compares numbers by value, so the parsed number may have another numeric type.
    QTest::newRow("object replaces the map") << old << "{ \"a\" : \"1\", \"b\" : 2 }"
                                             << QVariantMap{{"a", "1"}, {"b", 2}};
    QTest::newRow("empty object empties") << old << "{}" << QVariantMap();
    QTest::newRow("array empties") << old << "[ 1, 2 ]" << QVariantMap();
    QTest::newRow("not json empties") << old << "<font>%1</font>" << QVariantMap();
    QTest::newRow("number empties") << old << "12" << QVariantMap();
}

void TestZEntities::styleMapText()
{
    QFETCH(QVariantMap, before);
    QFETCH(QString, text);
    QFETCH(QVariantMap, after);
    QVariantMap style = before;
    ZStyleMap::fromText(style, text);
    QCOMPARE(style, after);
}

void TestZEntities::styleMapValues()
{
    QVariantMap style;
    QCOMPARE(ZStyleMap::toText(style), QString());   // not "{}"

    style.insert(QStringLiteral("category_display_style"), QStringLiteral("<font color='red'>%1</font>"));
    // A character outside Latin-1 and embedded quotes, which the round trip through JSON must
    // escape and restore.
    style.insert(QStringLiteral("znote_fontstyle"), QStringLiteral("\u4E2D \"q\""));
    style.insert(QStringLiteral("size"), 12);
    const QString text = ZStyleMap::toText(style);
    QVERIFY(!text.isEmpty());
    QVariantMap copy{{"other", "x"}};
    ZStyleMap::fromText(copy, text);
    QCOMPARE(copy.keys(), style.keys());
    QCOMPARE(copy.value(QStringLiteral("znote_fontstyle")).toString(), QStringLiteral("\u4E2D \"q\""));

    // Values come back as text; a missing key without a store is empty.
    QCOMPARE(ZStyleMap::value(copy, QStringLiteral("size"), nullptr), QStringLiteral("12"));
    QCOMPARE(ZStyleMap::value(copy, QStringLiteral("missing"), nullptr), QString());
}

void TestZEntities::thingDefaults()
{
    ZUserData thing;
    QCOMPARE(thing.getUid(), QString());
    thing.setName(QStringLiteral("n"));
    QCOMPARE(thing.getName(), QString());
    const QVariant data = thing.getUserData(QStringLiteral("any"));
    // The type is checked as well because an invalid QVariant also converts to an empty string.
    QCOMPARE(data.userType(), int(QMetaType::QString));
    QCOMPARE(data.toString(), QString());

    // The operations are reachable by name, and reach the overrides.
    ZExtData ext;
    ext.setUid(QStringLiteral("e1"));
    QString uid;
    QVERIFY(QMetaObject::invokeMethod(static_cast<ZThing*>(&ext), "getUid", Q_RETURN_ARG(QString, uid)));
    QCOMPARE(uid, QStringLiteral("e1"));
    QVERIFY(QMetaObject::invokeMethod(&ext, "setUserData", Q_ARG(QString, "k"), Q_ARG(QVariant, QVariant(1))));
    QCOMPARE(ext.getUserData(QStringLiteral("k")).toString(), QString());
    QCOMPARE(ext.property("srcUid").toString(), QString());
    // setProperty with an undeclared name would only add a dynamic property, which getSrc would
    // not see.
    ext.setProperty("srcUid", QStringLiteral("note1"));
    QCOMPARE(ext.getSrc(), QStringLiteral("note1"));
}

void TestZEntities::extDataStyle()
{
    ZExtData ext;
    QCOMPARE(ext.getStyle(), QString());
    // Static, so it reaches the ext that already exists: getStyle falls back to it while the
    // record has no style of its own, getStyleDirect does not.
    ZExtData::setDefaultStyle(QStringLiteral("<b>%1</b>"));
    QCOMPARE(ext.getStyle(), QStringLiteral("<b>%1</b>"));
    QCOMPARE(ext.getStyleDirect(), QString());

    // The argument is JSON, of which the value of note_title_style becomes the style.
    ext.setStyle(QStringLiteral("{ \"note_title_style\" : \"<i>%1</i>\" }"));
    QCOMPARE(ext.getStyle(), QStringLiteral("<i>%1</i>"));
    // Not JSON, or JSON without the key: the style stays.
    ext.setStyle(QStringLiteral("<u>%1</u>"));
    QCOMPARE(ext.getStyleDirect(), QStringLiteral("<i>%1</i>"));
    ext.setStyle(QStringLiteral("{ \"other\" : \"x\" }"));
    QCOMPARE(ext.getStyleDirect(), QStringLiteral("<i>%1</i>"));
    ZExtData::setDefaultStyle(QString());
}

void TestZEntities::noteContent()
{
    ZNoteContent content;
    content.setContent(QStringLiteral("body"));
    QCOMPARE(content.getContent(), QStringLiteral("body"));
    content.setContent(QLatin1String(""));
    // isNull is stricter than comparing with QString(), which an empty but non-null string would
    // pass.
    QVERIFY(content.getContent().isNull());
    QCOMPARE(content.property("content").toString(), QString());
}

QTEST_GUILESS_MAIN(TestZEntities)
#include "tst_zentities.moc"
