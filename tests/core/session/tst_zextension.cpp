/*
 * Fills extension records from descriptor maps and checks what they hold, without loading a
 * library. The text of a descriptor passes through the JSON parser, or a map is built by hand,
 * then parseFromFile() fills the record and its eight texts are compared as one list. Folder,
 * status and plug-in are set apart from the descriptor, and a second parse must leave them alone.
 * A last test reads the record through Qt's property system.
 */
#include "tolvarnoteplugininterface.h"
#include "zextension.h"
#include "zjsonparser.h"

#include <QtTest>

namespace {

// A plug-in object the record only points at.
class NullPlugin : public TolvarNotePluginInterface
{
public:
    bool install(const QString&) override { return true; }
    bool uninstall() override { return true; }
    bool startup(const QString&) override { return true; }
    bool shutdown() override { return true; }
    int onMessage(const QString&, const QMap<QString, QVariant>&) override { return 0; }
};

// The order here is the order of every expected list below, so a new getter has to be added to
// those lists too.
QStringList texts(ZExtension& ext)
{
    return {ext.getUid(), ext.getName(), ext.getDesc(), ext.getVer(), ext.getProviderName(),
            ext.getProviderDesc(), ext.getLaunchType(), ext.getLaunchFile()};
}

} // namespace

// The extension record and how it reads its descriptor.
class TestZExtension : public QObject
{
    Q_OBJECT
private slots:
    void newRecord();
    void parse_data();
    void parse();
    void reparseKeepsFolderStatusAndPlugin();
    void properties();
};

void TestZExtension::newRecord()
{
    ZExtension ext;
    // A fresh record already reports 2, so this number alone does not prove that a plug-in was
    // started.
    QCOMPARE(ext.getStatus(), 2);
    QVERIFY(!ext.getPluginHandle());
    QVERIFY(ext.getExtensionDir().isEmpty());
    for (const QString& text : texts(ext))
        QVERIFY(text.isEmpty());
}

void TestZExtension::parse_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all keys")
        << R"({ "uid" : "u1", "name" : "n", "desc" : "d", "version" : "1.2", "providerName" : "pn",
               "providerDesc" : "pd", "launchType" : "dynamiclib", "launchFile" : "libx.so", "formartVer" : "1" })"
        << QStringList{"u1", "n", "d", "1.2", "pn", "pd", "dynamiclib", "libx.so"};
    QTest::newRow("missing desc, version, formartVer")
        << R"({ "uid" : "u2", "name" : "n2", "launchType" : "dynamiclib", "launchFile" : "liby.so" })"
        << QStringList{"u2", "n2", "", "", "", "", "dynamiclib", "liby.so"};
    // JSON numbers and booleans must come out as plain text: 2 reads "2", 1.5 reads "1.5" and true
    // reads "true".
    QTest::newRow("numeric version")
        << R"({ "uid" : "u3", "version" : 2 })"
        << QStringList{"u3", "", "", "2", "", "", "", ""};
    QTest::newRow("fractional version and boolean desc")
        << R"({ "uid" : "u4", "version" : 1.5, "desc" : true })"
        << QStringList{"u4", "", "true", "1.5", "", "", "", ""};
    // parse() expects 0 for this row as well, so a descriptor without a uid is not a parse
    // failure.
    QTest::newRow("other keys ignored")
        << R"({ "id" : "not the uid", "launch" : "x" })"
        << QStringList{"", "", "", "", "", "", "", ""};
}

void TestZExtension::parse()
{
    QFETCH(QString, json);
    QFETCH(QStringList, expected);

    bool ok = false;
    QMap<QString, QVariant> map = ZJsonParser::parse(json, ok).toMap();
    // A failed parse could also give an empty map, which would look like the row of ignored keys;
    // the flag tells them apart.
    QVERIFY(ok);
    ZExtension ext;
    QCOMPARE(ext.parseFromFile(map), 0);
    QCOMPARE(texts(ext), expected);
}

void TestZExtension::reparseKeepsFolderStatusAndPlugin()
{
    // Declared before the record, so it is destroyed after it and the stored pointer stays valid
    // for the record's whole life.
    NullPlugin plugin;
    ZExtension ext;
    ext.setExtensionDir("/apps/Extensions/one");
    ext.setStatus(1);
    ext.setPluginInterface(&plugin);

    QMap<QString, QVariant> first{{"uid", "a"}, {"name", "A"}, {"desc", "first"}, {"version", "1"},
                                  {"providerName", "p"}, {"providerDesc", "pd"},
                                  {"launchType", "dynamiclib"}, {"launchFile", "liba.so"}};
    ext.parseFromFile(first);
    // Six of the eight keys are left out on purpose: their old texts must be emptied, not kept
    // from the first parse.
    QMap<QString, QVariant> second{{"uid", "b"}, {"launchType", "htmlfile"}};
    ext.parseFromFile(second);

    QCOMPARE(texts(ext), (QStringList{"b", "", "", "", "", "", "htmlfile", ""}));
    QCOMPARE(ext.getExtensionDir(), QString("/apps/Extensions/one"));
    QCOMPARE(ext.getStatus(), 1);
    QCOMPARE(ext.getPluginHandle(), &plugin);
}

void TestZExtension::properties()
{
    ZExtension ext;
    QMap<QString, QVariant> map{{"uid", "u"}, {"name", "Name"}, {"desc", "D"}, {"version", "3"},
                                {"providerName", "P"}, {"providerDesc", "PD"},
                                {"launchType", "javascript"}, {"launchFile", "libj.so"}};
    ext.parseFromFile(map);
    ext.setExtensionDir("/x");

    // Names and values are paired by index. No value is empty, because an unknown property also
    // reads as empty text and would go unnoticed.
    const QStringList names{"uid", "name", "desc", "version", "providerName", "providerDesc",
                            "launchType", "launchFile", "extensionDir"};
    const QStringList values{"u", "Name", "D", "3", "P", "PD", "javascript", "libj.so", "/x"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(ext.property(names.at(i).toLatin1()).toString(), values.at(i));

    // Only the status is writable.
    QVERIFY(!ext.setProperty("uid", "other"));
    // setProperty() also returns false for undeclared names; the reads above show that both names
    // are declared, so false here means read-only.
    QVERIFY(!ext.setProperty("extensionDir", "/y"));
    QVERIFY(ext.setProperty("status", 0));
    QCOMPARE(ext.getStatus(), 0);
    QCOMPARE(ext.getUid(), QString("u"));
}

QTEST_MAIN(TestZExtension)
#include "tst_zextension.moc"
