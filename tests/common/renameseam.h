#ifndef RENAMESEAM_H
#define RENAMESEAM_H

// A name taken while a file is renamed to it: while armed, the first rename
// to a name that holds a chosen text finds a folder made at that name just
// before (as another program could make one), and fails; the folder stays.
//
// The test program defines the C library's rename calls itself (rename,
// renameat2, which Qt uses, and link, Qt's fallback), so that the libraries
// it loads reach them: include this header in exactly one source of a test
// program linked with ENABLE_EXPORTS and the dl library.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace RenameSeam {

struct State
{
    char part[PATH_MAX] = {};
    bool armed = false;
    // The name a folder was made at.
    char taken[PATH_MAX] = {};
};

inline State& state()
{
    static State s;
    return s;
}

inline void arm(const QString& part)
{
    State& s = state();
    std::snprintf(s.part, sizeof s.part, "%s", QFile::encodeName(part).constData());
    s.taken[0] = '\0';
    s.armed = true;
}

inline void disarm()
{
    state().armed = false;
}

inline QString taken()
{
    return QFile::decodeName(state().taken);
}

// Whether the rename to target fails: the folder is made there first.
inline bool takes(const char* target)
{
    State& s = state();
    if (!s.armed || !target || !std::strstr(target, s.part))
        return false;
    s.armed = false;
    std::snprintf(s.taken, sizeof s.taken, "%s", target);
    ::mkdir(target, 0700);
    errno = EEXIST;
    return true;
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace RenameSeam

extern "C" int rename(const char* from, const char* to) noexcept
{
    static auto next = RenameSeam::real<int (*)(const char*, const char*)>("rename");
    return RenameSeam::takes(to) ? -1 : next(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static auto next = RenameSeam::real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return RenameSeam::takes(to) ? -1 : next(fromDir, from, toDir, to, flags);
}

extern "C" int link(const char* from, const char* to) noexcept
{
    static auto next = RenameSeam::real<int (*)(const char*, const char*)>("link");
    return RenameSeam::takes(to) ? -1 : next(from, to);
}

#endif
