// The general page: loading, saving, the proxy and the embedded pages.
#include "settingsfixture.h"

#include "filesizelimit.h"
#include "zappautorunn.h"
#include "zdialogprovider.h"
#include "zlogcapture.h"
#include "zsecretstore.h"
#include "zsettinggeneral.h"
#include "zsettingnoteview.h"
#include "zsettingtreepanel.h"
#include "ztabwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QSpinBox>
#include <QtTest>

using namespace SettingsFixture;

namespace {

// Takes the place of the real dialogs, so that no window waits for an answer during a test.
// Questions for a folder are answered from a field the test sets, and warnings are collected for
// it to read.
class Dialogs : public ZDialogProvider
{
public:
    // Registers itself for as long as it lives. The destructor sets the instance to null and not
    // back to an earlier one, so two of these must not overlap.
    Dialogs() { ZDialogProvider::setInstance(this); }
    ~Dialogs() override { ZDialogProvider::setInstance(nullptr); }
    QString getExistingDirectory(QWidget*, const QString&, const QString&) override { return folder; }
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        // Only the text is kept. Answering at once with Ok lets the code that warned carry on as
        // if the user had closed the box.
        warnings << text;
        return QMessageBox::Ok;
    }
    // An empty folder stands for a cancelled dialog, which is also what QFileDialog returns then.
    QString folder;
    QStringList warnings;
};

// Reads the settings file as raw text and not through QSettings, so a rewrite that changes only
// order or layout shows up too. A file that cannot be opened reads as empty.
QString fileText()
{
    QFile file(ZAppSettings::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Settings path, language in effect, application proxy and dialog provider all belong to the
// process, not to a page. So init sets them before every test and cleanup takes down the folder,
// the dialogs and the proxy, and a test only states where it differs.
class TestZSettingGeneral : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabsAndEmbeddedPages();
    void shortPath_data();
    void shortPath();
    void loadsStoredValues();
    void untouchedSaveWritesNothing();
    void autoSync_data();
    void autoSync();
    void proxy_data();
    void proxy();
    void proxyPasswordLeavesTheFile();
    void languageWrittenOnce();
    void laterLocales_data();
    void laterLocales();
    void browse();
    void savesEmbeddedPages();
    void autoRunOntoFullDisk();

private:
    // Held by pointer because the test object lives through all tests, while the folder and the
    // dialogs have to be new for each one.
    AppFolder* m_dir = nullptr;
    Dialogs* m_dialogs = nullptr;
};

void TestZSettingGeneral::init()
{
    // Comes first, since its constructor points the settings and the secret store at the new
    // folder, and what follows may use them.
    m_dir = new AppFolder;
    QVERIFY(m_dir->isValid());
    // The language in effect is held apart from the one in the file. Setting it here keeps a value
    // from an earlier test from reaching the next page.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("en_US"));
    // Saving a page can change the proxy of the whole process, and the proxy test relies on
    // starting from none.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_dialogs = new Dialogs;
}

void TestZSettingGeneral::cleanup()
{
    // Deleting the provider also unregisters it, so the process keeps no pointer to a dead object.
    delete m_dialogs;
    m_dialogs = nullptr;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // The secret store's path is cleared first, in the destructor's body; the folder itself goes
    // after that, when the base class is destroyed.
    delete m_dir;
    m_dir = nullptr;
}

void TestZSettingGeneral::tabsAndEmbeddedPages()
{
    ZSettingGeneral page;
    QCOMPARE(page.tabWidget->count(), 3);
    QCOMPARE(page.tabWidget->tabText(0), QStringLiteral("Application"));
    QCOMPARE(page.tabWidget->tabText(1), QStringLiteral("TreeView"));
    QCOMPARE(page.tabWidget->tabText(2), QStringLiteral("NoteView"));
    QVERIFY(!page.tabWidget->tabsClosable());
    // Three tabs but two pages: the list holds the embedded pages only, so page 0 belongs to tab 1
    // and page 1 to tab 2.
    QCOMPARE(page.pages.size(), 2);
    QVERIFY(qobject_cast<ZSettingTreePanel*>(page.pages.at(0)));
    QVERIFY(qobject_cast<ZSettingNoteView*>(page.pages.at(1)));
    QCOMPARE(page.proxyPasswordEdit->echoMode(), QLineEdit::Password);
    QCOMPARE(page.proxyTypeBox->count(), 3);
    // Every country of Qt 5 but two, every language but "C" and one.
    QCOMPARE(page.localeBox->count(), int(QLocale::LastCountry) + 1 - 2);
    // Language values run from 0 to LastLanguage, which makes LastLanguage + 1 of them; less the
    // two left out, that is LastLanguage - 1.
    QCOMPARE(page.languageBox->count(), int(QLocale::LastLanguage) - 1);
    // Each row carries its enum value as item data. Because some values are left out, row numbers
    // and enum values drift apart, so a row has to be looked up by its data.
    QCOMPARE(page.localeBox->itemData(page.localeBox->count() - 1).toInt(), int(QLocale::LastCountry));
    QCOMPARE(page.languageBox->itemData(page.languageBox->count() - 1).toInt(), int(QLocale::LastLanguage));
}

void TestZSettingGeneral::shortPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("30 characters whole") << QString(30, QLatin1Char('a')) << QString(30, QLatin1Char('a'));
    // The path has 16 + 15 = 31 characters, one more than is shown whole. The first 16 and the
    // last 16 are kept around the dots, so the p in the middle appears on both sides.
    QTest::newRow("31 characters cut") << "abcdefghijklmnop" + QString(15, QLatin1Char('x')) << "abcdefghijklmnop...pxxxxxxxxxxxxxxx";
}

void TestZSettingGeneral::shortPath()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(ZSettingGeneral::shortPath(path), shown);
}

void TestZSettingGeneral::loadsStoredValues()
{
    // The country is stored by its English name, not as a code or a number. There is no key of its
    // own for whether syncing is on; the interval alone tells.
    writeIni(QStringLiteral("[Settings]\napp.appAutoRun=true\napp.locale=Norway\napp.defaultDataPath=/data/notes\n"
                            "app.appAutoLogin=true\napp.autoSyncInterval=90\napp.proxyType=NONE\n"
                            "app.proxyUrl=proxy.example\napp.proxyPort=3128\n"));
    // The language box follows this value, the language in effect, which is why the file above
    // needs no app.language.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("nb_NO"));
    ZSettingGeneral page;
    QVERIFY(page.autoRunBox->isChecked());
    QCOMPARE(page.localeBox->currentText(), QStringLiteral("Norway"));
    QCOMPARE(page.languageBox->currentText(), QLocale::languageToString(QLocale::NorwegianBokmal));
    QCOMPARE(page.dataPathEdit->text(), QStringLiteral("/data/notes"));
    QVERIFY(page.autoLoginBox->isChecked());
    // An interval other than 0 means that syncing is on.
    QVERIFY(page.autoSyncBox->isChecked());
    // The stored 90 is shown as 60, the most the box gives.
    QCOMPARE(page.syncIntervalBox->value(), 60);
    QCOMPARE(page.proxyTypeBox->currentIndex(), 0);
    // The address is loaded even though the type is NONE, so it is still there when the proxy is
    // turned on again.
    QCOMPARE(page.proxyUrlEdit->text(), QStringLiteral("proxy.example"));
}

void TestZSettingGeneral::untouchedSaveWritesNothing()
{
    // The notelist keys belong to the embedded note page, which is saved along with this one. They
    // are stored beforehand so that its boxes have nothing new to write either.
    writeIni(QStringLiteral("[Settings]\napp.locale=Norway\napp.language=nb_NO\napp.proxyType=NONE\n"
                            "notelist.columnWidth=100\nnotelist.focusHeight=200\nnotelist.normalHeight=100\n"
                            "notelist.saveinterval=10\n"));
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("nb_NO"));
    ZSettingGeneral page;
    QVERIFY(!page.autoSyncBox->isChecked());
    // With no interval in the file the box still shows 5. That 5 is only a suggestion and must not
    // reach the file while syncing is off.
    QCOMPARE(page.syncIntervalBox->value(), 5);
    // Created after the page, so it records what saving announces and nothing from loading.
    Announcements heard;
    const QString before = fileText();
    page.settingSave(true);
    QCOMPARE(heard.list, QStringList());
    // Compares the whole text, so even writing a key again in another place or form would count as
    // a change.
    QCOMPARE(fileText(), before);
    page.settingSave(false);
    QCOMPARE(heard.list, QStringList());
}

void TestZSettingGeneral::autoSync_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("announced");
    // The box still holds 30 here; being unchecked wins, and 0 is what gets stored.
    QTest::newRow("unchecked stores 0") << "app.autoSyncInterval=30" << false << 30 << "app.autoSyncInterval=0";
    QTest::newRow("checked at 15") << "" << true << 15 << "app.autoSyncInterval=15";
    // An empty last column means that no announcement may come.
    QTest::newRow("unchanged") << "app.autoSyncInterval=15" << true << 15 << "";
}

void TestZSettingGeneral::autoSync()
{
    QFETCH(QString, ini);
    QFETCH(bool, checked);
    QFETCH(int, interval);
    QFETCH(QString, announced);
    writeIni(QStringLiteral("[Settings]\napp.locale=Norway\napp.language=nb_NO\napp.proxyType=NONE\n") + ini +
             QLatin1Char('\n'));
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("nb_NO"));
    ZSettingGeneral page;
    page.autoSyncBox->setChecked(checked);
    page.syncIntervalBox->setValue(interval);
    Announcements heard;
    page.settingSave(true);
    // The page may announce other keys on the same save; they are not part of this check.
    // Comparing the whole filtered list also proves that the interval is announced once and not
    // twice.
    const QStringList mine = heard.list.filter(QStringLiteral("app.autoSyncInterval"));
    QCOMPARE(mine, announced.isEmpty() ? QStringList() : QStringList{announced});
    if (!announced.isEmpty()) {
        // Written before it is announced: the listener reads the new value.
        const int at = heard.list.indexOf(announced);
        // Both lists grow together, so one index fits both. For "app.autoSyncInterval=15" the part
        // after the equals sign is 15, which the file must already hold when the signal arrives.
        QCOMPARE(heard.fileAtAnnouncement.at(at), announced.section(QLatin1Char('='), 1));
    }
}

void TestZSettingGeneral::proxy_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<int>("proxyType");
    QTest::addColumn<quint16>("appliedPort");
    // Turning the proxy off is applied to the process at once. The port column keeps 8080 because
    // the page must not clear the fields.
    QTest::newRow("HTTP to NONE") << "app.proxyType=HTTP\napp.proxyUrl=p.example\napp.proxyPort=8080" << "NONE"
                                  << "8080" << "app.proxyType=NONE" << int(QNetworkProxy::NoProxy) << quint16(0);
    // Only the port differs, yet the announcement names the type: a change to any proxy field
    // tested here is reported once, under app.proxyType.
    QTest::newRow("Socket port changed") << "app.proxyType=Socket\napp.proxyUrl=p.example\napp.proxyPort=1080"
                                         << "Socket" << "1081" << "app.proxyType=Socket"
                                         << int(QNetworkProxy::Socks5Proxy) << quint16(1081);
    // "80x" is no number, so the proxy is applied with port 0, while the file keeps the text as it
    // was typed.
    QTest::newRow("NONE to HTTP, bad port") << "app.proxyType=NONE\napp.proxyUrl=p.example" << "HTTP" << "80x"
                                            << "app.proxyType=HTTP" << int(QNetworkProxy::HttpProxy) << quint16(0);
    // The file says HTTP, but nothing was changed on the page, so saving applies nothing and the
    // process keeps the NoProxy that init set.
    QTest::newRow("unchanged") << "app.proxyType=HTTP\napp.proxyUrl=p.example\napp.proxyPort=8080" << "HTTP"
                               << "8080" << "" << int(QNetworkProxy::NoProxy) << quint16(0);
}

void TestZSettingGeneral::proxy()
{
    QFETCH(QString, ini);
    QFETCH(QString, type);
    QFETCH(QString, port);
    QFETCH(QString, announced);
    QFETCH(int, proxyType);
    QFETCH(quint16, appliedPort);
    writeIni(QStringLiteral("[Settings]\napp.locale=Norway\napp.language=nb_NO\n") + ini + QLatin1Char('\n'));
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("nb_NO"));
    ZSettingGeneral page;
    // NONE is picked by its row, since the text shown for it need not be the word that is stored;
    // the other types are found by their text.
    page.proxyTypeBox->setCurrentIndex(type == QLatin1String("NONE") ? 0 : page.proxyTypeBox->findText(type));
    page.proxyPortEdit->setText(port);
    Announcements heard;
    page.settingSave(true);
    // Matches every key that starts with app.proxy, so a separate announcement for address or port
    // would make the list too long and fail.
    QCOMPARE(heard.list.filter(QStringLiteral("app.proxy")),
             announced.isEmpty() ? QStringList() : QStringList{announced});
    QCOMPARE(stored(QStringLiteral("app.proxyType")).toString(), type);
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    QCOMPARE(int(applied.type()), proxyType);
    // Host and port are only compared where a proxy was really applied. The unchanged row takes
    // neither branch, because its type is HTTP while the applied one is none.
    if (proxyType == QNetworkProxy::HttpProxy || proxyType == QNetworkProxy::Socks5Proxy) {
        QCOMPARE(applied.hostName(), QStringLiteral("p.example"));
        QCOMPARE(applied.port(), appliedPort);
        QCOMPARE(stored(QStringLiteral("app.proxyPort")).toString(), port);
    } else if (type == QLatin1String("NONE")) {
        // The fields are kept as they were.
        QCOMPARE(stored(QStringLiteral("app.proxyPort")).toString(), QStringLiteral("8080"));
    }
}

void TestZSettingGeneral::proxyPasswordLeavesTheFile()
{
    // A clear password left by an older file moves out at once.
    writeIni(QStringLiteral("[Settings]\napp.proxyType=HTTP\napp.proxyUrl=p.example\napp.proxyPort=8080\n"
                            "app.proxyPasswd=old-secret\n"));
    // Starts before the page is built, so the check at the end also covers the moment when the old
    // password is moved.
    ZLogCapture log;
    ZSettingGeneral page;
    QCOMPARE(page.proxyPasswordEdit->text(), QStringLiteral("old-secret"));
    // Nothing has been saved yet: building the page alone must have taken the password out of the
    // file, while the field above still shows it.
    QVERIFY(!fileText().contains(QStringLiteral("old-secret")));
    page.proxyPasswordEdit->setText(QStringLiteral("new-secret"));
    Announcements heard;
    page.settingSave(true);
    // A new password is announced under the proxy type, so its text never reaches the listeners.
    QCOMPARE(heard.list.filter(QStringLiteral("app.proxy")), QStringList{QStringLiteral("app.proxyType=HTTP")});
    QCOMPARE(ZSecretStore::read(QStringLiteral("app.proxyPasswd")), QStringLiteral("new-secret"));
    // The word is part of both passwords, so this one check rules out the old and the new.
    QVERIFY(!fileText().contains(QStringLiteral("secret")));
    QVERIFY(!log.text().contains(QStringLiteral("secret")));
    QCOMPARE(QNetworkProxy::applicationProxy().password(), QStringLiteral("new-secret"));
}

void TestZSettingGeneral::languageWrittenOnce()
{
    writeIni(QStringLiteral("[Settings]\napp.proxyType=NONE\n"));
    // Starts with no language in effect, so that the last check can tell a value left alone from
    // one set by saving.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
    ZSettingGeneral page;
    page.localeBox->setCurrentIndex(page.localeBox->findText(QStringLiteral("France")));
    page.languageBox->setCurrentIndex(page.languageBox->findText(QStringLiteral("French")));
    Announcements heard;
    page.settingSave(true);
    // The stored name is put together from both boxes, French giving fr and France giving FR.
    QVERIFY(heard.list.contains(QStringLiteral("app.language=fr_FR")));
    QCOMPARE(stored(QStringLiteral("app.language")).toString(), QStringLiteral("fr_FR"));
    // The language in effect stays until the next start.
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString(), QString());
}

// Countries and languages that Qt 5 added are offered, saved and shown
// again.
void TestZSettingGeneral::laterLocales_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("name");
    // Some languages have a code of three letters, so the part before the underscore is not always
    // two long.
    QTest::newRow("first later language") << int(QLocale::Shambala) << int(QLocale::Tanzania) << "ksb_TZ";
    QTest::newRow("last language") << int(QLocale::NigerianPidgin) << int(QLocale::Nigeria) << "pcm_NG";
    QTest::newRow("later country") << int(QLocale::Albanian) << int(QLocale::Kosovo) << "sq_XK";
}

void TestZSettingGeneral::laterLocales()
{
    QFETCH(int, language);
    QFETCH(int, country);
    QFETCH(QString, name);
    writeIni(QStringLiteral("[Settings]\napp.proxyType=NONE\n"));
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
    const QString countryText = QLocale::countryToString(QLocale::Country(country));
    {
        // This page lives in its own block and is gone before the second one is built, so the
        // second can only learn the choice from what was stored.
        ZSettingGeneral page;
        const int countryRow = page.localeBox->findData(country);
        const int languageRow = page.languageBox->findData(language);
        // findData gives -1 for a missing value. Checked here, because setting row -1 would just
        // clear the box and the failure would surface later and less clearly.
        QVERIFY(countryRow >= 0 && languageRow >= 0);
        page.localeBox->setCurrentIndex(countryRow);
        page.languageBox->setCurrentIndex(languageRow);
        page.settingSave(true);
    }
    QCOMPARE(stored(QStringLiteral("app.locale")).toString(), countryText);
    QCOMPARE(stored(QStringLiteral("app.language")).toString(), name);

    // Plays the part of a restart: saving leaves the language in effect alone, so without this
    // line the next page would not see the new one.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), name);
    ZSettingGeneral shown;
    QCOMPARE(shown.localeBox->currentText(), countryText);
    QCOMPARE(shown.languageBox->currentData().toInt(), language);
}

void TestZSettingGeneral::browse()
{
    ZSettingGeneral page;
    page.dataPathEdit->setText(QStringLiteral("/before"));
    ZLogCapture log;
    // The empty answer means a cancelled dialog; the path has to stay and a warning is logged.
    m_dialogs->folder.clear();
    page.onBrowsePath();
    QCOMPARE(page.dataPathEdit->text(), QStringLiteral("/before"));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("empty path error")));
    m_dialogs->folder = QStringLiteral("/chosen");
    page.onBrowsePath();
    QCOMPARE(page.dataPathEdit->text(), QStringLiteral("/chosen"));
}

void TestZSettingGeneral::savesEmbeddedPages()
{
    writeIni(QStringLiteral("[Settings]\napp.proxyType=NONE\n"));
    ZSettingGeneral page;
    auto* tree = qobject_cast<ZSettingTreePanel*>(page.pages.at(0));
    tree->checkBox(QStringLiteral("treeview.lockTree"))->setChecked(true);
    auto* notes = qobject_cast<ZSettingNoteView*>(page.pages.at(1));
    notes->columnWidthBox->setValue(250);
    Announcements heard;
    // One call on the outer page has to save the embedded pages as well; neither of them is saved
    // directly here.
    page.settingSave(true);
    QVERIFY(heard.list.contains(QStringLiteral("treeview.lockTree=true")));
    QVERIFY(heard.list.contains(QStringLiteral("notelist.columnWidth=250")));
    tree->checkBox(QStringLiteral("treeview.lockTree"))->setChecked(false);
    // The box was unchecked without saving, so it has to return to the true that was saved just
    // before.
    page.restoreDefault();
    QVERIFY(tree->checkBox(QStringLiteral("treeview.lockTree"))->isChecked());
}

// Turning start with the system on when the entry cannot be written: the
// user is told, and the page and its setting say that it is off.
void TestZSettingGeneral::autoRunOntoFullDisk()
{
    writeIni(QStringLiteral("[Settings]\napp.locale=Norway\napp.language=nb_NO\napp.proxyType=NONE\n"
                            "notelist.columnWidth=100\nnotelist.focusHeight=200\nnotelist.normalHeight=100\n"
                            "notelist.saveinterval=10\n"));
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QStringLiteral("nb_NO"));
    // The autostart folder is looked up below XDG_CONFIG_HOME, so this keeps the test out of the
    // user's real configuration.
    qputenv("XDG_CONFIG_HOME", (m_dir->path() + QStringLiteral("/config")).toLocal8Bit());
    // An entry longer than any file may grow meanwhile.
    ZAppAutoRunn::setProgramPath(QStringLiteral("/opt/") + QString(2000, QLatin1Char('p')));
    ZSettingGeneral page;
    QVERIFY(!page.autoRunBox->isChecked());
    page.autoRunBox->setChecked(true);
    {
        // The limit lasts only for this block, so it covers the save and nothing after it. The
        // settings file stays far below 1024 bytes and can still be written meanwhile.
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        page.settingSave(true);
    }
    // The program path is set for the whole process, so it is put back before any check can end
    // the test early.
    ZAppAutoRunn::setProgramPath(QString());
    // Not even a cut-off entry may be left behind. The path is asked for while XDG_CONFIG_HOME
    // still points into the test folder.
    QVERIFY(!QFile::exists(ZAppAutoRunn::linkPath()));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(m_dialogs->warnings.size(), 1);
    QVERIFY(m_dialogs->warnings.first().contains(QStringLiteral("autostart")));
    QVERIFY(!page.autoRunBox->isChecked());
    // A missing key would also read as false in the next line, so this first makes sure that false
    // was really written.
    QVERIFY(stored(QStringLiteral("app.appAutoRun")).isValid());
    QVERIFY(!stored(QStringLiteral("app.appAutoRun")).toBool());
}

// The pages are widgets and need a QApplication, which this macro creates before it runs the
// tests.
QTEST_MAIN(TestZSettingGeneral)
#include "tst_zsettinggeneral.moc"
