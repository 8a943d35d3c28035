// ZConfigWizard: signing in, the look, page changes and the cloud steps.
#include "zconfigwizard.h"

#include "zaccountcredentials.h"
#include "zaccountmanager.h"
#include "zappsettings.h"
#include "zclouddialogs.h"
#include "zcloudstorage.h"
#include "zcsaddwidget.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zlog.h"
#include "zlogindialog.h"
#include "znotesession.h"
#include "zpreviewbackgroundbox.h"
#include "zcswebservice.h"
#include "zsettingmainstyle.h"
#include "zsettingsaver.h"
#include "zstatetext.h"
#include "zstorewizard.h"
#include "zurlopener.h"
#include "zutils.h"
#include "zwizardpage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>

// The typed account becomes the session's current user before the check runs, so a refusal has to
// take it back. After a pass, the user name, the auto-login choice and the password are stored
// first, and the cloud start comes last.
void ZConfigWizard::onLoginAction()
{
    if (checking)
        return;
    QString user = userEdit->text();
    QString password = passwdEdit->text();
    // One overlong field shortens both: a name of 201 characters with a password of 150 gives 100
    // and 100, while 200 and 200 stay whole.
    if (user.size() > 200 || password.size() > 200) {
        user.truncate(100);
        password.truncate(100);
    }
    // The password typed now is checked, never one remembered before; the
    // profile load that follows a passed check uses it too.
    const QString encoded = ZLoginDialog::encodePassword(user, password);
    ZNoteSession* session = ZNoteSession::getInstance();
    session->setCurrUser(user, encoded);

    checking = true;
    loginButton->setEnabled(false);
    const ZAccountManager::LoginCheck check = ZAccountManager::checkUser(user, encoded);
    const bool ok = check == ZAccountManager::LoginAccepted;
    // Flag and button are restored before the result is looked at, so the early return on failure
    // leaves the wizard ready for another try.
    checking = false;
    loginButton->setEnabled(true);

    // onCurrentIdChanged switches Next off on the button itself, so the button is set here as well
    // as the page's complete state.
    loginPage->setComplete(ok);
    button(QWizard::NextButton)->setEnabled(ok);
    if (!ok) {
        ZLOG_DEBUG() << "onLoginAction failed";
        session->setCurrUser(QString(), QString());
        ZAccountManager::markSignedIn(false);
        // In a red that reads on the page's ground, as in the login dialog.
        ZStateText::show(loginStatus, tr("failed") + QStringLiteral(": ") + ZAccountManager::loginFailureReason(check),
                         false);
        ZUtils::growWindowToFit(loginStatus);
        return;
    }
    ZLOG_DEBUG() << "onLoginAction succ";
    loginStatus->setText(QStringLiteral("OK"));

    {
        ZSettingSaver saver;
        saver.saveText(ZAccountCredentials::userKey(), user);
        QSettings& settings = saver.settings();
        const QString autoKey = QStringLiteral("app.appAutoLogin");
        const bool autoLogin = autoLoginBox->isChecked();
        // A missing key is written even when the box is unchecked, so "off" is recorded as a
        // choice. An equal value is not written again.
        if (!settings.contains(autoKey) || settings.value(autoKey).toBool() != autoLogin)
            settings.setValue(autoKey, autoLogin);
    }
    // Kept sealed in the secret store, never in Settings.ini.
    const QString kept = autoLoginBox->isChecked() ? encoded : QString();
    // With the box unchecked, storePassword is called without comparing; with it checked, an
    // identical stored password is not written again. A failed write is only logged and the
    // sign-in goes on.
    if ((kept.isEmpty() || ZAccountCredentials::storedPassword() != kept)
        && !ZAccountCredentials::storePassword(kept))
        ZLOG_WARN() << "password not remembered:" << ZAccountCredentials::passwordKey();

    // Signed in as by the login dialog, then the profile and the
    // synchronisation of the open stores.
    ZAccountManager::markSignedIn(true);
    ZAccountManager::startCloudAfterLogin();
}

// Works one way: unchecking this box also clears auto-login, while checking it leaves auto-login
// as it was.
void ZConfigWizard::onRememberChanged(int state)
{
    if (state != Qt::Checked)
        autoLoginBox->setChecked(false);
}

void ZConfigWizard::onSignupAction()
{
    ZUrlOpener::openUrl(ZcsWebService::signupUrl());
}

void ZConfigWizard::onThemeListClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= themeNames.size())
        return;
    currTheme = themeNames.at(index.row());
    // Has to come before onStyleChanged, which reads the theme back from the settings and does not
    // look at currTheme.
    ZSettingMainStyle::storeTheme(currTheme);
    onStyleChanged();
}

void ZConfigWizard::onOpacityChanged(int value)
{
    // Slider 0 gives 0.5 and 45 gives 0.95, the value the field starts with.
    opacity = 0.5f + float(value) / 100.0f;
    onStyleChanged();
}

void ZConfigWizard::onCustomColorBtn()
{
    background->onCustomColorBtn();
}

void ZConfigWizard::onCustomImageBtn()
{
    background->onCustomImageBtn();
}

// The wizard's own sheet is made from the quick values, while the colour and image sent out are
// read from the settings file. If the sheet can't be read, the wizard keeps its look, but the
// signal still goes out, with the opacity not passed through boundedOpacity.
void ZConfigWizard::onStyleChanged()
{
    const QString theme = ZAppSettings::getQuickValue(QStringLiteral("app.theme")).toString();
    const QString color = ZAppSettings::getQuickValue(QStringLiteral("app.BackGroundColor")).toString();
    const QString image = ZAppSettings::getQuickValue(QStringLiteral("app.BackGroundImage")).toString();
    QString sheet;
    if (ZDialogTheme::readSheet(ZDialogTheme::themeFolder(theme), QStringLiteral("dialog.qss"), color, image,
                                &sheet)) {
        setStyleSheet(sheet);
        setWindowOpacity(ZDialogTheme::boundedOpacity(opacity));
    }
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    emit setStyleStr(theme, settings.value(QStringLiteral("Settings/app.BackGroundColor")).toString(),
                     settings.value(QStringLiteral("Settings/app.BackGroundImage")).toString(), opacity);
}

void ZConfigWizard::storePreviewStyle()
{
    const QString style = background->checkedStyle();
    ZSettingSaver saver;
    // The quick value follows only when saveText reports success.
    if (saver.saveText(QStringLiteral("notelist.previewStyle"), style))
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), style);
}

// Until the last line lastPageId still names the page being left. Going from 1 to 2 stores the
// preview style and refreshes both cloud lists; going from 1 back to 0 only stores the style.
void ZConfigWizard::onCurrentIdChanged(int id)
{
    if (lastPageId == -1)
        button(QWizard::NextButton)->setEnabled(false);
    if (lastPageId == 1)
        storePreviewStyle();
    if (id == 2 && lastPageId == 1) {
        providerView->reset();
        fillCloudStores();
    }
    lastPageId = id;
}

void ZConfigWizard::onConfigStorage()
{
    // Configuring is all the wizard does here: a storage that was never
    // added goes again.
    ZCloudStorage* storage = ZCloudDialogs::runStorageDialog(this);
    if (storage && !ZCSAddWidget::isHeldByManager(storage))
        storage->deleteLater();
}

void ZConfigWizard::onConfigStore()
{
    auto* wizard = new ZStoreWizard(this);
    ZDialogProvider::instance()->execDialog(wizard);
    // The store wizard is a child of this one, so without this each run would leave another
    // finished wizard behind until this one goes.
    wizard->deleteLater();
}
