/*
 * Turns a category into the icon shown for it: the icon path is checked and made whole first, then
 * one mark is chosen from the category's flags and painted onto the picture. File checks and
 * finished marked icons are kept in static tables for the life of the process. The tables have no
 * lock, so calls belong on the GUI thread, as the pixmap painting does.
 */
#include "zcategoryicon.h"

#include "zappsettings.h"
#include "znotecategory.h"
#include "zthemeicon.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>

QIcon zOverlayIcon(const QIcon& base, const QIcon& overlay, int corner)
{
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    const QSize bs = base.actualSize(QSize(22, 22), QIcon::Normal, QIcon::Off);
    // The base may come back smaller than asked: a 16x16 picture is drawn at (3, 3), leaving equal
    // margins.
    painter.drawPixmap((22 - bs.width()) / 2, (22 - bs.height()) / 2,
                       base.pixmap(QSize(22, 22), QIcon::Normal, QIcon::Off));
    if (!overlay.isNull()) {
        const QSize os = overlay.actualSize(QSize(12, 12));
        const QPixmap opm = overlay.pixmap(QSize(12, 12));
        QPoint at;
        switch (corner) {
        case 0: at = QPoint(0, 0); break;
        case 1: at = QPoint(22 - os.width(), 0); break;
        case 3: at = QPoint(0, 22 - os.height()); break;
        default: at = QPoint(22 - os.width(), 22 - os.height()); break;
        }
        painter.drawPixmap(QRect(at, os), opm);
    }
    // The painter has to let go of the pixmap before the icon copies it.
    painter.end();
    return QIcon(pm);
}

QString zIconFilePath(const QString& path, const QString& fallback)
{
    // A path that names no picture (a removed custom icon, a missing
    // default) shows the fallback picture instead of a blank.
    static QHash<QString, bool> exists;
    // The disk is asked once per path; a path counts as found as it stands or under the user data
    // folder, an empty one not at all.
    auto known = exists.constFind(path);
    if (known == exists.constEnd())
        known = exists.insert(path, !path.isEmpty()
                                        && (QFileInfo::exists(path)
                                            || QFileInfo::exists(ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/') + path)));
    if (!known.value())
        return fallback;
    if (!path.startsWith(QLatin1Char(':')) && QFileInfo(path).isRelative())
        return ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/') + path;
    return path;
}

QString zCategoryIconPath(ZNoteCategory* category)
{
    if (!category)
        return QString();
    return zIconFilePath(category->getIcon(), QStringLiteral(":/category.png"));
}

QIcon zCategoryIcon(ZNoteCategory* category)
{
    if (!category)
        return QIcon();
    const QString path = zCategoryIconPath(category);
    const int flag = category->getFlag();
    QString overlay;
    int corner = 2;
    // The first matching flag wins, so a locked link copy shows the link mark, bottom left, and
    // not the lock.
    if (flag & ZCATEGORY_ROOT) {
        overlay = QStringLiteral("root");
    } else if (flag & ZCATEGORY_LINK) {
        overlay = QStringLiteral("shotcut");
        corner = 3;
    } else if (flag & ZCATEGORY_LOCKED) {
        overlay = QStringLiteral("lock");
    } else if (flag & ZCATEGORY_VIRTUAL) {
        overlay = QStringLiteral("virtual");
    }
    if (overlay.isEmpty())
        return QIcon(path);

    static QHash<QString, QIcon> cache;
    // The key pairs mark and path, as in "lock|:/category.png", so categories that look the same
    // share one icon.
    const QString key = overlay + QLatin1Char('|') + path;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    const QIcon icon = zOverlayIcon(QIcon(path), QIcon::fromTheme(overlay), corner);
    cache.insert(key, icon);
    return icon;
}
