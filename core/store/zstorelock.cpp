#include "zstorelock.h"

#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>

namespace {

struct Held {
    QSharedPointer<QLockFile> file;
    int users = 0;
};

QMutex& heldMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Held>& heldLocks()
{
    static QHash<QString, Held> locks;
    return locks;
}

QString keyOf(const QString& root)
{
    return QDir::cleanPath(QDir(root).absolutePath());
}

} // namespace

QString ZStoreLock::lockFilePath(const QString& root)
{
    return keyOf(root) + QStringLiteral("/store.lock");
}

bool ZStoreLock::acquire(const QString& root, QString* holder)
{
    QMutexLocker locker(&heldMutex());
    const QString key = keyOf(root);
    auto it = heldLocks().find(key);
    if (it != heldLocks().end()) {
        ++it->users;
        return true;
    }
    QSharedPointer<QLockFile> file(new QLockFile(lockFilePath(root)));
    // A writer may keep a store open for days: only a gone process frees it.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
        if (holder) {
            qint64 pid = 0;
            QString host;
            QString application;
            if (file->error() == QLockFile::LockFailedError && file->getLockInfo(&pid, &host, &application))
                *holder = QStringLiteral("%1 (process %2 on %3)").arg(application).arg(pid).arg(host);
            else
                *holder = QStringLiteral("the lock file cannot be written");
        }
        return false;
    }
    Held held;
    held.file = file;
    held.users = 1;
    heldLocks().insert(key, held);
    return true;
}

void ZStoreLock::release(const QString& root)
{
    QMutexLocker locker(&heldMutex());
    const QString key = keyOf(root);
    auto it = heldLocks().find(key);
    if (it == heldLocks().end())
        return;
    if (--it->users <= 0) {
        it->file->unlock();
        heldLocks().erase(it);
    }
}

bool ZStoreLock::isHeld(const QString& root)
{
    QMutexLocker locker(&heldMutex());
    return heldLocks().contains(keyOf(root));
}
