// The files of a forced version go over nothing another copy published
// since this copy read the cloud. Before the first of them leaves, the note
// archives the cloud holds are read, then the version is checked to be still
// this copy's; each archive then goes up only over the file read then (a
// new name only where none was). A storage that can refuse such an upload
// is asked to; with one that cannot, the file is compared just before and
// the cloud checked for another copy's publication just after. A file that
// would go over another copy's takes the version back: nothing more of it
// goes up, and a round takes what was published first.
#include "znotestorecstorage.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcsfileinfo.h"
#include "zlog.h"

#include <QFileInfo>
#include <QPointer>

#include <limits>

namespace {

QString forcedFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// What tells one state of a cloud file from another: its etag, else its
// digest, else its size and time.
QString cloudFileTag(const ZcsFileInfo* info)
{
    if (!info->etag().isEmpty())
        return info->etag();
    if (!info->revisionHash().isEmpty())
        return info->revisionHash();
    return QString::number(info->bytes()) + QLatin1Char('@') + info->modified();
}

// What the cloud holds at the path now: its tag, empty for nothing; read
// false when the cloud did not answer.
QString cloudTagAt(ZCloudStorage* storage, const QString& cloudPath, bool* read)
{
    const uint errors = storage->errorCount();
    const QVariantList listing = storage->requestMetadata(cloudPath).toList();
    QString now;
    for (int i = 0; i < listing.size(); ++i) {
        ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i == 0 && !info->isDir() && !info->isDeleted())
            now = cloudFileTag(info);
        info->deleteLater();
    }
    *read = storage->errorCount() == errors;
    return now;
}

} // namespace

bool ZNoteStoreCStorage::readCloudFileTags(ZCloudStorage* storage, const QString& cloudFolder,
                                           QHash<QString, QString>* tags)
{
    tags->clear();
    const uint errors = storage->errorCount();
    const QVariantList listing = storage->requestMetadata(cloudFolder).toList();
    for (int i = 0; i < listing.size(); ++i) {
        ZcsFileInfo* info = listing.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i > 0 && !info->isDir() && !info->isDeleted())
            tags->insert(forcedFileName(info->path()), cloudFileTag(info));
        info->deleteLater();
    }
    // An empty answer is a folder that is not there: it holds nothing.
    return storage->errorCount() == errors;
}

QString ZNoteStoreCStorage::sentArchiveKey(ZCloudStorage* storage, const QString& name)
{
    return QString::number(quintptr(storage)) + QLatin1Char('/') + name;
}

int ZNoteStoreCStorage::sendVersionFile(ZCloudStorage* storage, const QString& title, ZCloudTask* task)
{
    const QString revisions = folder + QStringLiteral("/revisions");
    const QString notes = folder + QStringLiteral("/notes");
    const QString name = forcedFileName(task->localPath);
    const bool archive = task->cloudPath == revisions && name == title + QStringLiteral(".zip");
    const bool note = task->cloudPath == notes;
    if (!m_forced.contains(title)) {
        m_forcedTags.remove(title);
        return task->execute() == 0 ? 1 : -1;
    }
    if (task->type != ZCloudTask::Upload || !(archive || note))
        return task->execute() == 0 ? 1 : -1;
    QPointer<ZNoteStoreCStorage> self(this);
    if (archive || !m_forcedTags.contains(title)) {
        // Before the version's first file leaves: the archives as they are
        // now, then whether anybody published since it was numbered.
        QHash<QString, QString> tags;
        if (!readCloudFileTags(storage, notes, &tags) || !self)
            return -1;
        m_forcedTags.insert(title, tags);
        if (!versionStillOwn(storage, title, false)) {
            if (self)
                m_forcedTags.remove(title);
            return 0;
        }
        if (!self)
            return -1;
    }
    // The archive takes a number no file has but one this copy sent for a
    // version it took back; a note archive goes over the file read before
    // the first file left, or over none.
    const QString sentKey = sentArchiveKey(storage, name);
    const QString tag = archive ? m_sentArchives.value(sentKey) : m_forcedTags.value(title).value(name);
    const int sent = uploadOverTag(storage, task, tag);
    if (!self)
        return -1;
    if (archive && sent > 0) {
        bool read = false;
        const QString up = cloudTagAt(storage, task->cloudPath + QLatin1Char('/') + name, &read);
        if (!self)
            return -1;
        if (read && !up.isEmpty())
            m_sentArchives.insert(sentKey, up);
    }
    bool overtaken = sent == 0;
    if (sent > 0 && !(tag.isEmpty() ? storage->refusesTakenName() : storage->refusesChangedFile())) {
        // Unasked, the storage may have let this file go over one another
        // copy sent in the meantime: that copy's publication, whose revision
        // file goes up before its archives, shows now.
        const int foreign = foreignRevisions(storage, m_forced.value(title).base, std::numeric_limits<uint>::max(),
                                             title + QStringLiteral(".zip"));
        if (!self || foreign < 0)
            return -1;
        overtaken = foreign > 0;
    }
    if (sent < 0 && !overtaken)
        return -1;
    if (!overtaken)
        return 1;
    ZLOG_WARN() << "forced version's file not sent over another copy's:" << task->cloudPath << name;
    m_overtaken.insert(title);
    const bool own = versionStillOwn(storage, title, false);
    if (!self)
        return -1;
    m_overtaken.remove(title);
    m_forcedTags.remove(title);
    return own ? -1 : 0;
}

int ZNoteStoreCStorage::uploadOverTag(ZCloudStorage* storage, ZCloudTask* task, const QString& tag)
{
    if (!QFileInfo(task->localPath).isFile()) {
        ZLOG_WARN() << "task failed:" << task->type << task->localPath << task->cloudPath;
        return -1;
    }
    const QString cloudPath = task->cloudPath + QLatin1Char('/') + forcedFileName(task->localPath);
    const bool asked = tag.isEmpty() ? storage->refusesTakenName() : storage->refusesChangedFile();
    bool read = true;
    if (!asked) {
        const QString now = cloudTagAt(storage, cloudPath, &read);
        if (!read)
            return -1;
        if (now != tag)
            return 0;
    }
    const uint errors = storage->errorCount();
    QVariant reply;
    if (!asked)
        reply = storage->requestUpload(task->localPath, task->cloudPath, true);
    else if (tag.isEmpty())
        reply = storage->requestUpload(task->localPath, task->cloudPath, false);
    else
        reply = storage->requestUploadIfMatch(task->localPath, task->cloudPath, tag);
    if (storage->succeeded(reply, errors))
        return 1;
    if (!asked)
        return -1;
    // Refused, or failed on the way: the file there tells which.
    const QString now = cloudTagAt(storage, cloudPath, &read);
    return read && now != tag ? 0 : -1;
}
