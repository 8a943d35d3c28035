// The script engine of the main window: its globals, the start of the
// extensions after them, and running script texts and files.
#include "storesfixture.h"

#include "importdialog.h"
#include "zcommonimporter.h"
#include "zdialogprovider.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zfakeshortcutbackend.h"
#include "zglobalshortcut.h"
#include "zlabelstatus.h"
#include "zlogcapture.h"
#include "zscriptrunner.h"
#include "zscriptstopper.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotestoretestaccess.h"
#include "tolvartableview.h"
#include "ztabwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScriptEngine>
#include <QSqlQuery>
#include <QStatusBar>
#include <QWindow>

using namespace StoresFixture;

namespace {

// A hot key back end that writes each registration into the start order.
class OrderKeys : public ZFakeShortcutBackend
{
public:
    bool registerShortcut(Qt::Key key, Qt::KeyboardModifiers mods) override
    {
        QStringList order = qApp->property("startOrder").toStringList();
        order << QStringLiteral("hotkey");
        qApp->setProperty("startOrder", order);
        return ZFakeShortcutBackend::registerShortcut(key, mods);
    }
};

// A script that runs for the given seconds unless stopped; bounded, so a
// fault fails the test rather than hanging it.
QString busyFor(int seconds)
{
    return QStringLiteral("var end = Date.now() + %1; while (Date.now() < end) {}").arg(seconds * 1000);
}

QScriptEngine* engine()
{
    return ZNoteSession::getInstance()->getScriptEngine();
}

} // namespace

// What a script sees of the window after it asked for something unsafe.
class RequestProbe : public QObject
{
    Q_OBJECT
public:
    QPointer<ZNoteStore> store;
    QPointer<QWidget> window;
    QPointer<ZNoteMainGui> gui;
    bool lookedAt = false;
    bool stillThere = false;

public slots:
    void look()
    {
        lookedAt = true;
        stillThere = gui && window && window->isVisible() && store
                     && ZNoteSession::getInstance()->storeList.contains(store.data());
    }
};

// Shows dialogs for real, as the window does, and answers the folder
// question with folder.
class ShownDialogs : public Dialogs
{
public:
    void showDialog(QDialog* dialog) override { ZDialogProvider::showDialog(dialog); }
};

// Records, each time the stop box's window shows, the window it stands on
// at that moment (the window manager stacks it by that one when it maps).
class BoxShowProbe : public QObject
{
public:
    QList<QWindow*> standsOn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && event->type() == QEvent::Show) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QLatin1String("scriptStopBox") && top->windowHandle() == window)
                    standsOn << window->transientParent();
            }
        }
        return false;
    }
};

class TestZScriptRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void runScript_data();
    void runScript();
    void runScriptFile_data();
    void runScriptFile();
    void globalsReachTheWindow();
    void extensionsStartAfterGlobalsBeforeHotKeys();
    void scriptEditorActionWithoutEditor();
    void styleButtonStylesCurrentNote_data();
    void styleButtonStylesCurrentNote();
    void importerButtonAsksTheImporter();
    void longScriptStoppedFromItsBox();
    void closeAndExitWaitForScript_data();
    void closeAndExitWaitForScript();
    void scriptsOwnRequestWaitsForItsEnd_data();
    void scriptsOwnRequestWaitsForItsEnd();
    void stopReachesScriptInItsDialog();
    void keysTypedDuringRunArriveAfter();
    void importDialogWaitsForItsScript_data();
    void importDialogWaitsForItsScript();
    void stopBoxStandsOnModalFromFirstShow();
    void typingBeyondTheCapTold_data();
    void typingBeyondTheCapTold();
    void outsideInputWaitsForRun_data();
    void outsideInputWaitsForRun();

private:
    // Copies the recording plug-in into Extensions/<folder> under the name.
    void installRecorder(const QString& folder, const QString& name);

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    Dialogs* m_dialogs = nullptr;
    OrderKeys m_keys;
};

void TestZScriptRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    ZGlobalShortcut::setBackend(&m_keys);
}

void TestZScriptRun::cleanupTestCase()
{
    ZGlobalShortcut::setBackend(nullptr);
    delete m_dialogs;
}

void TestZScriptRun::cleanup()
{
    CatalogFixture::closeAllStores();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestZScriptRun::runScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("result");
    // What the WARN lines must and must not hold.
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QString>("notLogged");

    QTest::newRow("value") << "1 + 1" << 0 << QStringList() << QString();
    QTest::newRow("defines a global") << "var defined = 42; defined" << 0 << QStringList() << QString();
    QTest::newRow("throws") << "throw new Error('boom')" << -1
                            << QStringList{"run Script failed:", "line 1", "Script result:", "boom"} << QString();
    QTest::newRow("fails on its third line")
        << "var a = 1;\nvar b = 2;\nnull.x;" << -1 << QStringList{"line 3", "var a = 1;...", "TypeError"}
        << "null.x";
    QTest::newRow("syntax error") << "var = ;" << -1 << QStringList{"SyntaxError"} << QString();
    const QString longScript = QStringLiteral("var s = '") + QString(300, QLatin1Char('a'))
        + QStringLiteral("'; throw 'long';");
    QTest::newRow("long text shortened")
        << longScript << -1 << QStringList{"var s = 'aaaa", "...", "long"} << QString(200, QLatin1Char('a'));
}

void TestZScriptRun::runScript()
{
    QFETCH(QString, script);
    QFETCH(int, result);
    QFETCH(QStringList, logged);
    QFETCH(QString, notLogged);

    Window win;
    ZLogCapture log;
    QCOMPARE(win.gui->runScript(script), result);
    QCOMPARE(log.count(ZLogging::WarnLevel), result ? 2 : 0);
    for (const QString& text : logged)
        QVERIFY2(log.has(ZLogging::WarnLevel, text), qPrintable(text + QStringLiteral(" in ") + log.text()));
    if (!notLogged.isEmpty())
        QVERIFY2(!log.contains(notLogged), qPrintable(log.text()));
    // A failure leaves the engine usable.
    QVERIFY(!engine()->hasUncaughtException());
    QCOMPARE(win.gui->runScript(QStringLiteral("2 * 3")), 0);
}

void TestZScriptRun::runScriptFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("result");
    // The value the script leaves in the global "fileResult" ("" for none).
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("value") << QByteArray("fileResult = 'ok';") << true << 0 << "ok" << "runScriptFile:";
    QTest::newRow("throws") << QByteArray("fileResult = 'before';\nthrow 'file boom';") << true << -1 << "before"
                            << "file boom";
    QTest::newRow("missing file") << QByteArray() << false << 0 << "" << "runScriptFile error:";
    QTest::newRow("ends at a zero byte") << QByteArray("fileResult = 'kept';\0throw 'never';", 34) << true << 0
                                         << "kept" << "runScriptFile:";
    QTest::newRow("UTF-8 text") << QByteArray("fileResult = '\xc3\xa9t\xc3\xa9 \xe2\x9c\x93';") << true << 0
                                << QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x9c\x93") << "runScriptFile:";
}

void TestZScriptRun::runScriptFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(int, result);
    QFETCH(QString, value);
    QFETCH(QString, logLine);

    const QString file = path(QStringLiteral("script.js"));
    QFile::remove(file);
    if (exists) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), qint64(content.size()));
    }
    Window win;
    engine()->globalObject().setProperty(QStringLiteral("fileResult"), QString());
    ZLogCapture log;
    QCOMPARE(win.gui->runScriptFile(file), result);
    QCOMPARE(engine()->globalObject().property(QStringLiteral("fileResult")).toString(), value);
    QVERIFY2(log.contains(logLine), qPrintable(log.text()));
    QVERIFY2(log.contains(file), qPrintable(log.text()));
    if (!exists)
        QCOMPARE(log.count(ZLogging::DebugLevel), 1);
    QCOMPARE(log.count(ZLogging::WarnLevel), result ? 2 : 0);
}

void TestZScriptRun::globalsReachTheWindow()
{
    Window win;
    win.gui->initScriptEngine(engine());
    QCOMPARE(ZExtensionManager::getInstance()->mainWindow, static_cast<ZNoteGui*>(win.gui.data()));
    QScriptValue global = engine()->globalObject();
    QCOMPARE(global.property(QStringLiteral("tolvarnotegui")).toQObject(), win.gui.data());
    QCOMPARE(global.property(QStringLiteral("tolvarnoteextensions")).toQObject(),
             static_cast<QObject*>(ZExtensionManager::getInstance()));

    // Slots of the window and of the manager are callable by name.
    QCOMPARE(win.gui->runScript(QStringLiteral("tolvarnotegui.forceRefreshNoteView();"
                                               "tolvarnotegui.showMainStatus('from a script');")),
             0);
    auto* box = win.gui->findChild<ZLabelStatus*>(QStringLiteral("statusBox1"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("from a script"));
    QCOMPARE(win.gui->runScript(QStringLiteral("if (tolvarnoteextensions.sendMessageByName('none', 'open', {}) "
                                               "!= -1) throw 'answered';")),
             0);
    // A script may run a script through the window.
    QCOMPARE(win.gui->runScript(QStringLiteral("if (tolvarnotegui.runScript('throw 1') != -1) throw 'nested';")), 0);
}

void TestZScriptRun::extensionsStartAfterGlobalsBeforeHotKeys()
{
    const QString folder = path(QStringLiteral("Extensions/scriptorder"));
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(folder + QStringLiteral("/libtestscriptorder.so"));
    QVERIFY(QFile::copy(QStringLiteral(GUI_TEST_PLUGIN_DIR "/libtestscriptorder.so"),
                        folder + QStringLiteral("/libtestscriptorder.so")));
    QFile descriptor(folder + QStringLiteral("/extension.json"));
    QVERIFY(descriptor.open(QIODevice::WriteOnly));
    descriptor.write("{\"uid\":\"scriptorder\",\"name\":\"scriptorder\",\"launchType\":\"dynamiclib\","
                     "\"launchFile\":\"libtestscriptorder.so\"}");
    descriptor.close();

    qApp->setProperty("startOrder", QStringList());
    {
        Window win;
        win.gui->initScriptEngine(engine());
        ZExtension* ext = ZExtensionManager::getInstance()->getExtensionByName(QStringLiteral("scriptorder"));
        QVERIFY(ext);
        QCOMPARE(ext->getStatus(), int(ZExtension::Running));
        QCOMPARE(qApp->property("startOrder").toStringList(),
                 QStringList({"startup globals=yes main=yes", "hotkey", "hotkey"}));
    }
    QVERIFY(QDir(folder).removeRecursively());
    ZExtensionManager::getInstance()->loadAllExtensions();
}

// Without a script editor extension the action does nothing.
void TestZScriptRun::scriptEditorActionWithoutEditor()
{
    Window win;
    auto* action = win.host->findChild<QAction*>(QStringLiteral("scriptEditorAction"));
    QVERIFY(action);
    const int tabs = win.gui->centerTabWidget()->count();
    action->trigger();
    QCOMPARE(win.gui->centerTabWidget()->count(), tabs);
}

void TestZScriptRun::installRecorder(const QString& folder, const QString& name)
{
    const QString dir = path(QStringLiteral("Extensions/") + folder);
    QVERIFY(QDir().mkpath(dir));
    QFile::remove(dir + QStringLiteral("/libtestscriptorder.so"));
    QVERIFY(QFile::copy(QStringLiteral(GUI_TEST_PLUGIN_DIR "/libtestscriptorder.so"),
                        dir + QStringLiteral("/libtestscriptorder.so")));
    QFile descriptor(dir + QStringLiteral("/extension.json"));
    QVERIFY(descriptor.open(QIODevice::WriteOnly));
    descriptor.write(QStringLiteral("{\"uid\":\"%1\",\"name\":\"%2\",\"launchType\":\"dynamiclib\","
                                    "\"launchFile\":\"libtestscriptorder.so\"}")
                         .arg(folder, name)
                         .toUtf8());
}

void TestZScriptRun::styleButtonStylesCurrentNote_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("saved") << false;
    QTest::newRow("write refused") << true;
}

// The first test button gives the current note a yellow preview and a red
// bold title and saves it; its other style values stay. A save the store
// refuses is told to the user.
void TestZScriptRun::styleButtonStylesCurrentNote()
{
    QFETCH(bool, refused);
    static int stores = 0;
    Window win;
    ZNoteStore* store = win.gui->loadNoteStore(makeStoreFile(path(QStringLiteral("styled%1").arg(++stores))));
    QVERIFY(store);
    ZNote* note = CatalogFixture::addNote(store, store->getRootCategory(), QStringLiteral("Styled note"));
    QVERIFY(note);
    note->setStyle(QStringLiteral("znote_fontstyle"), QStringLiteral("Serif,12"));
    QVERIFY(note->saveNote(false));
    win.gui->onCatalogSelected(store->getRootCategory());
    ZNoteListView* list = win.gui->noteListView();
    list->tableView()->setCurrentIndex(list->proxyModel()->index(0, 0));
    QCOMPARE(win.gui->getCurrNote(), note);
    if (refused) {
        QSqlQuery trigger(ZNoteStoreTestAccess::database(store));
        QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE UPDATE ON note "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    m_dialogs->warnings = 0;

    QVERIFY(QMetaObject::invokeMethod(win.gui, "onTestBtn1"));
    QCOMPARE(note->getStyle(QStringLiteral("znote_preview_style")), QStringLiteral("background-color : yellow;"));
    QCOMPARE(note->getStyle(QStringLiteral("znote_preview_title")), QStringLiteral("color:red;font: bold 14px;"));
    QCOMPARE(note->getStyle(QStringLiteral("znote_fontstyle")), QStringLiteral("Serif,12"));
    QCOMPARE(m_dialogs->warnings, refused ? 1 : 0);
    if (refused)
        QVERIFY(m_dialogs->lastWarning.contains(QStringLiteral("\"Styled note\"")));

    QSqlQuery row(ZNoteStoreTestAccess::database(store));
    QVERIFY(row.exec(QStringLiteral("SELECT style FROM note WHERE uid = '%1'").arg(note->getUid())) && row.next());
    const QString stored = row.value(0).toString();
    QCOMPARE(stored.contains(QLatin1String("yellow")), !refused);
    QCOMPARE(stored.contains(QLatin1String("bold 14px")), !refused);
    QVERIFY(stored.contains(QLatin1String("Serif,12")));
}

// The third test button sends "open" with {"sdf": "aef"} to the extension
// named "tolvarimporter"; without it nothing happens.
void TestZScriptRun::importerButtonAsksTheImporter()
{
    {
        Window win;
        win.gui->initScriptEngine(engine());
        QVERIFY(QMetaObject::invokeMethod(win.gui, "onTestBtn3"));
    }
    installRecorder(QStringLiteral("importer"), QStringLiteral("tolvarimporter"));
    qApp->setProperty("messages", QStringList());
    {
        Window win;
        win.gui->initScriptEngine(engine());
        QVERIFY(ZExtensionManager::getInstance()->getExtensionByName(QStringLiteral("tolvarimporter")));
        QVERIFY(QMetaObject::invokeMethod(win.gui, "onTestBtn3"));
        QCOMPARE(qApp->property("messages").toStringList(), QStringList{QStringLiteral("open sdf=aef")});
    }
    QVERIFY(QDir(path(QStringLiteral("Extensions/importer"))).removeRecursively());
    ZExtensionManager::getInstance()->loadAllExtensions();
}

// A script that does not end: the window still paints, the user's clicks
// and keys elsewhere wait (nothing can start a second script), the box the
// run shows stops it, and the status says so.
void TestZScriptRun::longScriptStoppedFromItsBox()
{
    Window win;
    win.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.host));
    QPushButton other(QStringLiteral("Run again"));
    int clicks = 0;
    connect(&other, &QPushButton::clicked, [&clicks]() { ++clicks; });
    QLineEdit typed;
    other.show();
    typed.show();

    bool boxShown = false;
    bool triedInput = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, [&]() {
        if (!triedInput) {
            triedInput = true;
            QTest::mouseClick(&other, Qt::LeftButton);
            QTest::keyClicks(&typed, QStringLiteral("abc"));
        }
        auto* box = win.host->findChild<QDialog*>(QStringLiteral("scriptStopBox"));
        if (box && box->isVisible()) {
            boxShown = true;
            auto* stop = box->findChild<QPushButton*>(QStringLiteral("stopScriptButton"));
            if (stop)
                QTest::mouseClick(stop, Qt::LeftButton);
        }
    });
    poll.start();
    ZLogCapture log;
    QCOMPARE(win.gui->runScript(busyFor(30)), -1);
    poll.stop();

    QVERIFY(triedInput);
    QVERIFY(boxShown);
    QCOMPARE(clicks, 0);
    QCOMPARE(typed.text(), QString());
    QVERIFY2(log.contains(QStringLiteral("stopped")), qPrintable(log.text()));
    auto* status = win.gui->findChild<ZLabelStatus*>(QStringLiteral("statusBox1"));
    QVERIFY(status);
    QCOMPARE(status->text(), ZScriptRunner::stoppedText());
    QVERIFY(!win.host->findChild<QDialog*>(QStringLiteral("scriptStopBox"))->isVisible());

    // Once it ended, the window takes input and runs scripts again.
    QTest::mouseClick(&other, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(win.gui->runScript(QStringLiteral("1 + 1")), 0);
    // A second endless run runs, and is stopped in turn.
    bool runningAgain = false;
    QTimer::singleShot(200, [&runningAgain]() {
        runningAgain = ZScriptRunner::instance()->isRunning();
        ZScriptRunner::instance()->stop();
    });
    QCOMPARE(win.gui->runScript(busyFor(30)), -1);
    QVERIFY(runningAgain);
}

// A window closed or the program left while a script runs stops the script
// and goes on once it has ended, never under it (the engine goes with the
// window).
void TestZScriptRun::closeAndExitWaitForScript_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("a window closed") << "close";
    QTest::newRow("exit") << "exit";
}

void TestZScriptRun::closeAndExitWaitForScript()
{
    QFETCH(QString, road);

    Window win;
    QWidget other;
    other.show();
    bool closedAtOnce = true;
    bool runningAfter = false;
    bool guiAfter = false;
    QTimer::singleShot(100, [&]() {
        if (road == QLatin1String("close"))
            closedAtOnce = other.close();
        else
            win.gui->onMainExitAction();
        closedAtOnce = closedAtOnce && road == QLatin1String("close");
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runningAfter = ZScriptRunner::instance()->isRunning();
        guiAfter = !win.gui.isNull();
    });
    QPointer<ZNoteMainGui> gui = win.gui;
    QCOMPARE(gui->runScript(busyFor(20)), -1);
    QVERIFY(ZScriptRunner::instance()->wasStopped());
    QVERIFY(runningAfter);
    QVERIFY(guiAfter);
    if (road == QLatin1String("close")) {
        QVERIFY(!closedAtOnce);
        QTRY_VERIFY(!other.isVisible());
    } else {
        QTRY_VERIFY(win.gui.isNull());
    }
}

// What a script asks of the window that cannot be done under it (closing a
// store, leaving the program, closing a window) is done once it ended; the
// script runs on to its end and its run counts as a success.
void TestZScriptRun::scriptsOwnRequestWaitsForItsEnd_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("closes a store") << "tolvarnotegui.closeNoteStore(requestedStore);";
    QTest::newRow("exits") << "tolvarnotegui.onMainExitAction();";
    QTest::newRow("closes a window") << "requestedWindow.close();";
}

void TestZScriptRun::scriptsOwnRequestWaitsForItsEnd()
{
    QFETCH(QString, request);
    static int stores = 0;
    Window win;
    win.gui->initScriptEngine(engine());
    ZNoteStore* store = win.gui->loadNoteStore(makeStoreFile(path(QStringLiteral("requested%1").arg(++stores))));
    QVERIFY(store);
    QWidget other;
    other.show();
    RequestProbe probe;
    probe.store = store;
    probe.window = &other;
    probe.gui = win.gui;
    QScriptValue global = engine()->globalObject();
    global.setProperty(QStringLiteral("requestedStore"), engine()->newQObject(store));
    global.setProperty(QStringLiteral("requestedWindow"), engine()->newQObject(&other));
    global.setProperty(QStringLiteral("probe"), engine()->newQObject(&probe));
    global.setProperty(QStringLiteral("ranOn"), false);

    // After its request the script lets events through a while, looks, and
    // ends.
    QPointer<ZNoteMainGui> gui = win.gui;
    const int result = gui->runScript(request
                                      + QStringLiteral("var end = Date.now() + 300; while (Date.now() < end) {} "
                                                       "probe.look(); ranOn = true;"));
    const bool ranOn = global.property(QStringLiteral("ranOn")).toBool();
    for (const char* name : {"requestedStore", "requestedWindow", "probe", "ranOn"})
        global.setProperty(QLatin1String(name), QScriptValue());

    QCOMPARE(result, 0);
    QVERIFY(!ZScriptRunner::instance()->wasStopped());
    QVERIFY(ranOn);
    QVERIFY(probe.lookedAt);
    QVERIFY(probe.stillThere);
    // Then what it asked for is done.
    if (request.contains(QLatin1String("closeNoteStore")))
        QTRY_VERIFY(!ZNoteSession::getInstance()->storeList.contains(store));
    else if (request.contains(QLatin1String("onMainExitAction")))
        QTRY_VERIFY(gui.isNull());
    else
        QTRY_VERIFY(!other.isVisible());
}

// A script that opens a modal dialog again and again: the stop box stands
// above the dialog, so the user reaches it, and its Stop ends the dialog
// and the script.
void TestZScriptRun::stopReachesScriptInItsDialog()
{
    Window win;
    win.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.host));
    win.gui->initScriptEngine(engine());
    ZNoteStore* store = win.gui->loadNoteStore(makeStoreFile(path(QStringLiteral("dialogs"))));
    QVERIFY(store);
    QScriptValue global = engine()->globalObject();
    global.setProperty(QStringLiteral("looped"), engine()->newQObject(store));
    global.setProperty(QStringLiteral("opened"), 0);
    // The dialogs run their own loops here, as they do for the user.
    ZDialogProvider::setInstance(nullptr);

    bool clicked = false;
    QPointer<QWidget> lastModal;
    QElapsedTimer modalShown;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = win.host->findChild<QDialog*>(QStringLiteral("scriptStopBox"));
        if (modal && modal != box && box && box->isVisible() && box->windowHandle() && !clicked) {
            // A click as the window system delivers it: a window a modal
            // dialog blocks does not get it.
            auto* stop = box->findChild<QPushButton*>(QStringLiteral("stopScriptButton"));
            QVERIFY(stop);
            clicked = true;
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              stop->mapTo(box, stop->rect().center()));
        }
        // The user gives up on a dialog after a while: a fault ends rather
        // than hangs.
        if (modal != lastModal) {
            lastModal = modal;
            modalShown.start();
        } else if (modal && modalShown.elapsed() > 3000) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    poll.start();
    const int result = win.gui->runScript(QStringLiteral(
        "for (var i = 0; i < 3; ++i) { tolvarnotegui.thumbnailNoteStore(looped); opened = i + 1; }"));
    poll.stop();
    ZDialogProvider::setInstance(m_dialogs);
    const int opened = global.property(QStringLiteral("opened")).toInt32();
    global.setProperty(QStringLiteral("looped"), QScriptValue());

    QVERIFY(clicked);
    QCOMPARE(result, -1);
    QVERIFY(ZScriptRunner::instance()->wasStopped());
    QCOMPARE(opened, 0);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Keys typed while a script runs are not lost: they wait for its end and
// then reach the widget they were typed into, shortcuts too, in order.
void TestZScriptRun::keysTypedDuringRunArriveAfter()
{
    Window win;
    QLineEdit typed;
    int shortcuts = 0;
    QAction shortcut(&typed);
    shortcut.setShortcut(QKeySequence(Qt::Key_F7));
    typed.addAction(&shortcut);
    connect(&shortcut, &QAction::triggered, [&shortcuts]() { ++shortcuts; });
    typed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typed));
    typed.activateWindow();
    typed.setFocus();

    engine()->globalObject().setProperty(QStringLiteral("keysTyped"), false);
    QTimer::singleShot(100, [&]() {
        QTest::keyClicks(&typed, QStringLiteral("ab"));
        QTest::keyClick(&typed, Qt::Key_F7);
        QTest::keyClicks(&typed, QStringLiteral("c"));
        engine()->globalObject().setProperty(QStringLiteral("keysTyped"), true);
    });
    // Bounded, so a fault fails the test rather than hanging it.
    QCOMPARE(win.gui->runScript(QStringLiteral(
                 "var end = Date.now() + 20000; while (!keysTyped && Date.now() < end) {}")),
             0);
    engine()->globalObject().setProperty(QStringLiteral("keysTyped"), QScriptValue());
    // Nothing reached the widget under the script.
    QCOMPARE(typed.text(), QString());
    QCOMPARE(shortcuts, 0);

    QTRY_COMPARE(typed.text(), QStringLiteral("abc"));
    QCOMPARE(shortcuts, 1);
    QTest::keyClicks(&typed, QStringLiteral("d"));
    QCOMPARE(typed.text(), QStringLiteral("abcd"));
}

// File > Import From FileSystem into a category whose script is slow: what
// the user does to the import dialog meanwhile waits for the script (the
// dialog's own code waits for it), and every road that ends the import ends
// it after the source under way, leaving the second. A close from the title
// bar stops the script and closes the dialog once it returned; Escape stops
// the import then, as Stop does. The dialog's Stop lets the script end and
// the import stops after it; the stop box's Stop Script stops the script and
// the import with it. The dialog says it is stopping meanwhile, and once
// stopped, how many files it imported.
void TestZScriptRun::importDialogWaitsForItsScript_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("showsStopping");
    QTest::addColumn<bool>("openAfter");
    QTest::newRow("closed from its title bar") << "close" << true << true << false;
    QTest::newRow("Escape typed") << "escape" << false << false << true;
    QTest::newRow("Stop clicked") << "click" << false << true << true;
    QTest::newRow("Stop Script clicked in the stop box") << "box" << true << true << true;
}

void TestZScriptRun::importDialogWaitsForItsScript()
{
    QFETCH(QString, act);
    QFETCH(bool, stopped);
    QFETCH(bool, showsStopping);
    QFETCH(bool, openAfter);
    // The first source's script is held; the second source never comes.
    const int heldRun = 1;
    const int notes = 1;
    static int runs = 0;
    ++runs;

    Window win;
    win.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.host));
    win.gui->initScriptEngine(engine());
    ZNoteStore* store = win.gui->loadNoteStore(makeStoreFile(path(QStringLiteral("imported%1").arg(runs))));
    QVERIFY(store);
    ZNoteCategory* slow = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Slow"));
    QVERIFY(slow);
    // Waits in the chosen note's run until the test lets it go (bounded).
    const QString script = QStringLiteral(
        "(function(category){ ++importRuns; if (importRuns != heldRun) return;"
        " var end = Date.now() + 20000; while (!released && Date.now() < end) {} })");
    slow->setScript(script);
    QVERIFY(store->approveScript(script));
    QScriptValue global = engine()->globalObject();
    global.setProperty(QStringLiteral("importRuns"), 0);
    global.setProperty(QStringLiteral("heldRun"), heldRun);
    global.setProperty(QStringLiteral("released"), false);
    const QString sources = path(QStringLiteral("sources%1").arg(runs));
    QVERIFY(QDir().mkpath(sources));
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile file(sources + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("some text") > 0);
    }
    const uint before = store->getNoteCount();

    // Puts the test's provider back once the shown dialogs' one is gone.
    struct Restore {
        Dialogs* dialogs;
        ~Restore() { ZDialogProvider::setInstance(dialogs); }
    } restore{m_dialogs};
    ShownDialogs dialogs;
    dialogs.folder = sources;
    ZCommonImporter importer(win.host);
    importer.actions().at(0)->trigger();
    QPointer<ImportDialog> dialog;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ImportDialog*>(top))
            dialog = found;
    }
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->onCatalogSelected(slow);
    dialog->keepStructureBox()->setChecked(false);
    dialog->onBrowseSrcDir();
    QCOMPARE(dialog->sourceList()->count(), 2);
    bool done = false;
    connect(dialog.data(), &ImportDialog::noteImportDone, [&done]() { done = true; });

    bool acted = false;
    bool heldWhileRunning = true;
    bool stoppingShown = true;
    QElapsedTimer sinceHeld;
    QElapsedTimer sinceActed;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, [&]() {
        if (!ZScriptRunner::instance()->isRunning()
            || global.property(QStringLiteral("importRuns")).toInt32() != heldRun)
            return;
        if (!sinceHeld.isValid()) {
            sinceHeld.start();
            return;
        }
        auto* box = win.host->findChild<QDialog*>(QStringLiteral("scriptStopBox"));
        const bool boxUp = box && box->isVisible();
        if (!acted && sinceHeld.elapsed() > 200 && (act != QLatin1String("box") || boxUp)) {
            acted = true;
            sinceActed.start();
            if (act == QLatin1String("close")) {
                // What the window manager sends for the title bar's button.
                QCloseEvent close;
                QCoreApplication::sendEvent(dialog->windowHandle(), &close);
            } else if (act == QLatin1String("escape")) {
                QTest::keyClick(dialog.data(), Qt::Key_Escape);
            } else if (act == QLatin1String("click")) {
                QVERIFY(dialog->stopButton()->isEnabled());
                QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
            } else {
                auto* stop = box->findChild<QPushButton*>(QStringLiteral("stopScriptButton"));
                QVERIFY(stop);
                QTest::mouseClick(stop, Qt::LeftButton);
            }
        }
        if (acted && ZScriptRunner::instance()->isRunning()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            heldWhileRunning = heldWhileRunning && dialog && dialog->isVisible() && dialog->isImporting();
            stoppingShown = stoppingShown && dialog && dialog->isStopping() == showsStopping
                            && (dialog->stopButton()->text() == QLatin1String("Stopping...")) == showsStopping
                            && (!showsStopping || !dialog->stopButton()->isEnabled());
            if (sinceActed.elapsed() > 400)
                global.setProperty(QStringLiteral("released"), true);
        }
    });
    poll.start();
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    poll.stop();
    QVERIFY(acted);
    QVERIFY(heldWhileRunning);
    QVERIFY(stoppingShown);
    QCOMPARE(ZScriptRunner::instance()->wasStopped(), stopped);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!dialog.isNull() && dialog->isVisible(), openAfter);
    if (openAfter) {
        // Back to its stand before the run: Start imports the sources again.
        QVERIFY(!dialog->isImporting() && !dialog->isStopping());
        QCOMPARE(dialog->stopButton()->text(), QStringLiteral("Stop"));
        QVERIFY(!dialog->stopButton()->isEnabled());
        QVERIFY(dialog->startButton()->isEnabled());
        QCOMPARE(dialog->statusLabel()->text(), QStringLiteral("Import stopped: 1 of 2 files imported."));
    }
    QCOMPARE(int(store->getNoteCount() - before), notes);
    QCOMPARE(global.property(QStringLiteral("importRuns")).toInt32(), notes);
    for (const char* name : {"importRuns", "heldRun", "released"})
        global.setProperty(QLatin1String(name), QScriptValue());
    delete dialog;
}

// The stop box stands on the modal dialog from its first show: a stay-on-top
// dialog shown before the run, and one shown during it.
void TestZScriptRun::stopBoxStandsOnModalFromFirstShow()
{
    Window win;
    win.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.host));
    QDialog before;
    before.setWindowFlags(before.windowFlags() | Qt::WindowStaysOnTopHint);
    before.setWindowModality(Qt::WindowModal);
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));
    QDialog during;
    during.setModal(true);
    BoxShowProbe probe;
    qApp->installEventFilter(&probe);

    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, [&]() {
        auto* box = win.host->findChild<QDialog*>(QStringLiteral("scriptStopBox"));
        if (!box || !box->isVisible())
            return;
        if (!during.isVisible() && probe.standsOn.size() == 1)
            during.show();
        else if (probe.standsOn.size() >= 2)
            ZScriptRunner::instance()->stop();
    });
    poll.start();
    const int result = win.gui->runScript(busyFor(20));
    poll.stop();
    qApp->removeEventFilter(&probe);
    during.hide();

    QVERIFY(!probe.standsOn.isEmpty());
    QCOMPARE(probe.standsOn.at(0), before.windowHandle());
    QCOMPARE(probe.standsOn.size(), 2);
    QCOMPARE(probe.standsOn.at(1), during.windowHandle());
    QCOMPARE(result, -1);
}

// The keys typed during a run are kept up to the cap in characters, and
// typing beyond it is told once the run ended.
void TestZScriptRun::typingBeyondTheCapTold_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<QString>("committed"); // an input method's text, after the keys
    QTest::addColumn<bool>("told");
    QTest::newRow("up to the cap") << int(ZScriptStopper::kMostHeldKeys) << QString() << false;
    QTest::newRow("beyond the cap") << int(ZScriptStopper::kMostHeldKeys) + 2000 << QString() << true;
    QTest::newRow("an input method's text") << 100 << QStringLiteral("\u65e5\u672c\u8a9e") << true;
}

void TestZScriptRun::typingBeyondTheCapTold()
{
    QFETCH(int, typed);
    QFETCH(QString, committed);
    QFETCH(bool, told);

    Window win;
    QLineEdit edit;
    edit.setMaxLength(typed + 1);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.activateWindow();
    edit.setFocus();
    QString text;
    while (text.size() < typed)
        text += QStringLiteral("abcdefghi ");
    text.truncate(typed);

    engine()->globalObject().setProperty(QStringLiteral("keysTyped"), false);
    QTimer::singleShot(100, [&]() {
        QTest::keyClicks(&edit, text);
        if (!committed.isEmpty()) {
            QInputMethodEvent input;
            input.setCommitString(committed);
            QCoreApplication::sendEvent(&edit, &input);
        }
        engine()->globalObject().setProperty(QStringLiteral("keysTyped"), true);
    });
    QCOMPARE(win.gui->runScript(QStringLiteral(
                 "var end = Date.now() + 60000; while (!keysTyped && Date.now() < end) {}")),
             0);
    engine()->globalObject().setProperty(QStringLiteral("keysTyped"), QScriptValue());
    QTRY_VERIFY(!edit.text().isEmpty());
    QCOMPARE(edit.text().size(), qMin(typed, int(ZScriptStopper::kMostHeldKeys)));
    QCOMPARE(edit.text(), text.left(ZScriptStopper::kMostHeldKeys));
    auto* status = win.gui->findChild<ZLabelStatus*>(QStringLiteral("statusBox1"));
    QVERIFY(status);
    QCOMPARE(status->text().contains(QStringLiteral("not kept")), told);
    QCOMPARE(win.host->statusBar()->currentMessage().contains(QStringLiteral("not kept")), told);
    if (told)
        QVERIFY2(status->text().contains(QString::number(qMax(0, typed - int(ZScriptStopper::kMostHeldKeys))
                                                         + committed.size())),
                 qPrintable(status->text()));
}

// What the user gives from outside the window's event filters during a run
// (a desktop hot key, a second start naming a store) waits for the run's
// end, as typed keys do, and is done then.
void TestZScriptRun::outsideInputWaitsForRun_data()
{
    QTest::addColumn<QString>("road");
    // Runs one after the other, the input given during each.
    QTest::addColumn<int>("runs");
    QTest::newRow("show/hide hot key") << "hot key" << 1;
    QTest::newRow("show/hide hot key pressed twice") << "hot key twice" << 1;
    // What waited for one run is done: the key waits for the next run anew.
    QTest::newRow("show/hide hot key in the next run too") << "hot key" << 2;
    QTest::newRow("second start opens a store") << "second start" << 1;
}

void TestZScriptRun::outsideInputWaitsForRun()
{
    QFETCH(QString, road);
    QFETCH(int, runs);
    static int stores = 0;
    Window win;
    win.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.host));
    win.gui->initScriptEngine(engine());
    QVERIFY(win.gui->showHideHotKey());
    const QKeySequence key = win.gui->showHideHotKey()->shortcut();
    QVERIFY(!key.isEmpty());
    const QString storeFile = makeStoreFile(path(QStringLiteral("outside%1").arg(++stores)));
    const int storesBefore = ZNoteSession::getInstance()->storeList.size();
    // The hot key hides the window after the first run, shows it after the
    // second.
    const auto done = [&](int run) {
        if (road.startsWith(QLatin1String("hot key")))
            return (win.host->isMinimized() || !win.host->isVisible()) == (run % 2 == 1);
        return ZNoteSession::getInstance()->storeList.size() > storesBefore;
    };

    for (int run = 1; run <= runs; ++run) {
        bool given = false;
        bool doneDuringRun = false;
        engine()->globalObject().setProperty(QStringLiteral("inputGiven"), false);
        QTimer::singleShot(100, [&]() {
            // Each arrives as its own event let through: the desktop's key
            // event, the local socket's message.
            // Pressed twice (a key held down repeats) it hides the window
            // once after the run, not hides and shows it again.
            if (road.startsWith(QLatin1String("hot key")))
                given = m_keys.press(key) && (road == QLatin1String("hot key") || m_keys.press(key));
            else
                given = QMetaObject::invokeMethod(win.gui, "onMainAppMsg", Q_ARG(QString, storeFile));
            QCoreApplication::processEvents();
            doneDuringRun = done(run);
            engine()->globalObject().setProperty(QStringLiteral("inputGiven"), true);
        });
        QCOMPARE(win.gui->runScript(QStringLiteral(
                     "var end = Date.now() + 20000; while (!inputGiven && Date.now() < end) {}")),
                 0);
        engine()->globalObject().setProperty(QStringLiteral("inputGiven"), QScriptValue());
        QVERIFY(given);
        QVERIFY(!doneDuringRun);
        QTRY_VERIFY(done(run));
        if (road == QLatin1String("hot key twice")) {
            QTest::qWait(200);
            QVERIFY(done(run));
        }
    }
}

QTEST_MAIN(TestZScriptRun)
#include "tst_zscriptrun.moc"
