/*
 * Loads each provider plug-in library listed in kProviderPlugins and drives its root object
 * through TolvarNotePluginInterface. Apart from the Dropbox slot test, the tests are data-driven:
 * a row carries a pointer to a table entry, and the test reaches the library's root object through
 * rootOf() or interfaceOf(). A message carries the address of a void* variable under "userdata",
 * the plug-in puts a new object there, and the test owns that object from then on. Tests that
 * watch calls into the program set up a fake GUI before they call the plug-in. That root object is
 * shared by all tests of a library, so it must never be deleted here.
 */
#include "providerplugins.h"
#include "tolvarnoteplugininterface.h"
#include "zappsettings.h"
#include "zcloudstorage.h"
#include "zcloudstoragedesc.h"
#include "zcsmanager.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zfakenotegui.h"
#include "zlogcapture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QtTest>

// Lets a test data column hold a pointer to a table entry. It has to stand at global scope, ahead
// of the first addColumn() and QFETCH that use the type.
Q_DECLARE_METATYPE(const ProviderPlugin*)

namespace {

// Compared with the id in the library's metadata and also asked of the root object, so a new
// interface version has to be entered here too.
const char* const kIid = "com.tolvarbox.TolvarNotePluginInterface/1.0";

// The root object of an installed plug-in; the library stays loaded.
QObject* rootOf(const ProviderPlugin* plugin)
{
    // Destroying a QPluginLoader does not unload its library, so the pointer stays good after this
    // local goes away. A later loader for the same path gives the same object, and a library that
    // fails to load gives null.
    QPluginLoader loader(plugin->libraryPath());
    return loader.instance();
}

TolvarNotePluginInterface* interfaceOf(const ProviderPlugin* plugin)
{
    // Null both when the library did not load and when its root lacks the interface, which is why
    // callers check the result before use.
    return qobject_cast<TolvarNotePluginInterface*>(rootOf(plugin));
}

void addPluginRows()
{
    QTest::addColumn<const ProviderPlugin*>("plugin");
    // The row stores the entry's address, so the loop must go by reference; a copy would be gone
    // by the time the test fetches the pointer.
    for (const ProviderPlugin& plugin : kProviderPlugins)
        QTest::newRow(plugin.folder) << &plugin;
}

// How a message carries its "userdata".
enum Userdata {
    SlotAddress,       // void* to the caller's pointer variable
    Absent,            // no "userdata" key
    NullPointer,       // a void* that is null
    Invalid,           // an empty QVariant
    AddressAsNumber,   // the slot's address, as an integer
    AddressAsText,     // the slot's address, as text
    OtherPointerType,  // the slot's address as a QObject*, not void*
};

// Builds the arguments of one message. Only SlotAddress is a form the plug-ins are expected to
// accept; the other kinds each differ from it in one respect, so a refusal can be traced to that
// respect.
QMap<QString, QVariant> argsWith(Userdata kind, void** slot)
{
    QMap<QString, QVariant> args;
    const QString key = QStringLiteral("userdata");
    switch (kind) {
    case SlotAddress:
        // The cast fixes the type held by the variant to void*. The slot's own type is void**,
        // which a receiver looking for void* would not recognise.
        args.insert(key, QVariant::fromValue(static_cast<void*>(slot)));
        break;
    case Absent:
        // The same valid address goes under another key, so the map is not empty and only the
        // missing "userdata" can cause the refusal.
        args.insert(QStringLiteral("data"), QVariant::fromValue(static_cast<void*>(slot)));
        break;
    case NullPointer:
        args.insert(key, QVariant::fromValue(static_cast<void*>(nullptr)));
        break;
    case Invalid:
        // Here the key is present but its value has no type at all, unlike NullPointer, where the
        // type is right and the pointer is null.
        args.insert(key, QVariant());
        break;
    case AddressAsNumber:
        args.insert(key, QVariant::fromValue(quintptr(slot)));
        break;
    case AddressAsText:
        // Hexadecimal digits without a prefix, so the address is complete but has to be refused
        // for its type.
        args.insert(key, QString::number(quintptr(slot), 16));
        break;
    case OtherPointerType:
        // The address is right and only the variant's type differs. The cast pointer is just
        // carried along, as no QObject lives at that address.
        args.insert(key, QVariant::fromValue(reinterpret_cast<QObject*>(slot)));
        break;
    }
    return args;
}

} // namespace

// The three provider plug-ins as the build installs them: their libraries,
// descriptors, messages and registration with the storage manager.
class TestZProviderPlugins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    // Qt Test pairs a _data slot with a test by name and runs the test once for each row, so
    // renaming one of the two means renaming the other.
    void libraryAnswersInterface_data() { addPluginRows(); }
    void libraryAnswersInterface();
    void descriptorNamesPlugin_data() { addPluginRows(); }
    void descriptorNamesPlugin();

    void onMessage_data();
    void onMessage();
    void newinstanceTwiceGivesTwoObjects_data() { addPluginRows(); }
    void newinstanceTwiceGivesTwoObjects();
    void descTwiceGivesEqualCopies_data() { addPluginRows(); }
    void descTwiceGivesEqualCopies();

    void startupRegistersProvider_data() { addPluginRows(); }
    void startupRegistersProvider();
    void shutdownAndUninstallKeepRegistration_data() { addPluginRows(); }
    void shutdownAndUninstallKeepRegistration();
    void dropboxSlotOpensRightPanel();
};

void TestZProviderPlugins::initTestCase()
{
    // Qt Test runs this before the first test, so the types are registered before any plug-in
    // makes a storage.
    ZCloudStorage::registerMetaTypes();
}

void TestZProviderPlugins::libraryAnswersInterface()
{
    QFETCH(const ProviderPlugin*, plugin);
    QVERIFY2(QFileInfo(plugin->libraryPath()).isFile(), qPrintable(plugin->libraryPath()));

    QPluginLoader loader(plugin->libraryPath());
    // Qt reads the metadata without loading the library, so the interface id and class name are
    // checked before any plug-in code runs.
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value(QStringLiteral("IID")).toString(), QLatin1String(kIid));
    QCOMPARE(meta.value(QStringLiteral("className")).toString(), QLatin1String(plugin->rootClass));

    QObject* root = loader.instance();
    QVERIFY2(root, qPrintable(loader.errorString()));
    QCOMPARE(root->metaObject()->className(), plugin->rootClass);
    // The interface must answer to its id, which qobject_cast asks for, and to its plain class
    // name, which is a separate string in the lookup.
    QVERIFY(root->qt_metacast(kIid));
    QVERIFY(root->qt_metacast("TolvarNotePluginInterface"));
    QVERIFY(qobject_cast<TolvarNotePluginInterface*>(root));
    // One root object per library.
    QCOMPARE(rootOf(plugin), root);
}

void TestZProviderPlugins::descriptorNamesPlugin()
{
    QFETCH(const ProviderPlugin*, plugin);
    QFile file(plugin->folderPath() + QStringLiteral("/extension.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Text that is not valid JSON gives an empty object, so a broken descriptor fails at the first
    // comparison below, with an empty uid.
    const QJsonObject descriptor = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(descriptor.value(QStringLiteral("uid")).toString(), QLatin1String(plugin->id));
    QCOMPARE(descriptor.value(QStringLiteral("launchType")).toString(), QStringLiteral("dynamiclib"));
    QCOMPARE(descriptor.value(QStringLiteral("launchFile")).toString(), QLatin1String(plugin->library));

    // The extension host reads the same folder into a record under that id,
    // over the very root object of the library.
    ZExtension* ext = ZExtensionManager::getInstance()->loadExtensions(plugin->folderPath());
    QVERIFY(ext);
    QCOMPARE(ext->getUid(), QLatin1String(plugin->id));
    QCOMPARE(ext->getExtensionDir(), plugin->folderPath());
    QCOMPARE(ext->getPluginHandle(), interfaceOf(plugin));
}

// Crosses every case with every plug-in: 16 cases for three plug-ins make 48 rows. Only the exact
// names "newinstance" and "desc" with SlotAddress expect 0; a different case of letters, an
// unknown or empty name, or any other userdata expects -1.
void TestZProviderPlugins::onMessage_data()
{
    QTest::addColumn<const ProviderPlugin*>("plugin");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("userdata");
    QTest::addColumn<int>("result");

    struct Case
    {
        const char* tag;
        const char* name;
        Userdata userdata;
        int result;
    };
    const Case cases[] = {
        {"newinstance", "newinstance", SlotAddress, 0},
        {"desc", "desc", SlotAddress, 0},
        {"newinstance in other case", "NewInstance", SlotAddress, -1},
        {"desc in other case", "Desc", SlotAddress, -1},
        {"another message", "zthingSelected", SlotAddress, -1},
        {"empty name", "", SlotAddress, -1},
        {"newinstance without userdata", "newinstance", Absent, -1},
        {"desc without userdata", "desc", Absent, -1},
        {"newinstance with null", "newinstance", NullPointer, -1},
        {"desc with null", "desc", NullPointer, -1},
        {"newinstance with empty value", "newinstance", Invalid, -1},
        {"newinstance with address as number", "newinstance", AddressAsNumber, -1},
        {"desc with address as number", "desc", AddressAsNumber, -1},
        {"newinstance with address as text", "newinstance", AddressAsText, -1},
        {"newinstance with another pointer type", "newinstance", OtherPointerType, -1},
        {"desc with another pointer type", "desc", OtherPointerType, -1},
    };
    for (const ProviderPlugin& plugin : kProviderPlugins) {
        for (const Case& c : cases) {
            // The tag joins folder and case, as in "<folder>: desc with null", so each row can be
            // told apart and run alone. The enum travels as int because the column is declared as
            // int.
            QTest::addRow("%s: %s", plugin.folder, c.tag)
                << &plugin << QString::fromLatin1(c.name) << int(c.userdata) << c.result;
        }
    }
}

void TestZProviderPlugins::onMessage()
{
    QFETCH(const ProviderPlugin*, plugin);
    QFETCH(QString, name);
    QFETCH(int, userdata);
    QFETCH(int, result);
    TolvarNotePluginInterface* root = interfaceOf(plugin);
    QVERIFY(root);

    // Starts as null so that a refused message can be seen to have left it untouched.
    void* slot = nullptr;
    QCOMPARE(root->onMessage(name, argsWith(Userdata(userdata), &slot)), result);
    // A refusal has to be complete: besides the result of -1, nothing may have been written
    // through the address, or the caller would own an object it was never told about.
    if (result != 0) {
        QVERIFY(!slot);
        return;
    }
    QVERIFY(slot);
    if (name == QLatin1String("newinstance")) {
        // The cast from void* is right only if the plug-in stored a ZCloudStorage pointer, not one
        // to the derived class. The scoped pointer deletes the object, also when a check below
        // returns early.
        QScopedPointer<ZCloudStorage> storage(static_cast<ZCloudStorage*>(slot));
        QCOMPARE(storage->metaObject()->className(), plugin->storageClass);
        QCOMPARE(storage->getProvider(), QLatin1String(plugin->provider));
        // Without a parent, no other object will delete the storage, so that duty lies with the
        // caller.
        QVERIFY(!storage->parent());
    } else {
        QScopedPointer<ZCloudStorageDesc> desc(static_cast<ZCloudStorageDesc*>(slot));
        QCOMPARE(desc->name, QLatin1String(plugin->provider));
        QCOMPARE(desc->icon, QLatin1String(plugin->icon));
        QVERIFY(desc->flag);
        // The icon is a resource of the library, there once it is loaded.
        QVERIFY(!QImage(desc->icon).isNull());
    }
}

void TestZProviderPlugins::newinstanceTwiceGivesTwoObjects()
{
    QFETCH(const ProviderPlugin*, plugin);
    TolvarNotePluginInterface* root = interfaceOf(plugin);
    QVERIFY(root);
    void* first = nullptr;
    void* second = nullptr;
    QCOMPARE(root->onMessage(QStringLiteral("newinstance"), argsWith(SlotAddress, &first)), 0);
    QCOMPARE(root->onMessage(QStringLiteral("newinstance"), argsWith(SlotAddress, &second)), 0);
    // Both objects are alive when their addresses are compared. Had the first been deleted
    // earlier, the second could have got the same address and the test would prove nothing.
    QScopedPointer<ZCloudStorage> a(static_cast<ZCloudStorage*>(first));
    QScopedPointer<ZCloudStorage> b(static_cast<ZCloudStorage*>(second));
    QVERIFY(a && b);
    QVERIFY(a.data() != b.data());
    QCOMPARE(a->metaObject()->className(), plugin->storageClass);
    QCOMPARE(b->metaObject()->className(), plugin->storageClass);
}

void TestZProviderPlugins::descTwiceGivesEqualCopies()
{
    QFETCH(const ProviderPlugin*, plugin);
    TolvarNotePluginInterface* root = interfaceOf(plugin);
    QVERIFY(root);
    void* first = nullptr;
    void* second = nullptr;
    QCOMPARE(root->onMessage(QStringLiteral("desc"), argsWith(SlotAddress, &first)), 0);
    QCOMPARE(root->onMessage(QStringLiteral("desc"), argsWith(SlotAddress, &second)), 0);
    // Each description is deleted by its own scoped pointer, so the plug-in has to hand out a
    // fresh copy each time and not one it keeps or shares.
    QScopedPointer<ZCloudStorageDesc> a(static_cast<ZCloudStorageDesc*>(first));
    QScopedPointer<ZCloudStorageDesc> b(static_cast<ZCloudStorageDesc*>(second));
    QVERIFY(a && b);
    QVERIFY(a.data() != b.data());
    QCOMPARE(a->name, b->name);
    QCOMPARE(a->icon, b->icon);
    QCOMPARE(a->flag, b->flag);
}

void TestZProviderPlugins::startupRegistersProvider()
{
    QFETCH(const ProviderPlugin*, plugin);
    TolvarNotePluginInterface* root = interfaceOf(plugin);
    QVERIFY(root);
    ZcsManager manager;
    // Declared after the manager and so destroyed before it, which keeps the manager alive for as
    // long as the GUI can pass registrations on.
    ZFakeNoteGui gui(&manager);
    ZLogCapture log;

    QVERIFY(root->startup(plugin->folderPath()));
    QCOMPARE(gui.calls(), QStringList(QStringLiteral("registCloudStorage %1 %2").arg(plugin->id, plugin->provider)));
    QCOMPARE(manager.providers.value(QLatin1String(plugin->provider)), QLatin1String(plugin->id));
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("%1 startup").arg(plugin->rootClass)));
    // The folder handed to startup() must stay out of the log, while install() further down is
    // expected to log its path.
    QVERIFY(!log.contains(plugin->folderPath()));

    // Registered again on every start.
    QVERIFY(root->startup(plugin->folderPath()));
    QCOMPARE(gui.calls().size(), 2);
    // The second call reaches the GUI as well, but the manager keeps providers by name, so the
    // entry is replaced and the count stays at 1.
    QCOMPARE(manager.providers.size(), 1);
}

void TestZProviderPlugins::shutdownAndUninstallKeepRegistration()
{
    QFETCH(const ProviderPlugin*, plugin);
    TolvarNotePluginInterface* root = interfaceOf(plugin);
    QVERIFY(root);
    ZcsManager manager;
    ZFakeNoteGui gui(&manager);
    QVERIFY(root->startup(plugin->folderPath()));
    // Drops the registration made by startup(), so the empty list checked below speaks only for
    // shutdown(), uninstall() and install().
    gui.clearCalls();
    ZLogCapture log;

    QVERIFY(root->shutdown());
    QVERIFY(root->uninstall());
    QVERIFY(root->install(QStringLiteral("/opt/some path")));
    QVERIFY(gui.calls().isEmpty());
    QCOMPARE(manager.providers.value(QLatin1String(plugin->provider)), QLatin1String(plugin->id));
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("%1 uninstall").arg(plugin->rootClass)));
    QVERIFY(log.has(ZLogging::DebugLevel, QStringLiteral("%1 install \"/opt/some path\"").arg(plugin->rootClass)));
}

void TestZProviderPlugins::dropboxSlotOpensRightPanel()
{
    // The position in kProviderPlugins matters: entry 1 has to be the Dropbox plug-in, and entries
    // 0 and 2 are the ones checked for having no slot.
    QObject* root = rootOf(&kProviderPlugins[1]);
    QVERIFY(root);
    ZFakeNoteGui gui;
    // The slot is found by its name at run time, so renaming it shows up here as a false result
    // and not as a build error. The root lives in this thread, so the call is done on return.
    QVERIFY(QMetaObject::invokeMethod(root, "onExpandZDropboxPlugin"));
    QCOMPARE(gui.calls(), QStringList(QStringLiteral("openRightPanel zdropboxplugin")));
    // The broker's answer does not matter.
    gui.openRightPanelAnswer = -1;
    QVERIFY(QMetaObject::invokeMethod(root, "onExpandZDropboxPlugin"));
    QCOMPARE(gui.calls().size(), 2);

    // The other plug-ins have no slot of their own.
    QCOMPARE(rootOf(&kProviderPlugins[0])->metaObject()->methodCount(), QObject::staticMetaObject.methodCount());
    // methodCount() includes inherited methods, so a count equal to QObject's means the class adds
    // no signal, slot or invokable method.
    QCOMPARE(rootOf(&kProviderPlugins[2])->metaObject()->methodCount(), QObject::staticMetaObject.methodCount());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Has to outlive the test run, since the folder is deleted with this object. The path is set
    // before qExec() so that no test runs with the settings of a real installation.
    QTemporaryDir settings;
    ZAppSettings::setAppDirPath(settings.path());
    TestZProviderPlugins test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zproviderplugins.moc"
