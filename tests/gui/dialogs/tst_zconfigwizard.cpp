// The first-run wizard: signing in against a local stand-in of the web
// service, the look, the cloud page and what each step writes.
#include "accountsfixture.h"
#include "shots.h"
#include "zaccountcredentials.h"
#include "zappsettings.h"
#include "zconfigwizard.h"
#include "zdialogtheme.h"
#include "zinkmeter.h"
#include "zcswebservice.h"
#include "zfakehttpserver.h"
#include "zfakewebservice.h"
#include "ziconeditordialog.h"
#include "zlogindialog.h"
#include "zpreviewbackgroundbox.h"
#include "zrecordingurlopener.h"
#include "zsettingbroker.h"
#include "zthumbnailmodel.h"
#include "zwholetext.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSlider>
#include <QTcpServer>
#include <QtTest>

using namespace AccountsFixture;

namespace {

// The account the fake service is set up to accept. The rows of accountSettings_data spell the
// name out as "alice", so both places must change together.
const QString kUser = QStringLiteral("alice");
const QString kPassword = QStringLiteral("secret");

// Gives the password in the form the service receives, by the login dialog's own encoding. The
// user name goes into the call too, so a test that expects a shortened name has to encode with
// that shortened name.
QString encoded(const QString& user = kUser, const QString& password = kPassword)
{
    return ZLoginDialog::encodePassword(user, password);
}

// Every announcement as "key=value|value in the file at that moment".
class Announcements : public QObject
{
public:
    Announcements()
    {
        // Passing this as context ends the connection with the object, so the broker, which is
        // shared by the whole process, does not call into a listener that is gone.
        connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this,
                [this](const QString& key, const QString& value) {
                    // The file is read inside the slot, while the announcement is still under way.
                    // A value announced before it is written therefore shows the old content after
                    // the bar: going from bob to alice gives "app.lastUser=alice|bob".
                    seen << key + QLatin1Char('=') + value + QLatin1Char('|') + App::stored(key).toString();
                });
    }
    QStringList seen;
};

// The colour dialog answers `color` (cancels when invalid); the picture
// picker takes its first picture when `pickFirst`.
void answerPickers(Dialogs& dialogs, const QColor& color, bool pickFirst)
{
    // Both values are captured by copy because the answer is used long after this function has
    // returned. A second call replaces the answer, which lets a test pick another colour later on.
    dialogs.answer = [color, pickFirst](QDialog* dialog) {
        if (auto* colors = qobject_cast<QColorDialog*>(dialog)) {
            colors->setCurrentColor(color);
            return color.isValid() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        if (auto* icons = qobject_cast<ZIconEditorDialog*>(dialog)) {
            // The row count is checked first, so an empty folder counts as a cancel and index(0,
            // 0) is asked for only when there is a picture to press.
            if (!pickFirst || icons->gridModel()->rowCount() == 0)
                return int(QDialog::Rejected);
            icons->onIconPressed(icons->gridModel()->index(0, 0));
            return int(QDialog::Accepted);
        }
        // A dialog of any other kind is rejected, so it cannot pass for a choice.
        return int(QDialog::Rejected);
    };
}

void writePicture(const QString& path)
{
    // QImage::save does not create folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(24, 24, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the fill makes the saved picture the same on each run.
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path));
}

void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opening for writing alone truncates an existing file. The text is flushed and the file
    // closed when the local QFile goes out of scope, so it is complete once the helper returns.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void showWizard(ZConfigWizard& wizard)
{
    wizard.show();
    // Waits until the window is really on screen. QWizard starts at its first page when it is
    // shown; before that currentId() is -1, so next() and back() make sense only after this
    // helper.
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QCOMPARE(wizard.currentId(), 0);
}

// Goes the user's way: fields, then the button. Callers look at the outcome on the next line
// without waiting, so they rely on the whole check being over when the click returns. It also
// serves wizards that were never shown.
void signIn(ZConfigWizard& wizard, const QString& user, const QString& password)
{
    wizard.userField()->setText(user);
    wizard.passwordField()->setText(password);
    QTest::mouseClick(wizard.loginButtonWidget(), Qt::LeftButton);
}

} // namespace

// QtTest runs the private slots as test functions. A slot with a partner ending in _data runs once
// for each row that the partner adds, with init() before and cleanup() after each row. The tests
// make their own App and wizard, while the quick settings and the cloud store list belong to the
// process and would carry over from one test to the next.
class TestZConfigWizard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextOnlyAfterLogin();
    void loginButtonIdleWhileChecking();
    void signupLinkHasItsHost_data();
    void signupLinkHasItsHost();
    void accountSettings_data();
    void accountSettings();
    void longInputCut_data();
    void longInputCut();
    void leavingAppearancePage_data();
    void leavingAppearancePage();
    void backAndForthStoresAgain();
    void startingBackground_data();
    void startingBackground();
    void themes();
    void opacityRules_data();
    void opacityRules();
    void secondWizardStartsFresh();
    void failureReadsWhole_data();
    void failureReadsWhole();
};

void TestZConfigWizard::init()
{
    // Quick values are held apart from the settings file, as themes() shows by giving the same key
    // a different value in each. An invalid QVariant takes the place of what an earlier test set.
    for (const char* key : {"notelist.previewStyle", "app.theme", "app.BackGroundColor", "app.BackGroundImage",
                            "app.language"})
        ZAppSettings::setQuickValue(QString::fromLatin1(key), QVariant());
    // The manager is a singleton, so stores set by one test would otherwise turn up on the cloud
    // page of another.
    ZcsManager::getInstance()->storeList.clear();
}

void TestZConfigWizard::cleanup()
{
    // The same reset runs after the test, so the last one leaves nothing behind either.
    init();
}

// Next opens only when the account check passed; the profile is then
// loaded with the password typed now, not an older remembered one.
void TestZConfigWizard::nextOnlyAfterLogin()
{
    App app;
    ZFakeWebService service(kUser, encoded());
    QVERIFY(service.start());
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    // A different password is remembered beforehand, so that the profile request further down
    // shows which of the two was used.
    ZAccountCredentials::storePassword(encoded(kUser, QStringLiteral("older")));
    Reports reports;
    ZConfigWizard wizard;
    showWizard(wizard);
    QAbstractButton* next = wizard.button(QWizard::NextButton);
    QVERIFY(!next->isEnabled());
    QVERIFY(wizard.loginStatusLabel()->text().isEmpty());
    QVERIFY(wizard.userField()->text().isEmpty());
    // Never shown, not even while typed: as in the login dialog.
    QCOMPARE(wizard.passwordField()->echoMode(), QLineEdit::Password);
    QCOMPARE(ZLoginDialog().passwordEdit()->echoMode(), QLineEdit::Password);
    QVERIFY(wizard.autoLoginCheck()->isChecked());

    signIn(wizard, kUser, QStringLiteral("wrong"));
    QVERIFY(!next->isEnabled());
    QVERIFY(wizard.loginStatusLabel()->text() != QStringLiteral("OK"));
    QVERIFY(!ZNoteSession::getInstance()->isUserLogined());
    // A refused check must stop there: no profile is requested, and the user name is not written
    // to the file.
    QVERIFY(service.server.requestsTo(QStringLiteral("/znote/get.php")).isEmpty());
    QVERIFY(!App::stored(QStringLiteral("app.lastUser")).isValid());

    signIn(wizard, kUser, kPassword);
    QVERIFY(next->isEnabled());
    QCOMPARE(wizard.loginStatusLabel()->text(), QStringLiteral("OK"));
    QVERIFY(ZNoteSession::getInstance()->isUserLogined());
    QCOMPARE(ZNoteSession::getInstance()->getCurrUserName(), kUser);
    const QList<ZFakeHttpRequest> loads = service.server.requestsTo(QStringLiteral("/znote/get.php"));
    // One load, although there were two sign-in attempts: the refused one added none. Its passwd
    // value is the encoding of "secret", not of the remembered "older".
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads.first().queryValue(QStringLiteral("passwd")), encoded());
    QVERIFY(!reports.network.contains(QStringLiteral("Load Profile failed/3")));
    saveShot(&wizard, QStringLiteral("configwizard-login"));

    // The page stays complete when the user comes back to it.
    wizard.next();
    // Reaching page 1 shows that the enabled Next really leads on; the way back then tests that
    // the first page has kept its completed state.
    QCOMPARE(wizard.currentId(), 1);
    wizard.back();
    QCOMPARE(wizard.currentId(), 0);
    QVERIFY(next->isEnabled());

    // A later failed check signs out again and closes the way on.
    signIn(wizard, kUser, QStringLiteral("wrong"));
    QVERIFY(!next->isEnabled());
    QVERIFY(!ZNoteSession::getInstance()->isUserLogined());
    QVERIFY(wizard.loginStatusLabel()->text() != QStringLiteral("OK"));
}

// Both zh rows expect the host set under zhSettingKey(), the en row the one under settingKey().
// The two hosts differ so that a mix-up shows.
void TestZConfigWizard::signupLinkHasItsHost_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("host");
    QTest::newRow("zh_CN") << "zh_CN" << "zh.example.org";
    QTest::newRow("zh_TW") << "zh_TW" << "zh.example.org";
    QTest::newRow("en") << "en" << "service.example.org";
    QTest::newRow("none") << "" << "service.example.org";
}

// The sign-up link names the service's host for the language (the second
// host for a Chinese one), on the page and when it is opened. The slot of
// its own opens the main host's page.
void TestZConfigWizard::signupLinkHasItsHost()
{
    QFETCH(QString, language);
    QFETCH(QString, host);
    App app;
    // Language and hosts are set before the wizard is built, because the link text is read right
    // after construction, without showing the wizard.
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), language);
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("https://service.example.org"));
    ZAppSettings::setQuickValue(ZcsWebService::zhSettingKey(), QStringLiteral("https://zh.example.org"));
    // Collects the addresses that get opened, so the test can count them and look at their parts.
    // It has to exist before the link is activated.
    ZRecordingUrlOpener opened;
    ZConfigWizard wizard;
    auto* link = wizard.findChild<QLabel*>(QStringLiteral("signupLink"));
    QVERIFY(link);
    const QRegularExpressionMatch href = QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).match(link->text());
    QVERIFY2(href.hasMatch(), qPrintable(link->text()));
    // Inside the href attribute an ampersand is written as &amp;, so it is turned back before the
    // text is parsed as a URL.
    const QUrl target(href.captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")));
    QCOMPARE(target.scheme(), QStringLiteral("https"));
    QCOMPARE(target.host(), host);
    QCOMPARE(target.path(), QStringLiteral("/signup.html"));

    // Emitting the signal does what a click on the link would do, with the href exactly as the
    // label holds it. It must open one address, with the same host as the text.
    emit link->linkActivated(href.captured(1));
    QCOMPARE(opened.opened.size(), 1);
    QCOMPARE(opened.opened.first().host(), host);
    QCOMPARE(opened.opened.first().path(), QStringLiteral("/signup.html"));

    // Called directly, the slot ignores the language: in the zh_CN row the link opened
    // zh.example.org, and this second opening still goes to service.example.org.
    wizard.onSignupAction();
    QCOMPARE(opened.opened.size(), 2);
    QCOMPARE(opened.opened.last().host(), QStringLiteral("service.example.org"));
    // The list in init() does not name the two host keys, so they are cleared here.
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QVariant());
    ZAppSettings::setQuickValue(ZcsWebService::zhSettingKey(), QVariant());
}

// Looks at the button from inside the check. The server's handler runs while onLoginAction() is
// still waiting for the answer, so it can see the button's state at that moment and try a second
// sign-in, which must not send another request.
void TestZConfigWizard::loginButtonIdleWhileChecking()
{
    App app;
    ZFakeHttpServer server;
    QVERIFY(server.start());
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
    ZConfigWizard wizard;
    // Starts as true, so the test also fails when the handler never runs.
    bool enabledDuringCheck = true;
    int checks = 0;
    // The handler uses the wizard and both variables by reference, so they have to outlive the
    // request.
    server.route("GET", QStringLiteral("/znote/checkuser.php"), [&](const ZFakeHttpRequest&) {
        enabledDuringCheck = wizard.loginButtonWidget()->isEnabled();
        // The nested sign-in is tried on the first request alone. If the wizard did let it
        // through, the count would reach 2 and fail the test instead of nesting without end.
        if (++checks == 1)
            wizard.onLoginAction();
        return ZFakeHttpResponse::ok("NO");
    });
    wizard.userField()->setText(kUser);
    wizard.passwordField()->setText(kPassword);
    wizard.onLoginAction();
    QCOMPARE(checks, 1);
    QVERIFY(!enabledDuringCheck);
    // The answer was "NO", so this also covers the refused case: the button must come back for
    // another try.
    QVERIFY(wizard.loginButtonWidget()->isEnabled());
}

void TestZConfigWizard::accountSettings_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QString>("userBefore");
    QTest::addColumn<QString>("passwordBefore");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<QStringList>("announced");
    const QString good = encoded();
    // Nothing follows the bar on a first sign-in, because the file holds no user yet when the
    // change is announced. The row with another user before appends "bob" for the same reason.
    const QString newUser = QStringLiteral("app.lastUser=alice|");
    QTest::newRow("auto login, first sign-in") << true << QString() << QString() << good << QStringList{newUser};
    QTest::newRow("auto login, another user before")
        << true << "bob" << encoded(QStringLiteral("bob")) << good << QStringList{newUser + QStringLiteral("bob")};
    QTest::newRow("no auto login, nothing kept before") << false << QString() << QString() << QString()
                                                        << QStringList{newUser};
    // The user stays the same here, so no announcement is expected, yet the kept password must go
    // because auto login is off.
    QTest::newRow("no auto login forgets the kept password")
        << false << "alice" << good << QString() << QStringList();
    QTest::newRow("nothing changed") << true << "alice" << good << good << QStringList();
}

// A passed check writes the user (announced first when it changed), the
// auto login choice and the encoded password, sealed, never in the file.
void TestZConfigWizard::accountSettings()
{
    QFETCH(bool, autoLogin);
    QFETCH(QString, userBefore);
    QFETCH(QString, passwordBefore);
    QFETCH(QString, passwordAfter);
    QFETCH(QStringList, announced);
    App app;
    ZFakeWebService service(kUser, encoded());
    QVERIFY(service.start());
    // Skipped when the row names no user, so that the key is really absent from the file, as on a
    // first run.
    if (!userBefore.isEmpty())
        App::set(QStringLiteral("app.lastUser"), userBefore);
    ZAccountCredentials::storePassword(passwordBefore);
    // Created after the preparation, so the list holds just what the wizard announces.
    Announcements announcements;

    ZConfigWizard wizard;
    // Set before signing in, because the choice is written as part of the passed check.
    wizard.autoLoginCheck()->setChecked(autoLogin);
    signIn(wizard, kUser, kPassword);
    QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
    // The whole list is compared, so an announcement for the auto login choice or the password
    // would fail the test too.
    QCOMPARE(announcements.seen, announced);
    QCOMPARE(App::stored(QStringLiteral("app.lastUser")).toString(), kUser);
    // A missing key would also read as false, so the two rows without auto login need this check
    // to prove that the choice was written.
    QVERIFY(App::stored(QStringLiteral("app.appAutoLogin")).isValid());
    QCOMPARE(App::stored(QStringLiteral("app.appAutoLogin")).toBool(), autoLogin);
    QCOMPARE(ZAccountCredentials::storedPassword(), passwordAfter);
    // The raw bytes of the file are searched, so the password would be found under whatever key it
    // had been written.
    const QByteArray ini = App::fileText(ZAppSettings::settingsFilePath());
    QVERIFY(!ini.contains("Passwd"));
    QVERIFY(!ini.contains(encoded().toLatin1()));
}

void TestZConfigWizard::longInputCut_data()
{
    QTest::addColumn<int>("userLength");
    QTest::addColumn<int>("passwordLength");
    QTest::addColumn<int>("userSent");
    QTest::addColumn<int>("passwordUsed");
    // 201 is the shortest length that gets cut, 200 the longest that stays whole. The two mixed
    // rows show that one field over the limit shortens both: 201 and 150 become 100 and 100.
    QTest::newRow("both 201") << 201 << 201 << 100 << 100;
    QTest::newRow("long name cuts the password too") << 201 << 150 << 100 << 100;
    QTest::newRow("long password cuts the name too") << 150 << 201 << 100 << 100;
    QTest::newRow("200 is not cut") << 200 << 200 << 200 << 200;
}

// Over 200 characters in either field, both are sent cut to 100; the
// name is sent as typed, spaces and all.
void TestZConfigWizard::longInputCut()
{
    QFETCH(int, userLength);
    QFETCH(int, passwordLength);
    QFETCH(int, userSent);
    QFETCH(int, passwordUsed);
    App app;
    ZFakeHttpServer server;
    QVERIFY(server.start());
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
    // This server says OK to any name and password, which lets the shortened ones pass and leaves
    // the request itself to be examined.
    server.route("GET", QStringLiteral("/znote/checkuser.php"), ZFakeHttpResponse::ok("OK"));
    // The name begins with a space and has another after the "a", so trimming would show. The rest
    // is filled up to the wanted length: for 201 that is 3 characters plus 198 times "u".
    QString user = QStringLiteral(" a ");
    user += QString(userLength - user.size(), QLatin1Char('u'));
    const QString password = QString(passwordLength, QLatin1Char('p'));

    ZConfigWizard wizard;
    signIn(wizard, user, password);
    const QList<ZFakeHttpRequest> checks = server.requestsTo(QStringLiteral("/znote/checkuser.php"));
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checks.first().queryValue(QStringLiteral("user")), user.left(userSent));
    // The cut comes before the encoding: the expected value is encoded from the shortened name and
    // the shortened password, not shortened afterwards.
    QCOMPARE(checks.first().queryValue(QStringLiteral("passwd")),
             encoded(user.left(userSent), password.left(passwordUsed)));
    // The name is remembered in the form that was sent, so a later sign-in uses the same one.
    QCOMPARE(App::stored(QStringLiteral("app.lastUser")).toString(), user.left(userSent));
}

void TestZConfigWizard::leavingAppearancePage_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("stored");
    const QString colour = QStringLiteral("background-color: #336699;");
    // The stored style has the word tolvarnote_backgroundpath before the file name, not the real
    // folder in which the test puts sky.png.
    const QString picture = QStringLiteral("background-image: url( tolvarnote_backgroundpath/sky.png );");
    QTest::newRow("colour, forward") << "colour" << true << colour;
    QTest::newRow("colour, back") << "colour" << false << colour;
    QTest::newRow("picture, forward") << "picture" << true << picture;
    // The picture was chosen but the colour form is checked, and no colour was ever picked, so the
    // stored style stays empty.
    QTest::newRow("picture chosen, colour checked") << "pictureThenColourRadio" << true << QString();
    QTest::newRow("cancelled colour") << "cancelled" << true << QString();
    QTest::newRow("nothing chosen") << "none" << true << QString();
}

// Leaving the appearance page, either way, stores the form whose choice is
// checked, announced before it is written; an unchanged value nothing.
void TestZConfigWizard::leavingAppearancePage()
{
    QFETCH(QString, choice);
    QFETCH(bool, forward);
    QFETCH(QString, stored);
    App app;
    // The picture has to be in the background folder before the picker opens, since the answer
    // takes the first one it lists.
    writePicture(ZPreviewBackgroundBox::backgroundFolder() + QStringLiteral("/sky.png"));
    Dialogs dialogs;
    // An invalid QColor makes the prepared answer reject the colour dialog, which is how the
    // cancelled row works.
    answerPickers(dialogs, choice == QLatin1String("cancelled") ? QColor() : QColor(QStringLiteral("#336699")),
                  true);
    ZConfigWizard wizard;
    showWizard(wizard);
    wizard.next();
    QCOMPARE(wizard.currentId(), 1);
    ZPreviewBackgroundBox* box = wizard.backgroundBox();
    if (choice == QLatin1String("colour") || choice == QLatin1String("cancelled"))
        box->onCustomColorBtn();
    // Matches both "picture" and "pictureThenColourRadio"; the second one then switches the form
    // below.
    if (choice.startsWith(QLatin1String("picture"))) {
        box->onCustomImageBtn();
        // Picking a picture must check its form by itself; the test does not touch that radio
        // button.
        QVERIFY(box->imageChoice()->isChecked());
        QVERIFY(!box->imageSample()->pixmap(Qt::ReturnByValue).isNull());
    }
    if (choice == QLatin1String("pictureThenColourRadio"))
        box->colorChoice()->setChecked(true);
    if (choice == QLatin1String("picture"))
        saveShot(&wizard, QStringLiteral("configwizard-style"));

    // Listening starts after the choices are made, so the list shows what leaving the page
    // announces.
    Announcements announcements;
    if (forward)
        wizard.next();
    else
        wizard.back();
    QCOMPARE(wizard.currentId(), forward ? 2 : 0);
    // The style must reach both the file and the quick values, because the two are held
    // separately.
    QCOMPARE(App::stored(QStringLiteral("notelist.previewStyle")).toString(), stored);
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString(), stored);
    // Nothing follows the bar, as the file had no style when the announcement came. This is what
    // proves that announcing comes before writing.
    QCOMPARE(announcements.seen,
             stored.isEmpty() ? QStringList() : QStringList{QStringLiteral("notelist.previewStyle=") + stored + '|'});
    QVERIFY(!App::stored(QStringLiteral("app.Opacity")).isValid());
    QVERIFY(!App::stored(QStringLiteral("app.BackGroundColor")).isValid());
}

// Back from the cloud page and forward again stores a changed style again
// and lists the cloud stores the profile holds now.
void TestZConfigWizard::backAndForthStoresAgain()
{
    App app;
    Dialogs dialogs;
    answerPickers(dialogs, QColor(QStringLiteral("#336699")), false);
    ZcsManager* cloud = ZcsManager::getInstance();
    // Of the six entries just the first and the last can be listed. The others are an empty map, a
    // map without a folder, one with an empty folder and a plain string. The names appear without
    // their leading slash and in the order of the list.
    cloud->storeList = QVariantList{QVariantMap{{QStringLiteral("folder"), QStringLiteral("/Work")}},
                                    QVariantMap(),
                                    QVariantMap{{QStringLiteral("uid"), QStringLiteral("x")}},
                                    QVariantMap{{QStringLiteral("folder"), QString()}},
                                    QStringLiteral("/NotAMap"),
                                    QVariantMap{{QStringLiteral("folder"), QStringLiteral("/Home")}}};
    ZConfigWizard wizard;
    showWizard(wizard);
    wizard.next();
    wizard.backgroundBox()->onCustomColorBtn();
    wizard.next();
    QCOMPARE(wizard.currentId(), 2);
    QListWidget* list = wizard.cloudStores();
    // Reads the widget afresh on each call, so the same helper serves before and after the list
    // changes.
    auto rows = [list]() {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    };
    QCOMPARE(rows(), (QStringList{QStringLiteral("Work"), QStringLiteral("Home")}));
    QVERIFY(wizard.providers()->model());
    saveShot(&wizard, QStringLiteral("configwizard-cloud"));

    wizard.back();
    QCOMPARE(wizard.currentId(), 1);
    answerPickers(dialogs, QColor(QStringLiteral("#aabbcc")), false);
    wizard.backgroundBox()->onCustomColorBtn();
    // Changed while the appearance page is open, so the cloud page has to read the stores each
    // time it is entered.
    cloud->storeList = QVariantList{QVariantMap{{QStringLiteral("folder"), QStringLiteral("/Travel")}}};
    Announcements announcements;
    wizard.next();
    QCOMPARE(App::stored(QStringLiteral("notelist.previewStyle")).toString(),
             QStringLiteral("background-color: #aabbcc;"));
    QCOMPARE(announcements.seen.size(), 1);
    // "Travel" stands alone: the new stores replace the earlier rows and are not added to them.
    QCOMPARE(rows(), QStringList{QStringLiteral("Travel")});
    // Finish ends the wizard accepted; it writes no mark of its own.
    QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
    wizard.accept();
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QVERIFY(!App::stored(QStringLiteral("app.firstTimeRun")).isValid());
}

void TestZConfigWizard::startingBackground_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("sampleColour");
    // With no style stored the colour form is checked and its sample text has nothing after the
    // colon.
    QTest::newRow("empty") << QString() << false << "BACKGROUND-COLOR:;";
    QTest::newRow("colour") << "background-color: #102030;" << false << "BACKGROUND-COLOR:#102030;";
    QTest::newRow("picture") << "background-image: url( tolvarnote_backgroundpath/sky.png );" << true << QString();
}

// The page opens on the stored background: its form checked, its sample.
void TestZConfigWizard::startingBackground()
{
    QFETCH(QString, style);
    QFETCH(bool, picture);
    QFETCH(QString, sampleColour);
    App app;
    writePicture(ZPreviewBackgroundBox::backgroundFolder() + QStringLiteral("/sky.png"));
    // Set before the wizard is built, since the box is examined right after construction and the
    // wizard is never shown.
    ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), style);
    ZConfigWizard wizard;
    ZPreviewBackgroundBox* box = wizard.backgroundBox();
    QCOMPARE(box->imageChoice()->isChecked(), picture);
    QCOMPARE(box->colorChoice()->isChecked(), !picture);
    // Until something new is chosen, both forms report the stored style, whichever of them is
    // checked.
    QCOMPARE(box->colorStyle(), style);
    QCOMPARE(box->imageStyle(), style);
    if (picture)
        QVERIFY(!box->imageSample()->pixmap(Qt::ReturnByValue).isNull());
    else
        QVERIFY(box->colorSample()->text().contains(sampleColour));
}

// Folders of "themes" with a preview are offered; a click stores the theme
// at once (Cancel keeps it) and restyles from its dialog.qss when it has one.
void TestZConfigWizard::themes()
{
    App app;
    const QString themes = ZAppSettings::folderPath(ZAppSettings::Themes);
    // Four cases for the list: Silver has a preview and a sheet, Blue just a preview, Plain just a
    // sheet, and readme.txt is no folder. Blue and Silver are offered, sorted by name although
    // Silver is written first.
    writePicture(themes + QStringLiteral("/Silver/preview.png"));
    // Both marks in this sheet must be filled in: %1 with the background colour and
    // tolvarnote_themepath with the theme's folder, as the checks after the second click show.
    writeText(themes + QStringLiteral("/Silver/dialog.qss"),
              "QWizard { background: %1; } /* tolvarnote_themepath */");
    writePicture(themes + QStringLiteral("/Blue/preview.png"));
    writeText(themes + QStringLiteral("/Plain/dialog.qss"), "QWizard {}");
    writeText(themes + QStringLiteral("/readme.txt"), "not a theme");
    // The quick value and the file get different colours to tell the sources apart. The wizard's
    // own sheet uses #010203, while the signal carries #445566 from the file.
    ZAppSettings::setQuickValue(QStringLiteral("app.BackGroundColor"), QStringLiteral("#010203"));
    App::set(QStringLiteral("app.BackGroundColor"), QStringLiteral("#445566"));
    App::set(QStringLiteral("app.BackGroundImage"), QStringLiteral("sky.png"));

    ZConfigWizard wizard;
    QSignalSpy styled(&wizard, &ZConfigWizard::setStyleStr);
    QCOMPARE(wizard.themeNameList(), (QStringList{QStringLiteral("Blue"), QStringLiteral("Silver")}));
    QCOMPARE(wizard.themeList()->model()->rowCount(), 2);
    QCOMPARE(wizard.themeList()->model()->index(1, 0).data().toString(), QStringLiteral("Silver"));

    // Blue has no dialog.qss: the look stays, the main window hears all the same.
    wizard.onThemeListClicked(wizard.themeList()->model()->index(0, 0));
    QCOMPARE(App::stored(QStringLiteral("app.theme")).toString(), QStringLiteral("Blue"));
    QCOMPARE(ZAppSettings::getQuickValue(QStringLiteral("app.theme")).toString(), QStringLiteral("Blue"));
    QVERIFY(wizard.styleSheet().isEmpty());
    QCOMPARE(wizard.windowOpacity(), 1.0);
    // The signal comes even without a sheet. Its arguments are the theme, the background colour,
    // the background picture and the opacity, in that order.
    QCOMPARE(styled.count(), 1);
    QCOMPARE(styled.at(0).at(0).toString(), QStringLiteral("Blue"));
    QCOMPARE(styled.at(0).at(1).toString(), QStringLiteral("#445566"));
    QCOMPARE(styled.at(0).at(2).toString(), QStringLiteral("sky.png"));

    wizard.onThemeListClicked(wizard.themeList()->model()->index(1, 0));
    QVERIFY(wizard.styleSheet().contains(QStringLiteral("background: #010203;")));
    QVERIFY(wizard.styleSheet().contains(themes + QStringLiteral("/Silver")));
    // Compared with a tolerance because Qt keeps a window's opacity in steps of 1/255: 0.95 * 255
    // is 242.25, held as 242, which reads back as about 0.949.
    QVERIFY(qAbs(wizard.windowOpacity() - 0.95) < 0.01);
    QCOMPARE(styled.count(), 2);

    // A row past the list does nothing.
    wizard.onThemeListClicked(QModelIndex());
    QCOMPARE(styled.count(), 2);
    wizard.reject();
    QCOMPARE(App::stored(QStringLiteral("app.theme")).toString(), QStringLiteral("Silver"));
    QVERIFY(!App::stored(QStringLiteral("app.Opacity")).isValid());
}

void TestZConfigWizard::opacityRules_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<float>("sent");
    // The slider already stands at 50, which would give 1.0 by the formula; as long as it is not
    // moved, 0.95 is sent instead.
    QTest::newRow("never moved") << QList<int>() << 0.95f;
    QTest::newRow("to 0") << QList<int>{0} << 0.5f;
    QTest::newRow("to 25") << QList<int>{25} << 0.75f;
    // Setting 50 straight away would change nothing and send no signal, so the slider goes to 10
    // first. Back at 50 the result is 0.5 + 50 / 100 = 1.0 and no longer 0.95.
    QTest::newRow("away and back to 50") << QList<int>{10, 50} << 1.0f;
}

// The slider runs from 0 to 50 and sends 0.5 + value / 100; never moved,
// every theme click sends 0.95.
void TestZConfigWizard::opacityRules()
{
    QFETCH(QList<int>, moves);
    QFETCH(float, sent);
    App app;
    writePicture(ZAppSettings::folderPath(ZAppSettings::Themes) + QStringLiteral("/Silver/preview.png"));
    ZConfigWizard wizard;
    QSlider* slider = wizard.opacityControl();
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 50);
    QCOMPARE(slider->value(), 50);
    QSignalSpy styled(&wizard, &ZConfigWizard::setStyleStr);
    for (int value : moves)
        slider->setValue(value);
    // Each move sends one signal at once; the theme click below adds one more, carrying the
    // opacity reached by then.
    QCOMPARE(styled.count(), moves.size());
    wizard.onThemeListClicked(wizard.themeList()->model()->index(0, 0));
    QCOMPARE(styled.count(), moves.size() + 1);
    // Argument 3 is the opacity. Its range is checked for the moves on the way as well, not just
    // for the last signal.
    for (const QList<QVariant>& emitted : qAsConst(styled))
        QVERIFY(emitted.at(3).toFloat() >= 0.5f && emitted.at(3).toFloat() <= 1.0f);
    QVERIFY(qAbs(styled.last().at(3).toFloat() - sent) < 0.001f);
    QVERIFY(qAbs(wizard.currentOpacity() - sent) < 0.001f);
    QVERIFY(!App::stored(QStringLiteral("app.Opacity")).isValid());
}

// Each wizard keeps its own page state: one opened after another that got
// to its last page starts on the sign-in with Next closed and empty fields.
void TestZConfigWizard::secondWizardStartsFresh()
{
    App app;
    ZFakeWebService service(kUser, encoded());
    QVERIFY(service.start());
    {
        // The inner block destroys the first wizard before the second is built, so whatever the
        // second one finds changed must have been kept outside the object.
        ZConfigWizard first;
        showWizard(first);
        signIn(first, kUser, kPassword);
        first.next();
        first.next();
        QCOMPARE(first.currentId(), 2);
        QCOMPARE(first.lastPage(), 2);
        // Brings the first wizard's opacity to 0.5, which makes the 0.95 expected of the second
        // one meaningful.
        first.opacityControl()->setValue(0);
        first.accept();
    }
    ZConfigWizard second;
    // lastPage() is -1 until the wizard is shown and 0 once the first page has opened, so no page
    // number is taken over from the first wizard, which ended on 2.
    QCOMPARE(second.lastPage(), -1);
    showWizard(second);
    QCOMPARE(second.lastPage(), 0);
    QVERIFY(!second.button(QWizard::NextButton)->isEnabled());
    QVERIFY(second.userField()->text().isEmpty());
    QVERIFY(second.loginStatusLabel()->text().isEmpty());
    QVERIFY(qAbs(second.currentOpacity() - 0.95f) < 0.001f);
    // A Next the wizard might re-enable by itself stays closed: the page is
    // not complete before this wizard's own sign-in.
    QVERIFY(!second.currentPage()->isComplete());
}

// Expands to the main() that creates the application object and runs the class. The .moc file is
// included because a class with Q_OBJECT is declared in this source file; the test bodies after it
// are ordinary definitions of slots declared above.
QTEST_MAIN(TestZConfigWizard)
#include "tst_zconfigwizard.moc"

void TestZConfigWizard::failureReadsWhole_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("answers");
    // Two themes with two kinds of failure give four rows; addRow() builds each row's name from
    // the theme.
    for (const char* theme : {"default", "graphite"}) {
        QTest::addRow("%s, turned away", theme) << QString::fromLatin1(theme) << true;
        QTest::addRow("%s, no answer", theme) << QString::fromLatin1(theme) << false;
    }
}

// Why the sign-in failed reads on the wizard's ground in a red, and whole,
// with every other text of the page, in both themes as the main window
// dresses the wizard.
void TestZConfigWizard::failureReadsWhole()
{
    QFETCH(QString, theme);
    QFETCH(bool, answers);
    App app;
    ZFakeWebService service(kUser, encoded());
    QVERIFY(service.start());
    if (!answers)
        QVERIFY(serviceAnswersNothing());
    const QString sheet = themeSheet(theme, QStringLiteral("dialog.qss"));
    // An empty sheet would leave the wizard in its plain look, and the contrast measured below
    // would say nothing about the theme.
    QVERIFY(!sheet.isEmpty());
    ZConfigWizard wizard;
    // Applied before the wizard is shown, so sizes and colours are those of the theme from the
    // first layout on.
    wizard.setStyleSheet(sheet);
    showWizard(wizard);
    signIn(wizard, kUser, QStringLiteral("wrong"));
    QLabel* state = wizard.loginStatusLabel();
    QVERIFY(state->text().contains(answers ? QStringLiteral("wrong") : QStringLiteral("no answer")));
    // Once the message is laid out, nothing is cut.
    QTRY_VERIFY2(ZWholeText::cutTexts(&wizard).isEmpty(),
                 qPrintable(ZWholeText::cutTexts(&wizard).join(QStringLiteral("; "))));
    // Theme and kind of failure go into the name, so the four rows do not overwrite each other's
    // picture.
    saveShot(&wizard, QStringLiteral("configwizard-failed-%1-%2").arg(theme).arg(answers ? "refused" : "noanswer"));
    QString colours;
    const qreal ratio = ZInkMeter::inkContrast(state, &colours);
    // The contrast between the text and its ground must be at least 4.5 to 1; the message names
    // the colours measured.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));
    const QRegularExpression colour(QStringLiteral("COLOR:\\s*(#[0-9a-fA-F]{6})"));
    // The colour is taken from the label's own text. Without a match the captured text is empty,
    // the QColor is invalid and the next check fails.
    const QColor shown(colour.match(state->text()).captured(1));
    // Hue is an angle and red lies around 0, so both ends of the circle are accepted: 10 and 350
    // pass, an orange at 30 does not.
    QVERIFY2(shown.isValid() && (shown.hue() <= 15 || shown.hue() >= 345), qPrintable(state->text()));

    // A sign-in that passes afterwards says "OK" in place of the reason.
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), service.server.url().toString());
    signIn(wizard, kUser, kPassword);
    QCOMPARE(state->text(), QStringLiteral("OK"));
    wizard.reject();
}
