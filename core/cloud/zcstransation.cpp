#include "zcstransation.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zfilewriter.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "zpathguard.h"
#include "znotestorecstorage.h"
#include "ztimer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

ZcsTransation::ZcsTransation(ZNoteStoreCStorage* owner) : QObject(nullptr), owner(owner)
{
}

ZcsTransation::~ZcsTransation()
{
    qDeleteAll(tasks);
}

QString ZcsTransation::rootPath() const
{
    return owner ? owner->getStoreRootPath() : QString();
}

QString ZcsTransation::logFilePath() const
{
    const QString root = rootPath();
    if (root.isEmpty())
        return QString();
    return root + QStringLiteral("/cache/") + title + QStringLiteral(".log");
}

void ZcsTransation::run()
{
    if (running)
        return;
    running = true;
    QElapsedTimer timer;
    timer.start();
    done = false;
    failed = false;

    const QList<ZCloudStorage*> storages = owner ? owner->storages : QList<ZCloudStorage*>();
    int ran = 0;
    for (ZCloudStorage* storage : storages) {
        if (cancelled || !owner)
            break;
        if (storage->isDisabled())
            continue;
        // Later tasks may name what earlier ones carried (a summary its
        // patch), so a failure ends this storage's walk; the log stays
        // pending and the whole list runs again.
        const QList<ZCloudTask*> list = tasks;
        for (ZCloudTask* task : list) {
            if (cancelled || !owner)
                break;
            if (task->storage && task->storage != storage)
                continue;
            // An attachment never goes up over another copy's file of its
            // name: the companion moves it to a free name first.
            if (task->type == ZCloudTask::Upload && task->cloudPath == owner->folder + QStringLiteral("/attachments")) {
                const int claim = owner->claimAttachmentName(storage, task->localPath);
                ++ran;
                if (!owner || claim < 0) {
                    failed = true;
                    break;
                }
                if (claim == 0)
                    continue;
            }
            // A version's summary goes up only while the version is still
            // this copy's to publish, and makes it so only once up. One that
            // is not goes no further and is not run again: its owner took
            // the version back.
            const bool summary = task->type == ZCloudTask::Upload
                                 && task->cloudPath == owner->folder + QStringLiteral("/revisions")
                                 && task->localPath.endsWith(QLatin1String("/summary.json"));
            if (summary && !owner->versionStillOwn(storage, title, false)) {
                ++ran;
                cancelled = true;
                break;
            }
            ZCloudStorage* own = task->storage;
            task->storage = storage;
            // A forced version's file that would go over another copy's
            // takes the version back, as its summary would.
            const int sent = owner->sendVersionFile(storage, title, task);
            task->storage = own;
            ++ran;
            if (sent == 0 && owner) {
                cancelled = true;
                break;
            }
            if (sent <= 0) {
                failed = true;
                break;
            }
            if (summary && owner && !owner->versionStillOwn(storage, title, true)) {
                cancelled = true;
                break;
            }
        }
    }
    if (!tasks.isEmpty() && ran == 0)
        failed = true;
    if (!owner)
        failed = true;

    qDeleteAll(tasks);
    tasks.clear();
    running = false;
    if (cancelled) {
        emit finished();
        return;
    }
    if (!method.isEmpty() && owner) {
        ZLOG_DEBUG() << "invokeMethod:" << method;
        ZTimer::singleShotP(1, owner, method.toUtf8().left(127).constData(), arg);
    }
    done = !failed;
    ZLOG_DEBUG() << "done Transation time:" << timer.elapsed();
    emit finished();
}

void ZcsTransation::cancel()
{
    cancelled = true;
}

void ZcsTransation::dumpToLog()
{
    const QString path = logFilePath();
    if (path.isEmpty())
        return;
    const QString root = rootPath() + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("cache"));

    QVariantList list;
    for (const ZCloudTask* task : qAsConst(tasks)) {
        QString local = task->localPath;
        // Paths inside the store are logged relative to its root, so a log
        // still names the right files after the store folder moved.
        if (local.startsWith(root))
            local = local.mid(root.size());
        QVariantMap item;
        item.insert(QStringLiteral("type"), task->type);
        item.insert(QStringLiteral("fileSize"), task->fileSize);
        item.insert(QStringLiteral("localPath"), local);
        item.insert(QStringLiteral("cloudPath"), task->cloudPath);
        list.append(item);
    }
    QVariantMap object;
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("status"), done ? QStringLiteral("done") : QStringLiteral("new"));
    object.insert(QStringLiteral("tasklist"), list);

    bool ok = false;
    const QByteArray text = ZJsonParser::serialize(object, ok);
    if (!ok) {
        ZLOG_WARN() << "parse log error:" << title + QStringLiteral(".log");
        return;
    }
    // Replaced whole: a log cut short would no longer name its version.
    ZFileWriter::writeOwnFile(path, text);
}

bool ZcsTransation::isConfined(int type, const QString& localPath, const QString& cloudPath, const QString& root,
                               const QString& cloudFolder)
{
    bool usesLocal = false;
    switch (type) {
    case ZCloudTask::Upload:
    case ZCloudTask::Download:
        usesLocal = true;
        break;
    case ZCloudTask::Delete:
    case ZCloudTask::Share:
        break;
    default:
        return false;
    }
    if (root.isEmpty() || cloudFolder.isEmpty())
        return false;
    if (usesLocal || !localPath.isEmpty()) {
        const QString local = QDir::isAbsolutePath(localPath) ? localPath : root + QLatin1Char('/') + localPath;
        if (!ZPathGuard::isBelow(local, root))
            return false;
    }
    // Cloud paths are taken as written: no "." or ".." segment, no
    // backslash, and below the store's folder (an upload may go into the
    // folder itself; nothing else may touch it).
    if (cloudPath.contains(QLatin1Char('\\')) || cloudPath.contains(QChar(0)))
        return false;
    const QString base = cloudFolder.endsWith(QLatin1Char('/')) ? cloudFolder : cloudFolder + QLatin1Char('/');
    const bool folderItself = type == ZCloudTask::Upload && cloudPath == cloudFolder;
    if (!folderItself && (!cloudPath.startsWith(base) || cloudPath.size() == base.size()))
        return false;
    const QStringList segments = cloudPath.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

bool ZcsTransation::loadFromLog()
{
    const QString path = logFilePath();
    if (path.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString logName = title + QStringLiteral(".log");
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(QString::fromUtf8(bytes), ok);
    if (!ok || parsed.type() != QVariant::Map) {
        ZLOG_WARN() << "parse log error:" << logName;
        return true;
    }
    const QVariantMap object = parsed.toMap();
    if (object.contains(QStringLiteral("title")) && object.value(QStringLiteral("title")).toString() != title) {
        ZLOG_WARN() << "log error:" << logName;
        return true;
    }
    if (!object.contains(QStringLiteral("status"))) {
        ZLOG_WARN() << "unkown status:" << logName;
        return true;
    }
    const QString status = object.value(QStringLiteral("status")).toString();
    if (status != QLatin1String("new")) {
        ZLOG_WARN() << "status error:" << status;
        done = true;
        return true;
    }
    done = false;
    if (!owner)
        return true;
    const QString root = rootPath();
    const QVariantList list = object.value(QStringLiteral("tasklist")).toList();
    QList<ZCloudTask*> loaded;
    for (const QVariant& element : list) {
        if (element.type() != QVariant::Map)
            continue;
        const QVariantMap item = element.toMap();
        if (item.size() <= 2)
            continue;
        const int type = item.value(QStringLiteral("type")).toInt();
        QString local = item.value(QStringLiteral("localPath")).toString();
        const QString cloud = item.value(QStringLiteral("cloudPath")).toString();
        if (!isConfined(type, local, cloud, root, owner->folder)) {
            // Whatever wrote this log, it was not this store's sync: none
            // of it runs.
            ZLOG_WARN() << "log refused, it names a path outside the store:" << logName << type << local << cloud;
            qDeleteAll(loaded);
            file.close();
            QFile::remove(path);
            return false;
        }
        if (!local.isEmpty() && !QDir::isAbsolutePath(local))
            local = root + QLatin1Char('/') + local;
        for (ZCloudStorage* storage : qAsConst(owner->storages)) {
            ZCloudTask* task = new ZCloudTask;
            task->type = type;
            task->fileSize = item.value(QStringLiteral("fileSize")).toInt();
            task->localPath = local;
            task->cloudPath = cloud;
            task->storage = storage;
            loaded.append(task);
        }
    }
    tasks << loaded;
    return true;
}
