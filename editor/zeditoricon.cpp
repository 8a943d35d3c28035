/*
 * Collects the library's pictures that exist in the 16 and 32 folders as a fallback; the icon
 * theme's icon of that name wins.
 */
#include "zeditoricon.h"

#include <QFile>

QIcon ZEditorIcon::icon(const QString& name)
{
    QIcon own;
    for (const char* size : {"16", "32"}) {
        const QString file = QStringLiteral(":/editor/icons/%1/%2.png").arg(QLatin1String(size), name);
        if (QFile::exists(file))
            own.addFile(file);
    }
    return QIcon::fromTheme(name, own);
}
