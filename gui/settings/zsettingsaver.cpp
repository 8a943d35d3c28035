/*
 * Writes single settings keys for a page through three typed setters that run the same steps:
 * untouched(), a comparison with the file, announce(), then setValue(). The constructor opens the
 * group and the destructor closes it, so keys are passed without a "Settings/" prefix.
 */
#include "zsettingsaver.h"

#include "zappsettings.h"
#include "zsettingbroker.h"

ZSettingSaver::ZSettingSaver(const QVariantHash* shown)
    : m_settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat), m_shown(shown)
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

bool ZSettingSaver::untouched(const QString& key, const QVariant& value) const
{
    if (!m_shown)
        return false;
    const auto it = m_shown->constFind(key);
    return it != m_shown->constEnd() && it.value() == value;
}

void ZSettingSaver::announce(const QString& key, const QString& value)
{
    ZSettingBroker::getInstance()->setChanged(key, value);
}

bool ZSettingSaver::saveBool(const QString& key, bool value)
{
    if (untouched(key, value))
        return false;
    // A key missing from the file reads as false here, as 0 in saveInt() and as an empty string in
    // saveText(). Saving that same value over a missing key therefore returns false and leaves the
    // key missing.
    if (m_settings.value(key).toBool() == value)
        return false;
    announce(key, boolText(value));
    m_settings.setValue(key, value);
    return true;
}

bool ZSettingSaver::saveInt(const QString& key, int value)
{
    if (untouched(key, value))
        return false;
    if (m_settings.value(key).toInt() == value)
        return false;
    announce(key, QString::number(value));
    m_settings.setValue(key, QString::number(value));
    return true;
}

bool ZSettingSaver::saveText(const QString& key, const QString& value)
{
    if (untouched(key, value))
        return false;
    if (m_settings.value(key).toString() == value)
        return false;
    announce(key, value);
    m_settings.setValue(key, value);
    return true;
}
