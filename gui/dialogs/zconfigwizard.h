#ifndef ZCONFIGWIZARD_H
#define ZCONFIGWIZARD_H

#include "tolvarnotegui_global.h"

#include <QStringList>
#include <QWizard>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QModelIndex;
class QRadioButton;
class QSlider;
class QWizardPage;
class ZCSProviderModel;
class ZIconListModel;
class QPushButton;
class ZPreviewBackgroundBox;
class ZWizardPage;

// The wizard of the first start, three pages: signing in to the product web
// service (Next opens only after a successful sign-in), the look (theme,
// window opacity, the background of note previews) and the cloud storages.
// What the user chooses takes effect at once: a clicked theme is stored, the
// preview background is stored when its page is left, a sign-in stores the
// account, loads the profile and starts synchronising, and every change of
// the look is sent to the main window by setStyleStr. Cancel undoes none of
// it. exec() answers Accepted when the user pressed Finish.
class TOLVARNOTEGUI_EXPORT ZConfigWizard : public QWizard
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZConfigWizard(QWidget* parent = nullptr);
    ~ZConfigWizard() override;

    QLineEdit* userField() const { return userEdit; }
    QLineEdit* passwordField() const { return passwdEdit; }
    QLabel* loginStatusLabel() const { return loginStatus; }
    QPushButton* loginButtonWidget() const { return loginButton; }
    QCheckBox* autoLoginCheck() const { return autoLoginBox; }
    QListView* themeList() const { return themeView; }
    QStringList themeNameList() const { return themeNames; }
    QSlider* opacityControl() const { return opacitySlider; }
    float currentOpacity() const { return opacity; }
    ZPreviewBackgroundBox* backgroundBox() const { return background; }
    QListWidget* cloudStores() const { return cloudStoreList; }
    QListView* providers() const { return providerView; }
    int lastPage() const { return lastPageId; }

signals:
    // The look changed: theme folder name, background colour and picture
    // settings, window opacity.
    void setStyleStr(const QString& theme, const QString& color, const QString& image, float opacity);

public slots:
    void onLoginAction();
    void onThemeListClicked(const QModelIndex& index);
    void onOpacityChanged(int value);
    void onCustomColorBtn();
    void onCustomImageBtn();
    void onCurrentIdChanged(int id);
    void onConfigStorage();
    void onStyleChanged();
    void onConfigStore();
    void onRememberChanged(int state);
    void onSignupAction();

private:
    void buildLoginPage();
    void buildStylePage();
    void buildCloudPage();
    void storePreviewStyle();
    void fillCloudStores();

    // Complete once a sign-in of this wizard passed the account check.
    ZWizardPage* loginPage = nullptr;
    QWizardPage* stylePage = nullptr;
    QWizardPage* cloudPage = nullptr;
    QLineEdit* userEdit = nullptr;
    QLineEdit* passwdEdit = nullptr;
    QLabel* loginStatus = nullptr;
    QCheckBox* autoLoginBox = nullptr;
    QPushButton* loginButton = nullptr;
    // An account check waits in a nested event loop; a second click must
    // not start another one inside it.
    bool checking = false;
    QListView* themeView = nullptr;
    ZIconListModel* themeModel = nullptr;
    QStringList themeIcons;
    QStringList themeNames;
    QSlider* opacitySlider = nullptr;
    float opacity = 0.95f;
    QString currTheme;
    ZPreviewBackgroundBox* background = nullptr;
    QListWidget* cloudStoreList = nullptr;
    QListView* providerView = nullptr;
    ZCSProviderModel* providerModel = nullptr;
    // The page shown before the current one; -1 before the first. Each
    // wizard keeps its own.
    int lastPageId = -1;
};

#endif
