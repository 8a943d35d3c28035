#ifndef ZURLOPENER_H
#define ZURLOPENER_H

#include "tolvarnotewidget_global.h"

#include <QStringList>
#include <QUrl>

#include <functional>

// The one way the program hands an address to the desktop (the system web
// browser or mail program). Only addresses whose scheme the caller allows
// leave the program; anything else is refused and logged.
class TOLVARNOTEWIDGET_EXPORT ZUrlOpener
{
public:
    // What finally opens an allowed address; the default is the desktop's
    // handler (QDesktopServices::openUrl).
    using Backend = std::function<bool(const QUrl&)>;

    // "http", "https" and "mailto".
    static QStringList defaultSchemes();
    // Opens `url` when its scheme (compared without regard to case) is one of
    // `schemes`; false when refused or when the desktop could not open it.
    static bool openUrl(const QUrl& url, const QStringList& schemes = defaultSchemes());
    // Installs the back end; an empty function restores the desktop's.
    static void setBackend(const Backend& backend);
};

#endif
