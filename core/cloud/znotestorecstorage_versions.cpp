// Reads of the version chain in a cloud folder: its summary, the patch
// archives between two versions and the patch archives a version makes
// obsolete. <base> is the store's own cloud folder or one of its snapshots.
#include "znotestorecstorage.h"

#include "archive.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcsfileinfo.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "ztimer.h"
#include "zuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

namespace {

// One patch archive of the cloud: path is the full listed path used for the download, name its
// last segment, which also names the copy in cache/, and from and to are the version numbers read
// from that name.
struct PatchName
{
    QString name;
    QString path;
    int size = 0;
    uint from = 0;
    uint to = 0;
};

// "<from>.<to>[.zip]" with both numbers above 0.
bool readPatchName(const QString& name, uint& from, uint& to)
{
    const QStringList pieces = name.split(QLatin1Char('.'));
    // "3.5.zip" splits into three pieces and "3.5" into two; just the first two are read, so
    // whatever follows the second number is not checked.
    if (pieces.size() < 2)
        return false;
    bool fromOk = false;
    bool toOk = false;
    // toUInt clears its flag and gives 0 for text that is no number or does not fit 32 bits. From
    // here on both outputs are overwritten even when the result is false: "a.5.zip" leaves 0 and
    // 5.
    from = pieces.at(0).toUInt(&fromOk);
    to = pieces.at(1).toUInt(&toOk);
    return fromOk && toOk && from != 0 && to != 0;
}

QString lastSegment(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text. A path that ends in
    // a slash gives an empty name, which readPatchName refuses.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The patch archives a listing of <base>/revisions holds; every record is released.
QList<PatchName> listPatches(ZCloudStorage* storage, const QString& base)
{
    QList<PatchName> patches;
    const QVariant reply = storage->requestMetadata(base + QStringLiteral("/revisions/"));
    const QVariantList list = reply.toList();
    for (int i = 0; i < list.size(); ++i) {
        ZcsFileInfo* info = list.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        // Scheduled before the filters so that skipped records are released too. The object stays
        // valid for the rest of this pass, because deletion waits for the event loop.
        info->deleteLater();
        PatchName patch;
        // The listed name becomes a file name in cache/.
        const QString name = lastSegment(info->path());
        if (i == 0 || info->isDeleted() || !ZUid::isFileName(name) || !readPatchName(name, patch.from, patch.to))
            continue;
        patch.name = name;
        patch.path = info->path();
        patch.size = int(info->bytes());
        patches << patch;
    }
    return patches;
}

} // namespace

// Returns 0 once the summary is parsed, else -1. Each -1 exit leaves lastVer at 0 but verHistory
// as it was, so check the result before using the two together.
int ZNoteStoreCStorage::readCloudVersions(ZCloudStorage* storage, const QString& base)
{
    const QString cache = getStoreRootPath() + QStringLiteral("/cache");
    const QString summary = cache + QStringLiteral("/summary.json");
    QDir().mkpath(cache);
    // Without this, a summary from an earlier call could be read as the result of this one.
    QFile::remove(summary);
    const bool fetched = storage && storage->requestDownload(base + QStringLiteral("/revisions/summary.json"),
                                                             cache + QLatin1Char('/'), -1).toBool();
    lastVer = 0;
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QFile file(summary);
    if (!fetched || !file.open(QIODevice::ReadOnly)) {
        ZLOG_DEBUG() << "read failed.";
        return -1;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        ZLOG_WARN() << "empty file:" << summary;
        return -1;
    }
    bool ok = false;
    const QVariantMap object = ZJsonParser::parse(QString::fromUtf8(bytes), ok).toMap();
    if (!ok) {
        ZLOG_WARN() << "parse -1; error:" << summary;
        return -1;
    }
    // A summary without this key still counts as read, and lastVer stays 0.
    if (object.contains(QStringLiteral("lastVer")))
        lastVer = object.value(QStringLiteral("lastVer")).toUInt();
    verHistory.clear();
    for (const QVariant& item : object.value(QStringLiteral("verHistory")).toList()) {
        // Going through a string accepts both 7 and "7". Text that is no number becomes 0 and is
        // kept as an entry.
        const uint ver = item.toString().toUInt();
        if (verHistory.contains(ver))
            continue;
        // Inserting at the upper bound keeps the list ascending whatever the order in the file: 5,
        // 3, 5, 9 becomes 3, 5, 9.
        verHistory.insert(std::upper_bound(verHistory.begin(), verHistory.end(), ver), ver);
    }
    return 0;
}

// Downloads the patches that lie within from..to, applies them to the local store in version order
// and merges what they touched. The result is a new object without a parent that the caller must
// release; it is empty, not null, when there is nothing to do.
ZNoteStoreDiff* ZNoteStoreCStorage::applyCloudPatches(ZCloudStorage* storage, const QString& base, uint from,
                                                      uint to)
{
    ZNoteStoreDiff* result = new ZNoteStoreDiff;
    if (!storage || !store)
        return result;
    const QString cache = getStoreRootPath() + QStringLiteral("/cache/");
    QList<PatchName> wanted;
    for (const PatchName& patch : listPatches(storage, base)) {
        // A patch has to fit the range as a whole: for 3 to 7, "3.7.zip" and "5.7.zip" stay, while
        // "2.5.zip" and "5.8.zip" are dropped.
        if (patch.from < from || patch.to > to)
            continue;
        ZLOG_DEBUG() << "patch file: " << patch.name;
        wanted << patch;
    }
    if (wanted.isEmpty())
        return result;
    for (const PatchName& patch : qAsConst(wanted)) {
        // Removing the old copy before the download, and a partial one after a failure, lets the
        // existence test in the apply loop stand for a successful download.
        QFile::remove(cache + patch.name);
        ZCloudTask task;
        task.type = ZCloudTask::Download;
        task.fileSize = patch.size;
        task.cloudPath = patch.path;
        task.localPath = cache;
        task.storage = storage;
        if (task.execute() != 0)
            QFile::remove(cache + patch.name);
    }
    ZTimer::singleShotP(1, this, "beforeSyncStore", QVariant());

    // By the version each publishes, then by the version each starts from.
    QList<PatchName> ordered;
    for (const PatchName& patch : qAsConst(wanted)) {
        if (patch.from < to && patch.to > from)
            ordered << patch;
    }
    // For 3 to 7, the patches 5.7, 3.7 and 3.5 are applied as 3.5, 3.7, 5.7.
    std::stable_sort(ordered.begin(), ordered.end(), [](const PatchName& a, const PatchName& b) {
        return a.to != b.to ? a.to < b.to : a.from < b.from;
    });
    for (const PatchName& patch : qAsConst(ordered)) {
        const QString archivePath = cache + patch.name;
        if (!QFile::exists(archivePath)) {
            ZLOG_DEBUG() << "patch file error: " << patch.name;
            continue;
        }
        ZLOG_DEBUG() << "apply patch file: " << patch.name;
        QString database = patch.name;
        database.remove(QStringLiteral(".zip"));
        QFile::remove(cache + database);
        kavlo::Archive archive(archivePath, kavlo::Archive::ZIP);
        const bool extracted = archive.extractAll(QDir(cache));
        archive.close();
        if (!extracted || !QFile::exists(cache + database)) {
            ZLOG_DEBUG() << "extractAll zip error: " << patch.name;
            continue;
        }
        ZNoteStoreDiff* diff = store->patchHistory(cache + database);
        // Several patches may touch the same note or attachment; each uid is listed once, in the
        // order first seen.
        for (const QString& uid : qAsConst(diff->noteList)) {
            if (!result->noteList.contains(uid))
                result->noteList << uid;
        }
        for (const QString& uid : qAsConst(diff->attachList)) {
            if (!result->attachList.contains(uid))
                result->attachList << uid;
        }
        diff->deleteLater();
    }
    return result;
}

// Returns cloud paths and deletes nothing itself. Only the first storage is listed, and only the
// store's own folder, not its snapshots.
QStringList ZNoteStoreCStorage::obsoleteCloudPatches()
{
    QStringList paths;
    if (storages.isEmpty())
        return paths;
    const uint last = lastVer;
    for (const PatchName& patch : listPatches(storages.first(), folder)) {
        // Relies on an earlier readCloudVersions. After a failed read lastVer is 0, and as
        // readPatchName admits no version 0, nothing counts as obsolete.
        if (patch.to <= last)
            paths << patch.path;
    }
    return paths;
}

void ZNoteStoreCStorage::removeObsoleteLocalPatches()
{
    QDir revisions(getStoreRootPath() + QStringLiteral("/revisions"));
    // entryList returns a finished list, so files can be removed during the loop.
    for (const QString& name : revisions.entryList(QDir::Files)) {
        uint from = 0;
        uint to = 0;
        // With lastVer 7, "3.7.zip" goes and "7.8.zip" stays; files whose names do not read as a
        // patch, such as summary.json, are kept.
        if (readPatchName(name, from, to) && to <= lastVer)
            revisions.remove(name);
    }
}
