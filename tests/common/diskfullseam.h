#ifndef DISKFULLSEAM_H
#define DISKFULLSEAM_H

// A disk that fills up part way: while armed, from a chosen write to a file
// below one folder on, every write below that folder fails with ENOSPC, as
// on a disk with no room left, and the disk says it has no room. Writes
// elsewhere go through.
//
// The test program defines the C library's write calls itself (write,
// pwrite64, which SQLite uses, and writev) and its question for the room
// left (statvfs64, which Qt uses), so that the libraries it loads (Qt,
// SQLite, the program's own) reach them: include this header in exactly one
// source of a test program linked with ENABLE_EXPORTS and the dl library.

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
    std::atomic<bool> armed {false};
    std::atomic<bool> full {false};
    std::atomic<long> failed {0};
    // The file of the first write refused, relative to the folder.
    char firstRefused[PATH_MAX] = {};
};

inline State& state()
{
    static State s;
    return s;
}

// The disk below folder fills up at the write that is the occurrence-th
// (from 0) to file, or after writes later; with lasting, it has room again
// once it has refused that many writes.
inline void armAt(const QString& folder, const QString& file, long occurrence, long after = 0, long lasting = 0)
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
    s.armed = true;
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
    const char* relative = target + s.folderLength;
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

#endif
