#include "zdialogtheme.h"

#include "zappsettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

QString ZDialogTheme::styleSheet()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QString theme = settings.value(QStringLiteral("app.theme")).toString();
    const QString image = settings.value(QStringLiteral("app.BackGroundImage")).toString();
    const QString colour = settings.value(QStringLiteral("app.BackGroundColor")).toString();
    const QString folder = ZAppSettings::appDirPath() + QStringLiteral("/themes/") + theme;
    if (theme.isEmpty() || !QDir(folder).exists())
        return QString();
    QFile file(folder + QStringLiteral("/dialog.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("tolvarnote_themepath"), folder);
    text.replace(QStringLiteral("%1"), colour);
    text.replace(QStringLiteral("%2"), image);
    return text;
}
