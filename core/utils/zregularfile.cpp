#include "zregularfile.h"

#include "zlog.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        ZLOG_WARN() << "not a regular file, not read:" << path;
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ZLOG_WARN() << "file not opened:" << path << file.errorString();
        return false;
    }
    return true;
}
