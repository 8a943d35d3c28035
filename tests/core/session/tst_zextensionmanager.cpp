/*
 * Runs the shared extension manager against plug-in libraries copied into an application folder
 * that is set up anew for each test. A test writes descriptors and settings, lets the manager load
 * them, and then compares return values, status numbers, signals, log lines and the calls recorded
 * by the test plug-in. The manager outlives the single tests, so init() and cleanup() reset its
 * list and its main window. Messages are followed in both directions, to the plug-ins and to the
 * main window, and also from a script engine.
 */
#include "../store/storewatch.h"
#include "extensionfixture.h"
#include "zappsettings.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zmessageparams.h"
#include "znote.h"
#include "znotegui.h"
#include "znoteguibroker.h"

#include <QScriptEngine>
#include <QSignalSpy>
#include <QtTest>

using ExtensionFixture::AppFolder;
using ExtensionFixture::calls;
using ExtensionFixture::descriptor;
using ExtensionFixture::WarningCapture;
using StoreWatch::LogCapture;

namespace {

// A main window that records the messages it gets.
class MessageWindow : public ZNoteGui
{
public:
    // The answer tells the caller what arrived: 1 for a usable note pointer under "thing", 2 for
    // anything else. The message is noted before the parameters are looked at, so refused payloads
    // count as received too.
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override
    {
        received << msg;
        ZNote* note = ZMessageParams::pointer<ZNote>(params, QStringLiteral("thing"));
        return note ? 1 : 2;
    }
    QStringList received;
};

} // namespace

// Finding, loading, starting, stopping and messaging extensions.
class TestZExtensionManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every test function and every data row, but
    // initTestCase() once, so rows do not see each other's folders.
    void init();
    void cleanup();

    void loading_data();
    void loading();
    void descriptorLanguage_data();
    void descriptorLanguage();
    void disableList_data();
    void disableList();
    void statusMachine();
    void messagesToMain();
    void pointerPayloads_data();
    void pointerPayloads();
    void scriptGlobal();

private:
    // Three extensions: alpha (dynamiclib), beta (javascript) and gamma
    // (dynamiclib, disabled), and a folder without a descriptor.
    void makeThreeExtensions(const QByteArray& ini);

    // Owned by this class: created in init(), deleted in cleanup().
    AppFolder* m_app = nullptr;
    // The shared instance, fetched once and not deleted here.
    ZExtensionManager* m_manager = nullptr;
};

void TestZExtensionManager::initTestCase()
{
    // Nearly every test copies this library; checking for it first gives one clear failure instead
    // of many failed loads.
    QVERIFY(QFile::exists(ExtensionFixture::pluginPath("testrecorder")));
    m_manager = ZExtensionManager::getInstance();
    QCOMPARE(ZExtensionManager::getInstance(), m_manager);
}

void TestZExtensionManager::init()
{
    m_app = new AppFolder;
    QVERIFY(m_app->isValid());
    // The language takes part in choosing the descriptor file, so it is fixed here; the row with
    // extension_fr.json relies on it not being "fr".
    ZAppSettings::setQuickValue("app.language", "de");
    // Extensions of an earlier row would otherwise still be found by id, name or count.
    m_manager->extensions.clear();
    m_manager->mainWindow = nullptr;
}

void TestZExtensionManager::cleanup()
{
    m_manager->extensions.clear();
    // messagesToMain() stores the address of a local window, which is gone by now. cleanup() also
    // runs after a failed check, so the next test does not meet the old pointer.
    m_manager->mainWindow = nullptr;
    delete m_app;
    m_app = nullptr;
}

void TestZExtensionManager::loading_data()
{
    QTest::addColumn<QString>("descriptorName");  // empty: no descriptor
    QTest::addColumn<QString>("descriptorText");
    QTest::addColumn<QString>("library");         // test plug-in copied in as libext.so
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("logLine");         // "LEVEL text", empty: no WARN or ERROR line
    QTest::addColumn<QString>("qtWarning");

    const QString json = "extension.json";
    // Uid and name stay the same in all these rows because loading() compares them after a
    // successful load; just the type and the launch file vary.
    auto desc = [](const QString& type, const QString& file) {
        return QString::fromUtf8(descriptor("ext.x", "X", type, file));
    };

    QTest::newRow("dynamiclib") << json << desc("dynamiclib", "libext.so") << "testrecorder"
                                << true << "" << "";
    QTest::newRow("javascript still a library") << json << desc("javascript", "libext.so") << "testrecorder"
                                                << true << "" << "";
    QTest::newRow("htmlfile still a library") << json << desc("htmlfile", "libext.so") << "testrecorder"
                                              << true << "" << "";
    // The path leaves bin again and ends inside the extension folder, so it is accepted: the place
    // it resolves to counts, not the dots in it. loading() creates bin for this.
    QTest::newRow("launch file in a sub-folder") << json << desc("dynamiclib", "bin/../libext.so")
                                                 << "testrecorder" << true << "" << "";
    QTest::newRow("no descriptor") << "" << "" << "testrecorder" << false << "" << "";
    QTest::newRow("descriptor under another language") << "extension_fr.json" << desc("dynamiclib", "libext.so")
                                                       << "testrecorder" << false << "" << "";
    // A missing type is logged as a warning, while an unknown one, as in the next two rows, is
    // refused without a log line.
    QTest::newRow("no launch type")
        << json << R"({ "uid" : "ext.x", "launchFile" : "libext.so" })" << "testrecorder"
        << false << "WARN no ExtensionType: \"libext.so\"" << "";
    QTest::newRow("unknown launch type") << json << desc("python", "libext.so") << "testrecorder"
                                         << false << "" << "";
    // Types are compared with their exact case.
    QTest::newRow("launch type case differs") << json << desc("DynamicLib", "libext.so") << "testrecorder"
                                              << false << "" << "";
    QTest::newRow("not JSON") << json << "{ \"uid\" : ? }" << "testrecorder"
                              << false << "ERROR parse plugin Configfile error:" << "";
    // The two last columns are separate channels: the manager's own log line and a warning from
    // Qt, which must contain the given text.
    QTest::newRow("another interface id") << json << desc("dynamiclib", "libext.so") << "testotheriface"
                                          << false << "ERROR load sharelib failed:"
                                          << "is not a TolvarBox ZModuleInterface";
    QTest::newRow("no plug-in") << json << desc("dynamiclib", "libext.so") << "testnotplugin"
                                << false << "ERROR load sharelib failed:" << "is not a plugin";
    // Same library as in the row before, but for this type the failure leaves no error in the log,
    // just Qt's warning.
    QTest::newRow("no plug-in, javascript") << json << desc("javascript", "libext.so") << "testnotplugin"
                                            << false << "" << "is not a plugin";
    // The file exists inside the folder, so it gets past the folder check and fails later, at
    // loading. That is why an ERROR is expected and not the refusal.
    QTest::newRow("not a library name") << json << desc("dynamiclib", "extension.json") << "testrecorder"
                                        << false << "ERROR load sharelib failed:" << "";
    QTest::newRow("missing launch file") << json << desc("dynamiclib", "libgone.so") << "testrecorder"
                                         << false << "WARN launch file refused" << "";
    QTest::newRow("empty launch file") << json << desc("dynamiclib", "") << "testrecorder"
                                       << false << "WARN launch file refused" << "";
    // loading() puts a real library at this place, so the refusal comes from the location and not
    // from a missing file.
    QTest::newRow("outside by ..") << json << desc("dynamiclib", "../elsewhere/libext.so") << "testrecorder"
                                   << false << "WARN launch file refused" << "";
    // The absolute path is known only at run time; loading() replaces the marker with it.
    QTest::newRow("outside by absolute path") << json << desc("dynamiclib", "@ELSEWHERE@/libext.so")
                                              << "testrecorder" << false << "WARN launch file refused" << "";
    // The link itself lies in the extension folder and its target outside, so the check has to
    // follow links before it compares paths.
    QTest::newRow("outside by symbolic link") << json << desc("dynamiclib", "liblink.so") << "testrecorder"
                                              << false << "WARN launch file refused" << "";
    // The path of "one2" begins with the path of "one". Comparing the bare text of the paths would
    // accept it; the separator after the folder name has to count.
    QTest::newRow("folder prefix is not the folder") << json << desc("dynamiclib", "../one2/libext.so")
                                                     << "testrecorder" << false << "WARN launch file refused" << "";
}

void TestZExtensionManager::loading()
{
    QFETCH(QString, descriptorName);
    QFETCH(QString, descriptorText);
    QFETCH(QString, library);
    QFETCH(bool, loaded);
    QFETCH(QString, logLine);
    QFETCH(QString, qtWarning);

    // A library outside the folder that a hostile descriptor could name.
    const QString elsewhere = m_app->addFolder("elsewhere");
    QVERIFY(AppFolder::addLibrary(elsewhere, "testrecorder", "libext.so"));
    const QString sibling = m_app->addFolder("one2");
    QVERIFY(AppFolder::addLibrary(sibling, "testrecorder", "libext.so"));

    descriptorText.replace("@ELSEWHERE@", elsewhere);
    const QString dir = m_app->addFolder("one", descriptorName, descriptorText.toUtf8());
    QDir(dir).mkpath("bin");
    QVERIFY(AppFolder::addLibrary(dir, library, "libext.so"));
    // The target comes first, then the name of the link. The link is made for every row, though
    // one row alone names it.
    QVERIFY(QFile::link(elsewhere + "/libext.so", dir + "/liblink.so"));

    ZExtension* ext = nullptr;
    LogCapture log;
    {
        // The inner block keeps the capture to the load and its check, while the log capture
        // outside lives on for the checks below.
        WarningCapture warnings;
        ext = m_manager->loadExtensions(dir);
        if (qtWarning.isEmpty())
            QCOMPARE(warnings.lines, QStringList());
        else
            QVERIFY2(warnings.contains(qtWarning), qPrintable(warnings.lines.join('\n')));
    }

    QCOMPARE(ext != nullptr, loaded);
    QStringList problems;
    // Debug lines are left out, since a successful load writes one itself.
    for (const QString& line : log.lines) {
        if (line.startsWith("WARN") || line.startsWith("ERROR"))
            problems << line;
    }
    if (logLine.isEmpty()) {
        QCOMPARE(problems, QStringList());
    } else {
        // "LEVEL text": one such line and no other problem.
        const int blank = logLine.indexOf(' ');
        // "WARN launch file refused" has its first blank at index 4, which gives the level name
        // "WARN" and the text "launch file refused".
        const ZLogging::Level level = ZLogging::Level(ZLogging::levelFromName(logLine.left(blank)));
        // Compared before first() is used below, which needs a list that is not empty.
        QCOMPARE(problems.size(), 1);
        QVERIFY2(log.has(level, logLine.mid(blank + 1)), qPrintable(problems.first()));
    }
    if (ext) {
        QCOMPARE(ext->getUid(), QString("ext.x"));
        QCOMPARE(ext->getName(), QString("X"));
        QCOMPARE(ext->getDesc(), QString("About X"));
        QCOMPARE(ext->getExtensionDir(), dir);
        // Still the number of a fresh record; loadAllExtensions() is what sorts extensions into 0
        // and 1.
        QCOMPARE(ext->getStatus(), 2);
        QVERIFY(ext->getPluginHandle());
        QVERIFY(log.has(ZLogging::DebugLevel, "plugin loaded:"));
        // Loading alone neither installs nor starts anything.
        QCOMPARE(calls(ext), QStringList());
    }
}

void TestZExtensionManager::descriptorLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("withLanguageFile");
    QTest::addColumn<QString>("uid");

    QTest::newRow("language file preferred") << "de" << true << "ext.de";
    QTest::newRow("plain file without a language file") << "de" << false << "ext.plain";
    // The German file lies in the folder but does not match the language, so the plain one is
    // read.
    QTest::newRow("language file of another language") << "en" << true << "ext.plain";
}

void TestZExtensionManager::descriptorLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, withLanguageFile);
    QFETCH(QString, uid);

    ZAppSettings::setQuickValue("app.language", language);
    // The two descriptors differ in their uid, which shows which file the manager has read.
    const QString dir = m_app->addFolder("one", "extension.json",
                                         descriptor("ext.plain", "Plain", "dynamiclib", "libext.so"));
    if (withLanguageFile)
        AppFolder::write(dir + "/extension_de.json", descriptor("ext.de", "Deutsch", "dynamiclib", "libext.so"));
    QVERIFY(AppFolder::addLibrary(dir, "testrecorder", "libext.so"));

    ZExtension* ext = m_manager->loadExtensions(dir);
    QVERIFY(ext);
    QCOMPARE(ext->getUid(), uid);
}

// Call this before loadAllExtensions(), which reads the folders and the settings written here. A
// failed check leaves just this helper, so the caller still runs on to its own count.
void TestZExtensionManager::makeThreeExtensions(const QByteArray& ini)
{
    const QList<QStringList> specs{{"alpha", "ext.alpha", "Alpha", "dynamiclib"},
                                   {"beta", "ext.beta", "Beta", "javascript"},
                                   {"gamma", "ext.gamma", "Gamma", "dynamiclib"}};
    for (const QStringList& spec : specs) {
        const QString dir = m_app->addFolder(spec[0], "extension.json",
                                             descriptor(spec[1], spec[2], spec[3], "libext.so"));
        QVERIFY(AppFolder::addLibrary(dir, "testrecorder", "libext.so"));
    }
    // This folder must not be counted: callers expect 3 loaded extensions from 4 folders.
    m_app->addFolder("empty");
    m_app->writeSettings(ini);
}

void TestZExtensionManager::disableList_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("none") << QByteArray() << QStringList();
    QTest::newRow("one, written as text") << QByteArray("[Extensions]\ndisableList=\"ext.gamma\"\n")
                                          << QStringList{"ext.gamma"};
    // Empty parts between commas are skipped. The expected uids are in sorted order because the
    // test sorts what it found.
    QTest::newRow("empty parts") << QByteArray("[Extensions]\ndisableList=\",ext.gamma,,ext.beta,\"\n")
                                 << QStringList{"ext.beta", "ext.gamma"};
    QTest::newRow("unquoted list") << QByteArray("[Extensions]\ndisableList=,ext.alpha,,\n")
                                   << QStringList{"ext.alpha"};
    // None of the three parts matches: one is a mere beginning of a uid, one differs in case and
    // one starts with a blank.
    QTest::newRow("exact uids only") << QByteArray("[Extensions]\ndisableList=\"ext.gam,EXT.ALPHA, ext.beta\"\n")
                                     << QStringList();
    QTest::newRow("other group") << QByteArray("[Settings]\ndisableList=ext.alpha\n") << QStringList();
}

void TestZExtensionManager::disableList()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, disabled);

    makeThreeExtensions(ini);
    // Disabled extensions are loaded and counted as well.
    QCOMPARE(m_manager->loadAllExtensions(), 3);

    QStringList found;
    for (ZExtension* ext : qAsConst(m_manager->extensions)) {
        // After loading all, 0 means disabled and 1 means ready to start.
        QCOMPARE(ext->getStatus(), disabled.contains(ext->getUid()) ? 0 : 1);
        if (ext->getStatus() == 0)
            found << ext->getUid();
    }
    found.sort();
    QCOMPARE(found, disabled);
}

// Walks through the status numbers 0 (disabled), 1 (ready) and 2 (running). The steps build on
// each other: the recorded calls of a plug-in add up, for alpha from 1 after the start to 3 after
// two messages and 4 after the stop, so moving a step changes the later counts.
void TestZExtensionManager::statusMachine()
{
    makeThreeExtensions("[Extensions]\ndisableList=\"ext.gamma\"\n");
    QCOMPARE(m_manager->loadAllExtensions(), 3);
    ZExtension* alpha = m_manager->getExtensionById("ext.alpha");
    ZExtension* beta = m_manager->getExtensionByName("Beta");
    ZExtension* gamma = m_manager->getExtensionById("ext.gamma");
    QVERIFY(alpha && beta && gamma);
    // The two lookups do not stand in for each other: a name is no id and an id is no name.
    QVERIFY(!m_manager->getExtensionById("Alpha"));
    QVERIFY(!m_manager->getExtensionByName("ext.alpha"));

    // The spies must exist before the start-up, as they record only signals sent after their
    // creation.
    QSignalSpy started(m_manager, &ZExtensionManager::extensionStartuped);
    QSignalSpy stopped(m_manager, &ZExtensionManager::extensionShutdowned);
    QSignalSpy done(m_manager, &ZExtensionManager::doneStartupExtensions);

    // Start-up: the disabled one stays loaded and silent.
    QCOMPARE(m_manager->startupAllExtensions(), 0);
    QCOMPARE(done.count(), 1);
    QCOMPARE(started.count(), 2);
    QCOMPARE(alpha->getStatus(), 2);
    QCOMPARE(beta->getStatus(), 2);
    QCOMPARE(gamma->getStatus(), 0);
    QCOMPARE(calls(alpha), QStringList{"startup " + alpha->getExtensionDir()});
    QCOMPARE(calls(beta), QStringList());  // scripted types are not called
    QCOMPARE(calls(gamma), QStringList());

    // Messages reach running extensions only, by id or by name.
    const QMap<QString, QVariant> params{{"answer", 3}};
    // The test plug-in returns the "answer" parameter if it gets one, here 3, and otherwise 7. A
    // result of -1 means that no running extension was found.
    QCOMPARE(m_manager->sendMessageById("ext.alpha", "hello", params), 3);
    QCOMPARE(m_manager->sendMessageByName("Alpha", "again", {}), 7);
    // beta takes messages although its plug-in got no startup call; the status decides, not the
    // launch type.
    QCOMPARE(m_manager->sendMessageById("ext.beta", "hi", {}), 7);
    QCOMPARE(m_manager->sendMessageById("ext.gamma", "hello", params), -1);
    QCOMPARE(m_manager->sendMessageByName("Gamma", "hello", params), -1);
    QCOMPARE(m_manager->sendMessageById("ext.none", "hello", params), -1);
    QCOMPARE(m_manager->sendMessageByName("", "hello", params), -1);
    // mid(1) skips the startup entry at the front.
    QCOMPARE(calls(alpha).mid(1), (QStringList{"message hello", "message again"}));
    QCOMPARE(calls(gamma), QStringList());

    // Starting a running extension again calls nothing.
    started.clear();
    QCOMPARE(m_manager->startupExtension(alpha), 0);
    QCOMPARE(started.count(), 0);
    QCOMPARE(calls(alpha).size(), 3);

    // Stop: ready, no more messages.
    QCOMPARE(m_manager->shutdownExtension(alpha), 0);
    QCOMPARE(alpha->getStatus(), 1);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().first().value<ZExtension*>(), alpha);
    QCOMPARE(calls(alpha).last(), QString("shutdown"));
    QCOMPARE(m_manager->sendMessageById("ext.alpha", "hello", params), -1);
    QCOMPARE(calls(alpha).size(), 4);

    // Stopping a ready or disabled one calls nothing and leaves it ready.
    QCOMPARE(m_manager->shutdownExtension(alpha), 0);
    // gamma goes from 0 to 1 here, so stopping a disabled extension makes it ready. No signal goes
    // with it, and the count stays at 1.
    QCOMPARE(m_manager->shutdownExtension(gamma), 0);
    QCOMPARE(gamma->getStatus(), 1);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(calls(gamma), QStringList());

    // The settings page starts a disabled extension.
    gamma->setStatus(0);
    QCOMPARE(m_manager->startupExtension(gamma), 0);
    QCOMPARE(gamma->getStatus(), 2);
    // The spy was cleared before alpha's second start, which sent nothing, so this one signal is
    // gamma's.
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().value<ZExtension*>(), gamma);
    QCOMPARE(m_manager->sendMessageById("ext.gamma", "now", {}), 7);

    // Disable a running one: stopped through the plug-in, then status 0.
    QCOMPARE(m_manager->disableExtension(gamma), 0);
    QCOMPARE(gamma->getStatus(), 0);
    QCOMPARE(calls(gamma), (QStringList{"startup " + gamma->getExtensionDir(), "message now", "shutdown"}));
    QCOMPARE(m_manager->sendMessageById("ext.gamma", "later", {}), -1);

    // A scripted extension stops with the signal only.
    stopped.clear();
    QCOMPARE(m_manager->shutdownExtension(beta), 0);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(calls(beta), QStringList{"message hi"});

    // Null extensions.
    QCOMPARE(m_manager->startupExtension(nullptr), -1);
    QCOMPARE(m_manager->shutdownExtension(nullptr), -1);
    QCOMPARE(m_manager->disableExtension(nullptr), -1);

    // Stopping everything: the sum of the single answers.
    QCOMPARE(m_manager->startupExtension(alpha), 0);
    QCOMPARE(m_manager->shutdownAllExtensions(), 0);
    // gamma was disabled before this and ends at 1 like the others.
    for (ZExtension* ext : qAsConst(m_manager->extensions))
        QCOMPARE(ext->getStatus(), 1);
    QCOMPARE(calls(alpha).last(), QString("shutdown"));

    // Loading again empties the list first.
    QCOMPARE(m_manager->loadAllExtensions(), 3);
    QCOMPARE(m_manager->extensions.size(), 3);
    // The old pointer serves as an address to look for and is not followed; after a reload,
    // extensions have to be fetched anew.
    QVERIFY(!m_manager->extensions.contains(alpha));
}

void TestZExtensionManager::messagesToMain()
{
    // init() has left the manager without a window, which gives -1.
    QCOMPARE(m_manager->sendMessage2Main("zthingSelected", {}), -1);

    MessageWindow window;
    m_manager->mainWindow = &window;
    ZNote note;
    QCOMPARE(m_manager->sendMessage2Main("zthingSelected", {{"thing", QVariant::fromValue(&note)}}), 1);
    // A pointer of another type, a null note or text is not a note.
    QCOMPARE(m_manager->sendMessage2Main("zthingSelected", {{"thing", QVariant::fromValue<ZThing*>(&note)}}), 2);
    QCOMPARE(m_manager->sendMessage2Main("zthingSelected", {{"thing", QVariant::fromValue<ZNote*>(nullptr)}}), 2);
    QCOMPARE(m_manager->sendMessage2Main("zthingSelected", {{"thing", "note"}}), 2);
    // The three refused payloads reached the window too; the call made before the window was set
    // did not.
    QCOMPARE(window.received.size(), 4);

    // The manager reaches the window it holds even when the broker has none.
    ZNoteGuiBroker::getInstance()->target = nullptr;
    QCOMPARE(ZNoteGuiBroker::getInstance()->onMessage("zthingSelected", {}), -1);
    QCOMPARE(window.received.size(), 4);
}

void TestZExtensionManager::pointerPayloads_data()
{
    // Selects a case of the switch in pointerPayloads(); 3 has no case of its own and leaves the
    // map empty.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");

    QTest::newRow("address of the caller's variable") << 0 << 0;
    QTest::newRow("null pointer") << 1 << -1;
    QTest::newRow("address as a number") << 2 << -1;
    QTest::newRow("missing") << 3 << -1;
    QTest::newRow("object pointer, not void") << 4 << -1;
}

void TestZExtensionManager::pointerPayloads()
{
    QFETCH(int, kind);
    QFETCH(int, answer);

    const QString dir = m_app->addFolder("one", "extension.json",
                                         descriptor("ext.p", "P", "dynamiclib", "libext.so"));
    QVERIFY(AppFolder::addLibrary(dir, "testrecorder", "libext.so"));
    QCOMPARE(m_manager->loadAllExtensions(), 1);
    m_manager->startupAllExtensions();

    // The plug-in writes its object through the address of this variable during the call, so the
    // variable must outlive sendMessageById().
    QObject* created = nullptr;
    QMap<QString, QVariant> params;
    switch (kind) {
    case 0: params.insert("userdata", QVariant::fromValue<void*>(&created)); break;
    case 1: params.insert("userdata", QVariant::fromValue<void*>(nullptr)); break;
    // The very address that works in case 0, but stored as an integer: the type held by the
    // QVariant decides, not its value.
    case 2: params.insert("userdata", QVariant::fromValue(quintptr(&created))); break;
    case 4: params.insert("userdata", QVariant::fromValue<QObject*>(m_manager)); break;
    default: break;
    }
    QCOMPARE(m_manager->sendMessageById("ext.p", "newinstance", params), answer);
    // Ties the answer to the effect: 0 comes with a filled variable, -1 with an untouched one.
    QCOMPARE(created != nullptr, answer == 0);
    if (created)
        QCOMPARE(created, dynamic_cast<QObject*>(m_manager->extensions.first()->getPluginHandle()));
}

void TestZExtensionManager::scriptGlobal()
{
    const QString dir = m_app->addFolder("one", "extension.json",
                                         descriptor("ext.s", "S", "dynamiclib", "libext.so"));
    QVERIFY(AppFolder::addLibrary(dir, "testrecorder", "libext.so"));
    QCOMPARE(m_manager->loadAllExtensions(), 1);
    // Messages reach running extensions alone, so the script calls below need this step.
    m_manager->startupAllExtensions();

    QScriptEngine engine;
    m_manager->installScriptGlobal(&engine);
    // The script object becomes the parameter map, so its answer 11 comes back as the result; the
    // empty object in the next call gives the plug-in's usual 7.
    QCOMPARE(engine.evaluate("tolvarnoteextensions.sendMessageById('ext.s', 'fromscript', { answer: 11 })").toInt32(), 11);
    QCOMPARE(engine.evaluate("tolvarnoteextensions.sendMessageByName('S', 'byname', {})").toInt32(), 7);
    // No main window is set in this test, so the script sees the same -1 as a C++ caller.
    QCOMPARE(engine.evaluate("tolvarnoteextensions.sendMessage2Main('x', {})").toInt32(), -1);
    // Two entries follow the startup: the message meant for the main window did not end up at the
    // plug-in.
    QCOMPARE(calls(m_manager->extensions.first()).mid(1), (QStringList{"message fromscript", "message byname"}));
}

QTEST_MAIN(TestZExtensionManager)
#include "tst_zextensionmanager.moc"
