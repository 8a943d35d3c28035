#ifndef ZACCOUNTCREDENTIALS_H
#define ZACCOUNTCREDENTIALS_H

#include "tolvarnotecore_global.h"

#include <QString>

// The remembered sign-in of the product web service: the user name in
// Settings.ini ("app.lastUser"), the encoded password in the secret store
// under "app.lastUserPasswd". An encoded password an older version left in
// Settings.ini is moved to the secret store on first read.
class TOLVARNOTECORE_EXPORT ZAccountCredentials
{
public:
    static QString userKey();
    static QString passwordKey();

    static QString storedUser();
    static QString storedPassword();
    // Keeps the encoded password (empty forgets it); false when it could not
    // be kept. A clear value in Settings.ini is removed either way.
    static bool storePassword(const QString& encodedPassword);
};

#endif
