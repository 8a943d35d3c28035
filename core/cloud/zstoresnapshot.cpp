/*
 * Creates, lists and deletes snapshot folders by sending requests to the cloud storages of the
 * owning store. Adding and removing go through every storage of the owner, while listing asks only
 * the first. Folder listings pass through takeChildren, and isSnapshotName decides both which
 * folders are listed and which names may be deleted. addSnapshot counts its failed requests in
 * m_failed, which starts again from 0 on each call.
 */
#include "zstoresnapshot.h"

#include "zcloudstorage.h"
#include "zcsfileinfo.h"
#include "zlog.h"
#include "znotestorecstorage.h"

#include <QDateTime>
#include <QDir>

namespace {

// The records of a listing after item 0 (the listed folder itself); every
// record is released.
QList<ZcsFileInfo*> takeChildren(const QVariant& reply)
{
    QList<ZcsFileInfo*> children;
    // A reply that is not a list yields no children.
    if (reply.type() != QVariant::List)
        return children;
    const QVariantList list = reply.toList();
    for (int i = 0; i < list.size(); ++i) {
        ZcsFileInfo* info = list.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i > 0)
            children << info;
        // Callers may use the records while they run but must not keep them: deletion happens when
        // control returns to the event loop that was active here, not in a nested one.
        info->deleteLater();
    }
    return children;
}

} // namespace

bool ZStoreSnapshot::isSnapshotName(const QString& name)
{
    // Names are times in milliseconds: more than 32 bits.
    for (const QChar c : name) {
        // Needed besides the conversion, which would also accept a plus sign or surrounding
        // spaces. It keeps slashes and dots out of the path removeSnapshot builds.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qulonglong value = name.toULongLong(&ok);
    // An empty name passes the loop above but fails the conversion, as does a number beyond 64
    // bits.
    return ok && value > 1;
}

ZStoreSnapshot::ZStoreSnapshot(ZNoteStoreCStorage* owner) : QObject(nullptr), owner(owner)
{
}

// Returns -1 only without an owner or a storage. Otherwise it returns 0 even if requests failed,
// so a caller has to look at failedRequests() to know whether the snapshot is complete.
int ZStoreSnapshot::addSnapshot()
{
    m_failed = 0;
    const QString name = QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!owner || owner->storages.isEmpty())
        return -1;
    const QString folder = owner->folder;
    const QString snap = folder + QStringLiteral("/snapshots/") + name;
    // The note names come from the local store and are read once, so each storage is asked for the
    // same set; the copies themselves run between cloud folders.
    const QStringList notes =
        QDir(owner->getStoreRootPath() + QStringLiteral("/notes")).entryList(QDir::Files);

    // Each request waits for its reply; a failure does not stop the others.
    auto failed = [this](const QString& what) {
        ++m_failed;
        ZLOG_WARN() << "snapshot request failed:" << what;
    };
    const QList<ZCloudStorage*> storages = owner->storages;
    for (ZCloudStorage* storage : storages) {
        auto makeFolder = [&](const QString& path) {
            // Read in a statement of its own because function arguments have no fixed order of
            // evaluation, and the count must date from before the request.
            const uint before = storage->errorCount();
            if (!storage->succeeded(storage->requestCreateFolder(path), before))
                failed(path);
        };
        auto copy = [&](const QString& from, const QString& to) {
            const uint before = storage->errorCount();
            if (!storage->succeeded(storage->requestCopy(from, to), before))
                failed(from);
        };
        // The parent folder comes first, and each subfolder is requested before anything is copied
        // into it.
        makeFolder(snap);
        makeFolder(snap + QStringLiteral("/revisions"));
        const QVariant listing = storage->requestMetadata(folder + QStringLiteral("/revisions"));
        // Even an empty folder lists itself: nothing at all is no folder.
        if (listing.toList().isEmpty())
            failed(folder + QStringLiteral("/revisions"));
        for (ZcsFileInfo* info : takeChildren(listing)) {
            if (info->path().isEmpty())
                continue;
            copy(info->path(), snap + QStringLiteral("/revisions"));
            ZLOG_DEBUG() << "copy revisions:" << info->path();
        }
        makeFolder(snap + QStringLiteral("/notes"));
        for (const QString& file : notes) {
            if (!file.endsWith(QLatin1String(".znf")))
                continue;
            copy(folder + QStringLiteral("/notes/") + file, snap + QStringLiteral("/notes"));
        }
    }
    return 0;
}

QStringList ZStoreSnapshot::listSnapshot()
{
    QStringList names;
    if (!owner || owner->storages.isEmpty())
        return names;
    const QVariant listing = owner->storages.first()->requestMetadata(owner->folder + QStringLiteral("/snapshots"));
    for (ZcsFileInfo* info : takeChildren(listing)) {
        QString path = info->path();
        if (!info->isDir() || path.isEmpty())
            continue;
        // Without this, a listed folder path such as "/snapshots/1700000000000/" would give an
        // empty name.
        if (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (isSnapshotName(name)) {
            ZLOG_DEBUG() << "snapshot:" << name;
            names << name;
        }
    }
    return names;
}

int ZStoreSnapshot::removeSnapshot(QVariant name)
{
    const QString text = name.toString();
    if (text.isEmpty()) {
        ZLOG_WARN() << "Empty Snapshot ver";
        return -1;
    }
    // The name becomes part of a path that is deleted recursively.
    if (!isSnapshotName(text)) {
        ZLOG_WARN() << "invalid snapshot name:" << text;
        return -1;
    }
    if (!owner || owner->storages.isEmpty())
        return -1;
    const QList<ZCloudStorage*> storages = owner->storages;
    // The replies are not examined: 0 means that each storage was asked to delete the folder.
    for (ZCloudStorage* storage : storages)
        storage->requestDelete(owner->folder + QStringLiteral("/snapshots/") + text + QLatin1Char('/'));
    return 0;
}

int ZStoreSnapshot::switch2Snapshot(QVariant)
{
    return 0;
}

int ZStoreSnapshot::back2Current()
{
    return 0;
}
