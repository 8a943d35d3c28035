/*
 * Reads or writes one zip entry at a time through minizip handles that ZipImpl owns and lends with
 * setHandles. openEntry first brings the owner into the wanted mode, then opens the current entry
 * for reading or starts a new one for writing. Reading adds up a length and a CRC, which are
 * compared with the stored ones at the end of the data. When minizip fails to write or finish an
 * entry, the whole archive is marked damaged.
 */
#include "zipdevice.h"

#include "archiveimpl.h"
#include "zlog.h"

#include <zlib.h>

namespace kavlo {

ZipDevice::ZipDevice(ArchiveImpl* owner)
    : ArchiveDevice(owner)
    , m_unz(nullptr)
    , m_zip(nullptr)
    , m_readCount(0)
    , m_readCrc(0)
    , m_readFailed(false)
{
}

ZipDevice::~ZipDevice()
{
}

void ZipDevice::setHandles(unzFile unz, zipFile zip)
{
    // ZipImpl passes null for both when it closes them, so that no later call here reaches a
    // closed handle.
    m_unz = unz;
    m_zip = zip;
    beginRead();
}

void ZipDevice::beginRead()
{
    m_readCount = 0;
    // Called with a null buffer, crc32 gives the value a checksum starts from.
    m_readCrc = crc32(0L, Z_NULL, 0);
    m_readFailed = false;
}

bool ZipDevice::openEntry(int mode)
{
    // Asking again for the mode already open keeps the entry in progress.
    if (mode == m_mode)
        return true;
    // The mode change can replace both handles through setHandles, so they are looked at only
    // after it.
    if (!m_owner->setMode(mode))
        return false;

    switch (mode) {
    case ArchiveImpl::DECOMPRESS: {
        // A prepared new entry has no data to read: reading it must not
        // fall through to whatever entry is current.
        if (!m_unz || !m_entryName.isEmpty())
            return false;
        const int rc = m_password.isEmpty()
            ? unzOpenCurrentFile(m_unz)
            : unzOpenCurrentFilePassword(m_unz, m_password.toLocal8Bit().constData());
        if (rc != UNZ_OK)
            return false;
        beginRead();
        m_mode = ArchiveImpl::DECOMPRESS;
        return true;
    }
    case ArchiveImpl::REMOVE:
        m_mode = ArchiveImpl::REMOVE;
        return true;
    case ArchiveImpl::CREATE:
    case ArchiveImpl::ADD:
        break;
    default:
        return false;
    }

    if (!m_zip || m_entryName.isEmpty())
        return false;
    // Without a source there is nothing to read ahead for the checksum that encryption needs.
    if (!m_password.isEmpty() && !m_source) {
        qWarning("ZipDevice::open: streams and encrypted zip archives not supported");
        return false;
    }

    const QDateTime stamp = (m_dateTime.isValid() ? m_dateTime : QDateTime::currentDateTime()).toLocalTime();
    zip_fileinfo info;
    info.tmz_date.tm_sec = uInt(stamp.time().second());
    info.tmz_date.tm_min = uInt(stamp.time().minute());
    info.tmz_date.tm_hour = uInt(stamp.time().hour());
    info.tmz_date.tm_mday = uInt(stamp.date().day());
    // minizip counts months from 0 and QDate from 1, so March is 3 there and 2 here; the year is
    // passed in full.
    info.tmz_date.tm_mon = uInt(stamp.date().month() - 1);
    info.tmz_date.tm_year = uInt(stamp.date().year());
    // With 0 here minizip works the time stamp out from tmz_date.
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = 0;

    uLong crc = 0;
    QByteArray password;
    if (!m_password.isEmpty()) {
        // Encrypted entries need the CRC of the whole data up front.
        password = m_password.toLocal8Bit();
        crc = crc32(0L, Z_NULL, 0);
        const bool wasOpen = m_source->isOpen();
        if (wasOpen || m_source->open(QIODevice::ReadOnly)) {
            // The checksum has to cover the source from its start, and the same data is still to
            // be written after it. An open source is therefore rewound before and after, and one
            // opened here is closed again.
            if (wasOpen)
                m_source->seek(0);
            QByteArray chunk(10000, '\0');
            qint64 count;
            while ((count = m_source->read(chunk.data(), chunk.size())) > 0)
                crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(count));
            if (wasOpen)
                m_source->seek(0);
            else
                m_source->close();
        }
    }

    const QByteArray name = m_entryName.toUtf8();
    // The negative window size gives bare deflate data without a zlib header, which is the form
    // zip entries use.
    const int rc = zipOpenNewFileInZip3(m_zip, name.constData(), &info,
                                        nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                        -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                        password.isEmpty() ? nullptr : password.constData(), crc);
    if (rc != ZIP_OK)
        return false;
    m_position = 0;
    m_mode = mode;
    // Reached only once minizip has started the entry, so a refusal above neither marks the
    // archive changed nor adds a name to the owner's list.
    m_owner->markModified();
    m_owner->entryStarted(m_entryName);
    return true;
}

void ZipDevice::close()
{
    // A written entry is complete only after this call, in which minizip flushes the last
    // compressed bytes and settles the sizes and CRC.
    if (m_mode == ArchiveImpl::CREATE || m_mode == ArchiveImpl::ADD) {
        if (!m_zip || zipCloseFileInZip(m_zip) != ZIP_OK)
            m_owner->markDamaged();
    }
    if (m_mode != ArchiveImpl::CLOSED)
        m_mode = ArchiveImpl::CLOSED;
}

qint64 ZipDevice::pos() const
{
    // While reading, this is minizip's own count of uncompressed bytes; otherwise it is the total
    // that writeData keeps.
    if (m_mode == ArchiveImpl::DECOMPRESS)
        return m_unz ? qint64(unztell(m_unz)) : 0;
    return m_position;
}

qint64 ZipDevice::size() const
{
    if (m_mode != ArchiveImpl::DECOMPRESS)
        return 0;
    // Outside reading the size is 0; -1 means that the entry's record could not be read.
    unz_file_info info;
    if (!m_unz || unzGetCurrentFileInfo(m_unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return -1;
    return qint64(info.uncompressed_size);
}

QString ZipDevice::fileName() const
{
    if (!m_unz)
        return QString();
    unz_file_info info;
    if (unzGetCurrentFileInfo(m_unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return QString();
    // The call above gave only the lengths. Each buffer has one byte more than its field, room for
    // the zero that ends the text.
    QByteArray name(int(info.size_filename) + 1, '\0');
    QByteArray extra(int(info.size_file_extra) + 1, '\0');
    QByteArray comment(int(info.size_file_comment) + 1, '\0');
    if (unzGetCurrentFileInfo(m_unz, &info, name.data(), uLong(name.size()), extra.data(), uLong(extra.size()),
                              comment.data(), uLong(comment.size())) != UNZ_OK)
        return QString();
    return QString::fromUtf8(name.constData(), int(info.size_filename));
}

qint64 ZipDevice::readData(char* data, qint64 maxSize)
{
    // A failure lasts until the next beginRead, so a reader that asks again cannot take the
    // damaged entry for one that simply ended.
    if (!m_unz || m_readFailed)
        return -1;
    // minizip returns the count as an int, so a single read asks for no more than an int can hold.
    const int rc = unzReadCurrentFile(m_unz, data, unsigned(qMin<qint64>(maxSize, 0x7fffffff)));
    if (rc > 0) {
        m_readCount += quint64(rc);
        m_readCrc = crc32(m_readCrc, reinterpret_cast<const Bytef*>(data), uInt(rc));
        return rc;
    }
    if (rc < 0) {
        ZLOG_WARN() << "zip entry read failed:" << fileName() << rc;
        m_readFailed = true;
        return -1;
    }
    // The end of the data: a damaged entry inflates to other bytes than
    // were stored, or ends early.
    unz_file_info info;
    // An entry recorded with 100 bytes that ends after 90 fails here, though every read before it
    // succeeded.
    if (unzGetCurrentFileInfo(m_unz, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || m_readCount != quint64(info.uncompressed_size) || m_readCrc != info.crc) {
        ZLOG_WARN() << "zip entry damaged (length or CRC mismatch):" << fileName();
        m_readFailed = true;
        return -1;
    }
    return 0;
}

qint64 ZipDevice::writeData(const char* data, qint64 size)
{
    if (!m_zip || (m_mode != ArchiveImpl::CREATE && m_mode != ArchiveImpl::ADD))
        return -1;
    // Part of the data may already be in the archive, so the failure concerns the whole of it and
    // not just this call.
    if (zipWriteInFileInZip(m_zip, data, unsigned(size)) != ZIP_OK) {
        m_owner->markDamaged();
        return -1;
    }
    m_position += size;
    return size;
}

} // namespace kavlo
