/*
 * Checks two plain descriptor objects: a command with a name, identifiers and a parameter map, and
 * a tab with a type, icon, widget and action. The slots build their objects on the stack, fill
 * them through setters or Qt properties, and read many fields back by the other route, so the two
 * must agree. The last slot covers the link kept on the widget itself as a dynamic property.
 * QTEST_MAIN supplies the application object that the widgets and the pixmap need.
 */
#include "zcommandparam.h"
#include "ztabmetadata.h"

#include <QAction>
#include <QPixmap>
#include <QWidget>
#include <QtTest>

// The command and tab descriptors handed between plug-ins, core and the
// main window.
class TestZCommandTab : public QObject
{
    Q_OBJECT
private slots:
    void commandNameIsTheName();
    void commandParams();
    void commandProperties();
    void newTabMetaData();
    void tabMetaDataFields();
    void widgetKnowsItsDescriptor();
};

void TestZCommandTab::commandNameIsTheName()
{
    ZCommandParam cmd;
    QVERIFY(cmd.getUid().isEmpty());
    QVERIFY(cmd.getName().isEmpty());
    QVERIFY(cmd.getDisplayName().isEmpty());
    QVERIFY(cmd.getExtensionId().isEmpty());
    QVERIFY(cmd.getParams().isEmpty());

    cmd.setName(QStringLiteral("open"));
    cmd.setDisplayName(QStringLiteral("Open the editor"));
    cmd.setUid(QStringLiteral("cmd-1"));
    cmd.setExtensionId(QStringLiteral("ext.editor"));

    // Reached through the base, as views and scripts do.
    ZThing* thing = &cmd;
    QCOMPARE(thing->getName(), QStringLiteral("open"));
    QCOMPARE(thing->getUid(), QStringLiteral("cmd-1"));
    QCOMPARE(cmd.getDisplayName(), QStringLiteral("Open the editor"));
    QCOMPARE(cmd.getExtensionId(), QStringLiteral("ext.editor"));
}

void TestZCommandTab::commandParams()
{
    ZCommandParam cmd;
    cmd.addParam(QStringLiteral("k"), 1);
    cmd.addParam(QStringLiteral("k"), 2);
    // The second addParam under the same key replaces the first value, so one entry is left,
    // holding 2.
    QCOMPARE(cmd.getParams().size(), 1);
    QCOMPARE(cmd.getParams().value(QStringLiteral("k")).toInt(), 2);

    // The map itself, not a copy.
    cmd.getParams().insert(QStringLiteral("direct"), true);
    QVERIFY(cmd.getParams().contains(QStringLiteral("direct")));

    QMap<QString, QVariant> given{{QStringLiteral("a"), 1}};
    cmd.setParams(given);
    // The command must have its own copy of the map: this insert after setParams leaves it with
    // the key a alone.
    given.insert(QStringLiteral("b"), 2);
    QCOMPARE(cmd.getParams().keys(), QStringList{QStringLiteral("a")});

    cmd.setParams(QMap<QString, QVariant>());
    QVERIFY(cmd.getParams().isEmpty());
}

void TestZCommandTab::commandProperties()
{
    ZCommandParam cmd;
    // setProperty returns true for a declared property; an unknown name would become a dynamic
    // property and return false, so these checks also pin the property names.
    QVERIFY(cmd.setProperty("commandName", QStringLiteral("run")));
    QVERIFY(cmd.setProperty("displayName", QStringLiteral("Run")));
    QVERIFY(cmd.setProperty("extensionId", QStringLiteral("ext.x")));
    QVERIFY(cmd.setProperty("uid", QStringLiteral("u")));
    QCOMPARE(cmd.getName(), QStringLiteral("run"));
    QCOMPARE(cmd.property("displayName").toString(), QStringLiteral("Run"));
    QCOMPARE(cmd.property("extensionId").toString(), QStringLiteral("ext.x"));
    QCOMPARE(cmd.property("uid").toString(), QStringLiteral("u"));
}

void TestZCommandTab::newTabMetaData()
{
    ZTabMetaData meta;
    QCOMPARE(int(meta.getType()), 0);
    QVERIFY(meta.getName().isEmpty());
    QVERIFY(meta.getId().isEmpty());
    QVERIFY(meta.getIcon().isNull());
    QVERIFY(!meta.getWidget());
    QVERIFY(!meta.getConfigAction());
    QVERIFY(!meta.getMetaData().isValid());
}

void TestZCommandTab::tabMetaDataFields()
{
    ZTabMetaData meta;
    QAction action(QStringLiteral("Configure"), nullptr);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);

    meta.setType(ZTabMeta_Extension);
    meta.setName(QStringLiteral("Scripts"));
    meta.setId(QStringLiteral("scripts"));
    meta.setIcon(QIcon(pixmap));
    meta.setMetaData(QStringLiteral("free"));
    meta.setConfigAction(&action);

    // The number is compared, not the enumerator, so renumbering ZTabMeta_Extension fails here.
    QCOMPARE(int(meta.getType()), 256);
    QCOMPARE(meta.property("type").toInt(), 256);
    QCOMPARE(meta.property("name").toString(), QStringLiteral("Scripts"));
    QCOMPARE(meta.getId(), QStringLiteral("scripts"));
    QVERIFY(!meta.getIcon().isNull());
    QCOMPARE(meta.property("metaData").toString(), QStringLiteral("free"));
    QCOMPARE(meta.getConfigAction(), &action);

    QVERIFY(meta.setProperty("type", QVariant::fromValue(ZTabMeta_ToolPage)));
    QCOMPARE(int(meta.getType()), 6);
}

void TestZCommandTab::widgetKnowsItsDescriptor()
{
    QWidget page;
    QWidget other;
    QVERIFY(!ZTabMetaData::fromWidget(&other));
    QVERIFY(!ZTabMetaData::fromWidget(nullptr));
    {
        // The inner block ends meta's life while page lives on, which the check behind the block
        // relies on.
        ZTabMetaData meta;
        meta.setWidget(&page);
        QCOMPARE(meta.getWidget(), &page);
        QCOMPARE(meta.property("widget").value<QWidget*>(), &page);

        const QVariant stored = page.property("ZTabMetaData");
        QCOMPARE(stored.userType(), qMetaTypeId<ZTabMetaData*>());
        QCOMPARE(QMetaType::typeName(stored.userType()), "ZTabMetaData*");
        QCOMPARE(stored.value<ZTabMetaData*>(), &meta);
        QCOMPARE(ZTabMetaData::fromWidget(&page), &meta);

        // Any other value under the name is no descriptor.
        other.setProperty("ZTabMetaData", QStringLiteral("text"));
        QVERIFY(!ZTabMetaData::fromWidget(&other));
        // The pointer leads to a real descriptor, but the variant's type is QObject*, so
        // fromWidget must go by the stored type and refuse it.
        other.setProperty("ZTabMetaData", QVariant::fromValue<QObject*>(&meta));
        QVERIFY(!ZTabMetaData::fromWidget(&other));
    }
    // The page outlives its descriptor, which never owned it.
    QVERIFY(page.property("ZTabMetaData").isValid());
}

QTEST_MAIN(TestZCommandTab)
#include "tst_zcommandtab.moc"
