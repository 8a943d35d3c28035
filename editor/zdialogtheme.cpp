/*
 * Builds a dialog style sheet from the theme named in the settings file and puts it on a dialog.
 * Settings and sheet are read anew on each call, so a changed theme shows in dialogs themed later,
 * not in those already styled.
 */
#include "zdialogtheme.h"

#include "zappsettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>

QString ZDialogTheme::styleSheet()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QString theme = settings.value(QStringLiteral("app.theme")).toString();
    const QString image = settings.value(QStringLiteral("app.BackGroundImage")).toString();
    const QString colour = settings.value(QStringLiteral("app.BackGroundColor")).toString();
    settings.endGroup();

    const QString folder = ZAppSettings::appDirPath() + QStringLiteral("/themes/") + theme;
    // An empty name must be caught by itself: the path would then be the themes folder, which may
    // well exist.
    if (theme.isEmpty() || !QDir(folder).exists())
        return QString();
    QFile file(folder + QStringLiteral("/dialog.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    file.close();
    // The sheet ends at the first NUL byte; anything after it is dropped.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QString sheet = QString::fromUtf8(bytes);
    sheet.replace(QStringLiteral("tolvarnote_themepath"), folder);
    // Each marker by its own value, also when the sheet uses only one.
    sheet.replace(QStringLiteral("%1"), colour);
    sheet.replace(QStringLiteral("%2"), image);
    return sheet;
}

void ZDialogTheme::apply(QWidget* dialog)
{
    // Without a sheet the dialog keeps the style it already has, rather than being reset to none.
    const QString sheet = styleSheet();
    if (dialog && !sheet.isEmpty())
        dialog->setStyleSheet(sheet);
}
