#include "zstorewritejournal.h"

#include "zlog.h"
#include "zregularfile.h"
#include "zuid.h"

#include <QFile>
#include <QFileInfo>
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
    // The journal is the store's own file: a link standing at its name is
    // replaced, never written through.
    const QByteArray name = QFile::encodeName(m_path);
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0 && errno == ELOOP && ZRegularFile::makeWayForOwn(m_path))
        fd = ::open(name.constData(), flags, 0666);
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

bool ZStoreWriteJournal::parseLine(const QByteArray& line, Entry* entry)
{
    const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
    if (fields.size() != 3 || !isArchiveName(fields.at(0)) || !isSiblingName(fields.at(0), fields.at(1))
        || (!fields.at(2).isEmpty() && !isSiblingName(fields.at(0), fields.at(2))))
        return false;
    *entry = Entry{fields.at(0), fields.at(1), fields.at(2)};
    return true;
}

qint64 ZStoreWriteJournal::size() const
{
    if (m_path.isEmpty())
        return 0;
    const QFileInfo info(m_path);
    return info.exists() ? info.size() : 0;
}

void ZStoreWriteJournal::forEachEntry(qint64 from, const std::function<void(const Entry&)>& visit) const
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly) || (from > 0 && !file.seek(from)))
        return;
    // A journal names the writes of one transaction: a handful, or one per
    // note of a bulk run. Anything far larger is not ours.
    const qint64 limit = 64 * 1024 * 1024;
    int number = 0;
    while (file.pos() - from < limit) {
        QByteArray line = file.readLine(4096);
        if (line.isEmpty())
            break;
        ++number;
        bool whole = line.endsWith('\n');
        // A line far longer than ours is passed over to its end.
        while (!whole && !file.atEnd() && file.pos() - from < limit) {
            const QByteArray rest = file.readLine(4096);
            whole = rest.endsWith('\n');
            line = QByteArray("-");
        }
        // The last line, without its newline, was cut short by a crash.
        if (!whole)
            break;
        Entry entry;
        if (!parseLine(line.left(line.size() - 1), &entry)) {
            ZLOG_WARN() << "write journal line not understood:" << m_path << number;
            continue;
        }
        visit(entry);
    }
}

QList<ZStoreWriteJournal::Entry> ZStoreWriteJournal::entries(qint64 from) const
{
    QList<Entry> result;
    forEachEntry(from, [&result](const Entry& entry) { result.append(entry); });
    return result;
}

bool ZStoreWriteJournal::truncate(qint64 mark)
{
    if (m_path.isEmpty() || mark >= size())
        return true;
    if (mark <= 0)
        return clear();
    QFile file(m_path);
    if (file.resize(mark))
        return true;
    ZLOG_ERROR() << "write journal cannot be cut back:" << m_path << file.errorString();
    return false;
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
