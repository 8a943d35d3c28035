#include "znotestorecstorage.h"

#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zjsonparser.h"
#include "zlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

void ZNoteStoreCStorage::startThread(ZCloudThread* thread)
{
    threads.append(thread);
    connect(thread, &ZCloudThread::finished, this, &ZNoteStoreCStorage::onThreadFinished);
    QTimer::singleShot(1, thread, &ZCloudThread::run);
}

void ZNoteStoreCStorage::startTransation(ZcsTransation* transation)
{
    transation->dumpToLog();
    transations.append(transation);
    connect(transation, &ZcsTransation::finished, this, &ZNoteStoreCStorage::onTransationFinished);
    QTimer::singleShot(1, transation, &ZcsTransation::run);
}

void ZNoteStoreCStorage::startAttachTransation(ZCloudTask* task)
{
    ZcsTransation* transation = new ZcsTransation(this);
    transation->title = QStringLiteral("attachments");
    transation->tasks.append(task);
    startTransation(transation);
}

int ZNoteStoreCStorage::addAttachFile(const QString& fileName)
{
    ZCloudTask* task = new ZCloudTask;
    task->type = ZCloudTask::Upload;
    task->localPath = fileName;
    task->cloudPath = folder + QStringLiteral("/attachments");
    startAttachTransation(task);
    return 0;
}

int ZNoteStoreCStorage::removeAttachFile(const QString& fileName)
{
    QString path = fileName;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    ZCloudTask* task = new ZCloudTask;
    task->type = ZCloudTask::Delete;
    task->localPath = fileName;
    task->cloudPath = folder + QStringLiteral("/attachments/") + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    startAttachTransation(task);
    return 0;
}

// Pending logs: status "new" in cache/. Returns their titles.
static QStringList pendingTitles(const QString& cacheDir, QSet<QString>* files, const QString& root)
{
    QStringList titles;
    const QFileInfoList logs = QDir(cacheDir).entryInfoList(QStringList() << QStringLiteral("*.log"),
                                                            QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : logs) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const QVariantMap object = ZJsonParser::parse(QString::fromUtf8(file.readAll()), ok).toMap();
        if (!ok || object.value(QStringLiteral("status")).toString() != QLatin1String("new"))
            continue;
        titles << info.completeBaseName();
        if (!files)
            continue;
        files->insert(info.absoluteFilePath());
        for (const QVariant& item : object.value(QStringLiteral("tasklist")).toList()) {
            QString local = item.toMap().value(QStringLiteral("localPath")).toString();
            if (!QDir::isAbsolutePath(local))
                local = root + QLatin1Char('/') + local;
            files->insert(QFileInfo(local).absoluteFilePath());
        }
    }
    return titles;
}

QSet<QString> ZNoteStoreCStorage::pendingLogFiles() const
{
    QSet<QString> files;
    const QString root = getStoreRootPath();
    pendingTitles(root + QStringLiteral("/cache"), &files, root);
    return files;
}

int ZNoteStoreCStorage::runPendingLogs()
{
    const QString root = getStoreRootPath();
    if (root.isEmpty())
        return 0;
    QSet<QString> running;
    for (ZcsTransation* transation : qAsConst(transations))
        running.insert(transation->title);
    int started = 0;
    for (const QString& title : pendingTitles(root + QStringLiteral("/cache"), nullptr, root)) {
        if (running.contains(title))
            continue;
        ZcsTransation* transation = new ZcsTransation(this);
        transation->title = title;
        transation->loadFromLog();
        if (transation->tasks.isEmpty()) {
            delete transation;
            continue;
        }
        // The log already names the tasks; it is not written again.
        transations.append(transation);
        connect(transation, &ZcsTransation::finished, this, &ZNoteStoreCStorage::onTransationFinished);
        QTimer::singleShot(1, transation, &ZcsTransation::run);
        ++started;
    }
    return started;
}

void ZNoteStoreCStorage::onThreadFinished()
{
    ZCloudThread* thread = qobject_cast<ZCloudThread*>(sender());
    bool mayClean = true;
    if (thread) {
        threads.removeOne(thread);
        disconnect(thread, nullptr, this, nullptr);
        if (thread->failed && !thread->cancelled)
            m_failed = true;
        // Its caller still works on what it downloaded into cache/.
        mayClean = thread->method.isEmpty();
        thread->deleteLater();
    }
    finishIfIdle(mayClean);
}

void ZNoteStoreCStorage::onTransationFinished()
{
    ZcsTransation* transation = qobject_cast<ZcsTransation*>(sender());
    if (transation) {
        transations.removeOne(transation);
        disconnect(transation, nullptr, this, nullptr);
        const QString log = transation->logFilePath();
        if (!transation->done && !transation->cancelled) {
            // Left in cache/ as "new" with its files, for the next sync.
            m_failed = true;
        } else if (!log.isEmpty() && QFile::exists(log)) {
            const QString logs = getStoreRootPath() + QStringLiteral("/logs");
            QDir().mkpath(logs);
            const QString target = logs + QLatin1Char('/') + transation->title + QStringLiteral(".log");
            QFile::remove(target);
            QFile::rename(log, target);
        }
        transation->deleteLater();
    }
    m_cleanPending = true;
    finishIfIdle(true);
}

void ZNoteStoreCStorage::finishIfIdle(bool mayClean)
{
    // A synchronisation still works on what its runners left in cache/.
    if (!threads.isEmpty() || !transations.isEmpty() || m_syncing)
        return;
    ZcsManager::getInstance()->showCloudStatus(m_failed ? tr("Sync failed") : tr("Synced"), 2);
    m_failed = false;
    const QString root = getStoreRootPath();
    if (root.isEmpty())
        return;
    QDir().mkpath(root + QStringLiteral("/cache"));
    if (m_cleanPending && mayClean) {
        cleanCache();
        m_cleanPending = false;
    }
    QDir().mkpath(root + QStringLiteral("/revisions"));
}

void ZNoteStoreCStorage::cleanCache()
{
    const QString cache = getStoreRootPath() + QStringLiteral("/cache");
    const QSet<QString> keep = pendingLogFiles();
    const QFileInfoList files = QDir(cache).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : files) {
        if (!keep.contains(info.absoluteFilePath()))
            QFile::remove(info.absoluteFilePath());
    }
}

QString ZNoteStoreCStorage::dirtyNotesFile() const
{
    const QString root = getStoreRootPath();
    return root.isEmpty() ? QString() : root + QStringLiteral("/logs/dirtynotes.txt");
}

void ZNoteStoreCStorage::addDirtyNote(const QString& uid)
{
    // Before the file is read, a uid already in it may be added again; the
    // reading drops the repetition.
    if (m_dirtySet.contains(uid))
        return;
    m_dirtySet.insert(uid);
    m_dirtyNotes.append(uid);
    const QString path = dirtyNotesFile();
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(uid.toUtf8() + '\n');
    else
        ZLOG_WARN() << "cannot write:" << path;
}

QStringList ZNoteStoreCStorage::dirtyNoteList()
{
    loadDirtyNotes();
    return m_dirtyNotes;
}

void ZNoteStoreCStorage::clearDirtyNotes()
{
    m_dirtyNotes.clear();
    m_dirtySet.clear();
    m_dirtyLoaded = true;
    const QString path = dirtyNotesFile();
    if (!path.isEmpty())
        QFile::remove(path);
}

void ZNoteStoreCStorage::loadDirtyNotes()
{
    if (m_dirtyLoaded)
        return;
    const QString path = dirtyNotesFile();
    if (path.isEmpty())
        return;
    m_dirtyLoaded = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The file holds every uid added so far, those of this run included, in
    // order of first addition.
    QStringList loaded;
    QSet<QString> seen;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString uid = QString::fromUtf8(line).trimmed();
        if (!uid.isEmpty() && !seen.contains(uid)) {
            seen.insert(uid);
            loaded.append(uid);
        }
    }
    for (const QString& uid : qAsConst(m_dirtyNotes)) {
        if (!seen.contains(uid)) {
            seen.insert(uid);
            loaded.append(uid);
        }
    }
    m_dirtyNotes = loaded;
    m_dirtySet = seen;
}
