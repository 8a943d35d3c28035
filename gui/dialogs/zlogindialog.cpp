#include "zlogindialog.h"

#include "zaccountcredentials.h"
#include "zaccountmanager.h"
#include "zaes.h"
#include "zcsmanager.h"
#include "zcswebservice.h"
#include "zlog.h"
#include "znotesession.h"
#include "zsettingsaver.h"
#include "zstatetext.h"
#include "zurlopener.h"
#include "zutils.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

const char kMaskedPassword[] = "******";

// The sign-in's state beside the user name, in a green or red that reads on
// the dialog's colour.
const char kStateFont[] = "FONT-SIZE: 12pt;";

// Keeps a link label's link in the colour of the label's text (bold and
// underlined, so it still stands out): the text's colour is the one the
// theme makes readable on the label's ground, where a fixed link colour
// would not read on every ground.
class LinkInk : public QObject
{
public:
    LinkInk(QLabel* label, const QString& href, const QString& words)
        : QObject(label), m_label(label), m_href(href), m_words(words)
    {
        label->installEventFilter(this);
        update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange
                                   || event->type() == QEvent::PaletteChange))
            update();
        return false;
    }

private:
    void update()
    {
        const QColor ink = m_label->palette().color(m_label->foregroundRole());
        const QString text = QStringLiteral("<font style='FONT-SIZE:12pt;'><a style='color:%1; font-weight:bold;' "
                                            "href=\"%2\">%3</a></font>")
                                 .arg(ink.name(), m_href, m_words);
        if (m_label->text() != text)
            m_label->setText(text);
    }
    QLabel* m_label;
    QString m_href;
    QString m_words;
};

} // namespace

ZLoginDialog::ZLoginDialog(QWidget* parent) : QDialog(parent)
{
    setMinimumSize(420, 240);

    // The group takes the height the minimum size leaves over, its rows
    // centred in it, so OK closes the dialog at its bottom edge.
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Login"), this);
    auto* grid = new QGridLayout(group);
    grid->setAlignment(Qt::AlignVCenter);

    m_signupLabel = createSignupLink(group);
    connect(m_signupLabel, &QLabel::linkActivated, this, &ZLoginDialog::onSignupAction);

    m_userEdit = new QLineEdit(group);
    m_passwordEdit = new QLineEdit(group);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_statusLabel = new QLabel(group);
    m_statusLabel->setTextFormat(Qt::RichText);
    m_loginButton = new QPushButton(tr("Login"), group);
    m_rememberBox = new QCheckBox(tr("Remember Password"), group);
    m_rememberBox->setChecked(true);
    m_autoLoginBox = new QCheckBox(tr("Auto Login"), group);
    m_autoLoginBox->setChecked(true);

    grid->addWidget(m_signupLabel, 0, 1);
    grid->addWidget(new QLabel(tr("User Name:"), group), 1, 0);
    grid->addWidget(m_userEdit, 1, 1);
    grid->addWidget(m_statusLabel, 1, 2);
    grid->addWidget(new QLabel(tr("Password:"), group), 2, 0);
    grid->addWidget(m_passwordEdit, 2, 1);
    grid->addWidget(m_loginButton, 2, 2);
    grid->addWidget(m_rememberBox, 3, 0);
    grid->addWidget(m_autoLoginBox, 3, 1);
    layout->addWidget(group, 1);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setMinimumWidth(120);
    m_okButton->setEnabled(false);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);

    connect(m_loginButton, &QPushButton::clicked, this, &ZLoginDialog::onLoginAction);
    connect(m_okButton, &QPushButton::clicked, this, &ZLoginDialog::onOkAction);
    connect(m_rememberBox, &QCheckBox::stateChanged, this, &ZLoginDialog::onRememberChanged);
    // Enter in the fields checks the account rather than closing the dialog.
    m_loginButton->setDefault(true);
    m_okButton->setAutoDefault(false);
}

ZLoginDialog::~ZLoginDialog() = default;

void ZLoginDialog::setUserInfo(const QString& user, const QString& encodedPassword)
{
    m_userName = user;
    m_encodedPassword = encodedPassword;
    m_userEdit->setText(user);
    m_passwordEdit->setText(QLatin1String(kMaskedPassword));
}

QByteArray ZLoginDialog::passwordKey(const QString& user)
{
    return QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Md5);
}

QString ZLoginDialog::encodePassword(const QString& user, const QString& password)
{
    QString name = user;
    QString pass = password;
    if (name.size() > 200 || pass.size() > 200) {
        name.truncate(100);
        pass.truncate(100);
    }
    QByteArray key = passwordKey(name);
    unsigned char input[256] = {0};
    unsigned char output[256] = {0};
    const QByteArray plain = pass.toLatin1();
    memcpy(input, plain.constData(), static_cast<size_t>(qMin(plain.size(), 256)));
    ZAES::encrypt(input, output, reinterpret_cast<unsigned char*>(key.data()), 16);
    const QByteArray bytes(reinterpret_cast<const char*>(output), static_cast<int>(qstrnlen(reinterpret_cast<const char*>(output), 16)));
    return QString::fromLatin1(bytes.toHex());
}

QLabel* ZLoginDialog::createSignupLink(QWidget* parent)
{
    return createSignupLink(parent, ZcsWebService::signupUrl());
}

QLabel* ZLoginDialog::createSignupLink(QWidget* parent, const QUrl& target)
{
    auto* link = new QLabel(parent);
    link->setTextFormat(Qt::RichText);
    // The link's own colour, or the palette's link colour would win.
    new LinkInk(link, target.toString(QUrl::FullyEncoded).toHtmlEscaped(), tr("Sign Up").toHtmlEscaped());
    link->setToolTip(tr("To save your note on your own cloud storage,TolvarNote need you create one account to "
                        "save your authorization."));
    return link;
}

void ZLoginDialog::onSignupAction()
{
    ZUrlOpener::openUrl(ZcsWebService::signupUrl());
}

void ZLoginDialog::onLoginAction()
{
    // A check waits in a nested event loop: a second click would start a
    // second check inside the first.
    if (m_checking)
        return;
    QString user = m_userEdit->text().trimmed();
    const QString password = m_passwordEdit->text().trimmed();
    if (user != m_userName)
        m_encodedPassword.clear();
    QString encoded = m_encodedPassword;
    if (encoded.isEmpty()) {
        encoded = encodePassword(user, password);
        // The cut of the encoding holds for the name sent with it.
        if (user.size() > 200 || password.size() > 200)
            user.truncate(100);
    }

    ZcsManager::getInstance()->showCloudStatus(tr("Login..."), ZcsManager::StatusBusy);
    ZNoteSession* session = ZNoteSession::getInstance();
    session->setCurrUser(user, encoded);

    m_checking = true;
    m_loginButton->setEnabled(false);
    const ZAccountManager::LoginCheck check = ZAccountManager::checkUser(user, encoded);
    m_checking = false;
    m_loginButton->setEnabled(true);

    if (check == ZAccountManager::LoginAccepted) {
        ZLOG_DEBUG() << "onLoginAction succ";
        ZStateText::show(m_statusLabel, QStringLiteral("OK"), true, QLatin1String(kStateFont));
        m_okButton->setEnabled(true);
        // Enter now confirms.
        m_okButton->setDefault(true);
        m_loginOk = true;
        m_checkedUser = user;
        m_checkedPassword = encoded;
        session->loginFlag = 1;
        ZAccountManager::startCloudAfterLogin();
        return;
    }
    ZLOG_DEBUG() << "onLoginAction failed";
    // Says why: the service turned the user away, or did not answer.
    ZStateText::show(m_statusLabel, tr("failed") + QStringLiteral(": ") + ZAccountManager::loginFailureReason(check),
                     false, QLatin1String(kStateFont));
    ZUtils::growWindowToFit(m_statusLabel);
    session->loginFlag = 0;
    // The typed user is nobody's sign-in: the status bar goes back to the
    // stored user.
    session->setCurrUser(QString(), QString());
    ZcsManager::getInstance()->showNetworkStatus(ZAccountManager::loginFailedText(check), ZcsManager::StatusFailed);
    ZcsManager::getInstance()->showCloudStatus(tr("Stopped"), ZcsManager::StatusFailed);
    m_loginButton->setDefault(true);
    m_loginOk = false;
    m_encodedPassword.clear();
    m_checkedUser.clear();
    m_checkedPassword.clear();
}

void ZLoginDialog::onOkAction()
{
    {
        ZSettingSaver saver;
        const QString user = m_loginOk ? m_checkedUser : m_userEdit->text().trimmed();
        saver.saveText(ZAccountCredentials::userKey(), user);
        QSettings& settings = saver.settings();
        const QString autoKey = QStringLiteral("app.appAutoLogin");
        if (settings.value(autoKey).toBool() != m_autoLoginBox->isChecked())
            settings.setValue(autoKey, m_autoLoginBox->isChecked());
    }
    // Only a password that passed the check is kept; nothing is kept in
    // the clear. Unticking "Remember Password" forgets a password given in
    // this dialog; the remembered one, reused for the same user, stays.
    const bool reused = !m_encodedPassword.isEmpty() && m_userEdit->text().trimmed() == m_userName;
    if (!m_rememberBox->isChecked()) {
        if (!reused) {
            ZAccountCredentials::storePassword(QString());
            m_encodedPassword.clear();
        }
    } else if (m_loginOk && ZAccountCredentials::storedPassword() != m_checkedPassword) {
        if (!ZAccountCredentials::storePassword(m_checkedPassword))
            ZLOG_WARN() << "password not remembered:" << ZAccountCredentials::passwordKey();
    }
    accept();
}

void ZLoginDialog::onRememberChanged(int state)
{
    if (state != Qt::Checked)
        m_autoLoginBox->setChecked(false);
}
