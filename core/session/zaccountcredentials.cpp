/*
 * Reads the remembered user name from the settings file and passes the encoded password to and
 * from ZSecretStore.
 */
#include "zaccountcredentials.h"

#include "zappsettings.h"
#include "zsecretstore.h"

#include <QSettings>

QString ZAccountCredentials::userKey()
{
    return QStringLiteral("app.lastUser");
}

QString ZAccountCredentials::passwordKey()
{
    return QStringLiteral("app.lastUserPasswd");
}

QString ZAccountCredentials::storedUser()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + userKey()).toString();
}

QString ZAccountCredentials::storedPassword()
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    // passwordKey() carries no group, so the group must be open before the settings are handed
    // over.
    settings.beginGroup(QStringLiteral("Settings"));
    return ZSecretStore::takeFromSettings(settings, passwordKey());
}

bool ZAccountCredentials::storePassword(const QString& encodedPassword)
{
    const bool kept = ZSecretStore::write(passwordKey(), encodedPassword);
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    if (settings.contains(passwordKey()))
        settings.remove(passwordKey());
    // Reports only the write to the secret store; the entry in the settings file is removed
    // whether or not that succeeded.
    return kept;
}
