#ifndef DISKFULLSEAM_H
#define DISKFULLSEAM_H

// A disk that fills up part way: while armed, from a chosen write to a file
// below one folder on, every write below that folder fails with ENOSPC, as
// on a disk with no room left, and the disk says it has no room. Writes
// elsewhere go through. With renames, a rename (or link) to a name below the
// folder is a write too, to the name ">" followed by the target's path
// below the folder, and fails as well once the disk is full, as where the
// folder would have to grow for the new name.
//
// In kill mode (armKill) the process ends instead, before a chosen change
// below the folder: a run of writes to one file, a rename or link to a name,
// or a removal (unlink, unlinkat).
//
// The test program defines the C library's write calls itself (write,
// pwrite64, which SQLite uses, and writev), its rename calls (rename,
// renameat, renameat2, link and linkat, which Qt uses) and its question for
// the room left (statvfs64, which Qt uses), so that the libraries it loads
// (Qt, SQLite, the program's own) reach them: include this header in
// exactly one source of a test program linked with ENABLE_EXPORTS and the
// dl library.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <libgen.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace DiskFullSeam {

struct State
{
    char folder[PATH_MAX] = {};
    size_t folderLength = 0;
    // The file (relative to the folder; ending in '*': a start of its name)
    // whose write fills the disk, which of its writes, and how many writes
    // after it the disk is full.
    char file[PATH_MAX] = {};
    long occurrence = 0;
    long after = 0;
    long lasting = 0;
    long matched = 0;
    long countdown = -1;
    bool renames = false;
    long written = 0;
    // Every write below the folder since arming, with renames, in order
    // (only while tracing).
    bool tracing = false;
    QByteArray trace;
    std::atomic<bool> armed {false};
    std::atomic<bool> full {false};
    std::atomic<long> failed {0};
    // The file of the first write refused, relative to the folder.
    char firstRefused[PATH_MAX] = {};
    // Kill mode: the process ends (as by a kill) before the change below the
    // folder that is the killAt-th (from 0). A change: writes in a row to
    // one file, a rename to a name, a removal.
    long killAt = -1;
    long changes = 0;
    int killCode = 0;
    char lastChanged[PATH_MAX] = {};
};

inline State& state()
{
    static State s;
    return s;
}

// The disk below folder fills up at the write that is the occurrence-th
// (from 0) to file, or after writes later; with lasting, it has room again
// once it has refused that many writes. With renames, renames below the
// folder count and fail as writes do.
inline void armAt(const QString& folder, const QString& file, long occurrence, long after = 0, long lasting = 0,
                  bool renames = false)
{
    State& s = state();
    s.armed = false;
    const QByteArray path = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    std::snprintf(s.folder, sizeof s.folder, "%s", path.constData());
    s.folderLength = std::strlen(s.folder);
    std::snprintf(s.file, sizeof s.file, "%s", QFile::encodeName(file).constData());
    s.occurrence = occurrence;
    s.after = after;
    s.lasting = lasting;
    s.matched = 0;
    s.countdown = -1;
    s.full = false;
    s.failed = 0;
    s.firstRefused[0] = '\0';
    s.renames = renames;
    s.written = 0;
    s.trace.clear();
    s.killAt = -1;
    s.armed = true;
}

// The names written below the folder (renames included) from the next
// arming on, one a line, each with its number from 0: what a test counts
// its points from.
inline void traceWrites(bool on)
{
    state().tracing = on;
}

inline QByteArray traced()
{
    return state().trace;
}

// A kill instead of a full disk: the process ends with code before the
// change (a write, rename or removal below folder) that is the change-th
// (from 0) since arming. Not armed with a negative change.
inline void armKill(const QString& folder, long change, int code)
{
    State& s = state();
    s.armed = false;
    const QByteArray path = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    std::snprintf(s.folder, sizeof s.folder, "%s", path.constData());
    s.folderLength = std::strlen(s.folder);
    s.killAt = change;
    s.killCode = code;
    s.changes = 0;
    s.lastChanged[0] = '\0';
    s.renames = true;
    s.armed = change >= 0;
}

// Changes below the folder since armKill, while armed.
inline long changes()
{
    return state().changes;
}

// Room again: every write goes through.
inline void disarm()
{
    state().armed = false;
    state().full = false;
}

// The writes refused since arming.
inline long refused()
{
    return state().failed;
}

inline QString firstRefused()
{
    return QFile::decodeName(state().firstRefused);
}

inline bool names(const char* relative)
{
    const State& s = state();
    const size_t length = std::strlen(s.file);
    if (length > 0 && s.file[length - 1] == '*')
        return std::strncmp(relative, s.file, length - 1) == 0;
    return std::strcmp(relative, s.file) == 0;
}

// Whether the write to relative (a path below the folder) fails: the disk
// is full by then.
inline bool refuseNamed(const char* relative)
{
    State& s = state();
    if (s.killAt >= 0) {
        if (std::strcmp(relative, s.lastChanged) == 0 && relative[0] != '>' && relative[0] != '-')
            return false;
        std::snprintf(s.lastChanged, sizeof s.lastChanged, "%s", relative);
        if (s.tracing) {
            s.trace += QByteArray::number(qlonglong(s.changes)) + ' ';
            s.trace += relative;
            s.trace += '\n';
        }
        if (s.changes++ == s.killAt)
            ::_exit(s.killCode);
        return false;
    }
    if (s.tracing) {
        s.trace += QByteArray::number(qlonglong(s.written)) + ' ';
        s.trace += relative;
        s.trace += '\n';
    }
    ++s.written;
    if (!s.full) {
        if (s.countdown < 0 && names(relative) && s.matched++ == s.occurrence)
            s.countdown = s.after;
        if (s.countdown < 0 || s.countdown-- > 0)
            return false;
        s.full = true;
    }
    if (s.lasting > 0 && s.failed >= s.lasting)
        return false;
    if (s.failed++ == 0)
        std::snprintf(s.firstRefused, sizeof s.firstRefused, "%s", relative);
    return true;
}

// Whether this write fails: it goes to a file below the folder, and the
// disk is full by then.
inline bool refuse(int fd, size_t bytes)
{
    State& s = state();
    if (!s.armed || bytes == 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    if (std::strncmp(target, s.folder, s.folderLength) != 0)
        return false;
    return refuseNamed(target + s.folderLength);
}

// The path below the folder of the name path makes (relative to dir, as
// the *at calls take it), after mark, in relative; false when it is not
// below the folder.
inline bool nameBelow(int dir, const char* path, char mark, char (&relative)[PATH_MAX])
{
    const State& s = state();
    char full[PATH_MAX];
    if (path[0] == '/') {
        std::snprintf(full, sizeof full, "%s", path);
    } else {
        char base[PATH_MAX];
        if (dir == AT_FDCWD) {
            if (!::getcwd(base, sizeof base))
                return false;
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
            const ssize_t length = ::readlink(link, base, sizeof base - 1);
            if (length <= 0)
                return false;
            base[length] = '\0';
        }
        if (std::snprintf(full, sizeof full, "%s/%s", base, path) >= int(sizeof full))
            return false;
    }
    // The folder holding the name, as the system names it.
    char folderPart[PATH_MAX];
    char namePart[PATH_MAX];
    std::snprintf(folderPart, sizeof folderPart, "%s", full);
    std::snprintf(namePart, sizeof namePart, "%s", full);
    char resolved[PATH_MAX];
    if (!::realpath(::dirname(folderPart), resolved))
        return false;
    char target[PATH_MAX];
    if (std::snprintf(target, sizeof target, "%s/%s", resolved, ::basename(namePart)) >= int(sizeof target))
        return false;
    if (std::strncmp(target, s.folder, s.folderLength) != 0)
        return false;
    return std::snprintf(relative, sizeof relative, "%c%s", mark, target + s.folderLength) < int(sizeof relative);
}

// Whether a rename (or link) to path fails: it makes a name below the
// folder, renames count as writes, and the disk is full by then.
inline bool refuseRename(int dir, const char* path)
{
    const State& s = state();
    if (!s.armed || !s.renames || !path || !*path)
        return false;
    char relative[PATH_MAX];
    return nameBelow(dir, path, '>', relative) && refuseNamed(relative);
}

// A removal of path counts as a change of the kill mode (as "-" and its
// path below the folder); it never fails.
inline void killsAtRemoval(int dir, const char* path)
{
    const State& s = state();
    if (!s.armed || s.killAt < 0 || !path || !*path)
        return;
    char relative[PATH_MAX];
    if (nameBelow(dir, path, '-', relative))
        refuseNamed(relative);
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace DiskFullSeam

extern "C" ssize_t write(int fd, const void* buffer, size_t bytes)
{
    static auto next = DiskFullSeam::real<ssize_t (*)(int, const void*, size_t)>("write");
    if (DiskFullSeam::refuse(fd, bytes)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, buffer, bytes);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t bytes, off64_t offset)
{
    static auto next = DiskFullSeam::real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (DiskFullSeam::refuse(fd, bytes)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, buffer, bytes, offset);
}

extern "C" ssize_t writev(int fd, const struct iovec* vector, int count)
{
    static auto next = DiskFullSeam::real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    size_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += vector[i].iov_len;
    if (DiskFullSeam::refuse(fd, bytes)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, vector, count);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(const char*, const char*)>("rename");
    if (DiskFullSeam::refuseRename(AT_FDCWD, to)) {
        errno = ENOSPC;
        return -1;
    }
    return next(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(int, const char*, int, const char*)>("renameat");
    if (DiskFullSeam::refuseRename(toDir, to)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (DiskFullSeam::refuseRename(toDir, to)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fromDir, from, toDir, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(const char*, const char*)>("link");
    if (DiskFullSeam::refuseRename(AT_FDCWD, to)) {
        errno = ENOSPC;
        return -1;
    }
    return next(from, to);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (DiskFullSeam::refuseRename(toDir, to)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fromDir, from, toDir, to, flags);
}

// A disk that has filled up has no room left.
extern "C" int statvfs64(const char* path, struct statvfs64* buffer) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(const char*, struct statvfs64*)>("statvfs64");
    const int result = next(path, buffer);
    const DiskFullSeam::State& s = DiskFullSeam::state();
    if (result == 0 && s.armed && s.full && (s.lasting == 0 || s.failed < s.lasting)) {
        buffer->f_bavail = 0;
        buffer->f_bfree = 0;
    }
    return result;
}

extern "C" int unlink(const char* path) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(const char*)>("unlink");
    DiskFullSeam::killsAtRemoval(AT_FDCWD, path);
    return next(path);
}

extern "C" int unlinkat(int dir, const char* path, int flags) noexcept
{
    static auto next = DiskFullSeam::real<int (*)(int, const char*, int)>("unlinkat");
    DiskFullSeam::killsAtRemoval(dir, path);
    return next(dir, path, flags);
}

#endif
