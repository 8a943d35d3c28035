/*
 * Lets minizip work on a QIODevice by filling its I/O table with callbacks. The device travels in
 * the table's opaque field to deviceOpen, and the pointer returned there is the stream that the
 * other callbacks cast back. unzOpenDevice and zipOpenDevice can keep the table on the stack
 * because minizip copies it.
 */
#include "zipdeviceio.h"

#include <QFile>
#include <QIODevice>

#include <atomic>

namespace kavlo {

namespace {

// Relaxed access is enough: this is a bare count, and no other data depends on its order.
std::atomic<qint64> g_reads{0};

voidpf ZCALLBACK deviceOpen(voidpf opaque, const char* filename, int mode)
{
    QIODevice* device = static_cast<QIODevice*>(opaque);
    if (!device && filename)
        device = new QFile(QString::fromLocal8Bit(filename));
    if (!device)
        return nullptr;

    // Reading is tested first, on the masked access bits. Of the writing modes only create
    // truncates, since appending needs the bytes already there.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
        device->open(QIODevice::ReadOnly);
    else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
        device->open(QIODevice::ReadWrite);
    else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
        device->open(QIODevice::ReadWrite | QIODevice::Truncate);
    return device;
}

uLong ZCALLBACK deviceRead(voidpf, voidpf stream, void* buf, uLong size)
{
    g_reads.fetch_add(1, std::memory_order_relaxed);
    const qint64 count = static_cast<QIODevice*>(stream)->read(static_cast<char*>(buf), qint64(size));
    // The result is unsigned and cannot carry -1, so an error is reported as no bytes read.
    return count < 0 ? 0 : uLong(count);
}

uLong ZCALLBACK deviceWrite(voidpf, voidpf stream, const void* buf, uLong size)
{
    const qint64 count = static_cast<QIODevice*>(stream)->write(static_cast<const char*>(buf), qint64(size));
    return count < 0 ? 0 : uLong(count);
}

long ZCALLBACK deviceTell(voidpf, voidpf stream)
{
    return long(static_cast<QIODevice*>(stream)->pos());
}

long ZCALLBACK deviceSeek(voidpf, voidpf stream, uLong offset, int origin)
{
    QIODevice* device = static_cast<QIODevice*>(stream);
    qint64 position;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        position = qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        position = device->pos() + qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        // On a random-access device of 100 bytes, offset 0 from the end gives 100, the furthest
        // position the check below lets pass.
        position = device->size() + qint64(offset);
        break;
    default:
        return -1;
    }
    // Offsets read from a damaged archive may point anywhere.
    if (position < 0 || (!device->isSequential() && position > device->size()))
        return -1;
    // To minizip 0 means success.
    return device->seek(position) ? 0 : -1;
}

int ZCALLBACK deviceClose(voidpf, voidpf stream)
{
    // The device object itself lives on: ZipImpl goes on using it after the zip handle is closed.
    static_cast<QIODevice*>(stream)->close();
    return 0;
}

int ZCALLBACK deviceError(voidpf, voidpf)
{
    return 0;
}

} // namespace

void fillDeviceFileFunctions(zlib_filefunc_def* table, QIODevice* device)
{
    table->zopen_file = deviceOpen;
    table->zread_file = deviceRead;
    table->zwrite_file = deviceWrite;
    table->ztell_file = deviceTell;
    table->zseek_file = deviceSeek;
    table->zclose_file = deviceClose;
    table->zerror_file = deviceError;
    table->opaque = device;
}

qint64 deviceReadCount()
{
    return g_reads.load(std::memory_order_relaxed);
}

unzFile unzOpenDevice(QIODevice* device)
{
    zlib_filefunc_def table;
    fillDeviceFileFunctions(&table, device);
    return unzOpen2(nullptr, &table);
}

zipFile zipOpenDevice(QIODevice* device, int appendStatus)
{
    zlib_filefunc_def table;
    fillDeviceFileFunctions(&table, device);
    return zipOpen2(nullptr, appendStatus, nullptr, &table);
}

} // namespace kavlo
