#include "zappsettings.h"

#include <QCoreApplication>
#include <QMap>
#include <QSettings>

namespace {
QMap<QString, QVariant> quickValues;
QString appDirOverride;
}

ZAppSettings::ZAppSettings(QObject* parent) : QObject(parent) {}

QVariant ZAppSettings::getQuickValue(const QString& key)
{
    auto it = quickValues.constFind(key);
    if (it != quickValues.constEnd())
        return QVariant(it.value().toString());

    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    const QVariant value = settings.value(key, QVariant());
    quickValues.insert(key, value);
    settings.endGroup();
    return value;
}

void ZAppSettings::setQuickValue(const QString& key, const QVariant& value)
{
    quickValues.insert(key, value);
}

QString ZAppSettings::appDirPath()
{
    if (!appDirOverride.isEmpty())
        return appDirOverride;
    return QCoreApplication::applicationDirPath();
}

void ZAppSettings::setAppDirPath(const QString& path)
{
    appDirOverride = path;
}

QString ZAppSettings::settingsFilePath()
{
    return appDirPath() + QStringLiteral("/Settings.ini");
}
