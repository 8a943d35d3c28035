/*
 * Replaces whole files through a QSaveFile: open, any number of writes, then commit, which syncs,
 * renames and syncs the folder. The first failure sets m_failed and gives the temporary file up,
 * and from then on write, setPermissions and commit answer false until open is called again. The
 * static helpers run that sequence for a byte array or a copy. writeNewFile instead creates the
 * target directly and removes it again when the write fails.
 */
#include "zfilewriter.h"

#include "zlog.h"
#include "zregularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Shared by every writer in the process; while it is empty, commits skip the check.
ZFileWriter::CommitFault g_commitFault;

// Takes the current errno, so it belongs right after the call that failed.
QString writerErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Syncs the folder so that a rename in it survives a crash.
void syncWrittenFolder(const QString& path)
{
    // canonicalFilePath resolves links, so the folder synced is the one in which the file really
    // lies. It is empty for a missing file, so the file must be in place before this runs.
    const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Some file systems cannot sync a folder; the file itself is on disk.
    if (::fsync(fd) != 0 && errno != EINVAL)
        ZLOG_WARN() << "folder not synced:" << folder << writerErrnoText();
    ::close(fd);
}

// Writes all of data to an open unbuffered device; false on a short write.
bool writeWholeBuffer(QFileDevice& file, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.write(data + done, size - done);
        // Zero counts as a failure too: going on would repeat the same call without end.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

ZFileWriter::ZFileWriter(const QString& path) : m_file(path)
{
}

ZFileWriter::~ZFileWriter()
{
    // After a commit the file is closed and this does nothing.
    cancel();
}

bool ZFileWriter::fail(const QString& reason)
{
    m_failed = true;
    m_error = reason;
    ZLOG_WARN() << "file not written:" << m_file.fileName() << reason;
    cancel();
    return false;
}

bool ZFileWriter::open()
{
    // Clears what an earlier attempt left; m_failed would otherwise make every later step refuse.
    m_failed = false;
    m_error.clear();
    // Only a regular file is replaced: never a device, a pipe or a folder
    // (a link is followed to its target).
    const QFileInfo target(m_file.fileName());
    // A target that does not exist yet passes; isFile looks through a link at what it points to.
    if (target.exists() && !target.isFile())
        return fail(QStringLiteral("not a regular file"));
    // Unbuffered: a write the disk cannot hold fails here, not unseen at
    // close.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(m_file.errorString());
    return true;
}

bool ZFileWriter::setPermissions(QFileDevice::Permissions permissions)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (!m_file.setPermissions(permissions))
        return fail(m_file.errorString());
    return true;
}

bool ZFileWriter::write(const char* data, qint64 size)
{
    if (m_failed || !m_file.isOpen())
        return false;
    // A write can stop short without the device setting an error, so that case gets a reason of
    // its own.
    if (!writeWholeBuffer(m_file, data, size))
        return fail(m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                            : QStringLiteral("short write (disk full?)"));
    return true;
}

bool ZFileWriter::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    // The sync comes before the rename: after a crash the name could otherwise stand for data that
    // never reached the disk.
    if (::fsync(m_file.handle()) != 0)
        return fail(QStringLiteral("not synced: ") + writerErrnoText());
    if (g_commitFault && g_commitFault(m_file.fileName()))
        return fail(QStringLiteral("not synced: no space left on device"));
    // QSaveFile::commit closes the file whatever its result, which leaves cancel nothing to do, so
    // the failure is noted here without fail().
    if (!m_file.commit()) {
        m_failed = true;
        m_error = m_file.errorString();
        ZLOG_WARN() << "file not written:" << m_file.fileName() << m_error;
        return false;
    }
    syncWrittenFolder(m_file.fileName());
    return true;
}

void ZFileWriter::setCommitFault(const CommitFault& fault)
{
    g_commitFault = fault;
}

void ZFileWriter::cancel()
{
    if (m_file.isOpen()) {
        // Without this mark the commit below would rename the half-written file over the old one.
        m_file.cancelWriting();
        // Closes and removes the temporary file; the old file stays.
        m_file.commit();
    }
}

bool ZFileWriter::writeFile(const QString& path, const QByteArray& bytes)
{
    ZFileWriter writer(path);
    return writer.open() && writer.write(bytes) && writer.commit();
}

bool ZFileWriter::writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // NewOnly makes the check for an existing file and the creation one step, so a file that
    // appears in between is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        // exists() follows links, so a link whose target is missing needs the second test.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            ZLOG_WARN() << "existing file kept:" << path;
        else
            ZLOG_WARN() << "file not written:" << path << file.errorString();
        return false;
    }
    QString reason;
    if (!writeWholeBuffer(file, bytes.constData(), bytes.size()))
        reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("short write (disk full?)");
    else if (::fsync(file.handle()) != 0)
        reason = QStringLiteral("not synced: ") + writerErrnoText();
    if (reason.isEmpty()) {
        file.close();
        // An error that shows only at close counts as a failed write as well.
        if (file.error() == QFileDevice::NoError) {
            syncWrittenFolder(path);
            return true;
        }
        reason = file.errorString();
    }
    ZLOG_WARN() << "file not written:" << path << reason;
    file.remove();
    return false;
}

bool ZFileWriter::copyFile(const QString& from, const QString& to)
{
    // Only a regular file is copied: a pipe would keep the copy waiting.
    QFile source;
    if (!ZRegularFile::open(source, from)) {
        ZLOG_WARN() << "copy source not read:" << from << source.errorString();
        return false;
    }
    ZFileWriter target(to);
    if (!target.open())
        return false;
    // Copied in pieces of 64 KB, so a large file is never held whole; only the count bytes just
    // read are used, so the buffer needs no filling.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 count = source.read(buffer.data(), buffer.size());
        if (count == 0)
            break;
        if (count < 0) {
            ZLOG_WARN() << "copy source not read:" << from << source.errorString();
            target.cancel();
            return false;
        }
        if (!target.write(buffer.constData(), count))
            return false;
    }
    return target.commit();
}

bool ZFileWriter::writeOwnFile(const QString& path, const QByteArray& bytes)
{
    return ZRegularFile::makeWayForOwn(path) && writeFile(path, bytes);
}
