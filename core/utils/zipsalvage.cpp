#include "zipsalvage.h"

#include "archive.h"
#include "archiveimpl.h"
#include "ziprecord.h"

#include <QSet>

#include <zlib.h>

namespace kavlo {

namespace {

// Inflates raw deflate data into exactly size bytes; null when the stream is
// damaged or gives another length.
QByteArray inflateRaw(const char* data, qint64 length, qint64 size)
{
    QByteArray out;
    out.resize(int(size));
    z_stream stream = {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(length);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(size);
    int rc = inflate(&stream, Z_FINISH);
    // A stream may hold one more byte than its stated length only if it is
    // damaged; Z_BUF_ERROR with output full means exactly that.
    const bool whole = rc == Z_STREAM_END && stream.total_out == uLong(size);
    inflateEnd(&stream);
    if (!whole)
        return QByteArray();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

// Whether a zip record, or the end of the image, starts at offset. An entry
// that states no data at all must be followed by one: a header whose method,
// sizes and CRC were wiped to zeros also reads as an empty entry, with its
// data still behind it.
bool salvageRecordStartsAt(const QByteArray& image, qint64 offset)
{
    if (offset == image.size())
        return true;
    if (!ZipRecord::fits(image, offset, 4) || image.at(int(offset)) != 'P' || image.at(int(offset) + 1) != 'K')
        return false;
    const char first = image.at(int(offset) + 2);
    const char second = image.at(int(offset) + 3);
    // Local header, central record, end record, zip64 end record and
    // locator, data descriptor, digital signature.
    return (first == 3 && second == 4) || (first == 1 && second == 2) || (first == 5 && second == 6)
           || (first == 6 && second == 6) || (first == 6 && second == 7) || (first == 7 && second == 8)
           || (first == 5 && second == 5);
}

} // namespace

QList<ZipSalvage::Entry> ZipSalvage::entries(const QByteArray& image)
{
    QList<Entry> found;
    QSet<QString> names;
    const qint64 maxSize = Archive::maxEntrySize();
    const QByteArray signature("PK\x03\x04", 4);
    int at = image.indexOf(signature);
    while (at >= 0 && found.size() < kMaxEntries) {
        int next = at + 4;
        const quint16 flags = ZipRecord::u16(image, at + 6);
        const quint16 method = ZipRecord::u16(image, at + 8);
        const quint32 crc = ZipRecord::u32(image, at + 14);
        const qint64 compressed = ZipRecord::u32(image, at + 18);
        const qint64 size = ZipRecord::u32(image, at + 22);
        const int nameLength = ZipRecord::u16(image, at + 26);
        const int extraLength = ZipRecord::u16(image, at + 28);
        const qint64 dataAt = qint64(at) + ZipRecord::kLocalHeaderSize + nameLength + extraLength;
        const bool readable = ZipRecord::fits(image, at, ZipRecord::kLocalHeaderSize)
                              && ZipRecord::fits(image, dataAt, compressed) && !(flags & 0x49)
                              && (method == 0 || method == 8) && size <= maxSize
                              && compressed <= maxSize && nameLength > 0;
        if (readable) {
            const QByteArray rawName = image.mid(at + ZipRecord::kLocalHeaderSize, nameLength);
            const QString name = QString::fromUtf8(rawName);
            QByteArray data;
            if (method == 0) {
                if (compressed == size)
                    data = image.mid(int(dataAt), int(size));
                if (data.isNull() && size == 0)
                    data = QByteArray("");
            } else {
                data = inflateRaw(image.constData() + dataAt, compressed, size);
            }
            const bool good = !data.isNull() && data.size() == size
                              && crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())) == crc
                              && (compressed > 0 || salvageRecordStartsAt(image, dataAt));
            if (good) {
                next = int(dataAt + compressed);
                if (ArchiveImpl::isSafeEntryName(name) && !name.endsWith(QLatin1Char('/')) && !names.contains(name)) {
                    names.insert(name);
                    found.append(Entry{name, data});
                }
            }
        }
        at = image.indexOf(signature, next);
    }
    return found;
}

} // namespace kavlo
