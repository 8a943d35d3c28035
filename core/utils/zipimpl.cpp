/*
 * Handles a zip archive through minizip, with an unzip handle for reading or a zip handle for
 * adding, one of the two at a time. changeMode closes the old handle, opens the one the new mode
 * needs and lends it to the ZipDevice that carries the entry data. openCurrentEntry compares an
 * entry with its local header before opening it; locate, verify and readAll all go through it.
 * Entries cannot be cut out in place, so remove verifies the archive, copies what stays into a new
 * buffer and writes that back.
 */
#include "zipimpl.h"

#include "zipdevice.h"
#include "zipdeviceio.h"
#include "iocompressorimpl.h"
#include "ziprecord.h"
#include "zlog.h"

#include <QBuffer>
#include <QDate>
#include <QTime>

namespace {

// Makes the entry of that name the current one. The zip library looks up
// only names shorter than its fixed buffer; a longer one is found by
// walking the entries.
bool locateEntry(unzFile handle, const QString& name)
{
    const int kLookedUpBytes = 256;
    const QByteArray wanted = name.toUtf8();
    // The limit counts UTF-8 bytes, not characters: a name of 130 two-byte letters has 260 bytes
    // and takes the walk. The 1 asks for a match with case, as the byte comparison below also
    // makes.
    if (wanted.size() < kLookedUpBytes)
        return unzLocateFile(handle, wanted.constData(), 1) == UNZ_OK;
    for (int rc = unzGoToFirstFile(handle); rc == UNZ_OK; rc = unzGoToNextFile(handle)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // Names of another length cannot match, so they are not even fetched.
        if (info.size_filename != uLong(wanted.size()))
            continue;
        // The buffer is exactly as long as the name, so minizip adds no ending zero and the
        // comparison covers the name's bytes alone.
        QByteArray current(wanted.size(), '\0');
        if (unzGetCurrentFileInfo(handle, &info, current.data(), uLong(current.size()), nullptr, 0, nullptr, 0)
                == UNZ_OK
            && current == wanted)
            return true;
    }
    return false;
}

} // namespace

namespace kavlo {

ZipImpl::ZipImpl()
    : m_unz(nullptr)
    , m_zip(nullptr)
{
    m_entryDevice = new ZipDevice(this);
}

ZipImpl::~ZipImpl()
{
    closeHandles();
}

void ZipImpl::closeHandles()
{
    if (m_unz)
        unzClose(m_unz);
    // zipClose writes the central directory. If that fails, the entries added have no directory to
    // be found by.
    if (m_zip && zipClose(m_zip, nullptr) != ZIP_OK)
        markDamaged();
    m_unz = nullptr;
    m_zip = nullptr;
    if (m_entryDevice)
        static_cast<ZipDevice*>(m_entryDevice)->setHandles(nullptr, nullptr);
}

bool ZipImpl::changeMode(int mode)
{
    // This comes first so that the directory of entries just added is in the image before a new
    // handle reads it.
    closeHandles();

    if (mode == CLOSED) {
        if (m_device)
            m_device->close();
        return true;
    }

    if (!m_entryDevice)
        m_entryDevice = new ZipDevice(this);
    // Passed on at every change, so a password set in between reaches the device.
    m_entryDevice->setPassword(m_password);

    switch (mode) {
    case CREATE:
    case ADD: {
        if (!m_device)
            return false;
        // Both append to an archive already in the image and start a new
        // zip in an empty one. An image that holds something minizip cannot
        // append to is never started afresh: that would drop its entries.
        const bool empty = m_device->size() == 0;
        m_zip = zipOpenDevice(m_device, APPEND_STATUS_ADDINZIP);
        if (!m_zip && empty)
            m_zip = zipOpenDevice(m_device, APPEND_STATUS_CREATE);
        if (!m_zip) {
            ZLOG_WARN() << "zip archive cannot be added to, it is damaged";
            return false;
        }
        // Starting from nothing, the set can be complete, because each new entry is reported
        // through entryStarted. For an archive that already has entries the flag is left alone:
        // the set would lack their names.
        if (empty) {
            m_namesKnown = true;
            m_names.clear();
        }
        break;
    }
    case DECOMPRESS:
        if (!m_device)
            return false;
        m_unz = unzOpenDevice(m_device);
        if (!m_unz)
            return false;
        break;
    // No handle is opened for this mode, since remove opens its own. The set of names is given up
    // because entries are about to go.
    case REMOVE:
        m_namesKnown = false;
        break;
    default:
        return false;
    }

    static_cast<ZipDevice*>(m_entryDevice)->setHandles(m_unz, m_zip);
    return true;
}

bool ZipImpl::first()
{
    return setMode(DECOMPRESS) && m_unz && unzGoToFirstFile(m_unz) == UNZ_OK;
}

bool ZipImpl::next()
{
    return setMode(DECOMPRESS) && m_unz && unzGoToNextFile(m_unz) == UNZ_OK;
}

// A search moves the handle's current entry, so the place is noted and restored; a caller walking
// with next goes on where it was.
bool ZipImpl::lookUp(unzFile handle, const QString& name)
{
    unz_file_pos position;
    const bool hadPosition = unzGetFilePos(handle, &position) == UNZ_OK;
    const bool found = locateEntry(handle, name);
    if (hadPosition)
        unzGoToFilePos(handle, &position);
    return found;
}

bool ZipImpl::close()
{
    const bool ok = ArchiveImpl::close();
    // The set belongs to the archive just closed and must not answer for the next one.
    m_namesKnown = false;
    m_names.clear();
    return ok;
}

void ZipImpl::entryStarted(const QString& name)
{
    // Names are gathered only while the set is complete; a partial one could not tell that an
    // entry is missing.
    if (m_namesKnown)
        m_names.insert(name);
}

// While adding, the set of names answers if it is complete. While reading, the open handle is
// searched. Otherwise the archive is closed, searched through a handle of its own and brought back
// to its former mode and position.
bool ZipImpl::contains(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (m_namesKnown && (m_mode == CREATE || m_mode == ADD))
        return m_names.contains(name);
    if (m_mode == DECOMPRESS)
        return m_unz ? lookUp(m_unz, name) : false;

    if (!m_device || m_device->size() == 0)
        return false;
    const qint64 position = m_device->pos();
    // The image holds data by now, so an archive being created is reopened to be continued, not
    // begun again.
    const int previous = m_mode == CREATE ? ADD : m_mode;
    // Closing writes the directory of entries added so far, without which the handle opened below
    // could not find them.
    if (!setMode(CLOSED))
        qWarning("Couldn't close zip archive");
    bool found = false;
    unzFile handle = unzOpenDevice(m_device);
    if (handle) {
        found = lookUp(handle, name);
        unzClose(handle);
    }
    if (!setMode(previous))
        qWarning("Couldn't reopen zip archive");
    if (m_device->isOpen())
        m_device->seek(position);
    return found;
}

// Works on the entry minizip stands at, so one must have been chosen before. After true the entry
// is open, and verify and readAll close it with unzCloseCurrentFile before they move on.
bool ZipImpl::openCurrentEntry()
{
    if (!m_unz)
        return false;
    if (!matchesLocalHeader())
        return false;
    const int rc = m_password.isEmpty()
        ? unzOpenCurrentFile(m_unz)
        : unzOpenCurrentFilePassword(m_unz, m_password.toLocal8Bit().constData());
    if (rc != UNZ_OK)
        return false;
    // The device's count and CRC start anew; otherwise this entry's bytes would be added to those
    // of the one before.
    if (m_entryDevice)
        static_cast<ZipDevice*>(m_entryDevice)->beginRead();
    return true;
}

// Walks the directory and reads every entry, then checks that the walk met as many entries as the
// archive states and stopped where the directory ends. An empty image passes as an archive without
// entries.
bool ZipImpl::verify()
{
    if (!m_device || !m_image || m_image->loadFailed())
        return false;
    if (m_image->image().isEmpty())
        return true;
    if (!setMode(DECOMPRESS) || !m_unz || !m_entryDevice)
        return false;
    unz_global_info global;
    if (unzGetGlobalInfo(m_unz, &global) != UNZ_OK)
        return false;

    uLong count = 0;
    // Where the last record walked ends. A record at offset 1000 with a name of 8 bytes, no extra
    // field and no comment gives 1000 + 46 + 8 = 1054.
    quint64 directoryEnd = 0;
    int rc = unzGoToFirstFile(m_unz);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(m_unz)) {
        ++count;
        unz_file_info info;
        if (unzGetCurrentFileInfo(m_unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // 46 bytes of fixed fields lead every central directory record.
        directoryEnd = quint64(unzGetOffset(m_unz)) + 46 + info.size_filename + info.size_file_extra
                       + info.size_file_comment;
        if (!openCurrentEntry())
            return false;
        const bool read = readCurrentEntryThrough();
        // Closed before the result is looked at, so a failed read does not leave the entry open.
        unzCloseCurrentFile(m_unz);
        if (!read)
            return false;
    }
    // The walk must stop because the list is over and not on an error, and no entry may be missing
    // from the count.
    if (rc != UNZ_END_OF_LIST_OF_FILE || count != global.number_entry)
        return false;
    return directoryEndsAt(directoryEnd);
}

// Appends entries as they are read, so after false the list may hold those that came before the
// failure. A negative maxSize sets no limit on the recorded size.
bool ZipImpl::readAll(ArchiveEntries* entries, qint64 maxSize, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!entries || !setMode(DECOMPRESS) || !m_unz || !m_entryDevice)
        return false;
    int rc = unzGoToFirstFile(m_unz);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(m_unz)) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(m_unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        ArchiveEntry entry;
        // The name field holds at most 65535 bytes.
        entry.storedName = QByteArray(int(info.size_filename) + 1, '\0');
        if (unzGetCurrentFileInfo(m_unz, &info, entry.storedName.data(), uLong(entry.storedName.size()), nullptr, 0,
                                  nullptr, 0)
            != UNZ_OK)
            return false;
        // Drops the byte kept for the ending zero, so that storedName is exactly what the archive
        // holds.
        entry.storedName.truncate(int(info.size_filename));
        entry.name = QString::fromUtf8(entry.storedName.constData(), entry.storedName.size());
        // Judged by the recorded size before anything is inflated; an entry of exactly maxSize
        // bytes passes. The same limit goes along to the copy below.
        if (maxSize >= 0 && qint64(info.uncompressed_size) > maxSize) {
            ZLOG_WARN() << "archive entry larger than" << maxSize << "bytes not read:" << entry.name
                        << qint64(info.uncompressed_size);
            if (tooLarge)
                *tooLarge = true;
            return false;
        }
        if (!openCurrentEntry())
            return false;
        QBuffer buffer(&entry.data);
        const bool read = copyCurrentEntryTo(&buffer, maxSize, tooLarge);
        unzCloseCurrentFile(m_unz);
        if (!read)
            return false;
        entries->append(entry);
    }
    // Any other end than the last entry is a directory that cannot be walked.
    return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipImpl::directoryEndsAt(quint64 offset) const
{
    const QByteArray& image = m_image->image();
    // The end record: signature, 16 bytes of counts, sizes and offset, and
    // a comment of at most 65535 bytes.
    const int record = image.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // Without its comment the end record has 22 bytes, so a signature closer to the end of the
    // image cannot begin a whole one.
    if (record < 0 || image.size() - record < 22)
        return false;
    // The directory's size stands 12 bytes into the record and its start 16 bytes in.
    const quint32 size = ZipRecord::u32(image, record + 12);
    const quint32 start = ZipRecord::u32(image, record + 16);
    // The archive comment must be all there: it is copied when entries
    // are removed. Its length is the record's last field, two bytes.
    const int commentLength = int(ZipRecord::u16(image, record + 20));
    if (image.size() - record - 22 < commentLength)
        return false;
    // Zip64 archives keep the real values elsewhere.
    if (size == 0xffffffffu || start == 0xffffffffu)
        return true;
    // With a start of 1000 and a size of 54 the directory ends at 1054, which must be the end
    // verify reached by walking. A difference means that the records and the end record disagree.
    return offset == quint64(start) + size;
}

bool ZipImpl::matchesLocalHeader() const
{
    if (!m_image)
        return false;
    const QByteArray& image = m_image->image();
    // This is the place of the entry's record in the central directory, not that of its local
    // header.
    const qint64 offset = qint64(unzGetOffset(m_unz));
    const ZipRecord::Mismatch mismatch =
        ZipRecord::compareWithLocalHeader(image, offset, ZipRecord::leadingBytes(image));
    if (mismatch == ZipRecord::None)
        return true;
    ZLOG_WARN() << "zip entry differs from its local header:" << ZipRecord::describe(mismatch);
    return false;
}

// On true the entry is current and open for reading. An empty name is never looked up.
bool ZipImpl::locate(const QString& name)
{
    if (!setMode(DECOMPRESS) || name.isEmpty() || !m_unz)
        return false;
    if (!locateEntry(m_unz, name))
        return false;
    return openCurrentEntry();
}

QDateTime ZipImpl::currentEntryDateTime()
{
    unz_file_info info;
    if (!m_unz || unzGetCurrentFileInfo(m_unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return QDateTime();
    // minizip's months start at 0, hence the 1 added; openEntry takes it off when writing. Numbers
    // that make no date give an invalid QDate.
    const QDate date(int(info.tmu_date.tm_year), int(info.tmu_date.tm_mon) + 1, int(info.tmu_date.tm_mday));
    const QTime time(int(info.tmu_date.tm_hour), int(info.tmu_date.tm_min), int(info.tmu_date.tm_sec));
    return QDateTime(date, time, Qt::LocalTime);
}

// True only when at least one entry went, all others were copied and the result was written. The
// image is overwritten after the copy has ended well, so an earlier failure keeps its entries.
bool ZipImpl::remove(const QStringList& names)
{
    m_namesKnown = false;
    // The image is rebuilt from the entries minizip finds: with a damaged
    // directory that would drop entries it cannot see.
    if (!verify()) {
        ZLOG_WARN() << "entries not removed from a damaged zip archive";
        return false;
    }
    // This mode change closes the handle verify read through, so the one opened below works on the
    // device alone.
    if (!setMode(REMOVE) || !m_device)
        return false;

    unzFile unz = unzOpenDevice(m_device);
    if (!unz) {
        m_device->close();
        return false;
    }

    // The new archive grows in memory beside the old one, which is still being read.
    QByteArray rebuilt;
    QBuffer out(&rebuilt);
    zipFile zip = zipOpenDevice(&out, APPEND_STATUS_CREATE);
    if (!zip) {
        unzClose(unz);
        return false;
    }

    unz_global_info global;
    if (unzGetGlobalInfo(unz, &global) != UNZ_OK) {
        zipClose(zip, nullptr);
        unzClose(unz);
        return false;
    }
    QByteArray globalComment;
    if (global.size_comment > 0) {
        // A comment of 10 bytes gets a buffer of 11, with room for the ending zero; the call must
        // then report 10, and the buffer is cut back to that.
        globalComment.resize(int(global.size_comment) + 1);
        const int length = unzGetGlobalComment(unz, globalComment.data(), uLong(globalComment.size()));
        if (length != int(global.size_comment)) {
            zipClose(zip, nullptr);
            unzClose(unz);
            return false;
        }
        globalComment.resize(length);
    }

    int removed = 0;
    int kept = 0;
    int rc = unzGoToFirstFile(unz);
    while (rc == UNZ_OK) {
        unz_file_info info;
        rc = unzGetCurrentFileInfo(unz, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        if (rc != UNZ_OK)
            break;
        QByteArray name(int(info.size_filename) + 1, '\0');
        QByteArray extra(int(info.size_file_extra) + 1, '\0');
        QByteArray comment(int(info.size_file_comment) + 1, '\0');
        rc = unzGetCurrentFileInfo(unz, &info, name.data(), uLong(name.size()), extra.data(),
                                   uLong(extra.size()), comment.data(), uLong(comment.size()));
        if (rc != UNZ_OK)
            break;
        // The spare bytes go, because the sizes of these arrays are passed on as the lengths of
        // the fields.
        name.truncate(int(info.size_filename));
        extra.truncate(int(info.size_file_extra));
        comment.truncate(int(info.size_file_comment));

        // Every entry that bears a listed name is skipped, so duplicates of it go together.
        if (names.contains(QString::fromUtf8(name))) {
            ++removed;
            rc = unzGoToNextFile(unz);
            continue;
        }

        // Copy the entry's compressed data as it is.
        int method = 0;
        int level = 0;
        // The last argument asks for raw data, so nothing is inflated and packed again. method and
        // level are filled in here and describe the same data to the new archive.
        rc = unzOpenCurrentFile2(unz, &method, &level, 1);
        if (rc != UNZ_OK)
            break;
        // With a null buffer the call only tells the length, and a negative one is an error. The
        // extra field of the local header is separate from the one in the directory, so both are
        // carried over.
        const int localLength = unzGetLocalExtrafield(unz, nullptr, 0);
        QByteArray localExtra(qMax(localLength, 0), '\0');
        bool copied = localLength >= 0
            && (localLength == 0 || unzGetLocalExtrafield(unz, localExtra.data(), unsigned(localLength)) == localLength);

        QByteArray data;
        if (copied) {
            data.resize(int(info.compressed_size));
            qint64 total = 0;
            while (total < data.size()) {
                // One call may give less than was asked, so reading goes on behind what is there.
                // If it stops early, total stays short and the entry counts as not copied.
                const int count = unzReadCurrentFile(unz, data.data() + total, unsigned(data.size() - total));
                if (count <= 0)
                    break;
                total += count;
            }
            copied = total == qint64(info.compressed_size);
        }

        if (copied) {
            zip_fileinfo zipInfo;
            zipInfo.tmz_date.tm_sec = info.tmu_date.tm_sec;
            zipInfo.tmz_date.tm_min = info.tmu_date.tm_min;
            zipInfo.tmz_date.tm_hour = info.tmu_date.tm_hour;
            zipInfo.tmz_date.tm_mday = info.tmu_date.tm_mday;
            zipInfo.tmz_date.tm_mon = info.tmu_date.tm_mon;
            zipInfo.tmz_date.tm_year = info.tmu_date.tm_year;
            // When this is not 0 minizip takes it over tmz_date, so the stored time stamp passes
            // unchanged.
            zipInfo.dosDate = info.dosDate;
            zipInfo.internal_fa = info.internal_fa;
            zipInfo.external_fa = info.external_fa;
            copied = zipOpenNewFileInZip2(zip, name.constData(), &zipInfo,
                                          localExtra.isEmpty() ? nullptr : localExtra.constData(), uInt(localExtra.size()),
                                          extra.isEmpty() ? nullptr : extra.constData(), uInt(extra.size()),
                                          comment.isEmpty() ? nullptr : comment.constData(),
                                          method, level, 1) == ZIP_OK;
            if (copied)
                copied = zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
            // minizip sees only compressed bytes here and cannot work out the original size and
            // CRC, so they come from the old record.
            if (copied)
                copied = zipCloseFileInZipRaw(zip, info.uncompressed_size, info.crc) == ZIP_OK;
        }
        const int closed = unzCloseCurrentFile(unz);
        if (!copied || closed != UNZ_OK) {
            // A failed copy whose entry still closed well needs an error code of its own. Any
            // value other than the end of the list makes the check after the loop refuse the
            // result.
            rc = closed != UNZ_OK ? closed : UNZ_ERRNO;
            break;
        }
        ++kept;
        rc = unzGoToNextFile(unz);
    }

    // Both handles are closed however the loop ended. zipClose also writes the new directory into
    // rebuilt, so its result counts as much as the copying.
    const int closedZip = zipClose(zip, globalComment.isEmpty() ? nullptr : globalComment.constData());
    unzClose(unz);

    // Names that match no entry end here with false and leave the image alone.
    if (removed == 0 || rc != UNZ_END_OF_LIST_OF_FILE || closedZip != ZIP_OK)
        return false;
    // With no entry left the image becomes empty, not a zip with an empty directory. verify
    // accepts that, and a later ADD starts a new archive in it.
    if (kept == 0)
        rebuilt.clear();
    if (!m_device->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = m_device->write(rebuilt) == rebuilt.size();
    m_device->close();
    // Set after a short write as well, since opening with Truncate has already changed the image;
    // such an image is then also marked damaged.
    markModified();
    if (!written)
        markDamaged();
    return written;
}

} // namespace kavlo
