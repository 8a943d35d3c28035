/*
 * Builds the general preferences page, fills its controls from the settings file and writes back
 * what the user changed. The constructor builds the tabs, then load() sets the controls and
 * records in m_shown what a save would write for each key. settingSave holds the controls against
 * that record, stores the differences, announces some of them, applies the proxy and takes a new
 * record. The embedded tree and note list pages are saved last in the same call. The proxy
 * password goes through ZSecretStore instead of being written with the other keys.
 */
#include "zsettinggeneral.h"

#include "zappautorunn.h"
#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zsecretstore.h"
#include "zsettingnoteview.h"
#include "zsettingsaver.h"
#include "zsettingtreepanel.h"
#include "ztabwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Names the password both in the secret store and in m_shown.
const char kProxyPassword[] = "app.proxyPasswd";

QLabel* restartHint(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Its colour comes with the theme, which knows the ground beneath.
    label->setObjectName(QStringLiteral("restartHint"));
    label->setTextFormat(Qt::RichText);
    // A free function has no tr() of its own; the class's tr() finds the text among the
    // translations of this page.
    label->setText(QStringLiteral("<font style='FONT-SIZE: 10pt;'>(%1)</font>")
                       .arg(ZSettingGeneral::tr("need restart")));
    return label;
}

} // namespace

ZSettingGeneral::ZSettingGeneral(QWidget* parent) : ZSettingPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabWidget = new ZTabWidget(this);
    tabWidget->setTabsClosable(false);
    layout->addWidget(tabWidget);

    tabWidget->addTab(buildApplicationTab(), QIcon::fromTheme(QStringLiteral("application")), tr("Application"));
    auto* tree = new ZSettingTreePanel(this);
    auto* notes = new ZSettingNoteView(this);
    // settingSave and restoreDefault walk this list, so an embedded page missing from it would be
    // shown but neither saved nor reset.
    pages << tree << notes;
    tabWidget->addTab(tree, QIcon::fromTheme(QStringLiteral("category")), tr("TreeView"));
    tabWidget->addTab(notes, QIcon::fromTheme(QStringLiteral("notelist")), tr("NoteView"));

    // Needs the controls that buildApplicationTab creates, and runs before the connections below
    // so that filling the controls calls none of the slots.
    load();

    connect(autoRunBox, &QCheckBox::stateChanged, this, &ZSettingGeneral::onAutoRunChecked);
    connect(browseButton, &QPushButton::clicked, this, &ZSettingGeneral::onBrowsePath);
    // activated, unlike currentIndexChanged, is sent only when the user picks an entry, not when
    // code sets the index.
    connect(localeBox, QOverload<int>::of(&QComboBox::activated), this, &ZSettingGeneral::onLocaleChanged);
    connect(languageBox, QOverload<int>::of(&QComboBox::activated), this, &ZSettingGeneral::onLanguageChanged);
    connect(autoLoginBox, &QCheckBox::clicked, this, &ZSettingGeneral::onAutoLoginBtn);
}

ZSettingGeneral::~ZSettingGeneral() = default;

// Creates the controls and the choices of the combo boxes; the stored values come later, in
// load().
QWidget* ZSettingGeneral::buildApplicationTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setAlignment(Qt::AlignTop);

    auto* appGroup = new QGroupBox(tr("Application Setting"), tab);
    auto* appLayout = new QVBoxLayout(appGroup);
    autoRunBox = new QCheckBox(tr("AutoRun after system startup"), appGroup);
    autoRunBox->setToolTip(tr("Check to autorun tolvarnote when system startup."));
    appLayout->addWidget(autoRunBox);
    layout->addWidget(appGroup);

    // "&&" shows the ampersand instead of making a mnemonic.
    auto* localeGroup = new QGroupBox(tr("Locale & Language").replace(QLatin1Char('&'), QStringLiteral("&&")), tab);
    auto* localeGrid = new QGridLayout(localeGroup);
    localeBox = new QComboBox(localeGroup);
    localeBox->setToolTip(tr("TolvarNote application locale stting"));
    for (int country = 0; country <= int(QLocale::LastCountry); ++country) {
        if (country == 196 || country == 226)
            continue;
        // The country number is kept as item data because index and number part ways after a
        // skipped one: 195 sits at index 195, but 197 at index 196. chosenLanguage reads the data,
        // never the index.
        localeBox->addItem(QLocale::countryToString(QLocale::Country(country)), country);
    }
    languageBox = new QComboBox(localeGroup);
    languageBox->setToolTip(tr("TolvarNote application language stting"));
    for (int language = 1; language <= int(QLocale::LastLanguage); ++language) {
        if (language == 212)
            continue;
        // Numbers start at 1 here, so language 1 sits at index 0 and, past the skipped number, 213
        // at index 211. The item data holds the true number.
        languageBox->addItem(QLocale::languageToString(QLocale::Language(language)), language);
    }
    localeGrid->addWidget(new QLabel(tr("Locale:"), localeGroup), 0, 0);
    localeGrid->addWidget(localeBox, 0, 1);
    localeGrid->addWidget(new QLabel(tr("Language:"), localeGroup), 1, 0);
    localeGrid->addWidget(languageBox, 1, 1);
    localeGrid->addWidget(restartHint(localeGroup), 1, 2);
    localeGrid->setColumnStretch(1, 1);
    layout->addWidget(localeGroup);

    auto* storeGroup = new QGroupBox(tr("Note Store Setting"), tab);
    auto* storeGrid = new QGridLayout(storeGroup);
    dataPathEdit = new QLineEdit(storeGroup);
    dataPathEdit->setPlaceholderText(tr("System Default"));
    browseButton = new QPushButton(tr("Browse"), storeGroup);
    storeBox = new QComboBox(storeGroup);
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList) {
        if (!store)
            continue;
        const QString file = store->getStoreFileFullName();
        // The shortened path is only for display. The full one is kept as item data, by which
        // load() finds the stored store and which a save writes.
        storeBox->addItem(shortPath(file), file);
    }
    storeGrid->addWidget(new QLabel(tr("Default Data Path:"), storeGroup), 0, 0);
    storeGrid->addWidget(dataPathEdit, 0, 1);
    storeGrid->addWidget(browseButton, 0, 2);
    storeGrid->addWidget(new QLabel(tr("Default NoteStore:"), storeGroup), 1, 0);
    storeGrid->addWidget(storeBox, 1, 1);
    storeGrid->setColumnStretch(1, 1);
    layout->addWidget(storeGroup);

    auto* accountGroup = new QGroupBox(tr("Account and Sync"), tab);
    auto* accountGrid = new QGridLayout(accountGroup);
    autoLoginBox = new QCheckBox(tr("Auto Login"), accountGroup);
    autoLoginBox->setToolTip(tr("Auto Login"));
    autoSyncBox = new QCheckBox(tr("Auto Sync"), accountGroup);
    autoSyncBox->setToolTip(tr("Auto Sync notes"));
    syncIntervalBox = new QSpinBox(accountGroup);
    // 0 is not offered because a stored interval of 0 means that synchronisation is off, which the
    // check box expresses.
    syncIntervalBox->setRange(1, 60);
    syncIntervalBox->setSingleStep(1);
    accountGrid->addWidget(autoLoginBox, 0, 0);
    accountGrid->addWidget(autoSyncBox, 1, 0);
    accountGrid->addWidget(new QLabel(tr("interval(minute):"), accountGroup), 1, 1);
    accountGrid->addWidget(syncIntervalBox, 1, 2);
    accountGrid->setColumnStretch(3, 1);
    layout->addWidget(accountGroup);

    auto* proxyGroup = new QGroupBox(tr("Network Proxy Setting"), tab);
    auto* proxyGrid = new QGridLayout(proxyGroup);
    proxyTypeBox = new QComboBox(proxyGroup);
    // Only the first entry is translated. The other two are stored by their visible text, and both
    // load() and chosenProxyType depend on that spelling.
    proxyTypeBox->addItems({tr("NONE"), QStringLiteral("HTTP"), QStringLiteral("Socket")});
    proxyUrlEdit = new QLineEdit(proxyGroup);
    proxyPortEdit = new QLineEdit(proxyGroup);
    proxyUserEdit = new QLineEdit(proxyGroup);
    proxyPasswordEdit = new QLineEdit(proxyGroup);
    proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    proxyGrid->addWidget(new QLabel(tr("Proxy Type:"), proxyGroup), 0, 0);
    proxyGrid->addWidget(proxyTypeBox, 0, 1);
    proxyGrid->addWidget(new QLabel(tr("Proxy URL:"), proxyGroup), 1, 0);
    proxyGrid->addWidget(proxyUrlEdit, 1, 1);
    proxyGrid->addWidget(new QLabel(tr("Proxy Port:"), proxyGroup), 1, 2);
    proxyGrid->addWidget(proxyPortEdit, 1, 3);
    proxyGrid->addWidget(new QLabel(tr("UserName:"), proxyGroup), 2, 0);
    proxyGrid->addWidget(proxyUserEdit, 2, 1);
    proxyGrid->addWidget(new QLabel(tr("Password:"), proxyGroup), 2, 2);
    proxyGrid->addWidget(proxyPasswordEdit, 2, 3);
    layout->addWidget(proxyGroup);
    return tab;
}

// A path of 40 characters comes out as 16 + 3 + 16 = 35, with its start and the end of its file
// name still readable.
QString ZSettingGeneral::shortPath(const QString& path)
{
    if (path.size() <= 30)
        return path;
    return path.left(16) + QStringLiteral("...") + path.right(16);
}

// Sets each control from its stored value or a fallback, then records the result. Missing keys
// read as empty text, false or 0.
void ZSettingGeneral::load()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    autoRunBox->setChecked(settings.value(QStringLiteral("app.appAutoRun")).toBool());
    // The country is stored by its displayed name. With nothing stored or an unknown name findText
    // gives -1, which leaves the box without a choice.
    localeBox->setCurrentIndex(localeBox->findText(settings.value(QStringLiteral("app.locale")).toString(),
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive));
    QString language = ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
    // Without a stored language the system's locale name, such as "de_DE", decides what is shown.
    if (language.isEmpty())
        language = QLocale::system().name();
    // A system without a locale ("C") shows English.
    if (QLocale(language).language() == QLocale::C)
        language = QStringLiteral("en_US");
    // Only the language part is matched: "de_AT" selects German, while the country box follows its
    // own key.
    languageBox->setCurrentIndex(languageBox->findText(QLocale::languageToString(QLocale(language).language()),
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive));
    dataPathEdit->setText(settings.value(QStringLiteral("app.defaultDataPath")).toString());
    const int store = storeBox->findData(settings.value(QStringLiteral("app.defaultStoreFile")).toString());
    // If the stored store is not in the list, the box stays on its first entry. As that entry is
    // then recorded as shown, a save without a new choice keeps the stored path.
    if (store >= 0)
        storeBox->setCurrentIndex(store);
    autoLoginBox->setChecked(settings.value(QStringLiteral("app.appAutoLogin")).toBool());
    const int interval = settings.value(QStringLiteral("app.autoSyncInterval")).toInt();
    autoSyncBox->setChecked(interval > 0);
    // With synchronisation off the box offers 5 minutes for when it is ticked. A stored value
    // above the range is shown as 60.
    syncIntervalBox->setValue(interval > 0 ? interval : 5);
    const QString type = settings.value(QStringLiteral("app.proxyType")).toString();
    // "NONE" (also when nothing is stored) selects the first, translated entry.
    const int typeIndex = proxyTypeBox->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive);
    proxyTypeBox->setCurrentIndex(typeIndex > 0 ? typeIndex : 0);
    proxyUrlEdit->setText(settings.value(QStringLiteral("app.proxyUrl")).toString());
    proxyPortEdit->setText(settings.value(QStringLiteral("app.proxyPort")).toString());
    proxyUserEdit->setText(settings.value(QStringLiteral("app.proxyUser")).toString());
    // Asks the secret store helper, as saveProxy does before it compares, so both work with the
    // same password.
    proxyPasswordEdit->setText(ZSecretStore::takeFromSettings(settings, QLatin1String(kProxyPassword)));
    settings.endGroup();
    // Must stay last. The record is taken from the controls, not from the file, so that a fallback
    // such as the system language counts as shown and not as a change by the user.
    m_shown = shownValues();
}

// Joins both boxes into one locale name: German with Germany gives "de_DE", with Austria "de_AT".
// A new country can therefore change "app.language" as well as "app.locale". A box without a
// choice counts as 0, Qt's number for any language or any country.
QString ZSettingGeneral::chosenLanguage() const
{
    const int languageNumber = languageBox->currentIndex() >= 0 ? languageBox->currentData().toInt() : 0;
    const int countryNumber = localeBox->currentIndex() >= 0 ? localeBox->currentData().toInt() : 0;
    return QLocale(QLocale::Language(languageNumber), QLocale::Country(countryNumber)).name();
}

// Maps everything but the two untranslated entries to "NONE", so the stored word does not depend
// on the interface language.
QString ZSettingGeneral::chosenProxyType() const
{
    const QString type = proxyTypeBox->currentText();
    if (type != QLatin1String("HTTP") && type != QLatin1String("Socket"))
        return QStringLiteral("NONE");
    return type;
}

// settingSave tests the controls against these entries, so each key and the way its value is
// formed must agree in both places. A new control needs an entry here and a step there.
QVariantHash ZSettingGeneral::shownValues() const
{
    return {{QStringLiteral("app.appAutoRun"), autoRunBox->isChecked()},
            {QStringLiteral("app.locale"), localeBox->currentText()},
            {QStringLiteral("app.language"), chosenLanguage()},
            {QStringLiteral("app.defaultDataPath"), dataPathEdit->text()},
            {QStringLiteral("app.defaultStoreFile"), storeBox->currentData().toString()},
            {QStringLiteral("app.appAutoLogin"), autoLoginBox->isChecked()},
            {QStringLiteral("app.autoSyncInterval"), autoSyncBox->isChecked() ? syncIntervalBox->value() : 0},
            {QStringLiteral("app.proxyType"), chosenProxyType()},
            {QStringLiteral("app.proxyUrl"), proxyUrlEdit->text()},
            {QStringLiteral("app.proxyPort"), proxyPortEdit->text()},
            {QStringLiteral("app.proxyUser"), proxyUserEdit->text()},
            {QLatin1String(kProxyPassword), proxyPasswordEdit->text()}};
}

// Compares each proxy value with the stored one and writes only differences. The result tells
// settingSave whether to announce and apply the proxy.
bool ZSettingGeneral::saveProxy(QSettings& settings, const QString& type)
{
    bool changed = false;
    // A type never stored reads as empty text, which differs even from "NONE", so the word is then
    // written and counts as a change.
    if (settings.value(QStringLiteral("app.proxyType")).toString() != type) {
        settings.setValue(QStringLiteral("app.proxyType"), type);
        changed = true;
    }
    // Switching the proxy off leaves the stored address, port, user and password alone, so they
    // are there again when it is switched back on.
    if (type == QLatin1String("NONE"))
        return changed;
    const QPair<const char*, QLineEdit*> fields[] = {
        {"app.proxyUrl", proxyUrlEdit}, {"app.proxyPort", proxyPortEdit}, {"app.proxyUser", proxyUserEdit}};
    for (const auto& field : fields) {
        const QString key = QLatin1String(field.first);
        if (settings.value(key).toString() != field.second->text()) {
            settings.setValue(key, field.second->text());
            changed = true;
        }
    }
    // The password goes to the secret store, never into the file.
    const QString password = proxyPasswordEdit->text();
    if (ZSecretStore::takeFromSettings(settings, QLatin1String(kProxyPassword)) != password) {
        // A password that could not be kept is logged and still counts as a change, so the proxy
        // is set up with the typed one for this session.
        if (!ZSecretStore::write(QLatin1String(kProxyPassword), password))
            ZLOG_WARN() << "proxy password not kept:" << ZSecretStore::filePath();
        changed = true;
    }
    return changed;
}

// With `save` false nothing is written and the controls stay as they are. Otherwise most values
// pass two tests: the control differs from what was shown, and its value differs from what is
// stored. The first keeps displayed fallbacks out of the file; the second spares writes and
// announcements that would change nothing.
void ZSettingGeneral::settingSave(bool save)
{
    if (!save)
        return;
    // Declared outside the block because the warning waits until the saver is gone.
    bool autoRunFailed = false;
    {
        // A control the user left as shown writes nothing.
        ZSettingSaver saver(&m_shown);
        // Belongs to the saver, so the reference ends with this block.
        QSettings& settings = saver.settings();
        const auto touched = [&saver](const QString& key, const QVariant& value) {
            return !saver.untouched(key, value);
        };

        const bool autoRun = autoRunBox->isChecked();
        if (touched(QStringLiteral("app.appAutoRun"), autoRun)
            && settings.value(QStringLiteral("app.appAutoRun")).toBool() != autoRun) {
            ZSettingSaver::announce(QStringLiteral("app.appAutoRun"), ZSettingSaver::boolText(autoRun));
            // A failed change leaves the entry as it was: the setting and
            // the box then say what is on disk.
            autoRunFailed = !ZAppAutoRunn::setAutoRun(autoRun);
            // After a failure the system is asked for the real state. If the user ticks the box
            // and the entry cannot be made, isAutoRun gives false, false is stored and the tick
            // disappears again.
            const bool entry = autoRunFailed ? ZAppAutoRunn::isAutoRun() : autoRun;
            settings.setValue(QStringLiteral("app.appAutoRun"), entry);
            autoRunBox->setChecked(entry);
        }
        saver.saveText(QStringLiteral("app.locale"), localeBox->currentText());

        const QString language = chosenLanguage();
        // Compared through getQuickValue, the same source from which load() took the language.
        if (touched(QStringLiteral("app.language"), language)
            && ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString() != language) {
            ZSettingSaver::announce(QStringLiteral("app.language"), language);
            settings.setValue(QStringLiteral("app.language"), language);
        }
        saver.saveText(QStringLiteral("app.defaultDataPath"), dataPathEdit->text());
        // With no store open there is no default to choose.
        if (storeBox->currentIndex() >= 0)
            saver.saveText(QStringLiteral("app.defaultStoreFile"), storeBox->currentData().toString());

        if (touched(QStringLiteral("app.appAutoLogin"), autoLoginBox->isChecked())
            && settings.value(QStringLiteral("app.appAutoLogin")).toBool() != autoLoginBox->isChecked())
            settings.setValue(QStringLiteral("app.appAutoLogin"), autoLoginBox->isChecked());

        // An unticked box gives 0 whatever the minutes say; ticked with 15 it gives 15.
        const int interval = autoSyncBox->isChecked() ? syncIntervalBox->value() : 0;
        if (touched(QStringLiteral("app.autoSyncInterval"), interval)
            && settings.value(QStringLiteral("app.autoSyncInterval")).toInt() != interval) {
            settings.setValue(QStringLiteral("app.autoSyncInterval"), interval);
            // Puts the new interval into the file before the announcement, so a listener that
            // opens the settings finds it there.
            settings.sync();
            ZSettingSaver::announce(QStringLiteral("app.autoSyncInterval"), QString::number(interval));
        }

        const QString type = chosenProxyType();
        // The proxy values are tested together because the proxy is applied as a whole: a new port
        // alone must set it up again with its address, user and password.
        const bool proxyTouched = touched(QStringLiteral("app.proxyType"), type)
                                  || touched(QStringLiteral("app.proxyUrl"), proxyUrlEdit->text())
                                  || touched(QStringLiteral("app.proxyPort"), proxyPortEdit->text())
                                  || touched(QStringLiteral("app.proxyUser"), proxyUserEdit->text())
                                  || touched(QLatin1String(kProxyPassword), proxyPasswordEdit->text());
        if (proxyTouched && saveProxy(settings, type)) {
            settings.sync();
            // The type is announced for a change to any of the proxy values, even if the type
            // itself is the same.
            ZSettingSaver::announce(QStringLiteral("app.proxyType"), type);
            if (type == QLatin1String("NONE")) {
                // A default-constructed proxy takes the former one out of use for the application.
                QNetworkProxy::setApplicationProxy(QNetworkProxy());
            } else {
                // "Socket" stands for SOCKS5 here. A port text that is not a number gives port 0.
                // User and password come from the controls, not from what was stored.
                QNetworkProxy proxy(type == QLatin1String("HTTP") ? QNetworkProxy::HttpProxy
                                                                  : QNetworkProxy::Socks5Proxy,
                                    proxyUrlEdit->text(), quint16(proxyPortEdit->text().toUInt()),
                                    proxyUserEdit->text(), proxyPasswordEdit->text());
                QNetworkProxy::setApplicationProxy(proxy);
            }
        }
    }
    if (autoRunFailed) {
        // Shown after the saver's block has ended, so no settings object of this save stays open
        // while the dialog waits for the user.
        ZDialogProvider::instance()->warning(this, tr("AutoRun after system startup"),
                                             tr("The autostart entry could not be changed:\n%1")
                                                 .arg(ZAppAutoRunn::linkPath()),
                                             QMessageBox::Ok, QMessageBox::Ok);
    }
    // The saved state becomes the new record, so a second save without further edits writes
    // nothing. It follows the correction of the autostart box, so the record holds the real state.
    m_shown = shownValues();
    // Each embedded page stores its own values, after this page has finished with the settings.
    for (ZSettingPanel* page : pages)
        page->settingSave(true);
}

void ZSettingGeneral::restoreDefault()
{
    for (ZSettingPanel* page : pages)
        page->restoreDefault();
}

// Does nothing on purpose of the change itself: the entry is made in settingSave. That method also
// sets the box, which ends up here without effect.
void ZSettingGeneral::onAutoRunChecked(int state)
{
    Q_UNUSED(state);
}

void ZSettingGeneral::onBrowsePath()
{
    const QString folder = ZDialogProvider::instance()->getExistingDirectory(this, QString(), QString());
    // A cancelled dialog gives an empty path; the field then keeps its text.
    if (folder.isEmpty()) {
        ZLOG_WARN() << "empty path error";
        return;
    }
    // Only fills the field; the folder is stored with the next save.
    dataPathEdit->setText(folder);
}

// Only logs the choice, which settingSave picks up from the box later.
void ZSettingGeneral::onLocaleChanged(int index)
{
    ZLOG_DEBUG() << "onLocaleChanged:" << index;
}

void ZSettingGeneral::onLanguageChanged(int index)
{
    ZLOG_DEBUG() << "onLanguageChanged:" << index;
}

void ZSettingGeneral::onAutoLoginBtn()
{
}

void ZSettingGeneral::onAutoSyncBtn()
{
}
