#ifndef ZSETTINGSAVER_H
#define ZSETTINGSAVER_H

#include "tolvarnotegui_global.h"

#include <QSettings>
#include <QString>
#include <QVariantHash>

// One save of a settings page in group "Settings" of Settings.ini: each key
// is compared with its stored value and, only when it differs, announced
// through ZSettingBroker and then written. Listeners run inside the
// announcement, so they see the old value in the file. The file is written
// when the saver goes.
//
// A page hands the saver what it showed of each key when it loaded (or last
// saved): a value the user left as shown is neither announced nor written,
// whatever the file holds, so that a page showing a default, or a value its
// widget brought into range, never rewrites the file on an idle Apply.
class TOLVARNOTEGUI_EXPORT ZSettingSaver
{
public:
    explicit ZSettingSaver(const QVariantHash* shown = nullptr);
    ~ZSettingSaver();

    // Whether the page showed exactly this value for the key.
    bool untouched(const QString& key, const QVariant& value) const;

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
    const QVariantHash* m_shown = nullptr;
};

#endif
