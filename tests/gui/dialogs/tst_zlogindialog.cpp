// The account check, the password encoding and the login dialog.
#include "accountsfixture.h"
#include "shots.h"
#include "zaccountcredentials.h"
#include "zaccountmanager.h"
#include "zdialogtheme.h"
#include "zfakehttpserver.h"
#include "zfakewebservice.h"
#include "zinkmeter.h"
#include "zlogcapture.h"
#include "zlogindialog.h"
#include "zwholetext.h"
#include "zsettingbroker.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using namespace AccountsFixture;

namespace {

// The colour a state text in a label is shown in.
QColor stateColour(const QLabel* label)
{
    // Takes the first upper-case COLOR: followed by # and six hex digits; a text of COLOR:#12ab34
    // yields #12ab34. Without a match the capture is empty and the colour invalid, which isGreen
    // and isRed both turn down, so a label without a state colour fails either check.
    const QRegularExpression colour(QStringLiteral("COLOR:(#[0-9a-fA-F]{6})"));
    return QColor(colour.match(label->text()).captured(1));
}

// Told as good: a green; as bad: a red.
bool isGreen(const QColor& colour)
{
    // Hue runs in degrees round the colour circle with pure green at 120, so this allows 30
    // degrees to each side and leaves the exact shade to the dialog.
    return colour.isValid() && colour.hue() >= 90 && colour.hue() <= 150;
}

// Red lies where the hue circle closes, so its range comes in two pieces: a hue of 350 and one of
// 10 both pass.
bool isRed(const QColor& colour)
{
    return colour.isValid() && (colour.hue() <= 15 || colour.hue() >= 345);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills a table
// for the test of the same name, which then runs once for each row, so both names must change
// together.
class TestZLoginDialog : public QObject
{
    Q_OBJECT
private slots:
    void checkRule_data();
    void checkRule();
    void checkSendsEncodedQuery();
    void encodePassword_data();
    void encodePassword();
    void loginStateMachine();
    void loginButtonDisabledWhileChecking();
    void failedLoginSaysWhy_data();
    void failedLoginSaysWhy();
    void stateReadsOnItsGround_data();
    void stateReadsOnItsGround();
    void okWrites_data();
    void okWrites();
    void rememberAutoLoginCoupling();
    void userAnnouncedBeforeWrite();
    void noPasswordInLogOrSettings();
    void oldClearPasswordMoved();
    void passwordFieldsHidden();
    void profileLoadUsesCheckedPassword();
    void layoutFillsDialog();
    void failureKeepsTextsWhole_data();
    void failureKeepsTextsWhole();
};

// The status is weighed before the body. With 200 the body must hold "OK" in capitals, anywhere in
// it; 403 counts as a refusal; 302, 500, a closed port and silence count as no answer, even where
// the body says OK.
void TestZLoginDialog::checkRule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    // The verdict travels through the table as an int, so the enum needs no registration as a meta
    // type; checkRule casts the result the same way before comparing.
    QTest::addColumn<int>("check");
    const int accepted = ZAccountManager::LoginAccepted;
    const int refused = ZAccountManager::LoginRefused;
    const int noAnswer = ZAccountManager::LoginNoAnswer;
    QTest::newRow("200 OK") << "200" << QByteArray("OK") << true << accepted;
    QTest::newRow("OK inside a message") << "200" << QByteArray("xxOKyy") << true << accepted;
    QTest::newRow("lower case") << "200" << QByteArray("ok") << false << refused;
    // The explicit length of 3 keeps the bytes after the zero, which a plain literal would lose.
    // The row expects a refusal although OK follows, so the body counts as ended at the zero byte.
    QTest::newRow("zero byte first") << "200" << QByteArray("\0OK", 3) << false << refused;
    QTest::newRow("empty body") << "200" << QByteArray() << false << refused;
    QTest::newRow("403") << "403" << QByteArray("forbidden") << false << refused;
    QTest::newRow("302 with OK") << "302" << QByteArray("OK") << false << noAnswer;
    QTest::newRow("500 with OK") << "500" << QByteArray("OK") << false << noAnswer;
    QTest::newRow("closed port") << "closed" << QByteArray() << false << noAnswer;
    QTest::newRow("silent server") << "silent" << QByteArray() << false << noAnswer;
}

// Asks the same question through doLoginReq, which gives a plain yes or no, and through checkUser,
// which also tells a refusal from a missing answer. Both must agree with the row.
void TestZLoginDialog::checkRule()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, check);
    App app;
    ZFakeHttpServer server;
    QVERIFY(server.start());
    if (kind == QLatin1String("closed")) {
        // Listening without a port number lets the system pick a free one. Closing the probe
        // leaves that port with no listener, so the connection is turned down instead of waiting
        // for a reply.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    } else {
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
    }
    ZFakeHttpResponse response;
    if (kind == QLatin1String("silent"))
        response = ZFakeHttpResponse::silent();
    else if (kind == QLatin1String("302"))
        response = ZFakeHttpResponse::redirect("/elsewhere");
    else
        response = ZFakeHttpResponse::withStatus(kind.toInt(), body);
    // The redirect carries the row's "OK" as its own body, so a check that looked at the body and
    // ignored the status would wrongly accept it.
    if (kind == QLatin1String("302"))
        response.body = body;
    server.route("GET", QStringLiteral("/znote/checkuser.php"), response);
    // The redirect's target would accept the login. A client that followed it would return true,
    // and the last check of this test would find the request here.
    server.route("GET", QStringLiteral("/elsewhere"), ZFakeHttpResponse::ok("OK"));

    QCOMPARE(ZAccountManager::doLoginReq(QStringLiteral("alice"), QStringLiteral("1de5")), ok);
    // Counted before checkUser runs, so the one request is doLoginReq's own and shows that it does
    // not retry. The closed row is left out because its request goes to the probe's port, not to
    // this server.
    if (kind != QLatin1String("closed"))
        QCOMPARE(server.requestsTo(QStringLiteral("/znote/checkuser.php")).size(), 1);
    QCOMPARE(int(ZAccountManager::checkUser(QStringLiteral("alice"), QStringLiteral("1de5"))), check);
    QVERIFY(server.requestsTo(QStringLiteral("/elsewhere")).isEmpty());
}

void TestZLoginDialog::checkSendsEncodedQuery()
{
    App app;
    ZFakeHttpServer server;
    QVERIFY(server.start());
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
    server.route("GET", QStringLiteral("/znote/checkuser.php"), ZFakeHttpResponse::ok("OK"));
    // The name holds a space, an ampersand, an equals sign, a plus and a non-ASCII letter. Pasted
    // into the query unescaped, its "&passwd=x" part would read as a password parameter of its
    // own.
    const QString user = QStringLiteral("a b&passwd=x+\u00fc");
    QVERIFY(ZAccountManager::doLoginReq(user, QStringLiteral("00ff")));
    const ZFakeHttpRequest request = server.lastRequest();
    // Decoding must give back the name exactly, so escaping may neither lose the plus nor turn it
    // into a space.
    QCOMPARE(request.queryValue(QStringLiteral("user")), user);
    QCOMPARE(request.queryValue(QStringLiteral("passwd")), QStringLiteral("00ff"));
    QVERIFY(!request.rawQuery.contains(' '));
    // Looks at the query as sent: the ampersand inside the name has to be escaped there, not
    // merely come out right after decoding.
    QVERIFY(!request.rawQuery.contains("&passwd=x"));
}

void TestZLoginDialog::encodePassword_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    // Known answers: AES-128 of the zero-padded password under MD5(user).
    QTest::newRow("known answer") << "alice" << "secret" << "1d99a3528d87056e15bf168dc06e94b2";
    // The user name is part of the key, so the same password gives another result for bob. This
    // one has 28 digits, 14 bytes, because the output ends before the first zero byte of the
    // block.
    QTest::newRow("user name changes it") << "bob" << "secret" << "c88cf3d01165c8be256e4b953072";
    QTest::newRow("empty password") << "alice" << "" << "ab2882f2895f51a812e4322b892c49b0";
    // One AES block is 16 bytes or 32 hex digits. Here 16 digits remain, so eight bytes came
    // before the zero byte; in the next row the block starts with one and nothing remains.
    QTest::newRow("stops at a zero byte") << "alice" << "pw84" << "9ddef21e38b214ef";
    QTest::newRow("empty result") << "alice" << "pw576" << "";
}

void TestZLoginDialog::encodePassword()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    const QString encoded = ZLoginDialog::encodePassword(user, password);
    QCOMPARE(encoded, expected);
    QCOMPARE(encoded, encoded.toLower());
    // Two hex digits stand for each byte, so the length is even, and a single block can give no
    // more than 32. Shorter and empty results are valid.
    QVERIFY(encoded.size() % 2 == 0 && encoded.size() <= 32);

    // Only the first 16 characters count.
    const QString sixteen = QStringLiteral("0123456789abcdef");
    // Both passwords share their first 16 characters and differ after them, so equal results show
    // that the rest is dropped. This runs with the user name of each row.
    QCOMPARE(ZLoginDialog::encodePassword(user, sixteen + QStringLiteral("tail")),
             ZLoginDialog::encodePassword(user, sixteen + QStringLiteral("other")));
    // 201 characters cut the user name to 100; 200 leave it whole.
    const QString longName = QString(100, QLatin1Char('u'));
    // The 201 characters are 100 times u and 101 times x. Cutting to 100 leaves just the u part,
    // so the result equals that of longName alone.
    QCOMPARE(ZLoginDialog::encodePassword(longName + QString(101, QLatin1Char('x')), QStringLiteral("pw")),
             ZLoginDialog::encodePassword(longName, QStringLiteral("pw")));
    // One x fewer makes 200 characters, which stay whole, so the key and with it the result must
    // differ. Together with the check above this pins the limit between 200 and 201.
    QVERIFY(ZLoginDialog::encodePassword(longName + QString(100, QLatin1Char('x')), QStringLiteral("pw"))
            != ZLoginDialog::encodePassword(longName, QStringLiteral("pw")));
    QCOMPARE(ZLoginDialog::encodePassword(QStringLiteral("alice"), QString(201, QLatin1Char('p'))),
             ZLoginDialog::encodePassword(QStringLiteral("alice"), QString(100, QLatin1Char('p'))));
}

// Takes one dialog through a good login and then a bad one, so the second half also shows that a
// failure undoes the signed-in state the first half left.
void TestZLoginDialog::loginStateMachine()
{
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    // Created before the login so that it collects the reports from the first one on. An entry is
    // the text, a slash and the state number, as in "Login.../1".
    Reports reports;
    ZLoginDialog dialog;
    QVERIFY(!dialog.okButton()->isEnabled());
    QVERIFY(dialog.statusLabel()->text().isEmpty());

    // The service knows the user as "alice", so this login passes only if the dialog trims the
    // blanks around the typed name.
    dialog.userEdit()->setText(QStringLiteral(" alice "));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    // The results are checked right after this call without waiting for a signal, so the slot must
    // not return before the service's answer has been dealt with.
    dialog.onLoginAction();
    QVERIFY(dialog.isLoginOk());
    QVERIFY(dialog.okButton()->isEnabled());
    QVERIFY2(isGreen(stateColour(dialog.statusLabel())), qPrintable(dialog.statusLabel()->text()));
    QVERIFY(ZNoteSession::getInstance()->isUserLogined());
    // value(0) gives an empty string when nothing was reported, so the comparison fails with a
    // message where an index into an empty list would abort.
    QCOMPARE(reports.cloud.value(0), QStringLiteral("Login.../1"));
    // No profile at the service: the load fails, reported as stopped (3).
    QVERIFY(reports.cloud.contains(QStringLiteral("Stopped/3")));
    QVERIFY(reports.network.contains(QStringLiteral("Load Profile failed/3")));
    QVERIFY(!reports.cloud.contains(QStringLiteral("Stopped/2")));

    // Just the cloud list starts afresh, for the exact comparison below. The network list still
    // holds the first login's entries, which is why it is searched with contains.
    reports.cloud.clear();
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    dialog.onLoginAction();
    QVERIFY(!dialog.isLoginOk());
    // OK stays usable after a failed login; the failed rows of okWrites depend on that path to
    // store the name and the tick boxes.
    QVERIFY(dialog.okButton()->isEnabled());
    QVERIFY2(isRed(stateColour(dialog.statusLabel())), qPrintable(dialog.statusLabel()->text()));
    QVERIFY(!ZNoteSession::getInstance()->isUserLogined());
    QCOMPARE(reports.cloud, (QStringList{QStringLiteral("Login.../1"), QStringLiteral("Stopped/3")}));
    QVERIFY(reports.network.contains(QStringLiteral("Login failed: wrong user name or password/3")));
}

void TestZLoginDialog::failedLoginSaysWhy_data()
{
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << true << "wrong user name or password";
    QTest::newRow("no service") << false << "no answer from the service";
}

// A refused sign-in says why, and the status bar's user is not the one just
// typed: nobody signed in as that user.
void TestZLoginDialog::failedLoginSaysWhy()
{
    QFETCH(bool, serviceUp);
    QFETCH(QString, reason);
    App app;
    // bob is the remembered user before the dialog opens, so a name of alice in the session
    // afterwards could only come from the failed attempt.
    App::set(ZAccountCredentials::userKey(), QStringLiteral("bob"));
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    if (!serviceUp) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        // Set after service.start() so that this address is the one in force. The service object
        // still runs, but the login goes to a port without a listener.
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    Reports reports;
    ZLoginDialog dialog;
    QStringList usersShown;
    // Reads the session's user at the moment of each network report, because a name that was wrong
    // for just that moment would be missed by a check made after the login.
    connect(ZcsManager::getInstance(), &ZcsManager::networkStatus, &dialog,
            [&]() { usersShown << ZNoteSession::getInstance()->getCurrUserName(); });
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    dialog.onLoginAction();
    QVERIFY(!dialog.isLoginOk());
    QVERIFY2(dialog.statusLabel()->text().contains(reason), qPrintable(dialog.statusLabel()->text()));
    QVERIFY2(isRed(stateColour(dialog.statusLabel())), qPrintable(dialog.statusLabel()->text()));
    QCOMPARE(reports.network.last(), QStringLiteral("Login failed: %1/3").arg(reason));
    QCOMPARE(reports.cloud.last(), QStringLiteral("Stopped/3"));
    QVERIFY(!ZNoteSession::getInstance()->isUserLogined());
    QCOMPARE(ZNoteSession::getInstance()->getCurrUserName(), QStringLiteral("bob"));
    // One entry means the failed login sent exactly one network report, and bob was still the
    // current user when it arrived.
    QCOMPARE(usersShown, QStringList{QStringLiteral("bob")});
}

void TestZLoginDialog::stateReadsOnItsGround_data()
{
    QTest::addColumn<QString>("ground");
    QTest::addColumn<bool>("accepted");
    // The default and graphite themes' own colours, and light and dark
    // colours the user picked.
    for (const char* ground : {"#f4f5f7", "#23272e", "#303060", "#9999ff", "#ffffff", "#000000"}) {
        // Each ground gets a pair of rows, since the green and the red state text are coloured
        // separately and may fail on different grounds.
        QTest::addRow("signed in on %s", ground) << QString::fromLatin1(ground) << true;
        QTest::addRow("refused on %s", ground) << QString::fromLatin1(ground) << false;
    }
}

// After the Login button the state beside the user name ("OK", or why the
// sign-in failed) reads on the dialog's colour, and again when the colour
// changes while it is shown.
void TestZLoginDialog::stateReadsOnItsGround()
{
    QFETCH(QString, ground);
    QFETCH(bool, accepted);
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    // The themed dialogs' sheet: the chosen colour on the dialog, its group
    // and labels transparent.
    const QString sheet =
        QStringLiteral("QDialog { background-color: %1; } QGroupBox, QLabel { background: transparent; }");
    ZLoginDialog dialog;
    dialog.setStyleSheet(sheet.arg(ground));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(accepted ? QStringLiteral("secret") : QStringLiteral("wrong"));
    dialog.onLoginAction();
    QCOMPARE(dialog.isLoginOk(), accepted);
    // The angle brackets make OK the whole text of its element, so a longer message that happens
    // to contain OK does not count as accepted.
    QVERIFY(dialog.statusLabel()->text().contains(accepted ? QStringLiteral(">OK<") : QStringLiteral("failed")));
    const QColor shown = stateColour(dialog.statusLabel());
    // Checked apart from the contrast below: black or white text would read well on many grounds
    // and still not tell good from bad.
    QVERIFY2(accepted ? isGreen(shown) : isRed(shown), qPrintable(dialog.statusLabel()->text()));
    QString colours;
    qreal ratio = ZInkMeter::inkContrast(dialog.statusLabel(), &colours);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));

    // A light colour picked after a dark one, and the other way round.
    const QString other = QColor(ground).lightnessF() < 0.5 ? QStringLiteral("#ffffff") : QStringLiteral("#1a1a1a");
    // Only the style sheet changes, with no second login, so the label has to choose its colour
    // again by itself. On #23272e, lightness below 0.5, the new ground is white; on #9999ff,
    // lightness 0.8, it is #1a1a1a.
    dialog.setStyleSheet(sheet.arg(other));
    ratio = ZInkMeter::inkContrast(dialog.statusLabel(), &colours);
    QVERIFY2(ratio >= 4.5,
             qPrintable(QStringLiteral("on %1 then: %2: %3 : 1").arg(other, colours).arg(ratio, 0, 'f', 2)));
}

void TestZLoginDialog::loginButtonDisabledWhileChecking()
{
    App app;
    ZFakeHttpServer server;
    QVERIFY(server.start());
    ZAppSettings::setQuickValue(ZcsWebService::settingKey(), server.url().toString());
    ZLoginDialog dialog;
    // Starts as true so that the test fails if the handler below is never reached.
    bool enabledDuringCheck = true;
    int checks = 0;
    // The handler runs while onLoginAction is waiting for its answer, which makes it the place to
    // see the button during the check. It holds references to the locals above, so no request may
    // arrive once they are gone.
    server.route("GET", QStringLiteral("/znote/checkuser.php"), [&](const ZFakeHttpRequest&) {
        enabledDuringCheck = dialog.loginButton()->isEnabled();
        ++checks;
        // A second click while the first check waits starts nothing.
        if (checks == 1)
            dialog.onLoginAction();
        // "NO" does not contain "OK", so the login is refused and the final check covers the
        // button coming back after a failure.
        return ZFakeHttpResponse::ok("NO");
    });
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    dialog.onLoginAction();
    QCOMPARE(checks, 1);
    QVERIFY(!enabledDuringCheck);
    // The button must be enabled again after the refusal, or the user could not correct the
    // password and try once more.
    QVERIFY(dialog.loginButton()->isEnabled());
}

// The user name is stored in all rows, even after a failed login. The password is stored anew only
// when the login passed; a failed one either keeps the old password or, with the box unticked,
// removes it.
void TestZLoginDialog::okWrites_data()
{
    QTest::addColumn<bool>("loginPasses");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<QString>("storedBefore");
    QTest::addColumn<QString>("userAfter");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<bool>("prefilled");
    // The store holds the encoded form, so the expected value is computed with the same function
    // the dialog uses. The reused rows also need it as their starting value, because the service
    // accepts nothing else.
    const QString good = ZLoginDialog::encodePassword(QStringLiteral("alice"), QStringLiteral("secret"));
    QTest::newRow("passed, remembered") << true << true << true << QString() << "alice" << good << false;
    QTest::newRow("passed, not remembered") << true << false << false << "old" << "alice" << QString() << false;
    QTest::newRow("failed, remembered keeps old") << false << true << true << "old" << "alice" << "old" << false;
    QTest::newRow("failed, not remembered") << false << false << false << "old" << "alice" << QString() << false;
    // The dialog opened with the remembered password, which the Login reused.
    QTest::newRow("reused, not remembered: left as it was")
        << true << false << false << good << "alice" << good << true;
    QTest::newRow("reused, remembered") << true << true << true << good << "alice" << good << true;
}

void TestZLoginDialog::okWrites()
{
    QFETCH(bool, loginPasses);
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    QFETCH(QString, storedBefore);
    QFETCH(QString, userAfter);
    QFETCH(QString, passwordAfter);
    QFETCH(bool, prefilled);
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    ZAccountCredentials::storePassword(storedBefore);

    ZLoginDialog dialog;
    if (prefilled) {
        // setUserInfo takes the encoded password and shows stars in the field. The login passes
        // only if the dialog sends the remembered value, not an encoding of the stars.
        dialog.setUserInfo(QStringLiteral("alice"), storedBefore);
    } else {
        dialog.userEdit()->setText(QStringLiteral("  alice "));
        dialog.passwordEdit()->setText(loginPasses ? QStringLiteral("secret") : QStringLiteral("wrong"));
    }
    dialog.onLoginAction();
    QCOMPARE(dialog.isLoginOk(), loginPasses);
    // Remember is set first because changing it switches the automatic login along with it; the
    // row's own value for that box then has the last word.
    dialog.rememberBox()->setChecked(remember);
    dialog.autoLoginBox()->setChecked(autoLogin);
    dialog.onOkAction();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(App::stored(QStringLiteral("app.lastUser")).toString(), userAfter);
    QCOMPARE(App::stored(QStringLiteral("app.appAutoLogin")).toBool(), autoLogin);
    QCOMPARE(ZAccountCredentials::storedPassword(), passwordAfter);
    // Looks through the whole settings file, so the password's key must be absent there whatever
    // the secret store holds.
    QVERIFY(!App::fileText(ZAppSettings::settingsFilePath()).contains("lastUserPasswd"));
}

// The coupling goes one way: changing Remember carries the automatic login with it, while ticking
// the automatic login leaves Remember alone.
void TestZLoginDialog::rememberAutoLoginCoupling()
{
    App app;
    ZLoginDialog dialog;
    QVERIFY(dialog.rememberBox()->isChecked());
    QVERIFY(dialog.autoLoginBox()->isChecked());
    dialog.rememberBox()->setChecked(false);
    QVERIFY(!dialog.autoLoginBox()->isChecked());
    dialog.autoLoginBox()->setChecked(true);
    QVERIFY(!dialog.rememberBox()->isChecked());
    dialog.rememberBox()->setChecked(true);
    QVERIFY(dialog.autoLoginBox()->isChecked());
}

void TestZLoginDialog::userAnnouncedBeforeWrite()
{
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    App::set(QStringLiteral("app.lastUser"), QStringLiteral("bob"));
    QStringList announced;
    // Ends the connection to the long-lived broker when the test returns. Declared after the list,
    // it is destroyed first, so the lambda cannot run on a list that is gone.
    QObject guard;
    connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, &guard,
            [&](const QString& key, const QString& value) {
                // Joins the announced value with what the settings hold at that moment.
                // "app.lastUser=alice|bob" therefore means that alice was announced while bob was
                // still stored.
                announced << key + QLatin1Char('=') + value + QLatin1Char('|')
                                 + App::stored(key).toString();
            });
    ZLoginDialog dialog;
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(QStringLiteral("secret"));
    dialog.onLoginAction();
    dialog.onOkAction();
    // Comparing the whole list also shows that OK announced no other key, neither the automatic
    // login nor a password.
    QCOMPARE(announced, QStringList{QStringLiteral("app.lastUser=alice|bob")});
    // Unchanged: nothing announced the second time.
    announced.clear();
    dialog.onOkAction();
    QVERIFY(announced.isEmpty());
}

void TestZLoginDialog::noPasswordInLogOrSettings()
{
    App app;
    const QString encoded = ZLoginDialog::encodePassword("alice", "s3cr3t-pw");
    ZFakeWebService service(QStringLiteral("alice"), encoded);
    QVERIFY(service.start());
    // A profile with an empty store list lets the load after the login succeed, so the log also
    // covers that request.
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    // Captures from trace level and starts before the dialog exists, so even the most detailed
    // lines are searched for the password.
    ZLogCapture log(ZLogging::TraceLevel);
    ZLoginDialog dialog;
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(QStringLiteral("s3cr3t-pw"));
    dialog.onLoginAction();
    QVERIFY(dialog.isLoginOk());
    dialog.onOkAction();
    // Shows that the password really was stored; otherwise its absence from the files below would
    // prove nothing.
    QCOMPARE(ZAccountCredentials::storedPassword(), encoded);

    // The masked form has to be present: it shows that a query with a password was logged at all,
    // which gives the two absence checks after it their meaning.
    QVERIFY(log.contains(QStringLiteral("passwd=***")));
    QVERIFY(!log.text().contains(encoded));
    QVERIFY(!log.text().contains(QStringLiteral("s3cr3t-pw")));
    const QByteArray ini = App::fileText(ZAppSettings::settingsFilePath());
    // An empty read, from a missing file or a wrong path, would let the searches below pass for
    // nothing.
    QVERIFY(!ini.isEmpty());
    QVERIFY(!ini.contains(encoded.toLatin1()));
    QVERIFY(!ini.contains("Passwd"));
    // The secret store keeps it sealed, readable by the user alone.
    const QByteArray secrets = App::fileText(ZSecretStore::filePath());
    QVERIFY(!secrets.isEmpty());
    QVERIFY(!secrets.contains(encoded.toLatin1()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The mask leaves out the owner's bits. A file with mode 0600 gives no flags and passes, while
    // 0640 leaves ReadGroup and fails.
    QCOMPARE(QFile::permissions(ZSecretStore::filePath()) & others, QFileDevice::Permissions());
}

void TestZLoginDialog::oldClearPasswordMoved()
{
    App app;
    App::set(QStringLiteral("app.lastUserPasswd"), QStringLiteral("00aa11bb"));
    App::set(QStringLiteral("app.lastUser"), QStringLiteral("alice"));
    // Reading the password is what sets off the move, so this line must come before the checks
    // that the old key is gone and the secret store has the value.
    QCOMPARE(ZNoteSession::getInstance()->getCurrPassword(), QStringLiteral("00aa11bb"));
    QVERIFY(!App::stored(QStringLiteral("app.lastUserPasswd")).isValid());
    QVERIFY(!App::fileText(ZAppSettings::settingsFilePath()).contains("00aa11bb"));
    QCOMPARE(ZAccountCredentials::storedPassword(), QStringLiteral("00aa11bb"));
}

void TestZLoginDialog::passwordFieldsHidden()
{
    App app;
    ZLoginDialog dialog;
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    dialog.setUserInfo(QStringLiteral("alice"), QStringLiteral("abcd"));
    QCOMPARE(dialog.userEdit()->text(), QStringLiteral("alice"));
    // Four characters went in and six stars are shown, so the field gives away neither the
    // password nor its length.
    QCOMPARE(dialog.passwordEdit()->text(), QStringLiteral("******"));
    QVERIFY(!dialog.signupLabel()->text().isEmpty());
    QVERIFY(dialog.signupLabel()->text().contains(QStringLiteral("/signup.html")));
}

void TestZLoginDialog::profileLoadUsesCheckedPassword()
{
    App app;
    const QString encoded = ZLoginDialog::encodePassword("alice", "new-pw");
    ZFakeWebService service(QStringLiteral("alice"), encoded);
    QVERIFY(service.start());
    service.setProfile(QVariantMap{{QStringLiteral("storeList"), QVariantList()}});
    // An older, wrong password is remembered.
    ZAccountCredentials::storePassword(ZLoginDialog::encodePassword("alice", "old-pw"));
    Reports reports;
    ZLoginDialog dialog;
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(QStringLiteral("new-pw"));
    dialog.onLoginAction();
    QVERIFY(dialog.isLoginOk());
    // Requests to get.php are the profile loads. OK has not been pressed yet, so the secret store
    // still holds the old password, and a load that read it from there would send the wrong one.
    const QList<ZFakeHttpRequest> loads = service.server.requestsTo(QStringLiteral("/znote/get.php"));
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads.first().queryValue(QStringLiteral("passwd")), encoded);
    QVERIFY(!reports.network.contains(QStringLiteral("Load Profile failed/3")));
}

// The generated code needs the class declaration alone, so test bodies may follow this line. A new
// test has to be declared in the class to be run.
QTEST_MAIN(TestZLoginDialog)
#include "tst_zlogindialog.moc"

// At its minimum size the dialog has no empty band: the group takes the
// height, OK sits at the bottom margin, every field inside the group.
void TestZLoginDialog::layoutFillsDialog()
{
    App app;
    ZLoginDialog dialog;
    dialog.resize(dialog.minimumSize());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int bottomMargin = dialog.layout()->contentsMargins().bottom();
    // bottom() is the last row inside the button, hence the 1 taken off the height: in a dialog
    // 200 high with the button ending at row 188, 11 pixels lie below. Two pixels beyond the
    // margin are tolerated.
    QVERIFY2(dialog.height() - 1 - dialog.okButton()->geometry().bottom() <= bottomMargin + 2,
             qPrintable(QStringLiteral("%1 px below OK").arg(dialog.height() - 1 - dialog.okButton()->geometry().bottom())));
    // A widget's geometry is relative to its parent. The group and OK can be compared directly as
    // long as both sit in the dialog itself, while the fields are measured against the group's own
    // rectangle.
    QWidget* group = dialog.userEdit()->parentWidget();
    QVERIFY(group->geometry().bottom() < dialog.okButton()->geometry().top());
    for (QWidget* field : {static_cast<QWidget*>(dialog.userEdit()), static_cast<QWidget*>(dialog.passwordEdit())})
        QVERIFY(group->rect().contains(field->geometry()));
    saveShot(&dialog, QStringLiteral("logindialog"));
}

void TestZLoginDialog::failureKeepsTextsWhole_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("answers");
    for (const char* theme : {"default", "graphite"}) {
        // The theme's name doubles as the argument for themeSheet and as part of the screenshot's
        // file name, so it must match an existing theme.
        QTest::addRow("%s, turned away", theme) << QString::fromLatin1(theme) << true;
        QTest::addRow("%s, no answer", theme) << QString::fromLatin1(theme) << false;
    }
}

// Why the sign-in failed, beside the user name, takes the room it needs
// without cutting another text of the dialog ("Remember Password"), at the
// size the dialog opens with, in both themes.
void TestZLoginDialog::failureKeepsTextsWhole()
{
    QFETCH(QString, theme);
    QFETCH(bool, answers);
    App app;
    ZFakeWebService service(QStringLiteral("alice"), ZLoginDialog::encodePassword("alice", "secret"));
    QVERIFY(service.start());
    // Follows service.start() so that the service is up before it is made to stop answering; the
    // attempt then ends in the "no answer" message, which differs in length from the refusal.
    if (!answers)
        QVERIFY(serviceAnswersNothing());
    const QString sheet = themeSheet(theme, QStringLiteral("dialog.qss"));
    // With an empty sheet the dialog would keep its plain look and the test would pass without
    // having tried the theme.
    QVERIFY(!sheet.isEmpty());
    ZLoginDialog dialog;
    dialog.setStyleSheet(sheet);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Checked before the login too, so that a text found cut later on can be put down to the
    // failure message.
    QVERIFY2(ZWholeText::cutTexts(&dialog).isEmpty(), qPrintable(ZWholeText::cutTexts(&dialog).join("; ")));
    dialog.userEdit()->setText(QStringLiteral("alice"));
    dialog.passwordEdit()->setText(QStringLiteral("wrong"));
    dialog.onLoginAction();
    QVERIFY(!dialog.isLoginOk());
    QVERIFY(dialog.statusLabel()->text().contains(answers ? QStringLiteral("wrong") : QStringLiteral("no answer")));
    // Once the message is laid out, nothing is cut.
    QTRY_VERIFY2(ZWholeText::cutTexts(&dialog).isEmpty(),
                 qPrintable(ZWholeText::cutTexts(&dialog).join(QStringLiteral("; "))));
    saveShot(&dialog, QStringLiteral("logindialog-failed-%1-%2").arg(theme).arg(answers ? "refused" : "noanswer"));
    QString colours;
    // Measures the message on the theme's real sheet, where stateReadsOnItsGround uses a small
    // sheet of its own with the bare colours.
    const qreal ratio = ZInkMeter::inkContrast(dialog.statusLabel(), &colours);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(colours).arg(ratio, 0, 'f', 2)));
}
