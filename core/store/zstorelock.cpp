#include "zstorelock.h"

#include "zdiskroom.h"

#include "zlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>
#include <QSysInfo>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Held {
    QSharedPointer<QLockFile> file;
    QString path;
    int users = 0;
    // Order of taking: locks still held at exit go newest first.
    quint64 order = 0;
    // The folder as the store named it, for a release after the folder went
    // (when its canonical path cannot be worked out any more).
    QString spelling;
};

// Trivially destructible: still usable by a store closed during static
// destruction.
QBasicMutex heldMutex;
bool exitCleanupRegistered = false;
quint64 takenCount = 0;

// The locks held by this process. Never destroyed: a QLockFile must not be
// unlocked (its file removed) while statics are torn down, when Qt's file
// engines are already gone; the locks still held when the application object
// goes are given up then instead (see releaseAllAtExit).
QHash<QString, Held>& heldLocks()
{
    static auto* locks = new QHash<QString, Held>;
    return *locks;
}

// Whether the lock file names this very process (on this host).
bool namesThisProcess(const QLockFile& file)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return file.getLockInfo(&pid, &host, &application) && pid == QCoreApplication::applicationPid()
        && host == QSysInfo::machineHostName();
}

// Gives up one lock. A lock file that is gone (its store folder was removed
// while the store was open), or that another process has made anew since,
// is not ours to remove: the handle is kept, as unlocking would remove the
// other's file or complain about the missing one; it holds nothing on disk
// any more.
void giveUp(const Held& held)
{
    if (QFileInfo::exists(held.path) && namesThisProcess(*held.file)) {
        held.file->unlock();
        return;
    }
    static auto* orphans = new QList<QSharedPointer<QLockFile>>;
    orphans->append(held.file);
}

// Gives up every lock still held: stores left open at exit, the store
// taken last first.
void releaseAllAtExit()
{
    QMutexLocker locker(&heldMutex);
    QList<QPair<quint64, QString>> order;
    for (auto it = heldLocks().cbegin(); it != heldLocks().cend(); ++it)
        order.append(qMakePair(it->order, it.key()));
    std::sort(order.begin(), order.end());
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        giveUp(heldLocks().value(it->second));
    heldLocks().clear();
    exitCleanupRegistered = false;
}

// The folder as the file system knows it: two spellings of one folder (a
// link, "..") share one lock.
QString keyOf(const QString& root)
{
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(root).absolutePath()) : canonical;
}

// The entry of a folder, by its canonical path or by the spelling it was
// taken under.
QHash<QString, Held>::iterator findHeld(const QString& root)
{
    QHash<QString, Held>& locks = heldLocks();
    auto it = locks.find(keyOf(root));
    if (it != locks.end())
        return it;
    const QString spelling = QDir::cleanPath(QDir(root).absolutePath());
    for (it = locks.begin(); it != locks.end(); ++it) {
        if (it->spelling == spelling)
            return it;
    }
    return locks.end();
}

// A lock file holds a process id, an application, a host and a boot id:
// one far larger names no process.
const qint64 kMaxLockFileBytes = 64 * 1024;

// Why the lock file at path cannot serve as one: reading a pipe would
// wait for a writer for ever, and a link may lead anywhere. Empty when it
// is missing or a regular file.
QString unusableLockFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("a symbolic link, not a regular file");
    if (info.exists() && !info.isFile())
        return QStringLiteral("not a regular file (a pipe, a device or a folder)");
    return QString();
}

bool namesAProcess(const QLockFile& file)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return file.getLockInfo(&pid, &host, &application);
}

// Whether another process keeps a record lock (fcntl) on the open file: a
// lock taken where whole-file locks do not reach (a network file system)
// shows only as one. Only looked at, never taken.
bool hasRecordLock(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    return ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// Whether nobody keeps the regular file at path locked. A live lock keeps
// its file locked (both ways) from the moment it made it, before writing a
// byte, so an unlocked file that names no process is one its maker left
// behind. Opened without waiting and without following a link.
bool isUnlocked(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    const bool unheld = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && !hasRecordLock(fd)
                        && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unheld;
}

// A live lock's maker locks its file right after making it, before writing
// a byte; a file naming no process that was made this recently may still be
// one whose maker has not locked it yet.
constexpr qint64 kLockMakingMs = 2000;

bool madeJustNow(const QString& path)
{
    const QDateTime made = QFileInfo(path).lastModified();
    return !made.isValid() || qAbs(made.msecsTo(QDateTime::currentDateTime())) < kLockMakingMs;
}

// Why the lock file at path cannot serve, and what to do about it.
QString removeToOpen(const QString& path, const QString& why)
{
    return QStringLiteral("its lock file %1 is %2; remove that file to open the store").arg(path, why);
}

// Whether the lock file names a process of this host that is gone: its
// lock is left over, and only a file that cannot be written keeps it.
bool namesGoneProcess(const QLockFile& file)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return file.getLockInfo(&pid, &host, &application) && pid > 0 && host == QSysInfo::machineHostName()
           && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Why the lock file at path could not be made, written or taken over in the
// folder root: nobody holds the store. Mostly a disk with no room left.
QString notWritten(const QString& path, const QString& root, QLockFile::LockError error)
{
    // No room: the store could not be written anyway.
    if (ZDiskRoom::isFull(root))
        return QStringLiteral("the disk it is on is full, so its lock file %1 could not be written. Make room on "
                              "the disk, then open the store again")
            .arg(path);
    if (error == QLockFile::PermissionError)
        return QStringLiteral("its lock file %1 could not be made: the store's folder cannot be written").arg(path);
    return QStringLiteral("its lock file %1 could not be written").arg(path);
}

} // namespace

QString ZStoreLock::lockFilePath(const QString& root)
{
    return keyOf(root) + QStringLiteral("/store.lock");
}

bool ZStoreLock::acquire(const QString& root, QString* holder, QString* problem)
{
    QMutexLocker locker(&heldMutex);
    auto it = findHeld(root);
    if (it != heldLocks().end()) {
        ++it->users;
        return true;
    }
    const QString key = keyOf(root);
    const QString path = key + QStringLiteral("/store.lock");
    const QString unusable = unusableLockFile(path);
    if (!unusable.isEmpty()) {
        ZLOG_WARN() << "store lock file unusable:" << path << unusable;
        if (problem)
            *problem = removeToOpen(path, unusable);
        return false;
    }
    // The lock would read all of a larger file looking for its lines (minutes
    // for gigabytes): nobody keeping it locked, it was left over (as below)
    // and goes before it is read; kept locked, it cannot serve.
    if (QFileInfo(path).size() > kMaxLockFileBytes) {
        if (!isUnlocked(path) || !QFile::remove(path)) {
            const QString why = QStringLiteral("larger than a lock file can be");
            ZLOG_WARN() << "store lock file unusable:" << path << why;
            if (problem)
                *problem = removeToOpen(path, why);
            return false;
        }
        ZLOG_INFO() << "left-over store lock naming no process taken over:" << path;
    }
    QSharedPointer<QLockFile> file(new QLockFile(path));
    // A writer may keep a store open for days: only a gone process frees it.
    file->setStaleLockTime(0);
    // A lock file that another process keeps locked is its live lock,
    // whatever it says (nothing yet, just made; a process id the lock's own
    // staleness test takes for gone): it is never taken over.
    const bool keptLocked = QFileInfo::exists(path) && !isUnlocked(path);
    // One that names no process yet and was made only just now may be
    // another program's that it is about to lock: not taken over now.
    const bool beingMade = !keptLocked && QFileInfo::exists(path) && !namesAProcess(*file) && madeJustNow(path);
    bool locked = !keptLocked && !beingMade && file->tryLock(0);
    // A lock file naming this process for a folder it holds no lock of was
    // copied with its folder while that store was open here: nobody holds
    // it. Removing it fails while a lock file object of this process still
    // has the file locked; only a copied file goes.
    if (!locked && file->error() == QLockFile::LockFailedError && namesThisProcess(*file)
        && file->removeStaleLockFile())
        locked = file->tryLock(0);
    // A lock file that names no process (empty, cut short, garbage) and
    // that nobody keeps locked was left by a process that is gone.
    if (!locked && !beingMade && file->error() == QLockFile::LockFailedError && !namesAProcess(*file)
        && isUnlocked(path)) {
        ZLOG_INFO() << "left-over store lock naming no process taken over:" << path;
        if (file->removeStaleLockFile())
            locked = file->tryLock(0);
    }
    // The file could not be made or written (a full disk, a folder that
    // cannot be written), or one left by a process that is gone could not
    // be replaced for the same reason: no other program holds the store.
    if (!locked && !keptLocked && !beingMade
        && (file->error() != QLockFile::LockFailedError || namesGoneProcess(*file))) {
        ZLOG_WARN() << "store lock file could not be written:" << path << file->error();
        if (problem)
            *problem = notWritten(path, key, file->error());
        return false;
    }
    if (!locked) {
        if (holder) {
            qint64 pid = 0;
            QString host;
            QString application;
            if ((keptLocked || file->error() == QLockFile::LockFailedError)
                && file->getLockInfo(&pid, &host, &application))
                *holder = QStringLiteral("%1 (process %2 on %3)").arg(application).arg(pid).arg(host);
            else if (keptLocked)
                *holder = QStringLiteral("another program, which keeps the lock file locked");
            else if (beingMade)
                *holder = QStringLiteral("another program, which is just taking the lock");
            else
                *holder = QStringLiteral("another program, whose lock file cannot be read");
        }
        return false;
    }
    if (!exitCleanupRegistered) {
        qAddPostRoutine(releaseAllAtExit);
        exitCleanupRegistered = true;
    }
    Held held;
    held.file = file;
    held.path = path;
    held.users = 1;
    held.order = ++takenCount;
    held.spelling = QDir::cleanPath(QDir(root).absolutePath());
    heldLocks().insert(key, held);
    return true;
}

void ZStoreLock::release(const QString& root)
{
    QMutexLocker locker(&heldMutex);
    auto it = findHeld(root);
    if (it == heldLocks().end())
        return;
    if (--it->users <= 0) {
        giveUp(*it);
        heldLocks().erase(it);
    }
}

bool ZStoreLock::isHeld(const QString& root)
{
    QMutexLocker locker(&heldMutex);
    return findHeld(root) != heldLocks().end();
}

QStringList ZStoreLock::heldFolders()
{
    QMutexLocker locker(&heldMutex);
    return heldLocks().keys();
}

bool ZStoreLock::isInUse(const QString& root)
{
    if (isHeld(root))
        return true;
    const QString path = lockFilePath(root);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    return !info.isFile() || info.isSymLink() || !isUnlocked(path);
}
