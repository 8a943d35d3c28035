#include "zdialogtheme.h"

#include "zappsettings.h"
#include "zlog.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>

namespace {
QVariant settingValue(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + key);
}
}

bool ZDialogTheme::styleSheet(QString* sheet)
{
    const QString theme = settingValue(QStringLiteral("app.theme")).toString();
    if (theme.isEmpty())
        return false;
    const QString folder = ZAppSettings::folderPath(ZAppSettings::Themes) + QLatin1Char('/') + theme;
    if (!QDir(folder).exists())
        return false;
    QFile file(folder + QStringLiteral("/dialog.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_DEBUG() << "no dialog style sheet in theme" << folder;
        return false;
    }
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("tolvarnote_themepath"), folder);
    if (text.contains(QLatin1Char('%'))) {
        text = text.arg(settingValue(QStringLiteral("app.BackGroundColor")).toString(),
                        settingValue(QStringLiteral("app.BackGroundImage")).toString());
    }
    if (sheet)
        *sheet = text;
    return true;
}

qreal ZDialogTheme::opacity()
{
    const int stored = settingValue(QStringLiteral("app.Opacity")).toInt();
    if (stored <= 0)
        return 1.0;
    const float value = (0.1f + float(stored)) / 100.0f;
    return qMin<qreal>(value, 1.0);
}

bool ZDialogTheme::apply(QWidget* widget, bool withOpacity)
{
    QString sheet;
    if (!widget || !styleSheet(&sheet))
        return false;
    widget->setStyleSheet(sheet);
    if (withOpacity)
        widget->setWindowOpacity(opacity());
    return true;
}
