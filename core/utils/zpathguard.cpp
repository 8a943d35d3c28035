#include "zpathguard.h"

#include "archiveimpl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Longest name written, in bytes of its UTF-8 form: file systems allow 255,
// and callers may still add a number or a suffix ("Name (2)", ".htm").
const int kMaxNameBytes = 240;
// The longest name a file system allows, in bytes.
const int kFileSystemNameBytes = 255;

// The bytes the UTF-8 form of a code point takes.
int utf8Length(uint code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

bool startsBelowOrAt(const QString& path, const QString& base)
{
    if (base.isEmpty() || path.isEmpty())
        return false;
    if (path == base)
        return true;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Whether the file system holds an entry of that name (a dangling link
// too), asked of the file system itself: an archive entry named through an
// archive path ("<archive>.znf/<entry>") is not one, so its archive is the
// part that gets resolved.
bool existsOnDisk(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The canonical form of path, or of its nearest existing ancestor with the
// missing rest appended; empty when that ancestor does not resolve (a
// dangling link).
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!existing.isEmpty() && !existsOnDisk(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return QDir::cleanPath(canonical + rest);
}

QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

QString ZPathGuard::fileName(const QString& name, const QString& fallback)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString result;
    result.reserve(name.size());
    int bytes = 0;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A character beyond the basic plane is one pair, kept or cut whole.
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const uint code = pair ? QChar::surrogateToUcs4(c, name.at(i + 1)) : c.unicode();
        bytes += utf8Length(code);
        if (bytes > kMaxNameBytes)
            break;
        if (pair) {
            result += c;
            result += name.at(++i);
        } else if (reserved.contains(c) || c.category() == QChar::Other_Control || c == QChar(0x7f)
                   || c.isSurrogate()) {
            result += QLatin1Char('_');
        } else {
            result += c;
        }
    }
    if (result.trimmed().isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return fallback;
    return result;
}

QString ZPathGuard::cutToBytes(const QString& text, int bytes)
{
    int used = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        used += utf8Length(pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode());
        if (used > bytes)
            return text.left(i);
        if (pair)
            ++i;
    }
    return text;
}

QString ZPathGuard::numberedName(const QString& name, int n)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? name.left(dot) : name;
    QString tail = QLatin1Char('_') + QString::number(n) + (dot > 0 ? name.mid(dot) : QString());
    if (tail.toUtf8().size() >= kFileSystemNameBytes - 4) {
        stem = name;
        tail = QLatin1Char('_') + QString::number(n);
    }
    return cutToBytes(stem, kFileSystemNameBytes - tail.toUtf8().size()) + tail;
}

bool ZPathGuard::isInside(const QString& path, const QString& folder)
{
    const QString base = absoluteClean(folder);
    const QString target = absoluteClean(path);
    return startsBelowOrAt(target, base) && startsBelowOrAt(resolvedPath(target), resolvedPath(base));
}

bool ZPathGuard::isBelow(const QString& path, const QString& folder)
{
    return absoluteClean(path) != absoluteClean(folder) && isInside(path, folder);
}

bool ZPathGuard::isEntryName(const QString& name)
{
    return kavlo::ArchiveImpl::isSafeEntryName(name);
}
