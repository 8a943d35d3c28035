#include "zstorelock.h"

#include <QCoreApplication>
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

// Trivially destructible: still usable by a store closed during static
// destruction.
QBasicMutex heldMutex;
bool exitCleanupRegistered = false;

// The locks held by this process. Never destroyed: a QLockFile must not be
// unlocked (its file removed) while statics are torn down, when Qt's file
// engines are already gone; the locks still held when the application object
// goes are given up then instead (see releaseAllAtExit).
QHash<QString, Held>& heldLocks()
{
    static auto* locks = new QHash<QString, Held>;
    return *locks;
}

// Gives up every lock still held: stores left open at exit.
void releaseAllAtExit()
{
    QMutexLocker locker(&heldMutex);
    for (Held& held : heldLocks())
        held.file->unlock();
    heldLocks().clear();
    exitCleanupRegistered = false;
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
    QMutexLocker locker(&heldMutex);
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
    if (!exitCleanupRegistered) {
        qAddPostRoutine(releaseAllAtExit);
        exitCleanupRegistered = true;
    }
    Held held;
    held.file = file;
    held.users = 1;
    heldLocks().insert(key, held);
    return true;
}

void ZStoreLock::release(const QString& root)
{
    QMutexLocker locker(&heldMutex);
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
    QMutexLocker locker(&heldMutex);
    return heldLocks().contains(keyOf(root));
}
