#include "znotestorecstorage.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcsfileinfo.h"
#include "zextdata.h"
#include "zfilewriter.h"
#include "zlog.h"
#include "znotestore.h"
#include "zpathguard.h"
#include "zregularfile.h"
#include "zstoppoint.h"
#include "zuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Attachment names between copies. Every copy names its attachment files
// after the files the user attached, and the cloud's attachments folder is
// shared by every copy: two copies may attach different files of one name.
// A file never goes up over another file of its name, and one that comes
// down never replaces another file of its name here: it takes a free name
// and the records that name it follow, through the journal, on every copy.

namespace {

// Names tried for a file whose name is taken: "<stem>_<n><suffix>".
constexpr int kMaxAttachNameTries = 99;
constexpr qint64 kAttachCompareChunk = 64 * 1024;

QString attachedFileName(const QString& path)
{
    QString name = path;
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool ZNoteStoreCStorage::sameFileBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!QFileInfo(a).isFile() || !QFileInfo(b).isFile() || a.size() != b.size())
        return false;
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    while (!a.atEnd()) {
        const QByteArray chunk = a.read(kAttachCompareChunk);
        if (chunk.isEmpty() || b.read(chunk.size()) != chunk)
            return false;
    }
    return b.atEnd();
}

// Asks the cloud about one attachment file: 1 when it holds a file there
// (its size in size, 0 when the provider tells none), 0 when it holds none,
// -1 when the request failed or a folder is there.
int ZNoteStoreCStorage::attachmentInCloud(ZCloudStorage* storage, const QString& name, qint64* size)
{
    const uint errorsBefore = storage->errorCount();
    const QVariantList answer = storage->requestMetadata(folder + QStringLiteral("/attachments/") + name).toList();
    bool dir = false;
    qint64 bytes = 0;
    for (int i = 0; i < answer.size(); ++i) {
        ZcsFileInfo* info = answer.at(i).value<ZcsFileInfo*>();
        if (!info)
            continue;
        if (i == 0) {
            dir = info->isDir();
            bytes = info->bytes();
            if (info->isDeleted() && !dir)
                bytes = -1;
        }
        info->deleteLater();
    }
    if (storage->errorCount() != errorsBefore || dir)
        return -1;
    if (answer.isEmpty() || bytes < 0)
        return 0;
    if (size)
        *size = bytes;
    return 1;
}

QStringList ZNoteStoreCStorage::recordsNamingAttachment(const QString& name) const
{
    QStringList uids;
    if (!store)
        return uids;
    for (ZExtData* record : store->queryExtDataBySrc(QString(), 6)) {
        if (attachedFileName(record->getDest()) == name)
            uids << record->getUid();
        record->deleteLater();
    }
    return uids;
}

QString ZNoteStoreCStorage::freeAttachmentName(const QString& name, ZCloudStorage* storage, bool* failed)
{
    const QString here = getStoreRootPath() + QStringLiteral("/attachments/");
    const QSet<QString> named = [this] {
        const QStringList names = attachmentRecordNames();
        return QSet<QString>(names.cbegin(), names.cend());
    }();
    for (int n = 1; n <= kMaxAttachNameTries; ++n) {
        // A name the file system can hold, however long the name it stands for.
        const QString candidate = ZPathGuard::numberedName(name, n);
        // A link at the name takes it too, one that leads nowhere as well.
        if (named.contains(candidate) || ZRegularFile::isTaken(here + candidate))
            continue;
        if (storage) {
            const int held = attachmentInCloud(storage, candidate, nullptr);
            if (held < 0) {
                if (failed)
                    *failed = true;
                return QString();
            }
            if (held > 0)
                continue;
        }
        return candidate;
    }
    ZLOG_WARN() << "no free attachment name:" << name;
    return QString();
}

bool ZNoteStoreCStorage::relinkAttachment(const QStringList& recordUids, const QString& from, const QString& to)
{
    bool ok = true;
    for (const QString& uid : recordUids) {
        ZExtData* record = store ? store->loadExtData(uid) : nullptr;
        if (!record)
            continue;
        const QString dest = record->getDest();
        if (attachedFileName(dest) == from) {
            record->setDest(dest.left(dest.lastIndexOf(QLatin1Char('/')) + 1) + to);
            if (!store->saveExtData(record)) {
                ZLOG_ERROR() << "attachment record not relinked:" << uid << from << to;
                ok = false;
            }
        }
        record->deleteLater();
    }
    return ok;
}

int ZNoteStoreCStorage::claimAttachmentName(ZCloudStorage* storage, const QString& localPath)
{
    if (!store || !storage)
        return 1;
    const QString name = attachedFileName(localPath);
    if (!ZUid::isFileName(name))
        return 1;
    const QStringList owners = recordsNamingAttachment(name);
    if (!QFileInfo(localPath).isFile())
        // Removed, or moved to another name by an earlier run of this upload.
        return owners.isEmpty() ? 0 : 1;
    qint64 cloudSize = 0;
    const int held = attachmentInCloud(storage, name, &cloudSize);
    if (held < 0) {
        ZLOG_WARN() << "cloud not answering about an attachment:" << name;
        return -1;
    }
    if (held == 0)
        return 1;
    // A provider that tells no sizes gives 0: the bytes tell.
    const qint64 size = QFileInfo(localPath).size();
    bool differs = cloudSize > 0 && cloudSize != size;
    if (!differs) {
        // A folder of its own: another upload may ask meanwhile.
        QDir().mkpath(getStoreRootPath() + QStringLiteral("/cache"));
        QTemporaryDir check(getStoreRootPath() + QStringLiteral("/cache/attachcheck-XXXXXX"));
        ZCloudTask task;
        task.type = ZCloudTask::Download;
        task.cloudPath = folder + QStringLiteral("/attachments/") + name;
        task.localPath = check.path();
        task.storage = storage;
        // A file cut on the way would pass for another file of the name.
        task.checkWhole = true;
        const bool got = check.isValid() && task.execute() == 0 && QFileInfo(task.downloadTarget()).isFile();
        differs = got && !sameFileBytes(task.downloadTarget(), localPath);
        if (!got) {
            ZLOG_WARN() << "attachment in the cloud not read:" << name;
            return -1;
        }
    }
    if (!differs)
        return 1;
    if (!store)
        return -1;
    // Another copy's file holds the name. A file no record here names is
    // nobody's attachment: it does not go up.
    if (owners.isEmpty()) {
        ZLOG_INFO() << "attachment named by no record not sent over another file:" << name;
        return 0;
    }
    bool failed = false;
    const QString free = freeAttachmentName(name, storage, &failed);
    if (free.isEmpty())
        return -1;
    const QString root = getStoreRootPath() + QStringLiteral("/attachments/");
    // The copy first, its upload logged, then the records: a run cut at any
    // step leaves the records naming a file that is here and goes up.
    if (!ZFileWriter::copyFile(localPath, root + free)) {
        ZLOG_ERROR() << "attachment not copied to a free name:" << name << free;
        return -1;
    }
    ZStopPoint::reach("attach-copied");
    ZLOG_INFO() << "attachment name taken in the cloud by another file, sent as:" << name << free;
    addAttachFile(root + free);
    ZStopPoint::reach("attach-logged");
    if (!relinkAttachment(owners, name, free))
        return -1;
    ZStopPoint::reach("attach-relinked");
    if (!QFile::remove(localPath))
        ZLOG_WARN() << "attachment file not removed:" << localPath;
    return 0;
}

bool ZNoteStoreCStorage::placeArrivedAttachment(const QString& got, const QString& name,
                                                const QStringList& wantedBy)
{
    const QString root = getStoreRootPath() + QStringLiteral("/attachments/");
    const QString target = root + name;
    // Nothing of the name is here: the file takes its place, and a link
    // that leads nowhere standing there is replaced, never written through.
    if (!QFileInfo::exists(target))
        return ZRegularFile::moveOwn(got, target);
    if (sameFileBytes(got, target)) {
        QFile::remove(got);
        return true;
    }
    // Another file of the name is here: it stays. The records that came
    // with this file take a free name for it.
    QStringList records;
    for (const QString& uid : wantedBy) {
        ZExtData* record = store ? store->loadExtData(uid) : nullptr;
        if (record && attachedFileName(record->getDest()) == name)
            records << uid;
        if (record)
            record->deleteLater();
    }
    if (records.isEmpty()) {
        ZLOG_WARN() << "attachment here differs from the cloud's, kept:" << name;
        QFile::remove(got);
        return true;
    }
    const QString free = freeAttachmentName(name, nullptr, nullptr);
    if (free.isEmpty() || !ZRegularFile::moveOwn(got, root + free))
        return false;
    ZLOG_INFO() << "attachment of another file's name placed as:" << name << free;
    // Sent under its new name, which the records name once they follow.
    addAttachFile(root + free);
    if (!relinkAttachment(records, name, free)) {
        m_failed = true;
        return false;
    }
    // The cloud's file of the name is not the one here: records here that
    // name it would open the other file on other copies. The upload moves
    // this file to a free name of the cloud too, and its records follow.
    if (!recordsNamingAttachment(name).isEmpty())
        addAttachFile(target);
    return true;
}
