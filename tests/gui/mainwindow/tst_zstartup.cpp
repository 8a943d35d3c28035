// The staged start-up: what runs when, from the settings a profile holds.
#include "storesfixture.h"

#include "zcatalogview.h"
#include "zconfigwizard.h"
#include "zcsmanager.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zforeignstorelock.h"
#include "zlogcapture.h"
#include "zsecretstore.h"
#include "ztabwidget.h"

#include <QNetworkProxy>
#include <QTreeView>

using namespace StoresFixture;

// Runs the real start-up against throwaway profiles and checks what it leaves behind. A test
// writes settings and store files under m_dir, then builds a Window, and lets the event loop run
// until the staged work is done. Results are read from the open stores, the dialogs answered, the
// log, the settings file and process-wide objects such as the application proxy. Because those
// objects outlive a Window, init() and cleanup() reset shared state around each data row, and some
// tests clear further values themselves. Settings must be in the file before the Window is built.
class TestZStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exampleStoreOnlyWhenNothingOpen_data();
    void exampleStoreOnlyWhenNothingOpen();
    void twoListedStores();
    void defaultStoreInUse_data();
    void defaultStoreInUse();
    void openedStoresChecked();
    void longPanelGroupList();
    void wizardOnFirstRun_data();
    void wizardOnFirstRun();
    void proxyType_data();
    void proxyType();
    void proxyPasswordLeavesSettings();
    void showCloseTab_data();
    void showCloseTab();
    void quickValuesAfterLastStage();
    void exitEarly_data();
    void exitEarly();
    void providerPluginsRegister();

private:
    // Keys carry their ini group, as in "Settings/app.theme", while the quick values are asked for
    // without it, as "app.theme".
    void setValue(const QString& key, const QVariant& value);
    QString path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }

    // Made anew by init() and deleted by cleanup(), so path() may be called only between the two.
    QTemporaryDir* m_dir = nullptr;
    Dialogs* m_dialogs = nullptr;
    // Class names of the dialogs that came up, in order of appearance; filled by the answer
    // callbacks.
    QStringList m_shown;
};

// Qt Test calls this before each data row too, so rows of one test share no profile.
void TestZStartup::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    CatalogFixture::initApp(*m_dir);
    // The secrets go into the temporary folder as well, which keeps the tests away from a real
    // user's file.
    ZSecretStore::setFilePath(path("secrets/secrets.json"));
    m_dialogs = new Dialogs;
    m_shown.clear();
    // Records the dialog and returns 0, the value of QDialog::Rejected, so a dialog a test did not
    // plan for counts as cancelled.
    m_dialogs->answer = [this](QDialog* dialog) {
        m_shown << QString::fromLatin1(dialog->metaObject()->className());
        return 0;
    };
    // The application proxy belongs to the process, so a proxy set by an earlier row would
    // otherwise still be there.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// The order matters: stores are closed and pending deletions run while their files still exist,
// and the folder goes last.
void TestZStartup::cleanup()
{
    CatalogFixture::closeAllStores();
    delete m_dialogs;
    m_dialogs = nullptr;
    // Objects given to deleteLater() would otherwise linger until a later event loop, possibly
    // inside the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZSecretStore::setFilePath(QString());
    delete m_dir;
    m_dir = nullptr;
}

void TestZStartup::setValue(const QString& key, const QVariant& value)
{
    // The local QSettings writes its changes out when it is destroyed, so the value is in the file
    // once this method returns.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(key, value);
}

void TestZStartup::exampleStoreOnlyWhenNothingOpen_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("empty profile") << false;
    QTest::newRow("a store listed") << true;
}

// Checks twice, once before the example store may open and once after, so both its timing and its
// condition are covered.
void TestZStartup::exampleStoreOnlyWhenNothingOpen()
{
    QFETCH(bool, configured);
    QVERIFY(makeExampleZip(path("assets/example.zip"), path("work")));
    // The file is made in both rows but listed in one: in the empty profile it must stay closed
    // although it lies on disk.
    const QString mine = makeStoreFile(path("mine"));
    if (configured)
        writeStoreRows({mine});

    Window win;
    win.host->show();
    // The stores open 100 ms into the start-up (later on a busy machine);
    // the example store is not unpacked before 400 ms after that.
    if (configured)
        QTRY_COMPARE(openStoreFiles(), QStringList{mine});
    else
        QTest::qWait(300);
    // In the empty profile about 300 ms have passed, short of the earliest 100 + 400 = 500 ms, so
    // no store may be open yet.
    QCOMPARE(openStoreFiles(), configured ? QStringList{mine} : QStringList{});
    // For the empty profile this makes 300 + 250 = 550 ms, just past the earliest moment; the
    // retrying compare below covers slower machines.
    QTest::qWait(250);
    const QString example = path("example/index.zns");
    QTRY_COMPARE(openStoreFiles(), configured ? QStringList{mine} : QStringList{example});

    // The category tree shows the store's root.
    auto* tree = win.gui->catalogView()->findChild<QTreeView*>();
    QVERIFY(tree);
    // One top-level row per open store, so a second store opened by mistake would show here too.
    QCOMPARE(tree->model()->rowCount(), 1);
    QCOMPARE(win.gui->leftTabWidget()->currentWidget(), win.gui->catalogView());
}

// The default store is listed second on purpose: it must still open first, which the compare of
// {second, first} checks along with the list order.
void TestZStartup::twoListedStores()
{
    const QString first = makeStoreFile(path("first"));
    const QString second = makeStoreFile(path("second"));
    writeStoreRows({first, second});
    setValue(QStringLiteral("Settings/app.defaultStoreFile"), second);

    Window win;
    // Connected before show(), so that neither of the two storeLoaded signals can be missed.
    QSignalSpy loaded(win.gui.data(), &ZNoteMainGui::storeLoaded);
    win.host->show();
    QTRY_VERIFY(firstStageRun(win));
    QCOMPARE(openStoreFiles(), (QStringList{second, first}));
    QCOMPARE(ZNoteSession::getInstance()->defaultStore->getStoreFileFullName(), second);
    QCOMPARE(loaded.count(), 2);
    auto* tree = win.gui->catalogView()->findChild<QTreeView*>();
    QCOMPARE(tree->model()->rowCount(), 2);
    QVERIFY(!QFile::exists(path("example")));
}

// The default store is open in another program: the start-up says which
// store and what holds it, opens no example store in its place and keeps
// the default setting.
void TestZStartup::defaultStoreInUse_data()
{
    QTest::addColumn<bool>("otherListed");
    QTest::newRow("alone") << false;
    QTest::newRow("another store listed") << true;
}

void TestZStartup::defaultStoreInUse()
{
    QFETCH(bool, otherListed);
    QVERIFY(makeExampleZip(path("assets/example.zip"), path("work")));
    const QString busy = makeStoreFile(path("busy"));
    const QString other = makeStoreFile(path("other"));
    // Declared before the Window and therefore destroyed after it: the store stays locked for the
    // whole life of the window.
    ZForeignStoreLock holder(path("busy"));
    QVERIFY(holder.isHeld());
    writeStoreRows(otherListed ? QStringList{busy, other} : QStringList{busy});
    setValue(QStringLiteral("Settings/app.defaultStoreFile"), busy);

    Window win;
    win.host->show();
    // Waits for the warning itself, which also marks that the start-up has tried the busy store.
    QTRY_COMPARE(m_dialogs->warnings, 1);
    const QString told = m_dialogs->lastWarning;
    QVERIFY2(told.contains(QDir::toNativeSeparators(path("busy"))), qPrintable(told));
    // The space after the number keeps a longer process id from matching: "process 12 " is not
    // found in "process 123 ".
    QVERIFY2(told.contains(QStringLiteral("process %1 ").arg(holder.processId())), qPrintable(told));
    // Leaves time for a repeated warning, which would raise the count to 2.
    QTest::qWait(300);
    QCOMPARE(m_dialogs->warnings, 1);
    QCOMPARE(openStoreFiles(), otherListed ? QStringList{other} : QStringList{});
    QVERIFY(!QFile::exists(path("example")));
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // Read afresh from the file: had the start-up replaced the default with the other store, the
    // user's choice would be lost once the lock is gone.
    QCOMPARE(settings.value(QStringLiteral("Settings/app.defaultStoreFile")).toString(), busy);
}

// Every store the start-up opens gets the check of its note archives, once.
void TestZStartup::openedStoresChecked()
{
    const QString first = makeStoreFile(path("checkedFirst"));
    const QString second = makeStoreFile(path("checkedSecond"));
    writeStoreRows({first, second});
    setValue(QStringLiteral("Settings/app.defaultStoreFile"), first);

    // Capture starts before the window exists, so lines logged during its construction count as
    // well.
    ZLogCapture log;
    Window win;
    win.host->show();
    // Counts log lines holding this text, one per finished check. The limit is 10 s because the
    // checks need not be done when the stores open.
    QTRY_COMPARE_WITH_TIMEOUT(log.lines().filter(QStringLiteral(":checkStoreAll time=>")).size(), 2, 10000);
    QVERIFY(log.contains(QStringLiteral("\"checkedFirst\" :checkStoreAll time=>")));
    QVERIFY(log.contains(QStringLiteral("\"checkedSecond\" :checkStoreAll time=>")));
    // The wait above ends as soon as two lines exist; this pause gives a repeated check time to
    // add a third.
    QTest::qWait(1200);
    QCOMPARE(log.lines().filter(QStringLiteral(":checkStoreAll time=>")).size(), 2);
}

// A list size edited by hand into the settings costs a warning, not the
// start.
void TestZStartup::longPanelGroupList()
{
    {
        // The inner block closes the file, and so flushes it, before the window reads it.
        QFile file(ZAppSettings::settingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The array claims 100000000 entries but holds one. A reader that trusted size would loop
        // that many times.
        file.write("[RightPanelGroup]\n1\\groupname=Mine\n1\\panels=a\nsize=100000000\n");
    }
    ZLogCapture log;
    Window win;
    win.host->show();
    // No wait comes before this check, so the warning has to be logged while the window is built
    // or shown.
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("settings list too long")));
    QCOMPARE(log.lines().filter(QStringLiteral("settings list too long")).size(), 1);
}

// An invalid QVariant stands for a key that is not written at all; answer is the result the dialog
// returns, 1 for accepted.
void TestZStartup::wizardOnFirstRun_data()
{
    QTest::addColumn<QVariant>("firstTimeRun");
    QTest::addColumn<int>("answer");
    QTest::newRow("first run, finished") << QVariant(true) << 1;
    QTest::newRow("first run, cancelled") << QVariant(true) << 0;
    QTest::newRow("not the first") << QVariant(false) << 1;
    QTest::newRow("nothing said") << QVariant() << 1;
}

void TestZStartup::wizardOnFirstRun()
{
    QFETCH(QVariant, firstTimeRun);
    QFETCH(int, answer);
    if (firstTimeRun.isValid())
        setValue(QStringLiteral("Settings/app.firstTimeRun"), firstTimeRun);
    // Replaces the callback from init() so that the row decides how the dialog ends; it still
    // records the class name.
    m_dialogs->answer = [this, answer](QDialog* dialog) {
        m_shown << QString::fromLatin1(dialog->metaObject()->className());
        return answer;
    };

    ZLogCapture log;
    Window win;
    win.host->show();
    // Nothing may pop up in the first 450 ms. The next wait brings the total to 650 ms, and the
    // compare after it retries if the dialog is later still.
    QTest::qWait(450);
    QVERIFY(m_shown.isEmpty());
    QTest::qWait(200);

    // Without a remembered sign-in the account manager asks for one.
    const bool first = firstTimeRun.toBool();
    // The whole list is compared, so a first run must show the wizard without a sign-in dialog
    // besides it. A missing key converts to false and counts as not the first run.
    QTRY_COMPARE(m_shown, first ? QStringList{QStringLiteral("ZConfigWizard")} : QStringList{QStringLiteral("ZLoginDialog")});
    if (first) {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        // Finishing (1) must store false; cancelling (0) must leave true, so the next start offers
        // the wizard again.
        QCOMPARE(settings.value(QStringLiteral("Settings/app.firstTimeRun")).toBool(), answer != 1);
        if (answer == 1)
            QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.firstTimeRun")).toBool(), false);
    }
    // Quick values live as long as the process and would carry this row's answer into the next
    // one.
    ZAppSettings::setQuickValue(QStringLiteral("app.firstTimeRun"), QVariant());
}

// The names match by exact case: "HTTP" gives a proxy, "http" gives none, and "Socket" works where
// "SOCKET" does not.
void TestZStartup::proxyType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("expected");
    QTest::newRow("HTTP") << "HTTP" << int(QNetworkProxy::HttpProxy);
    QTest::newRow("Socket") << "Socket" << int(QNetworkProxy::Socks5Proxy);
    QTest::newRow("http") << "http" << int(QNetworkProxy::NoProxy);
    QTest::newRow("SOCKET") << "SOCKET" << int(QNetworkProxy::NoProxy);
    QTest::newRow("NONE") << "NONE" << int(QNetworkProxy::NoProxy);
    QTest::newRow("empty") << "" << int(QNetworkProxy::NoProxy);
}

void TestZStartup::proxyType()
{
    QFETCH(QString, type);
    QFETCH(int, expected);
    setValue(QStringLiteral("Settings/app.proxyType"), type);
    setValue(QStringLiteral("Settings/app.proxyUrl"), QStringLiteral("proxy.example"));
    setValue(QStringLiteral("Settings/app.proxyPort"), 3128);
    setValue(QStringLiteral("Settings/app.proxyUser"), QStringLiteral("me"));

    Window win;
    QTRY_VERIFY(firstStageRun(win));
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(int(proxy.type()), expected);
    // The address is checked just for the two real proxy types; in the other rows the type alone
    // decides.
    if (expected != int(QNetworkProxy::NoProxy)) {
        QCOMPARE(proxy.hostName(), QStringLiteral("proxy.example"));
        QCOMPARE(proxy.port(), quint16(3128));
        QCOMPARE(proxy.user(), QStringLiteral("me"));
    }
}

// A password an older version left in the clear moves to the secret store;
// it is used, never logged, and gone from Settings.ini.
void TestZStartup::proxyPasswordLeavesSettings()
{
    setValue(QStringLiteral("Settings/app.proxyType"), QStringLiteral("HTTP"));
    setValue(QStringLiteral("Settings/app.proxyUrl"), QStringLiteral("proxy.example"));
    setValue(QStringLiteral("Settings/app.proxyPasswd"), QStringLiteral("pa55-w0rd"));

    // Captures from trace level up, so the password would be caught even in the most detailed
    // messages.
    ZLogCapture log(ZLogging::TraceLevel);
    {
        // The block ends this window before the settings file and the log are searched, so what it
        // writes while closing is included.
        Window win;
        QTRY_VERIFY(firstStageRun(win));
        QCOMPARE(QNetworkProxy::applicationProxy().password(), QStringLiteral("pa55-w0rd"));
    }
    QVERIFY(!readAll(ZAppSettings::settingsFilePath()).contains("pa55-w0rd"));
    QVERIFY(!log.text().contains(QStringLiteral("pa55-w0rd")));
    QCOMPARE(ZSecretStore::read(QStringLiteral("app.proxyPasswd")), QStringLiteral("pa55-w0rd"));
    // Every permission bit of group and others. The masked result must be empty, as with mode
    // 0600, where just the owner can read and write.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                                            | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(ZSecretStore::filePath()) & others, QFileDevice::Permissions());

    // The next start finds it in the secret store.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // The file was just shown to lack the password and the proxy was reset, so a match here has to
    // come from the secret store.
    Window again;
    QTRY_VERIFY(firstStageRun(again));
    QCOMPARE(QNetworkProxy::applicationProxy().password(), QStringLiteral("pa55-w0rd"));
}

// Only the text "true" in lower case counts. A bool true passes because an ini file stores it as
// that same text; "True" and "1" do not.
void TestZStartup::showCloseTab_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("closable");
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("bool true") << QVariant(true) << true;
    QTest::newRow("True") << QVariant(QStringLiteral("True")) << false;
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << false;
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("missing") << QVariant() << false;
}

void TestZStartup::showCloseTab()
{
    QFETCH(QVariant, value);
    QFETCH(bool, closable);
    if (value.isValid())
        setValue(QStringLiteral("Settings/notelist.showCloseTab"), value);
    Window win;
    QTRY_VERIFY(firstStageRun(win));
    QCOMPARE(win.gui->centerTabWidget()->tabsClosable(), closable);
}

// Readers after the start-up see the values of its snapshot, whatever the
// file says later.
void TestZStartup::quickValuesAfterLastStage()
{
    setValue(QStringLiteral("Settings/notelist.previewStyle"), QStringLiteral("background-color: teal;"));
    setValue(QStringLiteral("Settings/app.theme"), QStringLiteral("wood"));
    setValue(QStringLiteral("Settings/app.BackGroundColor"), QStringLiteral("#102030"));
    setValue(QStringLiteral("Settings/app.Opacity"), 80);
    setValue(QStringLiteral("Settings/notelist.normalHeight"), 120);
    setValue(QStringLiteral("Settings/notelist.focusHeight"), 240);

    Window win;
    QTRY_VERIFY(firstStageRun(win));
    // Changes the file behind the running program. A later stage that read it again would pick up
    // "changed" or 1 in place of the first values.
    setValue(QStringLiteral("Settings/notelist.previewStyle"), QStringLiteral("changed"));
    setValue(QStringLiteral("Settings/app.theme"), QStringLiteral("changed"));
    setValue(QStringLiteral("Settings/notelist.normalHeight"), 1);
    // Two seconds let the later stages run, so their effect on the quick values is part of the
    // check.
    QTest::qWait(2000);

    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString(),
             QStringLiteral("background-color: teal;"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.theme")).toString(), QStringLiteral("wood"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.BackGroundColor")).toString(),
             QStringLiteral("#102030"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.Opacity")).toInt(), 80);
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.normalHeight")).toInt(), 120);
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.focusHeight")).toInt(), 240);
    // The quick values are shared by the whole process, so they are emptied for the tests that
    // follow. The background image is cleared too, although this test sets no value for it.
    for (const char* key : {"notelist.previewStyle", "app.theme", "app.BackGroundColor", "app.Opacity",
                            "notelist.normalHeight", "notelist.focusHeight", "app.BackGroundImage"})
        ZAppSettings::setQuickValue(QLatin1String(key), QVariant());
}

// Exit right after the window came up: no crash, and what had not started
// yet does not start.
void TestZStartup::exitEarly_data()
{
    // Milliseconds before the exit. The stores open at about 100 and the example store at 500 or
    // later, so 0 falls before both and 150 between them.
    QTest::addColumn<int>("exitAfter");
    QTest::newRow("before the stores") << 0;
    QTest::newRow("before the example store") << 150;
}

void TestZStartup::exitEarly()
{
    QFETCH(int, exitAfter);
    QVERIFY(makeExampleZip(path("assets/example.zip"), path("work")));
    Window win;
    win.host->show();
    if (exitAfter)
        QTest::qWait(exitAfter);
    win.gui->onMainExitAction();
    // Runs past the 500 ms mark even when the exit came at once, so a timer that survived the exit
    // would fire and open something.
    QTest::qWait(700);
    // The exit destroys the window while win still exists, and the pointer must read null
    // afterwards.
    QVERIFY(!win.gui);
    QVERIFY(openStoreFiles().isEmpty());
    QVERIFY(!QFile::exists(path("example")));
}

// The installed provider plug-ins load and start with the window and
// register their providers with the storage manager through it.
void TestZStartup::providerPluginsRegister()
{
    // One row per plug-in: where its files lie, the id it is looked up by, and the provider name
    // it must register.
    struct Installed {
        const char* folder;
        const char* library;
        const char* id;
        const char* provider;
    };
    const Installed plugins[] = {
        {"zbox", "libzbox.so", "b04315-a840-a368-8532-3eb8e414815a", "Box"},
        {"zdropbox", "libzdropbox.so", "654315-a840-a368-8532-3eb8e414815a", "Dropbox"},
        {"zbaidu", "libzbaidu.so", "864315-a840-a368-8532-3eb8e414815a", "BaiduPCS"},
    };
    // The plug-ins are copied into the profile before the window is built, since they are to be
    // found during its start-up. QFile::copy() refuses to overwrite, which the fresh folder rules
    // out.
    for (const Installed& plugin : plugins) {
        // The macro has to expand to a string literal, because it is joined with "/" at compile
        // time.
        const QString from = QStringLiteral(EXTENSIONS_DIR "/") + QLatin1String(plugin.folder);
        const QString to = path(QStringLiteral("Extensions/") + QLatin1String(plugin.folder));
        QVERIFY(QDir().mkpath(to));
        QVERIFY(QFile::copy(from + QStringLiteral("/extension.json"), to + QStringLiteral("/extension.json")));
        QVERIFY(QFile::copy(from + QLatin1Char('/') + QLatin1String(plugin.library),
                            to + QLatin1Char('/') + QLatin1String(plugin.library)));
    }
    // The manager is one shared instance; emptying its map proves that the entries found below
    // were registered in this run.
    ZcsManager* manager = ZcsManager::getInstance();
    manager->providers.clear();

    Window win;
    win.host->show();
    ZExtensionManager* extensions = ZExtensionManager::getInstance();
    // Waits for the three copied plug-ins and nothing more; a lasting count other than 3 fails.
    QTRY_COMPARE(extensions->extensions.size(), 3);
    QCOMPARE(extensions->mainWindow, static_cast<ZNoteGui*>(win.gui.data()));
    for (const Installed& plugin : plugins) {
        ZExtension* ext = extensions->getExtensionById(QLatin1String(plugin.id));
        // Stops here when the id is unknown, before the pointer is used below.
        QVERIFY(ext);
        QCOMPARE(ext->getStatus(), int(ZExtension::Running));
        // The map leads from provider name to plug-in id, for example "Box" to the id of the zbox
        // row.
        QCOMPARE(manager->providers.value(QLatin1String(plugin.provider)), QLatin1String(plugin.id));
    }
}

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestZStartup)
#include "tst_zstartup.moc"
