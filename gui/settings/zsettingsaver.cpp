#include "zsettingsaver.h"

#include "zappsettings.h"
#include "zsettingbroker.h"

ZSettingSaver::ZSettingSaver() : m_settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat)
{
    m_settings.beginGroup(QStringLiteral("Settings"));
}

ZSettingSaver::~ZSettingSaver()
{
    m_settings.endGroup();
}

QString ZSettingSaver::boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

void ZSettingSaver::announce(const QString& key, const QString& value)
{
    ZSettingBroker::getInstance()->setChanged(key, value);
}

bool ZSettingSaver::saveBool(const QString& key, bool value)
{
    if (m_settings.value(key).toBool() == value)
        return false;
    announce(key, boolText(value));
    m_settings.setValue(key, value);
    return true;
}

bool ZSettingSaver::saveInt(const QString& key, int value)
{
    if (m_settings.value(key).toInt() == value)
        return false;
    announce(key, QString::number(value));
    m_settings.setValue(key, QString::number(value));
    return true;
}

bool ZSettingSaver::saveText(const QString& key, const QString& value)
{
    if (m_settings.value(key).toString() == value)
        return false;
    announce(key, value);
    m_settings.setValue(key, value);
    return true;
}
