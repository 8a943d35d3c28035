// ZConfigWizard: the three pages and what they show.
#include "zconfigwizard.h"

#include "zaccountinfo.h"
#include "zappsettings.h"
#include "zclouddialogs.h"
#include "zcsmanager.h"
#include "zcsprovidermodel.h"
#include "zcswebservice.h"
#include "zlogindialog.h"
#include "ziconlistmodel.h"
#include "zpreviewbackgroundbox.h"
#include "zurlopener.h"
#include "zwizardpage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <QWizardPage>

// The pages are added in the order they are shown, and addPage() numbers them from 0: login 0,
// style 1, cloud 2. A page inserted between them would shift these ids, which currentIdChanged
// passes on. Each builder installs a layout on its page, so the pages must exist before the
// builders run.
ZConfigWizard::ZConfigWizard(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("configWizard"));
    setWizardStyle(QWizard::ModernStyle);
    loginPage = new ZWizardPage;
    stylePage = new QWizardPage;
    cloudPage = new QWizardPage;
    addPage(loginPage);
    addPage(stylePage);
    addPage(cloudPage);
    setWindowTitle(tr("TolvarNote Wizard"));
    // The height follows the pages, so that none is squeezed.
    setMinimumWidth(600);

    buildLoginPage();
    buildStylePage();
    buildCloudPage();

    button(QWizard::NextButton)->setEnabled(false);
    // A QWizard has no current page until it is started by being shown, so a connection made here
    // also receives the first change, from -1 to the login page.
    connect(this, &QWizard::currentIdChanged, this, &ZConfigWizard::onCurrentIdChanged);
}

ZConfigWizard::~ZConfigWizard() = default;

// Lays out the sign-in form. The Login button and the Return key in the password field lead to the
// same slot, so both ways of signing in behave alike.
void ZConfigWizard::buildLoginPage()
{
    loginPage->setTitle(tr("Welcome to TolvarNote"));
    loginPage->setSubTitle(tr("Sign in to keep your notes in step with your cloud storages."));
    auto* layout = new QVBoxLayout(loginPage);
    auto* group = new QGroupBox(tr("Login"), loginPage);
    auto* grid = new QGridLayout(group);
    grid->setAlignment(Qt::AlignLeft);

    // Chinese languages sign up on the service's host for them.
    const QString language = ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
    auto* signup = ZLoginDialog::createSignupLink(group, ZcsWebService::signupUrl(language));
    signup->setObjectName(QStringLiteral("signupLink"));
    // QLabel emits linkActivated only while it does not open external links itself, so the sign-up
    // label must keep that setting off for this handler to run.
    connect(signup, &QLabel::linkActivated, this, [](const QString& link) { ZUrlOpener::openUrl(QUrl(link)); });

    userEdit = new QLineEdit(group);
    userEdit->setObjectName(QStringLiteral("userName"));
    userEdit->setMinimumWidth(200);
    passwdEdit = new QLineEdit(group);
    passwdEdit->setObjectName(QStringLiteral("password"));
    // Hidden while typed too, as in the login dialog.
    passwdEdit->setEchoMode(QLineEdit::Password);
    loginStatus = new QLabel(group);
    loginStatus->setObjectName(QStringLiteral("loginStatus"));
    loginStatus->setMinimumWidth(60);
    loginButton = new QPushButton(tr("Login"), group);
    loginButton->setObjectName(QStringLiteral("loginButton"));
    autoLoginBox = new QCheckBox(tr("Auto Login"), group);
    // Automatic login is on unless the user clears the box.
    autoLoginBox->setChecked(true);
    connect(loginButton, &QPushButton::clicked, this, &ZConfigWizard::onLoginAction);
    connect(passwdEdit, &QLineEdit::returnPressed, this, &ZConfigWizard::onLoginAction);

    grid->addWidget(signup, 0, 1);
    grid->addWidget(new QLabel(tr("User Name:"), group), 1, 0);
    grid->addWidget(userEdit, 1, 1);
    grid->addWidget(loginStatus, 1, 2);
    grid->addWidget(new QLabel(tr("Password:"), group), 2, 0);
    grid->addWidget(passwdEdit, 2, 1);
    grid->addWidget(loginButton, 2, 2);
    grid->addWidget(autoLoginBox, 3, 1);
    layout->addWidget(group);
    layout->addStretch();
}

// Builds the theme list, the opacity slider and the note background chooser. The themes are read
// from disk once, here; a folder added later does not appear in this wizard.
void ZConfigWizard::buildStylePage()
{
    stylePage->setTitle(tr("Appearance"));
    stylePage->setSubTitle(tr("Choose the look of the windows and the background of your notes."));
    // The starting choice for a user who changes nothing on this page. It is set without looking
    // at the themes found below, and no row of the view is selected to match it.
    opacity = 0.95f;
    currTheme = QStringLiteral("Silver");
    auto* layout = new QVBoxLayout(stylePage);

    auto* themeGroup = new QGroupBox(tr("Theme"), stylePage);
    auto* themeGrid = new QGridLayout(themeGroup);
    themeView = new QListView(themeGroup);
    themeView->setObjectName(QStringLiteral("themeView"));
    // Switching to IconMode changes only the properties that were not set explicitly, so the fixed
    // positions and the single unwrapped row chosen here outlast the call below. The themes form
    // one row that scrolls sideways.
    themeView->setMovement(QListView::Static);
    themeView->setWrapping(false);
    themeView->setViewMode(QListView::IconMode);
    themeView->setIconSize(QSize(130, 130));
    themeView->setFlow(QListView::LeftToRight);
    // Leaves 40 pixels beyond the 130-pixel icon for the name and the frame.
    themeView->setMinimumHeight(170);
    themeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    opacitySlider = new QSlider(Qt::Horizontal, themeGroup);
    opacitySlider->setObjectName(QStringLiteral("opacitySlider"));
    opacitySlider->setToolTip(tr("Set BackGround Opacity"));
    opacitySlider->setFocusPolicy(Qt::StrongFocus);
    opacitySlider->setRange(0, 50);
    opacitySlider->setSingleStep(1);
    // Set before the signal is connected, so building the page does not call onOpacityChanged()
    // and the starting opacity of 0.95 stands.
    opacitySlider->setValue(50);
    connect(opacitySlider, &QSlider::valueChanged, this, &ZConfigWizard::onOpacityChanged);
    themeGrid->addWidget(themeView, 0, 0, 1, 2);
    themeGrid->addWidget(new QLabel(tr("Opacity"), themeGroup), 1, 0);
    themeGrid->addWidget(opacitySlider, 1, 1);
    layout->addWidget(themeGroup);

    auto* noteGroup = new QGroupBox(tr("Note BackGround"), stylePage);
    auto* noteGrid = new QGridLayout(noteGroup);
    background = new ZPreviewBackgroundBox(tr("Default BackGround Color"), tr("Default BackGround Image"),
                                           QStringLiteral("background-image: url( %1 );"), noteGroup);
    // Starts from the stored preview style, so the box opens with the user's present setting and
    // not with a blank one.
    background->setStyleText(ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString());
    noteGrid->addWidget(background, 0, 0);
    layout->addWidget(noteGroup);

    // Themes are the folders of the themes folder that have a preview.
    const QString themes = ZAppSettings::folderPath(ZAppSettings::Themes);
    // Sorted by name, which fixes the order of the rows. A missing themes folder gives an empty
    // list and so an empty view.
    const QStringList folders = QDir(themes).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        const QString preview = themes + QLatin1Char('/') + name + QStringLiteral("/preview.png");
        if (!QFileInfo::exists(preview))
            continue;
        // Both lists grow together, after the preview check, so that one row number fits both.
        // With folders A, B and C where B has no preview, the names are A and C, and row 1 is C
        // with C's picture. Skipping a folder between the two appends would pair names with the
        // wrong pictures.
        themeNames << name;
        themeIcons << preview;
    }
    themeModel = new ZIconListModel(this);
    // Icons and names are both in place before the view gets the model. Assigning nameList is a
    // plain write to a member and sends no model signal, so a view already attached would not be
    // told of it.
    themeModel->setIconList(themeIcons);
    themeModel->nameList = themeNames;
    themeView->setModel(themeModel);
    connect(themeView, &QListView::clicked, this, &ZConfigWizard::onThemeListClicked);
}

// Builds the provider row and the list of stores. The store list stays empty here;
// fillCloudStores() puts the names in.
void ZConfigWizard::buildCloudPage()
{
    cloudPage->setTitle(tr("Cloud Storage"));
    cloudPage->setSubTitle(tr("Connect the cloud storages your notes are kept on."));
    auto* layout = new QVBoxLayout(cloudPage);

    auto* storageGroup = new QGroupBox(tr("Cloud Storage"), cloudPage);
    auto* storageGrid = new QGridLayout(storageGroup);
    // The wizard is the parent because setModel() does not take ownership of a model.
    providerModel = new ZCSProviderModel(this);
    providerView = new QListView(storageGroup);
    providerView->setObjectName(QStringLiteral("providerView"));
    providerView->setMovement(QListView::Static);
    providerView->setWrapping(false);
    providerView->setViewMode(QListView::IconMode);
    providerView->setFlow(QListView::LeftToRight);
    // Limits the view to a low strip, which suits the single row that the unwrapped flow from left
    // to right gives.
    providerView->setMaximumHeight(58);
    providerView->setContextMenuPolicy(Qt::CustomContextMenu);
    providerView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    providerView->setModel(providerModel);
    auto* storageText = new QLabel(tr("TolvarNote support many cloud storage provider,you should authorize "
                                      "TolvarNote to connect your cloud storage."),
                                   storageGroup);
    storageText->setWordWrap(true);
    auto* config = new QPushButton(tr("Config"), storageGroup);
    config->setObjectName(QStringLiteral("configButton"));
    // Asked once, while the page is built: if a storage dialog becomes available later, the button
    // stays disabled until something enables it.
    config->setEnabled(ZCloudDialogs::hasStorageDialog());
    connect(config, &QPushButton::clicked, this, &ZConfigWizard::onConfigStorage);
    storageGrid->addWidget(providerView, 0, 0, 1, 2);
    storageGrid->addWidget(storageText, 1, 0);
    storageGrid->addWidget(config, 1, 1);
    // Gives spare width to the text column, so the button beside it keeps its own size.
    storageGrid->setColumnStretch(0, 1);
    layout->addWidget(storageGroup);

    auto* storeGroup = new QGroupBox(tr("Store On Cloud"), cloudPage);
    auto* storeGrid = new QGridLayout(storeGroup);
    cloudStoreList = new QListWidget(storeGroup);
    cloudStoreList->setObjectName(QStringLiteral("cloudStoreList"));
    auto* storeText = new QLabel(tr("TolvarNote support multiple note store,you can create store later and connect "
                                    "it with your cloud storage."),
                                 storeGroup);
    storeText->setWordWrap(true);
    storeGrid->addWidget(cloudStoreList, 0, 0, 1, 2);
    storeGrid->addWidget(storeText, 1, 0);
    layout->addWidget(storeGroup);
}

// Rebuilds the list from the manager's entries. Clearing first makes repeated calls harmless, as
// names do not pile up. Two entries that yield the same name are both listed.
void ZConfigWizard::fillCloudStores()
{
    cloudStoreList->clear();
    // A local copy, so the loop does not depend on the manager's list staying unchanged. Being
    // const, it is also iterated without detaching the shared data.
    const QVariantList entries = ZcsManager::getInstance()->storeList;
    for (const QVariant& entry : entries) {
        const QVariantMap map = entry.toMap();
        // An entry that is not a map converts to an empty one and is skipped here, as is a map
        // without content.
        if (map.isEmpty())
            continue;
        // The item gets only the name derived from the folder; the folder itself is not kept in
        // the list. An entry whose folder yields no name is left out, so no blank row appears.
        const QString name = ZAccountInfo::storeNameOf(map.value(QStringLiteral("folder")).toString());
        if (!name.isEmpty())
            cloudStoreList->addItem(name);
    }
}
