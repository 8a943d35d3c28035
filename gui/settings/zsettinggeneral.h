#ifndef ZSETTINGGENERAL_H
#define ZSETTINGGENERAL_H

#include "tolvarnotegui_global.h"
#include "zsettingpanel.h"

#include <QVariantHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class ZTabWidget;

// The general preferences: start with the system, country and language,
// default data folder and store, automatic sign-in and synchronisation, and
// the network proxy. It carries the tree and note list pages as further tabs
// and saves them with itself.
class TOLVARNOTEGUI_EXPORT ZSettingGeneral : public ZSettingPanel
{
    Q_OBJECT
public:
    explicit ZSettingGeneral(QWidget* parent = nullptr);
    ~ZSettingGeneral() override;

    void settingSave(bool save) override;
    // Puts the embedded pages back; this page's own controls stay.
    void restoreDefault() override;

    // A store path as the store list shows it: whole up to 30 characters,
    // else its first 16, "..." and its last 16.
    static QString shortPath(const QString& path);

    ZTabWidget* tabWidget = nullptr;
    QList<ZSettingPanel*> pages;
    QCheckBox* autoRunBox = nullptr;
    QComboBox* localeBox = nullptr;
    QComboBox* languageBox = nullptr;
    QLineEdit* dataPathEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QComboBox* storeBox = nullptr;
    QCheckBox* autoLoginBox = nullptr;
    QCheckBox* autoSyncBox = nullptr;
    QSpinBox* syncIntervalBox = nullptr;
    QComboBox* proxyTypeBox = nullptr;
    QLineEdit* proxyUrlEdit = nullptr;
    QLineEdit* proxyPortEdit = nullptr;
    QLineEdit* proxyUserEdit = nullptr;
    QLineEdit* proxyPasswordEdit = nullptr;

public slots:
    void onAutoRunChecked(int state);
    void onBrowsePath();
    void onLocaleChanged(int index);
    void onLanguageChanged(int index);
    void onAutoLoginBtn();
    void onAutoSyncBtn();

private:
    QWidget* buildApplicationTab();
    void load();
    // Writes the proxy keys; true when any of them changed.
    bool saveProxy(QSettings& settings, const QString& type);
    // The language and proxy type the controls choose, as they are stored.
    QString chosenLanguage() const;
    QString chosenProxyType() const;
    // What a save would write for each key, as the controls stand.
    QVariantHash shownValues() const;

    QVariantHash m_shown;
};

#endif
