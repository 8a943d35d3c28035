#ifndef ZAPPSETTINGS_H
#define ZAPPSETTINGS_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>
#include <QVariant>

// Cached quick reads of the "Settings" group of Settings.ini in the
// application folder. The file is read once per key; writers write the file
// themselves and then call setQuickValue so later quick reads see the change.
class TOLVARNOTECORE_EXPORT ZAppSettings : public QObject
{
    Q_OBJECT
public:
    explicit ZAppSettings(QObject* parent = nullptr);

    static QVariant getQuickValue(const QString& key);
    static void setQuickValue(const QString& key, const QVariant& value);

    // The application folder: the launcher's folder unless overridden
    // (tests point it at a temporary folder).
    static QString appDirPath();
    static void setAppDirPath(const QString& path);
    // appDirPath() + "/Settings.ini"
    static QString settingsFilePath();
};

#endif
