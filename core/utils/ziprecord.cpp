/*
 * Reads little-endian fields out of a zip image in memory and checks a central directory record
 * against the local header it points to. Every field read goes through one bounds check and gives
 * 0 outside the image, so the comparison and the search for the end record test the range
 * themselves before they rely on a field. The comparison stops at the first difference found, and
 * a separate function turns that result into words. Nothing is kept between calls.
 */
#include "ziprecord.h"

namespace kavlo {

bool ZipRecord::fits(const QByteArray& image, qint64 offset, qint64 length)
{
    // The length is compared with what is left after offset, because offset + length could
    // overflow for huge values. An empty range at the very end of the image fits.
    return offset >= 0 && length >= 0 && offset <= image.size() && length <= image.size() - offset;
}

quint16 ZipRecord::u16(const QByteArray& image, qint64 offset)
{
    if (!fits(image, offset, 2))
        return 0;
    const uchar* p = reinterpret_cast<const uchar*>(image.constData()) + offset;
    return quint16(p[0] | (p[1] << 8));
}

quint32 ZipRecord::u32(const QByteArray& image, qint64 offset)
{
    if (!fits(image, offset, 4))
        return 0;
    const uchar* p = reinterpret_cast<const uchar*>(image.constData()) + offset;
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

qint64 ZipRecord::leadingBytes(const QByteArray& image)
{
    // The search runs from the back because the end record closes the archive and the same four
    // bytes may turn up earlier in entry data. 22 is the record's size without its comment.
    const int record = image.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (record < 0 || !fits(image, record, 22))
        return 0;
    const quint32 size = u32(image, record + 12);
    const quint32 start = u32(image, record + 16);
    if (size == 0xffffffffu || start == 0xffffffffu)
        return 0;
    // The directory ends where the end record begins, so start + size is where that record would
    // be with nothing in front. Found at 1100 with start 900 and size 100, it gives 100 leading
    // bytes.
    return qint64(record) - (qint64(start) + qint64(size));
}

ZipRecord::Mismatch ZipRecord::compareWithLocalHeader(const QByteArray& image, qint64 offset, qint64 shift)
{
    offset += shift;
    if (!fits(image, offset, kCentralRecordSize) || u32(image, offset) != kCentralSignature)
        return NoRecord;
    const int nameLength = u16(image, offset + 28);
    if (!fits(image, offset + kCentralRecordSize, nameLength))
        return NoRecord;
    const quint32 recorded = u32(image, offset + 42);
    if (recorded == 0xffffffffu)
        return None; // zip64: the real offset is kept elsewhere
    const qint64 local = qint64(recorded) + shift;
    if (!fits(image, local, kLocalHeaderSize) || u32(image, local) != kLocalSignature)
        return NoLocalHeader;
    if (u16(image, local + 26) != nameLength || !fits(image, local + kLocalHeaderSize, nameLength)
        || image.mid(int(local) + kLocalHeaderSize, nameLength)
               != image.mid(int(offset) + kCentralRecordSize, nameLength))
        return Name;
    // From here on each field sits two bytes further in the central record than in the local
    // header, as the central record has one more 16-bit field before them.
    if (u16(image, offset + 6) != u16(image, local + 4))
        return Version;
    const quint16 centralFlags = u16(image, offset + 8);
    const quint16 localFlags = u16(image, local + 6);
    // Encryption (bits 0 and 6) and where the sizes are (bit 3) must agree.
    if ((centralFlags & 0x49) != (localFlags & 0x49))
        return Flags;
    if (u16(image, offset + 10) != u16(image, local + 8))
        return Method;
    // With bit 3 set the CRC and sizes come after the data, so the local header's fields can't be
    // held against the central record.
    if (!(localFlags & 0x08)
        && (u32(image, offset + 16) != u32(image, local + 14) || u32(image, offset + 20) != u32(image, local + 18)
            || u32(image, offset + 24) != u32(image, local + 22))) {
        // zip64 entries keep their sizes in an extra field.
        if (u32(image, offset + 20) != 0xffffffffu && u32(image, offset + 24) != 0xffffffffu)
            return Sizes;
    }
    return None;
}

QString ZipRecord::describe(Mismatch mismatch)
{
    switch (mismatch) {
    case None:
        return QStringLiteral("none");
    case NoRecord:
        return QStringLiteral("no central directory record");
    case NoLocalHeader:
        return QStringLiteral("no local header");
    case Name:
        return QStringLiteral("name");
    case Version:
        return QStringLiteral("version needed");
    case Flags:
        return QStringLiteral("flags");
    case Method:
        return QStringLiteral("method");
    case Sizes:
        return QStringLiteral("CRC or sizes");
    }
    return QString();
}

} // namespace kavlo
