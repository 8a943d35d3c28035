#ifndef ZSECRETSTORE_H
#define ZSECRETSTORE_H

#include "tolvarnotecore_global.h"

#include <QString>

class QSettings;

// Where passwords are kept instead of Settings.ini: one file in the user's
// own configuration folder (~/.config/TolvarNote/secrets.json), readable and
// writable by the user alone (folder 0700, file 0600) and never beside the
// program, where Settings.ini may be shared or copied with it. Each value is
// sealed with AES-128 (counter mode) under a random key of this installation
// kept in a second 0600 file beside it ("installation.key"), so the values
// file alone, copied or backed up, shows no secret. Values are never logged.
class TOLVARNOTECORE_EXPORT ZSecretStore
{
public:
    // The value kept under key; empty when none.
    static QString read(const QString& key);
    // Keeps value under key (an empty value removes it); false when the file
    // could not be written.
    static bool write(const QString& key, const QString& value);
    static bool remove(const QString& key);

    // A secret named key in the settings' current group: the kept value, else the
    // clear value an older version left in the file. A clear value is moved
    // here and taken out of the file; it stays in the file only when it
    // could not be kept here.
    static QString takeFromSettings(QSettings& settings, const QString& key);

    static QString filePath();
    // Tests point the store at a file of their own; empty restores the default.
    static void setFilePath(const QString& path);
};

#endif
