// Themes, style sheets and the reactions to changed settings.
#include "znotemaingui.h"

#include "zaccountmanager.h"
#include "zappsettings.h"
#include "zcatalogview.h"
#include "zdateview.h"
#include "zdialogtheme.h"
#include "zdockfloatpanel.h"
#include "zlog.h"
#include "znotelistview.h"
#include "ztabwidget.h"
#include "ztagview.h"

#include <QDir>
#include <QMainWindow>
#include <QSettings>

// Puts a theme's look on the main window and reacts to single changed settings. onResetStyleSheet
// reads colour, image and opacity from the settings file and passes them with the current theme to
// onSetStyleSheet, which reads one sheet per area from the theme's folder. An unknown theme
// returns before anything is touched, so sheets and opacity stay as they were. onSettingChanged
// applies its few keys directly and doesn't restyle.
void ZNoteMainGui::onSetStyleSheet(const QString& theme, const QString& color, const QString& image, float opacity)
{
    const QString folder = ZDialogTheme::themeFolder(theme);
    if (!QDir(folder).exists()) {
        ZLOG_WARN() << "no such theme:" << theme;
        return;
    }

    // Each area keeps its current sheet when its file is missing.
    const struct {
        const char* file;
        QList<QWidget*> widgets;
    } areas[] = {
        {"mainWindow.qss", {this, m_hostWindow}},
        {"categoryView.qss", {m_catalogView}},
        {"tagView.qss", {m_tagView}},
        {"dateView.qss", {m_dateView}},
        {"noteListView.qss", {m_noteListView}},
        {"rightPanel.qss", {m_rightPanel}},
    };
    for (const auto& area : areas) {
        QString sheet;
        if (!ZDialogTheme::readSheet(folder, QLatin1String(area.file), color, image, &sheet))
            continue;
        for (QWidget* widget : area.widgets) {
            // Areas may be null here; the other widgets of the same entry still get the sheet.
            if (widget)
                widget->setStyleSheet(sheet);
        }
    }
    m_hostWindow->setWindowOpacity(ZDialogTheme::boundedOpacity(opacity));
    // The theme's tabs may be wider than the plain ones.
    fitLeftPanelToTabs();
}

void ZNoteMainGui::onResetStyleSheet()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QString color = settings.value(QStringLiteral("app.BackGroundColor")).toString();
    const QString image = settings.value(QStringLiteral("app.BackGroundImage")).toString();
    // Kept as a QVariant: a missing key reaches opacityFromSetting as an invalid value, where a
    // conversion here would turn it into 0, the same as a stored 0.
    const QVariant opacity = settings.value(QStringLiteral("app.Opacity"));
    settings.endGroup();
    onSetStyleSheet(ZDialogTheme::currentTheme(), color, image, float(ZDialogTheme::opacityFromSetting(opacity)));
}

void ZNoteMainGui::onSettingChanged(const QString& key, const QString& value)
{
    if (key == QLatin1String("app.icon_theme")) {
        // A name without a folder under Icons is ignored, and the current icon theme stays.
        if (QDir(ZAppSettings::folderPath(ZAppSettings::Icons) + QLatin1Char('/') + value).exists())
            QIcon::setThemeName(value);
    } else if (key == QLatin1String("notelist.showCloseTab")) {
        // Only the exact text "true" shows the close buttons; "1" or "True" hides them.
        m_centerTab->setTabsClosable(value == QLatin1String("true"));
    } else if (key == QLatin1String("app.autoSyncInterval")) {
        // The new interval isn't handed over: checkSyncTimer takes no value.
        if (ZAccountManager* accounts = ZAccountManager::getInstance())
            accounts->checkSyncTimer();
    }
    // Every other key, the theme and the background among them, needs
    // nothing here: a new look arrives through onSetStyleSheet.
}
