#include "zstorewritejournal.h"

#include "zlog.h"
#include "zuid.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isArchiveName(const QString& name)
{
    const QString suffix = QStringLiteral(".znf");
    return name.endsWith(suffix) && ZUid::isFileName(name.left(name.size() - suffix.size()));
}

} // namespace

void ZStoreWriteJournal::setPath(const QString& path)
{
    m_path = path;
    m_written = true;
}

bool ZStoreWriteJournal::isSiblingName(const QString& archive, const QString& name)
{
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    return name.startsWith(archive) && suffix.match(name.mid(archive.size())).hasMatch();
}

bool ZStoreWriteJournal::note(const Entry& entry)
{
    if (m_path.isEmpty())
        return false;
    const QByteArray line = (entry.archive + QLatin1Char('\t') + entry.temporary + QLatin1Char('\t') + entry.kept
                             + QLatin1Char('\n')).toUtf8();
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        ZLOG_ERROR() << "write journal cannot be opened:" << m_path << QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_written = true;
    qint64 done = 0;
    bool ok = true;
    while (ok && done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (!ok)
        ZLOG_ERROR() << "write journal cannot be written:" << m_path << QString::fromLocal8Bit(std::strerror(errno));
    return ::close(fd) == 0 && ok;
}

QList<ZStoreWriteJournal::Entry> ZStoreWriteJournal::entries() const
{
    QList<Entry> result;
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return result;
    // A journal names the writes of one transaction: a handful, or one per
    // note of a bulk run. Anything far larger is not ours.
    const QByteArray bytes = file.read(64 * 1024 * 1024);
    const QList<QByteArray> lines = bytes.split('\n');
    // The last part follows the last newline: a line cut short by a crash.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QStringList fields = QString::fromUtf8(lines.at(i)).split(QLatin1Char('\t'));
        if (fields.size() != 3 || !isArchiveName(fields.at(0)) || !isSiblingName(fields.at(0), fields.at(1))
            || (!fields.at(2).isEmpty() && !isSiblingName(fields.at(0), fields.at(2)))) {
            ZLOG_WARN() << "write journal line not understood:" << m_path << i + 1;
            continue;
        }
        result.append(Entry{fields.at(0), fields.at(1), fields.at(2)});
    }
    return result;
}

bool ZStoreWriteJournal::clear()
{
    if (m_path.isEmpty() || !m_written)
        return true;
    if (!QFile::exists(m_path) || QFile::remove(m_path)) {
        m_written = false;
        return true;
    }
    ZLOG_ERROR() << "write journal cannot be emptied:" << m_path;
    return false;
}
