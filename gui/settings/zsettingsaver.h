#ifndef ZSETTINGSAVER_H
#define ZSETTINGSAVER_H

#include "tolvarnotegui_global.h"

#include <QSettings>
#include <QString>

// One save of a settings page in group "Settings" of Settings.ini: each key
// is compared with its stored value and, only when it differs, announced
// through ZSettingBroker and then written. Listeners run inside the
// announcement, so they see the old value in the file. The file is written
// when the saver goes.
class TOLVARNOTEGUI_EXPORT ZSettingSaver
{
public:
    ZSettingSaver();
    ~ZSettingSaver();

    // Each answers whether the key changed (and was announced and written).
    bool saveBool(const QString& key, bool value);
    bool saveInt(const QString& key, int value);
    bool saveText(const QString& key, const QString& value);

    // The settings, in group "Settings", for keys with rules of their own.
    QSettings& settings() { return m_settings; }
    // Announces a key without writing it.
    static void announce(const QString& key, const QString& value);
    static QString boolText(bool value);

private:
    QSettings m_settings;
};

#endif
