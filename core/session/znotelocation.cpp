#include "znotelocation.h"

#include "zlog.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zpathguard.h"

#include <QStringList>
#include <QUrl>

ZNoteStore* ZNoteLocation::storeOf(const QString& location, QString* uid)
{
    if (!location.startsWith(QLatin1String("note://")))
        return nullptr;
    QString path = location;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The host is not looked at: "/<root id>/notes/<uid>.znf".
    const QStringList parts = QUrl(path).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString suffix = QStringLiteral(".znf");
    if (parts.size() != 3 || parts.at(1) != QLatin1String("notes") || !parts.at(2).endsWith(suffix)) {
        ZLOG_WARN() << "not a note location:" << location;
        return nullptr;
    }
    // Only a store that is open already: a location never opens one.
    ZNoteStore* store = ZNoteSession::getInstance()->findOpenStore(parts.first());
    if (!store) {
        ZLOG_WARN() << "no store for note location:" << location;
        return nullptr;
    }
    const QString name = parts.at(2).left(parts.at(2).size() - suffix.size());
    const QString archivePath = store->noteArchivePath(name);
    if (archivePath.isEmpty()) {
        ZLOG_WARN() << "not a note location:" << location;
        return nullptr;
    }
    if (!ZPathGuard::isBelow(archivePath, store->getStoreRootPath() + QStringLiteral("/notes"))) {
        // A link in the notes folder to an archive elsewhere.
        ZLOG_WARN() << "note archive outside its store:" << archivePath;
        return nullptr;
    }
    if (uid)
        *uid = name;
    return store;
}

QString ZNoteLocation::archivePath(const QString& location)
{
    // The uid under the store's rule for uids that name files.
    QString uid;
    ZNoteStore* store = storeOf(location, &uid);
    return store ? store->noteArchivePath(uid) : QString();
}

bool ZNoteLocation::addEntry(const QString& location, const QByteArray& content, const QString& entryName)
{
    QString uid;
    ZNoteStore* store = storeOf(location, &uid);
    return store && store->addNoteArchiveEntry(uid, entryName, content);
}
