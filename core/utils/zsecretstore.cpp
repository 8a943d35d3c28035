#include "zsecretstore.h"

#include "zlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString gPathOverride;

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject readAll()
{
    QFile file(ZSecretStore::filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeAll(const QJsonObject& values)
{
    const QString path = ZSecretStore::filePath();
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        ZLOG_WARN() << "secret store folder not made:" << info.absolutePath();
        return false;
    }
    QFile::setPermissions(info.absolutePath(), kOwnerOnly | QFileDevice::ExeOwner);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ZLOG_WARN() << "secret store not written:" << path;
        return false;
    }
    file.setPermissions(kOwnerOnly);
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        ZLOG_WARN() << "secret store not written:" << path;
        return false;
    }
    return true;
}

} // namespace

QString ZSecretStore::filePath()
{
    if (!gPathOverride.isEmpty())
        return gPathOverride;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/TolvarNote/secrets.json");
}

void ZSecretStore::setFilePath(const QString& path)
{
    gPathOverride = path;
}

QString ZSecretStore::read(const QString& key)
{
    return readAll().value(key).toString();
}

bool ZSecretStore::write(const QString& key, const QString& value)
{
    QJsonObject values = readAll();
    if (value.isEmpty()) {
        if (!values.contains(key))
            return true;
        values.remove(key);
    } else {
        if (values.value(key).toString() == value && QFile::exists(filePath()))
            return true;
        values.insert(key, value);
    }
    return writeAll(values);
}

bool ZSecretStore::remove(const QString& key)
{
    return write(key, QString());
}

QString ZSecretStore::takeFromSettings(QSettings& settings, const QString& key)
{
    const QString clear = settings.value(key).toString();
    if (clear.isEmpty())
        return read(key);
    if (!write(key, clear))
        return clear;
    settings.remove(key);
    settings.sync();
    ZLOG_INFO() << "moved out of Settings.ini:" << key;
    return clear;
}
