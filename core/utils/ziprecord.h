#ifndef ZIPRECORD_H
#define ZIPRECORD_H

#include <QByteArray>
#include <QString>

namespace kavlo {

// Byte-level reading of the records of a zip image: the little-endian
// fields, and the comparison of a central directory record with the local
// header it points to. Every read is bounds-checked; offsets come from the
// image itself and may point anywhere.
class ZipRecord
{
public:
    enum Mismatch { None, NoRecord, NoLocalHeader, Name, Version, Flags, Method, Sizes };

    static constexpr quint32 kLocalSignature = 0x04034b50u;
    static constexpr quint32 kCentralSignature = 0x02014b50u;
    static constexpr int kLocalHeaderSize = 30;
    static constexpr int kCentralRecordSize = 46;

    // Field of image at offset; 0 when it does not lie wholly inside.
    static quint16 u16(const QByteArray& image, qint64 offset);
    static quint32 u32(const QByteArray& image, qint64 offset);
    static bool fits(const QByteArray& image, qint64 offset, qint64 length);

    // Compares the central directory record at offset with its local header.
    // Offsets inside the archive are taken shift bytes further on (data
    // before the archive, as readers allow).
    static Mismatch compareWithLocalHeader(const QByteArray& image, qint64 offset, qint64 shift = 0);
    // Bytes before the archive proper: where the end record is found minus
    // where its directory offset and size say it should be; 0 without an
    // end record or for zip64.
    static qint64 leadingBytes(const QByteArray& image);
    static QString describe(Mismatch mismatch);
};

} // namespace kavlo

#endif
