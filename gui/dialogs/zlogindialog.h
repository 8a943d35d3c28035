#ifndef ZLOGINDIALOG_H
#define ZLOGINDIALOG_H

#include "tolvarnotegui_global.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

// Signs the user in to the product web service: the Login button checks the
// account (and on success loads the profile and starts the synchronisation
// of the open stores); OK keeps the user name, the choice of automatic
// sign-in and, when asked to, the encoded password that passed the check.
class TOLVARNOTEGUI_EXPORT ZLoginDialog : public QDialog
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZLoginDialog(QWidget* parent = nullptr);
    ~ZLoginDialog() override;

    // Pre-fills the remembered user and encoded password; the password field
    // then shows "******".
    void setUserInfo(const QString& user, const QString& encodedPassword);

    // The encoded password the service and the secret store receive: the
    // first 16 bytes of the password (zero-padded) under AES-128 with a key
    // derived from the user name, as lower-case hex up to the first zero
    // byte. A name or password longer than 200 characters cuts both to 100.
    static QString encodePassword(const QString& user, const QString& password);
    // The 16-byte key of a (cut) user name.
    static QByteArray passwordKey(const QString& user);
    // The red "Sign Up" link to the service's sign-up page (or to target),
    // with its tip; the caller connects its linkActivated.
    static QLabel* createSignupLink(QWidget* parent);
    static QLabel* createSignupLink(QWidget* parent, const QUrl& target);

    bool isLoginOk() const { return m_loginOk; }
    QLineEdit* userEdit() const { return m_userEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* signupLabel() const { return m_signupLabel; }
    QCheckBox* autoLoginBox() const { return m_autoLoginBox; }
    QCheckBox* rememberBox() const { return m_rememberBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* loginButton() const { return m_loginButton; }

public slots:
    void onSignupAction();
    void onLoginAction();
    void onOkAction();
    void onRememberChanged(int state);

private:
    QString m_userName;
    QString m_encodedPassword;
    bool m_loginOk = false;
    bool m_checking = false;
    // What passed the last successful check; OK keeps exactly these.
    QString m_checkedUser;
    QString m_checkedPassword;

    QLineEdit* m_userEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_signupLabel = nullptr;
    QCheckBox* m_autoLoginBox = nullptr;
    QCheckBox* m_rememberBox = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_loginButton = nullptr;
};

#endif
