// The service configuration (group "Service") and redacted addresses.
#include "zappsettings.h"
#include "zcswebservice.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Each test and data row gets its own settings directory. Values come from two places, the
// "Service" group of the settings file and the quick settings, and the tests set one or both to
// see which is used.
class TestZcsWebService : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaults();
    void configured();
    void signupByLanguage_data();
    void signupByLanguage();
    void redacted_data();
    void redacted();

private:
    // Writes to the settings file directly, so init() must have set the directory first. The
    // QSettings object ends with the call and writes its changes out then, before the test reads
    // them back. The key "baseUrl" becomes "Service/baseUrl".
    void setService(const QString& key, const QVariant& value)
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Service/") + key, value);
    }
    // Held by pointer so that init() can make a new one each time; deleting it in cleanup()
    // removes the files as well.
    QTemporaryDir* m_dir = nullptr;
};

void TestZcsWebService::init()
{
    m_dir = new QTemporaryDir;
    ZAppSettings::setAppDirPath(m_dir->path());
    // An invalid QVariant stands for no value, so the test starts from the settings file and the
    // defaults.
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QVariant());
}

void TestZcsWebService::cleanup()
{
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QVariant());
    // Set only by signupByLanguage(). Left in place, it would carry over into the next data row,
    // since a new directory is no promise that quick settings are forgotten.
    ZAppSettings::setQuickValue(ZcsWebService::zhSettingKey(), QVariant());
    delete m_dir;
}

void TestZcsWebService::defaults()
{
    QCOMPARE(ZcsWebService::baseUrl().scheme(), QStringLiteral("https"));
    QCOMPARE(ZcsWebService::checkTimeoutMsecs(), 30000);
    QCOMPARE(ZcsWebService::signupUrl().path(), QStringLiteral("/signup.html"));
    // Compared with the host of baseUrl() rather than a fixed name, so the test holds whatever the
    // default address is.
    QCOMPARE(ZcsWebService::serviceHosts(), QStringList{ZcsWebService::baseUrl().host()});
    QCOMPARE(ZcsWebService::loopbackNames(), (QStringList{"localhost", "127.0.0.1"}));
    QCOMPARE(ZcsWebService::completionProviders(), QStringList{"Kuaipan"});
    QVERIFY(ZcsWebService::codeHosts().isEmpty());
}

void TestZcsWebService::configured()
{
    // The path and the slash at its end are deliberate: "/base/" must be kept and joined with one
    // slash, giving /base/znote/checkuser.php.
    setService(QStringLiteral("baseUrl"), QStringLiteral("http://127.0.0.1:8123/base/"));
    setService(QStringLiteral("signupUrl"), QStringLiteral("https://site.example/join"));
    setService(QStringLiteral("checkTimeoutMs"), 250);
    // The blanks around the names and the comma must not end up in the list.
    setService(QStringLiteral("productHosts"), QStringLiteral(" a.example , b.example"));
    setService(QStringLiteral("completionProviders"), QStringLiteral("Kuaipan,Other"));
    QCOMPARE(ZcsWebService::checkUserUrl(QStringLiteral("u"), QStringLiteral("p")).toString(),
             QStringLiteral("http://127.0.0.1:8123/base/znote/checkuser.php?user=u&passwd=p"));
    // A port other than the scheme's own is part of the host entry. The last line of this test
    // shows the opposite case, where 443 is dropped from an https address.
    QCOMPARE(ZcsWebService::serviceHosts(), QStringList{"127.0.0.1:8123"});
    QCOMPARE(ZcsWebService::signupUrl(), QUrl(QStringLiteral("https://site.example/join")));
    QCOMPARE(ZcsWebService::checkTimeoutMsecs(), 250);
    QCOMPARE(ZcsWebService::productHosts(), (QStringList{"a.example", "b.example"}));
    QCOMPARE(ZcsWebService::completionProviders(), (QStringList{"Kuaipan", "Other"}));
    // The older key wins where it is set (tests and older files).
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("http://127.0.0.1:9"));
    // The "Service" group still holds port 8123 here, so port 9 can only come from the quick
    // setting.
    QCOMPARE(ZcsWebService::serviceHosts(), QStringList{"127.0.0.1:9"});
    QCOMPARE(ZcsWebService::hostKey(QUrl(QStringLiteral("https://h.example:443/x"))), QStringLiteral("h.example"));
}

// The sign-up page of a Chinese language ("zh_" in its name, case as
// written) is on the service's second host; every other language signs up
// on the main one. Both hosts have defaults and both can be set.
void TestZcsWebService::signupByLanguage_data()
{
    QTest::addColumn<QString>("configured"); // "", "service group" or "setting"
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    // Both expected addresses are built from the defaults, so the rows need no change when a
    // default host does.
    const QString main = ZcsWebService::defaultBaseUrl() + QStringLiteral("/signup.html");
    const QString zh = ZcsWebService::defaultZhBaseUrl() + QStringLiteral("/signup.html");
    QTest::newRow("defaults, en") << "" << "en" << main;
    QTest::newRow("defaults, zh_CN") << "" << "zh_CN" << zh;
    QTest::newRow("defaults, zh_TW") << "" << "zh_TW" << zh;
    QTest::newRow("defaults, ZH_cn is not Chinese") << "" << "ZH_cn" << main;
    QTest::newRow("defaults, no language") << "" << "" << main;
    QTest::newRow("service group, en") << "service group" << "en_GB" << "https://main.example/signup.html";
    QTest::newRow("service group, zh_CN") << "service group" << "zh_CN" << "https://zh.example/cn/signup.html";
    QTest::newRow("setting, zh_CN") << "setting" << "zh_CN" << "http://127.0.0.1:9/signup.html";
    QTest::newRow("setting, de") << "setting" << "de" << "http://127.0.0.1:8/signup.html";
}

void TestZcsWebService::signupByLanguage()
{
    QFETCH(QString, configured);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    if (configured == QLatin1String("service group")) {
        setService(QStringLiteral("baseUrl"), QStringLiteral("https://main.example"));
        setService(QStringLiteral("zhBaseUrl"), QStringLiteral("https://zh.example/cn/?x=1"));
    } else if (configured == QLatin1String("setting")) {
        // Set as well, so that the http address on port 9 is seen to win over it and not merely to
        // fill a gap.
        setService(QStringLiteral("zhBaseUrl"), QStringLiteral("https://zh.example"));
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("http://127.0.0.1:8"));
        ZAppSettings::setQuickValue(ZcsWebService::zhSettingKey(), QStringLiteral("http://127.0.0.1:9"));
    }
    // The scheme tells the source: the defaults and the "Service" group give https, and only the
    // quick setting is written with http.
    QCOMPARE(ZcsWebService::zhBaseUrl().scheme(),
             QString::fromLatin1(configured == QLatin1String("setting") ? "http" : "https"));
    QCOMPARE(ZcsWebService::signupUrl(language).toString(), expected);
}

void TestZcsWebService::redacted_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("password") << "http://h/znote/checkuser.php?user=u&passwd=abc"
                              << "http://h/znote/checkuser.php?user=u&passwd=***";
    // Only the value of code is hidden. Its name stays and so does state, which keeps the logged
    // address useful.
    QTest::newRow("code and state") << "https://h/oauth.html?code=XYZ&state=s1"
                                    << "https://h/oauth.html?code=***&state=s1";
    QTest::newRow("tokens") << "https://h/cb?oauth_token=t&access_token=a&refresh_token=r&uid=7"
                            << "https://h/cb?oauth_token=***&access_token=***&refresh_token=***&uid=7";
    // User name and password are cut out together with the @, with no stars left in their place.
    QTest::newRow("user information") << "https://me:pw@h/x" << "https://h/x";
    // A fragment is not taken apart by name as the query is; all of it becomes ***.
    QTest::newRow("fragment token") << "https://h/x#access_token=a" << "https://h/x#***";
    QTest::newRow("nothing secret") << "https://h/x?a=1" << "https://h/x?a=1";
}

void TestZcsWebService::redacted()
{
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QCOMPARE(ZcsWebService::redacted(QUrl(url)), shown);
}

// Supplies main(). The .moc file is included after it because a class with Q_OBJECT declared in a
// .cpp file needs its generated code in that same unit.
QTEST_MAIN(TestZcsWebService)
#include "tst_zcswebservice.moc"
