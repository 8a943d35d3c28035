/*
 * Settles everything in the constructor: where a backup would be written and the first reason, if
 * there is one, why it may not go there. The chosen folder and the store folder's name are joined
 * and resolved, then check() holds that path against the store itself, the stores held open in
 * this process, the stores in use elsewhere, and last the file already under the database's name.
 * Both answers are kept as strings, so a change on disk or a store opened later is not noticed.
 * Paths are compared as text, so they must be resolved first.
 */
#include "zbackuptarget.h"

#include "zstoredatabaseprobe.h"
#include "zstorelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Whether path is folder or lies inside it (both resolved).
bool within(const QString& path, const QString& folder)
{
    // With the slash added below, the root would become "//" and "/home" would no longer match it.
    if (folder == QLatin1String("/"))
        return true;
    // The added slash keeps neighbours apart: "/data/notes2" starts with "/data/notes" but does
    // not lie inside it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ZBackupTarget", text);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ZBackupTarget::ZBackupTarget(const QString& chosen, const QString& storeRoot, const QString& databaseName,
                             const QString& rootId)
{
    // cleanPath drops a closing slash; without it "/data/notes/" would have an empty file name.
    const QString name = QFileInfo(QDir::cleanPath(storeRoot)).fileName();
    // Resolved a second time because the joined folder may itself exist as a link to another
    // place.
    m_path = resolved(resolved(chosen) + QLatin1Char('/') + name);
    m_refusal = check(storeRoot, databaseName, rootId);
}

QString ZBackupTarget::resolved(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QString head = absolute;
    QStringList rest;
    // Each pass takes one element off the end: at most as many as the path has.
    while (true) {
        // The canonical path is empty for something that does not exist, so the loop climbs until
        // a parent does. With only "/mnt/usb" present, "/mnt/usb/new/notes" leaves "new" and
        // "notes" in rest, and they are put back behind the resolved "/mnt/usb".
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty()) {
            if (rest.isEmpty())
                return canonical;
            return QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        }
        const int slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QDir::cleanPath(absolute);
        rest.prepend(head.mid(slash + 1));
        // A slash at position 0 must leave "/", not an empty head, so that the climb can end at
        // the root.
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
}

QString ZBackupTarget::check(const QString& storeRoot, const QString& databaseName, const QString& rootId) const
{
    const QString target = m_path;
    const QString root = resolved(storeRoot);
    // Equality comes first because within() is also true for equal paths and would give the wrong
    // message.
    if (target == root)
        return tr("The backup would go to %1, the note store's own folder.").arg(native(target));
    if (within(target, root))
        return tr("The backup would go to %1, inside the note store's own folder %2.")
            .arg(native(target), native(root));
    if (within(root, target))
        return tr("The backup would go to %1, which holds the note store's own folder %2.")
            .arg(native(target), native(root));

    // Stores open in this process.
    for (const QString& held : ZStoreLock::heldFolders()) {
        const QString open = resolved(held);
        if (target == open)
            return tr("The backup would go to %1, the folder of an open note store.").arg(native(target));
        if (within(target, open))
            return tr("The backup would go to %1, inside the open note store %2.").arg(native(target), native(open));
        if (within(open, target))
            return tr("The backup would go to %1, which holds the open note store %2.")
                .arg(native(target), native(open));
    }
    // Stores open in another process, at the target or above it.
    for (QString folder = target;;) {
        if (ZStoreLock::isInUse(folder)) {
            if (folder == target)
                return tr("The backup would go to %1, the folder of a note store open in another program.")
                    .arg(native(target));
            return tr("The backup would go to %1, inside the note store %2 open in another program.")
                .arg(native(target), native(folder));
        }
        // The path of the root is the root again, which ends the climb.
        const QString parent = QFileInfo(folder).path();
        if (parent == folder || parent.isEmpty())
            break;
        folder = parent;
    }

    // The copy of the database is put in place over what has its name.
    const QString database = target + QLatin1Char('/') + databaseName;
    const QFileInfo existing(database);
    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked as
    // well.
    if (existing.exists() || existing.isSymLink()) {
        // A link is refused wherever it points, and an empty root id matches nothing.
        if (existing.isSymLink() || rootId.isEmpty() || ZStoreDatabaseProbe::rootId(database) != rootId)
            return tr("The backup would go to %1, which holds %2, no earlier backup of this note store "
                      "(another note store's database or another file).")
                .arg(native(target), native(database));
    }
    return QString();
}
