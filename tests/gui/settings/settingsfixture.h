#ifndef SETTINGSFIXTURE_H
#define SETTINGSFIXTURE_H

#include "zappsettings.h"
#include "zsecretstore.h"
#include "zsettingbroker.h"

#include <QFile>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

// A temporary application folder and a recorder of the setting broker's
// announcements, each with what the file held for the key at that moment.
namespace SettingsFixture {

// A fresh application folder for one test: Settings.ini and the secret file
// live in it while it lasts.
class AppFolder : public QTemporaryDir
{
public:
    AppFolder()
    {
        ZAppSettings::setAppDirPath(path());
        ZSecretStore::setFilePath(path() + QStringLiteral("/secrets/secrets.json"));
    }
    ~AppFolder() { ZSecretStore::setFilePath(QString()); }
};

inline void writeIni(const QString& text)
{
    QFile file(ZAppSettings::settingsFilePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

inline QVariant stored(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Settings/") + key);
}

inline bool isStored(const QString& key)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    return settings.contains(QStringLiteral("Settings/") + key);
}

class Announcements : public QObject
{
public:
    Announcements()
    {
        connect(ZSettingBroker::getInstance(), &ZSettingBroker::notifyChanged, this,
                [this](const QString& key, const QString& value) {
                    list << key + QLatin1Char('=') + value;
                    fileAtAnnouncement << stored(key).toString();
                });
    }
    QStringList list;
    QStringList fileAtAnnouncement;
};

} // namespace SettingsFixture

#endif
