#include "zregularfile.h"

#include "zfilewriter.h"
#include "zlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hands the opened handle to file when it is one of a regular file (a swap
// after the look at the name cannot slip a pipe in); closes it otherwise.
bool takeRegular(int fd, QFile& file, QIODevice::OpenMode mode, const QString& path)
{
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        ZLOG_WARN() << "not a regular file, not opened:" << path;
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ZLOG_WARN() << "file not opened:" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool ZRegularFile::open(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        // A path running on through a file is no file of the file system:
        // an archive entry, served from memory by the archive file engine.
        if (errno == ENOTDIR) {
            file.setFileName(path);
            return file.open(QIODevice::ReadOnly);
        }
        return false;
    }
    // Looked at before it is opened: a pipe opened even without waiting
    // would have a reader for a moment, which its writer may take up.
    if (!S_ISREG(status.st_mode)) {
        ZLOG_WARN() << "not a regular file, not read:" << path;
        return false;
    }
    // Without O_NONBLOCK, opening a pipe put in its place since would wait
    // for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    return takeRegular(fd, file, QIODevice::ReadOnly, path);
}

bool ZRegularFile::mayWriteOwn(const QString& path)
{
    struct stat status;
    // lstat: a link is looked at itself, never followed.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    if (!S_ISREG(status.st_mode)) {
        ZLOG_WARN() << (S_ISLNK(status.st_mode) ? "a link, not written through:" : "not a regular file, not written:")
                    << path;
        return false;
    }
    return true;
}

bool ZRegularFile::openToAppend(QFile& file, const QString& path)
{
    // Looked at first, as a read is: a pipe never gets a writer.
    if (!mayWriteOwn(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        ZLOG_WARN() << "file not opened for writing:" << path << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return takeRegular(fd, file, QIODevice::WriteOnly | QIODevice::Append, path);
}

bool ZRegularFile::isTaken(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool ZRegularFile::makeWayForOwn(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT;
    if (S_ISREG(status.st_mode))
        return true;
    if (!S_ISLNK(status.st_mode)) {
        ZLOG_WARN() << "not a regular file, not written:" << path;
        return false;
    }
    if (::unlink(name.constData()) != 0) {
        ZLOG_WARN() << "a link in the store's place cannot be removed:" << path
                    << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ZLOG_WARN() << "a link in the store's place removed, what it leads to stays:" << path;
    return true;
}

bool ZRegularFile::moveToFreeName(const QString& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    struct stat status;
    if (::lstat(target.constData(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(QFile::encodeName(from).constData(), target.constData()) == 0;
}

bool ZRegularFile::moveOwn(const QString& from, const QString& to)
{
    const QByteArray target = QFile::encodeName(to);
    struct stat status;
    bool link = false;
    if (::lstat(target.constData(), &status) == 0) {
        link = S_ISLNK(status.st_mode);
        if (!link) {
            ZLOG_WARN() << "file not moved, its name is taken:" << from << to;
            return false;
        }
    } else if (errno != ENOENT) {
        ZLOG_WARN() << "file not moved:" << from << to << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // rename() replaces a link itself, never what it leads to.
    if (::rename(QFile::encodeName(from).constData(), target.constData()) == 0) {
        if (link)
            ZLOG_WARN() << "a link in the store's place replaced, what it leads to stays:" << to;
        return true;
    }
    if (errno != EXDEV) {
        ZLOG_WARN() << "file not moved:" << from << to << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Another file system: a copy, which never goes through a link, then
    // the original goes.
    if (!makeWayForOwn(to) || !ZFileWriter::copyFile(from, to))
        return false;
    if (!QFile::remove(from))
        ZLOG_WARN() << "moved file not removed where it was:" << from;
    return true;
}

bool ZRegularFile::removeOwnFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        if (info.isSymLink())
            ZLOG_WARN() << "a link in the store's place removed, what it leads to stays:" << path;
        return QFile::remove(path);
    }
    // Entries that are links are removed themselves, not followed.
    return !info.exists() || QDir(path).removeRecursively();
}

bool ZRegularFile::makeWayForOwnFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!QFile::remove(path))
            return false;
        ZLOG_WARN() << "a link in the store's place removed, what it leads to stays:" << path;
    }
    return QDir().mkpath(path) && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
}
