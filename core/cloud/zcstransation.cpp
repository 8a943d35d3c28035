#include "zcstransation.h"

#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zjsonparser.h"
#include "zlog.h"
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
            ZCloudStorage* own = task->storage;
            task->storage = storage;
            const bool ok = task->execute() == 0;
            task->storage = own;
            ++ran;
            if (!ok) {
                failed = true;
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

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    bool ok = false;
    const QByteArray text = ZJsonParser::serialize(object, ok);
    if (!ok) {
        ZLOG_WARN() << "parse log error:" << title + QStringLiteral(".log");
        return;
    }
    file.write(text);
    file.flush();
    file.close();
}

void ZcsTransation::loadFromLog()
{
    const QString path = logFilePath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString logName = title + QStringLiteral(".log");
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(QString::fromUtf8(bytes), ok);
    if (!ok || parsed.type() != QVariant::Map) {
        ZLOG_WARN() << "parse log error:" << logName;
        return;
    }
    const QVariantMap object = parsed.toMap();
    if (object.contains(QStringLiteral("title")) && object.value(QStringLiteral("title")).toString() != title) {
        ZLOG_WARN() << "log error:" << logName;
        return;
    }
    if (!object.contains(QStringLiteral("status"))) {
        ZLOG_WARN() << "unkown status:" << logName;
        return;
    }
    const QString status = object.value(QStringLiteral("status")).toString();
    if (status != QLatin1String("new")) {
        ZLOG_WARN() << "status error:" << status;
        done = true;
        return;
    }
    done = false;
    if (!owner)
        return;
    const QString root = rootPath();
    const QVariantList list = object.value(QStringLiteral("tasklist")).toList();
    for (const QVariant& element : list) {
        if (element.type() != QVariant::Map)
            continue;
        const QVariantMap item = element.toMap();
        if (item.size() <= 2)
            continue;
        QString local = item.value(QStringLiteral("localPath")).toString();
        if (!QDir::isAbsolutePath(local))
            local = root + QLatin1Char('/') + local;
        for (ZCloudStorage* storage : qAsConst(owner->storages)) {
            ZCloudTask* task = new ZCloudTask;
            task->type = item.value(QStringLiteral("type")).toInt();
            task->fileSize = item.value(QStringLiteral("fileSize")).toInt();
            task->localPath = local;
            task->cloudPath = item.value(QStringLiteral("cloudPath")).toString();
            task->storage = storage;
            tasks.append(task);
        }
    }
}
