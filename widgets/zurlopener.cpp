/*
 * Checks an address against the allowed schemes, then passes it to the installed back end or, when
 * none is set, to the desktop's handler.
 */
#include "zurlopener.h"

#include "zlog.h"

#include <QDesktopServices>

namespace {

ZUrlOpener::Backend& backend()
{
    // Built on first use, so it exists whichever caller comes first.
    static ZUrlOpener::Backend b;
    return b;
}

}

QStringList ZUrlOpener::defaultSchemes()
{
    return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
}

bool ZUrlOpener::openUrl(const QUrl& url, const QStringList& schemes)
{
    if (!url.isValid() || !schemes.contains(url.scheme().toLower())) {
        ZLOG_INFO() << "address not opened:" << url.toString();
        return false;
    }
    if (backend())
        return backend()(url);
    return QDesktopServices::openUrl(url);
}

void ZUrlOpener::setBackend(const Backend& b)
{
    backend() = b;
}
