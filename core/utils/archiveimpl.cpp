/*
 * Holds the part of archive handling that does not depend on the format: walking entries, copying
 * their data in and out, and deciding at close() whether the image replaces the old content.
 * Operations ask setMode() for the mode they need, which opens the archive on first use and leaves
 * the format's share to changeMode(). Lookups by name walk first() and next(), which move one
 * shared cursor, so one operation can move the entry another stood on. Changes touch the in-memory
 * image, and the modified and damaged flags tell close() what to do with it.
 */
#include "archiveimpl.h"

#include "archivedevice.h"
#include "iocompressorimpl.h"
#include "zlog.h"
#include "zpathguard.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>

namespace kavlo {

ArchiveImpl::ArchiveImpl()
    : m_device(nullptr)
    , m_copyBuffer(10240, '\0')
    , m_mode(CLOSED)
    , m_opened(false)
    , m_entryDevice(nullptr)
    , m_image(nullptr)
    , m_modified(false)
    , m_damaged(false)
{
}

ArchiveImpl::~ArchiveImpl()
{
    // Does not call close(): a pending change has to be closed by the owner before this point.
    delete m_entryDevice;
    delete m_image;
}

bool ArchiveImpl::open()
{
    if (m_opened)
        return true;
    m_opened = true;
    return m_device != nullptr;
}

bool ArchiveImpl::close()
{
    if (!m_opened)
        return true;
    // Closing the entry device ends an entry still being written, so the image is complete before
    // it is checked.
    if (m_entryDevice)
        m_entryDevice->close();
    setMode(CLOSED);
    // A changed image replaces the old content only when it reads back.
    const bool check = m_device && m_image && m_modified && !m_damaged;
    // verify() runs while m_opened is still true, because a mode change would otherwise open the
    // archive again. A new or unchanged image skips the reading. The check may leave another mode
    // behind, hence the second setMode(CLOSED).
    const bool whole = !check || isNewImage() || verify();
    setMode(CLOSED);
    m_opened = false;
    // Pointers handed out by device() become invalid here.
    delete m_entryDevice;
    m_entryDevice = nullptr;

    bool ok = true;
    if (m_device) {
        // Damage is tested first: it makes close() answer false even when nothing was marked
        // modified.
        if (m_image && m_damaged) {
            if (m_modified) {
                ZLOG_ERROR() << "archive left unchanged after a failed write";
            }
            ok = false;
        } else if (m_image && m_modified && !whole) {
            ZLOG_ERROR() << "archive left unchanged: the changed archive does not read back";
            ok = false;
        } else if (m_image && m_modified) {
            ok = m_image->writeBack();
        }
        m_modified = false;
        m_damaged = false;
        m_device->close();
    }
    return ok;
}

bool ArchiveImpl::remove(const QString& name)
{
    return remove(QStringList() << name);
}

bool ArchiveImpl::extract(const QString& name, const QDir& dir, const QString& newName, QString* extractedPath)
{
    if (!setMode(DECOMPRESS) || !locate(name))
        return false;
    return extractCurrent(name, dir, newName, extractedPath);
}

ArchiveDevice* ArchiveImpl::device(const QString& name)
{
    if (name.isEmpty()) {
        qWarning("device: file name not specified");
        return nullptr;
    }
    if (!m_opened) {
        qWarning("device: archive not opened");
        return nullptr;
    }
    // contains() does not leave the cursor on the entry it found, so the entry is located again.
    if (contains(name)) {
        // Positioned on the stored entry, for reading only.
        if (m_entryDevice)
            m_entryDevice->setEntryName(QString());
        locate(name);
    } else if (m_entryDevice) {
        m_entryDevice->setEntryName(name);
    }
    return m_entryDevice;
}

bool ArchiveImpl::changeMode(int)
{
    return true;
}

// Linear walk that stops at the first match: of two entries sharing a name, the later one cannot
// be reached this way. On success the cursor stays on the entry for the calls that follow.
bool ArchiveImpl::locate(const QString& name)
{
    for (bool ok = first(); ok; ok = next()) {
        if (m_entryDevice && m_entryDevice->fileName() == name)
            return true;
    }
    return false;
}

// Returns to the mode it started in, so add() can ask while in ADD. The loop still runs next()
// once after a match, which moves the cursor past the entry.
bool ArchiveImpl::contains(const QString& name)
{
    const int previous = m_mode;
    bool found = false;
    for (bool ok = first(); ok && !found; ok = next())
        found = m_entryDevice && m_entryDevice->fileName() == name;
    setMode(previous);
    return found;
}

// A format that wants extractAll() to unpack anything must override this, since a false answer
// skips the entry.
bool ArchiveImpl::openCurrentEntry()
{
    return false;
}

QDateTime ArchiveImpl::currentEntryDateTime()
{
    return QDateTime();
}

bool ArchiveImpl::setMode(int mode)
{
    if (mode == m_mode)
        return true;
    if (mode != CLOSED && !m_opened)
        open();
    // m_mode still holds the old mode while changeMode() runs, so an override can tell what it is
    // leaving.
    const bool ok = changeMode(mode);
    // A failed change has closed what the previous mode held open.
    m_mode = ok ? mode : CLOSED;
    return ok;
}

// From here on the work is done on the buffer of the in-memory image, not on the device itself.
// Refused while open, as the image being replaced would still be in use.
bool ArchiveImpl::setDevice(QIODevice* device)
{
    if (m_opened)
        return false;
    if (device) {
        delete m_image;
        m_image = new IOCompressorImpl(device);
        m_device = m_image->buffer();
    } else {
        m_device = nullptr;
    }
    m_modified = false;
    m_damaged = false;
    return true;
}

bool ArchiveImpl::setBufferSize(int size)
{
    if (m_mode != CLOSED) {
        qWarning("can't set buffer size on an open archive");
        return false;
    }
    // With an empty buffer, a read of zero bytes could not be told from the end of an entry.
    if (size <= 0)
        return false;
    m_copyBuffer.resize(size);
    return true;
}

QStringList ArchiveImpl::entryList()
{
    QStringList names;
    if (!setMode(DECOMPRESS))
        return names;
    for (bool ok = first(); ok; ok = next())
        names << m_entryDevice->fileName();
    return names;
}

bool ArchiveImpl::extractTo(const QString& name, QIODevice* out, qint64 maxSize, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!setMode(DECOMPRESS) || !m_entryDevice)
        return false;
    m_entryDevice->clearEntry();
    if (!m_entryDevice->openEntry(DECOMPRESS))
        return false;
    if (name.isEmpty()) {
        qWarning("ExtractFile - no file name specified");
        return false;
    }
    if (!locate(name)) {
        m_entryDevice->close();
        return false;
    }
    // The bound itself is allowed: with maxSize 100 an entry stating 100 bytes is read, one
    // stating 101 is refused before out is opened.
    if (maxSize >= 0 && m_entryDevice->size() > maxSize) {
        ZLOG_WARN() << "archive entry larger than" << maxSize << "bytes not read:" << name
                    << m_entryDevice->size();
        if (tooLarge)
            *tooLarge = true;
        m_entryDevice->close();
        return false;
    }
    return copyCurrentEntryTo(out, maxSize, tooLarge);
}

bool ArchiveImpl::readAll(ArchiveEntries*, qint64, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    return false;
}

qint64 ArchiveImpl::entrySize(const QString& name)
{
    if (!setMode(DECOMPRESS) || !m_entryDevice || name.isEmpty())
        return -1;
    m_entryDevice->clearEntry();
    if (!m_entryDevice->openEntry(DECOMPRESS))
        return -1;
    const qint64 size = locate(name) ? m_entryDevice->size() : -1;
    m_entryDevice->close();
    return size;
}

qint64 ArchiveImpl::largestEntrySize()
{
    if (!setMode(DECOMPRESS) || !m_entryDevice)
        return -1;
    m_entryDevice->clearEntry();
    if (!m_entryDevice->openEntry(DECOMPRESS))
        return -1;
    qint64 largest = 0;
    for (bool ok = first(); ok; ok = next())
        largest = qMax(largest, m_entryDevice->size());
    m_entryDevice->close();
    return largest;
}

// Opens and closes out itself, so callers pass it in closed. On failure out may already hold the
// first part of the entry, and removing that is up to the caller.
bool ArchiveImpl::copyCurrentEntryTo(QIODevice* out, qint64 maxSize, bool* tooLarge)
{
    if (!out || !out->open(QIODevice::WriteOnly)) {
        m_entryDevice->close();
        return false;
    }
    // Counted as it inflates: the size an entry states may lie.
    qint64 copied = 0;
    for (;;) {
        // Calls readData() directly, past QIODevice's own buffering. Zero is the end of the entry,
        // a negative count a failed read.
        const qint64 count = m_entryDevice->readData(m_copyBuffer.data(), m_copyBuffer.size());
        if (count == 0) {
            // A file's last bytes may still sit in its buffer: a write that
            // fails there (a full disk) fails the copy.
            auto* file = qobject_cast<QFileDevice*>(out);
            const bool flushed = !file || file->flush();
            out->close();
            m_entryDevice->close();
            return flushed;
        }
        if (count < 0)
            break;
        copied += count;
        // Tested before writing, so out never receives more than maxSize bytes. With a 10240 byte
        // buffer filled each time and maxSize 15000, the second read brings copied to 20480 and
        // the copy stops with 10240 bytes written.
        if (maxSize >= 0 && copied > maxSize) {
            ZLOG_WARN() << "archive entry inflates past" << maxSize << "bytes, not read:"
                        << m_entryDevice->fileName();
            if (tooLarge)
                *tooLarge = true;
            break;
        }
        if (out->write(m_copyBuffer.constData(), count) != count)
            break;
    }
    out->close();
    m_entryDevice->close();
    return false;
}

bool ArchiveImpl::readCurrentEntryThrough()
{
    if (!m_entryDevice)
        return false;
    qint64 count;
    while ((count = m_entryDevice->readData(m_copyBuffer.data(), m_copyBuffer.size())) > 0) {
    }
    return count == 0;
}

bool ArchiveImpl::isSafeEntryName(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // Matches a drive at the start of any segment: "C:x" and "a/C:x" are refused, "ab:c" is not.
    static const QRegularExpression drive(QStringLiteral("(^|/)[A-Za-z]:"));
    if (name.contains(drive))
        return false;
    // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes.
    const QStringList segments = name.split(QLatin1Char('/'));
    return !segments.contains(QStringLiteral(".."));
}

bool ArchiveImpl::extractCurrent(const QString& name, const QDir& dir, const QString& newName, QString* extractedPath)
{
    const QString target = newName.isEmpty() ? name : newName;
    if (target.isEmpty()) {
        if (extractedPath)
            *extractedPath = QString();
        return false;
    }

    const QDir folder = dir.path().isEmpty() ? QDir::current() : dir;
    const QString targetPath = folder.filePath(target);

    // Archives come from the cloud and from imported files: an entry must
    // land below the folder, also once symbolic links are followed.
    const QString base = QDir::cleanPath(folder.absolutePath());
    const QString absoluteTarget = QDir::cleanPath(folder.absoluteFilePath(target));
    // target may be newName, so a name chosen by the caller passes the same checks as a stored
    // one. Folders are created only after them.
    if (!isSafeEntryName(target) || !ZPathGuard::isBelow(absoluteTarget, base)) {
        ZLOG_WARN() << "entry outside the target folder skipped:" << target << base;
        if (extractedPath)
            *extractedPath = QString();
        m_entryDevice->close();
        return false;
    }

    QDir().mkpath(QFileInfo(targetPath).path());
    if (extractedPath)
        *extractedPath = targetPath;

    QFile file(targetPath);
    if (!copyCurrentEntryTo(&file)) {
        // No part of a damaged entry is left looking like its content.
        file.remove();
        return false;
    }

    const QDateTime stamp = currentEntryDateTime();
    // copyCurrentEntryTo() has closed the file, and setFileTime() needs an open one.
    if (stamp.isValid() && file.open(QIODevice::ReadOnly)) {
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
        file.close();
    }
    return true;
}

bool ArchiveImpl::extractAll(const QDir& dir)
{
    if (!setMode(DECOMPRESS))
        return false;
    // Walk by position so that every stored entry is visited once, also
    // when two entries share a name.
    for (bool ok = first(); ok; ok = next()) {
        const QString name = m_entryDevice->fileName();
        // A failing entry is logged and the walk goes on; the result only tells whether the
        // archive could be switched to reading.
        if (!openCurrentEntry() || !extractCurrent(name, dir, QString(), nullptr))
            qWarning("extractFile: failed %s", name.toLocal8Bit().constData());
    }
    return true;
}

bool ArchiveImpl::add(const QString& name, QIODevice* source, const QDateTime& dateTime)
{
    if (!source)
        return false;
    if (!setMode(ADD) || !m_entryDevice)
        return false;
    if (contains(name)) {
        qWarning("File already exists in the archive!");
        return false;
    }
    // The source is opened before the entry is started, so an unreadable
    // source leaves no empty entry behind.
    if (!source->open(QIODevice::ReadOnly))
        return false;

    m_entryDevice->setEntryName(name);
    m_entryDevice->setDateTime(dateTime.isValid() ? dateTime : QDateTime::currentDateTime());
    m_entryDevice->setSource(source);
    if (!m_entryDevice->openEntry(m_mode)) {
        m_entryDevice->clearEntry();
        source->close();
        return false;
    }

    // The size is taken once, after opening. A source of 25000 bytes goes through the default
    // buffer as 10240, 10240 and 4520; an empty one skips the loop and leaves a valid entry
    // without data.
    const qint64 total = source->size();
    qint64 copied = 0;
    qint64 chunk = qMin<qint64>(total, m_copyBuffer.size());
    while (copied < total) {
        const qint64 count = source->read(m_copyBuffer.data(), chunk);
        if (count <= 0)
            break;
        if (m_entryDevice->writeData(m_copyBuffer.constData(), count) != count)
            break;
        copied += count;
        chunk = qMin<qint64>(m_copyBuffer.size(), total - copied);
    }

    source->close();
    m_entryDevice->close();
    m_entryDevice->clearEntry();
    // The entry has already been started in the image and cannot be taken back here, so the whole
    // image is marked and close() keeps the old content.
    if (copied < total) {
        markDamaged();
        return false;
    }
    return true;
}

bool ArchiveImpl::truncate()
{
    if (!setMode(CLOSED) || !m_device)
        return false;
    // Empties only the in-memory buffer; the underlying device keeps its content until close().
    if (!m_device->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_device->close();
    markModified();
    return true;
}

ArchiveIterator ArchiveImpl::begin()
{
    if (setMode(DECOMPRESS) && first() && m_entryDevice)
        return ArchiveIterator(this, m_entryDevice->fileName());
    // An empty name makes this equal to end(), so a loop over an empty or unreadable archive does
    // not start.
    return ArchiveIterator(this, QString());
}

ArchiveIterator ArchiveImpl::end()
{
    return ArchiveIterator();
}

ArchiveIterator ArchiveImpl::find(const QString& name)
{
    ArchiveIterator it = begin();
    while (!it.atEnd() && it.name() != name)
        ++it;
    return it;
}

} // namespace kavlo
