/*
 * Checks the list models for things, commands, tabs, colours and note templates against one set of
 * fixed elements. initTestCase() fills the lists once, null entries included, and the table driven
 * tests only read them. A table row names a model, a row, a role and a short text for the expected
 * value; model(), index() and element() turn the name into objects, and data() decodes the text.
 * The remaining tests cover list copies, the exact pointer type kept in a variant, and type names.
 */
#include "zcolorlist.h"
#include "zcolormenuviewmodel.h"
#include "zcommandparam.h"
#include "zexactvariant.h"
#include "zmenulistmodel.h"
#include "zmenutablistmodel.h"
#include "znote.h"
#include "znotetag.h"
#include "znotetemplate.h"
#include "znotetemplelistmodel.h"
#include "ztabmetadata.h"
#include "zthingmenuviewmodel.h"

#include <QIcon>
#include <QPixmap>
#include <QtTest>

namespace {

// A model that can also make indexes the view would never ask for.
template <class M>
struct Probe : M {
    using M::M;
    // createIndex is protected in Qt and does no range check, so a test can pass rows such as 4 or
    // -1 straight to data(). Calling it through this-> is needed because the base class is a
    // template parameter.
    QModelIndex at(int row, int column = 0) const { return this->createIndex(row, column); }
};

// A command whose icon text is set (the base class carries none).
struct IconCommand : ZCommandParam {
    QString icon;
    QString getIcon() override { return icon; }
};

// Renders at a fixed size and in one pixel format, so that two icons can be compared as plain
// images. A null icon gives a null image.
QImage iconImage(const QVariant& v)
{
    return v.value<QIcon>().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resourceImage(const QString& path)
{
    return iconImage(QIcon(path));
}

} // namespace

class TestZMenuModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rowCounts_data();
    void rowCounts();
    void data_data();
    void data();
    void setListKeepsCopy();
    void itemHasExactType();
    void registeredNames();

private:
    QAbstractItemModel* model(const QString& name) const;
    QModelIndex index(const QString& name, int row) const;
    QObject* element(const QString& name, int row) const;

    ZNote m_note;
    ZNoteTag m_tag; // no store and no icon of its own: ":/tolvarnote.png"
    ZThing m_bare; // icon text empty: shown without icon
    IconCommand m_command;
    IconCommand m_commandNoIcon;
    ZTabMetaData m_tab;
    ZNoteTemplate m_temple;
    // The lists hold plain pointers to the members above and own nothing; a null entry stands for
    // a missing element.
    QList<ZThing*> m_things;
    QList<ZCommandParam*> m_commands;
    QList<ZTabMetaData*> m_tabs;
    Probe<ZThingMenuViewModel>* m_thingModel = nullptr;
    Probe<ZMenuListModel>* m_commandModel = nullptr;
    Probe<ZMenuTabListModel>* m_tabModel = nullptr;
    Probe<ZColorMenuViewModel>* m_colorModel = nullptr;
    Probe<ZNoteTempleListModel>* m_templeModel = nullptr;
};

void TestZMenuModels::initTestCase()
{
    m_note.setName("First note");
    m_note.setIcon(":/tag.png");
    m_tag.setName("Work");
    // The row numbers in data_data() follow this order: 0 is the note, 1 null, 2 the tag and 3 the
    // bare thing.
    m_things = {&m_note, nullptr, &m_tag, &m_bare};

    m_command.setDisplayName("Word count");
    m_command.icon = ":/tag.png";
    m_commandNoIcon.setDisplayName("No icon");
    m_commands = {&m_command, &m_commandNoIcon, nullptr};

    QPixmap red(16, 16);
    red.fill(Qt::red);
    m_tab.setName("Note ListView");
    m_tab.setIcon(QIcon(red));
    m_tabs = {&m_tab, nullptr};

    m_temple.templeName = "Diary";
    m_temple.templeIcon = ":/favorite.png";
    // The template list is static and holds this pointer, so m_temple must stay alive while the
    // list is read. Both entries are added before the model is built.
    ZNoteTemplate::AddTemple(&m_temple);
    ZNoteTemplate::AddTemple(nullptr);

    m_thingModel = new Probe<ZThingMenuViewModel>(this);
    m_thingModel->setList(m_things);
    // Built without a parent, unlike the other models, so cleanupTestCase() has to delete it.
    m_commandModel = new Probe<ZMenuListModel>();
    m_commandModel->setList(m_commands);
    m_tabModel = new Probe<ZMenuTabListModel>(this);
    m_tabModel->setList(m_tabs);
    m_colorModel = new Probe<ZColorMenuViewModel>(this);
    m_templeModel = new Probe<ZNoteTempleListModel>(this);
}

void TestZMenuModels::cleanupTestCase()
{
    delete m_commandModel;
}

QAbstractItemModel* TestZMenuModels::model(const QString& name) const
{
    if (name == "thing")
        return m_thingModel;
    if (name == "command")
        return m_commandModel;
    if (name == "tab")
        return m_tabModel;
    if (name == "colour")
        return m_colorModel;
    return m_templeModel;
}

// Repeats the choice made in model() because at() belongs to the Probe types and cannot be reached
// through QAbstractItemModel.
QModelIndex TestZMenuModels::index(const QString& name, int row) const
{
    if (name == "thing")
        return m_thingModel->at(row);
    if (name == "command")
        return m_commandModel->at(row);
    if (name == "tab")
        return m_tabModel->at(row);
    if (name == "colour")
        return m_colorModel->at(row);
    return m_templeModel->at(row);
}

// Meant for table rows that expect an item, so the row must be in range. The name "colour" has no
// case here and would fall through to the templates.
QObject* TestZMenuModels::element(const QString& name, int row) const
{
    if (name == "thing")
        return m_things.at(row);
    if (name == "command")
        return m_commands.at(row);
    if (name == "tab")
        return m_tabs.at(row);
    return ZNoteTemplate::GetTempleList().at(row);
}

void TestZMenuModels::rowCounts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::newRow("thing") << "thing" << 4;
    QTest::newRow("command") << "command" << 3;
    QTest::newRow("tab") << "tab" << 2;
    QTest::newRow("colour") << "colour" << 136;
    QTest::newRow("template") << "template" << 2;
}

void TestZMenuModels::rowCounts()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    QCOMPARE(model(name)->rowCount(QModelIndex()), rows);
    QCOMPARE(model(name)->columnCount(QModelIndex()), 1);
}

// expected: "invalid", "text:<t>", "icon:<resource>", "icon:null",
// "pixel:<colour>", "string:<t>", "item:<type name>"
void TestZMenuModels::data_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    // Roles are given as Qt's numbers: 0 is display, 1 decoration, 2 edit and 3 tool tip. Role 132
    // hands out the element itself, or the colour text in the colour model.
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("expected");

    const QString app = "icon::/tolvarnote.png";
    QTest::newRow("thing text") << "thing" << 0 << 0 << "text:First note";
    QTest::newRow("thing icon") << "thing" << 0 << 1 << "icon::/tag.png";
    QTest::newRow("thing item") << "thing" << 0 << 132 << "item:ZThing*";
    QTest::newRow("thing edit role") << "thing" << 0 << 2 << "invalid";
    QTest::newRow("thing tool tip role") << "thing" << 0 << 3 << "invalid";
    QTest::newRow("thing role 133") << "thing" << 0 << 133 << "invalid";
    QTest::newRow("thing null text") << "thing" << 1 << 0 << "invalid";
    QTest::newRow("thing null icon") << "thing" << 1 << 1 << app;
    // A null element still yields a typed variant holding a null pointer, not an invalid one.
    QTest::newRow("thing null item") << "thing" << 1 << 132 << "item:ZThing*";
    QTest::newRow("thing own fallback icon") << "thing" << 2 << 1 << app;
    // An empty icon text leaves a thing without an icon, while a command with an empty one falls
    // back to ":/tolvarnote.png".
    QTest::newRow("thing empty icon text") << "thing" << 3 << 1 << "icon:null";
    QTest::newRow("thing past end") << "thing" << 4 << 0 << "invalid";
    QTest::newRow("thing negative row") << "thing" << -1 << 0 << "invalid";

    QTest::newRow("command text") << "command" << 0 << 0 << "text:Word count";
    QTest::newRow("command icon") << "command" << 0 << 1 << "icon::/tag.png";
    QTest::newRow("command empty icon") << "command" << 1 << 1 << app;
    QTest::newRow("command item") << "command" << 1 << 132 << "item:ZCommandParam*";
    QTest::newRow("command null text") << "command" << 2 << 0 << "invalid";
    QTest::newRow("command null icon") << "command" << 2 << 1 << app;
    QTest::newRow("command edit role") << "command" << 0 << 2 << "invalid";
    QTest::newRow("command past end") << "command" << 3 << 1 << "invalid";

    QTest::newRow("tab text") << "tab" << 0 << 0 << "text:Note ListView";
    QTest::newRow("tab icon") << "tab" << 0 << 1 << "pixel:#ff0000";
    QTest::newRow("tab item") << "tab" << 0 << 132 << "item:ZTabMetaData*";
    QTest::newRow("tab null text") << "tab" << 1 << 0 << "invalid";
    QTest::newRow("tab null icon") << "tab" << 1 << 1 << app;
    QTest::newRow("tab edit role") << "tab" << 0 << 2 << "invalid";
    QTest::newRow("tab past end") << "tab" << 2 << 0 << "invalid";

    QTest::newRow("colour no text") << "colour" << 0 << 0 << "invalid";
    // QColor::name() gives lower case digits, so swatches are written that way, while role 132
    // returns upper case.
    QTest::newRow("colour swatch") << "colour" << 0 << 1 << "pixel:#ff9797";
    QTest::newRow("colour text") << "colour" << 0 << 132 << "string:#FF9797";
    QTest::newRow("colour last swatch") << "colour" << 135 << 1 << "pixel:#f2f9f8";
    QTest::newRow("colour last text") << "colour" << 135 << 132 << "string:#F2F9F8";
    QTest::newRow("colour repeated") << "colour" << 112 << 132 << "string:#EEEECE";
    QTest::newRow("colour edit role") << "colour" << 0 << 2 << "invalid";
    QTest::newRow("colour past end") << "colour" << 136 << 1 << "invalid";
    QTest::newRow("colour negative row") << "colour" << -1 << 132 << "invalid";

    QTest::newRow("template text") << "template" << 0 << 0 << "text:Diary";
    QTest::newRow("template icon") << "template" << 0 << 1 << "icon::/favorite.png";
    QTest::newRow("template item") << "template" << 0 << 132 << "item:ZNoteTemplate*";
    QTest::newRow("template null text") << "template" << 1 << 0 << "invalid";
    QTest::newRow("template null icon") << "template" << 1 << 1 << app;
    QTest::newRow("template edit role") << "template" << 0 << 2 << "invalid";
    QTest::newRow("template past end") << "template" << 2 << 132 << "invalid";
}

void TestZMenuModels::data()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QString, expected);

    const QVariant v = model(name)->data(index(name, row), role);
    // The part before the first colon is the kind and the rest the argument, later colons kept:
    // "icon::/tag.png" gives "icon" and ":/tag.png". "invalid" has no colon, so its argument is
    // empty.
    const QString kind = expected.section(':', 0, 0);
    const QString arg = expected.section(':', 1);
    if (kind == "invalid") {
        QVERIFY2(!v.isValid(), qPrintable(v.toString()));
    } else if (kind == "text" || kind == "string") {
        QCOMPARE(v.userType(), int(QMetaType::QString));
        QCOMPARE(v.toString(), arg);
    } else if (expected == "icon:null") {
        // Handled ahead of the general icon case, which would try to load a resource called
        // "null".
        QCOMPARE(v.userType(), int(QMetaType::QIcon));
        QVERIFY(v.value<QIcon>().isNull());
    } else if (kind == "icon") {
        QCOMPARE(v.userType(), int(QMetaType::QIcon));
        // Without this check, two icons that both failed to load would compare equal as null
        // images.
        QVERIFY(!resourceImage(arg).isNull());
        QCOMPARE(iconImage(v), resourceImage(arg));
    } else if (kind == "pixel") {
        QCOMPARE(v.userType(), int(QMetaType::QIcon));
        const QImage image = iconImage(v);
        QCOMPARE(image.size(), QSize(16, 16));
        // The centre and the bottom left corner are both read, so the colour has to reach the
        // edge.
        QCOMPARE(image.pixelColor(8, 8).name(), arg);
        QCOMPARE(image.pixelColor(0, 15).name(), arg);
    } else {
        QCOMPARE(QMetaType::typeName(v.userType()), arg.toLatin1().constData());
        // The variant holds a pointer to the element's own class, yet it is read as a QObject*.
        // That works because moc requires QObject to come first among the bases, so both pointers
        // have the same address.
        QCOMPARE(*static_cast<QObject* const*>(v.constData()), element(name, row));
    }
}

void TestZMenuModels::setListKeepsCopy()
{
    ZNote a, b;
    a.setName("a");
    b.setName("b");
    QList<ZThing*> things{&a};
    ZThingMenuViewModel model;
    model.setList(things);
    // Appending to and replacing in the caller's list must not show in the model, which keeps one
    // row named "a".
    things.append(&b);
    things[0] = &b;
    QCOMPARE(model.rowCount(QModelIndex()), 1);
    QCOMPARE(model.data(model.index(0), 0).toString(), QString("a"));

    QList<ZCommandParam*> commands{&m_command};
    ZMenuListModel commandModel;
    commandModel.setList(commands);
    commands.clear();
    QCOMPARE(commandModel.rowCount(QModelIndex()), 1);

    QList<ZTabMetaData*> tabs{&m_tab};
    ZMenuTabListModel tabModel;
    tabModel.setList(tabs);
    tabs.clear();
    QCOMPARE(tabModel.rowCount(QModelIndex()), 1);

    // A shorter list set later makes indexes taken before read as out of range.
    QList<ZThing*> shorter{&a};
    Probe<ZThingMenuViewModel> probe;
    probe.setList(m_things);
    // Row 2 exists while the list has four entries; after the shorter list is set, only row 0
    // does.
    const QModelIndex stale = probe.at(2);
    probe.setList(shorter);
    QVERIFY(!probe.data(stale, 0).isValid());
}

void TestZMenuModels::itemHasExactType()
{
    const QVariant v = m_thingModel->data(m_thingModel->index(0), 132);
    QCOMPARE(zExactPointer<ZThing>(v), static_cast<ZThing*>(&m_note));
    QVERIFY(zHoldsExactPointer<ZThing>(v));
    // Qt itself would hand the note out as a ZNote*; the helper does not.
    QCOMPARE(v.value<ZNote*>(), &m_note);
    QVERIFY(!zExactPointer<ZNote>(v));
    QVERIFY(!zHoldsExactPointer<ZNote>(v));

    // The other direction is refused too: a variant made as ZNote* is not accepted as ZThing*,
    // although a note is a thing.
    const QVariant note = QVariant::fromValue<ZNote*>(&m_note);
    QCOMPARE(zExactPointer<ZNote>(note), &m_note);
    QVERIFY(!zExactPointer<ZThing>(note));
    QVERIFY(!zExactPointer<ZThing>(QVariant()));
    QVERIFY(!zExactPointer<ZThing>(QVariant(QString("text"))));

    const QVariant command = m_commandModel->data(m_commandModel->index(0), 132);
    QCOMPARE(zExactPointer<ZCommandParam>(command), static_cast<ZCommandParam*>(&m_command));
    QVERIFY(!zExactPointer<ZThing>(command));
}

void TestZMenuModels::registeredNames()
{
    for (const char* name : {"ZThing*", "ZNote*", "ZNoteCategory*", "ZNoteTag*", "ZTagItem*",
                             "ZNoteStore*", "ZNoteTemplate*", "ZCommandParam*", "ZTabMetaData*"}) {
        // Lookup by text returns UnknownType for a type name that has not been registered.
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    }
    // The name must lead to the same id as the lookup by C++ type, not to a second entry.
    QCOMPARE(QMetaType::type("ZThing*"), qMetaTypeId<ZThing*>());
}

QTEST_MAIN(TestZMenuModels)
#include "tst_zmenumodels.moc"
