/*
 * Looks a name up in the icon theme first and then in a small table of style icons. A name found
 * in neither gives what fromTheme returns for it, which can be a null icon.
 */
#include "zthemeicon.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

QIcon zThemeIcon(const QString& name)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);

    static const QHash<QString, QStyle::StandardPixmap> fallbacks{
        {QStringLiteral("panelgroup"), QStyle::SP_FileDialogListView},
        {QStringLiteral("shuffle"), QStyle::SP_BrowserReload},
        {QStringLiteral("close"), QStyle::SP_TitleBarCloseButton},
        {QStringLiteral("window-close"), QStyle::SP_TitleBarCloseButton},
        {QStringLiteral("move"), QStyle::SP_ArrowRight},
        {QStringLiteral("preferences"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("pin"), QStyle::SP_TitleBarShadeButton},
        {QStringLiteral("fullscreen"), QStyle::SP_TitleBarMaxButton},
    };
    const auto it = fallbacks.constFind(name);
    // Widget styles need a QApplication; with a plain core or GUI application, or none, the cast
    // gives null and style() is not called.
    if (it == fallbacks.constEnd() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(it.value());
}
